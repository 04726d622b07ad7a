/*
 * Turns map positions into lower-screen positions and back, partly in fx32 fixed point and partly
 * in doubles. Camera_UpdateViewMatrix builds the view, Camera_BuildMatrices joins it with the
 * projection, and invert_ground inverts that product for the ground plane, so a camera change
 * needs them in this order. Points and quads go through project_world; quads are then clipped,
 * bounded and sampled for texture coordinates. Screen points return through the ground inverse or
 * along a ray from the eye. projection_state holds the last quotient, the ground inverse, the
 * scale and the last sample depth.
 */
#include "game/battle_view/projection.h"

#include "game/battle_view/view_common.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Each fixed-point divide here leaves its quotient in this state, so no other division may come
// between a start and the read of its result. sample_depth likewise belongs to the last pixel
// quad_uv placed in a triangle.
ProjectionState projection_state;

namespace {

using view_common::kWorldPerPixel;

constexpr int32_t kOne = 4096; // 1.0 in fx32
constexpr int32_t kFxShift = 12;
// Half a unit of the last bit kept by a shift of 12: 6144 alone gives 6144 >> 12 = 1, with this
// added 8192 >> 12 = 2.
constexpr int64_t kNearestFx = 2048;
// The quotient has 32 fractional bits; dropping 20 leaves the 12 of fx32, and 2^19 is half of the
// last bit kept.
constexpr int64_t kDividerRound = int64_t { 1 } << 19;
constexpr int32_t kDividerShift = 20;
// Half sizes of the lower screen.
constexpr double kHalfWidth = 128.0;
constexpr double kHalfHeight = 96.0;
// Bounds of the integer screen coordinates handed out.
constexpr double kScreenLimit = 1000000.0;
// The focal length of the handheld's own screen-to-map ray, 96 / tan 30 degrees = 166.277 pixels, in fx32.
constexpr int32_t kScreenFocalLength = 681070;

// 32-bit results of 64-bit arithmetic keep their low 32 bits, as the handheld's registers do.
int32_t low32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
// A 64-bit sum of products, wrapping as the handheld's 64-bit accumulator does.
int64_t dot(int32_t a0, int32_t b0, int32_t a1, int32_t b1, int32_t a2, int32_t b2, int32_t a3 = 0, int32_t b3 = 0)
{
    // Each single product fits 64 bits, but their sum may not; adding as unsigned keeps the wrap
    // defined in C++.
    uint64_t sum = static_cast<uint64_t>(int64_t { a0 } * b0) + static_cast<uint64_t>(int64_t { a1 } * b1)
        + static_cast<uint64_t>(int64_t { a2 } * b2) + static_cast<uint64_t>(int64_t { a3 } * b3);
    return static_cast<int64_t>(sum);
}
// A 64-bit product that wraps.
int64_t wrap_mul64(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
// An fx32 product shifted right by 12.
int32_t fx_mul(int32_t a, int32_t b)
{
    // The shift rounds toward minus infinity, so a tiny negative product does not vanish: 1 x 1
    // gives 0, but -1 x 1 gives -1.
    return low32((int64_t { a } * b) >> kFxShift);
}
// Rounds (a·b - c·d) to the nearest fx32 or truncates it (toward minus infinity).
int32_t cofactor(int32_t a, int32_t b, int32_t c, int32_t d, bool nearest)
{
    int64_t value
        = static_cast<int64_t>(static_cast<uint64_t>(int64_t { a } * b) - static_cast<uint64_t>(int64_t { c } * d));
    // The two modes can differ in the last bit: a difference of -1 gives 0 to nearest but -1
    // truncated.
    if (nearest)
        value = static_cast<int64_t>(static_cast<uint64_t>(value) + kNearestFx);
    return low32(value >> kFxShift);
}

[[noreturn]] void misaligned_copy(const char* name, const void* source, void* destination)
{
    std::fprintf(stderr, "%s: %p or %p is not word-aligned\n", name, source, destination);
    std::abort();
}

void copy_words(const char* name, const void* source, void* destination, size_t words)
{
    // The check comes before the copy, so a misaligned pointer ends the program with the
    // destination still unwritten. Overlapping ranges are allowed, as memmove does the copy.
    if (reinterpret_cast<uintptr_t>(source) % 4 != 0 || reinterpret_cast<uintptr_t>(destination) % 4 != 0)
        misaligned_copy(name, source, destination);
    std::memmove(destination, source, words * 4);
}

// The screen position of clip coordinates, or kBehindEye for w <= 0.
void screen_position(double clip_x, double clip_y, double w, double* screen_x, double* screen_y)
{
    // Clip x and y run from -w to w across the screen, with y pointing up: clip_x = w / 2 lands at
    // 0.5 x 128 + 128 = 192, and clip_y = w at row 0. A NaN w fails the test and takes the other
    // branch.
    if (w > 0.0) {
        *screen_x = clip_x * kHalfWidth / w + kHalfWidth;
        *screen_y = kHalfHeight - clip_y * kHalfHeight / w;
    } else {
        *screen_x = kBehindEye;
        *screen_y = kBehindEye;
    }
}

// A double truncated toward zero into the i32 range (NaN gives 0).
int32_t truncate_i32(double value)
{
    if (!(value == value))
        return 0;
    // Converting a double outside the int32 range is undefined in C++, so both ends are limited
    // before the cast.
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// floor(value) limited to -limit..limit (NaN gives -limit).
double floor_limited(double value, double limit)
{
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // ends here.
    if (!(value >= -limit))
        return -limit;
    if (value > limit)
        return limit;
    return std::floor(value);
}

// The value of a clipping plane at a vertex: w + x, w - x, w + y, w - y, w + z, w - z.
double plane_value(const ClippedVertex& vertex, int32_t plane)
{
    // A value of 0 or more means the vertex is on the kept side; the planes at w + x = 0 and w - x
    // = 0 are the left and right screen edges.
    switch (plane) {
    case 0: return vertex.w + vertex.clip_x;
    case 1: return vertex.w - vertex.clip_x;
    case 2: return vertex.w + vertex.clip_y;
    case 3: return vertex.w - vertex.clip_y;
    case 4: return vertex.w + vertex.clip_z;
    default: return vertex.w - vertex.clip_z;
    }
}

ClippedVertex interpolate(const ClippedVertex& from, const ClippedVertex& to, double t)
{
    // The screen position stays 0 here; port_camera_clip_quad fills it in for the vertices that
    // survive all planes.
    ClippedVertex vertex {};
    vertex.w = from.w + (to.w - from.w) * t;
    vertex.clip_x = from.clip_x + (to.clip_x - from.clip_x) * t;
    vertex.clip_y = from.clip_y + (to.clip_y - from.clip_y) * t;
    vertex.clip_z = from.clip_z + (to.clip_z - from.clip_z) * t;
    // Texture coordinates may be blended linearly here because this happens in clip space, before
    // the division by w.
    vertex.u = from.u + (to.u - from.u) * t;
    vertex.v = from.v + (to.v - from.v) * t;
    return vertex;
}

// The ground point (map pixels) under a screen point through the ground inverse; false without a valid inverse or
// for a point whose homogeneous factor is 0.
bool ground_point(double screen_x, double screen_y, double* map_x, double* map_y)
{
    if (!projection_state.ground_valid)
        return false;
    // Undoes screen_position: column 192 gives 192 / 128 - 1 = 0.5, row 0 gives 1.
    const double a = screen_x / kHalfWidth - 1.0;
    const double b = 1.0 - screen_y / kHalfHeight;
    // The row vector (a, b, 1) times the inverse gives (X, Y, 1) scaled by 1 / w; k is that scale,
    // and dividing by it leaves map pixels.
    const double k
        = a * projection_state.inverse[0][2] + b * projection_state.inverse[1][2] + projection_state.inverse[2][2];
    if (k == 0.0)
        return false;
    *map_x = (a * projection_state.inverse[0][0] + b * projection_state.inverse[1][0] + projection_state.inverse[2][0])
        / k;
    *map_y = (a * projection_state.inverse[0][1] + b * projection_state.inverse[1][1] + projection_state.inverse[2][1])
        / k;
    return true;
}

} // namespace

// --- Divider -----------------------------------------------------------------------------------------------------

void PortNative_DividerStart(int32_t numerator, int32_t denominator)
{
    // The quotient is numerator x 2^32 / denominator, truncated toward zero. A zero denominator
    // would be undefined in C++, so it gets a fixed result of -1 or 1, which rounds to 0 in
    // FX_GetDivResult.
    if (denominator == 0)
        projection_state.quotient = numerator >= 0 ? -1 : 1;
    else if (numerator == INT32_MIN && denominator == -1)
        projection_state.quotient = INT64_MIN; // 2^63 does not fit; the register wraps
    else
        projection_state.quotient = (int64_t { numerator } * (int64_t { 1 } << 32)) / denominator;
}

// Only starts the division; the caller fetches the rounded result with FX_GetDivResult or the raw
// one with Divider_WaitRawQuotient64.
void FX_DivAsync(int32_t numerator, int32_t denominator)
{
    PortNative_DividerStart(numerator, denominator);
}

// Example: 4096 / 8192 (1.0 / 2.0) stores 2^31, and (2^31 + 2^19) >> 20 gives 2048, which is 0.5.
int32_t FX_Div(int32_t numerator, int32_t denominator)
{
    PortNative_DividerStart(numerator, denominator);
    // Both special cases answer 0, though the stored quotient still changes and replaces any
    // earlier result.
    if (denominator == 0 || (numerator == INT32_MIN && denominator == -1))
        return 0;
    return FX_GetDivResult();
}

void FX_InvAsync(int32_t denominator)
{
    // 2^44 is 1.0 in fx32 (2^12) with the divider's 32 fractional bits added, so the quotient has
    // the same format as one from PortNative_DividerStart.
    projection_state.quotient = denominator == 0 ? -1 : (int64_t { 1 } << 44) / denominator;
}

int32_t FX_GetDivResult()
{
    return low32(
        static_cast<int64_t>(static_cast<uint64_t>(projection_state.quotient) + kDividerRound) >> kDividerShift);
}

// Gives all 32 fractional bits, for callers such as G3i_PerspectiveW_ that multiply further before
// rounding.
int64_t Divider_WaitRawQuotient64()
{
    return projection_state.quotient;
}

// --- Matrices ----------------------------------------------------------------------------------------------------

void MTX_Identity43(Mtx43& out)
{
    std::memset(out, 0, sizeof(Mtx43));
    out[0][0] = out[1][1] = out[2][2] = kOne;
}

// Vectors are rows multiplied from the left, so row 1 is where the y axis goes: sine 4096 with
// cosine 0 sends +y to +z and +z to -y.
void MTX_RotX43_(Mtx43& out, int32_t sine, int32_t cosine)
{
    MTX_Identity43(out);
    out[1][1] = cosine;
    out[1][2] = sine;
    out[2][1] = HwWrapNeg(sine);
    out[2][2] = cosine;
}

// With sine 4096 and cosine 0 this sends +x to -z and +z to +x.
void MTX_RotY43_(Mtx43& out, int32_t sine, int32_t cosine)
{
    MTX_Identity43(out);
    out[0][0] = cosine;
    out[0][2] = HwWrapNeg(sine);
    out[2][0] = sine;
    out[2][2] = cosine;
}

// With sine 4096 and cosine 0 this sends +x to +y and +y to -x.
void Matrix_SetZTurn43FromSinCos(Mtx43& out, int32_t sine, int32_t cosine)
{
    MTX_Identity43(out);
    out[0][0] = cosine;
    out[0][1] = sine;
    out[1][0] = HwWrapNeg(sine);
    out[1][1] = cosine;
}

// The product applies a first and then b. It is built in a local matrix, so out may be a or b, as
// Camera_UpdateViewMatrix relies on.
void MTX_Concat43(const Mtx43& a, const Mtx43& b, Mtx43& out)
{
    Mtx43 result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column) {
            int32_t value
                = low32(dot(a[row][0], b[0][column], a[row][1], b[1][column], a[row][2], b[2][column]) >> kFxShift);
            // Row 3 is the translation: its implied fourth element is 1.0, so b's own translation
            // is added whole, after the shift.
            result[row][column] = row == 3 ? HwWrapAdd(value, b[3][column]) : value;
        }
    std::memcpy(out, result, sizeof(Mtx43));
}

// Here all four columns are stored, so row 3 gets its share of b's translation through a[3][3]
// instead of a separate addition. The local result again lets out be one of the inputs.
void MTX_Concat44(const Mtx44& a, const Mtx44& b, Mtx44& out)
{
    Mtx44 result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result[row][column] = low32(
                dot(a[row][0], b[0][column], a[row][1], b[1][column], a[row][2], b[2][column], a[row][3], b[3][column])
                >> kFxShift);
    std::memcpy(out, result, sizeof(Mtx44));
}

void Matrix_Expand43Into44(const Mtx43& in, Mtx44& out)
{
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column)
            out[row][column] = in[row][column];
        // Fills in the column that the 4 x 3 form implies: 0 for the three axes and 1.0 for the
        // translation row.
        out[row][3] = row == 3 ? kOne : 0;
    }
}

