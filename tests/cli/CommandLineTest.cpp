// The quobel program as users run it: exit codes, messages, and outputs read back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "build/Container.h"
#include "model/Cipher.h"
#include "model/ProjectFile.h"
#include "model/ProjectSettings.h"
#include "support/TempDir.h"
#include "zip/OneMemberZip.h"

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

// What --show prints from OutputLanguage on for the project of the tests below.
constexpr const char* kShownOptions =
    "OutputLanguage=\"00\"\nLanguageMenu=\"0\"\nWindowMode=\"2\"\nWindowBorder=\"0\"\nCloseButton="
    "\"1\"\n"
    "WindowWidth=\"1234\"\nWindowHeight=\" 540\"\nFixedBorder=\"1\"\nMenuBar=\"0\"\nNavBar=\"1\"\n"
    "StatusBar=\"0\"\nNoCopy=\"0\"\nNoPrint=\"0\"\nNoSearch=\"0\"\nFullTextSearch=\"1\"\n"
    "SearchTargetFrame=\"                    \"\nNoExternalLinks=\"0\"\nNoKeyCombinations=\"0\"\n"
    "NoSaveImage=\"1\"\nNoPrintScreen=\"0\"\nStartPasswordOn=\"0\"\n"
    "StartPassword=\"                    \"\nEndPasswordOn=\"0\"\n"
    "EndPassword=\"                    \"\nReservedFlag=\"0\"\nReservedText=\"00000000\"\n"
    "OpenWithoutAsking=\"0\"\n";

// A listing with what depends on the build tag and the compressor masked: the tag becomes
// "????", offsets and lengths "#", checksums "????????". What is masked is checked first: the
// entries lie back to back from the end of the header, the table follows the last one, and
// the total size is the file's. A broken rule is appended to the text, so the comparison shows it.
std::string MaskedListing(const std::string& text, uint64_t headerAt, uint64_t fileSize) {
    std::istringstream in(text);
    std::ostringstream out;
    std::string line, problems;
    uint64_t next = headerAt + 402, tableOffset = 0;
    bool entries = false;
    while (std::getline(in, line)) {
        unsigned long long a = 0, b = 0;
        char tag[5] = {};
        if (std::sscanf(line.c_str(), "Container at offset %*u, table offset %llu, total size %llu",
                        &a, &b) == 2) {
            tableOffset = a;
            if (b != fileSize)
                problems += "total size " + std::to_string(b) + " is not the file size\n";
            line = line.substr(0, line.find(", table offset")) + ", table offset #, total size #";
        } else if (std::sscanf(line.c_str(), "BuildTag=\"%4[A-Z]\"", tag) == 1) {
            line = "BuildTag=\"????\"";
        } else if (line.rfind("Entries (", 0) == 0) {
            entries = true;
        } else if (entries) {
            size_t n = 0;
            int used = 0;
            if (std::sscanf(line.c_str(), "%zu %llu %llu %n", &n, &a, &b, &used) == 3 && used > 0) {
                if (a != next)
                    problems += "entry " + std::to_string(n) + " does not follow the one before\n";
                next = a + b;
                std::string rest = line.substr(static_cast<size_t>(used));
                if (rest.size() >= 9) rest.replace(rest.size() - 8, 8, "????????");
                line = std::to_string(n) + " # # " + rest;
            }
        }
        out << line << "\n";
    }
    if (next != tableOffset) problems += "the table does not follow the last entry\n";
    return out.str() + problems;
}

std::string Zip(const std::string& member) {
    std::string archive;
    quobel::PackOneMember(std::string(member), archive);
    return archive;
}

