// Stand-in of the campaign's trigger-list runner that the map scripts of the battle rules call, until the campaign
// controller is built (INTERIM.md). No trigger list is run.
#pragma once

#include <cstdint>

struct EventTrigger;
struct UnitRecord;

// Runs a trigger list of the campaign's event data for a unit; 1 when a script started. Nothing runs yet (0).
int EventTriggers_Run(const EventTrigger* list, UnitRecord* unit, uint32_t value, uint32_t flag);
