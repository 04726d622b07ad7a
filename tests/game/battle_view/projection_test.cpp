#include "game/battle_view/projection.h"
#include "game/rules/map_load.h"
#include "tests/game/battle_view/camera_test_support.h"
#include "tests/param_tables.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace projection_test {
namespace {

using camera_test::CaseName;

using ProjectionTest = camera_test::Fixture<>;

// The camera's perspective: half of 60 degrees, 4:3, near 1, far 8192, W scale 1.
void camera_perspective(Mtx44& out)
{
    G3i_PerspectiveW_(2048, 3547, 5461, 1, 8192, 4096, 0, out);
}

// Sets the camera's eye and angles and rebuilds its matrices and the ground inverse.
void aim(int32_t x, int32_t y, int32_t z, uint16_t ax = 0, uint16_t ay = 0, uint16_t az = 0)
{
    Camera_Set(&map_camera_state.data_022a7d5c, x, y, z, ax, ay, az);
    Mtx44 projection;
    camera_perspective(projection);
    Camera_UpdateViewMatrix(&map_camera_state.data_022a7d5c);
    Camera_BuildMatrices(&map_camera_state.data_022a7d5c, projection);
    invert_ground();
}

// --- Divider -------------------------------------------------------------------------------------------------------

struct DivCase {
    const char* name;
    int32_t numerator;
    int32_t denominator;
    int64_t quotient; // (n x 2^32) / d truncated, or the divider's answer for d = 0 and -2^31 / -1
    int32_t result; // (quotient + 2^19) >> 20, or 0 for the refused divisions
};

const DivCase kDivCases[] = {
    // 3547 x 2^21 exactly; 7094 is 2 x 3547.
    { "cotangent_of_thirty_degrees", 3547, 2048, 7438598144LL, 7094 },
    // 2048 x 2^32 / 3547 = 2479868345.9 truncated; 2365.02 to nearest.
    { "tangent_of_thirty_degrees", 2048, 3547, 2479868345LL, 2365 },
    { "by_zero_non_negative", 4096, 0, -1, 0 },
    { "by_zero_zero", 0, 0, -1, 0 },
    { "by_zero_negative", -4096, 0, 1, 0 },
    { "most_negative_by_minus_one", INT32_MIN, -1, INT64_MIN, 0 },
    // -7 x 2^31: -3.5 exactly, -14336 in fx32.
    { "negative_half", -7, 2, -15032385536LL, -14336 },
    // -2^32 / 3 = -1431655765.3 truncated toward zero; -1365.33 rounds to -1365.
    { "negative_truncates_toward_zero", -1, 3, -1431655765LL, -1365 },
    // 7094 x 2^32 / 5461 = 5579289140.9; 5320.8 to nearest.
    { "cotangent_over_aspect", 7094, 5461, 5579289140LL, 5321 },
};

class DividerModelTest : public camera_test::Fixture<kest_test::TableTest<DivCase>> { };

KEST_TABLE_TEST(DividerModelTest, FxDivAndTheRegister)
{
    const DivCase& c = table_row();
    EXPECT_EQ(FX_Div(c.numerator, c.denominator), c.result);
    EXPECT_EQ(Divider_WaitRawQuotient64(), c.quotient);
    PortNative_DividerStart(0, 1);
    FX_DivAsync(c.numerator, c.denominator);
    EXPECT_EQ(Divider_WaitRawQuotient64(), c.quotient);
    if (c.denominator != 0 && !(c.numerator == INT32_MIN && c.denominator == -1)) {
        EXPECT_EQ(FX_GetDivResult(), c.result);
    }
}

KEST_TABLE(Divider, DividerModelTest, kest_test::table_rows(kDivCases), CaseName());

TEST_F(ProjectionTest, ReciprocalThroughTheDivider)
{
    FX_InvAsync(4096); // 1.0: 2^32, one in fx32
    EXPECT_EQ(Divider_WaitRawQuotient64(), int64_t { 1 } << 32);
    EXPECT_EQ(FX_GetDivResult(), 4096);
    FX_InvAsync(8192);
    EXPECT_EQ(FX_GetDivResult(), 2048);
    FX_InvAsync(-3); // 2^44 / -3 truncated toward zero
    EXPECT_EQ(Divider_WaitRawQuotient64(), -5864062014805LL);
    FX_InvAsync(0);
    EXPECT_EQ(Divider_WaitRawQuotient64(), -1);
}

// --- Elementary matrices ---------------------------------------------------------------------------------------------

::testing::AssertionResult same43(const Mtx43& got, const int32_t (&want)[4][3])
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            if (got[row][column] != want[row][column])
                return ::testing::AssertionFailure() << "entry [" << row << "][" << column << "] is "
                                                     << got[row][column] << ", want " << want[row][column];
    return ::testing::AssertionSuccess();
}

