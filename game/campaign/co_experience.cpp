#include "game/campaign/co_experience.h"

#include "game/rules/play_records.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/data/native_commanders.h"

namespace {

// Bits 0..18 of a CO record's first word hold the experience; the other bits belong to other settings.
constexpr uint32_t kExperienceMask = 0x7FFFF;
static_assert(kCoExperienceMax <= kExperienceMask);
// The play records hold one record per CO id 0..27.
static_assert(kPlayCoRecords + kCoCount * kPlayCoRecordSize <= kPlayCoRankTotal);

// Fixed: only ids 0..27 have a record. An id 28..127 would address the bytes after the last CO record (the campaign
// profile summaries and the counters beyond them); it is treated like an id with bit 7 set, as no CO.
bool addresses_co(uint32_t co)
{
    return co < kCoCount;
}

uint32_t word_offset(uint32_t co)
{
    return kPlayCoRecords + kPlayCoRecordSize * co;
}

} // namespace

uint32_t Co_GetExperience(uint32_t co)
{
    if (!addresses_co(co))
        return 0;
    return PlayRecords_Read(word_offset(co)) & kExperienceMask;
}

void Co_SetExperience(uint32_t co, uint32_t value)
{
    if (!addresses_co(co))
        return;
    const uint32_t experience = value < kCoExperienceMax ? value : kCoExperienceMax;
    const uint32_t word = PlayRecords_Read(word_offset(co));
    PlayRecords_Write(word_offset(co), (word & ~kExperienceMask) | experience);
}

int32_t Co_GetRank(uint32_t co)
{
    return ExperienceToRank(static_cast<int32_t>(Co_GetExperience(co)));
}

void PlayRecords_UpdateCoRankTotal()
{
    uint32_t total = 0;
    for (uint32_t co = 1; co < kCoCount; ++co)
        total += static_cast<uint32_t>(Co_GetRank(co));
    PlayRecords_Write(kPlayCoRankTotal, total);
}
