/*
 * Each catalogue row names a kind and a bit, and the kind decides which progress flags record the
 * purchase: a range of owned maps, of unlocked COs or of bought colours, or a single game flag.
 * Asking whether a row is owned, taking it and the first-use seeding all resolve kind and bit the
 * same way, so a change to one kind must reach all three. Seeding has to come before the ownership
 * queries on fresh progress, and shop_flags_unseeded tells when it is due. These functions only
 * change flags; saving them is left to the caller.
 */
#include "game/front/shop_catalog.h"

#include "game/front/front_hooks.h"
#include "game/saves/game_flag_ranges.h"
#include "game/shell/data/native_map_catalog.h"

namespace {

// The last map and CO that the first-use seeding unlocks.
constexpr uint32_t kShopLastMap = 268;
constexpr uint32_t kShopLastCo = 27;

// The ownership set of a kind that has one (the game flags have none).
GameFlagRange shop_set(uint32_t kind)
{
    // Both map kinds share the default case. A feature row would land there too and touch a map
    // bit, so callers sort out kind 1 before they ask for a set.
    switch (kind) {
    case kShopKindCoColours: return kFlagsCoColoursBought;
    case kShopKindCo: return kFlagsCoUnlocked;
    default: return kFlagsMapOwned;
    }
}

} // namespace

