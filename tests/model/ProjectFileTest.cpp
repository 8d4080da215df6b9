/*
 * Checks the project file format: "*QBP*", two version digits, the body length padded to six
 * characters, an eight-digit checksum of the scrambled body, then the scrambled body itself. The
 * body holds '|'-separated variable fields followed by fixed-width fields. Tests build files
 * through ComposeProjectFile or SaveProject, or by hand with FileBytes to mimic any version. They
 * then load them from a MemoryFileSystem through the fixture's Load, which resets the settings to
 * a new project first. ScriptedMessages records every message box, so each test can assert which
 * one was shown, or that none was.
 */
#include <gtest/gtest.h>

#include "model/Cipher.h"
#include "model/ProjectFile.h"
#include "model/Texts.h"
#include "platform/Errors.h"
#include "platform/MemoryFileSystem.h"
#include "support/Fakes.h"

namespace quobel {
namespace {

// The folder is the program folder that the brand mark's default path is built from.
ProjectSettings NewProject(const std::string& folder = "C:\\Q\\") {
    ProjectSettings s;
    ResetToNewProject(s, folder, kEnglish);
    return s;
}

// A project file of any version, as another program following the format writes it.
std::string FileBytes(const std::string& body, const std::string& version = "05") {
    // The checksum covers the scrambled bytes, not the plain body. For an empty body this gives
    // "*QBP*05", then "     0", then "00000001", the form the empty-body test writes by hand.
    std::string scrambled = ScrambleText(body);
    return "*QBP*" + version + PadLeft(std::to_string(scrambled.size()), 6) +
           ChecksumText(scrambled) + scrambled;
}

// Each test starts with a file system holding only the folder C:\.
class ProjectFileTest : public ::testing::Test {
  protected:
    MemoryFileSystem fs;
    test::ScriptedMessages messages;
    Texts texts;
    void SetUp() override { fs.AddFolder("C:\\"); }
    // Resetting before the load means a failed load can be compared with a fresh new project.
    LoadResult Load(ProjectSettings& s, const std::string& name = "C:\\p.qbp") {
        s = NewProject();
        return LoadProject(s, name, fs, messages, texts);
    }
};

// The variable fields come first: start file, output file, then the one-character output type
// glued to the brand mark path, then the file types as flag-plus-extension items joined by '/'.
// The fixed-width fields follow with no separators, padded with leading blanks, for example the
// window width " 750".
TEST_F(ProjectFileTest, NewProjectBodyIsLaidOutFieldByField) {
    ProjectSettings s = NewProject();
    s.StartFile = "C:\\web\\index.htm";
    s.OutputFile = "C:\\out\\demo.exe";
    s.ReservedText = "12345678";
    const std::string expected =
        std::string("C:\\web\\index.htm|C:\\out\\demo.exe|0C:\\Q\\Branding\\qmark.gif|") +
        "1WAV/1MID/0TXT/0ZIP/0MP3/0RTF/0EXE|" + "000201 750 54010000001" + std::string(20, ' ') +
        "00100" + std::string(20, ' ') + "0" + std::string(20, ' ') + "0" + "12345678" + "0";
    EXPECT_EQ(ComposeProjectBody(s), expected);
    std::string file = ComposeProjectFile(s);
    // Header offsets: magic and version 0–6, length 7–12, checksum 13–20, scrambled body from 21.
    EXPECT_EQ(file.substr(0, 7), "*QBP*05");
    EXPECT_EQ(file.substr(7, 6), PadLeft(std::to_string(expected.size()), 6));
    EXPECT_EQ(file.substr(13, 8), ChecksumText(file.substr(21)));
    EXPECT_EQ(UnscrambleText(file.substr(21)), expected);
}

// Every stored field gets a distinct value. Variable fields (width 0) get a path containing a
// blank, and fixed fields are filled to their whole width with a letter chosen by position.
TEST_F(ProjectFileTest, SaveAndLoadRestoreEveryField) {
    ProjectSettings s = NewProject();
    int i = 0;
    for (const FieldInfo& f : StoredFields()) {
        std::string v = f.width == 0 ? "C:\\folder " + std::to_string(i) + "\\file.htm"
                                     : std::string(f.width, 'a' + i % 26);
        if (f.width == 20) v = "pw";  // shorter than the width: padded on load
        f.set(s, v);
        ++i;
    }
    ASSERT_TRUE(SaveProject(s, "C:\\p.qbp", fs, messages, texts));
    EXPECT_TRUE(s.Saved);
    EXPECT_EQ(s.ProjectFileName, "C:\\p.qbp");
    ProjectSettings loaded;
    ASSERT_EQ(Load(loaded), LoadResult::Loaded);
    for (const FieldInfo& f : StoredFields()) {
        std::string want = f.get(s);
        // Fixed-width values come back padded to their width with leading blanks. OutputType is
        // compared as it was set.
        if (f.width > 0 && std::string_view(f.name) != "OutputType") want = PadLeft(want, f.width);
        EXPECT_EQ(f.get(loaded), want) << f.name;
    }
    // A successful save and load shows no message.
    EXPECT_TRUE(messages.calls.empty());
}

// A value shorter than its field is not trimmed on load: the three-character password returns with
// 17 leading blanks.
TEST_F(ProjectFileTest, FixedWidthFieldsComeBackPaddedWithLeadingBlanks) {
    ProjectSettings s = NewProject();
    s.StartPassword = "abc";
    ASSERT_TRUE(SaveProject(s, "C:\\p.qbp", fs, messages, texts));
    ProjectSettings loaded;
    ASSERT_EQ(Load(loaded), LoadResult::Loaded);
    EXPECT_EQ(loaded.WindowWidth.str(), " 750");
    EXPECT_EQ(loaded.StartPassword.str(), std::string(17, ' ') + "abc");
    EXPECT_EQ(loaded.OutputLanguage.str(), "00");
    EXPECT_EQ(loaded.LanguageMenu.str(), "0");
}

// Fields a version lacks are not read from the body, and they take the values the assertions list.
// For LanguageMenu this is "1", whereas a new project has "0".
TEST_F(ProjectFileTest, OlderVersionsSkipTheFieldsTheyLack) {
    // The body another program writes for a version: fields a version lacks are left out.
    auto body = [](int v) {
        std::string b = "S|O|1B|";
        if (v >= 3) b += "1TXT|";
        b += "01";
        if (v >= 5) b += "0";  // LanguageMenu
        b += "201 640 480"
             "1111111";
        if (v >= 2) b += "0TARGETTARGETTARGETXY";
        b += "111";
        if (v >= 4) b += "1";  // NoPrintScreen
        b += "1" + std::string(19, ' ') + "P" + "1" + std::string(20, ' ') + "0RESERVED";
        if (v >= 4) b += "1";  // OpenWithoutAsking
        return b;
    };
    // Each pass overwrites the same file with the next version's bytes.
    for (int v = 0; v <= 5; ++v) {
        fs.AddFile("C:\\p.qbp", FileBytes(body(v), "0" + std::to_string(v)));
        ProjectSettings s;
        ASSERT_EQ(Load(s), LoadResult::Loaded) << v;
        EXPECT_EQ(s.StartFile, "S");
        EXPECT_EQ(s.OutputType.str(), "1");
        EXPECT_EQ(s.BrandMarkFile, "B");
        EXPECT_EQ(s.FileTypes, v >= 3 ? "1TXT" : kDefaultFileTypes) << v;
        EXPECT_EQ(s.LanguageMenu.str(), v >= 5 ? "0" : "1") << v;
        EXPECT_EQ(s.FullTextSearch.str(), v >= 2 ? "0" : "1") << v;
        EXPECT_EQ(s.SearchTargetFrame.str(), v >= 2 ? "TARGETTARGETTARGETXY" : "") << v;
        EXPECT_EQ(s.NoPrintScreen.str(), v >= 4 ? "1" : "0") << v;
        EXPECT_EQ(s.OpenWithoutAsking.str(), v >= 4 ? "1" : "0") << v;
        EXPECT_EQ(s.WindowWidth.str(), " 640") << v;
        EXPECT_EQ(s.StartPassword.str(), std::string(19, ' ') + "P") << v;
        EXPECT_EQ(s.ReservedText.str(), "RESERVED") << v;
    }
}

// flipped changes a body byte, so the stored checksum no longer matches. lowerSum shows the
// checksum compare is case-sensitive. huge declares a 65,000-byte body, making the file 65,021
// bytes, which is over the buffer. A blank length is the one case reported as Unreadable with an
// error icon; letters in the length give NotProject.
TEST_F(ProjectFileTest, EveryLoaderFailureShowsItsOneMessageAndLeavesANewProject) {
    std::string good = ComposeProjectFile(NewProject());
    std::string flipped = good;
    flipped[30] ^= 1;
    std::string lowerSum = good;
    for (size_t i = 13; i < 21; ++i) lowerSum[i] = static_cast<char>(std::tolower(lowerSum[i]));
    ASSERT_NE(lowerSum, good) << "the checksum of this fixture must contain a letter";
    std::string blanksLength = good;
    blanksLength.replace(7, 6, "      ");
    std::string huge = "*QBP*05" + PadLeft("65000", 6) + "00000001";
    struct Case {
        const char* what;
        std::string bytes;
        LoadResult result;
        MessageIcon icon;
    } cases[] = {
        {"short file", "*QBP*05", LoadResult::NotProject, MessageIcon::Warning},
        {"wrong magic", "*qbp*" + good.substr(5), LoadResult::NotProject, MessageIcon::Warning},
        {"non-digit version", "*QBP*0x" + good.substr(7), LoadResult::NotProject,
         MessageIcon::Warning},
        {"newer version", "*QBP*06" + good.substr(7), LoadResult::Newer, MessageIcon::Warning},
        {"letters in the length", "*QBP*05  12a4" + good.substr(13), LoadResult::NotProject,
         MessageIcon::Warning},
        {"blank length", blanksLength, LoadResult::Unreadable, MessageIcon::Error},
        {"body cut short", good.substr(0, good.size() - 1), LoadResult::NotProject,
         MessageIcon::Warning},
        {"changed byte", flipped, LoadResult::NotProject, MessageIcon::Warning},
        {"lower-case checksum", lowerSum, LoadResult::NotProject, MessageIcon::Warning},
        {"body beyond the buffer", huge + std::string(65000, 'x'), LoadResult::NotProject,
         MessageIcon::Warning},
    };
    for (const auto& c : cases) {
        messages.calls.clear();
        fs.AddFile("C:\\p.qbp", c.bytes);
        ProjectSettings s;
        s.StartFile = "left over";
        EXPECT_EQ(Load(s), c.result) << c.what;
        ASSERT_EQ(messages.calls.size(), 1u) << c.what;
        // The message shown is the text whose id equals the LoadResult's numeric value.
        EXPECT_EQ(messages.calls[0].text, texts.Text(static_cast<int>(c.result))) << c.what;
        EXPECT_EQ(messages.calls[0].caption, "Quobel");
        EXPECT_EQ(messages.calls[0].icon, c.icon) << c.what;
        // Load already reset StartFile before the attempt, so this checks that a failing load
        // leaves nothing half-filled and no file name.
        EXPECT_EQ(s.StartFile, "") << c.what;
        EXPECT_EQ(s.ProjectFileName, "") << c.what;
    }
    messages.calls.clear();
    ProjectSettings s;
    // A missing file is reported with its own result and text, not as NotProject.
    EXPECT_EQ(Load(s, "C:\\missing.qbp"), LoadResult::Missing);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, "The chosen Quobel project doesn't exist.");
}

// Zero length with the empty checksum is accepted, and every field comes back empty rather than
// holding a new project's value.
TEST_F(ProjectFileTest, EmptyBodyLoadsWithEveryFieldEmpty) {
    fs.AddFile("C:\\p.qbp", "*QBP*05     000000001");
    ProjectSettings s;
    ASSERT_EQ(Load(s), LoadResult::Loaded);
    for (const FieldInfo& f : StoredFields()) EXPECT_EQ(f.get(s), "") << f.name;
}

// The length in the header bounds the body, so anything after it is never parsed.
TEST_F(ProjectFileTest, BytesAfterTheBodyAreIgnored) {
    ProjectSettings s = NewProject();
    s.StartFile = "C:\\a.htm";
    fs.AddFile("C:\\p.qbp", ComposeProjectFile(s) + "trailing garbage");
    ProjectSettings loaded;
    ASSERT_EQ(Load(loaded), LoadResult::Loaded);
    EXPECT_EQ(loaded.StartFile, "C:\\a.htm");
}

// The file system of ProjectFileTest, counting the bytes handed out.
class CountingFileSystem : public MemoryFileSystem {
  public:
    // Both read paths add to bytesRead, so the limit test can bound how much the loader pulled in,
    // whichever path it uses.
    std::string ReadFile(std::string_view path) override {
        std::string bytes = MemoryFileSystem::ReadFile(path);
        bytesRead += bytes.size();
        return bytes;
    }
    std::string ReadRange(std::string_view path, uint64_t offset, size_t n) override {
        std::string bytes = MemoryFileSystem::ReadRange(path, offset, n);
        bytesRead += bytes.size();
        return bytes;
    }
    uint64_t bytesRead = 0;
};

// The format holds at most 65,001 bytes: a longer file is refused, and no more than that is
// read of it, however large it is.
TEST(ProjectFileLimitTest, AFileOverTheBufferIsRefusedWithoutReadingIt) {
    ProjectSettings project = NewProject();
    project.StartFile = "C:\\a.htm";
    const std::string good = ComposeProjectFile(project);
    const struct {
        size_t size;
        LoadResult result;
    } cases[] = {
        {good.size(), LoadResult::Loaded},
        {kProjectBufferSize, LoadResult::Loaded},
        {kProjectBufferSize + 1, LoadResult::NotProject},
        {16u << 20, LoadResult::NotProject},
    };
    // Cases run at the body's own size, exactly kProjectBufferSize, one byte over, and 16 MiB. The
    // file is padded with 'x' after the valid body.
    for (const auto& c : cases) {
        CountingFileSystem fs;
        fs.AddFolder("C:\\");
        fs.AddFile("C:\\p.qbp", good + std::string(c.size - good.size(), 'x'));
        test::ScriptedMessages messages;
        Texts texts;
        ProjectSettings s = NewProject();
        EXPECT_EQ(LoadProject(s, "C:\\p.qbp", fs, messages, texts), c.result) << c.size;
        EXPECT_EQ(s.StartFile, c.result == LoadResult::Loaded ? "C:\\a.htm" : "") << c.size;
        // One byte past the limit is allowed, enough to tell that a file is larger than the
        // buffer.
        EXPECT_LE(fs.bytesRead, kProjectBufferSize + 1) << c.size;
    }
}

// After the first save, writes are made to fail after 10 bytes with kDiskFull. A save under a new
// name must then change nothing: Saved, ProjectFileName, the old file and the set of files all
// stay as they were, and exactly one message is shown.
TEST_F(ProjectFileTest, AFailedSaveKeepsTheEarlierFileAndTheProjectState) {
    ProjectSettings s = NewProject();
    s.StartFile = "C:\\first.htm";
    ASSERT_TRUE(SaveProject(s, "C:\\p.qbp", fs, messages, texts));
    std::string before = fs.ReadFile("C:\\p.qbp");

    s.StartFile = "C:\\second.htm";
    s.Saved = false;
    fs.FailWritesAfter(10, kDiskFull);
    EXPECT_FALSE(SaveProject(s, "C:\\other.qbp", fs, messages, texts));
    // Turning the fault off lets the checks below read the file system.
    fs.FailWritesAfter(0, 0);
    EXPECT_FALSE(s.Saved);
    EXPECT_EQ(s.ProjectFileName, "C:\\p.qbp");
    EXPECT_EQ(fs.ReadFile("C:\\p.qbp"), before);
    EXPECT_FALSE(fs.FileExists("C:\\other.qbp"));
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, "The current project could not be saved to the chosen file.");
    EXPECT_EQ(fs.Files().size(), 1u) << "no temporary file may stay behind";
}

