// The graphics, battle-art and sound sources of the kit's ROM image (kit::WorkerRom): where the worker's
// presentation, commander-graphics, battle-art and sound writers read them, in the layouts they read.
//   - Tables of the handheld's memory hold the kit's own prepared contents (presentation records, corner art,
//     cutscene scripts, field art of the base kit), so that the files the worker writes from them are ones the game
//     loads.
//   - Picture files hold small invented streams at their documented offsets; the records made from them differ
//     from the kit's presentation records, which are patterns that no handheld file could yield.
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/byte_patch.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/corner_panel_art.h"
#include "tools/fixture_kit/cutscene_scene_writer.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/sound_archive_writer.h"
#include "tools/fixture_kit/sound_hw_writer.h"
#include "tools/fixture_kit/worker_rom.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace kit {

namespace {

// A presentation record of the kit and the handheld address the worker reads it from.
struct ArtTable {
    const char* record;
    uint32_t address;
};
// In placing order: where two records share bytes, the later one's bytes stay (the unit and terrain records and
// the upper-screen sprite lists, which the game checks, are placed after what overlaps them).
constexpr ArtTable kArtTables[] = { { "terrain_picture_bytes", 0x022CAF24 }, { "unit_terrain_bytes", 0x022F4538 },
    { "terrain_owned_hq", 0x023501E8 }, { "terrain_owned_city", 0x02350278 }, { "campaign_rank_palette", 0x02139288 },
    { "campaign_tag_cells", 0x027C0128 }, { "campaign_digit_cells", 0x027C0038 },
    { "campaign_cursor_tiles", 0x02149CC0 }, { "entry_letter_cells", 0x027C0018 }, { "entry_zoom_cells", 0x027C0030 },
    { "entry_square_cells", 0x027C0048 }, { "entry_label_cells", 0x027C0148 }, { "entry_digit_cells", 0x027C0040 },
    { "data_02143f40", 0x02143F40 }, { "gMapCellGroundTiles", 0x02143F40 }, { "gMapCellOverhangTiles", 0x02145F40 },
    { "gMountainCellVariants", 0x02169E58 }, { "data_02169eb8", 0x02169EB8 }, { "data_02169e78", 0x02169E78 },
    { "gCycleHookSteps", 0x02169D9C }, { "data_02143f38", 0x02143F38 }, { "data_02143f3c", 0x02143F3C },
    { "data_02147f40", 0x02147F40 }, { "data_021480c0", 0x021480C0 }, { "gUnit3dTextureBlocks", 0x01FFB9BC },
    { "data_021406f8", 0x021406F8 }, { "data_021439f8", 0x021439F8 }, { "gArmyPalettes", 0x021405B8 },
    { "gUnitIconTileBase", 0x0214D39C }, { "gUnitIconHpDigit", 0x0214D3C8 }, { "data_ov000_022f5d88", 0x022F5D88 },
    // The commander graphics fields.
    { "power_tiles", 0x022CEA50 }, { "power_palettes", 0x0213FD2C }, { "power_frame", 0x021686D4 },
    { "power_frame_right", 0x021686F0 }, { "power_face_right_oam", 0x02168670 }, { "power_money_oam", 0x02168658 },
    { "power_face_oam", 0x02168668 }, { "power_star_oam", 0x02168660 }, { "power_super_oam", 0x02168678 },
    { "power_active_oam", 0x02168680 }, { "power_super_active_oam", 0x021686C0 }, { "power_bounce", 0x0216872C },
    { "power_ready_colours", 0x0213FDCC }, { "power_idle_colours", 0x0213FDEC }, { "co_info_body_oam", 0x02151DAC },
    { "result_portrait_cells", 0x02151DAC }, { "power_portrait_oam", 0x02151DAC }, { "power_font_offsets", 0x021596C8 },
    { "power_tag_font_offsets", 0x02159748 }, { "power_tag_oam", 0x021686A0 }, { "power_alphabet", 0x02159684 },
    { "tag_lower_oam", 0x02151D38 }, { "campaign_callout_cells", 0x027C00D8 }, { "tag_cap_oam", 0x027C00D8 },
    { "tag_bar_oam", 0x027C0028 }, { "campaign_flag_cells", 0x027C0040 }, { "tag_digit_oam", 0x027C0040 },
    { "result_stats_digits", 0x02138D08 }, { "upper_digits", 0x02138D08 }, { "result_name_palette", 0x02134D48 },
    { "co_info_name_palette", 0x02134D48 }, { "campaign_dialogue_cells", 0x02151DF8 },
    { "result_face_cells", 0x02151DF8 }, { "result_name_cells", 0x02151D10 }, { "co_info_name_oam", 0x02151D10 },
    { "campaign_small_cells", 0x02151CCC }, { "co_info_face_oam", 0x02151CCC }, { "army_row_tiles", 0x022DABFC },
    { "army_row_palettes", 0x022DB3FC }, { "upper_hud_frames", 0x0213F12C }, { "upper_face_oam", 0x0234EBF0 },
    { "upper_single_oam", 0x0234EC00 }, { "upper_pair_oam", 0x0234EC08 }, { "upper_money_oam", 0x0234EC10 },
    { "upper_star_oam", 0x0234EBE8 }, { "upper_super_oam", 0x0234EBF8 }, { "upper_power_oam", 0x0234EC18 },
    { "upper_tag_oam", 0x0234EC28 }, { "upper_super_power_oam", 0x0234EC38 }, { "co_info_unit_rows", 0x0215D2E8 },
    { "port_co_faces", 0x0212E9B8 } };

// Files copied whole from a presentation record.
struct ArtWholeFile {
    const char* path;
    const char* record;
};
constexpr ArtWholeFile kArtWholeFiles[] = { { "pelmar/res_syogunchange", "power_change_resource" },
    { "pelmar/res_changefont", "power_change_font" }, { "pelmar/res_syogunbreak", "power_break_resource" },
    { "pelmar/res_breakfont", "power_break_font" }, { "pelmar/res_tagbreakfont", "power_tag_font" },
    { "pelmar/res_syogunbreak_lang_E", "super_banner_resource" }, { "pelmar/res_tagbreak", "tag_frame_resource" },
    { "pelmar/res_tagchange", "tag_change_resource" }, { "pelmar/res_tagbreak_union", "tag_union_resource" },
    { "pelmar/res_tagbreak_mix", "tag_mix_resource" }, { "pelmar/res_tagbreak_black", "tag_black_resource" },
    { "pelmar/res_tagbreak_thunder", "tag_thunder_resource" }, { "pelmar/res_tagbreak_head", "tag_head_resource" },
    { "bmap/0a0", "upper_digit_palette" } };

// The battle art's data symbols: module, name, address and size. The corner's parts come first, in the order of
// corner.bin (their bytes are the kit's corner art); the factory's follow.
struct ArtSymbol {
    const char* module;
    const char* name;
    uint32_t address;
    uint32_t size;
};
constexpr ArtSymbol kArtCornerSymbols[]
    = { { "ov000", "data_ov000_022cea50", 0x022CEA50, 2400 }, { "ov000", "data_ov000_022cfdec", 0x022CFDEC, 6656 },
          { "ov000", "data_ov000_022d17ec", 0x022D17EC, 6444 }, { "main", "data_02139fd0", 0x02139FD0, 2048 },
          { "main", "data_02139248", 0x02139248, 32 }, { "main", "data_02138c68", 0x02138C68, 32 },
          { "main", "data_0214a79c", 0x0214A79C, 8192 }, { "main", "data_0214d19c", 0x0214D19C, 512 },
          { "main", "data_0214c79c", 0x0214C79C, 2560 }, { "main", "data_02166758", 0x02166758, 64 },
          { "main", "data_02166598", 0x02166598, 56 }, { "ov000", "data_ov000_022cb630", 0x022CB630, 208 },
          { "main", "gInfoPanelHiddenCargoMark", 0x02060900, 384 }, { "main", "data_0216635c", 0x0216635C, 12 },
          { "main", "data_02166308", 0x02166308, 6 }, { "main", "gInfoPanelRestPos", 0x02060A80, 8 },
          { "main", "gInfoPanelWindowLeft", 0x02060A88, 12 }, { "main", "data_021663f4", 0x021663F4, 28 },
          { "main", "data_02166310", 0x02166310, 8 }, { "main", "data_02166318", 0x02166318, 8 },
          { "main", "data_02166320", 0x02166320, 8 }, { "main", "data_02166338", 0x02166338, 8 },
          { "main", "data_02166368", 0x02166368, 16 }, { "main", "data_02166348", 0x02166348, 8 },
          { "main", "data_02166330", 0x02166330, 8 }, { "main", "gInfoPanelUnitPictureShape", 0x02060A98, 8 },
          { "itcm", "data_027c0010", 0x027C0010, 8 }, { "itcm", "data_027c0038", 0x027C0038, 8 },
          { "itcm", "data_027c0028", 0x027C0028, 8 }, { "itcm", "data_027c0048", 0x027C0048, 8 } };
constexpr uint32_t kArtLanguagePicture = 0x022CB4AC;
constexpr uint32_t kArtShowEntries = 0x02060000;
constexpr uint32_t kArtIconSizes = 0x02060600;
constexpr uint32_t kArtIcons = 336;
constexpr ArtSymbol kArtFactorySymbols[]
    = { { "main", "gUnitShowEntries", kArtShowEntries, 27 * 56 }, { "main", "gIconSize", kArtIconSizes, 2 * kArtIcons },
          { "ov000", "data_ov000_022da898", 0x022DA898, 868 }, { "ov000", "data_ov000_022f5cc8", 0x022F5CC8, 28 } };

// Where the invented names, faces and palettes lie.
constexpr uint32_t kArtNamePool = 0x02040000;
constexpr uint32_t kArtFacePool = 0x02050000;
constexpr uint32_t kArtMoodPalettes = 0x02131FB8; // the first 27 rows' palettes are clone palettes
constexpr uint32_t kArtPortraitTable = 0x02152B38;
constexpr uint32_t kArtPortraitRows = 33;
constexpr uint32_t kArtPortraitWords = 21;
constexpr uint32_t kArtGlyphTable = 0x0215BCE0;
constexpr uint32_t kArtGlyphs = 65;
constexpr uint32_t kArtEffectNames = 0x02168854;
constexpr uint32_t kArtWallpapers = 0x021595CC;
constexpr uint32_t kArtDamageName = 0x02166E08;
constexpr uint32_t kArtVolumeTable = 0x02151634;
constexpr uint32_t kArtCutsceneScripts = 0x023600E4;
constexpr uint32_t kArtCutsceneUnits = 0x0236B170;
constexpr uint32_t kArtCutsceneSounds = 0x0236BC00;
constexpr uint32_t kArtCutsceneCues = 0x02369784;
// The land names the land writer reads before the map catalogue's CO pick table (those inside it are the
// catalogue's, kit::MapCatalog).
struct ArtLandName {
    uint32_t address;
    const char* name;
};
constexpr ArtLandName kArtLandNames[] = { { 0x02167CB4, "p2" }, { 0x02167CB8, "b2" }, { 0x02167CBC, "b3" },
    { 0x02167CC0, "b0" }, { 0x02167CC8, "f2" }, { 0x02167CCC, "b1" } };

// Decoded contents that pack small: period 8, so every stream is a few literals and then long back-references.
Bytes art_fill(size_t size, uint32_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed * 29 + (i % 8) * 37);
    return bytes;
}

