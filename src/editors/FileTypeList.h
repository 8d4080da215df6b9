// The extra file types of a project as the file-type tab shows them: the stored text
// "1WAV/1MID/0TXT" read into rows and written back, and the characters an extension may
// not contain.
#pragma once
#include <string>
#include <vector>

namespace quobel {

inline constexpr int kMaxFileTypeRows = 40;

struct FileTypeRow {
    std::string extension;  // upper case, no dot, no blank
    bool checked = false;
};

// The rows of a stored list in stored order. An extension that occurs twice gives one row
// whose tick follows the later entry; empty entries give no row. Linear in the text.
std::vector<FileTypeRow> ParseFileTypes(const std::string& fileTypes);
// The stored text of the rows: flag and extension per row, joined by "/".
std::string ComposeFileTypes(const std::vector<FileTypeRow>& rows);

// Upper-cases a-z and trims, as the list keeps its extensions.
std::string NormalizeExtension(const std::string& extension);
// The row that holds extension (compared without case), or -1.
int FindExtension(const std::vector<std::string>& extensions, const std::string& extension);

// \ / : * ? " < > | . and the blank.
bool IsForbiddenExtensionChar(char32_t c);
// text without any forbidden character.
std::u32string WithoutForbiddenChars(const std::u32string& text);

}  // namespace quobel
