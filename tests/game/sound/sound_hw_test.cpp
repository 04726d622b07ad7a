#include "game/shell/base/module_resets.h"
#include "game/sound/sound_hw.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/sample_random.h"
#include "tools/fixture_kit/sound_hw_writer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sound_hw_test {
namespace {

// The sample memory the model under test reads.
const kit::SampleMemory* currentMemory = nullptr;

const uint8_t* read_current(uint32_t address, int32_t)
{
    return currentMemory == nullptr ? nullptr : currentMemory->at(address);
}

// CNT fields.
constexpr uint32_t kOneShot = kSoundRepeatOneShot << 27;
constexpr uint32_t kLoop = kSoundRepeatLoop << 27;
constexpr uint32_t kPsg = kSoundFormatPsg << 29;
constexpr uint32_t kAdpcm = kSoundFormatAdpcm << 29;
// Timer reload of 1024 ticks (2048 cycles) a sample.
constexpr uint32_t kTimer1024 = 0xFC00;
constexpr uint32_t kCyclesPerSample = 2048;

class SoundHwTest : public testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        currentMemory = &memory;
        tamsel_sound_hw_reset(&hw, read_current);
    }
    void TearDown() override
    {
        currentMemory = nullptr;
        port_reset_modules();
    }

    uint32_t reg(uint32_t channel, uint32_t blockOffset) { return channel * kSoundRegBlock + blockOffset; }

    // Programs a sampled sound and starts it.
    void play(uint32_t channel, uint32_t address, uint32_t loopStart, uint32_t length, uint32_t cnt)
    {
        tamsel_sound_hw_write(&hw, reg(channel, kSoundRegSad), 4, address);
        tamsel_sound_hw_write(&hw, reg(channel, kSoundRegTmr), 2, kTimer1024);
        tamsel_sound_hw_write(&hw, reg(channel, kSoundRegPnt), 2, loopStart);
        tamsel_sound_hw_write(&hw, reg(channel, kSoundRegLen), 4, length);
        tamsel_sound_hw_write(&hw, reg(channel, kSoundRegCnt), 4, cnt | kSoundCntStart);
    }

    void play_psg(uint32_t channel, uint32_t duty)
    {
        tamsel_sound_hw_write(&hw, reg(channel, kSoundRegTmr), 2, kTimer1024);
        tamsel_sound_hw_write(&hw, reg(channel, kSoundRegCnt), 4, kSoundCntStart | kPsg | (duty << 24) | 127);
    }

    // The outputs of the next `count` samples of a channel.
    std::vector<int32_t> samples(uint32_t channel, int count)
    {
        std::vector<int32_t> out;
        for (int i = 0; i < count; i++) {
            tamsel_sound_hw_step(&hw, kCyclesPerSample);
            out.push_back(hw.channel[channel].output);
        }
        return out;
    }

    uint32_t busy(uint32_t channel) { return tamsel_sound_hw_read(&hw, reg(channel, kSoundRegCnt), 4) >> 31; }

    kit::SampleMemory memory;
    SoundHwModel hw {};
};

TEST_F(SoundHwTest, Pcm8OneShotStartsAfterThreeSamplesAndFreesTheChannelOnItsLastSample)
{
    // 16 samples 10, 11, ..., 25 (x 256 on output).
    uint32_t address = memory.pcm8(kit::pcm8_ramp(16, 10, 1));
    play(0, address, 0, 4, kOneShot | 127);
    const SoundHwChannel& channel = hw.channel[0];
    EXPECT_EQ(channel.position, -3);
    EXPECT_EQ(channel.start_count, 1u);

    tamsel_sound_hw_step(&hw, 3 * kCyclesPerSample - 1); // overflows to positions -2 and -1 only
    EXPECT_EQ(channel.position, -1);
    EXPECT_EQ(channel.output, 0);
    tamsel_sound_hw_step(&hw, 1);
    EXPECT_EQ(channel.position, 0);
    EXPECT_EQ(channel.output, 2560);

    EXPECT_EQ(samples(0, 14),
        (std::vector<int32_t> {
            2816, 3072, 3328, 3584, 3840, 4096, 4352, 4608, 4864, 5120, 5376, 5632, 5888, 6144 })); // positions 1..14
    EXPECT_EQ(busy(0), 1u);
    EXPECT_EQ(channel.started, 1u);

    tamsel_sound_hw_step(&hw, kCyclesPerSample); // position 15, the last sample
    EXPECT_EQ(channel.output, 6400);
    EXPECT_EQ(busy(0), 0u);
    EXPECT_EQ(channel.started, 0u);
    EXPECT_EQ(channel.active, 1u);

    tamsel_sound_hw_step(&hw, kCyclesPerSample); // position 16: the end
    EXPECT_EQ(channel.active, 0u);
    EXPECT_EQ(channel.ended, 1u);
    EXPECT_EQ(channel.output, 0);
}

