// The bindings table of the campaign's event data: each handheld code address that the event data names, and the
// native function (or placeholder object) it is bound to. Functions whose port has not landed yet are present as
// "port_missing_" placeholders that fault with the handheld name when a script reaches them.
#include "game/campaign/campaign_events.h"
#include "game/shell/base/fault_latch.h"

// Gives every handheld code address that the event data names a native row to point at. Relocation
// swaps an address in a trigger or command for a pointer to its row, and the row then supplies the
// function to call or, for the two placeholders, just an object. Each stub takes no arguments,
// keeps no state and passes its own handheld name to port_missing_reached, whose result it
// returns. Control therefore runs from a trigger or script command, through a row, into one stub.
// The stubs and objects stand above the table because its initialisers take their addresses.
uint8_t data_02157480 = 0;
// A separate object from the one above, so that the two placeholder rows hold different addresses
// and stay distinguishable. The stored value plays no part, as the table takes only the address.
uint8_t data_02168140 = 0;

namespace {

// Like every stub here it has the shape int (), because EventCallback is one pointer type for all
// function rows. This one sits in an Action row, so the int it returns is not used as an answer.
int port_missing_func_02003f8c()
{
    // The string is the handheld name, while the row's own name is port_campaign_bolt_stop_shake.
    // A search for either leads to address 0x02003F8C, so keep the two in step with that row.
    return port_missing_reached("func_02003f8c");
}

// Bound at 0x0201993C, where the row's name ends in choice_disable; the next stub, at 0x02019950,
// is the choice_enable one. Both have the same type, so swapping them in the table would still
// compile.
int port_missing_func_0201993c()
{
    return port_missing_reached("func_0201993c");
}

int port_missing_func_02019950()
{
    return port_missing_reached("func_02019950");
}

// The first of four Value rows. Its int is tested for 1 or 0, so unlike an Action's result it
// decides something, and a function bound here has to return one of those two numbers.
int port_missing_func_020199a4()
{
    return port_missing_reached("func_020199a4");
}

// For this stub and the next the row repeats the handheld name instead of giving a port_campaign_
// one, so the fault text and the diagnostic name agree.
int port_missing_func_02019b94()
{
    return port_missing_reached("func_02019b94");
}

int port_missing_func_02019bc0()
{
    return port_missing_reached("func_02019bc0");
}

// The pop function has the lower address, 0x020B9C68, and so comes before push at 0x020B9C9C. The
// table follows addresses here, not the order in which a push and a pop would be used.
int port_missing_func_020b9c68()
{
    return port_missing_reached("func_020b9c68");
}

int port_missing_func_020b9c9c()
{
    return port_missing_reached("func_020b9c9c");
}

// The first Condition, answering true or false. Its name carries no address, so the row at
// 0x020D5D2C is the one place that ties it to the number in the event data.
int port_missing_Player1Team_HasPlayerInGame()
{
    return port_missing_reached("Player1Team_HasPlayerInGame");
}

// Bound at 0x020F2134 under a name ending in satellite_fire; the charge action follows at
// 0x020F216C. The three satellite tests are Value rows much further down, from 0x02351708.
int port_missing_func_020f2134()
{
    return port_missing_reached("func_020f2134");
}

int port_missing_func_020f216c()
{
    return port_missing_reached("func_020f216c");
}

// Stub order and row order part here, because the two placeholder rows come just before this one
// and have no stub. Counting from 0 this is stub 11 but row 13, so any list of functions in row
// order must leave entries 11 and 12 for the placeholders.
int port_missing_Ov001_MapLacksObjectKinds11To13()
{
    return port_missing_reached("Ov001_MapLacksObjectKinds11To13");
}

int port_missing_Ov001_MapLacksObjectKind10()
{
    return port_missing_reached("Ov001_MapLacksObjectKind10");
}

int port_missing_Ov001_MapLacksObjectKind9()
{
    return port_missing_reached("Ov001_MapLacksObjectKind9");
}

// One of three conditions whose names speak of kind 4 objects. They have separate rows at
// 0x02350610, 0x02350CD4 and 0x023510FC, so the full name in the fault is needed to tell which one
// a script reached.
int port_missing_Ov001_MapLacksObjectKind4()
{
    return port_missing_reached("Ov001_MapLacksObjectKind4");
}

int port_missing_Ov001_ActingUnitDestXAbove7()
{
    return port_missing_reached("Ov001_ActingUnitDestXAbove7");
}

int port_missing_Ov001_AllCurrentPlayerUnitsWaited()
{
    return port_missing_reached("Ov001_AllCurrentPlayerUnitsWaited");
}

int port_missing_Ov001_AllCurrentPlayerUnitsOutOfFuel()
{
    return port_missing_reached("Ov001_AllCurrentPlayerUnitsOutOfFuel");
}

int port_missing_Ov001_Player1HasNoInfantry()
{
    return port_missing_reached("Ov001_Player1HasNoInfantry");
}

int port_missing_Ov001_InfantryAndApcWaitedAndArtilleryHasWaited()
{
    return port_missing_reached("Ov001_InfantryAndApcWaitedAndArtilleryHasWaited");
}

// Nothing in the name or the signature shows that this is a Condition; only the kind in the row at
// 0x02350900 does. Check the row before replacing a stub, since a condition must return a
// meaningful answer.
int port_missing_func_ov001_02350900()
{
    return port_missing_reached("func_ov001_02350900");
}

int port_missing_Ov001_RocketsAndMissilesWaitedAndAntiAirHasWaited()
{
    return port_missing_reached("Ov001_RocketsAndMissilesWaitedAndAntiAirHasWaited");
}

int port_missing_Ov001_HasNoReadyShipOrBCopter()
{
    return port_missing_reached("Ov001_HasNoReadyShipOrBCopter");
}

int port_missing_Ov001_CurrentPlayerHasWaitedFootUnit()
{
    return port_missing_reached("Ov001_CurrentPlayerHasWaitedFootUnit");
}

int port_missing_Ov001_Player2HasNoRareraderu()
{
    return port_missing_reached("Ov001_Player2HasNoRareraderu");
}

int port_missing_Ov001_IsMoveDestPlayer1Airport()
{
    return port_missing_reached("Ov001_IsMoveDestPlayer1Airport");
}

int port_missing_Ov001_IsKind4ObjectCountNot4()
{
    return port_missing_reached("Ov001_IsKind4ObjectCountNot4");
}

// An Action in the middle of a run of Conditions. Neighbouring stubs do not share a kind, so it
// cannot be inferred from position.
int port_missing_func_ov001_02350d44()
{
    return port_missing_reached("func_ov001_02350d44");
}

int port_missing_Ov001_HasNoPlayer1Lander()
{
    return port_missing_reached("Ov001_HasNoPlayer1Lander");
}

// A callback receives no arguments, so a script cannot pass a tile to it. That is why each tile in
// this family has a function and a row of its own: x9y1 at 0x02350DDC, x7y6 at 0x02350E6C, x17y1
// at 0x02350EC4 and x23y14 at 0x0235106C.
int port_missing_Ov001_IsTileOwnedByPlayer1_x9y1()
{
    return port_missing_reached("Ov001_IsTileOwnedByPlayer1_x9y1");
}

int port_missing_func_ov001_02350e34()
{
    return port_missing_reached("func_ov001_02350e34");
}

int port_missing_Ov001_IsTileOwnedByPlayer1_x7y6()
{
    return port_missing_reached("Ov001_IsTileOwnedByPlayer1_x7y6");
}

// Its name differs from the other tile conditions in more than the coordinates: it says player 1
// or 2 where they say player 1, so it cannot share an implementation with them by changing the
// tile alone.
int port_missing_Ov001_IsTileOwnedByPlayer1Or2_x17y1()
{
    return port_missing_reached("Ov001_IsTileOwnedByPlayer1Or2_x17y1");
}

int port_missing_Ov001_IsMoveDestComTowerOfPlayer1Or2()
{
    return port_missing_reached("Ov001_IsMoveDestComTowerOfPlayer1Or2");
}

int port_missing_func_ov001_02350fa8()
{
    return port_missing_reached("func_ov001_02350fa8");
}

int port_missing_func_ov001_02350fb8()
{
    return port_missing_reached("func_ov001_02350fb8");
}

int port_missing_Ov001_HasNoPlayer3HeavyTank()
{
    return port_missing_reached("Ov001_HasNoPlayer3HeavyTank");
}

int port_missing_Ov001_IsTileOwnedByPlayer1_x23y14()
{
    return port_missing_reached("Ov001_IsTileOwnedByPlayer1_x23y14");
}

int port_missing_func_ov001_023510c4()
{
    return port_missing_reached("func_ov001_023510c4");
}

int port_missing_Ov001_IsFullHpKind4ObjectCountNot4()
{
    return port_missing_reached("Ov001_IsFullHpKind4ObjectCountNot4");
}

// The next stub has almost the same name but a different subject, the acting unit. This one is
// bound at 0x02351174 and that one at 0x02351268, both as Conditions.
int port_missing_Ov001_HasStealthLowOnFuel()
{
    return port_missing_reached("Ov001_HasStealthLowOnFuel");
}

int port_missing_Ov001_IsActingStealthLowOnFuel()
{
    return port_missing_reached("Ov001_IsActingStealthLowOnFuel");
}

int port_missing_ActingUnit_IsWaitedCarrier()
{
    return port_missing_reached("ActingUnit_IsWaitedCarrier");
}

// An Action at 0x02351334, although the two similarly named stubs above are Conditions. Its result
// is not used.
int port_missing_Ov001_ShowLowFuelStealth()
{
    return port_missing_reached("Ov001_ShowLowFuelStealth");
}

int port_missing_Map_HasZadideOnMarkedTile()
{
    return port_missing_reached("Map_HasZadideOnMarkedTile");
}

int port_missing_func_ov001_02351538()
{
    return port_missing_reached("func_ov001_02351538");
}

// A Condition at 0x02351640 with Actions on both sides, 0x02351538 before it and 0x023516A4 after
// it.
int port_missing_func_ov001_02351640()
{
    return port_missing_reached("func_ov001_02351640");
}

int port_missing_func_ov001_023516a4()
{
    return port_missing_reached("func_ov001_023516a4");
}

int port_missing_func_ov001_023516b8()
{
    return port_missing_reached("func_ov001_023516b8");
}

int port_missing_func_ov001_023516c8()
{
    return port_missing_reached("func_ov001_023516c8");
}

// The first of three Value rows in succession: 0x02351708, 0x0235172C and 0x02351738. Their row
// names end in satellite_destroyed, satellite_nearly_charged and satellite_charged, and each
// answer is tested for 1 or 0.
int port_missing_func_02351708()
{
    return port_missing_reached("func_02351708");
}

int port_missing_func_0235172c()
{
    return port_missing_reached("func_0235172c");
}

int port_missing_func_02351738()
{
    return port_missing_reached("func_02351738");
}

// Back to a Condition straight after the three Value rows. The string keeps the ov001 part that
// those three lack, as the handheld names are not uniform and must be copied exactly.
int port_missing_func_ov001_02351744()
{
    return port_missing_reached("func_ov001_02351744");
}

int port_missing_Ov001_SetWeatherClear()
{
    return port_missing_reached("Ov001_SetWeatherClear");
}

// The stop function has the lower address, 0x023517D4, and the one that its row calls
// port_campaign_rain_sound follows at 0x023517E4.
int port_missing_func_023517d4()
{
    return port_missing_reached("func_023517d4");
}

int port_missing_func_023517e4()
{
    return port_missing_reached("func_023517e4");
}

int port_missing_func_ov001_023517f4()
{
    return port_missing_reached("func_ov001_023517f4");
}

int port_missing_func_ov001_02351804()
{
    return port_missing_reached("func_ov001_02351804");
}

// Bound at 0x023518CC, with its Other counterpart next at 0x02351988. Only that prefix separates
// the two names.
int port_missing_MapObjects_ClearKind2Variants()
{
    return port_missing_reached("MapObjects_ClearKind2Variants");
}

int port_missing_OtherMapObjects_ClearKind2Variants()
{
    return port_missing_reached("OtherMapObjects_ClearKind2Variants");
}

// Here the row whose name ends in _other comes first, at 0x02351A4C, and the plain one second, at
// 0x02351AF0. That is the reverse of the ClearKind2Variants pair above, so do not carry the order
// over from there.
int port_missing_func_02351a4c()
{
    return port_missing_reached("func_02351a4c");
}

int port_missing_func_02351af0()
{
    return port_missing_reached("func_02351af0");
}

// The first of three Conditions in a row, at 0x02351B88, 0x02351C58 and 0x02351CC8; the two stubs
// after them are Actions again.
int port_missing_func_ov001_02351b88()
{
    return port_missing_reached("func_ov001_02351b88");
}

int port_missing_func_ov001_02351c58()
{
    return port_missing_reached("func_ov001_02351c58");
}

int port_missing_func_ov001_02351cc8()
{
    return port_missing_reached("func_ov001_02351cc8");
}

int port_missing_func_ov001_02351d28()
{
    return port_missing_reached("func_ov001_02351d28");
}

int port_missing_func_ov001_02351d3c()
{
    return port_missing_reached("func_ov001_02351d3c");
}

// Starts a run of eight Actions, 0x02351D50 to 0x02351E20, whose row names begin
// port_campaign_bolt_. The ninth of that family, stop_shake, lies apart in the table's first row.
int port_missing_func_02351d50()
{
    return port_missing_reached("func_02351d50");
}

int port_missing_func_02351d74()
{
    return port_missing_reached("func_02351d74");
}

int port_missing_func_02351d9c()
{
    return port_missing_reached("func_02351d9c");
}

int port_missing_func_02351dc8()
{
    return port_missing_reached("func_02351dc8");
}

int port_missing_func_02351dd8()
{
    return port_missing_reached("func_02351dd8");
}

int port_missing_func_02351de8()
{
    return port_missing_reached("func_02351de8");
}

int port_missing_func_02351e04()
{
    return port_missing_reached("func_02351e04");
}

int port_missing_func_02351e20()
{
    return port_missing_reached("func_02351e20");
}

// Starts nine stubs made of three operations at three positions, each time in the order 15_10,
// 9_12, 3_10. With no arguments to a callback, every combination needs its own function and row.
int port_missing_Ov001_StartUnitTaskAt15_10()
{
    return port_missing_reached("Ov001_StartUnitTaskAt15_10");
}

int port_missing_Ov001_StartUnitTaskAt9_12()
{
    return port_missing_reached("Ov001_StartUnitTaskAt9_12");
}

int port_missing_Ov001_StartUnitTaskAt3_10()
{
    return port_missing_reached("Ov001_StartUnitTaskAt3_10");
}

// An Action. The table holds no link between it and the CanSpawn condition for the same position
// at 0x0235204C, so a script that wants the test has to name both addresses.
int port_missing_Ov001_SpawnZadideAt15_10()
{
    return port_missing_reached("Ov001_SpawnZadideAt15_10");
}

int port_missing_Ov001_SpawnZadideAt9_12()
{
    return port_missing_reached("Ov001_SpawnZadideAt9_12");
}

int port_missing_Ov001_SpawnZadideAt3_10()
{
    return port_missing_reached("Ov001_SpawnZadideAt3_10");
}

// Kind changes here within the group of nine: the six stubs before it are Actions, while this and
// the next two are Conditions whose answer counts.
int port_missing_Ov001_CanSpawnZadideAt15_10()
{
    return port_missing_reached("Ov001_CanSpawnZadideAt15_10");
}

int port_missing_Ov001_CanSpawnZadideAt9_12()
{
    return port_missing_reached("Ov001_CanSpawnZadideAt9_12");
}

int port_missing_Ov001_CanSpawnZadideAt3_10()
{
    return port_missing_reached("Ov001_CanSpawnZadideAt3_10");
}

int port_missing_func_ov001_02352250()
{
    return port_missing_reached("func_ov001_02352250");
}

// Belongs to the last counted row, index 88. Index 89 is the zero end row.
int port_missing_func_ov001_02352280()
{
    return port_missing_reached("func_ov001_02352280");
}

} // namespace

