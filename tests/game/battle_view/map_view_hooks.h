// The battle view's hooks of the map animation, the unit moves and the effects that the map views draw, bound to
// the effects' functions as the game binds them: shared by the map view tests and the map view benchmark.
#pragma once

#include "game/battle_view/battle_view_hooks.h"
#include "game/effects/cargo_view.h"
#include "game/effects/map_animation.h"
#include "game/effects/unit_moves.h"
#include "game/effects/volcano.h"

namespace map_view_test {

inline void bind_view_hooks()
{
    BattleViewHooks h = battle_view_neutral_hooks();
    h.port_map_animation_bind = port_map_animation_bind;
    h.port_map_animation_init = port_map_animation_init;
    h.port_map_animation_tick = port_map_animation_tick;
    h.MainLoop_GetFrameCount = MainLoop_GetFrameCount;
    h.port_map_animation_terrain = port_map_animation_terrain;
    h.port_map_animation_units = port_map_animation_units;
    h.port_map_animation_tall = port_map_animation_tall;
    h.port_map_animation_marks = port_map_animation_marks;
    h.port_map_animation_palette = port_map_animation_palette;
    h.port_map_animation_hq_tiles = port_map_animation_hq_tiles;
    h.port_map_animation_ground_tiles = port_map_animation_ground_tiles;
    h.port_map_ground_model = port_map_ground_model;
    h.Unit3d_GetTextureOffset = Unit3d_GetTextureOffset;
    h.port_map_moving_draw = port_map_moving_draw;
    h.port_map_moving_draw_retail = port_map_moving_draw_retail;
    h.port_unit_animation_sprites = port_unit_animation_sprites;
    h.PortVolcano_DrawOther = PortVolcano_DrawOther;
    h.PortRetailAi_CargoPose = PortRetailAi_CargoPose;
    battle_view_install_hooks(&h);
}

} // namespace map_view_test
