#include "game/cutscene/battle_cells.h"

#include "game/cutscene/battle_scene.h"
#include "game/cutscene/battle_timeline.h"
#include "game/cutscene/cutscene_data.h"
#include "game/cutscene/cutscene_driver.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"

#include <cstddef>

namespace {

// The clock: the main loop's frame count at the start and the cutscene frame (one record; the registered reset
// assigns a default one).
struct BattleCellsState {
    uint32_t cells_epoch = 0;
    uint32_t cells_frame = 0;
};
BattleCellsState battle_cells_state;

constexpr uint32_t kCellRingSize = 8;
constexpr uint32_t kCellClockMask = 0x7FFFFFFFu;
// The bobs: counter lengths, and the counters of the long bob's rise and fall and of the short bob's.
constexpr uint32_t kBobLongLength = 192;
constexpr uint32_t kBobShortLength = 144;
constexpr uint32_t kBobLongRise[6] = { 79, 80, 82, 85, 89, 95 };
constexpr uint32_t kBobLongFall[6] = { 175, 176, 178, 181, 185, 191 };
constexpr uint32_t kBobShortRise[2] = { 70, 71 };
constexpr uint32_t kBobShortFall[2] = { 142, 143 };
// The flash: palette selectors of side 0 (side 1 adds 2), the phases lit, the phase that ends a blink, and the
// blinks of a flash kind 2 weapon.
constexpr uint8_t kCellPaletteNormal = 0;
constexpr uint8_t kCellPaletteFlash = 4;
constexpr uint8_t kFlashLitPhases = 4;
constexpr uint8_t kFlashBlinkEnd = 6;
constexpr uint8_t kFlashLongBlinks = 12;
constexpr uint32_t kFlashKindLong = 2;
// The fall: the hop's steps (six signed (dx, dy) byte pairs of the prepared battle art's fall-hop table), and the
// slide's length.
constexpr uint8_t kHopSteps = 6;
constexpr uint8_t kSlideFrames = 128;
// The word of the unit-type scene record that holds the weapons' flash kinds (bytes 1 and 2).
constexpr uint32_t kRecordFlashWord = 0x48;

// +1 at the counters of `rise`, -1 at those of `fall`, else 0.
template <size_t N> int32_t cells_bob_step(uint32_t counter, const uint32_t (&rise)[N], const uint32_t (&fall)[N])
{
    for (size_t i = 0; i < N; ++i) {
        if (counter == rise[i])
            return 1;
        if (counter == fall[i])
            return -1;
    }
    return 0;
}

uint32_t cells_kind(uint32_t side)
{
    return battle_scene_state.Ov002_gBattleScene->sceneSides[side & 1].unitKind;
}

// The side is drawn as one large figure (the timeline's single-cell flag).
bool cells_fighter_side(uint32_t side)
{
    const BattleTimelineSide* info = battle_timeline_state.port_battle_timeline.sideInfo[side & 1];
    return info != nullptr && info->singleCell != 0;
}

void cells_report(BattleCellTask* cell, uint32_t event)
{
    if (cell->callback != nullptr)
        cell->callback(cell->user, cell, event);
}

// The unit kinds whose destroyed group plays a fall animation.
bool cells_falls(uint32_t kind)
{
    return kind == kTypeFoot || kind == kTypeHeavyFoot || kind == kTypeStealth || kind == kTypeBlackBomb
        || (kind >= kTypeFighter && kind <= kSceneVariantWetHeavyFoot) || kind == kSceneVariantStealthStrike
        || kind == kSceneVariantDived;
}

bool cells_hops(uint32_t kind)
{
    return kind == kTypeFoot || kind == kTypeHeavyFoot || kind == kSceneVariantWetFoot
        || kind == kSceneVariantWetHeavyFoot;
}

// The placement block of the cell's side (the side record of the cell's user), or null.
const int16_t* cells_block(const BattleCellTask* cell)
{
    const auto* side = static_cast<const CutsceneSide*>(cell->user);
    return side != nullptr ? side->cameraBlock : nullptr;
}

int32_t cells_scaled(const BattleCellTask* cell, int32_t value)
{
    return (value * cell->scale) >> 8;
}

void cells_copy_positions(BattleCellTask* cell, uint32_t actors)
{
    for (uint32_t k = 0; k < actors; ++k) {
        BattleActor& actor = cell->actors[k];
        actor.x = cell->x;
        actor.y = cell->y;
        actor.x2 = cell->x2;
        actor.y2 = cell->y2;
    }
}

void BattleCellTask_Bob(BattleCellTask* cell)
{
    if (Battle_IsSideAir(cell->side) == 0 || cell->fallActive != 0)
        return;
    int32_t step = 0;
    if (cells_fighter_side(cell->side)) {
        if (cell->bobCounter >= kBobLongLength)
            cell->bobCounter = 0;
        step = Battle_BobStepLong(cell->bobCounter);
    } else {
        if (cell->bobCounter >= kBobShortLength)
            cell->bobCounter = 0;
        step = Battle_BobStep(cell->bobCounter);
    }
    cell->lift += step;
    for (uint32_t k = 0; k < kCutsceneCellActors; ++k)
        cell->actors[k].lift = cell->lift;
    if ((PortBattleCell_FrameCount() & 1) != 0)
        ++cell->bobCounter;
}

void BattleCellTask_Move(BattleCellTask* cell)
{
    if (cell->moving == 0)
        return;
    cell->vx = static_cast<int16_t>(cell->vx + cell->ax);
    cell->vy = static_cast<int16_t>(cell->vy + cell->ay);
    cell->x += cell->vx >> 8;
    cell->x2 += cell->vx >> 8;
    cell->y += cell->vy >> 8;
    cell->y2 += cell->vy >> 8;
    if (cell->actors != nullptr)
        cells_copy_positions(cell, kCutsceneCellActors);
}

void BattleCellTask_UpdateShadow(BattleCellTask* cell)
{
    if (cell->shadowActive == 0 || cell->shadow == nullptr)
        return;
    if (cell->shadow->visible != 0) {
        cell->shadow->offsetX = BattleCellTask_GetOffsetX(cell);
        cell->shadow->offsetY = cell->lift + BattleCellTask_GetOffsetY(cell);
        return;
    }
    PortBattleEffect_Destroy(cell->shadow);
    cell->shadow = nullptr;
    cell->shadowActive = 0;
}

void BattleCellTask_Flash(BattleCellTask* cell)
{
    if (cell->flashActive == 0)
        return;
    const auto flash = static_cast<uint8_t>(kCellPaletteFlash + 2 * cell->side);
    const auto normal = static_cast<uint8_t>(kCellPaletteNormal + 2 * cell->side);
    if (cell->flashPhase < kFlashLitPhases) {
        cell->palette = flash;
        ++cell->flashPhase;
    } else if (cell->flashPhase < kFlashBlinkEnd) {
        cell->palette = normal;
        ++cell->flashPhase;
    } else if (--cell->flashBlinks != 0) {
        cell->palette = flash;
        cell->flashPhase = 1;
    } else {
        cell->palette = normal;
        cell->flashActive = 0;
    }
}

void BattleFighter_StepFootHop(BattleCellTask* cell)
{
    if (cell->fallActive == 0 || !cells_hops(cells_kind(cell->side)))
        return;
    const uint32_t pair = 2u * cell->fallStep;
    const auto dx = static_cast<int8_t>(port_direct_data_ov002_02369610[pair]);
    const auto dy = static_cast<int8_t>(port_direct_data_ov002_02369610[pair + 1]);
    cell->x += dx;
    cell->y += dy;
    cell->x2 += dx;
    cell->y2 += dy;
    cells_copy_positions(cell, 1);
    if (++cell->fallStep >= kHopSteps)
        cell->fallActive = 0;
}

void cells_slide(BattleCellTask* cell)
{
    ++cell->x;
    ++cell->x2;
    cells_copy_positions(cell, kCutsceneCellActors);
    if (++cell->fallStep >= kSlideFrames)
        cell->fallActive = 0;
}

// The fall slide of a cell side drawn in the air.
void BattleFighter_StepSlideMode0(BattleCellTask* cell)
{
    if (cell->fallActive != 0 && !cells_fighter_side(cell->side) && Battle_IsSideDrawnInAir(cell->side) != 0)
        cells_slide(cell);
}

// The fall slide of a fighter side of the air or the sea.
void BattleFighter_StepSlideAirSeaMode1(BattleCellTask* cell)
{
    if (cell->fallActive != 0 && cells_fighter_side(cell->side)
        && (Battle_IsSideAir(cell->side) != 0 || Battle_IsSideSea(cell->side) != 0))
        cells_slide(cell);
}

// The fall of a destroyed group: reported, then the fall animation armed for the unit kinds that have one.
void BattleCellTask_RemakeSpritesWithEffect(BattleCellTask* cell)
{
    cells_report(cell, kCellFall);
    if (cells_falls(cells_kind(cell->side))) {
        cell->fallActive = 1;
        cell->fallStep = 0;
    }
}

// The step codes: stand, advance, halt and fire are reported; struck starts the flash first; fall arms the fall.
void PortBattleCell_MakeSprites(BattleCellTask* cell)
{
    cells_report(cell, kCellStand);
}

void PortBattleCell_StartMove(BattleCellTask* cell)
{
    cells_report(cell, kCellAdvance);
}

void PortBattleCell_RemakeSprites(BattleCellTask* cell)
{
    cells_report(cell, kCellHalt);
}

void PortBattleCell_MakeMatchupSprites(BattleCellTask* cell)
{
    cells_report(cell, kCellFire);
}

void PortBattleCell_StartFlash(BattleCellTask* cell)
{
    BattleCellTask_StartFlash(cell);
    cells_report(cell, kCellStruck);
}

void PortBattleCell_RemakeSpritesWithEffect(BattleCellTask* cell)
{
    BattleCellTask_RemakeSpritesWithEffect(cell);
}

// Runs one step code; codes above the fall are ignored.
void BattleCellTask_RunStep(BattleCellTask* cell, uint32_t step)
{
    switch (step) {
    case kCellStand: PortBattleCell_MakeSprites(cell); break;
    case kCellAdvance: PortBattleCell_StartMove(cell); break;
    case kCellHalt: PortBattleCell_RemakeSprites(cell); break;
    case kCellFire: PortBattleCell_MakeMatchupSprites(cell); break;
    case kCellStruck: PortBattleCell_StartFlash(cell); break;
    case kCellFall: PortBattleCell_RemakeSpritesWithEffect(cell); break;
    default: break;
    }
}

// The per-frame events, each after its work (the figures' work only on a cell with actors).
void PortBattleCell_Bob(BattleCellTask* cell)
{
    if (cell->actors != nullptr)
        BattleCellTask_Bob(cell);
    cells_report(cell, kCellBob);
}

void PortBattleCell_Move(BattleCellTask* cell)
{
    BattleCellTask_Move(cell);
    cells_report(cell, kCellMove);
}

void PortBattleCell_UpdateShadow(BattleCellTask* cell)
{
    BattleCellTask_UpdateShadow(cell);
    cells_report(cell, kCellShadow);
}

void PortBattleCell_Flash(BattleCellTask* cell)
{
    BattleCellTask_Flash(cell);
    cells_report(cell, kCellFlash);
}

void PortBattleCell_StepFootHop(BattleCellTask* cell)
{
    if (cell->actors != nullptr)
        BattleFighter_StepFootHop(cell);
    cells_report(cell, kCellHop);
}

void PortBattleCell_StepSlideMode0(BattleCellTask* cell)
{
    if (cell->actors != nullptr)
        BattleFighter_StepSlideMode0(cell);
    cells_report(cell, kCellSlide);
}

void PortBattleCell_StepSlideAirSeaMode1(BattleCellTask* cell)
{
    if (cell->actors != nullptr)
        BattleFighter_StepSlideAirSeaMode1(cell);
    cells_report(cell, kCellFighterSlide);
}

void PortBattleCell_RestartSprite(BattleCellTask* cell)
{
    cells_report(cell, kCellRestart);
}

} // namespace

