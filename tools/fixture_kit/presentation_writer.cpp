/*
 * Builds the payloads of presentation.bin and survival.bin in memory and hands them to a
 * PreparedFolder, which writes them. A table of names, offsets and sizes fixes the record order,
 * and a writer holds one byte buffer per table row in that same order, so a row's index is also
 * its buffer's index. The default records are built once per process: filler first, then art and
 * tables laid over it, then the unit and terrain area with its cross-linked addresses. Each new
 * writer copies that result, callers change it through the setters, and the payload is the buffers
 * joined end to end. The survival writer is independent of this and holds plain arrays that
 * callers may edit before writing.
 */
#include "tools/fixture_kit/presentation_writer.h"

#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"
#include "tools/fixture_kit/boot_art.h"
#include "tools/fixture_kit/byte_patch.h"
#include "tools/fixture_kit/campaign_screen_art.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/result_art.h"
#include "tools/fixture_kit/skill_editor_art.h"
#include "tools/fixture_kit/versus_art.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kit {

namespace {

// The records of presentation.bin as documented: name, payload offset, bytes.
// clang-format off
const PresentationRecordLayout kLayout[] = {
    {"campaign_rank_palette", 0, 32},
    {"campaign_rank_blink", 32, 32},
    {"campaign_panel_tiles", 64, 4096},
    {"campaign_panel_map", 4160, 2048},
    {"campaign_panel_palette", 6208, 512},
    {"campaign_marker_tiles", 6720, 8320},
    {"campaign_marker_palette", 15040, 64},
    {"campaign_cloud_tiles", 15104, 16384},
    {"campaign_cloud_map", 31488, 4096},
    {"campaign_cloud_palette", 35584, 512},
    {"campaign_flag_cells", 36096, 8},
    {"campaign_tag_cells", 36104, 16},
    {"campaign_callout_cells", 36120, 16},
    {"campaign_digit_cells", 36136, 8},
    {"campaign_dialogue_cells", 36144, 76},
    {"campaign_small_cells", 36220, 16},
    {"campaign_cursor_tiles", 36236, 288},
    {"campaign_small_faces", 36524, 12672},
    {"campaign_face_palettes", 49196, 1056},
    {"campaign_clone_palettes", 50252, 1056},
    {"campaign_face_files", 51308, 3168},
    {"entry_wall1_tiles1", 54476, 24576},
    {"entry_wall1_tiles2", 79052, 16384},
    {"entry_wall1_map1", 95436, 4096},
    {"entry_wall1_map2", 99532, 4096},
    {"entry_wall1_palette", 103628, 512},
    {"entry_wall2_tiles1", 104140, 24576},
    {"entry_wall2_tiles2", 128716, 16384},
    {"entry_wall2_map1", 145100, 4096},
    {"entry_wall2_map2", 149196, 4096},
    {"entry_wall2_palette", 153292, 512},
    {"entry_obj", 153804, 4608},
    {"entry_sub_obj", 158412, 8192},
    {"entry_ring_tiles", 166604, 16384},
    {"entry_ring_map", 182988, 4096},
    {"entry_flash_tiles", 187084, 16384},
    {"entry_flash_map", 203468, 4096},
    {"entry_flash_palette", 207564, 512},
    {"entry_ring_palette", 208076, 32},
    {"entry_obj_palette", 208108, 32},
    {"entry_font_palette", 208140, 32},
    {"entry_letter_cells", 208172, 8},
    {"entry_zoom_cells", 208180, 8},
    {"entry_square_cells", 208188, 8},
    {"entry_label_cells", 208196, 20},
    {"entry_digit_cells", 208216, 8},
    {"campaign_dialogue_frame", 208224, 384},
    {"entry_glyphs", 208608, 33800},
    {"campaign_fx_obj", 242408, 32768},
    {"campaign_fx_palette", 275176, 96},
    {"campaign_fx_cross_file", 275272, 140},
    {"campaign_fx_clear_file", 275412, 352},
    {"campaign_fx_arrival_file", 275764, 196},
    {"gMapCellGroundTiles", 275960, 8192},
    {"gMapCellOverhangTiles", 284152, 8192},
    {"gMountainCellVariants", 292344, 32},
    {"data_02169eb8", 292376, 64},
    {"data_02169e78", 292440, 64},
    {"gCycleHookSteps", 292504, 16},
    {"data_02143f38", 292520, 4},
    {"data_02143f3c", 292524, 4},
    {"data_02143f40", 292528, 8192},
    {"data_02147f40", 300720, 96},
    {"data_021480c0", 300816, 32},
    {"gUnit3dTextureBlocks", 300848, 648},
    {"data_021406f8", 301496, 13056},
    {"data_021439f8", 314552, 960},
    {"gArmyPalettes", 315512, 320},
    {"gUnitIconTileBase", 315832, 12},
    {"gUnitIconHpDigit", 315844, 24},
    {"data_ov000_022f5d88", 315868, 324},
    {"campaign_missions", 316192, 348},
    {"campaign_front_missions", 316540, 560},
    {"campaign_briefing", 317100, 7040},
    {"campaign_terms", 324140, 560},
    {"campaign_header_cos", 324700, 224},
    {"campaign_picks", 324924, 3136},
    {"terrain_picture_bytes", 328060, 63184},
    {"unit_terrain_bytes", 391244, 5772},
    {"terrain_owned_hq", 397016, 144},
    {"terrain_owned_city", 397160, 144},
    {"power_tiles", 397304, 2400},
    {"power_palettes", 399704, 160},
    {"power_frame", 399864, 28},
    {"power_frame_right", 399892, 28},
    {"power_face_right_oam", 399920, 8},
    {"power_money_oam", 399928, 8},
    {"power_face_oam", 399936, 8},
    {"power_star_oam", 399944, 8},
    {"power_super_oam", 399952, 8},
    {"power_active_oam", 399960, 16},
    {"power_super_active_oam", 399976, 20},
    {"power_bounce", 399996, 32},
    {"power_ready_colours", 400028, 32},
    {"power_idle_colours", 400060, 32},
    {"power_portrait_oam", 400092, 76},
    {"power_font_offsets", 400168, 128},
    {"power_tag_font_offsets", 400296, 128},
    {"power_tag_oam", 400424, 16},
    {"power_change_resource", 400440, 11304},
    {"power_change_font", 411744, 1096},
    {"power_break_resource", 412840, 2432},
    {"power_break_font", 415272, 5700},
    {"power_tag_font", 420972, 9008},
    {"power_alphabet", 429980, 65},
    {"power_portrait_files", 430045, 1344},
    {"power_effect_files", 431389, 432},
    {"power_effect_palettes", 431821, 432},
    {"super_banner_resource", 432253, 764},
    {"super_change_resource", 433017, 11304},
    {"tag_frame_resource", 444321, 11392},
    {"tag_change_resource", 455713, 11568},
    {"tag_union_resource", 467281, 12884},
    {"tag_mix_resource", 480165, 12820},
    {"tag_black_resource", 492985, 10816},
    {"tag_thunder_resource", 503801, 10440},
    {"tag_head_resource", 514241, 540},
    {"tag_lower_oam", 514781, 52},
    {"tag_cap_oam", 514833, 16},
    {"tag_bar_oam", 514849, 8},
    {"tag_digit_oam", 514857, 8},
    {"tag_lower_files", 514865, 1344},
    {"transition_wallpaper_paths", 516209, 1344},
    {"transition_wallpaper_sizes", 517553, 112},
    {"transition_wallpaper_maps", 517665, 112},
    {"transition_wallpaper_palettes", 517777, 112},
    {"result_lion_tiles", 517889, 16384},
    {"result_lion_map", 534273, 2048},
    {"result_unicorn_map", 536321, 2048},
    {"result_lion_palette", 538369, 64},
    {"result_winlose_tiles", 538433, 8192},
    {"result_win_map", 546625, 2048},
    {"result_lose_map", 548673, 2048},
    {"result_winlose_palette", 550721, 32},
    {"result_stats_sub_map", 550753, 2048},
    {"result_stats_main_map", 552801, 2048},
    {"result_stats_digits", 554849, 640},
    {"result_caption_tiles", 555489, 5504},
    {"result_caption_palette", 560993, 32},
    {"result_point_digits", 561025, 1280},
    {"result_point_palette", 562305, 32},
    {"result_name_palette", 562337, 32},
    {"result_portrait_cells", 562369, 76},
    {"result_face_cells", 562445, 76},
    {"result_name_cells", 562521, 40},
    {"result_portrait_files", 562561, 1344},
    {"result_happy_files", 563905, 1344},
    {"result_sad_files", 565249, 1344},
    {"result_name_sizes", 566593, 112},
    {"result_names", 566705, 14336},
    {"army_row_tiles", 581041, 2048},
    {"army_row_palettes", 583089, 352},
    {"upper_hud_frames", 583441, 3072},
    {"upper_face_oam", 586513, 8},
    {"upper_single_oam", 586521, 8},
    {"upper_pair_oam", 586529, 8},
    {"upper_money_oam", 586537, 8},
    {"upper_star_oam", 586545, 8},
    {"upper_super_oam", 586553, 8},
    {"upper_power_oam", 586561, 16},
    {"upper_tag_oam", 586577, 16},
    {"upper_super_power_oam", 586593, 20},
    {"upper_digits", 586613, 1280},
    {"upper_digit_palette", 587893, 32},
    {"co_info_arrows", 587925, 2048},
    {"co_info_skill_palette", 589973, 32},
    {"co_info_skill_tiles", 590005, 12288},
    {"co_info_lower_tiles", 602293, 4096},
    {"co_info_lower_map", 606389, 1536},
    {"co_info_lower_palette", 607925, 32},
    {"co_info_upper_tiles", 607957, 2048},
    {"co_info_upper_map", 610005, 1024},
    {"co_info_upper_palette", 611029, 160},
    {"co_info_upper_frames", 611189, 140},
    {"co_info_lang", 611329, 4096},
    {"co_info_obj_palette", 615425, 32},
    {"co_info_body_oam", 615457, 76},
    {"co_info_name_oam", 615533, 40},
    {"co_info_face_oam", 615573, 16},
    {"co_info_name_palette", 615589, 32},
    {"co_info_unit_rows", 615621, 32},
    {"co_info_body_files", 615653, 2688},
    {"co_info_faces", 618341, 21504},
    {"force_rank_tiles", 639845, 1600},
    {"force_rank_map", 641445, 2048},
    {"force_rank_palette", 643493, 32},
    {"force_rank_skill_icons", 643525, 12416},
    {"force_rank_skill_palette", 655941, 32},
    {"port_co_palettes", 655973, 896},
    {"port_co_battle_names", 656869, 112},
    {"port_co_medium_names", 656981, 112},
    {"port_co_mood_names", 657093, 672},
    {"port_co_mood_palettes", 657765, 7168},
    {"co_info_names", 664933, 10752},
    {"port_co_faces", 675685, 6912},
};
// clang-format on

constexpr uint32_t kUnitTypes = 27;
// Two addresses (picture, palette) and four u32 values: 8 + 16 bytes.
constexpr uint32_t kTerrainRecordSize = 24;
// Where the default unit lists live inside unit_terrain_bytes.
constexpr uint32_t kRepairLists = 0; // 27 x 32 bytes
// Starts where the repair lists end (27 x 32 = 864) and runs up to the cargo lists at 1728.
constexpr uint32_t kSecondLists = 864; // 27 x 32 bytes
// Six lists end at 1728 + 6 x 28 = 1896, below the terrain records at 1920. A seventh would reach
// 1924, and the first terrain record, written later, would overwrite its last four bytes.
constexpr uint32_t kCargoLists = 1728; // 28 bytes per transport
// Palettes of the default terrain records and owned rows, inside terrain_picture_bytes (between pictures).
constexpr uint32_t kPaletteBase = 1416;
// The unit type whose cargo list is a program table.

size_t record_index(const std::string& name)
{
    // The position in kLayout doubles as the position in a writer's records_, because the building
    // constructor pushes one buffer per row in table order. Names must match exactly.
    for (size_t i = 0; i < std::size(kLayout); ++i)
        if (name == kLayout[i].name)
            return i;
    // An unknown name ends the process, so callers get a valid index or do not return at all.
    std::fprintf(stderr, "fixture kit: no presentation record %s\n", name.c_str());
    std::abort();
}

// The index of unit_terrain_bytes, which every unit and terrain setter writes: looked up once a process.
size_t unit_terrain_index()
{
    // The index depends on the constant table alone, so one cached value fits all writers and
    // spares each setter call the string search.
    static const size_t index = record_index("unit_terrain_bytes");
    return index;
}

} // namespace

