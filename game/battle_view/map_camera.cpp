/*
 * Moves the view over the battle map and turns its position into camera matrices.
 * port_camera_follow advances one motion per call: a running pan, else a smooth scroll, else an
 * edge scroll around the cursor unless the AI holds the view. port_camera_prepare then derives the
 * eye from the scroll in the map header, unless a pan or battle zoom owns the eye, and rebuilds
 * the matrices. A battle zoom saves the camera and its motions on entry and puts them back after
 * the zoom-out or on cancel. port_camera_reset has to come first, because it builds the
 * projection.
 */
#include "game/battle_view/map_camera.h"

#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/projection.h"
#include "game/battle_view/view_common.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/screen_context.h"

#include <cstdlib>
#include <cstring>

// The data_022a7d5c member is the live camera: pans write its eye directly, while Camera_Set
// replaces eye, angles and stored vectors together.
MapCameraState map_camera_state;

namespace {

using view_common::kCellPixels;
using view_common::kWorldPerPixel;
using view_common::state;

constexpr int32_t kWorldPerCell = 512;
constexpr uint16_t kScrollBits = kScrollRight | kScrollLeft | kScrollUp | kScrollDown;
constexpr int32_t kEdgeScrollSpeed = 4;
constexpr int32_t kMaxScrollSpeed = 8;
constexpr int16_t kPanFrames = 32;
constexpr int16_t kZoomInFrames = 16;
constexpr int16_t kZoomOutFrames = 32;
// Easing kinds of the pans: quadratic ease-out towards the cell, cubic ease-out
// away from it.
constexpr int32_t kEaseToward = 4;
constexpr int32_t kEaseAway = 5;
// The perspective of the battle map: sine and cosine of half of a 60-degree
// vertical field of view, 4:3, near 1, far 8192, W scale 1 (fx32).
constexpr int32_t kHalfFovSine = 2048;
// In fx32 4096 stands for 1.0, so 2048 is 0.5, 3547 is about 0.866 and the aspect 5461 is about
// 1.333.
constexpr int32_t kHalfFovCosine = 3547;
constexpr int32_t kAspect = 5461;
constexpr int32_t kNear = 1;
constexpr int32_t kFar = 8192;
constexpr int32_t kScaleW = 4096;
// Offsets of the eye from the preset position: the scroll's eye (a half cell
// left), and the pan's cell point.
constexpr int32_t kScrollEyeOffsetX = 256;
// At 512 world units per cell these are 8 cells in x and 7.5 cells in y.
constexpr int32_t kPanCellOffsetX = 4096;
constexpr int32_t kPanCellOffsetY = 3840;
// The recap camera's offsets are hundredths of a cell, x centred on 50.
constexpr int32_t kRecapCentreX = 50;
constexpr int32_t kRecapUnits = 100;

// Precondition: map_header_ptr points at a header, since it is dereferenced without a test. Nearly
// all scroll code goes through here.
MapHeader& header()
{
    return *state().map_header_ptr;
}
const CameraPreset& active_preset()
{
    return gCameraPresets[map_camera_state.gCameraPresetIndex];
}
int32_t view_width()
{
    return active_preset().view_width;
}
int32_t view_height()
{
    return active_preset().view_height;
}

// The largest scroll in map pixels along one axis: (map - view) cells when the
// view is smaller than the map.
int32_t max_scroll(int32_t map_cells, int32_t view_cells)
{
    // A map of 30 cells under a view of 16 gives 14 cells of travel. A map no larger than the view
    // gives 0, so clamping to 0..max pins the scroll at 0.
    return view_cells < map_cells ? (map_cells - view_cells) * kCellPixels : 0;
}
int32_t max_scroll_x()
{
    return max_scroll(header().width, view_width());
}
int32_t max_scroll_y()
{
    return max_scroll(header().height, view_height());
}
int32_t clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

void set_from_preset(const CameraPreset& preset)
{
    Camera_Set(
        &map_camera_state.data_022a7d5c, preset.x, preset.y, preset.z, preset.angle_x, preset.angle_y, preset.angle_z);
}

void start_smooth_scroll(int32_t target_x, int32_t target_y)
{
    // The old motion is wiped and the targets are set before the speed table is built, because the
    // table's length comes from the distance between the header's scroll and these targets.
    map_camera_state.scroll = ScrollMotion {};
    map_camera_state.scroll.target_x = static_cast<int16_t>(target_x);
    map_camera_state.scroll.target_y = static_cast<int16_t>(target_y);
    // A smooth scroll replaces an edge scroll in progress; a bit left set would move the view
    // again once the smooth scroll ends.
    header().scroll_direction = 0;
    MapScroll_BuildSpeedTable(&map_camera_state.scroll);
    map_camera_state.scrolling = true;
}

// Initialises the pan on the cursor cell from the current eye.
void init_pan_on_cursor()
{
    const BattleState& battle = state();
    Camera_TileToWorld(map_camera_state.pan.cell, battle.cursor_x, battle.cursor_y);
    map_camera_state.pan.eye[0] = map_camera_state.data_022a7d5c.eye_x;
    map_camera_state.pan.eye[1] = map_camera_state.data_022a7d5c.eye_y;
    map_camera_state.pan.eye[2] = map_camera_state.data_022a7d5c.eye_z;
    // This duration is only a default: start_pan runs next in both kinds of pan and writes the
    // real one.
    map_camera_state.pan.duration = kPanFrames;
    map_camera_state.pan.count = 0;
}

// Initialises the pan on cell (x, y) with the cursor moved there for the
// moment.
void init_pan_on_cell(int32_t x, int32_t y)
{
    BattleState& battle = state();
    // init_pan_on_cursor reads the cell from the cursor, so the cursor is swapped for the call and
    // put back, leaving the player's cursor where it was.
    const int16_t cursor_x = battle.cursor_x;
    const int16_t cursor_y = battle.cursor_y;
    battle.cursor_x = static_cast<int16_t>(x);
    battle.cursor_y = static_cast<int16_t>(y);
    init_pan_on_cursor();
    battle.cursor_x = cursor_x;
    battle.cursor_y = cursor_y;
}

// Has to follow one of the init functions, which set the end points and zero the count but would
// overwrite the duration set here. Toward runs from the eye to the cell, and away runs from the
// cell to the eye.
void start_pan(int16_t frames, bool toward)
{
    map_camera_state.pan_active = true;
    map_camera_state.pan.duration = frames;
    map_camera_state.pan_reverse = toward;
    battle_view_hooks().port_unit_audio_effect(toward ? kSoundZoomIn : kSoundZoomOut);
}

// One frame of the running pan.
void advance_pan()
{
    // Counts 0 to duration - 1 each place the eye, and the call after them only ends the pan. A
    // 16-frame pan therefore stays active for 16 calls and is completed by the 17th.
    if (map_camera_state.pan.count >= map_camera_state.pan.duration) {
        PortCamera_PanComplete();
        return;
    }
    int32_t* eye[3] = { &map_camera_state.data_022a7d5c.eye_x, &map_camera_state.data_022a7d5c.eye_y,
        &map_camera_state.data_022a7d5c.eye_z };
    for (int axis = 0; axis < 3; ++axis)
        *eye[axis] = map_camera_state.pan_reverse
            ? Math_Ease(kEaseToward, map_camera_state.pan.eye[axis], map_camera_state.pan.cell[axis],
                map_camera_state.pan.count, map_camera_state.pan.duration)
            : Math_Ease(kEaseAway, map_camera_state.pan.cell[axis], map_camera_state.pan.eye[axis],
                map_camera_state.pan.count, map_camera_state.pan.duration);
    ++map_camera_state.pan.count;
}

// Copies back the camera state saved at zoom-in and ends the zoom.
void restore_battle_camera()
{
    // Everything port_camera_battle_enter saved returns together, so a pan or smooth scroll that
    // was running at zoom-in goes on from where it stopped. Clearing battle_pair last makes a
    // later cancel or step do nothing.
    map_camera_state.data_022a7d5c = map_camera_state.saved_battle_camera;
    map_camera_state.pan = map_camera_state.saved_battle_pan;
    map_camera_state.scroll = map_camera_state.saved_battle_scroll;
    map_camera_state.scrolling = map_camera_state.saved_battle_scrolling;
    map_camera_state.pan_active = map_camera_state.saved_battle_pan_active;
    map_camera_state.pan_reverse = map_camera_state.saved_battle_pan_reverse;
    map_camera_state.battle_out = false;
    map_camera_state.battle_hold = false;
    map_camera_state.battle_pair = false;
}

// The view and view-projection of the camera with the ground inverse.
void rebuild_matrices()
{
    Camera_UpdateViewMatrix(&map_camera_state.data_022a7d5c);
    Camera_BuildMatrices(&map_camera_state.data_022a7d5c, map_camera_state.camera_projection);
    invert_ground();
}

// One direction bit of the edge scroll on one axis: towards the far edge (right, down) the bit is cleared when
// the view already shows the last cells, else the scroll moves on by `speed` until a cell boundary; towards the
// near edge (left, up) likewise until 0.
void edge_scroll_bit(int16_t& position, int32_t cells_left, int32_t view_cells, uint16_t bit, int32_t speed)
{
    // The bit stays set across frames until the scroll reaches a whole cell, so a step once begun
    // is finished even when the cursor moves back.
    uint16_t& bits = header().scroll_direction;
    if ((bits & bit) == 0)
        return;
    const bool far = bit == kScrollRight || bit == kScrollDown;
    // The far test is an equality, so a map smaller than the view passes it and moves off 0. The
    // clamp_view call that ends port_camera_follow pulls the scroll back and drops the bit.
    if (far ? cells_left == view_cells : position == 0) {
        bits = static_cast<uint16_t>(bits & ~bit);
        return;
    }
    position = static_cast<int16_t>(far ? position + speed : position - speed);
    // The speed should divide kCellPixels; otherwise the scroll steps over a cell boundary and
    // keeps running past it.
    if (position % kCellPixels == 0)
        bits = static_cast<uint16_t>(bits & ~bit);
}

// The new scroll of one axis that keeps pixel `pixel` inside the margins (two
// cells on the near side, three on the far side), or the scroll itself when it
// already does.
int32_t pixel_scroll(int32_t pixel, int32_t position, int32_t view_cells)
{
    // With a view of 16 cells the far margin is 13 cells from the view's start. A pixel 14 cells
    // in moves the scroll by one cell, which puts the pixel exactly on the margin. The result may
    // lie outside the map, so the caller clamps it.
    const int32_t far_margin = (view_cells - 3) * kCellPixels;
    const int32_t offset = pixel - position;
    if (offset > far_margin)
        return pixel - far_margin;
    if (offset < 2 * kCellPixels)
        return pixel - 2 * kCellPixels;
    return position;
}

} // namespace

