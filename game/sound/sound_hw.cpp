#include "game/sound/sound_hw.h"

#include "game/shell/base/module_resets.h"
#include "game/shell/base/processor_forms.h"
#include "game/sound/sound_shared.h"

#if defined(KEST_FORM_AVX2)
#include <immintrin.h>
#endif
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Messages the warning registry remembers; later new messages print every time.
constexpr int kWarningSlots = 32;
// Highest IMA-ADPCM step index.
constexpr int32_t kAdpcmMaxIndex = 88;
// Sample limits of the generated waveforms and the ADPCM decoder.
constexpr int32_t kSampleHigh = 32767;
constexpr int32_t kSampleLow = -32767;
// Channels that can play pulse waves, and the two noise channels.
constexpr uint32_t kFirstPulseChannel = 8;
constexpr uint32_t kLastPulseChannel = 13;
// Start value of the noise shift register, and the taps applied when a 1 is shifted out.
constexpr uint32_t kNoiseSeed = 0x7FFF;
constexpr uint32_t kNoiseTaps = 0x6000;
// The timer wraps after 0x10000 ticks.
constexpr uint32_t kTimerWrap = 0x10000;
// LEN uses 22 bits.
constexpr uint32_t kLengthMask = 0x3FFFFF;
// Sounds of this many words or fewer never play (the channel hangs, silent).
constexpr uint32_t kShortestWords = 3;

// The standard IMA-ADPCM step sizes.
constexpr int32_t kAdpcmSteps[kAdpcmMaxIndex + 1] = { 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34,
    37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749,
    3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289,
    16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767 };
// Step index change by the low three bits of a nibble.
constexpr int32_t kAdpcmIndexChange[8] = { -1, -1, -1, -1, 2, 4, 6, 8 };

// The warnings already printed (one record; tamsel_sound_warning_reset assigns a default one).
struct SoundHwState {
    // Messages already printed (string literals), the first kWarningSlots of them.
    const char* warningsSeen[kWarningSlots] = {};
    // Number of entries used in warningsSeen.
    int warningCount = 0;
};
SoundHwState sound_hw_state;

uint32_t le32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
        | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint32_t le16(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8);
}

uint32_t channel_tmr(const SoundHwChannel& channel)
{
    return channel.reg[sound_reg_word(kSoundRegTmr)] & 0xFFFF;
}

uint32_t register_limit(const SoundHwModel* hw)
{
    return static_cast<uint32_t>((hw->extra.size() + 18) * kSoundRegBlock);
}

// The channel or extra voice of a channel number, nullptr for none.
SoundHwChannel* channel_of(SoundHwModel* hw, uint32_t number)
{
    if (number < kSoundHwChannels)
        return &hw->channel[number];
    if (number - kSoundHwChannels < hw->extra.size())
        return &hw->extra[number - kSoundHwChannels];
    return nullptr;
}

const SoundHwChannel* channel_of(const SoundHwModel* hw, uint32_t number)
{
    return channel_of(const_cast<SoundHwModel*>(hw), number);
}

// The channel number owning a register offset (below 0x100 or from 0x120); -1 for the global registers.
int64_t channel_at(uint32_t offset)
{
    if (offset < kSoundRegBlock * kSoundHwChannels)
        return offset / kSoundRegBlock;
    if (offset < kSoundRegExtraBase)
        return -1;
    return kSoundHwChannels + (offset - kSoundRegExtraBase) / kSoundRegBlock;
}

// The register word holding the byte at an offset inside the register file.
uint32_t* register_word(SoundHwModel* hw, uint32_t offset)
{
    int64_t number = channel_at(offset);
    if (number < 0)
        return &hw->global[(offset - kSoundRegSoundCnt) / 4];
    return &channel_of(hw, static_cast<uint32_t>(number))->reg[sound_reg_word(offset)];
}

uint8_t read_byte(const SoundHwModel* hw, uint32_t offset)
{
    return static_cast<uint8_t>(*register_word(const_cast<SoundHwModel*>(hw), offset) >> sound_reg_shift(offset));
}