void Matrix_Take33From44(const Mtx44& in, Mtx33& out)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out[row][column] = in[row][column];
}

// Inverts as adjugate over determinant and returns 0, or -1 with out untouched when the
// determinant rounds to 0. Twice the identity (8192 on the diagonal) has cofactors of 16384 and
// determinant 32768; the reciprocal is 512, and 16384 x 512 >> 12 = 2048, or 0.5. All of the
// adjugate is computed before out is written, so in and out may be the same matrix.
int32_t Matrix_Invert3x3(const Mtx33& in, Mtx33& out)
{
    const int32_t(&m)[3][3] = in;
    // The cofactors of the first row, to nearest: they make the determinant.
    const int32_t c00 = cofactor(m[1][1], m[2][2], m[1][2], m[2][1], true);
    const int32_t c01 = cofactor(m[1][2], m[2][0], m[1][0], m[2][2], true);
    const int32_t c02 = cofactor(m[1][0], m[2][1], m[1][1], m[2][0], true);
    const int32_t determinant
        = low32(static_cast<int64_t>(static_cast<uint64_t>(dot(m[0][0], c00, m[0][1], c01, m[0][2], c02)) + kNearestFx)
            >> kFxShift);
    if (determinant == 0)
        return -1;
    // This overwrites the shared quotient, so a caller must already have read any division it
    // started earlier.
    FX_InvAsync(determinant);
    const int32_t reciprocal = FX_GetDivResult();
    // The adjugate: column 0 from the rounded cofactors, the other six truncated.
    const int32_t adjugate[3][3] = {
        { c00, cofactor(m[0][2], m[2][1], m[0][1], m[2][2], false),
            cofactor(m[0][1], m[1][2], m[0][2], m[1][1], false) },
        { c01, cofactor(m[0][0], m[2][2], m[0][2], m[2][0], false),
            cofactor(m[0][2], m[1][0], m[0][0], m[1][2], false) },
        { c02, cofactor(m[0][1], m[2][0], m[0][0], m[2][1], false),
            cofactor(m[0][0], m[1][1], m[0][1], m[1][0], false) },
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out[row][column] = fx_mul(adjugate[row][column], reciprocal);
    return 0;
}

// Inverts a rotation followed by a translation; a singular upper part returns -1 and leaves out as
// it was. The input is read into locals first, so out may be the same matrix.
int32_t MTX_Inverse43(const Mtx43& in, Mtx43& out)
{
    Mtx33 rotation;
    // Rows of both types are three words wide, so the first nine words of the 4 x 3 matrix are its
    // upper 3 x 3 part.
    std::memcpy(rotation, in, sizeof(Mtx33));
    const int32_t tx = in[3][0];
    const int32_t ty = in[3][1];
    const int32_t tz = in[3][2];
    if (Matrix_Invert3x3(rotation, rotation) != 0)
        return -1;
    std::memcpy(out, rotation, sizeof(Mtx33));
    // Since p' = p R + t, the way back is p = p' R^-1 - t R^-1, and the last row is the negated
    // old translation turned by the inverse rotation.
    for (int column = 0; column < 3; ++column)
        out[3][column] = HwWrapNeg(
            low32(dot(tx, rotation[0][column], ty, rotation[1][column], tz, rotation[2][column]) >> kFxShift));
    return 0;
}

// Puts a translation in front of the matrix: (x, y, z) is turned by its rows before it joins row
// 3, so the offset is measured along the matrix's own axes.
void Matrix_MoveAlongLocalAxes43(const Mtx43& in, Mtx43& out, int32_t x, int32_t y, int32_t z)
{
    Mtx43 result;
    std::memcpy(result, in, sizeof(Mtx43));
    for (int column = 0; column < 3; ++column)
        result[3][column]
            = HwWrapAdd(in[3][column], low32(dot(x, in[0][column], y, in[1][column], z, in[2][column]) >> kFxShift));
    std::memcpy(out, result, sizeof(Mtx43));
}

// Computes scale x a + b per axis, with the product cut to fx32 before the addition.
void VEC_MultAdd(int32_t scale, const Vec3& a, const Vec3& b, Vec3& out)
{
    for (int axis = 0; axis < 3; ++axis)
        out[axis] = HwWrapAdd(fx_mul(scale, a[axis]), b[axis]);
}

void MI_Copy36B(const void* source, void* destination)
{
    // Nine words are a whole Mtx33, or the three rotation rows of an Mtx43.
    copy_words("MI_Copy36B", source, destination, 9);
}

void MI_Copy48B(const void* source, void* destination)
{
    copy_words("MI_Copy48B", source, destination, 12);
}

// Builds a perspective matrix for row vectors from the sine and cosine of half the vertical view
// angle. The cotangent scales y, and x is further divided by the aspect ratio.
void G3i_PerspectiveW_(int32_t sine, int32_t cosine, int32_t aspect, int32_t near_plane, int32_t far_plane,
    int32_t scale_w, int32_t load, Mtx44& out)
{
    int32_t cotangent = FX_Div(cosine, sine);
    if (scale_w != kOne)
        cotangent = fx_mul(cotangent, scale_w);
    std::memset(out, 0, sizeof(Mtx44));
    out[0][0] = FX_Div(cotangent, aspect);
    out[1][1] = cotangent;
    // Makes w the negated eye-space z times scale_w, so points in front of the eye, which looks
    // along -z, have a positive w.
    out[2][3] = HwWrapNeg(scale_w);
    // Starts 1 / (near - far). The FX_Div calls must stay above this line, because they would
    // overwrite the quotient that is read next.
    FX_InvAsync(HwWrapAdd(near_plane, HwWrapNeg(far_plane)));
    int64_t q = Divider_WaitRawQuotient64();
    if (scale_w != kOne)
        q = wrap_mul64(q, scale_w) >> kFxShift;
    constexpr uint64_t kHalf = uint64_t { 1 } << 31;
    const int64_t sum = HwWrapAdd(near_plane, far_plane);
    // Near and far are both fx32, so their doubled product has 24 fractional bits; the shift
    // brings it back to 12.
    const int64_t twice_product = (wrap_mul64(2 * int64_t { near_plane }, far_plane) + kNearestFx) >> kFxShift;
    // Multiplying by the raw quotient adds 32 fractional bits, which are rounded away here. Near
    // 1.0 and far 3.0 give q = -2^31, a sum of 16384 and a doubled product of 24576, hence -8192
    // (-2.0) in this entry and -12288 (-3.0) in the next.
    out[2][2] = low32(static_cast<int64_t>(static_cast<uint64_t>(wrap_mul64(sum, q)) + kHalf) >> 32);
    out[3][2] = low32(static_cast<int64_t>(static_cast<uint64_t>(wrap_mul64(twice_product, q)) + kHalf) >> 32);
}

// --- Camera matrices ---------------------------------------------------------------------------------------------

void Camera_SinCos(uint16_t angle, int32_t* sine, int32_t* cosine)
{
    // The table holds sine and cosine pairs of two bytes each. Dropping the low four bits of the
    // angle gives entries 0 to 4095, so 0x4000 reads entry 1024, and angles that differ only in
    // those bits share an entry.
    const uint8_t* pair = data_0214d4c4 + 4u * (angle >> 4);
    *sine = static_cast<int16_t>(byte_cursor::load_u16le(pair));
    *cosine = static_cast<int16_t>(byte_cursor::load_u16le(pair + 2));
}

// Rebuilds the view from the angles and the eye position. Camera_BuildMatrices reads the result,
// so this must run before it.
void Camera_UpdateViewMatrix(MapCamera* camera)
{
    int32_t sine = 0;
    int32_t cosine = 0;
    Mtx43 turn;
    // Each turn is multiplied on from the right, so a point is turned about x first, then y, then
    // z; another order would give another view.
    MTX_Identity43(camera->view);
    Camera_SinCos(camera->angle_x, &sine, &cosine);
    MTX_RotX43_(turn, sine, cosine);
    MTX_Concat43(camera->view, turn, camera->view);
    Camera_SinCos(camera->angle_y, &sine, &cosine);
    MTX_RotY43_(turn, sine, cosine);
    MTX_Concat43(camera->view, turn, camera->view);
    Camera_SinCos(camera->angle_z, &sine, &cosine);
    Matrix_SetZTurn43FromSinCos(turn, sine, cosine);
    MTX_Concat43(camera->view, turn, camera->view);
    // The rotation must be complete before this step: row 3 becomes (-eye) R, so that a point p
    // maps to (p - eye) R and the eye itself to the origin.
    Matrix_MoveAlongLocalAxes43(
        camera->view, camera->view, HwWrapNeg(camera->eye_x), HwWrapNeg(camera->eye_y), HwWrapNeg(camera->eye_z));
    Mtx33 rotation;
    MI_Copy36B(camera->view, rotation);
    // A singular rotation keeps the previous inverse.
    Matrix_Invert3x3(rotation, camera->view_rotation_inverse);
}

void Camera_BuildMatrices(MapCamera* camera, const Mtx44& projection)
{
    Mtx44 view;
    Matrix_Expand43Into44(camera->view, view);
    // View first, then projection: a world point as a row vector times this product gives its clip
    // coordinates directly.
    MTX_Concat44(view, projection, camera->view_projection);
    Mtx33 upper;
    Matrix_Take33From44(camera->view_projection, upper);
    // A singular matrix keeps the previous inverse.
    Matrix_Invert3x3(upper, camera->view_projection_inverse);
}

// --- Projection --------------------------------------------------------------------------------------------------

void project_world(int32_t a, int32_t b, int32_t c, ProjectedPoint* out)
{
    // Uses the product last built for the map camera. The sums stay 64 bits wide here, and clip
    // and w carry the same fx32 scale, which cancels when screen_position divides them.
    const int32_t(&m)[4][4] = map_camera_state.data_022a7d5c.view_projection;
    double clip[4];
    for (int column = 0; column < 4; ++column)
        clip[column] = static_cast<double>(
            dot(a, m[0][column], b, m[1][column], c, m[2][column], m[3][column], kOne) >> kFxShift);
    out->w = clip[3];
    out->clip_x = clip[0];
    out->clip_y = clip[1];
    out->clip_z = clip[2];
    screen_position(clip[0], clip[1], clip[3], &out->screen_x, &out->screen_y);
}

void port_camera_project(double x, double y, double height, ProjectedPoint* out)
{
    // Map y grows downward while world y grows upward, so y changes sign; height is along world z.
    project_world(truncate_i32(x * kWorldPerPixel), truncate_i32(-y * kWorldPerPixel),
        truncate_i32(height * kWorldPerPixel), out);
}

void port_map_camera_point(float x, float y, int32_t* screen_x, int32_t* screen_y)
{
    // A point behind the eye has its kBehindEye marker put through the same limit, so callers get
    // whole numbers within a million either way.
    ProjectedPoint point;
    port_camera_project(x, y, 0.0, &point);
    *screen_x = static_cast<int32_t>(floor_limited(point.screen_x, kScreenLimit));
    *screen_y = static_cast<int32_t>(floor_limited(point.screen_y, kScreenLimit));
}

// Builds an upright quad facing the camera, standing on map point (x, y), with width and height in
// map pixels. A non-zero raise moves its foot one pixel up the map, not up in height.
void port_camera_quad(double x, double y, double width, double height, int32_t raise, ProjectedPoint out[4])
{
    const int32_t base[3] = { truncate_i32(x * kWorldPerPixel),
        HwWrapAdd(truncate_i32(-y * kWorldPerPixel), raise != 0 ? kWorldPerPixel : 0), 0 };
    const int32_t half_width = truncate_i32(16.0 * width);
    const int32_t tall = truncate_i32(32.0 * height);
    // Order: bottom right, top right, top left, bottom left, matching kCornerUv in
    // port_camera_clip_quad. A map pixel is 32 world units, so the extra 4 on the right and bottom
    // are an eighth of a pixel: a width of 16 spans -256 to 260.
    const int32_t corners[4][2] = {
        { HwWrapAdd(half_width, 4), -4 },
        { HwWrapAdd(half_width, 4), tall },
        { HwWrapNeg(half_width), tall },
        { HwWrapNeg(half_width), -4 },
    };
    // Rows 0 and 1 of the inverse rotation are the camera's right and up directions in world
    // space, which keeps the quad parallel to the screen at any camera angle.
    const int32_t(&axes)[3][3] = map_camera_state.data_022a7d5c.view_rotation_inverse;
    for (int corner = 0; corner < 4; ++corner) {
        int32_t point[3];
        for (int axis = 0; axis < 3; ++axis)
            point[axis] = HwWrapAdd(base[axis],
                low32(dot(corners[corner][0], axes[0][axis], corners[corner][1], axes[1][axis], 0, 0) >> kFxShift));
        project_world(point[0], point[1], point[2], &out[corner]);
    }
}

// Kept: the planes are taken in the order w + x, w - x, w + y, w - y, w + z, w - z (the near plane fifth). The
// cutscene's account of this service clips the near plane first; the camera's own order is kept, as the map and
// the cutscene must cut the same quads alike, and the order changes which vertices a 12-vertex quad keeps.
int32_t port_camera_clip_quad(const ProjectedPoint in[4], ClippedQuad* out)
{
    static constexpr double kCornerUv[4][2] = {
        { 1.0, 1.0 },
        { 1.0, 0.0 },
        { 0.0, 0.0 },
        { 0.0, 1.0 },
    };
    // Two buffers of one more vertex than a quad may keep, so that an overflowing stage is seen.
    ClippedVertex stages[2][kClippedQuadCapacity + 1];
    int32_t count = 4;
    for (int corner = 0; corner < 4; ++corner) {
        ClippedVertex& vertex = stages[0][corner];
        vertex = ClippedVertex {};
        vertex.w = in[corner].w;
        vertex.clip_x = in[corner].clip_x;
        vertex.clip_y = in[corner].clip_y;
        vertex.clip_z = in[corner].clip_z;
        vertex.u = kCornerUv[corner][0];
        vertex.v = kCornerUv[corner][1];
    }
    // Set before the first early return, so a rejected quad leaves an empty result that quad_uv
    // refuses.
    out->count = 0;
    int current = 0;
    for (int32_t plane = 0; plane < 6; ++plane) {
        const ClippedVertex* from = stages[current];
        ClippedVertex* to = stages[1 - current];
        int32_t emitted = 0;
        for (int32_t index = 0; index < count; ++index) {
            // For index 0 this is the last vertex, so the closing edge of the polygon is clipped
            // too.
            const ClippedVertex& previous = from[(index + count - 1) % count];
            const ClippedVertex& vertex = from[index];
            const double previous_value = plane_value(previous, plane);
            const double value = plane_value(vertex, plane);
            // The edge crosses the plane, and since only one end is negative the divisor below
            // cannot be 0. Values -1 and 3 give t = -1 / -4 = 0.25, where the plane value is -1 +
            // 4 x 0.25 = 0.
            if ((previous_value < 0.0) != (value < 0.0)) {
                if (emitted == kClippedQuadCapacity)
                    return 0;
                to[emitted++] = interpolate(previous, vertex, previous_value / (previous_value - value));
            }
            // A vertex exactly on the plane is kept. If a neighbour lies outside, the crossing
            // falls on the same spot, and the duplicate only adds triangles without area, which
            // quad_uv skips.
            if (value >= 0.0) {
                if (emitted == kClippedQuadCapacity)
                    return 0;
                to[emitted++] = vertex;
            }
        }
        // Nothing is left on the kept side; going on with a count of 0 would also leave the next
        // plane without a polygon.
        if (emitted == 0)
            return 0;
        count = emitted;
        current = 1 - current;
    }
    for (int32_t index = 0; index < count; ++index) {
        ClippedVertex& vertex = stages[current][index];
        // The side planes keep w at 0 or above, but a vertex at the eye itself can still have w =
        // 0, which has no screen position; the whole quad is then dropped.
        if (!(vertex.w > 0.0))
            return 0;
        screen_position(vertex.clip_x, vertex.clip_y, vertex.w, &vertex.screen_x, &vertex.screen_y);
        out->vertices[index] = vertex;
    }
    out->count = count;
    return count;
}

// Clips the quad and gives the pixel rectangle to scan, in pixels of the scaled screen, with x1
// and y1 exclusive. It returns 0 for a quad with nothing to draw; when clipping fails the
// rectangle is all zeros.
int32_t quad_bounds(const ProjectedPoint in[4], ClippedQuad* out, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1)
{
    *x0 = *y0 = *x1 = *y1 = 0;
    if (port_camera_clip_quad(in, out) < 3)
        return 0;
    const double scale = projection_state.camera_scale;
    double min_x = out->vertices[0].screen_x;
    double max_x = min_x;
    double min_y = out->vertices[0].screen_y;
    double max_y = min_y;
    for (int32_t index = 1; index < out->count; ++index) {
        min_x = std::fmin(min_x, out->vertices[index].screen_x);
        max_x = std::fmax(max_x, out->vertices[index].screen_x);
        min_y = std::fmin(min_y, out->vertices[index].screen_y);
        max_y = std::fmax(max_y, out->vertices[index].screen_y);
    }
    // Rounding down and adding 1 on the far side covers every pixel touched: at scale 2, x from
    // 10.25 to 20.5 becomes 20.5 to 41, so x0 = 20 and x1 = 42.
    int32_t left = static_cast<int32_t>(floor_limited(min_x * scale, kScreenLimit));
    int32_t top = static_cast<int32_t>(floor_limited(min_y * scale, kScreenLimit));
    int32_t right = static_cast<int32_t>(floor_limited(max_x * scale, kScreenLimit)) + 1;
    int32_t bottom = static_cast<int32_t>(floor_limited(max_y * scale, kScreenLimit)) + 1;
    *x0 = left < 0 ? 0 : left;
    *y0 = top < 0 ? 0 : top;
    *x1 = right > kScreenWidth * projection_state.camera_scale ? kScreenWidth * projection_state.camera_scale : right;
    *y1 = bottom > kScreenHeight * projection_state.camera_scale ? kScreenHeight * projection_state.camera_scale
                                                                 : bottom;
    return *x0 < *x1 && *y0 < *y1 ? 1 : 0;
}

// Finds the texture position of scaled screen pixel (px, py) in a clipped quad. It returns 1 only
// when u and v are both in 0 up to but not including 1, so a texel index made from them stays
// inside the texture.
int32_t quad_uv(const ClippedQuad& quad, int32_t px, int32_t py, double* u, double* v)
{
    if (quad.count < 3)
        return 0;
    const double scale = projection_state.camera_scale;
    const double x = px / scale;
    const double y = py / scale;
    const ClippedVertex& first = quad.vertices[0];
    // The polygon is cut into triangles that share vertex 0; a clipped convex quad stays convex,
    // so together they cover it. The first one containing the point decides.
    for (int32_t index = 2; index < quad.count; ++index) {
        const ClippedVertex* corners[3] = { &first, &quad.vertices[index - 1], &quad.vertices[index] };
        const double area = (corners[1]->screen_x - first.screen_x) * (corners[2]->screen_y - first.screen_y)
            - (corners[2]->screen_x - first.screen_x) * (corners[1]->screen_y - first.screen_y);
        if (area == 0.0)
            continue;
        // Each weight is the area of the triangle the point makes with the opposite edge, over the whole.
        double weights[3];
        for (int k = 0; k < 3; ++k) {
            const ClippedVertex& a = *corners[(k + 1) % 3];
            const ClippedVertex& b = *corners[(k + 2) % 3];
            weights[k] = ((a.screen_x - x) * (b.screen_y - y) - (b.screen_x - x) * (a.screen_y - y)) / area;
        }
        // The areas are signed and divided by the signed whole, so inside points have no negative
        // weight whichever way the triangle winds.
        if (weights[0] < 0.0 || weights[1] < 0.0 || weights[2] < 0.0)
            continue;
        // Across the screen 1 / w and u / w are linear, while u itself is not. Halfway between a
        // corner with w = 1, u = 0 and one with w = 3, u = 1, the sums are 0.6667 and 0.1667, so u
        // is 0.25 instead of 0.5.
        double inverse_depth = 0.0;
        double u_sum = 0.0;
        double v_sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double weight = weights[k] / corners[k]->w;
            inverse_depth += weight;
            u_sum += weight * corners[k]->u;
            v_sum += weight * corners[k]->v;
        }
        // The depth w at this pixel, left for the caller; it is written even when the coordinates
        // then fall outside the texture and the answer is 0.
        projection_state.sample_depth = 1.0 / inverse_depth;
        *u = u_sum / inverse_depth;
        *v = v_sum / inverse_depth;
        return *u >= 0.0 && *u < 1.0 && *v >= 0.0 && *v < 1.0 ? 1 : 0;
    }
    return 0;
}

