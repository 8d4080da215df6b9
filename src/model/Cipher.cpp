#include "model/Cipher.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>

namespace quobel {

namespace {
constexpr uint32_t kMultiplier = 46918;
constexpr uint32_t kIncrement = 83181;

inline uint16_t NextKey(uint16_t key, uint8_t c) {
    return static_cast<uint16_t>((static_cast<uint32_t>(key + c) * kMultiplier + kIncrement) &
                                 0xFFFF);
}
}  // namespace

std::string ScrambleText(std::string_view plain) {
    std::string out(plain.size(), '\0');
    uint16_t key = kCipherKey;
    for (size_t i = 0; i < plain.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(plain[i]) ^ static_cast<uint8_t>(key >> 8);
        out[i] = static_cast<char>(c);
        key = NextKey(key, c);
    }
    return out;
}

std::string UnscrambleText(std::string_view scrambled) {
    std::string out(scrambled.size(), '\0');
    uint16_t key = kCipherKey;
    for (size_t i = 0; i < scrambled.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(scrambled[i]);
        out[i] = static_cast<char>(c ^ static_cast<uint8_t>(key >> 8));
        key = NextKey(key, c);
    }
    return out;
}

std::string ChecksumText(std::string_view data) {
    uLong a = adler32(0L, Z_NULL, 0);
    const auto* p = reinterpret_cast<const Bytef*>(data.data());
    size_t left = data.size();
    while (left > 0) {
        uInt n = static_cast<uInt>(left > (1u << 30) ? (1u << 30) : left);
        a = adler32(a, p, n);
        p += n;
        left -= n;
    }
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08lX", static_cast<unsigned long>(a & 0xFFFFFFFFul));
    return buf;
}

std::string PadLeft(std::string_view text, size_t width) {
    if (text.size() >= width) return std::string(text);
    return std::string(width - text.size(), ' ') + std::string(text);
}

std::string ZeroPad(unsigned long long n, size_t width) {
    std::string s = std::to_string(n);
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}

}  // namespace quobel