void write_byte(SoundHwModel* hw, uint32_t offset, uint8_t value)
{
    uint32_t* word = register_word(hw, offset);
    uint32_t shift = sound_reg_shift(offset);
    *word = (*word & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
}

constexpr int32_t clamp_index(int32_t index)
{
    return index < 0 ? 0 : (index > kAdpcmMaxIndex ? kAdpcmMaxIndex : index);
}

// What an IMA-ADPCM nibble does at each step index, worked out once from the step sizes: the signed difference it adds
// to the sample, the step index after it, and the step index after a byte (two nibbles, low first), by the low three
// bits of each nibble.
struct AdpcmTables {
    int32_t difference[kAdpcmMaxIndex + 1][16];
    uint8_t next[kAdpcmMaxIndex + 1][8];
    uint8_t next_after_byte[kAdpcmMaxIndex + 1][64];
};

constexpr AdpcmTables adpcm_tables()
{
    AdpcmTables tables {};
    for (int32_t index = 0; index <= kAdpcmMaxIndex; index++) {
        const int32_t step = kAdpcmSteps[index];
        for (uint32_t nibble = 0; nibble < 16; nibble++) {
            const int32_t difference = (step >> 3) + ((nibble & 1) != 0 ? step >> 2 : 0)
                + ((nibble & 2) != 0 ? step >> 1 : 0) + ((nibble & 4) != 0 ? step : 0);
            tables.difference[index][nibble] = (nibble & 8) != 0 ? -difference : difference;
        }
        for (uint32_t bits = 0; bits < 8; bits++)
            tables.next[index][bits] = static_cast<uint8_t>(clamp_index(index + kAdpcmIndexChange[bits]));
    }
    for (int32_t index = 0; index <= kAdpcmMaxIndex; index++)
        for (uint32_t bits = 0; bits < 64; bits++)
            tables.next_after_byte[index][bits] = tables.next[tables.next[index][bits & 7]][bits >> 3];
    return tables;
}

constexpr AdpcmTables kAdpcmTables = adpcm_tables();

// The sample after a nibble's signed difference: a lowering nibble (bit 3) stops at -32767, a raising one at 32767
// (a raising nibble of difference 0 keeps a header's -32768).
int32_t adpcm_sample(int32_t sample, int32_t difference, uint32_t nibble)
{
    const int32_t low = kSampleLow - 1 + static_cast<int32_t>((nibble >> 3) & 1);
    const int32_t moved = std::max(sample + difference, low);
    return moved > kSampleHigh ? kSampleHigh : moved;
}

// Decodes one IMA-ADPCM nibble into the decoder state.
void adpcm_decode(int32_t& sample, int32_t& index, uint32_t nibble)
{
    sample = adpcm_sample(sample, kAdpcmTables.difference[index][nibble], nibble);
    index = kAdpcmTables.next[index][nibble & 7];
}

// An IMA-ADPCM decoder of a whole sound, started from its header word (the index over 88 taken as 88).
struct AdpcmDecoder {
    int32_t sample;
    int32_t index;

    explicit AdpcmDecoder(const uint8_t* header)
        : sample(static_cast<int16_t>(le32(header) & 0xFFFF))
        , index(std::min(static_cast<int32_t>((le32(header) >> 16) & 0x7F), kAdpcmMaxIndex))
    {
    }
    // The two samples of a byte, low nibble first. The step index moves by the whole byte at once: the decoder's
    // chain from byte to byte waits on one table read.
    void byte(uint8_t nibbles, int16_t* out)
    {
        const uint32_t low = nibbles & 0xFu;
        const uint32_t high = static_cast<uint32_t>(nibbles) >> 4;
        const int32_t between = kAdpcmTables.next[index][low & 7];
        const int32_t first = adpcm_sample(sample, kAdpcmTables.difference[index][low], low);
        sample = adpcm_sample(first, kAdpcmTables.difference[between][high], high);
        index = kAdpcmTables.next_after_byte[index][(low & 7) | (high & 7) << 3];
        out[0] = static_cast<int16_t>(first);
        out[1] = static_cast<int16_t>(sample);
    }
};

const uint8_t* read_memory(const SoundHwModel* hw, uint32_t address, uint32_t number)
{
    if (hw->reader == nullptr)
        return nullptr;
    return hw->reader(address, static_cast<int32_t>(number));
}

// Reads `bytes` bytes at an address: the pointer when the first and the last byte are both in memory.
// Fixed: the reader checks only the address it is given, so a read of two or four bytes at the end of memory would
// reach past it; the last byte is checked too, and a read that does not fit gives nothing.
const uint8_t* read_memory_span(const SoundHwModel* hw, uint32_t address, uint32_t bytes, uint32_t number)
{
    const uint8_t* first = read_memory(hw, address, number);
    if (first == nullptr || read_memory(hw, address + bytes - 1, number) == nullptr)
        return nullptr;
    return first;
}

void start_channel(SoundHwModel* hw, SoundHwChannel& channel, uint32_t number)
{
    uint32_t cnt = channel_cnt(channel);
    channel.start_address = channel.reg[sound_reg_word(kSoundRegSad)] & ~3u;
    channel.loop_start = channel.reg[sound_reg_word(kSoundRegPnt)] >> 16;
    channel.length = channel.reg[sound_reg_word(kSoundRegLen)] & kLengthMask;
    channel.timer = channel_tmr(channel);
    channel.started = 1;
    channel.active = 1;
    channel.ended = 0;
    channel.loop_saved = 0;
    channel.output = 0;
    channel.history[0] = channel.history[1] = channel.history[2] = 0;
    channel.start_count++;
    int32_t signedNumber = static_cast<int32_t>(number);

    uint32_t format = (cnt >> 29) & 3;
    if (format == kSoundFormatPsg) {
        channel.position = -1;
        channel.noise = kNoiseSeed;
        if (number < kFirstPulseChannel)
            tamsel_sound_warn("PSG format on a channel without PSG or noise, silent", signedNumber);
        return;
    }
    channel.position = -3;
    if (channel.loop_start + channel.length <= kShortestWords)
        tamsel_sound_warn("a sound shorter than 4 words (hangs, as on the QV)", signedNumber);
    if (format == kSoundFormatAdpcm) {
        const uint8_t* header = read_memory_span(hw, channel.start_address, 4, number);
        if (header == nullptr) {
            channel.adpcm_sample = 0;
            channel.adpcm_index = 0;
        } else {
            uint32_t word = le32(header);
            channel.adpcm_sample = static_cast<int16_t>(word & 0xFFFF);
            channel.adpcm_index = static_cast<int32_t>((word >> 16) & 0x7F);
            if (channel.adpcm_index > kAdpcmMaxIndex) {
                tamsel_sound_warn("an ADPCM header with a table index over 88, taken as 88", signedNumber);
                channel.adpcm_index = kAdpcmMaxIndex;
            }
        }
    }
    uint32_t repeat = (cnt >> 27) & 3;
    if (repeat == 0 || repeat == 3)
        tamsel_sound_warn("repeat mode 0 or 3, which TORVEK leaves undefined; played as one-shot", signedNumber);
}

// Samples per word of PCM8, PCM16 and IMA-ADPCM data: 4, 2 and 8, as shifts.
constexpr int kSamplesPerWordShift[3] = { 2, 1, 3 };
// Samples a step keeps: the current one and its history. Earlier samples of the same step are overwritten.
constexpr uint32_t kKeptSamples = 4;

// A channel's current sample and the three before it, kept in locals while a step produces samples.
struct SampleWindow {
    int32_t output;
    int32_t history0;
    int32_t history1;
    int32_t history2;

    explicit SampleWindow(const SoundHwChannel& channel)
        : output(channel.output)
        , history0(channel.history[0])
        , history1(channel.history[1])
        , history2(channel.history[2])
    {
    }
    // Moves the samples one place back and makes `sample` the current one.
    void push(int32_t sample)
    {
        history2 = history1;
        history1 = history0;
        history0 = output;
        output = sample;
    }
    void store(SoundHwChannel& channel) const
    {
        channel.output = output;
        channel.history[0] = history0;
        channel.history[1] = history1;
        channel.history[2] = history2;
    }
};

uint32_t kept_of(uint32_t due)
{
    return due < kKeptSamples ? due : kKeptSamples;
}

// The samples due when a step takes a channel's timer counter to `timer`: one each time the counter passes 0xFFFF,
// going back by `period` (0x10000 - TMR) each time. Up to four are counted without a branch or a division.
uint32_t samples_due(uint32_t timer, uint32_t period)
{
    uint32_t over = timer - kTimerWrap;
    uint32_t passed = static_cast<uint32_t>(timer > 0xFFFF);
    uint32_t due = passed
        * (1 + static_cast<uint32_t>(over >= period) + static_cast<uint32_t>(over >= 2 * period)
            + static_cast<uint32_t>(over >= 3 * period));
    if (passed & static_cast<uint32_t>(over >= 4 * period))
        due = 1 + over / period;
    return due;
}

// Produces `due` samples of a pulse channel. A pulse sample depends only on its position, so the samples that would
// be overwritten within the step are skipped.
void advance_pulse(SoundHwChannel& channel, uint32_t cnt, uint32_t due)
{
    uint32_t duty = (cnt >> 24) & 7;
    uint32_t kept = kept_of(due);
    uint32_t position = static_cast<uint32_t>(channel.position) + (due - kept);
    SampleWindow window(channel);
    for (uint32_t i = 0; i < kept; i++) {
        position++;
        uint32_t low = (duty == 7) | ((position & 7) < 7 - duty);
        window.push(kSampleHigh - static_cast<int32_t>(low) * (kSampleHigh - kSampleLow));
    }
    window.store(channel);
    channel.position = static_cast<int32_t>(position);
}

// Produces `due` samples of a noise channel: the shift register moves once per sample.
void advance_noise(SoundHwChannel& channel, uint32_t due)
{
    uint32_t kept = kept_of(due);
    uint32_t noise = channel.noise;
    for (uint32_t i = kept; i < due; i++)
        noise = (noise >> 1) ^ (kNoiseTaps & (0u - (noise & 1)));
    SampleWindow window(channel);
    for (uint32_t i = 0; i < kept; i++) {
        uint32_t out = noise & 1;
        noise = (noise >> 1) ^ (kNoiseTaps & (0u - out));
        window.push(kSampleHigh - static_cast<int32_t>(out) * (kSampleHigh - kSampleLow));
    }
    window.store(channel);
    channel.noise = noise;
    channel.position = static_cast<int32_t>(static_cast<uint32_t>(channel.position) + due);
}

// Produces `due` samples that repeat the current one (PSG on a channel without PSG, a sound too short to play).
void advance_silent(SoundHwChannel& channel, uint32_t due)
{
    SampleWindow window(channel);
    for (uint32_t i = kept_of(due); i > 0; i--)
        window.push(window.output);
    window.store(channel);
    channel.position = static_cast<int32_t>(static_cast<uint32_t>(channel.position) + due);
}

// The PCM8 or PCM16 sample at a position; 0 where memory gives nothing.
[[gnu::always_inline]] inline int32_t read_pcm(
    const SoundHwModel* hw, const SoundHwChannel& channel, uint32_t number, uint32_t format, int32_t position)
{
    uint32_t index = static_cast<uint32_t>(position);
    if (format == kSoundFormatPcm8) {
        const uint8_t* byte = read_memory(hw, channel.start_address + index, number);
        return byte == nullptr ? 0 : static_cast<int8_t>(byte[0]) * 256;
    }
    const uint8_t* pair = read_memory_span(hw, channel.start_address + 2 * index, 2, number);
    return pair == nullptr ? 0 : static_cast<int16_t>(le16(pair));
}

// Decodes the IMA-ADPCM sample at a position into the channel's decoder and gives the decoder's sample (0 for the
// header word).
[[gnu::always_inline]] inline int32_t decode_adpcm(
    const SoundHwModel* hw, SoundHwChannel& channel, uint32_t number, int32_t position)
{
    if (position < 8) // the header word
        return 0;
    uint32_t index = static_cast<uint32_t>(position);
    if (index == channel.loop_start * 8 && !channel.loop_saved) {
        channel.loop_sample = channel.adpcm_sample;
        channel.loop_index = channel.adpcm_index;
        channel.loop_saved = 1;
    }
    const uint8_t* byte = read_memory(hw, channel.start_address + index / 2, number);
    if (byte != nullptr)
        adpcm_decode(channel.adpcm_sample, channel.adpcm_index, (byte[0] >> (4 * (index & 1))) & 0xF);
    return channel.adpcm_sample;
}

// Produces up to `due` samples of a PCM8, PCM16 or IMA-ADPCM sound that is long enough to play; the number
// produced, fewer than `due` when a one-shot sound ends.
uint32_t advance_sampled(
    const SoundHwModel* hw, SoundHwChannel& channel, uint32_t number, uint32_t cnt, uint32_t format, uint32_t due)
{
    int perWordShift = kSamplesPerWordShift[format];
    int32_t end = static_cast<int32_t>((channel.loop_start + channel.length) << perWordShift);
    int32_t loopPosition = static_cast<int32_t>(channel.loop_start << perWordShift);
    bool loops = ((cnt >> 27) & 3) == kSoundRepeatLoop;
    int32_t position = channel.position;
    // A one-shot sound moves one position a sample and ends on the sample that reaches its end.
    uint32_t made = due;
    if (!loops) {
        uint32_t toEnd = position < end ? static_cast<uint32_t>(end - position) : 1;
        made = toEnd < due ? toEnd : due;
    }
    // The PCM samples overwritten within this step are never read; each ADPCM sample feeds the decoder.
    uint32_t firstRead = format != kSoundFormatAdpcm && made > kKeptSamples ? made - kKeptSamples : 0;
    SampleWindow window(channel);
    for (uint32_t i = 0; i < made; i++) {
        window.push(window.output);
        position++;
        if (position < 0)
            continue;
        if (position < end) {
            if (!loops && position == end - 1) {
                // The driver sees the channel free while its last sample plays.
                channel.started = 0;
                channel.reg[sound_reg_word(kSoundRegCnt)] &= ~kSoundCntStart;
            }
        } else if (!loops) {
            channel.ended = 1;
            channel.active = 0;
            if (!(cnt & kSoundCntHold))
                window.output = 0;
            break;
        } else {
            position = loopPosition;
            if (format == kSoundFormatAdpcm) {
                if (!channel.loop_saved)
                    tamsel_sound_warn("an ADPCM loop start the sound never reached", static_cast<int32_t>(number));
                // Quirk: a start does not clear the saved loop state, so an unreached loop start restores what was last
                // saved on this channel (zero after a reset).
                channel.adpcm_sample = channel.loop_sample;
                channel.adpcm_index = channel.loop_index;
            }
        }
        if (format == kSoundFormatAdpcm)
            window.output = decode_adpcm(hw, channel, number, position);
        else if (i >= firstRead)
            window.output = read_pcm(hw, channel, number, format, position);
    }
    window.store(channel);
    channel.position = position;
    return made;
}

// Produces the samples due on a channel whose timer counter a step took to `timer`, past 0xFFFF.
[[gnu::noinline]] void step_channel(const SoundHwModel* hw, SoundHwChannel& channel, uint32_t number, uint32_t timer)
{
    uint32_t period = kTimerWrap - channel_tmr(channel);
    uint32_t due = samples_due(timer, period);
    uint32_t cnt = channel_cnt(channel);
    uint32_t format = (cnt >> 29) & 3;
    uint32_t made = due;
    if (format != kSoundFormatPsg && channel.loop_start + channel.length > kShortestWords)
        made = advance_sampled(hw, channel, number, cnt, format, due);
    else if (format != kSoundFormatPsg || number < kFirstPulseChannel || number > kLastNoiseChannel)
        advance_silent(channel, due);
    else if (number <= kLastPulseChannel)
        advance_pulse(channel, cnt, due);
    else
        advance_noise(channel, due);
    channel.timer = timer - made * period;
}

// The window after one or two more samples (`two`), chosen without a branch: how many fall due varies from step to
// step.
void push_one_or_two(SoundHwChannel& channel, int32_t first, int32_t second, bool two)
{
    const int32_t output = channel.output;
    const int32_t history0 = channel.history[0];
    const int32_t history1 = channel.history[1];
    channel.output = two ? second : first;
    channel.history[0] = two ? first : output;
    channel.history[1] = two ? output : history0;
    channel.history[2] = two ? history0 : history1;
}

// Produces the one or two samples due on a pulse channel whose timer counter a step took to `timer`, past 0xFFFF by
// less than two periods: the common case, kept short.
[[gnu::always_inline]] inline void step_pulse(SoundHwChannel& channel, uint32_t cnt, uint32_t timer, uint32_t period)
{
    // Bit n set: a position n modulo 8 plays the low level, for each duty.
    static constexpr uint8_t kLowPositions[8] = { 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01, 0xFF };
    const uint32_t lowPositions = kLowPositions[(cnt >> 24) & 7];
    const uint32_t position = static_cast<uint32_t>(channel.position);
    const bool two = timer - kTimerWrap >= period;
    const uint32_t lowFirst = (lowPositions >> ((position + 1) & 7)) & 1;
    const uint32_t lowSecond = (lowPositions >> ((position + 2) & 7)) & 1;
    push_one_or_two(channel, kSampleHigh - static_cast<int32_t>(lowFirst) * (kSampleHigh - kSampleLow),
        kSampleHigh - static_cast<int32_t>(lowSecond) * (kSampleHigh - kSampleLow), two);
    channel.position = static_cast<int32_t>(position + 1 + static_cast<uint32_t>(two));
    channel.timer = timer - (two ? 2 * period : period);
}

// The same for a noise channel.
[[gnu::always_inline]] inline void step_noise(SoundHwChannel& channel, uint32_t timer, uint32_t period)
{
    const bool two = timer - kTimerWrap >= period;
    const uint32_t noise = channel.noise;
    const uint32_t outFirst = noise & 1;
    const uint32_t noiseFirst = (noise >> 1) ^ (kNoiseTaps & (0u - outFirst));
    const uint32_t outSecond = noiseFirst & 1;
    const uint32_t noiseSecond = (noiseFirst >> 1) ^ (kNoiseTaps & (0u - outSecond));
    push_one_or_two(channel, kSampleHigh - static_cast<int32_t>(outFirst) * (kSampleHigh - kSampleLow),
        kSampleHigh - static_cast<int32_t>(outSecond) * (kSampleHigh - kSampleLow), two);
    channel.noise = two ? noiseSecond : noiseFirst;
    channel.position = static_cast<int32_t>(static_cast<uint32_t>(channel.position) + 1 + static_cast<uint32_t>(two));
    channel.timer = timer - (two ? 2 * period : period);
}

// Produces the one sample due on a PCM8, PCM16 or IMA-ADPCM sound when it lies inside the data, away from the header,
// the last sample and the loop jump (the common case, kept short); false, with nothing changed, for any other.
[[gnu::always_inline]] inline bool step_inside(
    const SoundHwModel* hw, SoundHwChannel& channel, uint32_t number, uint32_t format)
{
    uint32_t words = channel.loop_start + channel.length;
    int32_t end = static_cast<int32_t>(words << kSamplesPerWordShift[format]);
    int32_t next = channel.position + 1;
    int32_t first = format == kSoundFormatAdpcm ? 8 : 0;
    if (words <= kShortestWords || next < first || next >= end - 1)
        return false;
    int32_t sample = format == kSoundFormatAdpcm ? decode_adpcm(hw, channel, number, next)
                                                 : read_pcm(hw, channel, number, format, next);
    SampleWindow window(channel);
    window.push(sample);
    window.store(channel);
    channel.position = next;
    return true;
}

// Steps an active channel or extra voice by `ticks` timer ticks.
[[gnu::always_inline]] inline void step_active(
    const SoundHwModel* hw, SoundHwChannel& channel, uint32_t number, uint32_t ticks)
{
    // Most steps of a sampled sound produce no sample: only the counter moves.
    uint32_t timer = channel.timer + ticks;
    if (timer <= 0xFFFF) {
        channel.timer = timer;
        return;
    }
    uint32_t cnt = channel_cnt(channel);
    uint32_t format = (cnt >> 29) & 3;
    uint32_t period = kTimerWrap - channel_tmr(channel);
    uint32_t over = timer - kTimerWrap; // below `period` when one sample is due
    if (format == kSoundFormatPsg) {
        if (number >= kFirstPulseChannel && number <= kLastPulseChannel && over < 2 * period) {
            step_pulse(channel, cnt, timer, period);
            return;
        }
        if (number >= kFirstNoiseChannel && number <= kLastNoiseChannel && over < 2 * period) {
            step_noise(channel, timer, period);
            return;
        }
    } else if (over < period && step_inside(hw, channel, number, format)) {
        channel.timer = timer - period;
        return;
    }
    step_channel(hw, channel, number, timer);
}

// Steps channels 0..15, each through its own copy of the code, in which the checks of the channel number fall away.
template <uint32_t... Numbers>
void step_channels(SoundHwModel* hw, uint32_t ticks, std::integer_sequence<uint32_t, Numbers...>)
{
    ((hw->channel[Numbers].active ? step_active(hw, hw->channel[Numbers], Numbers, ticks) : void()), ...);
}

// The PCM8 or PCM16 sample `index` places after `data`.
template <uint32_t Format> int32_t pcm_at(const uint8_t* data, uint32_t index)
{
    if constexpr (Format == kSoundFormatPcm8)
        return static_cast<int8_t>(data[index]) * 256;
    else
        return static_cast<int16_t>(le16(data + 2 * index));
}

// Largest tick count (exclusive) that a block of steps may reach: the quotients below are exact up to it.
constexpr uint32_t kBlockTickLimit = 1u << 24;

// x / divisor for x below kBlockTickLimit and a divisor of 1..0x10000, as a multiplication by the reciprocal rounded
// up to 40 fraction bits. Exact: with factor = (2^40 + e) / divisor, e < divisor, the product's excess over
// x / divisor stays below (divisor - 1) / divisor + x / 2^40, which is below 1 for x <= 2^40 / divisor.
struct Reciprocal {
    uint64_t factor;
    explicit Reciprocal(uint32_t divisor)
        : factor(((uint64_t { 1 } << 40) + divisor - 1) / divisor)
    {
    }
    uint32_t divide(uint32_t x) const { return static_cast<uint32_t>((x * factor) >> 40); }
};

// Where a block of steps reads a channel's data: `data` holds the sample of position `low`, and a position that
// reaches `wrap_at` goes back by `loop_samples` (a looping sound's jump to its loop start; never for a one-shot).
struct BlockData {
    const uint8_t* data;
    int32_t low;
    int32_t wrap_at;
    int32_t loop_samples;

    // The position `taken` samples after `position`.
    int32_t after(int32_t position, uint32_t taken) const
    {
        const int32_t next = position + static_cast<int32_t>(taken);
        return next >= wrap_at ? next - loop_samples : next;
    }
};

// Steps of one PCM block at most: its samples are read into a buffer on the stack first.
constexpr uint32_t kPcmBlockSteps = 256;

// Each step worked out on its own, with no chain of steps for the processor to wait on.
void hold_samples_plain(
    const int32_t* samples, uint32_t start, uint32_t ticks, uint32_t period, uint32_t frames, int32_t* outputs)
{
    const Reciprocal perStep(period);
    for (uint32_t frame = 0; frame < frames; frame++)
        outputs[frame] = samples[perStep.divide(start + (frame + 1) * ticks)];
}

#if defined(KEST_FORM_AVX2)
// The same eight steps at a time. The eight take their samples from eight entries at most, from the first step's on:
// one load and one permutation give them. Each lane keeps its step's sample number and the counter's remainder, which
// eight steps move on by (8 x ticks) / period and (8 x ticks) % period, carrying one where the remainder reaches the
// period: exact, with no division per step.
KEST_FORM_AVX2_TARGET void hold_samples_avx2(
    const int32_t* samples, uint32_t start, uint32_t ticks, uint32_t period, uint32_t frames, int32_t* outputs)
{
    // The first eight steps' counters and their quotients, exact in single precision: dividend and divisor are
    // integers below 2^24, and a quotient n + r / period (0 < r < period) rounds to less than n + (r + 1) / period.
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i periodLanes = _mm256_set1_epi32(static_cast<int32_t>(period));
    const __m256i counter = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(start + ticks)),
        _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(ticks))));
    __m256i takenLanes
        = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(counter), _mm256_set1_ps(static_cast<float>(period))));
    __m256i remainderLanes = _mm256_sub_epi32(counter, _mm256_mullo_epi32(takenLanes, periodLanes));
    const __m256i eightTaken = _mm256_set1_epi32(static_cast<int32_t>(8 * ticks / period));
    const __m256i eightRemainder = _mm256_set1_epi32(static_cast<int32_t>(8 * ticks % period));
    const __m256i belowPeriod = _mm256_set1_epi32(static_cast<int32_t>(period - 1));
    for (uint32_t frame = 0; frame < frames; frame += 8) {
        const int32_t first = _mm256_cvtsi256_si32(takenLanes);
        const __m256i near = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + first));
        const __m256i picked
            = _mm256_permutevar8x32_epi32(near, _mm256_sub_epi32(takenLanes, _mm256_set1_epi32(first)));
        if (frame + 8 <= frames)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(outputs + frame), picked);
        else // the last steps as eight, of which only the first are stored
            _mm256_maskstore_epi32(outputs + frame,
                _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(frames - frame)), lanes), picked);
        remainderLanes = _mm256_add_epi32(remainderLanes, eightRemainder);
        const __m256i carry = _mm256_cmpgt_epi32(remainderLanes, belowPeriod); // all ones where it carries
        takenLanes = _mm256_sub_epi32(_mm256_add_epi32(takenLanes, eightTaken), carry);
        remainderLanes = _mm256_sub_epi32(remainderLanes, _mm256_and_si256(carry, periodLanes));
    }
}
#endif