TEST_F(ProjectionTest, ElementaryRotationsHoldSineAndCosineInTheirRows)
{
    Mtx43 m;
    MTX_Identity43(m);
    EXPECT_TRUE(same43(m, { { 4096, 0, 0 }, { 0, 4096, 0 }, { 0, 0, 4096 }, { 0, 0, 0 } }));
    MTX_RotX43_(m, 100, 200);
    EXPECT_TRUE(same43(m, { { 4096, 0, 0 }, { 0, 200, 100 }, { 0, -100, 200 }, { 0, 0, 0 } }));
    MTX_RotY43_(m, 100, 200);
    EXPECT_TRUE(same43(m, { { 200, 0, -100 }, { 0, 4096, 0 }, { 100, 0, 200 }, { 0, 0, 0 } }));
    Matrix_SetZTurn43FromSinCos(m, 100, 200);
    EXPECT_TRUE(same43(m, { { 200, 100, 0 }, { -100, 200, 0 }, { 0, 0, 4096 }, { 0, 0, 0 } }));
}

TEST_F(ProjectionTest, Concat43MultipliesRotationsAndCarriesTheTranslation)
{
    // a: a quarter turn about Z moved by (4096, 8192, -4096); b: a quarter turn about X moved by (10, 20, 30).
    Mtx43 a = { { 0, 4096, 0 }, { -4096, 0, 0 }, { 0, 0, 4096 }, { 4096, 8192, -4096 } };
    Mtx43 b = { { 4096, 0, 0 }, { 0, 0, 4096 }, { 0, -4096, 0 }, { 10, 20, 30 } };
    // By hand: rows of a times b; translation (4096, 8192, -4096)·b.R + b.t = (4096, 4096, 8192) + (10, 20, 30).
    const int32_t want[4][3] = { { 0, 0, 4096 }, { -4096, 0, 0 }, { 0, -4096, 0 }, { 4106, 4116, 8222 } };
    Mtx43 out;
    MTX_Concat43(a, b, out);
    EXPECT_TRUE(same43(out, want));
    Mtx43 aliased_a;
    std::memcpy(aliased_a, a, sizeof(a));
    MTX_Concat43(aliased_a, b, aliased_a);
    EXPECT_TRUE(same43(aliased_a, want));
    MTX_Concat43(a, b, b);
    EXPECT_TRUE(same43(b, want));
}

TEST_F(ProjectionTest, ConcatProductsShiftTowardMinusInfinity)
{
    // Entries whose exact products are fractions: 3 x -2048 / 4096 = -1.5 gives -2; 3 x 2048 / 4096 gives 1.
    Mtx43 a = { { 3, 0, 0 }, { 0, 3, 0 }, { 0, 0, 4096 }, { 1, 1, 1 } };
    Mtx43 b = { { -2048, 0, 0 }, { 0, 2048, 0 }, { 0, 0, 4096 }, { 0, 0, 0 } };
    Mtx43 out;
    MTX_Concat43(a, b, out);
    // The translation row: (1 x -2048) >> 12 = -1, (1 x 2048) >> 12 = 0, (1 x 4096) >> 12 = 1.
    EXPECT_TRUE(same43(out, { { -2, 0, 0 }, { 0, 1, 0 }, { 0, 0, 4096 }, { -1, 0, 1 } }));

    Mtx44 p = { { 3, 0, 0, 0 }, { 0, -5, 0, 0 }, { 0, 0, 4096, 0 }, { 7, 0, 0, 4096 } };
    Mtx44 q = { { -2048, 1, 0, 0 }, { 0, 2048, 0, 0 }, { 0, 0, 4096, 0 }, { 0, 0, 0, 4096 } };
    MTX_Concat44(p, q, q);
    // One product in each entry: 3 x -2048 / 4096 = -1.5 gives -2; 3 x 1 / 4096 gives 0; -5 x 2048 / 4096 = -2.5
    // gives -3; 7 x -2048 / 4096 = -3.5 gives -4; 7 x 1 / 4096 gives 0.
    EXPECT_EQ(q[0][0], -2);
    EXPECT_EQ(q[0][1], 0);
    EXPECT_EQ(q[1][1], -3);
    EXPECT_EQ(q[3][0], -4);
    EXPECT_EQ(q[3][1], 0);
    EXPECT_EQ(q[3][3], 4096);
}

TEST_F(ProjectionTest, ExpandTakeMoveAndMultAdd)
{
    const Mtx43 m = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 }, { 10, 11, 12 } };
    Mtx44 wide;
    Matrix_Expand43Into44(m, wide);
    const int32_t want_wide[4][4] = { { 1, 2, 3, 0 }, { 4, 5, 6, 0 }, { 7, 8, 9, 0 }, { 10, 11, 12, 4096 } };
    EXPECT_EQ(std::memcmp(wide, want_wide, sizeof(wide)), 0);
    Mtx33 upper;
    Matrix_Take33From44(wide, upper);
    const int32_t want_upper[3][3] = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } };
    EXPECT_EQ(std::memcmp(upper, want_upper, sizeof(upper)), 0);

    // Moving along the local axes of a quarter turn about Z: (x, y, z)·R >> 12 is added to the translation.
    const Mtx43 turn = { { 0, 4096, 0 }, { -4096, 0, 0 }, { 0, 0, 2048 }, { 100, 200, 300 } };
    Mtx43 moved;
    Matrix_MoveAlongLocalAxes43(turn, moved, 10, 20, -3);
    // (10, 20, -3)·R = (-20 x 4096, 10 x 4096, -3 x 2048) / 4096 = (-20, 10, -1.5 -> -2).
    EXPECT_TRUE(same43(moved, { { 0, 4096, 0 }, { -4096, 0, 0 }, { 0, 0, 2048 }, { 80, 210, 298 } }));

    const Vec3 a = { 4096, -3, 6 };
    const Vec3 b = { 1, 2, 3 };
    Vec3 out;
    VEC_MultAdd(2048, a, b, out);
    // 0.5 x a: 2048, -1.5 -> -2, 3.
    EXPECT_EQ(out[0], 2049);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 6);
}

