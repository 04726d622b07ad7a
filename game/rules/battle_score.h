// The match score record of a finished battle: the human side's speed, power and technique scores with their rank,
// the bonus counts, the points of the campaign, and one result entry per army 1..4 (the COs' experience before and
// after the battle, the properties and units left on the map). The campaign sets the points before it asks the
// battle rules to fill the entries (BattleResults_Fill); its debrief and the experience award read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The five property counters of a result entry and of the neutral owner, in this order.
enum ResultProperty : uint32_t {
    kResultCities = 0,
    kResultBases = 1,
    kResultAirports = 2,
    kResultPorts = 3,
    kResultTowers = 4,
    kResultPropertyKinds = 5,
};

// The result of one army (40 bytes). Index 0 of each pair is the first CO slot (the commanding CO), index 1 the
// second (the tag partner).
struct BattleResultEntry {
    uint16_t co[2]; // 0: the CO bytes (id in bits 0-6, the flag in bit 7)
    uint16_t rank_before[2]; // 4: the COs' ranks before the battle
    uint16_t rank_after[2]; // 8: their ranks with the gained experience
    uint16_t bonus_kind[2]; // 12: experience bonus kind 0..3
    int32_t experience_remainder[2]; // 16: experience mod 1000, after the withdrawal
    int32_t experience_gained[2]; // 24: experience the battle gives each CO
    uint8_t properties[kResultPropertyKinds]; // 32: ResultProperty counts of the army's cells
    uint8_t unit_count; // 37: units on the map, a transport counting its cargo too
    uint8_t army; // 38
    uint8_t pad_27; // 39
};

// The match score record (196 bytes).
struct BattleScoreRecord {
    uint8_t speed; // 0: 0..100
    uint8_t power; // 1: 0..100
    uint8_t technique; // 2: 0..100
    uint8_t rank; // 3: 2..5
    uint8_t scored_player; // 4
    uint8_t pad_05; // 5
    uint16_t total; // 6: speed + power + technique
    uint8_t bonus_counts[5]; // 8
    uint8_t special_map; // 13
    uint8_t pad_0E[2]; // 14
    int32_t points_balance; // 16: the play records' points less the best points already recorded
    int32_t points_won; // 20: the base experience of the result entries
    int32_t best_recorded; // 24: the experience withdrawn from each CO before the new is counted
    uint8_t neutral_properties[kResultPropertyKinds]; // 28: ResultProperty counts of the neutral cells
    uint8_t pad_21[3]; // 33
    BattleResultEntry results[4]; // 36: armies 1..4
};

static_assert(sizeof(BattleResultEntry) == 40);
static_assert(offsetof(BattleResultEntry, rank_before) == 4);
static_assert(offsetof(BattleResultEntry, rank_after) == 8);
static_assert(offsetof(BattleResultEntry, bonus_kind) == 12);
static_assert(offsetof(BattleResultEntry, experience_remainder) == 16);
static_assert(offsetof(BattleResultEntry, experience_gained) == 24);
static_assert(offsetof(BattleResultEntry, properties) == 32);
static_assert(offsetof(BattleResultEntry, unit_count) == 37);
static_assert(offsetof(BattleResultEntry, army) == 38);

static_assert(sizeof(BattleScoreRecord) == 196);
static_assert(offsetof(BattleScoreRecord, scored_player) == 4);
static_assert(offsetof(BattleScoreRecord, total) == 6);
static_assert(offsetof(BattleScoreRecord, bonus_counts) == 8);
static_assert(offsetof(BattleScoreRecord, special_map) == 13);
static_assert(offsetof(BattleScoreRecord, points_balance) == 16);
static_assert(offsetof(BattleScoreRecord, points_won) == 0x14);
static_assert(offsetof(BattleScoreRecord, best_recorded) == 0x18);
static_assert(offsetof(BattleScoreRecord, neutral_properties) == 28);
static_assert(offsetof(BattleScoreRecord, results) == 36);
static_assert(std::has_unique_object_representations_v<BattleScoreRecord>);

// The record of the last finished battle (one record; port_battle_score_reset assigns a default one).
struct BattleScoreState {
    BattleScoreRecord data_022a7a9c;
};
extern BattleScoreState battle_score_state;

// Clears the record (new run, each test).
void port_battle_score_reset();
