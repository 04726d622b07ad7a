#include "game/rules/rules_interim.h"

void port_two_front_reset()
{
}

void port_battle_cancel()
{
}

void Palette_LoadPlayerArmyBgRow(uint32_t player)
{
}

void port_corner_panel_reset()
{
}