// A container written by hand: entries of the given names and stored bytes, in order.
std::string ContainerOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    quobel::ProjectSettings s;
    quobel::ResetToNewProject(s, "C:\\", 0);
    s.BuildTag = "TEST";
    std::string file = quobel::ComposeHeader(s);
    std::vector<std::string> names, sums;
    std::vector<uint64_t> offsets;
    for (const auto& [name, stored] : entries) {
        names.push_back(name);
        offsets.push_back(file.size());
        sums.push_back(quobel::ChecksumText(stored));
        file += stored;
    }
    names.push_back("STOP");
    offsets.push_back(file.size());
    sums.push_back("00000000");
    // Written row by row: a hostile table holds names no build would write.
    std::string plain;
    for (size_t i = 0; i < names.size(); ++i)
        plain += std::to_string(offsets[i]) + "|" + names[i] + "|" + sums[i] + "|";
    std::string table = quobel::ScrambleText(plain);
    std::string tableOffset = std::to_string(file.size());
    file += table + quobel::ChecksumText(table);
    std::string total = std::to_string(file.size());
    file.replace(7, 10, std::string(10 - tableOffset.size(), '0') + tableOffset);
    file.replace(17, 10, std::string(10 - total.size(), '0') + total);
    return file;
}

// The same with every member packed as the build packs it.
std::string MakeContainer(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<std::pair<std::string, std::string>> stored;
    for (const auto& [name, member] : entries) stored.emplace_back(name, Zip(member));
    return ContainerOf(stored);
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
    const char* cases[] = {"--bogus",
                           "--set NoSuchField=1 p.qbp",
                           "--set StartFile p.qbp",
                           "--show",
                           "/c",
                           "--list x.qbk --strict",
                           "--linux-exe"};
    for (const char* c : cases) {
        Result r = Quobel(c, dir);
        EXPECT_EQ(r.code, 2) << c << ": " << r.out;
        EXPECT_NE(r.out.find("quobel:"), std::string::npos) << c;
    }
    EXPECT_NE(Quobel("--set NoSuchField=1 p.qbp", dir).out.find("NoSuchField"), std::string::npos);
    // --linux-exe belongs to a build: anything else with it is wrong usage that names it.
    for (const char* c : {"p.qbp --linux-exe", "--show p.qbp --linux-exe",
                          "--list x.qbk --linux-exe", "--linux-exe --extract x.qbk f"}) {
        Result r = Quobel(c, dir);
        EXPECT_EQ(r.code, 2) << c << ": " << r.out;
        EXPECT_EQ(r.out.rfind("quobel: --linux-exe", 0), 0u) << c << ": " << r.out;
    }
    Result help = Quobel("--help", dir);
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--extract"), std::string::npos);
    EXPECT_NE(help.out.find("--linux-exe"), std::string::npos) << help.out;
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
    // WindowWidth is cut to its capacity; WindowHeight shows as held after a load.
    EXPECT_EQ(show.out, "StartFile=\"" + dir.path() + "/site/index.htm\"\nOutputFile=\"" +
                            dir.path() +
                            "/out/site.qbk\"\nOutputType=\"1\"\nBrandMarkFile=\"\"\nFileTypes=\"" +
                            "1WAV/1MID/0TXT/0ZIP/0MP3/0RTF/0EXE\"\n" + kShownOptions);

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
    EXPECT_EQ(
        MaskedListing(list.out, 0, dir.Read("out/site.qbk").size()),
        "Container at offset 0, table offset #, total size #\nBuildTag=\"????\"\nStartEntry=\" "
        "2\"\n" +
            std::string(kShownOptions).substr(std::string(kShownOptions).find("OutputLanguage")) +
            "Entries (number, offset, length, name, checksum):\n"
            "1 # # \"\" ????????\n"
            "2 # # \"INDEX.HTM\" ????????\n"
            "3 # # \"B.HTM\" ????????\n"
            "4 # # \"P.GIF\" ????????\n");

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
    // The page is named as the host names it.
    EXPECT_NE(strict.out.find(dir.path() + "/site/b.htm: gone.htm"), std::string::npos)
        << strict.out;
    EXPECT_EQ(strict.out.find(":\\"), std::string::npos) << strict.out;
    EXPECT_EQ(dir.Read("site.qbk"), before);
    EXPECT_EQ(Quobel("/c p.qbp", dir).code, 0) << "without the switch the link is only rewritten";
}

