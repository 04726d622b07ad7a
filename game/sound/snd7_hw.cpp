#include "game/sound/snd7_hw.h"

#include "game/shell/base/module_resets.h"
#include "game/sound/snd7_engine.h"
#include "game/sound/snd7_hw_tables.h"
#include "game/sound/sound_hw.h"

namespace {

// Block offsets of the volume and pan bytes of a channel's control register.
constexpr uint32_t kCntVolumeByte = 0;
constexpr uint32_t kCntPanByte = 2;
// Full scale of the surround factor: 32767 x 64.
constexpr int32_t kSurroundUnity = 2097088;
// Pans below this and above kSurroundRightEdge lose volume under surround.
constexpr int32_t kSurroundLeftEdge = 24;
constexpr int32_t kSurroundRightEdge = 104;
// Entries of the quarter-wave sine table that one quarter spans.
constexpr int32_t kSineQuarter = 32;

// The channels' volumes and pans, the surround and master pan, and the pack's volume table (one record;
// port_snd7_hw_clear assigns a default one).
struct Snd7HwState {
    // The volume last given to each channel.
    uint8_t volume_of[kSoundHwChannels] = {};
    // The pan last given to each channel.
    uint8_t pan_of[kSoundHwChannels] = {};
    // The surround decay; 0 is off.
    int32_t surround_decay = 0;
    // The master pan: 0..127 overrides every channel's pan, -1 is none.
    int32_t master_pan = -1;
    // The pack's 724-byte volume table, nullptr when no pack is open.
    const uint8_t* volume_table = nullptr;
};
Snd7HwState snd7_hw_state;

bool valid_channel(int32_t channel)
{
    return channel >= 0 && channel < kSoundHwChannels && snd7_engine_state.snd7_channels != nullptr;
}

uint32_t register_of(int32_t channel, uint32_t blockOffset)
{
    return static_cast<uint32_t>(channel) * kSoundRegBlock + blockOffset;
}

void write_register(int32_t channel, uint32_t blockOffset, uint32_t width, uint32_t value)
{
    tamsel_sound_hw_write(snd7_engine_state.snd7_channels, register_of(channel, blockOffset), width, value);
}

uint32_t read_register(int32_t channel, uint32_t blockOffset, uint32_t width)
{
    return tamsel_sound_hw_read(snd7_engine_state.snd7_channels, register_of(channel, blockOffset), width);
}

int32_t effective_pan(int32_t channel)
{
    return snd7_hw_state.master_pan >= 0 ? snd7_hw_state.master_pan : snd7_hw_state.pan_of[channel];
}

bool surround_channel(int32_t channel)
{
    return (kSnd7SurroundMask >> channel) & 1;
}

// The volume written for a pan under the surround rule, in 32-bit signed arithmetic that wraps.
int32_t surround_volume(int32_t pan, int32_t volume, int32_t decay)
{
    int32_t distance;
    if (pan < kSurroundLeftEdge)
        distance = pan - kSurroundLeftEdge;
    else if (pan > kSurroundRightEdge)
        distance = kSurroundRightEdge - pan;
    else
        return volume;
    uint32_t factor
        = static_cast<uint32_t>(kSurroundUnity) + static_cast<uint32_t>(decay) * static_cast<uint32_t>(distance);
    return static_cast<int32_t>(factor * static_cast<uint32_t>(volume)) >> 21;
}

// The volume written when a channel is programmed: the surround rule while surround is on.
int32_t programmed_volume(int32_t channel, int32_t volume)
{
    if (snd7_hw_state.surround_decay > 0 && surround_channel(channel))
        return surround_volume(effective_pan(channel), volume, snd7_hw_state.surround_decay);
    return volume;
}

// The volume byte of the control register; only its low byte reaches the register.
// Fixed: a volume outside a byte (a negative surround result, a command's raw argument) would otherwise spill into the
// divider, pan, format and start bits of the control word.
uint32_t volume_bits(int32_t volume)
{
    return static_cast<uint32_t>(volume) & 0xFF;
}

// The pan byte of the control register (bits 16-23).
// Fixed: a pan outside a byte (a raw master pan) would otherwise spill into the duty, repeat, format and start bits.
uint32_t pan_bits(int32_t pan)
{
    return (static_cast<uint32_t>(pan) & 0xFF) << 16;
}

// The duty field of the control register (bits 24-26).
// Fixed: a duty above 7 (a damaged bank's wave index) would otherwise set repeat, format or start bits; its start bit
// would start the pulse before its timer is written.
uint32_t duty_bits(uint32_t duty)
{
    return (duty & 7) << 24;
}

// Records a channel's volume and pan, as every setup does.
void record(int32_t channel, int32_t volume, int32_t pan)
{
    snd7_hw_state.volume_of[channel] = static_cast<uint8_t>(volume);
    snd7_hw_state.pan_of[channel] = static_cast<uint8_t>(pan);
}

} // namespace

void port_snd7_hw_clear()
{
    snd7_hw_state = Snd7HwState {};
}

KEST_MODULE_RESET(Subsystem, port_snd7_hw_clear)

