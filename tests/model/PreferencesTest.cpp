/*
 * Checks how the preferences functions keep the interface language, the recent-projects list and
 * the file association in a FileSettingsStore. The fixture gives each test a fresh store in its
 * own temporary folder, plus a helper that opens a key under a chosen root, by default the program
 * key. Tests either write raw values through that helper and compare what the functions return, or
 * call the functions and read the raw values back. The last test points the store at a folder that
 * cannot be created and checks that every call returns and that reads fall back to their empty
 * results.
 */
#include <gtest/gtest.h>

#include "model/Preferences.h"
#include "platform/SettingsStore.h"
#include "support/TempDir.h"

namespace quobel {
namespace {

class PreferencesTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    FileSettingsStore store{dir.path() + "/cfg"};
    // Passes true, where the association test passes false and then treats a null result as a
    // missing key; tests use this helper to write before any function has created the key.
    std::unique_ptr<SettingsKey> Key(SettingsRoot root, const char* key = kProgramKey) {
        return store.OpenKey(root, key, true);
    }
};

TEST_F(PreferencesTest, LanguageIsGermanOnlyForDeutsch) {
    // With no Language value stored, the language reads as 0, the same as English.
    EXPECT_EQ(ReadUiLanguage(store), 0);  // no key at all
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"  deutsch ", 1}, {"DEUTSCH", 1}, {"German", 0}, {"English", 0}, {"", 0}};
    for (const auto& c : cases) {
        Key(SettingsRoot::LocalMachine)->WriteString("Language", c.value);
        EXPECT_EQ(ReadUiLanguage(store), c.expected) << c.value;
    }
    // Writing 1 stores "Deutsch" and 0 stores "English", so the value round-trips through the
    // case-insensitive read above.
    WriteUiLanguage(store, 1);
    EXPECT_EQ(Key(SettingsRoot::LocalMachine)->ReadString("Language"), "Deutsch");
    WriteUiLanguage(store, 0);
    EXPECT_EQ(Key(SettingsRoot::LocalMachine)->ReadString("Language"), "English");
    WriteUiLanguage(store, 2);  // entries beyond the second write nothing
    EXPECT_EQ(Key(SettingsRoot::LocalMachine)->ReadString("Language"), "English");
}

// The list is read from numbered values under the current user's key. Gaps are skipped and blanks
// are trimmed on load, and a save renumbers from "1".
TEST_F(PreferencesTest, RecentListClosesGapsAndIsWrittenBackInOrder) {
    auto key = Key(SettingsRoot::CurrentUser);
    key->WriteString("1", " c:\\a.qbp ");
    key->WriteString("3", "c:\\c.qbp");
    key->WriteString("5", "c:\\e.qbp");
    auto list = LoadRecentProjects(store);
    EXPECT_EQ(list, (std::vector<std::string>{"c:\\a.qbp", "c:\\c.qbp", "c:\\e.qbp"}));
    SaveRecentProjects(store, list);
    // After the save the three entries sit at 1, 2 and 3. The old "5" is gone, so a save also
    // removes numbers past the end of the list.
    EXPECT_EQ(key->ReadString("2"), "c:\\c.qbp");
    EXPECT_EQ(key->ReadString("3"), "c:\\e.qbp");
    EXPECT_EQ(key->ReadString("4"), std::nullopt);
    EXPECT_EQ(key->ReadString("5"), std::nullopt);
}

// Trace: adding "C" to {a,b,c,d,e} drops "e" (the list is full), removes the old "c" and puts "c"
// first, leaving four. The next entry is trimmed and lower-cased and fills the list back to five.
// "new" then drops the last one, "b" stays.
TEST(RecentProjectsTest, AddingDropsTheOldestOfAFullListFirst) {
    std::vector<std::string> list = {"a", "b", "c", "d", "e"};
    AddRecentProject(list, "C");  // re-adding from a full list also drops the oldest
    EXPECT_EQ(list, (std::vector<std::string>{"c", "a", "b", "d"}));
    AddRecentProject(list, "  D:\\Work\\My Site.qbp ");
    EXPECT_EQ(list.front(), "d:\\work\\my site.qbp");
    EXPECT_EQ(list.size(), 5u);
    AddRecentProject(list, "new");
    EXPECT_EQ(list, (std::vector<std::string>{"new", "d:\\work\\my site.qbp", "c", "a", "b"}));
}

// A path with two or more folders keeps its root, its first folder and its file name, with ".."
// for the rest. One folder is left whole.
TEST(RecentProjectsTest, CaptionsKeepTheStartAndTheFileName) {
    EXPECT_EQ(ShortenRecentCaption("c:\\projects\\web\\site\\demo.qbp"),
              "c:\\projects\\..\\demo.qbp");
    EXPECT_EQ(ShortenRecentCaption("c:\\web\\demo.qbp"), "c:\\web\\demo.qbp");
    EXPECT_EQ(ShortenRecentCaption("d:\\work\\my site.qbp"), "d:\\work\\my site.qbp");
    EXPECT_EQ(ShortenRecentCaption("c:\\a\\b\\c.qbp"), "c:\\a\\..\\c.qbp");
    // Host paths, as the menu shows them, by the same rule with "/".
    EXPECT_EQ(ShortenRecentCaption("/home/a/site/demo.qbp"), "/home/../demo.qbp");
    EXPECT_EQ(ShortenRecentCaption("/home/demo.qbp"), "/home/demo.qbp");
}

// The read lambda tells a missing key ("<no key>") apart from a key without a default value ("<no
// value>").
TEST_F(PreferencesTest, FileAssociationWritesItsFourKeys) {
    RegisterFileAssociation(store, "Z:\\opt\\quobel\\quobel", "Quobel-Project");
    auto read = [&](const char* key) {
        auto k = store.OpenKey(SettingsRoot::ClassesRoot, key, false);
        return k ? k->ReadString("").value_or("<no value>") : "<no key>";
    };
    EXPECT_EQ(read(".qbp"), "Quobel");
    EXPECT_EQ(read("Quobel"), "Quobel-Project");
    EXPECT_EQ(read("Quobel\\DefaultIcon"), "Z:\\opt\\quobel\\quobel,0");
    EXPECT_EQ(read("Quobel\\Shell\\Open\\Command"), "Z:\\opt\\quobel\\quobel \"%1\"");
}

TEST(PreferencesFailureTest, StoreFailuresAreIgnored) {
    // A store folder that cannot be created: a regular file stands in its way.
    test::TempDir dir;
    dir.Write("blocker", "x");
    // The store's folder would sit inside the regular file "blocker", so no key can be opened or
    // created.
    FileSettingsStore store(dir.path() + "/blocker/cfg");
    WriteUiLanguage(store, 1);
    SaveRecentProjects(store, {"a"});
    RegisterFileAssociation(store, "p", "t");
    // Reads after the failed writes give the same results as an empty store.
    EXPECT_EQ(ReadUiLanguage(store), 0);
    EXPECT_TRUE(LoadRecentProjects(store).empty());
}

}  // namespace
}  // namespace quobel
