// The web reader's page, style and script (src/webreader/reader.*), compiled in.
#pragma once

#include <string>

namespace quobel {

std::string WebReaderHtml();
std::string WebReaderCss();
std::string WebReaderJs();

}  // namespace quobel
