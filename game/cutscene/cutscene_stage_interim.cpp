/*
 * Gives the cutscene a stage that fills in simple actor records and paints flat rectangles, while
 * fighters, effects, camera and shakes do nothing. The queries answer 0, so a caller sees no
 * managed fighter, no deferred effect and no projectile in flight. Painting takes its colours and
 * figure counts as arguments and reads no actor record, so what actor_set stores does not reach
 * the picture.
 */
#include "game/cutscene/cutscene_stage_interim.h"

#include "game/cutscene/battle_reaction.h"
#include "game/shell/base/shared_ids.h"

namespace {

// Interim painting: figure squares and their spacing, the HP bar's row and height, the largest HP.
constexpr int32_t kStageFigureSize = 8;
constexpr int32_t kStageFigureTop = 40;
constexpr int32_t kStageFigureStep = 24;

// A BGR555 colour as 0xAARRGGBB, each channel c widened as c << 3 | c >> 2.
uint32_t stage_colour(uint16_t bgr)
{
    // Repeating the top bits at the bottom stretches 0..31 over 0..255: 31 gives 248 | 7 = 255, 16
    // gives 128 | 4 = 132.
    const auto widen = [](uint32_t c) { return c << 3 | c >> 2; };
    return 0xFF000000u | widen(bgr & 0x1Fu) << 16 | widen((bgr >> 5) & 0x1Fu) << 8 | widen((bgr >> 10) & 0x1Fu);
}

void stage_fill(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour)
{
    // Clips at the right and bottom edges only, so x and y must not be negative.
    for (int32_t row = y; row < y + height && row < kScreenHeight; ++row)
        for (int32_t column = x; column < x + width && column < kScreenWidth; ++column)
            pixels[row * kScreenWidth + column] = colour;
}

} // namespace

void actor_set(BattleActor* actor, uint32_t script, uint32_t anim)
{
    actor->script = script;
    actor->anim = anim;
    // Script 0 leaves the actor idle and hidden; its position and scale stay as they were.
    actor->frame = script != 0 ? 1 : 0;
    actor->visible = script != 0 ? 1 : 0;
    actor->ended = 0;
}

uint32_t script_events(uint32_t script, uint32_t anim)
{
    (void)script;
    (void)anim;
    return 0;
}

void cell_event(void* user, BattleCellTask* cell, uint32_t event)
{
    (void)user;
    (void)cell;
    (void)event;
}

void PortBattleEffect_Destroy(BattleActor* actor)
{
    actor->ended = 1;
    actor->visible = 0;
}

void port_battle_fighter_tick() { }

void port_battle_fighter_reset() { }

void port_battle_fighter_pose(uint32_t side, uint32_t slot)
{
    (void)side;
    (void)slot;
}

int port_battle_fighter_managed(uint32_t side)
{
    (void)side;
    return 0;
}

void port_battle_effects_start(uint32_t side, uint32_t slot)
{
    (void)side;
    (void)slot;
}

void port_battle_effects_tick() { }

void port_battle_effects_reset() { }

int port_battle_effects_defer(uint32_t side, uint32_t index)
{
    (void)side;
    (void)index;
    return 0;
}

int port_battle_projectiles_flying(uint32_t side)
{
    (void)side;
    return 0;
}

void Battle_StartSideShake(uint32_t side)
{
    (void)side;
}

void port_battle_camera_begin(uint32_t side, const int16_t* block, uint32_t words)
{
    (void)side;
    (void)block;
    (void)words;
}

void port_battle_camera_reset() { }

void port_battle_camera_tick() { }

int reaction_load()
{
    reaction_reset();
    reaction_decide();
    return 0;
}

void cutscene_paint_side(uint32_t* pixels, uint32_t side, uint16_t backdrop, uint16_t army, const uint8_t figures[5])
{
    const int32_t left = side == 0 ? 0 : kScreenWidth / 2;
    stage_fill(pixels, left, 0, kScreenWidth / 2, kScreenHeight, stage_colour(backdrop));
    // At most two squares are drawn per cell, however large its count. On the right half of a
    // 256-pixel screen, the second figure of cell 2 lands at x = 128 + 24 + 48 = 200, y = 40 + 48
    // = 88.
    for (int32_t cell = 0; cell < 5; ++cell)
        for (int32_t figure = 0; figure < figures[cell] && figure < 2; ++figure)
            stage_fill(pixels, left + kStageFigureStep + figure * kStageFigureStep * 2,
                kStageFigureTop + cell * kStageFigureStep, kStageFigureSize, kStageFigureSize, stage_colour(army));
}
