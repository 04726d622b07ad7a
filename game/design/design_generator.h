// The random map generator of the Design Room: paints a two-army map into the current front's map (its size set
// beforehand, at most 30 x 20) on the shared random generator, step by step: plain, sea, mountains, the two HQs with
// their bases, cities, roads and bridges, woods, shoals and reefs. It writes rough cell codes; the caller refits the
// map afterwards (port_design_refit_map) so that every cell shows its fitting shape.
//
// The generator's mark grid (Ov006_gGenMarks, row stride 30) holds 0 open, 1 closed, 2 newly grown or on a road.
#pragma once

#include <cstdint>

inline constexpr uint32_t kGenMarkStride = 30;
inline constexpr uint32_t kGenMarkRows = 20;
struct DesignGeneratorState {
    uint8_t Ov006_gGenMarks[kGenMarkStride * kGenMarkRows] = {};
};
extern DesignGeneratorState design_generator;

// A cell of the map, or "none".
struct GenCell {
    int32_t x = -1;
    int32_t y = -1;
    bool set() const { return x >= 0; }
};

// Generates a map into the current front's map; nothing without a current front or for a size outside 1..30 x
// 1..20.
void Ov006_GenerateRandomMap();

// Writes a cell code and, for the codes the generator paints, the terrain attribute that goes with it.
void Ov006_SetMapCell(int32_t x, int32_t y, uint32_t code);
// Ov006_SetMapCell(x, y, 42).
void Ov006_TurnToSea(int32_t x, int32_t y);
// Random cell searches; each answers the cell, or "none" when it gives up.
GenCell Ov006_FindRandomCell(uint32_t code);
GenCell Ov006_FindRandomClearCell(uint32_t code);
GenCell Ov006_PickRandomCellNear(uint32_t code, GenCell p, int32_t r);
GenCell Ov006_PickRandomCellBetween(uint32_t code, GenCell p, GenCell q, int32_t r);
GenCell Ov006_PickRandomCellBlock(uint32_t code, GenCell reference);
// Draws Rng_Range(lo, hi) until the value lies inside the map on the axis (0 columns, 1 rows).
int32_t Ov006_RandomMapCoord(int32_t lo, int32_t hi, int32_t axis);
// |value|.
int32_t Ov006_Abs(int32_t value);
// The roll of a growing or shoal cell with n matching neighbours; kind 32 (mountain), 42 (sea) or 0 (shoal).
bool Ov006_RollCellChance(int32_t n, uint32_t kind);
// The number of the cell's four neighbours of the code (outside the map counts), 0 for a marked cell.
int32_t Ov006_CountCellNeighbors(int32_t x, int32_t y, uint32_t code);
// Water: outside the map, or a cell of code 0, 19, 42 or 360.
bool Ov006_IsWater(int32_t x, int32_t y);
// The coast value of a sea cell: -1, or the count that feeds the shoal roll.
int32_t Ov006_CoastValue(int32_t x, int32_t y);
// Bridge over a road cell between water: 22 (water left and right), 21 (above and below), else nothing (false).
bool Ov006_TryPlaceBridge(int32_t x, int32_t y);
