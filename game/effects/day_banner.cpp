#include "game/effects/day_banner.h"

#include "game/effects/day_data.h"
#include "game/effects/effects_common.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/tiled_bg.h"

#include <cstring>

using namespace rules;

namespace {

using effects_common::kEaseLinear;
using effects_common::kObjHeight;
using effects_common::kObjWidth;
using effects_common::kScaleOne;
using effects_common::kTileMask;

// Screen size.
constexpr uint32_t kScreenPixels = kScreenWidth * kScreenHeight;
// The sprite queue and the affine matrices.
constexpr uint32_t kQueueSize = 8;
constexpr uint32_t kMatrixSlots = 32;
// Glyphs: three word glyphs, then the digits; their tiles and places.
constexpr uint32_t kWordGlyphs = 3;
constexpr uint32_t kFirstObjTile = 404;
constexpr uint32_t kWordTile = 404;
constexpr uint32_t kDigitTile = 452;
constexpr uint32_t kTilesPerGlyph = 16;
constexpr int32_t kWordStep = 32;
constexpr int32_t kBannerDigitStep = 28;
constexpr int32_t kGlyphY = 80;
constexpr int32_t kAffineBoxY = 64;
constexpr int32_t kAffineBoxShift = 16;
// Frames: a glyph starts 6 frames after the one before it and unfolds or folds in 16; the hold lasts 32.
constexpr int32_t kGlyphDelay = 6;
constexpr int32_t kUnfoldFrames = 16;
constexpr uint32_t kHoldFrames = 32;
// Eased values (besides the identity kScaleOne): the folded scale, the tall start of an unfolding glyph.
constexpr int32_t kScaleFolded = 2;
constexpr int32_t kScaleTall = 512;
// Ease kinds of Math_Ease.
constexpr int32_t kEaseIn = 1;
constexpr int32_t kEaseOut = 4;
// Blending: the band's full weight and the weights' total.
constexpr int32_t kBandWeight = 12;
constexpr int32_t kWeightTotal = 16;
// The band's start and end scrolls.
constexpr int32_t kScrollStartX = -128;
constexpr int32_t kScrollStartY = -96;
constexpr int32_t kScrollEndX = 128;
constexpr int32_t kScrollEndY = 96;
constexpr int32_t kScrollBaseY = 32;
// Background geometry: 64 x 32 tiles, 4 bits per pixel, sixteen 16-colour palettes (the army's is palette 1).
constexpr uint32_t kMapWidthTiles = 64;
constexpr uint32_t kMapHeightTiles = 32;
constexpr uint32_t kBlockSide = 32;
constexpr uint32_t kBgPaletteBytes = 512;
constexpr uint32_t kArmyPaletteOffset = 32;
constexpr uint32_t kArmyPaletteBytes = 32;
// OBJ attributes.
constexpr uint16_t kAttr0Affine = 1u << 8;
constexpr uint16_t kAttr0Double = 1u << 9;
constexpr uint32_t kAttrShapeShift = 14;
constexpr uint16_t kAttr1FlipX = 1u << 12;
constexpr uint16_t kAttr1FlipY = 1u << 13;
constexpr uint32_t kAttr1MatrixShift = 9;
// Entries of the sine table: the sine of angle 0 and of a quarter turn.
constexpr uint32_t kSineZero = 0;
constexpr uint32_t kSineQuarter = 64;
// Skip keys.
constexpr uint16_t kSkipKeys = kKeyA | kKeyB | kKeyStart;

// One queued glyph: the cell record, the x word (x, matrix index), the y word (y, affine and double-size bits) and
// the tile word.
struct DayQueueEntry {
    const uint8_t* cell;
    uint32_t x_word;
    uint32_t y_word;
    uint32_t tile_word;
};

// One affine matrix, 8.8 fixed point. Kept in 32 bits: the folded scale (2) gives 32768, which a 16-bit
// register could not hold.
struct DayMatrix {
    int32_t pa, pb, pc, pd;
};

// The day banner's state (one record; port_day_banner_module_reset assigns a default one).
struct DayBannerState {
    // Whether banners are shown in this run.
    uint32_t banner_enabled = 1;
    // The stage (kDayStage...).
    uint32_t stage = kDayStageIdle;
    // The army (1..5) of the running banner.
    uint32_t banner_army = 0;
    // Skip state: keys swallowed until released, and the keys of the previous input call.
    uint32_t swallow = 0;
    uint32_t lastKeys = 0;
    // The sprite queue of the frame being drawn.
    uint32_t queueCount = 0;
    DayQueueEntry queue[kQueueSize];
    // Affine matrices; glyph i uses slot i + 1.
    DayMatrix day_matrices[kMatrixSlots];
    // The running banner and its background.
    DayBannerTask banner_task;
    DayBannerGfx gfx;
    // The army's background tiles (a view into day.bin) and their size.
    const uint8_t* banner_tiles = nullptr;
    uint32_t tileSize = 0;
    // Sixteen 16-colour background palettes; palette 1 holds the army's.
    uint8_t bgPalette[kBgPaletteBytes];
    // The background map of this frame.
    uint8_t bgMap[kDayMapBytes];
    // The rendered band, 0 where transparent.
    uint32_t banner_overlay[kScreenPixels];
};
DayBannerState day_banner;

void stop()
{
    day_banner.stage = kDayStageIdle;
    day_banner.queueCount = 0;
}

// Queues one glyph; a full queue faults.
bool enqueue(const DayBannerData& day, uint32_t x_word, uint32_t y_word, uint32_t tile)
{
    if (day_banner.queueCount >= kQueueSize) {
        port_task_fault("day OBJ queue exhausted");
        return false;
    }
    day_banner.queue[day_banner.queueCount++] = { day.cell_record, x_word, y_word, tile };
    return true;
}

// The matrix of a glyph scaled by e_x / 256 and e_y / 256.
bool set_matrix(uint32_t slot, int32_t scale_x, int32_t scale_y)
{
    if (slot >= kMatrixSlots) {
        port_task_fault("day affine slot invalid");
        return false;
    }
    if (scale_x == 0)
        scale_x = kScaleFolded;
    if (scale_y == 0)
        scale_y = kScaleFolded;
    const int32_t sine = gSineTable[kSineZero];
    const int32_t cosine = gSineTable[kSineQuarter];
    day_banner.day_matrices[slot] = { HwDiv32(16 * cosine, scale_x), HwDiv32(-16 * sine, scale_y),
        HwDiv32(16 * sine, scale_x), HwDiv32(16 * cosine, scale_y) };
    return true;
}

// Glyph i: its tile and its x.
uint32_t glyph_tile(uint32_t glyph)
{
    if (glyph < kWordGlyphs)
        return kWordTile + kTilesPerGlyph * glyph;
    const uint32_t digit = (day_banner.banner_task.digits >> (4 * (glyph - kWordGlyphs))) & 15u;
    return kDigitTile + kTilesPerGlyph * digit;
}

int32_t glyph_x(uint32_t glyph)
{
    if (glyph < kWordGlyphs)
        return day_banner.banner_task.word_x + kWordStep * static_cast<int32_t>(glyph);
    return day_banner.banner_task.digit_x + kBannerDigitStep * static_cast<int32_t>(glyph - kWordGlyphs);
}

bool queue_plain(const DayBannerData& day, uint32_t glyph)
{
    return enqueue(day, static_cast<uint32_t>(glyph_x(glyph)) & 0x1FFu, kGlyphY, glyph_tile(glyph));
}

bool queue_affine(const DayBannerData& day, uint32_t glyph, int32_t scale_x, int32_t scale_y)
{
    const uint32_t slot = glyph + 1;
    if (!set_matrix(slot, scale_x, scale_y))
        return false;
    const uint32_t x_word
        = (static_cast<uint32_t>(glyph_x(glyph) - kAffineBoxShift) & 0x1FFu) | slot << kAttr1MatrixShift;
    return enqueue(day, x_word, kAffineBoxY | kAttr0Affine | kAttr0Double, glyph_tile(glyph));
}

// Copies the army's map and clears the rows of the first screen block that the window does not show.
void refresh_map(const DayBannerData& day)
{
    std::memcpy(
        day_banner.bgMap, day_banner.banner_army == kArmyInvader ? day.army5_map : day.allied_map, kDayMapBytes);
    const int32_t top = day_banner.gfx.scroll_y > 0 ? day_banner.gfx.scroll_y : 0;
    int32_t bottom = day_banner.gfx.scroll_y + 199 > 0 ? (day_banner.gfx.scroll_y + 199) & ~7 : 0;
    if (bottom > 256)
        bottom = 256;
    const uint32_t first = static_cast<uint32_t>(top) / 8;
    const uint32_t end = static_cast<uint32_t>(bottom) / 8;
    for (uint32_t row = 0; row < kBlockSide; ++row)
        if (row < first || row >= end)
            std::memset(day_banner.bgMap + row * kBlockSide * 2, 0, kBlockSide * 2);
}

// One step of the banner: advances the counter, eases the band and queues the glyphs of this frame.
bool step(const DayBannerData& day)
{
    const int32_t n = static_cast<int32_t>(day_banner.banner_task.digit_count);
    const int32_t duration = 6 * n + 34;
    const uint32_t glyphs = kWordGlyphs + day_banner.banner_task.digit_count;
    const int32_t t = static_cast<int32_t>(++day_banner.banner_task.frame);
    if (day_banner.stage == kDayStageOpen) {
        day_banner.gfx.eva = Math_Ease(kEaseOut, 0, kBandWeight, t, duration);
        day_banner.gfx.evb = kWeightTotal - day_banner.gfx.eva;
        day_banner.gfx.scroll_x = Math_Ease(kEaseOut, kScrollStartX, 0, t, duration);
        day_banner.gfx.scroll_y = Math_Ease(kEaseOut, kScrollStartY, 0, t, duration) + kScrollBaseY;
        for (uint32_t glyph = 0; glyph < glyphs; ++glyph) {
            const int32_t local = t - kGlyphDelay * static_cast<int32_t>(glyph);
            if (local < 0)
                continue;
            int32_t scaleX = kScaleOne;
            int32_t scaleY = kScaleOne;
            if (local <= kUnfoldFrames - 1) {
                scaleX = Math_Ease(kEaseLinear, kScaleFolded, kScaleOne, local, kUnfoldFrames);
                scaleY = Math_Ease(kEaseLinear, kScaleTall, kScaleOne, local, kUnfoldFrames);
            }
            if (!queue_affine(day, glyph, scaleX, scaleY))
                return false;
        }
        if (t >= duration) {
            day_banner.stage = kDayStageHold;
            day_banner.banner_task.frame = 0;
        }
    } else if (day_banner.stage == kDayStageHold) {
        for (uint32_t glyph = 0; glyph < glyphs; ++glyph)
            if (!queue_plain(day, glyph))
                return false;
        if (static_cast<uint32_t>(t) >= kHoldFrames) {
            day_banner.stage = kDayStageClose;
            day_banner.banner_task.frame = 0;
        }
    } else if (day_banner.stage == kDayStageClose) {
        day_banner.gfx.eva = Math_Ease(kEaseIn, kBandWeight, 0, t, duration);
        day_banner.gfx.evb = kWeightTotal - day_banner.gfx.eva;
        day_banner.gfx.scroll_x = Math_Ease(kEaseIn, 0, kScrollEndX, t, duration);
        day_banner.gfx.scroll_y = Math_Ease(kEaseIn, 0, kScrollEndY, t, duration) + kScrollBaseY;
        for (uint32_t glyph = 0; glyph < glyphs; ++glyph) {
            const int32_t from = kGlyphDelay * (n + 2 - static_cast<int32_t>(glyph));
            bool ok = true;
            if (t <= from)
                ok = queue_plain(day, glyph);
            else if (t <= from + kUnfoldFrames)
                ok = queue_affine(
                    day, glyph, Math_Ease(kEaseLinear, kScaleOne, kScaleFolded, t - from, kUnfoldFrames), kScaleOne);
            if (!ok)
                return false;
        }
        if (t >= duration)
            day_banner.stage = kDayStageFinished;
    }
    refresh_map(day);
    return true;
}

// Draws one queued glyph; false on a prohibited shape or a tile outside the OBJ tiles.
bool raster(const DayBannerData& day, const DayQueueEntry& entry, uint32_t* pixels)
{
    const uint16_t cellAttr0 = byte_cursor::load_u16le(entry.cell + 2);
    const uint16_t cellAttr1 = byte_cursor::load_u16le(entry.cell + 4);
    const uint16_t cellAttr2 = byte_cursor::load_u16le(entry.cell + 6);
    const uint32_t shape = ((cellAttr0 | entry.y_word) >> kAttrShapeShift) & 3u;
    const uint32_t size = ((cellAttr1 | entry.x_word) >> kAttrShapeShift) & 3u;
    if (shape == 3)
        return false;
    const bool affine = (entry.y_word & kAttr0Affine) != 0;
    const bool doubled = affine && (entry.y_word & kAttr0Double) != 0;
    // x: 9 bits, signed; y: 8 bits, 192..255 above the screen.
    int32_t x = static_cast<int32_t>((cellAttr1 + entry.x_word) & 0x1FFu);
    if (x >= 256)
        x -= 512;
    int32_t y = static_cast<int32_t>((cellAttr0 + entry.y_word) & 0xFFu);
    if (y >= kScreenHeight)
        y -= 256;
    const uint32_t tile = (cellAttr2 + entry.tile_word) & kTileMask;
    if (tile < kFirstObjTile)
        return false;
    const int32_t width = kObjWidth[shape][size];
    const int32_t height = kObjHeight[shape][size];
    const uint64_t firstByte = static_cast<uint64_t>(tile - kFirstObjTile) * kTileBytes;
    const uint64_t lastByte = firstByte + static_cast<uint64_t>(width * height / 2);
    if (lastByte > day.obj_tile_bytes)
        return false;
    const uint8_t* armyPalette = day.palettes + (day_banner.banner_army - 1) * kArmyPaletteBytes;
    auto pixel_at = [&](int32_t column, int32_t row) -> uint32_t {
        const uint64_t tileIndex = static_cast<uint64_t>((width / 8) * (row / 8) + column / 8);
        const uint8_t byte = day.obj_tiles[firstByte + tileIndex * kTileBytes
            + static_cast<uint64_t>((row % 8) * 4 + (column % 8) / 2)];
        return nibble_pixel(byte, static_cast<uint32_t>(column));
    };
    auto put = [&](int32_t px, int32_t py, uint32_t index) {
        if (index == 0 || px < 0 || py < 0 || px >= kScreenWidth || py >= kScreenHeight)
            return;
        pixels[py * kScreenWidth + px] = bgr555_scaled(bgr555_entry(armyPalette, index));
    };
    if (!affine) {
        const uint16_t attr1 = static_cast<uint16_t>(cellAttr1 | entry.x_word);
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column) {
                const int32_t sourceColumn = (attr1 & kAttr1FlipX) != 0 ? width - 1 - column : column;
                const int32_t sourceRow = (attr1 & kAttr1FlipY) != 0 ? height - 1 - row : row;
                put(x + column, y + row, pixel_at(sourceColumn, sourceRow));
            }
        return true;
    }
    const DayMatrix& matrix = day_banner.day_matrices[(entry.x_word >> kAttr1MatrixShift) & 31u];
    const int32_t boxWidth = doubled ? 2 * width : width;
    const int32_t boxHeight = doubled ? 2 * height : height;
    for (int32_t by = 0; by < boxHeight; ++by)
        for (int32_t bx = 0; bx < boxWidth; ++bx) {
            const int32_t dx = bx - boxWidth / 2;
            const int32_t dy = by - boxHeight / 2;
            const int32_t sx = ((matrix.pa * dx + matrix.pb * dy) >> 8) + width / 2;
            const int32_t sy = ((matrix.pc * dx + matrix.pd * dy) >> 8) + height / 2;
            if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                continue;
            put(x + bx, y + by, pixel_at(sx, sy));
        }
    return true;
}

} // namespace

