/*
 * Holds a settable copy of the turn-cycle rules and writes it into the game's global tables on
 * request. Repair lists, fuel burn, rearm cost and maximum fuel live as bytes inside the combat
 * data's unit records, while the remaining per-type tables are plain arrays of this class. Setters
 * change only the object; bind() first binds the combat data and then copies the arrays and two
 * generated property tables into the field tables by name. Those tables outlive the object, so a
 * test has to call bind_default() afterwards to put the battle builder's bytes back.
 */
#include "tools/fixture_kit/turn_data.h"

#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/presentation_writer.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace kit {

namespace {

// Handheld unit record offsets of the two list pointers, and the bytes of a list.
constexpr uint32_t kRepairPointer = 100;
// This pointer leads to the daily fuel burn list, one signed byte per terrain kind.
constexpr uint32_t kSecondPointer = 104;
constexpr uint32_t kListBytes = 32;
constexpr uint8_t kOrderEnd = 255;
// Seven kinds times five owners are 35 codes; with the end mark that makes 36 entries of 2 bytes.
constexpr uint32_t kOwnerCodeTableBytes = 72;

// Writes bytes into the field_v3.bin table of that name, as the loader copies a byte table.
void write_field(const char* name, const uint8_t* bytes, size_t size)
{
    for (const native_battle_art::FieldRecord& record : native_battle_art::kFieldRecords) {
        if (std::strcmp(record.name, name) != 0)
            continue;
        // Only tables of one-byte elements are accepted. A size below the table's is allowed and
        // leaves the remaining bytes as they were.
        if (size > record.bytes || record.element != 1)
            throw std::length_error(std::string("TurnData: field table ") + name);
        std::memcpy(record.table, bytes, size);
        return;
    }
    throw std::invalid_argument(std::string("TurnData: no field table ") + name);
}

// The battle builder's field_v3.bin payload, built once a process: it depends on nothing but the kit's constants,
// and every test's TearDown binds its tables again.
const Bytes& default_field_payload()
{
    static const Bytes payload = RulesDataFiles().field_payload();
    return payload;
}

// The battle builder's bytes of a field table.
Bytes default_field(const char* name)
{
    const Bytes& payload = default_field_payload();
    // The payload is a concatenation of records, so a table is cut out by its record's offset and
    // size.
    uint32_t index = FieldBuilder::record_index(name);
    auto begin = payload.begin() + FieldBuilder::record_offset(index);
    return Bytes(begin, begin + FieldBuilder::record_size(index));
}

Bytes owner_codes()
{
    ByteWriter codes;
    // The owner runs fastest, so a kind's codes sit together: group g and owner o are at entry 5 *
    // g + o. Kind 14, the second group, with owner 2 is entry 7. The 0xFFFF after the loops ends
    // the list.
    for (uint8_t kind : kOwnerCodeKinds)
        for (uint32_t owner = 0; owner <= 4; ++owner)
            codes.u16(property_code(kind, owner));
    codes.u16(0xFFFF);
    Bytes bytes = codes.take();
    bytes.resize(kOwnerCodeTableBytes, 0);
    return bytes;
}

Bytes property_kinds()
{
    // One flag for each of the 32 terrain kinds, indexed by the kind itself.
    Bytes kinds(32, 0);
    for (uint8_t kind : { kCity, kHq, kAirport, kPort, kBase, kTower })
        kinds[kind] = 1;
    return kinds;
}

// The tables written by bind(), by name.
const char* const kTables[]
    = { "Ov000_gFuelFreeTerrain", "port_direct_data_ov000_022f5cac", "port_direct_data_ov000_022f5ce4",
          "data_ov000_022b3834", "port_direct_gOwnerCellCodes", "port_direct_Ov000_gUrbanTerrain" };

} // namespace

// Delegates to the copy constructor with a static built through the Build overload. That tag is
// what keeps the first construction from calling this constructor again.
TurnData::TurnData()
    : TurnData([] {
        static const TurnData built { Build {} };
        return built;
    }())
{
}

TurnData::TurnData(Build)
{
    std::memset(fuel_free_, 0, sizeof(fuel_free_));
    std::memset(suppliable_, 0, sizeof(suppliable_));
    std::memset(supplier_, 0, sizeof(supplier_));
    std::memset(build_order_, kOrderEnd, sizeof(build_order_));
    std::vector<uint8_t> order;
    for (uint8_t type = 1; type < 27; ++type) {
        uint8_t flags = kind_flags(type);
        // The flags are compared as a whole value, so any type that is not exactly air or sea gets
        // the ground defaults.
        if (flags == kDomainAir) {
            repairs_on(type, { kAirport });
            burn(type, kAirDailyBurn);
        } else if (flags == kDomainSea) {
            repairs_on(type, { kPort });
            burn(type, kNavalDailyBurn);
        } else {
            repairs_on(type, { kCity, kHq, kBase });
            burn(type, 0);
        }
        suppliable(type, type != kTypeSpecial);
        order.push_back(type);
    }
    // Type 0 is outside the loop but still has lists of its own, so they are cleared here; it is
    // left out of the build order.
    repairs_on(0, {});
    burn(0, 0);
    supplier(kSupplyType, true);
    build_order(order);
}

