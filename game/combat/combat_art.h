// The Combat screen's art and stage files from the ROM file tree, and their loading.
//
// Every picture is 4-bit tiled art (8 x 8 tiles of 32 bytes, a rectangle w pixels wide keeps w / 8 tiles a row,
// value 0 transparent) with 16-colour BGR555 palettes; a palette bank is 16 palettes of 32 bytes. The files:
//   "combat_st/res_cmmenu": a palette bank (0 backgrounds, 1 icons and pictures, 2 buttons, 3 cursor and stars),
//       then one LZ77 stream of kCmMenuBytes: three 32 x 32 background patterns (upper screen, CO page, shop
//       page), five 16 x 16 shop icons, eight 32 x 32 unit pictures (shop columns 0..3, then their second looks),
//       an 8 x 8 star, a 16 x 16 cursor and a 16 x 16 power icon;
//   "combat_st/res_cmmenu_lang_E": one LZ77 stream of the buttons (palette 2): next, back and start 32 x 32, refund
//       32 x 16;
//   "icon/res_icon0_cg_E": one LZ77 stream of the 28 COs' face strips, three 16 x 16 pieces each (the first is the
//       face); "icon/res_icon_cl": the 28 COs' palettes, 32 bytes each;
//   "combat_st/res_cmmanual": one LZ77 stream of the five 16 x 16 manual icons from byte 0, and their palette in
//       bytes 484..515 (the file is longer than 515 bytes);
//   "combat/res_combat_map": a palette bank and one palette number (0..15) for each map cell id 0..511;
//   "combat/res_combat_mappnl_main": one LZ77 stream of the 512 map cells and a top piece for each terrain kind
//       0..22, all 16 x 16;
//   "combat/res_combat_unit": one LZ77 stream of the 32 x 32 unit sprites: seven looks (kinds 1..5, then the
//       second looks of kinds 1 and 2), each facing up, down and sideways (left), each in three frames;
//   "combat/res_combat_other": a palette bank (0 the player's units, 1 the enemy's, 2 items, 3..5 top pieces of
//       neutral, player and enemy properties, 6 the arena buttons), then one LZ77 stream of the five 16 x 16 item
//       sprites (kinds 1..5);
//   "combat/res_combat_other_lang_E": one LZ77 stream of the 32 x 32 power and deploy buttons;
//   "combat/res_combat_sub": a palette bank (0 roster icons, 1 the player's gauge, 2 the enemy's, 3 the cursor),
//       then one LZ77 stream: the roster icons of shop icons 0..4 in four images each (three animation frames and
//       the spent image), the four 8 x 8 gauge cells (fill 0..3) and a 16 x 16 cursor;
//   "combat/res_combat_sub_lang_E": one LZ77 stream of the 32 x 16 power banner.
// Stage files: "combat/%03x" (stage 0..9) a map, LZ77 into at most 2578 bytes; "combat/res_combat_pnl" the
// terrain table, LZ77 of exactly 1024 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kCmPaletteBank = 512;
inline constexpr uint32_t kCmPaletteBytes = 32;
inline constexpr uint32_t kCmTile16 = 128; // a 16 x 16 picture
inline constexpr uint32_t kCmTile32 = 512; // a 32 x 32 picture
inline constexpr uint32_t kCmTile8 = 32; // an 8 x 8 picture
// The sides of those pictures in pixels.
inline constexpr uint32_t kCmSide8 = 8;
inline constexpr uint32_t kCmSide16 = 16;
inline constexpr uint32_t kCmSide32 = 32;

