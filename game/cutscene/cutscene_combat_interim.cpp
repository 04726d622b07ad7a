/*
 * Answers 0 for every fight and leaves the four records untouched.
 */
#include "game/cutscene/cutscene_combat_interim.h"

int32_t port_cutscene_begin(
    UnitRecord* attacker, UnitRecord* defender, Combatant* attacker_record, Combatant* defender_record)
{
    return 0;
}