void port_battle_cell_epoch(uint32_t frame)
{
    battle_cells_state.cells_epoch = frame;
}

void port_battle_cell_frame(uint32_t frame)
{
    battle_cells_state.cells_frame = frame;
}

uint32_t PortBattleCell_FrameCount()
{
    return (battle_cells_state.cells_epoch + battle_cells_state.cells_frame) & kCellClockMask;
}

int port_battle_cell_push(BattleCellTask* cell, uint32_t step)
{
    if (cell->stepHead == (cell->stepTail + 1) % kCellRingSize) {
        port_cutscene_set_failed();
        port_task_fault_survived("battle cell step ring overflow");
        return -1;
    }
    cell->steps[cell->stepTail] = static_cast<uint8_t>(step);
    cell->stepTail = static_cast<uint8_t>((cell->stepTail + 1) % kCellRingSize);
    return 0;
}

namespace {

// One update: every waiting step in ring order, then the per-frame events with their work.
void BattleCellTask_Update(BattleCellTask* cell)
{
    while (cell->stepHead != cell->stepTail) {
        const uint32_t step = cell->steps[cell->stepHead];
        cell->stepHead = static_cast<uint8_t>((cell->stepHead + 1) % kCellRingSize);
        BattleCellTask_RunStep(cell, step);
    }
    PortBattleCell_Bob(cell);
    PortBattleCell_Move(cell);
    PortBattleCell_UpdateShadow(cell);
    PortBattleCell_Flash(cell);
    PortBattleCell_StepFootHop(cell);
    PortBattleCell_StepSlideMode0(cell);
    PortBattleCell_StepSlideAirSeaMode1(cell);
    PortBattleCell_RestartSprite(cell);
    ++cell->frames;
}

} // namespace

