#include "game/cutscene/cutscene_driver.h"

#include "game/cutscene/battle_camera.h"
#include "game/cutscene/battle_effects.h"
#include "game/cutscene/battle_hud.h"
#include "game/cutscene/battle_paint.h"
#include "game/cutscene/battle_reaction.h"
#include "game/cutscene/battle_scene.h"
#include "game/cutscene/battle_timeline.h"
#include "game/cutscene/battle_transition.h"
#include "game/cutscene/cutscene_hooks.h"
#include "game/rules/attack.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/runtime/game_records.h"

#include <algorithm>
#include <cstring>

using namespace rules;

namespace {

// Phases of the cutscene.
enum CutscenePhase : uint32_t {
    kPhaseNone = 0,
    kPhaseZoomIn = 1,
    kPhaseScene = 2,
    kPhaseZoomOut = 3,
    kPhaseFadeOut = 4,
};

// The module state.
struct CutsceneState {
    uint32_t enabled; // cutscenes are wanted
    uint32_t active; // a cutscene runs
    uint32_t phase;
    uint32_t mapTransitions; // the zoom and fade transitions are used
    uint32_t mapReady; // a map frame has been captured (never cleared)
    uint32_t clockFrame; // scene frames completed
    uint32_t transitionFrame; // map frames drawn in the current phase 1 or 3
    uint32_t revealDone; // the transition that opens the scene has finished
    uint32_t endFrame; // the cutscene frame at which the scene ends
    UnitRecord* worldUnits[2];
    UnitRecord preUnits[2];
};

// The state.
CutsceneState cutscene {};

// The two sides, the map picture, the shared assets, the engines' counters and the depth buffer beside the state
// (one record; port_cutscene_reset and the registered reset clear the sides, the picture and the counters, and leave
// the loaded assets and the depth buffer as they are).
struct CutsceneDriverState {
    // The two sides and the map picture.
    CutsceneSide cutscene_sides[2] {};
    uint32_t last_scene[kScreenPixelCount] {};
    // The shared assets: rail image and palette, the HUD file (raw), its tiles and its two side palettes.
    uint8_t rail_image[2048] {};
    uint16_t rail_palette[16] {};
    uint8_t hud_resource[4096] {};
    uint8_t hud_tiles[16384] {};
    uint16_t hud_palettes[2][16] {};
    uint64_t hud_resource_size = 0;
    // The counters of the engines, and the scene's depth buffer.
    CutsceneCounters cutscene_shared {};
    double battle_depth[kScreenPixelCount] {};
};
CutsceneDriverState cutscene_driver_state;

// Offsets of the file-name table.
constexpr uint32_t kNameSmoke = 0x3B8;
constexpr uint32_t kNameRailImage = 0x3BC;
constexpr uint32_t kNameImpactPalette = 0x3C0;
constexpr uint32_t kNameRailPalette = 0x3C4;
// The HUD file: its smallest size and where the side palettes (32 bytes per army) start.
constexpr uint64_t kHudMinimumBytes = 3152;
constexpr uint32_t kHudArmyPalettes = 0xA94;
// Keys that skip the scene: A, B and Start.
constexpr uint16_t kCutsceneSkipKeys = 0x000B;
// The colour under the scene.
constexpr uint32_t kSceneBackground = 0xFF182030u;
// The battle-animation setting that shows only the moves of human players.
constexpr uint8_t kAnimationsHumanOnly = 4;
// Cells walk in from this far right; a second figure stands this far right of its entry.
constexpr int32_t kWalkInDistance = 50;
constexpr int32_t kTwinDistance = 128;
// Scales (256 = 1.0) and the hit effect's scale factor.
constexpr int32_t kScaleOne = 256;
constexpr int32_t kHitEffectScale = 384;
// The reaction holds the scene this many frames.
constexpr uint32_t kReactionFrames = 75;
// Words of the formation copied into the camera block of a fighter side; byte of the fighter scale.
// Fixed: through word 29, the y word of the sixth shot pair that every mode-2 shot reads (not only words 0..28).
constexpr uint32_t kFighterBlockWords = 30;
constexpr uint32_t kFighterScaleByte = 12;
// Formation entries are three s16 words.
constexpr uint32_t kFormationEntryBytes = 6;
// The flash kinds that do not make an attacking cell walk in.
constexpr uint32_t kFlashNone = 0;
constexpr uint32_t kFlashBeam = 3;
// Unit kinds with a smoke set, and with the rail.
constexpr UnitType kRailKind = kTypeRareraderu;
// The scene kind 10 shows its prop only when attacking.
constexpr UnitType kPropAttackerOnlyKind = kTypeArtillery;

int16_t rd_s16(uint32_t address)
{
    return static_cast<int16_t>(rd16(address));
}

uint32_t attacking_side()
{
    return battle_scene_state.Ov002_gBattleScene->attackerOnRight & 1u;
}

const BattleSceneSide& scene_side(uint32_t side)
{
    return battle_scene_state.Ov002_gBattleScene->sceneSides[side];
}

// 1 when cell c of a side walks in: the attacking side, not a fighter, and a flash kind of 1 or 2.
bool walks_in(uint32_t side)
{
    const CutsceneSide& s = cutscene_driver_state.cutscene_sides[side];
    const uint32_t flash = rd8(s.typeRecord + kRecordFlashKind + (scene_side(side).secondaryWeapon & 1));
    return side == attacking_side() && s.fighter == 0 && flash != kFlashNone && flash != kFlashBeam;
}

// A raw or LZ77 load of a table name into a buffer; false after a reported failure.
bool load_named(uint32_t offset, void* destination, size_t capacity, int compressed)
{
    size_t size = 0;
    return load_folder(
               "battle", cutscene_table_name(offset), static_cast<uint8_t*>(destination), capacity, &size, compressed)
        == 0;
}

// A short descriptor's set (name at 0, script at 4), LZ77-loaded into a new buffer. False on failure; `allocation`
// is reported when the buffer cannot be had (null: failure without report).
bool load_short_set(BattleResource& set, uint32_t descriptor, const char* allocation)
{
    if (resource_allocate(&set) != 0) {
        if (allocation != nullptr) {
            port_cutscene_set_failed();
            port_task_fault_survived("%s", allocation);
        }
        return false;
    }
    size_t size = 0;
    if (load_folder("battle", name_at(descriptor), set.data, kBattleSetBytes, &size, 1) != 0)
        return false;
    set.size = size;
    set.script = rd32(descriptor + 4);
    return true;
}

// The colour of a palette lightened for the hit flash: each channel c becomes (c + 31) / 2, bit 15 cleared.
uint16_t flash_colour(uint16_t colour)
{
    uint32_t result = 0;
    for (uint32_t shift = 0; shift < 15; shift += 5)
        result |= (((colour >> shift & 0x1Fu) + 31) / 2) << shift;
    return static_cast<uint16_t>(result);
}

// Step 6 of begin for one side: records, cells and assets. False when begin must stop.
bool begin_side(uint32_t side)
{
    CutsceneSide& s = cutscene_driver_state.cutscene_sides[side];
    const BattleSceneSide& scene = scene_side(side);
    const uint32_t weapon = scene.secondaryWeapon & 1;
    const uint32_t matchup = Battle_GetAirGroundMatchup(side);
    s.typeRecord = kSceneRecordBase + kSceneRecordBytes * scene.unitKind;
    if (scene.armyStyle < kArmyFirst || scene.armyStyle > kArmyLast || scene.army < kArmyFirst
        || scene.army > kArmyLast) {
        port_cutscene_set_failed();
        port_task_fault_survived("invalid battle army style");
        return false;
    }
    const uint32_t record = s.typeRecord;
    s.formation = rd32(record + kRecordFormation);
    s.fighter = rd8(record + kRecordFighter);
    s.fighterScale = s.fighter != 0 ? rd_s16(s.formation + kFighterScaleByte) : kScaleOne;
    s.cellGroupCount = s.fighter != 0 ? 1 : kCutsceneCells;
    s.shownHp = scene.hpBefore;
    const bool walking = walks_in(side);
    for (uint32_t c = 0; c < kCutsceneCells; ++c) {
        BattleCellTask& cell = s.cells[c];
        cell.side = static_cast<uint8_t>(side);
        cell.index = static_cast<uint8_t>(c);
        cell.callback = cell_event;
        cell.user = &s;
        cell.palette = static_cast<uint8_t>(2 * side);
        cell.bobCounter = static_cast<uint8_t>(16 * c);
        cell.scale = s.fighterScale;
        cell.actors = s.cellActors[c];
        cell.extraActor = &s.extraActors[c];
        const uint32_t entry = s.formation + kFormationEntryBytes * (s.fighter != 0 ? 0 : c);
        cell.x = rd_s16(entry);
        cell.y = rd_s16(entry + 2);
        cell.z = rd_s16(entry + 4);
        if (walking) {
            cell.x += kWalkInDistance;
            cell.x2 = kWalkInDistance;
        }
    }
    const uint32_t blockWords = s.fighter != 0 ? kFighterBlockWords : kCameraBlockWords;
    for (uint32_t w = 0; w < blockWords; ++w)
        s.cameraBlock[w] = rd_s16(s.formation + 2 * w);

    // The assets, in their order.
    const uint32_t style = scene.armyStyle;
    const uint32_t sprites[3] = { rd32(record + kRecordSpriteA + 4 * weapon),
        rd32(record + kRecordSpriteB + 4 * weapon), rd32(record + kRecordSpriteC) };
    for (uint32_t k = 0; k < 3; ++k)
        if (sprites[k] != 0 && resource_load(&s.spriteSets[k], sprites[k], style - 1, 1, matchup) != 0)
            return false;
    const uint32_t paletteName = rd32(rd32(record + kRecordPaletteTable) + 4 * (scene.army - 1u));
    size_t size = 0;
    if (load_folder("battle", name_at(paletteName), reinterpret_cast<uint8_t*>(s.palette), sizeof s.palette, &size, 0)
        != 0)
        return false;
    // An HQ stands on the ground of its owner's colour slot 1..5; a slot of 6 takes a neutral HQ's ground (slot 1's).
    const CutsceneGroundChoice ground = cutscene_ground_choice(
        side, scene.terrainOwner <= kPlayerCount ? battle().players_ptr[scene.terrainOwner].colour_slot : 0);
    if (!load_named(ground.ground, s.stripTexture, sizeof s.stripTexture, 1)
        || !load_named(ground.ground + 4, s.groundTexture, sizeof s.groundTexture, 1)
        || !load_named(ground.palette, s.stripPalette, sizeof s.stripPalette, 0)
        || !load_named(ground.palette + 4, s.groundPalette, sizeof s.groundPalette, 0)
        || !load_named(ground.backdrop, s.backdropTiles, sizeof s.backdropTiles, 1)
        || !load_named(ground.backdrop + 4, s.backdropMap, sizeof s.backdropMap, 1)
        || !load_named(ground.backdropPalettes, s.backdropPalettes, sizeof s.backdropPalettes, 0))
        return false;
    const uint32_t scriptSet = rd32(record + kRecordScriptSet + 4 * weapon);
    if (scriptSet != 0) {
        if (!load_short_set(s.scriptSet, scriptSet, nullptr))
            return false;
        const uint32_t anims = rd8(scriptSet + 8);
        s.scriptSet.fireAnim = matchup == 0 ? anims & 0xF : matchup == 1 ? anims >> 4 : rd8(scriptSet + 9);
    }
    const uint32_t extra = rd32(record + kRecordExtra);
    if (extra != 0 && name_at(extra)[0] != 0 && !load_short_set(s.extraSet, extra, nullptr))
        return false;
    const uint32_t prop = rd32(record + kRecordProp);
    if (prop != 0 && (scene.unitKind != kPropAttackerOnlyKind || side == attacking_side())) {
        if (resource_load(&s.propSet, prop, style - 1, 0, 0) != 0)
            return false;
        if (s.propSet.script != 0) {
            s.propSet.script = rd32(prop + 20);
            actor_set(&s.propActor, s.propSet.script, 0);
            s.propActor.x = rd_s16(prop + 24);
            s.propActor.y = rd_s16(prop + 26);
            s.propActor.z = rd_s16(prop + 28);
        }
    }
    if (!load_named(kNameImpactPalette, s.impactPalette, sizeof s.impactPalette, 0))
        return false;
    for (uint32_t i = 0; i < 32; ++i)
        s.flashPalette[i] = flash_colour(s.palette[i]);

    // The cell actors.
    for (uint32_t c = 0; c < s.cellGroupCount; ++c)
        for (uint32_t k = 0; k < kCutsceneCellActors; ++k) {
            const BattleResource& set = s.spriteSets[k];
            BattleActor& actor = s.cellActors[c][k];
            actor_set(&actor, set.script, walking ? set.advanceAnim : set.standAnim);
        }
    return true;
}

// An actor takes a cell's place: both figures' positions and the twin flag.
void actor_take_cell(BattleActor& actor, const BattleCellTask& cell)
{
    actor.x = cell.x;
    actor.y = cell.y;
    actor.z = cell.z;
    actor.x2 = cell.x2;
    actor.y2 = cell.y2;
    actor.z2 = cell.z2;
    actor.twin = cell.twin;
}

// All three actors of a cell take the cell's place and lift (and its scale in both axes).
void place_cell_actors(BattleCellTask& cell, bool withScale)
{
    for (uint32_t k = 0; k < kCutsceneCellActors; ++k) {
        BattleActor& actor = cell.actors[k];
        actor_take_cell(actor, cell);
        actor.lift = cell.lift;
        if (withScale)
            actor.scaleX = actor.scaleY = cell.scale;
    }
}

// Step 8 of begin: second figures. False on a bad formation entry.
bool begin_twins(uint32_t side)
{
    CutsceneSide& s = cutscene_driver_state.cutscene_sides[side];
    if (s.fighter == 0) {
        const bool walking = walks_in(side);
        for (uint32_t c = 0; c < kCutsceneCells; ++c) {
            BattleCellTask& cell = s.cells[c];
            if (battle_timeline_state.port_battle_timeline.cells[side][c].before != 2)
                continue;
            cell.twin = 1;
            cell.twinEntry = static_cast<uint8_t>(
                BattleTimeline_OrderField(battle_timeline_state.port_battle_timeline.slotOrders[1][side], c));
            if (cell.twinEntry >= kCutsceneCells) {
                port_cutscene_set_failed();
                port_task_fault_survived("battle duplicate position index");
                return false;
            }
            const uint32_t entry = s.formation + kFormationEntryBytes * cell.twinEntry;
            cell.x2 = rd_s16(entry) + kTwinDistance + (walking ? kWalkInDistance : 0);
            cell.y2 = rd_s16(entry + 2);
            cell.z2 = rd_s16(entry + 4);
        }
    }
    for (BattleCellTask& cell : s.cells)
        place_cell_actors(cell, true);
    return true;
}

// Step 10 of begin: the impact, hit-effect and smoke sets of a side.
bool begin_effect_sets(uint32_t side)
{
    CutsceneSide& s = cutscene_driver_state.cutscene_sides[side];
    const BattleSceneSide& scene = scene_side(side);
    const uint32_t other = side ^ 1;
    const uint32_t otherRecord = cutscene_driver_state.cutscene_sides[other].typeRecord;
    const uint32_t otherWeapon = scene_side(other).secondaryWeapon & 1;
    const uint32_t impact = rd32(otherRecord + kRecordImpact + 4 * otherWeapon);
    if (impact != 0) {
        if (!load_short_set(s.impactSet, impact, "battle impact allocation failed")
            || !load_named(kNameImpactPalette, s.impactPalette, sizeof s.impactPalette, 0))
            return false;
    }
    const uint32_t own = rd32(s.typeRecord + kRecordOwnHitEffect);
    const uint32_t offered = rd32(otherRecord + kRecordHitEffect + 4 * otherWeapon);
    uint32_t hitEffect = own;
    if (own == 0 || own == rd32(kDefaultHitEffectWord))
        hitEffect = offered != 0 ? offered : own;
    if (hitEffect != 0 && !load_short_set(s.hitEffectSet, hitEffect, "battle effect allocation failed"))
        return false;
    if (scene.unitKind == kTypeHeavyTank || scene.unitKind == kTypeRareraderu || scene.unitKind == kTypeSpecial) {
        if (resource_allocate(&s.smokeSet) != 0) {
            port_cutscene_set_failed();
            port_task_fault_survived("battle smoke allocation failed");
            return false;
        }
        size_t size = 0;
        if (load_folder("battle", cutscene_table_name(kNameSmoke), s.smokeSet.data, kBattleSetBytes, &size, 1) != 0)
            return false;
        s.smokeSet.size = size;
        s.smokeSet.script = kSmokeScript;
    }
    return true;
}

// Step 11 of begin, after both sides' effect sets: the weapon set of a side.
bool begin_weapon_set(uint32_t side)
{
    CutsceneSide& s = cutscene_driver_state.cutscene_sides[side];
    const uint32_t weaponSet = rd32(s.typeRecord + kRecordWeapon + 4 * (scene_side(side).secondaryWeapon & 1));
    return weaponSet == 0 || resource_load(&s.weaponSet, weaponSet, 0, 0, 0) == 0;
}

// Step 12 of begin: what the side's scripts contain.
void begin_script_flags(uint32_t side)
{
    CutsceneSide& s = cutscene_driver_state.cutscene_sides[side];
    const auto events = [side](const BattleResource& set, uint32_t anim) {
        return set.script != 0 ? script_events(set.script, anim, side) : 0u;
    };
    uint32_t fire = events(s.weaponSet, 0);
    uint32_t fall = 0;
    for (const BattleResource& set : s.spriteSets) {
        fire |= events(set, set.fireAnim);
        fall |= events(set, set.fallAnim);
    }
    fall |= s.smokeSet.script != 0 ? events(s.smokeSet, 0) : events(s.hitEffectSet, 1);
    s.scriptEventFlags[0] = (fire >> 1) & 1;
    s.scriptEventFlags[1] = (events(s.impactSet, 0) >> 2) & 1;
    s.scriptEventFlags[2] = (fall >> 4) & 1;
}

// The HUD file: raw into hud_resource, then its tile stream decoded into hud_tiles, and the side palettes.
bool load_hud()
{
    std::memset(cutscene_driver_state.hud_tiles, 0, sizeof cutscene_driver_state.hud_tiles);
    std::memset(cutscene_driver_state.hud_palettes, 0, sizeof cutscene_driver_state.hud_palettes);
    size_t raw = 0;
    size_t tiles = 0;
    if (load_folder("battle", "res_battle", cutscene_driver_state.hud_resource,
            sizeof cutscene_driver_state.hud_resource, &raw, 0)
            != 0
        || raw < kHudMinimumBytes
        || load_folder("battle", "res_battle", cutscene_driver_state.hud_tiles, sizeof cutscene_driver_state.hud_tiles,
               &tiles, 1)
            != 0)
        return false;
    cutscene_driver_state.hud_resource_size = raw;
    for (uint32_t side = 0; side < 2; ++side) {
        const uint32_t at = kHudArmyPalettes + 32 * scene_side(side).army;
        if (at + sizeof cutscene_driver_state.hud_palettes[side] > raw)
            return false;
        std::memcpy(cutscene_driver_state.hud_palettes[side], cutscene_driver_state.hud_resource + at,
            sizeof cutscene_driver_state.hud_palettes[side]);
    }
    return true;
}

// Leaves the cutscene to idle (the end of the scene or of the zoom-out, a skip without transitions).
void go_idle()
{
    cutscene.active = 0;
    cutscene.phase = kPhaseNone;
    port_combat_finish_visibility();
}

// The end of the scene: fade-out with transitions, else idle.
void end_scene()
{
    cutscene_hooks().port_unit_audio_stop();
    if (cutscene.mapTransitions != 0 && cutscene.mapReady != 0) {
        cutscene.phase = kPhaseFadeOut;
        port_battle_transition_fade(kTransitionFadeOut);
    } else {
        go_idle();
    }
}

// Both units point into the current front's unit table.
bool units_in_table()
{
    const BattleState* state = port_current_battle();
    if (state == nullptr)
        return false;
    for (const UnitRecord* unit : cutscene.worldUnits)
        if (unit == nullptr || unit < state->units_ptr || unit >= state->units_ptr + kUnitSlotCount)
            return false;
    return true;
}

// The map under phase 1, drawn as it was before the fight; 0 or the renderer's failure.
int draw_map_before_fight(uint32_t* pixels)
{
    if (cutscene.phase != kPhaseZoomIn || !units_in_table())
        return cutscene_hooks().port_map_camera_draw_current(pixels);
    BattleState& state = battle();
    UnitRecord current[2] = { *cutscene.worldUnits[0], *cutscene.worldUnits[1] };
    struct Layer {
        bool valid;
        uint32_t cell;
        uint8_t visible;
        uint8_t all;
    } layers[2] {};
    for (uint32_t i = 0; i < 2; ++i) {
        const UnitRecord& before = cutscene.preUnits[i];
        *cutscene.worldUnits[i] = before;
        Layer& layer = layers[i];
        layer.valid = cell_index(state, before.x, before.y, &layer.cell);
        if (layer.valid) {
            layer.visible = state.map_grid_ptr->visible_units[layer.cell];
            layer.all = state.map_grid_ptr->all_units[layer.cell];
            const auto slot = static_cast<uint8_t>(cutscene.worldUnits[i] - state.units_ptr);
            state.map_grid_ptr->visible_units[layer.cell] = slot;
            state.map_grid_ptr->all_units[layer.cell] = slot;
        }
    }
    const int result = cutscene_hooks().port_map_camera_draw_current(pixels);
    for (uint32_t i = 2; i-- > 0;) {
        *cutscene.worldUnits[i] = current[i];
        if (layers[i].valid) {
            state.map_grid_ptr->visible_units[layers[i].cell] = layers[i].visible;
            state.map_grid_ptr->all_units[layers[i].cell] = layers[i].all;
        }
    }
    return result;
}

// Phases 1 and 3.
int draw_map_phase(uint32_t* pixels)
{
    const int32_t done = cutscene_hooks().port_camera_battle_step();
    if (draw_map_before_fight(pixels) != 0) {
        // Fixed: a map that cannot be drawn during the zoom ends the cutscene and the battle goes on, as a fault met
        // during the scene does, instead of ending the program; the last captured map frame stands in for this one.
        cutscene_hooks().port_camera_battle_cancel();
        go_idle();
        std::memcpy(pixels, game_records.battle_map_frame, sizeof game_records.battle_map_frame);
        port_task_fault_survived("battle map transition render failed");
        return 1;
    }
    port_battle_transition_apply(pixels);
    port_battle_transition_step();
    ++cutscene.transitionFrame;
    if (done != 0) {
        if (cutscene.phase == kPhaseZoomIn) {
            cutscene.phase = kPhaseScene;
            cutscene.transitionFrame = 0;
            port_battle_transition_fade(kTransitionFadeIn);
            cutscene_hooks().port_unit_audio_battle_move(&cutscene.preUnits[0]);
        } else {
            go_idle();
        }
    }
    return 1;
}

// Step 8 of a scene frame for one side: the impacts of this frame. False on a bad slot.
bool scene_impacts(uint32_t side, uint32_t timelineFrame)
{
    CutsceneSide& s = cutscene_driver_state.cutscene_sides[side];
    const BattleEventList& impacts = battle_timeline_state.port_battle_timeline.impacts[side];
    for (uint32_t n = 0; n < impacts.count; ++n) {
        if (impacts.frame[n] != timelineFrame)
            continue;
        if (s.hitEffectSet.script != 0)
            Battle_StartSideShake(side);
        if ((impacts.entry[n] & kEventLethal) != 0)
            continue;
        const uint32_t struck = s.fighter != 0 ? 0 : impacts.entry[n] & kEventSlotMask;
        const uint32_t slot = (impacts.entry[n] >> kEventShooterShift) & kEventSlotMask;
        // Fixed: a struck cell above 4 is refused like a slot above 4, instead of reading past the five cells.
        if (slot >= kCutsceneCells || struck >= kCutsceneCells) {
            port_cutscene_set_failed();
            port_task_fault_survived("battle impact slot out of range");
            return false;
        }
        const BattleCellTask& cell = s.cells[struck];
        BattleActor& actor = s.hitActors[slot];
        actor_set(&actor, s.hitEffectSet.script, 0);
        actor_take_cell(actor, cell);
        actor.scaleX = actor.scaleY = s.fighterScale * kHitEffectScale / kScaleOne;
        actor.offsetX = BattleCellTask_GetCellOffsetX(&cell, static_cast<int32_t>(slot));
        actor.offsetY = cell.lift + BattleCellTask_GetCellOffsetY(&cell, static_cast<int32_t>(slot));
        actor.offsetZ = -1;
    }
    return true;
}

// Step 7 of a scene frame for one side: the cell events.
void scene_cell_events(uint32_t side, uint32_t t)
{
    CutsceneSide& s = cutscene_driver_state.cutscene_sides[side];
    const BattleTimeline& timeline = battle_timeline_state.port_battle_timeline;
    const bool late = t >= kTimelineLag;
    const uint32_t shots = late ? timeline.shotMask[side] : 0;
    const uint32_t hits = late ? timeline.hitMask[side] : 0;
    const uint32_t deaths = late ? timeline.deathMask[side] : 0;
    const bool walking = walks_in(side);
    for (uint32_t c = 0; c < s.cellGroupCount; ++c) {
        if (s.fighter == 0 && timeline.cells[side][c].before == 0)
            continue;
        BattleCellTask* cell = &s.cells[c];
        const uint32_t bit = 1u << c;
        const bool standing = (s.destroyedMask & bit) == 0;
        if (t == timeline.cueFrame0 + kTimelineLag)
            port_battle_cell_push(cell, walking ? kCellAdvance : kCellStand);
        if (t == timeline.cueFrame1 + kTimelineLag && walking)
            port_battle_cell_push(cell, kCellHalt);
        if ((shots & bit) != 0 && standing)
            port_battle_cell_push(cell, kCellFire);
        if ((hits & bit) != 0 && standing)
            port_battle_cell_push(cell, kCellStruck);
        if ((deaths & bit) != 0 && standing)
            port_battle_cell_push(cell, kCellFall);
        port_battle_cell_tick(cell);
    }
}

// True once a side has played out its lists, has no projectile in flight and its HP counter rests.
bool side_at_rest(uint32_t side)
{
    const BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    return t.shots[side].cursor == t.shots[side].count && t.hits[side].cursor == t.hits[side].count
        && t.impacts[side].cursor == t.impacts[side].count && port_battle_projectiles_flying(side) == 0
        && (t.drainFrames[side] == 0 || t.shownHp[side] == scene_side(side).hpAfter);
}

// One scene frame (phase 2).
int draw_scene(uint32_t* pixels)
{
    const uint32_t t = cutscene.clockFrame;
    cutscene_hooks().port_unit_audio_tick();
    port_battle_cell_frame(t);
    port_battle_camera_tick();
    std::fill(cutscene_driver_state.battle_depth, cutscene_driver_state.battle_depth + kScreenPixelCount, 1.0e30);
    port_battle_fighter_tick();
    if (t >= kTimelineLag) {
        const uint32_t frame = t - kTimelineLag;
        port_battle_timeline_tick(frame);
        for (uint32_t side = 0; side < 2; ++side) {
            const BattleEventList& shots = battle_timeline_state.port_battle_timeline.shots[side];
            for (uint32_t n = 0; n < shots.count; ++n) {
                if (shots.frame[n] != frame || port_battle_fighter_managed(side) != 0)
                    continue;
                const uint32_t slot = shots.entry[n] & kEventSlotMask;
                if (cutscene_driver_state.cutscene_sides[side].fighter != 0)
                    port_battle_fighter_pose(side, slot);
                port_battle_effects_start(side, slot);
            }
        }
        port_battle_effects_tick();
        PortBattleTimeline_UpdateHp();
    }
    std::fill(pixels, pixels + kScreenPixelCount, kSceneBackground);
    bool ok = true;
    for (uint32_t side = 0; side < 2; ++side) {
        CutsceneSide& s = cutscene_driver_state.cutscene_sides[side];
        battle_paint_backdrop(side, pixels);
        battle_paint_ground(side, pixels);
        if (side == attacking_side() && t == battle_timeline_state.port_battle_timeline.cueFrame1 + kTimelineLag)
            cutscene_hooks().port_unit_audio_stop();
        scene_cell_events(side, t);
        if (t >= kTimelineLag)
            ok = scene_impacts(side, t - kTimelineLag) && ok;
        s.shownHp = battle_timeline_state.port_battle_timeline.shownHp[side];
        battle_paint_actors(side, pixels);
    }
    battle_paint_effect_sprites(pixels);
    if (reaction_started() == 0 && t >= kTimelineLag && side_at_rest(0) && side_at_rest(1)) {
        reaction_start(t);
        cutscene.endFrame = t + kReactionFrames;
    }
    if (ok) {
        BattleHudInput hud { cutscene_driver_state.hud_resource, cutscene_driver_state.hud_resource_size,
            cutscene_driver_state.hud_tiles,
            { cutscene_driver_state.hud_palettes[0], cutscene_driver_state.hud_palettes[1] },
            { reaction_portrait_palette(0), reaction_portrait_palette(1) }, {}, {}, {},
            static_cast<uint32_t>(reaction_started()) };
        for (uint32_t side = 0; side < 2; ++side) {
            hud.shownHp[side] = cutscene_driver_state.cutscene_sides[side].shownHp;
            hud.terrainStars[side] = scene_side(side).terrainStars;
            hud.air[side] = static_cast<uint32_t>(Battle_IsSideAir(side));
        }
        // Fixed: a HUD that cannot be rendered ends the cutscene like every other fault of the scene (below); the
        // battle goes on.
        ok = battle_hud_draw(hud, pixels) == 0;
    }
    if (ok)
        reaction_frame(pixels, t);
    if (cutscene.mapTransitions == 0 && cutscene.mapReady != 0)
        battle_paint_curtain(pixels, game_records.battle_map_frame, t);
    if (cutscene.mapTransitions != 0 && cutscene.mapReady != 0) {
        std::memcpy(cutscene_driver_state.last_scene, pixels, sizeof cutscene_driver_state.last_scene);
        if (cutscene.revealDone == 0) {
            port_battle_transition_apply(pixels);
            cutscene.revealDone = static_cast<uint32_t>(port_battle_transition_step());
        }
    }
    cutscene.clockFrame = t + 1;
    if (!ok || port_cutscene_failed() != 0) {
        // Fixed: a fault met during the scene ends the cutscene and the battle goes on, instead of ending the program;
        // the fault has been latched as one the game survives (port_task_fault_survived).
        cutscene_hooks().port_unit_audio_stop();
        go_idle();
        return 1;
    }
    if (reaction_started() != 0 && cutscene.clockFrame >= cutscene.endFrame)
        end_scene();
    return 1;
}

// Begin, after the checks of whether a cutscene plays; false when it cannot start.
bool begin_cutscene(
    UnitRecord* attacker, UnitRecord* defender, Combatant* attackerCombatant, Combatant* defenderCombatant)
{
    port_cutscene_reset();
    port_battle_cell_epoch(rules_hooks().MainLoop_GetFrameCount());
    const bool attackerRight = BattleScene_IsUnitOnRight(attacker, defender) == 1;
    UnitRecord* left = attackerRight ? defender : attacker;
    UnitRecord* right = attackerRight ? attacker : defender;
    BattleScene_FillFromCombat(left, right, attackerRight ? defenderCombatant : attackerCombatant,
        attackerRight ? attackerCombatant : defenderCombatant);
    Battle_PickSideVariants();
    cutscene.worldUnits[0] = left;
    cutscene.worldUnits[1] = right;
    cutscene.preUnits[0] = *left;
    cutscene.preUnits[1] = *right;
    for (uint32_t side = 0; side < 2; ++side)
        if (!begin_side(side))
            return false;

    uint8_t profiles[2][kShotProfileBytes] = {};
    uint8_t singleCell[2] = {};
    uint8_t scriptFlags[18] = {};
    for (uint32_t side = 0; side < 2; ++side) {
        CutsceneSide& s = cutscene_driver_state.cutscene_sides[side];
        s.timingPattern = kShotProfileBase + kShotProfileBytes * cutscene_shot_profile(side, s.typeRecord);
        for (uint32_t i = 0; i < kShotProfileBytes; ++i)
            profiles[side][i] = static_cast<uint8_t>(rd8(s.timingPattern + i));
        singleCell[side] = s.fighter != 0 ? 1 : 0;
        for (uint32_t k = 0; k < 9; ++k)
            scriptFlags[9 * side + k] = rd32(s.typeRecord + kRecordWeapon + 4 * k) != 0 ? 1 : 0;
    }
    const uint8_t* const profileRefs[2] = { profiles[0], profiles[1] };
    port_battle_timeline_begin(profileRefs, singleCell, scriptFlags);
    for (uint32_t side = 0; side < 2; ++side)
        if (!begin_twins(side))
            return false;

    cutscene.endFrame = 0;
    for (uint32_t side = 0; side < 2; ++side) {
        uint32_t first = kTimelineNoFrame;
        for (uint32_t slot = 0; slot < kCutsceneCells; ++slot)
            first = std::min(first, battle_timeline_state.port_battle_timeline.firstShotFrame[side][slot]);
        cutscene_driver_state.cutscene_sides[side].firstShotFrame
            = first == kTimelineNoFrame ? kTimelineNoFrame : first + kTimelineLag;
    }
    for (uint32_t side = 0; side < 2; ++side)
        if (!begin_effect_sets(side))
            return false;
    for (uint32_t side = 0; side < 2; ++side)
        if (!begin_weapon_set(side))
            return false;
    for (uint32_t side = 0; side < 2; ++side)
        begin_script_flags(side);
    port_battle_effects_wire();
    for (uint32_t side = 0; side < 2; ++side) {
        CutsceneSide& s = cutscene_driver_state.cutscene_sides[side];
        if (s.fighter != 0 && port_battle_fighter_managed(side) == 0) {
            const uint32_t weaponEvents = script_events(s.weaponSet.script, 0, side);
            const uint32_t scriptEvents = script_events(s.scriptSet.script, s.scriptSet.fireAnim, side);
            s.scriptEventFlags[0] = ((weaponEvents | scriptEvents) >> 1) & 1;
        }
    }
    battle_timeline_state.port_battle_timeline.hitHook = port_battle_effects_defer;
    const uint32_t leftKind = scene_side(0).unitKind;
    const uint32_t rightKind = scene_side(1).unitKind;
    if (leftKind == kRailKind || leftKind == kSceneVariantPipeGround || rightKind == kRailKind
        || rightKind == kSceneVariantPipeGround) {
        if (!load_named(kNameRailImage, cutscene_driver_state.rail_image, sizeof cutscene_driver_state.rail_image, 1)
            || !load_named(
                kNameRailPalette, cutscene_driver_state.rail_palette, sizeof cutscene_driver_state.rail_palette, 0))
            return false;
    }
    port_battle_camera_reset();
    if (!load_hud()
        || reaction_load(cutscene_driver_state.hud_resource, cutscene_driver_state.hud_resource_size,
               cutscene_driver_state.hud_tiles)
            != 0) {
        port_cutscene_set_failed();
        port_task_fault_survived("battle HUD assets invalid");
        return false;
    }
    return port_cutscene_failed() == 0;
}

} // namespace

