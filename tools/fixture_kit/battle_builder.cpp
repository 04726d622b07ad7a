/*
 * Supplies the test kit with one consistent set of battle rules, writes it out as data files and
 * builds battles in memory that agree with those files. The rule functions near the top are the
 * common source: RulesDataFiles turns them into tables, while BattleBuilder takes unit defaults
 * and cell attributes from them. BattleData writes the default files once per process into a
 * shared folder, then makes the program load them on each call of load(). BattleBuilder collects
 * its settings through chained calls and touches the current battle state only in build(), which
 * needs such a state to exist. PredeployedRecords encodes a list of starting units as bytes.
 */
#include "tools/fixture_kit/battle_builder.h"

#include "game/campaign/campaign_events.h"
#include "game/program/load_chain.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/pinned_values.h"
#include "tools/fixture_kit/battle_panel_art.h"
#include "tools/fixture_kit/campaign_screen_art.h"
#include "tools/fixture_kit/co_picker_art.h"
#include "tools/fixture_kit/command_art_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/design_room_art.h"
#include "tools/fixture_kit/dialogue_art.h"
#include "tools/fixture_kit/dive_anims.h"
#include "tools/fixture_kit/draw_art.h"
#include "tools/fixture_kit/map_effect_art.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/satellite_art.h"
#include "tools/fixture_kit/service_popup_art.h"
#include "tools/fixture_kit/service_tables.h"
#include "tools/fixture_kit/skill_editor_art.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/versus_art.h"

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kit {

namespace {

// Commander rules blocks: the five movement-cost tables, the twenty-byte blocks the class records point at, and
// the free ones given to kBonusCo.
constexpr uint32_t kMoveCostBlock = 130;
// Blocks 130 to 134, one for each variant that move_cost_block() knows.
constexpr uint32_t kMoveCostBlockCount = 5;
// One byte for each pair of movement type and terrain kind, 288 bytes in all; the cost of type t
// on kind k is at t * 32 + k.
constexpr uint32_t kMoveCostTableSize = 9 * 32;
constexpr uint32_t kTwentyByteBlocks = 73;
// The range is blocks 73 to 120, so it includes the three bonus blocks 111 to 113. Code that
// clears the range must run before the bonus values are written.
constexpr uint32_t kTwentyByteBlockCount = 48;
constexpr uint32_t kBonusBlockBase = 111;
constexpr uint32_t kBonusBlockPower = 112;
constexpr uint32_t kBonusBlockClass = 113;
// Each pointer takes four bytes: entry 1 is at 84 + 4 = 88 and entry 7 at 84 + 28 = 112.
constexpr uint32_t kClassRecordPointers = 84; // power block offset of the eleven class record pointers
constexpr uint32_t kClassRecordMovement = 4;
constexpr uint32_t kClassRecordRange = 6;

// Property kinds with owned tile codes, in the order of gOwnerCellCodes.
constexpr uint8_t kPropertyKinds[] = { kCity, kHq, kBase, kAirport, kPort, kTower, kSilo };

// Zero-pads the text to a field of fixed size. The text may be at most `size` characters long, and
// one that fills the field exactly gets no terminating NUL.
Bytes text_bytes(const char* text, size_t size)
{
    Bytes bytes(size, 0);
    std::memcpy(bytes.data(), text, std::strlen(text));
    return bytes;
}

Bytes i32_bytes(const int32_t (&values)[3])
{
    ByteWriter w;
    for (int32_t value : values)
        w.i32(value);
    return w.take();
}

// A flag table indexed by terrain kind, 1 for the listed kinds and 0 for the rest. Kinds must be
// below 32, as the index is not checked; listing a kind twice changes nothing.
Bytes kind_table(std::initializer_list<uint8_t> kinds)
{
    Bytes table(32, 0);
    for (uint8_t kind : kinds)
        table[kind] = 1;
    return table;
}

// The movement-cost table of block 130 + variant (0 default, 1 power, 2 super power, 3 mode 1, 4 mode 1 power).
Bytes move_cost_block(uint32_t variant)
{
    // Each variant is the full default table with at most one cost replaced, so a test can tell
    // from a single cell which table was used. Variants 0 and 4 keep the default costs.
    Bytes table(kMoveCostTableSize);
    for (uint8_t type = 0; type < 9; ++type)
        for (uint8_t kind = 0; kind < 32; ++kind)
            table[type * 32u + kind] = static_cast<uint8_t>(rules_move_cost(type, kind));
    if (variant == 1)
        table[kMoveTread * 32u + kForest] = kPowerForestTreadCost;
    if (variant == 2)
        table[kMoveFoot * 32u + kMountain] = kSuperMountainFootCost;
    if (variant == 3)
        table[kMoveTires * 32u + kPlain] = kModeOnePlainTiresCost;
    return table;
}

// Tabulates an attribute function over the codes 0 to 1023, one byte per code, giving the contents
// of a tile code file before compression.
Bytes tile_table(uint8_t (*attribute)(uint32_t))
{
    Bytes table(1024);
    for (uint32_t code = 0; code < 1024; ++code)
        table[code] = attribute(code);
    return table;
}

// The process-wide folder of BattleData.
struct DataHome {
    // Declared before `folder`, so at process exit the PreparedFolder is destroyed first, while
    // the TempDir it was made from still exists.
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<PreparedFolder> folder;
    // The settings table as the files were written (their digests and the campaign layout), applied again on
    // every load: a test's reset may have returned the table to its build-time state.
    std::vector<std::pair<std::string, std::optional<std::string>>> pins;
};
DataHome& home()
{
    // Constructed on first use and kept until the process ends, which lets all tests of one
    // process share the written files.
    static DataHome instance;
    return instance;
}

} // namespace

// Gives the bare terrain kind, without an owner: bits 5 to 7 stay clear until
// BattleBuilder::owner() sets them. An unknown character throws, so a typing error in a map
// picture cannot pass as plain.
uint8_t picture_kind(char cell)
{
    switch (cell) {
    case '.': return kPlain;
    case '~': return kSea;
    case 'M': return kMountain;
    case 'F': return kForest;
    case '=': return kRoad;
    case 'C': return kCity;
    case 'H': return kHq;
    case 'A': return kAirport;
    case 'P': return kPort;
    case ':': return kShoal;
    case 'B': return kBase;
    case 'I': return kPipe;
    case '#': return kSeam;
    case 'X': return kSilo;
    case 'R': return kReef;
    case 'T': return kTower;
    default: throw std::invalid_argument(std::string("no terrain for picture character '") + cell + "'");
    }
}

// The position in the list is the unit type number, so rows must not be reordered or removed. Both
// the unit tables of RulesDataFiles and the starting ammo and fuel in BattleBuilder::unit() come
// from here.
const std::vector<RulesUnitType>& rules_unit_types()
{
    // move, ammo, vision, attack kind, range, fuel, direct without ammo, category, movement type, kind flags
    static const std::vector<RulesUnitType> types = {
        { 0, 0, 0, 0, 0, 0, 0, 0, kMoveNone, 0 }, //  0 no unit
        { 3, 0, 2, 1, 1, 99, 1, 0, kMoveFoot, 1 }, //  1 foot
        { 2, 3, 2, 1, 1, 70, 1, 0, kMoveBoot, 1 }, //  2 heavy foot
        { 8, 0, 5, 1, 1, 80, 1, 1, kMoveTires, 2 }, //  3 scout
        { 6, 9, 3, 1, 1, 70, 0, 1, kMoveTread, 2 }, //  4 tank
        { 6, 0, 1, 0, 0, 70, 0, 2, kMoveTread, 2 }, //  5 ground carrier
        { 5, 9, 1, 2, 3, 50, 0, 1, kMoveTread, 2 }, //  6 artillery
        { 5, 6, 1, 3, 5, 50, 0, 1, kMoveTires, 2 }, //  7 rockets
        { 5, 8, 1, 1, 1, 50, 0, 1, kMoveTread, 4 }, //  8 heavy tank
        { 6, 9, 2, 1, 1, 60, 0, 1, kMoveTread, 2 }, //  9 anti-air
        { 4, 6, 5, 3, 5, 50, 0, 1, kMoveTires, 2 }, // 10 missiles
        { 9, 9, 4, 2, 5, 99, 0, 1, kMovePipe, 2 }, // 11 pipe runner
        { 6, 6, 4, 1, 1, 60, 0, 3, kMoveAir, 16 }, // 12 stealth
        { 6, 0, 2, 0, 0, 99, 0, 4, kMoveAir, 16 }, // 13 transport copter
        { 6, 6, 3, 1, 1, 99, 0, 4, kMoveAir, 16 }, // 14 battle copter
        { 9, 9, 2, 1, 1, 99, 0, 3, kMoveAir, 16 }, // 15 fighter
        { 7, 9, 2, 1, 1, 99, 0, 3, kMoveAir, 16 }, // 16 bomber
        { 6, 0, 1, 0, 0, 99, 0, 5, kMoveLander, 32 }, // 17 lander
        { 6, 9, 3, 1, 1, 99, 0, 5, kMoveSea, 32 }, // 18 cruiser
        { 5, 9, 2, 2, 6, 99, 0, 5, kMoveSea, 32 }, // 19 battleship
        { 5, 9, 4, 3, 8, 99, 0, 5, kMoveSea, 32 }, // 20 carrier ship
        { 5, 6, 5, 1, 1, 60, 0, 5, kMoveSea, 32 }, // 21 sub
        { 7, 0, 1, 0, 0, 60, 0, 5, kMoveLander, 32 }, // 22 black boat
        { 6, 0, 3, 0, 0, 99, 0, 4, kMoveAir, 16 }, // 23 scout copter
        { 5, 6, 5, 1, 1, 60, 0, 5, kMoveSea, 32 }, // 24 dived sub
        { 4, 3, 1, 1, 1, 50, 0, 1, kMoveTread, 2 }, // 25 mega tank
        { 6, 9, 2, 1, 1, 99, 1, 6, kMoveTread, 4 }, // 26 special
    };
    return types;
}

// Finds the kind's position in kKinds and uses it as the column of kCosts. Forest is at position
// 3, so row 3 (tires) gives 3 and row 0 (foot) gives 1. -1 means impassable, and is also the
// answer for an unknown kind or a movement type of 9 or more.
int8_t rules_move_cost(uint8_t move_type, uint8_t kind)
{
    // Costs by movement type for plain, sea, mountain, forest, road, city, HQ, airport, port, shoal, base, pipe,
    // seam, silo, reef, tower; every other kind is impassable.
    static const uint8_t kKinds[] = { kPlain, kSea, kMountain, kForest, kRoad, kCity, kHq, kAirport, kPort, kShoal,
        kBase, kPipe, kSeam, kSilo, kReef, kTower };
    // Columns follow the order of kKinds, not the numeric values of the kinds, so a new kind needs
    // an entry in both arrays at the same position.
    static const int8_t kCosts[9][16] = {
        { 1, -1, 2, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, 1, -1, 1 }, // foot
        { 1, -1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, 1, -1, 1 }, // boot
        { 1, -1, -1, 2, 1, 1, 1, 1, 1, 1, 1, -1, -1, 1, -1, 1 }, // tread
        { 2, -1, -1, 3, 1, 1, 1, 1, 1, 1, 1, -1, -1, 1, -1, 1 }, // tires
        { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, 1, 1, 1 }, // air
        { -1, 1, -1, -1, -1, -1, -1, -1, 1, -1, -1, -1, -1, -1, 2, -1 }, // sea
        { -1, 1, -1, -1, -1, -1, -1, -1, 1, 1, -1, -1, -1, -1, 2, -1 }, // lander
        { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 1, -1, -1, -1, -1 }, // pipe
        { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 }, // none
    };
    if (move_type >= 9)
        return -1;
    for (size_t index = 0; index < std::size(kKinds); ++index)
        if (kKinds[index] == kind)
            return kCosts[move_type][index];
    return -1;
}

// Kinds without a case, such as sea, road, shoal and pipe, give 0. The constructor of
// RulesDataFiles relies on this when it asks for all 32 kinds.
uint32_t rules_defence_stars(uint8_t kind)
{
    switch (kind) {
    case kPlain: return 1;
    case kMountain: return 4;
    case kForest: return 2;
    case kCity: return 3;
    case kHq: return 4;
    case kAirport:
    case kPort:
    case kBase:
    case kSilo:
    case kTower: return 3;
    case kReef: return 1;
    default: return 0;
    }
}

// The kind is in the low five bits and the owner above them: owner 2 adds 64 to the kind.
// BattleBuilder::owner() packs its cells in the same way.
uint16_t property_code(uint8_t kind, uint32_t owner)
{
    return static_cast<uint16_t>(kind + 32 * owner);
}

// Shifts each code to the next kind and drops the owner: code 5 gives 6, code 31 wraps to 0 and
// code 33 gives 2. For an owned property code the default table holds the code itself, so a test
// can see which of the two files was read.
uint8_t second_tile_attribute(uint32_t code)
{
    return static_cast<uint8_t>((code + 1) % 32);
}

// --- RulesDataFiles --------------------------------------------------------------------------------------------

RulesDataFiles::RulesDataFiles()
    : catalog(events)
{
    const std::vector<RulesUnitType>& types = rules_unit_types();
    for (uint32_t type = 0; type < types.size(); ++type) {
        const RulesUnitType& stats = types[type];
        presentation.unit_u8(type, kUnitMovement, stats.movement)
            .unit_u8(type, kUnitMaxAmmo, kit_max_ammo_byte(type, stats.max_ammo))
            .unit_u8(type, kUnitVision, stats.vision)
            .unit_u8(type, kUnitAttackKind, stats.attack_kind)
            .unit_u8(type, kUnitMaxRange, stats.max_range)
            .unit_u8(type, kUnitMaxFuel, kit_max_fuel_byte(stats.max_fuel))
            .unit_u8(type, kUnitDirect, stats.direct_without_ammo)
            .unit_u8(type, kUnitCategory, stats.category)
            .unit_u8(type, kUnitMoveType, stats.move_type)
            .unit_u8(type, kUnitKindFlags, stats.kind_flags);
    }
    for (uint8_t kind = 0; kind < 32; ++kind)
        presentation.terrain_value(kind, kTerrainStarsValue, rules_defence_stars(kind));

    for (uint32_t variant = 0; variant < kMoveCostBlockCount; ++variant) {
        Bytes table = move_cost_block(variant);
        uint32_t at = CommandersBuilder::block_offset(kMoveCostBlock + variant);
        for (uint32_t i = 0; i < table.size(); ++i)
            commanders.co_u8(0, at + i, table[i]);
    }
    // Stores a signed value low byte first. The cast to uint16_t before the shift keeps the high
    // byte right for negative values: -2 becomes FE FF.
    auto put_i16 = [this](uint32_t block, uint32_t offset, int16_t value) {
        uint32_t at = CommandersBuilder::block_offset(block) + offset;
        commanders.co_u8(0, at, static_cast<uint8_t>(value));
        commanders.co_u8(0, at + 1, static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
    };
    // Clears the movement and range bonus of every shared class record, so that commanders
    // pointing at these blocks get no bonus. The bonus blocks lie in this range and are given
    // their values afterwards.
    for (uint32_t block = kTwentyByteBlocks; block < kTwentyByteBlocks + kTwentyByteBlockCount; ++block) {
        put_i16(block, kClassRecordMovement, 0);
        put_i16(block, kClassRecordRange, 0);
    }
    put_i16(kBonusBlockBase, kClassRecordMovement, kBonusCoMove);
    put_i16(kBonusBlockPower, kClassRecordMovement, kBonusCoPowerMove);
    put_i16(kBonusBlockClass, kClassRecordMovement, kBonusCoClassMove);
    // Class record 1 of kBonusCo uses a different block at level 0 than at level 1, so its
    // movement bonus depends on the level.
    commanders.power_u32(kBonusCo, 0, kClassRecordPointers + 4 * 1, CommandersBuilder::block_address(kBonusBlockBase));
    commanders.power_u32(kBonusCo, 1, kClassRecordPointers + 4 * 1, CommandersBuilder::block_address(kBonusBlockPower));
    // Class record 7 points at the same block at both levels, so its bonus stays the same
    // whichever level is read.
    for (uint32_t level = 0; level < 2; ++level)
        commanders.power_u32(
            kBonusCo, level, kClassRecordPointers + 4 * 7, CommandersBuilder::block_address(kBonusBlockClass));

    // Clears all 32 entries first, so that just the kinds listed below count, whatever the tables
    // held by default.
    for (uint8_t kind = 0; kind < 32; ++kind) {
        cpu.terrain_is_property[kind] = 0;
        cpu.terrain_supply_kind[kind] = 0;
    }
    for (uint8_t kind : kPropertyKinds)
        cpu.terrain_is_property[kind] = 1;
    // Towers and silos are properties in the table above but have no supply kind.
    for (uint8_t kind : { kCity, kHq, kBase, kAirport, kPort })
        cpu.terrain_supply_kind[kind] = 1;

    // The text must be added before the catalog row is set, because add_text() returns the id that
    // the row stores. The ids stay in members for use after construction.
    map1_name = ui.add_text(UiDataBuilder::kBanks - 1, kMap1Name);
    map2_name = ui.add_text(UiDataBuilder::kBanks - 1, kMap2Name);
    catalog.set_u32(1, map_row::kNameText, map1_name);
    catalog.set_u32(2, map_row::kNameText, map2_name);
    menu.put_texts(ui, presentation);
    const DialogueArt dialogue;
    dialogue.put_texts(ui);
    put_campaign_screen_texts(ui);
    dialogue.put_presentation(presentation);
    skill_name = ui.add_text(UiDataBuilder::kBanks - 1, kSkillName);
    skill_text = ui.add_text(UiDataBuilder::kBanks - 1, kSkillText);
}

// Starts from the default field records and lays the rule tables and the art tables over them.
// Each put() writes at the start of its named record, so when two of them name the same record,
// the later one wins where they overlap.
Bytes RulesDataFiles::field_payload() const
{
    Bytes payload = FieldBuilder()
                        .camera_tables()
                        .camera_preset(0, kPreset0Eye[0], kPreset0Eye[1], kPreset0Eye[2], kPreset0Angles[0],
                            kPreset0Angles[1], kPreset0Angles[2], 17, 13)
                        .payload();
    ByteWriter masks;
    for (int16_t mask : kVisionMaskByController)
        masks.i16(mask);
    FieldBuilder::put(payload, "data_02139348", masks.take());
    FieldBuilder::put(payload, "gBmapDir", text_bytes(kTileFolder, 6));
    FieldBuilder::put(payload, "gTileCodeFileDefault", text_bytes(kTileFileDefault, 4));
    FieldBuilder::put(payload, "gTileCodeFileMap248First", text_bytes(kTileFileMap248, 4));
    FieldBuilder::put(payload, "Ov000_gIncomeTerrain", kind_table({ kCity, kHq, kAirport, kPort, kBase, kTower }));
    FieldBuilder::put(payload, "Ov000_gUrbanTerrain", kind_table({ kCity, kHq, kAirport, kPort, kBase, kTower }));
    FieldBuilder::put(payload, "Ov000_gGroundDeployTerrain", kind_table({ kBase }));
    // Lists every property kind with the owners 0 to 4, which makes 7 x 5 = 35 codes of 16 bits,
    // followed by 0xFFFF as the end mark. The kinds must keep the order of kPropertyKinds.
    ByteWriter codes;
    for (uint8_t kind : kPropertyKinds)
        for (uint32_t owner = 0; owner <= 4; ++owner)
            codes.u16(property_code(kind, owner));
    codes.u16(0xFFFF);
    FieldBuilder::put(payload, "gOwnerCellCodes", codes.take());
    FieldBuilder::put(payload, "port_direct_data_021576dc", i32_bytes(kStoredVectorA));
    FieldBuilder::put(payload, "port_direct_data_021576d0", i32_bytes(kStoredVectorB));
    ByteWriter unload;
    for (const int32_t(&offset)[2] : kUnloadOffsets)
        unload.i16(static_cast<int16_t>(offset[0])).i16(static_cast<int16_t>(offset[1]));
    FieldBuilder::put(payload, "data_021684e8", unload.take());
    ByteWriter steps;
    for (uint16_t command : kUnloadStepCommands)
        steps.u16(command);
    FieldBuilder::put(payload, "port_direct_data_021658c8", steps.take());
    FieldBuilder::put(payload, "gSineTable", sine_table_bytes());
    // The army panels' rows by player count: inside the upper screen, as every battle draws them.
    ByteWriter panelRows;
    for (const auto& players : panel_player_rows())
        for (int32_t row : players)
            panelRows.i32(row);
    FieldBuilder::put(payload, "art_data_ov000_0234eb84_s32_5", panelRows.take());
    for (const auto& [name, bytes] : versus_field_tables())
        FieldBuilder::put(payload, name, bytes);
    weather.put_fields(payload);
    design.put_fields(payload);
    CommandArt().put_fields(payload);
    menu.put_fields(payload);
    map_art.put_fields(payload);
    SatelliteSceneArt().put_fields(payload);
    ServicePopupArt().put_fields(payload);
    put_service_tables(payload);
    put_dive_animations(payload);
    // The extra tables of `field_tables` are applied last, so a test can override any record
    // written above.
    for (const auto& [name, bytes] : field_tables)
        FieldBuilder::put(payload, name, bytes);
    return payload;
}

// Writes the prepared data first and gives up if that fails. The containers follow in one chain
// that stops at the first failure, so after a false result the folder may hold just some of the
// files.
bool RulesDataFiles::write(PreparedFolder& folder) const
{
    if (!write_prepared_data(folder))
        return false;
    RomTree tree(folder.files_dir());
    write_rom(tree);
    // The map art is added to a copy, because write() is const and the `presentation` member must
    // keep its contents.
    PresentationWriter with_map_art = presentation;
    map_art.put_presentation(with_map_art);
    return ui.write(folder) && with_map_art.write(folder) && commanders.write(folder) && cpu.write(folder)
        && folder.write_container("field_v3.bin", "KEM3", field_payload()) && events.write(folder)
        && catalog.write(folder);
}

void RulesDataFiles::write_rom(RomTree& tree) const
{
    // The path in the tree leaves out the first character of kTileFolder, while field_payload()
    // stores the whole text in gBmapDir. The two must keep naming the same folder.
    tree.add_lz77(std::string(kTileFolder + 1) + "/" + kTileFileDefault, tile_table(catalog_tile_attribute))
        .add_lz77(std::string(kTileFolder + 1) + "/" + kTileFileMap248, tile_table(second_tile_attribute));
    weather.write_rom(tree);
    CommandArt().write_rom(tree);
    menu.write_rom(tree);
    map_art.write_rom(tree);
    design.write_rom(tree);
    write_design_room_art(tree);
    ServicePopupArt().write_rom(tree);
    MapEffectArt().write_rom(tree);
    DialogueArt().write_rom(tree);
    SatelliteSceneArt().write_rom(tree);
    write_skill_editor_rom(tree);
    write_co_picker_rom(tree);
}

// --- BattleData ------------------------------------------------------------------------------------------------

bool BattleData::load()
{
    // The first call writes the default files, points the environment at them and records the
    // settings. Every call then applies the recorded settings and loads presentation, maps and
    // campaign in that order, stopping at the first that does not return 1.
    DataHome& data = home();
    if (!data.dir) {
        data.dir = std::make_unique<TempDir>("battle-data");
        data.folder = std::make_unique<PreparedFolder>(data.dir->path());
        if (!RulesDataFiles().write(*data.folder))
            return false;
        // For the rest of the process, beneath any variable the calling test has set already (a fixture member
        // made before its SetUp() loads this data).
        set_process_env("KEST_DATA", data.folder->native_dir().c_str());
        set_process_env("KEST_FILES", data.folder->files_dir().c_str());
        // Taken after the files are written, since writing them is what fills in their settings.
        // An entry without a text is recorded as well, so that later calls clear it again.
        for (const PinnedEntry& entry : port_pin_entries())
            data.pins.emplace_back(entry.name, port_pin_text(entry.name));
    }
    for (const auto& [name, text] : data.pins) {
        // Clearing matters as much as setting: a value left by an earlier test would otherwise
        // stay in force for an entry that had none.
        if (text)
            port_pin_set(name.c_str(), *text);
        else
            port_pin_clear(name.c_str());
    }
    return port_native_presentation_load() == 1 && port_native_maps_load() == 1 && port_native_campaign_load() == 1;
}

PreparedFolder& BattleData::folder()
{
    if (!home().folder)
        throw std::logic_error("BattleData::folder before BattleData::load");
    return *home().folder;
}

// Replaces the events and the catalog in the shared folder. The loaded maps and campaign are reset
// first, so that data from the old files is not kept; the new files are not loaded here. The
// change outlasts the calling test, which is what restore_catalog() is for.
bool BattleData::write_catalog(const MapCatalog& catalog, const CampaignEvents& events)
{
    port_native_maps_reset();
    port_native_campaign_reset();
    return events.write(folder()) && catalog.write(folder());
}

bool BattleData::restore_catalog()
{
    // Builds a complete default set just to take its catalog and events; the other files in the
    // folder stay untouched.
    RulesDataFiles files;
    return write_catalog(files.catalog, files.events);
}

// --- PredeployedRecords -----------------------------------------------------------------------------------------

PredeployedRecords& PredeployedRecords::player(uint32_t p)
{
    // A player header has 254 where a unit record has its x, and is filled up to 2 + 11 = 13
    // bytes, the length of a unit record. The units that follow belong to this player.
    w_.u8(254).u8(p).fill(11);
    return *this;
}

PredeployedRecords& PredeployedRecords::unit(const PredeployedUnit& unit)
{
    // Thirteen single bytes in a fixed order; the sequence of the u8() calls is the record layout.
    w_.u8(unit.x).u8(unit.y).u8(unit.type).u8(unit.flags).u8(unit.hp).u8(unit.ammo).u8(unit.fuel);
    w_.u8(unit.cargo1).u8(unit.cargo2).u8(unit.order).u8(unit.order_flag).u8(unit.target_x).u8(unit.target_y);
    return *this;
}

Bytes PredeployedRecords::take()
{
    // Adds the end mark, so call this once, after the last unit.
    w_.u8(255);
    return w_.take();
}

// --- BattleBuilder ---------------------------------------------------------------------------------------------

BattleBuilder::BattleBuilder(std::vector<std::string> rows)
    : width_(rows.empty() ? 0 : static_cast<uint32_t>(rows[0].size()))
    , height_(static_cast<uint32_t>(rows.size()))
{
    // The cell limit is stricter than the two side limits together: 40 x 32 = 1280 cells are
    // accepted, 40 x 33 = 1320 are not.
    if (width_ < 1 || width_ > 40 || height_ < 1 || height_ > 40 || width_ * height_ > 1288)
        throw std::invalid_argument("BattleBuilder: a map of 1..40 x 1..40 cells, at most 1288");
    for (const std::string& row : rows) {
        if (row.size() != width_)
            throw std::invalid_argument("BattleBuilder: rows of different lengths");
        for (char cell : row)
            terrain_.push_back(picture_kind(cell));
    }
}

BattleBuilder& BattleBuilder::player(uint32_t p, uint8_t controller, uint8_t team)
{
    players_[p].controller = controller;
    players_[p].team = team;
    return *this;
}

BattleBuilder& BattleBuilder::co(uint32_t p, uint32_t co, uint32_t power_state)
{
    players_[p].co = co;
    players_[p].power_state = power_state;
    return *this;
}

BattleBuilder& BattleBuilder::partner(uint32_t p, uint32_t co)
{
    players_[p].partner = co;
    return *this;
}

BattleBuilder& BattleBuilder::skill(uint32_t p, uint32_t n)
{
    // Skills are numbered from 1 and stored as bits in 32-bit words: skill 1 is bit 0 of word 0
    // and skill 33 is bit 0 of word 1. Repeated calls add skills; none is removed.
    players_[p].skills[(n - 1) / 32] |= 1u << ((n - 1) % 32);
    return *this;
}

BattleBuilder& BattleBuilder::move_cost_selector(uint32_t p, uint8_t selector)
{
    players_[p].selector = selector;
    return *this;
}

BattleBuilder& BattleBuilder::owner(uint32_t x, uint32_t y, uint32_t p)
{
    // `x` must be below the width, since at() checks just the combined index. An earlier owner is
    // replaced, because attribute_kind() keeps only the terrain kind.
    uint8_t& cell = terrain_.at(y * width_ + x);
    cell = static_cast<uint8_t>(attribute_kind(cell) | p << 5);
    return *this;
}

BattleBuilder& BattleBuilder::unit(uint32_t p, uint8_t type, uint32_t x, uint32_t y)
{
    // Each player has a block of 64 slots, and units take theirs in the order of the calls. With
    // player 3's counter at 5, the slot is 2 * 64 + 5 = 133. build() finds the player again as 133
    // / 64 + 1 = 3.
    if (p < 1 || p > 4 || next_in_block_[p] > 50)
        throw std::invalid_argument("BattleBuilder: player 1..4 with at most 50 units");
    // A type outside the table throws std::out_of_range. The unit starts with 100 hp and the full
    // ammo and fuel of its type, masked to the widths that build() packs.
    const RulesUnitType& stats = rules_unit_types().at(type);
    units_.push_back(Unit { (p - 1) * 64 + next_in_block_[p]++, type, static_cast<uint8_t>(x), static_cast<uint8_t>(y),
        100, static_cast<uint8_t>(stats.max_ammo & 15u), static_cast<uint8_t>(stats.max_fuel & 127u), 0 });
    return *this;
}

BattleBuilder& BattleBuilder::fuel(uint8_t fuel)
{
    // Like hp(), ammo() and flags(), this changes the unit added last, so a call of unit() must
    // come before it.
    units_.back().fuel = fuel;
    return *this;
}

BattleBuilder& BattleBuilder::hp(uint8_t hp)
{
    units_.back().hp = hp;
    return *this;
}

BattleBuilder& BattleBuilder::ammo(uint8_t ammo)
{
    units_.back().ammo = ammo;
    return *this;
}

BattleBuilder& BattleBuilder::flags(uint8_t flags)
{
    units_.back().flags = flags;
    return *this;
}

BattleBuilder& BattleBuilder::current(uint32_t p)
{
    current_ = p;
    return *this;
}

BattleBuilder& BattleBuilder::fog(bool on)
{
    fog_ = on;
    return *this;
}

BattleBuilder& BattleBuilder::weather(uint8_t weather)
{
    weather_ = weather;
    return *this;
}

BattleBuilder& BattleBuilder::co_effects(bool on)
{
    co_effects_ = on;
    return *this;
}

BattleBuilder& BattleBuilder::co_select_phase(bool on)
{
    co_select_phase_ = on;
    return *this;
}

uint32_t BattleBuilder::slot(uint32_t n) const
{
    // `n` counts units from 0 in the order they were added, over all players together; an `n` past
    // the last unit throws.
    return units_.at(n).slot;
}

// Rewrites the whole current state from the collected settings. Since it clears everything first
// and changes nothing in the builder, it can be called again to get the same battle back.
void BattleBuilder::build() const
{
    BattleState* state = port_current_battle();
    if (state == nullptr)
        throw std::logic_error("BattleBuilder::build without a current battle state");
    std::memset(state, 0, sizeof(BattleState));
    // Must follow the memset, which would wipe anything the wiring writes into the state.
    BattleState_WirePointers(state);
    for (uint32_t code = 0; code < kTileCodeCount; ++code)
        state->tile_codes[code] = catalog_tile_attribute(code);

    MapHeader& header = state->map_header;
    header.width = static_cast<uint16_t>(width_);
    header.height = static_cast<uint16_t>(height_);
    header.fog = fog_ ? 1 : 0;
    header.weather = header.base_weather = header.next_weather = weather_;
    header.map_id = 1;
    MapGrid& grid = state->map_grid;
    // The index of each row's first cell: with width 10, row 3 starts at 30. The limit of 1288
    // cells keeps these values well within 16 bits.
    for (uint32_t y = 0; y < height_; ++y)
        grid.row_starts[y] = static_cast<uint16_t>(y * width_);
    for (uint32_t cell = 0; cell < terrain_.size(); ++cell) {
        grid.terrain[cell] = terrain_[cell];
        grid.tile_codes[cell] = terrain_[cell]; // kind + 32 x owner: the code whose table entry is this attribute
        grid.site_index[cell] = 0xFF;
    }
    state->sites[0].kind = TerrainKindByte { 0xFF };

    BattleRules& rules = state->rules;
    rules.game_kind = kGameKindFreeBattle;
    rules.co_effects_on = co_effects_ ? 1 : 0;
    rules.co_select_phase = co_select_phase_ ? 1 : 0;
    rules.funds_per_property = 1000;
    uint8_t count = 0;
    for (uint32_t p = 1; p <= 4; ++p) {
        const Player& spec = players_[p];
        PlayerRecord& record = state->players[p];
        // Controller, team and army are each held both in the rules and in the player record, and
        // the two copies must agree.
        rules.controller[p] = record.controller = PlayerController { spec.controller };
        rules.team[p] = record.team = spec.team;
        rules.army[p] = record.army = static_cast<uint8_t>(p);
        // The colour slot differs from the army (2, 3, 4, 1), so a reading of one for the other shows.
        record.colour_slot = static_cast<uint8_t>(p % 4 + 1);
        // The power state sits above the low ten bits that hold the commander: commander 5 in
        // power state 2 gives 5 + 2048 = 2053.
        record.co_slot[0] = spec.co | spec.power_state << 10;
        record.co_slot[1] = spec.partner;
        // Fills the first skill set only; anything after it in the record stays zero from the
        // memset.
        std::memcpy(record.skills[0], spec.skills, sizeof(spec.skills));
        record.move_cost_selector = spec.selector;
        if (spec.controller != kAbsent)
            ++count;
    }
    // The headquarters as the map count leaves them: the last HQ cell of a player in row order, or bit 7 of x set
    // (no headquarters) over low bits that name no HQ cell.
    for (uint32_t p = 0; p <= 4; ++p) {
        state->players[p].hq_x = static_cast<uint8_t>(0x80 | (p + 1));
        state->players[p].hq_y = static_cast<uint8_t>(p + 2);
    }
    // Goes through the cells in row order and overwrites earlier finds, so the last headquarters
    // of a player wins. Cell 23 on a map of width 10 gives x = 3 and y = 2. An unowned
    // headquarters is passed over.
    for (uint32_t cell = 0; cell < terrain_.size(); ++cell) {
        const uint32_t owner = terrain_[cell] >> 5;
        if (attribute_kind(terrain_[cell]) == kHq && owner >= 1 && owner <= 4) {
            state->players[owner].hq_x = static_cast<uint8_t>(cell % width_);
            state->players[owner].hq_y = static_cast<uint8_t>(cell / width_);
        }
    }
    // Counts the players whose controller is not kAbsent, whether or not they have units; players
    // 1 and 3 alone give 2.
    header.player_count = count;

    state->current_player = static_cast<uint16_t>(current_);
    state->current_owner_code = static_cast<uint16_t>(current_ * 32);
    // Players count from 1 here, so player 2 gets first slot 64, the start of the block that
    // unit() uses, and owner code 64.
    state->current_first_slot = static_cast<uint16_t>((current_ - 1) * 64);
    state->viewing_player = static_cast<uint16_t>(current_);
    state->vision_grid_a = 0;
    state->vision_grid_b = 1;

    for (const Unit& spec : units_) {
        UnitRecord& unit = state->units[spec.slot];
        unit.type = UnitType { spec.type };
        unit.flags = spec.flags;
        unit.x = spec.x;
        unit.y = spec.y;
        // Hp takes bits 0 to 6 and ammo bits 7 to 10: 100 hp with 9 ammo gives 100 + 9 * 128 =
        // 1252. The masks keep a value that is too large from spilling into its neighbour.
        unit.status = static_cast<uint16_t>((spec.hp & 127u) | (spec.ammo & 15u) << 7);
        unit.fuel = static_cast<uint8_t>(spec.fuel & 127u);
        unit.computer_target = 0x0FFF;
        unit.computer_order = 0x10;
        // Relies on the count being zero after the memset. The player comes from the slot number
        // alone.
        ++state->players[spec.slot / 64 + 1].unit_count;
    }
}

} // namespace kit
