// The lists one crawl keeps: the file list in entry order (one upper-cased full path per
// entry, a key found again at its first position), the pages still to be scanned in the
// order they were found, and each stored entry's offset and checksum for the file table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quobel {

class CrawlLists {
  public:
    void Clear();

    // Appends key as the next entry and returns its position (0-based); a page is also put
    // on the work list.
    size_t Add(const std::string& key, bool page = false);
    // The first position of key, if it is listed.
    std::optional<size_t> Find(const std::string& key) const;
    size_t Size() const { return files_.size(); }
    const std::string& File(size_t position) const { return files_[position]; }
    const std::vector<std::string>& Files() const { return files_; }
    bool IsPage(size_t position) const { return page_[position]; }

    bool WorkLeft() const { return workFront_ < work_.size(); }
    // Takes the front page of the work list.
    size_t TakePage() { return work_[workFront_++]; }

    // Records the next entry in order as stored at offset with its checksum.
    void Stored(uint64_t offset, std::string checksum);
    // How many entries are stored; the next one to store is at this position.
    size_t StoredCount() const { return offsets_.size(); }

    // Completes the lists with the end row ("STOP", the end offset, "00000000") and returns
    // the plain file-table text. Throws std::logic_error when an entry was not stored.
    std::string FinishTable(uint64_t endOffset);

  private:
    std::vector<std::string> files_;
    std::vector<bool> page_;
    std::unordered_map<std::string, size_t> index_;
    std::vector<size_t> work_;
    size_t workFront_ = 0;
    std::vector<uint64_t> offsets_;
    std::vector<std::string> checksums_;
};

}  // namespace quobel
