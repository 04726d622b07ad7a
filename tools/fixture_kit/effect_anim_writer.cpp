/*
 * Packs frames and sequences into offset-form animation bytes, reads and replaces name blocks, and
 * swaps the scripts of an EffectFileWriter for ones that run. The byte builders chain: raw_cells
 * makes a frame, affine_frame puts a header before a cell list, sprite_animation lays out the
 * frames with their sequences, and padded brings a result to a block's exact size. The script and
 * name setters change the given writer in place, so they must run before its payload is taken. A
 * size that does not fit ends the process, because blocks lie end to end in the file.
 */
#include "tools/fixture_kit/effect_anim_writer.h"

#include <cstdio>
#include <cstdlib>

namespace kit {

namespace {

using namespace script_op;

} // namespace

// A script block has a fixed length at 8 bytes per record, so a longer or shorter list would move
// every block written after it. A 56-byte script takes exactly 7 records.
void set_script(EffectFileWriter& file, const std::string& name, std::vector<EffectScriptRecordData> records)
{
    std::vector<EffectScriptRecordData>& script = file.script(name);
    if (records.size() != script.size()) {
        std::fprintf(stderr, "fixture kit: script %s needs %zu records\n", name.c_str(), script.size());
        std::abort();
    }
    script = std::move(records);
}

Bytes sprite_animation(const std::vector<Bytes>& frames, const std::vector<std::vector<AnimPair>>& animations)
{
    // All positions are worked out before anything is written. Two 8-byte frames and one sequence
    // of three pairs put the tables at 4 and 8, the frames at 10 and 18 and the sequence at 26, 38
    // bytes in all.
    const uint32_t frameTable = 4;
    const uint32_t animTable = frameTable + 2 * static_cast<uint32_t>(frames.size());
    uint32_t at = animTable + 2 * static_cast<uint32_t>(animations.size());
    std::vector<uint32_t> frameAt;
    for (const Bytes& frame : frames) {
        frameAt.push_back(at);
        // An odd frame counts one byte more, which keeps later offsets even. The writing loop
        // below must add the same byte, or the offsets after it would be wrong.
        at += static_cast<uint32_t>(frame.size() + (frame.size() & 1));
    }
    std::vector<uint32_t> sequenceAt;
    for (const std::vector<AnimPair>& sequence : animations) {
        sequenceAt.push_back(at);
        at += 4 * static_cast<uint32_t>(sequence.size());
    }
    ByteWriter writer;
    writer.u16(frameTable).u16(animTable);
    // Entries count from the start of their own table, not of the data: in the example above the
    // frames are stored as 6 and 14, the sequence as 18.
    for (uint32_t offset : frameAt)
        writer.u16(offset - frameTable);
    for (uint32_t offset : sequenceAt)
        writer.u16(offset - animTable);
    for (const Bytes& frame : frames) {
        writer.bytes(frame);
        if ((frame.size() & 1) != 0)
            writer.u8(0);
    }
    for (const std::vector<AnimPair>& sequence : animations)
        for (const AnimPair& pair : sequence)
            writer.u16(pair.duration).u16(pair.value);
    return writer.take();
}

Bytes raw_cells(std::initializer_list<std::array<uint16_t, 3>> cells)
{
    ByteWriter writer;
    // The count comes first, then 6 bytes per cell, so a single cell gives 8 bytes.
    writer.u16(static_cast<uint32_t>(cells.size()));
    for (const auto& cell : cells)
        writer.u16(cell[0]).u16(cell[1]).u16(cell[2]);
    return writer.take();
}

Bytes affine_frame(const std::vector<std::array<uint16_t, 3>>& entries, const Bytes& cells)
{
    ByteWriter writer;
    // The top bit marks the affine header and the bits below hold its entry count: two entries
    // give 0x8002. `cells` must bring its own count, as raw_cells writes it.
    writer.u16(0x8000u | static_cast<uint32_t>(entries.size()));
    for (const auto& entry : entries)
        writer.u16(entry[0]).u16(entry[1]).u16(entry[2]);
    writer.bytes(cells);
    return writer.take();
}

Bytes padded(const Bytes& data, size_t size)
{
    if (data.size() > size) {
        std::fprintf(stderr, "fixture kit: %zu bytes do not fit in %zu\n", data.size(), size);
        std::abort();
    }
    Bytes out = data;
    out.resize(size, 0);
    return out;
}

std::string effect_name(EffectFileWriter& file, const std::string& block)
{
    const Bytes& bytes = file.block(block);
    std::string text;
    // Stops at the first 0 or at the end of the block, so a block without a terminator yields all
    // its bytes.
    for (uint8_t byte : bytes) {
        if (byte == 0)
            break;
        text += static_cast<char>(byte);
    }
    return text;
}

void set_effect_name(EffectFileWriter& file, const std::string& block, const std::string& text)
{
    Bytes& bytes = file.block(block);
    if (text.size() + 1 > bytes.size()) {
        std::fprintf(stderr, "fixture kit: name %s does not fit in %s\n", text.c_str(), block.c_str());
        std::abort();
    }
    // Clearing the whole block supplies the terminator and removes the tail of a longer old name.
    std::fill(bytes.begin(), bytes.end(), 0);
    for (size_t i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<uint8_t>(text[i]);
}

// Each address stays at the record index that the file's layout binds it to; only opcodes and the
// records between change. In script_record the value comes before the argument, so `kWaitFrames,
// 0, 1` waits with argument 1.
void playable_tilefx_scripts(EffectFileWriter& tilefx)
{
    set_script(tilefx, "gTileEffectTaskScript",
        { script_record(kSetDestroy, 0x020EEC7C), script_record(kWaitFrames, 0, 1), script_record(kCall, 0x020EE808),
            script_record(kWaitCamera, 0x02169E38), script_record(kCall, 0x020EE86C),
            script_record(kSetUpdate, 0x020EE6B0), script_record(kEnd) });
    set_script(tilefx, "gScreenShakeScript",
        { script_record(kNop), script_record(kSetDestroy, 0x02003F6C), script_record(kNop),
            script_record(kCall, 0x02003F44), script_record(kSetUpdate, 0x02003E84), script_record(kEnd) });
    set_script(tilefx, "data_02157480",
        { script_record(kNop), script_record(kSetDestroy, 0x020041C4), script_record(kNop),
            script_record(kCall, 0x02004188), script_record(kSetUpdate, 0x020040FC),
            script_record(kSetUpdate, 0x020040A4), script_record(kSetUpdate, 0x02004018), script_record(kEnd) });
    set_script(tilefx, "data_02168f48",
        { script_record(kCall, 0x020B9C9C), script_record(kWaitFrames, 0, 1), script_record(kCall, 0x020EDB2C),
            script_record(kWaitCamera, 0x02169E38), script_record(kCall, 0x020EDA04), script_record(kNop),
            script_record(kCall, 0x020B9C68), script_record(kCall, 0x020CEB60), script_record(kEnd) });
}

// The no-op records are fillers: they hold the bound addresses at their layout indices and the
// record counts at 17, 5, 4, 5, 4 and 6, which set_script insists on.
void playable_capture_scripts(EffectFileWriter& capture)
{
    set_script(capture, "data_021690f8",
        { script_record(kSetDestroy, 0x020B9C68), script_record(kCall, 0x020B9C9C), script_record(kWaitFrames, 0, 1),
            script_record(kCall, 0x020EC218), script_record(kNop), script_record(kCall, 0x020EC1D8),
            script_record(kNop), script_record(kCall, 0x020EC1D8), script_record(kNop),
            script_record(kCall, 0x020EC1D8), script_record(kCall, 0x020EC1A8), script_record(kNop),
            script_record(kNop), script_record(kCall, 0x020EC120), script_record(kLabel, 0, 0), script_record(kNop),
            script_record(kEnd) });
    set_script(capture, "data_02168df0",
        { script_record(kSetDestroy, 0x020EC8EC), script_record(kWaitFrames, 0, 1), script_record(kCall, 0x020EC5CC),
            script_record(kSetUpdate, 0x020EC438), script_record(kEnd) });
    set_script(capture, "data_02168da8",
        { script_record(kNop), script_record(kCall, 0x020EBFEC), script_record(kSetUpdate, 0x020EBFA4),
            script_record(kEnd) });
    set_script(capture, "data_02168dc8",
        { script_record(kNop), script_record(kNop), script_record(kCall, 0x020EC04C),
            script_record(kSetUpdate, 0x020EBFFC), script_record(kEnd) });
    set_script(capture, "data_02168d48",
        { script_record(kNop), script_record(kCall, 0x020EBF98), script_record(kSetUpdate, 0x020EBF38),
            script_record(kEnd) });
    set_script(capture, "data_02168ea8",
        { script_record(kSetDestroy, 0x020ECB04), script_record(kWaitFrames, 0, 1), script_record(kNop),
            script_record(kCall, 0x020ECA30), script_record(kSetUpdate, 0x020EC914), script_record(kEnd) });
}

} // namespace kit
