#include "game/effects/power_field_view.h"

#include "game/effects/capture_view.h"
#include "game/effects/co_power.h"
#include "game/effects/co_power_functions.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/effects_common.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/missile_effects.h"
#include "game/effects/power_cutin.h"
#include "game/effects/power_draw.h"
#include "game/effects/tile_effects.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/rom_files.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

using effects_common::kCellBytes;
using effects_common::kFileNameBytes;
using effects_common::kPaletteBytes;

constexpr uint32_t kLastEffectFile = 8;
constexpr uint32_t kEffectTilesBytes = 8192;
constexpr uint32_t kEffectTilesMinimum = 4096;
// Frames of a CO power's cell effect, and the cell list of each frame (eight 16-byte lists).
constexpr uint32_t kCoEffectFrames = 20;
constexpr uint32_t kCoEffectListBytes = 16;
constexpr uint8_t kCoEffectList[kCoEffectFrames] = { 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7 };
// Strikes: frames of a missile and of the special strike.
constexpr uint32_t kMissileFrames = 2;
constexpr uint32_t kSpecialFrames = 90;
constexpr uint32_t kSoundSpecial = 182;
constexpr uint32_t kBlastTilesMax = 65536;
constexpr uint32_t kBlastMapBytes = 2048;
constexpr uint32_t kBlastSpriteTilesMax = 4096;

// A sprite stepped through animation 0 of offset-form animation data: which cell list shows and for how long.
struct FieldSprite {
    const uint8_t* data; // null: free or ended
    uint32_t size;
    uint32_t start; // first pair of the sequence
    uint32_t cursor; // current pair
    uint32_t left; // frames the current cell list still shows
    uint32_t stopped; // the sequence reached a stop
    const uint8_t* cells; // current cell list
};

// One running cell effect.
struct FieldSlot {
    int32_t x;
    int32_t y;
    uint32_t frame;
    uint32_t active;
    FieldSprite sprite;
};

// The playback state besides the power field's own fields.
struct FieldView {
    FieldSlot slots[kFieldSlots];
    uint32_t spawn_delay; // frames before the next cell effect may start
    uint32_t running; // active slots
    uint32_t effect_size; // bytes of the loaded cell-effect tiles (0 = not loaded)
    uint8_t effect_tiles[kEffectTilesBytes];
    uint8_t effect_palette[kPaletteBytes];
    TransitionBg blast_layer;
    uint8_t blast_tiles[kBlastSpriteTilesMax];
    uint32_t blast_tiles_size;
    uint8_t blast_palette[kPaletteBytes];
    FieldSprite blast_sprite;
};
// The field playback's state (one record; port_power_field_view_reset clears it only after a draw).
struct PowerFieldViewState {
    // The one field playback.
    FieldView field_view;
    // Whether a draw has run since the last reset: only then can the playback hold anything to clear.
    bool field_view_used = false;
};
PowerFieldViewState field_playback;

bool read_sprite_u16(const FieldSprite& sprite, uint32_t at, uint32_t* out)
{
    if (static_cast<uint64_t>(at) + 2 > sprite.size)
        return false;
    *out = byte_cursor::load_u16le(sprite.data + at);
    return true;
}

// The cell list of frame `frame`, or null when it lies outside the data.
const uint8_t* frame_cells(const FieldSprite& sprite, uint32_t frame)
{
    uint32_t table = 0;
    uint32_t offset = 0;
    if (!read_sprite_u16(sprite, 0, &table) || !read_sprite_u16(sprite, (table & ~1u) + 2 * frame, &offset))
        return nullptr;
    uint32_t at = (table & ~1u) + (offset & ~1u);
    uint32_t first = 0;
    if (!read_sprite_u16(sprite, at, &first))
        return nullptr;
    if ((first & 0x8000u) != 0)
        at += 2 * (3 * (first & 0x7FFFu) + 1);
    uint32_t count = 0;
    if (!read_sprite_u16(sprite, at, &count) || static_cast<uint64_t>(at) + 2 + kCellBytes * count > sprite.size)
        return nullptr;
    return sprite.data + at;
}

