/*
 * Gathers battle graphics, tables and names from the ARM9 regions, the overlays and the game's
 * files, and writes them as containers. The writers share one path: append the parts to a payload
 * in a fixed order, then hand it to write_blob with a four-letter magic as the last step, so a
 * SetupError thrown while gathering leaves nothing written by that call. The payloads carry no
 * table of offsets, so the order and size of the parts are the format. That is why variable parts
 * are zero-filled to a fixed slot or have their length written, and why sizes are checked before
 * appending. DataSymbols supplies addresses and sizes by symbol name where the factory and corner
 * writers need them.
 */
#include "setup_worker/prepare_native_battle_art.h"

#include "game/shell/runtime/lz77.h"
#include "setup_worker/layout_lists.h"
#include "setup_worker/prepare_native_combat.h"
#include "setup_worker/prepared_files.h"
#include "setup_worker/setup_error.h"

#include <algorithm>
#include <vector>

namespace setup {

namespace {

constexpr uint32_t kCargoDirections = 0x022DB6A4;
constexpr uint32_t kCargoSize = 16;
constexpr size_t kCpuTableCount = 10;

constexpr const char* kBattleDayFile = "pelmar/res_daycall";
constexpr uint32_t kBattleDayCells = 1024;
constexpr uint32_t kBattleCellRecord = 0x027C0048;
// The order here is the order in land.bin, not address order, so sorting the list would change
// which palette a reader finds at each index.
constexpr uint32_t kBattleLandPalettes[] = { 0x02147F40, 0x02148060, 0x02147FA0, 0x02148000 };
// Repeated addresses are intended to stay: each of the 16 entries yields its own name in the
// output, so removing duplicates would shift the later names and the palettes.
constexpr uint32_t kBattleLandNames[]
    = { 0x02167CD8, 0x02167CD8, 0x02167CD4, 0x02167CD4, 0x02167D04, 0x02167D04, 0x02167CC8, 0x02167CC8, 0x02167CF8,
          0x02167CE4, 0x02167CB4, 0x02167CF0, 0x02167CC0, 0x02167CCC, 0x02167CB8, 0x02167CBC };
constexpr uint32_t kBattleScriptsStart = 0x023600E4;
// Exclusive end: the block is 0x0236BBC0 - 0x023600E4 = 47,836 bytes. The unit records and the
// footstep cues below lie inside it.
constexpr uint32_t kBattleScriptsEnd = 0x0236BBC0;
constexpr uint32_t kBattleUnitRecords = 0x0236B170;
constexpr uint32_t kBattleFootsteps = 0x02369784;
constexpr uint32_t kBattleUnitTypes = 27;
constexpr uint32_t kBattlePictureTable = 0x0234F384;
constexpr uint32_t kBattleTargetTable = 0x022F5D1C;
constexpr uint32_t kBattleFactoryPalettes = 0x02139208;
constexpr uint32_t kBattleShowEntrySize = 56;
constexpr uint32_t kBattleIcons = 336;
constexpr uint32_t kBattleDamageName = 0x02166E08;

// Joins the tables with no separator, count or padding, so a reader has to know the same list,
// with its order and sizes, to find a table.
std::vector<uint8_t> battle_art_tables(const std::vector<DataTable>& tables, const native_rom::RegionList& arm9)
{
    std::vector<uint8_t> payload;
    for (const DataTable& table : tables) {
        const native_rom::ByteView bytes = native_rom::read_region(arm9, table.address, table.size);
        payload.insert(payload.end(), bytes.begin(), bytes.end());
    }
    return payload;
}

// The 4,096-byte day map: the first 1,024 cells of a decoded map, each plus 4096, then zeros.
ArtBytes battle_art_day_map(const ArtBytes& decoded)
{
    // A cell takes two bytes, so 2,048 bytes are needed. The check must come before the copy
    // below, whose end iterator would otherwise pass the end of a shorter map.
    if (decoded.size() < 2 * kBattleDayCells)
        throw SetupError("Day map holds fewer than 1024 cells");
    return art_map("Day", ArtBytes(decoded.begin(), decoded.begin() + 2 * kBattleDayCells), 4096, 4096);
}

// Whether icon `number` is one that factory.bin carries.
bool battle_art_icon_selected(uint32_t number)
{
    // Both ends of a range are included. The gaps are icons left out of the output, for example 89
    // and 102 to 119.
    static const uint32_t kRanges[][2] = { { 0, 88 }, { 90, 101 }, { 120, 129 }, { 139, 162 }, { 174, 180 },
        { 193, 193 }, { 197, 197 }, { 204, 208 }, { 213, 213 }, { 223, 265 }, { 276, 335 } };
    for (const auto& range : kRanges)
        if (number >= range[0] && number <= range[1])
            return true;
    return false;
}

// The bank of icon `number`.
uint32_t battle_art_icon_bank(uint32_t number)
{
    // The last icon number of each bank, in ascending order: 74 is in bank 0, 75 in bank 1, and 89
    // alone makes up bank 2. The number must not exceed 335, because the loop below has no other
    // stop.
    static const uint32_t kBankEnds[] = { 74, 88, 89, 101, 275, 335 };
    uint32_t bank = 0;
    while (number > kBankEnds[bank])
        ++bank;
    return bank;
}

// Copies the viewed bytes, so the result no longer depends on the memory behind the view.
ArtBytes battle_art_view(native_rom::ByteView view)
{
    return ArtBytes(view.begin(), view.end());
}

} // namespace

DataSymbols::DataSymbols(const WorkerData& data)
    : symbols_(parse_data_symbols(data.text(kDataListPath)))
{
}

ArtBytes DataSymbols::read(
    const std::string& name, const ArtSources& sources, const native_rom::RegionList& overlay0) const
{
    // The first entry with the name wins. The size comes from the data list and not from the
    // caller, so a caller that relies on a fixed size has to check it, as write_corner does.
    for (const DataSymbol& symbol : symbols_)
        if (symbol.name == name)
            return symbol.module == "ov000"
                ? battle_art_view(native_rom::read_region(overlay0, symbol.address, symbol.size))
                : sources.arm9(symbol.address, symbol.size);
    throw SetupError("The data list has no " + name);
}

ArtBytes DataSymbols::overlay0_at(uint32_t address, const native_rom::RegionList& overlay0) const
{
    // The address must be the exact start of a symbol; one that points into the middle of a symbol
    // is not found. The module test keeps a symbol of another module with the same address from
    // being taken.
    for (const DataSymbol& symbol : symbols_)
        if (symbol.module == "ov000" && symbol.address == address)
            return battle_art_view(native_rom::read_region(overlay0, symbol.address, symbol.size));
    throw SetupError("The data list has no overlay 0 symbol at " + art_address(address));
}

void write_day(const std::string& path, ArtSources& sources)
{
    const ArtBytes allied = sources.lz77(kBattleDayFile, 0);
    const ArtBytes fifth = sources.lz77(kBattleDayFile, 4924);
    const ArtBytes objects = sources.lz77(kBattleDayFile, 7852);
    ArtBytes payload;
    // The tile sets vary in length and come last, so their three lengths lead the payload. The
    // maps then begin at the fixed offsets 12 and 4,108, and a reader finds the second tile set by
    // adding the first length to the start of the first.
    for (const ArtBytes* tiles : { &allied, &fifth, &objects })
        art_append_u32(payload, static_cast<uint32_t>(tiles->size()));
    art_append(payload, battle_art_day_map(sources.lz77(kBattleDayFile, 3888)));
    art_append(payload, battle_art_day_map(sources.lz77(kBattleDayFile, 6824)));
    art_append(payload, sources.bytes(kBattleDayFile, 7692, 7851));
    art_append(payload, sources.arm9(kBattleCellRecord, 8));
    for (const ArtBytes* tiles : { &allied, &fifth, &objects })
        art_append(payload, *tiles);
    write_blob(path, "KRX1", payload);
}

void write_land(const std::string& path, const ArtSources& sources)
{
    ArtBytes payload;
    for (uint32_t address : kBattleLandNames) {
        const std::string prefix = "/bmap/";
        // The prefix goes in without a terminating zero, directly followed by the 4-byte field. A
        // name thus takes 10 bytes, name n starts at 10 * n, and the palettes start at 160.
        payload.insert(payload.end(), prefix.begin(), prefix.end());
        art_append(payload, native_rom::fixed_name(sources.arm9_regions(), address, 4));
    }
    for (uint32_t address : kBattleLandPalettes)
        art_append(payload, sources.arm9(address, 96));
    write_blob(path, "KEL1", payload);
}

void write_cutscene(const std::string& path, const native_rom::Overlay& overlay2)
{
    const native_rom::RegionList regions = overlay2.regions();
    ArtBytes payload = battle_art_view(
        native_rom::read_region(regions, kBattleScriptsStart, kBattleScriptsEnd - kBattleScriptsStart));
    for (uint32_t type = 0; type < kBattleUnitTypes; ++type) {
        // Unit records are 80 bytes apart and the word at offset 76 holds the address of 24 bytes,
        // again in overlay 2. For type 3 that word is at 0x0236B170 + 240 + 76 = 0x0236B2AC. The
        // addressed bytes are appended in type order, so a reader can index them by type without
        // following addresses.
        const uint32_t address
            = art_u32(battle_art_view(native_rom::read_region(regions, kBattleUnitRecords + 80 * type + 76, 4)), 0);
        art_append(payload, battle_art_view(native_rom::read_region(regions, address, 24)));
    }
    const ArtBytes cues = battle_art_view(native_rom::read_region(regions, kBattleFootsteps, 12));
    // The zero ends the sequence, so one must occur within the 12 bytes, and a nonzero first byte
    // guarantees at least one cue before it. All 12 bytes are written, including those after the
    // zero.
    if (cues[0] == 0 || std::find(cues.begin(), cues.end(), 0) == cues.end())
        throw SetupError("Invalid footstep cue sequence");
    art_append(payload, cues);
    write_blob(path, "KEB1", payload);
}

void write_factory(
    const std::string& path, ArtSources& sources, const native_rom::Overlay& overlay0, const WorkerData& data)
{
    const DataSymbols symbols(data);
    const native_rom::RegionList ov0 = overlay0.regions();
    ArtBytes payload;
    // Pictures: per unit type and army, the two names and the cell list zero-filled to 128 bytes.
    const ArtBytes pictures
        = battle_art_view(native_rom::read_region(ov0, kBattlePictureTable, kBattleUnitTypes * 15 * 4));
    for (uint32_t type = 0; type < kBattleUnitTypes; ++type)
        for (uint32_t army = 0; army < 5; ++army) {
            // Each type has 15 words: five cell list addresses, then five addresses for each of
            // the two names. Type 2, army 3 uses word 33 for the cells and words 38 and 43 for the
            // names.
            const uint32_t cells = art_u32(pictures, 4 * (15 * type + army));
            if (cells == 0) {
                // An absent picture still fills its slot of 32 + 32 + 128 = 192 zero bytes, so
                // that slot 5 * type + army stays valid for the pictures after it.
                payload.resize(payload.size() + 192, 0);
                continue;
            }
            const ArtBytes list = symbols.overlay0_at(cells, ov0);
            // The list is a 16-bit entry count followed by three 16-bit values per entry: 4
            // entries need 26 bytes, and 21 entries fill the 128 exactly. The test for 2 bytes
            // comes first because the count cannot be read from a shorter list.
            if (list.size() < 2 || list.size() > 128 || list.size() < (3u * art_u16(list, 0) + 1) * 2)
                throw SetupError("Invalid factory OAM list");
            art_append(payload, native_rom::fixed_name(ov0, art_u32(pictures, 4 * (15 * type + 5 + army)), 32));
            art_append(payload, native_rom::fixed_name(ov0, art_u32(pictures, 4 * (15 * type + 10 + army)), 32));
            art_append(payload, art_zero_fill(list, 128));
        }
    // Unit show entries: six move names each, then the step values, move sounds and cargo sounds.
    const ArtBytes shows = symbols.read("gUnitShowEntries", sources, ov0);
    // The output groups values by kind and not by entry, so each kind is collected in its own
    // buffer and the four are appended after the loop.
    ArtBytes names;
    ArtBytes steps;
    ArtBytes moveSounds;
    ArtBytes cargoSounds;
    for (size_t entry = 0; entry + kBattleShowEntrySize <= shows.size(); entry += kBattleShowEntrySize) {
        // Word 11 is written first, ahead of words 6 to 10. Readers depend on this order, which
        // differs from the order in the entry.
        for (uint32_t word : { 11, 6, 7, 8, 9, 10 })
            art_append(names, native_rom::fixed_name(ov0, art_u32(shows, entry + 4 * word), 32));
        steps.insert(steps.end(), shows.begin() + static_cast<std::ptrdiff_t>(entry + 48),
            shows.begin() + static_cast<std::ptrdiff_t>(entry + 50));
        moveSounds.insert(moveSounds.end(), shows.begin() + static_cast<std::ptrdiff_t>(entry + 50),
            shows.begin() + static_cast<std::ptrdiff_t>(entry + 52));
        cargoSounds.insert(cargoSounds.end(), shows.begin() + static_cast<std::ptrdiff_t>(entry + 52),
            shows.begin() + static_cast<std::ptrdiff_t>(entry + 54));
    }
    // 27 entries give 27 * 6 * 32 = 5,184 bytes of names, so this single test also fixes the
    // lengths of the other three buffers. Trailing bytes too few for a whole entry are ignored by
    // the loop.
    if (names.size() != kBattleUnitTypes * 6 * 32)
        throw SetupError("Invalid movement table size");
    for (const ArtBytes* part : { &names, &steps, &moveSounds, &cargoSounds })
        art_append(payload, *part);
    art_append(payload, symbols.read("data_ov000_022da898", sources, ov0));
    art_append(payload, symbols.read("data_02139fd0", sources, ov0));
    art_append(payload, sources.arm9(kBattleFactoryPalettes, 6 * 32));
    // Target cards: up to and including the first byte 7, zero-filled to 64.
    const ArtBytes targets = battle_art_view(native_rom::read_region(ov0, kBattleTargetTable, kBattleUnitTypes * 4));
    for (uint32_t type = 0; type < kBattleUnitTypes; ++type) {
        const uint32_t address = art_u32(targets, 4 * type);
        // A type without a card gets one made of the end byte alone, which becomes a 7 and 63
        // zeros.
        const ArtBytes card = address == 0 ? ArtBytes { 7 } : symbols.overlay0_at(address, ov0);
        const auto seven = std::find(card.begin(), card.end(), 7);
        // The end byte may be at index 63 at the latest, since it is kept and has to fit in the
        // 64-byte slot. The test for a missing 7 comes first, as the copy below steps one past the
        // position found.
        if (seven == card.end() || seven - card.begin() + 1 > 64)
            throw SetupError("Invalid factory target card");
        art_append(payload, art_zero_fill(ArtBytes(card.begin(), seven + 1), 64));
    }
    art_append(payload, symbols.read("data_ov000_022f5cc8", sources, ov0));
    // Icons: walk each bank file in number order; emit the selected icons that have bytes.
    const ArtBytes sizes = symbols.read("gIconSize", sources, ov0);
    if (sizes.size() < 2 * kBattleIcons)
        throw SetupError("The icon size table gIconSize holds fewer than 336 icons");
    uint64_t offset = 0;
    for (uint32_t number = 0; number < kBattleIcons; ++number) {
        const uint32_t bank = battle_art_icon_bank(number);
        // Offsets count from the start of a bank's file, so they restart at the first icon of each
        // bank, for example at icon 90 for bank 3. Testing for 0 first keeps number - 1 from
        // wrapping.
        if (number == 0 || battle_art_icon_bank(number - 1) != bank)
            offset = 0;
        const ArtBytes& file = sources.file("icon/res_icon" + std::to_string(bank) + "_cg_E");
        const uint32_t width = sizes[2 * number];
        const uint32_t height = sizes[2 * number + 1];
        // The table holds a width and a height byte per icon, counted in units of 32 bytes: a 4 by
        // 2 icon takes 256 bytes.
        const uint64_t length = static_cast<uint64_t>(width) * height * 32;
        // Icons that are not selected are checked as well, because their lengths place the icons
        // behind them.
        if (offset + length > file.size())
            throw SetupError("Icon bank dimensions exceed file");
        if (length != 0 && battle_art_icon_selected(number)) {
            // Each icon has an 8-byte header of four little-endian 16-bit values; number 300 is
            // stored as 2C 01. No icon count is written and skipped icons leave no gap, so a
            // reader has to go by the stored number and sizes.
            for (uint32_t value : { number, width, height, bank }) {
                payload.push_back(static_cast<uint8_t>(value));
                payload.push_back(static_cast<uint8_t>(value >> 8));
            }
            payload.insert(payload.end(), file.begin() + static_cast<std::ptrdiff_t>(offset),
                file.begin() + static_cast<std::ptrdiff_t>(offset + length));
        }
        // The offset moves on for skipped icons too. Icon 120, the first one emitted from bank 4,
        // is only found after the lengths of 102 to 119 have been added.
        offset += length;
    }
    write_blob(path, "KEF1", payload);
}

void write_corner(
    const std::string& path, ArtSources& sources, const native_rom::Overlay& overlay0, const WorkerData& data)
{
    struct CornerPart {
        const char* symbol;
        uint32_t size;
    };
    // The order and sizes set the payload offsets, with no padding in between. After the 6-byte
    // part the next one starts at 29,606, so from there on the parts are not aligned to four
    // bytes. The table ends at 29,758, where the length of the first picture follows.
    static const CornerPart kParts[] = { { "data_ov000_022cea50", 2400 }, { "data_ov000_022cfdec", 6656 },
        { "data_ov000_022d17ec", 6444 }, { "data_02139fd0", 2048 }, { "data_02139248", 32 }, { "data_02138c68", 32 },
        { "data_0214a79c", 8192 }, { "data_0214d19c", 512 }, { "data_0214c79c", 2560 }, { "data_02166758", 64 },
        { "data_02166598", 56 }, { "data_ov000_022cb630", 208 }, { "gInfoPanelHiddenCargoMark", 384 },
        { "data_0216635c", 12 }, { "data_02166308", 6 }, { "gInfoPanelRestPos", 8 }, { "gInfoPanelWindowLeft", 12 },
        { "data_021663f4", 28 }, { "data_02166310", 8 }, { "data_02166318", 8 }, { "data_02166320", 8 },
        { "data_02166338", 8 }, { "data_02166368", 16 }, { "data_02166348", 8 }, { "data_02166330", 8 },
        { "gInfoPanelUnitPictureShape", 8 }, { "data_027c0010", 8 }, { "data_027c0038", 8 }, { "data_027c0028", 8 },
        { "data_027c0048", 8 } };
    const DataSymbols symbols(data);
    const native_rom::RegionList ov0 = overlay0.regions();
    ArtBytes payload;
    for (const CornerPart& part : kParts) {
        const ArtBytes bytes = symbols.read(part.symbol, sources, ov0);
        // A size in the data list that differs from the expected one would shift every later part,
        // so it stops the run and the message names the symbol and both sizes.
        if (bytes.size() != part.size)
            throw SetupError(std::string(part.symbol) + " has " + std::to_string(bytes.size()) + " bytes, expected "
                + std::to_string(part.size));
        art_append(payload, bytes);
    }
    const ArtBytes packed = symbols.read("data_ov000_022cb4ac", sources, ov0);
    const ArtBytes language = native_lz77::unpack(packed.data(), packed.size());
    const ArtBytes name = native_rom::fixed_name(sources.arm9_regions(), kBattleDamageName, 4);
    // The name field is cut at its first zero, or used in full if its 4 bytes hold none, because
    // zero bytes kept in the string would become part of the file name.
    const ArtBytes damage
        = sources.lz77("bmap/" + std::string(name.begin(), std::find(name.begin(), name.end(), 0)), 0);
    // Each picture gets its decoded length and then a slot of fixed size, so a reader can tell
    // data from filler: a language picture of 2,000 bytes is stored as the number 2000, its bytes
    // and 144 zeros. The length must be taken before filling, as it is here.
    for (const auto& [picture, limit] : { std::pair { &language, 2144u }, std::pair { &damage, 21888u } }) {
        if (picture->empty() || picture->size() > limit)
            throw SetupError("Invalid corner decompressed graphics size");
        art_append_u32(payload, static_cast<uint32_t>(picture->size()));
        art_append(payload, art_zero_fill(*picture, limit));
    }
    write_blob(path, "KEC1", payload);
}

void write_field_art(const std::string& path, const ArtSources& sources,
    const std::map<std::string, native_rom::RegionList>& overlays, const WorkerData& data)
{
    ArtBytes payload;
    for (const FieldArray& array : parse_field_art(data.text(kFieldArtListPath))) {
        // The first two letters of the module decide the source: a name that starts with "ov" must
        // be a key of the overlays map, spelled as in the list, and any other name is read from
        // the ARM9 regions.
        if (array.module.compare(0, 2, "ov") != 0) {
            art_append(payload, sources.arm9(array.address, array.size));
            continue;
        }
        auto found = overlays.find(array.module);
        if (found == overlays.end())
            throw SetupError("Unsupported field art module " + array.module);
        art_append(payload, battle_art_view(native_rom::read_region(found->second, array.address, array.size)));
    }
    write_blob(path, "KEM3", payload);
}

std::string effect_list_path(const std::string& kind)
{
    // For "objectfx" this gives "ports/runtime/objectfx_data_layout.txt". The kind is put in
    // unchecked, so it must match the name of an existing list.
    return "ports/runtime/" + kind + "_data_layout.txt";
}

void write_effect_file(const std::string& path, const std::string& kind, const char* magic,
    const native_rom::RegionList& arm9, const WorkerData& data)
{
    write_blob(path, magic, battle_art_tables(parse_effect_tables(data.text(effect_list_path(kind))), arm9));
}

void write_cargo(const std::string& path, const native_rom::Overlay& overlay0)
{
    const native_rom::ByteView bytes = native_rom::read_region(overlay0.regions(), kCargoDirections, kCargoSize);
    write_blob(path, "KEG1", std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void write_cpu(const std::string& path, const native_rom::RegionList& arm9, const WorkerData& data)
{
    const std::vector<DataTable> tables = parse_cpu_tables(data.text(kCpuListPath));
    // The tables are joined without lengths, so a missing or extra list line would shift the
    // tables after it unnoticed by a reader. Only the number of tables is checked here, not their
    // sizes.
    if (tables.size() != kCpuTableCount)
        throw SetupError("Invalid CPU data layout");
    write_blob(path, "KEI1", battle_art_tables(tables, arm9));
}

} // namespace setup
