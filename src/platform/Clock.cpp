#include "platform/Clock.h"

#include <chrono>

namespace quobel {

SystemRandom::SystemRandom()
    : engine_(static_cast<uint32_t>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

uint32_t SystemRandom::Below(uint32_t bound) {
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(engine_);
}

}  // namespace quobel
