#include "game/cutscene/battle_camera.h"

#include "game/battle_view/projection_records.h"
#include "game/cutscene/battle_cells.h"
#include "game/cutscene/battle_scene.h"
#include "game/cutscene/cutscene_driver.h"
#include "game/cutscene/cutscene_hooks.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/processor_forms.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"

#include <algorithm>
#include <cmath>
#include <cstring>

BattleCameraGlobalState port_battle_camera_global {};

namespace {

using CameraMatrix = int32_t[4][4];

constexpr int32_t kFxOne = 4096;
constexpr uint32_t kSineEntries = 4096;
constexpr uint32_t kStackDepth = 8;
// The sway runs this many frames; the shake table's entries.
constexpr int32_t kSwayFrames = 50;
constexpr uint32_t kShakeEntries = 28;
// The extra tilt of the side cameras (1/65536 turn) and the camera's set-up.
constexpr int32_t kCameraTilt = 1536;
constexpr uint32_t kCameraTurnEntry = 2048;
// Parts a sprite frame may hold.
constexpr uint32_t kFrameParts = 64;
// Half of the screen.
constexpr int32_t kHalfWidth = 128;

// A side's fighter flag and placement block, stored by the side's begin.
struct CameraSideData {
    uint32_t fighter;
    const int16_t* block;
};

struct CameraModuleState {
    CameraMatrix matrix;
    CameraMatrix stack[kStackDepth];
    uint32_t depth;
    CameraMatrix projection;
    uint32_t side;
    CameraSideData sides[2];
    BattleQuadSink sink;
    BattleQuadTarget* sinkContext;
    BattleGroundSink groundSink;
    BattleQuadTarget* groundContext;
    BattleCameraState states[2];
    int32_t shakeY[2];
    uint8_t shakeStep[2];
    int32_t swayDone;
    int32_t swayCounter;
    uint32_t swayPick[2];
};

CameraModuleState camera {};

const CameraSideData& PortBattleCamera_Data(uint32_t side)
{
    return camera.sides[side & 1];
}

int16_t camera_table_s16(const uint8_t* table, uint32_t index)
{
    return static_cast<int16_t>(table[2 * index] | table[2 * index + 1] << 8);
}

// The (sine, cosine) pair of an angle in 1/65536 of a turn.
void camera_angle(int32_t angle, int32_t* sine, int32_t* cosine)
{
    battle_sin_cos((static_cast<uint32_t>(angle) & 0xFFFFu) >> 4, sine, cosine);
}

// 2^44 / d as the handheld's divider gives it (d = 0: -1).
int64_t camera_inverse(int32_t d)
{
    return d == 0 ? -1 : (int64_t { 1 } << 44) / d;
}

int32_t camera_round32(int64_t quotient, int64_t factor)
{
    return static_cast<int32_t>((quotient * factor + (int64_t { 1 } << 31)) >> 32);
}

// The corners (x, y, z), (x + width, y, z), (x + width, y + height, z), (x, y + height, z) projected.
void camera_upright_corners(int32_t x, int32_t y, int32_t z, int32_t width, int32_t height, ProjectedPoint corners[4])
{
    project(x, y, z, &corners[0]);
    project(x + width, y, z, &corners[1]);
    project(x + width, y + height, z, &corners[2]);
    project(x, y + height, z, &corners[3]);
}

} // namespace

void battle_sin_cos(uint32_t entry, int32_t* sine, int32_t* cosine)
{
    const uint32_t at = (entry & (kSineEntries - 1)) * 2;
    *sine = camera_table_s16(data_0214d4c4, at);
    *cosine = camera_table_s16(data_0214d4c4, at + 1);
}

void PortBattleCamera_Translate(int32_t x, int32_t y, int32_t z)
{
    for (auto& row : camera.matrix)
        row[3]
            += static_cast<int32_t>((int64_t { row[0] } * x + int64_t { row[1] } * y + int64_t { row[2] } * z) >> 12);
}

void PortBattleCamera_RotX(int32_t sine, int32_t cosine)
{
    for (auto& row : camera.matrix) {
        const int64_t c1 = row[1];
        const int64_t c2 = row[2];
        row[1] = static_cast<int32_t>((c1 * cosine + c2 * sine) >> 12);
        row[2] = static_cast<int32_t>((c2 * cosine - c1 * sine) >> 12);
    }
}

void PortBattleCamera_Push()
{
    if (camera.depth >= kStackDepth)
        return;
    std::memcpy(camera.stack[camera.depth++], camera.matrix, sizeof camera.matrix);
}

void PortBattleCamera_Pop()
{
    if (camera.depth == 0)
        return;
    std::memcpy(camera.matrix, camera.stack[--camera.depth], sizeof camera.matrix);
}

const int32_t (*PortBattleCamera_Matrix())[4]
{
    return camera.matrix;
}