// Hands out a vector copy of the table that is made on the first call and lives until the process
// ends, so references into it stay valid.
const std::vector<PresentationRecordLayout>& presentation_layout()
{
    static const std::vector<PresentationRecordLayout> table(std::begin(kLayout), std::end(kLayout));
    return table;
}

// Refers straight into the constant table, so the result outlives the call. An unknown name aborts
// in record_index.
const PresentationRecordLayout& presentation_record_layout(const std::string& name)
{
    return kLayout[record_index(name)];
}

// An entry's position here selects its cargo list: entry i has the list at kCargoLists + 28 * i.
// Type 13, the last entry, therefore uses 1728 + 5 * 28 = 1868. The building constructor uses the
// same position for the list's contents and for the address in the unit record, so reordering
// moves both together.
const std::vector<KitTransport>& kit_transports()
{
    // Five transports of capacity kinds 1 and 2, and one (type 13) of a further kind, which always has room.
    static const std::vector<KitTransport> table = {
        { 7, 1, 2 },
        { 11, 2, 3 },
        { 18, 1, 4 },
        { 20, 2, 5 },
        { 23, 1, 6 },
        { 13, 3, 2 },
    };
    return table;
}

// A plain table lookup by type, which the building constructor also uses to fill byte 32 of each
// unit record.
uint8_t rules_ai_class(uint8_t type)
{
    // By kit type: 1, 2 foot; 3, 4, 8, 9 direct ground; 5 ground carrier; 6, 7, 10, 11 indirect; 12..16 and 23 air,
    // which fight as direct units (class 3 is the supply units' class, which the kit gives no type);
    // 17 and 22 sea transports; 18, 21, 24 direct sea; 19, 20 indirect sea; 25, 26 direct.
    static constexpr uint8_t kClasses[27]
        = { 0, 1, 1, 5, 5, 2, 4, 4, 5, 5, 4, 4, 5, 5, 5, 5, 5, 6, 5, 4, 4, 5, 6, 5, 5, 5, 5 };
    // The bound keeps larger types from reading past the table; they get 0, the same class as type
    // 0.
    return type < 27 ? kClasses[type] : 0;
}

