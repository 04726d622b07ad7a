// The player of the one streamed track of the sound pack (STRM, id 0x70000000): a stereo IMA-ADPCM stream of one
// fixed layout, decoded block by block, resampled from 22767 Hz to the output rate of 32728 Hz by holding each
// input sample, and looped forever. It plays on player slot 0 in place of the music.
#pragma once

#include <cstdint>

// The accepted layout.
inline constexpr uint32_t kStreamFileBytes = 2432492;
inline constexpr uint32_t kStreamRate = 22767;
inline constexpr uint32_t kStreamOutputRate = 32728;
inline constexpr uint32_t kStreamTotalSamples = 2413380;
inline constexpr uint32_t kStreamDataOffset = 104;
inline constexpr uint32_t kStreamBlocks = 2376;
inline constexpr uint32_t kStreamBlockBytes = 512;
inline constexpr uint32_t kStreamBlockSamples = 1016;
inline constexpr uint32_t kStreamLastBlockBytes = 194;
inline constexpr uint32_t kStreamLastBlockSamples = 380;

// 1 when the file is non-null, `length` is the accepted file length and every header field has its accepted value.
int kest_stream_validate(const uint8_t* file, uint32_t length);
// Starts the stream at its first sample with the record's volume (0..127) and full gain; 0 when the file is
// refused (the stream is then left as it was).
int kest_stream_start(const uint8_t* file, uint32_t length, uint32_t volume);
// Stops the stream.
void kest_stream_stop();
// Sets the gain 0..127; larger values are ignored.
void kest_stream_gain(uint32_t gain);
// 1 while a stream plays.
int kest_stream_active();
// The next output frame's two samples (left, right); (0, 0) when stopped.
void kest_stream_sample(int16_t out[2]);
// Adds the next `frames` output frames of the stream to the interleaved stereo frames at `stereo`, each sum held to
// the 16-bit range; nothing when stopped.
void kest_stream_add(int16_t* stereo, uint32_t frames);
// The current block and the sample index in it (tests and the Sound Room's position).
uint32_t kest_stream_block();
uint32_t kest_stream_position();
