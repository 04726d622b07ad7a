#include "game/sound/stream_player.h"

#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/module_resets.h"
#include "game/sound/snd7_hw.h"
#include "game/sound/sound_hw.h"
#include "game/sound/sound_shared.h"

#include <algorithm>
#include <cstring>

namespace {

// Header fields of the accepted layout.
constexpr uint32_t kWaveTypeOffset = 24;
constexpr uint32_t kWaveTypeAdpcm = 2;
constexpr uint32_t kLoopFlagOffset = 25;
constexpr uint32_t kChannelsOffset = 26;
constexpr uint32_t kStreamChannels = 2;
constexpr uint32_t kRateOffset = 28;
constexpr uint32_t kLoopStartOffset = 32;
constexpr uint32_t kTotalSamplesOffset = 36;
constexpr uint32_t kDataOffsetOffset = 40;
constexpr uint32_t kBlocksOffset = 44;
constexpr uint32_t kBlockBytesOffset = 48;
constexpr uint32_t kBlockSamplesOffset = 52;
constexpr uint32_t kLastBlockBytesOffset = 56;
constexpr uint32_t kLastBlockSamplesOffset = 60;
// IMA-ADPCM, the sample decoder's format number.
constexpr uint32_t kDecodeAdpcm = 2;
// Full gain; the output scale is volume x gain / (127 x 127).
constexpr int32_t kGainScale = 16129;
// Output frames kest_stream_add works out at a time.
constexpr uint32_t kStreamRunFrames = 512;

// The stream being played and its decoding position (one record; the registered reset assigns a default one).
struct StreamPlayerState {
    // The STRM file in the data image, null while stopped.
    const uint8_t* stream_file = nullptr;
    // The record's volume, 0..127.
    uint32_t stream_volume = 0;
    // The gain, 0..127.
    uint32_t stream_gain = kFullGain;
    // The decoded samples of the current block, by channel.
    int16_t samples[kStreamChannels][kStreamBlockSamples];
    // The current block, the sample index in it and the resampling accumulator.
    uint32_t block = 0;
    uint32_t position = 0;
    uint32_t phase = 0;
};
StreamPlayerState stream_player_state;

uint32_t u16_at(const uint8_t* file, uint32_t offset)
{
    return static_cast<uint32_t>(file[offset]) | static_cast<uint32_t>(file[offset + 1]) << 8;
}

uint32_t block_samples(uint32_t number)
{
    return number == kStreamBlocks - 1 ? kStreamLastBlockSamples : kStreamBlockSamples;
}

void decode_block(uint32_t number)
{
    uint32_t bytes = number == kStreamBlocks - 1 ? kStreamLastBlockBytes : kStreamBlockBytes;
    // The last block's 194 bytes a channel are read as 49 words: the bytes past them read 0.
    uint8_t buffer[kStreamChannels][kStreamBlockBytes];
    for (uint32_t channel = 0; channel < kStreamChannels; ++channel) {
        std::memcpy(buffer[channel],
            stream_player_state.stream_file + kStreamDataOffset + kStreamChannels * kStreamBlockBytes * number
                + channel * bytes,
            bytes);
        std::memset(buffer[channel] + bytes, 0, kStreamBlockBytes - bytes);
    }
    // 128 words give 1016 samples; the last block's 49 words give 384, of which 380 are played.
    uint32_t words = (bytes + 3) / 4;
    for (uint32_t channel = 0; channel < kStreamChannels; ++channel) {
        const uint32_t decoded
            = tamsel_sound_decode(buffer[channel], words, kDecodeAdpcm, stream_player_state.samples[channel]);
        std::memset(stream_player_state.samples[channel] + decoded, 0,
            sizeof(stream_player_state.samples[channel]) - decoded * sizeof(int16_t));
    }
    stream_player_state.block = number;
}

// The playing stream's next output frame at output scale `scale` (volume x gain), and the step to the frame after.
void next_frame(int32_t scale, int16_t out[kStreamChannels])
{
    for (uint32_t channel = 0; channel < kStreamChannels; ++channel)
        out[channel] = static_cast<int16_t>(
            stream_player_state.samples[channel][stream_player_state.position] * scale / kGainScale);
    if (stream_player_state.phase + kStreamRate >= kStreamOutputRate) {
        stream_player_state.phase = stream_player_state.phase + kStreamRate - kStreamOutputRate;
        ++stream_player_state.position;
    } else {
        stream_player_state.phase += kStreamRate;
    }
    if (stream_player_state.position >= block_samples(stream_player_state.block)) {
        stream_player_state.position = 0;
        decode_block((stream_player_state.block + 1) % kStreamBlocks);
    }
}

void port_stream_player_reset()
{
    stream_player_state = StreamPlayerState {};
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_stream_player_reset)

int kest_stream_validate(const uint8_t* file, uint32_t length)
{
    if (file == nullptr || length != kStreamFileBytes)
        return 0;
    return std::memcmp(file, "STRM", 4) == 0 && file[kWaveTypeOffset] == kWaveTypeAdpcm && file[kLoopFlagOffset] == 1
            && file[kChannelsOffset] == kStreamChannels && u16_at(file, kRateOffset) == kStreamRate
            && byte_cursor::load_u32le(file + kLoopStartOffset) == 0
            && byte_cursor::load_u32le(file + kTotalSamplesOffset) == kStreamTotalSamples
            && byte_cursor::load_u32le(file + kDataOffsetOffset) == kStreamDataOffset
            && byte_cursor::load_u32le(file + kBlocksOffset) == kStreamBlocks
            && byte_cursor::load_u32le(file + kBlockBytesOffset) == kStreamBlockBytes
            && byte_cursor::load_u32le(file + kBlockSamplesOffset) == kStreamBlockSamples
            && byte_cursor::load_u32le(file + kLastBlockBytesOffset) == kStreamLastBlockBytes
            && byte_cursor::load_u32le(file + kLastBlockSamplesOffset) == kStreamLastBlockSamples
        ? 1
        : 0;
}

int kest_stream_start(const uint8_t* file, uint32_t length, uint32_t volume)
{
    if (kest_stream_validate(file, length) == 0)
        return 0;
    stream_player_state.stream_file = file;
    stream_player_state.stream_volume = volume;
    stream_player_state.phase = 0;
    stream_player_state.position = 0;
    stream_player_state.stream_gain = kFullGain;
    decode_block(0);
    return 1;
}

void kest_stream_stop()
{
    stream_player_state.stream_file = nullptr;
}

void kest_stream_gain(uint32_t gain)
{
    if (gain <= kFullGain)
        stream_player_state.stream_gain = gain;
}

int kest_stream_active()
{
    return stream_player_state.stream_file != nullptr ? 1 : 0;
}

void kest_stream_sample(int16_t out[2])
{
    if (stream_player_state.stream_file == nullptr) {
        out[0] = 0;
        out[1] = 0;
        return;
    }
    next_frame(static_cast<int32_t>(stream_player_state.stream_volume * stream_player_state.stream_gain), out);
}

void kest_stream_add(int16_t* stereo, uint32_t frames)
{
    if (stream_player_state.stream_file == nullptr)
        return;
    const auto scale = static_cast<int32_t>(stream_player_state.stream_volume * stream_player_state.stream_gain);
    // The samples a run of frames holds, from held[1] on (held[0] is not taken), and each frame's two samples.
    int32_t held[kStreamChannels][kStreamRunFrames + 2 + kHoldSlack];
    int32_t sides[kStreamChannels][kStreamRunFrames];
    while (frames > 0) {
        // The run: frames up to the one that moves the position onto the block's end (the ones with
        // phase + f x 22767 < (samples ahead) x 32728), each holding sample position + (phase + f x 22767) / 32728.
        const uint32_t ahead = block_samples(stream_player_state.block) - stream_player_state.position;
        const uint32_t toEnd = (ahead * kStreamOutputRate - stream_player_state.phase + kStreamRate - 1) / kStreamRate;
        const uint32_t run = std::min({ frames, toEnd, kStreamRunFrames });
        const uint32_t last = (stream_player_state.phase + (run - 1) * kStreamRate)
            / kStreamOutputRate; // the run's last sample - position
        for (uint32_t channel = 0; channel < kStreamChannels; ++channel) {
            int32_t* channelHeld = held[channel];
            const int16_t* blockSamples = stream_player_state.samples[channel] + stream_player_state.position;
            channelHeld[0] = 0;
            for (uint32_t i = 0; i <= last; ++i)
                channelHeld[i + 1] = blockSamples[i] * scale / kGainScale;
            for (uint32_t i = last + 2; i < last + 2 + kHoldSlack; ++i)
                channelHeld[i] = 0;
            // Counted from one period earlier, so that frame f's sample is held[1 + (phase + f x 22767) / 32728].
            sound_hold_samples(channelHeld, stream_player_state.phase + kStreamOutputRate - kStreamRate, kStreamRate,
                kStreamOutputRate, run, sides[channel]);
        }
        for (uint32_t frame = 0; frame < run; ++frame) {
            for (uint32_t side = 0; side < kStreamChannels; ++side) {
                const int32_t sum = stereo[side] + sides[side][frame];
                stereo[side] = static_cast<int16_t>(sum < -32768 ? -32768 : (sum > 32767 ? 32767 : sum));
            }
            stereo += kStreamChannels;
        }
        const uint32_t moved = stream_player_state.phase + run * kStreamRate;
        stream_player_state.position += moved / kStreamOutputRate;
        stream_player_state.phase = moved % kStreamOutputRate;
        if (stream_player_state.position >= block_samples(stream_player_state.block)) {
            stream_player_state.position = 0;
            decode_block((stream_player_state.block + 1) % kStreamBlocks);
        }
        frames -= run;
    }
}

uint32_t kest_stream_block()
{
    return stream_player_state.block;
}

uint32_t kest_stream_position()
{
    return stream_player_state.position;
}
