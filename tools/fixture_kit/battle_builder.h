// Battle situations for the rules tests: a set of invented rules data (unit types, terrain kinds, movement-cost
// tables, vision masks, property tables, tile-code tables, a map catalog with named maps) written as prepared
// data and loaded through the game's own loaders, and a builder that lays out one front's battle state from a
// text picture:
//
//     kit::BattleData::load();                       // once per test program
//     kit::BattleBuilder battle({"..F..",
//                                ".M~M.",
//                                "....."});
//     battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1)
//           .unit(1, kit::kFoot, 0, 0).unit(2, kit::kTank, 4, 2)
//           .build();                                 // writes the current front's BattleState
//
// The builder writes fields directly (as a loaded battle holds them); it calls no rule of the game. The unit and
// cost values below are the kit's own inventions, chosen so that rules can be told apart.
#pragma once

#include "game/shell/base/shared_ids.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/commanders_writer.h"
#include "tools/fixture_kit/cpu_writer.h"
#include "tools/fixture_kit/design_art.h"
#include "tools/fixture_kit/map_art_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/menu_art_writer.h"
#include "tools/fixture_kit/native_ui_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/weather_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kit {

// --- Terrain kinds of the picture alphabet ---------------------------------------------------------------------

inline constexpr uint8_t kPlain = kKindPlain; // '.'
inline constexpr uint8_t kSea = kKindRiver; // '~' (the kit's open water is kind 2, with movement costs of its own)
inline constexpr uint8_t kMountain = kKindMountain; // 'M' (foot types see 3 farther from it)
inline constexpr uint8_t kForest = kKindForest; // 'F' (hiding terrain)
inline constexpr uint8_t kRoad = kKindRoad; // '='
inline constexpr uint8_t kCity = kKindCity; // 'C'
inline constexpr uint8_t kHq = kKindHq; // 'H'
inline constexpr uint8_t kAirport = kKindAirport; // 'A'
inline constexpr uint8_t kPort = kKindPort; // 'P'
inline constexpr uint8_t kShoal = kKindShoal; // ':'
inline constexpr uint8_t kBase = kKindBase; // 'B'
inline constexpr uint8_t kPipe = kKindPipe; // 'I' (always seen when unowned)
inline constexpr uint8_t kSeam = kKindSeam; // '#' (always seen when unowned)
inline constexpr uint8_t kSilo = kKindSilo; // 'X'
inline constexpr uint8_t kReef = kKindReef; // 'R' (hiding terrain)
inline constexpr uint8_t kTower = kKindTower; // 'T'

// The terrain kind of a picture character; throws std::invalid_argument for an unknown character.
uint8_t picture_kind(char cell);

// --- Unit types and movement types -----------------------------------------------------------------------------

// The kit's unit rows are its own inventions, written at the game's type numbers: each name is the kit's role for
// that row (kFighter is row 15, the game's missiles type, with a fighter's stats). Where the rules single out a type
// by its number (shared_ids.h), they do so for the kit's row at that number as well.
inline constexpr UnitType kFoot = kTypeFoot; // 3 moves, foot costs, sees 2
inline constexpr UnitType kHeavyFoot = kTypeHeavyFoot; // 2 moves, boot costs (mountains cost 1)
inline constexpr UnitType kScout = kTypeAssaultTank; // 8 moves, tire costs
inline constexpr UnitType kTank = kTypeHeavyTank; // 6 moves, tread costs, 70 fuel
inline constexpr UnitType kArtillery = kTypeRecon; // indirect: range 2..3
inline constexpr UnitType kRockets = kTypeApc; // indirect: range 3..5
inline constexpr UnitType kStealth = kTypeStealth; // air, category 3, may hide
inline constexpr UnitType kCopter = kTypeBlackBomb; // air, category 4, no attack
inline constexpr UnitType kFighter = kTypeMissiles; // air, category 3, 9 moves
inline constexpr UnitType kCruiser = kTypeBlackBoat; // sea costs
inline constexpr UnitType kSub = kTypeBattleship; // sea, may dive
inline constexpr UnitType kSpecial = kTypeSpecial; // category 6: no fuel use, passes enemies

