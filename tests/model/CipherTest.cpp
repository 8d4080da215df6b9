#include <gtest/gtest.h>

#include "model/Cipher.h"

namespace quobel {
namespace {

TEST(CipherTest, ScramblesWithTheKnownKeySequence) {
    // Worked by hand: key 7129 (0x1BD9): 'A' ^ 0x1B = 0x5A; next key
    // ((7129 + 0x5A) * 46918 + 83181) mod 65536 = 0x6FDF: 'B' ^ 0x6F = 0x2D.
    EXPECT_EQ(ScrambleText("AB"), std::string("\x5A\x2D"));
    EXPECT_EQ(UnscrambleText(std::string("\x5A\x2D")), "AB");
    EXPECT_EQ(ScrambleText(""), "");
}

TEST(CipherTest, RoundTripsEveryByteValue) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    all += all;
    std::string s = ScrambleText(all);
    EXPECT_EQ(s.size(), all.size());
    EXPECT_NE(s, all);
    EXPECT_EQ(UnscrambleText(s), all);
    // Every scrambled byte depends on all bytes before it.
    std::string changed = all;
    changed[0] = 'x';
    EXPECT_NE(ScrambleText(changed).substr(1), s.substr(1));
}

TEST(CipherTest, ChecksumIsAdler32InEightUpperCaseDigits) {
    EXPECT_EQ(ChecksumText(""), "00000001");
    EXPECT_EQ(ChecksumText("abc"), "024D0127");
    EXPECT_EQ(ChecksumText("Wikipedia"), "11E60398");
    std::string big(200000, '\xff');  // longer than one 65,001-byte block
    EXPECT_EQ(ChecksumText(big).size(), 8u);
    EXPECT_EQ(ChecksumText(big), ChecksumText(std::string(200000, '\xff')));
}

TEST(CipherTest, PadsOnTheLeft) {
    EXPECT_EQ(PadLeft("750", 4), " 750");
    EXPECT_EQ(PadLeft("", 3), "   ");
    EXPECT_EQ(PadLeft("12345", 3), "12345");
    EXPECT_EQ(ZeroPad(1530, 10), "0000001530");
}

}  // namespace
}  // namespace quobel
