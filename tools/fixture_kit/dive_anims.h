// The dive and hide animations of field_v3.bin (port_direct_gSubDiveAnim and port_direct_gStealthHideAnim), as the
// battle builder's rules data writes them: each holds two animations (0 dive or hide, 1 surface or appear) of one
// 8 x 8 cell shown for kDiveAnimFrames frames, then the end, so that a dive presentation runs and ends.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>

namespace kit {

inline constexpr uint16_t kDiveAnimFrames = 6;

// Writes both animations into a field_v3.bin payload.
void put_dive_animations(Bytes& payload);

} // namespace kit
