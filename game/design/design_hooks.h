// The services of other subsystems that the Design Room calls: the front end's frame counter and its current screen,
// game flags, the way back to the main menu and its dialogue window, portraits and map wallpaper, the sound, the editor
// view, its screen-to-cell mapping, its drawing, the text, popup frame, cursor, back button and icon drawing and the
// text widths of the battle view, the retail save mode, the Design Room maps of the handheld save image and the saving
// of the CO colours, and the COs' skill ranks. The game program binds them at start-up; unbound slots are neutral (they
// do nothing and answer zero).
#pragma once

#include "game/shell/base/game_flag_ids.h"

#include <cstdint>

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_DESIGN_HOOKS(X)                                                                                           \
    X(front, uint32_t, port_front_frame, ())                                                                           \
    X(front, int32_t, port_front_screen, ())                                                                           \
    X(campaign, int, GameFlag_IsSet, (GameFlag flag))                                                                  \
    X(sound, void, port_unit_audio_effect, (uint32_t id))                                                              \
    X(battle_view, void, port_map_editor_reset_view, ())                                                               \
    X(battle_view, uint16_t, Text_GetPrintWidth, (const char* text))                                                   \
    X(saves, const uint8_t*, port_retail_design_map, (uint32_t slot))                                                  \
    X(saves, int, port_retail_design_save, (uint32_t slot, const uint8_t* record))                                     \
    X(saves, int, port_co_custom_progress_save, (int changed))                                                         \
    X(campaign, int32_t, port_campaign_skill_rank, (uint32_t co))                                                      \
    X(battle_view, void, port_map_editor_close, ())                                                                    \
    X(battle_view, void, port_map_editor_suspend, ())                                                                  \
    X(battle_view, int32_t, port_camera_screen_tile,                                                                   \
        (int32_t screen_x, int32_t screen_y, int32_t map_width, int32_t map_height, int32_t * cell_x,                  \
            int32_t * cell_y))                                                                                         \
    X(saves, int, port_retail_save_enabled, ())                                                                        \
    X(front, void, port_front_leave_design, ())                                                                        \
    X(front, void, port_front_show_design, ())                                                                         \
    X(battle_view, int, port_map_editor_draw,                                                                          \
        (const uint16_t* tile_codes, const uint8_t* attributes, const uint8_t* units, int32_t width, int32_t height,   \
            const uint8_t* armies, int32_t cursor_x, int32_t cursor_y, uint32_t tick, int32_t cursor_kind,             \
            int32_t shown_rows, uint32_t* pixels))                                                                     \
    X(battle_view, void, port_ui_text, (uint32_t * pixels, int32_t x, int32_t y, const char* text, uint32_t colour))   \
    X(battle_view, int, popup_load, ())                                                                                \
    X(battle_view, void, popup_frame_cell, (uint32_t * pixels, uint32_t number, int32_t x, int32_t y))                 \
    X(battle_view, void, popup_control_cell, (uint32_t * pixels, uint32_t number, int32_t x, int32_t y))               \
    X(battle_view, void, menu_back_button_draw, (uint32_t * pixels))                                                   \
    X(battle_view, void, menu_unit_icon,                                                                               \
        (uint32_t * pixels, uint32_t player, uint32_t type, int32_t x, int32_t y, uint32_t palette_row))               \
    X(battle_view, void, port_front_icon, (uint32_t * pixels, int32_t n, int32_t x, int32_t y))                        \
    X(front, int, port_front_draw_dialogue_frame, (uint32_t * pixels, int32_t y))                                      \
    X(front, int, map_background, (uint32_t * buffer, int upper))                                                      \
    X(front, int, port_front_draw_dialogue_portrait, (uint32_t * pixels, uint32_t code, int32_t y, int32_t flags))

struct DesignHooks {
#define KEST_DESIGN_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    KEST_DESIGN_HOOKS(KEST_DESIGN_HOOK_SLOT)
#undef KEST_DESIGN_HOOK_SLOT
};

// The table the Design Room calls through.
DesignHooks& design_hooks();
// A table whose every slot is neutral.
DesignHooks design_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void design_install_hooks(const DesignHooks* hooks);
