/*
 * Serves units with supplies or repairs and shows the amount as a sprite over the map cell while a
 * count runs down. The supply service, the repair service and the daily queue share one popup, so
 * a service and the queue must not run together. A presentation is bound first; then a tick each
 * frame serves a unit, and popup_tick leads its popup through camera, hold and count before the
 * next step. The bound view keeps its own sprite state, which the draw call animates separately
 * from the ticks. Held-unit popups use two slots of their own but the same art and cell drawing.
 */
#include "game/ai/cpu_service.h"

#include "game/ai/ai_hooks.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_state.h"
#include "game/effects/sprite_record.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/transport.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/base/sprite_sizes.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/task_runtime.h"
#include "platform/fs.h"

#include <cstdio>
#include <string>

using namespace ai_cpu;
using namespace rules;

namespace {

// The supply neighbours come from the prepared field data (data_021663dc: {bit, dx, dy}, served in table order)
// and so do the repair offsets (data_021684d8: {dx, dy} by the action's argument 1 minus 1, the direction order of
// Tile_GetDirection).
constexpr uint32_t kNeighbourCount = 4;

// The sprite player's flags for the popup animation: offset form.
constexpr uint8_t kSpriteFlags = 30;
// The popup sheet's bytes: the view's 64 KiB tile buffer.
constexpr uint32_t kTilesBytes = 64 * 1024;
// The popup palette's bytes: 16 BGR555 colours.
constexpr uint32_t kPaletteBytes = 32;
// Bytes of the popup animation data.
constexpr uint32_t kAnimationBytes = sizeof(port_direct_data_0214a69c);

// One held-unit popup.
struct HeldPopup {
    // Map cell, not pixels; draw_popup turns it into a map point.
    int32_t x;
    int32_t y;
    // -1 while the sprite still shrinks, then kHeldFrames counted down to 0 at full size.
    int32_t hold;
    int32_t state; // 0 free, 1 started, 2 wait for camera, 3 showing, 4 ending
    // In 1/256, from kScaleStart down to kScaleFull.
    int32_t scale;
    // Set up only when the camera has come to rest, on the way from state 2 to 3.
    PortRetailAiSprite sprite;
};

// The module's state, which its reset clears.
struct CpuServiceState {
    // The bound presentation.
    ServicePresentationOps service_ops {};
    // The presentation is bound.
    bool ready = false;
    // The one popup.
    ServicePopup popup {};
    // The popup's stage.
    uint8_t popup_stage = kPopupIdle;
    // The popup's count is over.
    bool popup_stopped = false;
    // The running service: 0, 6 supply or 24 repair.
    uint32_t action = 0;
    // The running service has served every unit.
    bool done = false;
    // The running service has failed.
    bool service_failed = false;
    // The supply service's record.
    SupplyRecord supply {};
    // The repair service's record.
    RepairRecord repair {};
    // The daily queue's count of entries queued.
    uint32_t daily_count = 0;
    // The next entry to play.
    uint32_t daily_head = 0;
    // The queue takes entries.
    bool daily_enabled = false;