// Stops the motions, returns to preset 0 and builds the projection that rebuild_matrices uses. It
// writes to the map header, so the header must already exist, and it leaves the scroll position
// itself alone.
void port_camera_reset()
{
    map_camera_state.ai_controls_view = false;
    map_camera_state.pan_active = false;
    map_camera_state.scrolling = false;
    Camera_ResetToPreset0(&map_camera_state.data_022a7d5c);
    header().scroll_direction = 0;
    map_camera_state.scroll = ScrollMotion {};
    G3i_PerspectiveW_(
        kHalfFovSine, kHalfFovCosine, kAspect, kNear, kFar, kScaleW, 0, map_camera_state.camera_projection);
}

int32_t port_camera_preset(uint32_t index)
{
    // The index is unsigned, so a negative argument arrives as a large number and is refused too.
    // A refused index changes nothing.
    if (index > 4)
        return -1;
    map_camera_state.pan_active = false;
    map_camera_state.scrolling = false;
    map_camera_state.gCameraPresetIndex = static_cast<int32_t>(index);
    set_from_preset(gCameraPresets[index]);
    header().scroll_direction = 0;
    return 0;
}

int32_t port_camera_view_width()
{
    return view_width();
}

int32_t port_camera_view_height()
{
    return view_height();
}

MapCamera* port_camera_data()
{
    return &map_camera_state.data_022a7d5c;
}

