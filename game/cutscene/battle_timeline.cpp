/*
 * Plans a whole battle cutscene before it plays, then replays the plan frame by frame.
 * port_battle_timeline_begin works in layers, each building on earlier ones: orders drawn from the
 * frame counter, figure counts per slot, shots, hits on the opposite side, impacts, and last the
 * first-frame tables and the end frame. port_battle_timeline_tick then walks the event lists with
 * one cursor each, turns due entries into slot masks, applies hits to the figure counts and moves
 * the HP counters. Everything shares battle_timeline_state and reads the current battle scene,
 * which must be set before begin and remain set while ticking.
 */
#include "game/cutscene/battle_timeline.h"

#include "game/cutscene/battle_scene.h"
#include "game/rules/rules_hooks.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"

#include <algorithm>
#include <cstring>

// After begin this object holds pointers into itself (the two profiles and sideInfo), so a plain
// copy of it would still point at the original's bytes.
BattleTimelineState battle_timeline_state;

namespace {

// Slots of a side, bits per order field, and the orders.
constexpr uint32_t kTimelineSlots = 5;
constexpr uint32_t kOrderFieldBits = 3;
constexpr uint16_t kOrderFieldMask = 0x7;
enum TimelineOrder : uint32_t { kOrderHp = 0, kOrderLoss = 1, kOrderShoot = 2, kOrderDeath = 3 };
// HP shown per figure, the HP below which the side's last figures never stay in slot 0, and the HP of one figure.
constexpr uint32_t kHpPerFigure = 10;
constexpr uint32_t kFewFiguresHp = 20;
// Fixed point of the HP drain, and its length: a frame per 5 HP lost plus 20.
constexpr uint32_t kDrainShift = 16;
constexpr int32_t kDrainHpPerFrame = 5;
constexpr int32_t kDrainBaseFrames = 20;
// The value order 1 keeps off the last figure's slot.
constexpr uint32_t kLossOrderAvoided = 3;

// The attacker's and the defender's side.
uint32_t attacker_side()
{
    return battle_scene_state.Ov002_gBattleScene->attackerOnRight & 1u;
}

const BattleSceneSide& scene_of(uint32_t side)
{
    return battle_scene_state.Ov002_gBattleScene->sceneSides[side];
}

ShotProfile attacker_profile()
{
    // Parses the stored bytes again on each call. The pointer is null until begin has set it, so
    // nothing that needs a profile may run earlier.
    return ShotProfile_Read(battle_timeline_state.port_battle_timeline.attackerProfile);
}

ShotProfile defender_profile()
{
    return ShotProfile_Read(battle_timeline_state.port_battle_timeline.defenderProfile);
}

bool single_cell(uint32_t side)
{
    return battle_timeline_state.timeline_sides[side].singleCell != 0;
}

uint32_t order_field(uint32_t order, uint32_t side, uint32_t field)
{
    return BattleTimeline_OrderField(battle_timeline_state.port_battle_timeline.slotOrders[order][side], field);
}

uint16_t pack_order(const uint32_t (&values)[kTimelineSlots])
{
    // Value k lands in bits 3k to 3k+2, so five values fill 15 bits and fit a uint16_t. Example:
    // {2, 3, 1, 0, 4} packs to 2 + 24 + 64 + 0 + 16384 = 0x405A, and reading field 1 back gives 3.
    uint32_t packed = 0;
    for (uint32_t k = 0; k < kTimelineSlots; ++k)
        packed |= (values[k] & kOrderFieldMask) << (kOrderFieldBits * k);
    return static_cast<uint16_t>(packed);
}

// One draw from the frame counter: (F >> shift) mod 5.
uint32_t timeline_draw(uint32_t shift)
{
    // No random generator is involved: the same counter value gives the same draws. At frame 37
    // the shifts 0 to 4 leave 37, 18, 9, 4 and 2, which draw 2, 3, 4, 4 and 2.
    const uint32_t frame = rules_hooks().MainLoop_GetFrameCount();
    int32_t value = HwMod32(static_cast<int32_t>(frame) >> shift, static_cast<int32_t>(kTimelineSlots));
    // Fixed: a frame counter past 2^31 gives a negative remainder; it is folded into 0..4 instead of indexing
    // before the array.
    if (value < 0)
        value += static_cast<int32_t>(kTimelineSlots);
    return static_cast<uint32_t>(value);
}

// [0..4] with element k swapped with element draw(base + k), k = 0..4.
void timeline_shuffle(uint32_t base, uint32_t (&values)[kTimelineSlots])
{
    // Since the array starts as 0..4 and is changed by swaps alone, the result is a permutation
    // whatever the draws are; the rank searches and the death order rely on that. With frame 37
    // and base 0 the steps give 21034, 23014, 23410, 23401 and finally 23104.
    for (uint32_t k = 0; k < kTimelineSlots; ++k)
        values[k] = k;
    for (uint32_t k = 0; k < kTimelineSlots; ++k)
        std::swap(values[k], values[timeline_draw(base + k)]);
}

bool hp_in(uint32_t hp, uint32_t low, uint32_t high)
{
    return hp >= low && hp <= high;
}

uint32_t figures_of(uint32_t hp)
{
    // Rounds up, so a side with any HP left shows at least one figure: 0 HP gives 0, 1 and 10 give
    // 1, 11 gives 2, 61 gives 7.
    return (hp + kHpPerFigure - 1) / kHpPerFigure;
}

// The slot an entry concerns (slot 0 on a single-cell side) as a mask bit.
uint32_t slot_bit(uint32_t side, uint8_t entry)
{
    // The entry keeps its real slot even on a single-cell side; the folding to slot 0 happens
    // here, when the mask is made. Slot 3 normally gives 8, on a single-cell side 1.
    return single_cell(side) ? 1u : 1u << (entry & kEventSlotMask);
}

void list_append(BattleEventList& list, uint8_t entry, uint32_t frame)
{
    // A full list drops the entry without a sign to the caller. The bound is the size of frame[],
    // which is one shorter than entry[].
    if (list.count >= kEventListEntries)
        return;
    list.entry[list.count] = entry;
    list.frame[list.count] = static_cast<uint16_t>(frame);
    ++list.count;
}

// True when an entry of `list` from `from` (below `to`) concerns `slot`.
bool list_strikes(const BattleEventList& list, uint32_t from, uint32_t to, uint32_t slot)
{
    for (uint32_t j = from; j < std::min<uint32_t>(to, list.count); ++j)
        if ((list.entry[j] & kEventSlotMask) == slot)
            return true;
    return false;
}

// The frame of the j-th figure loss without a shot on side s.
uint32_t loss_frame(uint32_t side, uint32_t j)
{
    // Losses follow the same delay tables as shots: the defender's side uses attackDelay from the
    // attacker's lossBase. On the attacker's side the counter starts at the attacker profile's
    // shotBase, and the defender's profile adds just its own span from shot to loss. With
    // a.shotBase 40, counterDelay 6, d.shotBase 20 and d.lossBase 45 the frame is 71. j must stay
    // below 5.
    const ShotProfile a = attacker_profile();
    if (side != attacker_side())
        return static_cast<uint16_t>(a.lossBase + a.attackDelay[j]);
    const ShotProfile d = defender_profile();
    return static_cast<uint16_t>(d.lossBase + a.shotBase + a.counterDelay[j] - d.shotBase);
}

void build_hits_of(uint32_t side)
{
    BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    const uint32_t other = side ^ 1;
    BattleEventList& list = t.hits[side];
    const BattleEventList& incoming = t.shots[other];
    // With no incoming shots the side gets no hit entries at all, not even losses without a shot,
    // so tick never starts its HP drain.
    if (incoming.count == 0)
        return;
    const ShotProfile a = attacker_profile();
    const ShotProfile d = defender_profile();
    // Targets, cycling over the death order.
    uint32_t position = 0;
    // Shot i becomes hit i, and position carries on from one hit to the next, so fire spreads over
    // the occupied slots before it comes round again. With three occupied slots and five shots,
    // the first two slots in death order are struck twice and the third once.
    for (uint32_t i = 0; i < incoming.count && i < kEventListEntries; ++i) {
        // Fixed: the search gives up after one round (a side without figures, never started by the game) instead
        // of looping for ever.
        for (uint32_t tries = 0; tries < kTimelineSlots; ++tries) {
            // Slots that were empty before the fight are passed over. A single-cell side takes
            // whichever slot comes up, because its events end up on slot 0 anyway.
            const uint32_t slot = order_field(kOrderDeath, side, position);
            if (single_cell(side) || t.cells[side][slot].before != 0)
                break;
            position = (position + 1) % kTimelineSlots;
        }
        const uint32_t slot = order_field(kOrderDeath, side, position);
        const uint32_t shooter = order_field(kOrderShoot, other, i);
        // A hit on the defender is timed by the attacker's profile alone. A hit on the attacker
        // falls at the counter shot's own frame plus the defender profile's span from shotBase to
        // hitBase: with a.shotBase 40, counterDelay 6, d.shotBase 20 and d.hitBase 30, the shot
        // leaves at 46 and strikes at 56.
        const uint32_t frame = side != attacker_side()
            ? static_cast<uint16_t>(a.hitBase + a.attackDelay[i])
            : static_cast<uint16_t>(a.shotBase + a.counterDelay[i] + d.hitBase - d.shotBase);
        list_append(list, static_cast<uint8_t>(slot | shooter << kEventShooterShift | kEventLethal), frame);
        position = (position + 1) % kTimelineSlots;
    }
    // The lethal bit stays only on the last hit of a slot that ends without figures.
    for (uint32_t i = 0; i < list.count; ++i) {
        // Each hit was appended as lethal, so this pass clears rather than sets. It has to finish
        // before the losses without a shot are added below, as those carry their own lethal bit.
        const uint32_t slot = list.entry[i] & kEventSlotMask;
        if (t.cells[side][slot].after != 0 || single_cell(side) || list_strikes(list, i + 1, list.count, slot))
            list.entry[i] &= static_cast<uint8_t>(~kEventLethal);
    }
    // Figures lost without a shot.
    const uint32_t struck = list.count;
    uint32_t appended = 0;
    for (uint32_t k = 0; k < kTimelineSlots; ++k) {
        const uint32_t slot = order_field(kOrderLoss, side, k);
        const BattleTimelineCell& cell = t.cells[side][slot];
        // A slot qualifies when its count changes and no shot struck it. Room matters too: five
        // incoming shots already fill the list, and then nothing is added here.
        if (cell.before == cell.after || list_strikes(list, 0, struck, slot) || list.count >= kEventListEntries)
            continue;
        const uint8_t lethal = cell.after == 0 ? kEventLethal : 0;
        list_append(list, static_cast<uint8_t>(slot | kEventShooterNone << kEventShooterShift | kEventNoShot | lethal),
            loss_frame(side, appended));
        ++appended;
    }
    // Tick looks only at the entry under the cursor, so losses appended with earlier frames would
    // block the list if it stayed in append order.
    Battle_SortHitList(&list);
}

void build_impacts_of(uint32_t side)
{
    BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    const uint32_t other = side ^ 1;
    const BattleEventList& hits = t.hits[side];
    BattleEventList& list = t.impacts[side];
    const ShotProfile shooter = side == attacker_side() ? defender_profile() : attacker_profile();
    // Frames between a hit and its visible effect, taken from the profile of whoever fires at this
    // side. A negative difference wraps, but the later cut to 16 bits brings the sum back to the
    // right frame. With hitBase 30 and lossBase 42, a hit at 56 has its impact at 68.
    const uint32_t travel = static_cast<uint32_t>(shooter.lossBase - shooter.hitBase);
    const bool scripted
        = battle_timeline_state.timeline_sides[other].scripts[4 + (scene_of(other).secondaryWeapon & 1)] != 0;
    const uint8_t noShooter = static_cast<uint8_t>(kEventShooterNone << kEventShooterShift);
    // A script flag on the firing side selects an impact for each shot hit; without it the list
    // holds just one death per emptied slot, and a single-cell side gets no impacts.
    if (scripted) {
        for (uint32_t i = 0; i < hits.count; ++i) {
            if ((hits.entry[i] & kEventNoShot) != 0)
                continue;
            const uint32_t slot = hits.entry[i] & kEventSlotMask;
            uint8_t entry = static_cast<uint8_t>((hits.entry[i] & (kEventSlotMask | noShooter)) | kEventLethal);
            // The window i + 1 to i + 6 reaches past a list of five and is clamped to its count,
            // so this tests all later hits. Single-cell sides never receive a lethal impact, which
            // keeps their deathMask at 0.
            if (t.cells[side][slot].after != 0 || single_cell(side) || list_strikes(hits, i + 1, i + 6, slot))
                entry &= static_cast<uint8_t>(~kEventLethal);
            list_append(list, entry, static_cast<uint16_t>(hits.frame[i] + travel));
        }
        if (!single_cell(side)) {
            uint32_t appended = 0;
            for (uint32_t k = 0; k < kTimelineSlots; ++k) {
                const uint32_t slot = order_field(kOrderLoss, side, k);
                const BattleTimelineCell& cell = t.cells[side][slot];
                // Slots emptied without a shot hit have no lethal impact yet. They get one here
                // without a shooter, so that their figures still die on screen.
                bool lethalAlready = false;
                for (uint32_t j = 0; j < list.count; ++j)
                    lethalAlready |= (list.entry[j] & kEventSlotMask) == slot && (list.entry[j] & kEventLethal) != 0;
                if (cell.before == 0 || cell.after != 0 || lethalAlready || list.count >= kEventListEntries)
                    continue;
                list_append(list, static_cast<uint8_t>(slot | noShooter | kEventLethal), loss_frame(side, appended));
                ++appended;
            }
        }
    } else if (!single_cell(side)) {
        for (uint32_t k = 0; k < kTimelineSlots; ++k) {
            const uint32_t slot = order_field(kOrderLoss, side, k);
            const BattleTimelineCell& cell = t.cells[side][slot];
            if (cell.before == 0 || cell.after != 0 || list.count >= kEventListEntries)
                continue;
            // Counts the deaths listed so far, so it serves both as the new entry's place and as
            // the delay index for its loss frame.
            const uint32_t index = list.count;
            list_append(list, static_cast<uint8_t>(slot | noShooter | kEventLethal), loss_frame(side, index));
            for (uint32_t i = 0; i < std::min<uint32_t>(hits.count, kEventListEntries); ++i) {
                if ((hits.entry[i] & kEventNoShot) != 0 || (hits.entry[i] & kEventSlotMask) != slot)
                    continue;
                const uint32_t frame = static_cast<uint16_t>(hits.frame[i] + travel);
                // The death waits for the latest shot on the slot and is credited to that shooter.
                // If the loss frame is 70, travel is 12 and hits fall at 50 and 61, the first
                // gives 62 and is ignored; the second gives 73 and replaces both frame and
                // shooter. A hit that ties with the loss frame also supplies the shooter.
                if (frame >= list.frame[index]) {
                    list.frame[index] = static_cast<uint16_t>(frame);
                    list.entry[index]
                        = static_cast<uint8_t>((list.entry[index] & ~noShooter) | (hits.entry[i] & noShooter));
                }
            }
        }
    }
    Battle_SortHitList(&list);
}

} // namespace

