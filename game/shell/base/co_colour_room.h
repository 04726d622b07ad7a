// The CO colour room's record and the layout its two sides share: the Design Room runs the room (its keys and taps,
// its record) and the front end draws it, reading the record through its hook table. Both read the grid, the palette
// buttons and the CO's setting byte from here.
#pragma once

#include <cstdint>

inline constexpr uint32_t kCoGridRows = 7;
inline constexpr uint32_t kCoGridColumns = 4;
inline constexpr uint32_t kCoGridCells = 28;
inline constexpr uint32_t kCoNoCell = 28; // no CO can be chosen
inline constexpr uint32_t kCoPictureButton = 8;
// The CO's setting: byte 59 + 28 x co of the play records, the high byte of the first word of the CO's 28-byte record
// (the records start at byte 56; bits 27-29 of that word, bits 3-5 of the byte, are the colour variant, bit 30, bit 6
// of the byte, the alternate picture, and bit 31 the CO's unlock), which needs this skill rank.
inline constexpr uint32_t kCoSettingByte = 59;
inline constexpr uint32_t kCoRecordSize = 28;
inline constexpr uint8_t kCoVariantShift = 3;
inline constexpr uint8_t kCoVariantMask = 7;
inline constexpr uint8_t kCoPictureBit = 0x40;
inline constexpr int32_t kCoPictureRank = 10;
// The layout the taps and the drawing share: the top row of each grid row on the lower screen, and the top-left
// corners of the nine buttons of the palette (0..7 the colour variants on an arc, 8 the alternate picture).
inline constexpr int32_t kCoGridRowTops[kCoGridRows] = { 8, 24, 56, 88, 120, 152, 168 };
inline constexpr int32_t kCoButtonX[kCoPictureButton + 1] = { 8, 38, 69, 100, 131, 162, 193, 224, 118 };
inline constexpr int32_t kCoButtonY[kCoPictureButton + 1] = { 70, 62, 56, 53, 53, 56, 62, 70, 120 };

// The room's record.
struct DesignCoState {
    uint32_t dc_cell; // selected cell, kCoNoCell none
    uint32_t dc_grid_row; // the remembered row (vertical moves and taps)
    uint32_t dc_display_co; // the CO whose picture shows
    uint32_t dc_slide; // picture slide counter
    uint32_t dc_palette_mode; // choosing a variant for the selected CO
    uint32_t dc_variant; // chosen button 0..8
    uint32_t dc_row_variant; // last colour variant 0..7
    uint32_t dc_changed; // bit c: CO c changed
    uint32_t dc_prompt; // the save prompt is open
    uint32_t dc_yes; // the prompt's cursor is on yes
    uint32_t dc_error; // the last save failed
};
