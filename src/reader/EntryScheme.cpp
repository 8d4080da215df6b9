// Serving entries to the engine, and keeping everything outside the container away.
#include "reader/EntryScheme.h"

#include <QBuffer>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <algorithm>

#include "reader/Book.h"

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

EntrySchemeHandler::EntrySchemeHandler(const quobel::ContainerReader& book, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), book_(book) {}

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
    const size_t n = EntryOf(url, book_.Entries().size());
    QString damage;
    if (n) {
        struct OverBudget {};
        try {
            // Unpacked straight into what the engine reads, counted against the page's
            // budget as it grows (bytes of a refused entry count too).
            const uint64_t left = kPageBudget - std::min(pageBytes_, kPageBudget);
            if (book_.Entry(n).length > left) throw OverBudget{};
            QByteArray member;
            book_.StreamMember(n, kMemberLimit, [&](std::string_view piece) {
                pageBytes_ += piece.size();
                if (static_cast<uint64_t>(member.size()) + piece.size() > left) throw OverBudget{};
                member.append(piece.data(), static_cast<qsizetype>(piece.size()));
            });
            reply(QByteArray::fromStdString(ContentTypeOfEntry(book_.Entry(n).name)),
                  std::move(member));
            return;
        } catch (const OverBudget&) {
            qWarning("qbkview: %s is beyond the page's memory budget",
                     quobel::EntryLabel(n, book_.Entry(n)).c_str());
            pageBytes_ = std::max(pageBytes_, kPageBudget);
            if (!overBudgetTold_ && overBudget) overBudget();
            overBudgetTold_ = true;
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        } catch (const quobel::ContainerError& e) {
            damage = QString::fromUtf8(e.what());
            qWarning("qbkview: %s", e.what());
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
