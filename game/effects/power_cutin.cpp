#include "game/effects/power_cutin.h"

#include "game/effects/co_power.h"
#include "game/effects/co_power_functions.h"
#include "game/effects/co_swap_view.h"
#include "game/effects/effects_common.h"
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
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/tiled_bg.h"
#include "platform/fs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using namespace rules;

namespace {

using effects_common::kCellBytes;
using effects_common::kEaseLinear;
using effects_common::kFileNameBytes;
using effects_common::kLastCo;
using effects_common::kPaletteBytes;
using effects_common::unpack;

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

// Sizes of the transition layers in tiles, their map capacities and the depths of the band and the wallpaper.
constexpr uint32_t kLayerTilesAcross = 32;
constexpr uint32_t kLayerTilesDown = 32;
constexpr uint32_t kBannerTilesDown = 64;
constexpr uint32_t kWallpaperTilesAcross = 64;
constexpr uint32_t kBannerMapCapacity = 4096;
constexpr uint32_t kLayerMapCapacity = 2048;
constexpr uint32_t kBandDepth = 4;
constexpr uint32_t kWallpaperDepth = 8;

// The edge animation: offsets of its frame and animation lists, the animation commands (a step of duration 0),
// the bytes of one step, the most steps walked; a frame whose first u16 has kFrameHasPrefix set starts with
// 3 x n + 1 u16s to skip (n its kFramePrefixMask bits) before its cell list.
constexpr uint32_t kFrameListAt = 0;
constexpr uint32_t kAnimListAt = 2;
constexpr uint32_t kAnimStop = 0;
constexpr uint32_t kAnimEnd = 1;
constexpr uint32_t kAnimLoop = 255;
constexpr uint32_t kAnimStepBytes = 4;
constexpr uint32_t kAnimMaxSteps = 1024;
constexpr uint32_t kFrameHasPrefix = 0x8000;
constexpr uint32_t kFramePrefixMask = 0x7FFF;

// The key mask right after a start: every key counts as held, so only a press after the start skips.
constexpr uint32_t kKeysAfterStart = 0xFFFF;

// Math_Ease kinds.
constexpr int32_t kEaseInQuad = 1;
constexpr int32_t kEaseOutQuad = 4;
// Letter scales in 1/256: a letter's own size and double it.
constexpr int32_t kScaleNormal = 256;
constexpr int32_t kScaleDouble = 512;
// Overlay weights (out of 16) and the brightness level of a white screen.
constexpr int32_t kWeightFull = 16;
constexpr int32_t kWeightHalf = 8;
constexpr int32_t kBrightnessWhite = 16;

// The name: each letter starts kLetterLag frames after the one before and grows from double size over
// kLetterGrowFrames; the name's row.
constexpr int32_t kLetterLag = 3;
constexpr int32_t kLetterGrowFrames = 8;
constexpr int32_t kNameY = 80;
// The portrait: its row, its x at rest, how far it slides in and where the CO power band sends it out.
constexpr int32_t kPortraitY = 128;
constexpr int32_t kPortraitRestX = 184;
constexpr int32_t kPortraitSlide = 128;
constexpr int32_t kPortraitExit = -240;
// The CO power band's scroll speed (pixels a frame) and its hold between name in and name out: kHoldBaseFrames less
// kHoldFramesPerLetter a letter, none for names over kHoldLettersMax letters.
constexpr int32_t kBandSpeed = 24;
constexpr uint32_t kHoldLettersMax = 15;
constexpr int32_t kHoldBaseFrames = 96;
constexpr int32_t kHoldFramesPerLetter = 6;

// The super power transition's banner phase (frames 0..kBannerFrames - 1): the banner falls from kBannerStartY to
// kBannerRestY, bounces (steps of Math_Ease linear offsets from the rest), sits kBannerSettle lower for one frame
// and rests; the edge sprites run from its landing; the fade to white starts at kWhiteFadeStart.
constexpr int32_t kBannerFrames = 96;
constexpr int32_t kBannerFallFrames = 48;
constexpr int32_t kBannerStartY = 204;
constexpr int32_t kBannerRestY = -52;
constexpr int32_t kBannerSettle = 2;
struct BannerBounce {
    int32_t frames;
    int32_t from;
    int32_t to;
};
constexpr BannerBounce kBannerBounce[] = { { 4, 0, 8 }, { 4, 8, 0 }, { 2, 0, 4 }, { 2, 4, 0 } };
constexpr int32_t kWhiteFadeStart = 64;
constexpr int32_t kFadeFrames = 32;
// The edge sprites: x of the first and last of a row, the step between them, and the rows (the upper one mirrored).
constexpr int32_t kEdgeFirstX = 24;
constexpr int32_t kEdgeLastX = 280;
constexpr int32_t kEdgeStepX = 64;
constexpr int32_t kEdgeUpperY = 36;
constexpr int32_t kEdgeLowerY = 140;
// The wallpaper phase, counted from kBannerFrames: while white (the first kFadeFrames) the wallpaper slides in from
// x kWallpaperSlide and the portrait waits kPortraitSlide left of its rest; the portrait then slides to rest over
// kPortraitSlideFrames, until kSlideEnd. The strip scrolls at kStripSpeed; the name starts at kNameStart.
constexpr int32_t kWallpaperSlide = 64;
constexpr int32_t kPortraitSlideFrames = 48;
constexpr int32_t kSlideEnd = kFadeFrames + kPortraitSlideFrames;
constexpr int32_t kStripSpeed = 12;
constexpr int32_t kNameStart = 96;
// The closing flash starts kFlashAt frames into the wallpaper phase after the name's length: the change layer fades
// in over kFlashChangeFrames, brightens by kPresentFlashRamp until kFlashRampEnd, the screen is white until
// kFlashWhiteEnd and the map fades back in over kFlashFadeFrames.
constexpr int32_t kFlashAt = 164;
constexpr int32_t kFlashChangeFrames = 16;
constexpr int32_t kFlashRampEnd = 26;
constexpr int32_t kFlashRampLast = static_cast<int32_t>(std::size(kPresentFlashRamp)) - 1;
constexpr int32_t kFlashWhiteEnd = 42;
constexpr int32_t kFlashFadeFrames = 16;
static_assert(kSuperExtra == kBannerFrames + kFlashAt + kFlashWhiteEnd + kFlashFadeFrames,
    "the super power transition ends when the map has faded back in");

// Sounds.
constexpr uint32_t kSoundSuperInvader = 190;
constexpr uint32_t kSoundSuper = 191;
constexpr uint32_t kCutinSoundLetter = 186;
constexpr uint32_t kSoundTagLetter = 187;
constexpr uint32_t kCutinSoundFlash = 188;

// The cut-in state (power_cutin()).
PowerCutinState cutin;

const uint8_t* font_data()
{
    return cutin.tag != 0 ? power_tag_font : power_break_font;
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
    const bool tag = cutin.tag != 0;
    const uint8_t* font = font_data();
    const uint8_t* offsets = tag ? power_tag_font_offsets : power_font_offsets;
    const uint32_t limit = tag ? kTagFontLimit : kFontLimit;
    cutin.font_palette = font + (tag ? kTagFontPaletteAt : kFontPaletteAt);
    int32_t width = 0;
    uint32_t count = 0;
    for (const char* at = name; at != nullptr && *at != '\0' && count < kPresentLetters; ++at, ++count) {
        const uint8_t character = static_cast<uint8_t>(*at);
        cutin.letter_valid[count] = 0;
        std::memset(cutin.glyphs[count], 0, kPresentGlyphBytes);
        const void* found = std::memchr(power_alphabet, character, sizeof(power_alphabet) - 1);
        if (found == nullptr) {
            // A character the font lacks takes no space.
            cutin.letter_x[count] = width;
            continue;
        }
        const uint32_t index = static_cast<uint32_t>(static_cast<const uint8_t*>(found) - power_alphabet);
        const uint32_t offset = byte_cursor::load_u16le(offsets + 2 * index);
        if (offset < limit && unpack(font, limit, offset, limit - offset, cutin.glyphs[count], kPresentGlyphBytes) >= 0)
            cutin.letter_valid[count] = 1;
        const LetterMetrics metrics = letter_metrics(character, tag);
        cutin.letter_x[count] = width + metrics.x;
        width += metrics.advance;
    }
    cutin.letter_count = count;
    cutin.name_width = static_cast<uint32_t>(width);
}

// The super power transition's layers and edge tiles; 0, or -1 when one cannot be read.
int load_super()
{
    const uint8_t* palette = cutin.band_palette;
    if (present_layer_load(power_draw.transition_bg[kLayerBanner], super_banner_resource, sizeof(super_banner_resource),
            0, sizeof(super_banner_resource), super_banner_resource, sizeof(super_banner_resource), kBannerMapAt,
            kBannerMapInput, kBannerMapCapacity, palette, kPaletteBytes, kLayerTilesAcross, kBannerTilesDown)
        != 0)
        return -1;
    if (present_layer_load(power_draw.transition_bg[kLayerStrip], super_banner_resource, sizeof(super_banner_resource),
            0, sizeof(super_banner_resource), power_break_resource, sizeof(power_break_resource), kStripMapAt,
            kStripMapInput, kLayerMapCapacity, palette, kPaletteBytes, kLayerTilesAcross, kLayerTilesDown)
        != 0)
        return -1;
    if (present_layer_load(power_draw.transition_bg[kLayerChange], super_change_resource, sizeof(super_change_resource),
            0, sizeof(super_change_resource), super_change_resource, sizeof(super_change_resource), kChangeMapAt,
            kChangeMapInput, kLayerMapCapacity, super_change_resource + kChangePaletteAt, kChangePaletteBytes,
            kLayerTilesAcross, kLayerTilesDown)
        != 0)
        return -1;
    const uint32_t size = byte_cursor::load_u32le(transition_wallpaper_sizes + 4 * cutin.co);
    const auto wallpaper = transition_read(present_file_name(transition_wallpaper_paths, cutin.co), size);
    if (!wallpaper || size == 0)
        return -1;
    if (transition_bg_load(&power_draw.transition_bg[kLayerWallpaper], wallpaper->data(), size, 0,
            byte_cursor::load_u32le(transition_wallpaper_maps + 4 * cutin.co),
            byte_cursor::load_u32le(transition_wallpaper_palettes + 4 * cutin.co), kWallpaperPaletteBytes,
            kWallpaperTilesAcross, kLayerTilesDown, kWallpaperDepth)
        != 0)
        return -1;
    const int64_t edge = unpack(power_break_resource, sizeof(power_break_resource), kEdgeTilesAt, kEdgeTilesLength,
        cutin.edge_tiles, sizeof(cutin.edge_tiles));
    if (edge < 0)
        return -1;
    cutin.edge_size = static_cast<uint32_t>(edge);
    return 0;
}

// Fills the whole screen with one colour.
void fill(uint32_t* screen, uint32_t colour)
{
    std::fill(screen, screen + kPowerScreenPixels, colour);
}

// The map snapshot, or the backdrop colour when none was captured.
void snapshot_or_backdrop(uint32_t* screen)
{
    if (cutin.snapshot_valid != 0)
        std::memcpy(screen, game_records.battle_map_frame, sizeof(uint32_t) * kPowerScreenPixels);
    else
        fill(screen, kPresentBackdrop);
}

// The band across the whole screen at scroll x; pixels the band leaves transparent take its colour 0.
int draw_band(uint32_t* destination, int32_t scroll_x)
{
    if (port_text_bg(cutin.band_tiles, sizeof(cutin.band_tiles), cutin.band_map, sizeof(cutin.band_map),
            cutin.band_palette, kPaletteBytes, kBandDepth, kLayerTilesAcross, kLayerTilesDown, scroll_x, 0, destination)
        != 0)
        return -1;
    const uint32_t backdrop = power_colour(byte_cursor::load_u16le(cutin.band_palette));
    for (uint32_t index = 0; index < kPowerScreenPixels; ++index)
        if (destination[index] == 0)
            destination[index] = backdrop;
    return 0;
}

// The CO's portrait with its left edge at x.
void draw_portrait(uint32_t* screen, int32_t x)
{
    piece(screen, cutin.portrait, cutin.portrait_size, port_co_palettes + cutin.co * kPaletteBytes, power_portrait_oam,
        0, x, kPortraitY);
}

// The frames the CO power band holds still between the name coming in and going out: fewer for longer names.
int32_t hold_frames()
{
    return cutin.letter_count <= kHoldLettersMax
        ? kHoldBaseFrames - kHoldFramesPerLetter * static_cast<int32_t>(cutin.letter_count)
        : 0;
}

// The scale of a letter n frames after it starts to appear: from double size down to its own over
// kLetterGrowFrames (n in 0..kLetterGrowFrames - 1).
int32_t grown_scale(int32_t n)
{
    return Math_Ease(kEaseOutQuad, kScaleDouble, kScaleNormal, n, kLetterGrowFrames);
}

// The portrait's x on frame f of the CO power band: in from the right, still, then out to the left.
int32_t band_portrait_x(int32_t f, int32_t length, int32_t hold)
{
    if (f < length)
        return kPortraitRestX + Math_Ease(kEaseOutQuad, kPortraitSlide, 0, f, length);
    if (f >= length + hold)
        return kPortraitRestX + Math_Ease(kEaseInQuad, 0, kPortraitExit, f - length - hold, length);
    return kPortraitRestX;
}

// The name on frame f of the CO power band: each letter grows in kLetterLag frames after the one before, and
// after the hold grows out again in the same order.
void draw_band_name(uint32_t* screen, int32_t f, int32_t length, int32_t hold)
{
    for (uint32_t letter = 0; letter < cutin.letter_count; ++letter) {
        const int32_t lag = kLetterLag * static_cast<int32_t>(letter);
        int32_t scale = kScaleNormal;
        if (f < length) {
            const int32_t n = f - lag;
            if (n < 0)
                continue;
            if (n < kLetterGrowFrames)
                scale = grown_scale(n);
        } else if (f >= length + hold) {
            const int32_t o = f - length - hold - lag;
            if (o >= kLetterGrowFrames)
                continue;
            if (o >= 0)
                scale = Math_Ease(kEaseInQuad, kScaleNormal, kScaleDouble, o, kLetterGrowFrames);
        }
        present_letter_scaled(screen, letter, scale, scale, cutin.letter_x[letter], kNameY);
    }
}

// One frame of the CO power band.
int band_frame(uint32_t* screen, int32_t f)
{
    const int32_t length = static_cast<int32_t>(cutin.name_length);
    const int32_t hold = hold_frames();
    if (draw_band(screen, kBandSpeed * f) != 0)
        return -1;
    draw_portrait(screen, band_portrait_x(f, length, hold));
    draw_band_name(screen, f, length, hold);
    return 0;
}

// Reads the u16 at `at` of the edge animation into *out; false past its end.
bool edge_u16(uint32_t at, uint32_t* out)
{
    if (at + 2 > kEdgeAnimationLength)
        return false;
    *out = byte_cursor::load_u16le(power_break_resource + kEdgeAnimationAt + at);
    return true;
}

// The frame number that animation 0 of the edge animation shows at time t; -1 when none, or -2 when the sequence
// ends or cannot be read.
int32_t edge_sequence_frame(int32_t t)
{
    uint32_t animations = 0;
    uint32_t sequence = 0;
    if (!edge_u16(kAnimListAt, &animations) || !edge_u16(animations & ~1u, &sequence))
        return -2;
    const uint32_t start = (animations & ~1u) + (sequence & ~1u);
    uint32_t cursor = start;
    int32_t frame = -1;
    // Fixed: a sequence that loops without showing a frame would spin forever; the walk is bounded.
    for (uint32_t steps = 0; steps < kAnimMaxSteps; ++steps) {
        uint32_t duration = 0;
        uint32_t value = 0;
        if (!edge_u16(cursor, &duration) || !edge_u16(cursor + 2, &value))
            return -2;
        if (duration == 0) {
            if (value == kAnimStop)
                break; // stop: the last frame stays
            if (value == kAnimEnd)
                return -2; // end
            cursor = value == kAnimLoop ? start : cursor + kAnimStepBytes;
            continue;
        }
        frame = static_cast<int32_t>(value);
        if (t < static_cast<int32_t>(duration))
            break;
        t -= static_cast<int32_t>(duration);
        cursor += kAnimStepBytes;
    }
    return frame;
}

// The cell list of the edge animation (offset form, animation 0) at time t, or null.
const uint8_t* edge_cells(int32_t t)
{
    uint32_t frames = 0;
    if (!edge_u16(kFrameListAt, &frames))
        return nullptr;
    const int32_t frame = edge_sequence_frame(t);
    uint32_t offset = 0;
    if (frame < 0 || !edge_u16((frames & ~1u) + 2 * static_cast<uint32_t>(frame), &offset))
        return nullptr;
    uint32_t at = (frames & ~1u) + (offset & ~1u);
    uint32_t first = 0;
    if (!edge_u16(at, &first))
        return nullptr;
    if ((first & kFrameHasPrefix) != 0)
        at += 2 * (3 * (first & kFramePrefixMask) + 1);
    uint32_t count = 0;
    if (!edge_u16(at, &count) || at + 2 + kCellBytes * count > kEdgeAnimationLength)
        return nullptr;
    return power_break_resource + kEdgeAnimationAt + at;
}

// The banner's scroll y on frame f: it falls in over kBannerFallFrames, then bounces (kBannerBounce) and rests.
int32_t banner_scroll(int32_t f)
{
    if (f < kBannerFallFrames)
        return Math_Ease(kEaseInQuad, kBannerStartY, kBannerRestY, f + 1, kBannerFallFrames);
    const int32_t g = f - kBannerFallFrames;
    int32_t stepStart = 0;
    for (const BannerBounce& step : kBannerBounce) {
        if (g < stepStart + step.frames)
            return kBannerRestY + Math_Ease(kEaseLinear, step.from, step.to, g - stepStart, step.frames);
        stepStart += step.frames;
    }
    return g == stepStart ? kBannerRestY + kBannerSettle : kBannerRestY;
}

// Frames 0..kBannerFrames - 1 of the super power transition: the banner falls in over the map, the edge sprites
// run from its landing and the screen fades to white.
int super_banner(uint32_t* screen, int32_t f)
{
    snapshot_or_backdrop(screen);
    if (present_layer_render(power_draw.transition_bg[kLayerBanner], 0, banner_scroll(f), power_draw.transition_layer)
        != 0)
        return -1;
    transition_overlay(screen, kWeightFull, 0);
    if (f >= kBannerFallFrames) {
        const uint8_t* cells = edge_cells(f - kBannerFallFrames);
        for (int32_t x = kEdgeFirstX; x <= kEdgeLastX; x += kEdgeStepX) {
            transition_piece_scaled(screen, cutin.edge_tiles, cutin.edge_size, cutin.band_palette, cells, 0, x,
                kEdgeUpperY, 1, kScaleNormal);
            piece(screen, cutin.edge_tiles, cutin.edge_size, cutin.band_palette, cells, 0, x, kEdgeLowerY);
        }
    }
    if (f >= kWhiteFadeStart)
        transition_brightness(
            screen, Math_Ease(kEaseOutQuad, 0, kBrightnessWhite, f - (kWhiteFadeStart - 1), kFadeFrames));
    return 0;
}

// Frame g of the wallpaper phase: the wallpaper sliding in, the band and the strip scrolling over it, the portrait
// sliding to rest and the fade back from white.
int super_scenery(uint32_t* screen, int32_t g)
{
    const int32_t wallpaperX
        = g < kSlideEnd ? Math_Ease(kEaseOutQuad, kWallpaperSlide, 0, std::min(g, kFadeFrames), kFadeFrames) : 0;
    if (present_layer_render(power_draw.transition_bg[kLayerWallpaper], wallpaperX, 0, screen) != 0)
        return -1;
    if (draw_band(power_draw.transition_layer, kBandSpeed * g) != 0)
        return -1;
    const bool white = g < kFadeFrames;
    transition_overlay(screen, white ? kWeightFull : kWeightHalf, white ? 0 : kWeightHalf);
    if (present_layer_render(power_draw.transition_bg[kLayerStrip], kStripSpeed * g, 0, power_draw.transition_layer)
        != 0)
        return -1;
    transition_overlay(screen, kWeightFull, 0);
    int32_t x = kPortraitRestX;
    if (white)
        x = kPortraitRestX - kPortraitSlide;
    else if (g < kSlideEnd)
        x = kPortraitRestX - Math_Ease(kEaseOutQuad, kPortraitSlide, 0, g - (kFadeFrames - 1), kPortraitSlideFrames);
    draw_portrait(screen, x);
    if (white) {
        const int32_t level = Math_Ease(kEaseOutQuad, kBrightnessWhite, 0, g + 1, kFadeFrames);
        if (level != 0)
            transition_brightness(screen, level);
    }
    return 0;
}

// The name from frame kNameStart of the wallpaper phase, centred, each letter growing in with its sound.
void super_name(uint32_t* screen, int32_t g, int32_t length)
{
    if (g < kNameStart)
        return;
    const int32_t left = (kPowerScreenWidth - static_cast<int32_t>(cutin.name_width)) / 2;
    for (uint32_t letter = 0; letter < cutin.letter_count; ++letter) {
        const int32_t n = g - kNameStart - kLetterLag * static_cast<int32_t>(letter);
        int32_t scale = kScaleNormal;
        if (g - kNameStart < length) {
            if (n < 0)
                continue;
            if (n < kLetterGrowFrames)
                scale = grown_scale(n);
            if (n == 0)
                effects_hooks().port_unit_audio_effect(cutin.tag != 0 ? kSoundTagLetter : kCutinSoundLetter);
        }
        present_letter_scaled(screen, letter, scale, scale, left + cutin.letter_x[letter], kNameY);
    }
}

// Frame d of the closing flash: the change layer fades in, brightens by kPresentFlashRamp, the screen stays white,
// then the map fades back in.
int super_flash(uint32_t* screen, int32_t d)
{
    if (d == 0)
        effects_hooks().port_unit_audio_effect(kCutinSoundFlash);
    if (d >= kFlashWhiteEnd) {
        snapshot_or_backdrop(screen);
        transition_brightness(
            screen, Math_Ease(kEaseOutQuad, kBrightnessWhite, 0, d - (kFlashWhiteEnd - 1), kFlashFadeFrames));
        return 0;
    }
    if (d >= kFlashRampEnd) {
        transition_brightness(screen, kBrightnessWhite);
        return 0;
    }
    if (present_layer_render(power_draw.transition_bg[kLayerChange], 0, 0, power_draw.transition_layer) != 0)
        return -1;
    if (d < kFlashChangeFrames) {
        transition_overlay(screen, d + 1, kFlashChangeFrames - 1 - d);
    } else {
        present_layer_brighten(kPresentFlashRamp[std::min(d - kFlashChangeFrames, kFlashRampLast)]);
        transition_overlay(screen, kWeightFull, 0);
    }
    return 0;
}

// One frame of the super power transition.
int super_frame(uint32_t* screen, int32_t f)
{
    if (f < kBannerFrames)
        return super_banner(screen, f);
    const int32_t length = static_cast<int32_t>(cutin.name_length);
    const int32_t g = f - kBannerFrames;
    if (super_scenery(screen, g) != 0)
        return -1;
    super_name(screen, g, length);
    const int32_t d = g - (length + kFlashAt);
    if (d < 0)
        return 0;
    return super_flash(screen, d);
}

// One frame of the running cut-in; -1 on a failed render.
int cutin_frame(uint32_t* pixels)
{
    const uint32_t f = cutin.frame;
    cutin.last_frame = f;
    int result = 0;
    uint32_t total = cutin.total;
    if (cutin.kind == kCutinBand) {
        result = band_frame(pixels, static_cast<int32_t>(f));
        total = 2 * cutin.name_length + static_cast<uint32_t>(hold_frames()); // name in, hold, name out
    } else if (cutin.kind == kCutinSuper) {
        result = super_frame(pixels, static_cast<int32_t>(f));
    } else {
        result = transition_tag(pixels, f, 0);
        if (result >= 0 && cutin.dual != 0) {
            result = transition_tag(power_draw.transition_upper, f, 1);
            cutin.upper_ready = 1;
        }
    }
    if (result < 0)
        return -1;
    cutin.frame = f + 1;
    if (cutin.frame >= total) {
        cutin.on = 0;
        cutin.upper_ready = 0;
    }
    return 1;
}

// Decodes the band's tiles and the army's band map and picks the army's band palette; false when a stream does not
// decode to its full size.
bool load_band(bool invader)
{
    if (unpack(power_break_resource, sizeof(power_break_resource), 0, sizeof(power_break_resource), cutin.band_tiles,
            sizeof(cutin.band_tiles))
        != kBandTilesBytes)
        return false;
    const uint32_t mapAt = invader ? kBandMapInvaderAt : kBandMapAt;
    if (unpack(power_break_resource, sizeof(power_break_resource), mapAt, sizeof(power_break_resource) - mapAt,
            cutin.band_map, sizeof(cutin.band_map))
        != kBandMapBytes)
        return false;
    cutin.band_palette = present_army_palette();
    return true;
}

// Picks the cut-in kind of a started presentation and prepares its transition; a transition that cannot be read
// stops the cut-in and faults.
void begin_transition(uint32_t active, bool invader)
{
    if (cutin.tag != 0) {
        cutin.kind = kCutinTag;
        if (transition_tag_setup() != 0) {
            cutin.on = 0;
            port_task_fault("power transition resource decode failed");
        }
        return;
    }
    cutin.kind = active == kPowerKindSuper ? kCutinSuper : kCutinBand;
    if (cutin.kind != kCutinSuper)
        return;
    if (load_super() != 0) {
        cutin.on = 0;
        port_task_fault("power transition resource decode failed");
        return;
    }
    cutin.total = cutin.name_length + kSuperExtra;
    effects_hooks().port_unit_audio_effect(invader ? kSoundSuperInvader : kSoundSuper);
}

} // namespace