ShotProfile ShotProfile_Read(const uint8_t* bytes)
{
    ShotProfile p {};
    // Joins single bytes, so the profile needs no alignment and reads the same on any host. Bytes
    // 0x2C 0x01 give 300.
    const auto u16 = [bytes](uint32_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); };
    p.cueFrame0 = u16(0);
    p.cueFrame1 = u16(2);
    p.shotBase = u16(4);
    p.hitBase = u16(6);
    p.lossBase = u16(8);
    std::memcpy(p.attackDelay, bytes + 10, 5);
    std::memcpy(p.counterDelay, bytes + 15, 5);
    return p;
}

uint32_t BattleTimeline_OrderField(uint16_t order, uint32_t field)
{
    return (order >> (kOrderFieldBits * field)) & kOrderFieldMask;
}

void PortBattleTimeline_InitHpDrain()
{
    BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    for (uint32_t side = 0; side < 2; ++side) {
        const BattleSceneSide& scene = scene_of(side);
        const int32_t lost = static_cast<int32_t>(scene.hpBefore) - static_cast<int32_t>(scene.hpAfter);
        // Going from 100 HP to 40 loses 60, which takes 60 / 5 + 20 = 32 frames at 1.875 HP each.
        // A side that loses nothing still gets 20 frames, at rate 0.
        const int32_t frames = lost / kDrainHpPerFrame + kDrainBaseFrames;
        t.shownHp[side] = scene.hpBefore;
        t.hpFixed[side] = static_cast<uint32_t>(scene.hpBefore) << kDrainShift;
        t.drainFrames[side] = static_cast<uint32_t>(frames);
        t.drainRate[side] = static_cast<uint32_t>(
            _s32_div_f(static_cast<int32_t>(static_cast<uint32_t>(lost) << kDrainShift), frames));
        t.drainCount[side] = 0;
        t.drainStarted[side] = 0;
    }
    // Without a counter the attacker's HP counter never moves.
    const uint32_t attacker = attacker_side();
    const BattleSceneSide& defender = scene_of(attacker ^ 1);
    // Zero frames equal the zero count, so PortBattleTimeline_UpdateHp skips the attacker even
    // after its drain has been marked started.
    if (defender.hpAfter == 0 || defender.fires == 0)
        t.drainFrames[attacker] = 0;
}