TEST_F(SoundHwTest, HoldKeepsTheLastSampleOfAOneShot)
{
    uint32_t address = memory.pcm8(kit::pcm8_ramp(16, -20, 1)); // the last sample is -5
    play(0, address, 0, 4, kOneShot | kSoundCntHold | 127);
    tamsel_sound_hw_step(&hw, 20 * kCyclesPerSample);
    EXPECT_EQ(hw.channel[0].active, 0u);
    EXPECT_EQ(hw.channel[0].output, -1280);

    // Clearing hold on the ended channel silences it.
    tamsel_sound_hw_write(&hw, reg(0, kSoundRegCnt), 4, kOneShot | 127);
    EXPECT_EQ(hw.channel[0].output, 0);
}

TEST_F(SoundHwTest, OnlyARisingStartBitRestarts)
{
    uint32_t address = memory.pcm8(kit::pcm8_ramp(16, 1, 1));
    play(5, address, 0, 4, kOneShot | 127);
    tamsel_sound_hw_step(&hw, 7 * kCyclesPerSample); // position 4
    ASSERT_EQ(hw.channel[5].position, 4);

    // A new volume with the start bit still set: the sound goes on.
    tamsel_sound_hw_write(&hw, reg(5, kSoundRegCnt), 4, kSoundCntStart | kOneShot | 40);
    EXPECT_EQ(hw.channel[5].start_count, 1u);
    EXPECT_EQ(hw.channel[5].position, 4);

    // During the last sample the busy bit is clear, so setting it starts the sound again.
    tamsel_sound_hw_step(&hw, 11 * kCyclesPerSample); // position 15
    ASSERT_EQ(busy(5), 0u);
    ASSERT_EQ(hw.channel[5].active, 1u);
    tamsel_sound_hw_write(&hw, reg(5, kSoundRegCnt), 4, kSoundCntStart | kOneShot | 40);
    EXPECT_EQ(hw.channel[5].start_count, 2u);
    EXPECT_EQ(hw.channel[5].position, -3);
    EXPECT_EQ(hw.channel[5].output, 0);

    // Clearing the bit stops it at once.
    tamsel_sound_hw_write(&hw, reg(5, kSoundRegCnt), 4, kOneShot | 40);
    EXPECT_EQ(hw.channel[5].active, 0u);
    EXPECT_EQ(hw.channel[5].started, 0u);
}

TEST_F(SoundHwTest, LoopingPcm16ReturnsToTheLoopStart)
{
    // Words 0..1 lead in (samples 100..400), words 2..3 loop (samples 500..800).
    uint32_t address = memory.pcm16({ 100, 200, 300, 400, 500, 600, 700, 800 });
    play(2, address, 2, 2, kLoop | (kSoundFormatPcm16 << 29) | 127);
    tamsel_sound_hw_step(&hw, 2 * kCyclesPerSample);
    EXPECT_EQ(samples(2, 12), (std::vector<int32_t> { 100, 200, 300, 400, 500, 600, 700, 800, 500, 600, 700, 800 }));
    EXPECT_EQ(busy(2), 1u);
}

