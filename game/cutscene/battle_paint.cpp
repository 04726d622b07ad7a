#include "game/cutscene/battle_paint.h"

#include "game/cutscene/battle_actor.h"
#include "game/cutscene/battle_camera.h"
#include "game/cutscene/battle_effects.h"
#include "game/cutscene/battle_timeline.h"
#include "game/cutscene/cutscene_data.h"
#include "game/cutscene/cutscene_driver.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"

#include <algorithm>

namespace {

constexpr int32_t kPaintHalf = 128;
// Backdrop map entries: tile, flips and palette; the palettes a backdrop has.
constexpr uint32_t kPaintTileMask = 0x3FF;
constexpr uint32_t kPaintFlipX = 0x400;
constexpr uint32_t kPaintFlipY = 0x800;
constexpr uint32_t kPaintBackdropPalettes = 4;
// A backdrop tile's width; the tiles a row of half the screen can touch.
constexpr int32_t kPaintTileSize = 8;
constexpr int32_t kPaintRowTiles = kPaintHalf / kPaintTileSize + 1;
// The palette selector of a flashing cell of side 0 (side 1 adds 2).
constexpr uint32_t kPaintFlashSelector = 4;
// Frames of the opening curtain.
constexpr uint32_t kPaintCurtainFrames = 12;

bool paint_cell_exists(const CutsceneSide& s, uint32_t side, uint32_t c)
{
    return s.fighter != 0 || battle_timeline_state.port_battle_timeline.cells[side][c].before != 0;
}

void paint_actor(uint32_t side, const BattleResource& set, BattleActor& actor, uint32_t flash, const uint16_t* palette,
    uint32_t* pixels, bool tick)
{
    actor.side = static_cast<uint8_t>(side);
    if (tick)
        port_battle_actor_tick(&actor);
    draw_actor(side, &set, &actor, flash, palette, pixels);
}

} // namespace

void battle_paint_backdrop(uint32_t side, uint32_t* pixels)
{
    const CutsceneSide& s = *cutscene_side_record(side);
    const int32_t scroll = PortBattleCamera_State(side)->groundScroll;
    const int32_t offset = port_battle_camera_global.backdropOffset[side & 1];
    const int32_t shake = port_battle_camera_bg_y(side);
    const int32_t left = static_cast<int32_t>(side) * kPaintHalf;
    // The two colours of each byte of texel pairs (the low nibble's in the low half), per palette.
    uint64_t pairColours[kPaintBackdropPalettes][256];
    for (uint32_t palette = 0; palette < kPaintBackdropPalettes; ++palette) {
        uint32_t colours[16];
        for (uint32_t i = 0; i < 16; ++i)
            colours[i] = bgr555_scaled(s.backdropPalettes[16 * palette + i]);
        for (uint32_t pair = 0; pair < 256; ++pair)
            pairColours[palette][pair]
                = colours[nibble_pixel(pair, 0)] | uint64_t { colours[nibble_pixel(pair, 1)] } << 32;
    }
    // Both halves show the backdrop columns u = first .. first + 127: side 0 from the left, side 1 mirrored (its
    // pixel x shows u = first + 255 - x). A row is worked out a tile at a time in the order of u, from the tile
    // under u = first on (at position `lead` within it), and copied.
    const int32_t first = scroll + offset;
    const int32_t firstTile = first >> 3;
    const int32_t lead = first & 7;
    const int32_t tiles = (lead + kPaintHalf - 1) / kPaintTileSize + 1;
    uint32_t row[kPaintRowTiles * kPaintTileSize];
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        const int32_t v = shake + y;
        const uint16_t* mapRow = &s.backdropMap[((v >> 3) & 31) * 32];
        // The positions of the row in the order of u that are painted: all of them, unless a tile has a palette
        // out of range; then those the scan (u rising on side 0, falling on side 1) reaches before that tile.
        int32_t low = lead;
        int32_t high = lead + kPaintHalf;
        for (int32_t t = 0; t < tiles; ++t) {
            const uint32_t entry = mapRow[(firstTile + t) & 31];
            const uint32_t palette = entry >> 12;
            if (palette >= kPaintBackdropPalettes) {
                if (side == 0)
                    high = std::min(high, t * kPaintTileSize);
                else
                    low = std::max(low, (t + 1) * kPaintTileSize);
                continue;
            }
            const uint32_t texelRow = (entry & kPaintFlipY) != 0 ? 7 - (v & 7) : v & 7;
            const uint8_t* pairs = &s.backdropTiles[32 * (entry & kPaintTileMask) + 4 * texelRow];
            const uint64_t* tileColours = pairColours[palette];
            // A mirrored tile shows its pairs in the opposite order, each pair's two texels swapped.
            const bool mirrored = (entry & kPaintFlipX) != 0;
            uint32_t* out = &row[t * kPaintTileSize];
            for (int32_t k = 0; k < kPaintTileSize / 2; ++k) {
                const uint64_t both = tileColours[pairs[mirrored ? 3 - k : k]];
                out[2 * k] = static_cast<uint32_t>(mirrored ? both >> 32 : both);
                out[2 * k + 1] = static_cast<uint32_t>(mirrored ? both : both >> 32);
            }
        }
        uint32_t* line = &pixels[y * kScreenWidth + left];
        if (low < high) {
            if (side == 0)
                std::copy(row + low, row + high, line + (low - lead));
            else
                std::reverse_copy(row + low, row + high, line + (lead + kPaintHalf - high));
        }
        if (low != lead || high != lead + kPaintHalf) {
            port_cutscene_set_failed();
            port_task_fault_survived("battle background palette out of range");
            return;
        }
    }
}

