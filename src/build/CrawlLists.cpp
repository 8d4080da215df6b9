// The crawl's lists and the file table made from them.
#include "build/CrawlLists.h"

#include <stdexcept>

#include "build/Container.h"

namespace quobel {

CrawlLists::CrawlLists() : index_(0, KeyHash{&files_}, KeyEqual{&files_}) {}

void CrawlLists::Clear() {
    files_.clear();
    page_.clear();
    index_.clear();
    work_.clear();
    workFront_ = 0;
    offsets_.clear();
    checksums_.clear();
}

size_t CrawlLists::Add(const std::string& key, bool page) {
    size_t n = files_.size();
    files_.push_back(key);
    page_.push_back(page);
    index_.insert(n);  // the first position of a key stays the one found
    if (page) work_.push_back(n);
    return n;
}

std::optional<size_t> CrawlLists::Find(const std::string& key) const {
    auto it = index_.find(std::string_view(key));
    if (it == index_.end()) return std::nullopt;
    return *it;
}

void CrawlLists::Stored(uint64_t offset, std::string checksum) {
    if (offsets_.size() >= files_.size()) throw std::logic_error("More entries stored than listed");
    offsets_.push_back(offset);
    checksums_.push_back(std::move(checksum));
}

std::string CrawlLists::FinishTable(uint64_t endOffset) {
    if (offsets_.size() != files_.size())
        throw std::logic_error("An entry of the file list was not stored");
    files_.emplace_back(kEndRowName);
    page_.push_back(false);
    offsets_.push_back(endOffset);
    checksums_.emplace_back(kEndRowChecksum);
    return ComposeTableText(files_, offsets_, checksums_);
}

}  // namespace quobel
