/*
 * Loads the five battle art files and publishes them into the shared tables. Each file is read and
 * checked first, and the tables of battle_art and the field tables are filled only after the last
 * check, so a refused file leaves them as they were. The factory payload stays allocated after a
 * load because the published icons point into it; the reset frees it and clears the tables. The
 * field tables, their records and their size checks all come from one included list, whose order
 * is also the layout of the field payload. The palette lookup at the end reads the corner data
 * instead.
 */
#include "game/shell/data/native_battle_art.h"

#include "game/battle_view/corner_data.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/native_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <numeric>
#include <type_traits>
#include <vector>

// Needs static storage: kFactorySections below is constexpr and holds the addresses of its
// members.
BattleArtState battle_art;

// The list is expanded four times, here for the definitions and below for the records, the size
// checks and the lengths. A table added to the list therefore reaches all four, and its place
// there decides where its bytes are expected in the payload.
#define KEST_FIELD_TABLE(name, type, dims, bytes) type name dims;
#include "game/shell/data/native_field_tables.inc"
#undef KEST_FIELD_TABLE

// Bytes per element to decode for a table's element type; 0 for the camera presets, decoded field by field.
template <typename Table> constexpr uint32_t element_width()
{
    using Element = std::remove_all_extents_t<Table>;
    // A preset mixes 32-, 16- and 8-bit fields, so no single width could decode it; the load takes
    // 0 as the sign to call copy_camera_presets. Other tables give the size of their innermost
    // element: a uint16_t table of any dimensions gives 2.
    if constexpr (std::is_same_v<Element, CameraPreset>)
        return 0;
    else
        return sizeof(Element);
}

namespace native_battle_art {

// The records carry no offsets. Both loops that walk the payload find a table's data by adding up
// the bytes of the records before it, so the order here must stay that of the file.
const FieldRecord kFieldRecords[kFieldTableCount] = {
#define KEST_FIELD_TABLE(name, type, dims, bytes) { #name, name, bytes, element_width<decltype(name)>() },
#include "game/shell/data/native_field_tables.inc"
#undef KEST_FIELD_TABLE
};

} // namespace native_battle_art

// One length serves both to step through the payload and to clear the table in memory, so it must
// equal the table's size exactly.
#define KEST_FIELD_TABLE(name, type, dims, bytes) static_assert(sizeof(name) == (bytes));
#include "game/shell/data/native_field_tables.inc"
#undef KEST_FIELD_TABLE

namespace {

// The record lengths, for the size check below.
constexpr uint64_t kFieldBytes[] = {
#define KEST_FIELD_TABLE(name, type, dims, bytes) bytes,
#include "game/shell/data/native_field_tables.inc"
#undef KEST_FIELD_TABLE
};

// Bytes of a sprite list's count and of each of its sprites.
constexpr uint32_t kFieldListCountBytes = 2;
constexpr uint32_t kFieldListSpriteBytes = 6;

// Checks the counts of the field_v3.bin sprite lists in the payload against their records' sizes; false after the
// message of the first list that counts more sprites than it holds.
// Fixed: the CO power's cell effect and the capture digits drew as many sprites as their list's count said, reading
// past the record when the count was larger than it holds; such a field_v3.bin is refused before any table is touched.
bool field_sprite_lists_fit(const uint8_t* payload)
{
    uint64_t offset = 0;
    for (const native_battle_art::FieldRecord& record : native_battle_art::kFieldRecords) {
        const bool listed = std::any_of(std::begin(native_battle_art::kFieldSpriteLists),
            std::end(native_battle_art::kFieldSpriteLists),
            [&](const char* name) { return std::strcmp(record.name, name) == 0; });
        if (listed) {
            // Nothing has been decoded yet, so the count is read from the raw payload as
            // little-endian.
            const uint32_t count = byte_cursor::load_u16le(payload + offset);
            // The division rounds down, so a partial sprite at the end does not count. A record of
            // 32 bytes has room for (32 - 2) / 6 = 5 sprites: a count of 5 passes and 6 is
            // refused.
            const uint32_t room = (record.bytes - kFieldListCountBytes) / kFieldListSpriteBytes;
            if (count > room) {
                port_report_whole("Native data: field_v3.bin sprite list %s counts %u sprites, its %u bytes hold %u.",
                    record.name, static_cast<unsigned>(count), static_cast<unsigned>(record.bytes),
                    static_cast<unsigned>(room));
                return false;
            }
        }
        // Records that are not sprite lists advance the offset too, or every later list would be
        // read at the wrong place.
        offset += record.bytes;
    }
    return true;
}

} // namespace