void battle_paint_ground(uint32_t side, uint32_t* pixels)
{
    CutsceneSide& s = *cutscene_side_record(side);
    uint16_t groundPalette[32];
    for (uint32_t i = 0; i < 16; ++i) {
        groundPalette[i] = s.stripPalette[i];
        groundPalette[16 + i] = s.groundPalette[i];
    }
    BattleQuadTarget target {};
    target.side = side;
    target.palette = groundPalette;
    target.flashPalette = s.flashPalette;
    target.pixels = pixels;
    port_battle_camera_begin(side, s.cameraBlock, s.fighter, nullptr, nullptr);
    port_battle_camera_ground_sink(ground_quad, &target);
    Battle_DrawSideGround(side);
    port_battle_camera_ground_sink(nullptr, nullptr);
    paint_actor(side, s.propSet, s.propActor, 0, s.palette, pixels, true);
}

void battle_paint_actors(uint32_t side, uint32_t* pixels)
{
    CutsceneSide& s = *cutscene_side_record(side);
    const uint32_t flashing = battle_paint_flash_mask(side);
    for (uint32_t c = 0; c < s.cellGroupCount; ++c) {
        if (!paint_cell_exists(s, side, c))
            continue;
        const uint32_t flash = (flashing >> c) & 1;
        for (uint32_t k = 0; k < kCutsceneCellActors; ++k)
            paint_actor(side, s.spriteSets[k], s.cellActors[c][k], flash, s.palette, pixels, true);
    }
    const BattleResource& smokeSet = s.smokeSet.script != 0 ? s.smokeSet : s.hitEffectSet;
    for (uint32_t c = 0; c < kCutsceneCells; ++c) {
        s.hitActors[c].side = s.smokeActors[c].side = static_cast<uint8_t>(side);
        port_battle_actor_tick(&s.hitActors[c]);
        port_battle_actor_tick(&s.smokeActors[c]);
        paint_actor(side, s.hitEffectSet, s.hitActors[c], 0, s.impactPalette, pixels, false);
        paint_actor(side, smokeSet, s.smokeActors[c], 0, s.impactPalette, pixels, false);
        paint_actor(side, s.extraSet, s.extraActors[c], 0, s.impactPalette, pixels, true);
        paint_actor(side, s.scriptSet, s.scriptActors[c], 0, s.impactPalette, pixels, true);
    }
    for (uint32_t i = 0; i < s.impactActorCount && i < kCutsceneImpactActors; ++i)
        paint_actor(side, s.impactSet, s.impactActors[i], 0, s.impactPalette, pixels, true);
}

void battle_paint_effect_sprites(uint32_t* pixels)
{
    BattleEffects& e = battle_effects_state.port_battle_effects;
    CutsceneCounters& counters = cutscene_counters();
    counters.projectileDrawing = 1;
    for (uint32_t side = 0; side < 2; ++side) {
        CutsceneSide& s = *cutscene_side_record(side);
        const CutsceneSide& other = *cutscene_side_record(side ^ 1);
        for (uint32_t j = 0; j < kCutsceneCells; ++j) {
            if (e.shotEffects[side][j].actor != nullptr)
                paint_actor(side, s.weaponSet, *e.shotEffects[side][j].actor, 0, s.impactPalette, pixels, true);
            if (e.projectiles[side][j].actor != nullptr) {
                const uint32_t before = counters.projectilePixels;
                paint_actor(side, other.weaponSet, *e.projectiles[side][j].actor, 0, s.impactPalette, pixels, true);
                counters.incomingPixels += counters.projectilePixels - before;
            }
        }
    }
    counters.projectileDrawing = 0;
}

void battle_paint_curtain(uint32_t* pixels, const uint32_t* map, uint32_t t)
{
    if (t >= kPaintCurtainFrames)
        return;
    const auto k = static_cast<int32_t>(kPaintHalf * t / kPaintCurtainFrames);
    for (int32_t y = 0; y < kScreenHeight; ++y)
        for (int32_t x = 0; x < kScreenWidth; ++x)
            if (x < kPaintHalf - k || x >= kPaintHalf + k)
                pixels[y * kScreenWidth + x] = map[y * kScreenWidth + x];
}

uint32_t battle_paint_flash_mask(uint32_t side)
{
    const CutsceneSide& s = *cutscene_side_record(side);
    uint32_t mask = 0;
    for (uint32_t c = 0; c < s.cellGroupCount && c < kCutsceneCells; ++c)
        if ((s.destroyedMask & 1u << c) == 0 && s.cells[c].palette == kPaintFlashSelector + 2 * side)
            mask |= 1u << c;
    return mask;
}