// An axis loses its direction bits only when its scroll had to be corrected. Without that the edge
// scroll would push against the border every frame and port_camera_busy would keep returning 1.
void clamp_view()
{
    MapHeader& map = header();
    const int16_t x = static_cast<int16_t>(clamp(map.scroll_x, 0, max_scroll_x()));
    const int16_t y = static_cast<int16_t>(clamp(map.scroll_y, 0, max_scroll_y()));
    if (x != map.scroll_x) {
        map.scroll_x = x;
        map.scroll_direction = static_cast<uint16_t>(map.scroll_direction & ~(kScrollRight | kScrollLeft));
    }
    if (y != map.scroll_y) {
        map.scroll_y = y;
        map.scroll_direction = static_cast<uint16_t>(map.scroll_direction & ~(kScrollUp | kScrollDown));
    }
}

// Takes a cell in x and y and replaces it with the wanted scroll in cells, not pixels. It also
// moves the battle cursor to that cell, even when it returns 0. The result is 1 when the wanted
// scroll differs from the current one, counted in whole cells.
int32_t MapView_FindScroll(int32_t* x, int32_t* y, int32_t centre)
{
    BattleState& battle = state();
    battle.cursor_x = static_cast<int16_t>(*x);
    battle.cursor_y = static_cast<int16_t>(*y);
    battle.cursor_pixel_x = static_cast<int16_t>(HwWrapMul(*x, kCellPixels));
    battle.cursor_pixel_y = static_cast<int16_t>(HwWrapMul(*y, kCellPixels));
    const MapHeader& map = header();
    const int32_t w = map.width;
    const int32_t h = map.height;
    const int32_t view_w = view_width();
    const int32_t view_h = view_height();
    const int32_t sx = map.scroll_x / kCellPixels;
    const int32_t sy = map.scroll_y / kCellPixels;
    int32_t nx = *x;
    int32_t ny = *y;
    if (centre != 0) {
        // With a view of 16 on a map of 30, cell 20 gives 20 - 8 = 12, and cell 28 gives 20, cut
        // back to 14. On a map smaller than the view the far-edge cut makes the value negative, so
        // callers have to clamp it or let clamp_view do so.
        nx = nx - view_w / 2 < 0 ? 0 : nx - view_w / 2;
        ny = ny - view_h / 2 < 0 ? 0 : ny - view_h / 2;
        if (nx + view_w > w)
            nx = w - view_w;
        if (ny + view_h > h)
            ny = h - view_h;
    } else {
        // The edge rule with a margin of two cells; the far edge wins when both
        // apply.
        int32_t adjustment = 0;
        bool adjust = false;
        // On the near side the new scroll is the cell minus 2, which leaves two cells before the
        // cursor. At scroll 0 there is nothing left to reveal, so the rule is off.
        if (nx <= sx + 1 && sx != 0) {
            adjustment = -2;
            adjust = true;
        }
        // With a view of 16 at scroll 0, cell 14 triggers this and gives 14 + 3 - 16 = 1. The
        // cursor is then in column 13, with two columns after it.
        if (nx >= sx + view_w - 2 && sx + view_w < w) {
            adjustment = 3 - view_w;
            adjust = true;
        }
        nx = adjust ? nx + adjustment : sx;
        const bool near_top = ny <= sy + 1 && sy != 0;
        const bool near_bottom = ny >= sy + view_h - 2 && sy + view_h < h;
        // With three visible rows the far formula would return the cursor row itself and scroll as
        // soon as the cursor left the top row, so the current scroll is kept instead.
        if (near_bottom)
            ny = view_h == 3 ? sy : ny + 3 - view_h;
        else if (near_top)
            ny = ny - 2;
        else
            ny = sy;
        nx = nx < 0 ? 0 : nx;
        ny = ny < 0 ? 0 : ny;
        if (nx + view_w > w)
            nx = w - view_w;
        if (ny + view_h > h)
            ny = h - view_h;
        // The far-edge cut above goes below 0 when the map is smaller than the view, hence the
        // second floor.
        nx = nx < 0 ? 0 : nx;
        ny = ny < 0 ? 0 : ny;
    }
    *x = nx;
    *y = ny;
    return nx != sx || ny != sy ? 1 : 0;
}

