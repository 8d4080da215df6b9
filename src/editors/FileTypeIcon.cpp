// File-type icons from the MIME database and the icon theme (see FileTypeIcon.h).
#include "editors/FileTypeIcon.h"

#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace quobel {

QIcon FileTypeIcon(const std::string& extension) {
    // Without a desktop that names its theme (a bare X server, the offscreen platform) the
    // common theme that the set-up installs gives the MIME icons.
    static const bool themed = [] {
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor") {
            QStringList paths = QIcon::themeSearchPaths();
            for (const QString& data :
                 QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
                if (!paths.contains(data + "/icons")) paths << data + "/icons";
            QIcon::setThemeSearchPaths(paths);
            QIcon::setThemeName("Adwaita");
        }
        return true;
    }();
    (void)themed;
    // A long stored list repeats few types; each is looked up once.
    static QHash<QString, QIcon> cache;
    const QString key = QString::fromStdString(extension).toLower();
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    static QMimeDatabase db;
    const QList<QMimeType> types = db.mimeTypesForFileName("file." + key);
    const QMimeType type =
        types.isEmpty() ? db.mimeTypeForName("application/octet-stream") : types.first();
    for (const QString& name : {type.iconName(), type.genericIconName(),
                                QString("application-x-generic"), QString("text-x-generic")}) {
        if (name.isEmpty()) continue;
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) return cache[key] = icon;
    }
    return cache[key] = QIcon();
}

}  // namespace quobel
