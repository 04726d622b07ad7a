// The macros of the program's binding file. Each owner's services are bound by one function of that file, one line
// per service, its kind visible: the line binds the service in every table the program binds (the program services
// and the hook tables of the lower layers) that has a slot of the service's name, and records the service once, with
// its owner and kind, in the ledger that a test holds INTERIM.md to. A line whose service is a slot of no table does
// not build.
#pragma once

#include "game/shell/base/hook_binding.h"

// The owners' folders, as the ledger records them.
inline constexpr const char* kOwnerAi = "game/ai";
inline constexpr const char* kOwnerBattleView = "game/battle_view";
inline constexpr const char* kOwnerCampaign = "game/campaign";
inline constexpr const char* kOwnerCombat = "game/combat";
inline constexpr const char* kOwnerCutscene = "game/cutscene";
inline constexpr const char* kOwnerDesign = "game/design";
inline constexpr const char* kOwnerEffects = "game/effects";
inline constexpr const char* kOwnerFront = "game/front";
inline constexpr const char* kOwnerIntro = "game/intro";
inline constexpr const char* kOwnerModes = "game/modes";
inline constexpr const char* kOwnerRules = "game/rules";
inline constexpr const char* kOwnerSaves = "game/saves";
inline constexpr const char* kOwnerShell = "game/shell";
inline constexpr const char* kOwnerSound = "game/sound";

// The binding file lists the tables it binds as `KEST_BOUND_TABLES(X, tables, slot, value)`, which expands
// `X(table, slot, value)` once per table of `tables`. A binding line expands to one function of the tables that
// sets the slot in each table that has it; the tables without it cost nothing (no function per table and line).
#define KEST_SLOT_COUNT_IN(table, slot, ...) +static_cast<int>(requires { table.slot; })
#define KEST_SLOT_SET_IN(table, slot, ...)                                                                             \
    if constexpr (requires { table.slot; }) {                                                                          \
        auto& kest_table = table;                                                                                      \
        kest_table.slot = __VA_ARGS__;                                                                                 \
    }

// Binds `slot` to `value` in every table through `binder` (an owner's binder of the binding file, whose
// `bind(setter, service, kind)` calls the setter with the tables), recording it as `kind`. `value` may name the table
// it is set in as `kest_table`.
#define KEST_BIND_SLOT(binder, slot, value, kind)                                                                      \
    (binder).bind(                                                                                                     \
        [](auto& kest_tables) {                                                                                        \
            static_assert((0 KEST_BOUND_TABLES(KEST_SLOT_COUNT_IN, kest_tables, slot)) > 0,                            \
                #slot " is a slot of no table the program binds");                                                     \
            KEST_BOUND_TABLES(KEST_SLOT_SET_IN, kest_tables, slot, value)                                              \
        },                                                                                                             \
        #slot, kind)

// A service bound to its owner's built function of the same name.
#define KEST_BIND_REAL(binder, slot) KEST_BIND_SLOT(binder, slot, &::slot, BindingKind::Real)
// A service bound to its owner's built function through `adapter`, a function of the binding file that fits the
// slot's signature.
#define KEST_BIND_ADAPTED(binder, slot, adapter) KEST_BIND_SLOT(binder, slot, &adapter, BindingKind::Real)
// A service bound to the owner's stand-in of the same name (INTERIM.md lists it).
#define KEST_BIND_STANDIN(binder, slot) KEST_BIND_SLOT(binder, slot, &::slot, BindingKind::Standin)
// A service left neutral: it does nothing and answers zero (INTERIM.md lists it).
#define KEST_BIND_NEUTRAL(binder, slot)                                                                                \
    KEST_BIND_SLOT(binder, slot, kest::neutral<decltype(kest_table.slot)>(), BindingKind::Neutral)