// What the book carries from outside the start page's folder is named after the build, each
// name as it may go to a terminal; a site wholly inside its folder names nothing.
TEST_F(CommandLineTest, ABuildNamesTheFilesItPacksFromOutsideTheSite) {
    ASSERT_EQ(
        Quobel("--set StartFile=site/index.htm OutputFile=site.qbk OutputType=1 NavBar=1 p.qbp",
               dir)
            .code,
        0);
    Result inside = Quobel("/c p.qbp", dir);
    ASSERT_EQ(inside.code, 0) << inside.out;
    EXPECT_EQ(inside.out.find("outside"), std::string::npos) << inside.out;

    dir.Write("secret\x1b[2J.gif", "GIF89a");
    dir.Write("secret.gif", "GIF89a");
    ASSERT_EQ(
        symlink((dir.path() + "/secret.gif").c_str(), (dir.path() + "/site/linked.gif").c_str()),
        0);
    dir.Write("site/b.htm", "<img src=\"../secret\x1b[2J.gif\"><img src=\"linked.gif\">");
    Result outside = Quobel("/c p.qbp", dir);
    ASSERT_EQ(outside.code, 0) << outside.out;
    EXPECT_NE(outside.out.find("These files lie outside the start page's folder and are in the "
                               "book as well:\n  " +
                               dir.path() + "/secret\\x1B[2J.gif\n  " + dir.path() +
                               "/site/linked.gif (a link to " + dir.path() + "/secret.gif)\n"),
              std::string::npos)
        << outside.out;
    EXPECT_EQ(outside.out.find('\x1b'), std::string::npos) << outside.out;
}

// A container is someone else's file: its entry names never lead outside the folder, what
// the folder held stays, and a failure half-way leaves nothing of the extraction.
TEST_F(CommandLineTest, ExtractStaysInsideItsFolder) {
    dir.Write("victim", "precious");
    dir.Write("hostile.qbk", MakeContainer({{"", ""},
                                            {"..\\..\\victim", "evil"},
                                            {"../victim", "evil"},
                                            {"C:\\victim", "evil"},
                                            {"/victim", "evil"},
                                            {"\x1b]0;owned\x07", "evil"}}));
    // Names reach the terminal only as escapes.
    Result list = Quobel("--list hostile.qbk", dir);
    ASSERT_EQ(list.code, 0) << list.out;
    EXPECT_NE(list.out.find("\"..\\\\..\\\\victim\""), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\"\\x1B]0;owned\\x07\""), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find('\x1b'), std::string::npos);

    Result r = Quobel("--extract hostile.qbk a/b", dir);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "6 entries written to a/b\n");
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir.path() + "/a/b"))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"0001-", "0002-.._.._victim", "0003-.._victim",
                                        "0004-C__victim", "0005-_victim", "0006-_]0;owned_"}));
    EXPECT_EQ(dir.Read("a/b/0002-.._.._victim"), "evil");
    EXPECT_EQ(dir.Read("victim"), "precious");

    // Again into the same folder: the names are taken, nothing is replaced.
    dir.Write("a/b/0002-.._.._victim", "edited");
    Result again = Quobel("--extract hostile.qbk a/b", dir);
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.out.find("already exists"), std::string::npos) << again.out;
    EXPECT_EQ(dir.Read("a/b/0002-.._.._victim"), "edited");

    // A member that is no ZIP archive, after good ones: exit 1 and no folder.
    dir.Write("bad.qbk",
              ContainerOf({{"", Zip("")}, {"A.HTM", Zip("a")}, {"B.HTM", "not a zip archive"}}));
    Result failed = Quobel("--extract bad.qbk c/d", dir);
    EXPECT_EQ(failed.code, 1) << failed.out;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/c")) << failed.out;
}