void MapView_ScrollStep(int32_t speed)
{
    BattleState& battle = state();
    MapHeader& map = header();
    const int32_t sx = map.scroll_x / kCellPixels;
    const int32_t sy = map.scroll_y / kCellPixels;
    const int32_t view_w = view_width();
    const int32_t view_h = view_height();
    // A new direction is chosen only when the axis has none pending, so a half-scrolled cell is
    // completed before the cursor is looked at again.
    if ((map.scroll_direction & (kScrollRight | kScrollLeft)) == 0) {
        const int32_t offset = battle.cursor_x - sx;
        if (offset <= 1)
            map.scroll_direction |= kScrollLeft;
        if (offset >= view_w - 2)
            map.scroll_direction |= kScrollRight;
    }
    if ((map.scroll_direction & (kScrollUp | kScrollDown)) == 0) {
        const int32_t offset = battle.cursor_y - sy;
        if (offset <= 1)
            map.scroll_direction |= kScrollUp;
        if (offset >= view_h - 2)
            map.scroll_direction |= kScrollDown;
    }
    // The bits in the order 0 (right), 1 (left), 2 (up), 3 (down).
    edge_scroll_bit(map.scroll_x, map.width - sx, view_w, kScrollRight, speed);
    edge_scroll_bit(map.scroll_x, map.width - sx, view_w, kScrollLeft, speed);
    edge_scroll_bit(map.scroll_y, map.height - sy, view_h, kScrollUp, speed);
    edge_scroll_bit(map.scroll_y, map.height - sy, view_h, kScrollDown, speed);
}

