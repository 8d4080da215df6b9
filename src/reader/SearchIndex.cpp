// The full-text index: page text extraction and SQLite FTS5.
#include "reader/SearchIndex.h"

#include <sqlite3.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include "build/ContainerReader.h"
#include "platform/Strings.h"
#include "reader/Book.h"
#include "reader/EntryNames.h"

namespace qbkview {

namespace {

constexpr uint64_t kPageLimit = 32u << 20;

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
            const QString d = QString(QChar(c)).normalized(QString::NormalizationForm_D);
            if (d.size() != 2) continue;
            static const QHash<char16_t, QString> kMarks{
                {0x300, "grave"}, {0x301, "acute"}, {0x302, "circ"}, {0x303, "tilde"},
                {0x308, "uml"},   {0x30A, "ring"},  {0x327, "cedil"}};
            if (kMarks.contains(d[1].unicode()))
                h.insert(QString(d[0]) + kMarks[d[1].unicode()], QChar(c));
        }
        return h;
    }();
    if (name.startsWith('#')) {
        bool ok = false;
        const uint code = name.startsWith("#x", Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                     : name.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code < 0x110000)
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        return {};
    }
    auto it = kNamed.find(name);
    return it == kNamed.end() ? QString() : QString(*it);
}

// Tags removed, scripts and style sheets dropped, entities decoded, blanks collapsed.
QString StripHtml(QStringView html, QString* title) {
    QString out;
    out.reserve(html.size());
    const qsizetype n = html.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = html[i];
        if (c == '<') {
            if (html.mid(i, 4) == u"<!--") {
                const qsizetype end = html.indexOf(u"-->", i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            qsizetype end = html.indexOf(u'>', i + 1);
            if (end < 0) end = n;
            qsizetype a = i + 1;
            while (a < end && html[a].isSpace()) ++a;
            qsizetype b = a;
            while (b < end && (html[b].isLetterOrNumber())) ++b;
            const QString name = html.mid(a, b - a).toString().toLower();
            i = end + 1;
            if (name == u"script" || name == u"style" || name == u"title") {
                const qsizetype close = html.indexOf(QString("</" + name), i, Qt::CaseInsensitive);
                const qsizetype stop = close < 0 ? n : close;
                if (name == u"title" && title && title->isEmpty())
                    *title = StripHtml(html.mid(i, stop - i), nullptr).simplified();
                const qsizetype after = close < 0 ? n : html.indexOf(u'>', close);
                i = after < 0 ? n : after + 1;
                continue;
            }
            out += ' ';
            continue;
        }
        if (c == '&') {
            const qsizetype semi = html.indexOf(u';', i + 1);
            if (semi > i && semi - i <= 10) {
                const QString decoded = DecodeEntity(html.mid(i + 1, semi - i - 1).toString());
                if (!decoded.isEmpty()) {
                    out += decoded;
                    i = semi + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out.simplified();
}

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "sqlite error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// Every word of the query as a quoted token: the user's text never becomes FTS syntax.
QString MatchExpression(const QString& query) {
    QStringList terms;
    for (const QString& word :
         FoldForSearch(query).split(QRegularExpression("[\\s\"]+"), Qt::SkipEmptyParts))
        terms << "\"" + word + "\"";
    return terms.join(' ');
}

}  // namespace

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
    if (sqlite3_open_v2(":memory:", &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error("The search index could not be created");
    Exec(db_,
         "CREATE VIRTUAL TABLE pages USING fts5(title, body, content = '', detail = none, "
         "tokenize = 'unicode61 remove_diacritics 2')");
}

SearchIndex::~SearchIndex() {
    sqlite3_close(db_);
}

void SearchIndex::Build(const quobel::ContainerReader& book, const std::atomic<bool>& stop) {
    std::lock_guard lock(mutex_);
    book_ = &book;
    titles_.assign(book.Entries().size() + 1, QString());
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO pages(rowid, title, body) VALUES(?, ?, ?)", -1, &insert,
                       nullptr);
    Exec(db_, "BEGIN");
    const auto& entries = book.Entries();
    for (size_t n = 1; n <= entries.size() && !stop; ++n) {
        const std::string& name = entries[n - 1].name;
        const size_t dot = name.find_last_of('.');
        const std::string ext =
            dot == std::string::npos ? std::string() : quobel::UpperAscii(name.substr(dot + 1));
        if (ext != "HTM" && ext != "HTML") continue;
        PageText page;
        try {
            page = ExtractPageText(book.ReadMember(n, kPageLimit));
        } catch (const quobel::ContainerError&) {
            continue;  // a damaged page is not found; reading it shows the problem
        }
        if (page.title.isEmpty()) page.title = ShownEntryName(name);
        titles_[n] = page.title;
        const QByteArray title = FoldForSearch(page.title).toUtf8(),
                         body = FoldForSearch(page.text).toUtf8();
        sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(n));
        sqlite3_bind_text(insert, 2, title.constData(), static_cast<int>(title.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, body.constData(), static_cast<int>(body.size()),
                          SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db_, "COMMIT");
    if (!stop) ready_ = true;
}

std::vector<SearchIndex::Hit> SearchIndex::Find(const QString& query, int maxResults) const {
    std::vector<Hit> hits;
    const QByteArray match = MatchExpression(query).toUtf8();
    if (match.isEmpty() || !ready_) return hits;
    std::vector<size_t> entries;
    {
        std::lock_guard lock(mutex_);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_,
                               "SELECT rowid FROM pages WHERE pages MATCH ? ORDER BY rank LIMIT ?",
                               -1, &st, nullptr) != SQLITE_OK)
            return hits;
        sqlite3_bind_text(st, 1, match.constData(), static_cast<int>(match.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, maxResults);
        while (sqlite3_step(st) == SQLITE_ROW)
            entries.push_back(static_cast<size_t>(sqlite3_column_int64(st, 0)));
        sqlite3_finalize(st);
    }
    QSet<QString> terms;
    for (const QString& word :
         FoldForSearch(query).split(QRegularExpression("[\\s\"]+"), Qt::SkipEmptyParts))
        terms.insert(WordKey(word));
    for (size_t n : entries) {
        Hit h{n, n < titles_.size() ? titles_[n] : QString(), QString(), 0};
        QString text;
        try {
            text = FoldForSearch(ExtractPageText(book_->ReadMember(n, kPageLimit)).text);
        } catch (const quobel::ContainerError&) {
        }
        // The words of the page as the tokenizer sees them; the first hit centres the snippet.
        std::vector<std::pair<qsizetype, qsizetype>> words;  // start, end
        std::vector<bool> isHit;
        qsizetype firstHit = -1;
        for (qsizetype i = 0; i < text.size();) {
            if (!text[i].isLetterOrNumber()) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < text.size() && (text[j].isLetterOrNumber() || text[j].isMark())) ++j;
            const bool hit = terms.contains(WordKey(QStringView(text).mid(i, j - i)));
            if (hit && firstHit < 0) firstHit = static_cast<qsizetype>(words.size());
            if (hit) ++h.hits;
            words.emplace_back(i, j);
            isHit.push_back(hit);
            i = j;
        }
        if (firstHit < 0) firstHit = 0;  // a match in the title only
        const qsizetype from = std::max<qsizetype>(0, firstHit - 10);
        const qsizetype to = std::min<qsizetype>(static_cast<qsizetype>(words.size()), from + 24);
        if (from > 0) h.snippet += "...";
        for (qsizetype w = from; w < to; ++w) {
            const auto [a, b] = words[w];
            const qsizetype gapEnd = w + 1 < to ? words[w + 1].first : b;
            const QString word = text.mid(a, b - a).toHtmlEscaped();
            h.snippet += isHit[w] ? "<b>" + word + "</b>" : word;
            h.snippet += text.mid(b, gapEnd - b).toHtmlEscaped();
        }
        if (to < static_cast<qsizetype>(words.size())) h.snippet += "...";
        hits.push_back(std::move(h));
    }
    return hits;
}

QString WordKey(QStringView word) {
    QString key;
    for (QChar c : word.toString().normalized(QString::NormalizationForm_D))
        if (!c.isMark()) key += c;
    return key.toCaseFolded();
}

}  // namespace qbkview
