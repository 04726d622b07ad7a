// The Combat screen's ROM-tree files: the menu art, the manual's icons, the arena art (all but the manual in the
// layout of game/combat/combat_art.h), the stage maps "combat/000".."combat/005" and the terrain table
// "combat/res_combat_pnl". The manual "combat_st/res_cmmanual" is one LZ77 stream of its five 16 x 16 icons
// (640 bytes) from byte 0, then zeros up to byte 484, then the icons' palette: 516 bytes. Every
// picture is a plain invented shape: backgrounds are checkers, icons and units discs and squares, buttons framed
// boxes with an arrow, the faces discs with two eyes.
//
// Every stage map is 16 x 12 cells: plain land (cell 1, terrain kind 1), a road along row 8 (cell 2), a wood at
// columns 4..6 of rows 9..10 (cell 3, kind 3), a neutral city at (13, 4) (cell 6), the player's HQ at (10, 8)
// (cell 455, terrain byte 40) and the enemy's HQ beside it at (11, 8) (cell 460, terrain byte 72); a unit of side 1
// that takes the enemy's HQ turns its cell into 455. The kit's arena rules (kit::combat_arena) bring their spawns
// in at tiles (2..13, 3..5), away from both HQs.
//
//     kit::RomTree tree(dir);
//     kit::write_combat_art(tree);
//     folder.write_native("combat_arena.bin", kit::combat_arena().bytes());
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>

namespace kit {

inline constexpr uint32_t kCombatKitMapWidth = 16;
inline constexpr uint32_t kCombatKitMapHeight = 12;
inline constexpr uint32_t kCombatKitHqX = 10;
inline constexpr uint32_t kCombatKitHqY = 8;
inline constexpr uint16_t kCombatKitPlayerHq = 455;
inline constexpr uint16_t kCombatKitEnemyHq = 460;

// The manual's icons: five 16 x 16 discs of radius 3 + i in colour 9 of their palette, which is the BGR555
// colour of these channels (red, green, blue).
inline constexpr uint32_t kCombatKitManualIcons = 5;
inline constexpr uint32_t kCombatKitManualIconBytes = 640;
inline constexpr uint32_t kCombatKitManualInkIndex = 9;
inline constexpr uint8_t kCombatKitManualInk[3] = { 30, 4, 26 };

// The manual file, its icons' stream decoding to `icon_bytes` (the icons cut short or followed by zeros).
Bytes combat_manual_file(uint32_t icon_bytes = kCombatKitManualIconBytes);
// The decoded stage map (width, height, then u16 cells) and the 1,024-byte terrain table.
Bytes combat_stage_map();
Bytes combat_terrain_table();
// Writes every Combat file into the tree.
void write_combat_art(RomTree& tree);

// kest_fixture fuzz-seed-combat-files DIR: seeds of the combat files fuzz target, a form byte (0 a stored
// checkpoint, 1 a stage map file, 2 a decoded stage map) and the input: checkpoints of a few units, of twenty units
// and with every unit lost; the kit's stage map as a file and decoded; a map of four cells.
int run_fuzz_seed_combat_files_command(int argc, char** argv);

} // namespace kit