// A '|' inside a path would be read as a field separator, so the save is refused with a message
// quoting the path.
TEST_F(ProjectFileTest, RefusesWhatTheFormatCannotHold) {
    ProjectSettings s = NewProject();
    s.StartFile = "/home/a|b/index.htm";
    EXPECT_FALSE(SaveProject(s, "C:\\p.qbp", fs, messages, texts));
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_NE(messages.calls[0].text.find("/home/a|b/index.htm"), std::string::npos);

    // 70,000 characters exceed the format's buffer, so the save is refused with ProjectNotSaved
    // and no file is written.
    s.StartFile = std::string(70000, 'x');
    EXPECT_FALSE(SaveProject(s, "C:\\p.qbp", fs, messages, texts));
    EXPECT_EQ(messages.calls.back().text, texts.Text(TextId::ProjectNotSaved));
    EXPECT_FALSE(fs.FileExists("C:\\p.qbp"));
}

// Only the file name's extension counts, so the dot in "my.web" is ignored. Surrounding blanks are
// trimmed.
TEST(ProjectNameTest, SaveAsAppendsTheExtensionOnlyWhenThereIsNone) {
    EXPECT_EQ(WithProjectExtension("C:\\web\\site"), "C:\\web\\site.qbp");
    EXPECT_EQ(WithProjectExtension("C:\\web\\site.txt"), "C:\\web\\site.txt");
    EXPECT_EQ(WithProjectExtension("C:\\my.web\\site"), "C:\\my.web\\site.qbp");
    EXPECT_EQ(WithProjectExtension(" /home/a/p.qbp "), "/home/a/p.qbp");
}