void port_battle_cell_tick(BattleCellTask* cell)
{
    BattleCellTask_Update(cell);
}

int32_t BattleCellTask_GetCellOffsetX(const BattleCellTask* cell, int32_t slot)
{
    const int16_t* block = cells_block(cell);
    if (block == nullptr || slot > 4)
        return 0;
    if (cells_fighter_side(cell->side))
        return cells_scaled(cell, block[kBlockFighterImpactPairs + 2 * (slot < 0 ? 0 : slot)]);
    const int32_t pair = slot < 0 ? 0 : block[kBlockImpactPairs + 2 * slot];
    return cells_scaled(cell, block[kBlockImpactBase] + pair);
}

int32_t BattleCellTask_GetCellOffsetY(const BattleCellTask* cell, int32_t slot)
{
    const int16_t* block = cells_block(cell);
    if (block == nullptr || slot > 4)
        return 0;
    if (cells_fighter_side(cell->side))
        return cells_scaled(cell, block[kBlockFighterImpactPairs + 2 * (slot < 0 ? 0 : slot) + 1]);
    const int32_t pair = slot < 0 ? 0 : block[kBlockImpactPairs + 2 * slot + 1];
    return cells_scaled(cell, block[kBlockImpactBase + 1] + pair);
}

namespace {

// Word `axis` (0 x, 1 y) of the cell's shadow offset: its weapon's pair plus the pair of the weapon and army style.
int32_t cells_shadow_offset(const BattleCellTask* cell, uint32_t axis)
{
    const int16_t* block = cells_block(cell);
    if (block == nullptr)
        return 0;
    const BattleSceneSide& scene = battle_scene_state.Ov002_gBattleScene->sceneSides[cell->side & 1];
    const uint32_t weapon = scene.secondaryWeapon & 1;
    const uint32_t style = scene.armyStyle >= 1 && scene.armyStyle <= 5 ? scene.armyStyle - 1u : 0u;
    const int32_t value
        = block[kBlockShadowWeapon + 2 * weapon + axis] + block[kBlockShadowStyle + 2 * (5 * weapon + style) + axis];
    return cells_scaled(cell, value);
}

} // namespace

