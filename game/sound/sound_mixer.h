// The sound mixer: one stereo output frame from the current samples of the 16 hardware channels, through each
// channel's divider, volume and pan, the channel 1 and 3 routing, the output selectors, the master volume, the bias
// and the 10-bit output clamp. Called once per output frame (32728 frames a second) after the model is stepped by
// 1024 cycles.
#pragma once

#include "game/sound/sound_hw.h"

#include <cstdint>

// Mixes one frame into out[0] (left) and out[1] (right). `channel_gains` is nullptr or 16 factors, one per channel;
// `gain` scales the final samples. The driver passes nullptr and 1.0, which keeps the mix in integers.
void tamsel_sound_mix_qv(const SoundHwModel* hw, const float* channel_gains, float gain, int16_t* out);

// Mixes `frames` frames into out[2 * frame] and out[2 * frame + 1] from kept channel samples
// (outputs[channel * stride + frame], as tamsel_sound_hw_step_frames keeps them: -32768..32767) and the registers as
// they stand: what tamsel_sound_mix_qv(hw, nullptr, 1.0f, ...) gives for each frame while the registers hold still.
void tamsel_sound_mix_frames(
    const SoundHwModel* hw, const int32_t* outputs, uint32_t stride, uint32_t frames, int16_t* out);
