/*
 * Drives the channel register code against a modelled register file and compares the bits it
 * leaves there. Set-up points the engine's global state at the fixture's own model and data
 * segment, so calls that take just a channel number end up in memory the test can read back. Setup
 * calls write a channel's registers without starting it; a test that needs a running channel sets
 * the start bit itself. The remaining tests check pure calculations: timers from pitch, volume and
 * divider from decibels, and sine values.
 */
#include "game/shell/base/module_resets.h"
#include "game/sound/snd7_engine.h"
#include "game/sound/snd7_hw.h"
#include "game/sound/sound_hw.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/sound_hw_writer.h"

#include <gtest/gtest.h>
#include <string>

namespace snd7_hw_test {
namespace {

class Snd7HwTest : public testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        // No sample reader is given, as the tests here never step the model; they look at
        // registers and channel state.
        tamsel_sound_hw_reset(&hw, nullptr);
        // The engine's global state keeps this pointer into the fixture, so TearDown has to clear
        // it before the fixture is destroyed.
        snd7_engine_state.snd7_channels = &hw;
        bind_segment(kit::Arm7SegmentWriter {});
        volumes = kit::volume_table();
    }
    void TearDown() override
    {
        snd7_engine_state.snd7_channels = nullptr;
        snd7_engine_state.snd7_segment = nullptr;
        port_reset_modules();
    }

    // Can be called again inside a test to swap the segment. Assigning the bytes may move the
    // buffer, so the engine's pointer is renewed each time, and the reset comes last so that it
    // runs with the new segment in place.
    void bind_segment(const kit::Arm7SegmentWriter& writer)
    {
        segment = writer.bytes();
        snd7_engine_state.snd7_segment = segment.data();
        snd7_hw_reset();
    }

    uint32_t cnt(int channel) { return tamsel_sound_hw_read(&hw, channel * kSoundRegBlock + kSoundRegCnt, 4); }
    uint32_t pan(int channel) { return (cnt(channel) >> 16) & 0xFF; }
    // This is the volume as written to the register, after any surround scaling, which can be
    // lower than the one requested.
    uint32_t volume(int channel) { return cnt(channel) & 0xFF; }

    SoundHwModel hw {};
    kit::Bytes segment;
    kit::Bytes volumes;
};

TEST_F(Snd7HwTest, SetupPcmWritesEveryRegister)
{
    snd7_hw_setup_pcm(4, 0x02000102, kSoundFormatAdpcm, kSoundRepeatLoop, 1, 5, 100, 2, 1024, 30);
    // (2 << 29) | (1 << 27) | (30 << 16) | (2 << 8) | 100
    EXPECT_EQ(cnt(4), 0x481E0264u);
    // The register counts up to overflow, so a period of 1024 is stored as 0x10000 - 1024 =
    // 0xFC00.
    EXPECT_EQ(tamsel_sound_hw_read(&hw, 4 * 16 + kSoundRegTmr, 2), 0xFC00u);
    EXPECT_EQ(tamsel_sound_hw_read(&hw, 4 * 16 + kSoundRegPnt, 2), 1u);
    EXPECT_EQ(tamsel_sound_hw_read(&hw, 4 * 16 + kSoundRegLen, 4), 5u);
    EXPECT_EQ(tamsel_sound_hw_read(&hw, 4 * 16 + kSoundRegSad, 4), 0x02000102u);
    EXPECT_EQ(snd7_hw_is_active(4), 0u);

    snd7_hw_setup_psg(9, 5, 90, 1, 0x200, 127);
    EXPECT_EQ(cnt(9), 0x657F015Au); // 0x60000000 | (5 << 24) | (127 << 16) | (1 << 8) | 90
    EXPECT_EQ(tamsel_sound_hw_read(&hw, 9 * 16 + kSoundRegTmr, 2), 0xFE00u);

    // Noise takes no duty: volume 7, divider 3, period 0x10 and pan 0 give 0x60000000 | (3 << 8) |
    // 7.
    snd7_hw_setup_noise(14, 7, 3, 0x10, 0);
    EXPECT_EQ(cnt(14), 0x60000307u);
    EXPECT_EQ(tamsel_sound_hw_read(&hw, 14 * 16 + kSoundRegTmr, 2), 0xFFF0u);
}

