// The campaign self-check runs: from the title through the main menu's Campaign and New, the prologue pages and the
// world map (its key cycle to the run's mission, the campaign unlocked for the missions after the first), the
// mission's briefing and terms, the CO picker (its first offer accepted), the launch presentation cut short and its
// wipe, into the mission's battle: the opening dialogue skipped with Start, the turn ended from the field menu (which
// the mission's end-of-turn list answers with the win), the result screen confirmed, and back on the world map.
//
// The keys are scripted by frame: the front end's every kCampaignRunStep-th frame gets the key its screen and phase
// call for, the battle's keys follow the dialogue and the match by battle frame.
#pragma once

#include <cstdint>

// Makes the campaign run of `mission` (1..28) the one in progress, with nothing seen yet.
void self_check_campaign_begin(uint32_t mission);
// The run's keys of this frame; 0 ends the run. A run that stops at its guard sets `*reason` to its line.
int self_check_campaign_poll(uint16_t* keys, const char** reason);
// After the frame's presentation: the dump at the end point.
void self_check_campaign_present();
// The run's end: the mission was played through every stage, won, recorded cleared in the profile, and the world map
// is back. Prints the success line (true); false leaves the failure line to the caller (the state is logged).
bool self_check_campaign_finish();
// The campaign run's reset (program start, tests): nothing seen, no mission.
void port_self_check_campaign_reset();
