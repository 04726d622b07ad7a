// The result screen's record, its opening (faces, portraits, names, wallpapers) and its input by stage.
#include "game/front/result_screen.h"

#include "game/front/front_hooks.h"
#include "game/front/front_shell.h"
#include "game/front/front_state.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_select.h"
#include "game/rules/map_load.h"
#include "game/rules/victory.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/runtime/lz77.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

ResultViewState result_view;

namespace {

// The confirm keys, and every key held (the keys of the call before the first).
constexpr uint32_t kResultConfirmKeys = kKeyA | kKeyB | kKeyStart;
constexpr uint32_t kResultAllHeld = 0xFFFFFFFFu;
// Game kinds.
constexpr uint32_t kResultCampaign = 0;
constexpr uint32_t kResultWarRoom = 1;
constexpr uint32_t kResultVersus = 2;
constexpr uint32_t kResultSurvival = 3;
// Stage timings (frames): the outcome's confirm after D + 96 (Survival: leaves after D + 109); stages 1 and 2 take
// keys after frame 23.
constexpr uint32_t kResultOutcomeConfirm = 96;
constexpr uint32_t kResultSurvivalLeave = 109;
constexpr uint32_t kResultPageReady = 23;
// The outro lasts D + 64 frames.
constexpr uint32_t kResultOutroFrames = 64;
// The score card: the count-up starts at frame 24, a tick sound every other frame while it runs; the score is ready
// 16 frames after the count (total of 100 or more), 8 (below 10) or 12.
constexpr uint32_t kResultCountStart = 24;
constexpr uint32_t kResultTickSound = 0x1000c;
constexpr uint32_t kResultWaitLarge = 16;
constexpr uint32_t kResultWaitSmall = 8;
constexpr uint32_t kResultWaitOther = 12;
constexpr uint32_t kResultTickFrames = 2;
constexpr uint32_t kResultLargeTotal = 100;
constexpr uint32_t kResultSmallTotal = 10;
// Faces: the delay per face and the base delay.
constexpr uint32_t kResultFaceStep = 6;
constexpr uint32_t kResultFaceBase = 12;
// The CO id bits of a CO byte, the last CO with art rows, and the bytes of a file-name row.
constexpr uint32_t kResultLastCo = 27;
constexpr uint32_t kResultPathRow = 48;
// The wallpaper: its tile and map capacities, palette bytes, width in tiles and depth.
constexpr uint64_t kResultWallTiles = 61440;
constexpr uint64_t kResultWallMap = 4096;
constexpr uint32_t kResultWallPalette = 512;
constexpr uint32_t kResultWallWidth = 64;
constexpr uint32_t kResultWallHeight = 32;
constexpr uint32_t kResultWallDepth = 8;
// The music of a special mission and of any other battle.
constexpr int32_t kResultSpecialMusic = 21;
constexpr int32_t kResultMusic = 20;

bool result_is_player(uint32_t player)
{
    return player >= 1 && player <= kPlayerCount;
}

// The current battle's kind; a Versus battle when there is none.
uint32_t result_game_kind()
{
    const BattleState* state = port_current_battle();
    return state != nullptr ? state->rules.game_kind : kResultVersus;
}

// "syogun/" and the 48-byte file-name row `co` of `rows`.
void result_path(char (&path)[kResultPathRow + 16], const uint8_t* rows, uint32_t co)
{
    char name[kResultPathRow + 1] = {};
    std::memcpy(name, rows + co * kResultPathRow, kResultPathRow);
    std::snprintf(path, sizeof(path), "syogun/%s", name);
}

// The file named by row `co` of `rows` decoded to exactly `size` bytes into `destination`; 0, or -1 after the
// diagnostic line.
int result_load_art(const uint8_t* rows, uint32_t co, uint8_t* destination, uint64_t size)
{
    char path[kResultPathRow + 16];
    result_path(path, rows, co);
    return load_lz77(path, destination, size);
}

// Appends a CO byte and its face to one side; 0, or -1 when the face cannot be loaded.
int result_add_face(uint32_t co_byte, bool happy)
{
    const uint32_t co = co_byte & kResultCoMask;
    // Fixed: a CO id above 27 has no art rows; it shows no face instead of reading past the tables.
    if (co == 0 || co > kResultLastCo)
        return 0;
    ResultViewState& view = result_view;
    uint32_t& count = happy ? view.happy_count : view.sad_count;
    if (count == kResultFaces)
        return 0;
    uint8_t* image = happy ? view.happy_images[count] : view.sad_images[count];
    if (result_load_art(happy ? result_happy_files : result_sad_files, co, image, kResultFaceBytes) != 0)
        return -1;
    (happy ? view.happy : view.sad)[count++] = co_byte;
    return 0;
}

// The portrait and name of a CO byte; 0 or -1.
int result_load_portrait(uint32_t co_byte, uint8_t* portrait, uint8_t* name, uint32_t* name_size)
{
    const uint32_t co = co_byte & kResultCoMask;
    if (co == 0 || co > kResultLastCo)
        return 0;
    if (result_load_art(result_portrait_files, co, portrait, kResultPortraitBytes) != 0)
        return -1;
    const uint32_t size
        = std::min<uint32_t>(byte_cursor::load_u32le(result_name_sizes + sizeof(uint32_t) * co), kResultNameBytes);
    std::memcpy(name, result_names + co * kResultNameBytes, size);
    *name_size = size;
    return 0;
}

// The transition wallpaper of a CO into `record`; 0 or -1.
int result_wallpaper_load(TiledBackground& record, uint32_t co)
{
    const uint32_t row = co > kResultLastCo ? 0 : co;
    char name[kResultPathRow + 1] = {};
    std::memcpy(name, transition_wallpaper_paths + row * kResultPathRow, kResultPathRow);
    const char* path = name[0] == '/' ? name + 1 : name;
    FrontFile file;
    if (!file.read(path)) {
        port_diagnostic("Asset read failed: %s", path);
        return -1;
    }
    const uint64_t map_at = byte_cursor::load_u32le(transition_wallpaper_maps + sizeof(uint32_t) * row);
    const uint64_t palette_at = byte_cursor::load_u32le(transition_wallpaper_palettes + sizeof(uint32_t) * row);
    uint64_t written = 0;
    uint64_t used = 0;
    uint64_t map_written = 0;
    if (port_lz77(file.data, file.size, record.tiles, kResultWallTiles, &written, &used) != 0 || map_at >= file.size
        || port_lz77(file.data + map_at, file.size - map_at, record.map, kResultWallMap, &map_written, &used) != 0
        || palette_at > file.size || file.size - palette_at < kResultWallPalette) {
        port_diagnostic("Asset data invalid: %s", path);
        return -1;
    }
    std::memcpy(record.palette, file.data + palette_at, kResultWallPalette);
    record.tile_bytes = written;
    record.palette_bytes = kResultWallPalette;
    record.map_width = kResultWallWidth;
    record.map_height = kResultWallHeight;
    record.bits_per_pixel = kResultWallDepth;
    return 0;
}

// The faces of every army in play, by side; 0 or -1.
int result_collect_armies(const BattleState& state, uint32_t winning_team)
{
    ResultViewState& view = result_view;
    for (uint32_t player = 1; player <= state.map_header_ptr->player_count && player <= kPlayerCount; ++player) {
        const PlayerRecord& record = state.players_ptr[player];
        if (record.controller == kControllerAbsent)
            continue;
        if (view.army_count < kResultArmies)
            view.armies[view.army_count++] = player;
        const bool happy = view.winner != 0 && record.team == winning_team;
        for (const uint32_t slot : record.co_slot)
            if (result_add_face(slot & kResultCoByteMask, happy) != 0)
                return -1;
    }
    return 0;
}

// The Versus portrait army: the last human player still in play on the winning team when the map has any human
// player, else the last computer one; 0 for none.
uint32_t result_versus_army(const BattleState& state, uint32_t winning_team)
{
    uint32_t human = 0;
    uint32_t computer = 0;
    bool any_human = false;
    for (uint32_t player = 1; player <= state.map_header_ptr->player_count && player <= kPlayerCount; ++player) {
        const PlayerRecord& record = state.players_ptr[player];
        if (record.controller == kControllerHuman)
            any_human = true;
        if (record.defeat_day != 0 || record.team != winning_team || record.controller == kControllerAbsent)
            continue;
        if (record.controller == kControllerHuman)
            human = player;
        else
            computer = player;
    }
    return any_human ? human : computer;
}

// Picks the win quotes of the portrait army (one random draw).
void result_pick_quotes()
{
    ResultViewState& view = result_view;
    const uint32_t r = Rng_Next();
    const uint32_t co = view.co & kResultCoMask;
    const uint32_t partner = view.partner & kResultCoMask;
    if (partner != 0) {
        view.quote[0] = Co_GetPairWinQuote(co, partner, 0, r & 1);
        view.quote[1] = Co_GetPairWinQuote(co, partner, 1, r & 1);
    } else {
        view.quote[0] = Co_PickWinQuote(co);
    }
}

// The portraits, names and wallpapers of the portrait army; 0 or -1.
int result_load_portrait_army()
{
    ResultViewState& view = result_view;
    if (view.portrait_count >= 1
        && result_load_portrait(view.co, view.co_portrait, view.co_name, &view.co_name_size) != 0)
        return -1;
    if (view.portrait_count == 2
        && result_load_portrait(view.partner, view.partner_portrait, view.partner_name, &view.partner_name_size) != 0)
        return -1;
    // The wallpapers show only on the victory page, which needs a portrait: without one none is read (a CO-less
    // winner would otherwise fail on a row that names no file).
    if (view.portrait_count == 0)
        return 0;
    const uint32_t second = view.partner != 0 ? view.partner : view.co;
    if (result_wallpaper_load(view.wallpaper1, view.co & kResultCoMask) != 0
        || result_wallpaper_load(view.wallpaper2, second & kResultCoMask) != 0)
        return -1;
    return 0;
}

bool result_new(uint32_t keys, uint32_t mask)
{
    return (keys & mask & ~result_view.previous_keys) != 0;
}

// Stage 2's keys: army and list choice, and the way on.
int result_statistics_input(uint32_t keys)
{
    ResultViewState& view = result_view;
    if (view.frame <= kResultPageReady)
        return 0;
    if (view.army_count != 0) {
        if (result_new(keys, kKeyRight))
            view.selected_army = (view.selected_army + 1) % view.army_count;
        if (result_new(keys, kKeyLeft))
            view.selected_army = (view.selected_army + view.army_count - 1) % view.army_count;
    }
    if (result_new(keys, kKeyDown))
        view.list_page = 1;
    if (result_new(keys, kKeyUp))
        view.list_page = 0;
    if (!result_new(keys, kResultConfirmKeys))
        return 0;
    const uint32_t kind = result_game_kind();
    if (kind != kResultCampaign && kind != kResultWarRoom)
        return 1;
    if (view.winner == 1) {
        const FrontHooks& hooks = front_hooks();
        const uint32_t player = hooks.Player_GetCurrentOrFirstInGame();
        view.speed = static_cast<uint32_t>(hooks.BattleScore_Speed(player));
        view.power = static_cast<uint32_t>(BattleScore_Power(player));
        view.technique = static_cast<uint32_t>(BattleScore_Technique(player));
    }
    view.total = view.speed + view.power + view.technique;
    view.largest = std::max({ view.speed, view.power, view.technique });
    view.rank = static_cast<uint32_t>(Score_ToRank(static_cast<int32_t>(view.total)));
    view.stage = kResultScore;
    view.frame = 0;
    view.score_ready = view.winner != 1 ? 1 : 0;
    return 0;
}

// Stage 3's keys: the count-up, its skip and the way out.
int result_score_input(uint32_t keys)
{
    ResultViewState& view = result_view;
    const bool confirm = result_new(keys, kResultConfirmKeys);
    if (view.score_ready != 0)
        return confirm ? 1 : 0;
    ++view.frame;
    if (view.frame > kResultCountStart && view.frame <= view.largest + kResultCountStart
        && view.frame % kResultTickFrames == 0)
        front_hooks().Sound_PlaySe(kResultTickSound);
    const uint32_t wait = view.total >= kResultLargeTotal
        ? kResultWaitLarge
        : (view.total < kResultSmallTotal ? kResultWaitSmall : kResultWaitOther);
    if (view.frame >= view.largest + kResultCountStart + wait)
        view.score_ready = 1;
    if (confirm)
        view.score_ready = 1;
    return 0;
}

} // namespace