TEST_F(SoundHwTest, NoiseStartsFromAllOnes)
{
    tamsel_sound_hw_write(&hw, reg(14, kSoundRegTmr), 2, kTimer1024);
    tamsel_sound_hw_write(&hw, reg(14, kSoundRegCnt), 4, kSoundCntStart | kPsg | 127);
    EXPECT_EQ(hw.channel[14].noise, 0x7FFFu);
    EXPECT_EQ(hw.channel[14].position, -1);

    tamsel_sound_hw_step(&hw, kCyclesPerSample);
    EXPECT_EQ(hw.channel[14].output, -32767);
    EXPECT_EQ(hw.channel[14].noise, 0x5FFFu); // 0x3FFF ^ 0x6000
    tamsel_sound_hw_step(&hw, kCyclesPerSample);
    EXPECT_EQ(hw.channel[14].output, -32767);
    EXPECT_EQ(hw.channel[14].noise, 0x4FFFu); // 0x2FFF ^ 0x6000
}

struct DutyCase {
    const char* name;
    uint32_t duty;
    std::vector<int32_t> wave; // one period of 8 samples
};

class SoundHwDutyTest : public SoundHwTest, public kest_test::TableRow<DutyCase> { };

KEST_TABLE_TEST(SoundHwDutyTest, PulseWaveOfOnePeriod)
{
    play_psg(9, table_row().duty);
    EXPECT_EQ(samples(9, 8), table_row().wave);
}

constexpr int32_t kHi = 32767;
constexpr int32_t kLo = -32767;

KEST_TABLE(Duties, SoundHwDutyTest,
    kest_test::table_values(DutyCase { "Duty0", 0, { kLo, kLo, kLo, kLo, kLo, kLo, kLo, kHi } },
        DutyCase { "Duty3", 3, { kLo, kLo, kLo, kLo, kHi, kHi, kHi, kHi } },
        DutyCase { "Duty6", 6, { kLo, kHi, kHi, kHi, kHi, kHi, kHi, kHi } },
        DutyCase { "Duty7", 7, { kLo, kLo, kLo, kLo, kLo, kLo, kLo, kLo } }),
    kest_test::CaseName());

TEST_F(SoundHwTest, PsgOnALowChannelIsSilentAndWarns)
{
    testing::internal::CaptureStderr();
    play_psg(3, 0);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "sound: PSG format on a channel without PSG or noise, silent (channel 3)\n");
    EXPECT_EQ(samples(3, 3), (std::vector<int32_t> { 0, 0, 0 }));
}

TEST_F(SoundHwTest, AdpcmPlaysItsNibblesAndRestoresTheLoopState)
{
    // Header: sample 0, index 0. Words 1..3 loop: nibbles 7, F, 0, 8, then 20 zeros.
    std::vector<uint8_t> nibbles(24, 0);
    nibbles[0] = 7;
    nibbles[1] = 0xF;
    nibbles[3] = 8;
    uint32_t address = memory.adpcm(0, 0, nibbles);
    play(6, address, 1, 3, kLoop | kAdpcm | 127);
    tamsel_sound_hw_step(&hw, 2 * kCyclesPerSample);
    // The header word's 8 positions give 0; then:
    //   7: step 7, +0+1+3+7 = 11, index 8;  F: step 16, -(2+4+8+16) = -19, index 16;  0: step 34, +4 = -15, index 15;
    //   8: step 31, -3 = -18, index 14;  then each 0 adds step / 8 and lowers the index by one, down to index 0
    //   (step 7, which adds nothing).
    std::vector<int32_t> want(8, 0);
    std::vector<int32_t> loop { 11, -19, -15, -18, -15, -12, -10, -8, -6, -4, -2, -1, 0, 1, 2, 3, 4, 5, 5, 5, 5, 5, 5,
        5 };
    want.insert(want.end(), loop.begin(), loop.end());
    // Back at word 1 the decoder restarts from the state saved there (sample 0, index 0), not from 5.
    want.insert(want.end(), { 11, -19, -15 });
    EXPECT_EQ(samples(6, 35), want);
    EXPECT_EQ(hw.channel[6].loop_saved, 1u);
    EXPECT_EQ(hw.channel[6].loop_index, 0);
}

