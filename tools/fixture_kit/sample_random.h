// The fixture kit's random numbers for generated samples: splitmix64, whose sequence is the same on every platform
// (unlike the distributions of <random>).
#pragma once

#include <cstdint>

namespace kit {

struct SampleRandom {
    uint64_t state;

    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0..bound-1
    uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }
    // True one time in `times`.
    bool one_in(uint32_t times) { return below(times) == 0; }
    // lowest..highest
    int32_t between(int32_t lowest, int32_t highest)
    {
        return static_cast<int32_t>(lowest + static_cast<int64_t>(below(static_cast<uint32_t>(highest - lowest + 1))));
    }
};

} // namespace kit