// A decoded map of `cells` u16 cells below 0x100.
Bytes art_map_cells(size_t cells, uint32_t seed)
{
    Bytes bytes(2 * cells, 0);
    for (size_t i = 0; i < cells; ++i)
        bytes[2 * i] = static_cast<uint8_t>(seed + i % 4);
    return bytes;
}

// A file of parts at fixed offsets: raw bytes first, then LZ77 streams over them; streams never overlap.
class ArtFile {
public:
    ArtFile(std::string path, size_t size, uint32_t seed)
        : path_(std::move(path))
        , bytes_(pattern_bytes(size, seed))
    {
    }
    ArtFile& raw(size_t at, const Bytes& data)
    {
        raws_.emplace_back(at, data);
        return *this;
    }
    ArtFile& stream(size_t at, const Bytes& decoded)
    {
        streams_.emplace_back(at, lz77_compress(decoded));
        return *this;
    }
    Bytes take()
    {
        auto put = [&](size_t at, const Bytes& data) {
            if (at + data.size() > bytes_.size())
                bytes_.resize(at + data.size(), 0);
            std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
        };
        for (const auto& [at, data] : raws_)
            put(at, data);
        std::sort(streams_.begin(), streams_.end());
        for (size_t i = 0; i < streams_.size(); ++i) {
            if (i + 1 < streams_.size() && streams_[i].first + streams_[i].second.size() > streams_[i + 1].first)
                throw std::logic_error("WorkerRom: the stream at " + std::to_string(streams_[i].first) + " of " + path_
                    + " runs into the next one");
            put(streams_[i].first, streams_[i].second);
        }
        return std::move(bytes_);
    }

private:
    std::string path_;
    Bytes bytes_;
    std::vector<std::pair<size_t, Bytes>> raws_;
    std::vector<std::pair<size_t, Bytes>> streams_;
};

