// The desktop's small icon for files with an extension: the icon theme's picture of the MIME
// type that the file name suggests, or the generic one where the theme has none.
#pragma once
#include <QIcon>
#include <string>

namespace quobel {

QIcon FileTypeIcon(const std::string& extension);

}  // namespace quobel
