// The stream player: the accepted layout, the output scale, the resampling rate and the endless loop.
#include "game/shell/base/module_resets.h"
#include "game/sound/stream_player.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/sample_random.h"
#include "tools/fixture_kit/sound_pack_writer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace stream_player_test {
namespace {

class StreamPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    // The initial ADPCM sample of both channels of block b (its nibbles are 0, so the whole block holds it).
    void set_block_sample(uint32_t block, int16_t sample)
    {
        uint32_t channel_bytes = block == 2375 ? 194 : 512;
        for (uint32_t channel = 0; channel < 2; ++channel) {
            size_t at = 104 + 1024 * static_cast<size_t>(block) + channel * channel_bytes;
            stream_[at] = static_cast<uint8_t>(sample);
            stream_[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8);
        }
    }
    int start(uint32_t volume)
    {
        return kest_stream_start(stream_.data(), static_cast<uint32_t>(stream_.size()), volume);
    }

    kit::Bytes stream_ = kit::stream_file();
};

struct FieldCase {
    const char* name;
    size_t offset;
    uint8_t value;
};

class StreamFieldTest : public StreamPlayerTest, public kest_test::TableRow<FieldCase> { };

KEST_TABLE_TEST(StreamFieldTest, AnyChangedHeaderFieldIsRefused)
{
    ASSERT_EQ(kest_stream_validate(stream_.data(), 2432492), 1);
    stream_[table_row().offset] = table_row().value;
    EXPECT_EQ(kest_stream_validate(stream_.data(), 2432492), 0);
    EXPECT_EQ(start(127), 0);
    EXPECT_EQ(kest_stream_active(), 0);
}

const FieldCase kFields[] = {
    { "magic", 3, 'N' }, { "wave_type_pcm16", 24, 1 }, { "no_loop", 25, 0 }, { "mono", 26, 1 },
    { "rate_22768", 28, 0xF0 }, // 22767 = 0x58EF
    { "loop_start_1", 32, 1 }, { "total_samples", 36, 0x45 }, { "data_offset_105", 40, 105 },
    { "blocks_2377", 44, 0x49 }, // 2376 = 0x948
    { "block_bytes_513", 48, 1 }, { "block_samples_1017", 52, 0xF9 }, // 1016 = 0x3F8
    { "last_block_bytes_195", 56, 195 }, { "last_block_samples_381", 60, 0x7D }, // 380 = 0x17C
};
KEST_TABLE(Fields, StreamFieldTest, kest_test::table_rows(kFields), kest_test::CaseName());

TEST_F(StreamPlayerTest, OtherLengthsAndNoFileAreRefused)
{
    EXPECT_EQ(kest_stream_validate(stream_.data(), 2432491), 0);
    EXPECT_EQ(kest_stream_validate(stream_.data(), 2432493 - 0), 0);
    EXPECT_EQ(kest_stream_validate(nullptr, 2432492), 0);
}

