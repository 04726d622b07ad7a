/*
 * Builds battle records byte by byte, both sound ones and ones damaged in a named way, and wraps
 * them into save images. battle_record starts from zeroed bytes, write_front fills one front's
 * block and put_scene adds scene words; a damage case then edits the finished record in place.
 * battle_save_image and battle_save_image_generations put a record into a save slot, and the
 * command near the end picks a form by name and writes the image to a path. The damages rely on
 * what write_front wrote (positions, sizes, list entries), so a change there can alter what a
 * damage hits.
 */
#include "tools/fixture_kit/retail_battle_writer.h"

#include "game/shell/base/shared_ids.h"
#include "tools/fixture_kit/byte_patch.h"
#include "tools/fixture_kit/fuzz_seeds.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/save_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kit {

namespace {

namespace at = battle_record_at;

constexpr uint32_t kRecordUnitSize = 14;
// An army's units fill 51 * 14 = 714 bytes, and army 2's block starts right behind army 1's.
constexpr uint32_t kRecordUnitsPerArmy = 51;
constexpr uint32_t kRecordPlayerSize = 152;
// With the end entry the list has 92 places of 4 bytes: x, y and a 16-bit code.
constexpr uint32_t kRecordChangedTiles = 91;
// Tile HP is a byte code: 1 to 127 is a run of undamaged cells, a byte with bit 7 set is one cell
// with its HP in the low bits, and 0xFF ends the list. A run stops at 127 because 128 would read
// as the HP mark, and an HP of 127 has no code because 0x80 + 127 is the end byte.
constexpr uint32_t kRecordTileHpBytes = 130;
constexpr uint8_t kRecordTileHpEnd = 0xFF;
constexpr uint32_t kRecordRunMax = 127;
constexpr uint8_t kRecordHpMark = 0x80;
// Fields of a player entry and of a unit.
constexpr uint32_t kPlayerFunds = 0;
// Byte offsets inside one 152-byte player entry; the unit offsets below count from the start of a
// 14-byte unit.
constexpr uint32_t kPlayerArmy = 25;
constexpr uint32_t kPlayerController = 26;
constexpr uint32_t kPlayerColour = 45;
constexpr uint32_t kPlayerCo = 108;
constexpr uint32_t kUnitFlags = 1;
constexpr uint32_t kUnitX = 2;
constexpr uint32_t kUnitY = 3;
constexpr uint32_t kUnitCargo = 4;
constexpr uint32_t kUnitStatus = 6;
// Set on the passenger, while the carrier names the passenger's index in its cargo byte; the two
// belong together.
constexpr uint8_t kUnitCarried = 0x08;
// Rule bytes.
constexpr uint32_t kRuleAnimations = 42;
constexpr uint32_t kRuleMusic = 43;
// Players count from 1 here, so player 1's army byte is rule byte 54 and its controller byte is
// 59.
constexpr uint32_t kRuleArmy = 53; // + player
constexpr uint32_t kRuleController = 58; // + player
// The game kind bytes of the battles.
constexpr uint8_t kCampaignBattle = 0;
constexpr uint8_t kWarRoomBattle = 1;
constexpr uint8_t kVersusBattle = 2;
constexpr uint8_t kSurvivalBattle = 3;
// Scene record words.
constexpr uint32_t kSceneMissiles = 5;
// These count 32-bit words, not bytes; put_scene multiplies by 4, so the missile limit lies 24
// bytes into the scene.
constexpr uint32_t kSceneMissileLimit = 6;
constexpr uint32_t kSceneArmed = 7;
constexpr uint32_t kSceneChargeLimit = 14;
constexpr uint32_t kSceneCharge = 15;
// The Versus slot's generation images keep the older copy in this slot.
constexpr uint32_t kOlderCopySlot = 12;

// The map a front claims to be played on. Width and height must agree with the map the seed
// yields, because changed_cells indexes the decoded map with them. The player count goes into the
// record as it is, while write_front gives only two players funds, a controller and a CO.
struct FrontMap {
    uint32_t id, width, height, players, seed; // seed 0: the site map
};

// A restored battle may have at most 91 property cells; the kit's campaign maps have more, so their records change
// property cells (column by column, as the suspend lists changed tiles) to plain land until this many are left.
constexpr uint32_t kRecordPropertiesLeft = 80;
constexpr uint16_t kPlainCode = 1;

// The terrain kinds the kit's rules data counts as properties, and the pipe seam that counts too.
bool property_kind(uint32_t kind)
{
    // Expects the bare kind, so callers first take the tile value modulo 32.
    return kind == kKindCity || kind == kKindHq || kind == kKindAirport || kind == kKindPort || kind == kKindBase
        || kind == kKindTower || kind == kKindSeam;
}

// The changed tiles of a front: (1, 0) to plain, and property cells to plain until at most 80 properties are left;
// column by column.
std::vector<std::pair<uint32_t, uint32_t>> changed_cells(const FrontMap& map)
{
    const Bytes decoded = map.seed == 0 ? versus_site_map() : catalog_map(map.width, map.height, map.seed);
    std::vector<std::pair<uint32_t, uint32_t>> properties;
    // The outer loop runs over x, which gives the column order. Cell (1, 0) is left out because it
    // becomes plain anyway: counting it would remove one property too few, and listing it could
    // enter it twice.
    for (uint32_t x = 0; x < map.width; ++x)
        for (uint32_t y = 0; y < map.height; ++y)
            if (property_kind(catalog_map_tile(decoded, y * map.width + x) % 32) && !(x == 1 && y == 0))
                properties.emplace_back(x, y);
    std::vector<std::pair<uint32_t, uint32_t>> cells = { { 1, 0 } };
    // The first properties in column order are given up and the last 80 stay. With 100 properties
    // the first 20 become plain, and the list has 21 cells with (1, 0). The list holds 91, so a
    // map may have at most 170 properties besides (1, 0).
    if (properties.size() > kRecordPropertiesLeft)
        cells.insert(cells.end(), properties.begin(),
            properties.begin() + static_cast<std::ptrdiff_t>(properties.size() - kRecordPropertiesLeft));
    // Pairs compare by x, then y, so this moves (1, 0) from the front to its place in column
    // order.
    std::sort(cells.begin(), cells.end());
    return cells;
}

// One front of a battle: the map, its game kind and the link to the other front.
void write_front(Bytes& record, uint32_t front, const FrontMap& map, uint8_t game_kind, uint32_t linked)
{
    // Expects a zeroed record: fields not written here, such as the finished byte and the absent
    // players' funds, count on being 0.
    const uint32_t bf = kBattlefieldAt[front];
    // Player 1 is the human one; the damage "current-player-computer" turns this into 2.
    put_u16le(record, bf + at::kCurrentPlayer, 1);
    put_u16le(record, bf + at::kDay, 4);
    put_u16le(record, bf + at::kCursorX, 3);
    put_u16le(record, bf + at::kCursorY, 2);
    record[bf + at::kRules] = game_kind;
    record[bf + at::kRules + kRuleAnimations] = 1;
    record[bf + at::kRules + kRuleMusic] = 1;
    record[bf + at::kRules + kRuleArmy + 1] = 1;
    record[bf + at::kRules + kRuleArmy + 2] = 2;
    record[bf + at::kRules + kRuleController + 1] = 1;
    record[bf + at::kRules + kRuleController + 2] = 2;
    // The two-front byte is derived from the link, so the two cannot disagree in a sound record; a
    // link of 0 means a single front.
    put_u16le(record, bf + at::kLinkedMap, linked);
    record[bf + at::kTwoFront] = linked != 0 ? 1 : 0;
    put_u16le(record, bf + at::kWidth, map.width);
    put_u16le(record, bf + at::kHeight, map.height);
    record[bf + at::kPlayerCount] = static_cast<uint8_t>(map.players);
    put_u16le(record, bf + at::kMapId, map.id);
    // Players 1 (human) and 2 (computer) with their COs 1 and 2; players 3 and 4 are absent. Every player has an
    // army and a colour slot, as a launched battle gives them: player p army p and colour slot p % 4 + 1 (2, 3, 4,
    // 1), so a reading of one for the other shows.
    const uint32_t funds[2] = { 4100, 3200 };
    for (uint32_t p = 0; p < 4; ++p) {
        const uint32_t entry = bf + at::kPlayers + p * kRecordPlayerSize;
        record[entry + kPlayerArmy] = static_cast<uint8_t>(p + 1);
        record[entry + kPlayerColour] = static_cast<uint8_t>((p + 1) % 4 + 1);
        // Players 3 and 4 keep a controller, CO and funds of 0, which marks them absent although
        // they have an army and a colour.
        if (p >= 2)
            continue;
        put_u32le(record, entry + kPlayerFunds, funds[p]);
        record[entry + kPlayerController] = static_cast<uint8_t>(p + 1);
        record[entry + kPlayerCo] = static_cast<uint8_t>(p + 1);
    }
    // Player 1: a transport in slot 1 carrying slot 2; player 2: slot 65 (army 2's index 1).
    const uint32_t army1 = bf + at::kUnits;
    // Index 0 of each army stays empty, which is why the units below start at index 1;
    // "unit-in-index-0" breaks just this rule.
    const uint32_t army2 = army1 + kRecordUnitsPerArmy * kRecordUnitSize;
    // Fills the fields a unit needs. HP goes in as the whole 16-bit status word, so its higher
    // bits stay 0 for HP values this small.
    auto unit = [&record](uint32_t where, uint8_t type, uint8_t x, uint8_t y, uint32_t hp) {
        record[where] = type;
        record[where + kUnitX] = x;
        record[where + kUnitY] = y;
        put_u16le(record, where + kUnitStatus, hp);
    };
    // Carrier and passenger stand on the same cell (1, 1). The link needs both ends: index 2 in
    // the carrier's cargo byte and the carried flag on unit 2.
    unit(army1 + 1 * kRecordUnitSize, 10, 1, 1, 90);
    record[army1 + 1 * kRecordUnitSize + kUnitCargo] = 2;
    unit(army1 + 2 * kRecordUnitSize, 1, 1, 1, 70);
    record[army1 + 2 * kRecordUnitSize + kUnitFlags] = kUnitCarried;
    unit(army2 + 1 * kRecordUnitSize, 4, 6, 5, 45);
    record[bf + at::kWeather + 1] = 10; // rain chance
    const std::vector<std::pair<uint32_t, uint32_t>> cells = changed_cells(map);
    for (uint32_t e = 0; e < cells.size(); ++e) {
        record[bf + at::kChangedTiles + 4 * e] = static_cast<uint8_t>(cells[e].first);
        record[bf + at::kChangedTiles + 4 * e + 1] = static_cast<uint8_t>(cells[e].second);
        put_u16le(record, bf + at::kChangedTiles + 4 * e + 2, kPlainCode);
    }
    // The end mark sits in the code half of the entry after the last one, and that entry's x and y
    // stay 0. With a single changed cell it lands at byte 4 + 2 = 6 of the list.
    put_u16le(record, bf + at::kChangedTiles + 4 * static_cast<uint32_t>(cells.size()) + 2, 0xFFFF);
    // A 1 x 1 map object of kind 2 at (4, 4) with 50 HP.
    record[bf + at::kMapObjects] = 4;
    record[bf + at::kMapObjects + 1] = 4;
    // The shape word packs the width in bits 0 to 2, the height in bits 3 to 5 and the kind from
    // bit 6 up: 1 + 8 + 128 = 137.
    put_u16le(record, bf + at::kMapObjects + 2, 1 | 1 << 3 | 2 << 6);
    record[bf + at::kMapObjects + 4] = 50;
    // Tile HP: five undamaged cells, cell 5 with 40, the rest undamaged in runs of at most 127.
    uint32_t code = bf + at::kTileHp;
    // The codes go cell by cell: 5 covers cells 0 to 4, then 0x80 + 40 = 0xA8 is cell 5.
    record[code++] = 5;
    record[code++] = kRecordHpMark + 40;
    // Six cells are already coded, so the map needs at least 6 or the unsigned count wraps. An
    // 80-cell map leaves 74, one run; 200 cells would leave 194, coded as 127 and 67. The runs
    // must add up to the map's cell count exactly.
    for (uint32_t left = map.width * map.height - 6; left != 0;) {
        const uint32_t run = left < kRecordRunMax ? left : kRecordRunMax;
        record[code++] = static_cast<uint8_t>(run);
        left -= run;
    }
    record[code] = kRecordTileHpEnd;
}

constexpr FrontMap kMap1 { 1, MapCatalog::kVersusSmall.width, MapCatalog::kVersusSmall.height, 2,
    MapCatalog::kVersusSmall.seed };
constexpr FrontMap kMap2 { 2, MapCatalog::kVersusMedium.width, MapCatalog::kVersusMedium.height, 2,
    MapCatalog::kVersusMedium.seed };
// Maps 224 and 242 share size and seed and so have the same tiles; only the id tells the campaign
// battle from the satellite one.
constexpr FrontMap kMap224 { 224, MapCatalog::kCampaign.width, MapCatalog::kCampaign.height, 4,
    MapCatalog::kCampaign.seed };
constexpr FrontMap kMap242 { 242, MapCatalog::kCampaign.width, MapCatalog::kCampaign.height, 4,
    MapCatalog::kCampaign.seed };
constexpr FrontMap kMap5 { 5, MapCatalog::kVersusMedium.width, MapCatalog::kVersusMedium.height, 2,
    MapCatalog::kVersusMedium.seed };
constexpr FrontMap kMap188 { 188, MapCatalog::kSurvival.width, MapCatalog::kSurvival.height, 2,
    MapCatalog::kSurvival.seed };
// The Versus map with the site map: 12 x 10, a headquarters, a base and a city of each of four armies.
constexpr FrontMap kMap7 { 7, 12, 10, 2, 0 };

void put_scene(Bytes& record, uint32_t word, uint32_t value)
{
    put_u32le(record, at::kScene + 4 * word, value);
}

// Damages, each against one check.
void fill_changed_tiles(Bytes& record, uint32_t count, uint32_t code)
{
    const uint32_t bf = kBattlefieldAt[0];
    // The cells run through a 10 x 8 area, so they stay inside the small Versus map. From entry 80
    // on they repeat: entry 91 is (1, 1) again.
    for (uint32_t e = 0; e < count; ++e) {
        record[bf + at::kChangedTiles + 4 * e] = static_cast<uint8_t>(e % 10);
        record[bf + at::kChangedTiles + 4 * e + 1] = static_cast<uint8_t>(e / 10 % 8);
        put_u16le(record, bf + at::kChangedTiles + 4 * e + 2, code);
    }
    // With 92 entries all the places are taken and no end mark is written, which is what
    // "changed-tiles-unended" needs; any smaller count gets its end.
    if (count < kRecordChangedTiles + 1)
        put_u16le(record, bf + at::kChangedTiles + 4 * count + 2, 0xFFFF);
}

void set_object(Bytes& record, uint32_t index, uint32_t x, uint32_t y, uint32_t shape)
{
    // Objects are 8 bytes apart, and only the first front is touched. Bytes 5 to 7 keep what the
    // record had.
    const uint32_t where = kBattlefieldAt[0] + at::kMapObjects + 8 * index;
    record[where] = static_cast<uint8_t>(x);
    record[where + 1] = static_cast<uint8_t>(y);
    put_u16le(record, where + 2, shape);
    record[where + 4] = 10;
}

// A property cell of the site map.
bool site_map_property(uint32_t x, uint32_t y)
{
    // Decoded once and kept, since the damage below asks for cell after cell.
    static const Bytes site = versus_site_map();
    return property_kind(catalog_map_tile(site, y * kMap7.width + x) % 32);
}

// The message that goes with each damage. Which one applies depends on the part that is damaged,
// so a case moved to another front or block may need another message.
constexpr const char* kUnsupported = "Unsupported or invalid retail battlefield.";
constexpr const char* kSecond = "Invalid retail second battlefield.";
constexpr const char* kSatellite = "Invalid retail satellite state.";
constexpr const char* kProperty = "Invalid retail property data.";

// Each case gives a name, the sound battle to start from, a slot, the edit and the expected
// message. Slot 0 means the battle's own slot. Another slot is given where the slot must fit the
// altered game kind, as with the survival kind in slot 1, so that the kind and the map are what
// clash.
std::vector<RecordDamageCase> make_damages()
{
    using B = RecordBattle;
    return {
        { { "header-byte-0", B::Versus, 0, [](Bytes& r) { r[0] = 2; } }, kUnsupported },
        { { "front-1-current-without-second-front", B::Versus, 0, [](Bytes& r) { r[at::kCurrentFront] = 1; } },
            kUnsupported },
        { { "current-front-2", B::TwoFront, 0, [](Bytes& r) { r[at::kCurrentFront] = 2; } }, kUnsupported },
        { { "campaign-kind-on-versus-map", B::Versus, 2, [](Bytes& r) { r[kBattlefieldAt[0] + at::kRules] = 0; } },
            kUnsupported },
        { { "versus-kind-on-campaign-map", B::Campaign, 6,
              [](Bytes& r) { r[kBattlefieldAt[0] + at::kRules] = kVersusBattle; } },
            kUnsupported },
        { { "campaign-map-linked", B::Campaign, 0,
              [](Bytes& r) { put_u16le(r, kBattlefieldAt[0] + at::kLinkedMap, 2); } },
            kUnsupported },
        { { "survival-kind-off-category-9", B::Versus, 1,
              [](Bytes& r) { r[kBattlefieldAt[0] + at::kRules] = kSurvivalBattle; } },
            kUnsupported },
        { { "war-room-kind-off-category-7", B::Versus, 5,
              [](Bytes& r) { r[kBattlefieldAt[0] + at::kRules] = kWarRoomBattle; } },
            kUnsupported },
        { { "game-kind-4", B::Versus, 0, [](Bytes& r) { r[kBattlefieldAt[0] + at::kRules] = 4; } }, kUnsupported },
        { { "two-front-byte-without-link", B::Versus, 0, [](Bytes& r) { r[kBattlefieldAt[0] + at::kTwoFront] = 1; } },
            kUnsupported },
        { { "map-width", B::Versus, 0, [](Bytes& r) { put_u16le(r, kBattlefieldAt[0] + at::kWidth, 11); } },
            kUnsupported },
        { { "player-count", B::Versus, 0, [](Bytes& r) { r[kBattlefieldAt[0] + at::kPlayerCount] = 3; } },
            kUnsupported },
        { { "day-0", B::Versus, 0, [](Bytes& r) { put_u16le(r, kBattlefieldAt[0] + at::kDay, 0); } }, kUnsupported },
        { { "cursor-outside", B::Versus, 0, [](Bytes& r) { put_u16le(r, kBattlefieldAt[0] + at::kCursorX, 10); } },
            kUnsupported },
        { { "current-player-computer", B::Versus, 0,
              [](Bytes& r) { put_u16le(r, kBattlefieldAt[0] + at::kCurrentPlayer, 2); } },
            kUnsupported },
        { { "player-army-6", B::Versus, 0, [](Bytes& r) { r[kBattlefieldAt[0] + at::kPlayers + kPlayerArmy] = 6; } },
            kUnsupported },
        { { "co-28", B::Versus, 0, [](Bytes& r) { r[kBattlefieldAt[0] + at::kPlayers + kPlayerCo] = 28; } },
            kUnsupported },
        { { "unit-in-index-0", B::Versus, 0,
              [](Bytes& r) {
                  // The unit gets a type, a position inside the map and HP, so its index is the
                  // one thing wrong with it.
                  const uint32_t unit = kBattlefieldAt[0] + at::kUnits;
                  r[unit] = 1;
                  r[unit + kUnitX] = 2;
                  put_u16le(r, unit + kUnitStatus, 10);
              } },
            kUnsupported },
        { { "unit-outside", B::Versus, 0,
              [](Bytes& r) { r[kBattlefieldAt[0] + at::kUnits + kRecordUnitSize + kUnitY] = 8; } },
            kUnsupported },
        { { "unit-hp-0", B::Versus, 0,
              [](Bytes& r) { put_u16le(r, kBattlefieldAt[0] + at::kUnits + kRecordUnitSize + kUnitStatus, 0); } },
            kUnsupported },
        { { "unit-carrying-itself", B::Versus, 0,
              [](Bytes& r) { r[kBattlefieldAt[0] + at::kUnits + kRecordUnitSize + kUnitCargo] = 1; } },
            kUnsupported },
        { { "front-finished", B::Versus, 0, [](Bytes& r) { r[kBattlefieldAt[0] + at::kFrontFinished] = 1; } },
            kUnsupported },
        { { "changed-tile-outside", B::Versus, 0, [](Bytes& r) { r[kBattlefieldAt[0] + at::kChangedTiles] = 10; } },
            kUnsupported },
        { { "changed-tile-code-1024", B::Versus, 0,
              [](Bytes& r) { put_u16le(r, kBattlefieldAt[0] + at::kChangedTiles + 2, 1024); } },
            kUnsupported },
        { { "changed-tiles-unended", B::Versus, 0, [](Bytes& r) { fill_changed_tiles(r, 92, 1); } }, kUnsupported },
        { { "tile-hp-zero-code", B::Versus, 0, [](Bytes& r) { r[kBattlefieldAt[0] + at::kTileHp] = 0; } },
            kUnsupported },
        { { "tile-hp-past-the-map", B::Versus, 0,
              [](Bytes& r) { r[kBattlefieldAt[0] + at::kTileHp + 2] = 75; } }, // 6 + 75 cells of 80
            kUnsupported },
        { { "tile-hp-unended", B::Versus, 0,
              [](Bytes& r) { std::memset(&r[kBattlefieldAt[0] + at::kTileHp], 0x81, kRecordTileHpBytes); } },
            kUnsupported },
        { { "map-object-kind-14", B::Versus, 0, [](Bytes& r) { set_object(r, 0, 4, 4, 1 | 1 << 3 | 14 << 6); } },
            kUnsupported },
        { { "map-object-outside", B::Versus, 0, [](Bytes& r) { set_object(r, 0, 9, 4, 2 | 1 << 3 | 2 << 6); } },
            kUnsupported },
        { { "map-objects-full", B::Versus, 0,
              [](Bytes& r) {
                  // Sixteen objects of 1 x 1 at (0, 0) to (9, 0) and (0, 1) to (5, 1), all inside
                  // the map, leave no blank entry among the sixteen.
                  for (uint32_t o = 0; o < 16; ++o)
                      set_object(r, o, o % 10, o / 10, 1 | 1 << 3 | 2 << 6);
              } },
            kUnsupported },
        { { "second-map-not-the-link", B::TwoFront, 0,
              [](Bytes& r) { put_u16le(r, kBattlefieldAt[1] + at::kMapId, 3); } },
            kSecond },
        { { "second-game-kind", B::TwoFront, 0, [](Bytes& r) { r[kBattlefieldAt[1] + at::kRules] = kWarRoomBattle; } },
            kSecond },
        { { "second-two-front-byte-2", B::TwoFront, 0, [](Bytes& r) { r[kBattlefieldAt[1] + at::kTwoFront] = 2; } },
            kSecond },
        { { "second-front-day-0", B::TwoFront, 0, [](Bytes& r) { put_u16le(r, kBattlefieldAt[1] + at::kDay, 0); } },
            kSecond },
        { { "satellite-10-missiles", B::Satellite, 0, [](Bytes& r) { put_scene(r, kSceneMissiles, 10); } },
            kSatellite },
        { { "satellite-charge-36001", B::Satellite, 0, [](Bytes& r) { put_scene(r, kSceneCharge, 36001); } },
            kSatellite },
        // 91 changed cells become cities (code 6: kind 6, no owner) beside the site map's twelve properties (103).
        { { "more-than-91-properties", B::Versus, 0,
              [](Bytes& r) {
                  // Width, height and id must change together to describe map 7; otherwise the
                  // size would no longer fit the id.
                  const uint32_t front = kBattlefieldAt[0];
                  put_u16le(r, front + at::kWidth, kMap7.width);
                  put_u16le(r, front + at::kHeight, kMap7.height);
                  put_u16le(r, front + at::kMapId, kMap7.id);
                  uint32_t e = 0;
                  // Both loops test the count, so filling stops at exactly 91. The map has 120
                  // cells, of which 12 are properties, so the 108 others are enough.
                  for (uint32_t y = 0; y < kMap7.height && e < kRecordChangedTiles; ++y)
                      for (uint32_t x = 0; x < kMap7.width && e < kRecordChangedTiles; ++x) {
                          // Turning a property into a city would not raise the total, so these
                          // cells are passed over.
                          if (site_map_property(x, y))
                              continue;
                          r[front + at::kChangedTiles + 4 * e] = static_cast<uint8_t>(x);
                          r[front + at::kChangedTiles + 4 * e + 1] = static_cast<uint8_t>(y);
                          put_u16le(r, front + at::kChangedTiles + 4 * e + 2, 6);
                          ++e;
                      }
                  // Entry 91 is the last of the 92 places, so the list is full yet properly ended,
                  // and the property total is what is left to fail.
                  put_u16le(r, front + at::kChangedTiles + 4 * e + 2, 0xFFFF);
              } },
            kProperty },
    };
}

} // namespace

