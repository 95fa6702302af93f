// The engine-wide pseudo-random generator: one 32-bit state, a linear
// congruential step per draw, and the draw scaled into the range by the upper
// half of a 64-bit product. A fixed seed gives a fixed sequence everywhere.
#pragma once

#include <cstdint>

namespace zorvik {

class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed = 0) : state_(seed) {}

    void Seed(uint32_t seed) { state_ = seed; }
    uint32_t State() const { return state_; }

    // 0 <= result < range for range > 0; 0 for range 0.
    uint32_t Draw(uint32_t range) {
        state_ = state_ * 134775813u + 1u;
        return static_cast<uint32_t>((static_cast<uint64_t>(state_) * range) >> 32);
    }

private:
    uint32_t state_;
};

// A seed from the high-resolution clock (its low 32 bits).
uint32_t ClockSeed();

}  // namespace zorvik
