// Reads a container without reading the whole file: finds its header (in a .qbk at the start,
// in a stand-alone executable where the executable image ends, otherwise by a search that
// checks every header field), verifies the header, the file table and its offsets, and
// hands out one entry at a time with its checksum verified, its member unpacked in chunks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "build/Container.h"
#include "build/RandomAccessFile.h"

namespace quobel {

// Where the executable image of an ELF or PE file ends (headers, sections, segments and an
// appended signature), or 0 when the file is neither or its headers do not add up.
uint64_t ExecutableImageEnd(const RandomAccessFile& file);

// Entry n as messages name it: "Entry 7 (LOGO.GIF)".
std::string EntryLabel(size_t n, const ContainerEntry& e);

class ContainerReader {
  public:
    // The file table of a crafted file could ask for any amount of memory; a real one of
    // 100,000 entries stays far below this.
    static constexpr uint64_t kMaxTableSize = 64u << 20;

    // Opens and verifies; throws ContainerError naming the first problem found.
    explicit ContainerReader(std::shared_ptr<const RandomAccessFile> file);

    uint64_t HeaderOffset() const { return headerOffset_; }
    uint64_t TableOffset() const { return tableOffset_; }
    uint64_t TotalSize() const { return totalSize_; }
    // Unscrambled, kSettingsBlockSize characters.
    const std::string& SettingsBlock() const { return settingsBlock_; }
    // Without the end row; entry number n is Entries()[n - 1].
    const std::vector<ContainerEntry>& Entries() const { return entries_; }
    // The entry with number n (from 1); throws ContainerError when there is none.
    const ContainerEntry& Entry(size_t n) const;

    // Throws ContainerError when entry n's bytes do not match its checksum.
    void VerifyEntry(size_t n) const;
    // Unpacks entry n's one member and hands it to sink in chunks of at most 64 KiB; throws
    // ContainerError (nothing more is handed over) once it would exceed limit bytes.
    // Returns the member's size.
    uint64_t StreamMember(size_t n, uint64_t limit,
                          const std::function<void(std::string_view)>& sink) const;
    // The whole member of entry n, for callers that need it at once (a page, an image).
    std::string ReadMember(size_t n, uint64_t limit) const;

  private:
    friend class MemberStream;
    // Checks the header at offset at; inHand holds its kHeaderSize bytes when the caller
    // has them already (else it is empty and they are read).
    bool TryHeader(uint64_t at, std::string_view inHand, std::string& problem, bool& checksumHeld);
    void ReadTable();

    std::shared_ptr<const RandomAccessFile> file_;
    uint64_t size_ = 0;
    uint64_t headerOffset_ = 0;
    uint64_t tableOffset_ = 0;
    uint64_t totalSize_ = 0;
    std::string settingsBlock_;
    std::vector<ContainerEntry> entries_;
};

// Entry n's one member, unpacked only as far as it is read: for a consumer that pulls (the
// reader's engine), so that no more than the caller's buffer ever holds its bytes. Opening
// verifies the entry's checksum and its archive as StreamMember does; the container reader
// must outlive the stream.
class MemberStream {
  public:
    // Throws ContainerError (as StreamMember does) when the entry cannot be unpacked or its
    // archive gives a size above limit.
    MemberStream(const ContainerReader& book, size_t n, uint64_t limit);
    ~MemberStream();
    MemberStream(const MemberStream&) = delete;
    MemberStream& operator=(const MemberStream&) = delete;

    // The member's size as its archive gives it; never more is handed out.
    uint64_t Size() const;
    uint64_t Position() const;
    // Up to len bytes into buf, fewer only at the end (0 there). Throws ContainerError when
    // the member is damaged, or ends before its size.
    size_t Read(char* buf, size_t len);
    // Back to the start: the member is unpacked again from there.
    void Rewind();

  private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace quobel