// Loads the cell list at the cursor, passing commands; the sprite ends (data null) on an end command or bad data.
void sprite_load(FieldSprite& sprite)
{
    // Fixed: a sequence that loops without a frame, or runs off its data, ends the sprite instead of spinning or
    // reading beyond the table.
    for (uint32_t steps = 0; steps < 256; ++steps) {
        uint32_t duration = 0;
        uint32_t value = 0;
        if (!read_sprite_u16(sprite, sprite.cursor, &duration) || !read_sprite_u16(sprite, sprite.cursor + 2, &value))
            break;
        if (duration != 0) {
            sprite.cells = frame_cells(sprite, value);
            sprite.left = duration;
            if (sprite.cells == nullptr)
                break;
            return;
        }
        if (value == 0) {
            sprite.stopped = 1;
            return;
        }
        if (value == 1)
            break;
        sprite.cursor = value == 255 ? sprite.start : sprite.cursor + 4;
    }
    sprite.data = nullptr;
}

void sprite_start(FieldSprite& sprite, const uint8_t* data, uint32_t size)
{
    sprite = FieldSprite { data, size, 0, 0, 0, 0, nullptr };
    uint32_t animations = 0;
    uint32_t sequence = 0;
    if (!read_sprite_u16(sprite, 2, &animations) || !read_sprite_u16(sprite, animations & ~1u, &sequence)) {
        sprite.data = nullptr;
        return;
    }
    sprite.start = (animations & ~1u) + (sequence & ~1u);
    sprite.cursor = sprite.start;
    sprite_load(sprite);
}

// One step; 1 while the animation runs.
int sprite_advance(FieldSprite& sprite)
{
    if (sprite.data == nullptr || sprite.stopped != 0)
        return 0;
    if (sprite.left > 1) {
        --sprite.left;
        return 1;
    }
    sprite.cursor += 4;
    sprite_load(sprite);
    return sprite.data != nullptr && sprite.stopped == 0 ? 1 : 0;
}

const CoPowerBlock& field_block()
{
    return co_tables.gCoTable[gPowerField.co < kCoCount ? gPowerField.co : 0]
        .levels[gPowerField.kind < 3 ? gPowerField.kind : 0];
}

const char* name_at(const uint8_t* table, uint32_t index)
{
    static char name[kFileNameBytes + 1];
    std::memcpy(name, table + index * kFileNameBytes, kFileNameBytes);
    name[kFileNameBytes] = '\0';
    return name;
}

const char* power_kind_name()
{
    return gPowerField.kind == kPowerKindSuper ? "super power" : "CO power";
}

// Reports why the field effects cannot go on, with the CO and the power; -1 (the frame fails, which ends the game's
// main loop). The first fault is latched (logged, and printed on standard error as the game ends); where a lower
// layer latched its own first (the file layer's "asset file could not be opened"), the reason is also given as a line
// of its own in the log and on standard error.
#if defined(__GNUC__)
__attribute__((format(KEST_PRINTF_FORMAT, 1, 2)))
#endif
int field_fault(const char* format, ...)
{
    char what[kFaultTextCapacity];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(what, sizeof(what), format, arguments);
    va_end(arguments);
    const FaultLatch* latch = port_fault_current();
    if (latch != nullptr && latch->flag != 0)
        port_report_line(
            1, "power field effects of CO %u's %s: %s", static_cast<unsigned>(gPowerField.co), power_kind_name(), what);
    else
        port_task_fault(
            "power field effects of CO %u's %s: %s", static_cast<unsigned>(gPowerField.co), power_kind_name(), what);
    return -1;
}