static_assert(std::size(kFieldBytes) == kFieldTableCount);
// The lengths must add up to the whole payload, so that a walk over the records ends exactly at
// its end. The 64-bit start value makes the sum run in 64 bits.
static_assert(std::accumulate(std::begin(kFieldBytes), std::end(kFieldBytes), uint64_t { 0 }) == kFieldPayloadSize);

namespace {

// A fixed section of the factory payload and its table.
struct FactorySection {
    // Counted from the start of the factory payload.
    uint64_t offset;
    void* table;
    uint32_t bytes;
    uint32_t element; // bytes per element to decode
};

// The fixed sections of the factory payload, in order.
constexpr FactorySection kFactorySections[] = {
    { kFactoryPicturesOffset, battle_art.factory_pictures, sizeof(battle_art.factory_pictures), 1 },
    { kFactoryMoveFilesOffset, battle_art.move_files, sizeof(battle_art.move_files), 1 },
    { kFactoryMapStepsOffset, battle_art.port_unit_map_steps, sizeof(battle_art.port_unit_map_steps), 2 },
    { kFactoryMapSoundsOffset, battle_art.port_unit_map_sounds, sizeof(battle_art.port_unit_map_sounds), 2 },
    { kFactoryCargoSoundsOffset, battle_art.port_unit_map_cargo_sounds, sizeof(battle_art.port_unit_map_cargo_sounds),
        2 },
    { kFactoryProductionFrameOffset, battle_art.info_production_frame, sizeof(battle_art.info_production_frame), 1 },
    { kFactorySmallFontOffset, battle_art.info_small_font, sizeof(battle_art.info_small_font), 1 },
    { kFactoryIconPalettesOffset, battle_art.factory_icon_palettes, sizeof(battle_art.factory_icon_palettes), 4 },
    { kFactoryTargetsOffset, battle_art.factory_targets, sizeof(battle_art.factory_targets), 1 },
    { kFactoryMoveIconsOffset, battle_art.factory_move_icons, sizeof(battle_art.factory_move_icons), 1 },
};

// The load's own state, cleared by port_native_battle_art_reset (which frees the kept payload first).
struct BattleArtLoadState {
    // Set once all five files have been loaded.
    bool artLoaded = false;
    // The factory payload once parsed (kept for a retry and, after success, for the whole run).
    uint8_t* keptFactory = nullptr;
    // The icon entries of the kept factory payload, published into factory_icons by a complete load.
    FactoryIcon keptIcons[kFactoryIconCount];
};
// The tile pointers in keptIcons point into keptFactory, so the two are set together by
// keep_factory and dropped together by the reset.
BattleArtLoadState battle_art_load;
// Decodes the five 20-byte camera presets.
void copy_camera_presets(CameraPreset* presets, const uint8_t* from, uint32_t bytes)
{
    // In the file a preset takes three 4-byte, three 2-byte and two single-byte values, 12 + 6 + 2
    // = 20 bytes; a record of 100 bytes gives five presets.
    for (uint32_t index = 0; index < bytes / sizeof(CameraPreset); ++index) {
        const uint8_t* at = from + index * 20;
        presets[index].x = static_cast<int32_t>(byte_cursor::load_u32le(at));
        presets[index].y = static_cast<int32_t>(byte_cursor::load_u32le(at + 4));
        presets[index].z = static_cast<int32_t>(byte_cursor::load_u32le(at + 8));
        presets[index].angle_x = byte_cursor::load_u16le(at + 12);
        presets[index].angle_y = byte_cursor::load_u16le(at + 14);
        presets[index].angle_z = byte_cursor::load_u16le(at + 16);
        presets[index].view_width = at[18];
        presets[index].view_height = at[19];
    }
}

// True when a fixed-size field holds a NUL.
bool holds_nul(const uint8_t* at, uint32_t bytes)
{
    // The search stops at the field's end, so a name that fills its field without a terminator is
    // refused and the bytes after it are not read.
    return std::memchr(at, 0, bytes) != nullptr;
}

} // namespace

