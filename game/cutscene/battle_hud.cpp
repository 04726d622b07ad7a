#include "game/cutscene/battle_hud.h"

#include "game/cutscene/cutscene_data.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/runtime/tiled_bg.h"

#include <algorithm>
#include <cstring>

namespace {

// The HUD's buffers: its palettes and the rendered HUD (one record; the registered reset assigns a default one).
struct BattleHudState {
    uint16_t hud_palette[16 * 16] {};
    uint32_t hud_pixels[kScreenPixelCount] {};
};
BattleHudState battle_hud_state;

constexpr uint32_t kHudSide = 32;
constexpr uint16_t kHudEmpty = 0x01FF;
// Pieces and tables of the HUD file.
constexpr uint32_t kHudFramePiece = 0x828;
constexpr uint32_t kHudFrameStep = 50;
constexpr uint32_t kHudDigitPiece = 0x88C;
constexpr uint32_t kHudDigitStep = 50;
constexpr uint32_t kHudPortraitPiece = 0xB54;
constexpr uint32_t kHudPortraitStep = 62;
// Palettes of the sides' army colours and of their portraits.
constexpr uint32_t kHudArmyPalette = 8;
constexpr uint32_t kHudPortraitPalette = 10;
// Where each side's pieces stand: frame and gauge column, digit column, terrain label and portrait columns.
constexpr int32_t kHudFrameColumn[2] = { 5, 23 };
constexpr int32_t kHudDigitColumn[2] = { 9, 17 };
constexpr int32_t kHudPortraitColumn[2] = { 0, 27 };
constexpr int32_t kHudAirRow = 18;
constexpr int32_t kHudTerrainRow = 6;
constexpr int32_t kHudAirTerrainRow = 17;
// Tiles: the terrain label, the star, the gauge groups of side 0 (side 1 adds kHudGaugeSideStep).
constexpr uint16_t kHudLabelTile = 0x19;
constexpr uint16_t kHudStarTile = 0x1D;
constexpr uint16_t kHudGaugeTiles[4] = { 0x20, 0x40, 0x64, 0x88 };
constexpr uint16_t kHudGaugeSideStep = 0x88;
// The gauge rows: the level at which a row is full, and its last group.
constexpr int32_t kHudGaugeFull[4] = { 34, 26, 17, 8 };
constexpr int32_t kHudGaugeLast[4] = { 7, 8, 8, 8 };
// Portrait tiles: before the fight and after it (side 1 adds 30).
constexpr uint16_t kHudPortraitBefore = 304;
constexpr uint16_t kHudPortraitAfter = 364;
constexpr uint16_t kHudPortraitSideStep = 30;
constexpr uint32_t kHudDivider = 0xFF101018u;
constexpr uint32_t kHudStarsMax = 10;
constexpr uint32_t kHudDigitMax = 10;

void hud_put(uint16_t* map, int32_t column, int32_t row, uint32_t entry)
{
    if (column >= 0 && row >= 0 && column < static_cast<int32_t>(kHudSide) && row < static_cast<int32_t>(kHudSide))
        map[row * kHudSide + column] = static_cast<uint16_t>(entry);
}

// A piece of the file at `offset`: w + 1 columns and h + 1 rows of entries, the first stored row lowest, each
// entry plus `add`. Entries past the end of the file are not read.
void hud_piece(const BattleHudInput& in, uint32_t offset, int32_t column, int32_t top, uint32_t add, uint16_t* map)
{
    if (offset + 2 > in.resourceSize)
        return;
    const int32_t w = in.resource[offset];
    const int32_t h = in.resource[offset + 1];
    uint64_t at = offset + 2;
    for (int32_t k = 0; k <= h; ++k) {
        for (int32_t c = 0; c <= w; ++c, at += 2) {
            if (at + 2 > in.resourceSize)
                return;
            const uint32_t entry = in.resource[at] | static_cast<uint32_t>(in.resource[at + 1]) << 8;
            hud_put(map, column + c, top + h - k, entry + add);
        }
    }
}

} // namespace

