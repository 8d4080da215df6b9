// The crawl's lists.
#include "build/CrawlLists.h"

#include "build/Container.h"

namespace quobel {

// The hash and equality functors hold a pointer to files_, so index_ stores only positions and
// compares them by the text found there; because both functors are transparent, Find can look up a
// string_view without building a position.
CrawlLists::CrawlLists() : index_(0, KeyHash{&files_}, KeyEqual{&files_}) {}

void CrawlLists::Clear() {
    files_.clear();
    page_.clear();
    index_.clear();
    work_.clear();
    workFront_ = 0;
}

// The key is pushed onto files_ before its position is inserted, because the functors read the key
// through files_. For a key already listed, insert leaves the set unchanged: Find keeps answering
// the earlier position while the new entry still gets its own position.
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

// The end row goes only into files_ and page_, so Find never returns it and it never joins the
// work list.
void CrawlLists::AddEndRow() {
    files_.emplace_back(kEndRowName);
    page_.push_back(false);
}

}  // namespace quobel
