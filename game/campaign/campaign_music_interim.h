// Stand-in of the campaign's music control that the battle music asks, until the campaign controller is built
// (INTERIM.md): no mission overrides or silences the music, so a CO theme plays as it is.
#pragma once

#include <cstdint>

// The music track for a CO theme: the theme itself while the campaign does not control the music (always, for now).
int32_t port_campaign_music(uint32_t theme);