TEST_F(SoundHwTest, DecoderGivesTheSameAdpcmValuesAndThePcmSamples)
{
    uint32_t adpcm = memory.adpcm(0, 0, { 7, 0xF, 0, 8, 0, 0, 0, 0 });
    int16_t out[16] = {};
    ASSERT_EQ(tamsel_sound_decode(memory.data(adpcm), 2, kSoundFormatAdpcm, out), 8u);
    EXPECT_EQ(std::vector<int16_t>(out, out + 8), (std::vector<int16_t> { 11, -19, -15, -18, -15, -12, -10, -8 }));

    // Index byte 0x85: bit 7 dropped, 5 kept; initial sample 1000 is not output. Nibble 4: step 12 -> +1+12 = 1013.
    uint32_t indexed = memory.adpcm(1000, 0x85, { 4, 0 });
    ASSERT_EQ(tamsel_sound_decode(memory.data(indexed), 2, kSoundFormatAdpcm, out), 8u);
    EXPECT_EQ(out[0], 1013);

    uint32_t pcm8 = memory.pcm8(kit::pcm8_ramp(4, -2, 1));
    ASSERT_EQ(tamsel_sound_decode(memory.data(pcm8), 1, kSoundFormatPcm8, out), 4u);
    EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t> { -512, -256, 0, 256 }));

    uint32_t pcm16 = memory.pcm16({ -30000, 5, 7, 29000 });
    ASSERT_EQ(tamsel_sound_decode(memory.data(pcm16), 2, kSoundFormatPcm16, out), 4u);
    EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t> { -30000, 5, 7, 29000 }));

    EXPECT_EQ(tamsel_sound_decode(memory.data(pcm16), 2, kSoundFormatPsg, out), 0u);
    EXPECT_EQ(tamsel_sound_decode(memory.data(pcm16), 0, kSoundFormatAdpcm, out), 0u);
}

// The decoder (tamsel_sound_decode, a byte at a time) gives the samples a channel plays (a nibble at a time), over
// random sounds: headers of any sample and step index, and nibbles that often repeat the largest rise or fall, so that
// the samples reach both limits.
TEST_F(SoundHwTest, TheDecoderGivesTheSamplesAChannelPlays)
{
    kit::SampleRandom random { 0x5EED0301 };
    for (int round = 0; round < 24; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        tamsel_sound_hw_reset(&hw, read_current);
        const uint32_t words = 2 + random.below(40);
        const uint8_t largest = random.below(2) == 0 ? 7 : 0xF;
        std::vector<uint8_t> nibbles(8 * (words - 1));
        for (uint8_t& nibble : nibbles)
            nibble = static_cast<uint8_t>(random.below(2) == 0 ? largest : random.below(16));
        const auto initial = static_cast<int16_t>(random.below(4) == 0 ? -32768 : random.below(65536) - 32768);
        const uint32_t address = memory.adpcm(initial, static_cast<uint8_t>(random.below(89)), nibbles);
        std::vector<int16_t> decoded(nibbles.size());
        ASSERT_EQ(tamsel_sound_decode(memory.data(address), words, kSoundFormatAdpcm, decoded.data()), nibbles.size());

        play(6, address, 1, words - 1, kLoop | kAdpcm | 127);
        tamsel_sound_hw_step(&hw, 2 * kCyclesPerSample);
        EXPECT_EQ(samples(6, 8), std::vector<int32_t>(8, 0)); // the header word
        EXPECT_EQ(samples(6, static_cast<int>(nibbles.size())), std::vector<int32_t>(decoded.begin(), decoded.end()));
    }
}

TEST_F(SoundHwTest, AdpcmIndexOver88IsTakenAs88AndWarnsOnce)
{
    uint32_t address = memory.adpcm(0, 100, { 0, 0, 0, 0, 0, 0, 0, 0 });
    testing::internal::CaptureStderr();
    play(2, address, 0, 4, kOneShot | kAdpcm | 127);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "sound: an ADPCM header with a table index over 88, taken as 88 (channel 2)\n");
    EXPECT_EQ(hw.channel[2].adpcm_index, 88);

    testing::internal::CaptureStderr();
    play(7, address, 0, 4, kOneShot | kAdpcm | 127);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(hw.channel[7].adpcm_index, 88);
    tamsel_sound_hw_step(&hw, 11 * kCyclesPerSample); // position 8, the first nibble 0: +32767 / 8
    EXPECT_EQ(hw.channel[7].output, 4095);
}