// res_cmmenu's stream.
inline constexpr uint32_t kCmMenuBackgrounds = 0;
inline constexpr uint32_t kCmMenuShopIcons = kCmMenuBackgrounds + 3 * kCmTile32;
inline constexpr uint32_t kCmMenuPictures = kCmMenuShopIcons + 5 * kCmTile16;
inline constexpr uint32_t kCmMenuStar = kCmMenuPictures + 8 * kCmTile32;
inline constexpr uint32_t kCmMenuCursor = kCmMenuStar + kCmTile8;
inline constexpr uint32_t kCmMenuPowerIcon = kCmMenuCursor + kCmTile16;
inline constexpr uint32_t kCmMenuBytes = kCmMenuPowerIcon + kCmTile16;
// res_cmmenu_lang_E's stream.
inline constexpr uint32_t kCmButtonNext = 0;
inline constexpr uint32_t kCmButtonBack = kCmTile32;
inline constexpr uint32_t kCmButtonStart = 2 * kCmTile32;
inline constexpr uint32_t kCmButtonRefund = 3 * kCmTile32;
inline constexpr uint32_t kCmButtonBytes = kCmButtonRefund + kCmTile32 / 2;
// The face strips and their palettes.
inline constexpr uint32_t kCmFaceCos = 28;
inline constexpr uint32_t kCmFaceStrip = 3 * kCmTile16;
inline constexpr uint32_t kCmFaceBytes = kCmFaceCos * kCmFaceStrip;
inline constexpr uint32_t kCmFacePaletteBytes = kCmFaceCos * kCmPaletteBytes;
// res_cmmanual: the icons' stream from byte 0, their palette at byte 484; a shorter file than 516 bytes is refused.
inline constexpr uint32_t kCmManualIcons = 5;
inline constexpr uint32_t kCmManualBytes = kCmManualIcons * kCmTile16;
inline constexpr uint32_t kCmManualPaletteAt = 484;
inline constexpr uint32_t kCmManualFileBytes = kCmManualPaletteAt + kCmPaletteBytes;
// The arena's cells and top pieces.
inline constexpr uint32_t kCmCellArt = 512;
inline constexpr uint32_t kCmTopPieces = 23;
inline constexpr uint32_t kCmCellBytes = (kCmCellArt + kCmTopPieces) * kCmTile16;
inline constexpr uint32_t kCmCellPaletteBytes = kCmPaletteBank + kCmCellArt;
// The unit sprites: look l, facing f (0 up, 1 down, 2 sideways), frame n at ((l x 3 + f) x 3 + n) x 512.
inline constexpr uint32_t kCmUnitLooks = 7;
inline constexpr uint32_t kCmUnitBytes = kCmUnitLooks * 9 * kCmTile32;
inline constexpr uint32_t kCmItemBytes = 5 * kCmTile16;
inline constexpr uint32_t kCmArenaButtonBytes = 2 * kCmTile32;
// res_combat_sub's stream.
inline constexpr uint32_t kCmRosterIcons = 0;
inline constexpr uint32_t kCmGaugeCells = kCmRosterIcons + 5 * 4 * kCmTile16;
inline constexpr uint32_t kCmSubCursor = kCmGaugeCells + 4 * kCmTile8;
inline constexpr uint32_t kCmSubBytes = kCmSubCursor + kCmTile16;
inline constexpr uint32_t kCmBannerBytes = kCmTile32 / 2;
// A decoded stage map at most.
inline constexpr uint32_t kCmMapFileBytes = 2578;

// The menu art (cm_load_menu).
struct CombatMenuArt {
    uint8_t palettes[kCmPaletteBank];
    uint8_t art[kCmMenuBytes];
    uint8_t buttons[kCmButtonBytes];
    uint8_t faces[kCmFaceBytes];
    uint8_t face_palettes[kCmFacePaletteBytes];
};

// The manual's icons and their palette.
struct CombatManualArt {
    uint8_t icons[kCmManualBytes];
    uint8_t palette[kCmPaletteBytes];
};

// The arena art.
struct CombatArenaArt {
    uint8_t cell_palettes[kCmCellPaletteBytes];
    uint8_t cells[kCmCellBytes];
    uint8_t units[kCmUnitBytes];
    uint8_t other_palettes[kCmPaletteBank];
    uint8_t items[kCmItemBytes];
    uint8_t buttons[kCmArenaButtonBytes];
    uint8_t sub_palettes[kCmPaletteBank];
    uint8_t sub[kCmSubBytes];
    uint8_t banner[kCmBannerBytes];
};

// The screen's art, loaded part by part as the pages need it (one record; every field is the screen's own).
struct CombatArtState {
    CombatMenuArt menu;
    CombatManualArt manual;
    CombatArenaArt arena;
};

extern CombatArtState cm_art;

// Clears `destination` (capacity bytes), then decodes the LZ77 stream that starts at `offset` of the file's bytes
// into it; 0 when exactly `expected` bytes came out, else -1.
int cm_unpack(
    const uint8_t* bytes, uint64_t length, uint64_t offset, uint8_t* destination, uint64_t capacity, uint64_t expected);
// The menu art (its four files), the manual's art and the arena art (its seven files), each 0 or -1 after "Asset
// read failed: %s" or "Asset data invalid: %s" naming the file.
int cm_load_menu_art();
int cm_load_manual_art();
int ca_load_art();
// A ROM file whole (the front end's reader): true with the bytes in `data` (freed by the caller).
bool cm_read(const char* path, uint8_t** data, uint64_t* size);