void Battle_ShuffleCellOrders()
{
    BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    for (uint32_t side = 0; side < 2; ++side) {
        const BattleSceneSide& scene = scene_of(side);
        uint32_t ranks[kTimelineSlots] {};
        // The shuffles of a side start at shifts side, side + 1 and side + 2, so their draws
        // overlap. At one counter value, side 1's ranks begin as the same permutation as side 0's
        // losses.
        timeline_shuffle(side, ranks);
        // With 1 to 20 HP the side has one or two figures, and both stand in the slot of rank 0.
        // The partner slot is 1 to 4, never 0, so the swap is sure to move that rank away from
        // slot 0.
        if ((hp_in(scene.hpBefore, 1, kFewFiguresHp) || hp_in(scene.hpAfter, 1, kFewFiguresHp)) && ranks[0] == 0) {
            const uint32_t other = 1 + (rules_hooks().MainLoop_GetFrameCount() & 3);
            std::swap(ranks[0], ranks[other]);
        }
        uint32_t losses[kTimelineSlots] {};
        timeline_shuffle(side + 1, losses);
        // From 1 to 10 HP exactly one figure survives, in the slot of rank 0. The find cannot fail
        // on a permutation, and swapping with the neighbour, wrapping from 4 to 0, keeps losses a
        // permutation as well.
        if (hp_in(scene.hpAfter, 1, kHpPerFigure)) {
            const uint32_t lastSlot = static_cast<uint32_t>(std::find(ranks, ranks + kTimelineSlots, 0u) - ranks);
            if (losses[lastSlot] == kLossOrderAvoided)
                std::swap(losses[lastSlot], losses[(lastSlot + 1) % kTimelineSlots]);
        }
        uint32_t shooting[kTimelineSlots] {};
        timeline_shuffle(side + 2, shooting);
        // Death order: position k gets the slot of rank 4 - k.
        uint32_t deaths[kTimelineSlots] {};
        bool taken[kTimelineSlots] {};
        for (uint32_t k = 0; k < kTimelineSlots; ++k) {
            // The value 5 means no candidate yet. Picking the highest untaken rank each time
            // inverts the rank table: ranks {2, 3, 1, 0, 4} give the death order 4, 1, 0, 2, 3, so
            // the last figures' slot is struck last.
            uint32_t best = kTimelineSlots;
            for (uint32_t slot = 0; slot < kTimelineSlots; ++slot)
                if (!taken[slot] && (best == kTimelineSlots || ranks[slot] > ranks[best]))
                    best = slot;
            taken[best] = true;
            deaths[k] = best;
        }
        t.slotOrders[kOrderHp][side] = pack_order(ranks);
        t.slotOrders[kOrderLoss][side] = pack_order(losses);
        t.slotOrders[kOrderShoot][side] = pack_order(shooting);
        t.slotOrders[kOrderDeath][side] = pack_order(deaths);
    }
}