namespace {

// The frustum matrix with a W scale, through the divider's 32.32 quotients.
void Projection_BuildPerspectiveW(int32_t top, int32_t bottom, int32_t left, int32_t right, int32_t nearPlane,
    int32_t farPlane, int32_t scaleW, CameraMatrix& projection)
{
    int64_t a = camera_inverse(right - left);
    int64_t b = camera_inverse(top - bottom);
    int64_t c = camera_inverse(nearPlane - farPlane);
    if (scaleW != kFxOne) {
        a = (a * scaleW) >> 12;
        b = (b * scaleW) >> 12;
        c = (c * scaleW) >> 12;
    }
    std::memset(projection, 0, sizeof(CameraMatrix));
    projection[0][0] = camera_round32(a, int64_t { 2 } * nearPlane);
    projection[1][1] = camera_round32(b, int64_t { 2 } * nearPlane);
    projection[2][0] = camera_round32(a, int64_t { right } + left);
    projection[2][1] = camera_round32(b, int64_t { top } + bottom);
    projection[2][2] = camera_round32(c, int64_t { farPlane } + nearPlane);
    projection[2][3] = -scaleW;
    projection[3][2] = camera_round32(c, (int64_t { farPlane } * 2 * nearPlane + 2048) / 4096);
}

} // namespace

void PortBattleCamera_Projection(
    int32_t top, int32_t bottom, int32_t left, int32_t right, int32_t nearPlane, int32_t farPlane, int32_t scaleW)
{
    Projection_BuildPerspectiveW(top, bottom, left, right, nearPlane, farPlane, scaleW, camera.projection);
}

const int32_t (*PortBattleCamera_ProjectionMatrix())[4]
{
    return camera.projection;
}

void project(int32_t x, int32_t y, int32_t z, ProjectedPoint* out)
{
    double v[4];
    for (uint32_t r = 0; r < 4; ++r) {
        const int32_t* m = camera.matrix[r];
        v[r] = static_cast<double>(static_cast<int32_t>(
            (int64_t { m[0] } * x + int64_t { m[1] } * y + int64_t { m[2] } * z + int64_t { m[3] } * kFxOne) >> 12));
    }
    double clip[4];
    for (uint32_t j = 0; j < 4; ++j) {
        double sum = 0.0;
        for (uint32_t i = 0; i < 4; ++i)
            sum += v[i] * static_cast<double>(camera.projection[i][j]) / 4096.0;
        clip[j] = sum;
    }
    out->clip_x = clip[0];
    out->clip_y = clip[1];
    out->clip_z = clip[2];
    out->w = clip[3];
    if (clip[3] == 0.0) {
        out->screen_x = 0.0;
        out->screen_y = 0.0;
        return;
    }
    out->screen_x = camera.side * kHalfWidth + (clip[0] / clip[3] + 1.0) * 64.0;
    out->screen_y = (1.0 - clip[1] / clip[3]) * 96.0;
}

void PortBattleCamera_Quad(int32_t x, int32_t y, int32_t z, int32_t width, int32_t height, uint32_t widthCode,
    uint32_t heightCode, uint32_t tile, uint32_t paletteHalf, uint32_t flipX, uint32_t flipY)
{
    if (camera.sink == nullptr)
        return;
    ProjectedPoint corners[4];
    camera_upright_corners(x, y, z, width, height, corners);
    camera.sink(camera.sinkContext, corners, widthCode, heightCode, tile, paletteHalf, flipX, flipY);
}

void PortBattleCamera_GroundXY(int32_t x, int32_t y, int32_t z, int32_t width, int32_t height, int32_t uStart,
    int32_t vStart, int32_t uEnd, int32_t vEnd)
{
    if (camera.groundSink == nullptr)
        return;
    ProjectedPoint corners[4];
    camera_upright_corners(x, y, z, width, height, corners);
    camera.groundSink(camera.groundContext, corners, kQuadStrip, uStart, vStart, uEnd, vEnd);
}

void PortBattleCamera_GroundXZ(int32_t x, int32_t y, int32_t z, int32_t width, int32_t depth, int32_t uStart,
    int32_t vEnd, int32_t uEnd, int32_t vStart)
{
    if (camera.groundSink == nullptr)
        return;
    ProjectedPoint corners[4];
    project(x, y, z, &corners[0]);
    project(x + width, y, z, &corners[1]);
    project(x + width, y, z + depth, &corners[2]);
    project(x, y, z + depth, &corners[3]);
    camera.groundSink(camera.groundContext, corners, width == 64 ? kQuadRail : kQuadGround, uStart, vStart, uEnd, vEnd);
}