TEST_F(Snd7HwTest, ChangesAndStopsARunningChannel)
{
    snd7_hw_setup_psg(8, 2, 60, 0, 0x400, 64);
    // Writes just the top byte of the control register, 0x62 becoming 0xE2, so the start bit rises
    // while volume, divider and pan stay as set up.
    tamsel_sound_hw_write(&hw, 8 * 16 + kSoundRegCnt + 3, 1, (cnt(8) | kSoundCntStart) >> 24);
    EXPECT_EQ(snd7_hw_is_active(8), 1u);
    EXPECT_EQ(hw.channel[8].active, 1u);

    snd7_hw_set_volume(8, 33, 2);
    EXPECT_EQ(cnt(8) & 0xFFFF, 0x0221u);
    snd7_hw_set_pan(8, 10);
    EXPECT_EQ(pan(8), 10u);
    snd7_hw_set_timer(8, 0x300);
    EXPECT_EQ(tamsel_sound_hw_read(&hw, 8 * 16 + kSoundRegTmr, 2), 0xFD00u);
    EXPECT_EQ(hw.channel[8].active, 1u); // none of these restarts or stops it
    EXPECT_EQ(hw.channel[8].start_count, 1u);

    // A recognisable output is planted because the model is never stepped; finding it again after
    // the stop shows that hold kept it.
    hw.channel[8].output = -32767;
    snd7_hw_stop(8, 1);
    EXPECT_EQ(snd7_hw_control(8), 0x620A8221u); // start bit clear, hold set
    EXPECT_EQ(hw.channel[8].active, 0u);
    EXPECT_EQ(hw.channel[8].output, -32767);
}

TEST_F(Snd7HwTest, MasterPanOverridesEveryPanUntilCleared)
{
    kit::Arm7SegmentWriter writer;
    writer.master_pan = 64;
    // The master pan comes from the segment alone: binding resets the driver, and 64 applies
    // without a call to set it.
    bind_segment(writer);
    snd7_hw_setup_pcm(0, 0x02000000, 0, 2, 0, 4, 127, 0, 512, 0);
    snd7_hw_setup_psg(10, 3, 127, 0, 512, 127);
    snd7_hw_set_pan(5, 20);
    EXPECT_EQ(pan(0), 64u);
    EXPECT_EQ(pan(10), 64u);
    EXPECT_EQ(pan(5), 64u);

    // Clearing brings back the pans requested while the override was on, so each request must be
    // recorded even when another value is written. Channel 5 had only a pan call and still returns
    // to 20.
    snd7_hw_set_master_pan(-1);
    EXPECT_EQ(pan(0), 0u);
    EXPECT_EQ(pan(10), 127u);
    EXPECT_EQ(pan(5), 20u);

    snd7_hw_set_master_pan(100);
    EXPECT_EQ(pan(0), 100u);
    EXPECT_EQ(pan(15), 100u);
    EXPECT_EQ(volume(0), 127u); // volumes are not recomputed
}

// Outside pans 24..104, the distance to the nearer bound times the decay is taken from 2097088,
// which is 64 x 32767. Pan 0 is 24 steps out and pan 127 is 23. Dividing by 2^21, slightly more
// than 2097088, rounds a full volume of 127 down to 126 even with no decay.
TEST_F(Snd7HwTest, SurroundLowersTheOuterPansButNotChannels1And3)
{
    snd7_hw_set_surround_decay(32767);
    snd7_hw_setup_pcm(0, 0x02000000, 0, 2, 0, 4, 127, 0, 512, 0);
    snd7_hw_setup_pcm(1, 0x02000000, 0, 2, 0, 4, 127, 0, 512, 0);
    snd7_hw_setup_pcm(3, 0x02000000, 0, 2, 0, 4, 127, 0, 512, 0);
    snd7_hw_setup_pcm(2, 0x02000000, 0, 2, 0, 4, 127, 0, 512, 64);
    snd7_hw_setup_noise(15, 127, 0, 512, 127);
    EXPECT_EQ(volume(0), 79u); // ((2097088 - 24 x 32767) x 127) >> 21
    EXPECT_EQ(volume(1), 127u);
    EXPECT_EQ(volume(3), 127u);
    EXPECT_EQ(volume(2), 127u); // pan 64 is inside 24..104
    EXPECT_EQ(volume(15), 81u); // ((2097088 - 23 x 32767) x 127) >> 21

    snd7_hw_set_pan(2, 12); // ((2097088 - 12 x 32767) x 127) >> 21 = 103
    EXPECT_EQ(volume(2), 103u);
    // The requested 100 is what gets recorded, not the scaled 81. The later change of decay starts
    // from it and gives 99.
    snd7_hw_set_volume(2, 100, 1); // ((2097088 - 12 x 32767) x 100) >> 21 = 81
    EXPECT_EQ(cnt(2) & 0xFFFF, 0x0151u);

    // Decay 0 still applies the rule: 2097088 x 127 >> 21 = 126 at the outer pans.
    snd7_hw_set_surround_decay(0);
    EXPECT_EQ(volume(0), 126u);
    EXPECT_EQ(volume(15), 126u);
    EXPECT_EQ(volume(1), 127u);
    EXPECT_EQ(volume(2), 99u); // recorded 100 at pan 12
    // Off now: a new setup writes the volume as given.
    snd7_hw_setup_pcm(0, 0x02000000, 0, 2, 0, 4, 127, 0, 512, 0);
    EXPECT_EQ(volume(0), 127u);
}

