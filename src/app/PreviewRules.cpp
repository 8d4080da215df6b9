// The preview's answers (see PreviewRules.h).
#include "app/PreviewRules.h"

#include <QFile>
#include <QLocale>

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {

namespace {

// A ":" after the second character marks a protocol ("http:", "mailto:"), not a drive.
bool HasProtocol(const std::string& s) {
    size_t colon = s.find(':', 2);
    return colon != std::string::npos;
}

}  // namespace

LinkAnswer AnswerLink(const std::string& target, const std::string& current, FileSystem& fs) {
    LinkAnswer answer;
    std::string full;
    // A target with a protocol other than "file:" stays as it is; plain paths and file: URLs are
    // resolved against the folder of the document shown, and an empty current gives an empty base
    // folder.
    if (HasProtocol(target) && UpperAscii(target).find("FILE:") == std::string::npos) {
        full = target;
    } else {
        full = FullPath(target, current.empty() ? std::string() : ExtractFilePath(current));
    }
    // Cuts the "#mark" off the resolved path; the search starts at index 1, so a '#' in the first
    // place is not cut.
    if (size_t hash = full.find('#', 1); hash != std::string::npos) full.erase(hash);
    // An in-page anchor is tested on the raw target, not on full: it goes back to the view with
    // handled false and nothing for the shell.
    if (!target.empty() && target[0] == '#') {
        answer.handled = false;
        return answer;
    }
    // Local files of the types the view can show: handled turns false only when the file exists,
    // so the view follows it. A missing one returns handled true with an empty openInShell, so
    // nothing opens. Example: "pics/a.Jpg" gives ".JPG", a match.
    if (!HasProtocol(full)) {
        const std::string ext = UpperAscii(ExtractFileExt(full));
        for (const char* shown : {".HTML", ".HTM", ".GIF", ".JPG", ".JPEG", ".BMP"}) {
            if (ext == shown) {
                if (fs.FileExists(full)) answer.handled = false;
                return answer;
            }
        }
    }
    // Any other target (a protocol link, or a local file of another type) stays handled and is
    // passed to the shell.
    answer.openInShell = full;
    return answer;
}

std::optional<std::string> FormAddress(const std::string& method, const std::string& encoding,
                                       const std::string& action,
                                       const std::vector<std::string>& results) {
    // Nothing is returned unless the trimmed method is "get" in any case, the trimmed encoding is
    // empty and the action is not empty.
    const std::string a = Trim(action);
    if (!EqualsNoCase(Trim(method), "get") || !Trim(encoding).empty() || a.empty())
        return std::nullopt;
    const std::string lower = LowerAscii(a);
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return std::nullopt;
    std::string url = a + "?";
    for (size_t i = 0; i < results.size(); ++i) url += (i ? "&" : "") + results[i];
    return url;
}

std::string IncludeText(const std::string& command, const QDateTime& now) {
    // Commands are matched trimmed and lowercased; an unknown command falls through every branch
    // and yields an empty string.
    const std::string c = LowerAscii(Trim(command));
    const QLocale locale = QLocale::system();
    const QDate date = now.date();
    const QTime time = now.time();
    QString text;
    if (c == "date") {
        text = locale.toString(date, QLocale::ShortFormat);
        // A locale whose short date format gives nothing falls back to a fixed day.month.year
        // form.
        if (text.isEmpty()) text = date.toString("dd.MM.yyyy");
    } else if (c == "datelong") {
        text = locale.toString(date, QLocale::LongFormat);
    } else if (c == "time") {
        text = locale.toString(time, QLocale::ShortFormat);
    } else if (c == "year") {
        text = date.toString("yyyy");
    } else if (c == "month") {
        // The numbers are not padded: March gives "3", five past gives "5".
        text = QString::number(date.month());
    } else if (c == "monthlong") {
        text = locale.monthName(date.month(), QLocale::LongFormat);
    } else if (c == "day") {
        text = QString::number(date.day());
    } else if (c == "daylong") {
        // Qt counts dayOfWeek from 1 (Monday) to 7, the range dayName takes.
        text = locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
    } else if (c == "hour") {
        text = QString::number(time.hour());
    } else if (c == "minute") {
        text = QString::number(time.minute());
    } else if (c == "second") {
        text = QString::number(time.second());
    }
    return text.toStdString();
}

std::optional<std::string> ResourceImage(const std::string& source) {
    const std::string s = LowerAscii(source);
    // Only these two names, compared lowercased, so "?LOGO" is accepted as well.
    if (s != "?logo" && s != "?blind") return std::nullopt;
    // substr(1) drops the '?', so "?logo" opens the resource ":/images/logo.gif".
    QFile file(QString(":/images/%1.gif").arg(QString::fromStdString(s.substr(1))));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The raw GIF bytes are returned in a std::string.
    return file.readAll().toStdString();
}

std::optional<std::string> PreviewImage(const std::string& source, const std::string& document,
                                        FileSystem& fs) {
    // The program's own images come first, so "?logo" is never looked up as a file.
    if (auto image = ResourceImage(source)) return image;
    // An exception from resolving or reading the path is swallowed and ends as nothing.
    try {
        const std::string path = FullPath(source, ExtractFilePath(document));
        if (fs.FileExists(path)) return fs.ReadFile(path);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::string LinkStatusText(const std::string& target, FileSystem& fs) {
    // Only a rooted path is split at its '#': "/home/u/a.htm#top" gives
    // DisplayPath("/home/u/a.htm") + "#top". Any other target keeps its '#' and goes whole to
    // DisplayPath, since substr(0, npos) takes the whole string.
    const size_t mark = IsRootedPath(target) ? target.find('#') : std::string::npos;
    const std::string file = target.substr(0, mark);
    const std::string rest = mark == std::string::npos ? std::string() : target.substr(mark);
    return fs.DisplayPath(file) + rest;
}

int HistoryStep(int key, Qt::KeyboardModifiers modifiers, bool canGoBack, bool canGoForward) {
    // Alt is tested as one bit of the mask, so Alt held together with other modifiers also counts.
    if (!(modifiers & Qt::AltModifier)) return 0;
    if (key == Qt::Key_Left && canGoBack) return -1;
    if (key == Qt::Key_Right && canGoForward) return 1;
    return 0;
}

}  // namespace quobel
