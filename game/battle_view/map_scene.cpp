#include "game/battle_view/map_scene.h"

#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/map_camera.h"
#include "game/battle_view/map_feedback.h"
#include "game/battle_view/map_renderer.h"
#include "game/battle_view/map_view.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/processor_forms.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/runtime/screen_context.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The Design Room's own map id.
constexpr uint32_t kDesignMapId = 4;
// The recap's map ids.
constexpr uint32_t kFirstRecapId = 224;
constexpr uint32_t kLastRecapId = 268;
// The editor's camera preset.
constexpr uint32_t kEditorPreset = 1;
// Unit bytes: type in bits 0-5, army slot in bits 6-7.
constexpr uint8_t kUnitTypeMask = 0x3F;
constexpr uint16_t kSceneFullHp = 100;
// Armies: the neutral byte and players 1..4.
constexpr uint32_t kArmyBytes = 5;
// What a failed set-up remembers: a map id and an army byte no draw asks for.
constexpr uint32_t kNoSceneMap = 0xFFFFFFFFu;
constexpr uint8_t kNoSceneArmy = 0xFF;
// The editor scroll keeps the cursor's cell 32 pixels from the view's left and top edges and 48 from its right
// and bottom edges, moving 4 pixels a frame; the cursor glides 4 pixels a frame over at most one cell.
constexpr int32_t kScrollNearMargin = 32;
constexpr int32_t kScrollFarMargin = 48;
constexpr int32_t kScrollStep = 4;
constexpr int32_t kGlideStep = 4;
constexpr int32_t kGlideReach = 16;

// The private battle state: a copy of the current front's, rewired to the areas below and its own players.
BattleState editor;
// The module's state (port_map_scene_reset clears it; the private battle state above is set up anew for each scene).
struct MapSceneState {
    // The private battle state's map header, grid and unit slots.
    MapHeader editor_header {};
    MapGrid editor_tiles {};
    UnitRecord editor_units[kUnitSlotCount] {};
    // Whether the current front's map graphics were replaced (wholly or, by a failed set-up, in part) by a private
    // scene's, and for which map and armies the last good set-up was.
    bool editor_graphics_ready = false;
    uint32_t editor_graphics_map = 0;
    uint8_t editor_graphics_armies[kArmyBytes] = {};
    // The editor view: set up, its size in cells and the tick of its last update.
    bool editor_view_ready = false;
    int32_t editor_view_width = 0;
    int32_t editor_view_height = 0;
    uint32_t editor_view_tick = 0;
    // The editor view's scroll and the drawn (gliding) cursor, in map pixels.
    int32_t editor_scroll_x = 0;
    int32_t editor_scroll_y = 0;
    int32_t editor_cursor_x = 0;
    int32_t editor_cursor_y = 0;
};
MapSceneState map_scene_state;

// What a private draw or a close changes and puts back: the camera, its preset, the real header and the current
// front's battle state and graphics binding.
struct SavedView {
    MapCamera camera;
    int32_t preset;
    MapHeader header;
    BattleState* state;
    GraphicsContext* graphics;
};

SavedView save_view(BattleState* state)
{
    SavedView saved {};
    saved.camera = map_camera_state.data_022a7d5c;
    saved.preset = map_camera_state.gCameraPresetIndex;
    saved.header = *state->map_header_ptr;
    saved.state = state;
    saved.graphics = screen_contexts.data_027c0280;
    return saved;
}

void restore_view(const SavedView& saved)
{
    current_context()->battle[current_front()] = saved.state;
    *saved.state->map_header_ptr = saved.header;
    map_camera_state.gCameraPresetIndex = saved.preset;
    map_camera_state.data_022a7d5c = saved.camera;
    screen_contexts.data_027c0280 = saved.graphics;
    port_map_view_bind();
}

bool size_valid(int32_t width, int32_t height)
{
    return width >= 1 && width <= static_cast<int32_t>(kMapMaxSide) && height >= 1
        && height <= static_cast<int32_t>(kMapMaxSide) && width * height <= static_cast<int32_t>(kMapMaxCells);
}

