// Extraction into a folder: hostile entry names stay plain file names inside the folder,
// links in the folder are never followed, nothing that was there is replaced, and a failure
// half-way leaves nothing of the extraction behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

#include "cli/Extract.h"
#include "support/Processes.h"
#include "support/TempDir.h"

namespace quobel {
namespace {

// Entries from a table; the member of entry failAt (from 1) fails half-way.
class TableSource : public EntrySource {
  public:
    std::vector<std::pair<std::string, std::string>> entries;  // name, member
    size_t failAt = 0;
    size_t Count() const override { return entries.size(); }
    std::string Name(size_t n) const override { return entries[n - 1].first; }
    void Stream(size_t n, const std::function<void(std::string_view)>& sink) const override {
        const std::string& data = entries[n - 1].second;
        sink(std::string_view(data).substr(0, data.size() / 2));
        if (n == failAt) throw std::runtime_error("the member is damaged");
        sink(std::string_view(data).substr(data.size() / 2));
    }
};

std::vector<std::string> Tree(const std::string& folder) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder))
        out.push_back(e.path().lexically_relative(folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SafeEntryNameTest, HostileNamesBecomePlainFileNames) {
    const struct {
        std::string name, safe;
    } cases[] = {
        {"INDEX.HTM", "INDEX.HTM"},
        {"", ""},
        {"..\\..\\..\\x", ".._.._.._x"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"C:\\x", "C__x"},
        {"..", "__"},
        {".", "_"},
        {std::string("a\0b\x01\x1f\x7f", 6), "a_b___"},
        {"\xC3\x84RGER.HTM", "\xC3\x84RGER.HTM"},  // other bytes stay as they are
    };
    for (const auto& c : cases) EXPECT_EQ(SafeEntryName(c.name), c.safe) << c.name;
    std::string longName = std::string(5000, 'a') + ".htm";
    std::string safe = SafeEntryName(longName);
    EXPECT_LE(safe.size(), kMaxSafeName);
    EXPECT_EQ(safe.substr(safe.size() - 4), ".htm");
    EXPECT_EQ(ExtractedFileName(7, "..\\x"), "0007-.._x");
    EXPECT_EQ(ExtractedFileName(12345, "A"), "12345-A");
}

TEST(ExtractTest, WritesEveryEntryInsideTheFolderOnly) {
    test::TempDir dir;
    dir.Write("victim", "precious");
    TableSource source;
    source.entries = {{"", ""},
                      {"INDEX.HTM", "<p>"},
                      {"..\\..\\victim", "evil"},
                      {"/victim", "evil"},
                      {"C:\\victim", "evil"}};
    ExtractEntries(source, dir.path() + "/a/b/out");
    EXPECT_EQ(Tree(dir.path() + "/a/b/out"),
              (std::vector<std::string>{"0001-", "0002-INDEX.HTM", "0003-.._.._victim",
                                        "0004-_victim", "0005-C__victim"}));
    EXPECT_EQ(dir.Read("a/b/out/0002-INDEX.HTM"), "<p>");
    EXPECT_EQ(dir.Read("victim"), "precious");
}

TEST(ExtractTest, AnExistingFolderKeepsWhatItHoldsAndLinksAreNotFollowed) {
    test::TempDir dir;
    dir.Write("outside", "precious");
    dir.Write("out/mine.txt", "mine");
    ASSERT_EQ(symlink((dir.path() + "/outside").c_str(), (dir.path() + "/out/0002-B.HTM").c_str()),
              0);
    TableSource source;
    source.entries = {{"", ""}, {"A.HTM", "a"}};
    ExtractEntries(source, dir.path() + "/out");
    EXPECT_EQ(Tree(dir.path() + "/out"),
              (std::vector<std::string>{"0001-", "0002-A.HTM", "0002-B.HTM", "mine.txt"}));

    // A name that is taken (here by a link) refuses the whole extraction up front.
    source.entries = {{"", "x"}, {"B.HTM", "evil"}};
    std::filesystem::remove(dir.path() + "/out/0001-");
    EXPECT_THROW(ExtractEntries(source, dir.path() + "/out"), std::runtime_error);
    EXPECT_EQ(dir.Read("outside"), "precious");
    EXPECT_EQ(Tree(dir.path() + "/out"),
              (std::vector<std::string>{"0002-A.HTM", "0002-B.HTM", "mine.txt"}));
}

TEST(ExtractTest, AFailureHalfWayLeavesNothingBehind) {
    test::TempDir dir;
    dir.Write("existing/mine.txt", "mine");
    dir.Write("file", "not a folder");
    TableSource source;
    source.entries = {{"", ""}, {"A.HTM", "aaaa"}, {"B.HTM", "bbbb"}, {"C.HTM", "cccc"}};
    source.failAt = 3;
    const struct {
        std::string folder;
        std::vector<std::string> treeAfter;  // of the whole temporary folder
    } cases[] = {
        {"new/deeper/out", {"existing", "existing/mine.txt", "file"}},  // folders it made go too
        {"existing", {"existing", "existing/mine.txt", "file"}},
        {"file/out", {"existing", "existing/mine.txt", "file"}},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(ExtractEntries(source, dir.path() + "/" + c.folder), std::runtime_error)
            << c.folder;
        EXPECT_EQ(Tree(dir.path()), c.treeAfter) << c.folder;
    }
    EXPECT_EQ(dir.Read("file"), "not a folder");

    // Cancelled (Ctrl+C, SIGTERM) half-way: the same.
    source.failAt = 0;
    int asked = 0;
    EXPECT_THROW(ExtractEntries(source, dir.path() + "/new", [&] { return ++asked > 3; }),
                 std::runtime_error);
    EXPECT_GT(asked, 3);
    EXPECT_EQ(Tree(dir.path()),
              (std::vector<std::string>{"existing", "existing/mine.txt", "file"}));
}

// Someone else plants a name in the target while the entries are written: the move into
// the target stops at that name, and the files already moved are taken out again, so the
// target is as it was (with the planted file, which is not the extraction's).
TEST(ExtractTest, ANamePlantedDuringTheExtractionUndoesTheMovesMadeBeforeIt) {
    test::TempDir dir;
    dir.Write("target/mine.txt", "mine");
    for (const char* planted : {"0002-A.HTM", "0003-B.HTM", "0004-C.HTM"}) {
        SCOPED_TRACE(planted);
        class PlantingSource : public TableSource {
          public:
            std::function<void()> plant;
            void Stream(size_t n,
                        const std::function<void(std::string_view)>& sink) const override {
                if (n == Count()) plant();
                TableSource::Stream(n, sink);
            }
        } source;
        source.entries = {{"", ""}, {"A.HTM", "aaaa"}, {"B.HTM", "bbbb"}, {"C.HTM", "cccc"}};
        source.plant = [&] { dir.Write(std::string("target/") + planted, "planted"); };
        try {
            ExtractEntries(source, dir.path() + "/target");
            ADD_FAILURE() << "extracted over a planted name";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(planted), std::string::npos) << e.what();
        }
        EXPECT_EQ(Tree(dir.path() + "/target"), (std::vector<std::string>{planted, "mine.txt"}));
        EXPECT_EQ(dir.Read(std::string("target/") + planted), "planted");
        std::filesystem::remove(dir.path() + "/target/" + planted);
    }
}