// Names from a container or a project reach the terminal only as escapes, in listings and in
// messages alike: C0 and C1 controls (ESC ] retitles a terminal, 0x9B is CSI), and the quote
// that would end a listed name.
TEST_F(CommandLineTest, NamesFromFilesReachTheTerminalOnlyAsEscapes) {
    const std::string title = "\x1b]2;owned\x07";
    dir.Write("names.qbk", MakeContainer({{"", ""},
                                          {"A\x9B"
                                           "2J\"B\r.HTM",
                                           "a"},
                                          {title + ".htm", "b"}}));
    Result list = Quobel("--list names.qbk", dir);
    ASSERT_EQ(list.code, 0) << list.out;
    EXPECT_NE(list.out.find("\"A\\x9B2J\\\"B\\x0D.HTM\""), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\"\\x1B]2;owned\\x07.htm\""), std::string::npos) << list.out;

    // A damaged entry: its name is in the message.
    std::string damaged =
        ContainerOf({{"", Zip("")}, {"A.HTM", Zip("a")}, {title + ".htm", "not a zip"}});
    damaged.replace(damaged.find("not a zip"), 9, "not a zap");
    dir.Write("damaged.qbk", damaged);
    // An extraction that fails on a name: its name is in the message too.
    dir.Write("taken/0002-A\x9B.HTM", "taken");
    dir.Write("taken.qbk", MakeContainer({{"", ""}, {"A\x9B.HTM", "a"}}));
    for (const std::string& args :
         {std::string("--list damaged.qbk"), std::string("--extract damaged.qbk out"),
          std::string("--extract taken.qbk taken")}) {
        Result r = Quobel(args, dir);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_TRUE(r.out.find("\\x1B]2;owned\\x07") != std::string::npos ||
                    r.out.find("A\\x9B.HTM") != std::string::npos)
            << args << ": " << r.out;
        for (char c : {'\x1b', '\x07', '\x9b', '\r'})
            EXPECT_EQ(r.out.find(c), std::string::npos) << args << ": " << r.out;
    }

    // A project's values, as --show prints them.
    Result set = Quobel("--set StartFile=site/index.htm OutputFile=o.qbk p.qbp", dir);
    ASSERT_EQ(set.code, 0) << set.out;
    std::string project = dir.Read("p.qbp");
    quobel::ProjectSettings s;
    ASSERT_EQ(quobel::ParseProjectFile(project, s), quobel::LoadResult::Loaded);
    s.BrandMarkFile = "C:\\b\x1b]2;owned\x07\r\"x.gif";
    dir.Write("p.qbp", quobel::ComposeProjectFile(s));
    Result show = Quobel("--show p.qbp", dir);
    ASSERT_EQ(show.code, 0) << show.out;
    EXPECT_NE(show.out.find("BrandMarkFile=\"C:\\b\\x1B]2;owned\\x07\\x0D\\\"x.gif\"\n"),
              std::string::npos)
        << show.out;
    for (char c : {'\x1b', '\x07', '\r'}) EXPECT_EQ(show.out.find(c), std::string::npos);
}

// Every book has the brand-mark slot and the start page: a container of fewer entries is
// refused by --list and --extract, though its table adds up.
TEST_F(CommandLineTest, AContainerOfFewerThanTwoEntriesIsRefused) {
    const struct {
        const char* file;
        std::vector<std::pair<std::string, std::string>> entries;
        const char* message;
    } cases[] = {
        {"none.qbk", {}, "The file table holds 0 entries"},
        {"one.qbk", {{"", ""}}, "The file table holds 1 entry"},
    };
    for (const auto& c : cases) {
        dir.Write(c.file, MakeContainer(c.entries));
        for (const std::string& command : {std::string("--list "), std::string("--extract ")}) {
            const std::string args =
                command + c.file + (command == "--extract " ? " out-" + std::string(c.file) : "");
            Result r = Quobel(args, dir);
            EXPECT_EQ(r.code, 1) << args << ": " << r.out;
            EXPECT_NE(r.out.find(c.message), std::string::npos) << args << ": " << r.out;
        }
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/out-" + c.file)) << c.file;
    }
}

