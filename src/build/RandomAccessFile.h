// Positioned reads from a file that is never read whole: the container reader works through
// this, on the host (pread on a descriptor) or on bytes in memory (tests and fuzzers).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quobel {

// Every failure to open or read a container, with a message that names what is wrong.
class ContainerError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class RandomAccessFile {
  public:
    virtual ~RandomAccessFile() = default;
    virtual uint64_t Size() const = 0;
    // Reads n bytes at offset into buf. Throws ContainerError when they are not all there.
    virtual void ReadAt(uint64_t offset, size_t n, char* buf) const = 0;

    std::string Read(uint64_t offset, size_t n) const;
};

// A regular file of the host, read with pread. Anything else (a folder, a FIFO, a device)
// is refused on opening, so a read never blocks and the size is known.
class HostRandomAccessFile : public RandomAccessFile {
  public:
    explicit HostRandomAccessFile(const std::string& hostPath);
    ~HostRandomAccessFile() override;
    HostRandomAccessFile(const HostRandomAccessFile&) = delete;
    HostRandomAccessFile& operator=(const HostRandomAccessFile&) = delete;

    uint64_t Size() const override { return size_; }
    void ReadAt(uint64_t offset, size_t n, char* buf) const override;

  private:
    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0;
};

// Bytes in memory; the view must outlive the object unless the bytes are handed over.
class MemoryRandomAccessFile : public RandomAccessFile {
  public:
    explicit MemoryRandomAccessFile(std::string_view bytes) : view_(bytes) {}
    explicit MemoryRandomAccessFile(std::string&& bytes)
        : owned_(std::move(bytes)), view_(owned_) {}

    uint64_t Size() const override { return view_.size(); }
    void ReadAt(uint64_t offset, size_t n, char* buf) const override;

  private:
    std::string owned_;
    std::string_view view_;
};

}  // namespace quobel