namespace {

// Draws the parts of one sprite frame of a draw record through the side's camera, turned to face it.
int Battle_DrawSpriteCells(const BattleSpriteDraw& draw)
{
    const uint32_t count = rd16(draw.frame);
    if (count > kFrameParts) {
        port_cutscene_set_failed();
        port_task_fault_survived("battle projected cell count");
        return -1;
    }
    const uint32_t side = draw.side & 1;
    const BattleCameraState& state = camera.states[side];
    int32_t sine = 0;
    int32_t cosine = 0;
    PortBattleCamera_Push();
    PortBattleCamera_Translate(0, draw.y, draw.z);
    camera_angle(-(state.tilt + kCameraTilt), &sine, &cosine);
    PortBattleCamera_RotX(sine, cosine);
    PortBattleCamera_Translate(0, -draw.y, -draw.z);
    int32_t bx = side != 0 ? draw.x : -draw.x;
    int32_t by = Battle_IsSideAir(side) != 0 ? draw.y - 64 : draw.y;
    int32_t bz = draw.z;
    const int16_t* block = PortBattleCamera_Data(side).block;
    if (PortBattleCamera_Data(side).fighter == 1 && block != nullptr) {
        bx += side != 0 ? block[kBlockFighterOffsetX] : -block[kBlockFighterOffsetX];
        bz += block[kBlockFighterOffsetZ];
        by = block[kBlockFighterOffsetY] + (by - block[kBlockFighterBase] / 4);
    }
    for (uint32_t part = 0; part < count; ++part) {
        const uint32_t at = draw.frame + 2 + 6 * part;
        const uint32_t w1 = rd16(at);
        const uint32_t w2 = rd16(at + 2);
        const uint32_t w3 = rd16(at + 4);
        const int32_t partX = static_cast<int32_t>(w1 << 23) >> 23;
        const int32_t partY = static_cast<int8_t>(w2 & 0xFF);
        const uint32_t widthCode = w1 >> 12;
        const uint32_t heightCode = w2 >> 12;
        const int32_t width = Battle_GetTexWidth(widthCode);
        const int32_t height = Battle_GetTexHeight(heightCode);
        const int32_t scaledWidth = draw.scaleX * width / 256;
        const int32_t scaledHeight = draw.scaleY * height / 256;
        const int32_t qy = draw.offsetY + by + draw.scaleY * partY / 256;
        const int32_t qz = draw.depthBias + bz + static_cast<int32_t>((w3 >> 10) & 3);
        const auto ox = static_cast<int16_t>((side != 0 ? draw.offsetX : -draw.offsetX) + bx);
        const bool mirrored = (side == 1 && draw.mirror != 0) || (side == 0 && draw.mirror == 0);
        uint32_t flipX = (w1 >> 10) & 1;
        int32_t qx = ox + partX * draw.scaleX / 256;
        if (mirrored) {
            qx = ox + (-partX - width) * draw.scaleX / 256;
            flipX ^= 1;
        }
        PortBattleCamera_Quad(qx, qy, qz, scaledWidth, scaledHeight, widthCode, heightCode,
            draw.tileBase + (w3 & 0x3FF), draw.paletteBase + (w3 >> 12), flipX, (w1 >> 11) & 1);
    }
    PortBattleCamera_Pop();
    return 0;
}

// The sway's start: each side picks one of four sway-table entries from the main loop's frame count.
void Battle_InitSway()
{
    const uint32_t frame = cutscene_main_frame_count();
    camera.swayCounter = 0;
    camera.swayPick[0] = frame & 3;
    camera.swayPick[1] = (frame / 4) & 3;
}

// One frame of the sway: the picked entries eased out to 0 over 50 frames, then the sway ends.
void Battle_UpdateSway()
{
    const int32_t left = kSwayFrames - camera.swayCounter;
    for (uint32_t side = 0; side < 2; ++side)
        for (uint32_t axis = 0; axis < 3; ++axis) {
            const int32_t value = camera_table_s16(data_ov002_023604dc, 3 * camera.swayPick[side] + axis);
            port_battle_camera_global.sway[side][axis]
                = static_cast<int16_t>(value * left * left / (kSwayFrames * kSwayFrames));
        }
    port_battle_camera_global.backdropOffset[0] = static_cast<int16_t>(port_battle_camera_global.sway[0][0] / 16);
    port_battle_camera_global.backdropOffset[1] = port_battle_camera_global.backdropOffset[0];
    if (camera.swayCounter >= kSwayFrames)
        PortBattleCamera_SwayDone();
    else
        ++camera.swayCounter;
}

// The camera's placement: moved back and up from the scene, then turned by its fixed angle.
void Battle_SetupCamera()
{
    int32_t sine = 0;
    int32_t cosine = 0;
    PortBattleCamera_Translate(0, 0, 3840);
    PortBattleCamera_Translate(0, -48, 0);
    battle_sin_cos(kCameraTurnEntry, &sine, &cosine);
    PortBattleCamera_RotX(sine, cosine);
}

// The side's frustum: its half of the screen, lower for an air side.
void Battle_SetSideProjection(uint32_t side)
{
    const bool air = Battle_IsSideAir(side) != 0;
    PortBattleCamera_Projection(air ? 0 : 3, air ? -6 : -3, side != 0 ? 2 : -10, side != 0 ? 10 : -2, 8, 4096, kFxOne);
}

} // namespace

int port_battle_camera_cells(const BattleSpriteDraw& draw)
{
    return Battle_DrawSpriteCells(draw);
}

void port_battle_camera_reset()
{
    std::memset(camera.states, 0, sizeof camera.states);
    port_battle_camera_global = BattleCameraGlobalState {};
    std::memset(camera.shakeStep, 0, sizeof camera.shakeStep);
    std::memset(camera.shakeY, 0, sizeof camera.shakeY);
    camera.swayDone = 0;
    Battle_InitSway();
}

void port_battle_camera_tick()
{
    if (camera.swayDone == 0)
        Battle_UpdateSway();
    for (uint32_t side = 0; side < 2; ++side) {
        camera.shakeY[side] = 0;
        BattleCameraState& state = camera.states[side];
        state.swayX = port_battle_camera_global.sway[side][0];
        state.swayY = port_battle_camera_global.sway[side][1];
        state.swayZ = port_battle_camera_global.sway[side][2];
        state.tilt = port_battle_camera_global.sway[side][3];
        Battle_StepSideShake(side);
    }
}

