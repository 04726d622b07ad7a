// The size of a handheld save's progress image, which the reader of a retail save fills and its callers allocate.
#pragma once

#include <cstdint>

// Size of a handheld save's progress image.
inline constexpr uint32_t kRetailProgressImageSize = 67476;
// The byte of the active campaign profile record (data_02290118) that marks the hard campaign.
inline constexpr uint32_t kCampaignProfileHardByte = 2;