// Loads the cell-effect tiles and palette that the power's block names; on failure the fault says which file or
// index stopped the field effects (the caller then ends the frame with -1).
int load_effect_graphics()
{
    const CoPowerBlock& block = field_block();
    const uint32_t file = block.effect_file;
    const uint32_t palette = block.effect_palette;
    if (file > kLastEffectFile || palette > kLastEffectFile)
        return field_fault("effect file index %u or palette index %u is not 0..8", static_cast<unsigned>(file),
            static_cast<unsigned>(palette));
    port_file_register(field_playback.field_view.effect_tiles, sizeof(field_playback.field_view.effect_tiles));
    const uint32_t size = File_UnpackTo(field_playback.field_view.effect_tiles, name_at(power_effect_files, file));
    if (size < kEffectTilesMinimum)
        return field_fault("effect file %u \"%s\" could not be read or gave %u bytes (at least %u needed)",
            static_cast<unsigned>(file), name_at(power_effect_files, file), static_cast<unsigned>(size),
            static_cast<unsigned>(kEffectTilesMinimum));
    const auto colours = transition_read(name_at(power_effect_palettes, palette), kPaletteBytes);
    if (!colours)
        return field_fault("palette file %u \"%s\" cannot be read", static_cast<unsigned>(palette),
            name_at(power_effect_palettes, palette));
    std::memcpy(field_playback.field_view.effect_palette, colours->data(), kPaletteBytes);
    field_playback.field_view.effect_size = std::min<uint32_t>(size, kEffectTilesBytes);
    return 0;
}

bool super_power()
{
    return gPowerField.kind == kPowerKindSuper;
}

void project(int32_t x, int32_t y, int32_t* px, int32_t* py)
{
    *px = 0;
    *py = 0;
    effects_hooks().port_map_camera_point(static_cast<float>(16 * x + 8), static_cast<float>(16 * y + 8), px, py);
}

int draw_map(uint32_t* pixels)
{
    effects_hooks().port_map_camera_follow(0);
    return effects_hooks().port_map_camera_draw_current(pixels) != 0 ? field_fault("the battle map could not be drawn")
                                                                     : 0;
}

// Starts the camera scroll to the cell once; true once it has started.
bool scroll_to(int32_t x, int32_t y)
{
    if (gPowerField.scroll_started == 0 && effects_hooks().port_camera_scroll_tile(x, y, 0) != 0)
        gPowerField.scroll_started = 1;
    return gPowerField.scroll_started != 0;
}

// The cell list of frame m of a CO power's cell effect.
const uint8_t* co_effect_cells(uint32_t m)
{
    const uint32_t at = kCoEffectListBytes * kCoEffectList[m];
    // Fixed: the table holds a single list; later steps whose list would lie beyond it show that list.
    if (at + 2 + kCellBytes > sizeof(port_direct_data_02166eb4))
        return port_direct_data_02166eb4;
    return port_direct_data_02166eb4 + at;
}

void draw_slots(uint32_t* pixels)
{
    for (FieldSlot& slot : field_playback.field_view.slots) {
        if (slot.active == 0)
            continue;
        const uint32_t m = slot.frame++;
        int32_t px = 0;
        int32_t py = 0;
        project(slot.x, slot.y, &px, &py);
        if (super_power()) {
            piece(pixels, field_playback.field_view.effect_tiles, field_playback.field_view.effect_size,
                field_playback.field_view.effect_palette, slot.sprite.cells, 0, px, py);
            if (sprite_advance(slot.sprite) == 0)
                slot.active = 0;
        } else {
            piece(pixels, field_playback.field_view.effect_tiles, field_playback.field_view.effect_size,
                field_playback.field_view.effect_palette, co_effect_cells(m), 0, px, py);
            if (m + 1 >= kCoEffectFrames)
                slot.active = 0;
        }
        if (slot.active == 0)
            --field_playback.field_view.running;
    }
}

