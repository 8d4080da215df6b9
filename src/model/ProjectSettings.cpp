/*
 * Sets up a new project's values, tells whether a project can be built, and lists the stored
 * fields in file order with their widths, first versions and accessors. The project file is
 * composed and parsed by walking StoredFields, so the list's order, widths and versions define the
 * file layout.
 */
#include "model/ProjectSettings.h"

#include "model/PresentationOptions.h"
#include "platform/Strings.h"

namespace quobel {

void ResetToNewProject(ProjectSettings& s, const std::string& programFolder, int uiLanguage) {
    std::string tag = s.BuildTag;
    // Every field not set below, such as StartFile, OutputFile, SearchTargetFrame and the
    // passwords, stays empty.
    s = ProjectSettings{};
    s.BuildTag = tag;
    s.BatchBuild = false;
    s.Saved = true;
    s.OutputType = "0";
    s.BrandMarkFile = programFolder + kDefaultBrandMark;
    s.FileTypes = kDefaultFileTypes;
    // Any uiLanguage other than 1 gives "00".
    s.OutputLanguage = uiLanguage == 1 ? "01" : "00";
    s.LanguageMenu = "0";
    s.WindowMode = "2";
    s.WindowBorder = "0";
    s.CloseButton = "1";
    s.WindowWidth = "750";
    s.WindowHeight = "540";
    s.FixedBorder = "1";
    // Read through the presentation rules, these defaults show the menu, navigation and status
    // bars, since those fields are stored inverted, and leave the language menu off.
    s.MenuBar = "0";
    s.NavBar = "0";
    s.StatusBar = "0";
    s.NoCopy = "0";
    s.NoPrint = "0";
    s.NoSearch = "0";
    s.FullTextSearch = "1";
    s.NoExternalLinks = "0";
    s.NoKeyCombinations = "0";
    s.NoSaveImage = "1";
    s.NoPrintScreen = "0";
    s.StartPasswordOn = "0";
    s.EndPasswordOn = "0";
    s.ReservedFlag = "0";
    s.ReservedText = "00000000";
    s.OpenWithoutAsking = "0";
    s.StartEntry = "2";
}

bool IsProjectComplete(const ProjectSettings& s) {
    // Names of blanks only count as missing; a shown navigation bar (stored "0", or any value
    // other than "0" and "1") needs a brand mark.
    return !Trim(s.StartFile).empty() && !Trim(s.OutputFile).empty() &&
           (!IsOn(s, Switch::NavBar) || !Trim(s.BrandMarkFile).empty());
}

// #name makes the stored name the member's own name; set goes through FixedText's assignment, so a
// longer value is cut to the member's capacity.
#define QUOBEL_FIELD(name, width, since)                                                   \
    FieldInfo {                                                                            \
#name, width, since,                                                               \
            [](const ProjectSettings& s)                                                   \
                 -> std::string { return s.name; }, [](ProjectSettings & s,                \
                                                       std::string_view                    \
                                                           v) { s.name = std::string(v); } \
    }

const std::vector<FieldInfo>& StoredFields() {
    // Each width equals the capacity of its FixedText member, so composed fields never need
    // cutting; the fixed widths add up to 99 characters. The list is built once, on the first
    // call.
    static const std::vector<FieldInfo> fields = {
        QUOBEL_FIELD(StartFile, 0, 0),
        QUOBEL_FIELD(OutputFile, 0, 0),
        QUOBEL_FIELD(OutputType, 1, 0),
        QUOBEL_FIELD(BrandMarkFile, 0, 0),
        QUOBEL_FIELD(FileTypes, 0, 3),
        QUOBEL_FIELD(OutputLanguage, 2, 0),
        QUOBEL_FIELD(LanguageMenu, 1, 5),
        QUOBEL_FIELD(WindowMode, 1, 0),
        QUOBEL_FIELD(WindowBorder, 1, 0),
        QUOBEL_FIELD(CloseButton, 1, 0),
        QUOBEL_FIELD(WindowWidth, 4, 0),
        QUOBEL_FIELD(WindowHeight, 4, 0),
        QUOBEL_FIELD(FixedBorder, 1, 0),
        QUOBEL_FIELD(MenuBar, 1, 0),
        QUOBEL_FIELD(NavBar, 1, 0),
        QUOBEL_FIELD(StatusBar, 1, 0),
        QUOBEL_FIELD(NoCopy, 1, 0),
        QUOBEL_FIELD(NoPrint, 1, 0),
        QUOBEL_FIELD(NoSearch, 1, 0),
        QUOBEL_FIELD(FullTextSearch, 1, 2),
        QUOBEL_FIELD(SearchTargetFrame, 20, 2),
        QUOBEL_FIELD(NoExternalLinks, 1, 0),
        QUOBEL_FIELD(NoKeyCombinations, 1, 0),
        QUOBEL_FIELD(NoSaveImage, 1, 0),
        QUOBEL_FIELD(NoPrintScreen, 1, 4),
        QUOBEL_FIELD(StartPasswordOn, 1, 0),
        QUOBEL_FIELD(StartPassword, 20, 0),
        QUOBEL_FIELD(EndPasswordOn, 1, 0),
        QUOBEL_FIELD(EndPassword, 20, 0),
        QUOBEL_FIELD(ReservedFlag, 1, 0),
        QUOBEL_FIELD(ReservedText, 8, 0),
        QUOBEL_FIELD(OpenWithoutAsking, 1, 4),
    };
    return fields;
}

#undef QUOBEL_FIELD

const FieldInfo* FindField(std::string_view name) {
    for (const FieldInfo& f : StoredFields())
        if (EqualsNoCase(f.name, name)) return &f;
    return nullptr;
}

}  // namespace quobel
