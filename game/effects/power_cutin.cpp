#include "game/effects/power_cutin.h"

#include "game/effects/co_power.h"
#include "game/effects/co_power_functions.h"
#include "game/effects/co_swap_view.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/power_draw.h"
#include "game/effects/power_field_view.h"
#include "game/effects/tag_transition.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/tiled_bg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace rules;

uint32_t present_enabled;
uint32_t present_on;
uint32_t present_frame;
uint32_t present_last;
uint32_t present_tag;
uint32_t present_co;
uint32_t present_count;
uint32_t present_width;
uint32_t present_length;
int32_t present_x[kPresentLetters];
uint32_t present_valid[kPresentLetters];
uint8_t present_glyphs[kPresentLetters][kPresentGlyphBytes];
const uint8_t* present_font_palette;
uint8_t present_portrait[16384];
uint32_t present_portrait_size;
uint32_t transition_kind;
uint32_t transition_total;
uint32_t transition_last_frame;
uint32_t transition_snapshot_valid;
uint32_t transition_upper_snapshot_valid;
uint32_t transition_upper_ready;
uint32_t transition_dual;

namespace {

// Bytes of one palette and of one ROM file name entry.
constexpr uint32_t kPaletteBytes = 32;
constexpr uint32_t kFileNameBytes = 48;
// Highest CO id.
constexpr uint32_t kLastCo = 27;

// Offsets in power_break_resource: the band tiles, the band maps (invader and other armies), the edge tiles,
// the edge animation and the army palettes.
constexpr uint32_t kBandTilesBytes = 2048;
constexpr uint32_t kBandMapAt = 728;
constexpr uint32_t kBandMapInvaderAt = 1048;
constexpr uint32_t kBandMapBytes = 1536;
constexpr uint32_t kEdgeTilesAt = 1700;
constexpr uint32_t kEdgeTilesLength = 732;
constexpr uint32_t kEdgeAnimationAt = 2156;
constexpr uint32_t kEdgeAnimationLength = 116;
constexpr uint32_t kArmyPalettesAt = 2272;
// The fonts: glyph data limit and palette offset, normal and tag.
constexpr uint32_t kFontLimit = 5700;
constexpr uint32_t kFontPaletteAt = 5668;
constexpr uint32_t kTagFontLimit = 9008;
constexpr uint32_t kTagFontPaletteAt = 8976;
// Glyph sizes.
constexpr int32_t kGlyphWidth = 16;
constexpr int32_t kTagGlyphWidth = 32;
constexpr int32_t kGlyphHeight = 32;

// Super power transition: the banner, band strip, change and wallpaper layers.
constexpr uint32_t kBannerMapAt = 364;
constexpr uint32_t kBannerMapInput = 400;
constexpr uint32_t kStripMapAt = 1436;
constexpr uint32_t kStripMapInput = 996;
constexpr uint32_t kChangeMapAt = 9536;
constexpr uint32_t kChangeMapInput = 1768;
constexpr uint32_t kChangePaletteAt = 11124;
constexpr uint32_t kChangePaletteBytes = 96;
constexpr uint32_t kWallpaperPaletteBytes = 512;
enum SuperLayer : uint32_t { kLayerBanner = 0, kLayerStrip = 1, kLayerChange = 2, kLayerWallpaper = 3 };
// Frames the super power transition adds to the name's length.
constexpr uint32_t kSuperExtra = 318;

// Sounds.
constexpr uint32_t kSoundSuperInvader = 190;
constexpr uint32_t kSoundSuper = 191;
constexpr uint32_t kSoundLetter = 186;
constexpr uint32_t kSoundTagLetter = 187;
constexpr uint32_t kSoundFlash = 188;

// Bytes of one sprite of a cell list.
constexpr uint32_t kCellBytes = 6;

// Tiles of the CO power band.
uint8_t present_tiles[2048];
// The band's 32 x 32 tile map (1536 bytes decoded, the rest 0).
uint8_t present_map[2048];
// The army's band palette (16 colours).
const uint8_t* present_palette;
// Tiles of the super power edge sprites.
uint8_t transition_edge[4096];
// Their byte count.
uint32_t transition_edge_size;

const uint8_t* font_data()
{
    return present_tag != 0 ? power_tag_font : power_break_font;
}

// Decodes `input` bytes at `at` of a block into a destination; the decoded size, or -1 on a failed decode.
int64_t unpack(
    const uint8_t* block, uint32_t block_size, uint32_t at, uint32_t input, uint8_t* destination, uint32_t capacity)
{
    if (static_cast<uint64_t>(at) + input > block_size)
        return -1;
    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(block + at, input, destination, capacity, &written, &consumed) != 0)
        return -1;
    return static_cast<int64_t>(written);
}

