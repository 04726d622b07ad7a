// Fuzzes the readers of the play counters, wallpaper and Versus skill-set files: each accepts exactly its own size.
#include "fuzz/fuzz_require.h"
#include "game/saves/play_progress.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t counters[104];
    if (play_counters_parse(data, size, counters))
        fuzz_require(size == kPlayCountersFileSize);
    uint32_t index = 0;
    if (wallpaper_parse(data, size, &index))
        fuzz_require(size == 1 && index == data[0]);
    uint8_t sets[448];
    if (versus_skills_parse(data, size, sets))
        fuzz_require(size == kVersusSkillsFileSize);
    return 0;
}
