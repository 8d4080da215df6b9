// The host's folders for DirectoryOps: open folder descriptors, *at calls relative to them with
// O_NOFOLLOW and O_EXCL, renameat2 with RENAME_NOREPLACE, and work folders locked by flock.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/DirectoryOps.h"

namespace quobel {

namespace {

// Every host failure becomes a FolderError: the step, a colon and strerror's text, with errno as
// code.
FolderError Failure(const std::string& what, int err) {
    return FolderError(err, what + ": " + std::strerror(err));
}

// Owns one descriptor and closes it once, on destruction; copying is forbidden.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

class HostNewFile : public NewFile {
  public:
    HostNewFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    // write may store only part; the loop drops what was stored and retries the rest, and retries
    // after EINTR.
    void Write(std::string_view bytes) override {
        while (!bytes.empty()) {
            ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                throw Failure("Writing " + name_, errno);
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }
    void Close() override {
        // Release first, so the destructor does not close again; an error of close, a failed
        // store, is thrown.
        if (::close(fd_.Release()) != 0) throw Failure("Writing " + name_, errno);
    }

  private:
    Descriptor fd_;
    std::string name_;
};

bool IsDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Join("/tmp", "a") and Join("/tmp/", "a") both give "/tmp/a".
std::string Join(const std::string& folder, const std::string& name) {
    return (folder.empty() || folder.back() == '/' ? folder : folder + "/") + name;
}

class HostFolder : public OpenFolder {
  public:
    HostFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd() const { return fd_.get(); }
    const std::string& Path() const override { return path_; }

    // Only the S_IWOTH and S_ISVTX bits count; owner and group bits are ignored.
    FolderMode Mode() override {
        struct stat st {};
        if (fstat(fd_.get(), &st) != 0) throw Failure(path_, errno);
        return {(st.st_mode & S_IWOTH) != 0, (st.st_mode & S_ISVTX) != 0};
    }

    NameKind Kind(const std::string& name) override {
        struct stat st {};
        // A link reports itself, so a link to a folder is Other; errors besides a missing name
        // throw.
        if (fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return S_ISDIR(st.st_mode) ? NameKind::Folder : NameKind::Other;
        if (errno == ENOENT) return NameKind::Missing;
        throw Failure(Join(path_, name), errno);
    }

    std::unique_ptr<NewFile> CreateFile(const std::string& name) override {
        // O_EXCL fails with EEXIST on any existing name, a dangling link too; 0666 is narrowed by
        // the umask.
        int fd = openat(fd_.get(), name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) throw Failure("Creating " + name, errno);
        return std::make_unique<HostNewFile>(fd, name);
    }

    void Move(const std::string& name, OpenFolder& to, const std::string& toName) override {
        // Both ends must be HostFolder; any other OpenFolder makes dynamic_cast throw
        // std::bad_cast.
        auto& target = dynamic_cast<HostFolder&>(to);
        if (renameat2(fd_.get(), name.c_str(), target.fd(), toName.c_str(), RENAME_NOREPLACE) != 0)
            throw Failure("Moving " + name + " into " + target.Path(), errno);
    }

    void RemoveFile(const std::string& name) override {
        if (unlinkat(fd_.get(), name.c_str(), 0) != 0)
            throw Failure("Removing " + Join(path_, name), errno);
    }

    void RemoveFolder(const std::string& name) override {
        if (unlinkat(fd_.get(), name.c_str(), AT_REMOVEDIR) != 0)
            throw Failure("Removing " + Join(path_, name), errno);
    }

    std::unique_ptr<OpenFolder> MakeWorkFolder(std::string_view prefix,
                                               std::string& nameOut) override {
        // Left-over folders of prefix go first, before the new name is drawn.
        RemoveStaleWorkFolders(prefix);
        static const char kLetters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            // Prefix "w-" in process 1234 gives "w-1234-" and six letters; a taken name draws
            // again, up to 100 attempts before EEXIST.
            std::string name = std::string(prefix) + std::to_string(getpid()) + "-";
            static std::mt19937 draw{std::random_device{}()};
            unsigned value = static_cast<unsigned>(draw());
            // Base-62 digits of one draw, lowest first: 125 gives 125 % 62 = 1 ('b'), then 2
            // ('c'), then 0 ('a') four times: "bcaaaa".
            for (int i = 0; i < 6; ++i, value /= 62) name += kLetters[value % 62];
            if (mkdirat(fd_.get(), name.c_str(), 0777) != 0) {
                if (errno == EEXIST) continue;
                throw Failure("Creating a folder in " + path_, errno);
            }
            int fd =
                openat(fd_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                const int err = errno;
                // The new folder is removed before throwing, so none is left behind.
                unlinkat(fd_.get(), name.c_str(), AT_REMOVEDIR);
                throw Failure(Join(path_, name), err);
            }
            // The lock lives with fd, owned by the returned HostFolder; while it is held,
            // RemoveStaleWorkFolders skips this folder.
            flock(fd, LOCK_EX | LOCK_NB);  // held while the folder is open
            nameOut = name;
            return std::make_unique<HostFolder>(fd, Join(path_, name));
        }
        throw Failure("Creating a folder in " + path_, EEXIST);
    }