TEST_F(ProjectionTest, InvertsADiagonalAndAQuarterTurnExactly)
{
    Mtx33 diagonal = { { 8192, 0, 0 }, { 0, 2048, 0 }, { 0, 0, 4096 } };
    Mtx33 out;
    ASSERT_EQ(Matrix_Invert3x3(diagonal, out), 0);
    const int32_t want[3][3] = { { 2048, 0, 0 }, { 0, 8192, 0 }, { 0, 0, 4096 } };
    EXPECT_EQ(std::memcmp(out, want, sizeof(out)), 0);

    Mtx33 turn = { { 0, 4096, 0 }, { -4096, 0, 0 }, { 0, 0, 4096 } };
    ASSERT_EQ(Matrix_Invert3x3(turn, turn), 0); // in place
    const int32_t transposed[3][3] = { { 0, -4096, 0 }, { 4096, 0, 0 }, { 0, 0, 4096 } };
    EXPECT_EQ(std::memcmp(turn, transposed, sizeof(turn)), 0);
}

TEST_F(ProjectionTest, InvertRoundsTheFirstRowCofactorsAndTruncatesTheOthers)
{
    const Mtx33 m = { { 4000, 300, -200 }, { -150, 4100, 50 }, { 100, -80, 3900 } };
    Mtx33 out;
    ASSERT_EQ(Matrix_Invert3x3(m, out), 0);
    // From the rule by hand: cofactors of the first row to nearest 3905, 144, -97; determinant 3829; reciprocal
    // (2^44 / 3829 + 2^19) >> 20 = 4382; every entry (cofactor x 4382) >> 12, the other six cofactors truncated.
    const int32_t want[3][3] = { { 4177, -302, 217 }, { 154, 4079, -45 }, { -104, 90, 4294 } };
    EXPECT_EQ(std::memcmp(out, want, sizeof(out)), 0);
    // The reciprocal went through the divider.
    EXPECT_EQ(Divider_WaitRawQuotient64(), (int64_t { 1 } << 44) / 3829);

    // The 4x3 inverse adds the translation -(t·R^-1) = -((1000, -2000, 3000)·out >> 12): the products sum to
    // 4177000 - 308000 - 312000 = 3557000 (868.4, floor 868), -302000 - 8158000 + 270000 = -8190000 (-1999.51, floor
    // -2000) and 217000 + 90000 + 12882000 = 13189000 (3219.97, floor 3219).
    const Mtx43 moved = { { 4000, 300, -200 }, { -150, 4100, 50 }, { 100, -80, 3900 }, { 1000, -2000, 3000 } };
    Mtx43 inverse43;
    ASSERT_EQ(MTX_Inverse43(moved, inverse43), 0);
    EXPECT_TRUE(
        same43(inverse43, { { 4177, -302, 217 }, { 154, 4079, -45 }, { -104, 90, 4294 }, { -868, 2000, -3219 } }));
}

TEST_F(ProjectionTest, SingularMatrixLeavesTheOutputAndReportsMinusOne)
{
    const Mtx33 singular = { { 4096, 8192, 0 }, { 2048, 4096, 0 }, { 0, 0, 4096 } };
    Mtx33 out = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } };
    EXPECT_EQ(Matrix_Invert3x3(singular, out), -1);
    const int32_t untouched[3][3] = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } };
    EXPECT_EQ(std::memcmp(out, untouched, sizeof(out)), 0);
    Mtx43 out43 = {};
    const Mtx43 singular43 = { { 0, 0, 0 }, { 0, 4096, 0 }, { 0, 0, 4096 }, { 5, 5, 5 } };
    EXPECT_EQ(MTX_Inverse43(singular43, out43), -1);
    EXPECT_TRUE(same43(out43, { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } }));
}

TEST_F(ProjectionTest, WordCopiesHandleOverlap)
{
    alignas(4) int32_t words[16];
    for (int32_t index = 0; index < 16; ++index)
        words[index] = index;
    MI_Copy48B(words, words + 2); // forward overlap
    for (int32_t index = 0; index < 12; ++index)
        EXPECT_EQ(words[index + 2], index);
    for (int32_t index = 0; index < 16; ++index)
        words[index] = index;
    MI_Copy36B(words + 3, words); // backward overlap
    for (int32_t index = 0; index < 9; ++index)
        EXPECT_EQ(words[index], index + 3);
}

TEST(ProjectionDeathTest, MisalignedWordCopyAborts)
{
    alignas(4) uint8_t bytes[64] = {};
    EXPECT_DEATH(MI_Copy36B(bytes + 1, bytes + 20), "MI_Copy36B: .* is not word-aligned");
    EXPECT_DEATH(MI_Copy48B(bytes, bytes + 2), "MI_Copy48B: .* is not word-aligned");
}

// --- Perspective and camera matrices ---------------------------------------------------------------------------------

