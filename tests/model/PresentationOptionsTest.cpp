// The presentation switches: which stored value turns each on, what other values mean, and
// the output type.
#include <gtest/gtest.h>

#include "model/PresentationOptions.h"
#include "model/ProjectSettings.h"

namespace quobel {
namespace {

struct SwitchCase {
    Switch which;
    const char* field;
    const char* onValue;  // as the project file stores "on"
};

// Written from what each stored field means: MenuBar "0" shows the menu bar, NoCopy "1"
// forbids copying, and so on.
const SwitchCase kSwitches[] = {
    {Switch::LanguageMenu, "LanguageMenu", "1"},
    {Switch::WindowBorder, "WindowBorder", "0"},
    {Switch::ExtraCloseButton, "CloseButton", "0"},
    {Switch::FixedBorder, "FixedBorder", "0"},
    {Switch::MenuBar, "MenuBar", "0"},
    {Switch::NavBar, "NavBar", "0"},
    {Switch::StatusBar, "StatusBar", "0"},
    {Switch::NoCopy, "NoCopy", "1"},
    {Switch::NoPrint, "NoPrint", "1"},
    {Switch::NoSearch, "NoSearch", "1"},
    {Switch::FullTextSearch, "FullTextSearch", "0"},
    {Switch::NoExternalLinks, "NoExternalLinks", "1"},
    {Switch::NoKeyCombinations, "NoKeyCombinations", "1"},
    {Switch::NoSaveImage, "NoSaveImage", "1"},
    {Switch::NoPrintScreen, "NoPrintScreen", "1"},
    {Switch::StartPassword, "StartPasswordOn", "1"},
    {Switch::EndPassword, "EndPasswordOn", "1"},
    {Switch::OpenWithoutAsking, "OpenWithoutAsking", "1"},
};

TEST(PresentationSwitchesTest, EachSwitchReadsAndWritesItsOwnField) {
    for (const SwitchCase& c : kSwitches) {
        const std::string off = std::string(c.onValue) == "1" ? "0" : "1";
        const SwitchRule* rule = RuleOfField(c.field);
        ASSERT_NE(rule, nullptr) << c.field;
        EXPECT_EQ(rule->which, c.which) << c.field;
        EXPECT_TRUE(IsOn(*rule, c.onValue)) << c.field;
        EXPECT_FALSE(IsOn(*rule, off)) << c.field;

        // Written through the switch, read back through the stored field.
        const FieldInfo* field = FindField(c.field);
        ASSERT_NE(field, nullptr) << c.field;
        ProjectSettings s;
        SetOn(s, c.which, true);
        EXPECT_EQ(field->get(s), c.onValue) << c.field;
        EXPECT_TRUE(IsOn(s, c.which)) << c.field;
        SetOn(s, c.which, false);
        EXPECT_EQ(field->get(s), off) << c.field;
        EXPECT_FALSE(IsOn(s, c.which)) << c.field;
    }
}

// A value other than "0" and "1" (a blank from a short field, a stray character from another
// program) means what a new project has.
TEST(PresentationSwitchesTest, OtherValuesMeanANewProjectsValue) {
    ProjectSettings fresh;
    ResetToNewProject(fresh, "C:\\PROGRAM\\", 0);
    for (const SwitchCase& c : kSwitches) {
        const SwitchRule& rule = RuleOf(c.which);
        for (const char* odd : {" ", "", "2", "x"})
            EXPECT_EQ(IsOn(rule, odd), IsOn(fresh, c.which)) << c.field << " = '" << odd << "'";
        EXPECT_TRUE(IsOn(rule, std::string(" ") + c.onValue)) << c.field;  // blanks around
    }
}

TEST(OutputKindTest, StoredTypes) {
    const struct {
        const char* stored;
        OutputKind kind;
    } cases[] = {
        {"0", OutputKind::Exe},       {"1", OutputKind::Container}, {"2", OutputKind::WebBook},
        {" ", OutputKind::Container}, {"", OutputKind::Container},  {"7", OutputKind::Container},
        {" 0", OutputKind::Exe},
    };
    for (const auto& c : cases) EXPECT_EQ(OutputKindOf(c.stored), c.kind) << c.stored;
    for (OutputKind k : {OutputKind::Exe, OutputKind::Container, OutputKind::WebBook})
        EXPECT_EQ(OutputKindOf(StoredOutputType(k)), k);
}

}  // namespace
}  // namespace quobel
