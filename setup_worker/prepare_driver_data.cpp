/*
 * Builds a sound pack from a sound archive, an ARM7 program and a volume table, and puts it in
 * place only when inputs and result match pinned digests. prepare_bytes drives this: it checks the
 * inputs, has sound_pack_bytes lay out the pack, writes a temporary file, checks that with
 * valid_pack and renames it to the output. During the layout, an image object appends sound files
 * on first use and hands out their addresses, which go into fixed-size records. The order of the
 * appends decides the addresses and so the pack's digest.
 */
#include "setup_worker/prepare_driver_data.h"

#include "game/shell/runtime/pinned_values.h"
#include "platform/digest.h"
#include "platform/fs.h"
#include "setup_worker/extract_rom.h"
#include "setup_worker/prepared_files.h"
#include "setup_worker/setup_error.h"
#include "setup_worker/sound_archive.h"
#include "setup_worker/worker_output.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace setup {

namespace {

// Addresses in the ARM7 program become offsets into its bytes by subtracting this base.
constexpr uint32_t kDriverArm7Base = 0x02380000;
// Offset of three u32 values that arm7_regions reads: the start and the end of the autoload list,
// and the start of the autoloaded data.
constexpr uint32_t kDriverModuleParams = 0x158;
constexpr uint32_t kDriverAutoloadEntryBytes = 12;
constexpr uint32_t kDriverSegmentLoad = 0x037F8000;
constexpr uint32_t kDriverSegmentBytes = 63624;
constexpr uint32_t kDriverVolumeTableBytes = 724;
constexpr uint32_t kDriverImageBase = 0x02000000;
// The image begins with this many zero bytes, so the first appended file lands at 0x02000400.
constexpr uint32_t kDriverSharedWork = 1024;
constexpr uint32_t kDriverBlobGap = 16;
constexpr uint32_t kDriverImageLimit = 64u << 20;
constexpr uint32_t kDriverStreamId = 0x70000000;
constexpr uint32_t kDriverDataOffset = 24; // the u32 in a sequence or archive file giving its data's offset
constexpr uint32_t kDriverArchiveCount = 28;
constexpr uint32_t kDriverArchiveRecords = 32;
constexpr uint32_t kDriverArchiveRecordBytes = 12;
constexpr uint32_t kDriverNoSequence = 0xFFFFFFFF;
// Offsets in a bank file where the addresses of its four wave archives are written.
constexpr uint32_t kDriverBankSlots[4] = { 24, 32, 40, 48 };
constexpr uint32_t kDriverRecordBytes = 24;

// The shared exit of the checks on the input's layout. It never returns, so the code after a check
// may rely on what was checked.
[[noreturn]] void driver_damaged()
{
    throw SetupError("");
}

// The size is tested first so that the comparison does not read past a file shorter than its tag.
void driver_tag(native_rom::ByteView file, const char* tag)
{
    if (file.size() < 4 || std::memcmp(file.data(), tag, 4) != 0)
        driver_damaged();
}

// A key without a pinned value fails in required_pin with that function's message, not with
// `message`.
void driver_digest(native_rom::ByteView bytes, const char* key, const char* message)
{
    if (platform::sha256_hex(bytes.data(), bytes.size()) != required_pin(key))
        throw SetupError(message);
}

// Written to the pack field by field as five u32 and four single bytes, 5 * 4 + 4 = 24, which must
// stay equal to kDriverRecordBytes. `offset` depends on the record: 0 for a sequence, the position
// in the data for an archive's entry, the file size for the stream.
struct DriverRecord {
    uint32_t id = 0;
    uint32_t address = 0;
    uint32_t offset = 0;
    uint32_t bank = 0;
    uint32_t channel_mask = 0;
    uint8_t volume = 0;
    uint8_t channel_priority = 0;
    uint8_t player_priority = 0;
    uint8_t player = 0;
};

// The data image and the records, built file by file.
class DriverImage {
public:
    explicit DriverImage(const SoundArchive& archive)
        : archive_(archive)
        , image_(kDriverSharedWork, 0)
    {
    }

    // The address of a sound file, appended on its first use.
    uint32_t file(uint32_t id)
    {
        // Records that share a file get the same address, and its bytes are in the image once.
        auto found = files_.find(id);
        if (found != files_.end())
            return found->second;
        const uint32_t address = append(archive_.file(id));
        files_.emplace(id, address);
        return address;
    }