PowerCutinState& power_cutin()
{
    return cutin;
}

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
        const uint32_t pixel = power_draw.transition_layer[index];
        if (pixel == 0)
            continue;
        uint32_t out = 0xFF000000u;
        for (uint32_t shift : { 16u, 8u, 0u }) {
            const int32_t channel = static_cast<int32_t>((pixel >> shift) & 0xFFu);
            out |= static_cast<uint32_t>(
                       std::min(255, (255 * level + (kBrightnessWhite - level) * channel) / kBrightnessWhite))
                << shift;
        }
        power_draw.transition_layer[index] = out;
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
    std::FILE* file = platform::open_file(path, "rb");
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
    // Always LZ77-decoded: the portraits are stored compressed, and the size the callers check is the decoded one.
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
    if (destination == nullptr || letter >= kPresentLetters || cutin.letter_valid[letter] == 0
        || cutin.font_palette == nullptr)
        return;
    const int32_t width = cutin.tag != 0 ? kTagGlyphWidth : kGlyphWidth;
    const int32_t rows = sy / 8;
    if (rows == 0 || sx * width < kScaleNormal)
        return;
    const int32_t columns = sx * width / kScaleNormal;
    const int32_t left = x + (width - columns) / 2;
    const int32_t top = y - (rows - kGlyphHeight) / 2;
    const uint8_t* glyph = cutin.glyphs[letter];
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
            const uint32_t index = cell4_pixel(glyph + tile * 32, sourceColumn % 8, sourceRow % 8);
            if (index != 0)
                destination[py * kPowerScreenWidth + px]
                    = power_colour(byte_cursor::load_u16le(cutin.font_palette + 2 * index));
        }
    }
}