uint32_t army_palette_index()
{
    const BattleState& state = battle();
    const uint8_t army = state.players_ptr[state.current_player].army;
    if (army != 0)
        return (static_cast<uint32_t>(army) - 1) % kArmyCount;
    return (state.current_player - 1) % kArmyCount;
}

// Letter placement by character: x from the running width and the advance, normal and tag.
struct LetterMetrics {
    int32_t x;
    int32_t advance;
};
LetterMetrics letter_metrics(uint8_t character, bool tag)
{
    switch (character) {
    case ' ': return tag ? LetterMetrics { -13, 6 } : LetterMetrics { -6, 4 };
    case '\'':
    case 'i':
    case 'l':
    case 0xED: return tag ? LetterMetrics { -11, 10 } : LetterMetrics { -4, 8 };
    case '-': return tag ? LetterMetrics { -10, 12 } : LetterMetrics { -3, 10 };
    case 'I':
    case 'j':
    case 0xEF: return tag ? LetterMetrics { -9, 14 } : LetterMetrics { -2, 12 };
    case 'W': return tag ? LetterMetrics { -5, 21 } : LetterMetrics { 0, 15 };
    default: return tag ? LetterMetrics { -7, 17 } : LetterMetrics { 0, 15 };
    }
}

// Lays out and decodes the letters of the power's name.
void layout_name(const char* name)
{
    const bool tag = present_tag != 0;
    const uint8_t* font = font_data();
    const uint8_t* offsets = tag ? power_tag_font_offsets : power_font_offsets;
    const uint32_t limit = tag ? kTagFontLimit : kFontLimit;
    present_font_palette = font + (tag ? kTagFontPaletteAt : kFontPaletteAt);
    int32_t width = 0;
    uint32_t count = 0;
    for (const char* at = name; at != nullptr && *at != '\0' && count < kPresentLetters; ++at, ++count) {
        const uint8_t character = static_cast<uint8_t>(*at);
        present_valid[count] = 0;
        std::memset(present_glyphs[count], 0, kPresentGlyphBytes);
        const void* found = std::memchr(power_alphabet, character, sizeof(power_alphabet) - 1);
        if (found == nullptr) {
            // A character the font lacks takes no space.
            present_x[count] = width;
            continue;
        }
        const uint32_t index = static_cast<uint32_t>(static_cast<const uint8_t*>(found) - power_alphabet);
        const uint32_t offset = byte_cursor::load_u16le(offsets + 2 * index);
        if (offset < limit
            && unpack(font, limit, offset, limit - offset, present_glyphs[count], kPresentGlyphBytes) >= 0)
            present_valid[count] = 1;
        const LetterMetrics metrics = letter_metrics(character, tag);
        present_x[count] = width + metrics.x;
        width += metrics.advance;
    }
    present_count = count;
    present_width = static_cast<uint32_t>(width);
}