// One axis of the editor scroll: s the scroll, d the cursor target, v the view and n the map size in cells.
int32_t scroll_axis(int32_t s, int32_t d, int32_t v, int32_t n)
{
    if (v >= n)
        return 0;
    const int32_t limit = (n - v) * 16;
    s = std::clamp(s, 0, limit);
    int32_t next = s;
    if (d < s)
        next = d - kScrollNearMargin;
    else if (d >= s + 16 * v)
        next = d - 16 * v + kScrollFarMargin;
    else if (d - s >= kScrollNearMargin)
        next = d - s > 16 * v - kScrollFarMargin ? s + kScrollStep : s;
    else
        next = s - kScrollStep;
    return std::clamp(next, 0, limit);
}

// One axis of the cursor glide: moves at most 4 pixels toward the target; a jump of more than a cell is taken at
// once.
int32_t glide_axis(int32_t drawn, int32_t target)
{
    const int32_t e = target - drawn;
    if (e < -kGlideReach || e > kGlideReach)
        return target;
    if (e > kGlideStep)
        return drawn + kGlideStep;
    if (e < -kGlideStep)
        return drawn - kGlideStep;
    return target;
}

// The editor's scroll and cursor for this draw.
void update_editor_view(int32_t width, int32_t height, int32_t cursor_x, int32_t cursor_y, uint32_t tick)
{
    const int32_t scene_target_x = cursor_x * 16;
    const int32_t scene_target_y = cursor_y * 16;
    if (!map_scene_state.editor_view_ready || map_scene_state.editor_view_width != width
        || map_scene_state.editor_view_height != height) {
        map_scene_state.editor_view_ready = true;
        map_scene_state.editor_view_width = width;
        map_scene_state.editor_view_height = height;
        map_scene_state.editor_view_tick = tick;
        map_scene_state.editor_cursor_x = scene_target_x;
        map_scene_state.editor_cursor_y = scene_target_y;
        map_scene_state.editor_scroll_x = 0;
        map_scene_state.editor_scroll_y = 0;
    } else if (tick == map_scene_state.editor_view_tick) {
        return;
    } else {
        map_scene_state.editor_view_tick = tick;
    }
    map_scene_state.editor_scroll_x
        = scroll_axis(map_scene_state.editor_scroll_x, scene_target_x, port_camera_view_width(), width);
    map_scene_state.editor_scroll_y
        = scroll_axis(map_scene_state.editor_scroll_y, scene_target_y, port_camera_view_height(), height);
    map_scene_state.editor_cursor_x = glide_axis(map_scene_state.editor_cursor_x, scene_target_x);
    map_scene_state.editor_cursor_y = glide_axis(map_scene_state.editor_cursor_y, scene_target_y);
}

// reduce_depth's arithmetic over `count` pixels, compiled for each processor's vectors.
[[gnu::always_inline]] inline void reduce_depth_arithmetic(uint32_t* pixels, uint32_t count)
{
    KEST_INDEPENDENT_ITERATIONS
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t out = 0xFF000000u;
        for (uint32_t shift = 0; shift <= 16; shift += 8) {
            const uint32_t c = ((pixels[i] >> shift) & 0xFFu) >> 3;
            const uint32_t c6 = c != 0 ? 2 * c + 1 : 0;
            out |= ((c6 << 2) | (c6 >> 4)) << shift;
        }
        pixels[i] = out;
    }
}

// The handheld's 3-D output depth: each channel keeps its top 5 bits c and becomes 2c + 1 (0 for c = 0) in 6 bits.
void reduce_depth(uint32_t* pixels)
{
    static const auto arithmetic = form_for_processor<reduce_depth_arithmetic, uint32_t*, uint32_t>();
    arithmetic(pixels, kScreenPixelCount);
}

