/*
 * Keeps one rule per switch in a fixed table and answers every question about switches from it:
 * IsOn turns a stored flag into on or off, SetOn writes the stored digit for a wanted state, and
 * RuleOfField finds a rule by its stored field name. The output type has its own pair of functions
 * that map between the stored digit and OutputKind.
 */
#include "model/PresentationOptions.h"

#include <array>
#include <string>

namespace quobel {

namespace {

// The value without the blanks around it (a short field is padded with blanks).
std::string_view WithoutBlanks(std::string_view v) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v;
}

// RuleOf indexes this table by the Switch value, so the entries must stay in the order of the
// enum. Field names need not match the Switch names: ExtraCloseButton is stored as "CloseButton",
// StartPassword as "StartPasswordOn".
constexpr std::array<SwitchRule, 18> kRules = {{
    {Switch::LanguageMenu, "LanguageMenu", &ProjectSettings::LanguageMenu, '1', false},
    {Switch::WindowBorder, "WindowBorder", &ProjectSettings::WindowBorder, '0', true},
    {Switch::ExtraCloseButton, "CloseButton", &ProjectSettings::CloseButton, '0', false},
    {Switch::FixedBorder, "FixedBorder", &ProjectSettings::FixedBorder, '0', false},
    {Switch::MenuBar, "MenuBar", &ProjectSettings::MenuBar, '0', true},
    {Switch::NavBar, "NavBar", &ProjectSettings::NavBar, '0', true},
    {Switch::StatusBar, "StatusBar", &ProjectSettings::StatusBar, '0', true},
    {Switch::NoCopy, "NoCopy", &ProjectSettings::NoCopy, '1', false},
    {Switch::NoPrint, "NoPrint", &ProjectSettings::NoPrint, '1', false},
    {Switch::NoSearch, "NoSearch", &ProjectSettings::NoSearch, '1', false},
    {Switch::FullTextSearch, "FullTextSearch", &ProjectSettings::FullTextSearch, '0', false},
    {Switch::NoExternalLinks, "NoExternalLinks", &ProjectSettings::NoExternalLinks, '1', false},
    {Switch::NoKeyCombinations, "NoKeyCombinations", &ProjectSettings::NoKeyCombinations, '1',
     false},
    {Switch::NoSaveImage, "NoSaveImage", &ProjectSettings::NoSaveImage, '1', true},
    {Switch::NoPrintScreen, "NoPrintScreen", &ProjectSettings::NoPrintScreen, '1', false},
    {Switch::StartPassword, "StartPasswordOn", &ProjectSettings::StartPasswordOn, '1', false},
    {Switch::EndPassword, "EndPasswordOn", &ProjectSettings::EndPasswordOn, '1', false},
    {Switch::OpenWithoutAsking, "OpenWithoutAsking", &ProjectSettings::OpenWithoutAsking, '1',
     false},
}};

}  // namespace

const SwitchRule& RuleOf(Switch which) {
    return kRules[static_cast<size_t>(which)];
}

const std::array<SwitchRule, 18>& SwitchRules() {
    return kRules;
}

// Compared with case kept, unlike FindField.
const SwitchRule* RuleOfField(std::string_view field) {
    for (const SwitchRule& r : kRules)
        if (field == r.field) return &r;
    return nullptr;
}

bool IsOn(const SwitchRule& rule, std::string_view stored) {
    const std::string_view v = WithoutBlanks(stored);
    // Example: MenuBar has onValue '0' and onByDefault true, so "0" and a blank value turn it on
    // and "1" turns it off.
    if (v == "0" || v == "1") return v[0] == rule.onValue;
    return rule.onByDefault;
}

bool IsOn(const ProjectSettings& s, Switch which) {
    const SwitchRule& rule = RuleOf(which);
    return IsOn(rule, (s.*rule.flag).str());
}

void SetOn(ProjectSettings& s, Switch which, bool on) {
    const SwitchRule& rule = RuleOf(which);
    const char off = rule.onValue == '1' ? '0' : '1';
    // The written value is one character, e.g. SetOn(s, Switch::MenuBar, true) stores "0".
    s.*rule.flag = std::string(1, on ? rule.onValue : off);
}

OutputKind OutputKindOf(std::string_view stored) {
    const std::string_view t = WithoutBlanks(stored);
    if (t == "0") return OutputKind::Exe;
    if (t == "2") return OutputKind::WebBook;
    // Any text other than "0" and "2", including "1", a blank and an empty one, is a container.
    return OutputKind::Container;
}

const char* StoredOutputType(OutputKind kind) {
    switch (kind) {
        case OutputKind::Exe:
            return "0";
        case OutputKind::WebBook:
            return "2";
        case OutputKind::Container:
            break;
    }
    // Container and any value outside the enum both reach here.
    return "1";
}

}  // namespace quobel