// Fills the speed table for the longer axis only; MapScroll_Step derives the other axis from it.
// The start is read from the header here, so the targets must already be in the motion.
void MapScroll_BuildSpeedTable(ScrollMotion* motion)
{
    const MapHeader& map = header();
    motion->start_x = map.scroll_x;
    motion->start_y = map.scroll_y;
    motion->dx = static_cast<int16_t>(motion->target_x - motion->start_x);
    motion->dy = static_cast<int16_t>(motion->target_y - motion->start_y);
    motion->step = 0;
    motion->travelled = 0;
    const int32_t ax = std::abs(int32_t { motion->dx });
    const int32_t ay = std::abs(int32_t { motion->dy });
    int32_t remaining = ax > ay ? ax : ay;
    uint32_t count = 0;
    if (remaining != 0) {
        // Accelerate by one pixel per frame up to 8, cruise at 8, and end with the
        // remainder. Fixed: the table stops at its capacity; the last frame of the
        // scroll lands on the target whatever the speeds add up to.
        constexpr uint32_t kLast = kMapScrollSpeedCapacity - 1;
        // MapScroll_Step reads the table from its end, so the scroll starts with the remainder,
        // cruises at 8 and slows down to 1. For 64 pixels the entries are 1 to 8 (36), three 8s
        // (24) and the remainder 4, which is played first; that makes 12 frames.
        for (int32_t speed = 1; speed <= kMaxScrollSpeed && speed <= remaining && count < kLast; ++speed) {
            map_camera_state.gMapScrollSpeeds[count++] = static_cast<uint8_t>(speed);
            remaining -= speed;
        }
        while (remaining > kMaxScrollSpeed - 1 && count < kLast) {
            map_camera_state.gMapScrollSpeeds[count++] = kMaxScrollSpeed;
            remaining -= kMaxScrollSpeed;
        }
    }
    // count never passes the last index, so this write fits. Entries are bytes, so a large
    // remainder from a table that ran full is cut to 255.
    map_camera_state.gMapScrollSpeeds[count] = static_cast<uint8_t>(remaining > 255 ? 255 : remaining);
    // step is the index of the last entry, not the number of entries, and the scroll counts it
    // down to 0.
    motion->step = static_cast<uint16_t>(count);
}

void MapScroll_Step(ScrollMotion* motion)
{
    MapHeader& map = header();
    motion->travelled = static_cast<uint16_t>(motion->travelled + map_camera_state.gMapScrollSpeeds[motion->step]);
    // On equal distances y is the major axis. The minor distance is never the larger one, so the
    // slope stays within -1 to 1 in 16.16 fixed point.
    const bool major_x = std::abs(int32_t { motion->dy }) < std::abs(int32_t { motion->dx });
    const int32_t major_delta = major_x ? motion->dx : motion->dy;
    const int32_t minor_delta = major_x ? motion->dy : motion->dx;
    const int32_t major_start = major_x ? motion->start_x : motion->start_y;
    const int32_t minor_start = major_x ? motion->start_y : motion->start_x;
    // The starters never begin a scroll of zero distance, so the major delta is
    // not 0 here.
    if (major_delta != 0) {
        // The travelled distance takes the sign of the major delta, because the slope is a ratio
        // of signed deltas. For dx -64 and dy 32 the slope is -0.5, and 4 pixels travelled give t
        // = -4 and a minor change of +2.
        const int32_t t = major_delta < 0 ? -int32_t { motion->travelled } : int32_t { motion->travelled };
        const int32_t major = major_start + t;
        const int32_t slope = (minor_delta * 65536) / major_delta;
        const int32_t minor = HwWrapAdd(HwWrapMul(minor_start, 65536), HwWrapMul(t, slope)) / 65536;
        map.scroll_x = static_cast<int16_t>(major_x ? major : minor);
        map.scroll_y = static_cast<int16_t>(major_x ? minor : major);
    }
    // The last frame writes the targets themselves, which removes slope rounding and whatever a
    // shortened table left over.
    if (motion->step == 0) {
        map.scroll_x = motion->target_x;
        map.scroll_y = motion->target_y;
        PortCamera_ScrollComplete();
    } else {
        --motion->step;
    }
}

