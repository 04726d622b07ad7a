// The services of other subsystems that the campaign's event scripts, story-map actions, satellite, map objects and
// mission controller call: the sound, the map camera, the map effects' flashes, shakes, eruptions, heal presentation,
// missiles and object attacks, the computer player's view of a cell, the campaign screen's CO slots and return, the
// battle input, menus, markers and busy states, the day banner, the saves' campaign checkpoint, the Survival
// run's time left, the Survival introduction's wall, the front end's clock, wall layers, windows, portraits and icons
// that the skill editor draws with, and what the ending reads, draws and saves with: the ROM files, the recap's map,
// the credits glyphs, names and faces, the save mode, the credits-seen mark and the ending awards. The game program
// binds them at start-up; unbound slots are neutral (they do nothing and answer zero).
#pragma once

#include <cstdint>

// Declared by name alone because the slots only pass pointers to it, which lets this header stay
// free of the effects headers; code that reads a sprite's fields or creates one needs the full
// definition. Four slots share the type: PortRetailAiSprite_Init, PortRetailAiSprite_SetAnimation
// and PortRetailAiSprite_Advance take a sprite they may change, while
// PortCapture_RasterSceneSprite takes it const. The first two also return a sprite pointer, and a
// neutral slot answers zero, which for them is a null pointer. A caller that goes on with the
// returned pointer, and not its own, must therefore allow for null while the slots are unbound.
struct PortRetailAiSprite;
// Also needs no definition here, as it appears only behind the parent pointer that ends the
// parameters of PortTile_Shake, PortTile_Flash and PortBlast_ScriptedMissileStart. Both
// declarations must stay at global scope and above the struct below: the list is only text until
// it is expanded there, and at that point each type name in a row has to be known already. Moving
// either one into a namespace would name a different type, and the functions bound to these slots
// would no longer match the slot types.
struct TaskRecord;

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_CAMPAIGN_HOOKS(X)                                                                                         \
    X(sound, void, Sound_PlaySe, (uint32_t id))                                                                        \
    X(sound, void, port_unit_audio_effect, (uint32_t id))                                                              \
    X(sound, void, port_audio_music_fade, (int32_t from, int32_t to, int32_t frames))                                  \
    X(sound, void, port_audio_sub, (int32_t id))                                                                       \
    X(sound, void, port_audio_sub_stop, (int32_t frames))                                                              \
    X(battle_view, void, port_ui_text, (uint32_t * pixels, int32_t x, int32_t y, const char* text, uint32_t colour))   \
    X(front, int, port_front_draw_dialogue_frame, (uint32_t * pixels, int32_t y))                                      \
    X(front, int, port_front_draw_dialogue_portrait, (uint32_t * pixels, uint32_t code, int32_t y, int32_t flags))     \
    X(front, void, port_front_draw_dialogue_cursor, (uint32_t * pixels, int32_t x, int32_t y, uint32_t frame))         \
    X(battle_view, void, port_map_camera_follow, (int32_t jump))                                                       \
    X(battle_view, int32_t, port_camera_scroll_tile, (int32_t x, int32_t y, int32_t centre))                           \
    X(effects, int, PortRetailAi_CaptureViewInit, ())                                                                  \
    X(effects, void, PortTile_Shake, (uint32_t pattern, int32_t frames, TaskRecord * parent))                          \
    X(effects, void, PortTile_StopShake, ())                                                                           \
    X(effects, void, PortTile_Flash, (int32_t fade_in, int32_t hold, int32_t fade_out, TaskRecord * parent))           \
    X(effects, int, PortTile_FlashOrTimedShakePending, ())                                                             \
    X(effects, void, PortVolcano_Start, (uint32_t front, int32_t x, int32_t y, const uint16_t* shots))                 \
    X(effects, int, PortVolcano_Pending, ())                                                                           \
    X(effects, void, PortVolcano_Reset, ())                                                                            \
    X(effects, int, PortBlast_SatelliteSiloLaunch, (int32_t x, int32_t y))                                             \
    X(effects, int, PortBlast_ScriptedMissileStart, (int32_t x, int32_t y, int32_t damage, TaskRecord * parent))       \
    X(effects, int, PortRetailAi_ActingUnit_AttackObject, (int32_t x, int32_t y, uint32_t flag))                       \
    X(effects, int, PortRetailAi_CaptureViewPending, ())                                                               \
    X(effects, int, port_campaign_heal_view_start, ())                                                                 \
    X(effects, int, port_campaign_heal_view_pending, ())                                                               \
    X(effects, PortRetailAiSprite*, PortRetailAiSprite_Init,                                                           \
        (PortRetailAiSprite * sprite, const void* data, uint32_t size, uint16_t tag, uint8_t flags))                   \
    X(effects, PortRetailAiSprite*, PortRetailAiSprite_SetAnimation,                                                   \
        (PortRetailAiSprite * sprite, uint32_t animation))                                                             \
    X(effects, int, PortRetailAiSprite_Advance, (PortRetailAiSprite * sprite))                                         \
    X(effects, int, PortCapture_RasterSceneSprite,                                                                     \
        (uint32_t * frame, const PortRetailAiSprite* sprite, int32_t x, int32_t y, const uint8_t* tiles,               \
            const uint8_t* colours))                                                                                   \
    X(ai, int, Player_CanSeeUnitAt, (uint32_t player, int32_t x, int32_t y))                                           \
    X(modes, int32_t, Survival_GetTimeLeft, ())                                                                        \
    X(campaign, uint32_t, port_front_campaign_slot_co, (uint32_t army, uint32_t which))                                \
    X(campaign, void, port_front_campaign_loaded, (uint32_t map_id))                                                   \
    X(campaign, int, port_front_campaign_hard, ())                                                                     \
    X(campaign, void, port_front_campaign_restore_slot, (uint32_t player, uint32_t partner, uint32_t co))              \
    X(campaign, void, port_front_campaign_return, (int won))                                                           \
    X(front, void, port_front_show_campaign, ())                                                                       \
    X(front, void, port_front_control_icon, (uint32_t * pixels, uint32_t which, int32_t x, int32_t y))                 \
    X(front, int, read_file, (const char* path, uint8_t** data, uint64_t* size))                                       \
    X(front, int, map_background, (uint32_t * buffer, int upper))                                                      \
    X(front, void, mode_heading, (uint32_t * buffer, uint32_t text_id))                                                \
    X(front, void, campaign_cells,                                                                                     \
        (uint32_t * buffer, const uint8_t* tiles, uint64_t tile_bytes, const uint8_t* palette, const uint8_t* cells,   \
            uint64_t cell_bytes, uint32_t tile_base, int32_t x, int32_t y, int32_t scale, int mirror))                 \
    X(battle_view, void, port_battle_cancel, ())                                                                       \
    X(saves, uint32_t, port_campaign_progress_done, ())                                                                \
    X(saves, uint32_t, port_campaign_progress_mission, ())                                                             \
    X(saves, int, port_campaign_progress_exists, ())                                                                   \
    X(saves, void, port_campaign_progress_clear, (uint32_t mission))                                                   \
    X(saves, void, port_campaign_progress_started, ())                                                                 \
    X(saves, int, port_campaign_lab_unlocked, (uint32_t mission))                                                      \
    X(saves, uint32_t, port_campaign_lab_after, (uint32_t mission))                                                    \
    X(saves, uint32_t, port_campaign_story_after_lab, (uint32_t mission))                                              \
    X(saves, uint32_t, port_campaign_pending_lab, (uint32_t mission))                                                  \
    X(front, void, port_front_resume, ())                                                                              \
    X(battle_view, void, port_feedback_marker, (uint32_t * screen, int32_t x, int32_t y, uint32_t type))               \
    X(battle_view, void, port_battle_input, (uint16_t keys))                                                           \
    X(battle_view, void, port_battle_input_ai, (uint16_t keys))                                                        \
    X(battle_view, int, port_menu_active, ())                                                                          \
    X(battle_view, int32_t, port_camera_busy, ())                                                                      \
    X(battle_view, int, port_battle_motion_active, ())                                                                 \
    X(cutscene, int, port_cutscene_active, ())                                                                         \
    X(effects, int, port_day_banner_active, ())                                                                        \
    X(effects, void, port_day_banner_reset, ())                                                                        \
    X(effects, void, port_day_banner_start, ())                                                                        \
    X(effects, int, PortBlast_ScriptedMissilePending, ())                                                              \
    X(saves, void, port_battle_campaign_checkpoint_reset, ())                                                          \
    X(saves, uint32_t, port_battle_campaign_checkpoint, ())                                                            \
    X(saves, uint32_t, port_battle_campaign_retail_checkpoint, ())                                                     \
    X(saves, uint32_t, port_campaign_progress_checkpoint_best, (uint32_t stamp))                                       \
    X(saves, int, port_campaign_progress_finish,                                                                       \
        (uint32_t mission, int cleared, uint32_t stamp, uint32_t best, const uint32_t* experience,                     \
            uint32_t rank_total, uint32_t days, uint32_t score))                                                       \
    X(saves, int, port_campaign_progress_save_skills, (uint32_t co, uint32_t set))                                     \
    X(saves, int, port_war_progress_save_skills, (uint32_t co, uint32_t set))                                          \
    X(saves, int, port_versus_progress_save_skills, (uint32_t co, uint32_t set, uint32_t value))                       \
    X(front, uint32_t, port_versus_skill_set, (uint32_t co, uint32_t player))                                          \
    X(front, uint32_t, port_front_frame, ())                                                                           \
    X(front, void, port_front_frame_step, ())                                                                          \
    X(front, int, wall_layer_at, (uint32_t * buffer, int32_t scroll_x))                                                \
    X(front, void, front_back_button, (uint32_t * buffer))                                                             \
    X(front, void, selector_corners, (uint32_t * buffer, int32_t left, int32_t right, int32_t top, int32_t bottom))    \
    X(front, void, selector_icon, (uint32_t * buffer, int32_t x, int32_t y, uint32_t icon))                            \
    X(front, void, selector_icon_coloured,                                                                             \
        (uint32_t * buffer, int32_t x, int32_t y, uint32_t icon, const uint8_t* palette))                              \
    X(battle_view, int, port_menu_co_preview_draw,                                                                     \
        (uint32_t * pixels, int upper, uint32_t co, uint32_t page, uint32_t slot, uint32_t players,                    \
            const uint8_t* coPairs, const uint8_t* armies))                                                            \
    X(front, int, port_front_survival_intro_wall, (uint32_t * pixels, uint32_t age))                                   \
    X(front, int, wallpaper_at, (uint32_t * buffer, int upper, uint32_t clock))                                        \
    X(front, void, selector_window, (uint32_t * buffer, int32_t x, int32_t y, uint32_t width, uint32_t height))        \
    X(front, void, extra_co_portrait_at_flip,                                                                          \
        (uint32_t * buffer, uint32_t co, uint32_t variant, uint32_t mood, int32_t x, int mirror))                      \
    X(battle_view, void, port_front_icon, (uint32_t * pixels, int32_t n, int32_t x, int32_t y))                        \
    X(battle_view, void, port_input_update, (uint16_t keys))                                                           \
    X(battle_view, void, menu_back_button_draw, (uint32_t * pixels))                                                   \
    X(battle_view, uint16_t, Text_GetPrintWidth, (const char* text))                                                   \
    X(front, void, clipped_name,                                                                                       \
        (uint32_t * buffer, int32_t x, int32_t y, uint32_t width, const char* text, uint32_t colour))                  \
    X(front, uint32_t, Ov005_CharToGlyphIndex, (uint32_t character))                                                   \
    X(battle_view, void, port_map_editor_close, ())                                                                    \
    X(battle_view, int, port_map_recap_draw,                                                                           \
        (const uint16_t* tile_codes, const uint8_t* attributes, int32_t width, int32_t height, const uint8_t* armies,  \
            uint32_t map_id, int32_t camera_x, int32_t camera_y, int32_t camera_z, uint32_t tick, uint32_t* pixels))   \
    X(saves, int, port_retail_save_enabled, ())                                                                        \
    X(saves, int, port_campaign_progress_credits_seen, ())                                                             \
    X(saves, int, port_campaign_progress_awards, (const uint8_t* cos, uint32_t flag))

