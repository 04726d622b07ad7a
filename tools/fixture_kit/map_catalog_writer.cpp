#include "tools/fixture_kit/map_catalog_writer.h"

#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/fuzz_seeds.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/startup_writer.h"

#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace kit {

Bytes catalog_map(uint32_t width, uint32_t height, uint32_t seed)
{
    if (width > 255 || height > 255)
        throw std::invalid_argument("catalog_map: a side above 255");
    ByteWriter w;
    w.u8(width).u8(height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Patches of 4 x 3 cells share a code; the codes spread over 0..1023.
            uint32_t patch = (x / 4) + (y / 3) * 11 + seed * 131;
            w.u16((patch * 379u + seed * 17u) % 1024u);
        }
    return w.take();
}

Bytes versus_site_map()
{
    constexpr uint32_t kSiteWidth = 12;
    constexpr uint32_t kSiteHeight = 10;
    // Tile codes by catalog_tile_attribute: kind in the low 5 bits, owner (code / 32) mod 5.
    constexpr uint32_t kPlainCode = 1;
    std::vector<uint16_t> codes(kSiteWidth * kSiteHeight, kPlainCode);
    for (uint32_t army = 0; army < 4; ++army) {
        const uint32_t owner = 32 * (army + 1);
        codes[army * kSiteWidth + 2 * army] = static_cast<uint16_t>(8 + owner); // headquarters at (2 army, army)
        codes[(army + 4) * kSiteWidth + 2 * army] = static_cast<uint16_t>(14 + owner); // base
        codes[(army + 4) * kSiteWidth + 2 * army + 1] = static_cast<uint16_t>(6 + owner); // city
    }
    ByteWriter w;
    w.u8(kSiteWidth).u8(kSiteHeight);
    for (uint16_t code : codes)
        w.u16(code);
    return w.take();
}

Bytes coded_catalog_map(uint32_t width, uint32_t height, const std::vector<uint16_t>& codes)
{
    if (width > 255 || height > 255 || codes.size() != static_cast<size_t>(width) * height)
        throw std::invalid_argument("coded_catalog_map: not one code per cell");
    ByteWriter w;
    w.u8(width).u8(height);
    for (uint16_t code : codes)
        w.u16(code);
    return w.take();
}

uint16_t catalog_map_tile(const Bytes& decoded, uint32_t index)
{
    size_t at = 2 + 2 * static_cast<size_t>(index);
    return static_cast<uint16_t>(decoded.at(at) | decoded.at(at + 1) << 8);
}

Bytes plain_catalog_map(uint32_t width, uint32_t height)
{
    if (width > 255 || height > 255)
        throw std::invalid_argument("plain_catalog_map: a side above 255");
    ByteWriter w;
    w.u8(width).u8(height);
    for (uint32_t cell = 0; cell < width * height; ++cell)
        w.u16(1);
    return w.take();
}

MapCatalog plain_mission_catalog(const CampaignEvents& events, const std::vector<uint32_t>& ids)
{
    MapCatalog catalog(events);
    const uint32_t plain = catalog.add_map(plain_catalog_map(30, 20));
    for (uint32_t id : ids) {
        catalog.set_u32(id, map_row::kMapData, plain);
        catalog.set_u32(id, map_row::kHardMapData, plain);
    }
    return catalog;
}

uint8_t standard_map_type(uint32_t id)
{
    // Bit 0 on the odd ids, whose profile-set byte before it is even, under high bits that differ from row to row.
    return static_cast<uint8_t>((id % 2) | 0x10 * (1 + id % 3));
}

uint8_t standard_army_style(uint32_t id)
{
    return static_cast<uint8_t>(id % 3 == 1 ? 1 + (id + 2) % 5 : 0);
}

uint8_t catalog_tile_attribute(uint32_t code)
{
    // Terrain kind in bits 0-4, owner 0..4 in bits 5-7.
    return static_cast<uint8_t>((code % 32) | ((code / 32) % 5) << 5);
}

