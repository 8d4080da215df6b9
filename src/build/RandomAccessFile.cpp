// Host and in-memory positioned reads for the container reader.
#include "build/RandomAccessFile.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace quobel {

namespace {

void CheckRange(uint64_t size, uint64_t offset, size_t n) {
    if (offset > size || n > size - offset)
        throw ContainerError("The file ends before byte " + std::to_string(offset + n) +
                             " (it has " + std::to_string(size) + " bytes)");
}

}  // namespace

std::string RandomAccessFile::Read(uint64_t offset, size_t n) const {
    CheckRange(Size(), offset, n);
    std::string out(n, '\0');
    if (n) ReadAt(offset, n, out.data());
    return out;
}

#ifndef _WIN32
HostRandomAccessFile::HostRandomAccessFile(const std::string& hostPath) : path_(hostPath) {
    // O_NONBLOCK: opening a FIFO without a writer must not hang before the type is checked.
    fd_ = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        throw ContainerError("The file could not be opened: " + std::string(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw ContainerError(S_ISDIR(st.st_mode)
                                 ? "This is a folder, not a file"
                                 : "This is not a regular file (a pipe or a device?)");
    }
    size_ = static_cast<uint64_t>(st.st_size);
}

HostRandomAccessFile::~HostRandomAccessFile() {
    if (fd_ >= 0) ::close(fd_);
}

void HostRandomAccessFile::ReadAt(uint64_t offset, size_t n, char* buf) const {
    CheckRange(size_, offset, n);
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd_, buf + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0)
            throw ContainerError("Reading the file failed: " + std::string(std::strerror(errno)));
        if (got == 0) throw ContainerError("The file became shorter while it was read");
        done += static_cast<size_t>(got);
    }
}

#endif

void MemoryRandomAccessFile::ReadAt(uint64_t offset, size_t n, char* buf) const {
    CheckRange(view_.size(), offset, n);
    if (n) std::memcpy(buf, view_.data() + offset, n);
}

}  // namespace quobel