// A plain struct of function pointers, one member for each row of the list, in row order. Copying
// it copies only the pointers, and a slot is called like a function, as in
// campaign_hooks().port_front_frame(). Inserting or moving a row shifts the members after it, so
// fill slots by name and not by position, and rebuild all code that includes this header. Neutral
// answers shape control flow: with PortVolcano_Pending unbound, a loop that waits for it to turn
// zero ends at once. They also leave outputs alone, so a caller of read_file should set data and
// size beforehand.
struct CampaignHooks {
// Turns one row into one member: X(front, uint32_t, port_front_frame, ()) becomes
// uint32_t(*port_front_frame)(); and the owner is dropped, so it has no effect on the table. The
// parameters come with their own parentheses, which keeps their commas inside a single macro
// argument; that is how the eleven parameters of campaign_cells pass as one. A return type has no
// such cover, so one that contains a comma would split the row. The semicolon is supplied here,
// and rows must not add their own. Two rows with the same slot name would declare the same member
// twice and fail to compile, even under different owners.
#define KEST_CAMPAIGN_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    // Expands the whole list at this point, so the row macro must be defined by now and can be
    // dropped straight after, while KEST_CAMPAIGN_HOOKS stays defined for other expansions. The
    // list is one logical line joined by backslashes: a new last row needs a backslash added to
    // the row before it, and a // comment inside the list would swallow the rows that follow. The
    // compiler checks a bound function against its row's types, but not the order of like
    // arguments: port_campaign_progress_finish takes stamp and best side by side as uint32_t, and
    // swapping them still compiles.
    KEST_CAMPAIGN_HOOKS(KEST_CAMPAIGN_HOOK_SLOT)
#undef KEST_CAMPAIGN_HOOK_SLOT
};

// The table the campaign calls through.
CampaignHooks& campaign_hooks();
// A table whose every slot is neutral.
CampaignHooks campaign_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void campaign_install_hooks(const CampaignHooks* hooks);
