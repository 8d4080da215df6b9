// Clock and random numbers as a service, so that tests can fix the build tag.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

namespace quobel {

class Random {
  public:
    virtual ~Random() = default;
    // A number from 0 to bound - 1, uniformly.
    virtual uint32_t Below(uint32_t bound) = 0;
};

// Seeded from the clock, as each build draws its tag anew.
class SystemRandom : public Random {
  public:
    SystemRandom();
    uint32_t Below(uint32_t bound) override;

  private:
    std::mt19937 engine_;
};

// SOURCE_DATE_EPOCH from the environment (seconds since 1970, digits only), if it is set.
std::optional<int64_t> SourceDateEpoch();

// The same numbers for the same seed, for builds that must be reproducible.
class SeededRandom : public Random {
  public:
    explicit SeededRandom(uint64_t seed) : engine_(seed) {}
    uint32_t Below(uint32_t bound) override {
        return std::uniform_int_distribution<uint32_t>(0, bound - 1)(engine_);
    }

  private:
    std::mt19937_64 engine_;
};

}  // namespace quobel