// Starts the cell effect of the next entry when the camera has arrived; -1 when no slot is free.
int spawn(const PowerFieldEntry& entry)
{
    if (field_playback.field_view.spawn_delay != 0 || !scroll_to(entry.x, entry.y)
        || effects_hooks().port_camera_busy() != 0)
        return 0;
    FieldSlot* free = nullptr;
    for (FieldSlot& slot : field_playback.field_view.slots)
        if (slot.active == 0) {
            free = &slot;
            break;
        }
    if (free == nullptr)
        return field_fault("all 24 cell-effect slots are in use");
    *free = FieldSlot { entry.x, entry.y, 0, 1, {} };
    if (super_power()) {
        sprite_start(free->sprite, port_direct_gTileSpriteFile, sizeof(port_direct_gTileSpriteFile));
        if (free->sprite.data == nullptr) {
            free->active = 0;
            return field_fault("the cell-effect sprite animation (field_v3.bin) shows no frame");
        }
    }
    ++field_playback.field_view.running;
    gPowerField.scroll_started = 0;
    field_playback.field_view.spawn_delay = kFieldSpawnDelay;
    ++gPowerField.shown;
    const uint16_t sound = field_block().field_sounds[gPowerField.shown % 2 == 0 ? 0 : 1];
    if (sound != 0)
        effects_hooks().port_unit_audio_effect(sound);
    return 0;
}

int load_blast()
{
    port_file_register(field_playback.field_view.blast_layer.tiles, kBlastTilesMax);
    const uint32_t tiles = File_UnpackTo(field_playback.field_view.blast_layer.tiles, "/syogun/1fe");
    const auto map = transition_read("/syogun/1fd", kBlastMapBytes);
    const auto layerPalette = transition_read("/syogun/1ff", kPaletteBytes);
    port_file_register(field_playback.field_view.blast_tiles, sizeof(field_playback.field_view.blast_tiles));
    const uint32_t spriteTiles = File_UnpackTo(field_playback.field_view.blast_tiles, "/syogun/1fb");
    const auto spritePalette = transition_read("/syogun/1fc", kPaletteBytes);
    const char* missing = tiles == 0 ? "/syogun/1fe"
        : !map                       ? "/syogun/1fd"
        : !layerPalette              ? "/syogun/1ff"
        : spriteTiles == 0           ? "/syogun/1fb"
        : !spritePalette             ? "/syogun/1fc"
                                     : nullptr;
    if (missing != nullptr)
        return field_fault("the special strike's file \"%s\" cannot be read", missing);
    TransitionBg& layer = field_playback.field_view.blast_layer;
    std::memset(layer.map, 0, sizeof(layer.map));
    std::memcpy(layer.map, map->data(), kBlastMapBytes);
    std::memcpy(layer.palette, layerPalette->data(), kPaletteBytes);
    layer.tile_bytes = std::min(tiles, kBlastTilesMax);
    layer.palette_bytes = kPaletteBytes;
    layer.width = 32;
    layer.height = 32;
    layer.depth = 4;
    std::memcpy(field_playback.field_view.blast_palette, spritePalette->data(), kPaletteBytes);
    field_playback.field_view.blast_tiles_size
        = std::min<uint32_t>(spriteTiles, sizeof(field_playback.field_view.blast_tiles));
    sprite_start(field_playback.field_view.blast_sprite, port_direct_data_02134d68, sizeof(port_direct_data_02134d68));
    return field_playback.field_view.blast_sprite.data != nullptr
        ? 0
        : field_fault("the special strike's sprite animation (field_v3.bin) shows no frame");
}

// The special strike's picture added over the rows above the cell.
void add_blast(uint32_t* pixels, int32_t py, uint32_t n)
{
    const int32_t strength = n <= 4 ? static_cast<int32_t>(16 * n / 5)
        : n <= 74                   ? 16
                                    : (90 - static_cast<int32_t>(n)) * 16 / 15;
    const int32_t rows = std::min(py, kPowerScreenHeight);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < kPowerScreenWidth; ++x) {
            const uint32_t over = power_draw.transition_layer[y * kPowerScreenWidth + x];
            if (over == 0)
                continue;
            uint32_t& pixel = pixels[y * kPowerScreenWidth + x];
            uint32_t out = 0xFF000000u;
            for (uint32_t shift : { 16u, 8u, 0u }) {
                const int32_t value = (strength * static_cast<int32_t>((over >> shift) & 0xFFu)
                                          + 16 * static_cast<int32_t>((pixel >> shift) & 0xFFu))
                    / 16;
                out |= static_cast<uint32_t>(std::min(255, value)) << shift;
            }
            pixel = out;
        }
}

