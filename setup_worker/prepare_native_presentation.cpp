/*
 * Builds presentation.bin, startup.bin and survival.bin from the handheld game's program memory
 * and extracted files. For the first, constant tables say where the plain records lie, and helpers
 * decode or join the rest; write_presentation collects the results in a map from record name to
 * bytes. assemble_presentation then puts them in the order of the layout list and rejects a wrong
 * size, a missing record or a leftover one. The other two files are a four-byte magic followed by
 * ranges copied from memory. Each writer composes its file in memory first, so a failed check
 * stops it before it writes.
 */
#include "setup_worker/prepare_native_presentation.h"

#include "game/shell/data/native_presentation.h"
#include "setup_worker/layout_lists.h"
#include "setup_worker/prepare_native_campaign.h"
#include "setup_worker/prepare_native_commanders.h"
#include "setup_worker/prepared_files.h"
#include "setup_worker/setup_error.h"

#include <algorithm>
#include <map>
#include <vector>

namespace setup {

namespace {

constexpr uint32_t kStartupCommandSize = 8;
constexpr uint32_t kSurvivalBudgets = 0x02168D04;
// Shared by the budgets and the six lists: 7 x 24 bytes plus the 4-byte magic give the 172 bytes
// of survival.bin.
constexpr uint32_t kSurvivalTableSize = 24;
// The six map lists of overlay 0, in the order of the file.
constexpr uint32_t kSurvivalLists[] = { 0x022F64FC, 0x022F652C, 0x022F6514, 0x022F64E4, 0x022F6544, 0x022F64CC };

constexpr uint32_t kPresentationGlyphs = 0x0215BCE0;
constexpr uint32_t kPresentationGlyphCount = 65;
constexpr uint32_t kPresentationGlyphImage = 512;
constexpr uint32_t kPresentationMissions = 0x0215BA04;
constexpr uint32_t kPresentationMissionCount = 29;
constexpr uint32_t kPresentationMapHeaders = 0x022DBD28;
constexpr uint32_t kPresentationMapHeaderSize = 160;
constexpr uint32_t kPresentationPickCo = 28;
constexpr uint32_t kPresentationFaceBytes = 384;
constexpr uint32_t kPresentationFaceName = 32;
constexpr const char* kPresentationGmap = "pelmar/res_gmap";
constexpr const char* kPresentationTitle = "pelmar/res_titlecall";

// The ARM9 tables copied as they are: record, address, bytes.
struct PresentationTable {
    // The key in the record map, which must match a name in the layout list, or
    // assemble_presentation fails.
    const char* record;
    uint32_t address;
    uint32_t size;
};
constexpr PresentationTable kPresentationArm9Tables[] = { { "campaign_rank_palette", 0x02139288, 32 },
    { "campaign_flag_cells", 0x027C0040, 8 }, { "campaign_tag_cells", 0x027C0128, 16 },
    { "campaign_callout_cells", 0x027C00D8, 16 }, { "campaign_digit_cells", 0x027C0038, 8 },
    { "campaign_dialogue_cells", 0x02151DF8, 76 }, { "campaign_small_cells", 0x02151CCC, 16 },
    { "campaign_cursor_tiles", 0x02149CC0, 288 }, { "entry_letter_cells", 0x027C0018, 8 },
    { "entry_zoom_cells", 0x027C0030, 8 }, { "entry_square_cells", 0x027C0048, 8 },
    { "entry_label_cells", 0x027C0148, 20 }, { "entry_digit_cells", 0x027C0040, 8 } };
// The 18 shared tables, read from the ARM9 regions followed by overlay 0.
constexpr PresentationTable kPresentationSharedTables[] = { { "gMapCellGroundTiles", 0x02143F40, 8192 },
    { "gMapCellOverhangTiles", 0x02145F40, 8192 }, { "gMountainCellVariants", 0x02169E58, 32 },
    { "data_02169eb8", 0x02169EB8, 64 }, { "data_02169e78", 0x02169E78, 64 }, { "gCycleHookSteps", 0x02169D9C, 16 },
    { "data_02143f38", 0x02143F38, 4 }, { "data_02143f3c", 0x02143F3C, 4 }, { "data_02143f40", 0x02143F40, 8192 },
    { "data_02147f40", 0x02147F40, 96 }, { "data_021480c0", 0x021480C0, 32 },
    { "gUnit3dTextureBlocks", 0x01FFB9BC, 648 }, { "data_021406f8", 0x021406F8, 13056 },
    { "data_021439f8", 0x021439F8, 960 }, { "gArmyPalettes", 0x021405B8, 320 }, { "gUnitIconTileBase", 0x0214D39C, 12 },
    { "gUnitIconHpDigit", 0x0214D3C8, 24 }, { "data_ov000_022f5d88", 0x022F5D88, 324 } };
// The four overlay 0 tables.
constexpr PresentationTable kPresentationOverlayTables[]
    = { { "terrain_picture_bytes", 0x022CAF24, 63184 }, { "unit_terrain_bytes", 0x022F4538, 5772 },
          { "terrain_owned_hq", 0x023501E8, 144 }, { "terrain_owned_city", 0x02350278, 144 } };

// A decoded stream of a file: record, file, offset.
struct PresentationStream {
    const char* record;
    const char* file;
    // Where the compressed stream starts. Its decoded length is not given here; the layout's
    // record size checks it later.
    uint32_t offset;
};
constexpr PresentationStream kPresentationStreams[] = { { "campaign_panel_tiles", "pelmar/res_gmap_lang_E", 0 },
    { "campaign_marker_tiles", kPresentationGmap, 3800 }, { "campaign_cloud_tiles", kPresentationGmap, 6832 },
    { "entry_wall1_tiles1", "pelmar/res_titlecall_wall1", 0 },
    { "entry_wall1_tiles2", "pelmar/res_titlecall_wall1", 11472 },
    { "entry_wall2_tiles1", "pelmar/res_titlecall_wall2", 0 },
    { "entry_wall2_tiles2", "pelmar/res_titlecall_wall2", 15876 }, { "entry_obj", kPresentationTitle, 0 },
    { "entry_sub_obj", kPresentationTitle, 928 }, { "entry_ring_tiles", kPresentationTitle, 2040 },
    { "entry_ring_map", kPresentationTitle, 5324 }, { "entry_flash_tiles", kPresentationTitle, 6168 } };

// A byte range of a file, both ends included.
struct PresentationRange {
    const char* record;
    const char* file;
    uint32_t first;
    // The last byte itself, not one past it: 6276 to 6339 is 64 bytes.
    uint32_t last;
};
constexpr PresentationRange kPresentationRanges[] = { { "campaign_rank_blink", "pelmar/res_icon_blink", 0, 31 },
    { "campaign_marker_palette", kPresentationGmap, 6276, 6339 },
    { "entry_ring_palette", kPresentationTitle, 6136, 6167 }, { "entry_obj_palette", kPresentationTitle, 2008, 2039 },
    { "entry_font_palette", kPresentationTitle, 13784, 13815 },
    { "campaign_fx_cross_file", kPresentationGmap, 3660, 3799 },
    { "campaign_fx_clear_file", kPresentationGmap, 1748, 2099 },
    { "campaign_fx_arrival_file", kPresentationGmap, 3336, 3531 } };

// A map record: the decoded map at an offset of a file, each cell plus `add`, from byte `from` of the record.
struct PresentationMap {
    const char* record;
    const char* file;
    uint32_t offset;
    uint32_t size;
    // Goes together with the `at` of the matching palette record: 4096 pairs with 32, 8192 with 64
    // and 36864 with 288, so `at` is `add` / 128. Change the two together, or the cells pick other
    // colours.
    uint32_t add;
    // Lets the two layers of a wall share one layout: map1 starts at byte 0 of its 4096-byte
    // record, map2 at byte 2048 of its own.
    uint32_t from;
};
constexpr PresentationMap kPresentationMaps[] = { { "campaign_panel_map", kPresentationGmap, 6340, 2048, 4096, 0 },
    { "entry_wall1_map1", "pelmar/res_titlecall_wall1", 18324, 4096, 4096, 0 },
    { "entry_wall1_map2", "pelmar/res_titlecall_wall1", 19800, 4096, 4096, 2048 },
    { "entry_wall2_map1", "pelmar/res_titlecall_wall2", 23424, 4096, 4096, 0 },
    { "entry_wall2_map2", "pelmar/res_titlecall_wall2", 25100, 4096, 4096, 2048 },
    { "entry_flash_map", kPresentationTitle, 12692, 4096, 36864, 0 } };

// A palette record: bytes of a file copied in at a byte of the record.
struct PresentationPalette {
    const char* record;
    const char* file;
    uint32_t first;
    uint32_t last;
    uint32_t size;
    // The copied bytes must end within `size`: the flash palette is 96 bytes at 288, so it ends at
    // 384 of 512.
    uint32_t at;
};
constexpr PresentationPalette kPresentationPalettes[]
    = { { "campaign_panel_palette", kPresentationGmap, 6768, 6831, 512, 32 },
          { "campaign_cloud_palette", kPresentationGmap, 15080, 15111, 512, 64 },
          { "entry_wall1_palette", "pelmar/res_titlecall_wall1", 20652, 20907, 512, 32 },
          { "entry_wall2_palette", "pelmar/res_titlecall_wall2", 26100, 26355, 512, 32 },
          { "entry_flash_palette", kPresentationTitle, 13688, 13783, 512, 288 } };

// The campaign's mission metadata, read through the campaign event list.
class PresentationMissions {
public:
    // Keeps a reference to `sources`, which must outlive this object, and indexes the script
    // groups by address so that scan can tell how long a script is.
    PresentationMissions(const ArtSources& sources, const native_rom::Overlay& overlay0,
        const native_rom::Overlay& overlay1, const WorkerData& data)
        : sources_(sources)
        , overlay0_(overlay0.regions())
        , overlay1_(overlay1.regions())
    {
        // Other kinds of group in the list are skipped, so an address that belongs to one of them
        // is later reported as not a listed command group.
        for (const EventGroup& group : parse_event_groups(data.text(kCampaignEventListPath)))
            if (group.kind == "EVENTSCRIPTCOMMAND")
                commands_[group.address] = group.count;
    }

