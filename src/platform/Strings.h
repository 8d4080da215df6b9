// Byte-text helpers shared by every layer: case changes that touch only A-Z/a-z,
// the blank trimming the stored formats expect, and small splitting utilities.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quobel {

// Upper-cases the letters a-z only; every other byte stays as it is.
std::string UpperAscii(std::string_view s);
// Lower-cases the letters A-Z only.
std::string LowerAscii(std::string_view s);
// Removes leading and trailing characters up to and including the space (codes 0-32).
std::string Trim(std::string_view s);
// True when both texts are equal after upper-casing a-z.
bool EqualsNoCase(std::string_view a, std::string_view b);
// Position of needle in hay ignoring the case of a-z, or npos.
size_t FindNoCase(std::string_view hay, std::string_view needle, size_t from = 0);
// Splits at every occurrence of sep; empty pieces are kept.
std::vector<std::string> Split(std::string_view s, char sep);
// Replaces the first "%s" by each argument in turn.
std::string FormatText(std::string_view pattern, const std::vector<std::string>& args);
// True when s holds at least one character and only 0-9.
bool AllDigits(std::string_view s);

}  // namespace quobel