// Packs two values into one byte, so a reader that forgets to mask the high nibble gets a visibly
// wrong maximum. Type 7 with ammunition 7 gives (1 + 1) << 4 | 7 = 0x27. Ammunition above 15 loses
// its upper bits: 16 is stored as 0.
uint8_t kit_max_ammo_byte(uint32_t type, uint8_t ammo)
{
    return static_cast<uint8_t>((ammo & 0x0Fu) | (1 + type % 3) << 4);
}

// The maximum must fit in 0..127. Type 26 has 20 + 3 * 26 = 98 (0x62) by default, stored as 0xE2.
// Bit 7 is set whatever the input, so 130 would read back as 2 once a reader masks it.
uint8_t kit_max_fuel_byte(uint8_t fuel)
{
    return static_cast<uint8_t>(fuel | 0x80u);
}

// Derives the flags from the type number alone, so the defaults need no table. Types 3, 7, 11 and
// so on are air, and 2, 6, 10 and so on are sea.
uint8_t kit_unit_kind_flags(uint32_t type)
{
    if (type % 4 == 3)
        return kDomainAir;
    if (type % 4 == 2)
        return kDomainSea;
    // The remaining types are spread over the three lowest bits by type % 3: type 0 gives 1, type
    // 4 gives 2 and type 5 gives 4.
    return static_cast<uint8_t>(1u << (type % 3));
}