void battle_hud_layout(const BattleHudInput& in, uint16_t map[32 * 32])
{
    std::fill(map, map + kHudSide * kHudSide, kHudEmpty);
    for (uint32_t s = 0; s < 2; ++s) {
        const uint32_t p = (kHudArmyPalette + s) << 12;
        const uint32_t hp = in.shownHp[s];
        const int32_t r0 = in.air[s] != 0 ? kHudAirRow : 0;
        const int32_t x0 = kHudFrameColumn[s];
        hud_piece(in, kHudFramePiece + kHudFrameStep * s, x0, r0, p, map);
        hud_piece(in, kHudDigitPiece + kHudDigitStep * std::min((hp + 9) / 10, kHudDigitMax), kHudDigitColumn[s],
            r0 + 1, p, map);
        const int32_t g = static_cast<int32_t>((hp + 2) / 3) + 1;
        for (int32_t r = 0; r < 4; ++r) {
            const int32_t j = std::clamp(kHudGaugeFull[r] - g, 0, kHudGaugeLast[r]);
            const uint32_t base = p + kHudGaugeTiles[r] + kHudGaugeSideStep * s + 4u * static_cast<uint32_t>(j);
            for (int32_t t = 0; t < 4; ++t)
                hud_put(map, x0 + t, r0 + 1 + r, base + static_cast<uint32_t>(t));
        }
        const int32_t terrainRow = in.air[s] != 0 ? kHudAirTerrainRow : kHudTerrainRow;
        for (int32_t t = 0; t < 4; ++t)
            hud_put(map, (s == 0 ? 0 : 28) + t, terrainRow, p + kHudLabelTile + static_cast<uint32_t>(t));
        for (uint32_t k = 0; k < kHudStarsMax; ++k)
            if (in.terrainStars[s] > 9 + 10 * k)
                hud_put(map, s == 0 ? 4 + static_cast<int32_t>(k) : 27 - static_cast<int32_t>(k), terrainRow,
                    p + kHudStarTile);
        const uint32_t portrait
            = (in.reactionStarted != 0 ? kHudPortraitAfter : kHudPortraitBefore) + kHudPortraitSideStep * s;
        hud_piece(in, kHudPortraitPiece + kHudPortraitStep * s, kHudPortraitColumn[s], r0,
            portrait | (kHudPortraitPalette + s) << 12, map);
    }
}

int battle_hud_draw(const BattleHudInput& in, uint32_t* pixels)
{
    uint16_t map[kHudSide * kHudSide];
    battle_hud_layout(in, map);
    std::memset(battle_hud_state.hud_palette, 0, sizeof battle_hud_state.hud_palette);
    for (uint32_t s = 0; s < 2; ++s) {
        std::memcpy(battle_hud_state.hud_palette + 16 * (kHudArmyPalette + s), in.armyPalettes[s], 32);
        if (in.portraitPalettes[s] != nullptr)
            std::memcpy(battle_hud_state.hud_palette + 16 * (kHudPortraitPalette + s), in.portraitPalettes[s], 32);
    }
    if (port_text_bg(in.tiles, 16384, map, sizeof map, battle_hud_state.hud_palette,
            sizeof battle_hud_state.hud_palette, 4, kHudSide, kHudSide, 0, 0, battle_hud_state.hud_pixels)
        != 0) {
        port_cutscene_set_failed();
        port_task_fault_survived("battle HUD render failed");
        return -1;
    }
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        if (battle_hud_state.hud_pixels[i] != 0)
            pixels[i] = battle_hud_state.hud_pixels[i];
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        pixels[y * kScreenWidth + kScreenWidth / 2 - 1] = kHudDivider;
        pixels[y * kScreenWidth + kScreenWidth / 2] = kHudDivider;
    }
    return 0;
}

void port_battle_hud_reset()
{
    battle_hud_state = BattleHudState {};
}

KEST_MODULE_RESET(Subsystem, port_battle_hud_reset)