uint32_t Battle_CompareHpToCellStep(uint32_t side, uint32_t figures, uint32_t slot)
{
    const uint32_t rank = order_field(kOrderHp, side, slot);
    // Slots fill in pairs by rank. With 7 figures, ranks 0 to 2 show two each, rank 3 shows one (6
    // == 2 * 3) and rank 4 none. The zero test comes first because figures - 1 would wrap around.
    if (figures == 0 || figures - 1 < 2 * rank)
        return 0;
    return figures - 1 == 2 * rank ? 1 : 2;
}

void Battle_InitHpCells(uint32_t side, uint32_t figuresBefore, uint32_t figuresAfter)
{
    for (uint32_t slot = 0; slot < kTimelineSlots; ++slot) {
        BattleTimelineCell& cell = battle_timeline_state.port_battle_timeline.cells[side][slot];
        // Both counts use the same rank table, so the order shuffle must come first, and it must
        // not run again between the two calls.
        cell.before = static_cast<uint8_t>(Battle_CompareHpToCellStep(side, figuresBefore, slot));
        cell.after = static_cast<uint8_t>(Battle_CompareHpToCellStep(side, figuresAfter, slot));
        cell.current = cell.before;
    }
}

void Battle_BuildHitLists()
{
    BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    const ShotProfile a = attacker_profile();
    for (uint32_t side = 0; side < 2; ++side) {
        if (scene_of(side).fires == 0)
            continue;
        const bool attacking = side == attacker_side();
        BattleEventList& list = t.shots[side];
        for (uint32_t k = 0; k < kTimelineSlots; ++k) {
            const uint32_t slot = order_field(kOrderShoot, side, k);
            const BattleTimelineCell& cell = t.cells[side][slot];
            // The attacker fires with all the slots it began with; the counter comes from slots
            // that still hold figures after the fight. A wiped-out defender therefore gets no
            // shots.
            if ((attacking ? cell.before : cell.after) == 0)
                continue;
            // The delay index is the number of shots listed so far, not k, so skipped slots leave
            // no gap in the firing rhythm.
            const uint32_t n = list.count;
            list_append(list, static_cast<uint8_t>(slot),
                static_cast<uint16_t>(a.shotBase + (attacking ? a.attackDelay[n] : a.counterDelay[n])));
        }
    }
}

