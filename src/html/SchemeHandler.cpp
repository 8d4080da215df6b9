// Serving the preview's pages and images (see SchemeHandler.h).
#include "html/SchemeHandler.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>

#include "html/HtmlView.h"
#include "html/ViewUrls.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {

namespace {

bool IsPage(const std::string& ext) {
    return ext == ".HTM" || ext == ".HTML";
}
bool IsImage(const std::string& ext) {
    return ext == ".GIF" || ext == ".JPG" || ext == ".JPEG" || ext == ".BMP" || ext == ".PNG";
}

// The buffer's parent is the job, so it lives as long as the job that reads the reply from it.
void Reply(QWebEngineUrlRequestJob* job, const QByteArray& type, std::string data) {
    auto* buffer = new QBuffer(job);
    buffer->setData(QByteArray::fromStdString(data));
    buffer->open(QIODevice::ReadOnly);
    job->reply(type, buffer);
}

}  // namespace

// The extension is compared upper-cased, so "C:\x\Logo.Png" gives ".PNG" and "image/png". Unknown
// extensions get "application/octet-stream".
QByteArray ContentTypeOf(const std::string& windowsPath) {
    const std::string ext = UpperAscii(ExtractFileExt(windowsPath));
    if (IsPage(ext)) return "text/html";
    if (ext == ".GIF") return "image/gif";
    if (ext == ".JPG" || ext == ".JPEG") return "image/jpeg";
    if (ext == ".BMP") return "image/bmp";
    if (ext == ".PNG") return "image/png";
    if (ext == ".CSS") return "text/css";
    if (ext == ".JS") return "text/javascript";
    if (ext == ".TXT") return "text/plain";
    return "application/octet-stream";
}

SchemeHandler::SchemeHandler(HtmlView& view, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), view_(view) {}

void SchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    const std::string path = PathOfUrl(url);
    // A URL that maps to no path fails as invalid.
    if (path.empty()) return job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    const std::string ext = UpperAscii(ExtractFileExt(path));
    const std::string key = UpperAscii(path);

    // A query source ("?logo") or an image is asked of the owner first.
    if (view_.onImageRequest && (url.hasQuery() || IsImage(ext))) {
        // The decoded query becomes the source, so query "logo" is asked for as "?logo".
        const std::string source =
            url.hasQuery() ? "?" + QUrl::fromPercentEncoding(url.query(QUrl::FullyEncoded).toUtf8())
                                       .toStdString()
                           : path;
        if (std::optional<std::string> image = view_.onImageRequest(source, path)) {
            // Answers for a query source are always served as GIF. Answers for a file use the type
            // of its extension.
            const QByteArray type = url.hasQuery() ? QByteArray("image/gif") : ContentTypeOf(path);
            return Reply(job, type, std::move(*image));
        }
        // An image with no answer fails as not found. A query source with no answer goes on to the
        // memory and file lookup below.
        if (!url.hasQuery()) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }

    std::string data;
    // Text from LoadText takes precedence over a file of the same path on disk.
    if (auto memory = view_.memoryPages_.find(key); memory != view_.memoryPages_.end()) {
        data = memory->second;
    } else {
        try {
            // A read error becomes RequestFailed rather than escaping into the engine.
            if (!view_.fs_.FileExists(path)) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            data = view_.fs_.ReadFile(path);
        } catch (const std::exception&) {
            return job->fail(QWebEngineUrlRequestJob::RequestFailed);
        }
    }
    // A memory page counts as HTML whatever its extension, so its directives are expanded and it
    // is served as text/html.
    const bool page = IsPage(ext) || view_.memoryPages_.count(key);
    if (page && view_.onInclude) data = ExpandIncludes(data, view_.onInclude);
    Reply(job, page ? QByteArray("text/html") : ContentTypeOf(path), std::move(data));
}

}  // namespace quobel