// Outputs are read only from regular files, and through the drive table like every path.
TEST_F(CommandLineTest, ListAndExtractReadFilesOnlyAndHonourTheDriveTable) {
    ASSERT_EQ(mkfifo((dir.path() + "/fifo.qbk").c_str(), 0600), 0);
    for (const char* input : {"fifo.qbk", "/dev/zero", "site", "missing.qbk"}) {
        Result r = Quobel("--list " + std::string(input), dir, "timeout 20");
        EXPECT_EQ(r.code, 1) << input << ": " << r.out;
        EXPECT_EQ(r.out.rfind(std::string("quobel: ") + input + ": ", 0), 0u) << r.out;
    }
    dir.Write("out/site.qbk", MakeContainer({{"", ""}, {"INDEX.HTM", "<p>"}}));
    const std::string drives = "QUOBEL_DRIVES='Q=" + dir.path() + "'";
    Result list = Quobel("--list 'Q:\\OUT\\site.qbk'", dir, drives);
    ASSERT_EQ(list.code, 0) << list.out;
    EXPECT_NE(list.out.find("\"INDEX.HTM\""), std::string::npos) << list.out;
    Result extract = Quobel("--extract 'Q:\\out\\site.qbk' 'Q:\\x\\y'", dir, drives);
    ASSERT_EQ(extract.code, 0) << extract.out;
    EXPECT_EQ(dir.Read("x/y/0002-INDEX.HTM"), "<p>");
    EXPECT_EQ(Quobel("--list 'R:\\site.qbk'", dir, drives).code, 1);
}

// The header offset from the first line of a listing.
uint64_t ListedHeaderOffset(const std::string& listing) {
    unsigned long long at = 0;
    EXPECT_EQ(std::sscanf(listing.c_str(), "Container at offset %llu,", &at), 1) << listing;
    return at;
}

// Temporary files a command left in folder.
std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().find(".quobel-") != std::string::npos)
            out.push_back(e.path().filename());
    return out;
}

// A stand-alone output begins with the reader from the program folder: the Windows one,
// QbkView.exe, or the Linux one, qbkview, when --linux-exe asks for it. A missing one is
// named and no output is written; a container begins with no reader either way.
TEST_F(CommandLineTest, StandAloneBeginsWithTheReaderAskedFor) {
    const std::string windowsReader = "MZ-windows-reader";
    const std::string linuxReader = std::string("\x7f") + "ELF-linux-reader";
    ASSERT_EQ(
        Quobel("--set StartFile=site/index.htm OutputFile=o.exe OutputType=0 NavBar=1 exe.qbp", dir)
            .code,
        0);
    ASSERT_EQ(
        Quobel("--set StartFile=site/index.htm OutputFile=o.qbk OutputType=1 NavBar=1 qbk.qbp", dir)
            .code,
        0);
    const struct {
        const char* name;
        bool windowsThere, linuxThere;  // what the program folder holds
        const char* args;
        const char* output;
        const std::string* begins;  // the reader the output begins with; null: none
        const char* missing;        // the reader named as missing
    } cases[] = {
        {"Windows", true, true, "/c exe.qbp", "o.exe", &windowsReader, nullptr},
        {"Linux", true, true, "/c exe.qbp --linux-exe", "o.exe", &linuxReader, nullptr},
        {"Linux, switch first", false, true, "--linux-exe -C exe.qbp --console", "o.exe",
         &linuxReader, nullptr},
        {"Windows, only it there", true, false, "/c exe.qbp", "o.exe", &windowsReader, nullptr},
        {"Linux, only Windows there", true, false, "/c exe.qbp --linux-exe", "o.exe", nullptr,
         "qbkview"},
        {"Windows, only Linux there", false, true, "/c exe.qbp", "o.exe", nullptr, "QbkView.exe"},
        {"container", true, true, "/c qbk.qbp --linux-exe", "o.qbk", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir.path() + "/home");
        std::filesystem::remove(dir.path() + "/" + c.output);
        if (c.windowsThere) dir.Write("home/QbkView.exe", windowsReader);
        if (c.linuxThere) dir.Write("home/qbkview", linuxReader);
        Result r = Quobel(c.args, dir);
        if (c.missing) {
            EXPECT_EQ(r.code, 1) << c.name << ": " << r.out;
            EXPECT_NE(r.out.find("File '" + std::string(c.missing) + "' could not be found."),
                      std::string::npos)
                << c.name << ": " << r.out;
            EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + c.output)) << c.name;
            continue;
        }
        ASSERT_EQ(r.code, 0) << c.name << ": " << r.out;
        const std::string reader = c.begins ? *c.begins : "";
        EXPECT_EQ(dir.Read(c.output).substr(0, reader.size()), reader) << c.name;
        // The container follows the reader at once.
        Result list = Quobel("--list " + std::string(c.output), dir);
        ASSERT_EQ(list.code, 0) << c.name << ": " << list.out;
        EXPECT_EQ(ListedHeaderOffset(list.out), reader.size()) << c.name;
    }
}