void port_power_present_start()
{
    if (cutin.enabled == 0)
        return;
    const BattleState& state = battle();
    const PlayerRecord& player = state.players_ptr[state.current_player];
    cutin.tag = player.power_used != 0 ? 1 : 0;
    cutin.co = co_id(player.co_slot[0]);
    if (cutin.co == 0 || cutin.co > kLastCo || present_file_name(power_portrait_files, cutin.co)[0] == '\0')
        return;
    cutin.name_width = 0;
    cutin.letter_count = 0;
    cutin.frame = 0;
    std::memset(cutin.band_map, 0, sizeof(cutin.band_map));
    cutin.last_keys = kKeysAfterStart;

    const bool invader = co_tables.gCoTable[cutin.co].army == kArmyInvader;
    if (!load_band(invader))
        return;
    cutin.portrait_size = present_read_picture(
        present_file_name(power_portrait_files, cutin.co), cutin.portrait, sizeof(cutin.portrait));
    if (cutin.portrait_size == 0)
        return;

    const uint32_t active = (player.co_slot[0] & kCoSlotPowerMask) >> kCoSlotPowerShift;
    const uint32_t nameId = cutin.tag != 0 ? Co_GetTagPowerNameId(cutin.co, co_id(player.co_slot[1]))
                                           : co_tables.gCoTable[cutin.co].levels[active].name_text;
    layout_name(Text_Get(nameId));

    cutin.on = 1;
    cutin.name_length = kLetterLag * cutin.letter_count + kLetterGrowFrames;
    begin_transition(active, invader);
}