// Takes `frames` steps (up to kPcmBlockSteps) of `ticks` ticks of a PCM8 or PCM16 channel that produce at most one
// sample each, none of them a one-shot sound's last or the second jump of a loop: what step_active does over a
// block, reading sample memory directly.
template <uint32_t Format>
void step_pcm_block(
    SoundHwChannel& channel, const BlockData& block, uint32_t ticks, uint32_t period, uint32_t frames, int32_t* outputs)
{
    const uint32_t start = channel.timer - (kTimerWrap - period); // counted from TMR, below `period`
    const uint32_t total = start + frames * ticks;
    const uint32_t taken = Reciprocal(period).divide(total); // at most `frames`: a step takes one sample at most
    const int32_t position = channel.position;
    // samples[k]: the sample k places on, the current one first.
    int32_t samples[kPcmBlockSteps + 1 + kHoldSlack];
    samples[0] = channel.output;
    for (uint32_t k = taken + 1; k <= taken + kHoldSlack; k++)
        samples[k] = 0;
    // Kept in locals: the stores to `samples` could otherwise change them as far as the compiler knows.
    const uint8_t* const data = block.data;
    const auto at = static_cast<uint32_t>(position - block.low); // the current sample's index in `data`
    // Samples 1 .. direct - 1 lie before the loop's jump, the others one loop back.
    const uint32_t direct = std::min(taken + 1, static_cast<uint32_t>(block.wrap_at - position));
    const uint32_t back = at - static_cast<uint32_t>(block.loop_samples);
    for (uint32_t k = 1; k < direct; k++)
        samples[k] = pcm_at<Format>(data, at + k);
    for (uint32_t k = direct; k <= taken; k++)
        samples[k] = pcm_at<Format>(data, back + k);
    sound_hold_samples(samples, start, ticks, period, frames, outputs);
    SampleWindow window(channel);
    for (uint32_t k = taken >= kKeptSamples ? taken - kKeptSamples + 1 : 1; k <= taken; k++)
        window.push(samples[k]);
    window.store(channel);
    channel.timer = total - taken * period + (kTimerWrap - period);
    channel.position = block.after(position, taken);
}

