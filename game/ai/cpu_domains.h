// A unit type's record and its domain byte (its kind flags) as the computer player reads them: ground kinds in
// bits 0-2, air in bit 4, sea in bit 5 (kDomainGround, kDomainAir, kDomainSea).
#pragma once

#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <cstdint>

namespace ai_domain {

// The record of a unit type; type 0's for a type past the table.
inline const UnitTypeStats& stats_of(uint32_t type)
{
    return presentation_tables.Ov000_gUnitStats[type < kUnitTypeCount ? type : 0];
}
// The domain byte of a unit type; 0 for a type past the table.
inline uint8_t domain_of(uint32_t type)
{
    return type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].kind_flags : 0;
}
inline bool is_ground(uint32_t type)
{
    return (domain_of(type) & kDomainGround) != 0;
}
inline bool is_air(uint32_t type)
{
    return (domain_of(type) & kDomainAir) != 0;
}
inline bool is_sea(uint32_t type)
{
    return (domain_of(type) & kDomainSea) != 0;
}

} // namespace ai_domain