int port_power_present_draw(uint32_t* pixels)
{
    if (pixels == nullptr)
        return -1;
    const char* stage = "field effects";
    int result = 0;
    if (swap_view_running() != 0) {
        stage = "CO swap view";
        result = swap_view_draw(pixels);
    } else if (cutin.on != 0) {
        stage = "cut-in";
        result = cutin_frame(pixels);
    } else {
        result = power_field_draw(pixels);
    }
    // A failed frame ends the game's main loop: where the stage has not said why, the fault names the stage.
    const FaultLatch* latch = port_fault_current();
    if (result < 0 && (latch == nullptr || latch->flag == 0))
        port_task_fault("CO power presentation: its %s could not go on", stage);
    return result;
}

void port_power_present_input(uint16_t keys)
{
    if (swap_view_running() != 0) {
        swap_view_input(keys);
        return;
    }
    const uint32_t pressed = keys & ~cutin.last_keys;
    cutin.last_keys = keys;
    if (cutin.on != 0 && cutin.frame > kPresentSkipFrame
        && (pressed & (kPresentKeyA | kPresentKeyB | kPresentKeyStart)) != 0) {
        cutin.on = 0;
        cutin.upper_ready = 0;
    }
}

int port_power_present_running()
{
    return cutin.on != 0 || swap_view_running() != 0 || power_field_running() != 0 ? 1 : 0;
}