int32_t BattleCellTask_GetOffsetX(const BattleCellTask* cell)
{
    return cells_shadow_offset(cell, 0);
}

int32_t BattleCellTask_GetOffsetY(const BattleCellTask* cell)
{
    return cells_shadow_offset(cell, 1);
}

void BattleCellTask_StartFlash(BattleCellTask* cell)
{
    cell->flashActive = 1;
    cell->flashPhase = 0;
    cell->flashBlinks = PortBattle_FlashKind(cell->side ^ 1u) == kFlashKindLong ? kFlashLongBlinks : 1;
}

int32_t Battle_BobStepLong(uint32_t counter)
{
    return cells_bob_step(counter, kBobLongRise, kBobLongFall);
}

int32_t Battle_BobStep(uint32_t counter)
{
    return cells_bob_step(counter, kBobShortRise, kBobShortFall);
}

uint32_t PortBattle_FlashKind(uint32_t side)
{
    if (side > 1)
        return 0;
    const BattleSceneSide& scene = battle_scene_state.Ov002_gBattleScene->sceneSides[side];
    const uint32_t record = kSceneRecordBase + kSceneRecordBytes * scene.unitKind;
    return rd8(record + kRecordFlashWord + 1 + (scene.secondaryWeapon & 1));
}

void port_battle_cells_reset()
{
    battle_cells_state = BattleCellsState {};
}

KEST_MODULE_RESET(Subsystem, port_battle_cells_reset)