// Movement types (rows of the movement-cost tables).
inline constexpr uint8_t kMoveFoot = 0;
inline constexpr uint8_t kMoveBoot = 1;
inline constexpr uint8_t kMoveTread = 2;
inline constexpr uint8_t kMoveTires = 3;
inline constexpr uint8_t kMoveAir = 4;
inline constexpr uint8_t kMoveSea = 5;
inline constexpr uint8_t kMoveLander = 6;
inline constexpr uint8_t kMovePipe = 7;
inline constexpr uint8_t kMoveNone = 8; // enters nothing

// The invented stats of one unit type (the fields the rules read).
struct RulesUnitType {
    uint8_t movement;
    uint8_t max_ammo;
    uint8_t vision;
    uint8_t attack_kind; // minimum range; 0 no attack
    uint8_t max_range;
    uint8_t max_fuel;
    uint8_t direct_without_ammo;
    uint8_t category; // unit class byte: 0 foot, 3 and 4 air, 6 special
    uint8_t move_type;
    uint8_t kind_flags; // 16 air, 32 naval
};
// The 27 types.
const std::vector<RulesUnitType>& rules_unit_types();

// The default movement-cost table: cost of entering a terrain kind for a movement type; -1 impassable.
int8_t rules_move_cost(uint8_t move_type, uint8_t kind);
// The terrain defence stars of a kind.
uint32_t rules_defence_stars(uint8_t kind);

// The movement-cost tables of the commander rules: CO record c, power state L lists the table of block 130 + L
// for move-cost mode 0, block 133 + L % 2 for mode 1, none for mode 2, the 32-byte table 0x0216E03C for mode 3.
// Their differences from the default table (block 130):
inline constexpr uint8_t kPowerForestTreadCost = 1; // block 131 (power state 1): tread in forests
inline constexpr uint8_t kSuperMountainFootCost = 1; // block 132 (power state 2): foot on mountains
inline constexpr uint8_t kModeOnePlainTiresCost = 1; // block 133 (mode 1, power states 0 and 2): tires on plain

// The CO with class modifier records of its own: category 1 moves + kBonusCoMove (power state 0) and
// + kBonusCoPowerMove (power state 1), and its combat class 7 moves + kBonusCoClassMove. Every other CO's
// records move 0. The CO power vision bonus of every CO is its power state (0, 1, 2); the enemy terrain-star
// reduction of CO c is c % 3.
inline constexpr uint32_t kBonusCo = 7;
inline constexpr int16_t kBonusCoMove = 2;
inline constexpr int16_t kBonusCoPowerMove = 3;
inline constexpr int16_t kBonusCoClassMove = 1;

// Vision masks of data_02139348 by controller kind: absent 0, human 3 (both grids), computer 1 (grid A; 3 with a
// human ally).
inline constexpr int16_t kVisionMaskByController[3] = { 0, 3, 1 };

// The owned-property tile codes: code = kind + 32 x owner for the property kinds (city, HQ, base, airport, port,
// tower, silo), the attribute byte the tile-code table gives them.
uint16_t property_code(uint8_t kind, uint32_t owner);
// The tile-code tables written into the ROM tree: the default one (catalog_tile_attribute of each code) and the
// one of map 248's first front (kind (code + 1) % 32, no owner).
uint8_t second_tile_attribute(uint32_t code);

// Map names of the catalog: map 1 and a name longer than a map header holds (map 2).
inline constexpr char kMap1Name[] = "Twin Rivers";
inline constexpr char kSkillName[] = "Ironclad";
inline constexpr char kSkillText[] = "Units take less damage\rfrom direct fire";
inline constexpr char kMap2Name[] = "The Long Road Over Nine Hills";

// --- The prepared files --------------------------------------------------------------------------------------

// Every file of the rules data, changeable before writing.
struct RulesDataFiles {
    RulesDataFiles();