struct WarningCase {
    const char* name;
    void (*program)(SoundHwModel* hw, uint32_t address);
    const char* text;
};

void start_at(SoundHwModel* hw, uint32_t address, uint32_t loopStart, uint32_t length, uint32_t cnt)
{
    tamsel_sound_hw_write(hw, kSoundRegSad, 4, address);
    tamsel_sound_hw_write(hw, kSoundRegPnt, 2, loopStart);
    tamsel_sound_hw_write(hw, kSoundRegLen, 4, length);
    tamsel_sound_hw_write(hw, kSoundRegCnt, 4, kSoundCntStart | cnt);
}

const WarningCase kWarningCases[] = {
    { "ShortSound", [](SoundHwModel* hw, uint32_t address) { start_at(hw, address, 1, 2, kLoop); },
        "sound: a sound shorter than 4 words (hangs, as on the QV) (channel 0)\n" },
    { "RepeatMode0", [](SoundHwModel* hw, uint32_t address) { start_at(hw, address, 0, 4, 0); },
        "sound: repeat mode 0 or 3, which TORVEK leaves undefined; played as one-shot (channel 0)\n" },
    { "AddressWhilePlaying",
        [](SoundHwModel* hw, uint32_t address) {
            start_at(hw, address, 0, 4, kLoop);
            tamsel_sound_hw_write(hw, kSoundRegSad, 4, address + 4);
        },
        "sound: SAD, PNT or LEN written while playing (taken at the next start) (channel 0)\n" },
    { "TimerHighByteWhilePlaying",
        [](SoundHwModel* hw, uint32_t address) {
            start_at(hw, address, 0, 4, kLoop);
            tamsel_sound_hw_write(hw, kSoundRegTmr + 1, 1, 0xF0);
        },
        "sound: SAD, PNT or LEN written while playing (taken at the next start) (channel 0)\n" },
    { "TimerWhilePlaying",
        [](SoundHwModel* hw, uint32_t address) {
            start_at(hw, address, 0, 4, kLoop);
            tamsel_sound_hw_write(hw, kSoundRegTmr, 2, 0xF000);
        },
        "" },
    { "Capture", [](SoundHwModel* hw, uint32_t) { tamsel_sound_hw_write(hw, kSoundRegCapture0, 2, 0x8000); },
        "sound: a sound capture started (not modelled) (channel -1)\n" },
    { "CaptureStopped", [](SoundHwModel* hw, uint32_t) { tamsel_sound_hw_write(hw, kSoundRegCapture0, 2, 0x0101); },
        "" },
    { "AdpcmLoopNeverReached",
        [](SoundHwModel* hw, uint32_t address) {
            // A loop start of word 0 lies in the header, where no state is saved.
            start_at(hw, address, 0, 4, kLoop | kAdpcm);
            tamsel_sound_hw_step(hw, 2048 * 40);
        },
        "sound: an ADPCM loop start the sound never reached (channel 0)\n" },
};

class SoundHwWarningTest : public SoundHwTest, public kest_test::TableRow<WarningCase> { };

KEST_TABLE_TEST(SoundHwWarningTest, PrintsItsText)
{
    uint32_t address = memory.adpcm(0, 0, std::vector<uint8_t>(24, 1));
    tamsel_sound_hw_write(&hw, kSoundRegTmr, 2, kTimer1024);
    testing::internal::CaptureStderr();
    table_row().program(&hw, address);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), table_row().text);
}

KEST_TABLE(Warnings, SoundHwWarningTest, kest_test::table_rows(kWarningCases), kest_test::CaseName());

