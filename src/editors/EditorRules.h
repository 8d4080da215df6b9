// What the project editors decide without any widget: the checks before the settings are
// taken over (in their order, with the tab and wizard page they belong to), the enable rules
// between controls, the output-type extension rule, the browse filters and the brand-mark page.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "model/PresentationOptions.h"
#include "model/TextIds.h"

namespace quobel {

class FileSystem;
class Texts;

// The tabs of the options dialog, in their order.
enum class OptionsTab { StartOutput = 0, Window = 1, Restrictions = 2, FileTypes = 3 };

// What the checks look at, taken from the controls.
struct EditorInput {
    std::string startFile;
    std::string outputFile;
    bool brandMarkEnabled = true;  // the navigation bar is shown
    std::string brandMarkFile;
    bool passwordOn = false;
    std::string password;
};

struct EditorCheck {
    int wizardPage;
    OptionsTab tab;
    TextId textId;
};

// Every check in the order the options dialog runs them; the wizard runs those of its page.
const std::vector<EditorCheck>& EditorChecks();
// The first check that fails, or nothing.
std::optional<EditorCheck> FirstFailedCheck(const EditorInput& in, FileSystem& fs);
// The first check of one wizard page that fails, or nothing (pages without checks pass).
std::optional<EditorCheck> FailedPageCheck(int page, const EditorInput& in, FileSystem& fs);

// The first check of the output path that fails (it is empty or its folder does not exist).
std::optional<EditorCheck> FailedOutputCheck(const EditorInput& in, FileSystem& fs);

// Which window controls may be used for the chosen window mode.
struct WindowEnables {
    bool border;       // cbFensterRahmen
    bool closeButton;  // cbFensterBeenden
    bool size;         // width, height and the fixed border
};
WindowEnables WindowControlEnables(bool maximized, bool withBorder, bool specialSize);

// path (trimmed) without the extension of its file name.
std::string WithoutExtension(const std::string& path);
// The output path with the extension that the output kind asks for (.exe, .qbk or .html);
// an empty path stays empty.
std::string WithOutputExtension(const std::string& path, OutputKind kind);

// Whether a chosen file has one of the accepted extensions (compared without case).
bool IsStartPageName(const std::string& path);
bool IsBrandMarkImageName(const std::string& path);

std::string StartFileFilter(const Texts& texts);
std::string OutputFileFilter(const Texts& texts, OutputKind kind);
std::string BrandMarkFilter(const Texts& texts);

// The one-line page that shows the brand mark at 40 x 25 pixels.
std::string BrandMarkPage(const std::string& imageSource);

// A stored decimal text (leading blanks allowed) as the number's text; other texts trimmed.
std::string DecimalForDisplay(const std::string& stored);

// The help anchors of the options dialog's tabs and of the wizard's pages (1 to 10).
inline constexpr int kOptionsHelpTopic = 20;
inline constexpr int kWizardHelpTopic = 22;
std::string OptionsHelpAnchor(OptionsTab tab);
std::string WizardHelpAnchor(int page);

}  // namespace quobel