    // The service view: whether it shows, the cell, the scale and the chosen animation.
    bool view_active = false;
    // The popup's cell.
    int32_t view_tile_x = 0;
    // The popup's row.
    int32_t view_tile_y = 0;
    // The sprite's scale in 1/256.
    int32_t view_scale = 0;
    // The popup animation: 2/3 supply, 4/5 repair (the odd one in the right half of the screen).
    uint32_t view_animation = 0;
    // The view's counting sound.
    void (*view_sound)(int on) = nullptr;
    // The view's assets are ready.
    bool assets_ready = false;
    // The running popup's sprite.
    PortRetailAiSprite view_sprite {};
    // The two held-unit popup slots.
    HeldPopup held[2] {};
};
CpuServiceState cpu_service_state;

// What the reset leaves as it is: the daily queue's entries (read only below its count, which the reset clears) and
// the popup's sheet and palette (loaded again once assets_ready is cleared).
struct CpuServiceKeptState {
    // The daily queue.
    DailyService daily[kDailyServiceCapacity] {};
    // The popup sheet ("/national/002").
    alignas(16) uint8_t view_tiles[kTilesBytes] {};
    // The popup palette ("bmap/0bc").
    uint8_t view_palette[kPaletteBytes] {};
};
CpuServiceKeptState cpu_service_kept;

// Service kinds.
constexpr uint32_t kServiceSupply = 6;
constexpr uint32_t kServiceRepair = 24;
// Looks of a popup.
constexpr uint8_t kLookSupply = 0;
constexpr uint8_t kLookRepair = 1;
// The sound effect at the end of a count, the counting sub sound and the held popup's sound.
constexpr uint32_t kSoundCountEnd = 65540;
constexpr int32_t kSoundCounting = 65541;
constexpr uint32_t kSoundHeld = 154;
// The popup sprite's scale: twice the size at first, shrinking to full size.
constexpr int32_t kScaleStart = 512;
constexpr int32_t kScaleFull = 256;
// Stepping on from 260 by halves would give 258, then 257, and stay there because 1 / 2 is 0 in
// integers. Jumping from here to 256 lets the shrinking end.
constexpr int32_t kScaleSnap = 260;
// Frames a held popup shows at full size.
constexpr int32_t kHeldFrames = 60;
// A cell's pixel centre farther right of the scroll than this picks the mirrored animation.
constexpr int32_t kRightHalf = 127;

constexpr char kFaultPopup[] = "retail AI service popup unavailable or overlapping";

// The flag makes PortRetailAi_ServiceTick return -1 from then on, until a reset or a new start
// clears it.
void fail_popup()
{
    cpu_service_state.service_failed = true;
    port_task_fault(kFaultPopup);
}

bool popup_running()
{
    return cpu_service_state.popup_stage != kPopupIdle;
}

// Decides whether a popup is worth showing: the cell must be on the map, have a non-zero entry in
// vision layer 1 and lie on the screen. A hidden unit is still served, just without a popup.
bool cell_shown(int32_t x, int32_t y)
{
    const BattleState& s = battle();
    uint32_t cell;
    if (!cell_index(s, x, y, &cell))
        return false;
    return s.map_grid_ptr->vision[1][cell] != 0 && Tile_IsOnScreen(x, y) != 0;
}

// The grid stores an index into units_ptr, with 0 for an empty cell. Null therefore means either
// an empty cell or one off the map.
UnitRecord* unit_at(int32_t x, int32_t y)
{
    BattleState& s = battle();
    uint32_t cell;
    if (!cell_index(s, x, y, &cell) || s.map_grid_ptr->all_units[cell] == 0)
        return nullptr;
    return &s.units_ptr[s.map_grid_ptr->all_units[cell]];
}

// Halves the distance to full size at each call: 512, 384, 320, 288, 272, 264, then 256, as the
// 260 due next is snapped. At 256 it stays put, so further calls do no harm.
int32_t shrink(int32_t scale)
{
    int32_t next = scale - (scale - kScaleFull) / 2;
    return next == kScaleSnap ? kScaleFull : next;
}

// With scroll_x 0, column 7 has its centre at 120 and counts as left, column 8 at 136 and counts
// as right. The answer depends on the scroll, so ask once the camera has stopped.
bool right_half(int32_t x)
{
    return x * 16 + 8 - battle().map_header_ptr->scroll_x > kRightHalf;
}

// The begin operation: popup_tick calls it after the camera has come to rest, which fixes the half
// of the screen for the whole popup.
int view_begin(const ServicePopup* p)
{
    cpu_service_state.view_tile_x = p->x;
    cpu_service_state.view_tile_y = p->y;
    // A repair in the right half gives 4 + 1 = 5, a supply in the left half 2 + 0 = 2.
    cpu_service_state.view_animation = (p->look == kLookRepair ? 4u : 2u) + (right_half(p->x) ? 1u : 0u);
    cpu_service_state.view_sprite = PortRetailAiSprite {};
    ai_hooks().PortRetailAiSprite_Init(
        &cpu_service_state.view_sprite, port_direct_data_0214a69c, sizeof(port_direct_data_0214a69c), 1, kSpriteFlags);
    ai_hooks().PortRetailAiSprite_SetAnimation(&cpu_service_state.view_sprite, cpu_service_state.view_animation);
    cpu_service_state.view_scale = kScaleStart;
    // A popup with closes 0 runs its count without being drawn, which matches
    // PortRetailAi_PopupCountDown calling no end operation for it.
    cpu_service_state.view_active = p->closes != 0;
    return 1;
}

// Nothing to do per tick, since PortRetailAi_ServiceViewDraw moves the sprite on. The result must
// be non-zero, because popup_tick takes 0 as a failure.
int view_update(const ServicePopup*)
{
    return 1;
}

void view_end(const ServicePopup*)
{
    cpu_service_state.view_active = false;
}

void view_counting_sound(int on)
{
    ai_hooks().port_audio_sub(on != 0 ? kSoundCounting : -1);
}

// Reads the popup palette from the ROM tree's folder; false when the path is too long, the file is missing or short.
bool read_palette()
{
    const std::string path = port_files_root() + "/bmap/0bc";
    if (path.size() >= kAssetPathLimit)
        return false;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return false;
    // Reads straight into the kept palette, so a short file may already have replaced some
    // colours. The false result makes PortRetailAi_ServiceViewBind clear assets_ready.
    const size_t read = std::fread(cpu_service_kept.view_palette, 1, kPaletteBytes, file);
    std::fclose(file);
    return read == kPaletteBytes;
}

// Draws a popup sprite with the view's sheet and palette at the map point of cell (x, y)'s lower middle.
int draw_popup(uint32_t* screen, const PortRetailAiSprite& sprite, int32_t x, int32_t y, int32_t scale)
{
    // Cells are 16 pixels wide and high: cell (3, 2) gives the point (56, 48), the middle of its
    // lower edge.
    return PortRetailAiSprite_Draw(screen, &sprite, port_direct_data_0214a69c, kAnimationBytes,
        cpu_service_kept.view_tiles, kTilesBytes, cpu_service_kept.view_palette, x * 16 + 8, (y + 1) * 16, scale);
}

} // namespace