uint32_t result_face_delay()
{
    const uint32_t faces = std::max(result_view.happy_count, result_view.sad_count);
    return faces == 0 ? 0 : kResultFaceStep * faces + kResultFaceBase;
}

int port_front_result_start(int32_t winner)
{
    if (front_state.loaded == 0) {
        // The boot sequence belongs to the program's start: loading the front end here must not begin it.
        const uint32_t intro = front_state.intro_enabled;
        front_state.intro_enabled = 0;
        const int loaded = port_front_init();
        front_state.intro_enabled = intro;
        if (loaded != 0)
            return -1;
    }
    ResultViewState& view = result_view;
    std::memset(&view, 0, sizeof(view));
    view.previous_keys = kResultAllHeld;
    view.winner = winner;
    const uint32_t kind = result_game_kind();
    const bool versus = kind == kResultVersus;
    const BattleState* state = port_current_battle();
    if (state == nullptr) {
        view.open = 1;
        view.versus = versus ? 1 : 0;
        return 0;
    }
    const uint32_t winner_player = winner > 0 ? static_cast<uint32_t>(winner) : 0;
    const uint32_t winning_team = result_is_player(winner_player) ? state->players_ptr[winner_player].team : 0;
    if (result_collect_armies(*state, winning_team) != 0)
        return -1;
    uint32_t portrait = 0;
    if (versus) {
        if (winner_player != 0 && state->map_header_ptr->player_count != 0)
            portrait = result_versus_army(*state, winning_team);
    } else {
        portrait = result_is_player(winner_player) ? winner_player : 0;
    }
    if (portrait != 0) {
        view.co = state->players_ptr[portrait].co_slot[0] & kResultCoByteMask;
        view.partner = state->players_ptr[portrait].co_slot[1] & kResultCoByteMask;
        view.portrait_count = view.partner != 0 ? 2 : (view.co != 0 ? 1 : 0);
        if (kind == kResultCampaign && portrait != 1)
            view.portrait_count = 0;
        if (result_load_portrait_army() != 0)
            return -1;
    }
    view.open = 1;
    view.versus = versus ? 1 : 0;
    if (versus && view.portrait_count != 0)
        result_pick_quotes();
    return 0;
}

