/*
 * Copies battle records to and from save blocks as raw bytes, each public function handing its
 * record to one of two templates that take the byte count from the span's fixed extent.
 */
#include "game/rules/battle_state.h"

#include <cstring>

namespace {

// Copies the first out.size() bytes of a record into a save block.
template <typename Record, size_t N> void save_bytes(const Record& record, std::span<uint8_t, N> out)
{
    // A block may be shorter than its record, but a longer one would read past the record's end.
    static_assert(N <= sizeof(Record));
    std::memcpy(out.data(), &record, N);
}

// Copies a save block over the first in.size() bytes of a record.
template <typename Record, size_t N> void load_bytes(Record& record, std::span<const uint8_t, N> in)
{
    static_assert(N <= sizeof(Record));
    std::memcpy(&record, in.data(), N);
}

} // namespace

void BattleRules_SaveBlock(const BattleRules& rules, std::span<uint8_t, kRuleBlockSize> out)
{
    save_bytes(rules, out);
}

void BattleRules_LoadBlock(BattleRules& rules, std::span<const uint8_t, kRuleBlockSize> in)
{
    load_bytes(rules, in);
}

void MapHeader_SaveBlock(const MapHeader& header, std::span<uint8_t, kMapHeaderSaveSize> out)
{
    save_bytes(header, out);
}

void MapHeader_LoadBlock(MapHeader& header, std::span<const uint8_t, kMapHeaderSaveSize> in)
{
    // N is 64 of the header's 184 bytes, so unk_3E is split: its first two bytes are loaded, the
    // other 120 keep their values.
    load_bytes(header, in);
}

void UnitRecord_SaveBlock(const UnitRecord& unit, std::span<uint8_t, kUnitRecordSize> out)
{
    save_bytes(unit, out);
}

void UnitRecord_LoadBlock(UnitRecord& unit, std::span<const uint8_t, kUnitRecordSize> in)
{
    load_bytes(unit, in);
}

void PlayerRecord_SaveBlock(const PlayerRecord& player, std::span<uint8_t, kPlayerRecordSize> out)
{
    save_bytes(player, out);
}

void PlayerRecord_LoadBlock(PlayerRecord& player, std::span<const uint8_t, kPlayerRecordSize> in)
{
    // N equals the record size, 152, so nothing of the previous player record remains.
    load_bytes(player, in);
}
