/*
 * Tests the golden-image helpers: the PPM writer and reader as a pair, then golden_check through
 * its update, compare, tolerance and failure paths. golden_check is steered by environment
 * variables, so the second test sets them for a scope and must write its golden before it can
 * compare against it.
 */
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace golden_test {
namespace {

// A 4 x 2 frame with one pixel of every kind the checks care about.
std::vector<uint32_t> small_frame()
{
    return { 0xFF000000u, 0xFFFFFFFFu, 0xFF102030u, 0xFF7F7F7Fu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF010203u };
}

TEST(Golden, PpmRoundTripKeepsColoursAndSetsAlpha)
{
    kit::TempDir dir("golden");
    std::vector<uint32_t> frame = small_frame();
    // Only this pixel's alpha is cleared; the frame read back must still equal small_frame(),
    // where every alpha is 0xFF.
    frame[3] = 0x007F7F7Fu; // the alpha byte is not kept
    ASSERT_TRUE(kit::golden_write_ppm(dir / "a/frame.ppm", frame.data(), 4, 2));
    std::vector<uint32_t> back;
    std::string error;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(kit::golden_read_ppm(dir / "a/frame.ppm", error, back, width, height)) << error;
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(back, small_frame());
}

TEST(Golden, MismatchWritesActualAndDiffAndToleranceAccepts)
{
    // This folder only lends its name to the area below; the golden itself is written under
    // KEST_GOLDEN_DIR.
    kit::TempDir golden("golden-tree");
    kit::TempDir output("golden-out");
    kit::ScopedEnv tmp("KEST_TEST_TMP", output.path().c_str());
    kit::ScopedEnv update("UPDATE_GOLDEN", "1");
    const std::vector<uint32_t> frame = small_frame();
    // Rewriting goes to the source tree's golden folder; a test-only area keeps the real goldens apart.
    const std::string area = "selftest-" + std::filesystem::path(golden.path()).filename().string();
    // With UPDATE_GOLDEN at 1 this call stores the frame, and an empty string means success.
    ASSERT_EQ(kit::golden_check(area, "frame", frame.data(), 4, 2), "");
    {
        // Overrides the outer setting for this block, so the calls below compare instead of
        // rewriting the golden.
        kit::ScopedEnv compare("UPDATE_GOLDEN", nullptr);
        EXPECT_EQ(kit::golden_check(area, "frame", frame.data(), 4, 2), "");

        std::vector<uint32_t> changed = frame;
        changed[5] = 0xFF00FD00u; // green 255 -> 253
        const std::string failure = kit::golden_check(area, "frame", changed.data(), 4, 2);
        // Index 5 in rows of 4 is x = 5 % 4 = 1, y = 5 / 4 = 1.
        EXPECT_NE(failure.find("1 of 8 pixels differ, the first at (1, 1)"), std::string::npos) << failure;
        const std::string actualPath = output / ("golden/" + area + "/frame.actual.ppm");
        const std::string diffPath = output / ("golden/" + area + "/frame.diff.ppm");
        std::vector<uint32_t> diff;
        std::string error;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(kit::golden_read_ppm(diffPath, error, diff, width, height)) << error;
        // A differing pixel is marked in full red, whatever its own colour.
        EXPECT_EQ(diff[5], 0xFFFF0000u);
        // 255 / 4 gives 63, which is 0x3F; this pixel matched, so it is only dimmed.
        EXPECT_EQ(diff[1], 0xFF3F3F3Fu); // white darkened to a quarter
        EXPECT_TRUE(std::filesystem::exists(actualPath));

        // The change is 2 steps in one channel and 1 pixel of 8, a share of 0.125. Either limit is
        // enough by itself when met exactly: {2, 0.0} by the step, {0, 0.125} by the share. {1,
        // 0.1} is below both and fails.
        EXPECT_EQ(kit::golden_check(area, "frame", changed.data(), 4, 2, { 2, 0.0 }), "");
        EXPECT_EQ(kit::golden_check(area, "frame", changed.data(), 4, 2, { 0, 0.125 }), "");
        EXPECT_NE(kit::golden_check(area, "frame", changed.data(), 4, 2, { 1, 0.1 }), "");
        // 2 x 4 has the same 8 pixels as 4 x 2, so only a comparison of the sides can tell them
        // apart.
        EXPECT_NE(
            kit::golden_check(area, "frame", frame.data(), 2, 4).find("is 4 x 2, the frame 2 x 4"), std::string::npos);
        EXPECT_NE(kit::golden_check(area, "absent", frame.data(), 4, 2).find("update-goldens.sh"), std::string::npos);
    }
    // The area lies outside both temporary folders, so it is removed by hand; the error_code
    // overload reports a failure there without throwing.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(KEST_GOLDEN_DIR) / area, ignored);
}

} // namespace
} // namespace golden_test