TEST_F(ProjectionTest, CameraPerspectiveMatrix)
{
    Mtx44 p;
    std::memset(p, 0x55, sizeof(p));
    camera_perspective(p);
    // cot 30 degrees = 7094; 7094 / 5461 to nearest = 5321; 4096 / (1 - 8192) as q = 2^44 / -8191 truncated:
    // m22 = (8193 q + 2^31) >> 32 = -4097, m32 = (4 q + 2^31) >> 32 = -2.
    const int32_t want[4][4] = { { 5321, 0, 0, 0 }, { 0, 7094, 0, 0 }, { 0, 0, -4097, -4096 }, { 0, 0, -2, 0 } };
    EXPECT_EQ(std::memcmp(p, want, sizeof(p)), 0);
}

TEST_F(ProjectionTest, PerspectiveWithAWScale)
{
    Mtx44 p;
    G3i_PerspectiveW_(2048, 3547, 5461, 1, 8192, 8192, 0, p);
    // cot = 7094 x 2 = 14188; 14188 / 5461 to nearest 10642; q doubled: m22 = -8194, m32 = (4 x 2q + 2^31) >> 32 = -4.
    EXPECT_EQ(p[0][0], 10642);
    EXPECT_EQ(p[1][1], 14188);
    EXPECT_EQ(p[2][2], -8194);
    EXPECT_EQ(p[2][3], -8192);
    EXPECT_EQ(p[3][2], -4);
    EXPECT_EQ(p[3][3], 0);
}

TEST_F(ProjectionTest, SineAndCosineComeFromTheTable)
{
    struct Angle {
        uint16_t angle;
        int32_t sine, cosine;
    };
    // A quarter turn is exact; 45 degrees is round(4096 / sqrt 2) = 2896; the low 4 bits do not select a pair.
    const Angle angles[] = { { 0, 0, 4096 }, { 0x4000, 4096, 0 }, { 0x4008, 4096, 0 }, { 0x8000, 0, -4096 },
        { 0xC000, -4096, 0 }, { 0x2000, 2896, 2896 } };
    for (const Angle& a : angles) {
        int32_t sine = 0;
        int32_t cosine = 0;
        Camera_SinCos(a.angle, &sine, &cosine);
        EXPECT_EQ(sine, a.sine) << a.angle;
        EXPECT_EQ(cosine, a.cosine) << a.angle;
    }
}

TEST_F(ProjectionTest, ViewMatrixOfAStraightDownCamera)
{
    aim(4096, -4096, 4096);
    EXPECT_TRUE(same43(map_camera_state.data_022a7d5c.view,
        { { 4096, 0, 0 }, { 0, 4096, 0 }, { 0, 0, 4096 }, { -4096, 4096, -4096 } }));
    const int32_t identity[3][3] = { { 4096, 0, 0 }, { 0, 4096, 0 }, { 0, 0, 4096 } };
    EXPECT_EQ(std::memcmp(map_camera_state.data_022a7d5c.view_rotation_inverse, identity, sizeof(identity)), 0);
    // expand(view)·P: the rows of P, and the translation row (-4096 x 5321, 4096 x 7094, -4096 x -4097 + 4096 x -2,
    // -4096 x -4096) / 4096.
    const int32_t want[4][4]
        = { { 5321, 0, 0, 0 }, { 0, 7094, 0, 0 }, { 0, 0, -4097, -4096 }, { -5321, 7094, 4095, 4096 } };
    EXPECT_EQ(std::memcmp(map_camera_state.data_022a7d5c.view_projection, want, sizeof(want)), 0);
}

TEST_F(ProjectionTest, ViewMatrixOfATiltedCamera)
{
    // The kit's preset 1: eye (4096, -9216, 6144), turned 0xE800 about X, pair 0xE80 = 3712 of the table: 326.25
    // degrees, sine round(4096 x -0.55557) = -2276, cosine round(4096 x 0.83147) = 3406. The rows hold
    // {1, 0, 0}, {0, c, s}, {0, -s, c}; the translation is -eye·R, floored: x -4096; y (9216 x 3406 - 6144 x 2276)
    // / 4096 = 17405952 / 4096 = 4249.5, so 4249; z (9216 x -2276 - 6144 x 3406) / 4096 = -10230 exactly.
    const kit::CameraPresetValues& preset = kit::kCameraPresetValues[1];
    aim(preset.x, preset.y, preset.z, preset.angle_x, preset.angle_y, preset.angle_z);
    const int32_t want[4][3] = { { 4096, 0, 0 }, { 0, 3406, -2276 }, { 0, 2276, 3406 }, { -4096, 4249, -10230 } };
    EXPECT_TRUE(same43(map_camera_state.data_022a7d5c.view, want));
    // The rotation inverse is the transpose, within the rounding of the fixed-point adjugate.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(map_camera_state.data_022a7d5c.view_rotation_inverse[row][column], want[column][row], 4)
                << row << column;
}

TEST_F(ProjectionTest, ViewProjectionInverseUndoesTheUpperLeft)
{
    const kit::CameraPresetValues& preset = kit::kCameraPresetValues[2];
    aim(preset.x, preset.y, preset.z, preset.angle_x, preset.angle_y, preset.angle_z);
    const MapCamera& camera = map_camera_state.data_022a7d5c;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                sum += double(camera.view_projection[row][k]) * camera.view_projection_inverse[k][column];
            EXPECT_NEAR(sum / 4096.0, row == column ? 4096.0 : 0.0, 8.0) << row << column;
        }
}

