// The boot sequence driver: the stages in order to the two white steps, the skip rules and the music asked, and
// the start failures of each scene.
#include "game/intro/boot_scenes.h"
#include "game/intro/boot_sequence.h"
#include "game/intro/intro_hooks.h"
#include "game/intro/intro_runtime.h"
#include "game/shell/base/shared_ids.h"
#include "tests/game/intro/intro_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace boot_sequence_test {
namespace {

// The sound effects the sequence asked for.
std::vector<uint32_t> boot_effects;

void boot_record_effect(uint32_t id)
{
    boot_effects.push_back(id);
}

class BootSequenceTest : public intro_test::Fixture {
protected:
    void SetUp() override
    {
        intro_test::Fixture::SetUp();
        boot_effects.clear();
        IntroHooks hooks = intro_test::Fixture::hooks();
        hooks.port_unit_audio_effect = &boot_record_effect;
        intro_install_hooks(&hooks);
    }

    // Steps until the sequence ends (or `limit` steps); answers the steps taken. Fails on a step failure.
    uint32_t run(uint32_t limit = 5000)
    {
        uint32_t steps = 0;
        while (port_boot_sequence_active() != 0 && steps < limit) {
            EXPECT_EQ(port_boot_sequence_step(), 0) << "step " << steps;
            ++steps;
        }
        return steps;
    }

    // Takes `count` steps, noting the music asked after each.
    void steps(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(port_boot_sequence_step(), 0);
    }

    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(kScreenPixelCount);
};

TEST_F(BootSequenceTest, AnUnskippedSequenceShowsEveryStageThenTwoWhiteSteps)
{
    ASSERT_EQ(port_boot_sequence_begin(), 0);
    EXPECT_EQ(port_boot_sequence_active(), 1);
    EXPECT_EQ(port_boot_sequence_scene(), 1u);
    EXPECT_EQ(port_boot_sequence_music(), -1);
    // Logos 123 + 143 = 266 steps, then the picture's 223: scene 3 from step 266 on, with the song.
    steps(266);
    EXPECT_EQ(port_boot_sequence_scene(), 3u);
    EXPECT_EQ(port_boot_sequence_music(), kBootSequenceSong);
    steps(223);
    EXPECT_EQ(port_boot_sequence_scene(), 4u);
    steps(223);
    // 712 steps: the opening scenes' stage. They play in full in intro_scenes_test; here the runtime is moved on
    // to scene 10, whose 439 frames end it; the step after them draws white.
    steps(1);
    EXPECT_EQ(port_boot_sequence_scene(), 5u);
    EXPECT_EQ(port_boot_sequence_music(), kBootSequenceSong);
    start_scene(10);
    steps(439);
    EXPECT_EQ(port_boot_sequence_scene(), 10u);
    steps(1);
    EXPECT_EQ(port_boot_sequence_scene(), 11u);
    EXPECT_EQ(port_boot_sequence_active(), 1);
    EXPECT_EQ(port_boot_sequence_music(), kBootSequenceSong);
    // Input during the white steps changes nothing.
    port_boot_sequence_input(1, 1);
    EXPECT_EQ(port_boot_sequence_skipped(), 0);
    ASSERT_EQ(port_boot_sequence_draw(pixels_.data(), 1), 0);
    EXPECT_EQ(pixels_[0], 0xFFFFFFFFu);
    steps(1);
    EXPECT_EQ(port_boot_sequence_active(), 0);
    EXPECT_EQ(port_boot_sequence_skipped(), 0);
    EXPECT_EQ(port_boot_sequence_scene(), 11u);
    EXPECT_EQ(port_boot_sequence_music(), -1);
    EXPECT_TRUE(boot_effects.empty());
    EXPECT_STREQ(port_boot_sequence_error(), "");
}

TEST_F(BootSequenceTest, SkipsEndTheWholeSequenceAfterTwoWhiteSteps)
{
    struct Case {
        const char* name;
        uint32_t steps_before; // steps taken before the input
        uint16_t keys;
        int touch;
        bool skips;
    };
    const Case cases[] = {
        { "key in the first logo", 10, 1, 0, false },
        { "touch in the first logo", 10, 0, 1, false },
        { "key in the second logo", 130, 1, 0, true },
        { "touch in the picture", 300, 0, 1, true },
        { "key in the quad", 600, 1, 0, true },
        { "touch in the opening scenes", 712, 0, 1, true },
        { "no input in the quad", 600, 0, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot_effects.clear();
        ASSERT_EQ(port_boot_sequence_begin(), 0);
        steps(c.steps_before);
        port_boot_sequence_input(c.keys, c.touch);
        if (!c.skips) {
            EXPECT_EQ(port_boot_sequence_skipped(), 0);
            EXPECT_TRUE(boot_effects.empty());
            continue;
        }
        EXPECT_EQ(port_boot_sequence_skipped(), 1);
        EXPECT_EQ(boot_effects, std::vector<uint32_t>({ kBootSkipEffect }));
        EXPECT_EQ(port_boot_sequence_music(), -1);
        EXPECT_EQ(port_boot_sequence_scene(), 11u);
        EXPECT_EQ(run(), 2u);
        ASSERT_EQ(port_boot_sequence_draw(pixels_.data(), 0), 0);
        EXPECT_EQ(pixels_[100], 0xFFFFFFFFu);
    }
}

TEST_F(BootSequenceTest, AStageThatCannotStartNamesItsAssets)
{
    struct Case {
        const char* file;
        const char* error;
    };
    const Case cases[] = {
        { "06c", "Missing startup logo assets" },
        { "0b5", "Missing startup picture assets" },
        { "0a7", "Missing startup quad assets" },
    };
    for (const Case& c : cases) {
        SetUp();
        remove(c.file);
        EXPECT_EQ(port_boot_sequence_begin(), -1) << c.file;
        EXPECT_STREQ(port_boot_sequence_error(), c.error);
        EXPECT_EQ(port_boot_sequence_active(), 0);
        TearDown();
    }
    // The later stages are not loaded after a logo failure.
    remove("06c");
    EXPECT_EQ(port_boot_sequence_begin(), -1);
    EXPECT_EQ(port_boot_picture_active(), 0);
    EXPECT_EQ(port_boot_quad_active(), 0);
    port_boot_sequence_close();
    EXPECT_STREQ(port_boot_sequence_error(), "");
}

TEST_F(BootSequenceTest, DrawingNeedsABuffer)
{
    ASSERT_EQ(port_boot_sequence_begin(), 0);
    EXPECT_EQ(port_boot_sequence_draw(nullptr, 1), -1);
    // The first frame is drawn at the start: logo 0 fully dark on the upper screen, black below.
    ASSERT_EQ(port_boot_sequence_draw(pixels_.data(), 0), 0);
    EXPECT_EQ(pixels_[0], 0xFF000000u);
}

} // namespace
} // namespace boot_sequence_test
