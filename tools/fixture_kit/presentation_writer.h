// Writers of presentation.bin (195 records of fixed size) and survival.bin, both of the fixed-payload form.
//
// The default presentation payload fills every record with its own filler bytes, except the unit and terrain
// area, which holds 27 unit records and 32 terrain records with distinct invented values whose lists and
// pictures point inside their handheld areas, and the owned HQ and city rows, which name known pictures.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/prepared_folder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// One record of presentation.bin: table name, payload offset and size, as documented.
struct PresentationRecordLayout {
    const char* name;
    uint32_t offset;
    uint32_t size;
};

// The 195 records in file order.
const std::vector<PresentationRecordLayout>& presentation_layout();
const PresentationRecordLayout& presentation_record_layout(const std::string& name);

inline constexpr char kPresentationFileMagic[5] = "KEP2";
inline constexpr uint32_t kPresentationFilePayload = 682597;
inline constexpr char kSurvivalFileMagic[5] = "KEV1";
inline constexpr uint32_t kSurvivalFilePayload = 168;

// Handheld addresses of the two areas and the three small tables the unit records may name.
inline constexpr uint32_t kKitPictureArea = 0x022CAF24; // terrain_picture_bytes
inline constexpr uint32_t kKitPictureAreaSize = 63184;
inline constexpr uint32_t kKitUnitTerrainArea = 0x022F4538; // unit_terrain_bytes
inline constexpr uint32_t kKitUnitTerrainAreaSize = 5772;
inline constexpr uint32_t kKitListTables[3] = { 0x02350340, 0x02350360, 0x02350380 };
// Inside unit_terrain_bytes: the terrain records (24 bytes) and the unit records (108 bytes).
inline constexpr uint32_t kKitTerrainRecords = 1920;
inline constexpr uint32_t kKitUnitRecords = 2688;
// Byte offsets of the fields of a handheld unit record that the kit writes.
inline constexpr uint32_t kUnitRecordSize = 108;
inline constexpr uint32_t kUnitCost = 0x0C;
inline constexpr uint32_t kUnitRearmCost = 0x0E;
inline constexpr uint32_t kUnitMovement = 0x10;
inline constexpr uint32_t kUnitMaxAmmo = 0x11;
inline constexpr uint32_t kUnitVision = 0x12;
inline constexpr uint32_t kUnitCharge = 0x13;
inline constexpr uint32_t kUnitAttackKind = 0x14;
inline constexpr uint32_t kUnitMaxRange = 0x15;
inline constexpr uint32_t kUnitMaxFuel = 0x16;
inline constexpr uint32_t kUnitDirect = 0x17;
inline constexpr uint32_t kUnitCategory = 0x1C;
inline constexpr uint32_t kUnitMoveType = 0x1E;
inline constexpr uint32_t kUnitKindFlags = 0x1F;
inline constexpr uint32_t kUnitChart = 0x23;
// The terrain record value that holds the defence stars.
inline constexpr uint32_t kTerrainStarsValue = 3;
// The terrain record values that the game reads as the kind's name and description text ids (its own reading).
inline constexpr uint32_t kTerrainNameValue = 0;
inline constexpr uint32_t kTerrainDescriptionValue = 1;
// The number of terrain records (kinds 0..31).
inline constexpr uint32_t kTerrainRecords = 32;

// A known terrain picture of terrain_picture_bytes: offset and byte length.
struct KitTerrainPicture {
    uint32_t offset;
    uint32_t size;
};
// The 22 known pictures.
const std::vector<KitTerrainPicture>& kit_terrain_pictures();

// The domain flags (kind flags) the kit's unit records give type `type`: every fourth type from 3 is an air type,
// every fourth from 2 a sea type, the rest ground.
uint8_t kit_unit_kind_flags(uint32_t type);
// The computer player's AI class the kit's unit records give type `type` (0 past type 26); see ai_classes.h.
uint8_t rules_ai_class(uint8_t type);
// The maximum-ammunition byte (record byte 17) and the maximum-fuel byte (byte 22) the kit writes for type `type`
// with these maximums: the ammunition in the low 4 bits under a high nibble of 1, 2 or 3 by type (1 + type % 3),
// the fuel in the low 7 bits under bit 7. Every type has both set; the readers take the low 4 and 7 bits.
uint8_t kit_max_ammo_byte(uint32_t type, uint8_t ammo);
uint8_t kit_max_fuel_byte(uint8_t fuel);

// A transport of the default unit records: its cargo rule list holds the capacity kind and allows the unit types
// 0..max_cargo_type.
struct KitTransport {
    uint32_t type;
    uint8_t capacity_kind;
    uint32_t max_cargo_type;
};
// The transports of the default data. Type 22's cargo list is instead the program table data_ov000_02350360,
// which stays all zero (capacity kind 0, no type allowed); other types have no list.
const std::vector<KitTransport>& kit_transports();

// Which pointer of a handheld unit record.
enum class UnitPointer { Cargo = 24, Repair = 100, Second = 104 };

class PresentationWriter {
public:
    PresentationWriter();

    // The bytes of a record (keep the size).
    Bytes& record(const std::string& name);
    const Bytes& record(const std::string& name) const;

    // Writes into handheld unit record `type` (0..26) at byte `offset` of the record.
    PresentationWriter& unit_u8(uint32_t type, uint32_t offset, uint8_t value);
    PresentationWriter& unit_u32(uint32_t type, uint32_t offset, uint32_t value);
    PresentationWriter& unit_pointer(uint32_t type, UnitPointer pointer, uint32_t address);
    // Writes into handheld terrain record `kind` (0..31): picture, palette or value 0..3.
    PresentationWriter& terrain_picture(uint32_t kind, uint32_t address);
    PresentationWriter& terrain_palette(uint32_t kind, uint32_t address);
    PresentationWriter& terrain_value(uint32_t kind, uint32_t index, uint32_t value);
    // Row `owner` (0..5) of terrain_owned_hq (hq) or terrain_owned_city.
    PresentationWriter& owned_row(bool hq, uint32_t owner, uint32_t picture, uint32_t palette);

    // Reads back a u32 of the unit and terrain area at a byte offset.
    uint32_t unit_terrain_u32(uint32_t offset) const;

    Bytes payload() const;
    // Writes build/native/presentation.bin and pins its digest.
    bool write(const PreparedFolder& folder) const;

private:
    struct DefaultBuild { };
    // Builds the default records (the public constructor copies them from default_writer()).
    explicit PresentationWriter(DefaultBuild /*unused*/);
    static const PresentationWriter& default_writer();
    PresentationWriter& area_u32(uint32_t offset, uint32_t value);
    std::vector<Bytes> records_;
};

// survival.bin: six budgets and six map lists of 12 ids (a list ends at its first 0).
struct SurvivalWriter {
    SurvivalWriter();
    uint32_t budgets[6];
    uint16_t maps[6][12];
    Bytes payload() const;
    // Writes build/native/survival.bin and pins its digest.
    bool write(const PreparedFolder& folder) const;
};

} // namespace kit
