// The War Room's battle driver: a challenge map of the catalogue (category 7, ids 139..182), alone or with its
// linked second map as a two-front battle, fought by player 1 against computer armies on one of four tables. The
// battle opens in a CO-select phase; deploying starts it; its result is entered into the best-result table kept in
// the play records, with the rank counters and coins, and then committed.
//
// The setup phase, the CO choice and the deploy also serve Survival battles (game kind 3) while a Survival run is
// active.
#pragma once

#include <cstdint>

// The War Room's maps and tables.
inline constexpr uint32_t kWarFirstMap = 139;
inline constexpr uint32_t kWarLastMap = 182;
inline constexpr uint32_t kWarMapCount = kWarLastMap - kWarFirstMap + 1; // 44
inline constexpr uint32_t kWarTables = 4;
inline constexpr uint32_t kWarEntries = 3;
inline constexpr uint16_t kWarMapCategory = 7;
inline constexpr uint16_t kWarSecondMapCategory = 8;

// The best-result table in the play records: 4 tables x 44 maps x 3 little-endian u32 entries from byte 1308.
// Entry bits: 0-4 CO, 5-9 tag partner, 10-19 days, 20-29 score.
inline constexpr uint32_t kWarScoreTableAt = 1308;
inline constexpr uint32_t kWarScoreTableBytes = 2112;
inline constexpr uint32_t kWarMaxDays = 1023;
inline constexpr uint32_t kWarMaxScore = 300;
// The play counters of War Room battles by score rank 5, 4, 3 and any other.
inline constexpr uint32_t kWarRankCounterAt = 912;

// Byte offset of entry k of table t for map m in the play records.
inline constexpr uint32_t war_entry_offset(uint32_t table, uint32_t map, uint32_t entry)
{
    return kWarScoreTableAt + 528 * table + 12 * (map - kWarFirstMap) + 4 * entry;
}
// Entry k (0 best) of table t for map m; 0 outside the table.
uint32_t port_war_entry(uint32_t table, uint32_t map, uint32_t entry);
// The fields of an entry.
inline constexpr uint32_t war_entry_co(uint32_t entry)
{
    return entry & 31u;
}
inline constexpr uint32_t war_entry_partner(uint32_t entry)
{
    return (entry >> 5) & 31u;
}
inline constexpr uint32_t war_entry_days(uint32_t entry)
{
    return (entry >> 10) & 1023u;
}
inline constexpr uint32_t war_entry_score(uint32_t entry)
{
    return (entry >> 20) & 1023u;
}

// 1 while the current front is in its CO-select phase and is a War Room battle, or a Survival battle while a
// Survival run is active.
int port_war_setup_active();
// CO 20 always; another CO 1..27 when its unlocked bit (bit 31 of its play record's first word) is set.
int port_war_co_available(uint32_t co);
// The second map of a category-7 map with a valid linked pair (both supported, the second of category 8, both of
// two players), else 0.
uint32_t port_war_second_map(uint32_t map);
// 1 on a two-front battle or on tables 2 and 3.
int port_war_requires_partner();
// Player 1's partner now: front 1's player 1 CO on a two-front battle, else player 1's tag partner.
uint32_t port_war_setup_partner();
// Sets player 1's CO and partner (0 none) during the setup phase; 1, or 0 when refused.
int port_war_choose_cos(uint32_t co, uint32_t partner);
// Prepares the battle of a War Room map on a table 0..3; 0, or -1 (the current front is left at 0).
int port_war_prepare(uint32_t map, uint32_t table);
// Ends the setup phase and starts the battle; 1, or 0 when it cannot start.
int port_war_deploy();
// Records a finished War Room battle won by `winner` (0 none) and commits it: 1, also for a battle of another kind;
// 0 with the play records as they were.
int port_war_record_result(int32_t winner);
