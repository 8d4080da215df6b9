// Windows paths to "quobel:" URLs and back.
#include "html/ViewUrls.h"

#include "platform/Paths.h"

namespace quobel {

QUrl UrlOfPath(const std::string& windowsPath) {
    QString path = QString::fromStdString(windowsPath).replace('\\', '/');
    if (!path.startsWith('/')) path.prepend('/');
    QUrl url;
    url.setScheme(kViewScheme);
    url.setPath(path);
    return url;
}

std::string PathOfUrl(const QUrl& url) {
    if (url.scheme() != kViewScheme) return {};
    std::string path = url.path().toStdString();
    // "/Z:/a" carries its drive; a path that climbed above the drive root has lost it and is
    // rooted on the current drive.
    if (path.size() >= 3 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
    return FullPath(path);
}

std::string PathOfFileUrl(const QUrl& url) {
    return FullPath(HostToWindows(url.toLocalFile().toStdString()));
}

}  // namespace quobel