TEST_F(StreamPlayerTest, OutputIsScaledByVolumeAndGain)
{
    set_block_sample(0, -1000);
    int16_t out[2] = { 1, 1 };
    kest_stream_sample(out); // stopped: silence
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    ASSERT_EQ(start(127), 1);
    EXPECT_EQ(kest_stream_active(), 1);
    kest_stream_sample(out);
    EXPECT_EQ(out[0], -1000);
    EXPECT_EQ(out[1], -1000);
    kest_stream_gain(64);
    kest_stream_sample(out);
    EXPECT_EQ(out[0], -503); // -1000 x 127 x 64 / 16129, toward zero
    kest_stream_gain(128); // ignored
    kest_stream_sample(out);
    EXPECT_EQ(out[0], -503);
    ASSERT_EQ(start(64), 1); // full gain again
    kest_stream_sample(out);
    EXPECT_EQ(out[1], -503);
    kest_stream_stop();
    kest_stream_sample(out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(kest_stream_active(), 0);
}

TEST_F(StreamPlayerTest, OneSecondOfOutputConsumes22767InputSamples)
{
    ASSERT_EQ(start(127), 1);
    int16_t out[2];
    for (int frame = 0; frame < 32728; ++frame)
        kest_stream_sample(out);
    // 22767 = 22 x 1016 + 415
    EXPECT_EQ(kest_stream_block(), 22u);
    EXPECT_EQ(kest_stream_position(), 415u);
}

TEST_F(StreamPlayerTest, TheLastBlockPlays380SamplesThenBlock0Follows)
{
    set_block_sample(0, -1000);
    set_block_sample(2374, 300);
    set_block_sample(2375, 500);
    ASSERT_EQ(start(127), 1);
    int16_t out[2];
    uint32_t frames_in_last = 0;
    int16_t first_in_last = 0;
    int16_t after_last = 0;
    while (true) {
        uint32_t block = kest_stream_block();
        kest_stream_sample(out);
        if (block == 2375) {
            if (frames_in_last == 0)
                first_in_last = out[0];
            ++frames_in_last;
        }
        if (block == 2375 && kest_stream_block() == 0) {
            kest_stream_sample(out);
            after_last = out[1];
            break;
        }
    }
    EXPECT_EQ(first_in_last, 500);
    EXPECT_EQ(after_last, -1000);
    // 380 input samples held for 32728 / 22767 frames each: 546 or 547 frames, by the phase on entry.
    EXPECT_GE(frames_in_last, 546u);
    EXPECT_LE(frames_in_last, 547u);
}

TEST_F(StreamPlayerTest, AddedFramesAreTheSampledFramesHeldTo16Bits)
{
    set_block_sample(0, -1000);
    set_block_sample(1, 30000);
    int16_t stereo[4] = { 5, -7, 5, -7 };
    kest_stream_add(stereo, 2); // stopped: left alone
    EXPECT_EQ(stereo[0], 5);
    EXPECT_EQ(stereo[1], -7);
    // The same frames by one call and frame by frame, across the first block's end (1016 samples, 1461 frames).
    constexpr uint32_t kFrames = 1500;
    std::vector<int16_t> added(2 * kFrames);
    for (uint32_t i = 0; i < added.size(); ++i)
        added[i] = static_cast<int16_t>(i % 2 == 0 ? 10 : -32000);
    std::vector<int16_t> expected = added;
    ASSERT_EQ(start(127), 1);
    for (uint32_t frame = 0; frame < kFrames; ++frame) {
        int16_t out[2];
        kest_stream_sample(out);
        for (uint32_t side = 0; side < 2; ++side) {
            const int32_t sum = expected[2 * frame + side] + out[side];
            expected[2 * frame + side] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
        }
    }
    ASSERT_EQ(start(127), 1);
    kest_stream_add(added.data(), kFrames);
    EXPECT_EQ(added, expected);
    EXPECT_EQ(added[0], -990);
    EXPECT_EQ(added[2 * (kFrames - 1)], 30010);
    EXPECT_EQ(added[2 * (kFrames - 1) + 1], -2000);
    EXPECT_EQ(added[1], -32768); // -32000 - 1000, held
    EXPECT_EQ(kest_stream_block(), 1u);
}

// Frames added a run at a time (kest_stream_add) are the frames taken one at a time (kest_stream_sample) held to 16
// bits, over a stream of random nibbles and block headers played through its last block into its first again, in
// calls of random lengths onto random frames, with the gain changed between calls; block and position agree after
// every call.
TEST_F(StreamPlayerTest, AddedRunsMatchFramesTakenOneAtATime)
{
    kit::SampleRandom random { 0x5EED0201 };
    for (size_t i = 104; i < stream_.size(); ++i)
        stream_[i] = static_cast<uint8_t>(random.below(256));
    // 3469258 frames play the stream's 2413380 samples once.
    constexpr uint32_t kFrames = 3480000;
    std::vector<uint32_t> lengths;
    std::vector<uint32_t> gains;
    for (uint32_t total = 0; total < kFrames;) {
        lengths.push_back(std::min(kFrames - total, 1 + random.below(random.below(4) == 0 ? 8 : 3000)));
        gains.push_back(random.below(4) == 0 ? 127 : random.below(128));
        total += lengths.back();
    }
    std::vector<int16_t> frames(2 * static_cast<size_t>(kFrames));
    for (int16_t& sample : frames)
        sample = static_cast<int16_t>(random.below(65536) - 32768);

    ASSERT_EQ(start(100), 1);
    std::vector<int16_t> want = frames;
    std::vector<uint32_t> wantPlace;
    size_t at = 0;
    for (size_t call = 0; call < lengths.size(); ++call) {
        kest_stream_gain(gains[call]);
        for (uint32_t frame = 0; frame < lengths[call]; ++frame, at += 2) {
            int16_t out[2];
            kest_stream_sample(out);
            for (size_t side = 0; side < 2; ++side)
                want[at + side] = static_cast<int16_t>(std::clamp(want[at + side] + out[side], -32768, 32767));
        }
        wantPlace.push_back(kest_stream_block() * kStreamBlockSamples + kest_stream_position());
    }
    ASSERT_EQ(start(100), 1);
    std::vector<int16_t> got = frames;
    at = 0;
    for (size_t call = 0; call < lengths.size(); ++call) {
        kest_stream_gain(gains[call]);
        kest_stream_add(&got[at], lengths[call]);
        at += 2 * static_cast<size_t>(lengths[call]);
        ASSERT_EQ(kest_stream_block() * kStreamBlockSamples + kest_stream_position(), wantPlace[call])
            << "call " << call;
    }
    EXPECT_LT(wantPlace.back(), 20000u); // the stream began again
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "frame " << i / 2 << (i % 2 == 0 ? " left" : " right");
}

} // namespace
} // namespace stream_player_test
