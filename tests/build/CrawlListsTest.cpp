// The crawl's lists on their own: first positions, the work list and the file table.
#include <gtest/gtest.h>

#include <stdexcept>

#include "build/CrawlLists.h"

namespace quobel {
namespace {

TEST(CrawlListsTest, PositionsWorkListAndTable) {
    CrawlLists l;
    EXPECT_EQ(l.Add(""), 0u);
    EXPECT_EQ(l.Add("C:\\WEB\\INDEX.HTM", true), 1u);
    EXPECT_EQ(l.Add("C:\\WEB\\P.GIF"), 2u);
    EXPECT_EQ(l.Add("C:\\WEB\\B.HTM", true), 3u);
    EXPECT_EQ(l.Find("C:\\WEB\\P.GIF"), 2u);
    EXPECT_EQ(l.Find("C:\\WEB\\MISSING.GIF"), std::nullopt);
    EXPECT_TRUE(l.IsPage(3));
    EXPECT_FALSE(l.IsPage(2));

    // Pages come off the work list in the order they were found.
    ASSERT_TRUE(l.WorkLeft());
    EXPECT_EQ(l.TakePage(), 1u);
    EXPECT_EQ(l.TakePage(), 3u);
    EXPECT_FALSE(l.WorkLeft());

    // The table needs every entry stored.
    l.Stored(402, "00000001");
    l.Stored(500, "0000000A");
    l.Stored(600, "0000000B");
    EXPECT_THROW(l.FinishTable(700), std::logic_error);
    l.Stored(700, "0000000C");
    EXPECT_THROW(l.Stored(800, "0000000D"), std::logic_error) << "more entries than listed";
    EXPECT_EQ(l.FinishTable(800),
              "402||00000001|500|INDEX.HTM|0000000A|600|P.GIF|0000000B|700|B.HTM|0000000C|800|STOP|"
              "00000000|");
    EXPECT_EQ(l.Files().back(), "STOP");

    l.Clear();
    EXPECT_EQ(l.Size(), 0u);
    EXPECT_EQ(l.Find("C:\\WEB\\P.GIF"), std::nullopt);
    EXPECT_FALSE(l.WorkLeft());
}

}  // namespace
}  // namespace quobel