uint8_t TurnData::kind_flags(uint8_t type)
{
    return rules_unit_types().at(type).kind_flags;
}

uint32_t TurnData::list_offset(uint8_t type, uint32_t pointer_offset)
{
    const PresentationWriter& presentation = combat_.files().presentation;
    uint32_t address = presentation.unit_terrain_u32(kKitUnitRecords + type * kUnitRecordSize + pointer_offset);
    // The record stores an address, while callers need an index into the area's bytes. Testing the
    // lower bound first keeps the unsigned subtraction from wrapping, and adding kListBytes makes
    // sure the whole list fits, not just its first byte.
    if (address < kKitUnitTerrainArea || address - kKitUnitTerrainArea + kListBytes > kKitUnitTerrainAreaSize)
        throw std::logic_error("TurnData: a unit list outside the unit and terrain area");
    return address - kKitUnitTerrainArea;
}

TurnData& TurnData::repairs_on(uint8_t type, std::initializer_list<uint8_t> kinds)
{
    Bytes& area = combat_.files().presentation.record("unit_terrain_bytes");
    uint32_t at = list_offset(type, kRepairPointer);
    // Clearing first makes the call replace the list instead of adding to it. Kinds must stay
    // below 32, since at() checks the end of the whole area and not of this list.
    std::fill(area.begin() + at, area.begin() + at + kListBytes, 0);
    for (uint8_t kind : kinds)
        area.at(at + kind) = 1;
    return *this;
}

TurnData& TurnData::burn(uint8_t type, int8_t per_day)
{
    for (uint8_t kind = 0; kind < kListBytes; ++kind)
        burn(type, kind, per_day);
    return *this;
}

TurnData& TurnData::burn(uint8_t type, uint8_t kind, int8_t per_day)
{
    Bytes& area = combat_.files().presentation.record("unit_terrain_bytes");
    // The sign survives as a two's complement byte: -1 is stored as 255.
    area.at(list_offset(type, kSecondPointer) + kind) = static_cast<uint8_t>(per_day);
    return *this;
}

TurnData& TurnData::rearm_cost(uint8_t type, uint16_t cost)
{
    // The cost is stored low byte first through the byte setter: 300 becomes 44, then 1.
    combat_.files()
        .presentation.unit_u8(type, kUnitRearmCost, static_cast<uint8_t>(cost))
        .unit_u8(type, kUnitRearmCost + 1, static_cast<uint8_t>(cost >> 8));
    return *this;
}

TurnData& TurnData::max_fuel(uint8_t type, uint8_t fuel)
{
    combat_.files().presentation.unit_u8(type, kUnitMaxFuel, fuel);
    return *this;
}

// The type indexes a 28-entry array without a check, here and in suppliable() and supplier(), so
// it must be below 28.
TurnData& TurnData::fuel_free(uint8_t type, uint8_t kind)
{
    fuel_free_[type] = kind;
    return *this;
}

TurnData& TurnData::suppliable(uint8_t type, bool on)
{
    suppliable_[type] = on ? 1 : 0;
    return *this;
}

TurnData& TurnData::supplier(uint8_t type, bool on)
{
    supplier_[type] = on ? 1 : 0;
    return *this;
}

TurnData& TurnData::build_order(const std::vector<uint8_t>& types)
{
    // Exactly 28 types are accepted and leave no room for an end mark; a shorter order is followed
    // by 255s.
    if (types.size() > sizeof(build_order_))
        throw std::length_error("TurnData: a build order of at most 28 types");
    std::memset(build_order_, kOrderEnd, sizeof(build_order_));
    std::copy(types.begin(), types.end(), build_order_);
    return *this;
}

bool TurnData::bind() const
{
    // When the combat data is refused, none of the tables below has been touched. A missing or too
    // small field table throws instead of returning false.
    if (!combat_.bind())
        return false;
    write_field("Ov000_gFuelFreeTerrain", fuel_free_, sizeof(fuel_free_));
    write_field("port_direct_data_ov000_022f5cac", suppliable_, sizeof(suppliable_));
    write_field("port_direct_data_ov000_022f5ce4", supplier_, sizeof(supplier_));
    write_field("data_ov000_022b3834", build_order_, sizeof(build_order_));
    Bytes codes = owner_codes();
    write_field("port_direct_gOwnerCellCodes", codes.data(), codes.size());
    Bytes kinds = property_kinds();
    write_field("port_direct_Ov000_gUrbanTerrain", kinds.data(), kinds.size());
    return true;
}

bool TurnData::bind_default()
{
    if (!CombatData::bind_default())
        return false;
    // Restores exactly the tables listed in kTables. A table newly written by bind() must be added
    // there too, or its test values stay in place for later tests.
    for (const char* name : kTables) {
        Bytes bytes = default_field(name);
        write_field(name, bytes.data(), bytes.size());
    }
    return true;
}

} // namespace kit