void snd7_hw_reset()
{
    snd7_hw_state.surround_decay = 0;
    for (int channel = 0; channel < kSoundHwChannels; channel++) {
        snd7_hw_state.volume_of[channel] = 0;
        snd7_hw_state.pan_of[channel] = 0;
    }
    if (snd7_engine_state.snd7_segment == nullptr) {
        snd7_hw_state.master_pan = -1;
        return;
    }
    const uint8_t* bytes = snd7_engine_state.snd7_segment + kSnd7SegmentMasterPan;
    snd7_hw_state.master_pan
        = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
            | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
}

void snd7_hw_setup_pcm(int32_t channel, uint32_t address, uint32_t format, uint32_t repeat, uint32_t loop_start,
    uint32_t length, int32_t volume, uint32_t divider, uint32_t timer, int32_t pan)
{
    if (!valid_channel(channel))
        return;
    record(channel, volume, pan);
    uint32_t cnt = (format << 29) | (repeat << 27) | (divider << 8) | pan_bits(effective_pan(channel))
        | volume_bits(programmed_volume(channel, volume));
    write_register(channel, kSoundRegCnt, 4, cnt & ~kSoundCntStart);
    write_register(channel, kSoundRegTmr, 2, (0x10000 - timer) & 0xFFFF);
    write_register(channel, kSoundRegPnt, 2, loop_start);
    write_register(channel, kSoundRegLen, 4, length);
    write_register(channel, kSoundRegSad, 4, address);
}

void snd7_hw_setup_psg(int32_t channel, uint32_t duty, int32_t volume, uint32_t divider, uint32_t timer, int32_t pan)
{
    if (!valid_channel(channel))
        return;
    record(channel, volume, pan);
    uint32_t cnt = 0x60000000 | duty_bits(duty) | pan_bits(effective_pan(channel)) | (divider << 8)
        | volume_bits(programmed_volume(channel, volume));
    write_register(channel, kSoundRegCnt, 4, cnt);
    write_register(channel, kSoundRegTmr, 2, (0x10000 - timer) & 0xFFFF);
}

void snd7_hw_setup_noise(int32_t channel, int32_t volume, uint32_t divider, uint32_t timer, int32_t pan)
{
    if (!valid_channel(channel))
        return;
    record(channel, volume, pan);
    uint32_t cnt = 0x60000000 | pan_bits(effective_pan(channel)) | (divider << 8)
        | volume_bits(programmed_volume(channel, volume));
    write_register(channel, kSoundRegCnt, 4, cnt);
    write_register(channel, kSoundRegTmr, 2, (0x10000 - timer) & 0xFFFF);
}

void snd7_hw_stop(int32_t channel, uint32_t hold)
{
    if (!valid_channel(channel))
        return;
    uint32_t cnt = read_register(channel, kSoundRegCnt, 4);
    write_register(channel, kSoundRegCnt, 4, (cnt & ~kSoundCntStart) | ((hold & 1) << 15));
}

void snd7_hw_set_volume(int32_t channel, int32_t volume, uint32_t divider)
{
    if (!valid_channel(channel))
        return;
    snd7_hw_state.volume_of[channel] = static_cast<uint8_t>(volume);
    int32_t written = volume;
    if (snd7_hw_state.surround_decay > 0 && surround_channel(channel)) {
        int32_t pan = static_cast<int32_t>(read_register(channel, kCntPanByte, 1) & 0x7F);
        written = surround_volume(pan, volume, snd7_hw_state.surround_decay);
    }
    write_register(channel, kCntVolumeByte, 2, (volume_bits(written) | (divider << 8)) & 0xFFFF);
}

void snd7_hw_set_timer(int32_t channel, uint32_t timer)
{
    if (!valid_channel(channel))
        return;
    write_register(channel, kSoundRegTmr, 2, (0x10000 - timer) & 0xFFFF);
}

void snd7_hw_set_pan(int32_t channel, int32_t pan)
{
    if (!valid_channel(channel))
        return;
    snd7_hw_state.pan_of[channel] = static_cast<uint8_t>(pan);
    int32_t effective = effective_pan(channel);
    write_register(channel, kCntPanByte, 1, static_cast<uint32_t>(effective) & 0xFF);
    if (snd7_hw_state.surround_decay > 0 && surround_channel(channel))
        write_register(channel, kCntVolumeByte, 1,
            volume_bits(surround_volume(effective, snd7_hw_state.volume_of[channel], snd7_hw_state.surround_decay)));
}

uint32_t snd7_hw_is_active(int32_t channel)
{
    return snd7_hw_control(channel) >> 31;
}

uint32_t snd7_hw_control(int32_t channel)
{
    if (!valid_channel(channel))
        return 0;
    return read_register(channel, kSoundRegCnt, 4);
}

void snd7_hw_set_master_pan(int32_t pan)
{
    snd7_hw_state.master_pan = pan;
    if (snd7_engine_state.snd7_channels == nullptr)
        return;
    for (int32_t channel = 0; channel < kSoundHwChannels; channel++)
        write_register(
            channel, kCntPanByte, 1, static_cast<uint32_t>(pan >= 0 ? pan : snd7_hw_state.pan_of[channel]) & 0xFF);
}

