// The 16-bit stream cipher, the Adler-32 checksum text and the left padding that the
// project file and the output container share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quobel {

inline constexpr unsigned kCipherKey = 7129;

std::string ScrambleText(std::string_view plain);
std::string UnscrambleText(std::string_view scrambled);
// Adler-32 as eight upper-case hexadecimal digits ("00000001" for no bytes).
std::string ChecksumText(std::string_view data);
// Adler-32 continued over data (start with 1), and its text, for data read in pieces.
uint32_t Adler32(uint32_t adler, std::string_view data);
std::string ChecksumHex(uint32_t adler);
// text preceded by blanks up to width; a longer text is returned unchanged.
std::string PadLeft(std::string_view text, size_t width);
// n in decimal, padded with "0" to width digits.
std::string ZeroPad(unsigned long long n, size_t width);

}  // namespace quobel
