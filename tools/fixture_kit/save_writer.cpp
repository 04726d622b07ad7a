#include "tools/fixture_kit/save_writer.h"

#include "tools/fixture_kit/fuzz_seeds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {

constexpr uint32_t kSlotChecksumAt = 6;
constexpr uint32_t kSlotPayloadAt = 102;
constexpr uint32_t kSlotTableAt = 12266;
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

uint32_t save_decoded_mask_bit(uint32_t record)
{
    return record <= 6 ? record : record <= 9 ? record - 7 : record - 10;
}

Bytes save_slot_bytes(const SaveSlot& slot)
{
    Bytes bytes(kSaveSlotSize, 0);
    std::memcpy(bytes.data(), "tpxr", 4);
    bytes[4] = slot.marker;
    bytes[5] = slot.version;
    put_u32(bytes, 8, slot.generation);
    bytes[12] = static_cast<uint8_t>(slot.part << 4 | ((slot.parts - 1) & 0x0Fu));
    bytes[13] = static_cast<uint8_t>(slot.record);
    put_u16(bytes, 14, slot.offset);
    put_u16(bytes, 100, static_cast<uint32_t>(slot.payload.size()));
    std::memcpy(bytes.data() + kSlotPayloadAt, slot.payload.data(), slot.payload.size());
    for (uint32_t i = 0; i < kSaveSlotCount; ++i)
        bytes[kSlotTableAt + i] = slot.table.empty() ? 0xFF : slot.table[i];
    bytes[kSaveSlotSize - 1] = slot.marker == 0x55 ? 0xAA : 0x55;
    // The checksum byte holds the 8-bit sum of the slot taken with 0 in it and 0xFF in its complement.
    bytes[kSlotChecksumAt] = 0;
    bytes[kSlotChecksumAt + 1] = 0xFF;
    uint32_t sum = 0;
    for (uint8_t byte : bytes)
        sum += byte;
    bytes[kSlotChecksumAt] = static_cast<uint8_t>(sum + (slot.bad_checksum ? 1 : 0));
    bytes[kSlotChecksumAt + 1] = static_cast<uint8_t>(~sum);
    return bytes;
}

SaveImage::SaveImage()
    : bytes_(kSaveImageSize, 0xFF)
{
}

SaveImage& SaveImage::slot(uint32_t index, const SaveSlot& slot)
{
    const Bytes bytes = save_slot_bytes(slot);
    std::memcpy(bytes_.data() + static_cast<size_t>(index) * kSaveSlotSize, bytes.data(), bytes.size());
    return *this;
}

SaveImage SaveImage::from_decoded(const Bytes& decoded)
{
    std::vector<uint32_t> present = { 0 };
    for (uint32_t record = 1; record < 12; ++record)
        if ((get_u32(decoded, save_decoded_mask_at(record)) >> save_decoded_mask_bit(record) & 1u) != 0)
            present.push_back(record);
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

Bytes SaveImage::with_footer(uint32_t cut) const
{
    ByteWriter out;
    out.bytes(Bytes(bytes_.begin() + cut, bytes_.end()));
    out.text(kFooterText).u32(kSaveImageSize).fill(20, 0x20).text(kFooterEnd);
    return out.take();
}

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
    // Sized first and copied into: a range insert after the marker trips GCC's bounds warning at -O3 (mingw-w64).
    Bytes file(sizeof(kMarker) + decoded.size());
    std::copy(kMarker, kMarker + sizeof(kMarker), file.begin());
    std::copy(decoded.begin(), decoded.end(), file.begin() + sizeof(kMarker));
    return file;
}

std::vector<uint8_t> save_table(const std::vector<uint32_t>& records)
{
    std::vector<uint8_t> table(kSaveSlotCount, 0xFF);
    for (size_t slot = 0; slot < records.size() && slot < kSaveSlotCount; ++slot)
        table[slot] = static_cast<uint8_t>(records[slot]);
    return table;
}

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

int run_retail_save_command(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: kest_fixture retail-save OUT valid|footer|truncated|no-progress [CUT]\n");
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
        const uint32_t cut = argc == 3 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 4096;
        bytes = SaveImage().slot(1, progress).with_footer(cut);
    } else if (form == "truncated") {
        bytes = SaveImage::from_decoded(decoded).raw();
        bytes.pop_back();
    } else if (form == "no-progress") {
        SaveSlot battle;
        battle.record = 1;
        battle.payload = save_pattern(kSaveBattleRecordSize, 3);
        bytes = SaveImage().slot(0, battle).raw();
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
    const Bytes decoded = save_decoded({ 1, 2, 7, 10 });
    const SaveImage whole = SaveImage::from_decoded(decoded);
    // Record 0 in two parts of generation 2, beside a complete copy of generation 1.
    SaveImage split = SaveImage::from_decoded(decoded);
    for (uint32_t part = 0; part < 2; ++part) {
        SaveSlot slot;
        slot.part = part;
        slot.parts = 2;
        slot.generation = 2;
        slot.offset = part * 3000;
        slot.payload.assign(decoded.begin() + slot.offset, decoded.begin() + (part == 0 ? 3000 : kSaveProgressSize));
        slot.table = save_table({ 0, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF, 7, 0xFF, 0xFF, 10, 0xFF, 0, 0 });
        split.slot(12 + part, slot);
    }
    Bytes truncated = whole.raw();
    truncated.resize(kSaveImageSize - 1);
    SaveSlot progress;
    progress.payload.assign(decoded.begin(), decoded.begin() + kSaveProgressSize);
    progress.table = save_table({ 0xFF, 0 });
    const Bytes footer = SaveImage().slot(1, progress).with_footer(8192);
    return write_fuzz_seeds("fuzz-seed-retail-save", argc, argv,
        { { "whole.sav", whole.raw() }, { "split.sav", split.raw() }, { "truncated.sav", truncated },
            { "footer.sav", footer } });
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
    for (uint32_t i = 0; i < counters.size(); ++i)
        counters[i] = i * 3;
    std::vector<uint32_t> sets(112, 0xFFFFFFFFu);
    sets[5 * 4 + 1] = 0x00000201u;
    return write_fuzz_seeds("fuzz-seed-save-files", argc, argv,
        { { "counters.bin", play_counters_file(counters) }, { "wallpaper.bin", Bytes { 3 } },
            { "versus.bin", versus_skills_file(sets) } });
}

int run_fuzz_seed_native_import_command(int argc, char** argv)
{
    Bytes withMaps = save_decoded({ 2, 5, 7, 9 });
    return write_fuzz_seeds("fuzz-seed-native-import", argc, argv,
        { { "empty.save", native_import_file(save_empty_decoded()) }, { "maps.save", native_import_file(withMaps) } });
}

} // namespace kit