    PresentationWriter presentation;
    CommandersBuilder commanders;
    CpuWriter cpu;
    UiDataBuilder ui;
    CampaignEvents events;
    MapCatalog catalog;
    WeatherArt weather; // the weather overlay's ROM files and field_v3.bin tables
    MapArt map_art; // the map views' tables and ROM files
    BattleMenuArt menu; // the battle menus' ROM files, field_v3.bin tables and ui texts
    DesignArt design; // the Design Room's shape tables, unit palettes and cell table
    uint32_t map1_name = 0; // text ids of the two names
    uint32_t map2_name = 0;
    uint32_t skill_name = 0; // text ids of a skill's name and two-line description (kSkillName, kSkillText)
    uint32_t skill_text = 0;
    // Further field_v3.bin tables (name, bytes), written last.
    std::vector<std::pair<std::string, Bytes>> field_tables;

    // field_v3.bin with the rules tables (vision masks, tile-code file names, property tables, owned-property
    // codes, camera preset 0 and the camera's stored vectors, the unload offsets, the kit's sine table) and the
    // weather overlay's tables.
    Bytes field_payload() const;
    // Writes the whole prepared data folder (every file of the presentation chain, the map catalog and the
    // campaign events, the two tile-code tables, the weather overlay files and the map effects' dive and volcano art
    // of the ROM tree) and pins the digests; false on failure.
    bool write(PreparedFolder& folder) const;
    // The ROM tree's files of write(): the two tile-code tables and the art of the weather overlay, the battle
    // menus, the map views, the Design Room and the map effects.
    void write_rom(RomTree& tree) const;
};

// Camera preset 0 and the stored vectors written into field_v3.bin.
inline constexpr int32_t kPreset0Eye[3] = { 4352, -6144, 6144 };
inline constexpr uint16_t kPreset0Angles[3] = { 0xF400, 0x0000, 0x0000 };
inline constexpr int32_t kStoredVectorA[3] = { 11, -22, 33 };
inline constexpr int32_t kStoredVectorB[3] = { -44, 55, -66 };
// The unload offsets {dx, dy} of the four unload directions written into field_v3.bin (data_021684e8), in the
// order the computer player names a neighbour (1 up, 2 right, 3 down, 4 left).
inline constexpr const auto& kUnloadOffsets = kNeighboursUpRightDownLeft;
// The unload presentation's path step command of each unload direction (port_direct_data_021658c8): the moves of
// cargo.bin's default directions (0 up, 1 right, 2 down, 3 left) that match the offsets above.
inline constexpr uint16_t kUnloadStepCommands[4] = { 0, 1, 2, 3 };
// The tile-code files of the ROM tree.
inline constexpr char kTileFolder[] = "/bmap";
inline constexpr char kTileFileDefault[] = "tc0";
inline constexpr char kTileFileMap248[] = "tc1";

// The loaded rules data of a test program: written once into a temporary folder that lives until the program
// ends, with KEST_DATA and KEST_FILES pointing at it, and loaded through the presentation chain, the map catalog
// and the campaign events.
class BattleData {
public:
    // Writes and loads once; true when everything loaded (later calls answer at once, loading again after a
    // reset of the game's loaders).
    static bool load();
    static PreparedFolder& folder();
    // Writes a changed catalog (and its campaign events) in place of the standard one and forgets the loaded
    // catalog and events so that the next use loads them.
    static bool write_catalog(const MapCatalog& catalog, const CampaignEvents& events);
    // Writes the standard catalog back.
    static bool restore_catalog();
};

// --- Predeployed unit lists with every field -------------------------------------------------------------------

// One 13-byte predeployed unit record.
struct PredeployedUnit {
    uint8_t x = 0;
    uint8_t y = 0;
    uint8_t type = 1;
    uint8_t flags = 0;
    uint8_t hp = 100;
    uint8_t ammo = 99; // 99: the type's maximum
    uint8_t fuel = 99;
    uint8_t cargo1 = 0; // 1-based index of an earlier unit of the same player's run
    uint8_t cargo2 = 0;
    uint8_t order = 0;
    uint8_t order_flag = 1;
    uint8_t target_x = 63;
    uint8_t target_y = 63;
};