// Steps an active PCM8 or PCM16 channel by up to `frames` steps of `ticks` ticks in one block (step_pcm_block), as
// long as each step produces at most one sample, a one-shot sound stays before its last sample and a looping one
// jumps back at most once; the number of steps taken, 0 where the next step is not of that kind. Sample memory is
// checked once for the whole block.
uint32_t step_sampled_block(
    const SoundHwModel* hw, SoundHwChannel& channel, uint32_t number, uint32_t ticks, uint32_t frames, int32_t* outputs)
{
    const uint32_t cnt = channel_cnt(channel);
    const uint32_t format = (cnt >> 29) & 3;
    const uint32_t period = kTimerWrap - channel_tmr(channel);
    const uint32_t words = channel.loop_start + channel.length;
    // A counter below TMR (TMR written while playing) is left to the single steps.
    if (format > kSoundFormatPcm16 || words <= kShortestWords || ticks == 0 || ticks > period || channel.timer > 0xFFFF
        || channel.timer < kTimerWrap - period || channel.position < 0)
        return 0;
    const int32_t end = static_cast<int32_t>(words << kSamplesPerWordShift[format]);
    const int32_t loopStart = static_cast<int32_t>(channel.loop_start << kSamplesPerWordShift[format]);
    const bool loops = ((cnt >> 27) & 3) == kSoundRepeatLoop;
    BlockData block { nullptr, channel.position, INT32_MAX, 0 };
    int32_t high = 0; // the last position the block may read
    uint32_t room = 0; // the samples the block may produce
    if (loops) {
        if (channel.length == 0 || channel.position >= end)
            return 0;
        block = { nullptr, std::min(channel.position, loopStart), end, end - loopStart };
        high = end - 1;
        room = static_cast<uint32_t>((end - 1 - channel.position) + (end - loopStart));
    } else {
        // The last position a one-shot sound reads here: the one before its last sample.
        high = end - 2;
        if (channel.position >= high)
            return 0;
        room = static_cast<uint32_t>(high - channel.position);
    }
    // Sample n (from 1) falls due on the first step k (from 1) with timer + k * ticks >= 0x10000 + (n - 1) * period,
    // so the sample after the `room` that fit comes on the step after `fitting`.
    // Divided only where fewer steps than `frames` fit.
    const uint64_t fittingTicks = kTimerWrap + static_cast<uint64_t>(room) * period - channel.timer - 1;
    const uint32_t start = channel.timer - (kTimerWrap - period);
    uint32_t steps = std::min(frames, kPcmBlockSteps);
    for (const uint64_t limit : { fittingTicks, static_cast<uint64_t>(kBlockTickLimit - 1 - start) }) {
        if (static_cast<uint64_t>(steps) * ticks > limit)
            steps = static_cast<uint32_t>(limit / ticks);
    }
    if (!loops)
        high = channel.position + static_cast<int32_t>(std::min(room, steps));
    const uint32_t sampleBytes = format == kSoundFormatPcm8 ? 1 : 2;
    const uint32_t firstAddress = channel.start_address + static_cast<uint32_t>(block.low) * sampleBytes;
    const uint32_t lastAddress = channel.start_address + static_cast<uint32_t>(high + 1) * sampleBytes - 1;
    const uint8_t* first = read_memory(hw, firstAddress, number);
    const uint8_t* last = read_memory(hw, lastAddress, number);
    if (first == nullptr || last == nullptr || lastAddress < firstAddress || last - first != lastAddress - firstAddress)
        return 0;
    block.data = first;
    if (format == kSoundFormatPcm8)
        step_pcm_block<kSoundFormatPcm8>(channel, block, ticks, period, steps, outputs);
    else
        step_pcm_block<kSoundFormatPcm16>(channel, block, ticks, period, steps, outputs);
    return steps;
}