void port_day_banner_enable(int on)
{
    day_banner.banner_enabled = on != 0 ? 1 : 0;
    stop();
}

void port_day_banner_reset()
{
    stop();
    day_banner.swallow = 0;
    day_banner.lastKeys = 0;
}

void port_day_banner_start()
{
    day_banner.swallow = 0;
    day_banner.lastKeys = 0;
    stop();
    if (day_banner.banner_enabled == 0)
        return;
    const BattleState& state = battle();
    const uint8_t armyByte = is_player(state.current_player) ? state.players_ptr[state.current_player].army : 0;
    if (armyByte < kArmyFirst || armyByte > kArmyLast) {
        port_diagnostic("Day banner: player %u has army %u, not in %u..%u", static_cast<unsigned>(state.current_player),
            static_cast<unsigned>(armyByte), static_cast<unsigned>(kArmyFirst), static_cast<unsigned>(kArmyLast));
        port_task_fault("day banner army invalid");
        return;
    }
    const DayBannerData* day = port_day_data();
    // Fixed: without a loaded day.bin (the load chain refuses to start the game then) no banner starts, instead of
    // reading its graphics through a null view.
    if (day == nullptr)
        return;
    day_banner.banner_army = armyByte;
    day_banner.banner_task = DayBannerTask {};
    day_banner.gfx = DayBannerGfx {};
    std::memset(day_banner.bgPalette, 0, sizeof(day_banner.bgPalette));
    std::memcpy(day_banner.bgPalette + kArmyPaletteOffset,
        day->palettes + (day_banner.banner_army - 1) * kArmyPaletteBytes, kArmyPaletteBytes);
    day_banner.banner_tiles = day_banner.banner_army == kArmyInvader ? day->army5_tiles : day->allied_tiles;
    day_banner.tileSize = day_banner.banner_army == kArmyInvader ? day->army5_tile_bytes : day->allied_tile_bytes;
    day_banner.stage = kDayStageOpen;

    const uint32_t dayNumber = state.day;
    const uint32_t hundreds = dayNumber / 100 % 10;
    const uint32_t tens = dayNumber / 10 % 10;
    const uint32_t ones = dayNumber % 10;
    if (hundreds != 0) {
        day_banner.banner_task.digit_count = 3;
        day_banner.banner_task.digits = hundreds | tens << 4 | ones << 8;
    } else if (tens != 0) {
        day_banner.banner_task.digit_count = 2;
        day_banner.banner_task.digits = tens | ones << 4;
    } else {
        day_banner.banner_task.digit_count = 1;
        day_banner.banner_task.digits = ones;
    }
    const int32_t n = static_cast<int32_t>(day_banner.banner_task.digit_count);
    day_banner.gfx.scroll_x = kScrollStartX;
    day_banner.gfx.scroll_y = -64;
    day_banner.gfx.blend = 1;
    day_banner.banner_task.word_x = 128 - (14 * n + 52);
    day_banner.banner_task.digit_x = 232 - (14 * n + 52);
    day_banner.banner_task.frame = 0;
}

