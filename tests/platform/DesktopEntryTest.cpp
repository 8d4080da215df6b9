// The .desktop entry and MIME package: their text, writing only what changed, refreshing the
// caches through the tools on PATH, and the data folder the user's environment names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "platform/DesktopEntry.h"
#include "support/TempDir.h"

namespace quobel {
namespace {

using test::TempDir;

// Sets or clears an environment variable and puts the old value back at the end.
class ScopedEnv {
  public:
    // The old value is copied into old_ before setenv runs, since the pointer getenv returns may
    // not survive a later setenv; a null value unsets the variable instead of setting it empty.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Two ScopedEnv objects on the same variable restore correctly only if destroyed in reverse
    // order. In MissingCacheToolsDoNotMatter the local one goes first, putting back the fixture's
    // PATH, and path_ then puts back the original.
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

  private:
    std::string name_;
    // Empty when the variable was unset, which keeps "unset" apart from "set to the empty string"
    // on restore.
    std::optional<std::string> old_;
};

// group holds the first line as written, and keys holds every later key=value pair.
struct ParsedEntry {
    std::string group;
    std::map<std::string, std::string> keys;
};

// Reads the file back as a desktop reader would: a group line, then key=value lines.
ParsedEntry ParseDesktopEntry(const std::string& text) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void and
    // this one returns the parsed entry.
    ParsedEntry parsed;
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::istringstream in(text);
    std::string line;
    // The first line is taken as the group without checking its brackets; callers compare it
    // themselves.
    std::getline(in, parsed.group);
    while (std::getline(in, line)) {
        // The split is at the first '=', so a value may itself hold '='; "Exec=a=b" gives key Exec
        // and value "a=b".
        auto eq = line.find('=');
        if (eq == std::string::npos) {
            ADD_FAILURE() << "line without '=': " << line;
            continue;
        }
        // emplace keeps the first value and reports false for a repeated key, so a duplicate is
        // flagged rather than silently overwritten.
        bool fresh = parsed.keys.emplace(line.substr(0, eq), line.substr(eq + 1)).second;
        EXPECT_TRUE(fresh) << "key given twice: " << line;
    }
    return parsed;
}

// operator[] yields an empty string when Exec is absent, so a missing key fails the comparison
// instead of throwing.
std::string ExecOf(const std::string& programPath) {
    return ParseDesktopEntry(ComposeDesktopEntry(programPath, "Quobel-Project")).keys["Exec"];
}

constexpr time_t kOldTime = 1000000000;  // September 2001

void SetOldModificationTime(const std::string& path) {
    // The first entry sets the access time and the second the modification time; flag 0 follows
    // symlinks.
    timespec times[2] = {{kOldTime, 0}, {kOldTime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

time_t ModificationTime(const std::string& path) {
    struct stat st {};
    // On failure st stays zeroed and 0 is returned, which never equals kOldTime, so the check that
    // follows fails as well.
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mtim.tv_sec;
}

// Non-recursive and names only; used to show that no temporary file is left beside the targets.
std::set<std::string> FolderEntries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// PATH holds only stand-ins for the two cache tools, which log how they were called.
class DesktopEntryTest : public ::testing::Test {
  protected:
    // Each script appends its own name and arguments to tools.log and also prints a line to
    // stdout, so registration has to cope with tools that write output.
    void SetUp() override {
        std::string log = tmp_.path() + "/tools.log";
        for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
            std::string script =
                tmp_.Write(std::string("bin/") + tool, std::string("#!/bin/sh\necho \"") + tool +
                                                           " $*\" >> '" + log + "'\necho noise\n");
            // owner_all sets the execute bit; without it a PATH lookup would not run the scripts.
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
        // PATH is replaced, not extended, so only these scripts can be found. The scripts still
        // run because their interpreter is named by absolute path.
        path_.emplace("PATH", (tmp_.path() + "/bin").c_str());
        // The share folder is not created here; registration has to make its subfolders itself.
        data_ = tmp_.path() + "/share";
        desktopFile_ = data_ + "/applications/quobel.desktop";
        mimeFile_ = data_ + "/mime/packages/quobel.xml";
    }

    // The tool calls since the last look, one per line.
    std::string TakeToolLog() {
        // Removing the log means the next call reports only newer tool runs. The tests expect an
        // empty string when no tool ran.
        std::string log = tmp_.Read("tools.log");
        std::filesystem::remove(tmp_.path() + "/tools.log");
        return log;
    }

    // Each script echoes its argument list, so the expected line is the tool name, the single
    // folder argument, and echo's newline.
    std::string MimeToolCall() const { return "update-mime-database " + data_ + "/mime\n"; }
    std::string DesktopToolCall() const {
        return "update-desktop-database " + data_ + "/applications\n";
    }

    // tmp_ is declared before path_, so path_ is destroyed first and PATH is restored before the
    // folder holding the scripts is removed.
    TempDir tmp_;
    std::optional<ScopedEnv> path_;
    std::string data_, desktopFile_, mimeFile_;
};

TEST_F(DesktopEntryTest, FreshFolderGetsBothFilesAndTheCachesAreRefreshed) {
    // The type name holds &, <, > and " so the test can check XML escaping in the MIME comment,
    // while the desktop Comment keeps the name verbatim.
    const std::string type = "Quobel-Project & <Co> \"beta\"";
    ASSERT_TRUE(RegisterDesktopEntry(data_, "/usr/local/bin/quobel", type));

    ParsedEntry entry = ParseDesktopEntry(tmp_.Read("share/applications/quobel.desktop"));
    EXPECT_EQ(entry.group, "[Desktop Entry]");
    const std::map<std::string, std::string> expected = {
        {"Type", "Application"},
        {"Name", "Quobel"},
        {"Exec", "/usr/local/bin/quobel %f"},
        {"Icon", "text-html"},
        {"Terminal", "false"},
        {"MimeType", "application/x-quobel-project;"},
        {"Categories", "Development;WebDevelopment;"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(entry.keys[key], value) << key;
    EXPECT_NE(entry.keys["Comment"].find(type), std::string::npos) << entry.keys["Comment"];
    // Adding one for Comment, any extra key written to the file makes this count differ.
    EXPECT_EQ(entry.keys.size(), expected.size() + 1);

    std::string xml = tmp_.Read("share/mime/packages/quobel.xml");
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    EXPECT_NE(xml.find("xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\""),
              std::string::npos);
    EXPECT_NE(xml.find("<mime-type type=\"application/x-quobel-project\">"), std::string::npos);
    EXPECT_NE(xml.find("<glob pattern=\"*.qbp\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<comment>Quobel-Project &amp; &lt;Co&gt; &quot;beta&quot;</comment>"),
              std::string::npos)
        << xml;

    // Books open with the reader program beside quobel.
    ParsedEntry reader = ParseDesktopEntry(tmp_.Read("share/applications/qbkview.desktop"));
    EXPECT_EQ(reader.keys["Exec"], "/usr/local/bin/qbkview %f");
    EXPECT_EQ(reader.keys["MimeType"], "application/x-quobel-book;");
    EXPECT_NE(xml.find("<mime-type type=\"application/x-quobel-book\">"), std::string::npos);
    EXPECT_NE(xml.find("<glob pattern=\"*.qbk\"/>"), std::string::npos);

    // Only the targets remain: the temporary files were renamed, not left beside them.
    EXPECT_EQ(FolderEntries(data_ + "/applications"),
              (std::set<std::string>{"qbkview.desktop", "quobel.desktop"}));
    EXPECT_EQ(FolderEntries(data_ + "/mime/packages"), std::set<std::string>{"quobel.xml"});
    // Both tools run, the MIME tool first, each exactly once.
    EXPECT_EQ(TakeToolLog(), MimeToolCall() + DesktopToolCall());
}

TEST_F(DesktopEntryTest, SecondCallLeavesIdenticalFilesUntouched) {
    ASSERT_TRUE(RegisterDesktopEntry(data_, "/usr/bin/quobel", "Quobel-Project"));
    // Backdating both files makes any rewrite in the second call show up as a changed modification
    // time.
    SetOldModificationTime(desktopFile_);
    SetOldModificationTime(mimeFile_);
    TakeToolLog();

    EXPECT_TRUE(RegisterDesktopEntry(data_, "/usr/bin/quobel", "Quobel-Project"));
    EXPECT_EQ(ModificationTime(desktopFile_), kOldTime);
    EXPECT_EQ(ModificationTime(mimeFile_), kOldTime);
    EXPECT_EQ(TakeToolLog(), "");
}

// desktopRewritten and mimeRewritten give, for each case, which files the second call must write
// again.
struct StaleCase {
    const char* name;
    const char* program;   // for the second call; the first uses /usr/bin/quobel
    const char* typeName;  // likewise, after Quobel-Project
    const char* appendToDesktop;
    bool truncateMime;
    bool desktopRewritten;
    bool mimeRewritten;
};

TEST_F(DesktopEntryTest, OnlyFilesThatDifferAreRewritten) {
    // "program moved" changes only Exec, so only the desktop file differs. "type renamed" changes
    // both the desktop Comment and the MIME comment, so both are rewritten. Damaging one file on
    // disk makes only that file be written back.
    const StaleCase cases[] = {
        {"program moved", "/opt/quobel/quobel", "Quobel-Project", "", false, true, false},
        {"type renamed", "/usr/bin/quobel", "Quobel-Projekt", "", false, true, true},
        {"desktop file longer", "/usr/bin/quobel", "Quobel-Project", "X-Extra=1\n", false, true,
         false},
        {"MIME package cut short", "/usr/bin/quobel", "Quobel-Project", "", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty data folder, so nothing carries over from the previous
        // case.
        std::filesystem::remove_all(data_);
        ASSERT_TRUE(RegisterDesktopEntry(data_, "/usr/bin/quobel", "Quobel-Project"));
        // A non-empty appendToDesktop adds a line after the composed text, making the file longer
        // than expected.
        if (*c.appendToDesktop)
            tmp_.Write("share/applications/quobel.desktop",
                       tmp_.Read("share/applications/quobel.desktop") + c.appendToDesktop);
        if (c.truncateMime) {
            std::string xml = tmp_.Read("share/mime/packages/quobel.xml");
            // Dropping the last byte leaves a file that differs from the composed package only in
            // length.
            tmp_.Write("share/mime/packages/quobel.xml", xml.substr(0, xml.size() - 1));
        }
        SetOldModificationTime(desktopFile_);
        SetOldModificationTime(mimeFile_);
        TakeToolLog();

        EXPECT_TRUE(RegisterDesktopEntry(data_, c.program, c.typeName));
        // Whether rewritten or not, both files must end equal to the freshly composed text.
        EXPECT_EQ(tmp_.Read("share/applications/quobel.desktop"),
                  ComposeDesktopEntry(c.program, c.typeName));
        EXPECT_EQ(tmp_.Read("share/mime/packages/quobel.xml"), ComposeMimePackage(c.typeName));
        EXPECT_EQ(ModificationTime(desktopFile_) != kOldTime, c.desktopRewritten);
        EXPECT_EQ(ModificationTime(mimeFile_) != kOldTime, c.mimeRewritten);
        // A cache tool runs only for a file that was rewritten, MIME first, then desktop.
        EXPECT_EQ(TakeToolLog(), (c.mimeRewritten ? MimeToolCall() : "") +
                                     (c.desktopRewritten ? DesktopToolCall() : ""));
    }
}

TEST_F(DesktopEntryTest, MissingCacheToolsDoNotMatter) {
    // PATH names a folder that does not exist, so neither tool can be found, yet registration must
    // still succeed.
    ScopedEnv emptyPath("PATH", (tmp_.path() + "/nothing-here").c_str());
    EXPECT_TRUE(RegisterDesktopEntry(data_, "/usr/bin/quobel", "Quobel-Project"));
    EXPECT_EQ(tmp_.Read("share/mime/packages/quobel.xml"), ComposeMimePackage("Quobel-Project"));
}

TEST_F(DesktopEntryTest, UnwritablePlacesReturnFalseWithoutThrowing) {
    struct Blocker {
        // Each blocker is placed under tmp_ before the call so that one step of registration
        // cannot succeed.
        const char* path;  // below the temporary folder
        bool isFolder;     // a folder where a file should be, else a file where a folder should
    };
    const Blocker blockers[] = {
        {"share", false},
        {"share/applications", false},
        {"share/mime/packages", false},
        {"share/mime/packages/quobel.xml", true},
    };
    for (const auto& b : blockers) {
        SCOPED_TRACE(b.path);
        std::filesystem::remove_all(data_);
        // A folder named like the MIME package makes writing or renaming onto it fail.
        if (b.isFolder)
            std::filesystem::create_directories(tmp_.path() + "/" + b.path);
        else
            tmp_.Write(b.path, "in the way");
        bool ok = true;
        EXPECT_NO_THROW(ok = RegisterDesktopEntry(data_, "/usr/bin/quobel", "Quobel-Project"));
        EXPECT_FALSE(ok);
        // A blocking file must come through unchanged: registration does not delete what is in its
        // way.
        if (!b.isFolder) {
            EXPECT_EQ(tmp_.Read(b.path), "in the way");
        }
    }
    // An empty data folder is refused.
    EXPECT_FALSE(RegisterDesktopEntry("", "/usr/bin/quobel", "Quobel-Project"));
}

TEST(DesktopEntryExecTest, ProgramPathIsQuotedAndEscaped) {
    struct Case {
        const char* path;
        const char* exec;  // as it stands in the file
    };
    // A plain path needs no quotes. Space, $, ", backslash, backquote or ' forces quotes, and % is
    // doubled either way. For example, "/opt/a$b/50%/quobel" becomes a quoted path where $ is
    // escaped as \$, the backslash is then doubled for the file, and % becomes %%.
    const Case cases[] = {
        {"/usr/bin/quobel", "/usr/bin/quobel %f"},
        {"/opt/My Apps/quobel", R"("/opt/My Apps/quobel" %f)"},
        {"/opt/a$b/50%/quobel", R"("/opt/a\\$b/50%%/quobel" %f)"},
        {"/opt/100%/quobel", "/opt/100%%/quobel %f"},  // '%' alone needs no quotes
        {"/opt/say \"hi\"/quobel", R"("/opt/say \\"hi\\"/quobel" %f)"},
        {"/opt/back\\slash/quobel", R"("/opt/back\\\\slash/quobel" %f)"},
        {"/opt/tick`/quobel", R"("/opt/tick\\`/quobel" %f)"},
        {"/opt/it's/quobel", R"("/opt/it's/quobel" %f)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExecOf(c.path), c.exec) << c.path;
}

TEST(DesktopEntryDataFolderTest, FollowsXdgDataHomeElseHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    // A trailing slash is dropped. An empty or relative XDG_DATA_HOME falls back to HOME plus
    // /.local/share, and a trailing slash on HOME is not doubled.
    const Case cases[] = {
        {"/srv/data", "/home/ann", "/srv/data"},
        {"/srv/data/", "/home/ann", "/srv/data"},
        {"", "/home/ann", "/home/ann/.local/share"},
        {nullptr, "/home/ann", "/home/ann/.local/share"},
        {"relative/data", "/home/ann", "/home/ann/.local/share"},  // only absolute paths count
        {nullptr, "/home/ann/", "/home/ann/.local/share"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so both variables are restored after every case.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DefaultDataFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

// Installed in P/lib/quobel with P/share/applications/quobel.desktop: the package's files
// serve, nothing goes into the home. Anywhere else (the build folder) the home gets them.
TEST(DesktopEntryInstalledTest, OnlyAProgramInstalledWithItsDesktopFilesIsTakenAsInstalled) {
    TempDir tmp;
    tmp.Write("usr/lib/quobel/quobel", "program");
    tmp.Write("usr/share/applications/quobel.desktop", "[Desktop Entry]\n");
    tmp.Write("opt/lib/quobel/quobel", "program");  // installed without desktop files
    tmp.Write("build/quobel", "program");
    tmp.Write("build/share/applications/quobel.desktop", "[Desktop Entry]\n");
    // Only usr/lib/quobel has a desktop file at the matching share/applications. The opt copy
    // lacks one, build is not under lib/quobel, and usr/lib/other/quobel does not exist.
    const struct {
        const char* program;
        bool installed;
    } cases[] = {
        {"usr/lib/quobel/quobel", true},
        {"opt/lib/quobel/quobel", false},
        {"build/quobel", false},
        {"usr/lib/other/quobel", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstalledWithDesktopFiles(tmp.path() + "/" + c.program), c.installed)
            << c.program;
    // An empty program path is not taken as installed.
    EXPECT_FALSE(InstalledWithDesktopFiles(""));
}

}  // namespace
}  // namespace quobel