// Offsets count from the start of terrain_picture_bytes; add kKitPictureArea to get a handheld
// address. The building constructor picks pictures by index, up to 21, so both the order and the
// count of entries matter to it. The wide gap between the first picture's end at 1416 and the
// second's start at 33268 is where the default palettes are placed.
const std::vector<KitTerrainPicture>& kit_terrain_pictures()
{
    static const std::vector<KitTerrainPicture> table = {
        { 0, 1416 },
        { 33268, 1448 },
        { 34748, 976 },
        { 35756, 1368 },
        { 37156, 1448 },
        { 38636, 1288 },
        { 39956, 1076 },
        { 41064, 1372 },
        { 42468, 1252 },
        { 43752, 1436 },
        { 45220, 1296 },
        { 46548, 1496 },
        { 48076, 1148 },
        { 49256, 1416 },
        { 50704, 1560 },
        { 52296, 1504 },
        { 53832, 1568 },
        { 55432, 1352 },
        { 56816, 1476 },
        { 58324, 1532 },
        { 59888, 1652 },
        { 61572, 1580 },
    };
    return table;
}

// Copies the shared default records, so edits to this writer reach neither the defaults nor other
// writers.
PresentationWriter::PresentationWriter()
    : records_(default_writer().records_)
{
}

// The tag argument selects the private building constructor; the public one would call back into
// this function. For the same reason, nothing the building constructor calls may create a
// PresentationWriter through the public constructor, since that would re-enter the initialisation
// of this static.
const PresentationWriter& PresentationWriter::default_writer()
{
    // The default records depend on nothing but fixed tables: built once, then copied into each writer.
    static const PresentationWriter built { DefaultBuild {} };
    return built;
}

