// File-type icons from the MIME database and the icon theme (see FileTypeIcon.h).
#include "editors/FileTypeIcon.h"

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
    static QMimeDatabase db;
    const QList<QMimeType> types =
        db.mimeTypesForFileName("file." + QString::fromStdString(extension).toLower());
    const QMimeType type =
        types.isEmpty() ? db.mimeTypeForName("application/octet-stream") : types.first();
    for (const QString& name : {type.iconName(), type.genericIconName(),
                                QString("application-x-generic"), QString("text-x-generic")}) {
        if (name.isEmpty()) continue;
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) return icon;
    }
    return {};
}

}  // namespace quobel
