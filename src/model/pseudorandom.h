#pragma once
// The program's own pseudo-random generator: a linear congruential generator
// giving 0..32767 whatever the C library's range, so that values scaled from
// it behave alike on every system.

#include <cstdint>

namespace morvane {

class CPseudoRandom {
public:
    static constexpr int32_t kMax = 32767;

    explicit CPseudoRandom(uint32_t seed = 1) : state_(seed) {}

    void Seed(uint32_t seed) { state_ = seed; }
    // The next value, 0..32767.
    int32_t Next()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int32_t>((state_ >> 16) & 0x7FFFu);
    }

private:
    uint32_t state_;
};

}  // namespace morvane