int32_t port_cutscene_begin(
    UnitRecord* attacker, UnitRecord* defender, Combatant* attackerCombatant, Combatant* defenderCombatant)
{
    if (cutscene.enabled == 0)
        return 0;
    const BattleState& state = battle();
    if (state.rules.battle_animations == kAnimationsHumanOnly
        && state.players_ptr[state.current_player].controller != kControllerHuman)
        return 0;
    if (cutscene.active != 0) {
        port_task_fault_survived("battle cutscene already active");
        return -1;
    }
    if (!begin_cutscene(attacker, defender, attackerCombatant, defenderCombatant)) {
        // Fixed: damaged cutscene data starts nothing and the attack goes on without its cutscene; refusing the
        // attack would lose the move already committed. The fault has been latched as one the game survives
        // (port_task_fault_survived), so the self-check runs still fail on it.
        port_cutscene_reset();
        return 0;
    }
    cutscene.active = 1;
    if (cutscene.mapTransitions != 0 && cutscene.mapReady != 0) {
        cutscene.phase = kPhaseZoomIn;
        cutscene_hooks().port_camera_battle_enter(cutscene.worldUnits[1]->x, cutscene.worldUnits[1]->y);
        port_battle_transition_fade(kTransitionDarken);
    } else {
        cutscene.phase = kPhaseScene;
        cutscene.revealDone = 1;
        cutscene_hooks().port_unit_audio_battle_move(cutscene.worldUnits[0]);
    }
    return 0;
}