TEST_F(SoundHwTest, ShortSoundHangsSilentUntilStopped)
{
    uint32_t address = memory.pcm8(kit::pcm8_ramp(12, 50, 1));
    testing::internal::CaptureStderr();
    play(4, address, 0, 3, kOneShot | 127);
    testing::internal::GetCapturedStderr();
    tamsel_sound_hw_step(&hw, 40 * kCyclesPerSample);
    EXPECT_EQ(hw.channel[4].active, 1u);
    EXPECT_EQ(hw.channel[4].output, 0);
    EXPECT_EQ(busy(4), 1u);
    tamsel_sound_hw_write(&hw, reg(4, kSoundRegCnt), 4, kOneShot | 127);
    EXPECT_EQ(hw.channel[4].active, 0u);
}

TEST_F(SoundHwTest, OddCyclesCarryToTheNextStep)
{
    uint32_t address = memory.pcm8(kit::pcm8_ramp(16, 1, 1));
    play(0, address, 0, 4, kOneShot | 127);
    tamsel_sound_hw_step(&hw, 1);
    EXPECT_EQ(hw.channel[0].timer, kTimer1024);
    EXPECT_EQ(hw.carry, 1u);
    tamsel_sound_hw_step(&hw, 1);
    EXPECT_EQ(hw.channel[0].timer, kTimer1024 + 1);
    EXPECT_EQ(hw.carry, 0u);
}

TEST_F(SoundHwTest, SmoothSampleInterpolatesBetweenTheLastTwoSamples)
{
    uint32_t address = memory.pcm16({ 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000 });
    play(3, address, 0, 4, kLoop | (kSoundFormatPcm16 << 29) | 127);
    tamsel_sound_hw_step(&hw, 6 * kCyclesPerSample + kCyclesPerSample / 2); // position 3, half way to 4
    ASSERT_EQ(hw.channel[3].output, 4000);
    EXPECT_FLOAT_EQ(tamsel_sound_hw_between(&hw, 3), 0.5f); // 512 of 1024 ticks
    // On a straight line the curve through 1000, 2000, 3000, 4000 is the line: half way from 2000 to 3000.
    EXPECT_FLOAT_EQ(tamsel_sound_hw_smooth_sample(&hw, 3), 2500.0f);

    play_psg(9, 0);
    tamsel_sound_hw_step(&hw, kCyclesPerSample + kCyclesPerSample / 2);
    EXPECT_FLOAT_EQ(tamsel_sound_hw_smooth_sample(&hw, 9), -32767.0f); // pulse waves are not smoothed
}

TEST_F(SoundHwTest, RegistersOutsideTheFileReadZeroAndIgnoreWrites)
{
    tamsel_sound_hw_write(&hw, kSoundRegSoundBias, 2, 0x200);
    EXPECT_EQ(tamsel_sound_hw_read(&hw, kSoundRegSoundBias, 2), 0x200u);
    tamsel_sound_hw_write(&hw, 0x11E, 2, 0xBEEF);
    EXPECT_EQ(tamsel_sound_hw_read(&hw, 0x11E, 2), 0xBEEFu);
    EXPECT_EQ(tamsel_sound_hw_read(&hw, 0x11F, 2), 0u); // runs past 0x120
    tamsel_sound_hw_write(&hw, 0x120, 4, 0x12345678);
    EXPECT_EQ(tamsel_sound_hw_read(&hw, 0x120, 4), 0u);

    // An extra voice opens the next block; it is stepped like a channel.
    EXPECT_EQ(tamsel_sound_hw_add_voice(&hw), 16u);
    uint32_t address = memory.pcm8(kit::pcm8_ramp(16, 3, 1));
    tamsel_sound_hw_write(&hw, 0x120 + kSoundRegSad, 4, address);
    tamsel_sound_hw_write(&hw, 0x120 + kSoundRegTmr, 2, kTimer1024);
    tamsel_sound_hw_write(&hw, 0x120 + kSoundRegLen, 4, 4);
    tamsel_sound_hw_write(&hw, 0x120, 4, kSoundCntStart | kOneShot | 127);
    EXPECT_EQ(tamsel_sound_hw_read(&hw, 0x120 + kSoundRegLen, 4), 4u);
    tamsel_sound_hw_step(&hw, 3 * kCyclesPerSample);
    EXPECT_EQ(hw.extra[0].output, 768);
    EXPECT_EQ(tamsel_sound_hw_read(&hw, 0x12F, 2), 0u);

    tamsel_sound_hw_reset(&hw, read_current);
    EXPECT_TRUE(hw.extra.empty());
    EXPECT_EQ(tamsel_sound_hw_read(&hw, kSoundRegSoundBias, 2), 0u);
}

