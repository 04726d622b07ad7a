// The battle cutscene's camera: each side is a small 3-D scene drawn in its own half of the lower screen (the left
// side in columns 0..127, the right side in 128..255). A fixed-point matrix stack (12 fraction bits) places the
// side's camera, with its opening sway and its shakes; an off-axis perspective projection per side maps points to
// the screen; sprite frames become camera-facing quads, and the ground, backdrop strip and rail are textured quads;
// the software rasteriser fills every quad with a depth test against the cutscene's shared depth buffer.
//
// Pixels are computed in doubles with the same operations in the same order on every platform (the project builds
// without fast-math and without fused multiply-adds), so Linux and Windows draw the same pixels.
#pragma once

#include <cstdint>

struct ProjectedPoint;
struct BattleResource;

// A side's camera state: the sway (x, y, z), the tilt (1/65536 turn), the ground scroll counter and the rail
// scroll.
struct BattleCameraState {
    int16_t swayX, swayY, swayZ, tilt, groundScroll, railScroll;
};

// The sway output per side and the two backdrop offsets (left, right).
struct BattleCameraGlobalState {
    int16_t sway[2][4];
    int16_t backdropOffset[2];
};
extern BattleCameraGlobalState port_battle_camera_global;

// Drawing modes of a quad: a sprite texture, the backdrop strip, the ground, the rail.
enum BattleQuadMode : uint32_t {
    kQuadSprite = 0,
    kQuadStrip = 1,
    kQuadGround = 2,
    kQuadRail = 3,
};

// The context of the quad sinks.
struct BattleQuadTarget {
    uint32_t side;
    uint32_t flash; // draw with the side's flash palette
    uint32_t mode;
    int32_t uStart, vStart, uEnd, vEnd; // texel window of modes 1 to 3
    const BattleResource* resource; // sprite texture of mode 0
    const uint16_t* palette; // 16 colours, or 32 when the palette half is used
    const uint16_t* flashPalette; // 32 colours
    uint32_t* pixels;
};

// What a quad sink receives: the four projected corners and the quad's drawing values.
using BattleQuadSink = void (*)(BattleQuadTarget* target, const ProjectedPoint corners[4], uint32_t widthCode,
    uint32_t heightCode, uint32_t tile, uint32_t paletteHalf, uint32_t flipX, uint32_t flipY);
using BattleGroundSink = void (*)(BattleQuadTarget* target, const ProjectedPoint corners[4], uint32_t mode,
    int32_t uStart, int32_t vStart, int32_t uEnd, int32_t vEnd);

// Matrix operations on the current matrix.
void PortBattleCamera_Translate(int32_t x, int32_t y, int32_t z);
void PortBattleCamera_RotX(int32_t sine, int32_t cosine);
void PortBattleCamera_Push();
void PortBattleCamera_Pop();
// The current matrix (row r: output component r, column 3 the translation in whole units).
const int32_t (*PortBattleCamera_Matrix())[4];
void PortBattleCamera_Projection(
    int32_t top, int32_t bottom, int32_t left, int32_t right, int32_t nearPlane, int32_t farPlane, int32_t scaleW);
const int32_t (*PortBattleCamera_ProjectionMatrix())[4];
// Projects a point of the current side.
void project(int32_t x, int32_t y, int32_t z, ProjectedPoint* out);

// Quads through the sinks.
void PortBattleCamera_Quad(int32_t x, int32_t y, int32_t z, int32_t width, int32_t height, uint32_t widthCode,
    uint32_t heightCode, uint32_t tile, uint32_t paletteHalf, uint32_t flipX, uint32_t flipY);
void PortBattleCamera_GroundXY(int32_t x, int32_t y, int32_t z, int32_t width, int32_t height, int32_t uStart,
    int32_t vStart, int32_t uEnd, int32_t vEnd);
void PortBattleCamera_GroundXZ(int32_t x, int32_t y, int32_t z, int32_t width, int32_t depth, int32_t uStart,
    int32_t vEnd, int32_t uEnd, int32_t vStart);

// One recorded draw of an actor handed to the sprite placement.
struct BattleSpriteDraw {
    uint32_t frame; // handheld address of the frame (a part count and three words per part)
    int32_t x, y, z, offsetX, offsetY, depthBias, scaleX, scaleY;
    uint32_t tileBase, paletteBase, mirror, side;
};
// Places a sprite frame's parts as camera-facing quads. 0, or -1 when the frame holds more than 64 parts (the fault
// "battle projected cell count", `failed` set).
int port_battle_camera_cells(const BattleSpriteDraw& draw);

// The camera's life: reset at the start of a cutscene, ticked once per frame, begun for a side before drawing it.
void port_battle_camera_reset();
void port_battle_camera_tick();
void port_battle_camera_begin(
    uint32_t side, const int16_t* block, uint32_t fighter, BattleQuadSink sink, BattleQuadTarget* context);
void port_battle_camera_ground_sink(BattleGroundSink sink, BattleQuadTarget* context);
int PortBattleCamera_SwayDone();
void PortBattleCamera_Shake(uint32_t side, int32_t offset);
void Battle_StartSideShake(uint32_t side);
void Battle_StepSideShake(uint32_t side);
const BattleCameraState* PortBattleCamera_State(uint32_t side);
int32_t port_battle_camera_bg_y(uint32_t side);

// The side's backdrop strip, floor and rail.
void Battle_DrawSideGround(uint32_t side);
// Texture sizes of the codes 0..3: 8, 16, 32, 64; else 0.
int32_t Battle_GetTexWidth(uint32_t code);
int32_t Battle_GetTexHeight(uint32_t code);

// The quad sinks: a sprite quad, and a ground quad (mode and texel window).
void battle_quad(BattleQuadTarget* target, const ProjectedPoint corners[4], uint32_t widthCode, uint32_t heightCode,
    uint32_t tile, uint32_t paletteHalf, uint32_t flipX, uint32_t flipY);
void ground_quad(BattleQuadTarget* target, const ProjectedPoint corners[4], uint32_t mode, int32_t uStart,
    int32_t vStart, int32_t uEnd, int32_t vEnd);

// The sine and cosine (fx) of sine-table entry `entry` (0..4095).
void battle_sin_cos(uint32_t entry, int32_t* sine, int32_t* cosine);