namespace native_battle_art {

// Returns the index of the first name that lacks the prefix or its terminator, or -1 when all are
// good. The names stand at the start of the payload, one every kLandNameSize bytes.
int32_t bad_land_name(const uint8_t* payload)
{
    // sizeof counts the literal's terminator, which is not part of the prefix to compare.
    constexpr uint32_t kPrefix = sizeof(kLandNamePrefix) - 1;
    for (uint32_t index = 0; index < kLandNameCount; ++index) {
        const uint8_t* name = payload + index * kLandNameSize;
        if (std::memcmp(name, kLandNamePrefix, kPrefix) != 0 || !holds_nul(name + kPrefix, kLandNameSize - kPrefix))
            return static_cast<int32_t>(index);
    }
    return -1;
}

namespace {

// Checks the names, picture values and target rows of the 27 unit types.
bool unit_records_valid(const uint8_t* payload)
{
    // Type 0, the empty slot, is checked like the others, so its records must be well formed too.
    // The reads below have no size check of their own: parse_factory must have confirmed the fixed
    // sections first.
    for (uint32_t type = 0; type < kUnitTypeCount; ++type) {
        for (uint32_t picture = 0; picture < kFactoryPicturesPerType; ++picture) {
            const uint8_t* record
                = payload + kFactoryPicturesOffset + (type * kFactoryPicturesPerType + picture) * kFactoryPictureSize;
            // A picture record starts with two names of equal size, each of which must end inside
            // its own field; the value is limited separately.
            if (!holds_nul(record, kFactoryPictureNameSize)
                || !holds_nul(record + kFactoryPictureNameSize, kFactoryPictureNameSize)
                || byte_cursor::load_u16le(record + kFactoryPictureValueOffset) > kFactoryPictureValueMax)
                return false;
        }
        for (uint32_t file = 0; file < kFactoryMoveFilesPerType; ++file) {
            const uint8_t* name
                = payload + kFactoryMoveFilesOffset + (type * kFactoryMoveFilesPerType + file) * kFactoryMoveFileSize;
            if (!holds_nul(name, kFactoryMoveFileSize))
                return false;
        }
        const uint8_t* targets = payload + kFactoryTargetsOffset + type * kFactoryTargetRowSize;
        // A row must hold the mark at least once; one row without it refuses the whole file.
        if (std::memchr(targets, kFactoryTargetMark, kFactoryTargetRowSize) == nullptr)
            return false;
    }
    return true;
}

} // namespace

// On success the icons in out point into payload, which must outlive them. On failure failOffset
// tells where parsing stopped; after a success it has no meaning, since the icon loop writes it
// before each check.
bool parse_factory(const uint8_t* payload, uint64_t size, FactoryParsed* out, uint64_t* failOffset)
{
    for (const FactorySection& section : kFactorySections) {
        if (size < section.offset + section.bytes) {
            *failOffset = section.offset;
            return false;
        }
    }
    // Any bad unit record is reported at the start of the icon records, not at its own place.
    if (!unit_records_valid(payload)) {
        *failOffset = kFactoryIconsOffset;
        return false;
    }
    // A null tiles pointer means "not seen yet" for the duplicate test and the last-icon test
    // below, so the entries must start empty.
    for (FactoryIcon& icon : out->icons)
        icon = FactoryIcon {};
    ByteCursor cursor(payload + kFactoryIconsOffset, size - kFactoryIconsOffset);
    while (!cursor.at_end()) {
        // Taken before the header is consumed, so that a cut-off header is reported at its start.
        uint64_t recordOffset = kFactoryIconsOffset + cursor.offset();
        const uint8_t* header;
        if (!cursor.take(kFactoryIconHeaderSize, &header)) {
            *failOffset = recordOffset;
            return false;
        }
        uint16_t index = byte_cursor::load_u16le(header);
        uint16_t width = byte_cursor::load_u16le(header + 2);
        uint16_t height = byte_cursor::load_u16le(header + 4);
        uint16_t palette = byte_cursor::load_u16le(header + 6);
        *failOffset = recordOffset + kFactoryIconHeaderSize;
        // The index is tested first because the last condition uses it to look up an entry; tiles
        // already set there mean that the same icon came twice. The fail offset set above covers
        // both this check and tile data that is cut short.
        if (index >= kFactoryIconCount || width == 0 || width > kFactoryIconMaxTiles || height == 0
            || height > kFactoryIconMaxTiles || palette > kFactoryIconMaxPalette || out->icons[index].tiles != nullptr)
            return false;
        const uint8_t* tiles;
        // Widening the first factor makes the whole product 64-bit before it is compared with what
        // is left.
        if (!cursor.take(uint64_t { width } * height * kTileBytes, &tiles))
            return false;
        // Sizes are in tiles in the file and in pixels in the entry: 3 tiles across become 24. The
        // tiles are not copied.
        out->icons[index] = FactoryIcon { uint32_t { width } * 8u, uint32_t { height } * 8u, palette, tiles };
    }
    // Only the last icon is required. A lower index missing from the file is accepted and keeps
    // null tiles.
    if (out->icons[kFactoryIconCount - 1].tiles == nullptr) {
        *failOffset = size;
        return false;
    }
    return true;
}

} // namespace native_battle_art

