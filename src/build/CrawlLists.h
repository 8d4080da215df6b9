// The lists one crawl keeps: the file list in entry order (one upper-cased full path per
// entry, a key found again at its first position) and the pages still to be scanned in the
// order they were found.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quobel {

class CrawlLists {
  public:
    CrawlLists();
    CrawlLists(const CrawlLists&) = delete;
    CrawlLists& operator=(const CrawlLists&) = delete;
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
    // The pages still to be taken, front first.
    size_t PendingPages() const { return work_.size() - workFront_; }
    size_t PendingPage(size_t k) const { return work_[workFront_ + k]; }

    // Ends the file list with the file table's end row ("STOP"), once the table is written.
    void AddEndRow();

  private:
    std::vector<std::string> files_;
    std::vector<bool> page_;
    // The first position of each key, found by the key's text in files_ (not a copy of it).
    struct KeyHash {
        using is_transparent = void;
        const std::vector<std::string>* files;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
        size_t operator()(size_t position) const { return (*this)((*files)[position]); }
    };
    struct KeyEqual {
        using is_transparent = void;
        const std::vector<std::string>* files;
        std::string_view Key(std::string_view key) const { return key; }
        std::string_view Key(size_t position) const { return (*files)[position]; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return Key(a) == Key(b);
        }
    };
    std::unordered_set<size_t, KeyHash, KeyEqual> index_;
    std::vector<size_t> work_;
    size_t workFront_ = 0;
};

}  // namespace quobel
