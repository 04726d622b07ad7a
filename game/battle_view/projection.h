// Projection and matrices of the battle map camera: the handheld game's fixed-point matrix operations (named after
// the handheld SDK's), the software model of the handheld's 64-bit hardware divider they use, the camera's view and
// view-projection matrices, the projection of map points onto the lower screen, the projection, clipping and
// per-pixel texture lookup of textured quads, and the inverse mapping from a screen pixel to the ground plane and
// to a map cell.
//
// fx32 is signed 32-bit fixed point with 12 fractional bits (4096 = 1.0). A product of two fx32 values is formed in
// 64 bits and shifted right arithmetically by 12. The matrix and divider functions keep the handheld's integer
// results bit for bit (32-bit results wrap as on the handheld); the screen projection and everything after it is
// done in double precision. Matrices use the row-vector convention: a point is a row (x, y, z) and is transformed as
// p' = p·M + t. A 4x3 matrix holds three rotation rows and then the translation row.
#pragma once

#include "game/battle_view/map_camera.h"
#include "game/battle_view/projection_records.h"

#include <cstdint>

using Mtx33 = int32_t[3][3];
using Mtx43 = int32_t[4][3];
using Mtx44 = int32_t[4][4];
using Vec3 = int32_t[3];

// The module's state (port_projection_reset clears it).
struct ProjectionState {
    // The supersampling scale S of the map renderer (1 or 3; it starts at 1): the renderer sets it for each frame,
    // and quad_bounds and quad_uv work in pixels of that scale.
    int32_t camera_scale = 1;
    // The interpolated depth (clip-space w) of the last quad_uv sample; the renderer's depth test reads it.
    double sample_depth = 0.0;
    // The divider's last 64-bit result.
    int64_t quotient = 0;
    // The inverse of the ground plane's projection matrix G (row-vector convention, row order).
    double inverse[3][3] = {};
    // 1 when `inverse` belongs to a camera that can see the ground.
    bool ground_valid = false;
};
extern ProjectionState projection_state;

// --- Divider ---------------------------------------------------------------------------------------------------

// quotient = (n x 2^32) / d in 64 bits, truncating toward zero; d = 0 gives -1 when n >= 0 and +1 when n < 0;
// -2^31 / -1 gives -2^63.
void PortNative_DividerStart(int32_t numerator, int32_t denominator);
void FX_DivAsync(int32_t numerator, int32_t denominator);
// n / d to the nearest 1/4096 through the divider; 0 when d = 0 or for -2^31 / -1 (the register still gets its
// value).
int32_t FX_Div(int32_t numerator, int32_t denominator);
// quotient = 2^44 / d (64-bit, truncating); d = 0 gives -1.
void FX_InvAsync(int32_t denominator);
// (quotient + 2^19) >> 20 as an fx32.
int32_t FX_GetDivResult();
// The raw 64-bit quotient.
int64_t Divider_WaitRawQuotient64();

// --- Matrices --------------------------------------------------------------------------------------------------

void MTX_Identity43(Mtx43& out);
// Rotations from a sine and cosine (fx): about X, about Y and about Z; translation 0.
void MTX_RotX43_(Mtx43& out, int32_t sine, int32_t cosine);
void MTX_RotY43_(Mtx43& out, int32_t sine, int32_t cosine);
void Matrix_SetZTurn43FromSinCos(Mtx43& out, int32_t sine, int32_t cosine);
// out = a·b (out may alias a or b).
void MTX_Concat43(const Mtx43& a, const Mtx43& b, Mtx43& out);
void MTX_Concat44(const Mtx44& a, const Mtx44& b, Mtx44& out);
// The 4x3's rows with a fourth column (0, 0, 0, 4096).
void Matrix_Expand43Into44(const Mtx43& in, Mtx44& out);
// The upper-left 3x3.
void Matrix_Take33From44(const Mtx44& in, Mtx33& out);
// Adjugate over determinant; 0, or -1 when the determinant is 0 (out unchanged). in and out may alias.
int32_t Matrix_Invert3x3(const Mtx33& in, Mtx33& out);
// The inverse of a 4x3: the rotation part as Matrix_Invert3x3, translation -(t·R^-1); 0 or -1.
int32_t MTX_Inverse43(const Mtx43& in, Mtx43& out);
// out.R = in.R; out.t = in.t + ((x, y, z)·in.R >> 12).
void Matrix_MoveAlongLocalAxes43(const Mtx43& in, Mtx43& out, int32_t x, int32_t y, int32_t z);
// out = scale·a + b (each product >> 12).
void VEC_MultAdd(int32_t scale, const Vec3& a, const Vec3& b, Vec3& out);
// Copy 9 or 12 words; overlapping areas are handled. Both addresses must be word-aligned: a misaligned address is
// a programming error that prints its message on standard error and aborts.
void MI_Copy36B(const void* source, void* destination);
void MI_Copy48B(const void* source, void* destination);
// The perspective matrix from the sine and cosine of half the vertical field of view, the aspect, the near and far
// planes and the W scale (all fx32). The load flag is always 0 (nothing else is loaded).
void G3i_PerspectiveW_(int32_t sine, int32_t cosine, int32_t aspect, int32_t near_plane, int32_t far_plane,
    int32_t scale_w, int32_t load, Mtx44& out);