// To be called once per frame. The order of the tests is the priority: a pan stops scrolling
// altogether, and a smooth scroll finishes before the AI flag or the cursor counts. A nonzero jump
// centres the view at once, but only when no pan, scroll or AI control is in the way.
void port_camera_follow(int32_t jump)
{
    if (map_camera_state.pan_active) {
        advance_pan();
        return;
    }
    if (map_camera_state.scrolling) {
        MapScroll_Step(&map_camera_state.scroll);
        clamp_view();
        return;
    }
    if (map_camera_state.ai_controls_view) {
        clamp_view();
        return;
    }
    BattleState& battle = state();
    MapHeader& map = header();
    int32_t x = battle.cursor_x;
    int32_t y = battle.cursor_y;
    if (jump != 0) {
        MapView_FindScroll(&x, &y, 1);
        map.scroll_x = static_cast<int16_t>(kCellPixels * clamp(x, 0, max_scroll_x() / kCellPixels));
        map.scroll_y = static_cast<int16_t>(kCellPixels * clamp(y, 0, max_scroll_y() / kCellPixels));
        map.scroll_direction = 0;
        return;
    }
    MapView_FindScroll(&x, &y, 0);
    const int32_t target_x = kCellPixels * clamp(x, 0, max_scroll_x() / kCellPixels);
    const int32_t target_y = kCellPixels * clamp(y, 0, max_scroll_y() / kCellPixels);
    // A gap of at most one cell on both axes goes to the edge scroll, which also finishes a cell
    // already begun. A larger gap, such as after a cursor jump, starts the eased scroll and takes
    // its first step in this same frame.
    if (std::abs(target_x - map.scroll_x) <= kCellPixels && std::abs(target_y - map.scroll_y) <= kCellPixels) {
        MapView_ScrollStep(kEdgeScrollSpeed);
    } else {
        start_smooth_scroll(target_x, target_y);
        MapScroll_Step(&map_camera_state.scroll);
    }
    clamp_view();
}

void port_map_camera_follow(int32_t jump)
{
    port_camera_follow(jump);
}

// Returns 0 when a scroll or pan is running; the request is then dropped and the cursor not
// touched, so the caller has to ask again. A return of 1 means the scroll was started or was not
// needed, and the cursor is on the cell either way.
int32_t port_camera_scroll_tile(int32_t x, int32_t y, int32_t centre)
{
    if (map_camera_state.scrolling || map_camera_state.pan_active)
        return 0;
    if (MapView_FindScroll(&x, &y, centre != 0 ? 1 : 0) == 0)
        return 1;
    start_smooth_scroll(x * kCellPixels, y * kCellPixels);
    return 1;
}

// The direction bits count as well, so an edge scroll between two cells reports busy until it
// reaches the boundary.
int32_t port_camera_busy()
{
    return map_camera_state.pan_active || map_camera_state.scrolling || (header().scroll_direction & kScrollBits) != 0
        ? 1
        : 0;
}

void PortCamera_ScrollComplete()
{
    map_camera_state.scrolling = false;
}

void PortCamera_PanComplete()
{
    map_camera_state.pan_active = false;
}

int32_t port_camera_ai_control(int32_t flag)
{
    map_camera_state.ai_controls_view = flag != 0;
    return flag != 0 ? 1 : 0;
}

// Moves the scroll in one step without easing. Each axis is judged alone, and one that already
// keeps the pixel inside its margins is left as it is.
void MapView_ScrollToPixel(int32_t x, int32_t y)
{
    MapHeader& map = header();
    const int32_t new_x = pixel_scroll(x, map.scroll_x, view_width());
    const int32_t new_y = pixel_scroll(y, map.scroll_y, view_height());
    if (new_x == map.scroll_x && new_y == map.scroll_y)
        return;
    if (new_x != map.scroll_x)
        map.scroll_x = static_cast<int16_t>(clamp(new_x, 0, max_scroll_x()));
    if (new_y != map.scroll_y)
        map.scroll_y = static_cast<int16_t>(clamp(new_y, 0, max_scroll_y()));
}

