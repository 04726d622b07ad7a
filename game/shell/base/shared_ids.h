// Ids and sizes that many modules share: the handheld screen, the terrain kinds and unit types the rules single
// out, and the number of each. One definition here instead of a copy per file.
#pragma once

#include <cstdint>

// Size of one handheld screen in pixels, and the pixels of a 0xAARRGGBB screen buffer (row after row).
inline constexpr int32_t kScreenWidth = 256;
inline constexpr int32_t kScreenHeight = 192;
inline constexpr uint32_t kScreenPixelCount = 256 * 192;

// Number of terrain kinds (0..31).
inline constexpr uint32_t kTerrainKindCount = 32;
// Terrain kinds (a terrain attribute without its owner bits) of the properties: city, headquarters, airport,
// port, base, missile silo and communications tower.
inline constexpr uint32_t kKindCity = 6;
inline constexpr uint32_t kKindHq = 8;
inline constexpr uint32_t kKindAirport = 10;
inline constexpr uint32_t kKindPort = 11;
inline constexpr uint32_t kKindBase = 14;
inline constexpr uint32_t kKindSilo = 17;
inline constexpr uint32_t kKindTower = 22;

// Number of unit types (0..26), and the rows of tables that keep one more (types 0..27).
inline constexpr uint32_t kUnitTypeCount = 27;
inline constexpr uint32_t kUnitTypeSlots = 28;
// The two foot types (they capture, launch and step with a sound).
inline constexpr uint32_t kTypeFoot = 1;
inline constexpr uint32_t kTypeHeavyFoot = 2;
// The hidden air type (it burns more fuel hidden and has a chart column of its own when hidden).
inline constexpr uint32_t kTypeStealth = 12;
// The black bomb: no range, its own attack kind.
inline constexpr uint32_t kTypeBlackBomb = 13;
// The special type: no fuel, ignores enemies when moving, never offered outside the campaign.
inline constexpr uint32_t kTypeSpecial = 26;