// --- Point projection -----------------------------------------------------------------------------------------------

TEST_F(ProjectionTest, ProjectsWorldPointsOfAStraightDownCamera)
{
    aim(4096, -4096, 4096);
    ProjectedPoint p;
    project_world(4096, -4096, 0, &p);
    EXPECT_DOUBLE_EQ(p.w, 4096.0);
    EXPECT_DOUBLE_EQ(p.clip_x, 0.0);
    EXPECT_DOUBLE_EQ(p.clip_y, 0.0);
    EXPECT_DOUBLE_EQ(p.clip_z, 4095.0);
    EXPECT_DOUBLE_EQ(p.screen_x, 128.0);
    EXPECT_DOUBLE_EQ(p.screen_y, 96.0);

    // Half a cell to the right: clip x = 512 x 5321 >> 12 = 665 (665.125 floored).
    project_world(4096 + 512, -4096, 0, &p);
    EXPECT_DOUBLE_EQ(p.clip_x, 665.0);
    EXPECT_DOUBLE_EQ(p.screen_x, 128.0 + 665.0 * 128.0 / 4096.0);
    EXPECT_DOUBLE_EQ(p.screen_y, 96.0);
}

TEST_F(ProjectionTest, PointsAtOrBehindTheEyePlaneAreOffScreen)
{
    aim(4096, -4096, 4096);
    ProjectedPoint p;
    project_world(4096, -4096, 4096, &p); // the eye's own height: w = 0
    EXPECT_DOUBLE_EQ(p.w, 0.0);
    EXPECT_DOUBLE_EQ(p.screen_x, -100000.0);
    EXPECT_DOUBLE_EQ(p.screen_y, -100000.0);
    project_world(0, 0, 8192, &p); // above the eye
    EXPECT_LT(p.w, 0.0);
    EXPECT_DOUBLE_EQ(p.screen_x, -100000.0);
    int32_t sx = 0;
    int32_t sy = 0;
    aim(4096, -4096, 0); // the eye on the ground: every ground point lies on the eye plane
    port_map_camera_point(10.0f, 10.0f, &sx, &sy);
    EXPECT_EQ(sx, -100000);
    EXPECT_EQ(sy, -100000);
}

TEST_F(ProjectionTest, MapPointsAreScaledAndTruncatedToWorldUnits)
{
    aim(4096, -4096, 4096);
    ProjectedPoint p;
    // (128.9, 128.5) map pixels: world (4124, -4112) after truncation. clip x = 28 x 5321 >> 12 = 36;
    // clip y = -16 x 7094 >> 12 = -28 (-27.7 floored).
    port_camera_project(128.9, 128.5, 0.0, &p);
    EXPECT_DOUBLE_EQ(p.clip_x, 36.0);
    EXPECT_DOUBLE_EQ(p.clip_y, -28.0);
    EXPECT_DOUBLE_EQ(p.screen_x, 128.0 + 36.0 * 128.0 / 4096.0);
    EXPECT_DOUBLE_EQ(p.screen_y, 96.0 + 28.0 * 96.0 / 4096.0);
    int32_t sx = 0;
    int32_t sy = 0;
    port_map_camera_point(128.9f, 128.5f, &sx, &sy);
    EXPECT_EQ(sx, 129);
    EXPECT_EQ(sy, 96);
    // A height lifts the point toward the eye: w = (4096 x 4096 - 32 x 8 x 4096) / 4096.
    port_camera_project(128.0, 128.0, 8.0, &p);
    EXPECT_DOUBLE_EQ(p.w, 4096.0 - 256.0);
}

TEST_F(ProjectionTest, UprightQuadCornersUseTheEyeAxes)
{
    aim(4096, -4096, 4096);
    ProjectedPoint corners[4];
    port_camera_quad(128.0, 128.0, 16.0, 32.0, 0, corners);
    // With the identity axes the corners lie at base (4096, -4096) + (p, q): (260, -4), (260, 1024), (-256, 1024),
    // (-256, -4) world units; clip x = p x 5321 >> 12 (260: 337.8, so 337; -256: -332.6, so -333), clip y =
    // q x 7094 >> 12 (-4: -6.9, so -7; 1024: 1773.5, so 1773).
    const double want[4][2] = { { 337, -7 }, { 337, 1773 }, { -333, 1773 }, { -333, -7 } };
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_DOUBLE_EQ(corners[corner].clip_x, want[corner][0]) << corner;
        EXPECT_DOUBLE_EQ(corners[corner].clip_y, want[corner][1]) << corner;
        EXPECT_DOUBLE_EQ(corners[corner].w, 4096.0) << corner;
    }
    port_camera_quad(128.0, 128.0, 16.0, 32.0, 1, corners); // raised one map pixel: 32 more world units up
    EXPECT_DOUBLE_EQ(corners[0].clip_y, 48.0); // (-4 + 32) x 7094 >> 12 = 48.49, so 48
}

// --- Clipping ------------------------------------------------------------------------------------------------------

// A projected point from clip coordinates, with the screen position of the rule.
ProjectedPoint clip_point(double x, double y, double z, double w)
{
    ProjectedPoint p { -100000.0, -100000.0, w, x, y, z };
    if (w > 0) {
        p.screen_x = 128.0 + 128.0 * x / w;
        p.screen_y = 96.0 - 96.0 * y / w;
    }
    return p;
}

