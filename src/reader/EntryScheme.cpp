// Serving entries to the engine, and keeping everything outside the container away.
#include "reader/EntryScheme.h"

#include <QBuffer>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <algorithm>
#include <memory>

#include "reader/Book.h"
#include "reader/EntryNames.h"

namespace qbkview {

void RegisterEntryScheme() {
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    // A standard, secure scheme: qbk://book is one origin, so the pages use one another
    // (style sheets, images, frames, scripts) as pages of one web site do. Not a local
    // scheme: the engine would give every local document an origin of its own.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl EntryUrl(size_t n, const QString& fragment) {
    QUrl url;
    url.setScheme(kScheme);
    url.setHost(kHost);
    url.setPath("/");
    url.setQuery(QString::number(n));
    if (!fragment.isEmpty()) url.setFragment(fragment);
    return url;
}

size_t EntryOf(const QUrl& url, size_t entryCount) {
    if (url.scheme() != kScheme || (url.path() != "/" && !url.path().isEmpty())) return 0;
    const QString q = url.query();
    if (q.isEmpty() || q.size() > 9) return 0;
    bool ok = false;
    const qulonglong n = q.toULongLong(&ok);
    return ok && n >= 1 && n <= entryCount ? static_cast<size_t>(n) : 0;
}

QString EntryFetchScript() {
    return QStringLiteral(R"((function () {
  var nativeFetch = window.fetch;
  if (typeof nativeFetch !== 'function') return;
  function headersOf(xhr) {
    var headers = new Headers();
    xhr.getAllResponseHeaders().split(/\r?\n/).forEach(function (line) {
      var colon = line.indexOf(':');
      if (colon <= 0) return;
      try { headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim()); } catch (e) {}
    });
    return headers;
  }
  window.fetch = function (input, init) {
    var request;
    try { request = new Request(input, init); } catch (e) { return Promise.reject(e); }
    if (request.url.slice(0, 4) !== 'qbk:') return nativeFetch.apply(this, arguments);
    var method = request.method;
    var body = method === 'GET' || method === 'HEAD' ? Promise.resolve(null) : request.arrayBuffer();
    return body.then(function (data) {
      return new Promise(function (resolve, reject) {
        var signal = request.signal;
        if (signal && signal.aborted) return reject(new DOMException('The operation was aborted.', 'AbortError'));
        var xhr = new XMLHttpRequest();
        xhr.open(method, request.url, true);
        xhr.responseType = 'arraybuffer';
        request.headers.forEach(function (value, name) {
          try { xhr.setRequestHeader(name, value); } catch (e) {}
        });
        xhr.onload = function () {
          var status = xhr.status >= 200 && xhr.status <= 599 ? xhr.status : 200;
          var empty = method === 'HEAD' || status === 204 || status === 205 || status === 304;
          var response = new Response(empty ? null : xhr.response,
                                      {status: status, statusText: xhr.statusText, headers: headersOf(xhr)});
          try { Object.defineProperty(response, 'url', {value: request.url}); } catch (e) {}
          resolve(response);
        };
        xhr.onerror = xhr.ontimeout = function () { reject(new TypeError('Failed to fetch')); };
        xhr.onabort = function () { reject(new DOMException('The operation was aborted.', 'AbortError')); };
        if (signal) signal.addEventListener('abort', function () { xhr.abort(); });
        xhr.send(data);
      });
    });
  };
})();
)");
}

void ServedBytes::Count(uint64_t piece) {
    total += piece;
    uint64_t seen = largestPiece.load();
    while (piece > seen && !largestPiece.compare_exchange_weak(seen, piece)) {
    }
}

namespace {

// An entry as the engine reads it, on the engine's IO thread: unpacked straight into the
// engine's buffer as far as it asks, so that the reader never holds the member. A seek
// (the range requests of audio and video) unpacks up to the place asked for, from the
// start again when it lies behind.
class EntryDevice : public QIODevice {
  public:
    EntryDevice(std::shared_ptr<const quobel::ContainerReader> book,
                std::unique_ptr<quobel::MemberStream> member, std::shared_ptr<ServedBytes> served,
                QObject* parent)
        : QIODevice(parent),
          book_(std::move(book)),
          member_(std::move(member)),
          served_(std::move(served)) {}