TEST_F(SoundHwTest, SixteenBitSampleCutByTheEndOfMemoryReadsZero)
{
    uint32_t address = memory.pcm16({ 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x0888 });
    memory.end_reads_at(address + 5); // the third sample's second byte is past the end
    play(1, address, 0, 4, kOneShot | (kSoundFormatPcm16 << 29) | 127);
    tamsel_sound_hw_step(&hw, 2 * kCyclesPerSample);
    EXPECT_EQ(samples(1, 3), (std::vector<int32_t> { 0x1111, 0x2222, 0 }));
}

TEST_F(SoundHwTest, StepFramesKeepsEveryChannelsSampleAfterEachStep)
{
    // The looping PCM16 sound of the test above on channel 2, the duty 3 wave on channel 9 and a silent channel 0.
    uint32_t address = memory.pcm16({ 100, 200, 300, 400, 500, 600, 700, 800 });
    play(2, address, 2, 2, kLoop | (kSoundFormatPcm16 << 29) | 127);
    play_psg(9, 3);
    tamsel_sound_hw_step(&hw, 2 * kCyclesPerSample); // the PCM lead-in; the wave two samples on
    constexpr uint32_t kStride = 16;
    std::vector<int32_t> outputs(kSoundHwChannels * kStride, 7);
    tamsel_sound_hw_step_frames(&hw, kCyclesPerSample, 12, outputs.data(), kStride);
    const auto row = [&](uint32_t channel) {
        return std::vector<int32_t>(outputs.begin() + channel * kStride, outputs.begin() + channel * kStride + 12);
    };
    EXPECT_EQ(row(2), (std::vector<int32_t> { 100, 200, 300, 400, 500, 600, 700, 800, 500, 600, 700, 800 }));
    EXPECT_EQ(row(9), (std::vector<int32_t> { kLo, kLo, kHi, kHi, kHi, kHi, kLo, kLo, kLo, kLo, kHi, kHi }));
    EXPECT_EQ(row(0), std::vector<int32_t>(12, 0));
    EXPECT_EQ(outputs[2 * kStride + 12], 7); // nothing past the frames
    EXPECT_EQ(hw.channel[2].output, 800);
    EXPECT_EQ(hw.channel[2].position, 7); // back at the loop: 800 is sample 7

    // Odd cycles carry from step to step as with single steps: 3 steps of 1 cycle are 1 tick and a carry.
    const uint32_t timer = hw.channel[2].timer;
    tamsel_sound_hw_step_frames(&hw, 1, 3, outputs.data(), kStride);
    EXPECT_EQ(hw.channel[2].timer, timer + 1);
    EXPECT_EQ(hw.carry, 1u);
}

struct StepFramesCase {
    const char* name;
    uint64_t seed;
    uint32_t cycles; // a step's cycles; odd cycles move the carry from step to step
};

class SoundHwStepFramesTest : public SoundHwTest, public kest_test::TableRow<StepFramesCase> { };