// The super power transition's layers and edge tiles; 0, or -1 when one cannot be read.
int load_super()
{
    const uint8_t* palette = present_palette;
    if (present_layer_load(transition_bg[kLayerBanner], super_banner_resource, sizeof(super_banner_resource), 0,
            sizeof(super_banner_resource), super_banner_resource, sizeof(super_banner_resource), kBannerMapAt,
            kBannerMapInput, 4096, palette, kPaletteBytes, 32, 64)
        != 0)
        return -1;
    if (present_layer_load(transition_bg[kLayerStrip], super_banner_resource, sizeof(super_banner_resource), 0,
            sizeof(super_banner_resource), power_break_resource, sizeof(power_break_resource), kStripMapAt,
            kStripMapInput, 2048, palette, kPaletteBytes, 32, 32)
        != 0)
        return -1;
    if (present_layer_load(transition_bg[kLayerChange], super_change_resource, sizeof(super_change_resource), 0,
            sizeof(super_change_resource), super_change_resource, sizeof(super_change_resource), kChangeMapAt,
            kChangeMapInput, 2048, super_change_resource + kChangePaletteAt, kChangePaletteBytes, 32, 32)
        != 0)
        return -1;
    const uint32_t size = byte_cursor::load_u32le(transition_wallpaper_sizes + 4 * present_co);
    const auto wallpaper = transition_read(present_file_name(transition_wallpaper_paths, present_co), size);
    if (!wallpaper || size == 0)
        return -1;
    if (transition_bg_load(&transition_bg[kLayerWallpaper], wallpaper->data(), size, 0,
            byte_cursor::load_u32le(transition_wallpaper_maps + 4 * present_co),
            byte_cursor::load_u32le(transition_wallpaper_palettes + 4 * present_co), kWallpaperPaletteBytes, 64, 32, 8)
        != 0)
        return -1;
    const int64_t edge = unpack(power_break_resource, sizeof(power_break_resource), kEdgeTilesAt, kEdgeTilesLength,
        transition_edge, sizeof(transition_edge));
    if (edge < 0)
        return -1;
    transition_edge_size = static_cast<uint32_t>(edge);
    return 0;
}

void fill(uint32_t* screen, uint32_t colour)
{
    std::fill(screen, screen + kPowerScreenPixels, colour);
}

// The map snapshot, or the backdrop colour when none was captured.
void snapshot_or_backdrop(uint32_t* screen)
{
    if (transition_snapshot_valid != 0)
        std::memcpy(screen, transition_snapshot, sizeof(uint32_t) * kPowerScreenPixels);
    else
        fill(screen, kPresentBackdrop);
}

// The band across the whole screen at scroll x; pixels the band leaves transparent take its colour 0.
int draw_band(uint32_t* destination, int32_t scroll_x)
{
    if (port_text_bg(present_tiles, sizeof(present_tiles), present_map, sizeof(present_map), present_palette,
            kPaletteBytes, 4, 32, 32, scroll_x, 0, destination)
        != 0)
        return -1;
    const uint32_t backdrop = power_colour(byte_cursor::load_u16le(present_palette));
    for (uint32_t index = 0; index < kPowerScreenPixels; ++index)
        if (destination[index] == 0)
            destination[index] = backdrop;
    return 0;
}

void draw_portrait(uint32_t* screen, int32_t x)
{
    piece(screen, present_portrait, present_portrait_size, port_co_palettes + present_co * kPaletteBytes,
        power_portrait_oam, 0, x, 128);
}

int32_t hold_frames()
{
    return present_count <= 15 ? 96 - 6 * static_cast<int32_t>(present_count) : 0;
}

// One frame of the CO power band.
int band_frame(uint32_t* screen, int32_t f)
{
    const int32_t length = static_cast<int32_t>(present_length);
    const int32_t hold = hold_frames();
    if (draw_band(screen, 24 * f) != 0)
        return -1;
    int32_t x = 184;
    if (f < length)
        x = 184 + Math_Ease(4, 128, 0, f, length);
    else if (f >= length + hold)
        x = 184 + Math_Ease(1, 0, -240, f - length - hold, length);
    draw_portrait(screen, x);
    for (uint32_t letter = 0; letter < present_count; ++letter) {
        const int32_t lag = 3 * static_cast<int32_t>(letter);
        int32_t scale = 256;
        if (f < length) {
            const int32_t n = f - lag;
            if (n < 0)
                continue;
            if (n < 8)
                scale = Math_Ease(4, 512, 256, n, 8);
        } else if (f >= length + hold) {
            const int32_t o = f - length - hold - lag;
            if (o >= 8)
                continue;
            if (o >= 0)
                scale = Math_Ease(1, 256, 512, o, 8);
        }
        present_letter_scaled(screen, letter, scale, scale, present_x[letter], 80);
    }
    return 0;
}

