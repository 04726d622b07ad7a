// The software model of the handheld's 3-D geometry engine as the intro uses it: a current matrix with a 32-entry
// stack, vertex colour and texture coordinates, quads of four vertices, perspective or orthographic projection,
// and a rasteriser with a depth buffer that draws 16-colour textured quads into the 256 x 192 canvas.
//
// Arithmetic: every product of the current matrix with a parameter matrix, and every vertex transform, rounds each
// element down to a multiple of 1/4096, the handheld's fixed-point result. The rest of the rasteriser works in
// double precision with the same operations in the same order on every platform, so Linux and Windows give the
// same pixels. Failures go to the intro runtime's fault latch (intro_errors.h) and abandon only the operation.
//
// Frame contract (the intro runtime): port_intro_geometry_frame_reset before the intro code runs; the intro code
// writes commands through B_GxWrite; the compositor then takes the canvas.
#pragma once

#include "game/shell/base/shared_ids.h"

#include <cstdint>

// The texture memory the quads read (128 KiB usable) and the texture palettes (BGR555, 256 bytes).
inline constexpr uint32_t kIntroTextureBytes = 131072;
inline constexpr uint32_t kIntroTexturePaletteBytes = 256;

// The geometry engine's memory the other intro modules share.
struct IntroGeometryState {
    uint8_t intro_tex[kIntroTextureBytes] = {};
    uint8_t intro_texpal[kIntroTexturePaletteBytes] = {};
    // The 3-D target (0xAARRGGBB, 0 where nothing was drawn) and its depth buffer, which keeps for each pixel the
    // inverse of its depth (0 where nothing was drawn, the largest depth): a pixel is drawn when its own is larger.
    uint32_t intro_canvas[kScreenPixelCount] = {};
    double intro_nearness[kScreenPixelCount] = {};
};
extern IntroGeometryState intro_geometry;

// Geometry commands of B_GxWrite.
enum IntroGxCommand : uint32_t {
    kGxMatrixMode = 0,
    kGxPush = 1,
    kGxPop = 2,
    kGxIdentity = 3,
    kGxTranslate = 4,
    kGxColour = 5,
    kGxTexCoord = 6,
    kGxVertex = 7,
    kGxTexImage = 8,
    kGxTexPalette = 9,
    kGxBegin = 10,
    kGxEnd = 11,
    kGxPolygonAttributes = 13,
    kGxScale = 100,
};

// One geometry command (any other command is ignored).
void B_GxWrite(uint32_t command, uint32_t parameter);
// Stack count and vertex state to 0, matrix mode 2, the current matrix identity.
void B_G3X_Reset();
// Select perspective or orthographic projection; the numeric arguments are not used.
void B_G3i_PerspectiveW_(
    int32_t fovy_sine, int32_t fovy_cosine, int32_t aspect, int32_t near, int32_t far, int32_t scale_w, void* matrix);
void B_G3i_OrthoW_(
    int32_t top, int32_t bottom, int32_t left, int32_t right, int32_t near, int32_t far, int32_t scale_w, void* matrix);
// Multiplies the current matrix by the rotation about y with rows (c, 0, -s), (0, 1, 0), (s, 0, c) (both 4.12).
void B_G3_RotY(int32_t sine, int32_t cosine);
// Pops one matrix into the current matrix.
void B_func_ov004_022ada10();

// The frame's reset: canvas 0, every depth the largest (nearness 0), stack and vertices 0, matrix mode 2, the
// current matrix identity.
void port_intro_geometry_frame_reset();
// The current matrix, row by row (for checks).
void port_intro_geometry_matrix(double out[16]);
// For checks: true draws every triangle with the plain loop, which tests each pixel of its bounding box exactly;
// the pixels must be the same as the fast rows'.
void port_intro_geometry_plain_rows(bool plain);
// The stack's count.
uint32_t port_intro_geometry_stack_count();
// Returns the whole model, texture memory included, to its state at program start.
void port_intro_geometry_reset();