// A web book is an output like the others: listed and extracted; --web-book writes one from
// any output, and replaces its target only with a complete book.
TEST_F(CommandLineTest, WebBooksAreListedExtractedAndWrittenFromAnyOutput) {
    dir.Write("out/.keep", "");
    ASSERT_EQ(
        Quobel("--set StartFile=site/index.htm OutputFile=out/site.qbk OutputType=1 qbk.qbp", dir)
            .code,
        0);
    ASSERT_EQ(
        Quobel("--set StartFile=site/index.htm OutputFile=out/site.html OutputType=2 html.qbp", dir)
            .code,
        0);
    const std::string epoch = "SOURCE_DATE_EPOCH=1700000000";
    ASSERT_EQ(Quobel("/c qbk.qbp", dir, epoch).code, 0);
    Result built = Quobel("/c html.qbp", dir, epoch);
    ASSERT_EQ(built.code, 0) << built.out;
    const std::string book = dir.Read("out/site.html");
    EXPECT_EQ(book.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(built.out.find("/out/site.html " + std::to_string(book.size()) + " bytes\n"),
              std::string::npos)
        << built.out;

    // The listing is the container's but for where the container stands.
    Result qbkList = Quobel("--list out/site.qbk", dir);
    ASSERT_EQ(qbkList.code, 0) << qbkList.out;
    Result list = Quobel("--list out/site.html", dir);
    ASSERT_EQ(list.code, 0) << list.out;
    const uint64_t base = ListedHeaderOffset(list.out);
    EXPECT_GT(base, 0u);
    EXPECT_EQ(book.find(quobel::kContainerMagic), base);
    const std::string masked = MaskedListing(list.out, base, book.size());
    std::string expected = MaskedListing(qbkList.out, 0, dir.Read("out/site.qbk").size());
    expected.replace(0, expected.find(','), "Container at offset " + std::to_string(base));
    EXPECT_EQ(masked, expected);
    EXPECT_NE(masked.find("4 # # \"P.GIF\""), std::string::npos) << masked;

    Result extract = Quobel("--extract out/site.html x", dir);
    ASSERT_EQ(extract.code, 0) << extract.out;
    EXPECT_EQ(extract.out, "4 entries written to x\n");
    EXPECT_EQ(dir.Read("x/0001-"), "");
    EXPECT_EQ(dir.Read("x/0002-INDEX.HTM"), "<a href=\"?3\">b</a><img src=\"?4\">");
    EXPECT_EQ(dir.Read("x/0003-B.HTM"), "<a href=\"?2\">back</a>");
    EXPECT_EQ(dir.Read("x/0004-P.GIF"), "GIF89a");

    // From a container, from a web book and from a stand-alone file: the same web book as
    // the build's, whose container is the same.
    dir.Write("home/QbkView.exe", "MZ-reader\r\n</xmp>");
    ASSERT_EQ(
        Quobel("--set StartFile=site/index.htm OutputFile=out/site.exe OutputType=0 exe.qbp", dir)
            .code,
        0);
    ASSERT_EQ(Quobel("/c exe.qbp", dir, epoch).code, 0);
    for (const char* source : {"out/site.qbk", "out/site.html", "out/site.exe"}) {
        Result r = Quobel("--web-book " + std::string(source) + " made.html", dir);
        ASSERT_EQ(r.code, 0) << source << ": " << r.out;
        EXPECT_EQ(r.out, "made.html " + std::to_string(book.size()) + " bytes\n") << source;
        EXPECT_TRUE(dir.Read("made.html") == book) << source;
        EXPECT_EQ(Temporaries(dir.path()), std::vector<std::string>{}) << source;
    }
    // Over itself.
    Result again = Quobel("--web-book made.html made.html", dir);
    ASSERT_EQ(again.code, 0) << again.out;
    EXPECT_TRUE(dir.Read("made.html") == book);

    // A source that is missing or no container, or a target folder that does not exist:
    // exit 1 naming the file at fault, an earlier target kept, no temporary file.
    dir.Write("junk.qbk", "not a container at all");
    dir.Write("cut.html", book.substr(0, book.size() - 1));
    dir.Write("kept.html", "earlier");
    const struct {
        const char* args;
        const char* target;
        const char* named;
    } failures[] = {
        {"--web-book missing.qbk new.html", "new.html", "missing.qbk"},
        {"--web-book junk.qbk new.html", "new.html", "junk.qbk"},
        {"--web-book cut.html new.html", "new.html", "cut.html"},
        {"--web-book site new.html", "new.html", "site"},
        {"--web-book junk.qbk kept.html", "kept.html", "junk.qbk"},
        {"--web-book out/site.qbk nowhere/new.html", "nowhere/new.html", "nowhere/new.html"},
    };
    for (const auto& f : failures) {
        Result r = Quobel(f.args, dir);
        EXPECT_EQ(r.code, 1) << f.args << ": " << r.out;
        EXPECT_EQ(r.out.rfind("quobel: " + std::string(f.named) + ": ", 0), 0u)
            << f.args << ": " << r.out;
        EXPECT_EQ(Temporaries(dir.path()), std::vector<std::string>{}) << f.args;
        if (std::string(f.target) == "kept.html") {
            EXPECT_EQ(dir.Read("kept.html"), "earlier");
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + f.target)) << f.args;
        }
    }

    for (const char* usage :
         {"--web-book", "--web-book out/site.qbk", "--web-book out/site.qbk a.html b.html"}) {
        Result r = Quobel(usage, dir);
        EXPECT_EQ(r.code, 2) << usage << ": " << r.out;
        EXPECT_NE(r.out.find("quobel:"), std::string::npos) << usage;
        EXPECT_NE(r.out.find("--web-book"), std::string::npos) << usage << ": " << r.out;
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/a.html")) << usage;
    }
}