    // The address of a bank's copy, appended (after its wave archives) on the first use of its number.
    uint32_t bank(uint32_t number)
    {
        // Copies are kept by bank number, not by file: two banks on one file get a copy each,
        // since their wave archive addresses may differ.
        auto found = banks_.find(number);
        if (found != banks_.end())
            return found->second;
        if (number >= archive_.banks.size() || !archive_.banks[number])
            driver_damaged();
        const SdatBank& entry = *archive_.banks[number];
        // A slot without a wave archive stays 0, and that 0 is written over whatever the bank file
        // holds there.
        uint32_t slots[4] = {};
        for (int s = 0; s < 4; ++s) {
            const uint16_t wave = entry.wave_archives[s];
            if (wave == kSdatNoWaveArchive)
                continue;
            if (wave >= archive_.wave_archives.size() || !archive_.wave_archives[wave])
                driver_damaged();
            slots[s] = file(*archive_.wave_archives[wave]);
        }
        // The bank is copied because its slots are patched below; the archive's own bytes stay
        // unchanged.
        std::vector<uint8_t> copy(archive_.file(entry.file).begin(), archive_.file(entry.file).end());
        // The last slot ends at 48 + 4 = 52 bytes, so a shorter bank could not be patched within
        // its bounds.
        if (copy.size() < kDriverBankSlots[3] + 4)
            driver_damaged();
        // Addresses are stored with the low byte first: 0x02000400 becomes 00 04 00 02.
        for (int s = 0; s < 4; ++s)
            for (int b = 0; b < 4; ++b)
                copy[kDriverBankSlots[s] + b] = static_cast<uint8_t>(slots[s] >> (8 * b));
        const uint32_t address = append(copy);
        banks_.emplace(number, address);
        return address;
    }

    // A player without a mask ends the build rather than getting a default.
    uint32_t channel_mask(uint8_t player) const
    {
        if (player >= archive_.player_channel_masks.size() || !archive_.player_channel_masks[player])
            driver_damaged();
        return *archive_.player_channel_masks[player];
    }

    // Read this once the records are complete, since a later append may move the bytes. Of the
    // counts below, the file count leaves out the bank copies, which append adds without going
    // through file().
    const std::vector<uint8_t>& bytes() const { return image_; }
    size_t bank_count() const { return banks_.size(); }
    size_t file_count() const { return files_.size(); }

private:
    // `blob` must not point into image_, because growing the image may move its storage.
    uint32_t append(native_rom::ByteView blob)
    {
        // Rounds the start up to a multiple of 4. After a 10-byte blob at 1024 and its gap the
        // size is 1050, so the next blob starts at 1052, address 0x0200041C.
        image_.resize((image_.size() + 3) & ~size_t { 3 }, 0);
        // The gap is counted too, so the image stays below the limit and the address below fits in
        // 32 bits.
        if (image_.size() + blob.size() + kDriverBlobGap >= kDriverImageLimit)
            driver_damaged();
        const auto address = static_cast<uint32_t>(kDriverImageBase + image_.size());
        image_.insert(image_.end(), blob.begin(), blob.end());
        image_.resize(image_.size() + kDriverBlobGap, 0);
        return address;
    }

    // Held by reference: the archive must outlive the image.
    const SoundArchive& archive_;
    std::vector<uint8_t> image_;
    std::map<uint32_t, uint32_t> files_;
    std::map<uint32_t, uint32_t> banks_;
};

// The finished pack's exact size: built in, since the pack's layout fixes it; a pinned "kest.bin.size" overrides it
// (the fixture kit's smaller pack).
constexpr uint64_t kSoundPackSize = 18930504;

} // namespace

// A missing value throws instead of skipping the check that asked for it.
std::string required_pin(const char* key)
{
    std::optional<std::string> text = port_pin_text(key);
    if (!text)
        throw SetupError(std::string("The built-in value ") + key
            + " is not pinned in this build (KEST_PINNED_VALUES), so no data folder can be checked");
    return *text;
}

// Splits the program into the part before the autoloaded data, placed at the base address, and one
// region per list entry. An entry gives a load address and a size, while the bytes lie one after
// another from the data's start. A list of 24 bytes has two entries and gives three regions.
std::vector<Arm7Region> arm7_regions(native_rom::ByteView program)
{
    const uint32_t list_start = sound_u32(program, kDriverModuleParams);
    const uint32_t list_end = sound_u32(program, kDriverModuleParams + 4);
    const uint32_t data_start = sound_u32(program, kDriverModuleParams + 8);
    // These tests keep the subtractions below from wrapping, and the multiple of 12 makes the loop
    // land exactly on the list's end.
    if (list_start < kDriverArm7Base || list_end < list_start || data_start < kDriverArm7Base
        || (list_end - list_start) % kDriverAutoloadEntryBytes != 0)
        driver_damaged();
    std::vector<Arm7Region> regions;
    regions.push_back({ kDriverArm7Base, sound_slice(program, 0, data_start - kDriverArm7Base) });
    // 64 bits wide, so that adding 32-bit sizes from the program cannot wrap back to a valid
    // position.
    uint64_t cursor = data_start - kDriverArm7Base;
    for (uint32_t entry = list_start; entry < list_end; entry += kDriverAutoloadEntryBytes) {
        const uint32_t load = sound_u32(program, entry - kDriverArm7Base);
        const uint32_t size = sound_u32(program, static_cast<uint64_t>(entry - kDriverArm7Base) + 4);
        regions.push_back({ load, sound_slice(program, cursor, size) });
        cursor += size;
    }
    return regions;
}