// The order of steps matters: filler goes in first to give each record its size, and the later
// steps overwrite parts of it. A step that assigns a whole record must supply exactly the size in
// the layout, because payload() joins the buffers without checking offsets.
PresentationWriter::PresentationWriter(DefaultBuild /*unused*/)
{
    // The first record gets seed 101 and each following one the next number, so records differ
    // from each other. Inserting a row into kLayout shifts the seeds, and so the filler, of all
    // rows after it.
    uint32_t seed = 100;
    for (const PresentationRecordLayout& layout : kLayout)
        records_.push_back(pattern_bytes(layout.size, ++seed));
    // The CO power panels' and transitions' sprite lists, which the loader holds to their sizes: one 8 x 8 sprite of
    // tile 0 at the list's origin each (a u16 count and three u16 attributes per sprite; the rest of a record stays
    // zero).
    for (const char* name : kPresentationSpriteLists) {
        Bytes& list = record(name);
        std::fill(list.begin(), list.end(), uint8_t { 0 });
        list[0] = 1;
    }

    // The COs' medium portraits of the Versus setup ("syogun/v01".."syogun/v27", versus_art.h).
    record("port_co_medium_names") = versus_medium_names();
    // The battle result screen's tables, and every CO's transition wallpaper row.
    put_result_art(*this);
    // The body pictures of the commanders the opening scenes show, which the boot art writes (boot_art.h).
    put_intro_co_names(record("co_info_body_files"));
    // The skill editor's frame layer and skill icons.
    put_skill_editor_art(*this);
    // The campaign screen's markers, layers, launch art, map sprites and mission tables.
    put_campaign_screen_art(*this);

    // This reference stays valid to the end of the constructor because no buffer is added or
    // resized below. Bytes that the loops do not touch, such as 1896..1919 between the cargo lists
    // and the terrain records, keep what they held before.
    Bytes& area = record("unit_terrain_bytes");
    for (uint32_t type = 0; type < kUnitTypes; ++type) {
        // Both lists have one byte per terrain kind. In the repair list a third of the kinds are
        // set, shifted by type: type 1 has kinds 2, 5, 8 and so on. The second list holds 0..6:
        // type 3 with kind 4 gives (15 + 4) % 7 = 5.
        for (uint32_t kind = 0; kind < kTerrainRecords; ++kind) {
            area[kRepairLists + 32 * type + kind] = static_cast<uint8_t>((type + kind) % 3 == 0);
            area[kSecondLists + 32 * type + kind] = static_cast<uint8_t>((type * 5 + kind) % 7);
        }
    }
    const std::vector<KitTransport>& transports = kit_transports();
    for (size_t i = 0; i < transports.size(); ++i) {
        // A list is one capacity byte followed by 27 allow bytes, indexed by unit type. Entry 1
        // (type 11) starts at 1756: the byte there is 2, the bytes for types 0..3 are 1 and the
        // rest are 0.
        uint32_t list = kCargoLists + static_cast<uint32_t>(i) * 28;
        area[list] = transports[i].capacity_kind;
        for (uint32_t type = 0; type < kUnitTypes; ++type)
            area[list + 1 + type] = static_cast<uint8_t>(type <= transports[i].max_cargo_type);
    }
    for (uint32_t type = 0; type < kUnitTypes; ++type) {
        // The record is built front to back with no explicit offsets, so the order and width of
        // the writes below are the record layout. Adding, dropping or widening one moves each
        // later field away from the offsets the header declares.
        uint32_t at = kKitUnitRecords + type * kUnitRecordSize;
        ByteWriter unit;
        // Bytes 0..11 hold three ids that no two types share: type 3 gets 0xC0000103, 0xC0000206
        // and 0xC0000207. The terrain ids below start at 0xC0000300, clear of these ranges.
        unit.u32(0xC0000100 + type).u32(0xC0000200 + 2 * type).u32(0xC0000201 + 2 * type);
        // Cost and rearm cost, at bytes 12 and 14: type 4 gets 300 and 14.
        unit.u16(100 + 50 * type).u16(10 + type);
        unit.u8(1 + type % 9)
            .u8(kit_max_ammo_byte(type, static_cast<uint8_t>(type % 10)))
            .u8(1 + type % 5)
            .u8(5 + type);
        unit.u8(type % 4).u8(1 + type % 6).u8(kit_max_fuel_byte(static_cast<uint8_t>(20 + 3 * type))).u8(type % 2);
        // Zero stands for a type without a cargo list and is what most types keep.
        uint32_t cargo = 0;
        for (size_t i = 0; i < transports.size(); ++i)
            if (transports[i].type == type)
                cargo = kKitUnitTerrainArea + kCargoLists + static_cast<uint32_t>(i) * 28;
        // Runs after the search so that it decides this type's list: a separate program table
        // outside the unit and terrain area.
        if (type == kTypeCruiser)
            cargo = kKitListTables[1];
        unit.u32(cargo);
        unit.u8(type % 7).u8(type % 25).u8(type % 8);
        unit.u8(kit_unit_kind_flags(type)).u8(rules_ai_class(static_cast<uint8_t>(type)));
        // The type and its complement at bytes 33 and 34, for example 5 and 250, so each record
        // can be told apart by its contents.
        unit.u8(type).u8(255 - type);
        // The chart takes 2 x 32 bytes from byte 35, the first weapon's row before the second's.
        // Values stay within 0..119: type 2, weapon 1, target 4 gives (14 + 12 + 50) % 120 = 76.
        for (uint32_t weapon = 0; weapon < 2; ++weapon)
            for (uint32_t target = 0; target < 32; ++target)
                unit.u8((type * 7 + target * 3 + weapon * 50) % 120);
        // The chart ends at byte 98, so this one byte brings the two list addresses to offsets 100
        // and 104, where UnitPointer expects them.
        unit.u8(0);
        unit.u32(kKitUnitTerrainArea + kRepairLists + 32 * type);
        unit.u32(kKitUnitTerrainArea + kSecondLists + 32 * type);
        // The writer must have produced exactly kUnitRecordSize (108) bytes: more would spill into
        // the next type's record, and fewer would leave old bytes at the end. The last record ends
        // at 2688 + 27 * 108 = 5604, inside the area's 5772 bytes.
        const Bytes& bytes = unit.data();
        std::copy(bytes.begin(), bytes.end(), area.begin() + at);
    }
    const std::vector<KitTerrainPicture>& pictures = kit_terrain_pictures();
    for (uint32_t kind = 0; kind < kTerrainRecords; ++kind) {
        uint32_t at = kKitTerrainRecords + kind * kTerrainRecordSize;
        // Kind 0 has no picture. The others cycle through entries 1..21 and skip entry 0: kind 1
        // takes entry 2, kind 20 takes entry 21 and kind 21 wraps to entry 1.
        uint32_t picture = kind == 0 ? 0 : kKitPictureArea + pictures[1 + kind % 21].offset;
        put_u32le(area, at, picture);
        // Each kind has its own 32-byte palette, so the 32 kinds fill offsets 1416..2439 of the
        // picture area.
        put_u32le(area, at + 4, kKitPictureArea + kPaletteBase + 32 * kind);
        put_u32le(area, at + 8, 0xC0000300 + kind);
        put_u32le(area, at + 12, 0xC0000400 + kind);
        put_u32le(area, at + 16, 3 * kind);
        // The value that holds the defence stars (index 3), kept within 0..4.
        put_u32le(area, at + 20, kind % 5);
    }
    // HQ rows take pictures 10..15 and city rows 16..21. Their twelve palettes follow the 1024
    // bytes of terrain palettes, HQ first: owner 2 has its HQ palette at 1416 + 1024 + 64 = 2504
    // and its city palette at 1416 + 1024 + 256 = 2696.
    for (uint32_t owner = 0; owner < 6; ++owner) {
        owned_row(true, owner, kKitPictureArea + pictures[10 + owner].offset,
            kKitPictureArea + kPaletteBase + 1024 + 32 * owner);
        owned_row(false, owner, kKitPictureArea + pictures[16 + owner].offset,
            kKitPictureArea + kPaletteBase + 1024 + 32 * (owner + 6));
    }
}

