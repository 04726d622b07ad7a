// Victory, defeat and battle results of each front: the match record, the victory check after every action and
// at the end of each day (rout, headquarters captured, yield, property goal, day limit), the removal of a
// defeated army and the hand-over of its properties, the winner (the last team standing), the result panels of
// both screens (or the front end's result screen when enabled), and the power and technique scores.
//
// Each front has its own MatchRecord: record 0 belongs to front 0's battle state (data_02183b08), record 1 to
// front 1's (data_02189cd8); every operation works on the record of the current battle state.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// The victory record of a front (80 bytes).
struct MatchRecord {
    int32_t enabled; // 1 while victory tracking runs on the front
    int32_t finished; // 1 once the match is decided
    int32_t release_seen; // 1 after a frame with no key held while the result is shown
    int32_t winner; // the winning player 1..4; 0 = no winner (a draw, or no players)
    int32_t last_reason; // MatchReason of the last defeat or ending
    int32_t capturer[kPlayerCount + 1]; // per player: who captured its headquarters, 0 = nobody
    int32_t capture_x[kPlayerCount + 1]; // per player: the captured headquarters cell
    int32_t capture_y[kPlayerCount + 1];
};
static_assert(sizeof(MatchRecord) == 80);

// Reason codes of a match record's last reason; the first four are also the defeat reason bits of a player.
enum MatchReason : int32_t {
    kReasonRouted = 1,
    kReasonHqCaptured = 2,
    kReasonYielded = 8,
    kReasonPropertyGoal = 32, // the defeat reason of the losers of the property goal and of the day limit
    kReasonDayLimit = 33,
};

// The victory state (one record; port_match_reset clears the matches and result_started, port_victory_reset all).
struct VictoryState {
    // The two records (front 0, front 1).
    MatchRecord matches[2];
    // 1 when the front end's result screen replaces the result panels of this module.
    uint32_t result_enabled;
    // 1 once that screen was started for the current match.
    uint32_t result_started;
};
extern VictoryState victory_state;

// Rule bits of the map header's victory rules.
inline constexpr uint8_t kVictoryRuleRout = 1;
inline constexpr uint8_t kVictoryRuleHq = 2;
// Keys A, B and Start, which dismiss a result.
inline constexpr uint16_t kResultKeys = 0x0B;

// The settings-table keys of the play counters of defeats of human players (outside Survival), of enemies routed
// and of headquarters taken on a human player's turn: byte offsets of one u32 each in gPlayRecords.
inline constexpr char kPinPlayDefeats[] = "play_records.defeats";
inline constexpr char kPinPlayEnemiesRouted[] = "play_records.enemies_routed";
inline constexpr char kPinPlayHqsTaken[] = "play_records.hqs_taken";

// --- Record and queries ----------------------------------------------------------------------------------------

// Zeroes both records, result_started := 0, and resets the front end's result screen (battle preparation).
void port_match_reset();
// Starts tracking on the current front: result_started := 0, the front end's result screen reset, the record
// zeroed; with 2..4 players enabled := 1 and 1, else 0.
int port_match_start();
// result_enabled := on != 0.
void port_match_result_enable(int on);
// The module's reset: port_match_reset, and result_enabled := 0.
void port_victory_reset();
int port_match_enabled();
int port_match_finished();
int32_t port_match_winner();
// Finished of record 0 or 1; 0 for another index.
int port_match_front_finished(uint32_t record);

// --- Checks ----------------------------------------------------------------------------------------------------

// The victory check of the current front; nothing while map effects are pending, tracking is off, the match is
// decided or a cutscene runs.
void port_match_check();
// The day-limit check at the end of a turn: when the limit day ends, players below the highest property total
// are defeated and the match ends (a draw when several teams remain). 1 when the match is now decided.
int port_match_end_day();
// The current player yields (while tracking runs, undecided and without a cutscene); 1, or 0 when refused.
int port_match_yield();
// Records that `player`'s headquarters at (x, y) was captured by `capturer` (while tracking runs, for a player
// 1..player count other than the capturer).
void port_match_capture(uint32_t player, uint32_t capturer, int32_t x, int32_t y);
// Gives a cell a property kind and owner: the tile code of the kind's picture for the owner (owner 0..4) and the
// attribute kind | owner x 32.
void port_match_set_property(int32_t x, int32_t y, uint32_t kind, uint32_t owner);
// Removes a defeated player's army and hands its properties (and, for a captured headquarters, the headquarters
// cell, turned into a city) to new_owner.
void defeat(uint32_t player, uint32_t reason, uint32_t new_owner);
// Marks a player defeated on the current day with a reason, and counts the defeat in the play records.
void LinkPlayer_MarkDefeated(uint32_t player, uint32_t reason);

// --- Result ------------------------------------------------------------------------------------------------------

// Input while a result is shown: 1 when the battle is to end (after a frame with no keys, A, B or Start), or the
// front end's result screen's answer when it is enabled.
int port_match_input(uint16_t keys);
// Starts the front end's result screen of a decided match once, when it is enabled (the result panels' drawing
// calls it first); faults "result screen initialization failed" when it cannot start.
void port_match_show_result_screen();

// One step of a result panel: a text line, or a place where another module draws.
struct MatchPanelItem {
    enum Kind : uint8_t {
        kText, // text at (x, y) in colour
        kFrontScore, // port_front_result_draw_score(screen)
        kExperience, // port_campaign_experience_draw(screen, upper)
    };
    Kind kind;
    int32_t x;
    int32_t y;
    uint32_t colour;
    char text[32];
};
inline constexpr uint32_t kMatchPanelItems = 24;
// A result panel: the colour of rows 0..4 (the rows below are 0xFF172D42 to row 50 and 0xFF20384C to row 191)
// and the items in drawing order.
struct MatchPanel {
    uint32_t band_colour;
    uint32_t count;
    MatchPanelItem items[kMatchPanelItems];
};
// Colours of the panels.
inline constexpr uint32_t kPanelBandCampaign = 0xFFECBF64;
inline constexpr uint32_t kPanelBandOther = 0xFF6DCBD1;
inline constexpr uint32_t kPanelHeader = 0xFF172D42;
inline constexpr uint32_t kPanelBody = 0xFF20384C;
inline constexpr uint32_t kPanelLabel = 0xFFC6D3DF;
inline constexpr uint32_t kPanelValue = 0xFFFAF4DF;
// The content of the lower (upper 0) or upper (upper 1) panel of the current front's decided match; false when
// nothing of this module is drawn (the match is undecided, or the front end's result screen is shown instead).
bool MatchPanel_Build(uint32_t upper, MatchPanel* panel);

// --- Counts and scores -------------------------------------------------------------------------------------------

// The sums of the player's 27 units-built and units-lost counters.
uint32_t Player_CountUnitsBuilt(uint32_t player);
uint32_t Player_CountUnitsLost(uint32_t player);
// 0..100: the player's best kills in one turn x 1000 / the units built by the players of other teams (0 unless a
// player of player 1's team and the player are in the game).
int32_t BattleScore_Power(uint32_t player);
// 0..100: base - lost x 100 / built over the player's team in the game (base 120 in the campaign, else 110); 0
// when nothing was built or more was lost than built (and under the guards of BattleScore_Power).
int32_t BattleScore_Technique(uint32_t player);
