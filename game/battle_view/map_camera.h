// The battle map camera: the one perspective camera record of the lower screen
// and everything that moves it. The choice among the five camera presets, the
// map scroll that keeps the cursor in view (the cell-by-cell edge scroll and a
// smooth, decelerating long scroll), scrolling to a cell on request, the
// hand-over of the view to the computer player, eye pans and the battle zoom,
// and the per-frame rebuild of the eye position and matrices (the matrix
// arithmetic is in projection.h). Battle preparation sets the record's start
// values (Camera_ResetToPreset0, Camera_Set below).
//
// Everything acts on the current front's battle state through the current
// screen context, which must be set. Angles are u16 fractions of a turn (65536
// = 360 degrees), positions world units (512 per map cell: world a = map pixel
// x x 32, world b = -(map pixel y x 32), world c = height x 32), matrices fx32
// (4096 = 1.0).
#pragma once

#include <cstdint>

struct MapCamera {
    uint16_t angle_x;
    uint16_t angle_y;
    uint16_t angle_z;
    int32_t eye_x;
    int32_t eye_y;
    int32_t eye_z; // height above the ground plane
    int32_t view[4][3]; // rotation Rx·Ry·Rz with translation -eye·R
    int32_t view_rotation_inverse[3][3]; // rows 0 and 1: the eye's right and up
                                         // axes in world units
    int32_t view_projection[4][4];
    int32_t view_projection_inverse[3][3];
    int32_t stored_vectors[3][3]; // filled by Camera_Set; read by no camera operation
};

// The running smooth scroll (positions in map pixels).
struct ScrollMotion {
    int16_t start_x;
    int16_t start_y;
    int16_t target_x;
    int16_t target_y;
    int16_t dx; // target - start
    int16_t dy;
    uint16_t step; // index into gMapScrollSpeeds, counting down
    uint16_t travelled; // pixels along the major axis
};

// The running eye pan.
struct PanMotion {
    int32_t cell[3]; // the world position of the cell, height 0
    int32_t eye[3]; // the eye position when the pan was initialised
    int16_t duration; // frames
    int16_t count;
};

inline constexpr uint32_t kMapScrollSpeedCapacity = 128;

// The module's state (port_map_camera_reset clears it).
struct MapCameraState {
    // The camera of the battle map.
    MapCamera data_022a7d5c {};
    // The active camera preset, 0..4.
    int32_t gCameraPresetIndex = 0;
    // Per-frame speeds of the running smooth scroll, used from the step index down to 0.
    uint8_t gMapScrollSpeeds[kMapScrollSpeedCapacity] {};
    // The computer player steers the view; cursor follow is off.
    bool ai_controls_view = false;
    // A smooth scroll is running.
    bool scrolling = false;
    // The running smooth scroll.
    ScrollMotion scroll {};
    // An eye pan is running.
    bool pan_active = false;
    // The running pan flies towards the cell (quadratic) rather than away from it (cubic).
    bool pan_reverse = false;
    // The running pan.
    PanMotion pan {};
    // The battle cell of the zoom.
    int32_t battle_x = 0;
    int32_t battle_y = 0;
    // From zoom-in until the zoom-out has finished: the eye stays where the pans put it.
    bool battle_hold = false;
    // A saved camera exists (between zoom-in and the end of the zoom-out or a cancel).
    bool battle_pair = false;
    // The zoom-out pan is running.
    bool battle_out = false;
    // The camera state saved at zoom-in.
    MapCamera saved_battle_camera {};
    PanMotion saved_battle_pan {};
    ScrollMotion saved_battle_scroll {};
    bool saved_battle_pan_active = false;
    bool saved_battle_pan_reverse = false;
    bool saved_battle_scrolling = false;
    // The projection matrix (Mtx44), built by port_camera_reset.
    int32_t camera_projection[4][4] {};
};

extern MapCameraState map_camera_state;

// Bits of the map header's scroll direction: the edge scroll in progress.
inline constexpr uint16_t kScrollRight = 1u << 0;
inline constexpr uint16_t kScrollLeft = 1u << 1;
inline constexpr uint16_t kScrollUp = 1u << 2;
inline constexpr uint16_t kScrollDown = 1u << 3;

// Sound effects of the eye pans.
inline constexpr uint32_t kSoundZoomIn = 155;
inline constexpr uint32_t kSoundZoomOut = 156;

