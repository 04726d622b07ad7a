// Stand-ins of the campaign's screens that the game program's start-up calls, until the campaign screens are built
// (INTERIM.md): the campaign preview reports that it cannot open a mission.
#pragma once

#include <cstdint>

// Opens mission 1..28 on the campaign map; 0 on failure.
int port_front_campaign_preview(uint32_t mission);
