// The services of other subsystems that the Combat screen calls: the front end's frame counter, its way back to the
// main menu, its ROM file reader, menu wallpaper, mode heading and cell-list drawing; the game flags; the sound; the
// stored Combat checkpoint; the battle view's text. The game program binds them at start-up; unbound slots are
// neutral (they do nothing and answer zero).
#pragma once

#include "game/shell/base/game_flag_ids.h"

#include <cstdint>

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_COMBAT_HOOKS(X)                                                                                           \
    X(front, uint32_t, port_front_frame, ())                                                                           \
    X(front, void, port_front_leave_combat, (uint32_t page))                                                           \
    X(front, int, read_file, (const char* path, uint8_t** data, uint64_t* size))                                       \
    X(front, int, wallpaper, (uint32_t * buffer, int upper))                                                           \
    X(front, void, mode_heading, (uint32_t * buffer, uint32_t text_id))                                                \
    X(front, void, campaign_cells,                                                                                     \
        (uint32_t * buffer, const uint8_t* tiles, uint64_t tile_bytes, const uint8_t* palette, const uint8_t* cells,   \
            uint64_t cell_bytes, uint32_t tile_base, int32_t x, int32_t y, int32_t scale, int mirror))                 \
    X(campaign, int, GameFlag_IsSet, (GameFlag flag))                                                                  \
    X(sound, void, port_unit_audio_effect, (uint32_t id))                                                              \
    X(sound, void, Sound_PlaySe, (uint32_t id))                                                                        \
    X(saves, int, port_combat_checkpoint_read, (uint8_t * checkpoint))                                                 \
    X(saves, int, port_combat_checkpoint_commit, (const uint8_t* checkpoint, int32_t difficulty))                      \
    X(battle_view, void, port_ui_text, (uint32_t * pixels, int32_t x, int32_t y, const char* text, uint32_t colour))   \
    X(battle_view, uint16_t, Text_GetPrintWidth, (const char* text))

struct CombatHooks {
#define KEST_COMBAT_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    KEST_COMBAT_HOOKS(KEST_COMBAT_HOOK_SLOT)
#undef KEST_COMBAT_HOOK_SLOT
};

// The table the Combat screen calls through.
CombatHooks& combat_hooks();
// A table whose every slot is neutral.
CombatHooks combat_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void combat_install_hooks(const CombatHooks* hooks);