// Builds the private scene from the caller's cells and draws it.
int private_draw(const uint16_t* tile_codes, const uint8_t* attributes, const uint8_t* units, int32_t width,
    int32_t height, const uint8_t* armies, uint32_t map_id, int32_t cursor_x, int32_t cursor_y, uint32_t tick,
    int32_t cursor_kind, uint32_t* pixels, bool recap)
{
    if (tile_codes == nullptr || attributes == nullptr || armies == nullptr || pixels == nullptr)
        return -1;
    for (uint32_t i = 0; i < kArmyBytes; ++i)
        if (armies[i] > kArmyLast)
            return -1;
    BattleState* real = port_current_battle();
    if (real == nullptr)
        return -1;
    const SavedView saved = save_view(real);

    editor = *real;
    map_scene_state.editor_header = *real->map_header_ptr;
    std::memset(&map_scene_state.editor_tiles, 0, sizeof(map_scene_state.editor_tiles));
    std::memset(map_scene_state.editor_units, 0, sizeof(map_scene_state.editor_units));
    editor.map_header_ptr = &map_scene_state.editor_header;
    editor.map_grid_ptr = &map_scene_state.editor_tiles;
    editor.units_ptr = map_scene_state.editor_units;
    editor.players_ptr = editor.players;
    std::memset(editor.tile_hp, 0, sizeof(editor.tile_hp));
    std::memset(editor.map_objects, 0, sizeof(editor.map_objects));

    map_scene_state.editor_header.width = static_cast<uint16_t>(width);
    map_scene_state.editor_header.height = static_cast<uint16_t>(height);
    map_scene_state.editor_header.map_id = static_cast<uint16_t>(map_id);
    map_scene_state.editor_header.land
        = map_id == kDesignMapId || map_id >= kMapHeaderRowCount ? 0 : map_tables.Ov000_gMapHeaders[map_id].land;
    map_scene_state.editor_header.fog = 0;
    map_scene_state.editor_header.weather = kWeatherClear;
    map_scene_state.editor_header.scroll_x = static_cast<int16_t>(map_scene_state.editor_scroll_x);
    map_scene_state.editor_header.scroll_y = static_cast<int16_t>(map_scene_state.editor_scroll_y);
    editor.current_player = 1;
    editor.cursor_x = static_cast<int16_t>(cursor_x);
    editor.cursor_y = static_cast<int16_t>(cursor_y);
    for (uint32_t p = 1; p <= kPlayerCount; ++p) {
        const uint8_t army = armies[p] != 0 ? armies[p] : static_cast<uint8_t>(p);
        editor.players[p].army = army;
        editor.players[p].colour_slot = army;
    }

    uint32_t placed[kPlayerCount] = {};
    for (int32_t y = 0; y < height; ++y) {
        map_scene_state.editor_tiles.row_starts[y] = static_cast<uint16_t>(y * width);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t cell = static_cast<uint32_t>(y * width + x);
            map_scene_state.editor_tiles.terrain[cell] = attributes[cell];
            map_scene_state.editor_tiles.tile_codes[cell] = tile_codes[cell];
            map_scene_state.editor_tiles.vision[0][cell] = 1;
            map_scene_state.editor_tiles.vision[1][cell] = 1;
            if (units == nullptr)
                continue;
            const uint32_t type = units[cell] & kUnitTypeMask;
            const uint32_t army = units[cell] >> 6;
            if (type < kTypeFirst || type > kTypeLast || placed[army] >= kUnitSlotsUsedPerPlayer)
                continue;
            const uint32_t slot = army * kUnitSlotsPerPlayer + ++placed[army];
            UnitRecord& unit = map_scene_state.editor_units[slot];
            unit.type = UnitType { type };
            unit.x = static_cast<uint8_t>(x);
            unit.y = static_cast<uint8_t>(y);
            unit.status = kSceneFullHp;
            map_scene_state.editor_tiles.visible_units[cell] = static_cast<uint8_t>(slot);
            map_scene_state.editor_tiles.all_units[cell] = static_cast<uint8_t>(slot);
        }
    }
    current_context()->battle[current_front()] = &editor;

    const bool same_armies = std::equal(armies, armies + kArmyBytes, map_scene_state.editor_graphics_armies);
    if (!map_scene_state.editor_graphics_ready || map_scene_state.editor_graphics_map != map_id || !same_armies) {
        // The set-up starts by replacing the front's graphics, so the ready flag is set before it and stays set when
        // it fails: closing the editor then sets the real front's graphics up again, whether or not a set-up ever
        // succeeded.
        map_scene_state.editor_graphics_ready = true;
        port_diagnostic("Design Room: initializing map renderer (%ux%u)", static_cast<unsigned>(width),
            static_cast<unsigned>(height));
        const int result = port_map_view_init();
        port_diagnostic("Design Room: map renderer initialization returned %d", result);
        if (result != 0) {
            // Fixed: the map and armies of the last good set-up are forgotten, so the next draw tries the set-up
            // again instead of drawing with graphics the failed one left half replaced.
            map_scene_state.editor_graphics_map = kNoSceneMap;
            std::fill(std::begin(map_scene_state.editor_graphics_armies),
                std::end(map_scene_state.editor_graphics_armies), kNoSceneArmy);
            restore_view(saved);
            return -1;
        }
        map_scene_state.editor_graphics_map = map_id;
        std::copy(armies, armies + kArmyBytes, map_scene_state.editor_graphics_armies);
    }
    if (!recap)
        port_camera_preset(kEditorPreset);
    update_editor_view(width, height, cursor_x, cursor_y, tick);
    map_scene_state.editor_header.scroll_x = static_cast<int16_t>(map_scene_state.editor_scroll_x);
    map_scene_state.editor_header.scroll_y = static_cast<int16_t>(map_scene_state.editor_scroll_y);
    battle_view_hooks().port_map_animation_tick(tick);
    map_renderer_state.camera_editor_scene = true;
    int result = camera_draw(map_scene_state.editor_scroll_y / 16, pixels, 1, 1);
    map_renderer_state.camera_editor_scene = false;
    if (result == 0) {
        if (!recap)
            port_feedback_editor_cursor(
                pixels, tick, map_scene_state.editor_cursor_x, map_scene_state.editor_cursor_y, cursor_kind);
        reduce_depth(pixels);
    }
    restore_view(saved);
    return result;
}

