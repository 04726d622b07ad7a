/*
 * Builds the prepared effect files from fixed block tables, filling every block with invented but
 * well-formed contents. The constructor of EffectFileWriter finds the table for its file name and
 * makes one entry per block in two parallel lists, data bytes and script records; the accessors
 * find a block by name and hand out references for editing. The payload then joins the blocks in
 * table order, and write passes it to the prepared folder with the file's magic. Contents depend
 * only on the block's table entry, its position and the chosen animation close, so repeated runs
 * give the same bytes. The cargo file has its own small writer with no table.
 */
#include "tools/fixture_kit/effect_writer.h"

#include "game/shell/base/shared_ids.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/effect_anim_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kit {

namespace {

// The layouts of the four files, written down from the documented block tables.
// clang-format off
// tilefx.bin: 6574 payload bytes.
const EffectBlockLayout kTilefxLayout[] = {
    {"data_0213c220", EffectBlockForm::Animation, 0, 524, {}},
    {"data_0213c42c", EffectBlockForm::Animation, 524, 776, {}},
    {"data_0213c734", EffectBlockForm::Animation, 1300, 2536, {}},
    {"data_0213d54c", EffectBlockForm::Animation, 3836, 352, {}},
    {"data_0213d6ac", EffectBlockForm::Animation, 4188, 368, {}},
    {"data_0213d81c", EffectBlockForm::Animation, 4556, 156, {}},
    {"data_0213d8b8", EffectBlockForm::Animation, 4712, 144, {}},
    {"data_0213d948", EffectBlockForm::Animation, 4856, 120, {}},
    {"data_0213d9c0", EffectBlockForm::Animation, 4976, 888, {}},
    {"data_021571fc", EffectBlockForm::Shake, 5864, 20, {}},
    {"data_02157210", EffectBlockForm::Shake, 5884, 20, {}},
    {"data_02157364", EffectBlockForm::Shake, 5904, 44, {}},
    {"data_021574c0", EffectBlockForm::Shake, 5948, 264, {}},
    {"data_02169180", EffectBlockForm::Name, 6212, 6, {}},
    {"data_021691c8", EffectBlockForm::Name, 6218, 4, {}},
    {"data_021691cc", EffectBlockForm::Name, 6222, 4, {}},
    {"data_021691d0", EffectBlockForm::Name, 6226, 4, {}},
    {"data_021691d4", EffectBlockForm::Name, 6230, 4, {}},
    {"data_021691d8", EffectBlockForm::Name, 6234, 4, {}},
    {"data_021691dc", EffectBlockForm::Name, 6238, 4, {}},
    {"data_021691e0", EffectBlockForm::Name, 6242, 4, {}},
    {"data_021691e4", EffectBlockForm::Name, 6246, 4, {}},
    {"data_021691e8", EffectBlockForm::Name, 6250, 4, {}},
    {"data_021691ec", EffectBlockForm::Name, 6254, 4, {}},
    {"data_021691f0", EffectBlockForm::Name, 6258, 4, {}},
    {"data_021691f4", EffectBlockForm::Name, 6262, 4, {}},
    {"data_021691f8", EffectBlockForm::Name, 6266, 4, {}},
    {"data_021691fc", EffectBlockForm::Name, 6270, 4, {}},
    {"data_02169200", EffectBlockForm::Name, 6274, 4, {}},
    {"data_02169204", EffectBlockForm::Name, 6278, 4, {}},
    {"data_02169208", EffectBlockForm::Name, 6282, 4, {}},
    {"data_0216920c", EffectBlockForm::Name, 6286, 4, {}},
    {"data_02169210", EffectBlockForm::Name, 6290, 4, {}},
    {"data_02169214", EffectBlockForm::Name, 6294, 4, {}},
    {"data_02169218", EffectBlockForm::Name, 6298, 4, {}},
    {"data_0216921c", EffectBlockForm::Name, 6302, 4, {}},
    {"data_02169220", EffectBlockForm::Name, 6306, 4, {}},
    {"data_02169224", EffectBlockForm::Name, 6310, 4, {}},
    {"data_02169228", EffectBlockForm::Name, 6314, 4, {}},
    {"data_0216922c", EffectBlockForm::Name, 6318, 4, {}},
    {"data_02169230", EffectBlockForm::Name, 6322, 4, {}},
    {"data_02169234", EffectBlockForm::Name, 6326, 4, {}},
    {"data_02169238", EffectBlockForm::Name, 6330, 4, {}},
    {"gTileEffectTaskScript", EffectBlockForm::Script, 6334, 56, {{0, 0x020EEC7C, 4}, {2, 0x020EE808, 2}, {3, 0x02169E38, 26}, {4, 0x020EE86C, 2}, {5, 0x020EE6B0, 3}}},
    {"gScreenShakeScript", EffectBlockForm::Script, 6390, 48, {{1, 0x02003F6C, 2}, {3, 0x02003F44, 2}, {4, 0x02003E84, 3}}},
    {"data_02157480", EffectBlockForm::Script, 6438, 64, {{1, 0x020041C4, 2}, {3, 0x02004188, 2}, {4, 0x020040FC, 3}, {5, 0x020040A4, 3}, {6, 0x02004018, 3}}},
    {"data_02168f48", EffectBlockForm::Script, 6502, 72, {{0, 0x020B9C9C, 2}, {2, 0x020EDB2C, 2}, {3, 0x02169E38, 26}, {4, 0x020EDA04, 4}, {6, 0x020B9C68, 2}, {7, 0x020CEB60, 2}}},
};

// capture.bin: 692 payload bytes.
const EffectBlockLayout kCaptureLayout[] = {
    {"data_0214a568", EffectBlockForm::Animation, 0, 176, {}},
    {"data_0214a618", EffectBlockForm::Animation, 176, 88, {}},
    {"data_0214a670", EffectBlockForm::Animation, 264, 44, {}},
    {"data_02166310", EffectBlockForm::Cells, 308, 8, {}},
    {"data_02168d1c", EffectBlockForm::Name, 316, 4, {}},
    {"data_02168d20", EffectBlockForm::Name, 320, 4, {}},
    {"data_02168d24", EffectBlockForm::Name, 324, 4, {}},
    {"data_02168d28", EffectBlockForm::Name, 328, 4, {}},
    {"data_02168d2c", EffectBlockForm::Name, 332, 4, {}},
    {"data_02169180", EffectBlockForm::Name, 336, 6, {}},
    {"data_021691a8", EffectBlockForm::Name, 342, 4, {}},
    {"data_021691ac", EffectBlockForm::Name, 346, 4, {}},
    {"data_021691b0", EffectBlockForm::Name, 350, 10, {}},
    {"data_021691bc", EffectBlockForm::Name, 360, 4, {}},
    {"data_021690f8", EffectBlockForm::Script, 364, 136, {{0, 0x020B9C68, 2}, {1, 0x020B9C9C, 2}, {3, 0x020EC218, 2}, {5, 0x020EC1D8, 2}, {7, 0x020EC1D8, 2}, {9, 0x020EC1D8, 2}, {10, 0x020EC1A8, 2}, {13, 0x020EC120, 2}}},
    {"data_02168df0", EffectBlockForm::Script, 500, 40, {{0, 0x020EC8EC, 4}, {2, 0x020EC5CC, 2}, {3, 0x020EC438, 3}}},
    {"data_02168da8", EffectBlockForm::Script, 540, 32, {{1, 0x020EBFEC, 2}, {2, 0x020EBFA4, 3}}},
    {"data_02168dc8", EffectBlockForm::Script, 572, 40, {{2, 0x020EC04C, 2}, {3, 0x020EBFFC, 3}}},
    {"data_02168d48", EffectBlockForm::Script, 612, 32, {{1, 0x020EBF98, 2}, {2, 0x020EBF38, 3}}},
    {"data_02168ea8", EffectBlockForm::Script, 644, 48, {{0, 0x020ECB04, 4}, {3, 0x020ECA30, 2}, {4, 0x020EC914, 3}}},
};

// objectfx.bin: 208 payload bytes.
const EffectBlockLayout kObjectfxLayout[] = {
    {"data_02168380", EffectBlockForm::Script, 0, 128, {{0, 0x020B9C9C, 2}, {2, 0x0201D7BC, 3}, {3, 0x020DC58C, 2}, {4, 0x020DD138, 2}, {5, 0x02169E38, 26}, {7, 0x020DCC9C, 2}, {9, 0x020C28EC, 2}, {10, 0x020DC698, 2}, {11, 0x02168F48, 6}, {12, 0x020DC55C, 2}, {13, 0x020B9C68, 2}, {14, 0x0201D7A8, 2}}},
    {"data_02168d68", EffectBlockForm::Script, 128, 32, {{1, 0x020ECCB4, 2}}},
    {"data_02168e18", EffectBlockForm::Script, 160, 48, {{1, 0x02026530, 2}, {3, 0x020264A0, 2}}},
};

// blastfx.bin: 2386 payload bytes.
const EffectBlockLayout kBlastfxLayout[] = {
    {"data_0213d11c", EffectBlockForm::Animation, 0, 1072, {}},
    {"data_0213dd38", EffectBlockForm::Animation, 1072, 832, {}},
    {"data_02169180", EffectBlockForm::Name, 1904, 6, {}},
    {"data_0216919c", EffectBlockForm::Name, 1910, 4, {}},
    {"data_021691a0", EffectBlockForm::Name, 1914, 4, {}},
    {"data_021691a4", EffectBlockForm::Name, 1918, 4, {}},
    {"data_021691c0", EffectBlockForm::Name, 1922, 4, {}},
    {"data_021691c4", EffectBlockForm::Name, 1926, 4, {}},
    {"data_02168e48", EffectBlockForm::Script, 1930, 48, {{1, 0x020ED33C, 2}, {2, 0x020ED29C, 3}, {3, 0x02021B34, 3}}},
    {"data_02168e78", EffectBlockForm::Script, 1978, 48, {{1, 0x020ED1BC, 2}, {2, 0x020ED114, 3}, {3, 0x020ECF30, 2}}},
    {"data_02168f10", EffectBlockForm::Script, 2026, 56, {{1, 0x020EBB98, 2}, {2, 0x02169E38, 26}, {3, 0x020EBB48, 2}, {4, 0x020EBA28, 2}}},
    {"data_02168f90", EffectBlockForm::Script, 2082, 72, {{0, 0x020B9C68, 2}, {1, 0x020B9C9C, 2}, {3, 0x02026530, 2}, {4, 0x020EBCC0, 2}, {6, 0x020264A0, 2}}},
    {"data_02169344", EffectBlockForm::Script, 2154, 120, {{0, 0x020B9C68, 2}, {1, 0x020B9C9C, 2}, {3, 0x02026530, 2}, {4, 0x020EEF40, 2}, {5, 0x02169E38, 26}, {6, 0x020EEF10, 2}, {8, 0x020EEF28, 2}, {9, 0x02169E38, 26}, {10, 0x020EEEE0, 2}, {12, 0x020264A0, 2}}},
    {"data_02158838", EffectBlockForm::Script, 2274, 24, {{0, 0x02021BAC, 4}, {1, 0x02021BBC, 3}}},
    {"data_0216928c", EffectBlockForm::Script, 2298, 88, {{0, 0x020B9C68, 2}, {1, 0x020B9C9C, 2}, {3, 0x02026530, 2}, {4, 0x020EEEC8, 2}, {5, 0x02169E38, 26}, {6, 0x020EEE98, 2}, {8, 0x020264A0, 2}}},
};
// clang-format on

struct EffectFileLayout {
    const char* name;
    const char* magic;
    // Equals the sum of the block sizes, and must be kept so by hand when a block changes.
    uint32_t payload_size;
    // In file order without gaps: each offset is the previous offset plus the previous size. The
    // payload is joined in this order without consulting the offsets, so the order here decides
    // where a block lands.
    std::vector<EffectBlockLayout> blocks;
};

const std::vector<EffectFileLayout>& layouts()
{
    // Built once on first use and never changed, so references to layouts and blocks stay valid
    // after the writer that returned them is gone.
    static const std::vector<EffectFileLayout> table = {
        { "tilefx.bin", "KET1", 6574, { std::begin(kTilefxLayout), std::end(kTilefxLayout) } },
        { "capture.bin", "KEA1", 692, { std::begin(kCaptureLayout), std::end(kCaptureLayout) } },
        { "objectfx.bin", "KEO1", 208, { std::begin(kObjectfxLayout), std::end(kObjectfxLayout) } },
        { "blastfx.bin", "KEX1", 2386, { std::begin(kBlastfxLayout), std::end(kBlastfxLayout) } },
    };
    return table;
}

const EffectFileLayout& layout_of(const std::string& file)
{
    // The match is on the whole file name, extension included; an unknown name ends the process,
    // so callers never have to handle a missing layout.
    for (const EffectFileLayout& layout : layouts())
        if (file == layout.name)
            return layout;
    std::fprintf(stderr, "fixture kit: no effect file %s\n", file.c_str());
    std::abort();
}

// The index found here also serves the writer's data and script lists, which have one entry per
// block. Names are unique only within a file: data_02169180 is in three of the tables, so the
// search must stay within one file's blocks.
size_t index_of(const std::vector<EffectBlockLayout>& blocks, const std::string& name)
{
    for (size_t i = 0; i < blocks.size(); ++i)
        if (name == blocks[i].name)
            return i;
    std::fprintf(stderr, "fixture kit: no effect block %s\n", name.c_str());
    std::abort();
}

// A short invented ROM name that fills `size` bytes with at least one terminating 0.
Bytes invented_name(size_t size, uint32_t seed)
{
    Bytes bytes(size, 0);
    // The remainder keeps the number to two digits, so it fits a 4-byte block uncut. In tilefx.bin
    // the 6-byte data_02169180 is the 14th block with seed 15 and becomes "fx15"; the 4-byte block
    // after it becomes "16".
    std::string text = size >= 6 ? "fx" + std::to_string(seed % 100) : std::to_string(seed % 100);
    // Stopping one short of `size` leaves the last byte 0 as the terminator.
    for (size_t i = 0; i < text.size() && i + 1 < size; ++i)
        bytes[i] = static_cast<uint8_t>(text[i]);
    return bytes;
}

// A valid animation block of `size` bytes (offset form): one frame, a single 8 x 8 sprite of tile 0, and as many
// animations as the block holds up to 16, all one sequence that shows the frame 4 frames and then ends (the sprite is
// freed and its effect finishes, as a real folder's explosions do) or, with `close` Stop, stops on it (the effect
// stays until its holder ends it); zeros after.
Bytes invented_animation(size_t size, AnimationClose close)
{
    constexpr uint32_t kFrameTable = 4;
    constexpr uint32_t kAnimationTable = 6;
    const Bytes frame = raw_cells({ { 0, 0, 0 } });
    constexpr uint32_t kSequenceBytes = 8;
    // The room left after the 6 bytes of header and frame entry, the 8-byte frame and the 8-byte
    // sequence goes to 2-byte animation entries. A 44-byte block gets (44 - 22) / 2 = 11 of them
    // and is filled exactly; a 144-byte block could hold 61 and gets 16. The subtraction is
    // unsigned, so `size` must be at least 22.
    const auto animations
        = static_cast<uint32_t>(std::min<size_t>(16, (size - kAnimationTable - frame.size() - kSequenceBytes) / 2));
    // With 11 animations the frame starts at 6 + 22 = 28 and the sequence at 36, ending at 44.
    const uint32_t frameAt = kAnimationTable + 2 * animations;
    const uint32_t sequenceAt = frameAt + static_cast<uint32_t>(frame.size());
    ByteWriter writer;
    writer.u16(kFrameTable).u16(kAnimationTable).u16(frameAt - kFrameTable);
    // Every entry holds the same offset, so any animation number below the count plays the one
    // shared sequence.
    for (uint32_t animation = 0; animation < animations; ++animation)
        writer.u16(sequenceAt - kAnimationTable);
    constexpr uint16_t kStop = 0;
    constexpr uint16_t kEnd = 1;
    // Two pairs follow the frame: {4, 0} shows frame 0 for 4 frames, then a pair of duration 0 is
    // a command whose value picks end (1) or stop (0).
    writer.bytes(frame).u16(4).u16(0).u16(0).u16(close == AnimationClose::End ? kEnd : kStop);
    return padded(writer.take(), size);
}

// A valid cell list block of `size` bytes: a single 8 x 8 sprite of tile 0; zeros after it.
Bytes invented_cells(size_t size)
{
    // The one-cell list takes 8 bytes, which is exactly the size of the only cell block in the
    // tables.
    return padded(raw_cells({ { 0, 0, 0 } }), size);
}

// A shake pattern of small offsets filling `size` bytes, its last pair the end mark.
Bytes invented_shake(size_t size, uint32_t seed)
{
    ByteWriter writer;
    // `size` must be a multiple of 4 and not zero, since only whole pairs are written and the end
    // mark takes the last one. A 20-byte block holds four offsets and the mark.
    size_t pairs = size / 4;
    for (size_t i = 0; i + 1 < pairs; ++i) {
        // x stays within -3..3 and y within -2..2, so no offset can be taken for the end mark
        // 0x7FFF. Seed 11 starts with {1, -1} and {2, 2}.
        int32_t x = static_cast<int32_t>((i + seed) % 7) - 3;
        int32_t y = static_cast<int32_t>((i * 3 + seed) % 5) - 2;
        writer.i16(x).i16(y);
    }
    writer.u16(0x7FFF).u16(0);
    return writer.take();
}

// The default records of a script: bound records with their address, others without one, the last an end.
std::vector<EffectScriptRecordData> invented_script(const EffectBlockLayout& block, uint32_t seed)
{
    // Opcodes for records without a bound address. The seed shifts the starting point in the list,
    // so scripts of one file differ from each other.
    static const uint16_t kPlainOpcodes[] = { 1, 11, 14, 15, 60, 12 };
    static const uint16_t kFinalOpcodes[] = { 0, 61, 16 };
    uint32_t count = block.size / 8;
    std::vector<EffectScriptRecordData> records(count);
    for (uint32_t i = 0; i < count; ++i) {
        EffectScriptRecordData& record = records[i];
        uint16_t opcode = kPlainOpcodes[(i + seed) % 6];
        record.opcode = opcode;
        // The argument of opcode 14 runs from 1 to 8 and is never 0; other opcodes get their
        // record index. With seed 2, record 6 picks opcode 14 with argument 7.
        record.argument = static_cast<uint16_t>(opcode == 14 ? 1 + i % 8 : i);
        record.value = opcode == 1 || opcode == 60 ? 0x1000u + i : 0;
    }
    // Runs after the plain fill so that the bound records replace it. The index is not checked
    // here: a table entry must name a record below size / 8.
    for (const EffectBoundRecord& bound : block.bound)
        records[bound.record] = { bound.opcode, 0, bound.address };
    // Written last so that the script always closes with a final opcode. It would overwrite an
    // address bound to the last record, so the tables bind none there. The three scripts of
    // objectfx.bin, with seeds 2, 3 and 4, close with 16, 0 and 61.
    records[count - 1] = { kFinalOpcodes[seed % 3], 0, 0 };
    return records;
}

} // namespace