// Takes `frames` steps of channel `Number`, each of `cycles` cycles, starting from the model's carry, and keeps its
// sample after each step.
template <uint32_t Number>
void step_channel_frames(SoundHwModel* hw, uint32_t cycles, uint32_t frames, int32_t* outputs)
{
    // Stepped in a copy that the compiler can keep in registers, written back at the end.
    SoundHwChannel channel = hw->channel[Number];
    uint32_t carry = hw->carry;
    // With an even number of cycles the carry stays as it is, and every step takes the same ticks.
    const bool evenSteps = cycles % 2 == 0;
    for (uint32_t frame = 0; frame < frames;) {
        if (!channel.active) {
            // Nothing starts a channel during the steps.
            std::fill(outputs + frame, outputs + frames, channel.output);
            break;
        }
        if (evenSteps) {
            const uint32_t ticks = static_cast<uint32_t>((static_cast<uint64_t>(cycles) + carry) / 2);
            const uint32_t taken = step_sampled_block(hw, channel, Number, ticks, frames - frame, outputs + frame);
            if (taken > 0) {
                frame += taken;
                continue;
            }
        }
        const uint64_t total = static_cast<uint64_t>(cycles) + carry;
        carry = static_cast<uint32_t>(total & 1);
        step_active(hw, channel, Number, static_cast<uint32_t>(total / 2));
        outputs[frame] = channel.output;
        frame++;
    }
    hw->channel[Number] = channel;
}

