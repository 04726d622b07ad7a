/*
 * Builds save data as byte vectors and text, then writes it out as fixture files or fuzz seeds.
 * Save images go through put_slot, which lays out and checksums one slot; SaveImage and
 * save_fuzz_file both place their slots with it. A decoded image is the flat counterpart: fixed
 * places for the records plus three mask words that say which are present, and
 * SaveImage::from_decoded turns it into slots. The run_ functions at the end combine these
 * builders into named samples, some well formed and some deliberately damaged. No state is shared
 * between calls, so a sample depends just on its arguments.
 */
#include "tools/fixture_kit/save_writer.h"

#include "tools/fixture_kit/design_art.h"
#include "tools/fixture_kit/fuzz_seeds.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {

constexpr uint32_t kSlotChecksumAt = 6;
constexpr uint32_t kSlotPayloadAt = 102;
// The payload area ends where the table starts: 102 + 12,164 (kSaveSlotPayloadMax) = 12,266. The
// 21 table bytes then run to 12,286, which leaves the last byte of the slot, 12,287, for the
// closing marker.
constexpr uint32_t kSlotTableAt = 12266;
// The three record groups follow the 5,764 progress bytes, each closed by its own u32 mask. Battle
// records fill 5,764 + 6 * 8,760 = 58,324, design records 58,328 + 3 * 1,828 = 63,812, and the
// further two 63,816 + 2 * 1,828 = 67,472. That last mask ends at 67,476, which is
// kSaveDecodedSize, so a changed record size moves all that follows.
constexpr uint32_t kDecodedBattleAt = 5764;
constexpr uint32_t kDecodedBattleMask = 58324;
constexpr uint32_t kDecodedDesignAt = 58328;
constexpr uint32_t kDecodedDesignMask = 63812;
constexpr uint32_t kDecodedExtraAt = 63816;
constexpr uint32_t kDecodedExtraMask = 67472;
constexpr char kFooterText[] = "|<--Snip above here to create a raw sav by excluding this Tarnlix savedata footer:";
constexpr char kFooterEnd[] = "|-TARNLIX SAVE-|";