void port_battle_camera_begin(
    uint32_t side, const int16_t* block, uint32_t fighter, BattleQuadSink sink, BattleQuadTarget* context)
{
    side &= 1;
    camera.depth = 0;
    std::memset(camera.matrix, 0, sizeof camera.matrix);
    for (uint32_t r = 0; r < 4; ++r)
        camera.matrix[r][r] = kFxOne;
    camera.matrix[2][3] = -kFxOne;
    camera.sink = sink;
    camera.sinkContext = context;
    camera.sides[side].fighter = fighter;
    camera.sides[side].block = block;
    camera.side = side;
    Battle_SetupCamera();
    Battle_SetSideProjection(side);
    const bool air = Battle_IsSideAir(side) != 0;
    int32_t sine = 0;
    int32_t cosine = 0;
    const BattleCameraState& state = camera.states[side];
    battle_sin_cos(static_cast<uint32_t>(state.tilt / 16 + kCameraTilt / 16) & (kSineEntries - 1), &sine, &cosine);
    const int32_t f = side != 0 ? state.swayX + 64 : -camera.states[0].swayX - 64;
    const int32_t g = air ? state.swayY + 88 : state.swayY - 8;
    PortBattleCamera_Translate(f, g, state.swayZ);
    for (auto& row : camera.matrix)
        row[3] += static_cast<int32_t>((int64_t { row[1] } * camera.shakeY[side]) >> 12);
    PortBattleCamera_RotX(sine, cosine);
    for (auto& row : camera.matrix)
        row[0] *= 2;
}

void port_battle_camera_ground_sink(BattleGroundSink sink, BattleQuadTarget* context)
{
    camera.groundSink = sink;
    camera.groundContext = context;
}

int PortBattleCamera_SwayDone()
{
    camera.swayDone = 1;
    return 1;
}

void PortBattleCamera_Shake(uint32_t side, int32_t offset)
{
    if (side < 2)
        camera.shakeY[side] = offset;
}

void Battle_StartSideShake(uint32_t side)
{
    if (side < 2)
        camera.shakeStep[side] = 1;
}

void Battle_StepSideShake(uint32_t side)
{
    if (side > 1 || camera.shakeStep[side] == 0 || camera.shakeStep[side] >= kShakeEntries)
        return;
    const uint8_t* entry = data_ov002_023604f4 + 4u * camera.shakeStep[side];
    const auto value = static_cast<int32_t>(entry[0] | entry[1] << 8 | entry[2] << 16 | uint32_t { entry[3] } << 24);
    if (value == 0)
        return;
    PortBattleCamera_Shake(side, value);
    ++camera.shakeStep[side];
}

const BattleCameraState* PortBattleCamera_State(uint32_t side)
{
    return side < 2 ? &camera.states[side] : nullptr;
}

int32_t port_battle_camera_bg_y(uint32_t side)
{
    return side < 2 ? camera.shakeY[side] : 0;
}

void Battle_DrawSideGround(uint32_t side)
{
    side &= 1;
    BattleCameraState& state = camera.states[side];
    if (Battle_IsSideDrawnInAir(side) != 0) {
        ++state.groundScroll;
        return;
    }
    const bool sea = Battle_IsSideSea(side) != 0;
    const uint32_t clock = PortBattleCell_FrameCount();
    if (sea && (clock & 1) == 0)
        ++state.groundScroll;
    const bool right = side != 0;
    int32_t sine = 0;
    int32_t cosine = 0;
    PortBattleCamera_Push();
    camera_angle(-(state.tilt + kCameraTilt), &sine, &cosine);
    PortBattleCamera_RotX(sine, cosine);
    const auto floorHalf = [](int32_t value) { return static_cast<int32_t>(std::floor(value / 2.0)); };
    const int32_t tx = right ? -floorHalf(state.swayX) : -floorHalf(-camera.states[0].swayX);
    PortBattleCamera_Translate(tx, 0, -floorHalf(state.swayZ));
    PortBattleCamera_GroundXY(right ? 0 : -640, -199, 448, 640, 128, 0, 0, 320, 64);
    PortBattleCamera_Pop();
    int32_t uStart = 0;
    int32_t uEnd = 352;
    if (sea) {
        const auto s = static_cast<int32_t>((clock / 2) & 127);
        uStart = right ? -s : s;
        uEnd = right ? 352 - s : 352 + s;
    }
    PortBattleCamera_GroundXZ(right ? -64 : -640, 1, -448, 704, 1024, uStart, 0, uEnd, 512);
    const uint32_t kind = battle_scene_state.Ov002_gBattleScene->sceneSides[side].unitKind;
    if (kind == kTypeRareraderu || kind == kSceneVariantPipeGround)
        PortBattleCamera_GroundXZ(right ? 24 : -88, -1, -448, 64, 1024, right ? 64 : 0, 0, right ? 0 : 64, 512);
}

int32_t Battle_GetTexWidth(uint32_t code)
{
    return code <= 3 ? 8 << code : 0;
}

int32_t Battle_GetTexHeight(uint32_t code)
{
    return code <= 3 ? 8 << code : 0;
}

