// Full-text search over every page of a book: an SQLite FTS5 index in memory, filled in
// the background after the first page is shown. Matches ignore case and accents (the
// unicode61 tokenizer folds them; Turkish dotless i and German sharp s are folded first).
// The index keeps no page text (a contentless table): the few pages a result list shows
// are read again from the book for their snippets, so memory stays a fraction of the book.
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

    struct Hit {
        size_t entry;
        QString title;
        QString snippet;  // HTML: matches in <b>
        int hits;
    };
    std::vector<Hit> Find(const QString& query, int maxResults = 100) const;

  private:
    const quobel::ContainerReader* book_ = nullptr;
    std::vector<QString> titles_;  // by entry number
    sqlite3* db_ = nullptr;
    mutable std::mutex mutex_;
    std::atomic<bool> ready_{false};
};

// What the index and the query are folded with before the tokenizer sees them.
QString FoldForSearch(const QString& text);
// A word as the tokenizer compares it: case folded, accents removed.
QString WordKey(QStringView word);

}  // namespace qbkview