// The save slot a battle belongs in. Versus and two-front battles share slot 6 through the
// default, where a newly added battle would land too unless it gets its own case.
uint32_t battle_record_slot(RecordBattle battle)
{
    switch (battle) {
    case RecordBattle::Survival: return 1;
    case RecordBattle::Campaign:
    case RecordBattle::Satellite: return 2;
    case RecordBattle::WarRoom: return 5;
    default: return 6;
    }
}

Bytes battle_record(RecordBattle battle)
{
    // The zero fill is needed by write_front and by the scene words that a battle does not set.
    Bytes record(kSaveBattleRecordSize, 0);
    put_u32le(record, at::kRng, 0x5EED1234u);
    put_u32le(record, at::kGameFlags, 0x00008001u);
    record[at::kSkillSets] = 12;
    switch (battle) {
    case RecordBattle::Versus: write_front(record, 0, kMap1, kVersusBattle, 0); break;
    case RecordBattle::TwoFront:
        // Both fronts carry map 2 as their link, so the second front links to its own map.
        // "second-map-not-the-link" breaks the match between that link and the second front's map
        // id.
        write_front(record, 0, kMap1, kVersusBattle, kMap2.id);
        write_front(record, 1, kMap2, kVersusBattle, kMap2.id);
        // Fronts count from 0, so the battle is stopped on its second front; single-front battles
        // leave this at 0.
        record[at::kCurrentFront] = 1;
        put_scene(record, 0, 4);
        break;
    case RecordBattle::Campaign: write_front(record, 0, kMap224, kCampaignBattle, 0); break;
    case RecordBattle::Satellite:
        write_front(record, 0, kMap242, kCampaignBattle, 0);
        put_scene(record, 0, 2);
        // Missiles and charge stay below their limits, 3 of 9 and 1200 of 36000. The satellite
        // damages put 10 and 36001 here, one past each limit.
        put_scene(record, kSceneMissiles, 3);
        put_scene(record, kSceneMissileLimit, 9);
        put_scene(record, kSceneArmed, 1);
        put_scene(record, kSceneChargeLimit, 36000);
        put_scene(record, kSceneCharge, 1200);
        break;
    case RecordBattle::WarRoom: write_front(record, 0, kMap5, kWarRoomBattle, 0); break;
    case RecordBattle::Survival:
        write_front(record, 0, kMap188, kSurvivalBattle, 0);
        put_scene(record, 1, 1);
        put_scene(record, 2, 5);
        put_scene(record, 3, 5);
        break;
    }
    return record;
}