// Works only while the AI controls the view, when port_camera_follow ignores the cursor; a running
// scroll or pan takes precedence.
void port_camera_ai_follow_pixel(int32_t x, int32_t y)
{
    if (!map_camera_state.ai_controls_view || map_camera_state.scrolling || map_camera_state.pan_active)
        return;
    MapView_ScrollToPixel(x, y);
    clamp_view();
}

int32_t port_camera_pointer_blocked()
{
    return map_camera_state.pan_active || map_camera_state.battle_hold || map_camera_state.ai_controls_view ? 1 : 0;
}

// Gives the eye position over a cell at ground height, independent of the scroll. World y falls as
// the row grows: cell (3, 2) gives preset.x + 1536 - 4096 and preset.y - 1024 + 3840.
void Camera_TileToWorld(int32_t out[3], int32_t x, int32_t y)
{
    const CameraPreset& preset = active_preset();
    out[0] = HwWrapSub(HwWrapAdd(HwWrapMul(x, kWorldPerCell), preset.x), kPanCellOffsetX);
    out[1] = HwWrapAdd(HwWrapSub(preset.y, HwWrapMul(y, kWorldPerCell)), kPanCellOffsetY);
    out[2] = 0;
}

void port_camera_pan(int32_t toward, int32_t frames)
{
    // The duration is stored in 16 bits, and a pan of no frames would end without moving the eye,
    // so both are refused before any state or sound changes.
    if (frames < 1 || frames > INT16_MAX)
        return;
    init_pan_on_cursor();
    start_pan(static_cast<int16_t>(frames), toward != 0);
}

void port_camera_battle_enter(int32_t x, int32_t y)
{
    // A zoom still open is undone first. Otherwise the snapshot below would hold the zoomed
    // camera, and the map view could not be restored.
    if (map_camera_state.battle_pair)
        port_camera_battle_cancel();
    map_camera_state.saved_battle_camera = map_camera_state.data_022a7d5c;
    map_camera_state.saved_battle_pan = map_camera_state.pan;
    map_camera_state.saved_battle_scroll = map_camera_state.scroll;
    map_camera_state.saved_battle_pan_active = map_camera_state.pan_active;
    map_camera_state.saved_battle_pan_reverse = map_camera_state.pan_reverse;
    map_camera_state.saved_battle_scrolling = map_camera_state.scrolling;
    map_camera_state.battle_x = x;
    map_camera_state.battle_y = y;
    // The hold outlasts the zoom-in pan: it keeps port_camera_prepare from resetting the eye to
    // the scroll position and blocks the pointer until the camera is restored.
    map_camera_state.battle_hold = true;
    map_camera_state.battle_pair = true;
    map_camera_state.battle_out = false;
    map_camera_state.scrolling = false;
    init_pan_on_cell(x, y);
    start_pan(kZoomInFrames, true);
}

void port_camera_battle_exit()
{
    if (!map_camera_state.battle_pair)
        return;
    // The saved camera must be back before the pan is initialised, because init_pan_on_cell takes
    // the current eye as the end point of the zoom-out.
    map_camera_state.data_022a7d5c = map_camera_state.saved_battle_camera;
    map_camera_state.battle_out = true;
    init_pan_on_cell(map_camera_state.battle_x, map_camera_state.battle_y);
    start_pan(kZoomOutFrames, false);
    // The zoom-out begins at the ground.
    map_camera_state.data_022a7d5c.eye_x = map_camera_state.pan.cell[0];
    map_camera_state.data_022a7d5c.eye_y = map_camera_state.pan.cell[1];
    map_camera_state.data_022a7d5c.eye_z = map_camera_state.pan.cell[2];
}

// Returns 1 when the current zoom has finished or none is open, and 0 while it runs. After a
// zoom-in the hold stays; after a zoom-out the saved camera is restored in the same call.
// port_camera_follow advances the same pan, so using both in one frame doubles its speed.
int32_t port_camera_battle_step()
{
    if (!map_camera_state.battle_pair)
        return 1;
    if (map_camera_state.pan_active)
        advance_pan();
    if (map_camera_state.pan_active)
        return 0;
    if (map_camera_state.battle_out)
        restore_battle_camera();
    return 1;
}

void port_camera_battle_cancel()
{
    if (map_camera_state.battle_pair)
        restore_battle_camera();
}