// --- The presentation and the two services ---------------------------------------------------------------------

int PortRetailAi_BindServicePresentation(const ServicePresentationOps* bound)
{
    // Refusing during an action or popup keeps one popup from beginning with one set of operations
    // and ending with another.
    if (bound == nullptr || bound->begin == nullptr || bound->update == nullptr || bound->end == nullptr
        || bound->counting_sound == nullptr || cpu_service_state.action != 0 || popup_running())
        return 0;
    // The operations are copied, so the caller's structure may be a local one, as in
    // PortRetailAi_ServiceViewBind.
    cpu_service_state.service_ops = *bound;
    cpu_service_state.ready = true;
    return 1;
}

int PortRetailAi_ServicePresentationReady()
{
    return cpu_service_state.ready ? 1 : 0;
}

void PortRetailAi_ServiceReset()
{
    // Must come before the popup is cleared, because the end operation receives it. The popup may
    // still be waiting for the camera, so an end operation has to cope with a popup that never had
    // its begin.
    if (popup_running() && cpu_service_state.ready) {
        cpu_service_state.service_ops.end(&cpu_service_state.popup);
        cpu_service_state.service_ops.counting_sound(0);
    }
    cpu_service_state.popup = ServicePopup {};
    cpu_service_state.supply = SupplyRecord {};
    cpu_service_state.repair = RepairRecord {};
    cpu_service_state.popup_stage = kPopupIdle;
    cpu_service_state.popup_stopped = false;
    cpu_service_state.action = 0;
    cpu_service_state.done = false;
    cpu_service_state.service_failed = false;
    cpu_service_state.daily_count = 0;
    // The binding, daily_enabled, the view's sprite and the held popups stay as they are. The old
    // queue entries need no clearing, as they are read only below daily_count.
    cpu_service_state.daily_head = 0;
}

int PortRetailAi_ServiceStart(uint32_t kind, uint32_t argument)
{
    if (!cpu_service_state.ready || cpu_service_state.action != 0 || popup_running())
        return 0;
    BattleState& s = battle();
    if (kind == kServiceSupply) {
        // The neighbours are chosen once, here, before any of them is served. A supply with no
        // neighbour in the mask still starts, and finishes on its first tick.
        cpu_service_state.supply = SupplyRecord {};
        PortRetailAi_SupplyFlag(&cpu_service_state.supply);
    } else if (kind == kServiceRepair) {
        // The argument indexes the offset table below. It is unsigned, so a value that wrapped
        // below zero is refused too.
        if (argument > 3)
            return 0;
        // Fixed: the offset is the prepared repair table's entry for the direction the action names; a fixed table
        // in another order sent a repair to the right onto the cell below (and faulted the playback when that cell
        // was empty).
        int32_t x = s.destination_x + data_021684d8[argument][0];
        int32_t y = s.destination_y + data_021684d8[argument][1];
        uint32_t cell;
        if (!cell_index(s, x, y, &cell) || s.map_grid_ptr->all_units[cell] == 0)
            return 0;
        // Remembers the unit now; the repair itself waits for the first tick.
        cpu_service_state.repair.slot = s.map_grid_ptr->all_units[cell];
        cpu_service_state.repair.x = x;
        cpu_service_state.repair.y = y;
    } else {
        return 0;
    }
    // Set only after every check has passed, so a refused start leaves no service running.
    cpu_service_state.action = kind;
    cpu_service_state.done = false;
    cpu_service_state.service_failed = false;
    return 1;
}

// Each call either moves the popup on or does the next piece of service. After -1 for a failure
// the action stays set, so PortRetailAi_ServiceStart refuses until a reset.
int PortRetailAi_ServiceTick()
{
    if (cpu_service_state.service_failed || cpu_service_state.action == 0)
        return -1;
    // Returns 0 even on the frame in which the popup ends; the next unit, or the end of the
    // service, follows on the next call.
    if (popup_running()) {
        if (popup_tick() < 0) {
            cpu_service_state.service_failed = true;
            port_task_fault("retail AI service presentation failed");
            return -1;
        }
        return 0;
    }
    // One step serves neighbours up to the first one that needs a popup, or marks the service
    // done. With two visible units that makes two popups, and a third step that finishes.
    if (cpu_service_state.action == kServiceSupply) {
        PortRetailAi_SupplyStep(&cpu_service_state.supply);
        // The step may have asked for a popup that could not start, which fail_popup records in
        // this flag.
        if (cpu_service_state.service_failed)
            return -1;
        if (!cpu_service_state.done || popup_running())
            return 0;
        cpu_service_state.action = 0;
        return 1;
    }
    // The done flag lets the repair run just once. When its popup is over, the next tick skips
    // this block and reports 1.
    if (!cpu_service_state.done) {
        PortRetailAi_RepairService(&cpu_service_state.repair);
        cpu_service_state.done = true;
        if (cpu_service_state.service_failed)
            return -1;
        // Without a popup, for a cell that is not shown, the repair starts and finishes in the
        // same tick.
        if (popup_running())
            return 0;
    }
    cpu_service_state.action = 0;
    return 1;
}