const std::vector<RecordDamageCase>& battle_record_damages()
{
    // Built on the first call and kept for the whole run, so references to cases and their names
    // stay valid.
    static const std::vector<RecordDamageCase> damages = make_damages();
    return damages;
}

uint32_t battle_record_damage_slot(const RecordDamage& damage)
{
    // Because 0 stands for the battle's own slot, a damage cannot ask for slot 0 itself.
    return damage.slot != 0 ? damage.slot : battle_record_slot(damage.battle);
}

// Makes a fresh sound record for each call and lets the damage edit it, so one damage never
// carries over into another. An unknown name gives empty bytes.
Bytes damaged_battle_record(const std::string& name)
{
    for (const RecordDamageCase& c : battle_record_damages())
        if (name == c.damage.name) {
            Bytes record = battle_record(c.damage.battle);
            c.damage.damage(record);
            return record;
        }
    return {};
}

Bytes battle_save_image(uint32_t slot, const Bytes& record)
{
    Bytes decoded = save_empty_decoded();
    // An empty record leaves the slot's bytes and its mask bit as the empty save has them.
    if (!record.empty()) {
        // A fixed number of bytes is copied, whatever the record's size, so a shorter record that
        // is not empty would be read past its end.
        std::memcpy(decoded.data() + save_decoded_at(slot), record.data(), kSaveBattleRecordSize);
        const uint32_t mask = save_decoded_mask_at(slot);
        // The whole mask word is replaced, not just one bit, so this slot is the only one marked
        // in it.
        put_u32le(decoded, mask, 1u << save_decoded_mask_bit(slot));
    }
    return SaveImage::from_decoded(decoded).raw();
}