void snd7_hw_set_surround_decay(int32_t decay)
{
    snd7_hw_state.surround_decay = decay;
    if (snd7_engine_state.snd7_channels == nullptr)
        return;
    for (int32_t channel = 0; channel < kSoundHwChannels; channel++) {
        if (!surround_channel(channel))
            continue;
        int32_t pan = static_cast<int32_t>(read_register(channel, kCntPanByte, 1) & 0x7F);
        // Quirk: applied whatever the decay, so decay 0 still lowers pans outside 24..104 by 2097088 / 2097152.
        write_register(
            channel, kCntVolumeByte, 1, volume_bits(surround_volume(pan, snd7_hw_state.volume_of[channel], decay)));
    }
}

void snd7_hw_enable()
{
    if (snd7_engine_state.snd7_channels == nullptr)
        return;
    uint32_t high = tamsel_sound_hw_read(snd7_engine_state.snd7_channels, kSoundRegSoundCnt + 1, 1);
    tamsel_sound_hw_write(
        snd7_engine_state.snd7_channels, kSoundRegSoundCnt + 1, 1, high | (kSoundCntMasterEnable >> 8));
}

void snd7_hw_set_master_volume(uint32_t volume)
{
    if (snd7_engine_state.snd7_channels == nullptr)
        return;
    tamsel_sound_hw_write(snd7_engine_state.snd7_channels, kSoundRegSoundCnt, 1, volume & 0xFF);
}

void snd7_hw_set_output_selector(uint32_t left, uint32_t right, uint32_t channel1, uint32_t channel3)
{
    if (snd7_engine_state.snd7_channels == nullptr)
        return;
    uint32_t high = tamsel_sound_hw_read(snd7_engine_state.snd7_channels, kSoundRegSoundCnt + 1, 1);
    uint32_t value = (high & 0x80) | left | (right << 2) | (channel1 << 4) | (channel3 << 5);
    tamsel_sound_hw_write(snd7_engine_state.snd7_channels, kSoundRegSoundCnt + 1, 1, value & 0xFF);
}

uint32_t snd7_hw_calc_timer(uint32_t base_timer, int32_t pitch)
{
    // Octaves and the pitch within the octave, as repeated steps of 768 would give them (floor division).
    int64_t p = -static_cast<int64_t>(pitch);
    int64_t shift = p >= 0 ? p / kSnd7PitchEntries : -((-p + kSnd7PitchEntries - 1) / kSnd7PitchEntries);
    p -= shift * kSnd7PitchEntries;
    uint64_t t = static_cast<uint64_t>(base_timer) * (65536u + kSnd7PitchTable[p]);
    shift -= 16;
    if (shift <= 0) {
        if (-shift >= 64)
            return 16;
        t >>= -shift;
    } else {
        if (shift >= 32 || (t >> (64 - shift)) != 0)
            return 0xFFFFFFFF;
        t <<= shift;
    }
    if (t < 16)
        return 16;
    if (t > 65535)
        return 0xFFFFFFFF;
    return static_cast<uint32_t>(t);
}

uint16_t snd7_hw_calc_volume(int32_t decibels)
{
    uint32_t divider;
    int32_t index;
    if (decibels < kSnd7SilentDecibels) {
        index = 0;
        divider = 3;
    } else if (decibels > 0) {
        index = kSnd7VolumeTableBytes - 1;
        divider = 0;
    } else {
        index = decibels - kSnd7SilentDecibels;
        divider = decibels <= -241 ? 3 : (decibels <= -121 ? 2 : (decibels <= -61 ? 1 : 0));
    }
    return static_cast<uint16_t>((divider << 8) | snd7_volume_table(index));
}

int32_t snd7_hw_sin(int32_t index)
{
    if (snd7_engine_state.snd7_segment == nullptr)
        return 0;
    const uint8_t* quarter = snd7_engine_state.snd7_segment + kSnd7SegmentSine;
    // One full wave is 128 steps; indexes outside it wrap instead of reading past the table.
    index &= 4 * kSineQuarter - 1;
    if (index < kSineQuarter)
        return quarter[index];
    if (index < 2 * kSineQuarter)
        return quarter[2 * kSineQuarter - index];
    if (index < 3 * kSineQuarter)
        return -quarter[index - 2 * kSineQuarter];
    return -quarter[4 * kSineQuarter - index];
}

uint16_t snd7_pitch_table(int32_t index)
{
    if (index < 0 || index >= kSnd7PitchEntries)
        return 0;
    return kSnd7PitchTable[index];
}

uint16_t tamsel_snd7_pitch_table(int32_t index)
{
    return snd7_pitch_table(index);
}

void snd7_set_volume_table(const uint8_t* table)
{
    snd7_hw_state.volume_table = table;
}

uint8_t snd7_volume_table(int32_t index)
{
    if (snd7_hw_state.volume_table == nullptr || index < 0 || index >= static_cast<int32_t>(kSnd7VolumeTableBytes))
        return 0;
    return snd7_hw_state.volume_table[index];
}