// --- Ground plane inverse ----------------------------------------------------------------------------------------

void invert_ground()
{
    // The ground has world z = 0, so row 2 is not needed, and the clip z column is left out. With
    // 32 world units to the map pixel, 32 x m / 4096 gives the divisions by 128 below; map y
    // points down, hence the minus signs.
    const int32_t(&m)[4][4] = map_camera_state.data_022a7d5c.view_projection;
    // (clip x, clip y, w) = (X, Y, 1)·G for a ground point (X, Y) in map pixels.
    const double g[3][3] = {
        { m[0][0] / 128.0, m[0][1] / 128.0, m[0][3] / 128.0 },
        { -(m[1][0] / 128.0), -(m[1][1] / 128.0), -(m[1][3] / 128.0) },
        { double(m[3][0]), double(m[3][1]), double(m[3][3]) },
    };
    const double c00 = g[1][1] * g[2][2] - g[1][2] * g[2][1];
    const double c01 = g[1][2] * g[2][0] - g[1][0] * g[2][2];
    const double c02 = g[1][0] * g[2][1] - g[1][1] * g[2][0];
    const double determinant = g[0][0] * c00 + g[0][1] * c01 + g[0][2] * c02;
    // An eye at height 0 sees the ground edge on, so no screen point maps back to one place. The
    // flag then keeps the stale inverse from being used.
    projection_state.ground_valid = determinant != 0.0 && map_camera_state.data_022a7d5c.eye_z != 0;
    if (!projection_state.ground_valid)
        return;
    projection_state.inverse[0][0] = c00 / determinant;
    projection_state.inverse[0][1] = (g[0][2] * g[2][1] - g[0][1] * g[2][2]) / determinant;
    projection_state.inverse[0][2] = (g[0][1] * g[1][2] - g[0][2] * g[1][1]) / determinant;
    projection_state.inverse[1][0] = c01 / determinant;
    projection_state.inverse[1][1] = (g[0][0] * g[2][2] - g[0][2] * g[2][0]) / determinant;
    projection_state.inverse[1][2] = (g[0][2] * g[1][0] - g[0][0] * g[1][2]) / determinant;
    projection_state.inverse[2][0] = c02 / determinant;
    projection_state.inverse[2][1] = (g[0][1] * g[2][0] - g[0][0] * g[2][1]) / determinant;
    projection_state.inverse[2][2] = (g[0][0] * g[1][1] - g[0][1] * g[1][0]) / determinant;
}

