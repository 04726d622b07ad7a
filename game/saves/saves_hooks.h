// The services of other subsystems that the saves call: the Combat mode's check of a stored Combat checkpoint, and
// for a battle suspend the busy states of the battle view, the cutscene, the power presentation and the campaign,
// the campaign's maps and satellite, the War Room's linked maps and the Survival run's store of a suspended battle.
// The game program binds them at start-up; unbound slots are neutral (they do nothing and answer zero).
#pragma once

#include <cstdint>

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_SAVES_HOOKS(X)                                                                                            \
    X(combat, int, port_cm_checkpoint_valid, (const uint8_t* checkpoint))                                              \
    X(battle_view, int, port_battle_selection_active, ())                                                              \
    X(battle_view, int, port_battle_motion_active, ())                                                                 \
    X(campaign, int, port_campaign_busy, ())                                                                           \
    X(campaign, int, port_campaign_map, (uint32_t map_id))                                                             \
    X(campaign, void, port_campaign_satellite_restore, (int32_t missiles_left, uint32_t charge_frames))                \
    X(campaign, int32_t, port_campaign_satellite_missiles_left, ())                                                    \
    X(campaign, uint32_t, port_campaign_satellite_charge_frames, ())                                                   \
    X(cutscene, int, port_cutscene_active, ())                                                                         \
    X(cutscene, void, port_cutscene_enable, (int flag))                                                                \
    X(effects, int, port_power_present_active, ())                                                                     \
    X(modes, uint32_t, port_war_second_map, (uint32_t map))                                                            \
    X(modes, int, port_survival_save_battle, (const uint8_t* record))

struct SavesHooks {
#define KEST_SAVES_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    KEST_SAVES_HOOKS(KEST_SAVES_HOOK_SLOT)
#undef KEST_SAVES_HOOK_SLOT
};

// The table the saves call through.
SavesHooks& saves_hooks();
// A table whose every slot is neutral.
SavesHooks saves_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void saves_install_hooks(const SavesHooks* hooks);
