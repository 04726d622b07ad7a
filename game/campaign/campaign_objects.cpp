/*
 * Places the campaign's map objects, runs their turn actions, answers whether a unit can attack
 * one, and drives the finale's question, sounds, shakes, flashes and spawns. Setup fills the
 * volcano shot lists and then the object list of the current battle; the turn code and the target
 * search walk that list up to its first entry of kind 0, so it has to stay packed and end in an
 * empty entry. Sounds and screen effects leave through campaign_hooks, while damage and new units
 * go through the rules code. The finale answer and the shot lists are kept in one record here,
 * apart from the battle state.
 */
#include "game/campaign/campaign_objects.h"

#include "game/campaign/campaign_hooks.h"
#include "game/campaign/event_script_state.h"
#include "game/rules/attack.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/map_load.h"
#include "game/rules/map_objects.h"
#include "game/rules/play_records.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

CampaignObjectsState campaign_objects;

namespace {

// The finale question.
struct FinaleChoice {
    // While this is 0, port_campaign_finale_choice ignores the keys and the answer keeps its
    // value.
    int32_t enabled = 0; // 1 while the question is open
    uint16_t answer = 0; // 0 first answer, 1 second
};

// Room for the longest table as u16 values, plus two more for the end pair (0xFFFF, 0) that is
// appended. The assertion in objects_fill_shot_lists checks that the other tables need no more
// than this.
constexpr size_t kShotListValues = sizeof(data_02167f50) / 2 + 2;

// The campaign objects' state (one record).
struct ObjectsState {
    FinaleChoice finale_choice;
    // The volcano shot lists of variants 0..2, copied from the prepared field tables as u16 (x, y) pairs and always
    // ended by x 0xFFFF, so that a table without its end mark is not read past.
    uint16_t shot_lists[3][kShotListValues];
};
// The pointers in campaign_objects lead into this record, so the module reset clears both
// together. Clearing this one alone would leave pointers to lists of zeros with no end mark, and
// an eruption would read on past them.
ObjectsState objects;

// Rebuilds the lists from the byte tables and points the public list pointers at them. Running it
// again for another mission gives the same result, since the lists are overwritten in place.
void objects_fill_shot_lists()
{
    const struct {
        const uint8_t* bytes;
        size_t size;
    } tables[] = { { data_02167e94, sizeof(data_02167e94) }, { data_02167f50, sizeof(data_02167f50) },
        { data_02167f84, sizeof(data_02167f84) } };
    static_assert(sizeof(data_02167f84) == sizeof(data_02167f50) && sizeof(data_02167e94) < sizeof(data_02167f50));
    for (size_t list = 0; list < std::size(tables); ++list) {
        const size_t values = tables[list].size / 2;
        // The pairs are stored low byte first: bytes 0x08, 0x01 become 0x0108, and 0xFF, 0xFF
        // becomes the end mark 0xFFFF.
        for (size_t i = 0; i < values; ++i)
            objects.shot_lists[list][i]
                = static_cast<uint16_t>(tables[list].bytes[2 * i] | tables[list].bytes[2 * i + 1] << 8);
        // When the table has its own end mark, readers stop there and this second one is not
        // reached.
        objects.shot_lists[list][values] = 0xFFFF;
        objects.shot_lists[list][values + 1] = 0;
        campaign_objects.data_02167e98[list] = objects.shot_lists[list];
    }
    // A volcano of variant 3 therefore has no list: objects_erupt still starts its presentation
    // but damages nothing.
    campaign_objects.data_02167e98[3] = nullptr;
}

// Keys of the question, the skip state that locks its texts.
constexpr uint32_t kFinaleKeyRight = 1u << 4;
constexpr uint32_t kFinaleKeyLeft = 1u << 5;
constexpr uint8_t kFinaleSkipLocked = 2;
// Sounds and sub-sounds.
constexpr int32_t kRainSubSound = 96;
constexpr int32_t kRainFadeFrames = 10;
constexpr int32_t kBoltChargeSubSound = 164;
constexpr int32_t kBoltDischargeFadeFrames = 20;
constexpr uint32_t kBoltDischargeSound = 165;
constexpr uint32_t kBoltBreakSound = 166;
constexpr uint32_t kBoltFlashSound = 167;
// Shake patterns of the bolt (running until stopped).
constexpr uint32_t kBoltChargeShake = 3;
constexpr uint32_t kBoltImpactShake = 2;
// The volcano previews' cells.
constexpr int32_t kPreviewX = 8;
constexpr int32_t kPreviewY = 8;
constexpr int32_t kPreviewOtherX = 7;
constexpr int32_t kPreviewOtherY = 3;
// The variant bits of an object's fourth byte (bits 14..15 of its u16).
constexpr uint16_t kObjectVariantBits = 0xC000;

// With the effect layer ready, a flash.
void objects_flash(int32_t fade_in, int32_t hold, int32_t fade_out)
{
    // Without the effect layer the flash is dropped and not queued, so
    // port_campaign_finale_effect_busy gets nothing to wait for from this call.
    if (campaign_hooks().PortRetailAi_CaptureViewInit() != 0)
        campaign_hooks().PortTile_Flash(fade_in, hold, fade_out, nullptr);
}

// Turns the volcanoes of a front into variant 0, which port_campaign_objects_turn passes over even
// when their countdown reaches 0. The objects themselves stay on the map with their other fields
// unchanged.
void objects_clear_variants(BattleState& state)
{
    for (MapObject& object : state.map_objects) {
        if (MapObject_Kind(object) == kObjectNone)
            break;
        if (MapObject_Kind(object) == kObjectVolcano)
            MapObject_ClearVariant(&object);
    }
}

// The battle state of the other front.
BattleState& objects_other_front()
{
    // There are two battle records; a current battle other than data_02189cd8 counts as the first
    // front, so its other front is data_02189cd8.
    return port_current_battle() == &data_02189cd8 ? data_02183b08 : data_02189cd8;
}

// Follows the same test as objects_other_front, so 1 minus this index is the index of the other
// front.
uint32_t objects_front_index()
{
    return port_current_battle() == &data_02189cd8 ? 1u : 0u;
}

// The slot on a cell of a layer, 0 outside the map.
uint32_t objects_unit_on(const uint8_t* layer, int32_t x, int32_t y)
{
    // Slot 0 means no unit, so callers can treat a cell outside the map and an empty cell alike.
    const BattleState& state = rules::battle();
    uint32_t index = 0;
    return rules::cell_index(state, x, y, &index) ? layer[index] : 0;
}

// Looks in the visible layer, unlike objects_can_spawn, which looks in the layer of all units. A
// unit missing from the visible layer is left standing.
void objects_destroy_at(int32_t x, int32_t y)
{
    BattleState& state = rules::battle();
    const uint32_t slot = objects_unit_on(state.map_grid_ptr->visible_units, x, y);
    if (slot != 0)
        PortNative_UnitDestroyed(&state.units_ptr[slot]);
}

// The weak point of a variant over the cell above (x, y), no unit of the current player on (x, y), a free slot.
int objects_can_spawn(int32_t x, int32_t y, uint32_t variant)
{
    // Asks the three conditions in turn without changing anything, so the event data can call it
    // before deciding on a spawn.
    BattleState& state = rules::battle();
    if (Map_FindObjectOfKindCovering(x, y - 1, kObjectWeakPoint + variant) == nullptr)
        return 0;
    // The owner comes from the player part of the slot number, counted from 1 like current_player.
    // A unit of another player on the cell does not refuse the spawn here.
    const uint32_t slot = objects_unit_on(state.map_grid_ptr->all_units, x, y);
    if (slot != 0 && (slot & rules::kSlotPlayerMask) / kUnitSlotsPerPlayer + 1 == state.current_player)
        return 0;
    return Unit_FindFreeSlot(state.current_player) != nullptr ? 1 : 0;
}

void objects_spawn(int32_t x, int32_t y)
{
    // The unit layers are derived from the unit records, so a new unit has to be followed by a
    // rebuild before cell lookups can find it. When no unit was created there is nothing to
    // rebuild.
    if (Unit_Create(static_cast<uint32_t>(x), static_cast<uint32_t>(y), kTypeSpecial) != nullptr)
        Map_RebuildUnitTiles();
}

} // namespace

