// Clock and random numbers as a service, so that tests can fix the build tag.
#pragma once

#include <cstdint>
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

}  // namespace quobel
