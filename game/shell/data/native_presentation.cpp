#include "game/shell/data/native_presentation.h"

#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/pinned_values.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

PresentationTablesState presentation_tables;

namespace {

// Bytes of the two handheld areas.
constexpr uint32_t kTerrainPictureBytes = sizeof(terrain_picture_bytes);
constexpr uint32_t kUnitTerrainBytes = sizeof(unit_terrain_bytes);
static_assert(kHandheldUnitRecordsOffset + kUnitTypeCount * kHandheldUnitRecordSize <= kUnitTerrainBytes);
static_assert(
    kHandheldTerrainRecordsOffset + kTerrainKindCount * kHandheldTerrainRecordSize <= kHandheldUnitRecordsOffset);

// The rows of the owner tables of the terrain kinds whose picture depends on the owner (city and headquarters).
constexpr uint32_t kOwnedRows = 6;
constexpr uint32_t kOwnedRowSize = 24;
static_assert(sizeof(terrain_owned_hq) == kOwnedRows * kOwnedRowSize);
static_assert(sizeof(terrain_owned_city) == kOwnedRows * kOwnedRowSize);

// A terrain picture of terrain_picture_bytes: its offset and its byte length.
struct TerrainPicture {
    uint32_t offset;
    uint32_t size;
};

// The pictures the battle screens can show.
constexpr TerrainPicture kTerrainPictures[] = {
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

// The last binding's failure, cleared by each binding; port_native_presentation_reset leaves it.
struct PresentationBindingState {
    // Why the last unit and terrain binding failed (the record, field and address), "" when it did not.
    char binding_problem[160] = {};
};
PresentationBindingState presentation_binding;
// The offset of a handheld address inside an area of `size` bytes at `base` when `need` bytes from there lie
// inside it; false otherwise.
bool area_offset(uint32_t address, uint32_t base, uint32_t size, uint32_t need, uint32_t* offset)
{
    if (address < base || address - base >= size || size - (address - base) < need)
        return false;
    *offset = address - base;
    return true;
}

// Binds one list pointer of a unit record: 0 is null, the three program tables by address, an address in the
// unit and terrain area its place there. False for anything else.
// Fixed: the `need` bytes its readers take (a whole cargo rule or repair list) must lie inside the area as well, so
// that a list near the area's end cannot lead them past the table.
bool bind_unit_list(uint32_t address, uint32_t need, const uint8_t** out)
{
    struct FixedTable {
        uint32_t address;
        const uint8_t* table;
    };
    static const FixedTable kFixed[] = {
        { kUnitListTable0, presentation_tables.data_ov000_02350340 },
        { kUnitListTable1, presentation_tables.data_ov000_02350360 },
        { kUnitListTable2, presentation_tables.data_ov000_02350380 },
    };
    if (address == 0) {
        *out = nullptr;
        return true;
    }
    for (const FixedTable& fixed : kFixed) {
        if (address == fixed.address) {
            *out = fixed.table;
            return need <= sizeof(presentation_tables.data_ov000_02350340);
        }
    }
    uint32_t offset;
    if (!area_offset(address, kUnitTerrainArea, kUnitTerrainBytes, need, &offset))
        return false;
    *out = unit_terrain_bytes + offset;
    return true;
}

// Binds a picture or palette address of a terrain record: 0 is null, an address in the picture area its place
// there; false for anything else.
bool bind_picture(uint32_t address, const uint8_t** out)
{
    if (address == 0) {
        *out = nullptr;
        return true;
    }
    uint32_t offset;
    if (!area_offset(address, kTerrainPictureArea, kTerrainPictureBytes, 1, &offset))
        return false;
    *out = terrain_picture_bytes + offset;
    return true;
}

// Copies one handheld unit record into its row, binding its three pointers; false at the first pointer that
// binds to nothing (the row is then partly filled).
bool bind_unit(uint32_t type, UnitTypeStats* row)
{
    ByteCursor reader(
        unit_terrain_bytes + kHandheldUnitRecordsOffset + type * kHandheldUnitRecordSize, kHandheldUnitRecordSize);
    uint32_t cargo = 0;
    uint32_t repair = 0;
    uint32_t second = 0;
    uint8_t domain = 0;
    bool read = reader.u32le(&row->name_text_id) && reader.u32le(&row->weapon_text_ids[0])
        && reader.u32le(&row->weapon_text_ids[1]) && reader.u16le(&row->cost_div10)
        && reader.u16le(&row->rearm_cost_per_hp) && reader.u8(&row->movement) && reader.u8(&row->max_ammo)
        && reader.u8(&row->vision) && reader.u8(&row->charge_per_hp) && reader.u8(&row->attack_kind)
        && reader.u8(&row->max_range) && reader.u8(&row->max_fuel) && reader.u8(&row->direct_without_ammo)
        && reader.u32le(&cargo) && reader.u8(&row->unit_class) && reader.u8(&row->destroy_effect)
        && reader.u8(&row->move_type) && reader.u8(&domain) && reader.u8(&row->ai_category)
        && reader.copy(row->unk_25, sizeof(row->unk_25)) && reader.copy(row->damage, sizeof(row->damage))
        && reader.u8(&row->pad_67) && reader.u32le(&repair) && reader.u32le(&second);
    if (!read)
        return false;
    row->kind_flags = UnitDomain { domain };
    struct Pointer {
        const char* field;
        uint32_t address;
        uint32_t need;
        const uint8_t** slot;
    };
    const Pointer pointers[] = {
        { "cargo rule list", cargo, kCargoRuleListSize, &row->cargo_rules },
        { "repair list", repair, kRepairListSize, &row->repair_list },
        { "second list", second, 1, &row->second_list },
    };
    for (const Pointer& pointer : pointers) {
        if (!bind_unit_list(pointer.address, pointer.need, pointer.slot)) {
            std::snprintf(presentation_binding.binding_problem, sizeof(presentation_binding.binding_problem),
                "Native data: presentation.bin unit type %u: %s address 0x%08x binds to nothing", type, pointer.field,
                pointer.address);
            return false;
        }
    }
    return true;
}

// Copies one handheld terrain record into its row, binding picture and palette; false when one binds to nothing.
bool bind_terrain(uint32_t kind, TerrainStats* row)
{
    ByteCursor reader(unit_terrain_bytes + kHandheldTerrainRecordsOffset + kind * kHandheldTerrainRecordSize,
        kHandheldTerrainRecordSize);
    uint32_t picture = 0;
    uint32_t palette = 0;
    bool read = reader.u32le(&picture) && reader.u32le(&palette) && reader.u32le(&row->unk_10)
        && reader.u32le(&row->unk_14) && reader.u32le(&row->unk_18) && reader.u32le(&row->defence_stars);
    if (!read)
        return false;
    const bool pictureBound = bind_picture(picture, &row->picture);
    if (!pictureBound || !bind_picture(palette, &row->palette)) {
        std::snprintf(presentation_binding.binding_problem, sizeof(presentation_binding.binding_problem),
            "Native data: presentation.bin terrain kind %u: %s address 0x%08x binds to nothing", kind,
            pictureBound ? "palette" : "picture", pictureBound ? palette : picture);
        return false;
    }
    return true;
}

// The map list of a Survival mode (0..5), or null.
uint16_t* survival_list(uint32_t mode)
{
    static uint16_t* const kLists[kSurvivalModeCount]
        = { presentation_tables.gSurvivalMapsMode0, presentation_tables.gSurvivalMapsMode1,
              presentation_tables.gSurvivalMapsMode2, presentation_tables.gSurvivalMapsMode3,
              presentation_tables.gSurvivalMapsMode4, presentation_tables.gSurvivalMapsMode5 };
    return mode < kSurvivalModeCount ? kLists[mode] : nullptr;
}

// Copies survival.bin's payload into the budgets and the six map lists.
void copy_survival(const uint8_t* payload)
{
    ByteCursor reader(payload, kSurvivalPayloadSize);
    for (uint32_t& budget : presentation_tables.gSurvivalModeBudgets)
        reader.u32le(&budget);
    for (uint32_t mode = 0; mode < kSurvivalModeCount; ++mode) {
        uint16_t* list = survival_list(mode);
        for (uint32_t slot = 0; slot < kSurvivalMapSlots; ++slot)
            reader.u16le(&list[slot]);
    }
}

// Reads survival.bin; false after its messages.
bool load_survival()
{
    uint8_t payload[kSurvivalPayloadSize] = {};
    FixedPayloadStatus status
        = port_native_fixed_read("survival.bin", kSurvivalMagic, payload, sizeof(payload), "survival.bin");
    if (status == FixedPayloadStatus::BadFormat || status == FixedPayloadStatus::BadDigest)
        port_report_whole("Native data: survival.bin invalid; prepare data from the verified ROM.");
    if (status != FixedPayloadStatus::Ok)
        return false;
    copy_survival(payload);
    return true;
}

// Reads presentation.bin into `staging` (kPresentationPayloadSize bytes); false after its message (or the opener's).
bool read_presentation(uint8_t* staging)
{
    FixedPayloadReport report {};
    FixedPayloadStatus status = port_native_fixed_read(
        "presentation.bin", kPresentationMagic, staging, kPresentationPayloadSize, "presentation.bin", &report);
    if (status == FixedPayloadStatus::Ok)
        return true;
    if (status == FixedPayloadStatus::Missing)
        return false;
    char expected[24] = "not pinned";
    if (std::optional<uint64_t> pinned = port_pin_digest("presentation.bin"))
        std::snprintf(expected, sizeof(expected), "%016" PRIx64, *pinned);
    port_report_whole("Native data: presentation.bin invalid (format=%d, payload=%zu, checksum=%016" PRIx64
                      ", expected %s).",
        report.format, static_cast<size_t>(kPresentationPayloadSize), report.digest, expected);
    // Fixed: the line named neither the file's folder nor what was wrong with its form; for a file of the wrong form
    // the next says both (a file cut short with the size found and the size its magic and payload take).
    const std::string path = port_native_absolute(report.path);
    if (report.problem == FixedPayloadProblem::ShortPayload)
        port_report_whole("Native data: %s is cut short: it holds %llu bytes, where its magic and payload take %llu.",
            path.c_str(), static_cast<unsigned long long>(kPreparedDataMagicSize + report.found),
            static_cast<unsigned long long>(kPreparedDataMagicSize + kPresentationPayloadSize));
    else if (report.problem != FixedPayloadProblem::OtherDigest && report.why[0] != '\0') // the digests are above
        port_report_whole("Native data: %s: %s.", path.c_str(), report.why);
    return false;
}

// Bytes of a sprite list's count and of each of its sprites.
constexpr uint32_t kSpriteListCountBytes = 2;
constexpr uint32_t kSpriteListSpriteBytes = 6;

// Checks the counts of the drawn sprite lists in the payload against their records' sizes; false after the message of
// the first list that counts more sprites than it holds.
// Fixed: the CO panels, cut-ins and transitions drew as many sprites as a list's count said, reading past its record
// when the count was larger than the record holds; such a presentation.bin is refused before any table is touched.
bool sprite_lists_fit(const uint8_t* staging)
{
    uint32_t offset = 0;
    const PresentationRecord* records = port_presentation_records();
    for (uint32_t i = 0; i < kPresentationRecordCount; offset += records[i].size, ++i) {
        const bool listed = std::any_of(std::begin(kPresentationSpriteLists), std::end(kPresentationSpriteLists),
            [&](const char* name) { return std::strcmp(records[i].name, name) == 0; });
        if (!listed)
            continue;
        const uint32_t count = byte_cursor::load_u16le(staging + offset);
        const uint32_t room = (records[i].size - kSpriteListCountBytes) / kSpriteListSpriteBytes;
        if (count > room) {
            port_report_whole("Native data: presentation.bin sprite list %s counts %u sprites, its %u bytes hold %u.",
                records[i].name, static_cast<unsigned>(count), static_cast<unsigned>(records[i].size),
                static_cast<unsigned>(room));
            return false;
        }
    }
    return true;
}

void copy_presentation(const uint8_t* staging)
{
    uint32_t offset = 0;
    const PresentationRecord* records = port_presentation_records();
    for (uint32_t i = 0; i < kPresentationRecordCount; ++i) {
        std::memcpy(records[i].table, staging + offset, records[i].size);
        offset += records[i].size;
    }
}

int fail(const char* label)
{
    port_report_whole("Native data: failed %s.", label);
    return 0;
}

} // namespace

const uint16_t* port_survival_maps(uint32_t mode)
{
    return survival_list(mode);
}

uint32_t port_survival_map_count(uint32_t mode)
{
    const uint16_t* list = port_survival_maps(mode);
    uint32_t count = 0;
    while (list != nullptr && count < kSurvivalMapSlots && list[count] != 0)
        ++count;
    return count;
}

const PresentationRecord* port_presentation_record(const char* name)
{
    const PresentationRecord* records = port_presentation_records();
    for (uint32_t i = 0; i < kPresentationRecordCount; ++i)
        if (std::strcmp(records[i].name, name) == 0)
            return &records[i];
    return nullptr;
}

int port_native_bind_unit_terrain()
{
    presentation_binding.binding_problem[0] = '\0';
    for (uint32_t type = 0; type < kUnitTypeCount; ++type)
        if (!bind_unit(type, &presentation_tables.Ov000_gUnitStats[type]))
            return 0;
    for (uint32_t kind = 0; kind < kTerrainKindCount; ++kind)
        if (!bind_terrain(kind, &presentation_tables.Ov000_gTerrainStats[kind]))
            return 0;
    return 1;
}

int port_native_presentation_data_load()
{
    {
        // The payload as read, before it is copied into the tables: held only while it loads.
        std::vector<uint8_t> staging(kPresentationPayloadSize);
        if (!read_presentation(staging.data()) || !sprite_lists_fit(staging.data()))
            return 0;
        copy_presentation(staging.data());
    }
    if (!port_native_bind_unit_terrain()) {
        fail("unit and terrain pointer binding");
        // Fixed: the record and address behind it were printed on standard error as a second line after the fixed
        // one; the fixed line is the whole message, the detail goes to the diagnostic log.
        if (presentation_binding.binding_problem[0] != '\0')
            port_diagnostic("%s", presentation_binding.binding_problem);
        return 0;
    }
    if (!load_survival())
        return fail("survival.bin");
    return 1;
}

const uint8_t* port_terrain_photo(uint32_t kind, uint32_t owner, uint32_t* size, const uint8_t** palette)
{
    *size = 0;
    *palette = nullptr;
    if (kind >= kTerrainKindCount)
        return nullptr;
    const uint8_t* picture = presentation_tables.Ov000_gTerrainStats[kind].picture;
    *palette = presentation_tables.Ov000_gTerrainStats[kind].palette;
    if ((kind == kKindHq || kind == kKindCity) && owner < kOwnedRows) {
        const uint8_t* rows = kind == kKindHq ? terrain_owned_hq : terrain_owned_city;
        uint32_t pictureAddress = byte_cursor::load_u32le(rows + owner * kOwnedRowSize);
        uint32_t paletteAddress = byte_cursor::load_u32le(rows + owner * kOwnedRowSize + 4);
        uint32_t offset;
        if (area_offset(pictureAddress, kTerrainPictureArea, kTerrainPictureBytes, 1, &offset)) {
            picture = terrain_picture_bytes + offset;
            *palette = area_offset(paletteAddress, kTerrainPictureArea, kTerrainPictureBytes, 1, &offset)
                ? terrain_picture_bytes + offset
                : nullptr;
        } else {
            picture = terrain_picture_bytes;
        }
    }
    if (picture == nullptr)
        picture = terrain_picture_bytes;
    uint32_t offset = static_cast<uint32_t>(picture - terrain_picture_bytes);
    for (const TerrainPicture& known : kTerrainPictures) {
        if (known.offset == offset) {
            *size = known.size;
            return picture;
        }
    }
    return nullptr;
}

void port_native_presentation_reset()
{
    const PresentationRecord* records = port_presentation_records();
    for (uint32_t i = 0; i < kPresentationRecordCount; ++i)
        std::memset(records[i].table, 0, records[i].size);
    std::memset(presentation_tables.data_ov000_02350340, 0, sizeof(presentation_tables.data_ov000_02350340));
    std::memset(presentation_tables.data_ov000_02350360, 0, sizeof(presentation_tables.data_ov000_02350360));
    std::memset(presentation_tables.data_ov000_02350380, 0, sizeof(presentation_tables.data_ov000_02350380));
    for (UnitTypeStats& row : presentation_tables.Ov000_gUnitStats)
        row = UnitTypeStats {};
    for (TerrainStats& row : presentation_tables.Ov000_gTerrainStats)
        row = TerrainStats {};
    std::memset(presentation_tables.gSurvivalModeBudgets, 0, sizeof(presentation_tables.gSurvivalModeBudgets));
    for (uint32_t mode = 0; mode < kSurvivalModeCount; ++mode)
        std::memset(survival_list(mode), 0, kSurvivalMapSlots * sizeof(uint16_t));
}
KEST_MODULE_RESET(Data, port_native_presentation_reset)
