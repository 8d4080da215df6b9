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

bool HasWildcard(std::string_view p) {
    return p.find_first_of("*?") != std::string_view::npos;
}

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

void HostFileSystem::Listing::Add(const std::string& name, unsigned char type) {
    const std::string upper = UpperAscii(name);
    auto it = byUpperName.find(upper);
    if (it == byUpperName.end()) {
        byUpperName.emplace(upper, Entry{name, type});
    } else if (it->second.name == name) {
        it->second.type = type;
    } else if (name < it->second.name) {
        others[it->second.name] = it->second.type;
        it->second = Entry{name, type};
    } else {
        others[name] = type;
    }
}

void HostFileSystem::Listing::Remove(const std::string& name) {
    if (others.erase(name) != 0) return;
    const std::string upper = UpperAscii(name);
    auto it = byUpperName.find(upper);
    if (it == byUpperName.end() || it->second.name != name) return;
    // The next of the same form in sorted order takes its place.
    auto next = others.end();
    for (auto o = others.begin(); o != others.end(); ++o)
        if (UpperAscii(o->first) == upper && (next == others.end() || o->first < next->first))
            next = o;
    if (next == others.end()) {
        byUpperName.erase(it);
        return;
    }
    it->second = Entry{next->first, next->second};
    others.erase(next);
}

std::optional<unsigned char> HostFileSystem::Listing::Exact(const std::string& name,
                                                            const std::string& upper) const {
    auto it = byUpperName.find(upper);
    if (it != byUpperName.end() && it->second.name == name) return it->second.type;
    if (others.empty()) return std::nullopt;
    auto o = others.find(name);
    if (o == others.end()) return std::nullopt;
    return o->second;
}

HostFileSystem::Listing& HostFileSystem::ListFolder(const std::string& hostFolder) {
    std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
    auto it = listings_.find(hostFolder);
    if (it != listings_.end()) return it->second;
    std::vector<std::pair<std::string, unsigned char>> entries;
    if (DIR* d = opendir(hostFolder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") entries.emplace_back(std::move(n), e->d_type);
        }
        closedir(d);
    }
    std::sort(entries.begin(), entries.end());
    Listing listing;
    for (auto& [name, type] : entries) listing.Add(name, type);
    return listings_.emplace(hostFolder, std::move(listing)).first->second;
}

void HostFileSystem::NoteCreated(const std::string& hostPath) {
    std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
    auto it = listings_.find(ParentOf(hostPath));
    if (it != listings_.end())
        it->second.Add(hostPath.substr(hostPath.find_last_of('/') + 1), DT_REG);
}

void HostFileSystem::NoteRemoved(const std::string& hostPath) {
    std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
    auto it = listings_.find(ParentOf(hostPath));
    if (it != listings_.end()) it->second.Remove(hostPath.substr(hostPath.find_last_of('/') + 1));
}

std::optional<HostFileSystem::Resolved> HostFileSystem::Resolve(std::string_view path) {
    std::string full = FullPath(path);
    std::string drive = ExtractFileDrive(full);
    if (drive.size() != 2) return std::nullopt;  // UNC names have no host counterpart
    auto d = drives_.find(UpperAscii(drive)[0]);
    if (d == drives_.end()) return std::nullopt;
    std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
    Resolved r;
    r.host = d->second;
    if (r.host == "/") r.host.clear();
    // Each name is looked up in its folder's listing while the folders exist; after the
    // first name that does not, the rest is appended as it stands. The host path grows by
    // appending, so a very long path costs time in proportion to its length.
    bool matching = true;
    size_t i = 2;
    // While the listings are trusted (a build), the folder part is looked up once: a folder
    // whose every name was found is remembered with its host path, so that the files of one
    // folder cost one look-up each.
    const size_t lastSep = full.rfind('\\');
    std::string folderKey;
    if (trustListings_ && lastSep != std::string::npos && lastSep > 2) {
        folderKey = UpperAscii(std::string_view(full).substr(0, lastSep));
        if (auto hit = folderHosts_.find(folderKey); hit != folderHosts_.end()) {
            r.host = hit->second;
            r.listed = true;
            r.type = DT_DIR;
            i = lastSep + 1;
            folderKey.clear();
        }
    }
    while (i < full.size()) {
        if (!folderKey.empty() && i > lastSep) {
            // Every folder name is behind: remember the folder when all of them were found.
            if (matching) folderHosts_.emplace(std::move(folderKey), r.host);
            folderKey.clear();
        }
        size_t j = full.find('\\', i);
        if (j == std::string::npos) j = full.size();
        std::string_view name(full.data() + i, j - i);
        i = j + 1;
        if (name.empty()) continue;
        r.listed = false;
        if (matching && (name.size() > NAME_MAX || r.host.size() + name.size() >= PATH_MAX))
            matching = false;
        if (matching) {
            std::string folder = r.host.empty() ? "/" : r.host;
            const Listing& l = ListFolder(folder);
            const std::string key(name);
            const std::string upper = UpperAscii(key);
            std::optional<unsigned char> type = l.Exact(key, upper);
            struct stat st {};
            if (!type && !trustListings_ && lstat((r.host + "/" + key).c_str(), &st) == 0) {
                // Made since the folder was listed: taken as it is now.
                r.host += '/';
                r.host += key;
                r.listed = true;
                r.type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
                continue;
            }
            const std::string* spelt = &key;
            if (!type) {
                const Listing* in = &l;
                auto m = in->byUpperName.find(upper);
                if (m != in->byUpperName.end() && !trustListings_ &&
                    lstat((r.host + "/" + m->second.name).c_str(), &st) != 0) {
                    // The listing is older than a change made elsewhere: list it again.
                    listings_.erase(folder);
                    in = &ListFolder(folder);
                    m = in->byUpperName.find(upper);
                }
                if (m != in->byUpperName.end()) {
                    spelt = &m->second.name;
                    type = m->second.type;
                }
            }
            if (type) {
                r.host += '/';
                r.host += *spelt;
                r.listed = true;
                r.type = *type;
                continue;
            }
            matching = false;
        }
        r.host += '/';
        r.host += name;
    }
    if (r.host.empty()) {
        r.host = "/";
        r.listed = true;
        r.type = DT_DIR;
    }
    return r;
}

