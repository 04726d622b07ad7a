// A small deterministic generator for the sound tests' randomised states (splitmix64).
#pragma once

#include <cstdint>

class TestRandom {
public:
    explicit TestRandom(uint64_t seed)
        : state_(seed)
    {
    }
    // A value in 0..bound-1.
    uint32_t below(uint32_t bound)
    {
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) % bound);
    }

private:
    uint64_t state_;
};