void PortRetailAi_ServicePopupStart(int32_t x, int32_t y, int32_t amount, uint8_t look, int32_t closes)
{
    if (!cpu_service_state.ready || popup_running()) {
        fail_popup();
        return;
    }
    cpu_service_state.popup = ServicePopup {};
    // Narrowed to 16 bits, so the coordinates must be map cells and not pixels.
    cpu_service_state.popup.x = static_cast<int16_t>(x);
    cpu_service_state.popup.y = static_cast<int16_t>(y);
    cpu_service_state.popup.remaining = amount;
    cpu_service_state.popup.look = look;
    cpu_service_state.popup.closes = closes;
    cpu_service_state.popup_stopped = false;
    // Only prepares the popup. The camera, the sound and the view are first touched by the next
    // popup_tick.
    cpu_service_state.popup_stage = kPopupBegin;
}

int PortRetailAi_ServicePopupPending()
{
    return popup_running() ? 1 : 0;
}

void PortRetailAi_ServiceMarkDone()
{
    cpu_service_state.done = true;
}

// Stays 1 after the count is over, until the next popup starts or a reset clears it. It tells a
// finished count from one still running, not whether a popup exists.
int PortRetailAi_ServicePopupStopped()
{
    return cpu_service_state.popup_stopped ? 1 : 0;
}

void PortRetailAi_ServicePopupClose(const ServicePopup* closing)
{
    if (cpu_service_state.ready)
        cpu_service_state.service_ops.end(closing);
}

void PortRetailAi_ServiceCountingSound(int on)
{
    if (cpu_service_state.ready)
        cpu_service_state.service_ops.counting_sound(on);
}

void PortRetailAi_PopupBegin(ServicePopup* p)
{
    ai_hooks().port_camera_scroll_tile(p->x, p->y, 0);
    p->hold = 0;
    // Chooses the step so that a larger amount takes longer only at the extremes: 1000 counts by
    // 50 in 20 frames, while 100 counts by 100 / 16 = 6 in 17 frames.
    if (p->remaining > 999) {
        p->step = 50;
    } else if (p->remaining >= 16) {
        p->step = p->remaining / 16;
    } else {
        // A small amount counts by ones and waits first, so that hold and count come to 16 frames
        // together: 5 holds for 11 and counts for 5. An amount of 0 holds for 16 and ends at its
        // first count.
        p->step = 1;
        p->hold = static_cast<uint8_t>(16 - p->remaining);
    }
    PortRetailAi_ServiceCountingSound(1);
}

void PortRetailAi_PopupCountDown(ServicePopup* p)
{
    // The last step may overshoot: 100 by sixes reaches 4, then -2. Hence the test for zero or
    // less, not for exactly zero.
    p->remaining -= p->step;
    if (p->remaining > 0)
        return;
    if (p->closes != 0)
        PortRetailAi_ServicePopupClose(p);
    // popup_tick reads this flag right after the call and makes the stage idle.
    cpu_service_state.popup_stopped = true;
    PortRetailAi_ServiceCountingSound(0);
    rules_hooks().port_unit_audio_effect(kSoundCountEnd);
}

// A failure leaves the stage as it was, so the popup still counts as running until a reset ends
// it.
int popup_tick()
{
    switch (cpu_service_state.popup_stage) {
    // Asks for the scroll and tests the camera in the same frame, so a popup whose camera is
    // already at rest loses no time.
    case kPopupBegin:
        PortRetailAi_PopupBegin(&cpu_service_state.popup);
        cpu_service_state.popup_stage = kPopupCamera;
        [[fallthrough]];
    case kPopupCamera:
        if (rules_hooks().port_camera_busy() != 0)
            return 1;
        // Waits for the camera because the view picks its animation from the cell's place on the
        // screen.
        if (cpu_service_state.service_ops.begin(&cpu_service_state.popup) == 0)
            return -1;
        cpu_service_state.popup_stage = kPopupHold;
        return 1;
    case kPopupHold:
        if (cpu_service_state.service_ops.update(&cpu_service_state.popup) == 0)
            return -1;
        // When hold is 0 this frame only changes the stage; counting starts on the next tick.
        if (cpu_service_state.popup.hold > 0) {
            --cpu_service_state.popup.hold;
            return 1;
        }
        cpu_service_state.popup_stage = kPopupCount;
        return 1;
    case kPopupCount:
        PortRetailAi_PopupCountDown(&cpu_service_state.popup);
        // Leaves before the update operation, since the end operation may already have closed the
        // popup.
        if (cpu_service_state.popup_stopped) {
            cpu_service_state.popup_stage = kPopupIdle;
            return 0;
        }
        return cpu_service_state.service_ops.update(&cpu_service_state.popup) == 0 ? -1 : 1;
    default: return 0;
    }
}

