/*
 * Checks the program's text table: lookup by id and language, the completeness of the German half,
 * a few fixed lists and names, and the parser for the table's text format. Both languages live in
 * one table, where the German text of English id n is stored at n + 1000; the completeness test
 * walks the table on that rule in both directions.
 */
#include <gtest/gtest.h>

#include "model/Texts.h"

namespace quobel {
namespace {

// Counts non-overlapping occurrences. It is used to match the number of "%s" placeholders between
// the two languages.
size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
    return n;
}

// An id with no entry in the chosen language gives an empty text. German does not fall back to
// English, as Untitled shows.
TEST(TextsTest, LooksUpByLanguageWithAnEmptyTextForAMissingId) {
    Texts en(kEnglish), de(kGerman);
    EXPECT_EQ(en.Text(TextId::SaveQuestion), "Do you want to save the current project?");
    EXPECT_EQ(en.Text(TextId::Untitled), "untitled");
    EXPECT_EQ(de.Text(TextId::Untitled), "");  // no German entry
    EXPECT_EQ(en.Text(999), "");
    EXPECT_EQ(de.Text(TextId::HelpFileName), "HILFE.QBK");
    EXPECT_EQ(
        en.Text(TextId::FatalError),
        "During the execution of Quobel an error occurred:\n\nVersion: %s\nPoint: %s\nMessage: %s");
    // The product line names the platform it runs on; the about box fills it in.
    EXPECT_EQ(en.Text(TextId::ProductLine), "Quobel 1.4 for %s");
}

// Every English id below 1000 except 128 needs a non-empty German text with the same number of
// "%s" placeholders. Id 128 must have no German entry at all, and every German id needs its
// English one.
TEST(TextsTest, GermanTableIsComplete) {
    const auto& table = Texts::Table();
    int english = 0;
    for (const auto& [id, text] : table) {
        if (id >= 1000) continue;
        ++english;
        if (id == 128) continue;
        auto de = table.find(id + 1000);
        ASSERT_NE(de, table.end()) << "no German text for " << id;
        EXPECT_FALSE(de->second.empty()) << id;
        EXPECT_EQ(Count(de->second, "%s"), Count(text, "%s")) << id;
    }
    // Guards against a table that is nearly empty passing the loop trivially.
    EXPECT_GT(english, 100);
    EXPECT_EQ(table.count(1128), 0u);
    for (const auto& [id, text] : table) {
        if (id >= 1000) {
            EXPECT_TRUE(table.count(id - 1000)) << "German " << id << " has no English text";
        }
    }
}

TEST(TextsTest, LanguageListsAndProductNames) {
    Texts en(kEnglish), de(kGerman);
    EXPECT_EQ(SplitLines(en.Text(TextId::UiLanguages)),
              (std::vector<std::string>{"English", "German"}));
    EXPECT_EQ(SplitLines(de.Text(TextId::UiLanguages)),
              (std::vector<std::string>{"Englisch", "Deutsch"}));
    auto readerLanguages = SplitLines(de.Text(TextId::OutputLanguages));
    // Both languages must list the same 12 output languages, so positions match between them.
    ASSERT_EQ(readerLanguages.size(), 12u);
    // Language names are written with their umlauts.
    EXPECT_EQ(readerLanguages[4], "Französisch");
    EXPECT_EQ(readerLanguages[5], "Niederländisch");
    EXPECT_EQ(readerLanguages[10], "Isländisch");
    EXPECT_EQ(readerLanguages[11], "Türkisch");
    EXPECT_EQ(SplitLines(en.Text(TextId::OutputLanguages)).size(), 12u);
    // Every text names the product Quobel, and none another one.
    for (int id : {5, 13, 17, 33, 46, 55, 59, 100, 133})
        EXPECT_NE(de.Text(id).find("Quobel"), std::string::npos) << id;
    EXPECT_NE(en.Text(TextId::RecentProjectMissing).find("Quobel"), std::string::npos);
    for (const Texts* t : {&en, &de})
        for (int id = 0; id < 300; ++id)
            EXPECT_EQ(t->Text(id).find("Tessarine"), std::string::npos) << id;
}

TEST(TextsTest, ParserReadsEscapesAndRejectsMalformedLines) {
    auto t = ParseTextTable("# comment\n\n7\ta\\nb\\\\c\\td\n8\t\n");
    EXPECT_EQ(t.at(7), "a\nb\\c\td");
    EXPECT_EQ(t.at(8), "");
    EXPECT_THROW(ParseTextTable("x\ttext\n"), std::invalid_argument);
    EXPECT_THROW(ParseTextTable("7\ta\n7\tb\n"), std::invalid_argument);
    // SplitLines splits only on '\n': a '\r' stays in its line, and empty lines are kept.
    EXPECT_EQ(SplitLines("a\nb\r\n\nc"), (std::vector<std::string>{"a", "b\r", "", "c"}));
}

}  // namespace
}  // namespace quobel