// The same for channels 0..15.
template <uint32_t... Numbers>
void step_channels_frames(SoundHwModel* hw, uint32_t cycles, uint32_t frames, int32_t* outputs, uint32_t stride,
    std::integer_sequence<uint32_t, Numbers...>)
{
    (step_channel_frames<Numbers>(hw, cycles, frames, outputs + Numbers * stride), ...);
}

// Side effects of a write that starts at `blockOffset` of a channel's register block.
void after_channel_write(SoundHwModel* hw, SoundHwChannel& channel, uint32_t number, uint32_t blockOffset)
{
    if (blockOffset >= 4) {
        if (blockOffset != kSoundRegTmr && channel.active)
            tamsel_sound_warn(
                "SAD, PNT or LEN written while playing (taken at the next start)", static_cast<int32_t>(number));
        return;
    }
    uint32_t cnt = channel_cnt(channel);
    if ((cnt & kSoundCntStart) && !channel.started) {
        start_channel(hw, channel, number);
        return;
    }
    if (!(cnt & kSoundCntStart) && channel.started) {
        channel.started = 0;
        channel.active = 0;
    }
    if (!channel.active && !(cnt & kSoundCntHold))
        channel.output = 0;
}

void clear_channel(SoundHwChannel& channel)
{
    std::memset(&channel, 0, sizeof channel);
}

} // namespace