void PortRetailAi_SupplyFlag(SupplyRecord* record)
{
    const BattleState& s = battle();
    uint32_t mask = 0;
    // Each neighbour adds its own bit from the table. The cast to 16 unsigned bits keeps a set top
    // bit from spreading into the upper half of the mask.
    for (const int16_t(&n)[3] : data_021663dc)
        if (Tile_HasUnitToSupply(s.destination_x + n[1], s.destination_y + n[2]) != 0)
            mask |= static_cast<uint16_t>(n[0]);
    record->mask = mask;
    record->index = 0;
    // The word is shared with the unload direction, as the handheld game kept it.
    transport_state.data_022a6dd4 = static_cast<int32_t>(mask);
}

// Can be called again after each popup: the record remembers where the walk stopped. If the first
// and third neighbours are flagged and shown, the first call serves the first, the second call the
// third, and the third call finishes the action.
void PortRetailAi_SupplyStep(SupplyRecord* record)
{
    BattleState& s = battle();
    while (record->index < kNeighbourCount) {
        const int16_t(&n)[3] = data_021663dc[record->index];
        // Moved on before serving, so the call after the popup takes up the next neighbour and
        // does not serve this one twice.
        ++record->index;
        if ((record->mask & static_cast<uint16_t>(n[0])) == 0)
            continue;
        int32_t x = s.destination_x + n[1];
        int32_t y = s.destination_y + n[2];
        UnitRecord* unit = unit_at(x, y);
        // The mask was made at the start, so the cell is looked up afresh and passed over if it is
        // empty.
        if (unit == nullptr)
            continue;
        bool shown = cell_shown(x, y);
        int32_t amount = Supply_ResupplyUnit(unit);
        // A hidden unit, or one that took nothing, does not stop the walk; the next neighbour is
        // served in the same call.
        if (shown && amount > 0) {
            PortRetailAi_ServicePopupStart(x, y, amount, kLookSupply, 1);
            return;
        }
    }
    // Reached only when no neighbour is left, so the unit's action is finished after the last
    // popup and not before it.
    PortRetailAi_ServiceMarkDone();
    PortRetailAi_FinishUnitAction();
    s.object_presentation = 1;
}

// The popup counts the sum of what the three calls return. Unlike a supply, a repair shows its
// popup even for a sum of 0, and it does not finish the unit's action itself.
void PortRetailAi_RepairService(RepairRecord* record)
{
    BattleState& s = battle();
    UnitRecord* unit = &s.units_ptr[record->slot];
    int32_t amount = Unit_Rearm(unit, 0) + Unit_Refuel(unit, 0) + Unit_Repair(unit, 1, 1);
    if (cell_shown(record->x, record->y))
        PortRetailAi_ServicePopupStart(record->x, record->y, amount, kLookRepair, 1);
}

// --- The daily service queue ------------------------------------------------------------------------------------

void PortRetailAi_DailyEnable(int on)
{
    // Switching on or off both empty the queue, so entries must be added after the call.
    cpu_service_state.daily_count = 0;
    cpu_service_state.daily_head = 0;
    cpu_service_state.daily_enabled = on != 0;
}

void PortRetailAi_DailyQueue(int32_t x, int32_t y, int32_t amount, int32_t kind)
{
    // The turn change has already repaired or resupplied the unit; the queue only shows it. Without a ready
    // presentation the popup is dropped and the service itself stands.
    if (!cpu_service_state.daily_enabled || !cpu_service_state.ready || amount <= 0 || kind == 0)
        return;
    // Entries already played do not free their places; the count returns to 0 only after the last
    // one. The capacity therefore limits a whole batch.
    if (cpu_service_state.daily_count >= kDailyServiceCapacity) {
        port_task_fault("daily service queue exhausted");
        return;
    }
    cpu_service_kept.daily[cpu_service_state.daily_count++] = DailyService { x, y, amount, kind };
}

// The entry being played still counts as pending, because the head moves on only when its popup
// has ended.
int PortRetailAi_DailyPending()
{
    return cpu_service_state.daily_enabled && cpu_service_state.daily_head < cpu_service_state.daily_count ? 1 : 0;
}

