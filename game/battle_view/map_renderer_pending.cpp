// The least bodies of the unit icon, feedback and command services that the map views call; each is replaced when
// its owner lands.
#include "game/battle_view/map_renderer_pending.h"

// Replaced when the unit icons land: nothing to load yet.
int UnitIcons_LoadMapGraphics()
{
    return 1;
}

// Replaced when the unit icons land: map C stays as the flat view cleared it.
void MapView_DrawUnitTile(int32_t x, int32_t y)
{
    (void)x;
    (void)y;
}

// Replaced when the unit icons land: maps A and B stay as the flat view cleared them.
void MapBg_DrawTileRow(int32_t column, int32_t screen_row, int32_t first_x, int32_t map_row)
{
    (void)column;
    (void)screen_row;
    (void)first_x;
    (void)map_row;
}

// Replaced when the unit icons land: no cargo is hidden.
int UnitType_HidesCargo(uint32_t type, uint32_t viewer, uint32_t player)
{
    (void)type;
    (void)viewer;
    (void)player;
    return 0;
}

// Replaced when the feedback lands: nothing to load.
int port_feedback_init()
{
    return 0;
}

// Replaced when the feedback lands: no range to prepare.
void port_feedback_prepare() { }

// Replaced when the feedback lands: no tint.
uint32_t port_feedback_ground(int32_t x, int32_t y, uint32_t colour)
{
    (void)x;
    (void)y;
    return colour;
}

// Replaced when the feedback lands: no cursor.
void port_feedback_editor_cursor(uint32_t* screen, uint32_t frame, int32_t x, int32_t y, int32_t kind)
{
    (void)screen;
    (void)frame;
    (void)x;
    (void)y;
    (void)kind;
}

// Replaced when the command layer lands: no unit ever walks.
int port_battle_motion_active()
{
    return 0;
}

// Replaced when the command layer lands.
uint32_t port_battle_motion_clock()
{
    return 0;
}

// Replaced when the command layer lands: no walking unit.
int port_battle_motion_position(uint32_t slot, float* x, float* y)
{
    (void)slot;
    (void)x;
    (void)y;
    return 0;
}

// Replaced when the command layer lands: no walking unit.
int port_battle_motion_direction(uint32_t slot)
{
    (void)slot;
    return -1;
}

// Replaced when the command layer lands: no walking unit.
int port_battle_motion_facing(uint32_t slot)
{
    (void)slot;
    return 0;
}

// Replaced when the command layer lands: no unit is selected.
int port_battle_selected_pose(uint32_t slot, int32_t* facing, uint32_t* frames)
{
    (void)slot;
    (void)facing;
    (void)frames;
    return 0;
}
