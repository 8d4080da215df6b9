// Writing a container's entries into a folder, confined to it (see Extract.h).
#include "cli/Extract.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace quobel {

namespace {

std::runtime_error SystemError(const std::string& what, int err) {
    return std::runtime_error(what + ": " + std::strerror(err));
}

std::string ParentOf(const std::string& hostPath) {
    size_t p = hostPath.find_last_of('/');
    if (p == std::string::npos) return ".";
    if (p == 0) return "/";
    return hostPath.substr(0, p);
}

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

void WriteAll(int fd, std::string_view bytes, const std::string& name) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw SystemError("Writing " + name, errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// One extraction: a work folder of its own, the files written into it, and the undoing of
// both when anything fails.
// A work folder is named ".quobel-extract-PID-XXXXXX" after its extraction's process, which
// holds a lock on it. One whose process is gone (killed) is left over: the next extraction
// beside it removes it with the files in it, never one that is locked or holds a folder.
constexpr std::string_view kWorkPrefix = ".quobel-extract-";

bool IsDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

void RemoveStaleWorkFolders(const std::string& parent) {
    DIR* d = opendir(parent.c_str());
    if (!d) return;
    const int parentFd = dirfd(d);
    while (dirent* e = readdir(d)) {
        std::string_view n = e->d_name;
        if (n.substr(0, kWorkPrefix.size()) != kWorkPrefix) continue;
        std::string_view rest = n.substr(kWorkPrefix.size());  // PID-XXXXXX
        size_t dash = rest.find('-');
        if (dash == std::string_view::npos || dash > 9 || rest.size() - dash - 1 != 6 ||
            !IsDigits(rest.substr(0, dash)))
            continue;
        pid_t pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
        if (pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH) continue;
        Descriptor work(
            openat(parentFd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (work.get() < 0 || flock(work.get(), LOCK_EX | LOCK_NB) != 0) continue;
        DIR* inner = fdopendir(dup(work.get()));
        if (!inner) continue;
        while (dirent* f = readdir(inner)) {
            struct stat st {};
            if (fstatat(work.get(), f->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(st.st_mode))
                unlinkat(work.get(), f->d_name, 0);
        }
        closedir(inner);
        unlinkat(parentFd, e->d_name, AT_REMOVEDIR);  // fails, and stays, if anything else is in it
    }
    closedir(d);
}

class Extraction {
  public:
    Extraction(const EntrySource& source, std::string folder, std::function<bool()> cancelled)
        : source_(source), folder_(std::move(folder)), cancelled_(std::move(cancelled)) {
        while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    }
    ~Extraction() { Undo(); }

    void Run() {
        struct stat st {};
        const bool exists = stat(folder_.c_str(), &st) == 0;
        if (exists && !S_ISDIR(st.st_mode)) throw std::runtime_error(folder_ + " is not a folder");
        if (!exists) CreateParents(ParentOf(folder_));
        // The work folder lies inside an existing target, else beside the new one, so that
        // its files can be renamed into place on the same file system.
        const std::string workParent = exists ? folder_ : ParentOf(folder_);
        RemoveStaleWorkFolders(workParent);
        std::string pattern = (workParent == "/" ? "" : workParent) + "/" +
                              std::string(kWorkPrefix) + std::to_string(getpid()) + "-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) throw SystemError("Creating a folder in " + workParent, errno);
        workPath_ = buf.data();
        work_.Reset(::open(workPath_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (work_.get() < 0) throw SystemError(workPath_, errno);
        flock(work_.get(), LOCK_EX | LOCK_NB);  // held while this extraction lives
        mode_t mask = umask(0);
        umask(mask);
        fchmod(work_.get(), 0777 & ~mask);  // it may become the target folder itself

        std::vector<std::string> names;
        names.reserve(source_.Count());
        for (size_t n = 1; n <= source_.Count(); ++n)
            names.push_back(ExtractedFileName(n, source_.Name(n)));
        if (exists) {
            target_.Reset(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (target_.get() < 0) throw SystemError(folder_, errno);
            for (const std::string& name : names) {
                struct stat taken {};
                if (fstatat(target_.get(), name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
                    throw std::runtime_error(folder_ + "/" + name +
                                             " already exists; nothing was written");
            }
        }
        for (size_t n = 1; n <= names.size(); ++n) WriteEntry(n, names[n - 1]);

        if (!exists) {
            if (renameat2(AT_FDCWD, workPath_.c_str(), AT_FDCWD, folder_.c_str(),
                          RENAME_NOREPLACE) != 0)
                throw SystemError("Renaming " + workPath_ + " to " + folder_, errno);
            Done();
            return;
        }
        for (const std::string& name : names) {
            if (renameat2(work_.get(), name.c_str(), target_.get(), name.c_str(),
                          RENAME_NOREPLACE) != 0)
                throw SystemError("Moving " + name + " into " + folder_, errno);
            moved_.push_back(name);
        }
        rmdir(workPath_.c_str());  // empty by now
        Done();
    }

  private:
    void CreateParents(const std::string& folder) {
        struct stat st {};
        if (stat(folder.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) throw std::runtime_error(folder + " is not a folder");
            return;
        }
        if (folder == "/" || folder == ".") throw std::runtime_error(folder + " does not exist");
        CreateParents(ParentOf(folder));
        if (mkdir(folder.c_str(), 0777) != 0) throw SystemError("Creating " + folder, errno);
        madeFolders_.push_back(folder);
    }

    void WriteEntry(size_t n, const std::string& name) {
        if (cancelled_ && cancelled_()) throw std::runtime_error("Cancelled");
        Descriptor out(openat(work_.get(), name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (out.get() < 0) throw SystemError("Creating " + name, errno);
        created_.push_back(name);
        source_.Stream(n, [&](std::string_view chunk) {
            if (cancelled_ && cancelled_()) throw std::runtime_error("Cancelled");
            WriteAll(out.get(), chunk, name);
        });
        if (::close(out.Release()) != 0) throw SystemError("Writing " + name, errno);
    }

    // Removes what this extraction made, and nothing else: the files it created (also those
    // already moved into the target), its work folder, the parent folders it created.
    void Undo() {
        if (target_.get() >= 0)
            for (const std::string& name : moved_) unlinkat(target_.get(), name.c_str(), 0);
        if (work_.get() >= 0)
            for (const std::string& name : created_) unlinkat(work_.get(), name.c_str(), 0);
        target_.Reset(-1);
        created_.clear();
        moved_.clear();
        if (!workPath_.empty()) rmdir(workPath_.c_str());
        workPath_.clear();
        for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) rmdir(it->c_str());
        madeFolders_.clear();
    }
    // The files are the user's now.
    void Done() {
        target_.Reset(-1);
        created_.clear();
        moved_.clear();
        workPath_.clear();
        madeFolders_.clear();
    }

    const EntrySource& source_;
    std::string folder_;
    std::function<bool()> cancelled_;
    std::string workPath_;
    Descriptor work_;
    // The target folder, open until the extraction is done or undone: the files moved into
    // it are removed through it when a later step fails.
    Descriptor target_;
    std::vector<std::string> created_, moved_, madeFolders_;
};

}  // namespace

std::string SafeEntryName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        const bool unsafe = c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F;
        out += unsafe ? '_' : static_cast<char>(c);
    }
    if (out == "." || out == "..") out.assign(out.size(), '_');
    if (out.size() > kMaxSafeName) {
        const size_t keep = kMaxSafeName / 2 - 2;
        out = out.substr(0, keep) + "..." + out.substr(out.size() - keep);
    }
    return out;
}

std::string ExtractedFileName(size_t n, std::string_view name) {
    char number[32];
    std::snprintf(number, sizeof number, "%04zu-", n);
    return number + SafeEntryName(name);
}

void ExtractEntries(const EntrySource& source, const std::string& hostFolder,
                    const std::function<bool()>& cancelled) {
    Extraction(source, hostFolder, cancelled).Run();
}

}  // namespace quobel
