/*
 * Checks the file-backed settings store. Opening a missing key without create gives null, and a
 * created key's values survive into a second store on the same folder, where key paths match
 * without case. An empty value name holds a value of its own, and a delete through one store's
 * handle is seen through the other's. Roots are kept apart.
 */
#include <gtest/gtest.h>

#include "platform/SettingsStore.h"
#include "support/TempDir.h"

namespace quobel {
namespace {

TEST(SettingsStoreTest, KeysAreOpenedCreatedReadWrittenAndDeleted) {
    test::TempDir dir;
    FileSettingsStore store(dir.path() + "/cfg");
    EXPECT_EQ(store.OpenKey(SettingsRoot::CurrentUser, "Software\\Orvanto\\Quobel", false),
              nullptr);
    auto key = store.OpenKey(SettingsRoot::CurrentUser, "Software\\Orvanto\\Quobel", true);
    ASSERT_NE(key, nullptr);
    key->WriteString("1", "c:\\web\\a \"b\"\\x.qbp");
    key->WriteString("", "default value");

    FileSettingsStore again(dir.path() + "/cfg");
    auto k2 = again.OpenKey(SettingsRoot::CurrentUser, "software\\orvanto\\QUOBEL", false);
    ASSERT_NE(k2, nullptr);  // key names compare without case
    EXPECT_EQ(k2->ReadString("1"), "c:\\web\\a \"b\"\\x.qbp");
    EXPECT_EQ(k2->ReadString(""), "default value");
    EXPECT_EQ(k2->ReadString("2"), std::nullopt);
    k2->DeleteValue("1");
    EXPECT_EQ(key->ReadString("1"), std::nullopt);
    // Roots are kept apart.
    EXPECT_EQ(again.OpenKey(SettingsRoot::LocalMachine, "Software\\Orvanto\\Quobel", false),
              nullptr);
}

}  // namespace
}  // namespace quobel
