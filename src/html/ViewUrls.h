// How the preview names files: every page and image reaches the engine as a "quobel:" URL
// whose path is the file's Windows full path with forward slashes ("quobel:/Z:/site/a.htm"),
// so relative references resolve in the engine and map back onto the path rules.
#pragma once
#include <QString>
#include <QUrl>
#include <string>

namespace quobel {

inline constexpr const char* kViewScheme = "quobel";

// The URL of a Windows full path (query and fragment are not part of a path).
QUrl UrlOfPath(const std::string& windowsPath);
// The Windows full path a "quobel:" URL names, without query and fragment; "" for other URLs.
std::string PathOfUrl(const QUrl& url);
// A host "file:" URL as a Windows full path.
std::string PathOfFileUrl(const QUrl& url);

}  // namespace quobel
