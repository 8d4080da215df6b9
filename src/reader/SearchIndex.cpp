// The full-text index: page text extraction and SQLite FTS5.
#include "reader/SearchIndex.h"

#include <sqlite3.h>

#include <time.h>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

#include "build/ContainerReader.h"
#include "platform/Strings.h"
#include "reader/Book.h"
#include "reader/EntryNames.h"

namespace qbkview {

namespace {

// The size limit passed to every ReadMember call for a page, 32 MiB (32 shifted left by 20). Build
// and Find pass the same limit, so a page the index took can be read again for its snippet.
constexpr uint64_t kPageLimit = 32u << 20;

// Strict UTF-8 is tried first. On a decoding error, the charset the page declares is used, but
// only when it is not UTF-8 again (that would fail the same way) and only when it decodes without
// error. Otherwise the bytes are read as Windows-1252, or as Latin-1 when that codec is missing.
QString Decode(const std::string& bytes) {
    QByteArrayView data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    if (!utf8.hasError()) return text;
    QStringDecoder html = QStringDecoder::decoderForHtml(data);
    if (html.isValid() && QString(html.name()).compare("UTF-8", Qt::CaseInsensitive) != 0) {
        text = html.decode(data);
        if (!html.hasError()) return text;
    }
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid()) return ansi.decode(data);
    return QString::fromLatin1(data);
}

QString DecodeEntity(const QString& name) {
    // A function-local static, so it is built once, on the first call, and its initialisation is
    // thread-safe. Build's worker threads call this at the same time.
    static const QHash<QString, QChar> kNamed = [] {
        QHash<QString, QChar> h{{"amp", u'&'},
                                {"lt", u'<'},
                                {"gt", u'>'},
                                {"quot", u'"'},
                                {"apos", u'\''},
                                {"nbsp", u' '},
                                {"szlig", QChar(0xDF)},
                                {"euro", QChar(0x20AC)},
                                {"ndash", QChar(0x2013)},
                                {"mdash", QChar(0x2014)},
                                {"oelig", QChar(0x153)},
                                {"OElig", QChar(0x152)}};
        // The accented Latin-1 letters: &Auml; &eacute; ... from their decomposition.
        for (char16_t c = 0xC0; c <= 0xFF; ++c) {
            // Each Latin-1 letter from U+00C0 to U+00FF is decomposed. A letter with one combining
            // mark gives two code units: U+00E4 becomes "a" plus U+0308, which the table below
            // turns into the key "auml". Letters with no decomposition, such as U+00C6 or U+00D7,
            // give one unit and are skipped.
            const QString d = QString(QChar(c)).normalized(QString::NormalizationForm_D);
            if (d.size() != 2) continue;
            static const QHash<char16_t, QString> kMarks{
                {0x300, "grave"}, {0x301, "acute"}, {0x302, "circ"}, {0x303, "tilde"},
                {0x308, "uml"},   {0x30A, "ring"},  {0x327, "cedil"}};
            // Only these seven marks have names here, so a letter whose mark is not among them
            // gets no named entity.
            if (kMarks.contains(d[1].unicode()))
                h.insert(QString(d[0]) + kMarks[d[1].unicode()], QChar(c));
        }
        return h;
    }();
    // "#x41" is read as hexadecimal and "#65" as decimal, and both give "A". Zero, values from
    // 0x110000 up and digits that don't parse give an empty string, which StripHtml treats as "not
    // an entity", keeping the ampersand as text.
    if (name.startsWith('#')) {
        bool ok = false;
        const uint code = name.startsWith("#x", Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                     : name.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code < 0x110000)
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        return {};
    }
    // Names are case-sensitive: "Auml" and "auml" are different keys. An unknown name gives an
    // empty string.
    auto it = kNamed.find(name);
    return it == kNamed.end() ? QString() : QString(*it);
}

// Tags removed, scripts and style sheets dropped, entities decoded, blanks collapsed: one
// pass that makes no string per tag (a page holds thousands of tags).
QString StripHtml(QStringView html, QString* title) {
    // Reserving the input's length spares regrowth, as stripping mostly drops or shortens text.
    QString out;
    out.reserve(html.size());
    bool blank = false;  // a blank is due before the next character
    // Every run of whitespace, including the plain space that &nbsp; maps to, becomes one blank.
    // The blank is written only before the next visible character and never at the start, so "  a
    // \n b  " gives "a b" with no trailing blank.
    auto put = [&](QChar c) {
        if (c.isSpace()) {
            blank = true;
            return;
        }
        if (blank && !out.isEmpty()) out += u' ';
        blank = false;
        out += c;
    };
    const qsizetype n = html.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = html[i];
        if (c == u'<') {
            // A comment ends at "-->", not at the first ">", since its body may hold ">". An
            // unclosed comment swallows the rest of the page.
            if (html.mid(i, 4) == u"<!--") {
                const qsizetype end = html.indexOf(u"-->", i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            // The tag name is the run of letters and digits after "<" and any spaces. For "</p>"
            // or "<!DOCTYPE" it is empty, so those tags are simply dropped. A tag with no ">" runs
            // to the end, which ends the loop.
            qsizetype end = html.indexOf(u'>', i + 1);
            if (end < 0) end = n;
            qsizetype a = i + 1;
            while (a < end && html[a].isSpace()) ++a;
            qsizetype b = a;
            while (b < end && html[b].isLetterOrNumber()) ++b;
            const QStringView name = html.mid(a, b - a);
            auto is = [&](QStringView s) { return name.compare(s, Qt::CaseInsensitive) == 0; };
            i = end + 1;
            // Script, style and title contents are not body text. They are skipped up to the
            // matching closing tag, found without regard to case, so "<SCRIPT>...</script>" is
            // removed whole.
            if (is(u"script") || is(u"style") || is(u"title")) {
                const QString closing = "</" + name.toString();
                const qsizetype close = html.indexOf(closing, i, Qt::CaseInsensitive);
                const qsizetype stop = close < 0 ? n : close;
                // Only the first title is kept. It is cleaned by a recursive call with no title
                // pointer, so nested tags and entities in it are handled alike. Later titles are
                // dropped from both the title and the text.
                if (is(u"title") && title && title->isEmpty())
                    *title = StripHtml(html.mid(i, stop - i), nullptr);
                // With no closing tag, everything to the end of the page is dropped.
                const qsizetype after = close < 0 ? n : html.indexOf(u'>', close);
                i = after < 0 ? n : after + 1;
                continue;
            }
            // Every other tag counts as a blank, so "a<br>b" and "<td>a</td><td>b</td>" keep their
            // words apart. Inline tags split too: "wo<b>rd</b>" becomes "wo rd".
            blank = true;
            continue;
        }
        if (c == u'&') {
            const qsizetype semi = html.indexOf(u';', i + 1);
            // The name between "&" and ";" may be at most 9 characters. A longer name, a missing
            // ";" or an unknown name leaves the "&" as text, as in "R&D".
            if (semi > i && semi - i <= 10) {
                const QString decoded = DecodeEntity(html.mid(i + 1, semi - i - 1).toString());
                if (!decoded.isEmpty()) {
                    for (QChar d : decoded) put(d);
                    i = semi + 1;
                    continue;
                }
            }
        }
        put(c);
        ++i;
    }
    return out;
}

// Runs SQL that returns no rows. Any failure becomes std::runtime_error carrying SQLite's message,
// which is copied before sqlite3_free releases it.
void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "sqlite error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// The query is folded first, then split on whitespace and double quotes, so the user's quotes can
// never open or close an FTS string. For example, "Straße  \"x" gives ["Strasse", "x"].
QStringList QueryWords(const QString& query) {
    return FoldForSearch(query).split(QRegularExpression("[\\s\"]+"), Qt::SkipEmptyParts);
}

// The last word is still being typed unless a blank follows it.
bool LastWordIsPrefix(const QString& query) {
    // "sect" is a prefix still being typed; "sect " with a trailing blank is a whole word.
    return !query.isEmpty() && !query.back().isSpace();
}

// Every word of the query as a quoted token, the last one as a prefix: the user's text never
// becomes FTS syntax.
QString MatchExpression(const QString& query) {
    // "red sect" gives "\"red\" \"sect\" *". A query of only blanks and quotes gives an empty
    // string, which Find treats as no search.
    QStringList terms;
    for (const QString& word : QueryWords(query)) terms << "\"" + word + "\"";
    if (!terms.isEmpty() && LastWordIsPrefix(query)) terms.back() += " *";
    return terms.join(' ');
}

}  // namespace

// Dotless ı and dotted İ become plain i and I, and ß becomes "ss", so "Straße" finds "strasse".
// Page text, titles and queries all go through this same fold; if one of them were folded
// differently, words would stop matching.
QString FoldForSearch(const QString& text) {
    QString out = text;
    out.replace(QChar(0x131), u'i').replace(QChar(0x130), u'I').replace(QChar(0xDF), "ss");
    return out;
}

PageText ExtractPageText(const std::string& bytes) {
    PageText p;
    p.text = StripHtml(Decode(bytes), &p.title);
    return p;
}

SearchIndex::SearchIndex() {
    // The index lives in memory, so each SearchIndex starts empty and Build fills it. FULLMUTEX
    // serialises SQLite calls across threads.
    if (sqlite3_open_v2(":memory:", &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error("The search index could not be created");
    // content='' makes the table contentless: rows can be matched and ranked but their text can't
    // be read back. Hence titles_ is kept aside and Find reads pages again. detail=full keeps word
    // positions; remove_diacritics 2 strips accents.
    Exec(db_,
         "CREATE VIRTUAL TABLE pages USING fts5(title, body, content = '', detail = full, "
         "tokenize = 'unicode61 remove_diacritics 2')");
}

SearchIndex::~SearchIndex() {
    sqlite3_close(db_);
}

namespace {

// A page made ready for the index by a worker.
struct PreparedPage {
    // The 1-based entry number Build gives each page, used as the row id.
    size_t entry = 0;
    QString title;
    // Held as UTF-8 so the writer thread can bind them without converting.
    QByteArray foldedTitle, foldedBody;
};

// The processor time the calling thread has used: what a step costs, however many other
// threads and programs share the processors.
std::chrono::nanoseconds ThreadTime() {
    // CLOCK_THREAD_CPUTIME_ID is the POSIX per-thread processor clock.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

}  // namespace

// Workers unpack the pages and take their text out, a page at a time; this thread adds each
// to the index as it comes (the index takes one writer). The pages waiting hold at most
// kQueuedBytes of text (one page always may wait, however large): a book's pages may be large.
void SearchIndex::Build(const quobel::ContainerReader& book, const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    const Clock::time_point begin = Clock::now();
    // Held for the whole build. Find takes the same lock, so a Find issued while a later Build
    // runs waits for it.
    std::lock_guard lock(mutex_);
    book_ = &book;
    // Indexed by 1-based entry number, hence one slot more than there are entries; slot 0 stays
    // empty.
    titles_.assign(book.Entries().size() + 1, QString());
    const auto& entries = book.Entries();
    std::vector<size_t> pages;
    // Entries count from 1. Only names whose last extension is HTM or HTML in any case are pages:
    // "a/B.Html" is one, a name with no dot is not.
    for (size_t n = 1; n <= entries.size(); ++n) {
        const std::string& name = entries[n - 1].name;
        const size_t dot = name.find_last_of('.');
        const std::string ext =
            dot == std::string::npos ? std::string() : quobel::UpperAscii(name.substr(dot + 1));
        if (ext == "HTM" || ext == "HTML") pages.push_back(n);
    }

    // 2 MiB, from 2 shifted left by 20.
    constexpr size_t kQueuedBytes = 2u << 20;
    size_t queuedBytes = 0;
    std::mutex queueMutex;
    std::condition_variable filled, emptied;
    std::deque<PreparedPage> queue;
    // hardware_concurrency may return 0; the clamp turns that into 1 and caps the pool at 4.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    // The number of workers still running. The writer loop ends only once this is 0 and the queue
    // is empty.
    unsigned working = workers;
    std::atomic<size_t> next{0};
    std::atomic<int64_t> unpackNs{0}, textNs{0};
    auto work = [&] {
        // next++ hands each page index to exactly one worker. stop is checked before each page, so
        // a stop takes effect once the pages in hand are done.
        for (size_t i; !stop && (i = next++) < pages.size();) {
            PreparedPage p;
            p.entry = pages[i];
            std::chrono::nanoseconds at = ThreadTime();
            std::string bytes;
            try {
                bytes = book.ReadMember(p.entry, kPageLimit);
            } catch (const std::exception&) {
                continue;  // a damaged page is not found; reading it shows the problem
            }
            unpackNs += (ThreadTime() - at).count();
            at = ThreadTime();
            const PageText page = ExtractPageText(bytes);
            p.title = page.title.isEmpty() ? ShownEntryName(entries[p.entry - 1].name) : page.title;
            p.foldedTitle = FoldForSearch(p.title).toUtf8();
            p.foldedBody = FoldForSearch(page.text).toUtf8();
            textNs += (ThreadTime() - at).count();
            std::unique_lock l(queueMutex);
            // The cost of a page is its folded bytes plus two bytes per UTF-16 unit of the title.
            // The writer subtracts the same sum, so queuedBytes returns to zero.
            const size_t size = static_cast<size_t>(p.foldedBody.size() + p.foldedTitle.size() +
                                                    p.title.size() * 2);
            // A worker waits while its page would push the queue past 2 MiB, but an empty queue
            // always takes a page. A page larger than the limit therefore still gets in instead of
            // waiting forever.
            emptied.wait(l, [&] { return queue.empty() || queuedBytes + size <= kQueuedBytes; });
            queuedBytes += size;
            queue.push_back(std::move(p));
            filled.notify_one();
        }
        std::lock_guard l(queueMutex);
        // The decrement and notify_all happen under the lock, so the writer wakes and sees working
        // reach 0 even when the last worker pushed nothing.
        --working;
        filled.notify_all();
    };
    Timings t;
    sqlite3_stmt* insert = nullptr;
    // Prepared once and reset after each row, for every page.
    sqlite3_prepare_v2(db_, "INSERT INTO pages(rowid, title, body) VALUES(?, ?, ?)", -1, &insert,
                       nullptr);
    // All inserts go into one transaction, committed after the workers have been joined.
    Exec(db_, "BEGIN");
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) threads.emplace_back(work);
    for (;;) {
        PreparedPage p;
        {
            std::unique_lock l(queueMutex);
            // The loop breaks only on an empty queue with no worker left, so pages pushed just
            // before the last worker exits are still indexed.
            filled.wait(l, [&] { return !queue.empty() || working == 0; });
            if (queue.empty()) break;
            p = std::move(queue.front());
            queuedBytes -= static_cast<size_t>(p.foldedBody.size() + p.foldedTitle.size() +
                                               p.title.size() * 2);
            queue.pop_front();
            // notify_all, because several workers may be waiting, each with a different size.
            emptied.notify_all();
        }
        const std::chrono::nanoseconds at = ThreadTime();
        // titles_ is written only on this thread, under mutex_.
        titles_[p.entry] = p.title;
        sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(p.entry));
        // SQLITE_STATIC is fitting here: p outlives the step and reset, so the bytes stay valid
        // while SQLite reads them.
        sqlite3_bind_text(insert, 2, p.foldedTitle.constData(),
                          static_cast<int>(p.foldedTitle.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, p.foldedBody.constData(),
                          static_cast<int>(p.foldedBody.size()), SQLITE_STATIC);
        // The row id is the entry number, which Find reads back to know the page.
        sqlite3_step(insert);
        sqlite3_reset(insert);
        t.index += ms(ThreadTime() - at);
        ++t.pages;
    }
    for (std::thread& thread : threads) thread.join();
    sqlite3_finalize(insert);
    const std::chrono::nanoseconds at = ThreadTime();
    Exec(db_, "COMMIT");
    t.index += ms(ThreadTime() - at);
    // Unpack and text times are summed over all workers, so they can exceed the wall-clock total.
    t.unpack = unpackNs / 1e6;
    t.text = textNs / 1e6;
    t.total = ms(Clock::now() - begin);
    timings_ = t;
    // A stopped build does not set ready_.
    if (!stop) ready_ = true;
}

SearchIndex::Results SearchIndex::Find(const QString& query, int offset, int limit) const {
    Results results;
    const QByteArray match = MatchExpression(query).toUtf8();
    // This is checked before locking. An empty expression, or an index not ready, gives a total of
    // 0 and no hits.
    if (match.isEmpty() || !ready_) return results;
    std::vector<size_t> entries;
    {
        std::lock_guard lock(mutex_);
        // If preparing fails, run returns without rows. Stepping stops at the first result that is
        // not a row, keeping what was gathered.
        auto run = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row, bool paged) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return;
            sqlite3_bind_text(st, 1, match.constData(), static_cast<int>(match.size()),
                              SQLITE_TRANSIENT);
            if (paged) {
                sqlite3_bind_int(st, 2, limit);
                sqlite3_bind_int(st, 3, offset);
            }
            while (sqlite3_step(st) == SQLITE_ROW) row(st);
            sqlite3_finalize(st);
        };
        // The total counts every matching page, whatever offset and limit are.
        run(
            "SELECT count(*) FROM pages WHERE pages MATCH ?",
            [&](sqlite3_stmt* st) { results.total = sqlite3_column_int(st, 0); }, false);
        run(
            "SELECT rowid FROM pages WHERE pages MATCH ? ORDER BY rank LIMIT ? OFFSET ?",
            [&](sqlite3_stmt* st) {
                entries.push_back(static_cast<size_t>(sqlite3_column_int64(st, 0)));
            },
            true);
    }
    // The words as the tokenizer compares them; the last one may be the start of a word.
    const QStringList words = QueryWords(query);
    QSet<QString> terms;
    // Every query word, the last one included, counts as a whole-word hit.
    for (const QString& word : words) terms.insert(WordKey(word));
    // words can't be empty here: an empty word list gives an empty match, which returned above.
    const QString prefix = LastWordIsPrefix(query) ? WordKey(words.back()) : QString();
    auto isHit = [&](QStringView word) {
        const QString key = WordKey(word);
        // With the query "Sect", the prefix is "sect"; the page word "Section" has the key
        // "section", which starts with it, so it is a hit.
        return terms.contains(key) || (!prefix.isEmpty() && key.startsWith(prefix));
    };
    for (size_t n : entries) {
        // An entry outside titles_ gets an empty title.
        Hit h{n, n < titles_.size() ? titles_[n] : QString(), QString(), 0};
        QString text;
        try {
            // The page is read again outside the lock, using the book_ that Build stored. A
            // damaged page gives empty text and an empty snippet. The snippet comes from folded
            // text, so "Straße" shows as "Strasse".
            text = FoldForSearch(ExtractPageText(book_->ReadMember(n, kPageLimit)).text);
        } catch (const quobel::ContainerError&) {
        }
        // The words of the page as the tokenizer sees them; the first hit centres the snippet.
        std::vector<std::pair<qsizetype, qsizetype>> pageWords;  // start, end
        std::vector<bool> wordHits;
        qsizetype firstHit = -1;
        // A word starts at a letter or digit and runs on through letters, digits and combining
        // marks. Everything else only separates words.
        for (qsizetype i = 0; i < text.size();) {
            if (!text[i].isLetterOrNumber()) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < text.size() && (text[j].isLetterOrNumber() || text[j].isMark())) ++j;
            const bool hit = isHit(QStringView(text).mid(i, j - i));
            if (hit && firstHit < 0) firstHit = static_cast<qsizetype>(pageWords.size());
            if (hit) ++h.hits;
            pageWords.emplace_back(i, j);
            wordHits.push_back(hit);
            i = j;
        }
        if (firstHit < 0) firstHit = 0;  // a match in the title only
        // Up to 10 words before the first hit, 24 words in all. With the first hit at word 30,
        // words 20 to 43 are shown, with "..." wherever the page goes on beyond them.
        const qsizetype from = std::max<qsizetype>(0, firstHit - 10);
        const qsizetype to =
            std::min<qsizetype>(static_cast<qsizetype>(pageWords.size()), from + 24);
        if (from > 0) h.snippet += "...";
        for (qsizetype w = from; w < to; ++w) {
            const auto [a, b] = pageWords[w];
            // The gap after each word, up to the next shown word, is copied as it stands. After
            // the last word nothing follows.
            const qsizetype gapEnd = w + 1 < to ? pageWords[w + 1].first : b;
            // Escaped because the snippet is HTML; the only markup is the <b> around hits.
            const QString word = text.mid(a, b - a).toHtmlEscaped();
            h.snippet += wordHits[w] ? "<b>" + word + "</b>" : word;
            h.snippet += text.mid(b, gapEnd - b).toHtmlEscaped();
        }
        if (to < static_cast<qsizetype>(pageWords.size())) h.snippet += "...";
        results.hits.push_back(std::move(h));
    }
    return results;
}

// Decomposes to NFD, drops combining marks, then case-folds: "Éte" gives "ete".
QString WordKey(QStringView word) {
    QString key;
    for (QChar c : word.toString().normalized(QString::NormalizationForm_D))
        if (!c.isMark()) key += c;
    return key.toCaseFolded();
}

}  // namespace qbkview
