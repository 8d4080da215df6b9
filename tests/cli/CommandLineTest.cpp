// The quobel program as users run it: exit codes, messages, and outputs read back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "model/Cipher.h"
#include "support/TempDir.h"

namespace {

struct Result {
    int code;
    std::string out;  // standard output and standard error together
};

// env: more VAR=value settings for this run.
Result Quobel(const std::string& args, const quobel::test::TempDir& dir,
              const std::string& env = "") {
    std::string cmd = "cd '" + dir.path() + "' && QUOBEL_CONFIG_DIR='" + dir.path() +
                      "/cfg' QUOBEL_HOME='" + dir.path() + "/home' XDG_DATA_HOME='" + dir.path() +
                      "/data' " + env + " '" QUOBEL_EXE "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    Result r{-1, {}};
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write("site/index.htm", "<a href=\"b.htm\">b</a><img src=\"p.gif\">");
        dir.Write("site/b.htm", "<a href=\"index.htm\">back</a>");
        dir.Write("site/p.gif", "GIF89a");
    }
    quobel::test::TempDir dir;
};

TEST_F(CommandLineTest, UsageErrorsExitWithTwo) {
    const char* cases[] = {
        "--bogus", "--set NoSuchField=1 p.qbp", "--set StartFile p.qbp", "--show",
        "/c",      "--list x.qbk --strict"};
    for (const char* c : cases) {
        Result r = Quobel(c, dir);
        EXPECT_EQ(r.code, 2) << c << ": " << r.out;
        EXPECT_NE(r.out.find("quobel:"), std::string::npos) << c;
    }
    EXPECT_NE(Quobel("--set NoSuchField=1 p.qbp", dir).out.find("NoSuchField"), std::string::npos);
    Result help = Quobel("--help", dir);
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--extract"), std::string::npos);
    EXPECT_EQ(Quobel("--version", dir).out, "quobel 1.4\n");
}

TEST_F(CommandLineTest, SetShowBuildListAndExtract) {
    Result set = Quobel(
        "--set StartFile=site/index.htm OutputFile=out/site.qbk OutputType=1 NavBar=1 "
        "BrandMarkFile= WindowWidth=123456 p.qbp",
        dir);
    ASSERT_EQ(set.code, 0) << set.out;
    Result show = Quobel("--show p.qbp", dir);
    ASSERT_EQ(show.code, 0) << show.out;
    EXPECT_NE(show.out.find("StartFile=\"" + dir.path() + "/site/index.htm\"\n"), std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find("WindowWidth=\"1234\"\n"), std::string::npos);   // cut to its capacity
    EXPECT_NE(show.out.find("WindowHeight=\" 540\"\n"), std::string::npos);  // as held after a load
    EXPECT_NE(
        show.out.find("ReservedFlag=\"0\"\nReservedText=\"00000000\"\nOpenWithoutAsking=\"0\"\n"),
        std::string::npos);

    // The output folder does not exist yet: the build fails and says why.
    Result failed = Quobel("/c p.qbp", dir);
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.out.find("The output file could not be created."), std::string::npos)
        << failed.out;

    dir.Write("out/site.qbk", "earlier");
    Result built = Quobel("-C p.qbp --console", dir);
    ASSERT_EQ(built.code, 0) << built.out;
    EXPECT_NE(built.out.find("/out/site.qbk"), std::string::npos);

    Result list = Quobel("--list out/site.qbk", dir);
    ASSERT_EQ(list.code, 0) << list.out;
    EXPECT_NE(list.out.find("\"INDEX.HTM\""), std::string::npos);
    EXPECT_NE(list.out.find("NavBar=\"1\""), std::string::npos);

    Result extract = Quobel("--extract out/site.qbk x", dir);
    ASSERT_EQ(extract.code, 0) << extract.out;
    EXPECT_EQ(dir.Read("x/0002-INDEX.HTM"), "<a href=\"?3\">b</a><img src=\"?4\">");
    EXPECT_EQ(dir.Read("x/0003-B.HTM"), "<a href=\"?2\">back</a>");
    EXPECT_EQ(dir.Read("x/0004-P.GIF"), "GIF89a");
    EXPECT_EQ(dir.Read("x/0001-"), "");

    // A damaged output is refused, naming the problem.
    std::string bytes = dir.Read("out/site.qbk");
    bytes[500] ^= 1;
    dir.Write("out/bad.qbk", bytes);
    Result bad = Quobel("--list out/bad.qbk", dir);
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("checksum"), std::string::npos) << bad.out;
}