std::vector<uint8_t> sound_pack_bytes(native_rom::ByteView archive_bytes, native_rom::ByteView arm7,
    native_rom::ByteView volume_table, std::string& summary)
{
    if (volume_table.size() != kDriverVolumeTableBytes)
        driver_damaged();
    std::optional<native_rom::ByteView> segment;
    // The first region at this load address is taken; a later one with the same address is
    // ignored.
    for (const Arm7Region& region : arm7_regions(arm7))
        if (region.load == kDriverSegmentLoad && !segment)
            segment = region.bytes;
    if (!segment || segment->size() < kDriverSegmentBytes)
        driver_damaged();

    const SoundArchive archive = read_sound_archive(archive_bytes);
    DriverImage image(archive);
    std::vector<DriverRecord> records;
    // The id is the index in the archive, so absent sequences leave gaps and the ids of the others
    // do not shift.
    for (uint32_t i = 0; i < archive.sequences.size(); ++i) {
        if (!archive.sequences[i])
            continue;
        const SdatSequence& entry = *archive.sequences[i];
        const native_rom::ByteView file = archive.file(entry.file);
        driver_tag(file, "SSEQ");
        // The address is that of the sequence data, not of the file: a file at 0x02000400 with a
        // data offset of 28 gives 0x0200041C.
        const uint32_t address = image.file(entry.file) + sound_u32(file, kDriverDataOffset);
        // A braced list is evaluated from left to right, and the bank call may append to the
        // image. Reordering these calls would change addresses and so the pack's bytes.
        records.push_back({ i, address, 0, image.bank(entry.bank), image.channel_mask(entry.player), entry.volume,
            entry.channel_priority, entry.player_priority, entry.player });
    }
    // Starts at 1: the ids of archive 0 would be 0 << 16 | j, the same as those of the plain
    // sequences.
    for (uint32_t i = 1; i < archive.sequence_archives.size(); ++i) {
        if (!archive.sequence_archives[i])
            continue;
        const uint32_t file_id = *archive.sequence_archives[i];
        const native_rom::ByteView file = archive.file(file_id);
        driver_tag(file, "SSAR");
        const uint32_t count = sound_u32(file, kDriverArchiveCount);
        // The product is formed in 64 bits, as a count above 357913941 times 12 would wrap in 32.
        sound_slice(file, kDriverArchiveRecords, static_cast<uint64_t>(count) * kDriverArchiveRecordBytes);
        // The archive's file is appended with its first record, so an archive whose records are all absent adds
        // nothing to the image.
        std::optional<uint32_t> data;
        // The record number fills the low 16 bits of the id, so it stops at 0xFFFF: record 5 of
        // archive 2 gets 0x00020005.
        for (uint32_t j = 0; j < count && j <= 0xFFFF; ++j) {
            const native_rom::ByteView record
                = sound_slice(file, kDriverArchiveRecords + static_cast<uint64_t>(j) * kDriverArchiveRecordBytes,
                    kDriverArchiveRecordBytes);
            const uint32_t offset = sound_u32(record, 0);
            if (offset == kDriverNoSequence)
                continue;
            if (!data)
                data = image.file(file_id) + sound_u32(file, kDriverDataOffset);
            // The bank number is stored low byte first: 2C 01 gives 300.
            const uint32_t bank = static_cast<uint32_t>(record[4] | record[5] << 8);
            records.push_back({ i << 16 | j, *data, offset, image.bank(bank), image.channel_mask(record[9]), record[6],
                record[7], record[8], record[9] });
        }
    }
    if (archive.streams.empty() || !archive.streams[0])
        driver_damaged();
    const SdatStream& stream = *archive.streams[0];
    const native_rom::ByteView stream_file = archive.file(stream.file);
    driver_tag(stream_file, "STRM");
    // The stream's address is the start of its file, not of its data, and it has no bank or
    // channel mask.
    records.push_back({ kDriverStreamId, image.file(stream.file), static_cast<uint32_t>(stream_file.size()), 0, 0,
        stream.volume, 0, stream.priority, 0 });
    // Orders the records by id. A stable sort keeps equal ids in the order they were added, so the
    // same input gives the same bytes.
    std::stable_sort(
        records.begin(), records.end(), [](const DriverRecord& a, const DriverRecord& b) { return a.id < b.id; });

    std::vector<uint8_t> pack;
    // The 16 bytes are the header: the tag and three u32, namely the segment's size, the number of
    // records and the image's size. The parts follow in the order of this sum.
    pack.reserve(
        16 + segment->size() + kDriverVolumeTableBytes + records.size() * kDriverRecordBytes + image.bytes().size());
    // Byte by byte: GCC 12's -O3 takes an initializer-list insert into the reserved vector for an overflow.
    for (const uint8_t byte : { 'K', 'R', 'X', '4' })
        pack.push_back(byte);
    append_u32(pack, static_cast<uint32_t>(segment->size()));
    append_u32(pack, static_cast<uint32_t>(records.size()));
    append_u32(pack, static_cast<uint32_t>(image.bytes().size()));
    pack.insert(pack.end(), segment->begin(), segment->end());
    pack.insert(pack.end(), volume_table.begin(), volume_table.end());
    for (const DriverRecord& record : records) {
        for (uint32_t word : { record.id, record.address, record.offset, record.bank, record.channel_mask })
            append_u32(pack, word);
        for (const uint8_t byte : { record.volume, record.channel_priority, record.player_priority, record.player })
            pack.push_back(byte);
    }
    pack.insert(pack.end(), image.bytes().begin(), image.bytes().end());
    summary = std::to_string(records.size()) + " entries (including staff stream), "
        + std::to_string(image.bank_count()) + " banks, " + std::to_string(image.file_count()) + " shared files, "
        + std::to_string(pack.size()) + " bytes";
    return pack;
}