namespace {

// Reads and parses factory.bin unless a parsed payload is kept already; false after the file's messages.
bool keep_factory()
{
    // A load that failed on a later file finds the payload here on its next try and does not read
    // factory.bin again.
    if (battle_art_load.keptFactory != nullptr)
        return true;
    uint64_t size = 0;
    uint8_t* payload
        = static_cast<uint8_t*>(port_battle_art_alloc("factory.bin", kFactoryMagic, kFactoryMaximum, &size));
    if (payload == nullptr) {
        port_report_whole("Native data: factory.bin rejected.");
        return false;
    }
    auto parsed = std::make_unique<native_battle_art::FactoryParsed>();
    uint64_t failOffset = 0;
    if (!native_battle_art::parse_factory(payload, size, parsed.get(), &failOffset)) {
        port_report_whole("Native data: factory.bin invalid picture, target or icon record (offset %zu of %zu).",
            static_cast<size_t>(failOffset), static_cast<size_t>(size));
        // The parsed icons point into this block, but none has been kept yet, so it can be freed
        // here.
        std::free(payload);
        port_report_whole("Native data: factory.bin rejected.");
        return false;
    }
    // Ownership passes to the load state; from here only the reset frees the payload.
    battle_art_load.keptFactory = payload;
    std::memcpy(battle_art_load.keptIcons, parsed->icons, sizeof(battle_art_load.keptIcons));
    return true;
}

} // namespace

// Returns 1 when the tables are filled and 0 after a refused file. A call after success returns at
// once; a call after a failure reads the files again, except for a kept factory payload.
int port_native_battle_art_load()
{
    if (battle_art_load.artLoaded)
        return 1;
    uint8_t land[kLandPayloadSize];
    if (port_battle_art_read("land.bin", kLandMagic, land, sizeof(land)) == 0)
        return 0;
    std::vector<uint8_t> cutscene(kCutscenePayloadSize);
    if (port_battle_art_read("cutscene.bin", kCutsceneMagic, cutscene.data(), cutscene.size()) == 0)
        return 0;
    int32_t badName = native_battle_art::bad_land_name(land);
    if (badName >= 0) {
        port_report_whole("Native data: land.bin invalid resource name %u.", static_cast<unsigned>(badName));
        port_native_refuse("land.bin"); // cutscene.bin was read after it
        return 0;
    }
    const uint8_t* cues = cutscene.data() + kCutsceneCuesOffset;
    // The first cue must not be empty, and the field must hold a terminator.
    if (cues[0] == 0 || !holds_nul(cues, kCutsceneCueSize)) {
        port_report_whole("Native data: cutscene.bin invalid sound cues.");
        return 0;
    }
    if (!keep_factory())
        return 0;
    if (port_corner_art_load() == 0) {
        port_report_whole("Native data: corner.bin rejected.");
        return 0;
    }
    std::vector<uint8_t> field(kFieldPayloadSize);
    // The sprite lists are looked at only when the read succeeded, since the check walks the whole
    // payload.
    if (port_battle_art_read("field_v3.bin", kFieldMagic, field.data(), field.size()) == 0
        || !field_sprite_lists_fit(field.data())) {
        port_report_whole("Native data: field_v3.bin rejected.");
        return 0;
    }

    // Every file is valid: fill the tables.
    byte_cursor::copy_le_elements(battle_art.land_tiles, land + 0, sizeof(battle_art.land_tiles), 1);
    // The first four tables start 40 bytes apart and the owner palettes follow at 160. The last
    // argument is the element width: 1 for plain bytes, 2 for little-endian 16-bit values.
    byte_cursor::copy_le_elements(battle_art.land_flat, land + 40, sizeof(battle_art.land_flat), 1);
    byte_cursor::copy_le_elements(battle_art.land_pal, land + 80, sizeof(battle_art.land_pal), 1);
    byte_cursor::copy_le_elements(battle_art.land_bg_pal, land + 120, sizeof(battle_art.land_bg_pal), 1);
    byte_cursor::copy_le_elements(
        battle_art.land_owner_palettes, land + 160, sizeof(battle_art.land_owner_palettes), 2);
    byte_cursor::copy_le_elements(battle_art.port_battle_data, cutscene.data(), sizeof(battle_art.port_battle_data), 1);
    byte_cursor::copy_le_elements(
        battle_art.port_unit_sounds, cutscene.data() + kCutsceneSoundsOffset, sizeof(battle_art.port_unit_sounds), 4);
    byte_cursor::copy_le_elements(battle_art.port_unit_cue_lengths, cues, sizeof(battle_art.port_unit_cue_lengths), 1);
    for (const FactorySection& section : kFactorySections)
        byte_cursor::copy_le_elements(
            section.table, battle_art_load.keptFactory + section.offset, section.bytes, section.element);
    // This copies pointers, not tiles, so the published icons are valid only until the reset frees
    // the payload.
    std::memcpy(battle_art.factory_icons, battle_art_load.keptIcons, sizeof(battle_art.factory_icons));
    uint64_t offset = 0;
    for (const native_battle_art::FieldRecord& record : native_battle_art::kFieldRecords) {
        if (record.element == 0)
            copy_camera_presets(static_cast<CameraPreset*>(record.table), field.data() + offset, record.bytes);
        else
            byte_cursor::copy_le_elements(record.table, field.data() + offset, record.bytes, record.element);
        offset += record.bytes;
    }
    // Set last, so that any earlier return leaves the next call to try again.
    battle_art_load.artLoaded = true;
    return 1;
}

