#include "game/cutscene/cutscene_stage_interim.h"

#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"

#include <cstring>

namespace {

// The reaction's state: started flag and epoch.
int stage_reaction_started = 0;
uint32_t stage_reaction_epoch = 0;

// Interim painting: figure squares and their spacing, the HP bar's row and height, the largest HP.
constexpr int32_t kStageFigureSize = 8;
constexpr int32_t kStageFigureTop = 40;
constexpr int32_t kStageFigureStep = 24;
constexpr int32_t kStageBarTop = 184;
constexpr int32_t kStageBarHeight = 4;
constexpr uint32_t kStageHpFull = 100;
constexpr uint32_t kStageBarColour = 0xFF00FF00u;

// A BGR555 colour as 0xAARRGGBB, each channel c widened as c << 3 | c >> 2.
uint32_t stage_colour(uint16_t bgr)
{
    const auto widen = [](uint32_t c) { return c << 3 | c >> 2; };
    return 0xFF000000u | widen(bgr & 0x1Fu) << 16 | widen((bgr >> 5) & 0x1Fu) << 8 | widen((bgr >> 10) & 0x1Fu);
}

void stage_fill(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour)
{
    for (int32_t row = y; row < y + height && row < kScreenHeight; ++row)
        for (int32_t column = x; column < x + width && column < kScreenWidth; ++column)
            pixels[row * kScreenWidth + column] = colour;
}

} // namespace

void actor_set(BattleActor* actor, uint32_t script, uint32_t anim)
{
    actor->script = script;
    actor->anim = anim;
    actor->frame = script != 0 ? 1 : 0;
}

uint32_t script_events(uint32_t script, uint32_t anim)
{
    (void)script;
    (void)anim;
    return 0;
}

void port_battle_cell_epoch(uint32_t frame)
{
    (void)frame;
}

void port_battle_cell_frame(uint32_t frame)
{
    (void)frame;
}

void port_battle_cell_push(BattleCellTask* cell, uint32_t event)
{
    cell->lastEvent = event;
    ++cell->events;
    if (cell->callback != nullptr)
        cell->callback(cell, event);
}

void port_battle_cell_tick(BattleCellTask* cell)
{
    (void)cell;
}

void cell_event(BattleCellTask* cell, uint32_t event)
{
    (void)cell;
    (void)event;
}

int32_t BattleCellTask_GetCellOffsetX(const BattleCellTask* cell, uint32_t slot)
{
    (void)cell;
    (void)slot;
    return 0;
}

int32_t BattleCellTask_GetCellOffsetY(const BattleCellTask* cell, uint32_t slot)
{
    (void)cell;
    (void)slot;
    return 0;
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
    return 0;
}

void reaction_reset()
{
    stage_reaction_started = 0;
    stage_reaction_epoch = 0;
}

void reaction_start(uint32_t epoch)
{
    stage_reaction_started = 1;
    stage_reaction_epoch = epoch;
}

int reaction_started()
{
    return stage_reaction_started;
}

uint32_t reaction_epoch()
{
    return stage_reaction_epoch;
}

void cutscene_paint_clear(uint32_t* pixels)
{
    std::memset(pixels, 0, kScreenPixelCount * sizeof(uint32_t));
}

void cutscene_paint_side(uint32_t* pixels, uint32_t side, uint16_t backdrop, uint16_t army, const uint8_t figures[5])
{
    const int32_t left = side == 0 ? 0 : kScreenWidth / 2;
    stage_fill(pixels, left, 0, kScreenWidth / 2, kStageBarTop, stage_colour(backdrop));
    for (int32_t cell = 0; cell < 5; ++cell)
        for (int32_t figure = 0; figure < figures[cell] && figure < 2; ++figure)
            stage_fill(pixels, left + kStageFigureStep + figure * kStageFigureStep * 2,
                kStageFigureTop + cell * kStageFigureStep, kStageFigureSize, kStageFigureSize, stage_colour(army));
}

void cutscene_paint_hud(uint32_t* pixels, const uint32_t shownHp[2])
{
    for (uint32_t side = 0; side < 2; ++side) {
        const uint32_t hp = shownHp[side] > kStageHpFull ? kStageHpFull : shownHp[side];
        const int32_t width = static_cast<int32_t>(hp * (kScreenWidth / 2) / kStageHpFull);
        stage_fill(pixels, side == 0 ? 0 : kScreenWidth / 2, kStageBarTop, width, kStageBarHeight, kStageBarColour);
    }
}

void port_cutscene_stage_reset()
{
    reaction_reset();
}

KEST_MODULE_RESET(Subsystem, port_cutscene_stage_reset)
