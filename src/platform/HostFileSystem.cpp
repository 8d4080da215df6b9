// Maps Windows-form paths onto the host, name by name where the path as written is not there.
#include "platform/HostFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {

namespace {

class PosixOutput : public OutputStream {
  public:
    PosixOutput(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixOutput() override {
        if (fd_ >= 0) ::close(fd_);
    }
    uint64_t Size() override {
        struct stat st {};
        if (fstat(fd_, &st) != 0) throw IoErrorFromErrno(errno, path_);
        return static_cast<uint64_t>(st.st_size);
    }
    void Append(std::string_view bytes) override {
        if (lseek(fd_, 0, SEEK_END) < 0) throw IoErrorFromErrno(errno, path_);
        WriteAll(bytes);
    }
    void WriteAt(uint64_t position, std::string_view bytes) override {
        if (lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
            throw IoErrorFromErrno(errno, path_);
        WriteAll(bytes);
    }
    void Close() override {
        if (fd_ < 0) return;
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throw IoErrorFromErrno(errno, path_);
    }

  private:
    void WriteAll(std::string_view bytes) {
        if (fd_ < 0) throw IoError(kOtherErrorBase + EBADF, "The file is closed: " + path_);
        const char* p = bytes.data();
        size_t left = bytes.size();
        while (left > 0) {
            ssize_t n = ::write(fd_, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw IoErrorFromErrno(errno, path_);
            }
            if (n == 0) throw IoErrorFromErrno(ENOSPC, path_);
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    int fd_;
    std::string path_;
};

std::string ParentOf(const std::string& hostPath) {
    size_t p = hostPath.find_last_of('/');
    if (p == std::string::npos || p == 0) return "/";
    return hostPath.substr(0, p);
}

}  // namespace

HostFileSystem::HostFileSystem(std::string_view drives) {
    drives_['Z'] = "/";
    for (const std::string& item : Split(drives, ';')) {
        std::string t = Trim(item);
        if (t.size() < 3 || t[1] != '=') continue;
        char letter = UpperAscii(t.substr(0, 1))[0];
        if (letter < 'A' || letter > 'Z') continue;
        std::string folder = t.substr(2);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        drives_[letter] = folder;
    }
}

std::unique_ptr<HostFileSystem> HostFileSystem::FromEnvironment() {
    const char* env = std::getenv("QUOBEL_DRIVES");
    return std::make_unique<HostFileSystem>(env ? env : "");
}

namespace {

// A path through the drive table with every name as written.
struct Mapped {
    std::string host;      // the drive's folder, then the names joined by "/"
    size_t rootSize = 0;   // where the names begin in host
    bool tooLong = false;  // a name or the whole is longer than the host allows
};

std::optional<Mapped> Map(const std::map<char, std::string>& drives, std::string_view path) {
    // A rooted path without a drive belongs to the current folder's drive, which is always Z:
    // here; saying so spares reading the current folder.
    const std::string full = IsRootedPath(path) ? FullPath(path, "Z:\\") : FullPath(path);
    const std::string drive = ExtractFileDrive(full);
    if (drive.size() != 2) return std::nullopt;  // UNC names have no host counterpart
    auto d = drives.find(UpperAscii(drive)[0]);
    if (d == drives.end()) return std::nullopt;
    Mapped m;
    m.host.reserve(d->second.size() + full.size());
    m.host = d->second == "/" ? std::string() : d->second;
    m.rootSize = m.host.size();
    size_t i = 2;
    while (i < full.size()) {
        size_t j = full.find('\\', i);
        if (j == std::string::npos) j = full.size();
        if (j > i) {
            if (j - i > NAME_MAX) m.tooLong = true;
            m.host += '/';
            m.host.append(full, i, j - i);
        }
        i = j + 1;
    }
    if (m.host.size() >= PATH_MAX) m.tooLong = true;
    if (m.host.empty()) m.host = "/";
    return m;
}

// The first name in sorted order of folder that equals name but for the case of a-z.
std::optional<std::string> FirstMatch(const std::string& folder, std::string_view name) {
    DIR* d = opendir(folder.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = readdir(d)) {
        const std::string_view n = e->d_name;
        if (n.size() == name.size() && EqualsNoCase(n, name) && (!best || n < *best))
            best = std::string(n);
    }
    closedir(d);
    return best;
}

// Each name looked up in turn: exact first, then the first case-insensitive match in its
// folder. After the first name that is not there, the rest is appended as it stands; the
// path grows by appending, so a very long path costs time in proportion to its length.
std::string MatchNames(const Mapped& m) {
    std::string r = m.host.substr(0, m.rootSize);
    r.reserve(m.host.size());
    bool matching = true;
    size_t i = m.rootSize;
    while (i < m.host.size()) {
        size_t j = m.host.find('/', i + 1);
        if (j == std::string::npos) j = m.host.size();
        const std::string_view name(m.host.data() + i + 1, j - i - 1);
        i = j;
        if (name.empty()) continue;
        if (matching && (name.size() > NAME_MAX || r.size() + name.size() + 1 >= PATH_MAX))
            matching = false;
        const size_t before = r.size();
        r += '/';
        r += name;
        struct stat st {};
        if (!matching || lstat(r.c_str(), &st) == 0) continue;
        r.resize(before);
        if (auto found = FirstMatch(r.empty() ? "/" : r, name)) {
            r += '/';
            r += *found;
            continue;
        }
        matching = false;
        r += '/';
        r += name;
    }
    if (r.empty()) r = "/";
    return r;
}

}  // namespace

// The path as written is tried first: one system call, and when it is there every name
// matched exactly, which is what the exact-first rule asks. Only otherwise name by name.
std::optional<std::string> HostFileSystem::ToHost(std::string_view path) {
    auto m = Map(drives_, path);
    if (!m) return std::nullopt;
    struct stat st {};
    if (!m->tooLong && lstat(m->host.c_str(), &st) == 0) return std::move(m->host);
    return MatchNames(*m);
}

// What path names, links followed: as written first, as ToHost does; a path whose every
// name was as written and failed is not asked again.
std::optional<std::string> HostFileSystem::StatPath(std::string_view path, struct stat& st) {
    auto m = Map(drives_, path);
    if (!m) return std::nullopt;
    if (!m->tooLong && stat(m->host.c_str(), &st) == 0) return std::move(m->host);
    std::string host = MatchNames(*m);
    if ((!m->tooLong && host == m->host) || stat(host.c_str(), &st) != 0) return std::nullopt;
    return host;
}

std::optional<std::vector<FileSystem::FolderEntry>> HostFileSystem::ListFolder(
    std::string_view folder) {
    auto host = ToHost(folder);
    if (!host) return std::nullopt;
    DIR* d = opendir(host->c_str());
    if (!d) return std::nullopt;
    std::vector<FolderEntry> entries;
    while (dirent* e = readdir(d)) {
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        const auto kind = e->d_type == DT_REG   ? FolderEntry::Kind::File
                          : e->d_type == DT_DIR ? FolderEntry::Kind::Folder
                                                : FolderEntry::Kind::Other;
        entries.push_back(FolderEntry{std::string(n), kind});
    }
    closedir(d);
    return entries;
}

namespace {

std::optional<std::string> RealPath(const std::string& host) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(host.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

}  // namespace

std::optional<std::string> HostFileSystem::RealLocation(std::string_view path) {
    auto host = ToHost(path);
    if (!host) return std::nullopt;
    return RealPath(*host);
}

std::string HostFileSystem::DisplayPath(std::string_view path) {
    if (!IsRootedPath(path)) return std::string(path);
    try {
        if (auto host = ToHost(path)) return *host;
    } catch (const std::exception&) {
    }
    return std::string(path);
}

std::string HostFileSystem::HostOrThrow(std::string_view path) {
    auto host = ToHost(path);
    if (!host)
        throw IoError(kInvalidDrive,
                      "The drive of this path is not available: " + std::string(path));
    return *host;
}

bool HostFileSystem::IsType(std::string_view path, bool wantFolder) {
    struct stat st {};
    if (!StatPath(path, st)) return false;
    return wantFolder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

bool HostFileSystem::FileExists(std::string_view path) {
    if (HasWildcard(path)) return false;
    return IsType(path, false);
}

bool HostFileSystem::DirectoryExists(std::string_view path) {
    return IsType(path, true);
}

namespace {

// The pseudo file systems that describe the machine and its processes: what their files hold
// is private (a process's environment, the password hashes' neighbours) and their sizes say
// nothing of what a read returns, so no file of theirs is ever read as a file of a project,
// whatever link leads there.
constexpr unsigned long kProcMagic = 0x9fa0;
constexpr unsigned long kSysfsMagic = 0x62656572;
constexpr unsigned long kDebugfsMagic = 0x64626720;
constexpr unsigned long kDevptsMagic = 0x1cd1;

bool InSystemTree(int fd, const std::string& host) {
    struct statfs sfs {};
    if (fstatfs(fd, &sfs) == 0) {
        const auto type = static_cast<unsigned long>(sfs.f_type);
        if (type == kProcMagic || type == kSysfsMagic || type == kDebugfsMagic ||
            type == kDevptsMagic)
            return true;
    }
    // Where the opened file really lies: one read of its descriptor's link, where /proc is
    // there, rather than realpath, which reads every name of the path as a link.
    std::string where;
    char buf[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(self.c_str(), buf, sizeof buf);
    if (n > 0 && n < static_cast<ssize_t>(sizeof buf) && buf[0] == '/') {
        where.assign(buf, static_cast<size_t>(n));
    } else {
        std::unique_ptr<char, decltype(&std::free)> real(realpath(host.c_str(), nullptr),
                                                         &std::free);
        if (!real) return false;
        where = real.get();
    }
    const std::string_view r(where);
    for (std::string_view tree : {"/proc", "/sys", "/dev"})
        if (r.substr(0, tree.size()) == tree && (r.size() == tree.size() || r[tree.size()] == '/'))
            return true;
    return false;
}

// Opens a file to be read: a regular one only, opened without blocking (a FIFO put in a
// page's place waits for no writer), never one of the system's trees. Its size is the one
// it had when opened; the caller reads no more than that.
int OpenHost(const std::string& host) {
    return ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

int CheckedForReading(int fd, const std::string& host, uint64_t& size) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        throw ReadError(std::string(std::strerror(err)) + ": " + host);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw ReadError("Not a regular file (a folder, a pipe or a device): " + host);
    }
    if (InSystemTree(fd, host)) {
        ::close(fd);
        throw ReadError("A file of the system (/proc, /sys or /dev) is never read: " + host);
    }
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

int OpenForReading(const std::string& host, uint64_t& size) {
    int fd = OpenHost(host);
    if (fd < 0) {
        const int err = errno;
        throw ReadError(std::string(std::strerror(err)) + ": " + host,
                        err == ENOENT || err == ENOTDIR);
    }
    return CheckedForReading(fd, host, size);
}

// Reads up to n bytes at offset; fewer where the file ends.
size_t ReadUpTo(int fd, const std::string& host, uint64_t offset, char* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw ReadError(std::string(std::strerror(err)) + ": " + host);
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

}  // namespace

// Opened as written first, as ToHost does, and only when that fails name by name.
int HostFileSystem::OpenToRead(std::string_view path, std::string& host, uint64_t& size) {
    auto m = Map(drives_, path);
    if (!m) throw ReadError("The drive of this path is not available: " + std::string(path));
    if (!m->tooLong) {
        const int fd = OpenHost(m->host);
        if (fd >= 0) {
            host = std::move(m->host);
            return CheckedForReading(fd, host, size);
        }
    }
    host = MatchNames(*m);
    return OpenForReading(host, size);
}

std::string HostFileSystem::ReadFile(std::string_view path) {
    std::string host;
    uint64_t size = 0;
    int fd = OpenToRead(path, host, size);
    if (size > std::string().max_size()) {
        ::close(fd);
        throw ReadError("The file is too large to be read whole: " + host);
    }
    // A file that grows while it is read is taken as it was when opened.
    std::string data(static_cast<size_t>(size), '\0');
    data.resize(ReadUpTo(fd, host, 0, data.data(), data.size()));
    ::close(fd);
    return data;
}

std::string HostFileSystem::ReadRange(std::string_view path, uint64_t offset, size_t n) {
    std::string host;
    uint64_t size = 0;
    int fd = OpenToRead(path, host, size);
    const size_t want =
        offset >= size ? 0 : static_cast<size_t>(std::min<uint64_t>(n, size - offset));
    std::string data(want, '\0');
    data.resize(ReadUpTo(fd, host, offset, data.data(), want));
    ::close(fd);
    return data;
}

std::optional<FileSystem::FolderId> HostFileSystem::FolderIdentity(std::string_view folder) {
    struct stat st {};
    if (!StatPath(folder, st) || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

uint64_t HostFileSystem::FileSize(std::string_view path) {
    struct stat st {};
    if (!StatPath(path, st))
        throw ReadError("The file could not be found: " + std::string(path), true);
    return static_cast<uint64_t>(st.st_size);
}

std::unique_ptr<OutputStream> HostFileSystem::CreateFile(std::string_view path) {
    std::string host = HostOrThrow(path);
    int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw IoErrorFromErrno(errno, host);
    return std::make_unique<PosixOutput>(fd, host);
}

std::unique_ptr<OutputStream> HostFileSystem::OpenForAppend(std::string_view path) {
    std::string host = HostOrThrow(path);
    int fd = ::open(host.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw IoErrorFromErrno(errno, host);
    return std::make_unique<PosixOutput>(fd, host);
}

// A temporary file is named ".NAME.quobel-PID-XXXXXX" after its target and its builder, and
// the builder holds a lock on it while it lives. One whose builder has gone (killed, or the
// machine went down) is left over for good; the next build of the same target removes it.
// A file is taken for left over only when its builder's process no longer exists here and
// nobody holds its lock, so a running build, here or on another machine, keeps its file.
// Earlier versions named it ".NAME.quobel-XXXXXX" and held no lock: such a file is taken for
// left over once it has not been written to for a day, which no running build allows.
void HostFileSystem::RemoveStaleTempFiles(const std::string& folder, const std::string& name) {
    constexpr time_t kUnlockedFileAge = 24 * 60 * 60;
    const std::string prefix = "." + name + ".quobel-";
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    int dfd = dirfd(d);
    while (dirent* e = readdir(d)) {
        std::string_view n = e->d_name;
        if (n.size() <= prefix.size() || n.substr(0, prefix.size()) != prefix) continue;
        std::string_view rest = n.substr(prefix.size());  // PID-XXXXXX, or XXXXXX
        const bool unlockedKind = rest.size() == 6 && rest.find('-') == std::string_view::npos;
        if (!unlockedKind) {
            size_t dash = rest.find('-');
            if (dash == 0 || dash == std::string_view::npos || dash > 9 ||
                rest.size() - dash - 1 != 6 || !AllDigits(rest.substr(0, dash)))
                continue;
            pid_t pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
            if (pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH) continue;
        }
        int fd = openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        const bool stale = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                           (!unlockedKind || st.st_mtime + kUnlockedFileAge < time(nullptr));
        if (stale && flock(fd, LOCK_EX | LOCK_NB) == 0) unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    closedir(d);
}

std::string HostFileSystem::CreateTempFileBeside(std::string_view target) {
    std::string host = HostOrThrow(target);
    std::string folder = ParentOf(host);
    std::string name = host.substr(host.find_last_of('/') + 1);
    RemoveStaleTempFiles(folder, name);
    std::string pattern = (folder == "/" ? "" : folder) + "/." + name + ".quobel-" +
                          std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) throw IoErrorFromErrno(errno, host);
    flock(fd, LOCK_EX | LOCK_NB);
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0644 & ~mask);
    std::string path(buf.data());
    std::lock_guard<std::mutex> lock(tempMutex_);
    tempLocks_[path] = fd;  // the lock lives as long as the temporary file
    return path;
}

void HostFileSystem::ReleaseTempLock(const std::string& hostPath) {
    std::lock_guard<std::mutex> lock(tempMutex_);
    auto it = tempLocks_.find(hostPath);
    if (it == tempLocks_.end()) return;
    ::close(it->second);
    tempLocks_.erase(it);
}

HostFileSystem::~HostFileSystem() {
    for (auto& [path, fd] : tempLocks_) ::close(fd);
}

void HostFileSystem::MakeExecutable(std::string_view path) {
    std::string host = HostOrThrow(path);
    mode_t mask = umask(0);
    umask(mask);
    if (chmod(host.c_str(), 0755 & ~mask) != 0) throw IoErrorFromErrno(errno, host);
}

// The copy has the mode of a file created here (or keeps the mode of the file it replaces),
// not the source's: an odd mode of the source says nothing about what the copy is for.
// Failing to read the source is a ReadError naming it; failing to write is an IoError.
void HostFileSystem::CopyFile(std::string_view from, std::string_view to) {
    std::string src = HostOrThrow(from), dst = HostOrThrow(to);
    auto readError = [&](int err) {
        return ReadError(std::string(std::strerror(err)) + ": " + src);
    };
    int in = ::open(src.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) throw readError(errno);
    struct stat st {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(in);
        throw readError(err);
    }
    int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        int err = errno;
        ::close(in);
        throw IoErrorFromErrno(err, dst);
    }
    PosixOutput writer(out, dst);
    std::vector<char> buf(1 << 20);
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(in);
            throw readError(err);
        }
        if (n == 0) break;
        try {
            writer.Append(std::string_view(buf.data(), static_cast<size_t>(n)));
        } catch (...) {
            ::close(in);
            throw;
        }
    }
    ::close(in);
    writer.Close();
}

void HostFileSystem::Rename(std::string_view from, std::string_view to) {
    std::string src = HostOrThrow(from), dst = HostOrThrow(to);
    if (::rename(src.c_str(), dst.c_str()) != 0) throw IoErrorFromErrno(errno, dst);
    ReleaseTempLock(src);
}

bool HostFileSystem::DeleteFile(std::string_view path) {
    auto host = ToHost(path);
    if (!host) return false;
    bool ok = ::unlink(host->c_str()) == 0;
    ReleaseTempLock(*host);
    return ok;
}

bool HostFileSystem::SameFile(std::string_view a, std::string_view b) {
    struct stat sa {
    }, sb{};
    if (!StatPath(a, sa) || !StatPath(b, sb)) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace quobel
