// The services of other subsystems that the War Room's battle driver calls: the score and experience of a finished
// battle and the War Room skill sets (campaign), committing the play records and removing the suspended War Room
// battle (saves), whether a Survival run is active, and the introduction of a deployed Survival map (campaign). The
// game program binds them at start-up; unbound slots are neutral (they do nothing and answer zero).
#pragma once

#include <cstdint>

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_WAR_ROOM_HOOKS(X)                                                                                         \
    X(campaign, void, BattleScore_Compute, ())                                                                         \
    X(campaign, void, BattleResults_AwardExperience, ())                                                               \
    X(campaign, void, port_war_skill_apply, (uint32_t player, uint32_t co_slot))                                       \
    X(saves, int, port_war_progress_finish, ())                                                                        \
    X(saves, int, port_battle_save_clear_war, ())                                                                      \
    X(modes, int, port_survival_active, ())                                                                            \
    X(campaign, int, port_survival_events_begin, (int show_intro))

struct WarRoomHooks {
#define KEST_WAR_ROOM_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    KEST_WAR_ROOM_HOOKS(KEST_WAR_ROOM_HOOK_SLOT)
#undef KEST_WAR_ROOM_HOOK_SLOT
};

// The table the driver calls through.
WarRoomHooks& war_room_hooks();
// A table whose every slot is neutral.
WarRoomHooks war_room_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void war_room_install_hooks(const WarRoomHooks* hooks);
