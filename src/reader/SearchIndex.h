// Full-text search over every page of a book: an SQLite FTS5 index in memory, filled in
// the background after the first page is shown. Matches ignore case and accents (the
// unicode61 tokenizer folds them; Turkish dotless i and German sharp s are folded first).
// The index keeps no page text (a contentless table), only where each word stands, which
// ranks the pages: the few pages a result list shows are read again from the book for their
// snippets, so memory stays a fraction of the book.
#pragma once

#include <QString>
#include <atomic>
#include <mutex>
#include <vector>

struct sqlite3;

namespace quobel {
class ContainerReader;
}

namespace qbkview {

// A page's text and title, from its bytes: the encoding from UTF-8 validity, the page's
// own charset or Windows-1252; tags, scripts and style sheets dropped; entities decoded.
struct PageText {
    QString title;
    QString text;
};
PageText ExtractPageText(const std::string& bytes);

class SearchIndex {
  public:
    SearchIndex();
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // Indexes every page entry; safe to run on another thread while the book is read.
    // Returns early when stop is set.
    void Build(const quobel::ContainerReader& book, const std::atomic<bool>& stop);
    bool Ready() const { return ready_; }
    // Where the last Build's time went: the processor milliseconds of unpacking the pages, of
    // taking their text out of the HTML (both spread over worker threads) and of the index's
    // own work; the milliseconds from start to end, and how many pages it took.
    struct Timings {
        double unpack = 0, text = 0, index = 0, total = 0;
        int pages = 0;
    };
    Timings LastTimings() const { return timings_; }

    struct Hit {
        size_t entry;
        QString title;
        QString snippet;  // HTML: matches in <b>
        int hits;
    };
    struct Results {
        int total = 0;          // pages that match, all of them
        std::vector<Hit> hits;  // the best first (bm25), from offset on, at most limit
    };
    // Pages holding every word of query; the last word also matches as the beginning of a
    // longer word ("secti" finds "section") unless the query ends with a blank.
    Results Find(const QString& query, int offset = 0, int limit = 100) const;

  private:
    const quobel::ContainerReader* book_ = nullptr;
    std::vector<QString> titles_;  // by entry number
    sqlite3* db_ = nullptr;
    mutable std::mutex mutex_;
    std::atomic<bool> ready_{false};
    Timings timings_;
};

// What the index and the query are folded with before the tokenizer sees them.
QString FoldForSearch(const QString& text);
// A word as the tokenizer compares it: case folded, accents removed.
QString WordKey(QStringView word);

}  // namespace qbkview
