// The sound hardware model: the handheld's 16 sound channels at register level (control, source address, timer,
// loop start and length, master control and bias), PCM8, PCM16 and IMA-ADPCM playback, six pulse channels
// (8..13) and two noise channels (14, 15). The hardware layer programs it by register writes, the driver's clock
// steps it by sound-processor cycles, and the mixer turns the channels' current samples into output frames. Samples
// are read from handheld memory through a reader callback.
//
// Unusual programming is played as the hardware would and reported once per message on standard error ("sound: %s
// (channel %d)"); nothing here is fatal.
#pragma once

#include <cstdint>
#include <vector>

// Gives the native pointer of the handheld address `address` read for `channel`, or nullptr outside memory.
// Memory is one range: where two addresses both read, every address between reads at the matching native place
// (a block of steps checks only the first and the last byte it reads).
using SoundMemoryReader = const uint8_t* (*)(uint32_t address, int32_t channel);

// Hardware channels that are mixed.
inline constexpr int kSoundHwChannels = 16;
// Bytes of one channel's register block.
inline constexpr uint32_t kSoundRegBlock = 16;
// Register offsets within a channel block.
inline constexpr uint32_t kSoundRegCnt = 0x0; // control, 4 bytes
inline constexpr uint32_t kSoundRegSad = 0x4; // source address, 4 bytes
inline constexpr uint32_t kSoundRegTmr = 0x8; // timer reload, 2 bytes
inline constexpr uint32_t kSoundRegPnt = 0xA; // loop start in words, 2 bytes
inline constexpr uint32_t kSoundRegLen = 0xC; // length in words, 4 bytes (22 bits used)
// Register offsets of the global registers.
inline constexpr uint32_t kSoundRegSoundCnt = 0x100; // master control, 2 bytes
inline constexpr uint32_t kSoundRegSoundBias = 0x104; // bias, 2 bytes
inline constexpr uint32_t kSoundRegCapture0 = 0x108; // capture 0 control, 1 byte
inline constexpr uint32_t kSoundRegCapture1 = 0x109; // capture 1 control, 1 byte
// First offset past the global registers: the register block of extra voice i is at kSoundRegExtraBase + 16 * i.
inline constexpr uint32_t kSoundRegExtraBase = 0x120;
// Bytes of the global register area (0x100..0x11F).
inline constexpr uint32_t kSoundRegGlobalBytes = 0x20;

// The register word that holds a byte offset of a block, and the byte's shift in it.
constexpr uint32_t sound_reg_word(uint32_t offset)
{
    return (offset % kSoundRegBlock) / 4;
}
constexpr uint32_t sound_reg_shift(uint32_t offset)
{
    return 8 * (offset % 4);
}

// Channel control fields.
inline constexpr uint32_t kSoundCntHold = 1u << 15;
inline constexpr uint32_t kSoundCntStart = 1u << 31;
inline constexpr uint32_t kSoundRepeatLoop = 1;
inline constexpr uint32_t kSoundRepeatOneShot = 2;
inline constexpr uint32_t kSoundFormatPcm8 = 0;
inline constexpr uint32_t kSoundFormatPcm16 = 1;
inline constexpr uint32_t kSoundFormatAdpcm = 2;
inline constexpr uint32_t kSoundFormatPsg = 3;
// Master control: the enable bit.
inline constexpr uint32_t kSoundCntMasterEnable = 1u << 15;

// The state of one channel (or extra voice), with its 16-byte register block.
struct SoundHwChannel {
    uint32_t reg[kSoundRegBlock / 4]; // the block as four little-endian words: CNT, SAD, TMR | PNT << 16, LEN
    uint32_t start_address; // SAD with the low two bits clear, taken at start
    uint32_t loop_start; // PNT in words, taken at start
    uint32_t length; // LEN AND 0x3FFFFF in words, taken at start
    uint32_t started; // the latched start bit
    uint32_t active; // producing samples
    uint32_t ended; // a one-shot sound ran out
    int32_t position; // index of the current sample (-3 for PCM and ADPCM at start, -1 for PSG and noise)
    uint32_t timer; // timer counter, TMR at start, a sample is produced when it passes 0xFFFF
    int32_t output; // current sample, -32768..32767
    int32_t history[3]; // the samples before it: history[0] is the one just before
    int32_t adpcm_sample; // ADPCM decoder sample
    int32_t adpcm_index; // ADPCM step index, 0..88
    int32_t loop_sample; // ADPCM sample saved at the loop start
    int32_t loop_index; // ADPCM step index saved at the loop start
    uint32_t loop_saved; // 1 once the loop state was saved
    uint32_t noise; // noise shift register, 0x7FFF at start
    uint32_t start_count; // incremented at every start
};

// The whole sound hardware: 16 channels, the global registers, the extra voices (stepped, never mixed), the memory
// reader and the timer's half-cycle carry.
struct SoundHwModel {
    SoundHwChannel channel[kSoundHwChannels];
    uint32_t global[kSoundRegGlobalBytes / 4]; // registers 0x100..0x11F as little-endian words
    std::vector<SoundHwChannel> extra; // extra voice i is channel 16 + i
    SoundMemoryReader reader; // sample memory, nullptr reads nothing
    uint32_t carry; // 0 or 1: the odd cycle left over by the last step
};

// Frees the extra voices, clears the whole model and sets its memory reader.
void tamsel_sound_hw_reset(SoundHwModel* hw, SoundMemoryReader reader);
// Adds an extra voice with zero registers and state; its channel number (16 + index), or 0xFFFFFFFF when memory runs
// out (the model unchanged).
uint32_t tamsel_sound_hw_add_voice(SoundHwModel* hw);
// The little-endian value of `width` (1, 2 or 4) bytes at a register offset; 0 outside the register file.
uint32_t tamsel_sound_hw_read(const SoundHwModel* hw, uint32_t offset, uint32_t width);
// Writes `width` bytes of `value` at a register offset, with the side effects of the hardware (start, stop).
void tamsel_sound_hw_write(SoundHwModel* hw, uint32_t offset, uint32_t width, uint32_t value);
// Advances every active channel and voice by `cycles` sound-processor cycles (the timers run at half that rate).
void tamsel_sound_hw_step(SoundHwModel* hw, uint32_t cycles);
// The same as `frames` calls of tamsel_sound_hw_step(hw, cycles), keeping each channel's current sample after each
// step in outputs[channel * stride + step] (stride at least `frames`). Each channel takes all its steps before the
// next one starts: a channel's samples depend on nothing but itself and sample memory.
void tamsel_sound_hw_step_frames(SoundHwModel* hw, uint32_t cycles, uint32_t frames, int32_t* outputs, uint32_t stride);
// Decodes `words` 32-bit words of sample data of `format` (0 PCM8, 1 PCM16, 2 IMA-ADPCM with its 4-byte header) into
// `out`; the number of samples written (0 for any other format).
uint32_t tamsel_sound_decode(const uint8_t* source, uint32_t words, uint32_t format, int16_t* out);
// The phase (0..1) between a channel's current and next sample.
float tamsel_sound_hw_between(const SoundHwModel* hw, uint32_t channel);
// A channel's sample smoothed by Catmull-Rom interpolation over its history (PCM and ADPCM only).
float tamsel_sound_hw_smooth_sample(const SoundHwModel* hw, uint32_t channel);

// Prints "sound: <message> (channel <channel>)" on standard error the first time `message` is met.
void tamsel_sound_warn(const char* message, int32_t channel);
// Forgets the warnings already printed.
void tamsel_sound_warning_reset();
