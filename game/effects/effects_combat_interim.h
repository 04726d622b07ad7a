// Stand-in of the CO power presentation's service that the attacks call, until the presentation is built
// (INTERIM.md): the power charge after a fight, with its two readiness sounds. The destruction effect of a unit
// that is not carried (PortTile_UnitDestroyedEffect) is bound neutral in game/shell/program/program_bindings.cpp: it
// shows nothing yet.
#pragma once

#include <cstdint>

struct Combatant;
struct UnitRecord;

// Sounds of a commanding CO's meter reaching a power for the first time.
inline constexpr uint32_t kSoundCoPowerReady = 184;
inline constexpr uint32_t kSoundSuperPowerReady = 185;

// Power charge after a simulation. Each side's loss L = (displayed HP of the unit before - displayed HP of the
// record's resulting HP) x the type's charge per HP; the attacker's owner gets L_att + L_def / 2 in CO slot 0
// and half of that in slot 1, the defender's owner L_def + L_att / 2 and half of that. A slot without a CO, a
// player whose power is active, CO effects off or power meters off get nothing; skill 72 adds 10 percent and the
// meter stops at the slot's super power price (PowerMeter_Charge). For slot 0 sound 185 plays the first time the
// super power becomes usable and 184 the first time the CO power does, kept in the slot's notice bits.
void port_power_charge_battle(
    UnitRecord* attacker, UnitRecord* defender, const Combatant* attacker_record, const Combatant* defender_record);