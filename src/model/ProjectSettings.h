// The one record of the current project: start page, output, and every presentation
// option that travels inside the output file. Option fields are short texts of fixed
// capacity (a longer value is cut when assigned); flags are "0", "1" or "2".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quobel {

// A text that holds at most N characters; assigning a longer one keeps the first N.
template <size_t N>
class FixedText {
  public:
    static constexpr size_t capacity = N;
    FixedText() = default;
    FixedText(std::string_view s) { *this = s; }  // NOLINT: assignment from text is the point
    FixedText(const char* s) { *this = std::string_view(s); }  // NOLINT
    FixedText& operator=(std::string_view s) {
        value_ = std::string(s.substr(0, N));
        return *this;
    }
    FixedText& operator=(const char* s) { return *this = std::string_view(s); }
    FixedText& operator=(const std::string& s) { return *this = std::string_view(s); }
    const std::string& str() const { return value_; }
    operator const std::string&() const { return value_; }  // NOLINT
    bool operator==(std::string_view s) const { return value_ == s; }

  private:
    std::string value_;
};

using Flag = FixedText<1>;

struct ProjectSettings {
    // Not stored in the project file.
    bool BatchBuild = false;
    bool Saved = true;
    std::string ProjectFileName;

    // Stored, in file order.
    std::string StartFile;
    std::string OutputFile;
    Flag OutputType;
    std::string BrandMarkFile;
    std::string FileTypes;
    FixedText<2> OutputLanguage;
    Flag LanguageMenu;
    Flag WindowMode;
    Flag WindowBorder;
    Flag CloseButton;
    FixedText<4> WindowWidth;
    FixedText<4> WindowHeight;
    Flag FixedBorder;
    Flag MenuBar;
    Flag NavBar;
    Flag StatusBar;
    Flag NoCopy;
    Flag NoPrint;
    Flag NoSearch;
    Flag FullTextSearch;
    FixedText<20> SearchTargetFrame;
    Flag NoExternalLinks;
    Flag NoKeyCombinations;
    Flag NoSaveImage;
    Flag NoPrintScreen;
    Flag StartPasswordOn;
    FixedText<20> StartPassword;
    Flag EndPasswordOn;
    FixedText<20> EndPassword;
    Flag ReservedFlag;
    FixedText<8> ReservedText;
    Flag OpenWithoutAsking;

    // Carried only by the output container.
    FixedText<10> TableOffset;
    FixedText<10> TotalSize;
    FixedText<4> BuildTag;
    FixedText<2> StartEntry;
};

// The default brand mark, relative to the program folder.
inline constexpr const char* kDefaultBrandMark = "Branding\\qmark.gif";
// The extra file types of a new project.
inline constexpr const char* kDefaultFileTypes = "1WAV/1MID/0TXT/0ZIP/0MP3/0RTF/0EXE";

// Puts the values of a new project in place. programFolder ends with a separator;
// uiLanguage is 0 for English, 1 for German. BuildTag keeps its value.
void ResetToNewProject(ProjectSettings& s, const std::string& programFolder, int uiLanguage);

// A project can be built when it has a start file and an output file, and a brand mark
// unless the navigation bar is hidden.
bool IsProjectComplete(const ProjectSettings& s);

// One stored field of the project file: its name, its width in the fixed-width part (0 for
// the variable texts), the first file version that has it, and access to its value.
struct FieldInfo {
    const char* name;
    size_t width;
    int sinceVersion;
    std::string (*get)(const ProjectSettings&);
    void (*set)(ProjectSettings&, std::string_view);
};

// The 32 stored fields in file order; the reserved pair is named ReservedFlag, ReservedText.
const std::vector<FieldInfo>& StoredFields();
// The field of that name (compared without case), or nullptr.
const FieldInfo* FindField(std::string_view name);

}  // namespace quobel
