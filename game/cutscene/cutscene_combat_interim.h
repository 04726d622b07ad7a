// Stand-in of the battle cutscene's start that the attacks call, until the cutscene is built (INTERIM.md): the
// cutscene behaves as switched off, so no cutscene runs and the attack's own sound plays at once.
#pragma once

#include <cstdint>

struct Combatant;
struct UnitRecord;

// Starts the battle cutscene for the fight in the two records; 0 when started or when cutscenes are off,
// negative on a failure. No cutscene exists yet: answers 0 and starts nothing.
int32_t port_cutscene_begin(
    UnitRecord* attacker, UnitRecord* defender, Combatant* attacker_record, Combatant* defender_record);