// The kit's presentation with the battle cutscene's portrait names and palettes, as the prepared folder has them.
PresentationWriter art_presentation()
{
    PresentationWriter presentation;
    presentation.record("port_co_mood_names") = cutscene_mood_names();
    presentation.record("port_co_mood_palettes") = cutscene_mood_palettes();
    return presentation;
}

// Everything that does not depend on the image's damage: built once per process.
struct ArtSources {
    PresentationWriter presentation = art_presentation();
    Bytes field = FieldBuilder().payload();
    Bytes corner = corner_panel_art().payload();
    Bytes cutscene = CutsceneBuilder().payload();
    Bytes archive = SoundArchiveWriter::sample().bytes();
    Bytes arm7 = arm7_program();
};

const ArtSources& art_sources()
{
    static const ArtSources kSources;
    return kSources;
}

// A string pool: each text once, NUL-ended, from a base address.
class ArtNames {
public:
    explicit ArtNames(uint32_t base)
        : base_(base)
    {
    }
    uint32_t add(const std::string& text)
    {
        if (text.empty())
            return 0;
        auto found = addresses_.find(text);
        if (found != addresses_.end())
            return found->second;
        const uint32_t address = base_ + static_cast<uint32_t>(bytes_.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        addresses_.emplace(text, address);
        return address;
    }
    uint32_t base() const { return base_; }
    const Bytes& bytes() const { return bytes_; }

private:
    uint32_t base_;
    Bytes bytes_;
    std::map<std::string, uint32_t> addresses_;
};

// `prefix`, the number with at least `digits` digits, and `suffix`.
std::string art_name(const std::string& prefix, uint32_t number, const std::string& suffix = "", size_t digits = 1)
{
    std::string text = std::to_string(number);
    if (text.size() < digits)
        text.insert(0, digits - text.size(), '0');
    return prefix + text + suffix;
}

// The text before the first NUL of `size` bytes at `at`.
std::string art_text(const Bytes& bytes, size_t at, size_t size)
{
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    return std::string(begin, std::find(begin, begin + static_cast<std::ptrdiff_t>(size), uint8_t { 0 }));
}

std::string art_symbol_line(const ArtSymbol& symbol)
{
    char line[96];
    std::snprintf(line, sizeof line, "%s %s 0x%08x 0x%x u8\n", symbol.module, symbol.name, symbol.address, symbol.size);
    return line;
}

// The language picture of the corner art, packed: the symbol's bytes.
Bytes art_language_stream(const Bytes& corner)
{
    const uint32_t length = static_cast<uint32_t>(corner[CornerBuilder::kLanguageSizeOffset])
        | corner[CornerBuilder::kLanguageSizeOffset + 1] << 8;
    const auto begin = corner.begin() + CornerBuilder::kLanguageSizeOffset + 4;
    return lz77_compress(Bytes(begin, begin + length));
}

} // namespace

