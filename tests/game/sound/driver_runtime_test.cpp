#include "game/sound/driver_runtime.h"
#include "game/sound/snd7_seq.h"
#include "game/sound/stream_player.h"
#include "tests/game/sound/sound_driver_fixture.h"
#include "tools/fixture_kit/sound_pack_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <vector>

namespace driver_runtime_test {
namespace {

// Sound ids of the test pack.
constexpr int32_t kMusic = 1;
constexpr int32_t kEffectMid = 100; // group 0, priority 64
constexpr int32_t kEffectLow = 101; // group 0, priority 50
constexpr int32_t kEffectHigh = 102; // group 0, priority 70
constexpr int32_t kShortEffect = 200; // group 2, ends after a few ticks
constexpr int32_t kSub = 300; // group 1
constexpr int32_t kEngine = 400; // group 1, ends after a few ticks
// Request kinds.
constexpr int32_t kEffect = 0;
constexpr int32_t kMusicKind = 1;
constexpr int32_t kSubKind = 2;
constexpr int32_t kSubFade = 3;
constexpr int32_t kMusicFade = 4;

class DriverRuntimeTest : public SoundDriverTest {
protected:
    void SetUp() override
    {
        SoundDriverTest::SetUp();
        kit::SequenceWriter endless;
        endless.label("again").note(60, 100, 96).jump("again");
        kit::SequenceWriter brief;
        brief.note(60, 100, 1).end();
        add(kMusic, endless, 0, 64);
        add(kEffectMid, endless, 0, 64);
        add(kEffectLow, endless, 0, 50);
        add(kEffectHigh, endless, 0, 70);
        add(kShortEffect, brief, 2, 64);
        add(kSub, endless, 1, 64);
        add(kEngine, brief, 1, 64);
        add(65539, endless, 1, 64);
    }

    void add(uint32_t id, const kit::SequenceWriter& code, uint8_t group, uint8_t priority)
    {
        kit::PackSound& sound = pack.sequence(id, code);
        sound.player = group;
        sound.player_priority = priority;
    }

    // Writes the pack to a file and opens the runtime on it.
    void open_runtime()
    {
        kit::write_file(dir / "kest.bin", packBytes());
        ASSERT_EQ(kest_driver_runtime_open((dir / "kest.bin").c_str()), 1);
    }

    // Mixes `frames` frames; the frames are kept.
    void mix(uint32_t frames)
    {
        out.assign(static_cast<size_t>(frames) * 2, 0x1111);
        kest_driver_runtime_mix(out.data(), frames);
    }

    static bool plays(uint32_t slot) { return kest_driver_active(slot) != 0; }

