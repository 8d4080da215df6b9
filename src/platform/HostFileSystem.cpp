#include "platform/HostFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

bool HasWildcard(std::string_view p) { return p.find_first_of("*?") != std::string_view::npos; }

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

const HostFileSystem::Listing& HostFileSystem::ListFolder(const std::string& hostFolder) {
    auto it = listings_.find(hostFolder);
    if (it != listings_.end()) return it->second;
    std::vector<std::string> names;
    if (DIR* d = opendir(hostFolder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(std::move(n));
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    Listing listing;
    for (const std::string& n : names) {
        listing.exact.emplace(n, true);
        listing.byUpperName.emplace(UpperAscii(n), n);
    }
    return listings_.emplace(hostFolder, std::move(listing)).first->second;
}

void HostFileSystem::Forget(const std::string& hostPath) { listings_.erase(ParentOf(hostPath)); }

std::optional<std::string> HostFileSystem::ToHost(std::string_view path) {
    std::string full = FullPath(path);
    std::string drive = ExtractFileDrive(full);
    if (drive.size() != 2) return std::nullopt;  // UNC names have no host counterpart
    auto d = drives_.find(UpperAscii(drive)[0]);
    if (d == drives_.end()) return std::nullopt;
    std::string host = d->second;
    bool matching = true;
    for (const std::string& name : Split(std::string_view(full).substr(2), '\\')) {
        if (name.empty()) continue;
        std::string base = host == "/" ? "" : host;
        std::string candidate = base + "/" + name;
        if (matching) {
            auto it = listings_.find(host);
            bool found = false;
            if (it != listings_.end() && it->second.exact.count(name)) {
                found = true;
            } else {
                struct stat st {};
                if (lstat(candidate.c_str(), &st) == 0) {
                    found = true;
                } else {
                    const Listing& l = ListFolder(host);
                    auto m = l.byUpperName.find(UpperAscii(name));
                    if (m != l.byUpperName.end()) {
                        candidate = base + "/" + m->second;
                        found = true;
                    }
                }
            }
            matching = found;
        }
        host = std::move(candidate);
    }
    return host;
}

std::string HostFileSystem::HostOrThrow(std::string_view path) {
    auto host = ToHost(path);
    if (!host) throw IoError(kInvalidDrive, "The drive of this path is not available: " + std::string(path));
    return *host;
}

bool HostFileSystem::FileExists(std::string_view path) {
    if (HasWildcard(path)) return false;
    auto host = ToHost(path);
    struct stat st {};
    return host && stat(host->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HostFileSystem::DirectoryExists(std::string_view path) {
    auto host = ToHost(path);
    struct stat st {};
    return host && stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HostFileSystem::ReadFile(std::string_view path) {
    auto host = ToHost(path);
    if (!host) throw ReadError("The drive of this path is not available: " + std::string(path));
    int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ReadError(std::string(std::strerror(errno)) + ": " + *host);
    std::string data;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw ReadError(std::string(std::strerror(err)) + ": " + *host);
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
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
    Forget(host);
    return std::make_unique<PosixOutput>(fd, host);
}

std::unique_ptr<OutputStream> HostFileSystem::OpenForAppend(std::string_view path) {
    std::string host = HostOrThrow(path);
    int fd = ::open(host.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw IoErrorFromErrno(errno, host);
    return std::make_unique<PosixOutput>(fd, host);
}

std::string HostFileSystem::CreateTempFileBeside(std::string_view target) {
    std::string host = HostOrThrow(target);
    std::string folder = ParentOf(host);
    std::string name = host.substr(host.find_last_of('/') + 1);
    std::string pattern = (folder == "/" ? "" : folder) + "/." + name + ".quobel-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) throw IoErrorFromErrno(errno, host);
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    ::close(fd);
    Forget(host);
    return std::string(buf.data());
}

void HostFileSystem::CopyFile(std::string_view from, std::string_view to) {
    std::string src = HostOrThrow(from), dst = HostOrThrow(to);
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw IoErrorFromErrno(errno, src);
    struct stat st {};
    fstat(in, &st);
    int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        int err = errno;
        ::close(in);
        throw IoErrorFromErrno(err, dst);
    }
    fchmod(out, st.st_mode & 07777);
    Forget(dst);
    PosixOutput writer(out, dst);
    std::vector<char> buf(1 << 20);
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(in);
            throw IoErrorFromErrno(err, src);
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
    Forget(src);
    Forget(dst);
}

bool HostFileSystem::DeleteFile(std::string_view path) {
    auto host = ToHost(path);
    if (!host) return false;
    bool ok = ::unlink(host->c_str()) == 0;
    Forget(*host);
    return ok;
}

bool HostFileSystem::SameFile(std::string_view a, std::string_view b) {
    auto ha = ToHost(a), hb = ToHost(b);
    struct stat sa {}, sb {};
    if (!ha || !hb || stat(ha->c_str(), &sa) != 0 || stat(hb->c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace quobel