namespace {

// One triangle of a clipped quad's fan (vertex 0, i1, i2) as planes p0 + px * x + py * y over the pixel centre: the
// barycentric weights of vertex 0 (a) and vertex i1 (b), and the perspective-correct 1/w, u/w and v/w. A row
// evaluates each plane as (p0 + py * y) + px * x.
struct CameraFanPlane {
    double p0;
    double px;
    double py;

    // The plane along one row: its value at x = 0 and its step.
    double row(double y) const { return p0 + py * y; }
};

struct CameraFanTriangle {
    CameraFanPlane a;
    CameraFanPlane b;
    CameraFanPlane inverseW;
    CameraFanPlane uOverW;
    CameraFanPlane vOverW;
};

// The plane that takes value v0 at vertex 0, v1 at vertex i1 and v2 at vertex i2 of a triangle: v2 + a (v0 - v2) +
// b (v1 - v2).
CameraFanPlane camera_fan_blend(const CameraFanTriangle& t, double v0, double v1, double v2)
{
    const double d0 = v0 - v2;
    const double d1 = v1 - v2;
    return { v2 + t.a.p0 * d0 + t.b.p0 * d1, t.a.px * d0 + t.b.px * d1, t.a.py * d0 + t.b.py * d1 };
}

// Texel `at` of a 4-bit image, two texels a byte, the low nibble first.
uint32_t camera_texel(const uint8_t* image, int32_t at)
{
    return nibble_pixel(image[at / 2], at);
}

// Narrows [low, high] to the x where rowValue + slope * x >= 0; false when no x qualifies.
bool camera_fan_limit(double rowValue, double slope, double* low, double* high)
{
    if (slope > 0.0)
        *low = std::max(*low, -rowValue / slope);
    else if (slope < 0.0)
        *high = std::min(*high, -rowValue / slope);
    else
        return rowValue >= 0.0;
    return true;
}

// What one row of a quad works from: the fan's triangles, each one's planes on the row (a, b, 1/w, u/w, v/w at
// x = 0) and the row's columns first .. last; then how a pixel's image coordinates give its texel.
struct CameraRowInputs {
    const CameraFanTriangle* fan;
    const double (*rows)[5];
    // Each triangle's columns that its per-pixel test can take (with slack; empty when none can).
    const int32_t (*columns)[2];
    int32_t triangles;
    int32_t first;
    int32_t last;
    // A pixel's texel column is u_base + u_span s, truncated, and its row v_base + v_span t.
    double uBase;
    double uSpan;
    double vBase;
    double vSpan;
    // The texel of column u, row v is number ((v & v_mask) ^ v_flip) row_width + ((u & u_mask) ^ u_flip).
    int32_t uMask;
    int32_t vMask;
    int32_t uFlip;
    int32_t vFlip;
    int32_t rowWidth;
};

// Room for the last block of a row.
constexpr int32_t kCameraRowCapacity = kScreenWidth + kFormBlock;
// The most triangles of a clipped quad's fan.
constexpr int32_t kCameraFanCapacity = kClippedQuadCapacity - 2;
// Per pixel column of the row being drawn: which triangle takes the pixel (1 + its number in the fan, 0 for none);
// after that, whether the pixel lies on the image, its depth and its texel's number.
struct CameraQuadRow {
    int64_t taken[kCameraRowCapacity];
    int64_t onImage[kCameraRowCapacity];
    double depth[kCameraRowCapacity];
    int32_t texel[kCameraRowCapacity];
};
// The row being drawn (a working record of its own, written before every read; the reset leaves it).
struct CameraRowState {
    CameraQuadRow camera_row;
};
CameraRowState camera_row_state;

// The depth, image test and texel of the pixels first .. end - 1 of a row from the triangles that took them
// (camera_row_arithmetic); fan_size covers the fan's triangles (the others are never taken).
template <int32_t fan_size>
[[gnu::always_inline]] inline void camera_span_arithmetic(
    const CameraRowInputs& in, int32_t first, int32_t end, CameraQuadRow& r)
{
    // Read once: the stores to the row could otherwise alias them. Per triangle: 1/w, u/w and v/w on the row at
    // x = 0 and their steps (unused entries zero).
    double planes[fan_size][6] = {};
    for (int32_t k = 0; k < std::min(fan_size, in.triangles); ++k) {
        const double* row = in.rows[k];
        const CameraFanTriangle& f = in.fan[k];
        const double triangle[6] = { row[2], f.inverseW.px, row[3], f.uOverW.px, row[4], f.vOverW.px };
        std::copy(triangle, triangle + 6, planes[k]);
    }
    const double uBase = in.uBase;
    const double uSpan = in.uSpan;
    const double vBase = in.vBase;
    const double vSpan = in.vSpan;
    const int32_t uMask = in.uMask;
    const int32_t vMask = in.vMask;
    const int32_t uFlip = in.uFlip;
    const int32_t vFlip = in.vFlip;
    const int32_t rowWidth = in.rowWidth;
    KEST_INDEPENDENT_ITERATIONS
    for (int32_t px = first; px < end; ++px) {
        // The taking triangle's planes (the first one's where none takes the pixel).
        const int64_t number = r.taken[px];
        double p[6] = { planes[0][0], planes[0][1], planes[0][2], planes[0][3], planes[0][4], planes[0][5] };
#if defined(__clang__)
#pragma clang loop unroll(full)
#endif
        for (int32_t t = 1; t < fan_size; ++t)
            for (int k = 0; k < 6; ++k)
                p[k] = number == t + 1 ? planes[t][k] : p[k];
        const double cx = px + 0.5;
        const double inverseW = p[0] + p[1] * cx;
        const double pixelDepth = 1.0 / inverseW;
        const double s = 1.0 - (p[4] + p[5] * cx) * pixelDepth;
        const double t = 1.0 - (p[2] + p[3] * cx) * pixelDepth;
        const bool onImage = number != 0 && inverseW > 0.0 && s >= 0.0 && s < 1.0 && t >= 0.0 && t < 1.0;
        r.depth[px] = pixelDepth;
        r.onImage[px] = onImage ? 1 : 0;
        // Off the image s and t may be anything: nothing is truncated there, and texel column and row 0 are read.
        const auto u = static_cast<int32_t>(onImage ? uBase + uSpan * s : 0.0);
        const auto v = static_cast<int32_t>(onImage ? vBase + vSpan * t : 0.0);
        r.texel[px] = ((v & vMask) ^ vFlip) * rowWidth + ((u & uMask) ^ uFlip);
    }
}

// The arithmetic of every pixel of a row, without branches (the compiler runs it a few pixels at a time): a pixel
// belongs to the first triangle whose three weights at its centre are not negative (the weights' planes are divided
// by the area once per quad, so the test divides nothing); its depth is 1 over the interpolated 1/w, and its image
// coordinates come from u/w and v/w (the clipper's corner coordinates run (1, 1), (1, 0), (0, 0), (0, 1) in corner
// order). Only the taking triangle's number is kept per pixel; the rest is worked out for that triangle over the
// row's span.
[[gnu::always_inline]] inline void camera_row_arithmetic(const CameraRowInputs& in, CameraQuadRow& r)
{
    // Read once: the stores to the row could otherwise alias them.
    const int32_t first = in.first;
    const int32_t last = in.last;
    const int32_t triangles = in.triangles;
    const int32_t end = form_blocks_end(first, last + 1);
    for (int32_t px = first; px < end; ++px)
        r.taken[px] = 0;
    for (int32_t k = 0; k < triangles; ++k) {
        const CameraFanPlane a = in.fan[k].a;
        const CameraFanPlane b = in.fan[k].b;
        const double rowA = in.rows[k][0];
        const double rowB = in.rows[k][1];
        const int64_t number = k + 1;
        const int32_t from = std::max(first, in.columns[k][0]);
        const int32_t to = std::min(end, form_blocks_end(from, in.columns[k][1] + 1));
        KEST_INDEPENDENT_ITERATIONS
        for (int32_t px = from; px < to; ++px) {
            const double cx = px + 0.5;
            const double wa = rowA + a.px * cx;
            const double wb = rowB + b.px * cx;
            const bool inside = wa >= 0.0 && wb >= 0.0 && 1.0 - wa - wb >= 0.0;
            r.taken[px] = ((r.taken[px] == 0) & inside) ? number : r.taken[px];
        }
    }
    // A fan of a whole quad has two triangles; a clipped one up to kCameraFanCapacity.
    if (triangles <= 2)
        camera_span_arithmetic<2>(in, first, end, r);
    else
        camera_span_arithmetic<kCameraFanCapacity>(in, first, end, r);
}

// The fan of a clipped quad from vertex 0, over its vertices (vx, vy) on the side's half: each triangle's weights and
// interpolants as planes over the pixel centre, found once per quad; a triangle of no area is left out. Answers the
// number of triangles written to `fan`.
int32_t camera_fan_build(const ClippedQuad& clipped, const double* vx, const double* vy, CameraFanTriangle* fan)
{
    int32_t triangles = 0;
    const ClippedVertex& q0 = clipped.vertices[0];
    for (int32_t k = 2; k < clipped.count; ++k) {
        const double area = (vx[k - 1] - vx[0]) * (vy[k] - vy[0]) - (vx[k] - vx[0]) * (vy[k - 1] - vy[0]);
        if (area == 0.0)
            continue;
        CameraFanTriangle& f = fan[triangles++];
        f.a = { (vx[k - 1] * vy[k] - vx[k] * vy[k - 1]) / area, (vy[k - 1] - vy[k]) / area,
            (vx[k] - vx[k - 1]) / area };
        f.b = { (vx[k] * vy[0] - vx[0] * vy[k]) / area, (vy[k] - vy[0]) / area, (vx[0] - vx[k]) / area };
        const ClippedVertex& q1 = clipped.vertices[k - 1];
        const ClippedVertex& q2 = clipped.vertices[k];
        f.inverseW = camera_fan_blend(f, 1.0 / q0.w, 1.0 / q1.w, 1.0 / q2.w);
        f.uOverW = camera_fan_blend(f, q0.u / q0.w, q1.u / q1.w, q2.u / q2.w);
        f.vOverW = camera_fan_blend(f, q0.v / q0.w, q1.v / q1.w, q2.v / q2.w);
    }
    return triangles;
}

// Row cy of the fan's triangles: each one's planes on the row (a, b, 1/w, u/w, v/w at x = 0) in `rows`, and in
// `columns` the columns of x0 .. x1 that its per-pixel test can take; [spanStart, spanEnd] widens to take them in.
void camera_fan_row(const CameraFanTriangle* fan, int32_t triangles, double cy, int32_t x0, int32_t x1,
    double (*rows)[5], int32_t (*columns)[2], int32_t* spanStart, int32_t* spanEnd)
{
    for (int32_t k = 0; k < triangles; ++k) {
        const CameraFanTriangle& f = fan[k];
        double* r = rows[k];
        r[0] = f.a.row(cy);
        r[1] = f.b.row(cy);
        r[2] = f.inverseW.row(cy);
        r[3] = f.uOverW.row(cy);
        r[4] = f.vOverW.row(cy);
        double low = -1e9;
        double high = 1e9;
        // A weight of a and b that does not change along the row is the same at every pixel: below 0, the
        // triangle takes none. The third weight is worked out from a and b at each pixel, so its rounding may
        // vary along the row: where it or the crossing leaves no columns, every column of the row is tested.
        columns[k][0] = x0;
        columns[k][1] = x1;
        if (!camera_fan_limit(r[0], f.a.px, &low, &high) || !camera_fan_limit(r[1], f.b.px, &low, &high)) {
            columns[k][1] = x0 - 1;
            continue;
        }
        if (!camera_fan_limit(1.0 - r[0] - r[1], -f.a.px - f.b.px, &low, &high) || low > high)
            continue;
        // One column of slack on each side: the per-pixel test below decides.
        columns[k][0] = static_cast<int32_t>(std::max(-1e6, std::floor(low - 0.5))) - 1;
        columns[k][1] = static_cast<int32_t>(std::min(1e6, std::ceil(high - 0.5))) + 1;
        *spanStart = std::min(*spanStart, columns[k][0]);
        *spanEnd = std::max(*spanEnd, columns[k][1]);
    }
}

} // namespace

