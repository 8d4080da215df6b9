/*
 * Builds the list of upper-cased extensions a build packs, takes the extension of a reference, and
 * tests an extension against the list without regard to case.
 */
#include "build/TypeList.h"

#include "platform/Strings.h"

namespace quobel {

std::vector<std::string> BuildTypeList(std::string_view fileTypes) {
    std::vector<std::string> list = {".HTM", ".HTML", ".GIF", ".JPG", ".JPEG", ".BMP", ".CSS"};
    // Only entries starting with "1" add a type, and the text after it is upper-cased and trimmed;
    // for "1wav/0TXT/1 mid" the list gains ".WAV" and ".MID" but not ".TXT".
    for (const std::string& entry : Split(fileTypes, '/'))
        if (!entry.empty() && entry[0] == '1')
            list.push_back("." + Trim(UpperAscii(entry.substr(1))));
    return list;
}

std::string ReferenceExtension(std::string_view reference) {
    size_t dot = reference.rfind('.');
    if (dot == std::string_view::npos) return {};
    // A dot followed by "\" or ":" belongs to a folder or drive name, so "a.b\c" has no extension
    // and yields an empty string.
    if (reference.find_first_of("\\:", dot) != std::string_view::npos) return {};
    return std::string(reference.substr(dot));
}

bool InTypeList(const std::vector<std::string>& typeList, std::string_view ext) {
    std::string up = UpperAscii(ext);
    for (const std::string& t : typeList)
        if (t == up) return true;
    return false;
}

}  // namespace quobel