// Returns the live buffer, so changes show up in the next payload(). Resizing it would shift all
// later records away from their documented offsets. An unknown name aborts.
Bytes& PresentationWriter::record(const std::string& name)
{
    return records_[record_index(name)];
}

const Bytes& PresentationWriter::record(const std::string& name) const
{
    return records_[record_index(name)];
}

// The u32 setters for units and terrain end here. The offset counts from the start of
// unit_terrain_bytes, not from a record.
PresentationWriter& PresentationWriter::area_u32(uint32_t offset, uint32_t value)
{
    put_u32le(records_[unit_terrain_index()], offset, value);
    return *this;
}

// at() checks against the whole area, not against the record: type 0 with offset 108 passes and
// changes the first byte of type 1.
PresentationWriter& PresentationWriter::unit_u8(uint32_t type, uint32_t offset, uint8_t value)
{
    records_[unit_terrain_index()].at(kKitUnitRecords + type * kUnitRecordSize + offset) = value;
    return *this;
}

PresentationWriter& PresentationWriter::unit_u32(uint32_t type, uint32_t offset, uint32_t value)
{
    return area_u32(kKitUnitRecords + type * kUnitRecordSize + offset, value);
}

// The enumerators are the byte offsets themselves, so the cast is the whole translation: Repair
// writes at byte 100 of the record. The address is stored as given, so it must be a handheld
// address and not an offset in the area.
PresentationWriter& PresentationWriter::unit_pointer(uint32_t type, UnitPointer pointer, uint32_t address)
{
    return unit_u32(type, static_cast<uint32_t>(pointer), address);
}