PredeployedList& PredeployedList::player(uint32_t player)
{
    w_.u8(254).u8(player).fill(11);
    return *this;
}

PredeployedList& PredeployedList::unit(uint32_t x, uint32_t y, uint32_t type, uint32_t cargo1, uint32_t cargo2)
{
    // x, y, type, flags, HP, ammunition (99 = the type's maximum), fuel, cargo, order, order flag, target.
    w_.u8(x).u8(y).u8(type).u8(0).u8(100).u8(99).u8(99).u8(cargo1).u8(cargo2).u8(0).u8(1).u8(63).u8(63);
    return *this;
}

Bytes PredeployedList::take(bool terminated)
{
    if (terminated)
        w_.u8(255);
    return w_.take();
}

namespace {

// The field values of the standard rows.
uint16_t standard_category(uint32_t id)
{
    if (id >= 1 && id <= 187)
        return static_cast<uint16_t>(2 + id % 7);
    if ((id >= 188 && id <= 209) || (id >= 221 && id <= 223))
        return 9;
    if (id >= 210 && id <= 220)
        return 1;
    return 0; // campaign (and the unused row 0)
}

uint16_t standard_players(uint32_t id)
{
    if (id == 232 || id == 252)
        return 2;
    if (id >= 1 && id <= 187)
        return id % 5 == 3 ? 4 : id % 5 == 4 ? 3 : 2;
    if (id >= 224)
        return static_cast<uint16_t>(2 + id % 3);
    return 2;
}

} // namespace

