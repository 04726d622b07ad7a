// Sprite animation data in the offset form of the prepared effect files, raw cell lists, and effect scripts that
// play (for the map-effect tests):
//
//     kit::Bytes data = kit::sprite_animation({ frame0, frame1 }, { { { 2, 0 }, { 3, 1 }, { 0, 1 } } });
//     kit::playable_capture_scripts(capture);   // rewrites capture.bin's scripts into a sequence that runs
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/effect_writer.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kit {

// One {duration, value} pair of an animation sequence; duration 0 is a command (0 stop, 1 end, 255 loop, else an
// event with that value).
struct AnimPair {
    uint16_t duration;
    uint16_t value;
};

// Offset-form animation data: u16 offset of the frame table, u16 offset of the animation table, the two tables of
// u16 offsets, the frames, the sequences.
Bytes sprite_animation(const std::vector<Bytes>& frames, const std::vector<std::vector<AnimPair>>& animations);
// A cell list from raw attribute triples {first, second, third}.
Bytes raw_cells(std::initializer_list<std::array<uint16_t, 3>> cells);
// A frame with an affine header of {angle, x scale, y scale} entries before its cell list.
Bytes affine_frame(const std::vector<std::array<uint16_t, 3>>& entries, const Bytes& cells);
// `data` padded with zeros to `size` bytes (aborts when longer).
Bytes padded(const Bytes& data, size_t size);

// The text of a name block of an effect file.
std::string effect_name(EffectFileWriter& file, const std::string& block);
// Replaces a name block's text (it must fit with its terminator).
void set_effect_name(EffectFileWriter& file, const std::string& block, const std::string& text);

// Task opcodes that the kit's playable effect scripts use.
namespace script_op {
inline constexpr uint16_t kEnd = 0;
inline constexpr uint16_t kCall = 2;
inline constexpr uint16_t kSetUpdate = 3;
inline constexpr uint16_t kSetDestroy = 4;
inline constexpr uint16_t kLabel = 11;
inline constexpr uint16_t kWaitFrames = 14;
inline constexpr uint16_t kWaitCamera = 26;
inline constexpr uint16_t kNop = 60;
} // namespace script_op
// One script record: opcode, argument, value.
inline EffectScriptRecordData script_record(uint16_t opcode, uint32_t value = 0, uint16_t argument = 0)
{
    return EffectScriptRecordData { opcode, argument, value };
}
// Replaces the records of a named script of the file; aborts when their number differs from the script's.
void set_script(EffectFileWriter& file, const std::string& name, std::vector<EffectScriptRecordData> records);

// Rewrites the scripts of tilefx.bin (tile effect, shake, flash, unit removal) and capture.bin (controller,
// picture, count up, shake, count down, completion mark) into sequences that run: destroy callbacks on opcode 4,
// calls on 2, per-frame callbacks on 3, the camera waits on 26, a one-frame wait after each start so that the
// creator can fill the task's data, and the controller's label 0 before its end.
void playable_tilefx_scripts(EffectFileWriter& tilefx);
void playable_capture_scripts(EffectFileWriter& capture);

} // namespace kit
