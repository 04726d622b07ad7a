// The macros of the program's binding files: each binds one slot of a hook table or service struct and records a
// slot bound to a stand-in in the file's list of StandinBinding (checked against INTERIM.md by a test).
#pragma once

#include "game/shell/base/hook_binding.h"

// The owners' folders, as StandinBinding records them.
inline constexpr const char* kOwnerAi = "game/ai";
inline constexpr const char* kOwnerBattleView = "game/battle_view";
inline constexpr const char* kOwnerCampaign = "game/campaign";
inline constexpr const char* kOwnerCutscene = "game/cutscene";
inline constexpr const char* kOwnerDesign = "game/design";
inline constexpr const char* kOwnerEffects = "game/effects";
inline constexpr const char* kOwnerFront = "game/front";
inline constexpr const char* kOwnerIntro = "game/intro";
inline constexpr const char* kOwnerModes = "game/modes";
inline constexpr const char* kOwnerRules = "game/rules";
inline constexpr const char* kOwnerSaves = "game/saves";
inline constexpr const char* kOwnerSound = "game/sound";

// A slot bound to its owner's built function of the same name.
#define KEST_BIND_REAL(table, slot) (table).slot = &::slot
// A slot bound to the owner's stand-in `function`, recorded in `list` under that name.
#define KEST_BIND_STANDIN_AS(list, table, slot, function, owner)                                                       \
    do {                                                                                                               \
        (table).slot = &::function;                                                                                    \
        (list).push_back(StandinBinding { #function, owner });                                                         \
    } while (false)
// A slot left neutral (the service does nothing and answers zero), recorded in `list` under the service's name.
#define KEST_BIND_NEUTRAL_AS(list, table, slot, service, owner)                                                        \
    do {                                                                                                               \
        (table).slot = kest::neutral<decltype((table).slot)>();                                                        \
        (list).push_back(StandinBinding { #service, owner });                                                          \
    } while (false)
// The same for a slot named after its service.
#define KEST_BIND_STANDIN(list, table, slot, owner) KEST_BIND_STANDIN_AS(list, table, slot, slot, owner)
#define KEST_BIND_NEUTRAL(list, table, slot, owner) KEST_BIND_NEUTRAL_AS(list, table, slot, slot, owner)
