// Both file systems pass the same contract; host-only and memory-only faults follow.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <memory>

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
    std::unique_ptr<FileSystem> fs;
    std::string root;  // a folder to work in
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
    auto fs = std::make_unique<MemoryFileSystem>();
    fs->AddFolder("/work");
    return Subject{std::move(fs), "/work", nullptr};
}

class FileSystemContract : public ::testing::TestWithParam<Subject (*)()> {
  protected:
    void SetUp() override { s = GetParam()(); }
    std::string P(const std::string& rel) { return s.root + "/" + rel; }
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
    if (auto* mem = dynamic_cast<MemoryFileSystem*>(s.fs.get()))
        mem->AddFolder(P("Site"));
    else
        mkdir(P("Site").c_str(), 0755);
    Put("Site/Index.htm", "page");
    EXPECT_TRUE(s.fs->FileExists(P("SITE\\INDEX.HTM")));
    EXPECT_TRUE(s.fs->FileExists(P("site/index.htm")));
    EXPECT_EQ(s.fs->ReadFile(P("SITE/INDEX.HTM")), "page");
    EXPECT_TRUE(s.fs->DirectoryExists(P("SITE")));
    EXPECT_FALSE(s.fs->FileExists(P("SITE")));        // a folder is no file
    EXPECT_FALSE(s.fs->FileExists(P("Site/*.htm")));  // wildcards match nothing
    EXPECT_FALSE(s.fs->FileExists(P("Site/Index.htm/x")));
}