// Each pass adds one entry to both lists, whatever the block's form, so a table index is valid in
// either. An unknown file name ends the process in layout_of before any block is made.
EffectFileWriter::EffectFileWriter(const std::string& file, AnimationClose close)
    : name_(file)
{
    const EffectFileLayout& layout = layout_of(file);
    uint32_t seed = 1;
    for (const EffectBlockLayout& block : layout.blocks) {
        // Counted up before use, so the first block has seed 2. Blocks that ignore the seed still
        // advance it; inserting a block therefore changes the invented contents of the seeded
        // blocks after it.
        ++seed;
        switch (block.form) {
        case EffectBlockForm::Animation: data_.push_back(invented_animation(block.size, close)); break;
        case EffectBlockForm::Cells: data_.push_back(invented_cells(block.size)); break;
        case EffectBlockForm::Name: data_.push_back(invented_name(block.size, seed)); break;
        case EffectBlockForm::Shake: data_.push_back(invented_shake(block.size, seed)); break;
        // An empty placeholder keeps the data list in step with the table; a script's bytes come
        // from its records in payload().
        case EffectBlockForm::Script: data_.emplace_back(); break;
        }
        scripts_.push_back(block.form == EffectBlockForm::Script ? invented_script(block, seed)
                                                                 : std::vector<EffectScriptRecordData> {});
    }
}