MapCatalog::MapCatalog(const CampaignEvents& events)
    : rows_(kRowCount, Bytes(map_row::kSize, 0))
    , small_table_(8)
    , co_table_(136)
    , attributes_(1024)
    , events_(events)
{
    for (uint32_t code = 0; code < 1024; ++code)
        attributes_[code] = catalog_tile_attribute(code);
    // The two object graphic names that rows point to.
    const char names[8] = { '0', 'a', '5', 0, '0', 'a', '6', 0 };
    small_table_.assign(names, names + sizeof(names));
    for (uint32_t i = 0; i < co_table_.size(); ++i)
        co_table_[i] = static_cast<uint8_t>(i % 28);
    // The handheld's land resource names lie in this table too: the land writer reads six 4-byte name fields at
    // these offsets, so they hold two letters and a NUL (bytes no CO list of the kit's maps reaches).
    const std::pair<uint32_t, const char*> landNames[]
        = { { 4, "t2" }, { 8, "t0" }, { 20, "p1" }, { 32, "p3" }, { 40, "p0" }, { 52, "f0" } };
    for (const auto& [at, name] : landNames) {
        co_table_[at] = static_cast<uint8_t>(name[0]);
        co_table_[at + 1] = static_cast<uint8_t>(name[1]);
        co_table_[at + 2] = 0;
    }

    const StandardMap standard[]
        = { kVersusSmall, kVersusMedium, kVersusLarge, kSurvival, kWarRoom, kCampaign, kCampaignHard, kCampaignLarge };
    for (const StandardMap& map : standard)
        standard_addresses_.push_back(add_map(catalog_map(map.width, map.height, map.seed)));

    const uint32_t normal_units = add_list(PredeployedList()
                                               .player(1)
                                               .unit(1, 1, 1)
                                               .unit(2, 1, 5, 1)
                                               .player(2)
                                               .unit(20, 10, 2)
                                               .unit(21, 10, 7)
                                               .unit(22, 11, 11, 1, 2)
                                               .take());
    const uint32_t hard_units = add_list(PredeployedList().player(2).unit(3, 4, 3).player(3).unit(5, 6, 26).take());

    for (uint32_t id = 1; id < kRowCount; ++id) {
        const StandardMap* map = &kCampaign;
        if (id <= 187)
            map = id % 3 == 1 ? &kVersusSmall : id % 3 == 2 ? &kVersusMedium : &kVersusLarge;
        else if (id <= 209 || (id >= 221 && id <= 223))
            map = &kSurvival;
        else if (id <= 220)
            map = &kWarRoom;
        else if (id == 240 || id == 250)
            map = &kCampaignLarge;
        set_u32(id, map_row::kMapData, standard_map_address(*map));
        set_u16(id, map_row::kCategory, standard_category(id));
        set_u16(id, map_row::kPlayerCount, standard_players(id));
        set_u32(id, map_row::kNameText, 0x0C000000u + id);
        // Land and weather differ in every row, so a read of one in place of the other shows.
        set_u8(id, map_row::kLand, id % 4);
        set_u8(id, map_row::kWeather, (id + 1) % 4);
        set_u8(id, map_row::kFog, id % 2);
        // The cannons' first countdown 1..4 and period 5..9 (the period keeps its low 4 bits): the two differ in
        // every row, so a read of one in place of the other shows.
        set_u16(id, map_row::kCannonCountdown, 1 + id % 4);
        set_u16(id, map_row::kCannonPeriod, 5 + id % 5);
        set_u16(id, map_row::kTargetDays, 6 + id % 10);
        set_u16(id, map_row::kTargetDays + 2, 4 + id % 10);
        set_u16(id, map_row::kDayLimit, 10 + id % 20);
        set_u16(id, map_row::kDayLimit + 2, 8 + id % 20);
        // Property goals of 30..64: none equals a day limit or a count of target days.
        set_u16(id, map_row::kPropertyGoal, 30 + id % 30);
        set_u16(id, map_row::kPropertyGoal + 2, 35 + id % 30);
        for (uint32_t player = 0; player < 4; ++player) {
            set_u8(id, map_row::kArmies + player, player + 1);
            set_u8(id, map_row::kTeams + player, player);
            set_u8(id, map_row::kHeadquarters + 2 * player, player < standard_players(id) ? player * 2 : 255);
            set_u8(id, map_row::kHeadquarters + 2 * player + 1, player < standard_players(id) ? player : 255);
        }
        for (uint32_t player = 0; player <= 4; ++player)
            for (uint32_t which = 0; which < 2; ++which)
                set_u8(id, map_row::kCos + 2 * player + which, (id + 3 * player + which) % 28);
        // The computer player's profile set of the map (set 0 is the default set 1).
        set_u8(id, map_row::kCpuProfileSet, (id + 1) % 28);
        set_u8(id, map_row::kMapType, standard_map_type(id));
        set_u8(id, map_row::kArmyStyle, standard_army_style(id));
        if (id % 4 == 0) // "0a5" on ids that are multiples of 8, else "0a6"
            set_u32(id, map_row::kSmallTable, kSmallTableAddress + id % 8);
        if (id % 5 == 0)
            set_u32(id, map_row::kCoTable, kCoTableAddress + id % 136);
        if (id >= CampaignEvents::kFirstScriptedMap && id < 252)
            set_u32(id, map_row::kEventRecord, events_.map_event_address(id));
        if (id >= 224 && id <= 251)
            set_u32(id, map_row::kTermsScript, events_.command_address(id - 224));
        if (id >= 188 && id <= 220)
            set_u32(id, map_row::kHintScript, events_.command_address(28 + id - 188));
        if (id >= 224 && id <= 229)
            set_u32(id, map_row::kHardMapData, standard_map_address(kCampaignHard));
        if (id >= 224 && id <= 240 && id != 230)
            set_u32(id, map_row::kPredeployed, normal_units);
        if (id >= 224 && id <= 226)
            set_u32(id, map_row::kHardPredeployed, hard_units);
    }
    set_u16(232, map_row::kLinkedMap, 252);
    // The War Room's linked pair: map 180 (category 7, two players) fought with map 181 (category 8, two players).
    set_u16(180, map_row::kLinkedMap, 181);
    // The War Room maps' computer armies: army p commands CO 1 + (id + 3p) mod 27 with partner 1 + (id + 3p + 1) mod
    // 27 (a CO and a different partner, never a partner without a CO).
    for (uint32_t id = 139; id <= 182; ++id) {
        if (standard_category(id) != 7 && standard_category(id) != 8)
            continue;
        for (uint32_t player = 1; player <= 4; ++player)
            for (uint32_t which = 0; which < 2; ++which)
                set_u8(id, map_row::kCos + 2 * player + which, 1 + (id + 3 * player + which) % 27);
    }
    // The first maps of the Versus list's first tab: plain land with a headquarters, a base and a city of each army
    // (the menu runs open a base's production list).
    const uint32_t sites = add_map(versus_site_map());
    for (uint32_t id : kVersusSiteMapIds)
        set_u32(id, map_row::kMapData, sites);
    // The playable missions and the second fronts they are linked to are fought on plain land of the campaign map's
    // size in the normal campaign (the standard campaign map holds more object cells than a mission may have); their
    // hard streams stay the standard ones.
    const uint32_t missions = add_map(plain_catalog_map(kCampaign.width, kCampaign.height));
    for (uint32_t id = kPlayableMissionFirst; id < kPlayableMissionFirst + kPlayableMissionCount; ++id)
        for (uint32_t map : { id, u16(id, map_row::kLinkedMap) })
            if (map != 0)
                set_u32(map, map_row::kMapData, missions);
}

