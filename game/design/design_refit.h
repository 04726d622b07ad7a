// Terrain auto-fitting: the map editor's refit of the current front's map. Roads, sea coasts, shoals and the
// plain cells under mountains and beside tall objects have one cell code per shape; the refit gives every cell the
// code that fits its neighbours, from the shape tables of the prepared battle art (field_v3.bin):
//
//   Ov006_gRoadCellByMask     256 s16 codes by the 8-bit road mask
//   Ov006_gWaterCellTable     512 s16 codes by the 9-bit land mask of a sea cell
//   Ov006_gShoalGraphicTable  512 s16 entries by the land mask of a shoal: a code, a rule selector (bits 9-14) or
//                             "no shape" (bit 15)
//   Ov006_gCellsOpen          two rows of 49 codes: plain codes and their variants shadowed from the left
//
// A 9-bit neighbour mask has bit 8 up-left, 7 up, 6 up-right, 5 left, 4 the cell, 3 right, 2 down-left, 1 down,
// 0 down-right; a neighbour outside the map sets no bit.
//
// The connection layer that fits rivers, bridges and pipes on a draft is design_connect.h.
#pragma once

#include "game/shell/base/shared_ids.h"

#include <cstdint>

// Terrain kind 0, which the draft's land test and the connection layer treat as no land.
inline constexpr uint32_t kDesignKindNone = 0;

// Cell codes with a fixed role.
inline constexpr uint16_t kCodeShoal = 0;
inline constexpr uint16_t kCodePlain = 1;
inline constexpr uint16_t kCodePlainUnderMountain = 3;
inline constexpr uint16_t kCodePlainUnderMountainB = 67;
inline constexpr uint16_t kCodeBridgeAcross = 19;
inline constexpr uint16_t kCodeBridgeLeftRight = 21; // road runs left-right: water above and below
inline constexpr uint16_t kCodeBridgeUpDown = 22; // road runs up-down: water left and right
inline constexpr uint16_t kCodeRiverEndUpDown = 24;
inline constexpr uint16_t kCodeMountain = 32;
inline constexpr uint16_t kCodeSea = 42;
inline constexpr uint16_t kCodeRiverEndLeftRight = 57;
inline constexpr uint16_t kCodeRoad = 97;
inline constexpr uint16_t kCodeWood = 135;
inline constexpr uint16_t kCodeReef = 360;
inline constexpr uint16_t kCodeMouthUp = 252;
inline constexpr uint16_t kCodeMouthRight = 253;
inline constexpr uint16_t kCodeMouthDown = 284;
inline constexpr uint16_t kCodeMouthLeft = 285;
inline constexpr uint16_t kCodeMax = 1023;

// The shoal shape's "no shape" bit.
inline constexpr int32_t kShapeNone = 0x8000;

// 2 for the HQ (kind 8), 1 for the other property kinds 6, 10, 11, 14, 16, 17 and 22, else 0.
int32_t Ov006_GetPropertyKind(uint32_t attribute);
// Whether a code is one of the four river mouths 252, 253, 284, 285.
int port_design_is_river_mouth(uint32_t code);

// Refits cell (x, y) of the current map (roads, shoals, plains under mountains, sea, then the left shadow).
void Ov006_RefitTileCell(int32_t x, int32_t y);
// The shoal shape of cell (x, y) of the current map: a code, or a value with bit 15 set (no shape).
int32_t Ov006_GetShoalGraphic(int32_t x, int32_t y);
// Refits the whole current map: shoals without a shape become sea, then every cell is refitted row by row.
void port_design_refit_map();
// Refits the codes of a draft given as arrays (width 1..40, height 1..40, at most 1288 cells) in place, on a scratch
// map that stands in for the current front's map meanwhile; the attributes are read only. Nothing without a current
// front or for a size out of range.
void port_design_refit_draft(uint16_t* codes, const uint8_t* attributes, uint32_t width, uint32_t height);