// The picture address is the record's first word, hence no added offset; 0 is what the default
// kind 0 uses for no picture.
PresentationWriter& PresentationWriter::terrain_picture(uint32_t kind, uint32_t address)
{
    return area_u32(kKitTerrainRecords + kind * kTerrainRecordSize, address);
}

PresentationWriter& PresentationWriter::terrain_palette(uint32_t kind, uint32_t address)
{
    return area_u32(kKitTerrainRecords + kind * kTerrainRecordSize + 4, address);
}

// Skips the two addresses. Kind 2 with index 3 lands at 1920 + 48 + 8 + 12 = 1988. The index must
// stay below 4, since 4 would overwrite the next kind's picture address.
PresentationWriter& PresentationWriter::terrain_value(uint32_t kind, uint32_t index, uint32_t value)
{
    return area_u32(kKitTerrainRecords + kind * kTerrainRecordSize + 8 + 4 * index, value);
}

// A row is 24 bytes, six to a record, and just its first 8 are set here; the other 16 keep their
// contents. The building constructor calls this too, so it must work on this writer's own records
// and not on the shared defaults.
PresentationWriter& PresentationWriter::owned_row(bool hq, uint32_t owner, uint32_t picture, uint32_t palette)
{
    Bytes& rows = record(hq ? "terrain_owned_hq" : "terrain_owned_city");
    put_u32le(rows, owner * 24, picture);
    put_u32le(rows, owner * 24 + 4, palette);
    return *this;
}