uint32_t MapCatalog::add_map(const Bytes& decoded)
{
    return add_stream(lz77_compress(decoded));
}

uint32_t MapCatalog::add_stream(const Bytes& stream)
{
    while (area_.size() % 4 != 0)
        area_.push_back(0);
    if (area_.size() + stream.size() > kAreaSize)
        throw std::length_error("MapCatalog: the compressed map area is full");
    uint32_t address = kAreaAddress + static_cast<uint32_t>(area_.size());
    area_.insert(area_.end(), stream.begin(), stream.end());
    return address;
}

uint32_t MapCatalog::add_list(const Bytes& list)
{
    if (lists_.size() + list.size() > kListAreaSize)
        throw std::length_error("MapCatalog: the list area is full");
    uint32_t address = kListAreaAddress + static_cast<uint32_t>(lists_.size());
    lists_.insert(lists_.end(), list.begin(), list.end());
    return address;
}

uint32_t MapCatalog::standard_map_address(const StandardMap& map) const
{
    const StandardMap standard[]
        = { kVersusSmall, kVersusMedium, kVersusLarge, kSurvival, kWarRoom, kCampaign, kCampaignHard, kCampaignLarge };
    for (size_t i = 0; i < std::size(standard); ++i)
        if (standard[i].seed == map.seed)
            return standard_addresses_.at(i);
    throw std::invalid_argument("MapCatalog: not a standard map");
}

void MapCatalog::set_tile_attribute(uint32_t code, uint32_t kind, uint32_t owner)
{
    if (code >= attributes_.size() || kind > 31 || owner > 7)
        throw std::invalid_argument("MapCatalog: a tile attribute out of range");
    attributes_[code] = static_cast<uint8_t>(kind | owner << 5);
}

void MapCatalog::set_u8(uint32_t id, uint32_t offset, uint32_t value)
{
    rows_.at(id).at(offset) = static_cast<uint8_t>(value);
}

void MapCatalog::set_u16(uint32_t id, uint32_t offset, uint32_t value)
{
    set_u8(id, offset, value & 0xFF);
    set_u8(id, offset + 1, value >> 8 & 0xFF);
}

void MapCatalog::set_u32(uint32_t id, uint32_t offset, uint32_t value)
{
    set_u16(id, offset, value & 0xFFFF);
    set_u16(id, offset + 2, value >> 16);
}