int port_cutscene_draw(uint32_t* pixels)
{
    if (cutscene.active == 0)
        return 0;
    switch (cutscene.phase) {
    case kPhaseZoomIn:
    case kPhaseZoomOut: return draw_map_phase(pixels);
    case kPhaseFadeOut:
        std::memcpy(pixels, cutscene_driver_state.last_scene, sizeof cutscene_driver_state.last_scene);
        port_battle_transition_apply(pixels);
        if (port_battle_transition_step() != 0) {
            cutscene.phase = kPhaseZoomOut;
            cutscene.transitionFrame = 0;
            cutscene_hooks().port_camera_battle_exit();
            port_battle_transition_fade(kTransitionLighten);
        }
        return 1;
    default: return draw_scene(pixels);
    }
}

void port_cutscene_input(uint16_t pressedKeys)
{
    if (cutscene.active == 0 || cutscene.phase != kPhaseScene || cutscene.clockFrame <= kTimelineLag
        || (pressedKeys & kCutsceneSkipKeys) == 0)
        return;
    end_scene();
}

void port_cutscene_capture_map(const uint32_t* pixels)
{
    std::memcpy(game_records.battle_map_frame, pixels, sizeof game_records.battle_map_frame);
    cutscene.mapReady = 1;
}

void port_cutscene_reset()
{
    port_combat_finish_visibility();
    cutscene_hooks().port_camera_battle_cancel();
    cutscene.transitionFrame = cutscene.phase = cutscene.revealDone = 0;
    cutscene_hooks().port_unit_audio_stop();
    port_battle_effects_reset();
    port_battle_fighter_reset();
    for (CutsceneSide& s : cutscene_driver_state.cutscene_sides) {
        for (BattleResource& set : s.spriteSets)
            resource_free(&set);
        for (BattleResource* set :
            { &s.impactSet, &s.hitEffectSet, &s.smokeSet, &s.weaponSet, &s.scriptSet, &s.propSet, &s.extraSet })
            resource_free(set);
    }
    std::memset(cutscene_driver_state.cutscene_shared.shakeRequested, 0,
        sizeof cutscene_driver_state.cutscene_shared.shakeRequested);
    std::memset(
        cutscene_driver_state.cutscene_shared.cueCount, 0, sizeof cutscene_driver_state.cutscene_shared.cueCount);
    reaction_reset();
    // Cleared only when something is in them: reading sides that no cutscene has touched leaves their 120 KiB of pages
    // out of the resident set, clearing them would not (the shut-down of every run resets the cutscene).
    const auto* sideBytes = reinterpret_cast<const uint8_t*>(cutscene_driver_state.cutscene_sides);
    if (!std::all_of(
            sideBytes, sideBytes + sizeof cutscene_driver_state.cutscene_sides, [](uint8_t b) { return b == 0; }))
        std::memset(
            static_cast<void*>(cutscene_driver_state.cutscene_sides), 0, sizeof cutscene_driver_state.cutscene_sides);
    port_cutscene_clear_failed();
    cutscene.active = 0;
    cutscene.clockFrame = 0;
    cutscene_driver_state.cutscene_shared.projectilePixels = cutscene_driver_state.cutscene_shared.incomingPixels
        = cutscene_driver_state.cutscene_shared.railPixels = 0;
    cutscene_driver_state.cutscene_shared.projectileDrawing = 0;
}

