// CO selection, tag swap and battle music: giving players their commanding officer (and a tag partner) before and
// during a battle, refreshing what depends on the COs, the tag swap of a human and of a computer player, the music
// of the current player, and the per-CO questions of the front end and the cutscene (saved picture and palette
// variants, win quotes).
//
// A CO byte is the CO id 0..27 in bits 0-6 (0 = none) and a flag in bit 7, allowed only with a non-zero id.
#pragma once

#include <cstdint>

// Music tracks of the powers: CO power, tag power and super power, for an allied army and for the other one.
inline constexpr int32_t kMusicCoPowerAllied = 29;
inline constexpr int32_t kMusicCoPower = 28;
inline constexpr int32_t kMusicTagPowerAllied = 46;
inline constexpr int32_t kMusicTagPower = 47;
inline constexpr int32_t kMusicSuperPowerAllied = 31;
inline constexpr int32_t kMusicSuperPower = 32;
inline constexpr int32_t kMusicOff = -1;

// Gives player 1..player count a single CO (0 none). 0 without change for player 0 or above the map's player count,
// a value above 255, an id above 27, the byte 128, while a cutscene runs or a unit is selected; else 1, or 0 when
// the task runtime has latched a fault afterwards.
int port_co_select(uint32_t player, uint32_t co);
// The same for a CO and a tag partner. Also refused: a partner above 255 or with an id above 27 or 0, a partner
// equal to the CO, a partner without a CO.
int port_co_set_pair(uint32_t player, uint32_t co, uint32_t partner);
// A CO and a partner as the mode drivers, the Versus setup and the campaign keep them, partner 0 meaning none:
// port_co_select for partner 0, else port_co_set_pair; its answer.
int port_co_assign(uint32_t player, uint32_t co, uint32_t partner);
// MovementCost: skills, move-cost selectors, terrain star changes and property counts rebuilt (after turn changes
// and CO changes).
void port_co_refresh();

// 1 when the current player may tag-swap now: the match is open and nothing is presented, the player has a
// partner and has not yet swapped during a tag power, in a two-front battle the other front is decided, no
// cutscene runs and no unit is selected.
int port_co_can_swap();
// The human player's tag swap: 0 when refused; 1 when the swap presentation started; otherwise the result of the
// partner's super power (port_power_activate, during a tag power) or of the turn end (a plain swap).
int port_co_swap();
// The computer player's tag swap: 0 when refused; the result of port_power_activate when it is called, else 1. The
// turn is not ended and no play counter is raised.
int port_co_swap_ai();

// The music track of the current player: -1 with battle music off; the power tracks while a power runs; else the
// theme of its commanding CO through the campaign's music control.
int32_t port_battle_music();
// The theme song of the player's commanding CO (0 for a player outside 1..4 or an id without a row).
uint32_t Player_GetCoThemeSong(uint32_t player);
// 1 when the player plays an allied army: outside the campaign unless its commanding CO's army is 5; in the
// campaign on maps 224, 234 and 236, else for a human player.
int Player_IsAlliedNations(uint32_t player);

// The saved picture variant (bit 6) and palette variant (bits 3..5) of the last byte of a CO's play record; 0 for
// a CO above 27.
uint32_t Co_GetSavedPictureVariant(uint32_t co);
uint32_t Co_GetSavedPaletteVariant(uint32_t co);
// One of the CO's three win-quote text ids, chosen by Rng_Next() mod 3 (one random draw); 0 for an id without a
// row, after the draw.
int32_t Co_PickWinQuote(uint32_t co);
// With a tag record of the pair: its i32 entry which + 2 x (variant mod 2) (0 when that entry lies beyond the
// record); without a partner Co_PickWinQuote(co); with a partner but no tag record Co_PickWinQuote of the partner
// when `which` is non-zero, else of the CO.
int32_t Co_GetPairWinQuote(uint32_t co, uint32_t partner, uint32_t which, uint32_t variant);