// Sets the real front's map graphics up again.
void restore_real_graphics()
{
    BattleState* real = port_current_battle();
    if (real == nullptr)
        return;
    const SavedView saved = save_view(real);
    map_scene_state.editor_graphics_ready = false;
    port_map_view_init();
    restore_view(saved);
}

} // namespace

int port_map_editor_draw(const uint16_t* tile_codes, const uint8_t* attributes, const uint8_t* units, int32_t width,
    int32_t height, const uint8_t* armies, int32_t cursor_x, int32_t cursor_y, uint32_t tick, int32_t cursor_kind,
    int32_t shown_rows, uint32_t* pixels)
{
    if (!size_valid(width, height))
        return -1;
    map_renderer_state.camera_quad_rows = shown_rows;
    const int result = private_draw(tile_codes, attributes, units, width, height, armies, kDesignMapId, cursor_x,
        cursor_y, tick, cursor_kind, pixels, false);
    map_renderer_state.camera_quad_rows = kCameraAllRows;
    return result;
}

int port_map_recap_draw(const uint16_t* tile_codes, const uint8_t* attributes, int32_t width, int32_t height,
    const uint8_t* armies, uint32_t map_id, int32_t camera_x, int32_t camera_y, int32_t camera_z, uint32_t tick,
    uint32_t* pixels)
{
    if (map_id < kFirstRecapId || map_id > kLastRecapId)
        return -1;
    map_renderer_state.recap_camera = true;
    map_renderer_state.recap_camera_x = camera_x;
    map_renderer_state.recap_camera_y = camera_y;
    map_renderer_state.recap_camera_z = camera_z;
    int result = -1;
    if (size_valid(width, height))
        result
            = private_draw(tile_codes, attributes, nullptr, width, height, armies, map_id, 0, 0, tick, 0, pixels, true);
    map_renderer_state.recap_camera = false;
    return result;
}

void port_map_editor_reset_view()
{
    map_scene_state.editor_view_ready = false;
    map_scene_state.editor_scroll_x = 0;
    map_scene_state.editor_scroll_y = 0;
}

void port_map_editor_close()
{
    port_map_editor_reset_view();
    if (map_scene_state.editor_graphics_ready)
        restore_real_graphics();
}

void port_map_editor_suspend()
{
    if (map_scene_state.editor_graphics_ready)
        restore_real_graphics();
}

int32_t port_map_editor_scroll_x()
{
    return map_scene_state.editor_scroll_x;
}

int32_t port_map_editor_scroll_y()
{
    return map_scene_state.editor_scroll_y;
}

int32_t port_map_editor_cursor_x()
{
    return map_scene_state.editor_cursor_x;
}

int32_t port_map_editor_cursor_y()
{
    return map_scene_state.editor_cursor_y;
}

int port_map_editor_graphics_ready()
{
    return map_scene_state.editor_graphics_ready ? 1 : 0;
}

void port_map_scene_reset()
{
    map_scene_state = MapSceneState {};
}

KEST_MODULE_RESET(Subsystem, port_map_scene_reset)
