// The perspective renderer of the lower-screen battle map: a textured ground plane seen through the map camera,
// upright textured quads for tall terrain and standing units over a depth buffer, then the range feedback, fog,
// clouds, unit badges, animated unit poses and weather. It draws the current front into a 32-bit buffer of
// 256 S x 192 S pixels (S = 1, or 3 for the supersampled variant), and draws the Design Room's and the campaign
// recap's maps from a private battle state with the battle-only layers left out.
//
// Colours are the handheld's BGR555, widened per channel as (c << 3) | (c >> 2) with alpha 255. Source images are
// 4 bits per pixel, the left pixel in the low nibble; index 0 is transparent everywhere but on the ground.
#pragma once

#include <cstdint>

// Sizes of the renderer's own graphics.
inline constexpr uint32_t kCameraPaletteSize = 512;
inline constexpr uint32_t kCameraFlatSize = 5248; // 41 flat ground tiles of 16 x 16
inline constexpr uint32_t kCloudImageSize = 4096; // 64 x 64 texels: bits 0-2 colour, 3-7 opacity
inline constexpr uint32_t kCloudPaletteSize = 32;
// The largest output of one frame (S = 3).
inline constexpr uint32_t kCameraMaxWidth = 768;
inline constexpr uint32_t kCameraMaxHeight = 576;

// The cells and units are drawn on the rows above camera_quad_rows only (kCameraAllRows: on every row); the ground,
// its depth and every kept state are worked out for the whole frame all the same.
inline constexpr int32_t kCameraAllRows = INT32_MAX;

// The renderer's settings and what it reports of the last frame (port_map_renderer_reset clears them).
struct MapRendererState {
    // The map row used for the last frame, and the map scroll x in cells at the last frame.
    int32_t camera_scroll = 0;
    int32_t camera_scroll_x = 0;
    // Set while the Design Room's or a recap's map is drawn: range colours, clouds, badges, unit poses and weather
    // are left out.
    bool camera_editor_scene = false;
    // See kCameraAllRows.
    int32_t camera_quad_rows = kCameraAllRows;
    // Set while a recap map is drawn: the camera comes from port_camera_prepare_recap with these offsets.
    bool recap_camera = false;
    int32_t recap_camera_x = 0;
    int32_t recap_camera_y = 0;
    int32_t recap_camera_z = 0;
};
extern MapRendererState map_renderer_state;

// Draws the current front's map: row is the map row to use as scroll y unless `own` (then the map's own scroll).
// 0, or -1 when the palette preparation fails (nothing drawn), a unit's texture offset lies beyond the unit bank, an
// animated pose cannot be drawn, the scale is not 1 or 3, or the map graphics are not set up.
int camera_draw(int32_t row, uint32_t* pixels, int32_t scale, int32_t own);
// The main loop's lower-screen map: camera_draw(scroll y / 16, pixels, 1, 1).
int port_map_camera_draw_current(uint32_t* pixels);
// camera_draw(row, pixels, 1, 0) and camera_draw(row, pixels, 3, 0).
int port_map_camera_draw(int32_t row, uint32_t* pixels);
int port_map_camera_draw_hd(int32_t row, uint32_t* pixels);
// Loads the renderer's graphics for the current front's land (camera reset, flat tiles, map palette, cloud image
// and palette, weather graphics); 0, or -1 when a file is missing or short.
int port_map_camera_init();
// The cell code shown for cell (x, y) of the current front: fogged properties show their neutral code (a
// headquarters keeps its own), mountains one of 16 variants by position.
uint32_t camera_cell(int32_t x, int32_t y);
// A flat image of width x height texels (4 bits per pixel, rows of width / 2 bytes) lying on the ground 0.25 map
// pixel up over map pixels x .. x + width + 0.125, y .. y + height; flags bit 12 mirrors the columns, bit 13 the
// rows; index 0 is transparent, no depth test.
void port_map_camera_effect_cell(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
    const uint8_t* image, const uint16_t* palette);
// The same at height `altitude`, moved that many map pixels toward the top of the map.
void port_map_camera_airborne_cell(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height,
    uint32_t flags, const uint8_t* image, const uint16_t* palette, int32_t altitude);
// 1 when the current map draws the alternative border, else 0.
int port_map_border_kind();
// The column (or row) of the cloud image, floor(half + shift) mod 64, at `half` (the cloud point's offset from the
// point under the eye, halved; |half| <= 64.0625) in a layer drifted by shift = 64 + J / 16 (J whole,
// |J| <= 1001023): in full, and as most pixels of the kept ground take it, from floor(16 half). The two agree
// unless cloud_column_near(half), where the renderer takes the full one.
int32_t cloud_column_in_full(double half, double shift);
int32_t cloud_column_by_sixteenths(double half, double shift);
bool cloud_column_near(double half);
// Pixels the clouds changed in the last frame; camera_scroll_x; camera_scroll.
int32_t port_map_cloud_pixels();
int32_t port_map_camera_scroll_x();
int32_t port_map_camera_scroll_y();

// The module's reset: graphics and buffers cleared, no editor scene or recap camera (new run, each test).
void port_map_renderer_reset();