    bool isSequential() const override { return false; }
    qint64 size() const override { return static_cast<qint64>(member_->Size()); }
    bool seek(qint64 pos) override {
        if (pos < 0 || pos > size()) return false;
        try {
            const auto to = static_cast<uint64_t>(pos);
            if (to < member_->Position()) member_->Rewind();
            char skipped[1 << 14];
            while (member_->Position() < to)
                member_->Read(skipped, static_cast<size_t>(std::min<uint64_t>(
                                           sizeof skipped, to - member_->Position())));
        } catch (const quobel::ContainerError& e) {
            setErrorString(QString::fromUtf8(e.what()));
            return false;
        }
        return QIODevice::seek(pos);
    }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        try {
            const size_t got =
                member_->Read(data, static_cast<size_t>(std::max<qint64>(0, maxSize)));
            served_->Count(got);
            return static_cast<qint64>(got);
        } catch (const quobel::ContainerError& e) {
            // The transfer ends unfinished: the engine shows what it has, as of a broken
            // download.
            setErrorString(QString::fromUtf8(e.what()));
            return -1;
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    std::shared_ptr<const quobel::ContainerReader> book_;  // the member reads from it
    std::unique_ptr<quobel::MemberStream> member_;
    std::shared_ptr<ServedBytes> served_;
};

}  // namespace

EntrySchemeHandler::EntrySchemeHandler(std::shared_ptr<const quobel::ContainerReader> book,
                                       QObject* parent)
    : QWebEngineUrlSchemeHandler(parent),
      book_(std::move(book)),
      served_(std::make_shared<ServedBytes>()) {}

void EntrySchemeHandler::NewPage() {
    pageBytes_ = 0;
    overBudgetTold_ = false;
}

void EntrySchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    auto reply = [job](const QByteArray& type, QByteArray data) {
        auto* buffer = new QBuffer(job);
        buffer->setData(std::move(data));
        job->reply(type, buffer);
    };
    if (url.path() == "/search" && searchPage) {
        const QUrlQuery query(url);
        reply("text/html;charset=utf-8",
              searchPage(query.queryItemValue("q", QUrl::FullyDecoded),
                         std::max(0, query.queryItemValue("from").toInt())));
        return;
    }
    const size_t n = EntryOf(url, book_->Entries().size());
    QString damage;
    if (n) {
        try {
            // What one page unpacks is counted against its budget as its members are opened,
            // at the size their archives give (bytes of a refused entry count too).
            const uint64_t left = kPageBudget - std::min(pageBytes_, kPageBudget);
            std::unique_ptr<quobel::MemberStream> member;
            if (book_->Entry(n).length <= left)
                member = std::make_unique<quobel::MemberStream>(*book_, n, kMemberLimit);
            if (!member || member->Size() > left) {
                qWarning("qbkview: %s is beyond the page's memory budget",
                         qPrintable(ShownEntryLabel(n, book_->Entry(n))));
                pageBytes_ = std::max(pageBytes_, kPageBudget);
                if (!overBudgetTold_ && overBudget) overBudget();
                overBudgetTold_ = true;
                job->fail(QWebEngineUrlRequestJob::RequestDenied);
                return;
            }
            pageBytes_ += member->Size();
            const QByteArray type =
                QByteArray::fromStdString(ContentTypeOfEntry(book_->Entry(n).name));
            if (member->Size() > kWholeUpTo) {
                auto* device = new EntryDevice(book_, std::move(member), served_, job);
                device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
                job->reply(type, device);
                return;
            }
            // A small member is unpacked before the answer, so that damage anywhere in it
            // shows as the reader's page rather than as a page cut short.
            QByteArray whole(static_cast<qsizetype>(member->Size()), Qt::Uninitialized);
            member->Read(whole.data(), static_cast<size_t>(whole.size()));
            served_->Count(static_cast<uint64_t>(whole.size()));
            reply(type, std::move(whole));
            return;
        } catch (const quobel::ContainerError& e) {
            damage = ShownBookText(e.what());
            qWarning("qbkview: %s", qPrintable(damage));
        }
    }
    const QString text = notFoundText ? notFoundText() : QStringLiteral("Not found");
    QString body = "<p>" + text.toHtmlEscaped() + "</p>";
    if (!damage.isEmpty()) body += "<p>" + damage.toHtmlEscaped() + "</p>";
    reply("text/html;charset=utf-8", ("<!DOCTYPE html><html><head><title>" + text.toHtmlEscaped() +
                                      "</title></head><body>" + body + "</body></html>")
                                         .toUtf8());
}

void ContainerOnlyInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QString scheme = info.requestUrl().scheme();
    // data: and blob: hold what the page itself made; nothing else may be fetched.
    if (scheme != kScheme && scheme != "data" && scheme != "blob") info.block(true);
}

}  // namespace qbkview