int PortRetailAi_DailyTick()
{
    if (PortRetailAi_DailyPending() == 0)
        return 0;
    // A unit action and the queue would use the same popup, so finding both at once is a fault.
    if (cpu_service_state.action != 0) {
        port_task_fault("daily service overlaps unit action");
        return -1;
    }
    if (popup_running()) {
        if (popup_tick() < 0)
            return -1;
        // The stage is checked again after the tick to see whether this was the popup's last
        // frame. The call still returns 1, and the following one starts the next entry or returns
        // 0.
        if (!popup_running()) {
            ++cpu_service_state.daily_head;
            if (cpu_service_state.daily_head >= cpu_service_state.daily_count) {
                cpu_service_state.daily_head = 0;
                cpu_service_state.daily_count = 0;
            }
        }
        return 1;
    }
    if (!cpu_service_state.ready) {
        port_task_fault(kFaultPopup);
        return -1;
    }
    // The popup is filled in here and not through PortRetailAi_ServicePopupStart, whose failure
    // would mark the unit service as failed.
    const DailyService& entry = cpu_service_kept.daily[cpu_service_state.daily_head];
    cpu_service_state.popup = ServicePopup {};
    cpu_service_state.popup.x = static_cast<int16_t>(entry.x);
    cpu_service_state.popup.y = static_cast<int16_t>(entry.y);
    cpu_service_state.popup.remaining = entry.amount;
    // Daily entries take the supply look whatever their kind. The kind goes into closes and is
    // never 0 here, since PortRetailAi_DailyQueue drops such entries, so the popup is drawn and
    // closed.
    cpu_service_state.popup.look = kLookSupply;
    cpu_service_state.popup.closes = entry.kind;
    cpu_service_state.popup_stopped = false;
    cpu_service_state.popup_stage = kPopupBegin;
    return 1;
}

// --- The service view -------------------------------------------------------------------------------------------

int PortRetailAi_ServiceViewInit()
{
    return PortRetailAi_ServiceViewBind(view_counting_sound);
}

int PortRetailAi_ServiceViewBind(void (*sound)(int on))
{
    if (sound == nullptr)
        return 0;
    port_file_register(cpu_service_kept.view_tiles, kTilesBytes);
    File_UnpackTo(cpu_service_kept.view_tiles, "/national/002");
    // Without the palette nothing new is bound, and an earlier binding stays in force.
    if (!read_palette()) {
        cpu_service_state.assets_ready = false;
        return 0;
    }
    cpu_service_state.view_sound = sound;
    // Set before the binding is tried: if that is refused because a service is running, this
    // returns 0, yet the held popups can already use the art.
    cpu_service_state.assets_ready = PortTask_IsHalted() == 0;
    const ServicePresentationOps view = { view_begin, view_update, view_end, sound };
    return PortRetailAi_BindServicePresentation(&view);
}

int PortRetailAi_ServiceViewDraw(uint32_t* screen)
{
    if (!cpu_service_state.view_active)
        return 0;
    if (draw_popup(screen, cpu_service_state.view_sprite, cpu_service_state.view_tile_x, cpu_service_state.view_tile_y,
            cpu_service_state.view_scale)
        != 0)
        return -1;
    // Moved on after drawing, so the first frame appears at twice the size. The pace follows the
    // draw calls, and a failed draw leaves animation and scale unchanged.
    ai_hooks().PortRetailAiSprite_Advance(&cpu_service_state.view_sprite);
    cpu_service_state.view_scale = shrink(cpu_service_state.view_scale);
    return 0;
}

// --- Held-unit popups -------------------------------------------------------------------------------------------

int PortRetailAi_HeldStart(int32_t x, int32_t y)
{
    if (!cpu_service_state.assets_ready)
        return 0;
    // Takes the first free slot; with both in use the request is dropped and presentation_hold
    // stays untouched.
    HeldPopup* slot = cpu_service_state.held[0].state == 0 ? &cpu_service_state.held[0]
        : cpu_service_state.held[1].state == 0             ? &cpu_service_state.held[1]
                                                           : nullptr;
    if (slot == nullptr)
        return 0;
    *slot = HeldPopup {};
    slot->x = x;
    slot->y = y;
    slot->state = 1;
    slot->scale = kScaleStart;
    slot->hold = -1;
    BattleState& s = battle();
    // Each started popup raises this count by one. PortRetailAi_HeldDraw lowers it when the popup
    // ends, PortRetailAi_HeldReset when it is dropped.
    s.presentation_hold = static_cast<uint8_t>(s.presentation_hold + 1);
    ai_hooks().port_camera_scroll_tile(x, y, 0);
    return 1;
}

int PortRetailAi_HeldReady()
{
    return cpu_service_state.assets_ready ? 1 : 0;
}

int PortRetailAi_HeldPending()
{
    return cpu_service_state.held[0].state != 0 || cpu_service_state.held[1].state != 0 ? 1 : 0;
}