// Battle start: follow on, no pan or scroll, preset 0, direction bits clear,
// the projection matrix built. The battle zoom is not touched.
void port_camera_reset();
// Selects preset 0..4 (0), or answers -1 for a larger index and changes
// nothing.
int32_t port_camera_preset(uint32_t index);
// The active preset's view size in cells.
int32_t port_camera_view_width();
int32_t port_camera_view_height();
// The camera record, for the renderer.
MapCamera* port_camera_data();
// The per-frame camera step: pan, smooth scroll, computer-player clamp, jump to
// centre or edge scroll.
void port_camera_follow(int32_t jump);
void port_map_camera_follow(int32_t jump);
// Moves the cursor to the cell and starts a smooth scroll that brings it into
// view (centred when centre != 0); 0 while a scroll or pan runs (nothing
// changes), else 1.
int32_t port_camera_scroll_tile(int32_t x, int32_t y, int32_t centre);
// 1 while a pan or smooth scroll runs or an edge scroll is in progress.
int32_t port_camera_busy();
void PortCamera_ScrollComplete();
void PortCamera_PanComplete();
// Gives the view to the computer player (flag != 0) or back; answers flag != 0.
int32_t port_camera_ai_control(int32_t flag);
// While the computer player steers the view and no scroll or pan runs, keeps a
// map pixel inside the margins.
void port_camera_ai_follow_pixel(int32_t x, int32_t y);
// 1 while pointer taps on the map are to be ignored (a pan, the battle zoom or
// the computer player's view).
int32_t port_camera_pointer_blocked();
// An eye pan on the cursor cell over `frames` (1..32767; other counts are
// ignored): toward the cell when toward != 0, else away from it.
void port_camera_pan(int32_t toward, int32_t frames);
// The battle zoom: enter flies the eye down onto the cell, exit back up; step
// advances it (0 while the pan runs, 1 otherwise); cancel ends it at once with
// the saved camera restored.
void port_camera_battle_enter(int32_t x, int32_t y);
void port_camera_battle_exit();
int32_t port_camera_battle_step();
void port_camera_battle_cancel();
// Rebuilds the camera for drawing the current front: row >= 0 stands for the
// scroll y (in map pixels) of this preparation, -1 uses the map's own.
void port_camera_prepare(int32_t row);
// The camera of the campaign recap: preset 0 moved by x, y, z in hundredths of
// a cell.
void port_camera_prepare_recap(int32_t x, int32_t y, int32_t z);
// Eye and angles from the map scroll and the active preset.
void Camera_SetFromMapScroll(MapCamera* camera);
// The world position (height 0) that a pan towards cell (x, y) flies to.
void Camera_TileToWorld(int32_t out[3], int32_t x, int32_t y);
// Moves the cursor to cell (*x, *y) and writes the scroll (in cells) that shows
// it into *x, *y: centred, or by the edge rule with its two-cell margin. 1 when
// that scroll differs from the current one.
int32_t MapView_FindScroll(int32_t* x, int32_t* y, int32_t centre);
// One frame of the cell-by-cell edge scroll at `speed` pixels.
void MapView_ScrollStep(int32_t speed);
// Keeps a map pixel inside the view's margins.
void MapView_ScrollToPixel(int32_t x, int32_t y);
// Fills gMapScrollSpeeds for a scroll from the current map scroll to the
// motion's target.
void MapScroll_BuildSpeedTable(ScrollMotion* motion);
// One frame of the smooth scroll.
void MapScroll_Step(ScrollMotion* motion);
// Clamps the map scroll into the scroll bounds of the active preset.
void clamp_view();
// The computer player's purchases: scroll to a site (centred); a scroll or pan
// is pending.
void PortRetailAi_ScrollToSite(int32_t x, int32_t y);
int32_t PortRetailAi_ScrollPending();

// The module's reset: camera record and every state of the module cleared,
// preset 0 (new battle, each test).
void port_map_camera_reset();

// The camera start values: preset 0 (gCameraPresetIndex 0).
void Camera_ResetToPreset0(MapCamera* camera);
// Stores the eye and the three angles, and the three stored vectors.
void Camera_Set(MapCamera* camera, int32_t eye_x, int32_t eye_y, int32_t eye_z, uint16_t angle_x, uint16_t angle_y,
    uint16_t angle_z);
// The battle camera's start values (Camera_ResetToPreset0 of the battle camera), for map loading.
void port_map_camera_reset_preset();
