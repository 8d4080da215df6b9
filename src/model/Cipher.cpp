/*
 * Scrambles and unscrambles text with a 16-bit key that each scrambled byte feeds forward,
 * computes the Adler-32 checksum and its eight-digit text, and pads numbers and texts for
 * fixed-width headers. Scrambling and unscrambling both start from kCipherKey and advance the key
 * with the scrambled byte, so the two key sequences stay in step and
 * UnscrambleText(ScrambleText(x)) gives back x.
 */
#include "model/Cipher.h"

#include <cstdint>
#include <cstdio>

namespace quobel {

namespace {
constexpr uint32_t kMultiplier = 46918;
constexpr uint32_t kIncrement = 83181;

// key + c is at most 65790, so the product plus the increment stays below 2^32, and the mask keeps
// only the low 16 bits as the next key.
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

uint32_t Adler32(uint32_t adler, std::string_view data) {
    // 5552 bytes is the most that can be summed before the sums must be reduced (RFC 1950).
    constexpr uint32_t kBase = 65521;
    constexpr size_t kBlock = 5552;
    // a is the low half and b the high half of the running value; both are below 65521 after every
    // block, so a returned value can be passed back in to continue over the next piece.
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    size_t left = data.size();
    while (left > 0) {
        size_t n = left < kBlock ? left : kBlock;
        left -= n;
        for (; n >= 8; n -= 8, p += 8) {
            a += p[0], b += a;
            a += p[1], b += a;
            a += p[2], b += a;
            a += p[3], b += a;
            a += p[4], b += a;
            a += p[5], b += a;
            a += p[6], b += a;
            a += p[7], b += a;
        }
        for (; n > 0; --n) a += *p++, b += a;
        a %= kBase;
        b %= kBase;
    }
    // Example: for the single byte "a" (97), a = 1 + 97 = 98 and b = 0 + 98 = 98, giving
    // 0x00620062.
    return (b << 16) | a;
}

std::string ChecksumHex(uint32_t adler) {
    // Eight digits and the terminating zero.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08lX", static_cast<unsigned long>(adler));
    return buf;
}

std::string ChecksumText(std::string_view data) {
    return ChecksumHex(Adler32(1, data));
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
