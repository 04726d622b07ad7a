// The services of other subsystems that the Survival run calls: the campaign's score of a finished battle, its
// team test, CO experience, frame counter, large-structure objects, controller reset and busy test; the saves'
// stored Survival run and the map of a suspended battle. The game program binds them at start-up; unbound slots are
// neutral (they do nothing and answer zero).
#pragma once

#include <cstdint>

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_SURVIVAL_HOOKS(X)                                                                                         \
    X(campaign, void, BattleScore_Compute, ())                                                                         \
    X(campaign, int, Player1Team_HasPlayerInGame, ())                                                                  \
    X(campaign, uint32_t, Co_GetExperience, (uint32_t co))                                                             \
    X(campaign, void, Co_SetExperience, (uint32_t co, uint32_t value))                                                 \
    X(campaign, void, PlayRecords_UpdateCoRankTotal, ())                                                               \
    X(campaign, void, Counter_IncrementCapped, (uint32_t * counter))                                                   \
    X(campaign, void, Map_AddBlockedObject, (int32_t x, int32_t y, uint32_t width, uint32_t height))                   \
    X(campaign, void, port_campaign_reset, ())                                                                         \
    X(campaign, int, port_campaign_busy, ())                                                                           \
    X(saves, int, port_survival_progress_read, (uint8_t * run, uint32_t * suspended))                                  \
    X(saves, int, port_survival_progress_commit, (const uint8_t* record, int active))                                  \
    X(saves, int, port_battle_save_map_for, (uint32_t kind))

struct SurvivalHooks {
#define KEST_SURVIVAL_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    KEST_SURVIVAL_HOOKS(KEST_SURVIVAL_HOOK_SLOT)
#undef KEST_SURVIVAL_HOOK_SLOT
};

// The table the Survival run calls through.
SurvivalHooks& survival_hooks();
// A table whose every slot is neutral.
SurvivalHooks survival_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void survival_install_hooks(const SurvivalHooks* hooks);