// With SOURCE_DATE_EPOCH two builds of one project are the same file byte for byte (the
// member times and the build tag come from it); without it the build tag is drawn anew.
TEST_F(CommandLineTest, SourceDateEpochMakesBuildsReproducible) {
    ASSERT_EQ(
        Quobel("--set StartFile=site/index.htm OutputFile=a.qbk OutputType=1 p.qbp", dir).code, 0);
    ASSERT_EQ(Quobel("/c p.qbp", dir, "SOURCE_DATE_EPOCH=1700000000").code, 0);
    std::string first = dir.Read("a.qbk");
    ASSERT_EQ(Quobel("/c p.qbp", dir, "SOURCE_DATE_EPOCH=1700000000").code, 0);
    EXPECT_TRUE(dir.Read("a.qbk") == first) << "two builds with one SOURCE_DATE_EPOCH differ";
    // The member time is that moment in UTC: 2023-11-14 22:13:20, DOS time 0xB1AA, date 0x576E.
    ASSERT_GT(first.size(), 420u);
    EXPECT_EQ(first.substr(402, 4), "PK\x03\x04");
    EXPECT_EQ(first.substr(412, 4), std::string("\xAA\xB1\x6E\x57", 4));
    ASSERT_EQ(Quobel("/c p.qbp", dir, "SOURCE_DATE_EPOCH=1800000000").code, 0);
    EXPECT_FALSE(dir.Read("a.qbk") == first) << "another moment, another build tag";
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
    EXPECT_EQ(
        show.out,
        "StartFile=\"C:\\w\\i.htm\"\nOutputFile=\"C:\\o.qbk\"\nOutputType=\"1\"\nBrandMarkFile="
        "\"\"\n"
        "FileTypes=\"1WAV\"\nOutputLanguage=\" 0\"\nLanguageMenu=\"1\"\nWindowMode=\"2\"\n"
        "WindowBorder=\"0\"\nCloseButton=\"1\"\nWindowWidth=\" 640\"\nWindowHeight=\" 480\"\n"
        "FixedBorder=\"1\"\nMenuBar=\"0\"\nNavBar=\"0\"\nStatusBar=\"0\"\nNoCopy=\"0\"\nNoPrint="
        "\"0\"\n"
        "NoSearch=\"0\"\nFullTextSearch=\"1\"\nSearchTargetFrame=\"                    \"\n"
        "NoExternalLinks=\"0\"\nNoKeyCombinations=\"0\"\nNoSaveImage=\"1\"\nNoPrintScreen=\"0\"\n"
        "StartPasswordOn=\"0\"\nStartPassword=\"                    \"\nEndPasswordOn=\"0\"\n"
        "EndPassword=\"                    \"\nReservedFlag=\"0\"\nReservedText=\"ABCDEFGH\"\n"
        "OpenWithoutAsking=\"1\"\n");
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

    // Every spelling of the switch builds (a window left open would be cut off by timeout).
    Result built = Quobel("-c p.qbp", dir, display + " timeout 120");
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

// A signal (Ctrl+C, logging out, a service manager, timeout) cancels a build on the console
// and in the windowed program alike: the temporary file is removed, the earlier output kept,
// and the program ends with 128 + the signal's number, as a shell reports a program the signal
// ended.
TEST_F(CommandLineTest, ASignalCancelsABuildCleanly) {
    std::string noise(48u << 20, '\0');  // incompressible: packing it takes a while
    std::mt19937_64 random(7);
    for (size_t i = 0; i + 8 <= noise.size(); i += 8) {
        const uint64_t v = random();
        std::memcpy(&noise[i], &v, 8);
    }
    dir.Write("site/noise.bmp", noise);
    dir.Write("site/index.htm", "<img src=\"noise.bmp\">");
    dir.Write("out/site.qbk", "earlier output");
    ASSERT_EQ(
        Quobel("--set StartFile=site/index.htm OutputFile=out/site.qbk OutputType=1 p.qbp", dir)
            .code,
        0);
    const struct {
        const char* what;
        const char* env;
        const char* args;
        int signal;
    } cases[] = {
        {"console, Ctrl+C", "", "/c p.qbp --console", SIGINT},
        {"console, SIGHUP", "", "/c p.qbp --console", SIGHUP},
#ifdef QUOBEL_WITH_GUI
        {"windowed, SIGTERM", "QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1", "/c p.qbp",
         SIGTERM},
#endif
    };
    auto temporaries = [&] {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.path() + "/out"))
            n += e.path().filename().string().rfind(".site.qbk.quobel-", 0) == 0;
        return n;
    };
    for (const auto& c : cases) {
        const std::string cmd = "cd '" + dir.path() + "' && exec env QUOBEL_CONFIG_DIR='" +
                                dir.path() + "/cfg' " + c.env + " '" QUOBEL_EXE "' " + c.args +
                                " >/dev/null 2>&1";
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 400 && temporaries() == 0; ++i) usleep(50'000);
        if (temporaries() != 1) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            FAIL() << c.what << ": the build did not start";
        }
        ASSERT_EQ(kill(pid, c.signal), 0);
        int status = 0;
        for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(50'000);
        if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << c.what << ": the program did not end within 10 s";
        }
        ASSERT_TRUE(WIFEXITED(status)) << c.what << ": ended by the signal, without cleaning up";
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << c.what;
        EXPECT_EQ(temporaries(), 0) << c.what;
        EXPECT_EQ(dir.Read("out/site.qbk"), "earlier output") << c.what;
    }
}