void put_u16(Bytes& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Stores the low byte first, the order get_u32 reads back. The caller must leave room for four
// bytes at `at`, as nothing is checked here.
void put_u32(Bytes& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t get_u32(const Bytes& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

// Separates the values with single spaces and puts the newline after the last one, so an empty
// list gives an empty string and no line at all.
std::string value_line(const std::vector<uint32_t>& values)
{
    std::string line;
    for (size_t i = 0; i < values.size(); ++i)
        line += std::to_string(values[i]) + (i + 1 < values.size() ? " " : "\n");
    return line;
}

Bytes text_bytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace

uint32_t save_record_length(uint32_t record)
{
    if (record == 0)
        return kSaveProgressSize;
    return record <= 6 ? kSaveBattleRecordSize : kSaveDesignRecordSize;
}

// Valid for records 1..11. Record 0 lies at offset 0 and has to be handled by the caller, since
// record - 1 would wrap around. Example: record 8 is the second design record, at 58,328 + 1,828 =
// 60,156.
uint32_t save_decoded_at(uint32_t record)
{
    if (record <= 6)
        return kDecodedBattleAt + (record - 1) * kSaveBattleRecordSize;
    if (record <= 9)
        return kDecodedDesignAt + (record - 7) * kSaveDesignRecordSize;
    return kDecodedExtraAt + (record - 10) * kSaveDesignRecordSize;
}

uint32_t save_decoded_mask_at(uint32_t record)
{
    return record <= 6 ? kDecodedBattleMask : record <= 9 ? kDecodedDesignMask : kDecodedExtraMask;
}

// Battle records use their own number as the bit, so bit 0 of that mask stays unused, while the
// other two groups count from 0. Records 6, 7 and 10 give bits 6, 0 and 0.
uint32_t save_decoded_mask_bit(uint32_t record)
{
    return record <= 6 ? record : record <= 9 ? record - 7 : record - 10;
}

namespace {

// Writes the 12,288 bytes of a slot with its checksum at `bytes`.
void put_slot(uint8_t* bytes, const SaveSlot& slot)
{
    // Clearing first matters because the target may hold 0xFF or an earlier slot. The unused
    // header and payload bytes must be zero, as they count in the checksum.
    std::memset(bytes, 0, kSaveSlotSize);
    std::memcpy(bytes, "tpxr", 4);
    bytes[4] = slot.marker;
    bytes[5] = slot.version;
    for (uint32_t i = 0; i < 4; ++i)
        bytes[8 + i] = static_cast<uint8_t>(slot.generation >> (8 * i));
    // The high four bits hold the part index and the low four the number of parts less one, so 16
    // parts are the most that fit. A whole record gives 0x00, the second of two parts 0x11.
    bytes[12] = static_cast<uint8_t>(slot.part << 4 | ((slot.parts - 1) & 0x0Fu));
    bytes[13] = static_cast<uint8_t>(slot.record);
    bytes[14] = static_cast<uint8_t>(slot.offset);
    bytes[15] = static_cast<uint8_t>(slot.offset >> 8);
    bytes[100] = static_cast<uint8_t>(slot.payload.size());
    bytes[101] = static_cast<uint8_t>(slot.payload.size() >> 8);
    // The payload must be at most kSaveSlotPayloadMax bytes, because the size is not checked and a
    // longer one would run into the slot table. SaveFuzzSlot entries get theirs clamped in
    // save_fuzz_file.
    std::memcpy(bytes + kSlotPayloadAt, slot.payload.data(), slot.payload.size());
    // A table that is not empty must hold at least kSaveSlotCount entries, as all 21 are read.
    for (uint32_t i = 0; i < kSaveSlotCount; ++i)
        bytes[kSlotTableAt + i] = slot.table.empty() ? 0xFF : slot.table[i];
    // The last byte is the counterpart of the marker in byte 4: 0x55 is closed by 0xAA, and
    // another marker by 0x55. It has to be set before the sum is taken.
    bytes[kSaveSlotSize - 1] = slot.marker == 0x55 ? 0xAA : 0x55;
    // The checksum byte holds the 8-bit sum of the slot taken with 0 in it and 0xFF in its complement.
    bytes[kSlotChecksumAt] = 0;
    bytes[kSlotChecksumAt + 1] = 0xFF;
    // A byte and its complement add up to 0xFF, the same as the 0 and 0xFF placed for the sum, so
    // the finished slot still adds up to the stored value. Example: a sum ending in 0x34 is stored
    // as 0x34, 0xCB.
    uint32_t sum = 0;
    for (uint32_t at = 0; at < kSaveSlotSize; ++at)
        sum += bytes[at];
    // A wrong checksum changes this byte alone. The complement keeps the true sum, so the two
    // bytes no longer match each other either.
    bytes[kSlotChecksumAt] = static_cast<uint8_t>(sum + (slot.bad_checksum ? 1 : 0));
    bytes[kSlotChecksumAt + 1] = static_cast<uint8_t>(~sum);
}

} // namespace

Bytes save_slot_bytes(const SaveSlot& slot)
{
    Bytes bytes(kSaveSlotSize);
    put_slot(bytes.data(), slot);
    return bytes;
}

// The 21 slots take 258,048 of the 262,144 bytes. The last 4,096 lie beyond them and keep the 0xFF
// set here.
SaveImage::SaveImage()
    : bytes_(kSaveImageSize, 0xFF)
{
}

// Overwrites the whole slot, so the last call for an index wins. The index must be below
// kSaveSlotCount, and returning the image lets calls be chained.
SaveImage& SaveImage::slot(uint32_t index, const SaveSlot& slot)
{
    put_slot(bytes_.data() + static_cast<size_t>(index) * kSaveSlotSize, slot);
    return *this;
}

// Takes record 0 unconditionally, as it has no mask bit, and records 1..11 when their bit is set.
// The decoded image must have its full size, because masks and records are read at fixed offsets.
SaveImage SaveImage::from_decoded(const Bytes& decoded)
{
    std::vector<uint32_t> present = { 0 };
    for (uint32_t record = 1; record < 12; ++record)
        if ((get_u32(decoded, save_decoded_mask_at(record)) >> save_decoded_mask_bit(record) & 1u) != 0)
            present.push_back(record);
    // The table is completed before any slot is written, since each slot carries a copy of the
    // same full table. With records 0, 1 and 7 present, entries 0, 1 and 7 hold their own numbers
    // and the rest 0xFF.
    std::vector<uint8_t> table(kSaveSlotCount, 0xFF);
    for (uint32_t record : present)
        table[record] = static_cast<uint8_t>(record);
    SaveImage image;
    for (uint32_t record : present) {
        const uint32_t at = record == 0 ? 0 : save_decoded_at(record);
        SaveSlot slot;
        slot.record = record;
        slot.payload.assign(decoded.begin() + at, decoded.begin() + at + save_record_length(record));
        slot.table = table;
        image.slot(record, slot);
    }
    return image;
}

namespace {

// The emulator footer.
Bytes save_footer()
{
    return ByteWriter().text(kFooterText).u32(kSaveImageSize).fill(20, 0x20).text(kFooterEnd).take();
}

} // namespace

// The cut must not exceed the image size. The footer still states the full kSaveImageSize whatever
// the cut, so the difference to the data in front of it tells how much is gone. A cut of 4,096
// gives 258,048 + 122 = 258,170 bytes.
Bytes SaveImage::with_footer(uint32_t cut) const
{
    Bytes file(bytes_.begin() + cut, bytes_.end());
    const Bytes footer = save_footer();
    file.insert(file.end(), footer.begin(), footer.end());
    return file;
}

namespace {

// Fields of a compact slot entry.
constexpr size_t kFuzzSlotHeader = 11;
// These flag bits are shared by save_fuzz_input, which sets them, and save_fuzz_file, which reads
// them. Changing a value changes the meaning of inputs already stored.
constexpr uint8_t kFuzzBadChecksum = 1;
constexpr uint8_t kFuzzOldVersion = 2;
constexpr uint8_t kFuzzSecondMarker = 4;
constexpr uint8_t kFuzzTable = 8;
// Bytes of the save memory the footer form of a fuzz input leaves out.
constexpr uint32_t kFuzzFooterCut = 4096;

} // namespace

// The inverse of save_fuzz_file for forms 1 and 2, within what the compact entry can hold. The
// generation keeps its low 8 bits, any version but 29 comes back as 28, and any marker but 0x55 as
// 0xAA. `given` must not exceed the payload size, and a table must have 21 bytes to be read back
// whole.
Bytes save_fuzz_input(uint8_t form, const std::vector<SaveFuzzSlot>& slots)
{
    ByteWriter out;
    out.u8(form);
    for (const SaveFuzzSlot& entry : slots) {
        const SaveSlot& slot = entry.slot;
        const bool table = !slot.table.empty();
        out.u8(static_cast<uint8_t>(entry.index))
            .u8(static_cast<uint8_t>((slot.bad_checksum ? kFuzzBadChecksum : 0)
                | (slot.version != 29 ? kFuzzOldVersion : 0) | (slot.marker != 0x55 ? kFuzzSecondMarker : 0)
                | (table ? kFuzzTable : 0)))
            .u8(static_cast<uint8_t>(slot.generation))
            .u8(static_cast<uint8_t>(slot.part << 4 | ((slot.parts - 1) & 0x0Fu)))
            .u8(static_cast<uint8_t>(slot.record))
            .u16(static_cast<uint16_t>(slot.offset))
            .u16(static_cast<uint16_t>(slot.payload.size()))
            .u16(static_cast<uint16_t>(entry.given))
            .bytes(Bytes(slot.payload.begin(), slot.payload.begin() + entry.given));
        if (table)
            out.bytes(Bytes(slot.table.begin(), slot.table.end()));
    }
    return out.take();
}

// Accepts any bytes: each length and index taken from the input is brought into range before use,
// so put_slot's preconditions hold.
void save_fuzz_file(const uint8_t* input, size_t size, Bytes& file)
{
    // An empty input gives an empty file. Any form byte other than the two slot forms is dropped
    // and the rest taken as the file itself.
    if (size == 0 || (input[0] != kSaveFuzzRaw && input[0] != kSaveFuzzFooter)) {
        file.assign(input + (size == 0 ? 0 : 1), input + size);
        return;
    }
    std::vector<SaveFuzzSlot> entries;
    size_t at = 1;
    // `at` never passes `size`, so the unsigned difference cannot wrap. Fewer than 11 bytes left
    // over end the loop.
    while (size - at >= kFuzzSlotHeader) {
        const uint8_t* header = input + at;
        SaveFuzzSlot entry;
        // The remainder maps any byte onto a slot that exists: 30 becomes slot 9.
        entry.index = header[0] % kSaveSlotCount;
        const uint8_t flags = header[1];
        SaveSlot& slot = entry.slot;
        slot.bad_checksum = (flags & kFuzzBadChecksum) != 0;
        slot.version = (flags & kFuzzOldVersion) != 0 ? 28 : 29;
        slot.marker = (flags & kFuzzSecondMarker) != 0 ? 0xAA : 0x55;
        slot.generation = header[2];
        slot.part = header[3] >> 4;
        slot.parts = (header[3] & 0x0Fu) + 1;
        slot.record = header[4];
        slot.offset = static_cast<uint32_t>(header[5] | header[6] << 8);
        // A length of 0 becomes 1 and 65,535 becomes 12,164, so the payload is never empty and
        // never reaches the slot table.
        const uint32_t length
            = std::clamp<uint32_t>(static_cast<uint32_t>(header[7] | header[8] << 8), 1, kSaveSlotPayloadMax);
        // The count is held to what the entry claims, to the payload length and to the bytes left
        // after this header. A truncated input thus yields a shorter copy, and the zeros from
        // assign fill the rest.
        const size_t given = std::min<size_t>(
            { static_cast<size_t>(header[9] | header[10] << 8), length, size - at - kFuzzSlotHeader });
        at += kFuzzSlotHeader;
        slot.payload.assign(length, 0);
        std::copy(input + at, input + at + given, slot.payload.begin());
        at += given;
        // A flagged table with fewer than 21 bytes left is not taken. The entry then gets the
        // shared table below, and the leftover bytes are tried as another entry.
        if ((flags & kFuzzTable) != 0 && size - at >= kSaveSlotCount) {
            slot.table.assign(input + at, input + at + kSaveSlotCount);
            at += kSaveSlotCount;
        }
        entry.given = static_cast<uint32_t>(given);
        entries.push_back(std::move(entry));
    }
    // Needs a pass of its own over all the entries, because a slot's table also names the slots
    // that come later. If two entries use one index, the later one wins here and in the image
    // alike.
    std::vector<uint8_t> table(kSaveSlotCount, 0xFF);
    for (const SaveFuzzSlot& entry : entries)
        table[entry.index] = static_cast<uint8_t>(entry.slot.record);
    // Built in place (the buffer's storage is kept from call to call).
    file.assign(kSaveImageSize, 0xFF);
    for (SaveFuzzSlot& entry : entries) {
        if (entry.slot.table.empty())
            entry.slot.table = table;
        put_slot(file.data() + static_cast<size_t>(entry.index) * kSaveSlotSize, entry.slot);
    }
    if (input[0] == kSaveFuzzFooter) {
        // Removes more than the 122 footer bytes added next, so the vector does not have to grow
        // again.
        file.erase(file.begin(), file.begin() + kFuzzFooterCut);
        const Bytes footer = save_footer();
        file.insert(file.end(), footer.begin(), footer.end());
    }
}

// The step of 7 is odd, so any 256 consecutive bytes hold all the byte values once. Seed 11 starts
// 11, 18, 25, and a different seed shifts the start, which keeps records apart.
Bytes save_pattern(uint32_t length, uint32_t seed)
{
    Bytes bytes(length);
    for (uint32_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

Bytes save_design_record()
{
    Bytes record(kSaveDesignRecordSize, 0);
    record[0] = 4; // width
    record[1] = 3; // height
    // Cells are u16 values in row order from byte 2, numbered 1..12 here so that a misplaced cell
    // shows. The space up to the name at 1,202 has room for 600 of them.
    for (uint32_t cell = 0; cell < 12; ++cell)
        put_u16(record, 2 + 2 * cell, 1 + cell);
    std::memcpy(record.data() + 1202, "KIT MAP", 7);
    record[1219] = 2; // players
    record[1221] = 1; // armies of players 1 and 2
    record[1222] = 2;
    record[1227] = 0x01; // player 1's unit type 1 in cell 0
    record[1227 + 11] = 0x40 | 0x02; // player 2's unit type 2 in cell 11
    return record;
}

// Takes record numbers 1..11; record 0 is filled in regardless and must not be listed. The seed is
// 11 plus the record number, so record 1 starts with 12 and differs from the progress data, which
// starts with 11.
Bytes save_decoded(const std::vector<uint32_t>& records)
{
    Bytes decoded(kSaveDecodedSize, 0);
    const Bytes progress = save_pattern(kSaveProgressSize, 11);
    std::memcpy(decoded.data(), progress.data(), progress.size());
    for (uint32_t record : records) {
        const Bytes body
            = record >= 7 && record <= 9 ? save_design_record() : save_pattern(save_record_length(record), 11 + record);
        std::memcpy(decoded.data() + save_decoded_at(record), body.data(), body.size());
        const uint32_t maskAt = save_decoded_mask_at(record);
        // The bit is added to the word already there because records of a group share one mask.
        // Records 1, 6 and 7 leave 0x42 in the battle mask and 1 in the design mask.
        put_u32(decoded, maskAt, get_u32(decoded, maskAt) | 1u << save_decoded_mask_bit(record));
    }
    return decoded;
}

Bytes save_empty_decoded()
{
    Bytes decoded(kSaveDecodedSize, 0);
    for (uint32_t profile = 0; profile < 3; ++profile)
        decoded[kSaveImageStates + kSaveImageStateSize * profile] = 28;
    return decoded;
}

Bytes native_import_file(const Bytes& decoded)
{
    static const char kMarker[] = "KEST-IMPORT-1"; // and its terminating zero
    // Sized first and filled: GCC 12's -Warray-bounds misreads an insert after the 14-byte marker (mingw-w64, -O2).
    Bytes file(sizeof(kMarker) + decoded.size(), 0);
    std::memcpy(file.data(), kMarker, sizeof(kMarker));
    std::copy(decoded.begin(), decoded.end(), file.begin() + static_cast<std::ptrdiff_t>(sizeof(kMarker)));
    return file;
}

// Entries past the 21st are ignored, and listing 0xFF leaves a slot free: { 0xFF, 0 } puts record
// 0 in slot 1.
std::vector<uint8_t> save_table(const std::vector<uint32_t>& records)
{
    std::vector<uint8_t> table(kSaveSlotCount, 0xFF);
    for (size_t slot = 0; slot < records.size() && slot < kSaveSlotCount; ++slot)
        table[slot] = static_cast<uint8_t>(records[slot]);
    return table;
}

// The version decides which fields appear: labs from 3 on, the experience line from 2 and the
// counters line from 4. Flags, checkpoint and labs are hexadecimal but best is decimal, so a best
// of 900 is written as 900.
std::string campaign_file_text(const CampaignFile& file)
{
    char line[128];
    switch (file.version) {
    case 1: std::snprintf(line, sizeof(line), "KEST-CAMPAIGN-1 %08x\n", file.flags); break;
    case 2:
        std::snprintf(line, sizeof(line), "KEST-CAMPAIGN-2 %08x %08x %u\n", file.flags, file.checkpoint, file.best);
        break;
    default:
        std::snprintf(line, sizeof(line), "KEST-CAMPAIGN-%u %08x %08x %u %02x\n", file.version, file.flags,
            file.checkpoint, file.best, file.labs);
        break;
    }
    std::string text = line;
    if (file.version >= 2)
        text += value_line(file.experience);
    if (file.version >= 4)
        text += value_line(file.counters);
    return text;
}

Bytes campaign_skills_file(const std::vector<uint32_t>& sets)
{
    ByteWriter out;
    out.text("KEST-FORCE-RANK-1").u8(0);
    for (uint32_t set : sets)
        out.u32(set);
    return out.take();
}

// The sets are written in the order given, four per CO, so set s of CO c must stand at index c * 4
// + s. The number of entries is not checked here.
Bytes versus_skills_file(const std::vector<uint32_t>& sets)
{
    ByteWriter out;
    out.text("KEST-VERSUS-SKILLS-1").u8(0);
    for (uint32_t set : sets)
        out.u32(set);
    return out.take();
}

Bytes play_counters_file(const std::vector<uint32_t>& counters)
{
    ByteWriter out;
    for (uint32_t counter : counters)
        out.u32(counter);
    return out.take();
}

// The arguments start after the command name: argv[0] is the output path, argv[1] the form and
// argv[2] the optional CUT, which just the footer and blank forms use. Returns 2 for wrong usage
// and 1 when the file cannot be written.
int run_retail_save_command(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: kest_fixture retail-save OUT valid|footer|truncated|no-progress|blank [CUT]\n");
        return 2;
    }
    const std::string form = argv[1];
    const Bytes decoded = save_decoded({ 1, 6, 7 });
    Bytes bytes;
    if (form == "valid") {
        bytes = SaveImage::from_decoded(decoded).raw();
    } else if (form == "footer") {
        // Slot 0 is lost in the footer form: record 0 lives in slot 1.
        SaveSlot progress;
        progress.payload.assign(decoded.begin(), decoded.begin() + kSaveProgressSize);
        progress.table = save_table({ 0xFF, 0 });
        // With the default cut, slot 1 starts at byte 12,288 - 4,096 = 8,192 of the file and stays
        // whole.
        const uint32_t cut = argc == 3 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 4096;
        bytes = SaveImage().slot(1, progress).with_footer(cut);
    } else if (form == "truncated") {
        bytes = SaveImage::from_decoded(decoded).raw();
        // One byte short of the full size, with the slots themselves untouched, so the file's
        // length is the one thing wrong.
        bytes.pop_back();
    } else if (form == "no-progress") {
        SaveSlot battle;
        battle.record = 1;
        battle.payload = save_pattern(kSaveBattleRecordSize, 3);
        bytes = SaveImage().slot(0, battle).raw();
    } else if (form == "blank") {
        // A save memory with nothing in it, as a new emulator file holds: raw, or with the footer when CUT is given.
        bytes = argc == 3 ? SaveImage().with_footer(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)))
                          : SaveImage().raw();
    } else {
        std::fprintf(stderr, "kest_fixture retail-save: unknown form '%s'\n", form.c_str());
        return 2;
    }
    if (!write_file(argv[0], bytes)) {
        std::fprintf(stderr, "kest_fixture: cannot write %s\n", argv[0]);
        return 1;
    }
    return 0;
}

int run_fuzz_seed_retail_save_command(int argc, char** argv)
{
    // Small inputs of the compact forms: each record's payload carries its first bytes (a pattern), the rest zero.
    const auto entry = [](uint32_t index, uint32_t record, uint32_t given) {
        SaveFuzzSlot made;
        made.index = index;
        made.slot.record = record;
        made.slot.payload = save_pattern(save_record_length(record), record);
        made.given = given;
        return made;
    };
    const SaveFuzzSlot progress = entry(0, 0, 16);
    SaveFuzzSlot design = entry(7, 7, 0);
    const Bytes map = save_design_record();
    design.slot.payload = map;
    // The last byte that is not zero is player 2's unit at 1,227 + 11 = 1,238. The 1,240 bytes
    // given therefore restore the whole record once the rest is filled with zeros.
    design.given = 1240; // the map's size, cells, players, armies and first units
    // Record 0 in two parts of generation 2 beside a whole copy of generation 1.
    std::vector<SaveFuzzSlot> split = { progress, entry(1, 1, 8) };
    for (uint32_t part = 0; part < 2; ++part) {
        // Slots 12 and 13 lie beyond those that from_decoded uses for records 0..11.
        SaveFuzzSlot half = entry(12 + part, 0, 8);
        half.slot.part = part;
        half.slot.parts = 2;
        half.slot.generation = 2;
        half.slot.offset = part * 3000;
        // The parts are 3,000 and 2,764 bytes, together the 5,764 of record 0. Resizing keeps the
        // front of the pattern, so the second part starts the pattern afresh at offset 3,000.
        half.slot.payload.resize(part == 0 ? 3000 : kSaveProgressSize - 3000);
        split.push_back(half);
    }
    SaveFuzzSlot footer_progress = entry(1, 0, 16);
    SaveFuzzSlot damaged = progress;
    damaged.slot.bad_checksum = true;
    SaveFuzzSlot foreign_table = entry(2, 1, 8);
    // This slot holds record 1 while its own table says slot 2 holds record 3. The progress slot
    // gets the shared table, which names record 1 there, so the two tables disagree.
    foreign_table.slot.table = save_table({ 0xFF, 0xFF, 3 });
    // The whole file form: a file short of the save memory.
    Bytes truncated = SaveImage::from_decoded(save_decoded({ 1, 7, 10 })).raw();
    // Shorter than one slot: the header of slot 0 survives, but its payload is cut and its table
    // is gone.
    truncated.resize(1024);
    const auto file = [](const Bytes& bytes) {
        Bytes seed(bytes.size() + 1, kSaveFuzzFile);
        std::copy(bytes.begin(), bytes.end(), seed.begin() + 1);
        return seed;
    };
    return write_fuzz_seeds("fuzz-seed-retail-save", argc, argv,
        {
            { "progress", save_fuzz_input(kSaveFuzzRaw, { progress }) },
            { "records", save_fuzz_input(kSaveFuzzRaw, { progress, entry(1, 1, 8), design, entry(10, 10, 8) }) },
            { "split", save_fuzz_input(kSaveFuzzRaw, split) },
            { "footer", save_fuzz_input(kSaveFuzzFooter, { footer_progress, entry(2, 2, 8) }) },
            { "bad-checksum", save_fuzz_input(kSaveFuzzRaw, { damaged }) },
            { "foreign-table", save_fuzz_input(kSaveFuzzRaw, { progress, foreign_table }) },
            { "truncated", file(truncated) },
        });
}

int run_fuzz_seed_campaign_progress_command(int argc, char** argv)
{
    std::vector<FuzzSeed> seeds;
    for (uint32_t version = 1; version <= 4; ++version) {
        CampaignFile file;
        file.version = version;
        file.flags = 0x10000FFFu;
        file.checkpoint = version >= 2 ? 0x1234u : 0;
        file.best = version >= 2 ? 900 : 0;
        file.labs = version >= 3 ? 3 : 0;
        for (uint32_t co = 0; co < 27; ++co) {
            file.experience[co] = co * 1000;
            file.counters[co] = co;
        }
        // The lists are filled for each version, but campaign_file_text leaves out those a version
        // lacks, so v1 is a single line.
        seeds.push_back({ "v" + std::to_string(version) + ".txt", text_bytes(campaign_file_text(file)) });
    }
    std::vector<uint32_t> sets(28, 0xFFFFFFFFu);
    sets[3] = 0x00030201u;
    seeds.push_back({ "skills.bin", campaign_skills_file(sets) });
    return write_fuzz_seeds("fuzz-seed-campaign-progress", argc, argv, seeds);
}

int run_fuzz_seed_save_files_command(int argc, char** argv)
{
    std::vector<uint32_t> counters(104);
    // Even entries stay small and odd ones also use the top byte: entry 2 is 6 and entry 3 is
    // 0x01000003. A mistake in byte order or width would show.
    for (uint32_t i = 0; i < counters.size(); ++i)
        counters[i] = i % 2 == 0 ? i * 3 : 0x01000000u + i;
    std::vector<uint32_t> sets(112, 0xFFFFFFFFu);
    // Index 5 * 4 + 1 is set 1 of CO 5, and 27 * 4 + 3 = 111 is the very last entry, which covers
    // the end of the file.
    sets[5 * 4 + 1] = 0x00000201u;
    sets[27 * 4 + 3] = 0x00030102u;
    Bytes no_marker = versus_skills_file(sets);
    // Flipping the first byte breaks the marker while the length and the sets stay as they were.
    no_marker[0] ^= 0xFF;
    // A seed is the form byte of the save files fuzz target (the file: 0 counters, 1 wallpaper, 2 Versus skill sets;
    // 4 added: written as the backup alone) and the file's bytes.
    const auto seed = [](uint8_t form, const Bytes& file) {
        Bytes bytes(file.size() + 1, form);
        std::copy(file.begin(), file.end(), bytes.begin() + 1);
        return bytes;
    };
    return write_fuzz_seeds("fuzz-seed-save-files", argc, argv,
        {
            { "counters.bin", seed(0, play_counters_file(counters)) },
            { "counters-backup.bin", seed(4, play_counters_file(counters)) },
            { "wallpaper.bin", seed(1, Bytes { 3 }) },
            { "wallpaper-backup.bin", seed(5, Bytes { 9 }) },
            { "versus.bin", seed(2, versus_skills_file(sets)) },
            { "versus-backup.bin", seed(6, versus_skills_file(sets)) },
            { "versus-no-marker.bin", seed(2, no_marker) },
        });
}

int run_fuzz_seed_native_import_command(int argc, char** argv)
{
    Bytes withMaps = save_decoded({ 2, 5, 7, 9 });
    return write_fuzz_seeds("fuzz-seed-native-import", argc, argv,
        { { "empty.save", native_import_file(save_empty_decoded()) }, { "maps.save", native_import_file(withMaps) } });
}

int run_fuzz_seed_design_maps_command(int argc, char** argv)
{
    // Own maps of every version (brushes and units the editor knows; version 2 with its legacy unit codes 1..6
    // and the army in bit 4) and one record-kind draft.
    Bytes terrain(192, 0);
    Bytes units(192, 0);
    Bytes legacy(192, 0);
    for (uint32_t cell = 0; cell < 192; ++cell) {
        terrain[cell] = static_cast<uint8_t>(cell % 18);
        // Each seventh cell gets a unit, with the army in bit 6 and a type of 1..20 below it.
        // Types start at 1 because 0 means an empty cell. Cell 7 gives 0x40 | 8 = 0x48.
        units[cell] = cell % 7 == 0 ? static_cast<uint8_t>((cell % 2) << 6 | (1 + cell % 20)) : 0;
        // The legacy form for each fifth cell: cell 5 gives 0x10 | 6 = 0x16.
        legacy[cell] = cell % 5 == 0 ? static_cast<uint8_t>((cell % 2) << 4 | (1 + cell % 6)) : 0;
    }
    Bytes old(192, 0);
    for (uint32_t cell = 0; cell < 192; ++cell)
        old[cell] = static_cast<uint8_t>(cell % 6);
    return write_fuzz_seeds("fuzz-seed-design-maps", argc, argv,
        { { "own-v1.map", design_own_map_file('1', 16, 12, old, {}) },
            { "own-v2.map", design_own_map_file('2', 16, 12, old, legacy) },
            { "own-v3.map", design_own_map_file('3', 16, 12, old, units) },
            { "own-v4.map", design_own_map_file('4', 16, 12, terrain, units) },
            { "draft.map", save_design_record() } });
}

} // namespace kit