std::string WorkerRom::art_symbol_lines()
{
    std::string text;
    for (const ArtSymbol& symbol : kArtCornerSymbols)
        text += art_symbol_line(symbol);
    const ArtSymbol language { "ov000", "data_ov000_022cb4ac", kArtLanguagePicture,
        static_cast<uint32_t>(art_language_stream(art_sources().corner).size()) };
    text += art_symbol_line(language);
    for (const ArtSymbol& symbol : kArtFactorySymbols)
        text += art_symbol_line(symbol);
    return text;
}

std::string WorkerRom::field_list_text()
{
    char line[96];
    std::snprintf(line, sizeof line, "FIELD_ART(u8, art_kit_field_u8, [%u], main, 0x%08x, %u)\n",
        FieldBuilder::kPayloadSize, kFieldArt, FieldBuilder::kPayloadSize);
    return std::string("// The kit's field art, one array (kest_fixture)\n") + line;
}

WorkerRom& WorkerRom::field_art(const Bytes& payload)
{
    if (payload.size() != FieldBuilder::kPayloadSize)
        throw std::logic_error("WorkerRom: the field art is not one field_v3.bin payload");
    modified_ = true;
    put_memory(kFieldArt, payload);
    return *this;
}

// NOLINTNEXTLINE(readability-function-size): one placement after another, each a few lines under its own comment.
void WorkerRom::place_art()
{
    const ArtSources& art = art_sources();
    const PresentationWriter& presentation = art.presentation;

    // The presentation's memory tables, then the corner art's symbols over them.
    for (const ArtTable& table : kArtTables)
        put_memory(table.address, presentation.record(table.record));
    size_t cornerAt = 0;
    for (const ArtSymbol& symbol : kArtCornerSymbols) {
        put_memory(symbol.address,
            Bytes(art.corner.begin() + static_cast<std::ptrdiff_t>(cornerAt),
                art.corner.begin() + static_cast<std::ptrdiff_t>(cornerAt + symbol.size)));
        cornerAt += symbol.size;
    }
    const Bytes language = art_language_stream(art.corner);
    if (kArtLanguagePicture + language.size() > 0x022CB630)
        throw std::logic_error("WorkerRom: the corner's language picture runs into the next symbol");
    put_memory(kArtLanguagePicture, language);
    // The damage picture: the file bmap/dmg named at 0x02166E08, the kit's picture packed.
    const size_t damageAt = CornerBuilder::kDamageSizeOffset;
    const uint32_t damageLength
        = static_cast<uint32_t>(art.corner[damageAt] | art.corner[damageAt + 1] << 8 | art.corner[damageAt + 2] << 16);
    put_memory(kArtDamageName, { 'd', 'm', 'g', 0 });
    file("bmap/dmg",
        lz77_compress(Bytes(art.corner.begin() + static_cast<std::ptrdiff_t>(damageAt + 4),
            art.corner.begin() + static_cast<std::ptrdiff_t>(damageAt + 4 + damageLength))));

    // The field art and the land names before the catalogue's CO pick table.
    field_art(art.field);
    for (const ArtLandName& land : kArtLandNames)
        put_memory(land.address, { static_cast<uint8_t>(land.name[0]), static_cast<uint8_t>(land.name[1]), 0, 0 });

    // The whole files of the commander graphics.
    for (const ArtWholeFile& whole : kArtWholeFiles)
        file(whole.path, presentation.record(whole.record));

    // The portrait rows: names, faces and palettes. The 28 CO rows take their mood names and palettes from the
    // kit's presentation; the body picture (word 2) is left out, as the kit's CO screens have none.
    ArtNames names(kArtNamePool);
    const Bytes& moodNames = presentation.record("port_co_mood_names");
    const Bytes& moodPalettes = presentation.record("port_co_mood_palettes");
    const Bytes& faces = presentation.record("co_info_faces");
    put_memory(kArtMoodPalettes, moodPalettes);
    put_memory(kArtFacePool, faces);
    ByteWriter rows;
    for (uint32_t row = 0; row < kArtPortraitRows; ++row) {
        const uint32_t co = row < 28 ? row : 0;
        uint32_t words[kArtPortraitWords] = {};
        if (row < 28) {
            words[0] = names.add(art_name("co", row, "_face", 2));
            words[1] = names.add(art_name("co", row, "_lower", 2));
            for (uint32_t mood = 0; mood < 6; ++mood)
                words[10 + mood] = names.add(art_text(moodNames, 24 * row + 4 * mood, 4));
            words[17] = kArtFacePool + 768 * row + 384;
            words[18] = names.add(art_name("m", row, "", 2));
        }
        words[4] = names.add(art_name("cf", row, "_a", 2));
        words[5] = names.add(art_name("cf", row, "_h", 2));
        words[6] = names.add(art_name("cf", row, "_s", 2));
        words[16] = row == 30 ? 0 : kArtFacePool + 768 * co;
        words[20] = kArtMoodPalettes + 256 * co;
        for (uint32_t word : words)
            rows.u32(word);
    }
    put_memory(kArtPortraitTable, rows.take());

    // The effect names: nine pairs {name, palette name, 4 bytes}, from the kit's power effect records where they
    // name a file of /bmap/.
    ByteWriter effects;
    for (uint32_t i = 0; i < 9; ++i) {
        std::string picture = art_text(presentation.record("power_effect_files"), 48 * i, 48);
        std::string palette = art_text(presentation.record("power_effect_palettes"), 48 * i, 48);
        for (std::string* text : { &picture, &palette })
            *text = text->compare(0, 6, "/bmap/") == 0 ? text->substr(6) : "";
        effects.u32(names.add(picture.empty() ? art_name("fx", i) : picture))
            .u32(names.add(palette.empty() ? art_name("fp", i) : palette))
            .u32(0);
    }
    put_memory(kArtEffectNames, effects.take());

    // The wallpapers: two files with a tile stream, a map stream and a palette, named alternately by the table.
    ByteWriter wallpapers;
    for (uint32_t i = 0; i < 28; ++i)
        wallpapers.u32(names.add(art_name("res_wall", i % 2)));
    put_memory(kArtWallpapers, wallpapers.take());
    for (uint32_t i = 0; i < 2; ++i) {
        Bytes wall = lz77_compress(art_fill(2048 + 1024 * i, 40 + i));
        wall.resize((wall.size() + 3) & ~size_t { 3 }, 0);
        const Bytes map = lz77_compress(art_map_cells(1024, 5));
        wall.insert(wall.end(), map.begin(), map.end());
        wall.resize((wall.size() + 3) & ~size_t { 3 }, 0);
        const Bytes palette = art_fill(512, 42 + i);
        wall.insert(wall.end(), palette.begin(), palette.end());
        file(art_name("pelmar/res_wall", i), wall);
    }

    // The title glyphs: 65 entries {offset, letter, width}, each offset a 512-byte image of the font file.
    ByteWriter glyphs;
    ByteWriter font;
    for (uint32_t glyph = 0; glyph < kArtGlyphs; ++glyph) {
        glyphs.u32(static_cast<uint32_t>(font.size())).u16('A' + glyph % 26 + (glyph / 26) * 32).u16(8 + glyph % 9);
        font.bytes(lz77_compress(art_fill(512, glyph))).align(4);
    }
    put_memory(kArtGlyphTable, glyphs.take());
    file("pelmar/res_titlecall_font", font.take());
    put_memory(names.base(), names.bytes());

    // The picture files of the campaign map, the title and the result and CO screens.
    file("pelmar/res_gmap",
        ArtFile("pelmar/res_gmap", 15112, 310)
            .raw(1748, art_fill(352, 1))
            .raw(2100, art_fill(32, 2))
            .raw(3336, art_fill(196, 3))
            .raw(3660, art_fill(140, 4))
            .raw(6276, art_fill(64, 5))
            .raw(6768, art_fill(64, 6))
            .raw(15080, art_fill(32, 7))
            .stream(0, art_fill(1024, 8))
            .stream(2120, art_fill(512, 9))
            .stream(3532, art_fill(256, 10))
            .stream(3800, art_fill(8320, 11))
            .stream(6340, art_map_cells(1024, 12))
            .stream(6832, art_fill(16384, 13))
            .stream(14036, art_map_cells(1024, 14))
            .take());
    file("pelmar/res_gmap_lang_E", lz77_compress(art_fill(4096, 15)));
    file("pelmar/res_icon_blink", art_fill(64, 16));
    file("sys/res_talkwin", art_fill(476 + 64 * 6, 17));
    file("pelmar/res_titlecall",
        ArtFile("pelmar/res_titlecall", 13816, 311)
            .raw(2008, art_fill(32, 18))
            .raw(6136, art_fill(32, 19))
            .raw(13688, art_fill(96, 20))
            .raw(13784, art_fill(32, 21))
            .stream(0, art_fill(4608, 22))
            .stream(928, art_fill(8192, 23))
            .stream(2040, art_fill(16384, 24))
            .stream(5324, art_fill(4096, 25))
            .stream(6168, art_fill(16384, 26))
            .stream(12692, art_map_cells(2048, 27))
            .take());
    const uint32_t wallTiles2[] = { 11472, 15876 };
    const uint32_t wallMaps[][3] = { { 18324, 19800, 20652 }, { 23424, 25100, 26100 } };
    for (uint32_t wall = 0; wall < 2; ++wall) {
        const std::string path = art_name("pelmar/res_titlecall_wall", wall + 1);
        file(path,
            ArtFile(path, wallMaps[wall][2] + 256, 312 + wall)
                .raw(wallMaps[wall][2], art_fill(256, 30 + wall))
                .stream(0, art_fill(24576, 32 + wall))
                .stream(wallTiles2[wall], art_fill(16384, 34 + wall))
                .stream(wallMaps[wall][0], art_map_cells(2048, 36 + wall))
                .stream(wallMaps[wall][1], art_map_cells(1024, 38 + wall))
                .take());
    }
    file("pelmar/res_result_lion",
        ArtFile("pelmar/res_result_lion", 10212, 314)
            .raw(10148, art_fill(64, 50))
            .stream(0, art_fill(16384, 51))
            .stream(8940, art_map_cells(1024, 52))
            .stream(9576, art_map_cells(512, 53))
            .take());
    file("pelmar/res_winlose",
        ArtFile("pelmar/res_winlose", 3344, 315)
            .raw(3312, art_fill(32, 54))
            .stream(0, art_fill(8192, 55))
            .stream(1760, art_map_cells(1024, 56))
            .stream(2180, art_map_cells(1024, 57))
            .stream(3344, art_map_cells(1024, 58))
            .take());
    file("pelmar/res_result_obj",
        ArtFile("pelmar/res_result_obj", 5356, 316)
            .raw(5324, art_fill(32, 59))
            .stream(4132, art_fill(5504, 60))
            .take());
    file("pelmar/res_result_point_obj",
        ArtFile("pelmar/res_result_point_obj", 2504, 317)
            .raw(2472, art_fill(32, 61))
            .stream(252, art_fill(2304, 62))
            .take());
    file("pelmar/res_tpicon2_lang_E", lz77_compress(art_fill(2048, 63)));
    file("pelmar/res_skill", art_fill(160 + 12288, 64));
    file("pelmar/res_syoguninfo",
        ArtFile("pelmar/res_syoguninfo", 2600, 318)
            .raw(0, art_fill(32, 65))
            .raw(2024, art_fill(192, 66))
            .raw(2460, art_fill(140, 67))
            .stream(32, art_fill(4096, 68))
            .stream(1592, art_fill(1536, 69))
            .stream(2216, art_fill(1024, 70))
            .take());
    file("pelmar/res_syoguninfo_lang_E",
        ArtFile("pelmar/res_syoguninfo_lang_E", 1064, 319)
            .stream(0, art_fill(4096, 71))
            .stream(1064, art_fill(2048, 72))
            .take());
    file("pelmar/res_skilledit_lang_E", lz77_compress(art_fill(1600, 73)));
    file("pelmar/res_skilledit",
        ArtFile("pelmar/res_skilledit", 344, 320).raw(312, art_fill(32, 74)).stream(0, art_map_cells(1024, 75)).take());

    // The day banner's file: two tile sets, two maps of 1,024 cells, the palettes and the object tiles.
    file("pelmar/res_daycall",
        ArtFile("pelmar/res_daycall", 7852, 321)
            .raw(7692, art_fill(160, 76))
            .stream(0, art_fill(2048, 77))
            .stream(3888, art_map_cells(1024, 78))
            .stream(4924, art_fill(2048, 79))
            .stream(6824, art_map_cells(1024, 80))
            .stream(7852, art_fill(1024, 81))
            .take());

    // The factory: no army pictures and no move names (the tables hold zeros), the step values and sounds of the
    // unit show entries, and two icons: icon 0 (bank 0, 2 x 1 tiles) and the last icon (bank 5, 1 x 1).
    ByteWriter shows;
    for (uint32_t type = 0; type < 27; ++type)
        shows.fill(48).i16(static_cast<int32_t>(type % 3) - 1).u16(100 + type).u16(200 + type).fill(2);
    put_memory(kArtShowEntries, shows.take());
    Bytes sizes(2 * kArtIcons, 0);
    sizes[0] = 2;
    sizes[1] = 1;
    sizes[2 * (kArtIcons - 1)] = 1;
    sizes[2 * (kArtIcons - 1) + 1] = 1;
    put_memory(kArtIconSizes, sizes);
    for (uint32_t bank = 0; bank < 6; ++bank)
        file(art_name("icon/res_icon", bank, "_cg_E"),
            bank == 0       ? art_fill(64, 82)
                : bank == 5 ? art_fill(32, 83)
                            : Bytes {});
    std::fill(overlay0_.begin() + (0x022F5D1C - kOverlay0Load), overlay0_.begin() + (0x022F5D1C - kOverlay0Load) + 108,
        uint8_t { 0 });
    std::fill(overlay0_.begin() + (0x0234F384 - kOverlay0Load),
        overlay0_.begin() + (0x0234F384 - kOverlay0Load) + 27 * 15 * 4, uint8_t { 0 });

    // The battle cutscene (overlay 2): the kit's scripts, the units' sound records that the unit records point at,
    // and the kit's footstep cues.
    const Bytes& cutscene = art.cutscene;
    std::copy(cutscene.begin(), cutscene.begin() + CutsceneBuilder::kSoundsOffset,
        overlay2_.begin() + (kArtCutsceneScripts - kOverlay2Load));
    for (uint32_t type = 0; type < 27; ++type) {
        put_u32le(overlay2_, kArtCutsceneUnits + 80 * type + 76 - kOverlay2Load, kArtCutsceneSounds + 24 * type);
        std::copy(cutscene.begin() + CutsceneBuilder::kSoundsOffset + 24 * type,
            cutscene.begin() + CutsceneBuilder::kSoundsOffset + 24 * (type + 1),
            overlay2_.begin() + (kArtCutsceneSounds + 24 * type - kOverlay2Load));
    }
    std::copy(cutscene.begin() + CutsceneBuilder::kCuesOffset, cutscene.begin() + CutsceneBuilder::kCuesOffset + 12,
        overlay2_.begin() + (kArtCutsceneCues - kOverlay2Load));

    // The sound driver's inputs.
    file("data/sound_data.sdat", art.archive);
    arm7_ = art.arm7;
    put_memory(kArtVolumeTable, volume_table());
}

} // namespace kit
