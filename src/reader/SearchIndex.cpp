// The full-text index: page text extraction and SQLite FTS5.
#include "reader/SearchIndex.h"

#include <sqlite3.h>

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include "build/ContainerReader.h"
#include "platform/Strings.h"
#include "reader/Book.h"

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
QString StripHtml(const QString& html, QString* title) {
    QString out;
    out.reserve(html.size());
    const qsizetype n = html.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = html[i];
        if (c == '<') {
            if (html.mid(i, 4) == "<!--") {
                const qsizetype end = html.indexOf("-->", i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            qsizetype end = html.indexOf('>', i + 1);
            if (end < 0) end = n;
            QString tag = html.mid(i + 1, end - i - 1).trimmed().toLower();
            const QString name =
                tag.section(QRegularExpression("[\\s/]"), 0, 0, QString::SectionSkipEmpty);
            i = end + 1;
            if (name == "script" || name == "style" || name == "title") {
                const qsizetype close = html.indexOf("</" + name, i, Qt::CaseInsensitive);
                const qsizetype stop = close < 0 ? n : close;
                if (name == "title" && title && title->isEmpty())
                    *title = StripHtml(html.mid(i, stop - i), nullptr).simplified();
                const qsizetype after = close < 0 ? n : html.indexOf('>', close);
                i = after < 0 ? n : after + 1;
                continue;
            }
            out += ' ';
            continue;
        }
        if (c == '&') {
            const qsizetype semi = html.indexOf(';', i + 1);
            if (semi > i && semi - i <= 10) {
                const QString decoded = DecodeEntity(html.mid(i + 1, semi - i - 1));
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

QString Column(sqlite3_stmt* st, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                             sqlite3_column_bytes(st, i));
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
         "CREATE VIRTUAL TABLE pages USING fts5(title, body, entry UNINDEXED, "
         "tokenize = 'unicode61 remove_diacritics 2')");
}

SearchIndex::~SearchIndex() {
    sqlite3_close(db_);
}

void SearchIndex::Build(const quobel::ContainerReader& book, const std::atomic<bool>& stop) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO pages(title, body, entry) VALUES(?, ?, ?)", -1, &insert,
                       nullptr);
    Exec(db_, "BEGIN");
    const auto& entries = book.Entries();
    for (size_t n = 1; n <= entries.size() && !stop; ++n) {
        const std::string ext = quobel::UpperAscii(
            entries[n - 1].name.substr(entries[n - 1].name.find_last_of('.') + 1));
        if (entries[n - 1].name.find('.') == std::string::npos || (ext != "HTM" && ext != "HTML"))
            continue;
        PageText page;
        try {
            page = ExtractPageText(book.ReadMember(n, kPageLimit));
        } catch (const quobel::ContainerError&) {
            continue;  // a damaged page is not found; reading it shows the problem
        }
        if (page.title.isEmpty()) page.title = QString::fromStdString(entries[n - 1].name);
        const QByteArray title = FoldForSearch(page.title).toUtf8(),
                         body = FoldForSearch(page.text).toUtf8();
        sqlite3_bind_text(insert, 1, title.constData(), static_cast<int>(title.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, body.constData(), static_cast<int>(body.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 3, static_cast<sqlite3_int64>(n));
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
    std::lock_guard lock(mutex_);
    sqlite3_stmt* st = nullptr;
    // The highlight of the whole body counts the matched words; the snippet shows some.
    const char* sql =
        "SELECT entry, title, snippet(pages, 1, char(1), char(2), '...', 24), "
        "highlight(pages, 1, char(1), char(2)) FROM pages WHERE pages MATCH ? ORDER BY bm25(pages) "
        "LIMIT ?";
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return hits;
    sqlite3_bind_text(st, 1, match.constData(), static_cast<int>(match.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, maxResults);
    while (sqlite3_step(st) == SQLITE_ROW) {
        Hit h;
        h.entry = static_cast<size_t>(sqlite3_column_int64(st, 0));
        h.title = Column(st, 1);
        QString snippet = Column(st, 2).toHtmlEscaped();
        h.snippet = snippet.replace(QChar(1), "<b>").replace(QChar(2), "</b>");
        h.hits = static_cast<int>(Column(st, 3).count(QChar(1)));
        hits.push_back(h);
    }
    sqlite3_finalize(st);
    return hits;
}

}  // namespace qbkview