struct Vertex {
    double x, y, w, u, v;
};

struct ClipCase {
    const char* name;
    double corners[4][4]; // x, y, z, w
    int32_t count;
    std::vector<Vertex> vertices; // checked when not empty
};

const ClipCase kClipCases[] = {
    { "inside_keeps_order", { { 0.5, -0.5, 0, 1 }, { 0.5, 0.5, 0, 1 }, { -0.5, 0.5, 0, 1 }, { -0.5, -0.5, 0, 1 } }, 4,
        { { 0.5, -0.5, 1, 1, 1 }, { 0.5, 0.5, 1, 1, 0 }, { -0.5, 0.5, 1, 0, 0 }, { -0.5, -0.5, 1, 0, 1 } } },
    // The left half crosses w + x = 0 at x = -1: the new vertices sit half-way along the top and bottom edges.
    { "left_plane_cuts_two_edges",
        { { -0.5, -0.5, 0, 1 }, { -0.5, 0.5, 0, 1 }, { -1.5, 0.5, 0, 1 }, { -1.5, -0.5, 0, 1 } }, 4,
        { { -1, -0.5, 1, 0.5, 1 }, { -0.5, -0.5, 1, 1, 1 }, { -0.5, 0.5, 1, 1, 0 }, { -1, 0.5, 1, 0.5, 0 } } },
    // Corner 1 sticks out past w - x = 0: it is replaced by two vertices, at t = 0.5 and t = 0.25 of its edges.
    { "right_plane_cuts_a_corner",
        { { 0.5, -0.5, 0, 1 }, { 1.5, 0.5, 0, 1 }, { -0.5, 0.5, 0, 1 }, { -0.5, -0.5, 0, 1 } }, 5,
        { { 0.5, -0.5, 1, 1, 1 }, { 1, 0, 1, 1, 0.5 }, { 1, 0.5, 1, 0.75, 0 }, { -0.5, 0.5, 1, 0, 0 },
            { -0.5, -0.5, 1, 0, 1 } } },
    // A diamond past all four side planes becomes an octagon.
    { "all_side_planes", { { 1.6, 0, 0, 1 }, { 0, 1.6, 0, 1 }, { -1.6, 0, 0, 1 }, { 0, -1.6, 0, 1 } }, 8, {} },
    { "outside", { { 2, 0, 0, 1 }, { 3, 0, 0, 1 }, { 3, 0.5, 0, 1 }, { 2, 0.5, 0, 1 } }, 0, {} },
    { "behind_the_eye", { { 0, 0, -3, -1 }, { 0.1, 0, -3, -1 }, { 0.1, 0.1, -3, -1 }, { 0, 0.1, -3, -1 } }, 0, {} },
    // Two corners in front, two behind the eye with the depth of the camera's perspective (z = w - 2 in front,
    // -w - 2 behind): the near plane keeps only the part in front.
    { "crossing_the_eye_plane",
        { { 0.5, -0.5, 0, 2 }, { 0.5, 0.5, 0, 2 }, { -0.5, 0.5, -4, -2 }, { -0.5, -0.5, -4, -2 } }, -1, {} },
};

class QuadClipTest : public camera_test::Fixture<kest_test::TableTest<ClipCase>> { };

KEST_TABLE_TEST(QuadClipTest, ClipsAgainstTheSixPlanes)
{
    const ClipCase& c = table_row();
    ProjectedPoint in[4];
    for (int corner = 0; corner < 4; ++corner)
        in[corner] = clip_point(c.corners[corner][0], c.corners[corner][1], c.corners[corner][2], c.corners[corner][3]);
    ClippedQuad out;
    const int32_t count = port_camera_clip_quad(in, &out);
    EXPECT_EQ(count, out.count);
    if (c.count >= 0)
        ASSERT_EQ(count, c.count);
    else
        ASSERT_TRUE(count >= 3 && count <= 12) << count;
    for (int32_t index = 0; index < count; ++index) {
        const ClippedVertex& v = out.vertices[index];
        EXPECT_GT(v.w, 0.0) << index;
        EXPECT_GE(v.w + v.clip_x, -1e-9) << index;
        EXPECT_GE(v.w - v.clip_x, -1e-9) << index;
        EXPECT_GE(v.w + v.clip_y, -1e-9) << index;
        EXPECT_GE(v.w - v.clip_y, -1e-9) << index;
        EXPECT_GE(v.w + v.clip_z, -1e-9) << index;
        EXPECT_GE(v.w - v.clip_z, -1e-9) << index;
        EXPECT_NEAR(v.screen_x, 128.0 + 128.0 * v.clip_x / v.w, 1e-9) << index;
        EXPECT_NEAR(v.screen_y, 96.0 - 96.0 * v.clip_y / v.w, 1e-9) << index;
    }
    if (c.vertices.empty())
        return;
    ASSERT_EQ(c.vertices.size(), size_t(count));
    for (int32_t index = 0; index < count; ++index) {
        const ClippedVertex& v = out.vertices[index];
        const Vertex& want = c.vertices[index];
        EXPECT_NEAR(v.clip_x, want.x, 1e-12) << index;
        EXPECT_NEAR(v.clip_y, want.y, 1e-12) << index;
        EXPECT_NEAR(v.w, want.w, 1e-12) << index;
        EXPECT_NEAR(v.u, want.u, 1e-12) << index;
        EXPECT_NEAR(v.v, want.v, 1e-12) << index;
    }
}