// Blocks of steps (tamsel_sound_hw_step_frames, which takes a PCM channel's steps inside its data as one block) give
// every sample and every channel's whole state as the same steps taken one at a time, over randomised channels:
// each format, looping and one-shot, sounds cut by the end of memory, sample periods shorter and longer than a step,
// timers rewritten while playing, and each channel caught at a random point of its sound.
KEST_TABLE_TEST(SoundHwStepFramesTest, BlocksMatchSingleSteps)
{
    const StepFramesCase& test = table_row();
    kit::SampleRandom random { test.seed };
    std::vector<uint32_t> sounds;
    for (int i = 0; i < 6; i++) {
        const uint32_t count = 16 + 4 * random.below(40);
        sounds.push_back(memory.pcm8(kit::pcm8_ramp(count, static_cast<int>(random.below(256)) - 128, 37)));
        std::vector<int16_t> wide(count);
        for (int16_t& sample : wide)
            sample = static_cast<int16_t>(random.below(65536) - 32768);
        sounds.push_back(memory.pcm16(wide));
        std::vector<uint8_t> nibbles(2 * count);
        for (uint8_t& nibble : nibbles)
            nibble = static_cast<uint8_t>(random.below(16));
        sounds.push_back(
            memory.adpcm(static_cast<int16_t>(random.below(2000)), static_cast<uint8_t>(random.below(89)), nibbles));
    }
    memory.end_reads_at(memory.end() - 40); // the last sound is cut
    constexpr uint32_t kFrames = 300;
    constexpr uint32_t kStride = kFrames;
    for (int round = 0; round < 8; round++) {
        tamsel_sound_hw_reset(&hw, read_current);
        tamsel_sound_hw_write(&hw, kSoundRegSoundCnt, 2, kSoundCntMasterEnable | 127);
        for (uint32_t channel = 0; channel < kSoundHwChannels; channel++) {
            const uint32_t format = random.below(4);
            const uint32_t repeat = 1 + random.below(2);
            // Periods of 64 .. 4159 ticks: shorter and longer than a step's 512.
            const uint32_t timer = 0x10000 - 64 - random.below(4096);
            tamsel_sound_hw_write(&hw, reg(channel, kSoundRegSad), 4, sounds[random.below(sounds.size())]);
            tamsel_sound_hw_write(&hw, reg(channel, kSoundRegTmr), 2, timer);
            tamsel_sound_hw_write(&hw, reg(channel, kSoundRegPnt), 2, random.below(8));
            tamsel_sound_hw_write(&hw, reg(channel, kSoundRegLen), 4, 1 + random.below(40));
            if (random.below(5) != 0)
                tamsel_sound_hw_write(&hw, reg(channel, kSoundRegCnt), 4,
                    kSoundCntStart | format << 29 | repeat << 27 | random.below(8) << 24 | 100);
        }
        // Each channel somewhere into its sound, some with their timer rewritten.
        tamsel_sound_hw_step(&hw, 2 * random.below(200000));
        for (uint32_t channel = 0; channel < kSoundHwChannels; channel++)
            if (random.below(4) == 0)
                tamsel_sound_hw_write(&hw, reg(channel, kSoundRegTmr), 2, 0x10000 - 64 - random.below(4096));

        SoundHwModel single = hw;
        std::vector<int32_t> want(kSoundHwChannels * kStride);
        for (uint32_t frame = 0; frame < kFrames; frame++) {
            tamsel_sound_hw_step(&single, test.cycles);
            for (uint32_t channel = 0; channel < kSoundHwChannels; channel++)
                want[channel * kStride + frame] = single.channel[channel].output;
        }
        std::vector<int32_t> got(kSoundHwChannels * kStride);
        tamsel_sound_hw_step_frames(&hw, test.cycles, kFrames, got.data(), kStride);

        for (uint32_t channel = 0; channel < kSoundHwChannels; channel++) {
            SCOPED_TRACE("round " + std::to_string(round) + ", channel " + std::to_string(channel));
            const SoundHwChannel& a = hw.channel[channel];
            const SoundHwChannel& b = single.channel[channel];
            EXPECT_EQ(std::vector<int32_t>(got.begin() + channel * kStride, got.begin() + (channel + 1) * kStride),
                std::vector<int32_t>(want.begin() + channel * kStride, want.begin() + (channel + 1) * kStride));
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                << "position " << a.position << " / " << b.position << ", timer " << a.timer << " / " << b.timer;
        }
        EXPECT_EQ(hw.carry, single.carry);
    }
}

KEST_TABLE(Seeds, SoundHwStepFramesTest,
    kest_test::table_values(StepFramesCase { "DriverFrames", 0x5EED0001, 1024 },
        StepFramesCase { "OddCycles", 0x5EED0002, 1023 }, StepFramesCase { "LongSteps", 0x5EED0003, 4000 },
        StepFramesCase { "ShortSteps", 0x5EED0004, 6 }),
    kest_test::CaseName());

} // namespace
} // namespace sound_hw_test
