// Names from the file table decoded for the screen (see EntryNames.h).
#include "reader/EntryNames.h"

#include <QStringDecoder>

#include "build/ContainerReader.h"

namespace qbkview {

QString ShownBookText(std::string_view bytes) {
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString shown = utf8.decode(raw);
    // Any invalid UTF-8 sends the whole text to Windows-1252, or to Latin-1 when that codec is not
    // available; stateless decoding makes each call stand alone.
    if (utf8.hasError()) {
        QStringDecoder ansi("windows-1252");
        shown = ansi.isValid() ? ansi.decode(raw) : QString::fromLatin1(raw);
    }
    // Works on decoded characters, so line ends and direction marks alike become "_".
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) c = '_';
    return shown;
}

QString ShownEntryName(std::string_view name) {
    return ShownBookText(name);
}

QString ShownEntryLabel(size_t n, const quobel::ContainerEntry& entry) {
    return ShownBookText(quobel::EntryLabel(n, entry));
}

}  // namespace qbkview