const char* EffectFileWriter::magic() const
{
    return layout_of(name_).magic;
}

// This is the table's figure, not a measurement. The payload has this length only while edits keep
// the size of each data block and the record count of each script.
uint32_t EffectFileWriter::payload_size() const
{
    return layout_of(name_).payload_size;
}

const std::vector<EffectBlockLayout>& EffectFileWriter::layout() const
{
    return layout_of(name_).blocks;
}

// The reference points into the shared table and shows the default layout, so edits to a block's
// bytes or records do not appear in it.
const EffectBlockLayout& EffectFileWriter::block_layout(const std::string& block) const
{
    return layout()[index_of(layout(), block)];
}

// For a script block this is the empty placeholder, and bytes put there are left out of the
// payload.
Bytes& EffectFileWriter::block(const std::string& name)
{
    return data_[index_of(layout(), name)];
}

// For a data block the list is empty, and records added to it are not written. Adding or removing
// records of a script block moves the blocks after it.
std::vector<EffectScriptRecordData>& EffectFileWriter::script(const std::string& name)
{
    return scripts_[index_of(layout(), name)];
}

EffectScriptRecordData& EffectFileWriter::record(const std::string& script_name, uint32_t index)
{
    // An index past the last record throws std::out_of_range, while an unknown script name ends
    // the process.
    return script(script_name).at(index);
}