// Rows 27..52 are the CO colours (picture 26, kind 0): bit, price and category per row; the name is 0xF0000000 + bit
// except for bits 24 and 23, which swap names.
const ShopCatalogRow shop_catalog[kShopCatalogRows] = {
    { 24, 0xc00001bc, 1, 14, 3, 41 },
    { 24, 0xc00001bd, 1, 14, 3, 42 },
    { 24, 0xc00001be, 1, 15, 3, 43 },
    { 24, 0xc00001bf, 1, 15, 3, 44 },
    { 20, 0xc0000199, 1, 11, 1, 64 },
    { 20, 0xc000019a, 1, 12, 1, 65 },
    { 20, 0xc0000192, 1000, 13, 1, 32 },
    { 20, 0xc0000195, 1500, 9, 1, 41 },
    { 20, 0xc0000193, 2000, 21, 1, 38 },
    { 20, 0xc0000194, 2000, 10, 1, 37 },
    { 20, 0xc0000196, 1000, 3, 1, 47 },
    { 20, 0xc0000197, 1000, 4, 1, 48 },
    { 20, 0xc0000198, 1000, 2, 1, 49 },
    { 20, 0xc0000019, 1000, 18, 1, 43 },
    { 25, 0xf0000001, 2000, 0, 4, 1 },
    { 25, 0xf0000010, 2000, 0, 4, 16 },
    { 25, 0xf0000016, 600, 20, 4, 22 },
    { 25, 0xf0000017, 600, 20, 4, 24 },
    { 25, 0xf0000018, 600, 20, 4, 23 },
    { 25, 0xf000001a, 1000, 0, 4, 26 },
    { 25, 0xf000000d, 1000, 0, 4, 13 },
    { 25, 0xf000001b, 1000, 0, 4, 27 },
    { 25, 0xf000000f, 1000, 0, 4, 15 },
    { 25, 0xf000000c, 3000, 0, 4, 12 },
    { 25, 0xf000000e, 3500, 0, 4, 14 },
    { 25, 0xf0000019, 4000, 0, 4, 25 },
    { 25, 0xf000000b, 5000, 1, 4, 11 },
    { 26, 0xf0000015, 150, 19, 0, 21 },
    { 26, 0xf0000002, 150, 22, 0, 2 },
    { 26, 0xf0000003, 150, 19, 0, 3 },
    { 26, 0xf0000005, 150, 22, 0, 5 },
    { 26, 0xf0000001, 200, 22, 0, 1 },
    { 26, 0xf0000010, 200, 22, 0, 16 },
    { 26, 0xf0000004, 150, 22, 0, 4 },
    { 26, 0xf0000006, 150, 22, 0, 6 },
    { 26, 0xf0000011, 150, 19, 0, 17 },
    { 26, 0xf0000016, 150, 22, 0, 22 },
    { 26, 0xf0000007, 150, 22, 0, 7 },
    { 26, 0xf0000008, 150, 22, 0, 8 },
    { 26, 0xf0000013, 150, 22, 0, 19 },
    { 26, 0xf0000017, 150, 22, 0, 24 },
    { 26, 0xf0000009, 150, 22, 0, 9 },
    { 26, 0xf000000a, 150, 22, 0, 10 },
    { 26, 0xf0000012, 150, 22, 0, 18 },
    { 26, 0xf0000018, 150, 22, 0, 23 },
    { 26, 0xf000001a, 200, 22, 0, 26 },
    { 26, 0xf000000d, 200, 22, 0, 13 },
    { 26, 0xf000001b, 200, 22, 0, 27 },
    { 26, 0xf000000f, 200, 22, 0, 15 },
    { 26, 0xf000000c, 300, 22, 0, 12 },
    { 26, 0xf000000e, 300, 22, 0, 14 },
    { 26, 0xf0000019, 300, 22, 0, 25 },
    { 26, 0xf000000b, 300, 22, 0, 11 },
    { 20, 0xf000001a, 1000, 6, 1, 50 },
    { 20, 0xf000000d, 1500, 8, 1, 51 },
    { 20, 0xf000001b, 2000, 5, 1, 52 },
    { 20, 0xf000000f, 2500, 7, 1, 53 },
    { 24, 0xc00001a6, 500, 17, 3, 169 },
    { 24, 0xc00001a7, 500, 17, 3, 170 },
    { 24, 0xc00001a8, 500, 17, 3, 171 },
    { 24, 0xc00001a9, 500, 17, 3, 172 },
    { 24, 0xc00001aa, 500, 17, 3, 173 },
    { 24, 0xc00001ab, 500, 17, 3, 174 },
    { 24, 0xc00001ac, 500, 17, 3, 175 },
    { 24, 0xc00001ad, 500, 17, 3, 176 },
    { 24, 0xc00001ae, 500, 17, 3, 177 },
    { 24, 0xc00001ca, 1000, 17, 2, 180 },
    { 24, 0xc00001cb, 1000, 17, 2, 181 },
    { 24, 0xc00001cc, 1000, 17, 2, 182 },
    { 24, 0xc00001af, 500, 16, 3, 65 },
    { 24, 0xc00001b0, 500, 16, 3, 66 },
    { 24, 0xc00001b1, 500, 16, 3, 67 },
    { 24, 0xc00001b2, 500, 16, 3, 68 },
    { 24, 0xc00001b3, 500, 16, 3, 69 },
    { 24, 0xc00001b4, 500, 16, 3, 70 },
    { 24, 0xc00001b5, 500, 16, 3, 71 },
    { 24, 0xc00001b6, 500, 16, 3, 72 },
    { 24, 0xc00001b7, 500, 16, 3, 73 },
    { 24, 0xc00001b8, 500, 16, 3, 74 },
    { 24, 0xc00001b9, 500, 16, 3, 75 },
    { 24, 0xc00001ba, 500, 16, 3, 39 },
    { 24, 0xc00001bb, 500, 16, 3, 40 },
    { 24, 0xc00001c0, 500, 16, 3, 100 },
    { 24, 0xc00001c1, 500, 16, 3, 101 },
    { 24, 0xc00001c2, 500, 16, 3, 102 },
    { 24, 0xc00001c3, 500, 16, 3, 128 },
    { 24, 0xc00001c4, 500, 16, 3, 129 },
    { 24, 0xc00001c5, 500, 16, 3, 130 },
    { 24, 0xc00001c6, 500, 16, 3, 131 },
    { 24, 0xc00001c7, 500, 16, 3, 132 },
    { 24, 0xc000019e, 500, 16, 3, 133 },
    { 24, 0xc000019f, 500, 16, 3, 134 },
    { 24, 0xc00001a0, 500, 16, 3, 135 },
    { 24, 0xc000019b, 500, 16, 3, 136 },
    { 24, 0xc000019c, 500, 16, 3, 137 },
    { 24, 0xc000019d, 500, 16, 3, 138 },
};