    kit::TempDir dir { "sound" };
    std::vector<int16_t> out;
};

TEST_F(DriverRuntimeTest, AClosedRuntimeIsSilentAndIgnoresRequests)
{
    EXPECT_EQ(kest_driver_runtime_open((dir / "missing.bin").c_str()), 0);
    kest_driver_runtime_request(kMusic, kMusicKind);
    mix(300);
    EXPECT_EQ(out, std::vector<int16_t>(600, 0));
    EXPECT_EQ(kest_driver_runtime_requests(), 0u);
    EXPECT_EQ(kest_driver_start(0, kMusic), 0);
    uint8_t levels[16];
    EXPECT_EQ(kest_driver_channels(levels), 0u);
}

TEST_F(DriverRuntimeTest, GroupZeroKeepsOneEffectAndThePriorityDecides)
{
    open_runtime();
    kest_driver_runtime_request(kEffectMid, kEffect);
    EXPECT_TRUE(plays(4));
    EXPECT_EQ(kest_driver_runtime_group_active(0), 1u);

    // Slot 5 is free, but group 0 allows one sound: the lower priority is dropped, not counted as missing.
    kest_driver_runtime_request(kEffectLow, kEffect);
    EXPECT_TRUE(plays(4));
    EXPECT_FALSE(plays(5));
    EXPECT_EQ(kest_driver_runtime_missing(), 0u);

    // A higher priority stops slot 4 and plays on slot 5.
    kest_driver_runtime_request(kEffectHigh, kEffect);
    EXPECT_FALSE(plays(4));
    EXPECT_TRUE(plays(5));
    EXPECT_EQ(snd7_seq_player_stops(4), 1u);
    EXPECT_EQ(kest_driver_runtime_group_active(0), 1u);
    EXPECT_EQ(kest_driver_runtime_effect_active(), 1);
    EXPECT_EQ(kest_driver_runtime_requests(), 3u);
}

TEST_F(DriverRuntimeTest, UnknownSoundsCountAsMissing)
{
    open_runtime();
    kest_driver_runtime_request(9999, kEffect);
    kest_driver_runtime_request(9999, kMusicKind);
    kest_driver_runtime_request(9999, kSubKind);
    kest_driver_runtime_request(static_cast<int32_t>(0x80000000u | 9999), kEffect);
    EXPECT_EQ(kest_driver_runtime_missing(), 4u);
    EXPECT_EQ(kest_driver_runtime_engine(), -1);
    EXPECT_EQ(kest_driver_start(16, kMusic), 0);
    uint32_t group = 9;
    uint32_t priority = 9;
    EXPECT_EQ(kest_driver_slot_info(kEffectLow, &group, &priority), 1);
    EXPECT_EQ(group, 0u);
    EXPECT_EQ(priority, 50u);
    EXPECT_EQ(kest_driver_slot_info(9999, &group, &priority), 0);
}

TEST_F(DriverRuntimeTest, AMusicFadeReachesZeroAfter32728Frames)
{
    open_runtime();
    kest_driver_runtime_request(kMusic, kMusicKind);
    EXPECT_EQ(snd7_seq_player(0)->fader, 0); // volume 127 at gain 127
    // Fade from the current gain (bit 31) to 0 over 60 frames of 60 Hz: 32728 output frames.
    kest_driver_runtime_request(static_cast<int32_t>(0xFF00003C), kMusicFade);
    mix(16384);
    EXPECT_EQ(kest_driver_runtime_gain(), 63u); // 127 x 16344 / 32728
    EXPECT_EQ(snd7_seq_player(0)->fader, -61); // curve[127] + curve[63]
    mix(16344);
    EXPECT_EQ(kest_driver_runtime_gain(), 0u);
    EXPECT_EQ(snd7_seq_player(0)->fader, -723);
    // A new track keeps the faded gain; each music request stopped slot 0 first.
    kest_driver_runtime_request(kMusic, kMusicKind);
    EXPECT_EQ(snd7_seq_player(0)->fader, -723);
    EXPECT_EQ(snd7_seq_player_stops(0), 2u);
}

TEST_F(DriverRuntimeTest, AFadeOfLengthZeroSetsTheGainAtOnce)
{
    open_runtime();
    kest_driver_runtime_request(kMusic, kMusicKind);
    kest_driver_runtime_request(0x40200000, kMusicFade); // from 64 to 32, length 0
    EXPECT_EQ(kest_driver_runtime_gain(), 32u);
    EXPECT_EQ(snd7_seq_player(0)->fader, -120); // curve[127] + curve[32]
    mix(1024);
    EXPECT_EQ(kest_driver_runtime_gain(), 32u);
}

TEST_F(DriverRuntimeTest, ASubFadeOfTenFramesStopsTheSubSoundAfter5454Frames)
{
    open_runtime();
    kest_driver_runtime_request(kSub, kSubKind);
    ASSERT_TRUE(plays(2));
    kest_driver_runtime_request(10, kSubFade); // 10 x 32728 / 60 = 5454 frames
    mix(5376);
    EXPECT_TRUE(plays(2));
    EXPECT_EQ(snd7_seq_player(2)->fader, -421); // 78 frames left: gain 78 x 127 / 5454 = 1
    mix(128);
    EXPECT_FALSE(plays(2));
}

TEST_F(DriverRuntimeTest, TheEngineLoopIsRestartedByTheNextChunk)
{
    open_runtime();
    kest_driver_runtime_request(static_cast<int32_t>(0x80000000u | kEngine), kEffect);
    kest_driver_runtime_request(kShortEffect, kEffect);
    EXPECT_TRUE(plays(1));
    EXPECT_TRUE(plays(6));
    // Mix chunk by chunk until the brief sequence has ended on slot 1 (and on slot 6 with it).
    int chunks = 0;
    while (plays(1) && chunks < 64) {
        mix(128);
        chunks++;
    }
    ASSERT_FALSE(plays(1));
    EXPECT_FALSE(plays(6));
    // The next chunk starts the loop again; the plain effect stays ended.
    mix(1);
    EXPECT_TRUE(plays(1));
    EXPECT_FALSE(plays(6));
    EXPECT_EQ(kest_driver_runtime_engine(), kEngine);
    kest_driver_runtime_request(-1, kEffect);
    EXPECT_EQ(kest_driver_runtime_engine(), -1);
    EXPECT_FALSE(plays(1));
    mix(1024);
    EXPECT_FALSE(plays(1));
}

TEST_F(DriverRuntimeTest, AStartedSequenceIsHeardAndMetered)
{
    open_runtime();
    kest_driver_runtime_request(kMusic, kMusicKind);
    EXPECT_EQ(kest_driver_runtime_effect_active(), 0);
    mix(2048);
    // The note starts in the thread's next run (frame 170) and reaches the hardware in the run after it (frame
    // 341); the channel's first sample comes out three timer periods (6 frames) after its start.
    size_t first = 0;
    while (first < 2048 && out[2 * first] == 0 && out[2 * first + 1] == 0)
        first++;
    EXPECT_EQ(first, 347u);
    int16_t peak = 0;
    for (int16_t sample : out)
        peak = std::max<int16_t>(peak, static_cast<int16_t>(sample < 0 ? -sample : sample));
    EXPECT_GT(peak, 1000);
    uint8_t levels[16];
    EXPECT_EQ(kest_driver_channels(levels), 1u << 4);
    EXPECT_GT(levels[4], 0);
    EXPECT_EQ(levels[5], 0);

    kest_driver_runtime_request(65539, kEffect);
    EXPECT_TRUE(plays(3));
    EXPECT_EQ(kest_driver_runtime_effect_active(), 1);
    kest_driver_runtime_close();
    EXPECT_EQ(kest_driver_active(0), 0);
    mix(16);
    EXPECT_EQ(out, std::vector<int16_t>(32, 0));
}

// The kit's complete pack: 363 records of sequences, archive entries and the stream.
class KitPackRuntimeTest : public SoundDriverTest {
protected:
    void open_runtime()
    {
        kit::write_file(dir / "kest.bin", kit::SoundPack().bytes());
        ASSERT_EQ(kest_driver_runtime_open((dir / "kest.bin").c_str()), 1);
    }
    // Mixes `frames` frames; answers the frames with a non-zero sample.
    static uint32_t mix_audible(uint32_t frames)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        kest_driver_runtime_mix(out.data(), frames);
        uint32_t audible = 0;
        for (uint32_t i = 0; i < frames; i++)
            audible += (out[2 * i] != 0 || out[2 * i + 1] != 0) ? 1 : 0;
        return audible;
    }