void port_campaign_finale_reset()
{
    // Also puts the answer back to 0, so a new finale starts on the first answer.
    objects.finale_choice = FinaleChoice {};
    campaign_hooks().PortVolcano_Reset();
}

namespace {

// Drops the shot lists as well, so eruptions have no cells until port_campaign_objects_setup runs
// again.
void port_campaign_objects_reset()
{
    objects = ObjectsState {};
    campaign_objects = CampaignObjectsState {};
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_campaign_objects_reset)

void port_campaign_choice_enable()
{
    // The answer is not touched: a question opened again starts on the answer chosen before,
    // unless a reset came between.
    objects.finale_choice.enabled = 1;
    event_script.gEventSkipState = kFinaleSkipLocked;
}

void port_campaign_choice_disable()
{
    // Leaves the answer in place, so port_campaign_choice_first can still be asked after the
    // question has closed. The skip state set on opening is also left as it is.
    objects.finale_choice.enabled = 0;
}

int port_campaign_choice_first()
{
    return objects.finale_choice.answer == 0 ? 1 : 0;
}

int32_t port_campaign_finale_choice(uint32_t keys)
{
    if (objects.finale_choice.enabled == 0)
        return -1;
    // Left is tested first and wins when both keys are down. With neither key the earlier answer
    // is returned again, so the call can be repeated while the question is open.
    if ((keys & kFinaleKeyLeft) != 0)
        objects.finale_choice.answer = 0;
    else if ((keys & kFinaleKeyRight) != 0)
        objects.finale_choice.answer = 1;
    return objects.finale_choice.answer;
}

void port_campaign_event_push() { }

void port_campaign_event_pop() { }

void port_campaign_rain_sound()
{
    campaign_hooks().port_audio_sub(kRainSubSound);
}

void port_campaign_rain_sound_stop()
{
    campaign_hooks().port_audio_sub_stop(kRainFadeFrames);
}

void port_campaign_bolt_charge()
{
    // The charge sound plays even without the effect layer; the shake alone depends on it. The
    // shake has no end of its own, so port_campaign_bolt_impact or port_campaign_bolt_stop_shake
    // has to end it.
    campaign_hooks().port_audio_sub(kBoltChargeSubSound);
    if (campaign_hooks().PortRetailAi_CaptureViewInit() != 0)
        campaign_hooks().PortTile_Shake(kBoltChargeShake, 0, nullptr);
}

void port_campaign_bolt_impact()
{
    // The charge shake is stopped before the readiness test, so it ends even when the impact shake
    // cannot start. The impact shake in turn runs until port_campaign_bolt_stop_shake.
    campaign_hooks().PortTile_StopShake();
    if (campaign_hooks().PortRetailAi_CaptureViewInit() != 0)
        campaign_hooks().PortTile_Shake(kBoltImpactShake, 0, nullptr);
}

void port_campaign_bolt_stop_shake()
{
    campaign_hooks().PortTile_StopShake();
}

void port_campaign_bolt_discharge()
{
    // Fades the sub-sound that port_campaign_bolt_charge started while the discharge sound begins
    // over it.
    campaign_hooks().port_audio_sub_stop(kBoltDischargeFadeFrames);
    campaign_hooks().Sound_PlaySe(kBoltDischargeSound);
}

void port_campaign_bolt_break()
{
    campaign_hooks().Sound_PlaySe(kBoltBreakSound);
}

void port_campaign_bolt_flash_sound()
{
    campaign_hooks().Sound_PlaySe(kBoltFlashSound);
}

void port_campaign_bolt_long_flash()
{
    // The three flashes differ in their fade in, hold and fade out: 90 + 4 + 90 = 184 here, 4 + 4
    // + 120 = 128 for the final one and 4 + 4 + 4 = 12 for the short one.
    objects_flash(90, 4, 90);
}

void port_campaign_bolt_final_flash()
{
    objects_flash(4, 4, 120);
}

void port_campaign_bolt_short_flash()
{
    objects_flash(4, 4, 4);
}

void port_campaign_volcano_preview()
{
    // Presentation alone: no unit is damaged, unlike in objects_erupt. The list pointer is null
    // until port_campaign_objects_setup has filled it.
    campaign_hooks().PortVolcano_Start(objects_front_index(), kPreviewX, kPreviewY, campaign_objects.data_02167e98[0]);
}

void port_campaign_volcano_preview_other()
{
    // Front index 0 becomes 1 and 1 becomes 0, so the eruption shows on the front that is not
    // current.
    campaign_hooks().PortVolcano_Start(
        1u - objects_front_index(), kPreviewOtherX, kPreviewOtherY, campaign_objects.data_02167e98[0]);
}

int port_campaign_finale_effect_busy()
{
    // The bolt's own shakes run until stopped and are not timed, so they do not hold up a script
    // waiting here.
    return campaign_hooks().PortTile_FlashOrTimedShakePending() != 0 || campaign_hooks().PortVolcano_Pending() != 0 ? 1
                                                                                                                    : 0;
}

void MapObjects_ClearKind2Variants()
{
    objects_clear_variants(rules::battle());
}

void OtherMapObjects_ClearKind2Variants()
{
    objects_clear_variants(objects_other_front());
}

void MapObject_ClearVariant(MapObject* object)
{
    // Keeps bits 0 to 13 of the field: 0x8123, which is variant 2, becomes 0x0123, which is
    // variant 0.
    object->shape = static_cast<uint16_t>(object->shape & ~kObjectVariantBits);
}

void Ov001_StartUnitTaskAt3_10()
{
    objects_destroy_at(3, 10);
}

void Ov001_StartUnitTaskAt9_12()
{
    objects_destroy_at(9, 12);
}

void Ov001_StartUnitTaskAt15_10()
{
    objects_destroy_at(15, 10);
}

int Ov001_CanSpawnZadideAt3_10()
{
    // Needs a weak point of kind kObjectWeakPoint + 0 over (3, 9). The three spawn cells go with
    // variants 0, 1 and 2, so a weak point of another variant above the cell does not count.
    return objects_can_spawn(3, 10, 0);
}

int Ov001_CanSpawnZadideAt9_12()
{
    return objects_can_spawn(9, 12, 1);
}

int Ov001_CanSpawnZadideAt15_10()
{
    return objects_can_spawn(15, 10, 2);
}

void Ov001_SpawnZadideAt3_10()
{
    // Does not ask Ov001_CanSpawnZadideAt3_10 itself; the conditions are checked only when the
    // caller asks them first.
    objects_spawn(3, 10);
}

void Ov001_SpawnZadideAt9_12()
{
    objects_spawn(9, 12);
}

void Ov001_SpawnZadideAt15_10()
{
    objects_spawn(15, 10);
}

// ---- Placing the objects and their turns ---------------------------------------------------------------------------

namespace {

// Terrain codes that place objects.
constexpr uint32_t kCodeMinicannon = 21;
constexpr uint32_t kCodeBlackCrystal = 23;
constexpr uint32_t kCodeWeakPoint = 24;
constexpr uint32_t kCodeBlackCannon = 26;
constexpr uint32_t kCodeVolcano = 28;
constexpr uint32_t kCodeBlackObelisk = 29;
// Objects a front can hold (the list ends at an entry of kind 0).
constexpr uint32_t kObjectsMax = kMapObjectSlots - 1;
// Sizes: the black cannon 3 x 3, the volcano 4 x 4.
constexpr uint32_t kBlackCannonSide = 3;
constexpr uint32_t kVolcanoSide = 4;
// A volcano's period and bits: unowned (never erupts) and owned.
constexpr uint32_t kVolcanoIdlePeriod = 0;
constexpr uint32_t kVolcanoIdleBits = 2;
constexpr uint32_t kVolcanoPeriod = 2;
constexpr uint32_t kVolcanoBits = 1;
constexpr uint32_t kVolcanoDamage = 50;
// The play counter of cannon hits (counter 21 of the 104 at byte 892), and its cap.
constexpr uint32_t kCannonHitCounter = 892 + 4 * 21;
constexpr uint32_t kCannonCounterCap = 999999;
// The range map's empty mark and the cone mark.
constexpr uint32_t kConeEmpty = 255;
constexpr uint32_t kConeMark = 1;
// The flag bit of a unit that a cannon passes over, and the flag bit that keeps a unit from attacking objects.
constexpr uint8_t kCannonSkipFlag = 1u << 5;
constexpr uint8_t kObjectAttackBlocked = 1u << 3;
// The target kind of a pipe seam.
constexpr uint32_t kTargetPipeSeam = 6;

// Counts up to the first empty entry, which is the number of objects as long as the list has no
// gaps.
uint32_t objects_count()
{
    uint32_t count = 0;
    for (const MapObject& object : rules::battle().map_objects) {
        if (MapObject_Kind(object) == kObjectNone)
            break;
        ++count;
    }
    return count;
}

uint32_t objects_variant(const MapObject& object)
{
    // The top two bits as a number: 0x8123 >> 14 gives 2.
    return static_cast<uint32_t>(object.shape >> 14) & 3u;
}

// Turns a terrain code into the matching add call; p and q are the map's cannon countdown and
// period. The cell's owner becomes the facing of a cannon, the variant of a volcano and part of
// the kind of a weak point. Other codes place nothing.
void objects_place(uint32_t code, int32_t x, int32_t y, uint32_t owner, uint32_t p, uint32_t q)
{
    switch (code) {
    case kCodeMinicannon: Map_AddMinicannonObject(x, y, p, q, owner); break;
    case kCodeBlackCrystal: Map_AddBlackCrystalObject(x, y); break;
    case kCodeWeakPoint: Map_AddGrandBoltWeakPointObject(x, y, owner); break;
    case kCodeBlackCannon: Map_AddBlackCannonObject(x, y, kBlackCannonSide, kBlackCannonSide, p, q, owner); break;
    case kCodeVolcano:
        // Owner 0 becomes variant 0, which the turn code does not let erupt; owners 1 and 2 pick
        // shot lists 1 and 2.
        if (owner == 0)
            Map_AddVolcanoObject(x, y, kVolcanoSide, kVolcanoSide, kVolcanoIdlePeriod, kVolcanoIdleBits, owner);
        else
            Map_AddVolcanoObject(x, y, kVolcanoSide, kVolcanoSide, kVolcanoPeriod, kVolcanoBits, owner);
        break;
    case kCodeBlackObelisk: Map_AddBlackObeliskObject(x, y); break;
    default: break;
    }
}

bool objects_is_code(uint32_t code)
{
    return code == kCodeMinicannon || code == kCodeBlackCrystal || code == kCodeWeakPoint || code == kCodeBlackCannon
        || code == kCodeVolcano || code == kCodeBlackObelisk;
}

// A volcano erupts: the presentation, then its damage on every listed cell inside the map.
void objects_erupt(const MapObject& volcano)
{
    // The listed pairs are cells of the map itself, not offsets from the volcano, so moving a
    // volcano does not move where its rocks fall.
    const uint16_t* shots = campaign_objects.data_02167e98[objects_variant(volcano)];
    campaign_hooks().PortVolcano_Start(objects_front_index(), volcano.x, volcano.y, shots);
    if (shots == nullptr)
        return;
    const BattleState& state = rules::battle();
    for (const uint16_t* at = shots; at[0] != 0xFFFF; at += 2) {
        uint32_t index = 0;
        if (rules::cell_index(state, at[0], at[1], &index))
            Unit_DamageAtTile(at[0], at[1], volcano.shot_damage);
    }
}

// Fires one shot at the best target, or none when the cone holds no suitable unit.
void objects_fire(const MapObject& cannon)
{
    CannonTarget target {};
    if (Cannon_AddBestTarget(cannon, &target) == 0)
        return;
    BattleState& state = rules::battle();
    // Player records are counted from 1, and the bound keeps a slot past the last player from
    // indexing beyond them.
    const uint32_t owner = target.slot / kUnitSlotsPerPlayer + 1;
    // The hit is recorded for the play statistics when the unit struck belongs to a human player.
    if (owner <= kPlayerCount && state.players_ptr[owner].controller == kControllerHuman)
        PlayRecords_Increment(kCannonHitCounter, kCannonCounterCap);
    Unit_DamageAtTile(target.x, target.y, target.damage);
}

} // namespace

void Map_AddVolcanoObject(
    int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t period, uint32_t bits, uint32_t variant)
{
    // The given cell is the one carrying the terrain code, not the top-left corner. With a kind
    // offset of (1, 2), a code at (5, 6) places the corner at (4, 4), and a 4 x 4 volcano covers 4
    // to 7 both ways.
    int32_t dx = 0;
    int32_t dy = 0;
    MapObject_GetKindOffset(kObjectVolcano, &dx, &dy);
    // The firing field holds the bits, the direction field the variant.
    Map_AddObject(x - dx, y - dy, width, height, kObjectVolcano, 0, period, bits, variant, kVolcanoDamage);
}

void Map_AddBlockedObject(int32_t x, int32_t y, uint32_t width, uint32_t height)
{
    int32_t dx = 0;
    int32_t dy = 0;
    MapObject_GetKindOffset(kObjectBlocked, &dx, &dy);
    MapObject_Append(x - dx, y - dy, width, height, kObjectBlocked, 0);
}

void Map_AddGrandBoltWeakPointObject(int32_t x, int32_t y, uint32_t variant)
{
    // The mask keeps the kind within four consecutive values: variant 2 gives kObjectWeakPoint +
    // 2, and 5 would give kObjectWeakPoint + 1.
    MapObject_Append(x, y, 1, 1, kObjectWeakPoint + (variant & 3u), kObjectFullHp);
}

void port_campaign_objects_setup()
{
    BattleState& state = rules::battle();
    uint32_t p = 0;
    uint32_t q = 0;
    // A map without a catalog row leaves both values at 0 for its cannons.
    if (const MapCatalogRow* row = MapHeader_Get(state.map_header_ptr->map_id)) {
        p = row->cannon_countdown;
        q = row->cannon_period;
    }
    objects_fill_shot_lists();
    // Zeroed entries have kind 0, so the lookups and the count below start from an empty list.
    std::memset(state.map_objects, 0, sizeof(state.map_objects));
    Map_InitTileHp();
    for (int32_t y = 0; y < state.map_header_ptr->height; ++y) {
        for (int32_t x = 0; x < state.map_header_ptr->width; ++x) {
            uint32_t index = 0;
            // A cell inside an object placed earlier in this scan is passed over, so a large
            // object whose body repeats its code is not added a second time.
            if (!rules::cell_index(state, x, y, &index) || Map_FindObjectCovering(x, y) != nullptr)
                continue;
            const uint8_t attribute = state.map_grid_ptr->terrain[index];
            const uint32_t code = rules::attribute_kind(attribute);
            if (!objects_is_code(code))
                continue;
            // Tested before placing, so the last entry stays empty as the end mark that the list
            // walks rely on.
            if (objects_count() >= kObjectsMax) {
                port_task_fault("too many campaign map objects");
                return;
            }
            objects_place(code, x, y, rules::attribute_owner(attribute), p, q);
        }
    }
}

void port_campaign_objects_turn()
{
    BattleState& state = rules::battle();
    if (MapObject_Kind(state.map_objects[0]) == kObjectNone)
        return;
    // Comes before the tests for countdown 0, so those see this turn's value and not the one from
    // the turn before.
    MapObjects_TickCountdowns();
    // Tied to player 1, so volcanoes erupt once in a round of turns whichever army player 1 leads;
    // day 0 is left out.
    if (state.current_player == 1 && state.day != 0) {
        for (const MapObject& object : state.map_objects) {
            if (MapObject_Kind(object) == kObjectNone)
                break;
            if (MapObject_Kind(object) == kObjectVolcano && objects_variant(object) != 0 && object.countdown == 0)
                objects_erupt(object);
        }
    }
    // The remaining actions belong to the invader army. The volcanoes come before this test
    // because they do not depend on whose army is moving.
    if (state.players_ptr[state.current_player].army != kArmyInvader)
        return;
    // With a crystal or obelisk standing, its presentation heals when it starts; otherwise each heals at once.
    bool healers = false;
    // A first pass is needed because the presentation must be started once, before deciding
    // whether the objects heal here.
    for (const MapObject& object : state.map_objects) {
        if (MapObject_Kind(object) == kObjectNone)
            break;
        ObjectHealTask heal {};
        healers = healers || MapObject_GetHealTask(&object, &heal) != 0;
    }
    const bool presented = healers && campaign_hooks().port_campaign_heal_view_start() != 0;
    for (const MapObject& object : state.map_objects) {
        if (MapObject_Kind(object) == kObjectNone)
            break;
        const uint32_t kind = MapObject_Kind(object);
        ObjectHealTask heal {};
        // When the presentation has started, healing here as well would repair the units twice.
        // The cannons fire either way, in list order.
        if (!presented && MapObject_GetHealTask(&object, &heal) != 0)
            ObjectHealTask_RepairUnits(&heal);
        else if (object.hp != 0 && (kind == kObjectBlackCannon || kind == kObjectMinicannon) && object.countdown == 0)
            objects_fire(object);
    }
}

// Kept: the handheld game writes the chosen target into the computer player's target list (or clears the list) and
// the turn reads its first entry, saving the list and its count around the cannons; the target is handed back
// directly here and the list is left alone, which nothing outside the cannons' turn can tell apart.
int Cannon_AddBestTarget(const MapObject& cannon, CannonTarget* target)
{
    BattleState& state = rules::battle();
    // Borrows the fourth AI map as the range buffer, since the range functions work on whichever
    // buffer is set. The buffer has to be handed back at the end, so an early return added in
    // between must do the same.
    RangeMap_SetBuffer(state.map_grid_ptr->ai_maps[3]);
    RangeMap_Fill(kConeEmpty);
    MapObject_MarkFireRange(&cannon, kConeMark);
    // Friend and foe are judged from the current player's team, which fits because cannons fire on
    // their own army's turn.
    const uint32_t team = state.players_ptr[state.current_player].team;
    bool found = false;
    int32_t best = -1;
    for (int32_t y = 0; y < state.map_header_ptr->height; ++y) {
        for (int32_t x = 0; x < state.map_header_ptr->width; ++x) {
            uint32_t index = 0;
            if (!rules::cell_index(state, x, y, &index) || state.map_grid_ptr->ai_maps[3][index] != kConeMark)
                continue;
            const uint32_t slot = state.map_grid_ptr->visible_units[index];
            if (slot == 0)
                continue;
            const UnitRecord& unit = state.units_ptr[slot];
            const uint32_t owner = slot / kUnitSlotsPerPlayer + 1;
            // The player bound comes first because the team test indexes the player records. Units
            // of the same team, unseen units and units with the skip flag are left out.
            if (owner > kPlayerCount || state.players_ptr[owner].team == team
                || campaign_hooks().Player_CanSeeUnitAt(state.current_player, x, y) == 0
                || (unit.flags & kCannonSkipFlag) != 0 || Unit_IsVisibleToCurrentPlayer(slot) == 0)
                continue;
            const int32_t hp = unit.status & rules::kStatusHpMask;
            // The handheld game reads one byte of the type's cost / 10 here, not the whole word.
            const int32_t cost = unit.type < kUnitTypeCount
                ? (presentation_tables.Ov000_gUnitStats[unit.type].cost_div10 & 0xFFu) / 10
                : 0;
            const int32_t score = hp * cost;
            // The start value of -1 lets a unit with score 0 be chosen when nothing better is in
            // the cone.
            if (score >= best) {
                best = score;
                found = true;
                target->x = x;
                target->y = y;
                target->slot = slot;
                // The value of DamageFromCannons for the unit's owner is taken off the cannon's
                // shot.
                target->damage = cannon.shot_damage - DamageFromCannons(owner, 0);
            }
        }
    }
    // Later range code expects the ordinary marks to be the current buffer again.
    RangeMap_SetBuffer(state.map_grid_ptr->range_marks);
    return found ? 1 : 0;
}

// Works for a position the unit may not stand on yet, so a planned move can be tested. The object
// or seam is found first, then range and damage are checked for the kind that was found.
int port_campaign_object_target(int32_t ux, int32_t uy, int32_t tx, int32_t ty)
{
    BattleState* battleState = port_current_battle();
    if (battleState == nullptr || battleState->rules.game_kind != kGameKindCampaign
        || campaign_hooks().PortRetailAi_CaptureViewPending() != 0)
        return 0;
    BattleState& state = *battleState;
    uint32_t index = 0;
    const UnitRecord* unit = state.acting_unit;
    // A unit that has acted or carries the blocking flag cannot attack, and the target must lie
    // inside the map before its terrain is read.
    if (!rules::cell_index(state, tx, ty, &index) || unit == nullptr || unit->type == kTypeNone
        || (unit->flags & (rules::kFlagActed | kObjectAttackBlocked)) != 0)
        return 0;
    uint32_t kind = 0;
    for (const MapObject& object : state.map_objects) {
        if (MapObject_Kind(object) == kObjectNone)
            break;
        int32_t x = 0;
        int32_t y = 0;
        // An object is attacked at its one target tile; another cell of a large object does not
        // count.
        if (MapObject_IsStanding(&object) != 0 && object.hp != 0 && MapObject_GetTargetTile(&object, &x, &y) != 0
            && x == tx && y == ty) {
            kind = MapObject_Kind(object);
            break;
        }
    }
    // A seam is terrain and not an entry in the object list, so it is tried after the list and
    // needs tile HP left.
    if (kind == 0 && rules::attribute_kind(state.map_grid_ptr->terrain[index]) == kKindSeam
        && (state.tile_hp[index] & kTileHpMask) != 0)
        kind = kTargetPipeSeam;
    if (kind == 0)
        return 0;
    const int32_t minimum
        = unit->type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[unit->type].attack_kind : 0;
    // A minimum range above 1 marks a unit that cannot move and fire: standing at (5, 5), it gets
    // 0 when asked about attacking from (5, 6).
    if (minimum > 1 && (unit->x != ux || unit->y != uy))
        return 0;
    // Distance is counted in steps along rows and columns: from (5, 5) to (7, 6) it is 3. The
    // lower bound is the type's minimum and the upper one is the unit's range with its CO's
    // effect.
    const int32_t distance = std::abs(ux - tx) + std::abs(uy - ty);
    return distance >= minimum && distance <= Unit_GetCoMaxRange(unit) && Unit_BestDamageToTargetKind(unit, kind) > 0
        ? 1
        : 0;
}

int port_campaign_find_pipe_target(int32_t ux, int32_t uy, int32_t* tx, int32_t* ty)
{
    BattleState* battleState = port_current_battle();
    if (battleState == nullptr || battleState->acting_unit == nullptr)
        return 0;
    const BattleState& state = *battleState;
    // The box is wider than the true range; a range of 3 gives 7 x 7 cells, and
    // port_campaign_object_target then rejects the corners by distance.
    const int32_t range = Unit_GetCoMaxRange(state.acting_unit);
    for (int32_t y = uy - range; y <= uy + range; ++y) {
        for (int32_t x = ux - range; x <= ux + range; ++x) {
            uint32_t index = 0;
            // The cheap terrain and unit tests come before the full target check. The outputs are
            // written just when a cell passes, so on 0 they keep their old values.
            if (!rules::cell_index(state, x, y, &index)
                || rules::attribute_kind(state.map_grid_ptr->terrain[index]) != kKindSeam
                || state.map_grid_ptr->all_units[index] != 0 || port_campaign_object_target(ux, uy, x, y) == 0)
                continue;
            *tx = x;
            *ty = y;
            return 1;
        }
    }
    return 0;
}

int port_campaign_object_attack(int32_t x, int32_t y)
{
    campaign_hooks().PortRetailAi_ActingUnit_AttackObject(x, y, 1);
    // The attack call itself gives no result here, so failure is read from the fault latch; having
    // no latch counts as success.
    const FaultLatch* latch = port_fault_current();
    return latch != nullptr && latch->flag != 0 ? 0 : 1;
}