void port_cutscene_enable(int flag)
{
    cutscene.enabled = flag != 0 ? 1 : 0;
    if (flag == 0)
        port_cutscene_reset();
}

void port_cutscene_map_transitions(int flag)
{
    cutscene.mapTransitions = flag != 0 ? 1 : 0;
}

int port_cutscene_active()
{
    return static_cast<int>(cutscene.active);
}

uint32_t port_cutscene_phase()
{
    return cutscene.active != 0 ? cutscene.phase : 0;
}

uint32_t port_cutscene_frame()
{
    return cutscene.clockFrame;
}

uint32_t port_cutscene_enabled()
{
    return cutscene.enabled;
}

uint32_t port_cutscene_reply_ticks()
{
    const uint32_t attacker = attacking_side();
    return cutscene_driver_state.cutscene_sides[attacker ^ 1].firstShotFrame
        - cutscene_driver_state.cutscene_sides[attacker].firstShotFrame;
}

uint32_t port_cutscene_destroyed(uint32_t side)
{
    return side < 2 ? cutscene_driver_state.cutscene_sides[side].destroyedMask : 0;
}

uint32_t port_cutscene_flash_mask(uint32_t side)
{
    if (cutscene.active == 0 || side > 1)
        return 0;
    return battle_paint_flash_mask(side);
}