std::optional<std::string> HostFileSystem::ToHost(std::string_view path) {
    auto r = Resolve(path);
    if (!r) return std::nullopt;
    return std::move(r->host);
}

namespace {

std::optional<std::string> RealPath(const std::string& host) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(host.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

}  // namespace

std::optional<std::string> HostFileSystem::RealLocation(std::string_view path) {
    auto r = Resolve(path);
    if (!r) return std::nullopt;
    // While the listings are trusted (a build), a name its folder's listing shows to be no
    // link lies where its folder really lies: the folder is resolved once, not every name
    // of every file (realpath reads each component as a link).
    const size_t slash = r->host.find_last_of('/');
    if (trustListings_ && r->listed && (r->type == DT_REG || r->type == DT_DIR) &&
        slash != std::string::npos && slash > 0) {
        const std::string folder = r->host.substr(0, slash);
        std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
        auto known = realFolders_.find(folder);
        if (known == realFolders_.end())
            known = realFolders_.emplace(folder, RealPath(folder)).first;
        if (!known->second) return std::nullopt;
        return (*known->second == "/" ? std::string() : *known->second) + r->host.substr(slash);
    }
    return RealPath(r->host);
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

// During a build answered from the listings where they know the type (links and file
// systems that do not report types are asked); otherwise the host is asked each time.
bool HostFileSystem::IsType(std::string_view path, bool wantFolder) {
    auto r = Resolve(path);
    if (!r) return false;
    if (!r->listed) return false;
    if (trustListings_ && (r->type == DT_REG || r->type == DT_DIR))
        return wantFolder ? r->type == DT_DIR : r->type == DT_REG;
    struct stat st {};
    if (stat(r->host.c_str(), &st) != 0) return false;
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
int OpenForReading(const std::string& host, uint64_t& size) {
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw ReadError(std::string(std::strerror(errno)) + ": " + host);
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

std::string HostFileSystem::ReadFile(std::string_view path) {
    auto host = ToHost(path);
    if (!host) throw ReadError("The drive of this path is not available: " + std::string(path));
    uint64_t size = 0;
    int fd = OpenForReading(*host, size);
    if (size > std::string().max_size()) {
        ::close(fd);
        throw ReadError("The file is too large to be read whole: " + *host);
    }
    // A file that grows while it is read is taken as it was when opened.
    std::string data(static_cast<size_t>(size), '\0');
    data.resize(ReadUpTo(fd, *host, 0, data.data(), data.size()));
    ::close(fd);
    return data;
}

std::string HostFileSystem::ReadRange(std::string_view path, uint64_t offset, size_t n) {
    auto host = ToHost(path);
    if (!host) throw ReadError("The drive of this path is not available: " + std::string(path));
    uint64_t size = 0;
    int fd = OpenForReading(*host, size);
    const size_t want =
        offset >= size ? 0 : static_cast<size_t>(std::min<uint64_t>(n, size - offset));
    std::string data(want, '\0');
    data.resize(ReadUpTo(fd, *host, offset, data.data(), want));
    ::close(fd);
    return data;
}

std::optional<FileSystem::FolderId> HostFileSystem::FolderIdentity(std::string_view folder) {
    auto host = ToHost(folder);
    struct stat st {};
    if (!host || stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

uint64_t HostFileSystem::FileSize(std::string_view path) {
    auto host = ToHost(path);
    struct stat st {};
    if (!host || stat(host->c_str(), &st) != 0)
        throw ReadError("The file could not be found: " + std::string(path));
    return static_cast<uint64_t>(st.st_size);
}

std::unique_ptr<OutputStream> HostFileSystem::CreateFile(std::string_view path) {
    std::string host = HostOrThrow(path);
    int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw IoErrorFromErrno(errno, host);
    NoteCreated(host);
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
        if (stale && flock(fd, LOCK_EX | LOCK_NB) == 0 && unlinkat(dfd, e->d_name, 0) == 0)
            NoteRemoved((folder == "/" ? "" : folder) + "/" + std::string(n));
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
    tempLocks_[path] = fd;  // the lock lives as long as the temporary file
    NoteCreated(path);
    return path;
}

void HostFileSystem::ReleaseTempLock(const std::string& hostPath) {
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
    NoteCreated(dst);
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
    NoteRemoved(src);
    NoteCreated(dst);
}

bool HostFileSystem::DeleteFile(std::string_view path) {
    auto host = ToHost(path);
    if (!host) return false;
    bool ok = ::unlink(host->c_str()) == 0;
    ReleaseTempLock(*host);
    if (ok) NoteRemoved(*host);
    return ok;
}

bool HostFileSystem::SameFile(std::string_view a, std::string_view b) {
    auto ha = ToHost(a), hb = ToHost(b);
    struct stat sa {
    }, sb{};
    if (!ha || !hb || stat(ha->c_str(), &sa) != 0 || stat(hb->c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace quobel