// Joins the blocks as they stand now, edits included, and checks no sizes. Only the table's order
// places them.
Bytes EffectFileWriter::payload() const
{
    ByteWriter writer;
    const std::vector<EffectBlockLayout>& blocks = layout();
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].form != EffectBlockForm::Script) {
            writer.bytes(data_[i]);
            continue;
        }
        // Each record takes 8 bytes: opcode, argument, then the 32-bit value. This is the same 8
        // that invented_script divides the block size by.
        for (const EffectScriptRecordData& record : scripts_[i])
            writer.u16(record.opcode).u16(record.argument).u32(record.value);
    }
    return writer.take();
}

bool EffectFileWriter::write(const PreparedFolder& folder) const
{
    return folder.write_container(name_, magic(), payload());
}

CargoWriter::CargoWriter()
{
    // The defaults come from the shared neighbour table, narrowed to 16 bits. The array has no
    // initializers of its own, so this loop must cover all eight values.
    for (uint32_t direction = 0; direction < 4; ++direction)
        for (uint32_t axis = 0; axis < 2; ++axis)
            directions[direction][axis] = static_cast<int16_t>(kNeighboursUpRightDownLeft[direction][axis]);
}

Bytes CargoWriter::payload() const
{
    ByteWriter writer;
    // Writes dx before dy for each direction, 4 x 4 = 16 bytes in all; the order of the directions
    // is part of the format.
    for (const auto& direction : directions)
        writer.i16(direction[0]).i16(direction[1]);
    return writer.take();
}

bool CargoWriter::write(const PreparedFolder& folder) const
{
    return folder.write_container("cargo.bin", kCargoFileMagic, payload());
}

bool write_effect_files(const PreparedFolder& folder, AnimationClose close)
{
    // Stops at the first file that fails, leaving those already written in place and the rest,
    // cargo.bin included, unwritten. True therefore means that all five writes succeeded.
    for (const char* name : kEffectFileNames)
        if (!EffectFileWriter(name, close).write(folder))
            return false;
    return CargoWriter().write(folder);
}

} // namespace kit
