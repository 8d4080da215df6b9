// The host, memory and caching file systems pass the same contract; the faults of each follow.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/CachingFileSystem.h"
#include "platform/Errors.h"
#include "platform/HostFileSystem.h"
#include "platform/MemoryFileSystem.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "support/Processes.h"
#include "support/TempDir.h"

namespace quobel {
namespace {

struct Subject {
    std::unique_ptr<FileSystem> inner;  // what a caching file system works over
    std::unique_ptr<FileSystem> fs;
    MemoryFileSystem* memory = nullptr;  // the tree, where it is one
    std::string root;                    // a folder to work in
    std::unique_ptr<test::TempDir> dir;
};

Subject MakeHost() {
    Subject s;
    s.dir = std::make_unique<test::TempDir>();
    s.root = s.dir->path();
    s.fs = std::make_unique<HostFileSystem>();
    return s;
}

Subject MakeMemory() {
    Subject s;
    auto fs = std::make_unique<MemoryFileSystem>();
    fs->AddFolder("/work");
    s.memory = fs.get();
    s.fs = std::move(fs);
    s.root = "/work";
    return s;
}

Subject Cached(Subject s) {
    s.inner = std::move(s.fs);
    s.fs = std::make_unique<CachingFileSystem>(*s.inner);
    return s;
}

Subject MakeCachingHost() {
    return Cached(MakeHost());
}

Subject MakeCachingMemory() {
    return Cached(MakeMemory());
}

class FileSystemContract : public ::testing::TestWithParam<Subject (*)()> {
  protected:
    void SetUp() override { s = GetParam()(); }
    std::string P(const std::string& rel) { return s.root + "/" + rel; }
    void MakeFolder(const std::string& rel) {
        if (s.memory)
            s.memory->AddFolder(P(rel));
        else
            ASSERT_EQ(mkdir(P(rel).c_str(), 0755), 0);
    }
    void Put(const std::string& rel, const std::string& data) {
        auto out = s.fs->CreateFile(P(rel));
        out->Append(data);
        out->Close();
    }
    Subject s;
};

TEST_P(FileSystemContract, WritesAppendsPatchesAndReadsBack) {
    auto out = s.fs->CreateFile(P("out.bin"));
    out->Append("0123456789");
    out->Append("abc");
    out->WriteAt(2, "XY");
    EXPECT_EQ(out->Size(), 13u);
    out->Append("!");  // appending goes to the end again after a positioned write
    out->Close();
    EXPECT_EQ(s.fs->ReadFile(P("out.bin")), "01XY456789abc!");
    EXPECT_EQ(s.fs->FileSize(P("out.bin")), 14u);
}

TEST_P(FileSystemContract, LooksNamesUpWithoutRegardToCase) {
    MakeFolder("Site");
    Put("Site/Index.htm", "page");
    EXPECT_TRUE(s.fs->FileExists(P("SITE\\INDEX.HTM")));
    EXPECT_TRUE(s.fs->FileExists(P("site/index.htm")));
    EXPECT_EQ(s.fs->ReadFile(P("SITE/INDEX.HTM")), "page");
    EXPECT_TRUE(s.fs->DirectoryExists(P("SITE")));
    EXPECT_FALSE(s.fs->FileExists(P("SITE")));        // a folder is no file
    EXPECT_FALSE(s.fs->FileExists(P("Site/*.htm")));  // wildcards match nothing
    Put("Site/Star*.htm", "a name that holds one");
    EXPECT_FALSE(s.fs->FileExists(P("Site/Star*.htm"))) << "not even itself";
    EXPECT_FALSE(s.fs->FileExists(P("Site/Index.htm/x")));
}

TEST_P(FileSystemContract, FailuresAreTypedErrors) {
    EXPECT_THROW(s.fs->CreateFile(P("missing/out.bin")), IoError);
    EXPECT_THROW(s.fs->OpenForAppend(P("missing.bin")), IoError);
    EXPECT_THROW(s.fs->ReadFile(P("missing.bin")), ReadError);
    EXPECT_FALSE(s.fs->DeleteFile(P("missing.bin")));
    // A read says whether the file is not there, which a build tells apart from a file it
    // cannot read.
    MakeFolder("folder");
    for (const auto& [path, missing] :
         {std::pair{"missing.bin", true}, {"gone/missing.bin", true}, {"folder", false}}) {
        try {
            s.fs->ReadFile(P(path));
            ADD_FAILURE() << path << " was read";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.missing(), missing) << path << ": " << e.what();
        }
    }
}

TEST_P(FileSystemContract, CopiesRenamesAndDeletes) {
    Put("a.txt", "alpha");
    Put("b.txt", "beta");
    s.fs->CopyFile(P("a.txt"), P("c.txt"));
    EXPECT_EQ(s.fs->ReadFile(P("c.txt")), "alpha");
    s.fs->Rename(P("c.txt"), P("B.TXT"));  // replaces b.txt, whatever the case
    EXPECT_EQ(s.fs->ReadFile(P("b.txt")), "alpha");
    EXPECT_FALSE(s.fs->FileExists(P("c.txt")));
    EXPECT_TRUE(s.fs->SameFile(P("b.txt"), P("B.txt")));
    EXPECT_FALSE(s.fs->SameFile(P("a.txt"), P("b.txt")));
    EXPECT_TRUE(s.fs->DeleteFile(P("a.txt")));
    EXPECT_FALSE(s.fs->FileExists(P("a.txt")));
}

TEST_P(FileSystemContract, TemporaryFilesLieBesideTheTargetAndWritesReplaceAtomically) {
    Put("project.qbp", "old");
    std::string t1 = s.fs->CreateTempFileBeside(P("project.qbp"));
    std::string t2 = s.fs->CreateTempFileBeside(P("project.qbp"));
    EXPECT_NE(t1, t2);
    EXPECT_TRUE(s.fs->FileExists(t1));
    EXPECT_EQ(s.fs->ReadFile(t1), "");
    s.fs->DeleteFile(t1);
    s.fs->DeleteFile(t2);
    s.fs->WriteFileAtomically(P("project.qbp"), "new");
    EXPECT_EQ(s.fs->ReadFile(P("project.qbp")), "new");
}

// A folder's names as the file system spells them, each with its kind; nothing for what is no
// folder. What was made or deleted through the file system is in the next listing.
TEST_P(FileSystemContract, ListsAFoldersNamesWithTheirKinds) {
    using Kind = FileSystem::FolderEntry::Kind;
    using Names = std::vector<std::pair<std::string, Kind>>;
    MakeFolder("Site");
    MakeFolder("Site/Images");
    Put("Site/Index.htm", "x");
    Put("Site/b.css", "y");
    auto names = [&](const std::string& folder) {
        Names got;
        const auto listed = s.fs->ListFolder(P(folder));
        if (listed)
            for (const auto& e : *listed) got.emplace_back(e.name, e.kind);
        std::sort(got.begin(), got.end());
        return got;
    };
    EXPECT_EQ(names("SITE"),
              (Names{{"Images", Kind::Folder}, {"Index.htm", Kind::File}, {"b.css", Kind::File}}));
    EXPECT_EQ(names("site/images"), Names{});
    EXPECT_FALSE(s.fs->ListFolder(P("Site/Index.htm")));
    EXPECT_FALSE(s.fs->ListFolder(P("Site/missing")));
    Put("Site/New.htm", "");
    EXPECT_TRUE(s.fs->DeleteFile(P("site/B.CSS")));
    EXPECT_EQ(
        names("Site"),
        (Names{{"Images", Kind::Folder}, {"Index.htm", Kind::File}, {"New.htm", Kind::File}}));
}

std::string SubjectName(const ::testing::TestParamInfo<Subject (*)()>& info) {
    static const char* const kNames[] = {"Host", "Memory", "CachingHost", "CachingMemory"};
    return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(HostMemoryAndCaching, FileSystemContract,
                         ::testing::Values(&MakeHost, &MakeMemory, &MakeCachingHost,
                                           &MakeCachingMemory),
                         SubjectName);

// Runs a test on the host's file system alone and under a cache, each made afresh: the cache
// must answer as the host does.
template <class Body>
void OnHostAndCached(const std::string& drives, Body body) {
    {
        SCOPED_TRACE("host");
        HostFileSystem host(drives);
        body(static_cast<FileSystem&>(host));
    }
    SCOPED_TRACE("cached");
    HostFileSystem host(drives);
    CachingFileSystem cached(host);
    body(static_cast<FileSystem&>(cached));
}

std::string RealPathOf(const std::string& host) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(host.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// Exact spelling first, then the first of the same upper-case form in sorted order, for the
// file and for each folder on the way, whatever was looked up before.
TEST(HostAndCachingFileSystemTest, ExactNameWinsThenFirstInSortedOrder) {
    test::TempDir dir;
    dir.Write("a.txt", "lower");
    dir.Write("A.TXT", "upper");
    dir.Write("B.txt", "B");
    dir.Write("b.TXT", "b");
    dir.Write("Sub/x.txt", "in Sub");
    dir.Write("SUB/x.txt", "in SUB");
    const struct {
        const char* path;
        const char* content;
    } cases[] = {
        {"a.txt", "lower"},      {"A.TXT", "upper"},
        {"b.txt", "B"},  // "B.txt" sorts before "b.TXT"
        {"Sub/x.txt", "in Sub"}, {"SUB/X.TXT", "in SUB"},
        {"sub/x.txt", "in SUB"},  // "SUB" sorts before "Sub"
        {"Sub/X.txt", "in Sub"},
    };
    OnHostAndCached("", [&](FileSystem& fs) {
        for (const auto& c : cases) EXPECT_EQ(fs.ReadFile(dir.path() + "/" + c.path), c.content);
    });
}

// A name far longer than any the host can hold is not looked up name by name.
TEST(HostAndCachingFileSystemTest, AVeryLongPathIsMissingNotSlow) {
    test::TempDir dir;
    std::string path = dir.path();
    for (int i = 0; i < 300000; ++i) path += "/a";
    OnHostAndCached("", [&](FileSystem& fs) {
        EXPECT_FALSE(fs.FileExists(path + "/x.htm"));
        EXPECT_FALSE(fs.DirectoryExists(path));
        EXPECT_EQ(fs.DisplayPath(path).size(), path.size());
    });
}

// The host keeps nothing: what others make, remove or rename is seen at the next call.
TEST(HostFileSystemTest, SeesEveryChangeAtOnce) {
    test::TempDir dir;
    dir.Write("b.txt", "b");
    dir.Write("Sub/one.txt", "old");
    HostFileSystem fs;
    const std::string d = dir.path() + "/";
    EXPECT_FALSE(fs.FileExists(d + "made-elsewhere.txt"));
    EXPECT_EQ(fs.ReadFile(d + "SUB/ONE.TXT"), "old");
    dir.Write("made-elsewhere.txt", "x");
    EXPECT_TRUE(fs.FileExists(d + "MADE-elsewhere.txt"));
    std::remove((d + "b.txt").c_str());
    EXPECT_FALSE(fs.FileExists(d + "b.txt"));
    std::rename((d + "Sub").c_str(), (d + "Gone").c_str());
    dir.Write("sub/one.txt", "new");
    EXPECT_EQ(fs.ReadFile(d + "SUB/ONE.TXT"), "new") << "not the renamed folder";
}

// Each folder is listed once: files this program creates, copies, renames or deletes are
// seen at once, while a file made by someone else after its folder was listed is not.
TEST(CachingFileSystemTest, SeesTheProgramsOwnChangesAtOnceAndOthersNot) {
    test::TempDir dir;
    dir.Write("b.txt", "b");
    dir.Write("a.txt", "a");
    dir.Write("A.txt", "A");  // a different file on the host
    dir.Write("Sub/Deeper/one.txt", "1");
    dir.Write("Sub/Deeper/Two.txt", "2");
    dir.Write("Twin/x.txt", "x");
    dir.Write("TWIN", "a file that sorts before the folder Twin");
    const test::ProcessIds ids;
    const std::string stale = ".out.qbk.quobel-" + ids.gone + "-abcDEF";
    dir.Write(stale, "left over");
    HostFileSystem host;
    CachingFileSystem fs(host);
    const std::string d = dir.path() + "/";
    EXPECT_FALSE(fs.FileExists(d + "new.txt"));  // the folder is listed now
    dir.Write("made-elsewhere.txt", "x");
    EXPECT_FALSE(fs.FileExists(d + "made-elsewhere.txt")) << "answered from the listing";

    fs.CreateFile(d + "new.txt")->Close();
    EXPECT_TRUE(fs.FileExists(d + "NEW.txt"));
    EXPECT_EQ(fs.DisplayPath(d + "a.TXT"), d + "A.txt") << "first in sorted order";
    EXPECT_TRUE(fs.DeleteFile(d + "A.txt"));
    EXPECT_EQ(fs.DisplayPath(d + "A.TXT"), d + "a.txt");
    fs.Rename(d + "a.txt", d + "c.txt");
    EXPECT_FALSE(fs.FileExists(d + "a.txt"));
    EXPECT_TRUE(fs.FileExists(d + "C.TXT"));
    fs.CopyFile(d + "b.txt", d + "copy.txt");
    EXPECT_EQ(fs.ReadFile(d + "COPY.TXT"), "b");
    // The left-over temporary file the host removes beside a new one is gone here too.
    EXPECT_TRUE(fs.FileExists(d + stale));
    const std::string temp = fs.CreateTempFileBeside(d + "out.qbk");
    EXPECT_TRUE(fs.FileExists(temp));
    EXPECT_FALSE(fs.FileExists(d + stale));
    fs.Rename(temp, d + "Out.qbk");
    EXPECT_FALSE(fs.FileExists(temp));
    EXPECT_EQ(fs.DisplayPath(d + "OUT.QBK"), d + "Out.qbk");

    // A folder is found once for all its files, in any spelling.
    EXPECT_EQ(fs.DisplayPath(d + "SUB/deeper/ONE.TXT"), d + "Sub/Deeper/one.txt");
    EXPECT_EQ(fs.ReadFile(d + "sub/DEEPER/two.txt"), "2");
    EXPECT_FALSE(fs.FileExists(d + "sub/deeper/three.txt"));
    EXPECT_FALSE(fs.FileExists(d + "sub/deeper/one.txt/x"));
    // "twin" leads to the file TWIN until it is deleted, then to the folder Twin.
    EXPECT_FALSE(fs.FileExists(d + "twin/x.txt"));
    EXPECT_TRUE(fs.FileExists(d + "Twin/x.txt"));
    EXPECT_TRUE(fs.DeleteFile(d + "TWIN"));
    EXPECT_TRUE(fs.FileExists(d + "twin/x.txt"));

    CachingFileSystem fresh(host);
    EXPECT_TRUE(fresh.FileExists(d + "made-elsewhere.txt")) << "a new cache lists afresh";
}

// A name the listing shows to be a link is asked of the inner file system: a link to a
// folder leads on, a link to a file is a file, a broken one is nothing, and a linked file
// really lies where its target does, not beside the link.
TEST(CachingFileSystemTest, LinksAreAskedOfTheInnerFileSystem) {
    test::TempDir dir;
    dir.Write("site/real/page.htm", "page");
    const std::string d = dir.path() + "/site/";
    for (const auto& [name, target] : {std::pair{"alias", "real"},
                                       {"file.htm", "real/page.htm"},
                                       {"broken.htm", "nowhere"},
                                       {"folder.htm", "real"}})
        ASSERT_EQ(symlink(target, (d + name).c_str()), 0) << name;
    const std::string page = RealPathOf(d + "real/page.htm");
    const std::string folder = RealPathOf(d + "real");
    const struct {
        const char* path;
        bool file, folder;
        std::string where;  // empty: none
    } cases[] = {
        {"real/page.htm", true, false, page},    {"ALIAS/Page.htm", true, false, page},
        {"alias", false, true, folder},          {"file.htm", true, false, page},
        {"broken.htm", false, false, ""},        {"folder.htm", false, true, folder},
        {"alias/missing.htm", false, false, ""},
    };
    OnHostAndCached("", [&](FileSystem& fs) {
        for (const auto& c : cases) {
            const std::string path = d + c.path;
            EXPECT_EQ(fs.FileExists(path), c.file) << c.path;
            EXPECT_EQ(fs.DirectoryExists(path), c.folder) << c.path;
            EXPECT_EQ(fs.RealLocation(path).value_or(""), c.where) << c.path;
        }
        EXPECT_EQ(fs.ReadFile(d + "FILE.htm"), "page");
        const auto alias = fs.FolderIdentity(d + "alias"), real = fs.FolderIdentity(d + "real");
        ASSERT_TRUE(alias && real);
        EXPECT_TRUE(alias->device == real->device && alias->inode == real->inode);
    });
}

// The build asks from several threads at once while it writes its output: every answer is
// right, and the writer sees its own changes at once.
TEST(CachingFileSystemTest, ManyThreadsAskAtOnceWhileOneWrites) {
    test::TempDir dir;
    constexpr int kFolders = 6, kPages = 40;
    for (int f = 0; f < kFolders; ++f)
        for (int p = 0; p < kPages; ++p)
            dir.Write("site/Folder" + std::to_string(f) + "/Page" + std::to_string(p) + ".htm",
                      std::to_string(f * 1000 + p));
    dir.Write("out/keep.txt", "k");
    HostFileSystem host;
    CachingFileSystem fs(host);
    const std::string d = dir.path() + "/";
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            const std::string folder = t % 2 ? "SITE/folder" : "site/Folder";
            for (int round = 0; round < 3; ++round)
                for (int f = 0; f < kFolders; ++f)
                    for (int p = 0; p < kPages; ++p) {
                        const std::string path = d + folder + std::to_string((f + t) % kFolders) +
                                                 "/page" + std::to_string(p) + ".HTM";
                        const int id = ((f + t) % kFolders) * 1000 + p;
                        if (!fs.FileExists(path) || fs.DirectoryExists(path) ||
                            fs.ReadFile(path) != std::to_string(id) || !fs.RealLocation(path) ||
                            fs.FileExists(path + ".missing") || !fs.FileExists(d + "out/KEEP.txt"))
                            ++wrong;
                    }
        });
    threads.emplace_back([&] {
        for (int i = 0; i < 100; ++i) {
            const std::string a = d + "out/a" + std::to_string(i);
            const std::string b = d + "out/B" + std::to_string(i);
            fs.CreateFile(a)->Close();
            if (!fs.FileExists(a)) ++wrong;
            fs.Rename(a, b);
            if (fs.FileExists(a) || !fs.FileExists(b)) ++wrong;
            if (!fs.DeleteFile(b) || fs.FileExists(b)) ++wrong;
            const std::string temp = fs.CreateTempFileBeside(d + "out/book.qbk");
            if (!fs.FileExists(temp) || !fs.DeleteFile(temp) || fs.FileExists(temp)) ++wrong;
        }
    });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Only regular files are read, opened without blocking, and never one of the system's trees,
// whatever link leads there: a site's "env.css" linked to /proc/self/environ would otherwise
// carry the builder's environment into a book given away.
TEST(HostAndCachingFileSystemTest, ReadsRegularFilesOnlyAndNothingOfProcSysOrDev) {
    test::TempDir dir;
    setenv("QUOBEL_READ_TEST_SECRET", "s3cret", 1);
    ASSERT_EQ(mkfifo((dir.path() + "/fifo.css").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* target;
    } links[] = {
        {"env.css", "/proc/self/environ"},
        {"pm.css", "/proc/self/pagemap"},
        {"cpu.css", "/sys/devices/system/cpu/possible"},
        {"zero.css", "/dev/zero"},
        {"null.css", "/dev/null"},
        {"dir.css", "/"},
    };
    for (const auto& l : links)
        ASSERT_EQ(symlink(l.target, (dir.path() + "/" + l.name).c_str()), 0) << l.name;
    dir.Write("plain.css", "body{}");
    OnHostAndCached("", [&](FileSystem& fs) {
        alarm(60);  // a read that blocks ends the test rather than hanging it
        for (const char* name :
             {"fifo.css", "env.css", "pm.css", "cpu.css", "zero.css", "null.css", "dir.css"}) {
            const std::string path = dir.path() + "/" + name;
            EXPECT_THROW(fs.ReadFile(path), ReadError) << name;
            EXPECT_THROW(fs.ReadRange(path, 0, 100), ReadError) << name;
        }
        alarm(0);
        // A regular file is read up to the size it has.
        EXPECT_EQ(fs.ReadFile(dir.path() + "/plain.css"), "body{}");
        EXPECT_EQ(fs.ReadRange(dir.path() + "/PLAIN.css", 2, 100), "dy{}");
        EXPECT_EQ(fs.ReadRange(dir.path() + "/plain.css", 9, 100), "");
    });
}

TEST(HostAndCachingFileSystemTest, FoldersAreKnownByIdentityThroughLinks) {
    test::TempDir dir;
    dir.Write("site/sub/x.htm", "x");
    ASSERT_EQ(symlink(".", (dir.path() + "/site/a").c_str()), 0);
    ASSERT_EQ(symlink("sub", (dir.path() + "/site/b").c_str()), 0);
    OnHostAndCached("", [&](FileSystem& fs) {
        const auto site = fs.FolderIdentity(dir.path() + "/site");
        const auto sub = fs.FolderIdentity(dir.path() + "/site/sub/");
        ASSERT_TRUE(site && sub);
        EXPECT_TRUE(site->device == sub->device && site->inode != sub->inode);
        const auto a = fs.FolderIdentity(dir.path() + "/site/a/a/a");
        const auto b = fs.FolderIdentity(dir.path() + "/site/a/b");
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(a->device == site->device && a->inode == site->inode);
        EXPECT_TRUE(b->device == sub->device && b->inode == sub->inode);
        EXPECT_FALSE(fs.FolderIdentity(dir.path() + "/site/sub/x.htm"));
        EXPECT_FALSE(fs.FolderIdentity(dir.path() + "/site/none"));
    });
}

TEST(HostAndCachingFileSystemTest, DrivesComeFromTheDriveTable) {
    test::TempDir dir;
    dir.Write("site/index.htm", "x");
    OnHostAndCached("C=" + dir.path() + "; D = /nowhere", [&](FileSystem& fs) {
        EXPECT_TRUE(fs.FileExists("C:\\SITE\\INDEX.HTM"));
        EXPECT_TRUE(fs.FileExists("c:/site/index.htm"));
        EXPECT_TRUE(fs.FileExists("Z:" + dir.path() + "/site/index.htm"));
        EXPECT_FALSE(fs.FileExists("Q:\\site\\index.htm"));
        try {
            fs.CreateFile("Q:\\out.qbk");
            FAIL() << "an unmapped drive must fail";
        } catch (const IoError& e) {
            EXPECT_EQ(e.code(), kInvalidDrive);
        }
    });
}

// What a person is shown: the host's own name of the file, through the drive table and
// with the real case of each existing name; what has no host name stays as it is.
TEST(HostAndCachingFileSystemTest, DisplayPathsAreTheHostsNames) {
    test::TempDir dir;
    dir.Write("Site/Page.htm", "x");
    const std::string d = dir.path();
    const std::string upper = UpperAscii(HostToWindows(d));
    const struct {
        std::string path, shown;
    } cases[] = {
        {upper + "\\SITE\\PAGE.HTM", d + "/Site/Page.htm"},
        {LowerAscii(HostToWindows(d)) + "\\site\\page.htm", d + "/Site/Page.htm"},
        {"c:\\SITE\\PAGE.HTM", d + "/Site/Page.htm"},
        {"C:/site/Missing.HTM", d + "/Site/Missing.HTM"},  // the missing name as written
        {d + "/site/page.htm", d + "/Site/Page.htm"},      // already a host path
        {"Q:\\site\\page.htm", "Q:\\site\\page.htm"},      // no drive Q: here
        {"\\\\server\\share\\a.htm", "\\\\server\\share\\a.htm"},
        {"page.htm", "page.htm"},
        {"mailto:a@example.org", "mailto:a@example.org"},
        {"", ""},
    };
    OnHostAndCached("C=" + d, [&](FileSystem& fs) {
        for (const auto& c : cases) EXPECT_EQ(fs.DisplayPath(c.path), c.shown) << c.path;
    });
}

TEST(MemoryFileSystemTest, DisplayPathsPutDriveZOnTheRoot) {
    MemoryFileSystem fs;
    fs.AddFile("Z:\\Home\\Site\\Page.htm", "x");
    EXPECT_EQ(fs.DisplayPath("z:\\HOME\\SITE\\PAGE.HTM"), "/Home/Site/Page.htm");
    EXPECT_EQ(fs.DisplayPath("Z:\\new\\x.htm"), "/new/x.htm");
    EXPECT_EQ(fs.DisplayPath("C:\\a.htm"), "C:\\a.htm");
    EXPECT_EQ(fs.DisplayPath("http://example.org/"), "http://example.org/");
}

TEST(HostFileSystemTest, ErrnoMapsOntoTheCauseTable) {
    EXPECT_EQ(CodeFromErrno(EACCES), kAccessDenied);
    EXPECT_EQ(CodeFromErrno(EPERM), kAccessDenied);
    EXPECT_EQ(CodeFromErrno(EROFS), kWriteProtected);
    EXPECT_EQ(CodeFromErrno(EBUSY), kInUse);
    EXPECT_EQ(CodeFromErrno(ENOSPC), kDiskFull);
    EXPECT_EQ(CodeFromErrno(EDQUOT), kDiskFull);
    EXPECT_EQ(CodeFromErrno(EIO), kOtherErrorBase + EIO);  // errno 5 is not "access denied"
}

// The copy of the reader gets a program's mode whatever mode the reader has; a reader that
// cannot be read is a read failure naming it, not a failure of the output.
TEST(HostFileSystemTest, CopiedProgramsGetAProgramsModeNotTheSources) {
    test::TempDir dir;
    mode_t mask = umask(022);
    for (mode_t readerMode : {mode_t{0000}, mode_t{0600}, mode_t{04777}}) {
        std::string reader = dir.Write("QbkView.exe", "MZ reader");
        chmod(reader.c_str(), readerMode);
        HostFileSystem fs;
        std::string temp = fs.CreateTempFileBeside(dir.path() + "/out.exe");
        struct stat st {};
        ASSERT_EQ(stat(temp.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u) << "a fresh temporary file";
        fs.CopyFile(reader, temp);
        fs.MakeExecutable(temp);
        ASSERT_EQ(stat(temp.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u) << std::oct << readerMode;
        EXPECT_EQ(fs.ReadFile(temp), "MZ reader");
        fs.DeleteFile(temp);
    }
    umask(mask);
    HostFileSystem fs;
    dir.Write("folder/x", "");
    EXPECT_THROW(fs.CopyFile(dir.path() + "/folder", dir.path() + "/out.exe"), ReadError);
    EXPECT_THROW(fs.CopyFile(dir.path() + "/missing", dir.path() + "/out.exe"), ReadError);
    EXPECT_THROW(fs.CopyFile(dir.path() + "/QbkView.exe", dir.path() + "/nofolder/out.exe"),
                 IoError);
}

// A temporary file left by a builder that is gone is removed by the next build of the same
// target; one of a living builder, of another target, or of another kind stays.
TEST(HostFileSystemTest, StaleTemporaryFilesOfGoneBuildersAreRemoved) {
    test::TempDir dir;
    const test::ProcessIds ids;
    const std::string& g = ids.gone;
    const std::string& alive = ids.alive;
    const struct {
        std::string name;
        bool stays;
    } cases[] = {
        {".site.qbk.quobel-" + g + "-abcDEF", false},
        {".site.qbk.quobel-" + alive + "-abcDEF", true},  // its builder still runs
        {".other.qbk.quobel-" + g + "-abcDEF", true},     // another target
        {".site.qbk.quobel-abcDEF", true},                // an earlier version's, written now
        {".site.qbk.quobel-oldONE", false},               // an earlier version's, a day old
        {".site.qbk.quobel-" + g + "-abc", true},
        {"site.qbk", true},
    };
    for (const auto& c : cases) dir.Write(c.name, "partial");
    const struct timespec dayOld[2] = {{time(nullptr) - 25 * 3600, 0},
                                       {time(nullptr) - 25 * 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir.path() + "/.site.qbk.quobel-oldONE").c_str(), dayOld, 0), 0);
    // A left-over file whose lock is still held (a builder on another machine) stays too.
    const std::string locked = ".site.qbk.quobel-" + g + "-LOCKED";
    int lockFd = ::open(dir.Write(locked, "x").c_str(), O_RDONLY);
    ASSERT_EQ(flock(lockFd, LOCK_EX), 0);

    HostFileSystem fs;
    std::string mine = fs.CreateTempFileBeside(dir.path() + "/site.qbk");
    EXPECT_NE(mine.find("/.site.qbk.quobel-" + std::to_string(getpid()) + "-"), std::string::npos);
    for (const auto& c : cases)
        EXPECT_EQ(fs.FileExists(dir.path() + "/" + c.name), c.stays) << c.name;
    EXPECT_TRUE(fs.FileExists(dir.path() + "/" + locked));
    ::close(lockFd);

    // While this build holds its file, another build of the same target leaves it alone.
    HostFileSystem other;
    std::string second = other.CreateTempFileBeside(dir.path() + "/site.qbk");
    EXPECT_TRUE(fs.FileExists(mine));
    fs.Rename(mine, dir.path() + "/site.qbk");
    other.DeleteFile(second);
}

TEST(MemoryFileSystemTest, InjectedWriteFaultsCarryTheirCode) {
    MemoryFileSystem fs;
    auto out = fs.CreateFile("/out.bin");
    fs.FailWritesAfter(4, kDiskFull);
    out->Append("1234");
    try {
        out->Append("5");
        FAIL();
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), kDiskFull);
    }
}

}  // namespace
}  // namespace quobel
