/*
 * Seeds the system engine from the high-resolution clock and reads SOURCE_DATE_EPOCH from the
 * environment.
 */
#include "platform/Clock.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace quobel {

SystemRandom::SystemRandom()
    : engine_(static_cast<uint32_t>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

uint32_t SystemRandom::Below(uint32_t bound) {
    // A bound of 0 makes bound - 1 wrap to the largest value.
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(engine_);
}

std::optional<int64_t> SourceDateEpoch() {
    const char* value = std::getenv("SOURCE_DATE_EPOCH");
    if (!value || !*value) return std::nullopt;
    std::string text(value);
    // Allowing at most 15 digits keeps the value far inside int64_t, so stoll cannot throw.
    if (text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

}  // namespace quobel