void PortRetailAi_HeldReset()
{
    BattleState* s = port_current_battle();
    for (HeldPopup& slot : cpu_service_state.held) {
        // Only a slot in use gives back its share of the count, and the test above 0 keeps it from
        // wrapping. Unlike the drawing, a reset may come when there is no battle.
        if (slot.state != 0 && s != nullptr && s->presentation_hold > 0)
            --s->presentation_hold;
        slot = HeldPopup {};
    }
}

int PortRetailAi_HeldDraw(uint32_t* screen)
{
    for (HeldPopup& slot : cpu_service_state.held) {
        switch (slot.state) {
        // Lets one frame pass after the scroll request before the camera is tested.
        case 1: slot.state = 2; break;
        case 2:
            if (rules_hooks().port_camera_busy() != 0)
                break;
            ai_hooks().PortRetailAiSprite_Init(
                &slot.sprite, port_direct_data_0214a69c, sizeof(port_direct_data_0214a69c), 1, kSpriteFlags);
            // Held popups use animations 0 and 1 of the same data, the odd one again for the right
            // half.
            ai_hooks().PortRetailAiSprite_SetAnimation(&slot.sprite, right_half(slot.x) ? 1u : 0u);
            rules_hooks().port_unit_audio_effect(kSoundHeld);
            slot.state = 3;
            [[fallthrough]];
        case 3:
            // A failure returns at once, so a second slot gets no turn in this frame.
            if (draw_popup(screen, slot.sprite, slot.x, slot.y, slot.scale) != 0)
                return -1;
            ai_hooks().PortRetailAiSprite_Advance(&slot.sprite);
            // While hold is -1 the sprite shrinks. The sixth drawn frame brings the scale from 264
            // to 256 and sets hold to 60; 60 more frames follow at full size before state 4.
            if (slot.hold <= 0) {
                slot.scale = shrink(slot.scale);
                if (slot.scale == kScaleFull && slot.hold < 0)
                    slot.hold = kHeldFrames;
            } else if (--slot.hold == 0) {
                slot.state = 4;
            }
            break;
        // The frame after the last drawn one frees the slot and releases the hold; nothing is
        // drawn for it.
        case 4: {
            slot.state = 0;
            BattleState& s = battle();
            if (s.presentation_hold > 0)
                --s.presentation_hold;
            break;
        }
        default: break;
        }
    }
    return 0;
}

// --- Popup sprites ------------------------------------------------------------------------------------------------

namespace {

// Bytes of one cell entry, and the highest tile number.
constexpr uint32_t kCellBytes = 6;
constexpr uint32_t kLastTile = 1023;

// Little-endian: the bytes 0x34, 0x12 give 0x1234. Reading byte by byte needs no alignment of the
// data.
uint16_t read_u16(const uint8_t* data)
{
    return static_cast<uint16_t>(data[0] | data[1] << 8);
}

} // namespace

int PortRetailAiSprite_TextureIndex(
    const uint8_t* tiles, uint32_t length, uint32_t tile, uint32_t width, uint32_t height, int32_t x, int32_t y)
{
    // The signs are tested before the casts, which would turn a negative coordinate into a large
    // one. An odd width is refused because a row would not fill whole bytes.
    if (tiles == nullptr || width == 0 || (width & 1u) != 0 || x < 0 || y < 0 || static_cast<uint32_t>(x) >= width
        || static_cast<uint32_t>(y) >= height || tile > kLastTile)
        return -1;
    // Two pixels share a byte: tile 2, width 16 and pixel (5, 3) give 64 + 24 + 2 = byte 90, and
    // the odd x takes its high half.
    uint32_t offset = tile * kTileBytes + static_cast<uint32_t>(y) * width / 2 + static_cast<uint32_t>(x) / 2;
    if (offset >= length)
        return -1;
    return static_cast<int>(nibble_pixel(tiles[offset], static_cast<uint32_t>(x)));
}