// A field given outside its bits stays in them: nothing spills into the neighbouring fields or the start bit.
TEST_F(Snd7HwTest, SetupKeepsEachFieldInItsBits)
{
    struct Case {
        const char* name;
        uint32_t duty;
        int32_t volume;
        int32_t masterPan; // -1: none
        uint32_t want;
    };
    const Case cases[] = {
        // 0x8B & 7 = 3: no start bit (which would start the pulse on its old timer), no repeat bit.
        { "DutyAbove7", 0x8B, 90, -1, 0x6340005Au }, // 0x60000000 | (3 << 24) | (64 << 16) | 90
        { "NegativeVolume", 2, -2, -1, 0x624000FEu }, // the low byte of -2
        { "MasterPanAboveAByte", 1, 10, 0x12C, 0x612C000Au }, // the low byte of 0x12C
    };
    for (const Case& c : cases) {
        snd7_hw_set_master_pan(c.masterPan);
        // Unmasked, 0x8B << 24 would set bit 31 (start) and bit 27 (repeat). The requested pan 64
        // shows up as 0x40 unless a master pan replaces it.
        snd7_hw_setup_psg(9, c.duty, c.volume, 0, 0x200, 64);
        EXPECT_EQ(cnt(9), c.want) << c.name;
        EXPECT_EQ(hw.channel[9].started, 0u) << c.name;
        EXPECT_EQ(hw.channel[9].start_count, 0u) << c.name;
    }
}

TEST_F(Snd7HwTest, MasterControlFields)
{
    snd7_hw_set_output_selector(1, 2, 1, 0);
    // Each of these calls must leave the others' bits alone: the selector set before enabling
    // survives in the high byte, and the volume fills only the low one.
    snd7_hw_enable();
    snd7_hw_set_master_volume(100);
    EXPECT_EQ(tamsel_sound_hw_read(&hw, kSoundRegSoundCnt, 2), 0x9964u); // 0x80 | 1 | (2 << 2) | (1 << 4), 100
    // The fourth argument lands in bit 5 of the high byte: 0x80 | 0x20 = 0xA0.
    snd7_hw_set_output_selector(0, 0, 0, 1);
    EXPECT_EQ(tamsel_sound_hw_read(&hw, kSoundRegSoundCnt, 2), 0xA064u); // the enable bit kept
}

struct TimerCase {
    const char* name;
    uint32_t base;
    int32_t pitch;
    // Results below 16 are raised to 16, while those past 65535 become 0xFFFFFFFF instead of being
    // clamped: 40000 an octave down would be 80000.
    uint32_t want;
};

// 768 steps to the octave; positive pitches shorten the timer.
const TimerCase kTimerCases[] = {
    { "Unchanged", 1000, 0, 1000 },
    { "OctaveUp", 1000, 768, 500 },
    { "OctaveDown", 1000, -768, 2000 },
    { "SemitoneUp", 1000, 64, 943 }, // (1000 x (65536 + 58179)) >> 17, entry 704
    { "SemitoneDown", 1000, -64, 1059 }, // (1000 x (65536 + 3897)) >> 16, entry 64
    { "FloorAt16", 8, 0, 16 },
    { "FarUpFloorAt16", 1000, 768 * 100, 16 },
    { "Past65535", 40000, -768, 0xFFFFFFFF },
    { "ShiftTooFar", 1, -768 * 48, 0xFFFFFFFF },
    { "Largest", 65535, 0, 65535 },
};