Bytes battle_save_image_generations(uint32_t slot, const Bytes& newer, const Bytes& older, bool older_in_table)
{
    // The table is indexed by image slot and holds the record found there. For slot 6, entry 6 is
    // 6, and with older_in_table entry 12 is 6 as well. The slot must be below 12: a higher one
    // falls outside the table, and 12 itself is taken by the older copy.
    std::vector<uint32_t> table(kOlderCopySlot + 1, 0xFF);
    table[0] = 0;
    table[slot] = slot;
    if (older_in_table)
        table[kOlderCopySlot] = slot;
    const Bytes decoded = save_empty_decoded();
    SaveSlot progress;
    progress.payload.assign(decoded.begin(), decoded.begin() + kSaveProgressSize);
    progress.table = save_table(table);
    SaveSlot newest;
    newest.record = slot;
    newest.generation = 2;
    newest.payload = newer;
    newest.table = progress.table;
    // Copying the newest slot gives both copies the same record number and table, so they differ
    // just in generation and payload.
    SaveSlot old = newest;
    old.generation = 1;
    old.payload = older;
    return SaveImage().slot(0, progress).slot(slot, newest).slot(kOlderCopySlot, old).raw();
}

int run_retail_battle_command(int argc, char** argv)
{
    // Two arguments are left at this point, the output path and the form. Wrong usage and an
    // unknown form return 2, a failed write returns 1.
    if (argc != 2) {
        std::fprintf(stderr,
            "usage: kest_fixture retail-battle OUT versus|two-front|campaign|satellite|war-room|survival|empty|none|"
            "newer-generation|stale-generation|DAMAGE\n");
        return 2;
    }
    const std::string form = argv[1];
    const std::pair<const char*, RecordBattle> battles[] = {
        { "versus", RecordBattle::Versus },
        { "two-front", RecordBattle::TwoFront },
        { "campaign", RecordBattle::Campaign },
        { "satellite", RecordBattle::Satellite },
        { "war-room", RecordBattle::WarRoom },
        { "survival", RecordBattle::Survival },
    };
    // An image that is still empty means that no form has matched yet; the damage search and the
    // error below both depend on that.
    Bytes image;
    for (const auto& [name, battle] : battles)
        if (form == name)
            image = battle_save_image(battle_record_slot(battle), battle_record(battle));
    // "empty" stores an all-zero record and marks the slot as used, while "none" stores no record
    // and leaves the mark unset.
    if (form == "empty")
        image = battle_save_image(6, Bytes(kSaveBattleRecordSize, 0));
    else if (form == "none")
        image = battle_save_image(6, {});
    else if (form == "newer-generation" || form == "stale-generation") {
        // The older copy differs from the newer one in its day alone, 3 against 4, so the day
        // shows which copy was read. In "stale-generation" the table names the older copy's slot
        // too; in "newer-generation" it does not.
        Bytes older = battle_record(RecordBattle::Versus);
        put_u16le(older, kBattlefieldAt[0] + at::kDay, 3);
        image
            = battle_save_image_generations(6, battle_record(RecordBattle::Versus), older, form == "stale-generation");
    } else if (image.empty()) {
        for (const RecordDamageCase& c : battle_record_damages())
            if (form == c.damage.name)
                image = battle_save_image(battle_record_damage_slot(c.damage), damaged_battle_record(form));
    }
    if (image.empty()) {
        std::fprintf(stderr, "kest_fixture retail-battle: unknown form '%s'\n", form.c_str());
        return 2;
    }
    if (!write_file(argv[0], image)) {
        std::fprintf(stderr, "kest_fixture: cannot write %s\n", argv[0]);
        return 1;
    }
    return 0;
}

int run_fuzz_seed_retail_battle_command(int argc, char** argv)
{
    // The seeds are bare records without a save image around them, and no damaged record is among
    // them.
    return write_fuzz_seeds("fuzz-seed-retail-battle", argc, argv,
        { { "versus.bin", battle_record(RecordBattle::Versus) },
            { "two-front.bin", battle_record(RecordBattle::TwoFront) },
            { "campaign.bin", battle_record(RecordBattle::Campaign) },
            { "satellite.bin", battle_record(RecordBattle::Satellite) },
            { "war-room.bin", battle_record(RecordBattle::WarRoom) },
            { "survival.bin", battle_record(RecordBattle::Survival) } });
}

} // namespace kit
