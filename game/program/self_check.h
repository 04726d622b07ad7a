// The developers' self-check runs of the game program: each one starts the real program (data, window, sound,
// battle) on the direct battle, replaces the player's keys by a key mask scripted per frame, writes PPM frame dumps
// at chosen frames, compares the battle's state at its end point and prints one line beginning "PASS" (status 0)
// or the reason of its failure (status 1).
//
// A run takes over the window's poll and presentation through the services table; the rest of the program runs
// as it always does.
#pragma once

#include <cstdint>
#include <string>

// A run, known by its option.
struct SelfCheckRun;

// The run of a self-check option; nullptr for an unknown option.
const SelfCheckRun* self_check_find(const std::string& option);
// Paces the window on the runs' frame clock, which never sleeps (before the window opens): 60 frames make one second
// of the run's own time.
void self_check_use_run_clock();
// Sets the run's flags before the battle is prepared, hands the battle runs' test units to the main loop
// (`direct_battle_units`), and puts the run's poll and presentation in force (and the runs' frame clock, but in the
// audio run).
void self_check_begin(const SelfCheckRun* run);
// The run in progress (nullptr in a normal run).
const SelfCheckRun* self_check_current();
// 1 when the run in progress starts on the front end (the boot run) instead of the direct battle.
int self_check_front_run();
// The switches of start-up a run changes (each 1 or 0): the day banner and the daily services (off in the battle
// runs, the two-front run and the menu runs), battle cutscenes (off in the battle runs but the cutscene run).
int self_check_banner_on();
int self_check_cutscene_on();
// The COs of the direct battle (1): given in "--battle" and the CO run ("--smoke-co"); the other runs on the direct
// battle (0) leave both players without COs.
int self_check_direct_cos_on();
// The boot intro before the title (off in the menu, Design Room and campaign runs).
int self_check_intro_on();
// Ends the run after the loop (`loop_failed` when it ended by a failure) or after a failed start (`start_failed`):
// compares the state, prints the success line or the failure line, restores the services in force before the run;
// true when the run passed.
bool self_check_finish(bool loop_failed);

// What a battle run knows of its battle's players for the match's end: the map's player count (victory tracking
// runs for 2..4) and victory rules (bit 0: rout ends a player), whether it is a campaign battle, and per player 1..4
// whether it is in play, its team, whether it has built a unit and whether it still holds one; then the match's end
// as the victory check leaves it.
struct SmokeMatchSide {
    bool in_game = false;
    uint8_t team = 0;
    bool built = false;
    bool has_units = false;
};
struct SmokeMatch {
    uint32_t player_count = 0;
    uint8_t victory_rules = 0;
    bool campaign = false;
    SmokeMatchSide sides[5]; // index 0 unused
    uint8_t finished = 0; // 1 once the match is decided
    uint8_t winner = 0; // the winning player (0: none)
};
// One victory check over what the run knows, for a frame in which no map effect and no cutscene holds it: a player
// in play with the rout rule on, a unit built and none left is routed (out of play); then one team left (or none)
// decides the match, won by the first player still in play (in the campaign player 1 when on its team). Does
// nothing once decided or while tracking is off; several teams leave the match going on (a run takes no property).
void self_check_match_check(SmokeMatch& match);

// The run's reset (program start, tests).
void port_self_check_reset();
