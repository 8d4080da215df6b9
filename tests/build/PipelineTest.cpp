// The packing pipeline: the same output whatever the number of workers, cancelling while an
// entry is packed, and a build's cost following its distinct files, not its references.
#include <atomic>
#include <set>

#include "build/BuildFixture.h"
#include "platform/MemoryFileSystem.h"

namespace quobel::test {
namespace {

std::string Noise(size_t n, unsigned seed) {
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : s) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    return s;
}

class PipelineTest : public BuildFixture {
  protected:
    // A site of pages in three folders linking each other and many pictures, with one
    // picture large enough to be packed in steps.
    void MakeSite() {
        const char* folders[] = {"", "a\\", "a\\b\\"};
        for (int p = 0; p < 30; ++p) {
            std::string page;
            for (int k = 1; k <= 4; ++k) {
                int q = (p * 7 + k * 5) % 30;
                page += "<a href=\"" + std::string(p % 3 == q % 3 ? "" : "/Web/") +
                        (p % 3 == q % 3 ? "" : std::string(folders[q % 3])) + "p" +
                        std::to_string(q) + ".htm\">";
            }
            for (int k = 0; k < 6; ++k)
                page += "<img src=\"/web/i" + std::to_string((p * 3 + k) % 50) + ".gif\">";
            page += std::string(3000 + p * 100, 'x') + "<p>";
            fs.AddFile("C:\\Web\\" + std::string(folders[p % 3]) + "p" + std::to_string(p) + ".htm",
                       page);
        }
        for (int i = 0; i < 50; ++i)
            fs.AddFile("C:\\Web\\i" + std::to_string(i) + ".gif", Noise(2000 + i * 997, i));
        fs.AddFile(
            "C:\\Web\\index.htm",
            "<a href=\"p0.htm\"><a href=\"a/p1.htm\"><a href=\"a/b/p2.htm\"><img src=big.gif>");
        fs.AddFile("C:\\Web\\big.gif", Noise(3 << 19, 99));
    }
};

TEST_F(PipelineTest, OutputIsTheSameWithAnyNumberOfWorkers) {
    MakeSite();
    std::vector<ZipMember> first;
    std::vector<std::string> firstNames, firstList;
    for (unsigned workers : {0u, 1u, 2u, 5u}) {
        context.workers = workers;
        ASSERT_EQ(RunBuild(), BuildResult::Finished) << workers << " workers";
        auto members = Members();
        if (workers == 0) {
            first = members;
            firstNames = Names();
            firstList = build->FileList();
            ASSERT_GT(first.size(), 80u);
            continue;
        }
        EXPECT_EQ(build->FileList(), firstList) << workers << " workers";
        EXPECT_EQ(Names(), firstNames) << workers << " workers";
        ASSERT_EQ(members.size(), first.size()) << workers << " workers";
        for (size_t i = 0; i < members.size(); ++i) {
            EXPECT_EQ(members[i].name, first[i].name);
            EXPECT_TRUE(members[i].data == first[i].data)
                << "entry " << i + 1 << " with " << workers << " workers";
        }
    }
}

// The build's own thread packs a large file in steps and pumps between them: a cancel then
// ends the build at once, and nothing of that file reaches the output.
TEST_F(PipelineTest, CancelWhileALargeFileIsPacked) {
    fs.AddFile("C:\\Web\\index.htm", "<img src=big.gif>");
    fs.AddFile("C:\\Web\\big.gif", Noise(4 << 20, 5));
    fs.AddFile("C:\\out\\site.qbk", "earlier output");
    size_t sizesAtCancel = 0;
    int pumpsWhilePacking = 0;
    host.onPump = [&](long) {
        if (host.currentFiles.empty() || host.currentFiles.back() != "c:\\web\\big.gif") return;
        if (++pumpsWhilePacking == 3) {
            build->RequestCancel();
            sizesAtCancel = host.sizes.size();
        }
    };
    EXPECT_EQ(RunBuild(), BuildResult::Cancelled);
    EXPECT_LE(pumpsWhilePacking, 4) << "the packing went on after the cancel";  // 16 steps in all
    EXPECT_EQ(host.sizes.size(), sizesAtCancel) << "an entry was stored after the cancel";
    EXPECT_TRUE(fs.ReadFile("C:\\out\\site.qbk") == "earlier output");
    EXPECT_EQ(FilesIn("C:\\OUT").size(), 1u);
}

// Counts the look-ups a build makes (its pages are scanned on several threads).
class CountingFileSystem : public MemoryFileSystem {
  public:
    bool FileExists(std::string_view path) override {
        ++exists;
        return MemoryFileSystem::FileExists(path);
    }
    std::string ReadFile(std::string_view path) override {
        ++reads;
        return MemoryFileSystem::ReadFile(path);
    }
    std::atomic<long> exists = 0, reads = 0;
};

TEST_F(PipelineTest, LookUpsFollowTheDistinctFilesNotTheReferences) {
    CountingFileSystem counting;
    counting.AddFolder("C:\\OUT");
    BuildContext ctx{counting, messages, texts, random, reporter, "C:\\PROGRAM\\"};
    ctx.workers = 2;
    // Ten pages, each linking every page and ten pictures (one of them missing) forty times.
    std::string links;
    for (int k = 0; k < 40; ++k) {
        for (int p = 0; p < 10; ++p)
            links += "<a href=\"p" + std::to_string(p) + ".htm#" + std::to_string(k) + "\">";
        for (int i = 0; i < 10; ++i) links += "<img src=\"i" + std::to_string(i) + ".gif\">";
    }
    for (int p = 0; p < 10; ++p) counting.AddFile("C:\\Web\\p" + std::to_string(p) + ".htm", links);
    for (int i = 0; i < 9; ++i) counting.AddFile("C:\\Web\\i" + std::to_string(i) + ".gif", "GIF");
    settings.StartFile = "C:\\Web\\p0.htm";
    Build b(settings, ctx, host);
    ASSERT_EQ(b.BuildOutput(), BuildResult::Finished);
    // 8,000 references; 20 distinct ones in one folder, 10 pages, 9 pictures.
    EXPECT_LE(counting.exists, 20 + 10 + 5);
    EXPECT_EQ(counting.reads, 10 + 9);
}

}  // namespace
}  // namespace quobel::test