// The host's folder mode as the extraction reads it: a folder anyone may write to is refused
// unless it is sticky (as /tmp), for an existing target and for the folder a new one is made in.
TEST(ExtractTest, AFolderAnyoneMayChangeIsRefusedUnlessSticky) {
    test::TempDir dir;
    TableSource source;
    source.entries = {{"", ""}, {"A.HTM", "a"}};
    const struct {
        mode_t mode;
        bool refused;
    } cases[] = {{0777, true}, {01777, false}, {0775, false}};
    for (const auto& c : cases) {
        for (const char* target : {"shared", "shared/new"}) {
            SCOPED_TRACE(std::to_string(c.mode) + " " + target);
            std::filesystem::remove_all(dir.path() + "/shared");
            std::filesystem::create_directory(dir.path() + "/shared");
            ASSERT_EQ(chmod((dir.path() + "/shared").c_str(), c.mode), 0);
            if (c.refused) {
                EXPECT_THROW(ExtractEntries(source, dir.path() + "/" + target), std::runtime_error);
                EXPECT_TRUE(Tree(dir.path() + "/shared").empty());
            } else {
                ExtractEntries(source, dir.path() + "/" + target);
                EXPECT_EQ(dir.Read(std::string(target) + "/0002-A.HTM"), "a");
            }
        }
    }
}

// A work folder left by an extraction that was killed is removed by the next extraction
// beside it; one of a running extraction, or one holding anything but files, stays.
TEST(ExtractTest, WorkFoldersOfKilledExtractionsAreRemoved) {
    test::TempDir dir;
    const test::ProcessIds ids;
    const std::string& g = ids.gone;
    const std::string& alive = ids.alive;
    dir.Write("out/.quobel-extract-" + g + "-abcDEF/0001-A.HTM", "partial");
    dir.Write("out/.quobel-extract-" + alive + "-abcDEF/0001-A.HTM", "partial");
    dir.Write("out/.quobel-extract-" + g + "-ghiJKL/sub/mine.txt", "mine");
    TableSource source;
    source.entries = {{"", ""}, {"A.HTM", "a"}};
    ExtractEntries(source, dir.path() + "/out");
    // Tree() is sorted, and where the two process numbers sort depends on the run.
    std::vector<std::string> expected{".quobel-extract-" + alive + "-abcDEF",
                                      ".quobel-extract-" + alive + "-abcDEF/0001-A.HTM",
                                      ".quobel-extract-" + g + "-ghiJKL",
                                      ".quobel-extract-" + g + "-ghiJKL/sub",
                                      ".quobel-extract-" + g + "-ghiJKL/sub/mine.txt",
                                      "0001-",
                                      "0002-A.HTM"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Tree(dir.path() + "/out"), expected);
}

}  // namespace
}  // namespace quobel
