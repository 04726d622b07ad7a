// The Varovu Duvu shop's fixed catalogue of 96 rows and the first-use seeding of the ownership sets in the progress
// flags, which the shop and the Versus map selector run on progress that was never seeded.
//
// Ownership sets of the flag block (game_flag_ids.h): kind 0 the CO colours (kFlagsCoColoursBought), kind 1 game
// flag n, kind 2 and 3 the maps (kFlagsMapOwned; a kind-2 purchase also unlocks the map linked to map n), kind 4 the
// COs that may be chosen (kFlagsCoUnlocked).
#pragma once

#include <cstdint>

// One catalogue row.
struct ShopCatalogRow {
    uint32_t picture; // 20 feature, 24 map, 25 CO, 26 CO colours
    uint32_t name; // ui text id
    uint32_t price; // points
    uint32_t category; // visibility gate 0..22
    uint32_t kind; // ownership set 0..4
    uint32_t bit; // index within that set
};

inline constexpr uint32_t kShopCatalogRows = 96;
extern const ShopCatalogRow shop_catalog[kShopCatalogRows]; // NOLINT(readability-identifier-naming)

// Ownership kinds.
inline constexpr uint32_t kShopKindCoColours = 0;
inline constexpr uint32_t kShopKindFeature = 1;
inline constexpr uint32_t kShopKindLinkedMap = 2;
inline constexpr uint32_t kShopKindMap = 3;
inline constexpr uint32_t kShopKindCo = 4;

// 1 when the map set (kFlagsMapOwned) is all zero: progress that was never seeded.
int shop_flags_unseeded();
// The map linked to catalogue map `map` (the linked-map field of its map header), or 0 when it has none, when the map
// catalogue cannot be read or when the link points outside the map set (a damaged catalogue: never written past
// the set).
uint32_t shop_linked_map(uint32_t map);
// 1 when the row's ownership bit is set (kind 1: its game flag; kind 2: the map's own bit).
int shop_row_owned(const ShopCatalogRow& row);
// Sets the row's ownership: its bit, its game flag, or for kind 2 the linked map's bit and then its own.
void shop_row_take(const ShopCatalogRow& row);
// Unlocks every map 0..268, CO 0..27 and CO colour set 0..27, kFlagsShopSeededLow and kFlagsShopSeededByte, then locks
// again what the catalogue sells (kinds 0, 3, 4 their bit; kind 2 its bit and that of its linked map, when it has
// one; game flags are left alone).
void shop_seed_flags();