int PortRetailAiSprite_DrawFrame(uint32_t* screen, const uint8_t* data, uint32_t length, uint32_t frame,
    const uint8_t* tiles, uint32_t tiles_length, const uint8_t* colours, int32_t x, int32_t y, int32_t scale)
{
    if (screen == nullptr || data == nullptr || tiles == nullptr || colours == nullptr || scale <= 0
        || frame + 2 > length)
        return -1;
    uint32_t count = read_u16(data + frame);
    // Cells are drawn in list order, so a later one covers an earlier one. A failure part way
    // leaves the cells before it on the screen.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = frame + 2 + i * kCellBytes;
        if (at + kCellBytes > length)
            return -1;
        uint16_t attribute0 = read_u16(data + at);
        uint16_t attribute1 = read_u16(data + at + 2);
        uint16_t attribute2 = read_u16(data + at + 4);
        uint32_t shape = attribute0 >> 14;
        if (shape == 3)
            return -1;
        uint32_t size = attribute1 >> 14;
        int32_t width = kSpriteSizes[shape][size][0];
        int32_t height = kSpriteSizes[shape][size][1];
        // The vertical offset is a signed byte: 0xF0 means -16.
        int32_t offset_y = static_cast<int8_t>(attribute0 & 0xFF);
        // The horizontal offset is a signed 9-bit number: 0x1F0 is 496, and 496 - 512 = -16.
        int32_t offset_x = (attribute1 & 0x100) != 0 ? static_cast<int32_t>(attribute1 & 0x1FF) - 512
                                                     : static_cast<int32_t>(attribute1 & 0x1FF);
        bool flip_x = (attribute1 & 0x1000) != 0;
        bool flip_y = (attribute1 & 0x2000) != 0;
        uint32_t tile = attribute2 & 0x3FF;
        uint32_t bank = attribute2 >> 12;
        int32_t scaled_height = scale * height / 256;
        int32_t scaled_width = scale * width / 256;
        // A cell shrunk to nothing is passed over before the bank test, so its bank cannot fail
        // the frame.
        if (scaled_height == 0)
            continue;
        // The palette passed in holds a single bank of 16 colours, so a visible cell may only name
        // bank 0.
        if (bank != 0 && scaled_width != 0)
            return -1;
        // Offsets are scaled with the cells, so the frame grows around its anchor point: at 512 an
        // offset of -16 becomes -32.
        int32_t top = y + scale * offset_y / 256;
        int32_t left = x + scale * offset_x / 256;
        for (int32_t row = 0; row < scaled_height; ++row) {
            // Maps a drawn row back to its source: at scale 512, rows 4 and 5 both read source row
            // 2. For rows below scaled_height the result stays below height.
            int32_t source_y = row * 256 / scale;
            if (flip_y)
                source_y = height - 1 - source_y;
            for (int32_t column = 0; column < scaled_width; ++column) {
                int32_t source_x = column * 256 / scale;
                if (flip_x)
                    source_x = width - 1 - source_x;
                int colour = PortRetailAiSprite_TextureIndex(tiles, tiles_length, tile, static_cast<uint32_t>(width),
                    static_cast<uint32_t>(height), source_x, source_y);
                // Tested before the clipping, so a pixel outside the tiles fails the frame even
                // where it would fall off the screen.
                if (colour < 0)
                    return -1;
                int32_t screen_x = left + column;
                int32_t screen_y = top + row;
                if (colour == 0 || screen_x < 0 || screen_y < 0 || screen_x >= kScreenWidth
                    || screen_y >= kScreenHeight)
                    continue;
                screen[screen_y * kScreenWidth + screen_x]
                    = bgr555_scaled(bgr555_entry(colours, static_cast<uint32_t>(colour)));
            }
        }
    }
    return 0;
}

int PortRetailAiSprite_Draw(uint32_t* screen, const PortRetailAiSprite* sprite, const uint8_t* data, uint32_t length,
    const uint8_t* tiles, uint32_t tiles_length, const uint8_t* colours, int32_t x, int32_t y, int32_t scale)
{
    if (screen == nullptr || sprite == nullptr || data == nullptr || tiles == nullptr || colours == nullptr
        || scale == 0 || sprite->data == nullptr || sprite->cells == nullptr || sprite->affine != nullptr
        || sprite->cells < data)
        return -1;
    // Held in 64 bits so that the bounds test cannot wrap; once it has passed, the value fits the
    // 32-bit argument below.
    const uint64_t frame = static_cast<uint64_t>(sprite->cells - data);
    if (frame + 2 > length)
        return -1;
    int32_t screen_x = 0;
    int32_t screen_y = 0;
    // Only the anchor point is projected; the sprite's size comes from scale alone.
    ai_hooks().port_map_camera_point(static_cast<float>(x), static_cast<float>(y), &screen_x, &screen_y);
    return PortRetailAiSprite_DrawFrame(
        screen, data, length, static_cast<uint32_t>(frame), tiles, tiles_length, colours, screen_x, screen_y, scale);
}

const ServicePopup& PortRetailAi_ServicePopup()
{
    return cpu_service_state.popup;
}

uint8_t PortRetailAi_ServicePopupStage()
{
    return cpu_service_state.popup_stage;
}

int32_t PortRetailAi_ServiceViewScale()
{
    return cpu_service_state.view_scale;
}

int PortRetailAi_ServiceViewActive()
{
    return cpu_service_state.view_active ? 1 : 0;
}

uint32_t PortRetailAi_DailyCount()
{
    return cpu_service_state.daily_count;
}

// Unlike PortRetailAi_ServiceReset this also drops the binding and the loaded-art flag, and calls
// no end operation. A presentation must be bound again before a service can start.
void port_cpu_service_reset()
{
    cpu_service_state = CpuServiceState {};
}
KEST_MODULE_RESET(Subsystem, port_cpu_service_reset)