void sound_hold_samples(
    const int32_t* samples, uint32_t start, uint32_t ticks, uint32_t period, uint32_t frames, int32_t* outputs)
{
#if defined(KEST_FORM_AVX2)
    static const auto hold = __builtin_cpu_supports("avx2") ? hold_samples_avx2 : hold_samples_plain;
#else
    constexpr auto hold = hold_samples_plain;
#endif
    hold(samples, start, ticks, period, frames, outputs);
}

void tamsel_sound_warn(const char* message, int32_t channel)
{
    for (int i = 0; i < sound_hw_state.warningCount; i++) {
        if (std::strcmp(sound_hw_state.warningsSeen[i], message) == 0)
            return;
    }
    if (sound_hw_state.warningCount < kWarningSlots)
        sound_hw_state.warningsSeen[sound_hw_state.warningCount++] = message;
    std::fprintf(stderr, "sound: %s (channel %d)\n", message, static_cast<int>(channel));
    std::fflush(stderr);
}

void tamsel_sound_warning_reset()
{
    sound_hw_state = SoundHwState {};
}

KEST_MODULE_RESET(Subsystem, tamsel_sound_warning_reset)

void tamsel_sound_hw_reset(SoundHwModel* hw, SoundMemoryReader reader)
{
    hw->extra.clear();
    hw->extra.shrink_to_fit();
    for (SoundHwChannel& channel : hw->channel)
        clear_channel(channel);
    for (uint32_t& word : hw->global)
        word = 0;
    hw->carry = 0;
    hw->reader = reader;
}