// Copies the inverse out for callers that map many points themselves; out is untouched when there
// is none.
bool port_camera_ground_inverse(double out[3][3])
{
    if (!projection_state.ground_valid)
        return false;
    std::memcpy(out, projection_state.inverse, sizeof(projection_state.inverse));
    return true;
}

// Without a ground point both outputs get kBehindEye, so callers can test either one.
void port_camera_ground(double screen_x, double screen_y, double* map_x, double* map_y)
{
    if (!ground_point(screen_x, screen_y, map_x, map_y))
        *map_x = *map_y = kBehindEye;
}

// Gives the map cell under a screen point and refuses points off the map, unlike
// port_camera_tile_at, which moves them to the nearest edge.
int32_t port_camera_screen_tile(
    int32_t screen_x, int32_t screen_y, int32_t map_width, int32_t map_height, int32_t* cell_x, int32_t* cell_y)
{
    double x = 0.0;
    double y = 0.0;
    if (!ground_point(screen_x, screen_y, &x, &y))
        return 0;
    // Tested before the casts, so the values are not negative and truncation is the same as
    // rounding down. The negated form also refuses NaN. A map 30 cells wide accepts x below 480,
    // which gives cells 0 to 29.
    if (!(x >= 0.0 && x < 16.0 * map_width && y >= 0.0 && y < 16.0 * map_height))
        return 0;
    *cell_x = static_cast<int32_t>(x / 16.0);
    *cell_y = static_cast<int32_t>(y / 16.0);
    return 1;
}