    // Walks the mission table once and grows six records in step. The table's 12-byte rows hold
    // the map id at 0, two more halfwords at 4 and 6, and the address of the intro script at 8.
    void add_to(ArtRecords& records) const
    {
        ArtBytes missions;
        ArtBytes front;
        ArtBytes briefing;
        ArtBytes terms;
        ArtBytes headerCos;
        ArtBytes picks;
        // Running index into the briefing record. With intros of 3 and 5 rows, the front record
        // gets first row 0 and count 3, then first row 3 and count 5.
        uint32_t briefingRows = 0;
        const ArtBytes table = sources_.arm9(kPresentationMissions, kPresentationMissionCount * 12);
        for (uint32_t mission = 0; mission < kPresentationMissionCount; ++mission) {
            const uint32_t mapId = art_u16(table, 12 * mission);
            art_append_u32(missions, mapId);
            art_append_u32(missions, art_u16(table, 12 * mission + 4));
            art_append_u32(missions, art_u16(table, 12 * mission + 6));
            // A map id of 0 ends the table. The check comes after the three appends, so the
            // missions record keeps this end row while the other five records get nothing for it.
            if (mapId == 0)
                break;
            const native_rom::ByteView view = native_rom::read_region(
                overlay0_, kPresentationMapHeaders + kPresentationMapHeaderSize * mapId, kPresentationMapHeaderSize);
            const ArtBytes header(view.begin(), view.end());
            // Picks the CO byte below: 2 players take header byte 88, and 4, the largest count
            // that passes the check, take byte 92.
            const uint32_t players = header[36];
            // Fixed: the CO byte at 2 x the player count must be one of the ten; a larger count read past them, and
            // past the 160-byte header from 38 players on.
            if (2 * players >= 10)
                throw SetupError("Campaign map " + std::to_string(mapId) + " has " + std::to_string(players)
                    + " players, more than its CO bytes hold");
            // An intro may have any number of rows, even none, while the objective must give
            // exactly one, because the terms record holds one row per mission with no count beside
            // it.
            const DialogueScan intro = scan(art_u32(table, 12 * mission + 8));
            const DialogueScan objective = scan(art_u32(header, 4));
            if (objective.rows.size() != 1)
                throw SetupError("Campaign objective must have one text command");
            art_append_u32(front, art_u32(header, 20));
            art_append_u32(front, header[84 + 2 * players]);
            art_append_u32(front, briefingRows);
            art_append_u32(front, static_cast<uint32_t>(intro.rows.size()));
            // The song in force when the script ends, which can differ from the song stored with
            // its rows.
            art_append_u32(front, intro.song);
            for (const DialogueRow& row : intro.rows)
                append_row(briefing, row);
            briefingRows += static_cast<uint32_t>(intro.rows.size());
            append_row(terms, objective.rows[0]);
            // Eight of the ten CO bytes, 86 to 93; the first two, at 84 and 85, are left out.
            headerCos.insert(headerCos.end(), header.begin() + 86, header.begin() + 94);
            ArtBytes pick(kPresentationPickCo, 0);
            // The pick list is read only if CO 28 is among the ten CO bytes. Otherwise the
            // header's word at 32 is not followed, and the mission gets 28 zeros so that the rows
            // keep one size.
            if (std::find(header.begin() + 84, header.begin() + 94, kPresentationPickCo) != header.begin() + 94) {
                const ArtBytes list = sources_.arm9(art_u32(header, 32), kPresentationPickCo);
                // Copies up to the first zero; bytes after it in memory are not part of the list
                // and stay zero in the record.
                std::copy(list.begin(), std::find(list.begin(), list.end(), 0), pick.begin());
            }
            for (uint8_t co : pick)
                art_append_u32(picks, co);
        }
        records["campaign_missions"] = missions;
        records["campaign_front_missions"] = front;
        records["campaign_briefing"] = briefing;
        records["campaign_terms"] = terms;
        records["campaign_header_cos"] = headerCos;
        records["campaign_picks"] = picks;
    }

private:
    // Finds the script's length in the event list, since the script's address alone doesn't give
    // it. The address must be the exact start of a listed group; one inside a group fails.
    DialogueScan scan(uint32_t address) const
    {
        auto found = commands_.find(address);
        if (found == commands_.end())
            throw SetupError("Campaign script at " + art_address(address) + " is not a listed command group");
        // Scripts are read from overlay 1, at 16 bytes per command, while the map headers that
        // point to some of them come from overlay 0.
        const native_rom::ByteView view = native_rom::read_region(overlay1_, address, found->second * 16);
        return scan_dialogue(ArtBytes(view.begin(), view.end()));
    }
    static void append_row(ArtBytes& out, const DialogueRow& row)
    {
        // This order is the format of both the briefing and the terms records: five 32-bit values,
        // 20 bytes a row.
        for (uint32_t value : { row.picture, row.text, row.song, row.screen, row.army })
            art_append_u32(out, value);
    }