// Reads by offset in the area, as area_u32 writes, so a caller after a record field adds the
// record's start: the cost word of type 1 is at 2688 + 108 + 12 = 2808.
uint32_t PresentationWriter::unit_terrain_u32(uint32_t offset) const
{
    return get_u32le(record("unit_terrain_bytes"), offset);
}

// Joins the buffers in table order without looking at the layout's offsets; the offsets hold
// because each buffer keeps its size. Each call builds a fresh copy, so later edits do not affect
// a payload already taken.
Bytes PresentationWriter::payload() const
{
    // One buffer of the whole size: the records hold their fixed sizes, so the payload never grows past it.
    Bytes payload;
    payload.reserve(kPresentationFilePayload);
    for (const Bytes& bytes : records_)
        payload.insert(payload.end(), bytes.begin(), bytes.end());
    return payload;
}

// Takes the payload at the time of the call, so edits must come first. The result is that of the
// folder's write.
bool PresentationWriter::write(const PreparedFolder& folder) const
{
    return folder.write_pinned_fixed("presentation.bin", kPresentationFileMagic, payload());
}

// Both arrays are zeroed first, which supplies the 0 that ends each list: the longest default list
// has 7 of its 12 slots filled.
SurvivalWriter::SurvivalWriter()
    : budgets {}
    , maps {}
{
    // Survival maps of the standard catalog (191..209): course m holds m + 2 maps, and a hard course (3..5) starts
    // with the maps of its normal course (m - 3) and goes on past them.
    for (uint32_t mode = 0; mode < 6; ++mode) {
        // Adding the mode makes the budgets differ in their last digit as well: course 2 gets
        // 30002.
        budgets[mode] = 10000 * (mode + 1) + mode;
        // Course 1 gets 194, 195, 196 and course 4 gets 194..199, because mode % 3 gives both the
        // same start. The % 19 holds ids within 191..209; the defaults go no higher than 203.
        for (uint32_t slot = 0; slot < mode + 2; ++slot)
            maps[mode][slot] = static_cast<uint16_t>(191 + (3 * (mode % 3) + slot) % 19);
    }
}

// Six u32 budgets, then all 72 u16 slots, unused zeros included: 24 + 144 = 168 bytes whatever the
// lists' lengths, which keeps the payload at its fixed size.
Bytes SurvivalWriter::payload() const
{
    ByteWriter writer;
    for (uint32_t budget : budgets)
        writer.u32(budget);
    for (const auto& list : maps)
        for (uint16_t id : list)
            writer.u16(id);
    return writer.take();
}

} // namespace kit

namespace kit {

// Uses the arrays as they stand now, so changes to budgets or maps must be made before this call.
bool SurvivalWriter::write(const PreparedFolder& folder) const
{
    return folder.write_pinned_fixed("survival.bin", kSurvivalFileMagic, payload());
}

} // namespace kit