TEST_P(FileSystemContract, FailuresAreTypedErrors) {
    EXPECT_THROW(s.fs->CreateFile(P("missing/out.bin")), IoError);
    EXPECT_THROW(s.fs->OpenForAppend(P("missing.bin")), IoError);
    EXPECT_THROW(s.fs->ReadFile(P("missing.bin")), ReadError);
    EXPECT_FALSE(s.fs->DeleteFile(P("missing.bin")));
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

INSTANTIATE_TEST_SUITE_P(HostAndMemory, FileSystemContract,
                         ::testing::Values(&MakeHost, &MakeMemory),
                         [](const auto& info) { return info.index == 0 ? "Host" : "Memory"; });

TEST(HostFileSystemTest, ExactNameWinsThenFirstInSortedOrder) {
    test::TempDir dir;
    dir.Write("a.txt", "lower");
    dir.Write("A.TXT", "upper");
    dir.Write("B.txt", "B");
    dir.Write("b.TXT", "b");
    HostFileSystem fs;
    EXPECT_EQ(fs.ReadFile(dir.path() + "/a.txt"), "lower");
    EXPECT_EQ(fs.ReadFile(dir.path() + "/A.TXT"), "upper");
    EXPECT_EQ(fs.ReadFile(dir.path() + "/b.txt"), "B");  // "B.txt" sorts before "b.TXT"
}

// During a build the listings answer every look-up; files this program creates, renames or
// deletes update them in place, so they stay right without listing the folder again.
TEST(HostFileSystemTest, TrustedListingsFollowTheProgramsOwnChanges) {
    test::TempDir dir;
    dir.Write("b.txt", "b");
    dir.Write("a.txt", "a");
    dir.Write("A.txt", "A");  // a different file on the host
    HostFileSystem fs;
    fs.TrustListings(true);
    const std::string d = dir.path() + "/";
    EXPECT_FALSE(fs.FileExists(d + "new.txt"));  // the folder is listed now
    dir.Write("made-elsewhere.txt", "x");
    EXPECT_FALSE(fs.FileExists(d + "made-elsewhere.txt")) << "answered from the listing";

    fs.CreateFile(d + "new.txt")->Close();
    EXPECT_TRUE(fs.FileExists(d + "NEW.txt"));
    EXPECT_EQ(*fs.ToHost(d + "a.TXT"), d + "A.txt") << "first in sorted order";
    EXPECT_TRUE(fs.DeleteFile(d + "A.txt"));
    EXPECT_EQ(*fs.ToHost(d + "A.TXT"), d + "a.txt");
    fs.Rename(d + "a.txt", d + "c.txt");
    EXPECT_FALSE(fs.FileExists(d + "a.txt"));
    EXPECT_TRUE(fs.FileExists(d + "C.TXT"));
    std::string temp = fs.CreateTempFileBeside(d + "out.qbk");
    EXPECT_TRUE(fs.FileExists(temp));
    fs.CopyFile(d + "b.txt", d + "copy.txt");
    EXPECT_EQ(fs.ReadFile(d + "COPY.TXT"), "b");
    // A folder is found once for all its files, in any spelling.
    dir.Write("Sub/Deeper/one.txt", "1");
    dir.Write("Sub/Deeper/Two.txt", "2");
    fs.ClearCache();
    EXPECT_EQ(*fs.ToHost(d + "SUB/deeper/ONE.TXT"), d + "Sub/Deeper/one.txt");
    EXPECT_EQ(fs.ReadFile(d + "sub/DEEPER/two.txt"), "2");
    EXPECT_FALSE(fs.FileExists(d + "sub/deeper/three.txt"));
    EXPECT_FALSE(fs.FileExists(d + "sub/deeper/one.txt/x"));

    // Outside a build the host is asked: what others made or removed is seen.
    fs.TrustListings(false);
    EXPECT_TRUE(fs.FileExists(d + "made-elsewhere.txt"));
    std::remove((d + "b.txt").c_str());
    EXPECT_FALSE(fs.FileExists(d + "b.txt"));
    std::rename((d + "Sub").c_str(), (d + "Gone").c_str());
    dir.Write("sub/Deeper/one.txt", "new");
    EXPECT_EQ(fs.ReadFile(d + "SUB/deeper/ONE.TXT"), "new") << "not the renamed folder";
}

// A name far longer than any the host can hold is not looked up name by name.
TEST(HostFileSystemTest, AVeryLongPathIsMissingNotSlow) {
    test::TempDir dir;
    HostFileSystem fs;
    fs.TrustListings(true);
    std::string path = dir.path();
    for (int i = 0; i < 300000; ++i) path += "/a";
    EXPECT_FALSE(fs.FileExists(path + "/x.htm"));
    EXPECT_EQ(fs.ToHost(path)->size(), path.size());
}

// Only regular files are read, opened without blocking, and never one of the system's trees,
// whatever link leads there: a site's "env.css" linked to /proc/self/environ would otherwise
// carry the builder's environment into a book given away.
TEST(HostFileSystemTest, ReadsRegularFilesOnlyAndNothingOfProcSysOrDev) {
    test::TempDir dir;
    HostFileSystem fs;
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
    alarm(60);  // a read that blocks ends the test rather than hanging it
    for (const char* name :
         {"fifo.css", "env.css", "pm.css", "cpu.css", "zero.css", "null.css", "dir.css"}) {
        const std::string path = dir.path() + "/" + name;
        EXPECT_THROW(fs.ReadFile(path), ReadError) << name;
        EXPECT_THROW(fs.ReadRange(path, 0, 100), ReadError) << name;
    }
    alarm(0);
    // A regular file is read up to the size it has.
    dir.Write("plain.css", "body{}");
    EXPECT_EQ(fs.ReadFile(dir.path() + "/plain.css"), "body{}");
    EXPECT_EQ(fs.ReadRange(dir.path() + "/plain.css", 2, 100), "dy{}");
    EXPECT_EQ(fs.ReadRange(dir.path() + "/plain.css", 9, 100), "");
}

TEST(HostFileSystemTest, FoldersAreKnownByIdentityThroughLinks) {
    test::TempDir dir;
    HostFileSystem fs;
    dir.Write("site/sub/x.htm", "x");
    ASSERT_EQ(symlink(".", (dir.path() + "/site/a").c_str()), 0);
    ASSERT_EQ(symlink("sub", (dir.path() + "/site/b").c_str()), 0);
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
}

TEST(HostFileSystemTest, DrivesComeFromTheDriveTable) {
    test::TempDir dir;
    dir.Write("site/index.htm", "x");
    HostFileSystem fs("C=" + dir.path() + "; D = /nowhere");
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
}

// What a person is shown: the host's own name of the file, through the drive table and
// with the real case of each existing name; what has no host name stays as it is.
TEST(HostFileSystemTest, DisplayPathsAreTheHostsNames) {
    test::TempDir dir;
    dir.Write("Site/Page.htm", "x");
    const std::string d = dir.path();
    const std::string upper = UpperAscii(HostToWindows(d));
    HostFileSystem fs("C=" + d);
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
    for (const auto& c : cases) EXPECT_EQ(fs.DisplayPath(c.path), c.shown) << c.path;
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
