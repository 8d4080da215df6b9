/*
 * Byte-wise text helpers in which only the ASCII letters have a case, so bytes above 127 (of UTF-8
 * or Windows-1252 text) always pass through unchanged. Each function takes a string_view and
 * returns a new string, a position or a flag, and none keeps state between calls. EqualsNoCase and
 * FindNoCase share the file-local UpChar, so they agree on what counts as the same letter, and
 * FindNoCase compares each window of the haystack through EqualsNoCase.
 */
#include "platform/Strings.h"

namespace quobel {

std::string UpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string LowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string Trim(std::string_view s) {
    // Every byte with code 0-32 counts as blank, tabs and line ends included; the cast to unsigned
    // char keeps bytes 128-255 from reading as negative and being trimmed. An all-blank text gives
    // an empty string.
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

static char UpChar(char c) {
    // 32 is the distance between 'a' and 'A' in ASCII; only a-z is moved.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpChar(a[i]) != UpChar(b[i])) return false;
    return true;
}

size_t FindNoCase(std::string_view hay, std::string_view needle, size_t from) {
    // An empty needle matches at from itself while from is within hay, its end included: with hay
    // "ab", from 2 gives 2 and from 3 gives npos.
    if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
    if (needle.size() > hay.size()) return std::string_view::npos;
    // A from past the last possible start skips the loop and gives npos.
    for (size_t i = from; i + needle.size() <= hay.size(); ++i)
        if (EqualsNoCase(hay.substr(i, needle.size()), needle)) return i;
    return std::string_view::npos;
}

std::vector<std::string> Split(std::string_view s, char sep) {
    // Split("a,,b", ',') gives "a", "", "b"; an empty text gives one empty piece, and a trailing
    // separator gives a trailing empty piece.
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t p = s.find(sep, start);
        if (p == std::string_view::npos) {
            out.emplace_back(s.substr(start));
            return out;
        }
        out.emplace_back(s.substr(start, p - start));
        start = p + 1;
    }
}

std::string FormatText(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0, i = 0;
    while (i < pattern.size()) {
        // A "%s" with no argument left is copied as it stands, and extra arguments are ignored:
        // "%s-%s" with the single argument "x" gives "x-%s".
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' &&
            next < args.size()) {
            out += args[next++];
            i += 2;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace quobel
