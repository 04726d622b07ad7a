// Cost of the sound hardware model and mixer for one 60 Hz frame of output: 546 stereo frames (32728 / 60), each
// stepping the model by 1024 cycles and mixing it, with all 16 channels playing: looping PCM8 sounds on 0..5, looping
// IMA-ADPCM sounds on 6..7, pulse waves on 8..13 and noise on 14..15. Goal: under 50 microseconds a frame.
#include "game/sound/sound_hw.h"
#include "game/sound/sound_mixer.h"
#include "tools/fixture_kit/sound_hw_writer.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

// Output frames in one 60 Hz frame, and the model's cycles per output frame.
constexpr int kFramesPer60Hz = 546;
constexpr uint32_t kCyclesPerFrame = 1024;

// The sample memory the benchmark's model reads.
const kit::SampleMemory* benchMemory = nullptr;

const uint8_t* read_bench(uint32_t address, int32_t)
{
    return benchMemory->at(address);
}

void program(SoundHwModel* hw, uint32_t channel, uint32_t address, uint32_t words, uint32_t timer, uint32_t cnt)
{
    uint32_t base = channel * kSoundRegBlock;
    tamsel_sound_hw_write(hw, base + kSoundRegSad, 4, address);
    tamsel_sound_hw_write(hw, base + kSoundRegTmr, 2, timer);
    tamsel_sound_hw_write(hw, base + kSoundRegPnt, 2, 1);
    tamsel_sound_hw_write(hw, base + kSoundRegLen, 4, words - 1);
    tamsel_sound_hw_write(hw, base + kSoundRegCnt, 4, cnt | kSoundCntStart);
}

// What one benchmark runs for each output frame.
enum Work : int64_t { kStep = 1, kMix = 2, kBoth = 3 };

void one_video_frame(benchmark::State& state, Work work)
{
    kit::SampleMemory memory;
    uint32_t pcm = memory.pcm8(kit::pcm8_ramp(4096, -128, 3));
    std::vector<uint8_t> nibbles;
    for (int i = 0; i < 8192; i++)
        nibbles.push_back(static_cast<uint8_t>((i * 7) & 15));
    uint32_t adpcm = memory.adpcm(0, 20, nibbles);
    benchMemory = &memory;

    SoundHwModel hw {};
    tamsel_sound_hw_reset(&hw, read_bench);
    constexpr uint32_t kLoop = kSoundRepeatLoop << 27;
    for (uint32_t channel = 0; channel < 6; channel++) // 16.4 .. 24.5 kHz
        program(&hw, channel, pcm, 1024, 0xFC00 + 64 * channel, kLoop | (channel * 64 << 16) | 100);
    for (uint32_t channel = 6; channel < 8; channel++) // 32.7 kHz
        program(&hw, channel, adpcm, 1025, 0xFE00, kLoop | (kSoundFormatAdpcm << 29) | (64 << 16) | 90);
    for (uint32_t channel = 8; channel < 16; channel++) {
        tamsel_sound_hw_write(&hw, channel * kSoundRegBlock + kSoundRegTmr, 2, 0xFF00 - 16 * channel);
        uint32_t cnt = kSoundCntStart | (kSoundFormatPsg << 29) | ((channel % 8) << 24) | (64 << 16) | 60;
        tamsel_sound_hw_write(&hw, channel * kSoundRegBlock + kSoundRegCnt, 4, cnt);
    }
    tamsel_sound_hw_write(&hw, kSoundRegSoundCnt, 2, 0x8000 | 127);
    tamsel_sound_hw_write(&hw, kSoundRegSoundBias, 2, 0x200);

    for (int frame = 0; frame < 64; frame++) // every channel past its first samples
        tamsel_sound_hw_step(&hw, kCyclesPerFrame);
    int16_t out[kFramesPer60Hz * 2];
    for (auto _ : state) {
        for (int frame = 0; frame < kFramesPer60Hz; frame++) {
            if (work & kStep)
                tamsel_sound_hw_step(&hw, kCyclesPerFrame);
            if (work & kMix)
                tamsel_sound_mix_qv(&hw, nullptr, 1.0f, out + 2 * frame);
        }
        benchmark::DoNotOptimize(out);
    }
    int active = 0;
    for (const SoundHwChannel& channel : hw.channel)
        active += static_cast<int>(channel.active);
    state.counters["active_channels"] = active;
    benchMemory = nullptr;
}
// The goal's figure: step and mix.
void BM_StepAndMixOneVideoFrame(benchmark::State& state)
{
    one_video_frame(state, kBoth);
}
BENCHMARK(BM_StepAndMixOneVideoFrame)->Unit(benchmark::kMicrosecond);

// The two halves apart.
void BM_StepOneVideoFrame(benchmark::State& state)
{
    one_video_frame(state, kStep);
}
BENCHMARK(BM_StepOneVideoFrame)->Unit(benchmark::kMicrosecond);

void BM_MixOnlyOneVideoFrame(benchmark::State& state)
{
    one_video_frame(state, kMix);
}
BENCHMARK(BM_MixOnlyOneVideoFrame)->Unit(benchmark::kMicrosecond);

} // namespace
