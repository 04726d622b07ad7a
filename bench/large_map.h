// The map of the rules and computer player benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A 40 x 32 map of mixed land in the battle builder's letters: plain with forests, mountains, roads, a few lakes and
// cities.
inline std::vector<std::string> bench_large_map()
{
    std::vector<std::string> rows;
    for (uint32_t y = 0; y < 32; ++y) {
        std::string row;
        for (uint32_t x = 0; x < 40; ++x) {
            uint32_t mix = (x * 7 + y * 13 + x * y) % 23;
            row += mix == 0 ? 'M' : mix < 4 ? 'F' : mix == 5 ? '=' : mix == 6 && x % 9 > 2 ? '~' : mix == 7 ? 'C' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}