void func_ov002_023552d0()
{
    build_hits_of(0);
    build_hits_of(1);
}

void func_ov002_023549c8()
{
    build_impacts_of(0);
    build_impacts_of(1);
}

void Battle_SortHitList(BattleEventList* list)
{
    const uint32_t count = std::min<uint32_t>(list->count, kEventListEntries);
    if (count < 2)
        return;
    // The strict comparison leaves equal frames in append order, so shot hits stay ahead of losses
    // without a shot on the same frame. Frame and entry live in separate arrays and have to be
    // swapped together.
    for (uint32_t pass = 0; pass + 1 < count; ++pass)
        for (uint32_t i = 0; i + 1 < count - pass; ++i)
            if (list->frame[i] > list->frame[i + 1]) {
                std::swap(list->frame[i], list->frame[i + 1]);
                std::swap(list->entry[i], list->entry[i + 1]);
            }
}

void func_ov002_0235d514(uint32_t side)
{
    battle_timeline_state.port_battle_timeline.drainStarted[side & 1] = 1;
}

void BattleCell_ApplyStep(uint32_t side, uint32_t index)
{
    BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    side &= 1;
    // Comes before the index and slot checks, so the HP counter starts even when the hit changes
    // no figures.
    func_ov002_0235d514(side);
    const BattleEventList& list = t.hits[side];
    if (index >= list.count)
        return;
    const uint32_t slot = list.entry[index] & kEventSlotMask;
    if (slot >= kTimelineSlots)
        return;
    BattleTimelineCell& cell = t.cells[side][slot];
    if (cell.current == cell.after)
        return;
    // The final count waits for the slot's last hit. A slot going from 2 to 0 under two hits shows
    // 1 and then 0; one going from 2 to 1 keeps 2 until the second hit. Setting 1 leaves a figure
    // standing for the last hit to remove.
    if (list_strikes(list, index + 1, list.count, slot)) {
        if (cell.after == 0)
            cell.current = 1;
        return;
    }
    cell.current = cell.after;
}

