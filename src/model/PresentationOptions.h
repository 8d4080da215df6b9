// The presentation options' switches and the output type, each defined once: which stored
// field holds a switch, which stored value turns it on (some fields are stored inverted:
// MenuBar "0" shows the menu bar), and what any other value means (a new project's value).
// The editors, the reader and the build read and write them only through here.
#pragma once

#include <array>
#include <string_view>

#include "model/ProjectSettings.h"

namespace quobel {

enum class Switch {
    LanguageMenu,       // the reader offers its language menu
    WindowBorder,       // the reader's window has a border
    ExtraCloseButton,   // an extra close button
    FixedBorder,        // the window cannot be resized
    MenuBar,            // shown
    NavBar,             // shown
    StatusBar,          // shown
    NoCopy,             // copying forbidden
    NoPrint,            // printing forbidden
    NoSearch,           // searching forbidden
    FullTextSearch,     // full-text search offered
    NoExternalLinks,    // links out of the book not followed
    NoKeyCombinations,  // key combinations blocked
    NoSaveImage,        // saving images forbidden
    NoPrintScreen,      // the print-screen key blocked
    StartPassword,      // a password is asked at the start
    EndPassword,        // a password is asked at the end
    OpenWithoutAsking,  // extra files open without a question
};

struct SwitchRule {
    Switch which;
    const char* field;            // the stored field's name
    Flag ProjectSettings::*flag;  // and the field itself
    char onValue;                 // the stored value that turns the switch on
    bool onByDefault;             // what a value other than "0" and "1" means
};

// Every switch, in the order of Switch.
const std::array<SwitchRule, 18>& SwitchRules();
const SwitchRule& RuleOf(Switch which);
// The rule of the stored field of that name (as stored, case kept), or nullptr.
const SwitchRule* RuleOfField(std::string_view field);

// Whether a stored value (blanks around it ignored) turns the switch on.
bool IsOn(const SwitchRule& rule, std::string_view stored);
bool IsOn(const ProjectSettings& s, Switch which);
void SetOn(ProjectSettings& s, Switch which, bool on);

// The output type: "0" a stand-alone program, "2" a web book, anything else a container
// (so that programs that know only the first two read a web book's project as a container).
enum class OutputKind { Exe, Container, WebBook };
OutputKind OutputKindOf(std::string_view stored);
const char* StoredOutputType(OutputKind kind);

}  // namespace quobel