    const ArtSources& sources_;
    native_rom::RegionList overlay0_;
    native_rom::RegionList overlay1_;
    std::map<uint32_t, uint32_t> commands_;
};

// The campaign's portrait table: 33 rows of names, small faces and palettes.
void presentation_portraits(const ArtSources& sources, ArtRecords& records)
{
    ArtBytes faces;
    ArtBytes palettes;
    ArtBytes clones;
    ArtBytes files;
    for (const std::vector<uint32_t>& row : portrait_rows(sources, 33)) {
        // The three file names of a portrait are stored side by side, in the order of words 4, 5
        // and 6.
        for (uint32_t word : { 4, 5, 6 })
            art_append(files,
                art_name_field(sources.arm9_regions(), row[word], kPresentationFaceName, "",
                    "Campaign portrait filename is too long"));
        // A portrait without a small face still takes 384 zero bytes, so face n stays at 384 x n.
        // The literal in the read must stay equal to kPresentationFaceBytes.
        art_append(faces, row[16] == 0 ? ArtBytes(kPresentationFaceBytes, 0) : sources.arm9(row[16], 384));
        art_append(palettes, sources.arm9(row[20], 32));
        // True for one single address and for 27 palettes spaced 256 bytes apart from 0x02131FB8.
        // So 0x021320B8, which is 256 further on, counts, and 0x02131FD8, only 32 further on,
        // doesn't.
        const bool clone = row[20] == 0x02133B58
            || (row[20] >= 0x02131FB8 && row[20] <= 0x02131FB8 + 256 * 26 && (row[20] - 0x02131FB8) % 256 == 0);
        // Takes the last 32 bytes of the 256-byte block: for 0x021320B8 the read starts at
        // 0x02132198. Other portraits get 32 zeros to keep the rows aligned.
        art_append(clones, clone ? sources.arm9(row[20] + 224, 32) : ArtBytes(32, 0));
    }
    records["campaign_small_faces"] = faces;
    records["campaign_face_palettes"] = palettes;
    records["campaign_clone_palettes"] = clones;
    records["campaign_face_files"] = files;
}

// The title glyphs: {letter, width, the decoded image at the table's offset of the font file}.
ArtBytes presentation_glyphs(ArtSources& sources)
{
    // Each 8-byte row holds the stream's offset in the font file at 0, then two halfwords at 4 and
    // 6.
    const ArtBytes table = sources.arm9(kPresentationGlyphs, kPresentationGlyphCount * 8);
    ArtBytes out;
    for (uint32_t glyph = 0; glyph < kPresentationGlyphCount; ++glyph) {
        const ArtBytes image = sources.lz77("pelmar/res_titlecall_font", art_u32(table, 8 * glyph));
        // The output has no sizes or offsets of its own, so each glyph must take the same 520
        // bytes: two 32-bit values and 512 of image. The 65 glyphs make 33,800 bytes.
        if (image.size() != kPresentationGlyphImage)
            throw SetupError("Title glyph " + std::to_string(glyph) + " decodes to " + std::to_string(image.size())
                + " bytes, expected 512");
        art_append_u32(out, art_u16(table, 8 * glyph + 4));
        art_append_u32(out, art_u16(table, 8 * glyph + 6));
        art_append(out, image);
    }
    return out;
}

// The campaign's effect tiles: four decoded streams of the campaign map file at fixed bytes of 32 KiB.
ArtBytes presentation_fx_tiles(ArtSources& sources)
{
    ArtBytes out(32768, 0);
    // Pairs of {offset in the file, byte of the output}. The streams are copied in this order, so
    // where two overlap the later one wins, and bytes that none reaches stay zero.
    const uint32_t kStreams[][2] = { { 3800, 0 }, { 2120, 8320 }, { 3532, 12160 }, { 0, 12608 } };
    for (const auto& stream : kStreams) {
        const ArtBytes tiles = sources.lz77(kPresentationGmap, stream[0]);
        // Compares with the room left after the target byte. The targets are all below 32768, so
        // the unsigned subtraction can't wrap.
        if (tiles.size() > out.size() - stream[1])
            throw SetupError("campaign_fx_obj tiles do not fit");
        std::copy(tiles.begin(), tiles.end(), out.begin() + stream[1]);
    }
    return out;
}

void presentation_append(std::vector<uint8_t>& out, native_rom::ByteView bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

DialogueScan scan_dialogue(const ArtBytes& commands)
{
    // Song 25 here is a starting value and has nothing to do with opcode 25 below. The song lives
    // in the result itself, so its last value is returned without a further step.
    DialogueScan scan { {}, 25 };
    // These three, like the song, carry over from row to row until a command changes them. Opcode
    // 57 with 5, 71 with 30 and then 25 with 100 give the row {5, 100, 30, 1, 1}.
    uint32_t picture = 0;
    uint32_t screen = 1;
    uint32_t army = 1;
    // Stops before a trailing piece shorter than 16 bytes, so the reads at 8 and 12 stay within
    // the buffer.
    for (size_t at = 0; at + 16 <= commands.size(); at += 16) {
        // A command has its opcode in byte 0, a halfword at 8 and a word at 12; which of the two
        // counts depends on the opcode.
        const uint32_t first = art_u16(commands, at + 8);
        const uint32_t argument = art_u32(commands, at + 12);
        switch (commands[at]) {
        case 23: picture = first, screen = argument; break;
        case 57: picture = first; break;
        case 71: scan.song = argument; break;
        case 50: army = first; break;
        // Copies the state as it is now, so later commands don't alter rows already emitted.
        case 25: scan.rows.push_back({ picture, argument, scan.song, screen, army }); break;
        default: break;
        }
    }
    return scan;
}

// Takes the records by value because it uses them up: each one placed is removed, and what remains
// at the end has no place in the layout.
ArtBytes assemble_presentation(ArtRecords records, const std::vector<std::pair<std::string, uint32_t>>& layout)
{
    ArtBytes out;
    for (const auto& [name, size] : layout) {
        auto found = records.find(name);
        if (found == records.end())
            throw SetupError("Presentation record without a source: " + name);
        // The payload carries no names or sizes, so one record of another length would shift those
        // behind it.
        if (found->second.size() != size)
            throw SetupError(
                name + " has " + std::to_string(found->second.size()) + " bytes, expected " + std::to_string(size));
        art_append(out, found->second);
        // A name listed twice in the layout therefore fails the second time, as a record without a
        // source.
        records.erase(found);
    }
    // Catches a record that is gathered here but was never added to the layout list, which would
    // otherwise be dropped in silence.
    if (!records.empty()) {
        std::string names;
        for (const auto& [name, bytes] : records)
            names += (names.empty() ? "" : ", ") + name;
        throw SetupError("Presentation records missing from layout: " + names);
    }
    return out;
}

// The order of gathering doesn't affect the order in the file, which comes from the layout list.
// It matters only if two steps use one name, because the later assignment replaces the earlier.
void write_presentation(const std::string& path, const std::string& files, const native_rom::RegionList& arm9,
    const native_rom::Overlay& overlay0, const native_rom::Overlay& overlay1, const WorkerData& data)
{
    ArtSources sources(files, arm9, overlay0.regions());
    ArtRecords records;
    // The mission metadata first: it needs only the handheld's memory and the campaign event list.
    PresentationMissions(sources, overlay0, overlay1, data).add_to(records);
    for (const PresentationTable& table : kPresentationArm9Tables)
        records[table.record] = sources.arm9(table.address, table.size);
    for (const PresentationStream& stream : kPresentationStreams)
        records[stream.record] = sources.lz77(stream.file, stream.offset);
    for (const PresentationRange& range : kPresentationRanges)
        records[range.record] = sources.bytes(range.file, range.first, range.last);
    for (const PresentationMap& map : kPresentationMaps)
        records[map.record] = art_map(map.record, sources.lz77(map.file, map.offset), map.size, map.add, map.from);
    for (const PresentationPalette& palette : kPresentationPalettes)
        records[palette.record] = art_palette(
            palette.record, sources.bytes(palette.file, palette.first, palette.last), palette.size, palette.at);
    // The cloud map: 2,048 bytes of cells plus 8192, written twice.
    const ArtBytes cloud = art_map("campaign_cloud_map", sources.lz77(kPresentationGmap, 14036), 2048, 8192);
    // The second copy brings the record to 4,096 bytes; the layout must list that doubled size.
    ArtBytes cloudTwice = cloud;
    art_append(cloudTwice, cloud);
    records["campaign_cloud_map"] = cloudTwice;
    // The dialogue frame: six 64-byte rows from the bottom one up.
    ArtBytes frame;
    // The test lowers `row` before the body runs, so the body sees 5 down to 0: the first read is
    // bytes 796 to 859, the last 476 to 539.
    for (uint32_t row = 6; row-- > 0;)
        art_append(frame, sources.bytes("sys/res_talkwin", 476 + 64 * row, 476 + 64 * row + 63));
    records["campaign_dialogue_frame"] = frame;
    presentation_portraits(sources, records);
    records["entry_glyphs"] = presentation_glyphs(sources);
    records["campaign_fx_obj"] = presentation_fx_tiles(sources);
    // Two ranges joined into 96 bytes; the first 64 are the same as those of
    // campaign_marker_palette.
    ArtBytes fxPalette = sources.bytes(kPresentationGmap, 6276, 6339);
    art_append(fxPalette, sources.bytes(kPresentationGmap, 2100, 2131));
    records["campaign_fx_palette"] = fxPalette;
    for (const PresentationTable& table : kPresentationSharedTables)
        records[table.record] = sources.memory(table.address, table.size);
    // Read from overlay 0's regions alone, unlike the shared tables above, whose lookup also
    // covers the ARM9 regions.
    for (const PresentationTable& table : kPresentationOverlayTables) {
        const native_rom::ByteView view = native_rom::read_region(overlay0.regions(), table.address, table.size);
        records[table.record] = ArtBytes(view.begin(), view.end());
    }
    // Runs after the tables, so a commander record with a name already present would replace it.
    for (auto& [name, bytes] : commander_graphics(sources, data))
        records[name] = std::move(bytes);

    std::vector<std::pair<std::string, uint32_t>> layout;
    for (const LayoutRecord& record : parse_presentation_layout(data.text(kPresentationListPath)))
        layout.emplace_back(record.name, record.size);
    // The magic is put in front here and is not a record, so the layout's sizes add up to the file
    // size less 4.
    ArtBytes file { 'K', 'E', 'P', '2' };
    art_append(file, assemble_presentation(std::move(records), layout));
    write_whole_file(path, file.data(), file.size());
}

void write_startup(const std::string& path, const native_rom::RegionList& arm9, const WorkerData& data)
{
    std::vector<uint8_t> file { 'K', 'E', 'S', '1' };
    // The scripts follow one another with no counts or separators, so a reader needs the same list
    // to find them: counts of 3 and 5 give 4 + 24 + 40 = 68 bytes.
    for (const BootScript& script : parse_boot_scripts(data.text(kStartupListPath)))
        presentation_append(file,
            native_rom::read_region(arm9, script.address, static_cast<uint64_t>(script.count) * kStartupCommandSize));
    write_whole_file(path, file.data(), file.size());
}

void write_survival(const std::string& path, const native_rom::RegionList& arm9, const native_rom::Overlay& overlay0)
{
    std::vector<uint8_t> file { 'K', 'E', 'V', '1' };
    presentation_append(file, native_rom::read_region(arm9, kSurvivalBudgets, kSurvivalTableSize));
    const native_rom::RegionList overlay = overlay0.regions();
    // The addresses are not in rising order and must not be sorted: their order is the order in
    // the file, and the hash test covers it.
    for (uint32_t list : kSurvivalLists)
        presentation_append(file, native_rom::read_region(overlay, list, kSurvivalTableSize));
    // The same magic, size and name that valid_survival uses, so a file written here is one that
    // the later test accepts.
    if (!fixed_payload_matches(file, kSurvivalMagic, kSurvivalPayloadSize, "survival.bin"))
        throw SetupError("Unexpected KEVO Survival table data");
    write_whole_file(path, file.data(), file.size());
}

// Checks the file on disk, where write_survival checks the bytes in memory before writing.
bool valid_survival(const std::string& path)
{
    return valid_fixed_payload(path, kSurvivalMagic, kSurvivalPayloadSize, "survival.bin");
}

} // namespace setup