void battle_quad(BattleQuadTarget* target, const ProjectedPoint corners[4], uint32_t widthCode, uint32_t heightCode,
    uint32_t tile, uint32_t paletteHalf, uint32_t flipX, uint32_t flipY)
{
    ClippedQuad clipped;
    if (cutscene_hooks().port_camera_clip_quad(corners, &clipped) < 3)
        return;
    const uint32_t side = target->side & 1;
    const uint32_t mode = target->mode;
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* texels = nullptr;
    if (mode == kQuadSprite) {
        width = Battle_GetTexWidth(widthCode);
        height = Battle_GetTexHeight(heightCode);
        const BattleResource* set = target->resource;
        if (widthCode > 3 || heightCode > 3 || paletteHalf > 1 || set == nullptr || set->data == nullptr
            || set->size < uint64_t { tile } * 32 + static_cast<uint64_t>(width * height / 2)) {
            port_cutscene_set_failed();
            port_task_fault_survived("battle projected texture out of range");
            return;
        }
        texels = set->data + static_cast<size_t>(tile) * 32;
    }
    const CutsceneSide* record = port_cutscene_side(side);
    const uint16_t* palette = target->flash != 0 ? target->flashPalette : target->palette;
    if (palette == nullptr)
        return;
    // Vertices on the side's half: the clipper works on the full width.
    double vx[kClippedQuadCapacity];
    double vy[kClippedQuadCapacity];
    double minX = 1e9;
    double maxX = -1e9;
    double minY = 1e9;
    double maxY = -1e9;
    for (int32_t i = 0; i < clipped.count; ++i) {
        vx[i] = clipped.vertices[i].screen_x / 2.0 + side * kHalfWidth;
        vy[i] = clipped.vertices[i].screen_y;
        minX = std::min(minX, vx[i]);
        maxX = std::max(maxX, vx[i]);
        minY = std::min(minY, vy[i]);
        maxY = std::max(maxY, vy[i]);
    }
    const int32_t left = static_cast<int32_t>(side) * kHalfWidth;
    const int32_t x0 = std::max(left, static_cast<int32_t>(std::floor(minX)));
    const int32_t x1 = std::min(left + kHalfWidth - 1, static_cast<int32_t>(std::ceil(maxX)));
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(minY)));
    const int32_t y1 = std::min(kScreenHeight - 1, static_cast<int32_t>(std::ceil(maxY)));
    // The polygon is drawn as a fan from vertex 0. Each triangle's weights and interpolants are planes over the
    // pixel centre, found once per quad; a row visits only the columns its triangles can cover.
    CameraFanTriangle fan[kClippedQuadCapacity];
    const int32_t triangles = camera_fan_build(clipped, vx, vy, fan);
    if (triangles == 0)
        return;
    // The palette converted once per quad: 32 colours where the indices reach the upper half, else 16.
    uint32_t colours[32];
    const uint32_t colourCount = mode == kQuadGround || (mode == kQuadSprite && paletteHalf == 1) ? 32 : 16;
    for (uint32_t i = 0; i < colourCount; ++i)
        colours[i] = bgr555_scaled(palette[i]);
    double* depth = cutscene_depth_buffer();
    CutsceneCounters& counters = cutscene_counters();
    const uint8_t* groundImage = nullptr; // the 4-bit image of modes 1 to 3, with its row width and masks
    int32_t groundWidth = 0;
    int32_t groundWidthMask = 0;
    int32_t groundHeightMask = 0;
    if (mode == kQuadStrip && record != nullptr) {
        groundImage = record->stripTexture;
        groundWidth = 128;
        groundWidthMask = 127;
        groundHeightMask = 63;
    } else if (mode == kQuadGround && record != nullptr) {
        groundImage = record->groundTexture;
        groundWidth = 128;
        groundWidthMask = 127;
        groundHeightMask = 127;
    } else if (mode == kQuadRail) {
        groundImage = cutscene_rail_image();
        groundWidth = 64;
        groundWidthMask = 63;
        groundHeightMask = 63;
    } else if (mode != kQuadSprite) {
        return;
    }
    // A sprite's texel is (width s, height t); the ground's is (u start + u span s, v start + v span t). For the
    // sprite, 0 + width s is width s itself (s is not negative).
    const bool sprite = groundImage == nullptr;
    const double uBase = sprite ? 0.0 : target->uStart;
    const double vBase = sprite ? 0.0 : target->vStart;
    const double uSpan = sprite ? width : target->uEnd - target->uStart;
    const double vSpan = sprite ? height : target->vEnd - target->vStart;
    // The texel of column u, row v is image[(v & v mask) ^ v flip) * row width + ((u & u mask) ^ u flip)]: the
    // ground's coordinates wrap; a sprite's lie in 0 .. size - 1, where size - 1 - c is c ^ (size - 1). Its colour
    // is looked up from `texelColours` (index 0 is transparent): a sprite's upper half of the palette starts 16
    // colours on, as does the ground's.
    const uint8_t* image = sprite ? texels : groundImage;
    const int32_t rowWidth = sprite ? width : groundWidth;
    const int32_t uMask = sprite ? width - 1 : groundWidthMask;
    const int32_t vMask = sprite ? height - 1 : groundHeightMask;
    const int32_t uFlip = sprite && flipX != 0 ? width - 1 : 0;
    const int32_t vFlip = sprite && flipY != 0 ? height - 1 : 0;
    const uint32_t* texelColours = colours + (sprite ? 16 * paletteHalf : mode == kQuadGround ? 16 : 0);
    static const auto row_arithmetic
        = form_for_processor<camera_row_arithmetic, const CameraRowInputs&, CameraQuadRow&>();
    uint32_t drawnPixels = 0;
    for (int32_t py = y0; py <= y1; ++py) {
        const double cy = py + 0.5;
        int32_t spanStart = x1 + 1;
        int32_t spanEnd = x0 - 1;
        // Each triangle's planes on this row: a, b, 1/w, u/w, v/w; and its columns.
        double rows[kClippedQuadCapacity][5];
        int32_t columns[kClippedQuadCapacity][2];
        camera_fan_row(fan, triangles, cy, x0, x1, rows, columns, &spanStart, &spanEnd);
        spanStart = std::max(spanStart, x0);
        spanEnd = std::min(spanEnd, x1);
        if (spanStart > spanEnd)
            continue;
        row_arithmetic(CameraRowInputs { fan, rows, columns, triangles, spanStart, spanEnd, uBase, uSpan, vBase, vSpan,
                           uMask, vMask, uFlip, vFlip, rowWidth },
            camera_row_state.camera_row);
        const CameraQuadRow& r = camera_row_state.camera_row;
        double* depthRow = depth + py * kScreenWidth;
        uint32_t* pixelRow = target->pixels + py * kScreenWidth;
        for (int32_t px = spanStart; px <= spanEnd; ++px) {
            // Off the image the texel column and row are 0: a texel of the image is read and not drawn.
            const uint32_t index = camera_texel(image, r.texel[px]);
            // Written without branches: transparent texels and depth losers come in no predictable order.
            const double pixelDepth = r.depth[px];
            const bool drawn = r.onImage[px] != 0 && index != 0 && depthRow[px] > pixelDepth;
            depthRow[px] = drawn ? pixelDepth : depthRow[px];
            pixelRow[px] = drawn ? texelColours[index] : pixelRow[px];
            drawnPixels += drawn ? 1 : 0;
        }
    }
    if (counters.projectileDrawing != 0)
        counters.projectilePixels += drawnPixels;
    if (mode == kQuadRail)
        counters.railPixels += drawnPixels;
}

void ground_quad(BattleQuadTarget* target, const ProjectedPoint corners[4], uint32_t mode, int32_t uStart,
    int32_t vStart, int32_t uEnd, int32_t vEnd)
{
    const uint16_t* palette = target->palette;
    const uint32_t flash = target->flash;
    target->mode = mode;
    target->uStart = uStart;
    target->vStart = vStart;
    target->uEnd = uEnd;
    target->vEnd = vEnd;
    target->flash = 0;
    if (mode == kQuadRail)
        target->palette = cutscene_rail_palette();
    battle_quad(target, corners, 0, 0, 0, 0, 0, 0);
    target->palette = palette;
    target->flash = flash;
    target->mode = kQuadSprite;
}

namespace {

void battle_camera_module_reset()
{
    camera = CameraModuleState {};
    port_battle_camera_global = BattleCameraGlobalState {};
}

} // namespace

KEST_MODULE_RESET(Subsystem, battle_camera_module_reset)
