// The "qbk:" URL scheme: qbk://book/?n serves entry n of the open container, unpacked when
// the engine asks for it, so that the packed pages' "?n" and "?n#frag" references resolve
// as written. qbk://book/search?q=... serves the full-text search's result page.
#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>
#include <atomic>
#include <functional>
#include <memory>

#include "build/ContainerReader.h"

namespace qbkview {

inline constexpr char kScheme[] = "qbk";
inline constexpr char kHost[] = "book";

// Registers the scheme with the engine; must run before the QApplication exists.
void RegisterEntryScheme();
QUrl EntryUrl(size_t n, const QString& fragment = {});
// The entry number a qbk URL names, or 0 (not an entry URL, or a number out of range).
size_t EntryOf(const QUrl& url, size_t entryCount);

// What the engine was handed, counted as it reads (from its IO thread): the bytes in all,
// and the largest piece unpacked at once, which is all the reader ever holds of a member.
struct ServedBytes {
    std::atomic<uint64_t> total{0};
    std::atomic<uint64_t> largestPiece{0};
    void Count(uint64_t piece);
};

// A page script: fetch() of the book's own entries. The engine's fetch refuses a scheme of
// the program's own, while XMLHttpRequest reaches it; so fetch() of a qbk URL is answered
// through an XMLHttpRequest (method, headers, body, abort signal), every other URL is left to
// the engine (which lets nothing leave the book).
QString EntryFetchScript();

class EntrySchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    // A member larger than this is not handed to the engine.
    static constexpr uint64_t kMemberLimit = 256u << 20;
    // Members up to this size are unpacked whole before the engine gets them; larger ones
    // are unpacked as the engine reads them.
    static constexpr uint64_t kWholeUpTo = 1u << 20;
    // What one page (with its frames, images and style sheets) may unpack in all: a small
    // book can hold entries that inflate a thousandfold.
    static constexpr uint64_t kPageBudget = 128u << 20;

    EntrySchemeHandler(std::shared_ptr<const quobel::ContainerReader> book,
                       QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // Texts of the reader's own pages; the language can change while the book is open.
    std::function<QString()> notFoundText;
    // Answers qbk://book/search?q=...&from=N: the result page's HTML, from result N on.
    std::function<QByteArray(const QString& query, int from)> searchPage;
    // Told once per page when it asks for more than kPageBudget.
    std::function<void()> overBudget;

    // A new page in the main frame: its budget starts afresh.
    void NewPage();
    uint64_t PageBytes() const { return pageBytes_; }
    const ServedBytes& Served() const { return *served_; }

  private:
    std::shared_ptr<const quobel::ContainerReader> book_;
    std::shared_ptr<ServedBytes> served_;  // shared with the entries being read
    uint64_t pageBytes_ = 0;
    bool overBudgetTold_ = false;
};

// Lets the page reach nothing but its container: every request for another scheme is
// blocked (links to web addresses are handled before they become requests).
class ContainerOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

}  // namespace qbkview