// A list of full records: a player record (254) before each player's units, the end record (255) at the end.
class PredeployedRecords {
public:
    PredeployedRecords& player(uint32_t p);
    PredeployedRecords& unit(const PredeployedUnit& unit);
    Bytes take();

private:
    ByteWriter w_;
};

// --- The builder -----------------------------------------------------------------------------------------------

// Controllers.
inline constexpr PlayerController kAbsent = kControllerAbsent;
inline constexpr PlayerController kHuman = kControllerHuman;
inline constexpr PlayerController kComputer = kControllerComputer;

class BattleBuilder {
public:
    // One string per map row, all of the same length (1..40 columns, 1..40 rows, at most 1,288 cells).
    explicit BattleBuilder(std::vector<std::string> rows);

    // Player p (1..4) with its controller and team; army p, colour slot p % 4 + 1 (2, 3, 4, 1). Players not named are
    // absent. A player's headquarters are its last HQ cell ('H' given its owner) in row order; without one the
    // headquarters x byte has bit 7 set over the low bits p + 1, and y is p + 2 (as for the neutral player 0).
    BattleBuilder& player(uint32_t p, uint8_t controller, uint8_t team);
    // The commanding CO of player p and its power state (0..2); a tag partner.
    BattleBuilder& co(uint32_t p, uint32_t co, uint32_t power_state = 0);
    BattleBuilder& partner(uint32_t p, uint32_t co);
    // Skill n (1..128) of player p's commanding CO; the player's move-cost selector.
    BattleBuilder& skill(uint32_t p, uint32_t n);
    BattleBuilder& move_cost_selector(uint32_t p, uint8_t selector);
    // The owner code (0..7 in bits 5..7 of its attribute; 5..7 name no player) of a cell.
    BattleBuilder& owner(uint32_t x, uint32_t y, uint32_t p);
    // A unit of player p in the next free slot of its block (slots 1, 2, ... in the order given), with the type's
    // full HP, ammunition and fuel.
    BattleBuilder& unit(uint32_t p, uint8_t type, uint32_t x, uint32_t y);
    // Changes to the last unit given.
    BattleBuilder& fuel(uint8_t fuel);
    BattleBuilder& hp(uint8_t hp);
    BattleBuilder& ammo(uint8_t ammo);
    BattleBuilder& flags(uint8_t flags);
    // The current player (default 1), fog, weather, the CO-effects rule (default on), the CO select phase.
    BattleBuilder& current(uint32_t p);
    BattleBuilder& fog(bool on);
    BattleBuilder& weather(uint8_t weather);
    BattleBuilder& co_effects(bool on);
    BattleBuilder& co_select_phase(bool on);

    // The slot of the n-th unit given (0-based).
    uint32_t slot(uint32_t n) const;
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

    // Clears the current front's BattleState (its pointers wired again) and writes the map, the players and the
    // units; the unit layers, vision grids and range map are left for the rules to build. Throws
    // std::logic_error without a current battle state.
    void build() const;

private:
    struct Player {
        uint8_t controller = kAbsent;
        uint8_t team = 0;
        uint32_t co = 0;
        uint32_t power_state = 0;
        uint32_t partner = 0;
        uint32_t skills[4] = { 0, 0, 0, 0 };
        uint8_t selector = 0;
    };
    struct Unit {
        uint32_t slot;
        uint8_t type, x, y, hp, ammo, fuel, flags;
    };
    uint32_t width_;
    uint32_t height_;
    std::vector<uint8_t> terrain_;
    Player players_[5];
    std::vector<Unit> units_;
    uint32_t next_in_block_[5] = { 1, 1, 1, 1, 1 };
    uint32_t current_ = 1;
    bool fog_ = false;
    uint8_t weather_ = 0;
    bool co_effects_ = true;
    bool co_select_phase_ = false;
};

} // namespace kit