// One owned map is enough to count as seeded. Seeding leaves map 0 owned, because no row sells it
// and a link of 0 means no link, so seeded progress does not test as unseeded straight afterwards.
int shop_flags_unseeded()
{
    return GameFlagRange_AnySet(kFlagsMapOwned) == 0 ? 1 : 0;
}

uint32_t shop_linked_map(uint32_t map)
{
    // The range test comes first, so a bad number neither loads the catalogue nor indexes the
    // header table, which may be read only after a successful load.
    if (map >= kMapHeaderRowCount || port_native_maps_load() == 0)
        return 0;
    const uint32_t linked = map_tables.Ov000_gMapHeaders[map].linked_map_id;
    return linked <= kShopLastMap ? linked : 0;
}

int shop_row_owned(const ShopCatalogRow& row)
{
    // The same number means different things per kind: bit 41 is a game flag in a feature row and
    // a map in a kind-3 row.
    if (row.kind == kShopKindFeature)
        return front_hooks().GameFlag_IsSet(GameFlag_FromId(row.bit)) != 0 ? 1 : 0;
    // Without this test an unknown kind would fall into the default of shop_set and read a map's
    // bit.
    if (row.kind > kShopKindCo)
        return 0;
    return GameFlagRange_IsSet(shop_set(row.kind), row.bit);
}

// Setting is idempotent, so taking an owned row again changes nothing. No points are charged here;
// shop_buy does that and undoes both when saving fails.
void shop_row_take(const ShopCatalogRow& row)
{
    switch (row.kind) {
    case kShopKindFeature: front_hooks().GameFlag_Set(GameFlag_FromId(row.bit), 1); return;
    case kShopKindLinkedMap: {
        const uint32_t linked = shop_linked_map(row.bit);
        // Zero stands for no link; writing it unchecked would set the bit of map 0.
        if (linked != 0)
            GameFlagRange_Set(kFlagsMapOwned, linked, 1);
        GameFlagRange_Set(kFlagsMapOwned, row.bit, 1);
        return;
    }
    case kShopKindCoColours:
    case kShopKindMap:
    case kShopKindCo: GameFlagRange_Set(shop_set(row.kind), row.bit, 1); return;
    default: return;
    }
}

void shop_seed_flags()
{
    // Everything is unlocked first and the goods are locked afterwards; the other order would give
    // the goods away. Of the 28 COs the catalogue sells 13, so 15 stay unlocked; of the 28 colour
    // sets it sells 26, so only 0 and 20 stay.
    for (uint32_t map = 0; map <= kShopLastMap; ++map)
        GameFlagRange_Set(kFlagsMapOwned, map, 1);
    for (uint32_t co = 0; co <= kShopLastCo; ++co) {
        GameFlagRange_Set(kFlagsCoUnlocked, co, 1);
        GameFlagRange_Set(kFlagsCoColoursBought, co, 1);
    }
    GameFlagRange_SetAll(kFlagsShopSeededLow);
    GameFlagRange_SetAll(kFlagsShopSeededByte);
    for (const ShopCatalogRow& row : shop_catalog) {
        if (row.kind == kShopKindFeature)
            continue;
        if (row.kind == kShopKindLinkedMap) {
            const uint32_t linked = shop_linked_map(row.bit);
            // The linked map was unlocked by the loop above, so it is locked again here until
            // shop_row_take hands out both maps together.
            if (linked != 0)
                GameFlagRange_Set(kFlagsMapOwned, linked, 0);
        }
        GameFlagRange_Set(shop_set(row.kind), row.bit, 0);
    }
}