uint32_t MapCatalog::u8(uint32_t id, uint32_t offset) const
{
    return rows_.at(id).at(offset);
}

uint32_t MapCatalog::u16(uint32_t id, uint32_t offset) const
{
    return u8(id, offset) | u8(id, offset + 1) << 8;
}

uint32_t MapCatalog::u32(uint32_t id, uint32_t offset) const
{
    return u16(id, offset) | u16(id, offset + 2) << 16;
}

Bytes MapCatalog::payload() const
{
    if (small_table_.size() != 8 || co_table_.size() != 136 || attributes_.size() != 1024)
        throw std::length_error("MapCatalog: a table has the wrong size");
    ByteWriter w;
    w.bytes(area_).fill(kAreaSize - area_.size());
    w.bytes(lists_).fill(kListAreaSize - lists_.size());
    for (const Bytes& row : rows_)
        w.bytes(row);
    w.bytes(small_table_).bytes(co_table_).bytes(attributes_);
    return w.take();
}

Bytes MapCatalog::file() const
{
    return fixed_payload(kMagic, payload());
}

bool MapCatalog::write(const PreparedFolder& folder) const
{
    return folder.write_pinned_fixed("map_catalog.bin", kMagic, payload()) && events_.pin_layout();
}

bool write_map_catalog(const PreparedFolder& folder)
{
    CampaignEvents events;
    return events.write(folder) && MapCatalog(events).write(folder);
}

bool write_catalog_data(const PreparedFolder& folder)
{
    return write_map_catalog(folder) && write_startup(folder);
}

std::vector<std::string> catalog_data_pins(const PreparedFolder& folder)
{
    std::vector<std::string> lines;
    for (const char* name : { "map_catalog.bin", "campaign_events.bin", "startup.bin" }) {
        Bytes file = read_file(folder.native_path(name));
        if (file.size() >= 4)
            lines.push_back(std::string(name) + " " + digest_text(fnv1a64(Bytes(file.begin() + 4, file.end()))));
    }
    lines.push_back("campaign_events.layout " + CampaignEvents().layout_text());
    return lines;
}

int run_fuzz_seed_maps_command(int argc, char** argv)
{
    Bytes longer = catalog_map(10, 8, 1);
    longer.push_back(0);
    Bytes bad_code = catalog_map(6, 5, 2);
    bad_code[2 + 2 * 7] = 0x00;
    bad_code[3 + 2 * 7] = 0x04; // tile code 1024
    Bytes truncated = lz77_compress(catalog_map(12, 12, 4));
    truncated.resize(truncated.size() / 2);
    return write_fuzz_seeds("fuzz-seed-maps", argc, argv,
        {
            { "small.map", lz77_compress(catalog_map(10, 8, 1)) },
            { "medium.map", lz77_compress(catalog_map(20, 14, 3)) },
            { "largest.map", lz77_compress(catalog_map(40, 32, 8)) },
            { "one-cell.map", lz77_compress(catalog_map(1, 1, 9)) },
            { "longer-than-size.map", lz77_compress(longer) },
            { "shorter-than-size.map", lz77_compress(Bytes(longer.begin(), longer.end() - 3)) },
            { "too-wide.map", lz77_compress(catalog_map(41, 2, 10)) },
            { "too-many-cells.map", lz77_compress(catalog_map(40, 33, 11)) },
            { "zero-height.map", lz77_compress(catalog_map(5, 0, 12)) },
            { "tile-code-1024.map", lz77_compress(bad_code) },
            { "truncated.map", truncated },
            { "units.map", PredeployedList().player(1).unit(1, 1, 1).unit(2, 1, 5, 1).player(2).unit(3, 3, 2).take() },
            { "units-unterminated.map", PredeployedList().player(1).unit(1, 1, 1).take(false) },
            { "units-bad-cargo.map", PredeployedList().player(1).unit(1, 1, 1, 2).take() },
        });
}

} // namespace kit