    kit::TempDir dir { "sound-kit" };
};

TEST_F(KitPackRuntimeTest, TheGamesTracksAndEffectsAllResolveAndAreHeard)
{
    open_runtime();
    const int32_t tracks[] = { 20, 21, 28, 29, 31, 32, 33, 46, 47, 63, 64, 65, 66 };
    uint32_t audible = 0;
    uint32_t requested = 0;
    for (int32_t track : tracks) {
        kest_driver_runtime_request(track, kMusicKind);
        requested++;
        audible += mix_audible(1024);
    }
    uint32_t effectsAudible = 0;
    for (int32_t effect = 88; effect <= 146; effect++) {
        kest_driver_runtime_request(effect, kEffect);
        requested++;
        effectsAudible += mix_audible(512);
    }
    for (int32_t effect = 184; effect <= 187; effect++) {
        kest_driver_runtime_request(effect, kEffect);
        requested++;
        effectsAudible += mix_audible(512);
    }
    EXPECT_EQ(kest_driver_runtime_requests(), requested);
    EXPECT_EQ(kest_driver_runtime_missing(), 0u);
    EXPECT_GT(audible, 0u);
    EXPECT_GT(effectsAudible, 0u);
}

TEST_F(KitPackRuntimeTest, TheStreamPlaysOnlyOnTheMusicSlot)
{
    open_runtime();
    // As an effect it goes to slot 4, where it cannot play.
    kest_driver_runtime_request(static_cast<int32_t>(kit::SoundPack::kStreamId), kEffect);
    EXPECT_EQ(kest_driver_runtime_missing(), 1u);
    EXPECT_EQ(kest_driver_active(4), 0);

    kest_driver_runtime_request(static_cast<int32_t>(kit::SoundPack::kStreamId), kMusicKind);
    EXPECT_EQ(kest_driver_runtime_missing(), 1u);
    EXPECT_EQ(kest_driver_active(0), 1);
    EXPECT_EQ(kest_stream_active(), 1);
    // The stream of the kit is silence; one second of it takes exactly 22767 input samples.
    EXPECT_EQ(mix_audible(kRuntimeFrameRate), 0u);
    EXPECT_EQ(kest_stream_block() * kStreamBlockSamples + kest_stream_position(), 22767u);
    // A sequence on the music slot stops the stream.
    kest_driver_runtime_request(20, kMusicKind);
    EXPECT_EQ(kest_stream_active(), 0);
    EXPECT_EQ(kest_driver_active(0), 1);
    kest_driver_runtime_request(-1, kMusicKind);
    EXPECT_EQ(kest_driver_active(0), 0);
}

} // namespace
} // namespace driver_runtime_test