const CutsceneSide* port_cutscene_side(uint32_t side)
{
    return side < 2 ? &cutscene_driver_state.cutscene_sides[side] : nullptr;
}

uint32_t port_cutscene_end_frame()
{
    return cutscene.endFrame;
}

uint32_t port_cutscene_projectile_pixels()
{
    return cutscene_driver_state.cutscene_shared.projectilePixels;
}

uint32_t port_cutscene_incoming_pixels()
{
    return cutscene_driver_state.cutscene_shared.incomingPixels;
}

uint32_t port_cutscene_rail_pixels()
{
    return cutscene_driver_state.cutscene_shared.railPixels;
}

uint32_t port_cutscene_script_cues(uint32_t side, uint32_t kind)
{
    return side < 2 && kind < 6 ? cutscene_driver_state.cutscene_shared.cueCount[side][kind] : 0;
}

uint32_t port_cutscene_script_shakes(uint32_t side)
{
    return side < 2 ? cutscene_driver_state.cutscene_shared.shakeRequested[side] : 0;
}

uint32_t port_cutscene_effects_active()
{
    uint32_t count = 0;
    for (const CutsceneSide& s : cutscene_driver_state.cutscene_sides)
        for (uint32_t c = 0; c < kCutsceneCells; ++c)
            for (const BattleActor* actor : { &s.hitActors[c], &s.smokeActors[c] })
                if (actor->frame != 0 && actor_blank_frame(actor->frame) == 0)
                    ++count;
    return count;
}

CutsceneCounters& cutscene_counters()
{
    return cutscene_driver_state.cutscene_shared;
}

CutsceneSide* cutscene_side_record(uint32_t side)
{
    return &cutscene_driver_state.cutscene_sides[side & 1];
}

double* cutscene_depth_buffer()
{
    return cutscene_driver_state.battle_depth;
}

const uint8_t* cutscene_rail_image()
{
    return cutscene_driver_state.rail_image;
}

const uint16_t* cutscene_rail_palette()
{
    return cutscene_driver_state.rail_palette;
}

uint32_t cutscene_main_frame_count()
{
    return rules_hooks().MainLoop_GetFrameCount();
}

uint64_t port_cutscene_hud_size()
{
    return cutscene_driver_state.hud_resource_size;
}

void port_cutscene_driver_reset()
{
    port_cutscene_reset();
    cutscene = CutsceneState {};
    cutscene_driver_state.cutscene_shared = CutsceneCounters {};
    std::memset(cutscene_driver_state.last_scene, 0, sizeof cutscene_driver_state.last_scene);
    cutscene_driver_state.hud_resource_size = 0;
}

KEST_MODULE_RESET(Subsystem, port_cutscene_driver_reset)