void prepare_bytes(native_rom::ByteView archive, native_rom::ByteView arm7, native_rom::ByteView volume_table,
    const std::string& output)
{
    driver_digest(volume_table, "volume_table.sha256", "Expected verified KEVO ARM9 volume lookup table");
    if (platform::sha256_hex(archive.data(), archive.size()) != required_pin("sound_archive.sha256")
        || platform::sha256_hex(arm7.data(), arm7.size()) != required_pin("arm7.sha256"))
        throw SetupError("Expected verified KEVO retail SDAT and ARM7 binary");
    std::string summary;
    const std::vector<uint8_t> pack = sound_pack_bytes(archive, arm7, volume_table, summary);

    // The temporary file lies beside the output with the extension replaced: "out/kest.bin" gives
    // "out/kest.tmp". A period before the last slash belongs to a folder, so "a.b/pack" gives
    // "a.b/pack.tmp".
    std::string temporary = output;
    const size_t dot = temporary.find_last_of('.');
    const size_t slash = temporary.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        temporary.resize(dot);
    temporary += ".tmp";
    write_whole_file(temporary, pack.data(), pack.size());
    bool valid = false;
    try {
        valid = valid_pack(temporary);
    } catch (const SetupError&) {
        // valid_pack throws when the pack's digest is not pinned; the temporary file is removed
        // before the error goes on.
        platform::remove_file(temporary);
        throw;
    }
    if (!valid) {
        platform::remove_file(temporary);
        throw SetupError("Generated sound pack does not match verified KEVO layout");
    }
    if (!platform::rename_file(temporary, output)) {
        platform::remove_file(temporary);
        throw SetupError("Cannot move " + temporary + " to " + output);
    }
    say(summary);
}

bool valid_pack(const std::string& path)
{
    // The pins are read before the file is looked for, so a missing digest pin is an error even
    // when there is no pack.
    const std::string size = port_pin_text("kest.bin.size").value_or(std::to_string(kSoundPackSize));
    const std::string sha256 = required_pin("kest.bin.sha256");
    if (!platform::file_exists(path))
        return false;
    // A pack is read only up to the length it must have (a longer one fails anyway).
    const bool decimal = !size.empty() && size.size() < 20 && size.find_first_not_of("0123456789") == std::string::npos;
    // At most 19 digits fit in 64 bits, so std::stoull cannot throw. A pinned size that is not
    // decimal falls back to the built-in bound and then fails the comparison of texts below.
    const uint64_t bound = decimal ? std::stoull(size) : kSoundPackSize;
    std::vector<uint8_t> bytes;
    try {
        bytes = read_whole_file(path, bound);
    } catch (const SetupError&) {
        // A pack that cannot be read counts as not valid, so the caller gets an answer instead of
        // an error.
        return false;
    }
    return std::to_string(bytes.size()) == size && platform::sha256_hex(bytes.data(), bytes.size()) == sha256;
}

} // namespace setup