void Camera_SetFromMapScroll(MapCamera* camera)
{
    const CameraPreset& preset = active_preset();
    const MapHeader& map = header();
    Camera_Set(camera, HwWrapSub(HwWrapAdd(map.scroll_x * kWorldPerPixel, preset.x), kScrollEyeOffsetX),
        HwWrapSub(preset.y, map.scroll_y * kWorldPerPixel), preset.z, preset.angle_x, preset.angle_y, preset.angle_z);
}

// A row of 0 or more stands in for the vertical scroll, in map pixels, for this one build. The
// header's scroll is put back at the end, so preparing a frame never moves the map.
void port_camera_prepare(int32_t row)
{
    MapHeader& map = header();
    const int16_t saved_x = map.scroll_x;
    const int16_t saved_y = map.scroll_y;
    if (row >= 0)
        map.scroll_y = static_cast<int16_t>(row);
    map.scroll_x = static_cast<int16_t>(clamp(map.scroll_x, 0, max_scroll_x()));
    map.scroll_y = static_cast<int16_t>(clamp(map.scroll_y, 0, max_scroll_y()));
    // During a pan or battle hold the eye was placed by advance_pan or the zoom, and deriving it
    // from the scroll would undo that.
    if (!map_camera_state.pan_active && !map_camera_state.battle_hold)
        Camera_SetFromMapScroll(&map_camera_state.data_022a7d5c);
    rebuild_matrices();
    map.scroll_x = saved_x;
    map.scroll_y = saved_y;
}

// Uses preset 0 whatever preset is active. An x of 150 gives (150 - 50) * 512 / 100 = 512, one
// cell to the right of the preset; y and z are offsets from 0. The division drops the fraction
// toward zero.
void port_camera_prepare_recap(int32_t x, int32_t y, int32_t z)
{
    const CameraPreset& preset = gCameraPresets[0];
    Camera_Set(&map_camera_state.data_022a7d5c,
        HwWrapAdd(preset.x, HwWrapMul(HwWrapSub(x, kRecapCentreX), kWorldPerCell) / kRecapUnits),
        HwWrapAdd(preset.y, HwWrapMul(y, kWorldPerCell) / kRecapUnits),
        HwWrapAdd(preset.z, HwWrapMul(z, kWorldPerCell) / kRecapUnits), preset.angle_x, preset.angle_y, preset.angle_z);
    rebuild_matrices();
}

void PortRetailAi_ScrollToSite(int32_t x, int32_t y)
{
    port_camera_scroll_tile(x, y, 1);
}

int32_t PortRetailAi_ScrollPending()
{
    return port_camera_busy();
}

// Unlike port_camera_reset this touches no map header, so it also works before a map exists. It
// discards the projection, so port_camera_reset has to run again before matrices are built.
void port_map_camera_reset()
{
    map_camera_state = MapCameraState {};
}

void Camera_ResetToPreset0(MapCamera* camera)
{
    map_camera_state.gCameraPresetIndex = 0;
    const CameraPreset& preset = gCameraPresets[0];
    Camera_Set(camera, preset.x, preset.y, preset.z, preset.angle_x, preset.angle_y, preset.angle_z);
}

void Camera_Set(MapCamera* camera, int32_t eye_x, int32_t eye_y, int32_t eye_z, uint16_t angle_x, uint16_t angle_y,
    uint16_t angle_z)
{
    camera->eye_x = eye_x;
    camera->eye_y = eye_y;
    camera->eye_z = eye_z;
    camera->angle_x = angle_x;
    camera->angle_y = angle_y;
    camera->angle_z = angle_z;
    // Vectors 0 and 2 are read from the tables as three little-endian 32-bit words each, and
    // vector 1 is zeroed, so every call also undoes earlier changes to them.
    for (uint32_t axis = 0; axis < 3; ++axis) {
        camera->stored_vectors[0][axis]
            = static_cast<int32_t>(byte_cursor::load_u32le(port_direct_data_021576dc + 4 * axis));
        camera->stored_vectors[1][axis] = 0;
        camera->stored_vectors[2][axis]
            = static_cast<int32_t>(byte_cursor::load_u32le(port_direct_data_021576d0 + 4 * axis));
    }
}

// Resets only the preset index and the live camera; the scroll, a running pan and the projection
// stay as they are.
void port_map_camera_reset_preset()
{
    Camera_ResetToPreset0(&map_camera_state.data_022a7d5c);
}

KEST_MODULE_RESET(Subsystem, port_map_camera_reset)