// The brand mark path joins the folder and "Branding\qmark.gif" as given, even for a host path.
TEST(ProjectSettingsTest, NewProjectValuesAndCapacities) {
    ProjectSettings s;
    s.BuildTag = "WXYZ";
    ResetToNewProject(s, "/opt/quobel/", kGerman);
    EXPECT_EQ(s.BrandMarkFile, "/opt/quobel/Branding\\qmark.gif");
    EXPECT_EQ(s.OutputLanguage.str(), "01");
    EXPECT_EQ(s.NoSaveImage.str(), "1");
    EXPECT_EQ(s.BuildTag.str(), "WXYZ");  // the reset keeps the build tag
    EXPECT_EQ(s.StartEntry.str(), "2");
    EXPECT_TRUE(s.Saved);
    // Fixed-width fields cut on assignment to their capacity: four characters for the window
    // width, 20 for a password.
    s.WindowWidth = "123456";
    EXPECT_EQ(s.WindowWidth.str(), "1234");
    s.StartPassword = std::string(25, 'p');
    EXPECT_EQ(s.StartPassword.str().size(), 20u);
}

// NavBar "1" hides the bar, since its on value is "0". With the bar hidden, an empty brand mark no
// longer makes the project incomplete, but the start and output files are still required.
TEST(ProjectSettingsTest, CompletenessNeedsABrandMarkWhileTheNavigationBarShows) {
    ProjectSettings s;
    ResetToNewProject(s, "C:\\Q\\", kEnglish);
    EXPECT_FALSE(IsProjectComplete(s));
    s.StartFile = "C:\\a.htm";
    s.OutputFile = "C:\\a.exe";
    EXPECT_TRUE(IsProjectComplete(s));
    s.BrandMarkFile = "";
    EXPECT_FALSE(IsProjectComplete(s));
    s.NavBar = "1";
    EXPECT_TRUE(IsProjectComplete(s));
    s.OutputFile = "";
    EXPECT_FALSE(IsProjectComplete(s));
}

}  // namespace
}  // namespace quobel