// The cell list of the edge animation (offset form, animation 0) at time t, or null.
const uint8_t* edge_cells(int32_t t)
{
    const uint8_t* data = power_break_resource + kEdgeAnimationAt;
    const uint32_t size = kEdgeAnimationLength;
    auto u16 = [&](uint32_t at, uint32_t* out) {
        if (at + 2 > size)
            return false;
        *out = byte_cursor::load_u16le(data + at);
        return true;
    };
    uint32_t frames = 0;
    uint32_t animations = 0;
    uint32_t sequence = 0;
    if (!u16(0, &frames) || !u16(2, &animations) || !u16(animations & ~1u, &sequence))
        return nullptr;
    const uint32_t start = (animations & ~1u) + (sequence & ~1u);
    uint32_t cursor = start;
    int32_t frame = -1;
    // Fixed: a sequence that loops without showing a frame would spin forever; the walk is bounded.
    for (uint32_t steps = 0; steps < 1024; ++steps) {
        uint32_t duration = 0;
        uint32_t value = 0;
        if (!u16(cursor, &duration) || !u16(cursor + 2, &value))
            return nullptr;
        if (duration == 0) {
            if (value == 0)
                break; // stop: the last frame stays
            if (value == 1)
                return nullptr; // end
            cursor = value == 255 ? start : cursor + 4;
            continue;
        }
        frame = static_cast<int32_t>(value);
        if (t < static_cast<int32_t>(duration))
            break;
        t -= static_cast<int32_t>(duration);
        cursor += 4;
    }
    uint32_t offset = 0;
    if (frame < 0 || !u16((frames & ~1u) + 2 * static_cast<uint32_t>(frame), &offset))
        return nullptr;
    uint32_t at = (frames & ~1u) + (offset & ~1u);
    uint32_t first = 0;
    if (!u16(at, &first))
        return nullptr;
    if ((first & 0x8000u) != 0)
        at += 2 * (3 * (first & 0x7FFFu) + 1);
    uint32_t count = 0;
    if (!u16(at, &count) || at + 2 + kCellBytes * count > size)
        return nullptr;
    return data + at;
}

int32_t banner_scroll(int32_t f)
{
    if (f < 48)
        return Math_Ease(1, 204, -52, f + 1, 48);
    const int32_t g = f - 48;
    if (g < 4)
        return -52 + Math_Ease(0, 0, 8, g, 4);
    if (g < 8)
        return -52 + Math_Ease(0, 8, 0, g - 4, 4);
    if (g < 10)
        return -52 + Math_Ease(0, 0, 4, g - 8, 2);
    if (g < 12)
        return -52 + Math_Ease(0, 4, 0, g - 10, 2);
    return g == 12 ? -50 : -52;
}

// One frame of the super power transition.
int super_frame(uint32_t* screen, int32_t f)
{
    const int32_t length = static_cast<int32_t>(present_length);
    if (f < 96) {
        snapshot_or_backdrop(screen);
        if (present_layer_render(transition_bg[kLayerBanner], 0, banner_scroll(f), transition_layer) != 0)
            return -1;
        transition_overlay(screen, 16, 0);
        if (f >= 48) {
            const uint8_t* cells = edge_cells(f - 48);
            for (int32_t x = 24; x <= 280; x += 64) {
                transition_piece_scaled(
                    screen, transition_edge, transition_edge_size, present_palette, cells, 0, x, 36, 1, 256);
                piece(screen, transition_edge, transition_edge_size, present_palette, cells, 0, x, 140);
            }
        }
        if (f >= 64)
            transition_brightness(screen, Math_Ease(4, 0, 16, f - 63, 32));
        return 0;
    }
    const int32_t g = f - 96;
    if (present_layer_render(
            transition_bg[kLayerWallpaper], g < 80 ? Math_Ease(4, 64, 0, std::min(g, 32), 32) : 0, 0, screen)
        != 0)
        return -1;
    if (draw_band(transition_layer, 24 * g) != 0)
        return -1;
    transition_overlay(screen, g <= 31 ? 16 : 8, g <= 31 ? 0 : 8);
    if (present_layer_render(transition_bg[kLayerStrip], 12 * g, 0, transition_layer) != 0)
        return -1;
    transition_overlay(screen, 16, 0);
    int32_t x = 184;
    if (g <= 31)
        x = 56;
    else if (g <= 79)
        x = 184 - Math_Ease(4, 128, 0, f - 127, 48);
    draw_portrait(screen, x);
    if (g <= 31) {
        const int32_t level = Math_Ease(4, 16, 0, f - 95, 32);
        if (level != 0)
            transition_brightness(screen, level);
    }
    if (g >= 96) {
        const int32_t left = (256 - static_cast<int32_t>(present_width)) / 2;
        for (uint32_t letter = 0; letter < present_count; ++letter) {
            const int32_t n = f - 192 - 3 * static_cast<int32_t>(letter);
            int32_t scale = 256;
            if (f - 192 < length) {
                if (n < 0)
                    continue;
                if (n < 8)
                    scale = Math_Ease(4, 512, 256, n, 8);
                if (n == 0)
                    effects_hooks().port_unit_audio_effect(present_tag != 0 ? kSoundTagLetter : kSoundLetter);
            }
            present_letter_scaled(screen, letter, scale, scale, left + present_x[letter], 80);
        }
    }
    const int32_t d = g - (length + 164);
    if (d < 0)
        return 0;
    if (d == 0)
        effects_hooks().port_unit_audio_effect(kSoundFlash);
    if (d >= 42) {
        snapshot_or_backdrop(screen);
        transition_brightness(screen, Math_Ease(4, 16, 0, d - 41, 16));
        return 0;
    }
    if (d >= 26) {
        transition_brightness(screen, 16);
        return 0;
    }
    if (present_layer_render(transition_bg[kLayerChange], 0, 0, transition_layer) != 0)
        return -1;
    if (d <= 15) {
        transition_overlay(screen, d + 1, 15 - d);
    } else {
        present_layer_brighten(kPresentFlashRamp[std::min(d - 16, 9)]);
        transition_overlay(screen, 16, 0);
    }
    return 0;
}

