// Fuzzes the readers of the campaign progress file and its skills file: any bytes are accepted or refused, and an
// accepted progress keeps its limits and formats to a file that reads back the same.
#include "fuzz/fuzz_require.h"
#include "game/saves/campaign_progress.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t sets[kCampaignCoCount];
    if (campaign_skills_parse(data, size, sets))
        fuzz_require(size == kCampaignSkillsFileSize);
    CampaignProgress progress {};
    if (!campaign_progress_parse(data, size, &progress))
        return 0;
    fuzz_require((progress.flags >> 30) == 0 && progress.best <= 65535 && progress.labs <= 7);
    fuzz_require(progress.best == 0 || progress.checkpoint != 0);
    for (uint32_t co = 1; co < kCampaignCoCount; ++co)
        fuzz_require(progress.co_experience[co] <= 100000);
    std::string text;
    fuzz_require(campaign_progress_format(progress, progress.co_counters, &text));
    CampaignProgress again {};
    fuzz_require(campaign_progress_parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &again));
    fuzz_require(again.flags == progress.flags && again.checkpoint == progress.checkpoint && again.best == progress.best
        && again.labs == progress.labs);
    fuzz_require(std::memcmp(again.co_experience, progress.co_experience, sizeof(again.co_experience)) == 0);
    return 0;
}