// Rows ascend by handheld address, with the 87 stubs and two placeholders making 89. For example,
// 0x020199A4 in the event data leads to row 3, a Value bound to port_missing_func_020199a4.
// Relocated records keep pointers to rows, so the array must stay in place for the whole run.
// Every initialiser is a constant, so the table is filled before any start-up code runs. When
// adding a row, raise kEventBindingCount too: too many rows fail to compile, but too few leave
// zero rows inside the counted range without an error.
const EventBinding gEventBindings[kEventBindingCount + 1] = {
    { 0x02003F8C, EventBindingKind::Action, port_missing_func_02003f8c, nullptr, "port_campaign_bolt_stop_shake" },
    { 0x0201993C, EventBindingKind::Action, port_missing_func_0201993c, nullptr, "port_campaign_choice_disable" },
    { 0x02019950, EventBindingKind::Action, port_missing_func_02019950, nullptr, "port_campaign_choice_enable" },
    { 0x020199A4, EventBindingKind::Value, port_missing_func_020199a4, nullptr, "port_campaign_choice_first" },
    { 0x02019B94, EventBindingKind::Action, port_missing_func_02019b94, nullptr, "func_02019b94" },
    { 0x02019BC0, EventBindingKind::Action, port_missing_func_02019bc0, nullptr, "func_02019bc0" },
    { 0x020B9C68, EventBindingKind::Action, port_missing_func_020b9c68, nullptr, "port_campaign_event_pop" },
    { 0x020B9C9C, EventBindingKind::Action, port_missing_func_020b9c9c, nullptr, "port_campaign_event_push" },
    { 0x020D5D2C, EventBindingKind::Condition, port_missing_Player1Team_HasPlayerInGame, nullptr,
        "Player1Team_HasPlayerInGame" },
    { 0x020F2134, EventBindingKind::Action, port_missing_func_020f2134, nullptr, "port_campaign_satellite_fire" },
    { 0x020F216C, EventBindingKind::Action, port_missing_func_020f216c, nullptr, "port_campaign_satellite_charge" },
    { 0x02157480, EventBindingKind::Placeholder, nullptr, &data_02157480, "data_02157480" },
    { 0x02168140, EventBindingKind::Placeholder, nullptr, &data_02168140, "data_02168140" },
    { 0x02350560, EventBindingKind::Condition, port_missing_Ov001_MapLacksObjectKinds11To13, nullptr,
        "Ov001_MapLacksObjectKinds11To13" },
    { 0x023505C0, EventBindingKind::Condition, port_missing_Ov001_MapLacksObjectKind10, nullptr,
        "Ov001_MapLacksObjectKind10" },
    { 0x023505E8, EventBindingKind::Condition, port_missing_Ov001_MapLacksObjectKind9, nullptr,
        "Ov001_MapLacksObjectKind9" },
    { 0x02350610, EventBindingKind::Condition, port_missing_Ov001_MapLacksObjectKind4, nullptr,
        "Ov001_MapLacksObjectKind4" },
    { 0x02350638, EventBindingKind::Condition, port_missing_Ov001_ActingUnitDestXAbove7, nullptr,
        "Ov001_ActingUnitDestXAbove7" },
    { 0x0235066C, EventBindingKind::Condition, port_missing_Ov001_AllCurrentPlayerUnitsWaited, nullptr,
        "Ov001_AllCurrentPlayerUnitsWaited" },
    { 0x02350708, EventBindingKind::Condition, port_missing_Ov001_AllCurrentPlayerUnitsOutOfFuel, nullptr,
        "Ov001_AllCurrentPlayerUnitsOutOfFuel" },
    { 0x023507A8, EventBindingKind::Condition, port_missing_Ov001_Player1HasNoInfantry, nullptr,
        "Ov001_Player1HasNoInfantry" },
    { 0x02350824, EventBindingKind::Condition, port_missing_Ov001_InfantryAndApcWaitedAndArtilleryHasWaited, nullptr,
        "Ov001_InfantryAndApcWaitedAndArtilleryHasWaited" },
    { 0x02350900, EventBindingKind::Condition, port_missing_func_ov001_02350900, nullptr, "func_ov001_02350900" },
    { 0x02350940, EventBindingKind::Condition, port_missing_Ov001_RocketsAndMissilesWaitedAndAntiAirHasWaited, nullptr,
        "Ov001_RocketsAndMissilesWaitedAndAntiAirHasWaited" },
    { 0x02350A1C, EventBindingKind::Condition, port_missing_Ov001_HasNoReadyShipOrBCopter, nullptr,
        "Ov001_HasNoReadyShipOrBCopter" },
    { 0x02350B28, EventBindingKind::Condition, port_missing_Ov001_CurrentPlayerHasWaitedFootUnit, nullptr,
        "Ov001_CurrentPlayerHasWaitedFootUnit" },
    { 0x02350BE4, EventBindingKind::Condition, port_missing_Ov001_Player2HasNoRareraderu, nullptr,
        "Ov001_Player2HasNoRareraderu" },
    { 0x02350C60, EventBindingKind::Condition, port_missing_Ov001_IsMoveDestPlayer1Airport, nullptr,
        "Ov001_IsMoveDestPlayer1Airport" },
    { 0x02350CD4, EventBindingKind::Condition, port_missing_Ov001_IsKind4ObjectCountNot4, nullptr,
        "Ov001_IsKind4ObjectCountNot4" },
    { 0x02350D44, EventBindingKind::Action, port_missing_func_ov001_02350d44, nullptr, "func_ov001_02350d44" },
    { 0x02350D60, EventBindingKind::Condition, port_missing_Ov001_HasNoPlayer1Lander, nullptr,
        "Ov001_HasNoPlayer1Lander" },
    { 0x02350DDC, EventBindingKind::Condition, port_missing_Ov001_IsTileOwnedByPlayer1_x9y1, nullptr,
        "Ov001_IsTileOwnedByPlayer1_x9y1" },
    { 0x02350E34, EventBindingKind::Action, port_missing_func_ov001_02350e34, nullptr, "func_ov001_02350e34" },
    { 0x02350E6C, EventBindingKind::Condition, port_missing_Ov001_IsTileOwnedByPlayer1_x7y6, nullptr,
        "Ov001_IsTileOwnedByPlayer1_x7y6" },
    { 0x02350EC4, EventBindingKind::Condition, port_missing_Ov001_IsTileOwnedByPlayer1Or2_x17y1, nullptr,
        "Ov001_IsTileOwnedByPlayer1Or2_x17y1" },
    { 0x02350F28, EventBindingKind::Condition, port_missing_Ov001_IsMoveDestComTowerOfPlayer1Or2, nullptr,
        "Ov001_IsMoveDestComTowerOfPlayer1Or2" },
    { 0x02350FA8, EventBindingKind::Action, port_missing_func_ov001_02350fa8, nullptr, "func_ov001_02350fa8" },
    { 0x02350FB8, EventBindingKind::Action, port_missing_func_ov001_02350fb8, nullptr, "func_ov001_02350fb8" },
    { 0x02350FF0, EventBindingKind::Condition, port_missing_Ov001_HasNoPlayer3HeavyTank, nullptr,
        "Ov001_HasNoPlayer3HeavyTank" },
    { 0x0235106C, EventBindingKind::Condition, port_missing_Ov001_IsTileOwnedByPlayer1_x23y14, nullptr,
        "Ov001_IsTileOwnedByPlayer1_x23y14" },
    { 0x023510C4, EventBindingKind::Action, port_missing_func_ov001_023510c4, nullptr, "func_ov001_023510c4" },
    { 0x023510FC, EventBindingKind::Condition, port_missing_Ov001_IsFullHpKind4ObjectCountNot4, nullptr,
        "Ov001_IsFullHpKind4ObjectCountNot4" },
    { 0x02351174, EventBindingKind::Condition, port_missing_Ov001_HasStealthLowOnFuel, nullptr,
        "Ov001_HasStealthLowOnFuel" },
    { 0x02351268, EventBindingKind::Condition, port_missing_Ov001_IsActingStealthLowOnFuel, nullptr,
        "Ov001_IsActingStealthLowOnFuel" },
    { 0x023512EC, EventBindingKind::Condition, port_missing_ActingUnit_IsWaitedCarrier, nullptr,
        "ActingUnit_IsWaitedCarrier" },
    { 0x02351334, EventBindingKind::Action, port_missing_Ov001_ShowLowFuelStealth, nullptr,
        "Ov001_ShowLowFuelStealth" },
    { 0x02351444, EventBindingKind::Condition, port_missing_Map_HasZadideOnMarkedTile, nullptr,
        "Map_HasZadideOnMarkedTile" },
    { 0x02351538, EventBindingKind::Action, port_missing_func_ov001_02351538, nullptr, "func_ov001_02351538" },
    { 0x02351640, EventBindingKind::Condition, port_missing_func_ov001_02351640, nullptr, "func_ov001_02351640" },
    { 0x023516A4, EventBindingKind::Action, port_missing_func_ov001_023516a4, nullptr, "func_ov001_023516a4" },
    { 0x023516B8, EventBindingKind::Action, port_missing_func_ov001_023516b8, nullptr, "func_ov001_023516b8" },
    { 0x023516C8, EventBindingKind::Condition, port_missing_func_ov001_023516c8, nullptr, "func_ov001_023516c8" },
    { 0x02351708, EventBindingKind::Value, port_missing_func_02351708, nullptr, "port_campaign_satellite_destroyed" },
    { 0x0235172C, EventBindingKind::Value, port_missing_func_0235172c, nullptr,
        "port_campaign_satellite_nearly_charged" },
    { 0x02351738, EventBindingKind::Value, port_missing_func_02351738, nullptr, "port_campaign_satellite_charged" },
    { 0x02351744, EventBindingKind::Condition, port_missing_func_ov001_02351744, nullptr, "func_ov001_02351744" },
    { 0x023517C4, EventBindingKind::Action, port_missing_Ov001_SetWeatherClear, nullptr, "Ov001_SetWeatherClear" },
    { 0x023517D4, EventBindingKind::Action, port_missing_func_023517d4, nullptr, "port_campaign_rain_sound_stop" },
    { 0x023517E4, EventBindingKind::Action, port_missing_func_023517e4, nullptr, "port_campaign_rain_sound" },
    { 0x023517F4, EventBindingKind::Action, port_missing_func_ov001_023517f4, nullptr, "func_ov001_023517f4" },
    { 0x02351804, EventBindingKind::Condition, port_missing_func_ov001_02351804, nullptr, "func_ov001_02351804" },
    { 0x023518CC, EventBindingKind::Action, port_missing_MapObjects_ClearKind2Variants, nullptr,
        "MapObjects_ClearKind2Variants" },
    { 0x02351988, EventBindingKind::Action, port_missing_OtherMapObjects_ClearKind2Variants, nullptr,
        "OtherMapObjects_ClearKind2Variants" },
    { 0x02351A4C, EventBindingKind::Action, port_missing_func_02351a4c, nullptr,
        "port_campaign_volcano_preview_other" },
    { 0x02351AF0, EventBindingKind::Action, port_missing_func_02351af0, nullptr, "port_campaign_volcano_preview" },
    { 0x02351B88, EventBindingKind::Condition, port_missing_func_ov001_02351b88, nullptr, "func_ov001_02351b88" },
    { 0x02351C58, EventBindingKind::Condition, port_missing_func_ov001_02351c58, nullptr, "func_ov001_02351c58" },
    { 0x02351CC8, EventBindingKind::Condition, port_missing_func_ov001_02351cc8, nullptr, "func_ov001_02351cc8" },
    { 0x02351D28, EventBindingKind::Action, port_missing_func_ov001_02351d28, nullptr, "func_ov001_02351d28" },
    { 0x02351D3C, EventBindingKind::Action, port_missing_func_ov001_02351d3c, nullptr, "func_ov001_02351d3c" },
    { 0x02351D50, EventBindingKind::Action, port_missing_func_02351d50, nullptr, "port_campaign_bolt_discharge" },
    { 0x02351D74, EventBindingKind::Action, port_missing_func_02351d74, nullptr, "port_campaign_bolt_impact" },
    { 0x02351D9C, EventBindingKind::Action, port_missing_func_02351d9c, nullptr, "port_campaign_bolt_charge" },
    { 0x02351DC8, EventBindingKind::Action, port_missing_func_02351dc8, nullptr, "port_campaign_bolt_break" },
    { 0x02351DD8, EventBindingKind::Action, port_missing_func_02351dd8, nullptr, "port_campaign_bolt_flash_sound" },
    { 0x02351DE8, EventBindingKind::Action, port_missing_func_02351de8, nullptr, "port_campaign_bolt_long_flash" },
    { 0x02351E04, EventBindingKind::Action, port_missing_func_02351e04, nullptr, "port_campaign_bolt_final_flash" },
    { 0x02351E20, EventBindingKind::Action, port_missing_func_02351e20, nullptr, "port_campaign_bolt_short_flash" },
    { 0x02351E3C, EventBindingKind::Action, port_missing_Ov001_StartUnitTaskAt15_10, nullptr,
        "Ov001_StartUnitTaskAt15_10" },
    { 0x02351EB8, EventBindingKind::Action, port_missing_Ov001_StartUnitTaskAt9_12, nullptr,
        "Ov001_StartUnitTaskAt9_12" },
    { 0x02351F34, EventBindingKind::Action, port_missing_Ov001_StartUnitTaskAt3_10, nullptr,
        "Ov001_StartUnitTaskAt3_10" },
    { 0x02351FB0, EventBindingKind::Action, port_missing_Ov001_SpawnZadideAt15_10, nullptr,
        "Ov001_SpawnZadideAt15_10" },
    { 0x02351FE4, EventBindingKind::Action, port_missing_Ov001_SpawnZadideAt9_12, nullptr, "Ov001_SpawnZadideAt9_12" },
    { 0x02352018, EventBindingKind::Action, port_missing_Ov001_SpawnZadideAt3_10, nullptr, "Ov001_SpawnZadideAt3_10" },
    { 0x0235204C, EventBindingKind::Condition, port_missing_Ov001_CanSpawnZadideAt15_10, nullptr,
        "Ov001_CanSpawnZadideAt15_10" },
    { 0x023520F8, EventBindingKind::Condition, port_missing_Ov001_CanSpawnZadideAt9_12, nullptr,
        "Ov001_CanSpawnZadideAt9_12" },
    { 0x023521A4, EventBindingKind::Condition, port_missing_Ov001_CanSpawnZadideAt3_10, nullptr,
        "Ov001_CanSpawnZadideAt3_10" },
    { 0x02352250, EventBindingKind::Action, port_missing_func_ov001_02352250, nullptr, "func_ov001_02352250" },
    { 0x02352280, EventBindingKind::Action, port_missing_func_ov001_02352280, nullptr, "func_ov001_02352280" },
    { 0, EventBindingKind::Action, nullptr, nullptr, nullptr },
};