TEST_F(CommandLineTest, BuildRefusalsExitWithOne) {
    // Not a project, an incomplete project, a missing start file, a missing reader.
    dir.Write("junk.qbp", "not a project");
    Result junk = Quobel("/c junk.qbp", dir);
    EXPECT_EQ(junk.code, 1);
    EXPECT_NE(junk.out.find("The chosen file is not a Quobel project."), std::string::npos)
        << junk.out;
    EXPECT_EQ(Quobel("--set junk.qbp StartFile=x", dir).code, 2);
    EXPECT_EQ(Quobel("--set StartFile=x junk.qbp", dir).code, 1)
        << "an unreadable project is never overwritten";
    EXPECT_EQ(dir.Read("junk.qbp"), "not a project");

    ASSERT_EQ(Quobel("--set StartFile=site/index.htm incomplete.qbp", dir).code, 0);
    Result incomplete = Quobel("/c incomplete.qbp", dir);
    EXPECT_EQ(incomplete.code, 1);
    EXPECT_NE(incomplete.out.find("not complete"), std::string::npos) << incomplete.out;

    ASSERT_EQ(Quobel("--set StartFile=site/gone.htm OutputFile=o.qbk NavBar=1 gone.qbp", dir).code,
              0);
    Result gone = Quobel("/c gone.qbp", dir);
    EXPECT_EQ(gone.code, 1);
    EXPECT_NE(gone.out.find("The chosen start file doesn't exist."), std::string::npos) << gone.out;

    ASSERT_EQ(
        Quobel("--set StartFile=site/index.htm OutputFile=o.exe OutputType=0 NavBar=1 exe.qbp", dir)
            .code,
        0);
    Result exe = Quobel("/c exe.qbp", dir);
    EXPECT_EQ(exe.code, 1);
    EXPECT_NE(exe.out.find("File 'QbkView.exe' could not be found."), std::string::npos) << exe.out;

    dir.Write("home/QbkView.exe", "MZ-reader");
    Result exe2 = Quobel("/c exe.qbp", dir);
    ASSERT_EQ(exe2.code, 0) << exe2.out;
    EXPECT_EQ(dir.Read("o.exe").substr(0, 9), "MZ-reader");
    EXPECT_NE(Quobel("--list o.exe", dir).out.find("Container at offset 9,"), std::string::npos);
}

// --strict turns a link to a missing page into a failed build that names it and keeps the
// earlier output.
TEST_F(CommandLineTest, StrictBuildFailsOnALinkThatLeadsNowhere) {
    ASSERT_EQ(
        Quobel("--set StartFile=site/index.htm OutputFile=site.qbk OutputType=1 NavBar=1 p.qbp",
               dir)
            .code,
        0);
    ASSERT_EQ(Quobel("/c p.qbp --strict", dir).code, 0);
    dir.Write("site/b.htm", "<a href=\"index.htm\">back</a> <a href=\"gone.htm\">gone</a>");
    std::string before = dir.Read("site.qbk");
    Result strict = Quobel("/c p.qbp --strict", dir);
    EXPECT_EQ(strict.code, 1);
    EXPECT_NE(strict.out.find("\\site\\b.htm: gone.htm"), std::string::npos) << strict.out;
    EXPECT_EQ(dir.Read("site.qbk"), before);
    EXPECT_EQ(Quobel("/c p.qbp", dir).code, 0) << "without the switch the link is only rewritten";
}

TEST_F(CommandLineTest, ProjectsOfOtherProgramsShowTheirFields) {
    // A version-4 file written by hand: LanguageMenu is absent and shows as "1".
    std::string body =
        "C:\\w\\i.htm|C:\\o.qbk|1|1WAV|"
        " 0"
        "201"
        " 640 480"
        "1000000"
        "1" +
        std::string(20, ' ') + "00100" + std::string(20, ' ') + "0" + std::string(20, ' ') +
        "0"
        "ABCDEFGH"
        "1";
    std::string scrambled = quobel::ScrambleText(body);
    std::string file = "*QBP*04" + quobel::PadLeft(std::to_string(scrambled.size()), 6) +
                       quobel::ChecksumText(scrambled) + scrambled;
    dir.Write("v4.qbp", file);
    Result show = Quobel("--show v4.qbp", dir);
    ASSERT_EQ(show.code, 0) << show.out;
    EXPECT_NE(
        show.out.find(
            "StartFile=\"C:\\w\\i.htm\"\nOutputFile=\"C:\\o.qbk\"\nOutputType=\"1\"\nBrandMarkFile="
            "\"\"\n"
            "FileTypes=\"1WAV\"\nOutputLanguage=\" 0\"\nLanguageMenu=\"1\"\nWindowMode=\"2\"\n"),
        std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find("ReservedText=\"ABCDEFGH\"\nOpenWithoutAsking=\"1\""),
              std::string::npos)
        << show.out;
}

}  // namespace

#ifdef QUOBEL_WITH_GUI
// With a display, /c shows only the build window and ends by itself; console commands and
// --console never start the windowed part.
TEST_F(CommandLineTest, WithADisplay) {
    const std::string display =
        "QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 "
        "QTWEBENGINE_CHROMIUM_FLAGS='--disable-gpu --no-sandbox'";
    dir.Write("out/.keep", "");
    ASSERT_EQ(
        Quobel("--set StartFile=site/index.htm OutputFile=out/site.qbk OutputType=1 NavBar=1 p.qbp",
               dir)
            .code,
        0);
    ASSERT_EQ(
        Quobel("--set StartFile=site/index.htm OutputFile= NavBar=1 incomplete.qbp", dir).code, 0);

    Result built = Quobel("/c p.qbp", dir, display);
    ASSERT_EQ(built.code, 0) << built.out;
    // The console build reports "PATH SIZE bytes"; the build window says it in the window.
    EXPECT_EQ(built.out.find("site.qbk "), std::string::npos) << built.out;
    Result list = Quobel("--list out/site.qbk", dir);
    ASSERT_EQ(list.code, 0) << list.out;
    EXPECT_NE(list.out.find("\"B.HTM\""), std::string::npos) << list.out;

    EXPECT_EQ(Quobel("/c incomplete.qbp", dir, display).code, 1);
    Result help = Quobel("--help", dir, display);
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.find("QStandardPaths"), std::string::npos) << "no Qt for console commands";
    Result console = Quobel("/c p.qbp --console", dir, display);
    EXPECT_EQ(console.code, 0);
    EXPECT_NE(console.out.find("site.qbk "), std::string::npos) << console.out;
}
#endif