uint32_t tamsel_sound_hw_add_voice(SoundHwModel* hw)
{
    try {
        SoundHwChannel voice {};
        hw->extra.push_back(voice);
    } catch (const std::bad_alloc&) {
        return 0xFFFFFFFF;
    }
    return static_cast<uint32_t>(kSoundHwChannels + hw->extra.size() - 1);
}

uint32_t tamsel_sound_hw_read(const SoundHwModel* hw, uint32_t offset, uint32_t width)
{
    if (width == 0 || width > 4 || static_cast<uint64_t>(offset) + width > register_limit(hw))
        return 0;
    uint32_t value = 0;
    for (uint32_t i = 0; i < width; i++)
        value |= static_cast<uint32_t>(read_byte(hw, offset + i)) << (8 * i);
    return value;
}

void tamsel_sound_hw_write(SoundHwModel* hw, uint32_t offset, uint32_t width, uint32_t value)
{
    if (width == 0 || width > 4 || static_cast<uint64_t>(offset) + width > register_limit(hw))
        return;
    for (uint32_t i = 0; i < width; i++)
        write_byte(hw, offset + i, static_cast<uint8_t>(value >> (8 * i)));

    int64_t number = channel_at(offset);
    if (number < 0) {
        bool touchesCapture = offset <= kSoundRegCapture1 && offset + width > kSoundRegCapture0;
        uint8_t capture0 = read_byte(hw, kSoundRegCapture0);
        uint8_t capture1 = read_byte(hw, kSoundRegCapture1);
        if (touchesCapture && ((capture0 | capture1) & 0x80))
            tamsel_sound_warn("a sound capture started (not modelled)", -1);
        return;
    }
    uint32_t channelNumber = static_cast<uint32_t>(number);
    after_channel_write(hw, *channel_of(hw, channelNumber), channelNumber, offset % kSoundRegBlock);
}

void tamsel_sound_hw_step(SoundHwModel* hw, uint32_t cycles)
{
    uint64_t total = static_cast<uint64_t>(cycles) + hw->carry;
    hw->carry = static_cast<uint32_t>(total & 1);
    uint32_t ticks = static_cast<uint32_t>(total / 2);
    step_channels(hw, ticks, std::make_integer_sequence<uint32_t, kSoundHwChannels> {});
    for (size_t i = 0; i < hw->extra.size(); i++) {
        if (hw->extra[i].active)
            step_active(hw, hw->extra[i], static_cast<uint32_t>(kSoundHwChannels + i), ticks);
    }
}

void tamsel_sound_hw_step_frames(SoundHwModel* hw, uint32_t cycles, uint32_t frames, int32_t* outputs, uint32_t stride)
{
    step_channels_frames(
        hw, cycles, frames, outputs, stride, std::make_integer_sequence<uint32_t, kSoundHwChannels> {});
    if (hw->extra.empty()) {
        // Each step adds its cycles to the carry and keeps the odd one.
        hw->carry = static_cast<uint32_t>((hw->carry + static_cast<uint64_t>(cycles) * frames) & 1);
        return;
    }
    uint32_t carry = hw->carry;
    for (uint32_t frame = 0; frame < frames; frame++) {
        const uint64_t total = static_cast<uint64_t>(cycles) + carry;
        carry = static_cast<uint32_t>(total & 1);
        const uint32_t ticks = static_cast<uint32_t>(total / 2);
        for (size_t i = 0; i < hw->extra.size(); i++) {
            if (hw->extra[i].active)
                step_active(hw, hw->extra[i], static_cast<uint32_t>(kSoundHwChannels + i), ticks);
        }
    }
    hw->carry = carry;
}

uint32_t tamsel_sound_decode(const uint8_t* source, uint32_t words, uint32_t format, int16_t* out)
{
    if (format == kSoundFormatPcm8) {
        for (uint32_t i = 0; i < words * 4; i++)
            out[i] = static_cast<int16_t>(static_cast<int8_t>(source[i]) * 256);
        return words * 4;
    }
    if (format == kSoundFormatPcm16) {
        for (uint32_t i = 0; i < words * 2; i++)
            out[i] = static_cast<int16_t>(le16(source + 2 * i));
        return words * 2;
    }
    if (format != kSoundFormatAdpcm || words == 0)
        return 0;
    AdpcmDecoder decoder(source);
    for (uint32_t i = 4; i < words * 4; i++)
        decoder.byte(source[i], out + 2 * (i - 4));
    return 8 * (words - 1);
}

float tamsel_sound_hw_between(const SoundHwModel* hw, uint32_t channel)
{
    const SoundHwChannel* state = channel_of(hw, channel);
    if (state == nullptr)
        return 0.0f;
    float reload = static_cast<float>(channel_tmr(*state));
    float phase = (static_cast<float>(state->timer) - reload) / (65536.0f - reload);
    return phase < 0.0f ? 0.0f : (phase > 1.0f ? 1.0f : phase);
}

float tamsel_sound_hw_smooth_sample(const SoundHwModel* hw, uint32_t channel)
{
    const SoundHwChannel* state = channel_of(hw, channel);
    if (state == nullptr)
        return 0.0f;
    uint32_t format = (channel_cnt(*state) >> 29) & 3;
    if (!state->active || format == kSoundFormatPsg)
        return static_cast<float>(state->output);
    float t = tamsel_sound_hw_between(hw, channel);
    float p0 = static_cast<float>(state->history[2]);
    float p1 = static_cast<float>(state->history[1]);
    float p2 = static_cast<float>(state->history[0]);
    float p3 = static_cast<float>(state->output);
    return 0.5f
        * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t
            + (3.0f * p1 - p0 - 3.0f * p2 + p3) * t * t * t);
}
