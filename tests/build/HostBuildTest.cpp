// Builds on the host's file system, for what only a real one shows: one file under two
// names, names the file table cannot hold, and references of megabytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "build/Build.h"
#include "build/Container.h"
#include "model/Texts.h"
#include "platform/HostFileSystem.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "support/Fakes.h"
#include "support/TempDir.h"
#include "zip/OneMemberZip.h"

namespace quobel::test {
namespace {

class HostBuildTest : public ::testing::Test {
  protected:
    HostBuildTest() {
        ResetToNewProject(settings, "Z:\\nowhere\\", kEnglish);
        settings.StartFile = dir.path() + "/site/index.htm";
        settings.OutputFile = dir.path() + "/out/site.qbk";
        settings.OutputType = "1";
        settings.BrandMarkFile = "";
        settings.BatchBuild = true;
        context.workers = 2;
        dir.Write("out/.keep", "");
    }
    BuildResult Run() {
        messages.calls.clear();
        Build b(settings, context, host);
        BuildResult r = b.BuildOutput();
        fileList = b.FileList();
        outside = b.OutsideFileLines();
        return r;
    }
    std::string Message() const { return messages.calls.empty() ? "" : messages.calls[0].text; }

    TempDir dir;
    HostFileSystem fs;
    ScriptedMessages messages;
    Texts texts;
    FixedRandom random{{0}};
    ErrorReporter reporter{messages, texts, "quobel"};
    BuildContext context{fs, messages, texts, random, reporter, "Z:\\nowhere\\"};
    RecordingHost host;
    ProjectSettings settings;
    std::vector<std::string> fileList;
    std::vector<std::string> outside;
};

// What the book carries from beyond the start page's folder is named: a file reached by
// "..", a file link and a folder link that lead out, and a brand mark from elsewhere. Links
// that stay inside the tree and the program's own brand mark are not.
TEST_F(HostBuildTest, FilesFromOutsideTheStartFolderAreNamed) {
    const std::string d = dir.path();
    dir.Write("secret.gif", "secret");
    dir.Write("shared/lib.gif", "lib");
    dir.Write("site/real.gif", "real");
    dir.Write("site/sub/page.htm", "<img src=../real.gif>");
    dir.Write("prog/Branding/qmark.gif", "GIF89a");
    dir.Write("elsewhere/brand.gif", "GIF89a");
    ASSERT_EQ(symlink((d + "/secret.gif").c_str(), (d + "/site/passwd.gif").c_str()), 0);
    ASSERT_EQ(symlink((d + "/shared").c_str(), (d + "/site/lib").c_str()), 0);
    ASSERT_EQ(symlink("real.gif", (d + "/site/alias.gif").c_str()), 0);
    ASSERT_EQ(symlink("sub", (d + "/site/inner").c_str()), 0);
    dir.Write("site/index.htm",
              "<img src=../secret.gif><img src=passwd.gif><img src=lib/lib.gif>"
              "<img src=alias.gif><img src=inner/page.htm><a href=sub/page.htm>");
    context.programFolder = HostToWindows(d + "/prog/");
    const struct {
        std::string brand;
        std::vector<std::string> outside;
    } cases[] = {
        {d + "/prog/Branding/qmark.gif",
         {d + "/secret.gif", d + "/site/passwd.gif (a link to " + d + "/secret.gif)",
          d + "/site/lib/lib.gif (a link to " + d + "/shared/lib.gif)"}},
        {d + "/elsewhere/brand.gif",
         {d + "/elsewhere/brand.gif", d + "/secret.gif",
          d + "/site/passwd.gif (a link to " + d + "/secret.gif)",
          d + "/site/lib/lib.gif (a link to " + d + "/shared/lib.gif)"}},
    };
    for (const auto& c : cases) {
        settings.BrandMarkFile = c.brand;
        ASSERT_EQ(Run(), BuildResult::Finished) << Message();
        EXPECT_EQ(outside, c.outside) << c.brand;
    }
    // A site wholly inside its folder names nothing.
    settings.BrandMarkFile = d + "/prog/Branding/qmark.gif";
    dir.Write("site/index.htm", "<img src=alias.gif><a href=sub/page.htm>");
    ASSERT_EQ(Run(), BuildResult::Finished);
    EXPECT_EQ(outside, std::vector<std::string>{});
}

// An output that is another name of the start page, the brand mark or a file a page refers
// to would destroy it; the build refuses before writing anything.
TEST_F(HostBuildTest, RefusesAnOutputThatIsAProjectFileUnderAnotherName) {
    dir.Write("site/index.htm", "<img src=pic.gif>");
    dir.Write("site/pic.gif", "GIF89a");
    dir.Write("site/brand.gif", "BRAND");
    const struct {
        const char* linkTo;
        const char* brand;
    } cases[] = {
        {"site/index.htm", ""}, {"site/brand.gif", "site/brand.gif"}, {"site/pic.gif", ""}};
    for (const auto& c : cases) {
        const std::string output = dir.path() + "/out/other-name.qbk";
        unlink(output.c_str());
        ASSERT_EQ(link((dir.path() + "/" + c.linkTo).c_str(), output.c_str()), 0);
        settings.OutputFile = output;
        settings.BrandMarkFile = *c.brand ? dir.path() + "/" + c.brand : "";
        EXPECT_EQ(Run(), BuildResult::Failed) << c.linkTo;
        EXPECT_NE(Message().find("is a file of the project"), std::string::npos)
            << c.linkTo << ": " << Message();
        EXPECT_EQ(dir.Read("site/index.htm"), "<img src=pic.gif>");
        EXPECT_EQ(dir.Read("site/pic.gif"), "GIF89a");
        EXPECT_EQ(dir.Read("site/brand.gif"), "BRAND");
    }
}

// Links "a -> ." and "b -> ." make new names at every level, twice as many at each; folders
// are known by identity, so each is entered once and the crawl ends with the site's files.
// A file under two names stays two entries. The pumps are counted: a crawl that does not
// end is stopped after far more than this site needs.
TEST_F(HostBuildTest, ALoopOfFolderLinksEnds) {
    dir.Write("site/index.htm",
              "<a href=\"a/index.htm\"><a href=\"b/index.htm\"><img src=\"a/b/pic.gif\">"
              "<a href=\"sub/page.htm\"><img src=\"same.gif\">");
    dir.Write("site/pic.gif", "GIF");
    dir.Write("site/sub/page.htm", "<a href=\"up/index.htm\"><a href=\"../a/sub/page.htm\">");
    ASSERT_EQ(symlink(".", (dir.path() + "/site/a").c_str()), 0);
    ASSERT_EQ(symlink(".", (dir.path() + "/site/b").c_str()), 0);
    ASSERT_EQ(symlink("..", (dir.path() + "/site/sub/up").c_str()), 0);
    ASSERT_EQ(symlink("pic.gif", (dir.path() + "/site/same.gif").c_str()), 0);
    host.terminating = false;
    host.onPump = [&](long n) {
        if (n > 20000) host.terminating = true;
    };
    ASSERT_EQ(Run(), BuildResult::Finished) << "the crawl did not end";
    const std::string site = UpperAscii(FullPath(dir.path() + "/site/"));
    EXPECT_EQ(fileList, (std::vector<std::string>{"", site + "INDEX.HTM", site + "SUB\\PAGE.HTM",
                                                  site + "PIC.GIF", site + "SAME.GIF", "STOP"}));
}

// Files of the system's trees are never packed, whatever link leads there: the build
// fails naming the file, and nothing is written.
TEST_F(HostBuildTest, FilesOfProcSysAndDevAreNeverPacked) {
    setenv("QUOBEL_BUILD_TEST_SECRET", "s3cret", 1);
    dir.Write("site/index.htm", "<link href=\"style.css\">");
    for (const char* target :
         {"/proc/self/environ", "/proc/self/pagemap", "/sys/devices/system/cpu/possible"}) {
        const std::string link = dir.path() + "/site/style.css";
        unlink(link.c_str());
        ASSERT_EQ(symlink(target, link.c_str()), 0);
        // A fatal failure ends the reporter's program: each build has a reporter of its own.
        ErrorReporter fresh{messages, texts, "quobel"};
        BuildContext own{fs, messages, texts, random, fresh, "Z:\\nowhere\\"};
        messages.calls.clear();
        EXPECT_EQ(Build(settings, own, host).BuildOutput(), BuildResult::Failed) << target;
        EXPECT_NE(Message().find("style.css"), std::string::npos) << target << ": " << Message();
        struct stat st {};
        EXPECT_NE(stat((dir.path() + "/out/site.qbk").c_str(), &st), 0) << target;
    }
}

TEST_F(HostBuildTest, ANameTheFileTableCannotHoldEndsTheBuild) {
    dir.Write("site/index.htm", "<a href=\"b.htm\"><img src=\"a|b.gif\">");
    dir.Write("site/b.htm", "<p>");
    dir.Write("site/a|b.gif", "GIF");
    dir.Write("out/site.qbk", "earlier");
    EXPECT_EQ(Run(), BuildResult::Failed);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_NE(Message().find("a|b.gif' cannot be stored"), std::string::npos) << Message();
    EXPECT_EQ(dir.Read("out/site.qbk"), "earlier");
}

// Megabytes of reference cost time in proportion to their length: a 2 MB chain of folders
// and a 1 MB run of escapes resolve like short ones.
TEST_F(HostBuildTest, ReferencesOfMegabytesResolve) {
    std::string chain;
    for (int i = 0; i < 1 << 20; ++i) chain += "a/";
    std::string escapes = "x";  // a "%" in the first position would stop decoding
    for (int i = 0; i < 350000; ++i) escapes += "%41";
    dir.Write("site/index.htm", "<a href=\"" + chain + "x.htm\"><img src=\"" + escapes +
                                    ".gif\"><img src=p%2541.gif>");
    dir.Write("site/pA.gif", "GIF");
    ASSERT_EQ(Run(), BuildResult::Finished) << Message();
    ASSERT_EQ(fileList.size(), 4u);  // brand slot, index, pA.gif, end row
    EXPECT_EQ(fileList[2].substr(fileList[2].size() - 7), "\\PA.GIF");
    std::string bytes = fs.ReadFile(settings.OutputFile);
    Container c = ReadContainer(bytes);
    std::string page =
        ReadOnlyMember(std::string_view(bytes).substr(c.entries[1].offset, c.entries[1].length))
            .data;
    std::string chainPath;
    for (int i = 0; i < 1 << 20; ++i) chainPath += "a\\";
    EXPECT_TRUE(page.find("<a href=\"" + chainPath + "x.htm\">") == 0) << page.substr(0, 80);
    EXPECT_NE(page.find("<img src=\"x" + std::string(350000, 'A') + ".gif\"><img src=?3>"),
              std::string::npos);
}

}  // namespace
}  // namespace quobel::test
