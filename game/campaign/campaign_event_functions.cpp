/*
 * Holds a fixed array of function pointers that gives each row of the bindings table its native
 * code. Functions that already answer an int go in by address, while void actions are wrapped in a
 * captureless lambda returning 0, so both fit the one EventCallback type.
 * port_campaign_event_functions_install copies entry i into the function field of row i, and
 * relocated triggers and commands point at those rows. Position is therefore the only link between
 * a function and its row: inserting, dropping or swapping an entry binds later rows to the wrong
 * code without a compile error.
 */
#include "game/campaign/campaign_event_functions.h"

#include "game/campaign/campaign_objects.h"
#include "game/campaign/satellite.h"
#include "game/campaign/story_map.h"

// An action answers nothing; the table holds it as a function that answers 0.
#define KEST_EVENT_ACTION(name)                                                                                        \
    [] {                                                                                                               \
        name();                                                                                                        \
        return 0;                                                                                                      \
    }

namespace {

// The functions of the bindings rows, in row order.
const EventCallback kCampaignEventFunctions[kEventBindingCount] = {
    KEST_EVENT_ACTION(port_campaign_bolt_stop_shake),
    KEST_EVENT_ACTION(port_campaign_choice_disable),
    KEST_EVENT_ACTION(port_campaign_choice_enable),
    &port_campaign_choice_first,
    KEST_EVENT_ACTION(func_02019b94),
    KEST_EVENT_ACTION(func_02019bc0),
    KEST_EVENT_ACTION(port_campaign_event_pop),
    KEST_EVENT_ACTION(port_campaign_event_push),
    &Player1Team_HasPlayerInGame,
    KEST_EVENT_ACTION(port_campaign_satellite_fire),
    KEST_EVENT_ACTION(port_campaign_satellite_charge),
    nullptr, // data_02157480 (placeholder)
    nullptr, // data_02168140 (placeholder)
    &Ov001_MapLacksObjectKinds11To13,
    &Ov001_MapLacksObjectKind10,
    &Ov001_MapLacksObjectKind9,
    &Ov001_MapLacksObjectKind4,
    &Ov001_ActingUnitDestXAbove7,
    &Ov001_AllCurrentPlayerUnitsWaited,
    &Ov001_AllCurrentPlayerUnitsOutOfFuel,
    &Ov001_Player1HasNoInfantry,
    &Ov001_InfantryAndApcWaitedAndArtilleryHasWaited,
    &func_ov001_02350900,
    &Ov001_RocketsAndMissilesWaitedAndAntiAirHasWaited,
    &Ov001_HasNoReadyShipOrBCopter,
    &Ov001_CurrentPlayerHasWaitedFootUnit,
    &Ov001_Player2HasNoRareraderu,
    &Ov001_IsMoveDestPlayer1Airport,
    &Ov001_IsKind4ObjectCountNot4,
    KEST_EVENT_ACTION(func_ov001_02350d44),
    &Ov001_HasNoPlayer1Lander,
    &Ov001_IsTileOwnedByPlayer1_x9y1,
    KEST_EVENT_ACTION(func_ov001_02350e34),
    &Ov001_IsTileOwnedByPlayer1_x7y6,
    &Ov001_IsTileOwnedByPlayer1Or2_x17y1,
    &Ov001_IsMoveDestComTowerOfPlayer1Or2,
    KEST_EVENT_ACTION(func_ov001_02350fa8),
    KEST_EVENT_ACTION(func_ov001_02350fb8),
    &Ov001_HasNoPlayer3HeavyTank,
    &Ov001_IsTileOwnedByPlayer1_x23y14,
    KEST_EVENT_ACTION(func_ov001_023510c4),
    &Ov001_IsFullHpKind4ObjectCountNot4,
    &Ov001_HasStealthLowOnFuel,
    &Ov001_IsActingStealthLowOnFuel,
    &ActingUnit_IsWaitedCarrier,
    KEST_EVENT_ACTION(Ov001_ShowLowFuelStealth),
    &Map_HasZadideOnMarkedTile,
    KEST_EVENT_ACTION(func_ov001_02351538),
    &func_ov001_02351640,
    KEST_EVENT_ACTION(func_ov001_023516a4),
    KEST_EVENT_ACTION(func_ov001_023516b8),
    &func_ov001_023516c8,
    &port_campaign_satellite_destroyed,
    &port_campaign_satellite_nearly_charged,
    &port_campaign_satellite_charged,
    &func_ov001_02351744,
    KEST_EVENT_ACTION(Ov001_SetWeatherClear),
    KEST_EVENT_ACTION(port_campaign_rain_sound_stop),
    KEST_EVENT_ACTION(port_campaign_rain_sound),
    KEST_EVENT_ACTION(func_ov001_023517f4),
    &func_ov001_02351804,
    KEST_EVENT_ACTION(MapObjects_ClearKind2Variants),
    KEST_EVENT_ACTION(OtherMapObjects_ClearKind2Variants),
    KEST_EVENT_ACTION(port_campaign_volcano_preview_other),
    KEST_EVENT_ACTION(port_campaign_volcano_preview),
    &func_ov001_02351b88,
    &func_ov001_02351c58,
    &func_ov001_02351cc8,
    KEST_EVENT_ACTION(func_ov001_02351d28),
    KEST_EVENT_ACTION(func_ov001_02351d3c),
    KEST_EVENT_ACTION(port_campaign_bolt_discharge),
    KEST_EVENT_ACTION(port_campaign_bolt_impact),
    KEST_EVENT_ACTION(port_campaign_bolt_charge),
    KEST_EVENT_ACTION(port_campaign_bolt_break),
    KEST_EVENT_ACTION(port_campaign_bolt_flash_sound),
    KEST_EVENT_ACTION(port_campaign_bolt_long_flash),
    KEST_EVENT_ACTION(port_campaign_bolt_final_flash),
    KEST_EVENT_ACTION(port_campaign_bolt_short_flash),
    KEST_EVENT_ACTION(Ov001_StartUnitTaskAt15_10),
    KEST_EVENT_ACTION(Ov001_StartUnitTaskAt9_12),
    KEST_EVENT_ACTION(Ov001_StartUnitTaskAt3_10),
    KEST_EVENT_ACTION(Ov001_SpawnZadideAt15_10),
    KEST_EVENT_ACTION(Ov001_SpawnZadideAt9_12),
    KEST_EVENT_ACTION(Ov001_SpawnZadideAt3_10),
    &Ov001_CanSpawnZadideAt15_10,
    &Ov001_CanSpawnZadideAt9_12,
    &Ov001_CanSpawnZadideAt3_10,
    KEST_EVENT_ACTION(func_ov001_02352250),
    KEST_EVENT_ACTION(func_ov001_02352280),
};

} // namespace

#undef KEST_EVENT_ACTION

// The installer reads exactly kEventBindingCount entries through this pointer, and the length is
// not passed along. Entry 0, port_campaign_bolt_stop_shake, goes to row 0, and entry 13,
// Ov001_MapLacksObjectKinds11To13, to row 13. Entries 11 and 12 are null and must stay in line
// with the rows of kind Placeholder, which the installer skips. Too many entries would not
// compile, but too few would leave the last ones null, and their rows would then count as not
// installed.
const EventCallback* port_campaign_event_functions()
{
    // The array is constant and lives as long as the program, so the caller may keep the pointer
    // and must not free it. Handing it out calls none of the functions.
    return kCampaignEventFunctions;
}