class Snd7TimerTest : public kest_test::TableTest<TimerCase> { };

KEST_TABLE_TEST(Snd7TimerTest, TimerFromPitch)
{
    EXPECT_EQ(snd7_hw_calc_timer(table_row().base, table_row().pitch), table_row().want);
}

KEST_TABLE(Pitches, Snd7TimerTest, kest_test::table_rows(kTimerCases), kest_test::CaseName());

TEST(Snd7PitchTableTest, KeptEntries)
{
    // Entries hold only the fraction above 1, scaled by 65536; the timer calculation adds the
    // 65536 back.
    EXPECT_EQ(snd7_pitch_table(0), 0);
    EXPECT_EQ(snd7_pitch_table(1), 59); // (2^(1/768) - 1) x 65536 = 59.2
    EXPECT_EQ(snd7_pitch_table(384), 27146); // (sqrt 2 - 1) x 65536 = 27145.7
    EXPECT_EQ(snd7_pitch_table(767), 65418);
    EXPECT_EQ(tamsel_snd7_pitch_table(384), 27146);
    // The table has 768 entries, and an index past the last reads as 0.
    EXPECT_EQ(snd7_pitch_table(768), 0);
}

// The result packs the table's volume in the low byte and the divider in the high byte. The
// divider depends on the decibels alone: -60 and -61 both look up 116 but get dividers 0 and 1.
TEST_F(Snd7HwTest, VolumeFromDecibelsPicksTheDivider)
{
    struct Case {
        int32_t decibels;
        uint16_t want;
    };
    // The kit's table holds i x 127 / 723 at index i = decibels + 723.
    const Case cases[] = {
        { 0, 0x007F }, // index 723
        { 5, 0x007F }, // above 0: the last entry
        { -60, 0x0074 }, // index 663: 116, divider 0
        { -61, 0x0174 }, // index 662: 116, divider 1
        { -123, 0x0269 }, // index 600: 105, divider 2
        { -240, 0x0254 }, // index 483: 84, divider 2
        { -241, 0x0354 }, // index 482: 84, divider 3
        { -723, 0x0300 }, { -800, 0x0300 }, // below -723: the first entry
    };
    snd7_set_volume_table(volumes.data());
    for (const Case& c : cases)
        EXPECT_EQ(snd7_hw_calc_volume(c.decibels), c.want) << c.decibels;
    EXPECT_EQ(snd7_volume_table(724), 0);

    // Without a table the volume byte is 0, yet the divider is still chosen from the decibels.
    snd7_set_volume_table(nullptr);
    EXPECT_EQ(snd7_hw_calc_volume(-60), 0x0000);
    EXPECT_EQ(snd7_hw_calc_volume(-61), 0x0100);
    EXPECT_EQ(snd7_hw_calc_volume(-240), 0x0200);
    EXPECT_EQ(snd7_hw_calc_volume(-241), 0x0300);
}

TEST_F(Snd7HwTest, SineUnfoldsTheQuarterTable)
{
    kit::Arm7SegmentWriter writer;
    // Starting at 100 keeps every entry distinct and non-zero, so a wrong index or a lost sign
    // shows. With a true sine, entry 0 would be 0 and the negation at 64 invisible.
    for (size_t i = 0; i < writer.sine.size(); i++)
        writer.sine[i] = static_cast<uint8_t>(100 + i); // t[i] = 100 + i
    // Binding takes the writer's bytes at this moment, so the table has to be filled first.
    bind_segment(writer);
    EXPECT_EQ(snd7_hw_sin(0), 100);
    EXPECT_EQ(snd7_hw_sin(31), 131);
    EXPECT_EQ(snd7_hw_sin(32), 132);
    EXPECT_EQ(snd7_hw_sin(33), 131); // t[64 - 33]
    EXPECT_EQ(snd7_hw_sin(64), -100);
    // The second half of the period repeats the first with the sign turned: 96 - 64 = 32, hence
    // -t[32].
    EXPECT_EQ(snd7_hw_sin(96), -132);
    EXPECT_EQ(snd7_hw_sin(127), -101); // -t[128 - 127]
}

} // namespace
} // namespace snd7_hw_test