int port_power_present_active()
{
    return gPowerField.shown < gPowerField.count || port_power_present_running() != 0 ? 1 : 0;
}

void port_power_present_enable(int enabled)
{
    cutin.enabled = enabled != 0 ? 1 : 0;
    if (enabled == 0)
        port_power_present_reset();
}

int port_power_present_enabled()
{
    return cutin.enabled != 0 ? 1 : 0;
}

void port_power_present_reset()
{
    cutin.on = 0;
    cutin.frame = 0;
    swap_view_stop();
    port_power_field_view_reset();
    gPowerField.count = 0;
    gPowerField.shown = 0;
    cutin.snapshot_valid = 0;
    cutin.upper_snapshot_valid = 0;
    cutin.upper_ready = 0;
    cutin.kind = 0;
}

void port_power_present_capture_map(const uint32_t* pixels)
{
    if (pixels == nullptr)
        return;
    std::memcpy(game_records.battle_map_frame, pixels, sizeof(uint32_t) * kPowerScreenPixels);
    cutin.snapshot_valid = 1;
}

void port_power_present_capture_upper(const uint32_t* pixels)
{
    if (pixels == nullptr)
        return;
    std::memcpy(power_draw.transition_upper_snapshot, pixels, sizeof(uint32_t) * kPowerScreenPixels);
    cutin.upper_snapshot_valid = 1;
}

int port_power_present_draw_upper(uint32_t* pixels)
{
    if (pixels == nullptr || cutin.upper_ready == 0)
        return 0;
    std::memcpy(pixels, power_draw.transition_upper, sizeof(uint32_t) * kPowerScreenPixels);
    cutin.upper_ready = 0;
    return 1;
}

void port_power_present_dual(int two_screens)
{
    cutin.dual = two_screens != 0 ? 1 : 0;
}

void port_power_cutin_reset()
{
    cutin = PowerCutinState {};
}
KEST_MODULE_RESET(Subsystem, port_power_cutin_reset)