void port_native_battle_art_reset()
{
    // Must come before the state is replaced, which would lose the pointer. Without a kept payload
    // it is null and free does nothing.
    std::free(battle_art_load.keptFactory);
    battle_art_load = BattleArtLoadState {};
    // The icons are not among the factory sections cleared below, and their tile pointers now
    // refer to freed memory.
    for (FactoryIcon& icon : battle_art.factory_icons)
        icon = FactoryIcon {};
    std::memset(battle_art.land_tiles, 0, sizeof(battle_art.land_tiles));
    std::memset(battle_art.land_flat, 0, sizeof(battle_art.land_flat));
    std::memset(battle_art.land_pal, 0, sizeof(battle_art.land_pal));
    std::memset(battle_art.land_bg_pal, 0, sizeof(battle_art.land_bg_pal));
    std::memset(battle_art.land_owner_palettes, 0, sizeof(battle_art.land_owner_palettes));
    std::memset(battle_art.port_battle_data, 0, sizeof(battle_art.port_battle_data));
    std::memset(battle_art.port_unit_sounds, 0, sizeof(battle_art.port_unit_sounds));
    std::memset(battle_art.port_unit_cue_lengths, 0, sizeof(battle_art.port_unit_cue_lengths));
    for (const FactorySection& section : kFactorySections)
        std::memset(section.table, 0, section.bytes);
    for (const native_battle_art::FieldRecord& record : native_battle_art::kFieldRecords)
        std::memset(record.table, 0, record.bytes);
}

const uint16_t* NativeCorner_Terrain_GetPalette(uint32_t kind, uint32_t army)
{
    if (kind >= kTerrainKindCount)
        return nullptr;
    constexpr uint32_t kArmyPaletteBase = 6;
    // An owned cell of a kind marked in Ov000_gUrbanTerrain takes the army's palette: army 3 gives
    // 9. Otherwise the second entry of the kind's index row decides. The sum is 64-bit, so a huge
    // army number cannot wrap round to a valid palette; army 9 gives 15, the last one, and army 10
    // gives none.
    uint64_t number = army != 0 && Ov000_gUrbanTerrain[kind] != 0
        ? uint64_t { army } + kArmyPaletteBase
        : uint64_t { corner_data_state.corner_terrain_indices[kind][1] };
    // Fixed: a palette number past the 16 palettes gives no palette.
    if (number >= 16)
        return nullptr;
    return corner_data_state.corner_terrain_palettes[number];
}

KEST_MODULE_RESET(Data, port_native_battle_art_reset)
