// Which files a build packs: the seven kinds always taken (pages, style sheets, images)
// and the extra types switched on in the project's file-type list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quobel {

// ".HTM", ".HTML", ".GIF", ".JPG", ".JPEG", ".BMP", ".CSS", then ".EXT" for every entry of
// fileTypes ("1WAV/0TXT/...") whose first character is "1".
std::vector<std::string> BuildTypeList(std::string_view fileTypes);

// The extension of a reference: from its last "." on, provided no "\" or ":" follows it.
std::string ReferenceExtension(std::string_view reference);

// True when ext (any case) is an element of typeList.
bool InTypeList(const std::vector<std::string>& typeList, std::string_view ext);

}  // namespace quobel