KEST_TABLE(Clipping, QuadClipTest, kest_test::table_rows(kClipCases), CaseName());

TEST_F(ProjectionTest, ScreenBoxesScaleAndClampToTheScreen)
{
    ProjectedPoint inside[4] = { clip_point(0.5, -0.5, 0, 1), clip_point(0.5, 0.5, 0, 1), clip_point(-0.5, 0.5, 0, 1),
        clip_point(-0.5, -0.5, 0, 1) };
    ClippedQuad quad;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Screen corners (192, 144), (192, 48), (64, 48), (64, 144).
    ASSERT_EQ(quad_bounds(inside, &quad, &x0, &y0, &x1, &y1), 1);
    EXPECT_EQ(quad.count, 4);
    EXPECT_EQ(x0, 64);
    EXPECT_EQ(y0, 48);
    EXPECT_EQ(x1, 193);
    EXPECT_EQ(y1, 145);
    projection_state.camera_scale = 3;
    ASSERT_EQ(quad_bounds(inside, &quad, &x0, &y0, &x1, &y1), 1);
    EXPECT_EQ(x0, 192);
    EXPECT_EQ(y0, 144);
    EXPECT_EQ(x1, 577);
    EXPECT_EQ(y1, 433);
    projection_state.camera_scale = 1;

    // The octagon reaches the screen's edges: the box ends at 256 x 192.
    ProjectedPoint diamond[4]
        = { clip_point(1.6, 0, 0, 1), clip_point(0, 1.6, 0, 1), clip_point(-1.6, 0, 0, 1), clip_point(0, -1.6, 0, 1) };
    ASSERT_EQ(quad_bounds(diamond, &quad, &x0, &y0, &x1, &y1), 1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(x1, 256);
    EXPECT_EQ(y1, 192);

    ProjectedPoint outside[4]
        = { clip_point(2, 0, 0, 1), clip_point(3, 0, 0, 1), clip_point(3, 0.5, 0, 1), clip_point(2, 0.5, 0, 1) };
    EXPECT_EQ(quad_bounds(outside, &quad, &x0, &y0, &x1, &y1), 0);
    EXPECT_EQ(quad.count, 0);
}

// --- Texture lookup ------------------------------------------------------------------------------------------------

ClippedQuad square_quad(double right_w, double left_w)
{
    ClippedQuad quad {};
    quad.count = 4;
    quad.vertices[0] = { 192, 144, right_w, 0, 0, 0, 1, 1 };
    quad.vertices[1] = { 192, 48, right_w, 0, 0, 0, 1, 0 };
    quad.vertices[2] = { 64, 48, left_w, 0, 0, 0, 0, 0 };
    quad.vertices[3] = { 64, 144, left_w, 0, 0, 0, 0, 1 };
    return quad;
}

struct UvCase {
    const char* name;
    int32_t scale, px, py;
    double right_w, left_w;
    int32_t result;
    double u, v, depth;
};

const UvCase kUvCases[] = {
    { "centre", 1, 128, 96, 1, 1, 1, 0.5, 0.5, 1 },
    { "top_left_corner", 1, 64, 48, 1, 1, 1, 0, 0, 1 },
    // On the diagonal shared by the two fan triangles.
    { "shared_edge", 1, 160, 120, 1, 1, 1, 0.75, 0.75, 1 },
    { "right_edge_is_u_one", 1, 192, 72, 1, 1, 0, 1, 0.25, 1 },
    { "supersampled_centre", 3, 384, 288, 1, 1, 1, 0.5, 0.5, 1 },
    // Screen-space half-way between a near (w 1) and a far (w 2) side: 1/3 of the texture, depth 4/3.
    { "perspective_corrected", 1, 128, 96, 2, 1, 1, 1.0 / 3, 1.0 / 3, 4.0 / 3 },
};

class QuadUvTest : public camera_test::Fixture<kest_test::TableTest<UvCase>> { };

KEST_TABLE_TEST(QuadUvTest, InterpolatesThroughTheFan)
{
    const UvCase& c = table_row();
    projection_state.camera_scale = c.scale;
    const ClippedQuad quad = square_quad(c.right_w, c.left_w);
    double u = -1;
    double v = -1;
    ASSERT_EQ(quad_uv(quad, c.px, c.py, &u, &v), c.result);
    EXPECT_NEAR(u, c.u, 1e-12);
    EXPECT_NEAR(v, c.v, 1e-12);
    EXPECT_NEAR(projection_state.sample_depth, c.depth, 1e-12);
}

KEST_TABLE(TextureLookup, QuadUvTest, kest_test::table_rows(kUvCases), CaseName());

TEST_F(ProjectionTest, TextureLookupOutsideAndDegenerateTriangles)
{
    ClippedQuad quad = square_quad(1, 1);
    double u = -1;
    double v = -1;
    EXPECT_EQ(quad_uv(quad, 10, 10, &u, &v), 0);
    EXPECT_EQ(u, -1); // nothing written without a triangle
    // A repeated first vertex makes the first fan triangle empty; the second still covers the pixel.
    quad.vertices[1] = quad.vertices[0];
    EXPECT_EQ(quad_uv(quad, 100, 100, &u, &v), 1);
    EXPECT_NEAR(u, 0.28125, 1e-12); // (100 - 64) / 128
    EXPECT_NEAR(v, 52.0 / 96.0, 1e-12); // (100 - 48) / 96
    quad.count = 2;
    EXPECT_EQ(quad_uv(quad, 100, 100, &u, &v), 0);
}

// --- Ground plane --------------------------------------------------------------------------------------------------

TEST_F(ProjectionTest, GroundUnderTheScreenCentreOfAStraightDownCamera)
{
    aim(4096, -4096, 4096); // above map pixel (128, 128)
    double x = 0;
    double y = 0;
    port_camera_ground(128.0, 96.0, &x, &y);
    EXPECT_NEAR(x, 128.0, 1e-9);
    EXPECT_NEAR(y, 128.0, 1e-9);
    // One screen pixel to the right is 4096 / (128 x 5321 / 128) map pixels = 0.7698 to the right.
    port_camera_ground(129.0, 96.0, &x, &y);
    EXPECT_NEAR(x, 128.0 + 4096.0 / 5321.0, 1e-9);
    int32_t cx = -1;
    int32_t cy = -1;
    ASSERT_EQ(port_camera_screen_tile(128, 96, 10, 10, &cx, &cy), 1);
    EXPECT_EQ(cx, 8);
    EXPECT_EQ(cy, 8);
    EXPECT_EQ(port_camera_screen_tile(128, 96, 8, 10, &cx, &cy), 0); // X = 128 is past a map 8 cells wide
}

TEST_F(ProjectionTest, ScreenToGroundToScreenRoundTripsOfATurnedCamera)
{
    const kit::CameraPresetValues& preset = kit::kCameraPresetValues[2];
    aim(preset.x, preset.y, preset.z, preset.angle_x, preset.angle_y, preset.angle_z);
    for (int32_t sy = 8; sy < 192; sy += 46)
        for (int32_t sx = 8; sx < 256; sx += 60) {
            double x = 0;
            double y = 0;
            port_camera_ground(sx, sy, &x, &y);
            ProjectedPoint p;
            port_camera_project(x, y, 0.0, &p);
            // The projection floors world units and clip values: a fraction of a pixel.
            EXPECT_NEAR(p.screen_x, sx, 0.25) << sx << "," << sy;
            EXPECT_NEAR(p.screen_y, sy, 0.25) << sx << "," << sy;
        }
}

TEST_F(ProjectionTest, CellCentresProjectBackToTheirCells)
{
    const kit::CameraPresetValues& preset = kit::kCameraPresetValues[1];
    aim(preset.x, preset.y, preset.z, preset.angle_x, preset.angle_y, preset.angle_z);
    int32_t checked = 0;
    for (int32_t cy = 0; cy < 20; ++cy)
        for (int32_t cx = 0; cx < 20; ++cx) {
            int32_t sx = 0;
            int32_t sy = 0;
            port_map_camera_point(16.0f * cx + 8.0f, 16.0f * cy + 8.0f, &sx, &sy);
            if (sx < 0 || sx >= 256 || sy < 0 || sy >= 192)
                continue;
            int32_t tx = -1;
            int32_t ty = -1;
            ASSERT_EQ(port_camera_screen_tile(sx, sy, 20, 20, &tx, &ty), 1) << cx << "," << cy;
            EXPECT_EQ(tx, cx);
            EXPECT_EQ(ty, cy);
            ++checked;
        }
    EXPECT_GT(checked, 20); // the camera sees a good part of the map
}

TEST_F(ProjectionTest, AboveTheHorizonThereIsNoCell)
{
    // Tilted 80 degrees from straight down toward the top of the map, 128 map pixels above map point (128, 300): the
    // top row looks 20 degrees above the horizon (its ray meets the ground plane only behind the eye, 350 map pixels
    // below it, off the map), the bottom row meets the ground about 50 degrees from straight down: row 191's ray is
    // atan(95/96 x tan 30) = 29.74 degrees off the axis, 80 - 29.74 = 50.26 from straight down, and meets the ground
    // 128 x tan 50.26 = 153.9 map pixels above the eye's point: y 300 - 153.9 = 146.1, cell row 9.
    aim(4096, -300 * 32, 4096, static_cast<uint16_t>(65536 - 80 * 65536 / 360));
    int32_t cx = -1;
    int32_t cy = -1;
    EXPECT_EQ(port_camera_screen_tile(128, 0, 20, 20, &cx, &cy), 0);
    ASSERT_EQ(port_camera_screen_tile(128, 191, 20, 20, &cx, &cy), 1);
    EXPECT_EQ(cx, 8);
    EXPECT_EQ(cy, 9);
}

TEST_F(ProjectionTest, AnEyeOnTheGroundHasNoGroundInverse)
{
    aim(4096, -4096, 0);
    double x = 0;
    double y = 0;
    port_camera_ground(128.0, 96.0, &x, &y);
    EXPECT_EQ(x, -100000.0);
    EXPECT_EQ(y, -100000.0);
    int32_t cx = 0;
    int32_t cy = 0;
    EXPECT_EQ(port_camera_screen_tile(128, 96, 40, 40, &cx, &cy), 0);
}

} // namespace
} // namespace projection_test
