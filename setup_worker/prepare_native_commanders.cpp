/*
 * Collects commander data from the ROM image in two forms: art records returned in memory by name,
 * and a rules file written to disk. The art side reads pointer tables, follows the pointers to
 * names, byte blocks or compressed streams, and lays the results out in table order, so that entry
 * n of related records belongs together. Portrait rows and wallpaper offsets are worked out by
 * functions of their own, which commander_graphics calls. The rules side only joins blocks end to
 * end, in an order set by the CO data list.
 */
#include "setup_worker/prepare_native_commanders.h"

#include "setup_worker/layout_lists.h"
#include "setup_worker/prepared_files.h"
#include "setup_worker/setup_error.h"

#include <vector>

namespace setup {

namespace {

constexpr uint32_t kCommanderTable = 0x0215360C;
// Used by write_commander_rules only; commander_graphics writes 28 out in its own calls and loops.
constexpr uint32_t kCommanderCount = 28;
constexpr uint32_t kCommanderRecordSize = 544;

// A byte offset into the 544-byte record, not a word index.
constexpr uint32_t kCommanderNameWord = 88;
// Serves both as the number of packed bytes read for a name and as the size to which result_names
// fills each decoded image, so a change affects both.
constexpr uint32_t kCommanderNameRead = 512;
constexpr uint32_t kEffectNames = 0x02168854;
// Four bytes after kEffectNames: both are columns of one table with 12-byte entries, so entry 2
// has its name pointer at 0x0216886C and its palette pointer at 0x02168870.
constexpr uint32_t kEffectPalettes = 0x02168858;
constexpr uint32_t kEffectCount = 9;
constexpr uint32_t kWallpaperNames = 0x021595CC;
constexpr uint32_t kFileField = 48;
constexpr uint32_t kShortField = 4;
constexpr uint32_t kFaceBytes = 384;
constexpr const char* kFieldTooLong = "Retail resource filename exceeds its native field";

// A column of name fields over the portrait rows: the name at each row's `word`.
ArtBytes commanders_names(const ArtSources& sources, const std::vector<std::vector<uint32_t>>& rows,
    std::initializer_list<uint32_t> words, uint32_t capacity)
{
    // The output runs row by row, and within a row in the order of `words`: { 0, 2 } gives row 0
    // word 0, row 0 word 2, row 1 word 0 and so on. Each index must be below kPortraitRowWords, as
    // it is not checked here.
    ArtBytes out;
    for (const std::vector<uint32_t>& row : rows)
        for (uint32_t word : words)
            art_append(out, art_name_field(sources.arm9_regions(), row[word], capacity, "", kFieldTooLong));
    return out;
}

// `size` bytes at each row's `word` (0 gives zeros when `zero_allowed`).
ArtBytes commanders_blocks(const ArtSources& sources, const std::vector<std::vector<uint32_t>>& rows,
    std::initializer_list<uint32_t> words, uint32_t size)
{
    // A zero address always gives `size` zero bytes instead of a read, which keeps later blocks in
    // place. With words { 16, 17 } and 384 bytes, row r has its blocks at 768 * r and 768 * r +
    // 384.
    ArtBytes out;
    for (const std::vector<uint32_t>& row : rows)
        for (uint32_t word : words)
            art_append(out, row[word] == 0 ? ArtBytes(size, 0) : sources.arm9(row[word], size));
    return out;
}

uint32_t commanders_round4(uint64_t value)
{
    // The limit leaves room for the + 3 below, so the rounded value still fits 32 bits.
    if (value > 0xFFFFFFF0u)
        throw SetupError("A wallpaper file is too large");
    // Adding 3 and clearing the low two bits rounds up: 1001 becomes 1004, while 1004 stays as it
    // is.
    return static_cast<uint32_t>((value + 3) & ~uint64_t { 3 });
}

void commanders_append(std::vector<uint8_t>& out, native_rom::ByteView bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

std::vector<std::vector<uint32_t>> portrait_rows(const ArtSources& sources, uint32_t count)
{
    // Each row takes 21 * 4 = 84 bytes; word 10 of row 1 is therefore at byte 4 * (21 + 10) = 124.
    const ArtBytes table = sources.arm9(kPortraitTable, count * kPortraitRowWords * 4);
    std::vector<std::vector<uint32_t>> rows(count, std::vector<uint32_t>(kPortraitRowWords));
    for (uint32_t row = 0; row < count; ++row)
        for (uint32_t word = 0; word < kPortraitRowWords; ++word)
            rows[row][word] = art_u32(table, 4 * (row * kPortraitRowWords + word));
    return rows;
}

WallpaperOffsets wallpaper_offsets(const ArtBytes& file)
{
    // The file has no table of offsets, so the end of each stream is found by decoding it and
    // taking the number of input bytes used.
    const native_lz77::Unpacked tiles = native_lz77::unpack_with_length(file.data(), file.size());
    WallpaperOffsets offsets {};
    offsets.map = commanders_round4(tiles.consumed);
    // Without this test the subtraction in the next call could wrap to a huge length.
    if (offsets.map >= file.size())
        throw SetupError("A wallpaper file ends before its map");
    const native_lz77::Unpacked map
        = native_lz77::unpack_with_length(file.data() + offsets.map, file.size() - offsets.map);
    // Both offsets count from the start of the file. If the tiles use 1001 bytes and the map 302,
    // the map is at 1004 and the palette at 1308, from 1306 rounded up.
    offsets.palette = commanders_round4(offsets.map + map.consumed);
    return offsets;
}

ArtRecords commander_graphics(ArtSources& sources, const WorkerData& data)
{
    ArtRecords records;
    // These records go in first, so a list entry with the same name as a record set further down
    // would be replaced by it.
    for (const DataTable& field : parse_graphics_fields(data.text(kCoGraphicsListPath)))
        records[field.name] = sources.memory(field.address, field.size);

    struct WholeFile {
        const char* record;
        const char* file;
    };
    static const WholeFile kWholeFiles[] = { { "power_change_resource", "pelmar/res_syogunchange" },
        { "power_change_font", "pelmar/res_changefont" }, { "power_break_resource", "pelmar/res_syogunbreak" },
        { "power_break_font", "pelmar/res_breakfont" }, { "power_tag_font", "pelmar/res_tagbreakfont" },
        { "super_banner_resource", "pelmar/res_syogunbreak_lang_E" },
        { "super_change_resource", "pelmar/res_syogunchange" }, { "tag_frame_resource", "pelmar/res_tagbreak" },
        { "tag_change_resource", "pelmar/res_tagchange" }, { "tag_union_resource", "pelmar/res_tagbreak_union" },
        { "tag_mix_resource", "pelmar/res_tagbreak_mix" }, { "tag_black_resource", "pelmar/res_tagbreak_black" },
        { "tag_thunder_resource", "pelmar/res_tagbreak_thunder" }, { "tag_head_resource", "pelmar/res_tagbreak_head" },
        { "upper_digit_palette", "bmap/0a0" } };
    for (const WholeFile& whole : kWholeFiles)
        records[whole.record] = sources.file(whole.file);

    const std::vector<std::vector<uint32_t>> rows = portrait_rows(sources, 28);
    records["power_portrait_files"] = commanders_names(sources, rows, { 0 }, kFileField);
    records["tag_lower_files"] = commanders_names(sources, rows, { 1 }, kFileField);
    records["result_portrait_files"] = commanders_names(sources, rows, { 0 }, kFileField);
    records["result_happy_files"] = commanders_names(sources, rows, { 5 }, kFileField);
    records["result_sad_files"] = commanders_names(sources, rows, { 6 }, kFileField);
    records["co_info_body_files"] = commanders_names(sources, rows, { 0, 2 }, kFileField);
    records["port_co_battle_names"] = commanders_names(sources, rows, { 10 }, kShortField);
    records["port_co_medium_names"] = commanders_names(sources, rows, { 18 }, kShortField);
    // Six names for each row; the first, word 10, is the one that port_co_battle_names also holds.
    records["port_co_mood_names"] = commanders_names(sources, rows, { 10, 11, 12, 13, 14, 15 }, kShortField);
    records["co_info_faces"] = commanders_blocks(sources, rows, { 16, 17 }, kFaceBytes);
    ArtBytes palettes;
    ArtBytes moodPalettes;
    // Both palettes start at the address in word 20, so the 32-byte one equals the start of the
    // 256-byte one for the same row.
    for (const std::vector<uint32_t>& row : rows) {
        art_append(palettes, sources.arm9(row[20], 32));
        art_append(moodPalettes, sources.arm9(row[20], 256));
    }
    records["port_co_palettes"] = palettes;
    records["port_co_mood_palettes"] = moodPalettes;

    ArtBytes effectFiles;
    ArtBytes effectPalettes;
    for (uint32_t i = 0; i < kEffectCount; ++i) {
        art_append(effectFiles,
            art_name_field(
                sources.arm9_regions(), sources.arm9_u32(kEffectNames + 12 * i), kFileField, "/bmap/", kFieldTooLong));
        art_append(effectPalettes,
            art_name_field(sources.arm9_regions(), sources.arm9_u32(kEffectPalettes + 12 * i), kFileField, "/bmap/",
                kFieldTooLong));
    }
    records["power_effect_files"] = effectFiles;
    records["power_effect_palettes"] = effectPalettes;

    ArtBytes paths;
    ArtBytes sizes;
    ArtBytes maps;
    ArtBytes wallpaperPalettes;
    for (uint32_t i = 0; i < 28; ++i) {
        const ArtBytes path = art_name_field(
            sources.arm9_regions(), sources.arm9_u32(kWallpaperNames + 4 * i), kFileField, "/pelmar/", kFieldTooLong);
        art_append(paths, path);
        std::string name(path.begin(), path.end());
        // The field is padded with NULs, which must not become part of the file name, so the name
        // is cut at the first one.
        name = name.substr(0, name.find('\0'));
        // The stored path keeps its leading slash, but sources.file is given names without one, as
        // in the list of whole files: "/pelmar/abc" is looked up as "pelmar/abc".
        if (!name.empty() && name[0] == '/')
            name.erase(0, 1);
        const ArtBytes& file = sources.file(name);
        const WallpaperOffsets offsets = wallpaper_offsets(file);
        // Sizes, map offsets and palette offsets grow by one u32 for each path, so index i means
        // the same wallpaper in all four records.
        art_append_u32(sizes, static_cast<uint32_t>(file.size()));
        art_append_u32(maps, offsets.map);
        art_append_u32(wallpaperPalettes, offsets.palette);
    }
    records["transition_wallpaper_paths"] = paths;
    records["transition_wallpaper_sizes"] = sizes;
    records["transition_wallpaper_maps"] = maps;
    records["transition_wallpaper_palettes"] = wallpaperPalettes;

    // One resource file holds several streams and raw blocks, and the numbers are byte offsets
    // into it. They fit only this exact file content, and nothing here works them out again.
    records["result_lion_tiles"] = sources.lz77("pelmar/res_result_lion", 0);
    records["result_lion_map"] = art_zero_fill(sources.lz77("pelmar/res_result_lion", 8940), 2048);
    records["result_unicorn_map"] = art_zero_fill(sources.lz77("pelmar/res_result_lion", 9576), 2048);
    // The two offsets name the first and the last byte, both included, so this is 10211 - 10148 +
    // 1 = 64 bytes.
    records["result_lion_palette"] = sources.bytes("pelmar/res_result_lion", 10148, 10211);
    records["result_winlose_tiles"] = sources.lz77("pelmar/res_winlose", 0);
    records["result_win_map"] = art_zero_fill(sources.lz77("pelmar/res_winlose", 1760), 2048);
    records["result_lose_map"] = art_zero_fill(sources.lz77("pelmar/res_winlose", 2180), 2048);
    // Ends at byte 3343, directly before the stats stream that starts at 3344.
    records["result_winlose_palette"] = sources.bytes("pelmar/res_winlose", 3312, 3343);
    // Decoded once for two maps: the sub map takes all of it and the main map skips the first 64
    // bytes. A 1600-byte result gives 1600 bytes plus 448 zeros, and 1536 bytes plus 512 zeros.
    const ArtBytes stats = sources.lz77("pelmar/res_winlose", 3344);
    records["result_stats_sub_map"] = art_zero_fill(stats, 2048);
    // The size test keeps the start of the range from passing its end; a result of 64 bytes or
    // fewer gives a main map of zeros.
    records["result_stats_main_map"]
        = art_zero_fill(stats.size() > 64 ? ArtBytes(stats.begin() + 64, stats.end()) : ArtBytes {}, 2048);
    records["result_caption_tiles"] = sources.lz77("pelmar/res_result_obj", 4132);
    records["result_caption_palette"] = sources.bytes("pelmar/res_result_obj", 5324, 5355);
    const ArtBytes points = sources.lz77("pelmar/res_result_point_obj", 252);
    // The slice below reads up to byte 2304, so a shorter result has to stop here. The slice
    // itself is 2304 - 1024 = 1280 bytes.
    if (points.size() < 2304)
        throw SetupError("pelmar/res_result_point_obj decodes to " + std::to_string(points.size())
            + " bytes, fewer than its point digits need");
    records["result_point_digits"] = ArtBytes(points.begin() + 1024, points.begin() + 2304);
    records["result_point_palette"] = sources.bytes("pelmar/res_result_point_obj", 2472, 2503);

    records["co_info_arrows"] = sources.lz77("pelmar/res_tpicon2_lang_E", 0);
    records["co_info_skill_palette"] = sources.bytes("pelmar/res_skill", 0, 31);
    records["co_info_skill_tiles"] = sources.tail("pelmar/res_skill", 160);
    records["co_info_lower_tiles"] = sources.lz77("pelmar/res_syoguninfo", 32);
    records["co_info_lower_map"] = sources.lz77("pelmar/res_syoguninfo", 1592);
    records["co_info_lower_palette"] = sources.bytes("pelmar/res_syoguninfo", 2024, 2055);
    // The upper tiles come from the _lang_E file, while their map, palette and frames come from
    // the file without that suffix, so the two files have to match.
    records["co_info_upper_tiles"] = sources.lz77("pelmar/res_syoguninfo_lang_E", 1064);
    records["co_info_upper_map"] = sources.lz77("pelmar/res_syoguninfo", 2216);
    records["co_info_upper_palette"] = sources.bytes("pelmar/res_syoguninfo", 2056, 2215);
    records["co_info_upper_frames"] = sources.bytes("pelmar/res_syoguninfo", 2460, 2599);
    records["co_info_lang"] = sources.lz77("pelmar/res_syoguninfo_lang_E", 0);
    records["co_info_obj_palette"] = sources.bytes("pelmar/res_syoguninfo", 0, 31);
    records["force_rank_tiles"] = sources.lz77("pelmar/res_skilledit_lang_E", 0);
    records["force_rank_map"] = art_zero_fill(sources.lz77("pelmar/res_skilledit", 0), 2048);
    records["force_rank_palette"] = sources.bytes("pelmar/res_skilledit", 312, 343);
    // Starts at byte 32, right after the palette in bytes 0 to 31, whereas co_info_skill_tiles
    // starts 128 bytes further into the same file.
    records["force_rank_skill_icons"] = sources.tail("pelmar/res_skill", 32);
    records["force_rank_skill_palette"] = sources.bytes("pelmar/res_skill", 0, 31);

    // The rendered names: the LZ77 image at the address in each CO record, 512 bytes read.
    ArtBytes names;
    ArtBytes resultNames;
    ArtBytes nameSizes;
    for (uint32_t co = 0; co < 28; ++co) {
        // For CO 1 the pointer is read at 0x0215360C + 544 + 88 = 0x02153884.
        const uint32_t address = sources.arm9_u32(kCommanderTable + co * kCommanderRecordSize + kCommanderNameWord);
        // The packed length is not known beforehand, so a fixed span is read, which has to be long
        // enough for the whole stream.
        const ArtBytes packed = sources.arm9(address, kCommanderNameRead);
        const ArtBytes image = native_lz77::unpack(packed.data(), packed.size());
        // Here the images follow each other without padding, so a name is found by adding up the
        // sizes before it: after images of 128 and 192 bytes the third starts at 320.
        art_append(names, image);
        art_append(resultNames, art_zero_fill(image, kCommanderNameRead));
        // The decoded size before any filling. It locates names in co_info_names and tells image
        // from fill in result_names.
        art_append_u32(nameSizes, static_cast<uint32_t>(image.size()));
    }
    records["co_info_names"] = names;
    records["result_names"] = resultNames;
    records["result_name_sizes"] = nameSizes;
    return records;
}

void write_commander_rules(const std::string& path, const native_rom::RegionList& arm9,
    const native_rom::Overlay& overlay0, const WorkerData& data)
{
    std::vector<uint8_t> file { 'K', 'R', 'X', '1' };
    // 28 * 544 = 15232 bytes, so the listed blocks begin at file offset 15236, after the magic.
    commanders_append(file, native_rom::read_region(arm9, kCommanderTable, kCommanderCount * kCommanderRecordSize));
    const native_rom::RegionList overlay = overlay0.regions();
    // No address or length is stored with a block, so adding, removing or reordering entries of
    // the list moves the blocks that follow, and a reader must use the same list.
    for (const CoDataBlock& block : parse_co_blocks(data.text(kCoDataListPath)))
        commanders_append(file, native_rom::read_region(block.overlay0 ? overlay : arm9, block.address, block.size));
    write_whole_file(path, file.data(), file.size());
}

} // namespace setup