int port_day_banner_active()
{
    return day_banner.banner_enabled != 0 && day_banner.stage >= kDayStageOpen && day_banner.stage <= kDayStageClose
        ? 1
        : 0;
}

uint32_t port_day_banner_stage()
{
    return day_banner.stage;
}

int port_day_banner_input(uint16_t keys)
{
    const uint32_t pressed = keys & ~day_banner.lastKeys;
    day_banner.lastKeys = keys;
    if (day_banner.swallow == 0) {
        if (port_day_banner_active() == 0)
            return 0;
        if ((pressed & kSkipKeys) != 0) {
            stop();
            day_banner.swallow = 1;
        }
        return 1;
    }
    if (keys == 0)
        day_banner.swallow = 0;
    return 1;
}

int port_day_banner_draw(uint32_t* pixels)
{
    if (port_day_banner_active() == 0)
        return 0;
    const DayBannerData* day = port_day_data();
    if (day == nullptr || pixels == nullptr)
        return -1;
    day_banner.queueCount = 0;
    if (!step(*day))
        return -1;
    std::memset(day_banner.banner_overlay, 0, sizeof(day_banner.banner_overlay));
    if (port_text_bg(day_banner.banner_tiles, day_banner.tileSize, day_banner.bgMap, sizeof(day_banner.bgMap),
            day_banner.bgPalette, sizeof(day_banner.bgPalette), 4, kMapWidthTiles, kMapHeightTiles,
            day_banner.gfx.scroll_x & 511, day_banner.gfx.scroll_y & 255, day_banner.banner_overlay)
        != 0) {
        port_task_fault("day banner background failed");
        return -1;
    }
    for (uint32_t index = 0; index < kScreenPixels; ++index) {
        const uint32_t band = day_banner.banner_overlay[index];
        if (band == 0)
            continue;
        const uint32_t screen = pixels[index];
        uint32_t out = 0xFF000000u;
        for (uint32_t shift : { 16u, 8u, 0u }) {
            const int32_t mixed = (day_banner.gfx.eva * static_cast<int32_t>((band >> shift) & 0xFFu)
                                      + day_banner.gfx.evb * static_cast<int32_t>((screen >> shift) & 0xFFu))
                / kWeightTotal;
            out |= static_cast<uint32_t>(mixed > 255 ? 255 : mixed) << shift;
        }
        pixels[index] = out;
    }
    for (uint32_t index = 0; index < day_banner.queueCount; ++index)
        if (!raster(*day, day_banner.queue[index], pixels)) {
            port_task_fault("day banner OBJ raster failed");
            return -1;
        }
    return 0;
}

const DayBannerTask& port_day_banner_task()
{
    return day_banner.banner_task;
}

const DayBannerGfx& port_day_banner_gfx()
{
    return day_banner.gfx;
}

uint32_t port_day_banner_queued()
{
    return day_banner.queueCount;
}

void port_day_banner_module_reset()
{
    day_banner = DayBannerState {};
}
KEST_MODULE_RESET(Subsystem, port_day_banner_module_reset)