void PortBattleTimeline_UpdateHp()
{
    BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    for (uint32_t side = 0; side < 2; ++side) {
        if (t.drainStarted[side] == 0 || t.drainCount[side] == t.drainFrames[side])
            continue;
        ++t.drainCount[side];
        const uint32_t target = scene_of(side).hpAfter;
        // The rate was rounded down at the start, so a small rest can remain in hpFixed. Once the
        // whole part matches the target the value is left alone, while the count runs on to its
        // end.
        if (t.shownHp[side] != target) {
            t.hpFixed[side] -= t.drainRate[side];
            t.shownHp[side] = t.hpFixed[side] >> kDrainShift;
        }
        // Stepping the count back keeps the drain alive for another frame, so it cannot end on an
        // HP other than the target.
        if (t.drainCount[side] == t.drainFrames[side] && t.shownHp[side] != target)
            --t.drainCount[side];
    }
}

void port_battle_timeline_begin(
    const uint8_t* const profiles[2], const uint8_t singleCell[2], const uint8_t scriptFlags[18])
{
    BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    // Clears the hit hook together with everything else, so a hook has to be installed after
    // begin, not before.
    t = BattleTimeline {};
    const uint32_t attacker = attacker_side();
    // Callers pass profiles by side, while they are stored by role, attacker first. Copying the 20
    // bytes means the caller's buffers need not outlive this call.
    std::memcpy(battle_timeline_state.profile_words, profiles[attacker], kShotProfileBytes);
    std::memcpy(battle_timeline_state.profile_words + kShotProfileBytes, profiles[attacker ^ 1], kShotProfileBytes);
    t.attackerProfile = battle_timeline_state.profile_words;
    t.defenderProfile = battle_timeline_state.profile_words + kShotProfileBytes;
    t.cueFrame0 = attacker_profile().cueFrame0;
    t.cueFrame1 = attacker_profile().cueFrame1;
    for (uint32_t side = 0; side < 2; ++side) {
        battle_timeline_state.timeline_sides[side] = BattleTimelineSide {};
        battle_timeline_state.timeline_sides[side].singleCell = singleCell[side];
        for (uint32_t k = 0; k < 9; ++k)
            battle_timeline_state.timeline_sides[side].scripts[k] = scriptFlags[9 * side + k] != 0 ? 1 : 0;
        t.sideInfo[side] = &battle_timeline_state.timeline_sides[side];
        for (uint32_t slot = 0; slot < kTimelineSlots; ++slot) {
            t.firstShotFrame[side][slot] = kTimelineNoFrame;
            t.firstHitFrame[side][slot] = kTimelineNoFrame;
        }
    }
    // The order of these calls matters: cells need the HP ranks, shots need the cells, hits need
    // both sides' shots, and impacts need the finished hits.
    PortBattleTimeline_InitHpDrain();
    Battle_ShuffleCellOrders();
    for (uint32_t side = 0; side < 2; ++side)
        Battle_InitHpCells(side, figures_of(scene_of(side).hpBefore), figures_of(scene_of(side).hpAfter));
    Battle_BuildHitLists();
    func_ov002_023552d0();
    func_ov002_023549c8();
    for (uint32_t side = 0; side < 2; ++side) {
        const uint32_t other = side ^ 1;
        const BattleEventList& shots = t.shots[side];
        for (uint32_t n = 0; n < shots.count; ++n) {
            const uint32_t slot = single_cell(side) ? 0 : shots.entry[n] & kEventSlotMask;
            t.firstShotFrame[side][slot] = std::min<uint32_t>(t.firstShotFrame[side][slot], shots.frame[n]);
        }
        const BattleEventList& hits = t.hits[side];
        for (uint32_t n = 0; n < hits.count; ++n) {
            // Losses without a shot carry shooter 7, which would index past the five slots, so
            // they are skipped before the tables are touched.
            const uint32_t shooter = (hits.entry[n] >> kEventShooterShift) & kEventSlotMask;
            if (shooter >= kTimelineSlots || (hits.entry[n] & kEventNoShot) != 0)
                continue;
            const uint32_t shooterSlot = single_cell(other) ? 0 : shooter;
            // Stored under the shooter's side and slot, not the victim's. firstHitTarget stays 0
            // where no hit was found, so it means something only when firstHitFrame is not
            // kTimelineNoFrame.
            if (hits.frame[n] < t.firstHitFrame[other][shooterSlot]) {
                t.firstHitFrame[other][shooterSlot] = hits.frame[n];
                t.firstHitTarget[other][shooterSlot] = single_cell(side) ? 0 : hits.entry[n] & kEventSlotMask;
            }
        }
    }
    // The HP drain is not counted, so the counters may still be moving after endFrame. Without any
    // events it stays 0.
    for (uint32_t side = 0; side < 2; ++side)
        for (const BattleEventList* list : { &t.shots[side], &t.hits[side], &t.impacts[side] })
            for (uint32_t n = 0; n < list->count; ++n)
                t.endFrame = std::max<uint32_t>(t.endFrame, list->frame[n]);
}

