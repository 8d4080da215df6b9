// The file-type list's text form and its character rules (see FileTypeList.h).
#include "editors/FileTypeList.h"

#include <unordered_map>

#include "platform/Strings.h"

namespace quobel {

std::string NormalizeExtension(const std::string& extension) {
    return UpperAscii(Trim(extension));
}

// Entries are split at "/". The first character of each entry is the flag and the rest is the
// extension. index maps each extension to its row, so a repeat updates the tick in place and keeps
// the first position. For example, "1WAV/0txt/0wav" gives WAV unticked and TXT unticked.
std::vector<FileTypeRow> ParseFileTypes(const std::string& fileTypes) {
    std::vector<FileTypeRow> rows;
    std::unordered_map<std::string, size_t> index;
    auto finish = [&](const std::string& entry) {
        if (entry.empty()) return;
        const std::string extension = NormalizeExtension(entry.substr(1));
        if (extension.empty()) return;  // a lone flag names no type
        // Any flag other than '1' means unticked.
        const bool checked = entry[0] == '1';
        auto [it, added] = index.emplace(extension, rows.size());
        if (added)
            rows.push_back({extension, checked});
        else
            rows[it->second].checked = checked;
    };
    std::string entry;
    for (char c : fileTypes) {
        if (c == '/') {
            finish(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
    // The last entry has no "/" after it.
    finish(entry);
    return rows;
}

// Each extension is normalized again when written. For example, {wav, true} and {TXT, false} give
// "1WAV/0TXT", with no trailing "/".
std::string ComposeFileTypes(const std::vector<FileTypeRow>& rows) {
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i) {
        out += rows[i].checked ? '1' : '0';
        out += NormalizeExtension(rows[i].extension);
        if (i + 1 < rows.size()) out += '/';
    }
    return out;
}

int FindExtension(const std::vector<std::string>& extensions, const std::string& extension) {
    for (size_t i = 0; i < extensions.size(); ++i)
        if (EqualsNoCase(extensions[i], extension)) return int(i);
    return -1;
}

bool IsForbiddenExtensionChar(char32_t c) {
    // The dot and the blank are forbidden too, on top of the characters a file name may not hold.
    return std::u32string_view(U"\\/:*?\"<>|. ").find(c) != std::u32string_view::npos;
}

std::u32string WithoutForbiddenChars(const std::u32string& text) {
    std::u32string out;
    for (char32_t c : text)
        if (!IsForbiddenExtensionChar(c)) out += c;
    return out;
}

}  // namespace quobel