// One frame of the running cut-in; -1 on a failed render.
int cutin_frame(uint32_t* pixels)
{
    const uint32_t f = present_frame;
    transition_last_frame = f;
    int result = 0;
    uint32_t total = transition_total;
    if (transition_kind == kCutinBand) {
        result = band_frame(pixels, static_cast<int32_t>(f));
        total = 2 * present_length + static_cast<uint32_t>(hold_frames());
    } else if (transition_kind == kCutinSuper) {
        result = super_frame(pixels, static_cast<int32_t>(f));
    } else {
        result = transition_tag(pixels, f, 0);
        if (result >= 0 && transition_dual != 0) {
            result = transition_tag(transition_upper, f, 1);
            transition_upper_ready = 1;
        }
    }
    if (result < 0)
        return -1;
    present_frame = f + 1;
    if (present_frame >= total) {
        present_on = 0;
        transition_upper_ready = 0;
    }
    return 1;
}

} // namespace

int present_layer_load(TransitionBg& layer, const uint8_t* tiles, uint32_t tiles_size, uint32_t tiles_at,
    uint32_t tiles_input, const uint8_t* map, uint32_t map_size, uint32_t map_at, uint32_t map_input,
    uint32_t map_capacity, const uint8_t* colours, uint32_t palette_bytes, uint32_t width, uint32_t height)
{
    std::memset(&layer, 0, sizeof(layer));
    const int64_t tileBytes = unpack(tiles, tiles_size, tiles_at, tiles_input, layer.tiles, sizeof(layer.tiles));
    if (tileBytes < 0 || unpack(map, map_size, map_at, map_input, layer.map, map_capacity) < 0)
        return -1;
    layer.tile_bytes = static_cast<uint32_t>(tileBytes);
    std::memcpy(layer.palette, colours, palette_bytes);
    layer.palette_bytes = palette_bytes;
    layer.width = width;
    layer.height = height;
    layer.depth = 4;
    return 0;
}

int present_layer_render(const TransitionBg& layer, int32_t x, int32_t y, uint32_t* destination)
{
    return port_text_bg(layer.tiles, layer.tile_bytes, layer.map, sizeof(layer.map), layer.palette, layer.palette_bytes,
        layer.depth, layer.width, layer.height, x, y, destination);
}

void present_layer_brighten(int32_t level)
{
    for (uint32_t index = 0; index < kPowerScreenPixels; ++index) {
        const uint32_t pixel = transition_layer[index];
        if (pixel == 0)
            continue;
        uint32_t out = 0xFF000000u;
        for (uint32_t shift : { 16u, 8u, 0u }) {
            const int32_t channel = static_cast<int32_t>((pixel >> shift) & 0xFFu);
            out |= static_cast<uint32_t>(std::min(255, (255 * level + (16 - level) * channel) / 16)) << shift;
        }
        transition_layer[index] = out;
    }
}

