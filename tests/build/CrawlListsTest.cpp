// The crawl's lists on their own: first positions, the work list and the end row.
#include <gtest/gtest.h>

#include "build/CrawlLists.h"

namespace quobel {
namespace {

TEST(CrawlListsTest, PositionsWorkListAndEndRow) {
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

    l.AddEndRow();
    EXPECT_EQ(l.Files().back(), "STOP");
    EXPECT_FALSE(l.IsPage(l.Size() - 1));

    l.Clear();
    EXPECT_EQ(l.Size(), 0u);
    EXPECT_EQ(l.Find("C:\\WEB\\P.GIF"), std::nullopt);
    EXPECT_FALSE(l.WorkLeft());
}

}  // namespace
}  // namespace quobel