// --- Camera matrices -------------------------------------------------------------------------------------------

// The sine and cosine (fx) of an angle from the table data_0214d4c4 (pair angle >> 4).
void Camera_SinCos(uint16_t angle, int32_t* sine, int32_t* cosine);
// The view matrix Rx·Ry·Rz moved by -eye, and the inverse of its rotation part.
void Camera_UpdateViewMatrix(MapCamera* camera);
// The view-projection (the view matrix extended to 4x4, times `projection`) and the inverse of its upper-left 3x3.
void Camera_BuildMatrices(MapCamera* camera, const Mtx44& projection);

// --- Projection (of the camera data_022a7d5c) ------------------------------------------------------------------

// Projects a world point (a, b, c).
void project_world(int32_t a, int32_t b, int32_t c, ProjectedPoint* out);
// Projects a map point (map pixels; height in map pixels above the ground).
void port_camera_project(double x, double y, double height, ProjectedPoint* out);
// The screen position of a map point on the ground, each coordinate floored and clamped to -1000000..1000000.
void port_map_camera_point(float x, float y, int32_t* screen_x, int32_t* screen_y);
// An upright quad that faces the eye, standing on map point (x, y): width (spanning half to each side) and height
// in map pixels; raise lifts the base one map pixel toward the top of the map. Four corners out.
void port_camera_quad(double x, double y, double width, double height, int32_t raise, ProjectedPoint out[4]);
// Clips a quad (texture corners (1, 1), (1, 0), (0, 0), (0, 1) in input order) against the view volume; the
// vertex count (0 or 3..12), also stored in out.
int32_t port_camera_clip_quad(const ProjectedPoint in[4], ClippedQuad* out);
// Clips the quad into out and gives its pixel box at scale camera_scale; 1 when the box is not empty.
int32_t quad_bounds(const ProjectedPoint in[4], ClippedQuad* out, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);
// The texture coordinates of pixel (px, py) (at scale camera_scale) inside a clipped quad; sets sample_depth. 1
// when the pixel lies inside and 0 <= u, v < 1.
int32_t quad_uv(const ClippedQuad& quad, int32_t px, int32_t py, double* u, double* v);

// --- Ground plane inverse --------------------------------------------------------------------------------------

// Rebuilds the inverse of the ground plane's projection from the camera's view-projection.
void invert_ground();
// The ground inverse for callers that walk the pixels of a frame themselves: with a = sx / 128 - 1 and
// b = 1 - sy / 96, (X k, Y k, k) = (a, b, 1)·inverse. false (out unchanged) without a valid inverse.
bool port_camera_ground_inverse(double out[3][3]);
// The ground point (map pixels) under a screen point; (-100000, -100000) without a valid inverse.
void port_camera_ground(double screen_x, double screen_y, double* map_x, double* map_y);
// The map cell under a screen point; 1 when it lies on a map of the given size in cells.
int32_t port_camera_screen_tile(
    int32_t screen_x, int32_t screen_y, int32_t map_width, int32_t map_height, int32_t* cell_x, int32_t* cell_y);

// The handheld game's own screen-to-map mapping: the ray from the eye through the screen point (focal length
// 96 / tan 30 degrees) meets the ground; the point in world units (512 per cell, y growing down the map), clamped to
// the current map. 1, or 0 when the ray does not meet the ground in front of the eye (outputs unchanged).
int32_t Map3d_ScreenToTilePos(int32_t screen_x, int32_t screen_y, int32_t* world_x, int32_t* world_y);
// The cell of that point; 1, or 0 as above.
int32_t port_camera_tile_at(int32_t screen_x, int32_t screen_y, int32_t* cell_x, int32_t* cell_y);

// The module's reset: divider register 0, no ground inverse, scale 1, depth 0 (new battle, each test).
void port_projection_reset();