// Finds the ground position in world units by following a ray in fixed point. It works from the
// view matrix alone, so it needs neither the projection nor invert_ground.
int32_t Map3d_ScreenToTilePos(int32_t screen_x, int32_t screen_y, int32_t* world_x, int32_t* world_y)
{
    Mtx43 to_world;
    if (MTX_Inverse43(map_camera_state.data_022a7d5c.view, to_world) != 0)
        return 0;
    // The ray from the eye through the screen point, in eye space (the eye looks along -z).
    const int32_t eye_ray[3] = { (screen_x - 128) * 4096, (96 - screen_y) * 4096, -kScreenFocalLength };
    Vec3 ray;
    for (int axis = 0; axis < 3; ++axis)
        ray[axis] = low32(
            dot(eye_ray[0], to_world[0][axis], eye_ray[1], to_world[1][axis], eye_ray[2], to_world[2][axis]) >> 12);
    // The view maps the eye to the origin, so the translation row of its inverse is the eye's
    // world position.
    const Vec3 eye = { to_world[3][0], to_world[3][1], to_world[3][2] };
    // A level or rising ray never comes down to the ground, and an eye at or below it has no view
    // from above.
    if (ray[2] >= 0 || eye[2] <= 0)
        return 0;
    Vec3 ground;
    // The scale is the share of the ray that brings z to 0: an eye 4.0 high with a ray falling 8.0
    // gives FX_Div(-16384, -32768) = 2048, or 0.5.
    VEC_MultAdd(FX_Div(-eye[2], ray[2]), ray, eye, ground);
    const BattleState* state = port_current_battle();
    // Without a battle the map counts as one cell, so the results stay within 0 to 511.
    const int32_t width = state != nullptr ? state->map_header_ptr->width : 1;
    const int32_t height = state != nullptr ? state->map_header_ptr->height : 1;
    *world_x = std::clamp(ground[0], 0, std::max(0, width * 512 - 1));
    *world_y = std::clamp(-ground[1], 0, std::max(0, height * 512 - 1));
    return 1;
}

// A cell is 512 world units across, and the clamped position ends at width x 512 - 1, so on a map
// with cells the result is a valid cell even for points past the edge.
int32_t port_camera_tile_at(int32_t screen_x, int32_t screen_y, int32_t* cell_x, int32_t* cell_y)
{
    int32_t x = 0;
    int32_t y = 0;
    if (Map3d_ScreenToTilePos(screen_x, screen_y, &x, &y) == 0)
        return 0;
    *cell_x = x / 512;
    *cell_y = y / 512;
    return 1;
}

void port_projection_reset()
{
    // Replaces the whole state with its initial values, so a quotient, ground inverse or scale set
    // earlier is gone, and the ground queries depend on invert_ground running again.
    projection_state = ProjectionState {};
}
KEST_MODULE_RESET(Subsystem, port_projection_reset)