const char* present_file_name(const uint8_t* table, uint32_t co)
{
    // Fixed: the name is read within its 48 bytes even when the entry lacks a terminator.
    static char name[kFileNameBytes + 1];
    if (co > kLastCo) {
        name[0] = '\0';
        return name;
    }
    std::memcpy(name, table + co * kFileNameBytes, kFileNameBytes);
    name[kFileNameBytes] = '\0';
    return name;
}

uint32_t present_read_picture(const char* name, uint8_t* destination, uint32_t capacity)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    const std::string path = port_files_root() + "/syogun/" + name;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return 0;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0 && bytes.size() <= kAssetMaxLength)
        bytes.insert(bytes.end(), chunk, chunk + read);
    std::fclose(file);
    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(bytes.data(), bytes.size(), destination, capacity, &written, &consumed) != 0)
        return 0;
    return static_cast<uint32_t>(written);
}

const uint8_t* present_army_palette()
{
    return power_break_resource + kArmyPalettesAt + kPaletteBytes * army_palette_index();
}

void present_letter_scaled(uint32_t* destination, uint32_t letter, int32_t sx, int32_t sy, int32_t x, int32_t y)
{
    if (destination == nullptr || letter >= kPresentLetters || present_valid[letter] == 0
        || present_font_palette == nullptr)
        return;
    const int32_t width = present_tag != 0 ? kTagGlyphWidth : kGlyphWidth;
    const int32_t rows = sy / 8;
    if (rows == 0 || sx * width <= 255)
        return;
    const int32_t columns = sx * width / 256;
    const int32_t left = x + (width - columns) / 2;
    const int32_t top = y - (rows - kGlyphHeight) / 2;
    const uint8_t* glyph = present_glyphs[letter];
    const int32_t tilesAcross = width / 8;
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t py = top + row;
        if (py < 0 || py >= kPowerScreenHeight)
            continue;
        const int32_t sourceRow = row * kGlyphHeight / rows;
        for (int32_t column = 0; column < columns; ++column) {
            const int32_t px = left + column;
            if (px < 0 || px >= kPowerScreenWidth)
                continue;
            const int32_t sourceColumn = column * width / columns;
            const int32_t tile = (sourceRow / 8) * tilesAcross + sourceColumn / 8;
            const uint8_t byte = glyph[tile * 32 + (sourceRow % 8) * 4 + (sourceColumn % 8) / 2];
            const uint32_t index = (sourceColumn & 1) != 0 ? byte >> 4 : byte & 15u;
            if (index != 0)
                destination[py * kPowerScreenWidth + px]
                    = power_colour(byte_cursor::load_u16le(present_font_palette + 2 * index));
        }
    }
}

void port_power_present_start()
{
    if (present_enabled == 0)
        return;
    const BattleState& state = battle();
    const PlayerRecord& player = state.players_ptr[state.current_player];
    present_tag = player.power_used != 0 ? 1 : 0;
    present_co = co_id(player.co_slot[0]);
    if (present_co == 0 || present_co > kLastCo || present_file_name(power_portrait_files, present_co)[0] == '\0')
        return;
    present_width = 0;
    present_count = 0;
    present_frame = 0;
    std::memset(present_map, 0, sizeof(present_map));
    present_last = 0xFFFF;

    const bool invader = gCoTable[present_co].army == kArmyInvader;
    if (unpack(power_break_resource, sizeof(power_break_resource), 0, sizeof(power_break_resource), present_tiles,
            sizeof(present_tiles))
        != kBandTilesBytes)
        return;
    const uint32_t mapAt = invader ? kBandMapInvaderAt : kBandMapAt;
    if (unpack(power_break_resource, sizeof(power_break_resource), mapAt, sizeof(power_break_resource) - mapAt,
            present_map, sizeof(present_map))
        != kBandMapBytes)
        return;
    present_palette = present_army_palette();

    present_portrait_size = present_read_picture(
        present_file_name(power_portrait_files, present_co), present_portrait, sizeof(present_portrait));
    if (present_portrait_size == 0)
        return;

    const uint32_t active = (player.co_slot[0] & kCoSlotPowerMask) >> kCoSlotPowerShift;
    const uint32_t nameId = present_tag != 0 ? Co_GetTagPowerNameId(present_co, co_id(player.co_slot[1]))
                                             : gCoTable[present_co].levels[active].name_text;
    layout_name(Text_Get(nameId));

    present_on = 1;
    present_length = 3 * present_count + 8;
    if (present_tag != 0) {
        transition_kind = kCutinTag;
        if (transition_tag_setup() != 0) {
            present_on = 0;
            port_task_fault("power transition resource decode failed");
        }
        return;
    }
    transition_kind = active == kPowerKindSuper ? kCutinSuper : kCutinBand;
    if (transition_kind != kCutinSuper)
        return;
    if (load_super() != 0) {
        present_on = 0;
        port_task_fault("power transition resource decode failed");
        return;
    }
    transition_total = present_length + kSuperExtra;
    effects_hooks().port_unit_audio_effect(invader ? kSoundSuperInvader : kSoundSuper);
}

