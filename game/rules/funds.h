// Funds, income and production of the current front: the income of a property, collecting it at the start of a
// turn, spending, the production mask of a site, the build list of a base, airport or port (or a city or
// headquarters where ground units may deploy), buying a unit, and the points counters of the play records.
//
// Every refusal answers 0 or null and spends nothing: no funds, no free unit slot, no site, a busy battle.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

struct MenuButton;

// One entry of the build list: a unit type and whether the current player can pay for it.
struct BuildMenuEntry {
    uint8_t type;
    uint8_t state; // kBuildAffordable or kBuildTooExpensive
};
static_assert(sizeof(BuildMenuEntry) == 2);

inline constexpr uint8_t kBuildAffordable = 0;
inline constexpr uint8_t kBuildTooExpensive = 2;
// The build list holds at most one entry per unit type, followed by an entry of type 0.
inline constexpr uint32_t kBuildMenuCapacity = kUnitTypeCount;

// Production masks of a site: the unit class bits (kind flags) it can produce.
inline constexpr uint32_t kProduceGround = 7;
inline constexpr uint32_t kProduceAir = 16;
inline constexpr uint32_t kProduceNaval = 32;

// A player's funds spent and the play records' total of human spending stop here.
inline constexpr uint32_t kFundsSpentMax = 999999999;

// The build list (one record; port_funds_reset assigns a default one).
struct FundsState {
    // The current build list and its length.
    BuildMenuEntry gBuildMenuEntries[kBuildMenuCapacity + 1];
    uint32_t gBuildMenuCount;
    // The property whose build list is open.
    int32_t site_x;
    int32_t site_y;
};
extern FundsState funds_state;

// --- Income and spending -------------------------------------------------------------------------------------

// The income of one property: 0 when the attribute's kind yields no income (Ov000_gIncomeTerrain); else the
// battle's funds per property, + 100 with skill 70 and + 100 with skill 15 of the player's commanding CO.
int32_t IncreaseFunds(uint32_t player, uint32_t attribute);
// Nothing on day 0; else Player_AddFunds(current player, its income).
void CurrentPlayer_CollectIncome();
// Spends funds of a player (the caller has checked them): while the current player is human the play records'
// total grows (at most 999,999,999), the funds fall by amount and the player's funds spent grow (at most
// 999,999,999).
void Player_SpendFunds(uint32_t player, uint32_t amount);
// The price of a unit type for the player: Unit_GetValuePerHp x 10.
int32_t Player_GetUnitPrice(uint32_t player, uint32_t type);

// --- Production --------------------------------------------------------------------------------------------------

// The production mask of a cell: 0 unless it lies inside the map, belongs to the current player and holds no unit
// (all-unit layer); then a city or headquarters gives 7 where DeployCity allows ground units, an airport 16, a
// port 32, a base 7, every other kind 0.
uint32_t groups(int32_t x, int32_t y);
// 1 when groups(x, y) is non-zero.
int port_production_available(int32_t x, int32_t y);
// Opens the build list of a site: 0 while the cutscene runs or the match is decided, or when the site produces
// nothing; else the site is remembered, the list filled, and 1 when it is not empty.
int port_production_open(int32_t x, int32_t y);
// Buys entry `index` of the open list on the remembered site: 0 while the cutscene runs or the match is decided,
// for an index past the list, when the site produces nothing now (a unit moved onto it, it changed owner), or
// when the purchase fails; else port_player_ui_dirty := 1 and 1.
int port_production_buy(uint32_t index);
// Fills the build list: the build order's types whose kind flags meet the mask and that the current player may
// build, each affordable (0) or too expensive (2) for its funds.
void BuildMenu_FillList(uint32_t mask);
// Outside the campaign BuildMenu_CanBuildUnitOutsideCampaign, in the campaign Campaign_CanPlayerBuildUnit.
int BuildMenu_CanBuildUnit(uint32_t player, uint32_t type);
// 1 for every type but 26 (the first argument is not read).
int BuildMenu_CanBuildUnitOutsideCampaign(const void* ignored, uint32_t type);
// Buys a unit of the current player on (x, y): null when the funds are below the price or no slot is free
// (nothing spent); else the price is spent and, for a human player, its bought counter of the type grows.
UnitRecord* CurrentPlayer_BuyUnit(int32_t x, int32_t y, uint32_t type);
// Unit_Create; a created unit is marked as having acted and the unit layers are refreshed (func_020c8888).
UnitRecord* Unit_SpawnWaited(int32_t x, int32_t y, uint32_t type);

// --- Play records ------------------------------------------------------------------------------------------------

// Points into the play records: the total at byte 900 (at most 999,999) and the two counters at bytes 0 and 4
// (each at most 99,999).
void PlayRecords_AddCoins(uint32_t points);

// The module's reset: an empty build list, no site (new battle, each test).
void port_funds_reset();