  private:
    // A work folder is named PREFIX PID "-" and six letters after its process, which holds a
    // lock on it. One whose process is gone (killed) is left over: it is removed with the
    // files in it, never one that is locked or holds a folder.
    void RemoveStaleWorkFolders(std::string_view prefix) {
        // closedir closes the descriptor fdopendir was given, so a duplicate keeps fd_ open; if
        // either fails, nothing is cleaned.
        DIR* d = fdopendir(dup(fd_.get()));
        if (!d) return;
        while (dirent* e = readdir(d)) {
            std::string_view n = e->d_name;
            if (n.substr(0, prefix.size()) != prefix) continue;
            std::string_view rest = n.substr(prefix.size());  // PID-XXXXXX
            size_t dash = rest.find('-');
            // At most nine digits, a dash, exactly six letters: "1234-bcaaaa" passes, "1234-abc"
            // and "-bcaaaa" do not; nine digits keep stol from overflowing.
            if (dash == std::string_view::npos || dash > 9 || rest.size() - dash - 1 != 6 ||
                !IsDigits(rest.substr(0, dash)))
                continue;
            pid_t pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
            // Signal 0 only probes: success or EPERM means the process lives; only ESRCH marks the
            // folder left over. Pid 0 would probe the own group.
            if (pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH) continue;
            Descriptor work(
                openat(fd_.get(), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            // O_NOFOLLOW refuses a link by that name; a folder locked by a live holder stays. The
            // lock ends when work closes.
            if (work.get() < 0 || flock(work.get(), LOCK_EX | LOCK_NB) != 0) continue;
            DIR* inner = fdopendir(dup(work.get()));
            if (!inner) continue;
            while (dirent* f = readdir(inner)) {
                struct stat st {};
                // Only regular files go; ".", "..", subfolders and links stay, and then the
                // removal below fails.
                if (fstatat(work.get(), f->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISREG(st.st_mode))
                    unlinkat(work.get(), f->d_name, 0);
            }
            closedir(inner);
            unlinkat(fd_.get(), e->d_name, AT_REMOVEDIR);  // stays if anything else is in it
        }
        closedir(d);
    }

    Descriptor fd_;
    std::string path_;
};

class HostDirectoryOps : public DirectoryOps {
  public:
    // Links are followed here, unlike HostFolder::Kind, so a path reports what it leads to.
    NameKind Kind(const std::string& path) override {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0)
            return S_ISDIR(st.st_mode) ? NameKind::Folder : NameKind::Other;
        if (errno == ENOENT) return NameKind::Missing;
        throw Failure(path, errno);
    }
    std::unique_ptr<OpenFolder> Open(const std::string& path) override {
        // Links in the named path are followed; only names inside the opened folder are not.
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) throw Failure(path, errno);
        return std::make_unique<HostFolder>(fd, path);
    }
    void MakeFolder(const std::string& path) override {
        if (mkdir(path.c_str(), 0777) != 0) throw Failure("Creating " + path, errno);
    }
    void RemoveFolder(const std::string& path) override {
        if (rmdir(path.c_str()) != 0) throw Failure("Removing " + path, errno);
    }
};

}  // namespace

DirectoryOps& HostDirectories() {
    static HostDirectoryOps ops;
    return ops;
}

}  // namespace quobel