void port_battle_timeline_tick(uint32_t frame)
{
    BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    for (uint32_t side = 0; side < 2; ++side) {
        t.shotMask[side] = t.hitMask[side] = t.deathMask[side] = t.impactMask[side] = 0;
        BattleEventList& shots = t.shots[side];
        // A cursor advances only when its entry's frame matches exactly, so tick must be called
        // for consecutive frames. Jumping over a frame with an event would leave that list stuck
        // for good.
        while (shots.cursor < shots.count && shots.frame[shots.cursor] == frame) {
            t.shotMask[side] |= slot_bit(side, shots.entry[shots.cursor]);
            ++shots.cursor;
        }
        BattleEventList& hits = t.hits[side];
        const uint32_t otherKind = scene_of(side ^ 1).unitKind;
        while (hits.cursor < hits.count && hits.frame[hits.cursor] == frame) {
            const uint32_t index = hits.cursor;
            // The index refers to the sorted list, which is not changed after begin, so a hook can
            // keep it and pass it to BattleCell_ApplyStep later. The cursor moves on either way.
            if (t.hitHook == nullptr || t.hitHook(side, index) == 0) {
                // Hits of the artillery and the battleship strike without a flash.
                if ((hits.entry[index] & kEventNoShot) == 0 && otherKind != kTypeArtillery
                    && otherKind != kTypeBattleship)
                    t.hitMask[side] |= slot_bit(side, hits.entry[index]);
                BattleCell_ApplyStep(side, index);
            }
            ++hits.cursor;
        }
        BattleEventList& impacts = t.impacts[side];
        while (impacts.cursor < impacts.count && impacts.frame[impacts.cursor] == frame) {
            if ((impacts.entry[impacts.cursor] & kEventLethal) != 0)
                t.deathMask[side] |= slot_bit(side, impacts.entry[impacts.cursor]);
            else
                t.impactMask[side] |= slot_bit(side, impacts.entry[impacts.cursor]);
            ++impacts.cursor;
        }
    }
    // Runs after the hits, so a drain begun by a hit takes its first step in the same tick. With a
    // hook set, the counters move only if PortBattleTimeline_UpdateHp is called separately.
    if (t.hitHook == nullptr)
        PortBattleTimeline_UpdateHp();
}

void port_battle_timeline_reset()
{
    // Leaves empty lists and null profile pointers; begin has to run again before the next
    // cutscene.
    battle_timeline_state = BattleTimelineState {};
}

KEST_MODULE_RESET(Subsystem, port_battle_timeline_reset)