int strike_frame(uint32_t* pixels, const PowerFieldEntry& entry)
{
    const bool started = scroll_to(entry.x, entry.y);
    if (draw_map(pixels) != 0)
        return -1;
    if (effects_hooks().port_camera_busy() != 0 || !started)
        return 1;
    int32_t px = 0;
    int32_t py = 0;
    project(entry.x, entry.y, &px, &py);
    const uint32_t n = gPowerField.strike_frame;
    uint32_t length = kMissileFrames;
    if (entry.kind == kFieldMissile) {
        if (n == 0 && PortBlast_PowerMissileStart(entry.x, entry.y) == 0)
            return field_fault("the missile could not start");
    } else {
        length = kSpecialFrames;
        if (n == 0) {
            if (load_blast() != 0)
                return -1;
            effects_hooks().port_unit_audio_effect(kSoundSpecial);
            if (PortRetailAi_CaptureViewInit() == 0)
                return field_fault("the map-effect layer could not be prepared for the special strike");
            PortTile_Flash(4, 0, 20, nullptr);
            PortTile_Shake(2, 90, nullptr);
        }
        if (present_layer_render(
                field_playback.field_view.blast_layer, (48 - px) & 255, (216 - py) & 255, power_draw.transition_layer)
            != 0)
            return field_fault("the special strike's picture could not be drawn");
        add_blast(pixels, py, n);
        if (n >= 5 && field_playback.field_view.blast_sprite.data != nullptr) {
            piece(pixels, field_playback.field_view.blast_tiles, field_playback.field_view.blast_tiles_size,
                field_playback.field_view.blast_palette, field_playback.field_view.blast_sprite.cells, 0, px, py);
            sprite_advance(field_playback.field_view.blast_sprite);
        }
    }
    if (PortRetailAi_CaptureViewDraw(pixels) < 0)
        return field_fault("the map-effect layer could not be drawn");
    if (n + 1 >= length && PortRetailAi_CaptureViewPending() == 0) {
        ++gPowerField.shown;
        gPowerField.scroll_started = 0;
        gPowerField.strike_frame = 0;
    } else {
        ++gPowerField.strike_frame;
    }
    return 1;
}

} // namespace

int power_field_draw(uint32_t* pixels)
{
    const bool entriesLeft = gPowerField.shown < gPowerField.count;
    if (!entriesLeft && field_playback.field_view.running == 0)
        return 0;
    field_playback.field_view_used = true;
    const PowerFieldEntry* next = entriesLeft ? &gPowerField.entries[gPowerField.shown] : nullptr;
    if (((next != nullptr && next->kind == kFieldChanged) || field_playback.field_view.running != 0)
        && field_playback.field_view.effect_size == 0 && load_effect_graphics() != 0)
        return -1;
    if (next != nullptr && next->kind != kFieldChanged && field_playback.field_view.running == 0)
        return strike_frame(pixels, *next);
    if (next != nullptr && next->kind == kFieldChanged && spawn(*next) != 0)
        return -1;
    if (draw_map(pixels) != 0)
        return -1;
    draw_slots(pixels);
    if (field_playback.field_view.spawn_delay != 0)
        --field_playback.field_view.spawn_delay;
    return 1;
}

int power_field_running()
{
    return field_playback.field_view.running != 0 ? 1 : 0;
}

uint32_t power_field_active_slots()
{
    return field_playback.field_view.running;
}

void power_field_view_forget_graphics()
{
    field_playback.field_view.effect_size = 0;
}

void port_power_field_view_reset()
{
    // Clearing the playback only after a draw leaves its pages untouched in a run without one.
    if (field_playback.field_view_used)
        std::memset(&field_playback.field_view, 0, sizeof(field_playback.field_view));
    field_playback.field_view_used = false;
}
KEST_MODULE_RESET(Subsystem, port_power_field_view_reset)