void port_front_result_reset()
{
    result_view.open = 0;
}

void port_front_result_clear()
{
    result_view = ResultViewState {};
}
KEST_MODULE_RESET(Subsystem, port_front_result_clear)

int port_front_result_input(uint16_t keys)
{
    ResultViewState& view = result_view;
    if (view.open == 0)
        return 0;
    int result = 0;
    switch (view.stage) {
    case kResultOutcome:
        if (view.intro_done == 0 && result_new(keys, kResultConfirmKeys)) {
            const uint32_t delay = result_face_delay();
            if (result_game_kind() == kResultSurvival) {
                if (view.frame >= delay + kResultSurvivalLeave)
                    result = 1;
            } else if (view.frame >= delay + kResultOutcomeConfirm) {
                view.intro_done = 1;
                view.frame = 0;
            }
        }
        break;
    case kResultVictory:
        if (result_new(keys, kResultConfirmKeys) && view.frame > kResultPageReady) {
            view.frame = 0;
            view.stage = kResultStatistics;
        }
        break;
    case kResultStatistics: result = result_statistics_input(keys); break;
    default: result = result_score_input(keys); break;
    }
    view.previous_keys = keys;
    return result;
}

int port_front_result_scorecard()
{
    return result_view.open != 0 && result_view.stage == kResultScore ? 1 : 0;
}

int port_front_result_score_ready()
{
    return static_cast<int>(result_view.score_ready);
}

int32_t port_front_result_music()
{
    return CoExp_IsSpecialMission() != 0 ? kResultSpecialMusic : kResultMusic;
}

void result_frame_bookkeeping()
{
    ResultViewState& view = result_view;
    if (view.intro_done != 0 && view.frame >= result_face_delay() + kResultOutroFrames) {
        view.intro_done = 0;
        if (view.portrait_count == 0 || view.versus != 0) {
            view.stage = kResultStatistics;
        } else {
            result_pick_quotes();
            view.stage = kResultVictory;
        }
        view.frame = 0;
        view.upper_frame = 0;
    } else {
        view.upper_frame = view.frame;
    }
    view.previous_scroll = view.scroll;
    ++view.scroll;
}
