// Stand-ins of the saves' records that the battle rules read and write, until the saves are built (INTERIM.md).
#pragma once

#include "game/saves/retail_image.h"

#include <cstdint>

// The active campaign profile record (384 bytes): byte 2 is the hard-campaign byte, which battle preparation
// sets to the hard flag of the last prepared map. No profile is loaded yet, so the other bytes stay 0.
inline constexpr uint32_t kCampaignProfileSize = 384;
extern uint8_t data_02290118[kCampaignProfileSize];

// Clears the record (start of each test).
void port_campaign_profile_reset();
// The active campaign profile record (data_02290118).
uint8_t* port_campaign_profile();