int port_power_present_draw(uint32_t* pixels)
{
    if (pixels == nullptr)
        return -1;
    if (swap_view_running() != 0)
        return swap_view_draw(pixels);
    if (present_on != 0)
        return cutin_frame(pixels);
    return power_field_draw(pixels);
}

void port_power_present_input(uint16_t keys)
{
    if (swap_view_running() != 0) {
        swap_view_input(keys);
        return;
    }
    const uint32_t pressed = keys & ~present_last;
    present_last = keys;
    if (present_on != 0 && present_frame > kPresentSkipFrame
        && (pressed & (kPresentKeyA | kPresentKeyB | kPresentKeyStart)) != 0) {
        present_on = 0;
        transition_upper_ready = 0;
    }
}

int port_power_present_running()
{
    return present_on != 0 || swap_view_running() != 0 || power_field_running() != 0 ? 1 : 0;
}

int port_power_present_active()
{
    return gPowerField.shown < gPowerField.count || port_power_present_running() != 0 ? 1 : 0;
}

void port_power_present_enable(int enabled)
{
    present_enabled = enabled != 0 ? 1 : 0;
    if (enabled == 0)
        port_power_present_reset();
}

int port_power_present_enabled()
{
    return present_enabled != 0 ? 1 : 0;
}

void port_power_present_reset()
{
    present_on = 0;
    present_frame = 0;
    swap_view_stop();
    port_power_field_view_reset();
    gPowerField.count = 0;
    gPowerField.shown = 0;
    transition_snapshot_valid = 0;
    transition_upper_snapshot_valid = 0;
    transition_upper_ready = 0;
    transition_kind = 0;
}

void port_power_present_capture_map(const uint32_t* pixels)
{
    if (pixels == nullptr)
        return;
    std::memcpy(transition_snapshot, pixels, sizeof(uint32_t) * kPowerScreenPixels);
    transition_snapshot_valid = 1;
}

void port_power_present_capture_upper(const uint32_t* pixels)
{
    if (pixels == nullptr)
        return;
    std::memcpy(transition_upper_snapshot, pixels, sizeof(uint32_t) * kPowerScreenPixels);
    transition_upper_snapshot_valid = 1;
}

int port_power_present_draw_upper(uint32_t* pixels)
{
    if (pixels == nullptr || transition_upper_ready == 0)
        return 0;
    std::memcpy(pixels, transition_upper, sizeof(uint32_t) * kPowerScreenPixels);
    transition_upper_ready = 0;
    return 1;
}

void port_power_present_dual(int two_screens)
{
    transition_dual = two_screens != 0 ? 1 : 0;
}

void port_power_cutin_reset()
{
    present_enabled = 0;
    present_on = 0;
    present_frame = 0;
    present_last = 0;
    present_tag = 0;
    present_co = 0;
    present_count = 0;
    present_width = 0;
    present_length = 0;
    std::memset(present_x, 0, sizeof(present_x));
    std::memset(present_valid, 0, sizeof(present_valid));
    std::memset(present_glyphs, 0, sizeof(present_glyphs));
    present_font_palette = nullptr;
    present_portrait_size = 0;
    transition_kind = 0;
    transition_total = 0;
    transition_last_frame = 0;
    transition_snapshot_valid = 0;
    transition_upper_snapshot_valid = 0;
    transition_upper_ready = 0;
    transition_dual = 0;
    present_palette = nullptr;
    transition_edge_size = 0;
}
KEST_MODULE_RESET(Subsystem, port_power_cutin_reset)
