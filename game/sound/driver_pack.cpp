#include "game/sound/driver_pack.h"

#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/pinned_values.h"
#include "game/sound/driver_runtime.h"
#include "game/sound/snd7_engine.h"
#include "game/sound/stream_player.h"
#include "platform/fs.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// Bytes the driver owns beside the pack's parts (volume table, volume curve, sequence volumes and the hardware
// model), counted by kest_driver_memory.
constexpr size_t kOwnedExtraBytes = 2620;
// Bytes that must follow a sequence's first command, and a bank's start.
constexpr uint32_t kSequenceTailBytes = 16;
constexpr uint32_t kBankBytes = 60;
// Offset and bytes of the 16 global sequence variables in the shared work area; they start at -1.
constexpr uint32_t kGlobalVariablesOffset = 608;
constexpr uint32_t kGlobalVariablesBytes = 32;
// The hardware model's sound bias register and its value.
constexpr uint32_t kSoundBiasRegister = 0x104;
constexpr uint32_t kSoundBias = 0x200;
// The longest single step of the hardware model.
constexpr uint64_t kMaxStepCycles = 65536;
// Volume and priority limits of a record.
constexpr uint8_t kRecordMaxVolume = 127;
constexpr uint8_t kRecordMaxPlayer = 2;
// Fixed: zero bytes kept after the data image, so that a sample read that starts on the image's last byte (a 16-bit
// sample, or a 4-byte header) never leaves the allocation.
constexpr size_t kImageGuardBytes = 4;
// The silence of the player volume curve.
constexpr int16_t kSilenceDb = -723;
// The stream's first bytes, read at open with the rest of the image: its header, which the open checks.
constexpr uint32_t kStreamHeadBytes = 4096;
// The chunk in which the stream's later bytes pass through the open's digest.
constexpr size_t kDigestChunkBytes = 16384;
// The FNV-1a basis of the pack's digest.
constexpr uint64_t kDigestBasis = 0xcbf29ce484222325ull;
// deferred_from while nothing of the image waits to be read.
constexpr uint32_t kNothingDeferred = UINT32_MAX;

// The player volume curve: 200 x log10(j / 127) tenths of a decibel rounded half away from zero, entry 0 silence;
// kept as constants so that every build has the same numbers.
constexpr int16_t kPlayerVolumeDb[128] = {
    -723, -421, -361, -325, -300, -281, -265, -252, -240, -230, -221, -212, -205, -198, -192, -186, //
    -180, -175, -170, -165, -161, -156, -152, -148, -145, -141, -138, -134, -131, -128, -125, -122, //
    -120, -117, -114, -112, -110, -107, -105, -103, -100, -98, -96, -94, -92, -90, -88, -86, //
    -85, -83, -81, -79, -78, -76, -74, -73, -71, -70, -68, -67, -65, -64, -62, -61, //
    -60, -58, -57, -56, -54, -53, -52, -51, -49, -48, -47, -46, -45, -43, -42, -41, //
    -40, -39, -38, -37, -36, -35, -34, -33, -32, -31, -30, -29, -28, -27, -26, -25, //
    -24, -23, -23, -22, -21, -20, -19, -18, -17, -17, -16, -15, -14, -13, -12, -12, //
    -11, -10, -9, -9, -8, -7, -6, -6, -5, -4, -3, -3, -2, -1, -1, 0, //
};

// The open pack, its data image and the hardware model it plays on (one record; the registered reset releases the pack
// and clears the rest).
struct DriverPackState {
    // 1 while a pack is open.
    uint32_t pack_opened = 0;
    // The ARM7 segment and its size.
    uint8_t* pack_segment = nullptr;
    uint32_t segment_bytes = 0;
    // The pack's volume table.
    uint8_t pack_volume_table[kPackVolumeTableBytes];
    // The sound records and their count.
    SoundRecord* records = nullptr;
    uint32_t record_count = 0;
    // The data image (with kImageGuardBytes zero bytes after it) and its size.
    uint8_t* pack_data = nullptr;
    // 1 while data is an image lent by kest_driver_lend_image (not freed on release).
    int data_lent = 0;
    uint32_t data_bytes = 0;
    // The stream's bytes after its head (2.4 MB, most of the image, which most runs never play) are read from the pack
    // file when something first reads them, not at open: the pack's path, the file offset of the image, and the image
    // range still to read (from kNothingDeferred while none) with its digest as the open read it.
    std::string pack_path;
    long image_file_offset = 0;
    uint32_t deferred_from = kNothingDeferred;
    uint32_t deferred_bytes = 0;
    uint64_t deferred_digest = 0;
    // The player volume curve in tenths of a decibel, built at open.
    int16_t player_volume_db[128];
    // The record volume of the sound last started on each driver player.
    uint32_t sequence_volume[kDriverPlayers];
    // The hardware model the driver plays on, and the cycle up to which it has been stepped.
    SoundHwModel pack_hw;
    uint64_t pack_cycle = 0;
    // What the last failed open refused.
    char failure[160] = "";
};
DriverPackState driver_pack_state;

// The host's clock service: steps the hardware model up to the target, at most 65536 cycles at a time.
void run(void* context, uint64_t target)
{
    (void)context;
    while (driver_pack_state.pack_cycle < target) {
        uint64_t step = target - driver_pack_state.pack_cycle < kMaxStepCycles ? target - driver_pack_state.pack_cycle
                                                                               : kMaxStepCycles;
        tamsel_sound_hw_step(&driver_pack_state.pack_hw, static_cast<uint32_t>(step));
        driver_pack_state.pack_cycle += step;
    }
}

// The host's reply service for messages of the driver to the main processor: nothing listens.
void reply(void* context, uint32_t tag, uint32_t value, uint32_t extra)
{
    (void)context;
    (void)tag;
    (void)value;
    (void)extra;
}

// The host interface handed to the driver engine.
const SoundDriverHost kHost = { nullptr, run, reply };

// Where the pack's bytes come from: a file or a byte range.
struct PackSource {
    std::FILE* file;
    const uint8_t* bytes;
    size_t size;
    size_t at;

    // Reads exactly `count` bytes; false when fewer are left.
    bool read(uint8_t* destination, size_t count)
    {
        if (file != nullptr)
            return std::fread(destination, 1, count, file) == count;
        if (size - at < count)
            return false;
        std::memcpy(destination, bytes + at, count);
        at += count;
        return true;
    }

    // True when the next read reports the end.
    bool at_end()
    {
        if (file != nullptr)
            return std::fgetc(file) == EOF;
        return at == size;
    }
};

uint64_t fnv1a(uint64_t hash, const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

int refuse(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

int refuse(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(driver_pack_state.failure, sizeof(driver_pack_state.failure), format, args);
    va_end(args);
    return 0;
}

SoundRecord parse_record(const uint8_t* raw)
{
    SoundRecord record {};
    record.id = byte_cursor::load_u32le(raw);
    record.address = byte_cursor::load_u32le(raw + 4);
    record.offset = byte_cursor::load_u32le(raw + 8);
    record.bank = byte_cursor::load_u32le(raw + 12);
    record.channel_mask = byte_cursor::load_u32le(raw + 16);
    record.volume = raw[20];
    record.channel_priority = raw[21];
    record.player_priority = raw[22];
    record.player = raw[23];
    return record;
}

// Step 4: the checks of one record; 1, or 0 after naming what is wrong.
int check_record(uint32_t index, const SoundRecord& record)
{
    if (record.volume > kRecordMaxVolume || record.channel_priority > kRecordMaxVolume
        || record.player > kRecordMaxPlayer)
        return refuse("record %u: volume %u, channel priority %u or player %u out of range", index, record.volume,
            record.channel_priority, record.player);
    if (index > 0 && record.id <= driver_pack_state.records[index - 1].id)
        return refuse("record %u: id 0x%08x not above the previous id 0x%08x", index, record.id,
            driver_pack_state.records[index - 1].id);
    if (record.id == kPackStreamId) {
        if (record.bank != 0)
            return refuse("record %u: the stream's bank is 0x%08x, not 0", index, record.bank);
        if (record.address < kPackImageBase || record.address - kPackImageBase > driver_pack_state.data_bytes)
            return refuse("record %u: the stream at 0x%08x lies outside the image", index, record.address);
        uint32_t start = record.address - kPackImageBase;
        if (driver_pack_state.data_bytes - start < record.offset)
            return refuse("record %u: the stream's %u bytes run past the image", index, record.offset);
        if (kest_stream_validate(driver_pack_state.pack_data + start, record.offset) == 0)
            return refuse("record %u: the stream is not of the accepted layout", index);
        return 1;
    }
    if (record.address < kPackImageBase || record.address - kPackImageBase >= driver_pack_state.data_bytes)
        return refuse("record %u: sequence address 0x%08x outside the image", index, record.address);
    if (record.offset > driver_pack_state.data_bytes || record.address > UINT32_MAX - record.offset
        || record.address + record.offset - kPackImageBase >= driver_pack_state.data_bytes)
        return refuse("record %u: sequence offset %u leaves the image", index, record.offset);
    if (driver_pack_state.data_bytes - (record.address + record.offset - kPackImageBase) < kSequenceTailBytes)
        return refuse("record %u: fewer than 16 bytes follow the sequence's first command", index);
    if (record.bank < kPackImageBase || record.bank - kPackImageBase > driver_pack_state.data_bytes
        || driver_pack_state.data_bytes - (record.bank - kPackImageBase) < kBankBytes)
        return refuse("record %u: bank 0x%08x has fewer than 60 bytes in the image", index, record.bank);
    if (std::memcmp(driver_pack_state.pack_data + (record.bank - kPackImageBase), "SBNK", 4) != 0)
        return refuse("record %u: no SBNK at bank 0x%08x", index, record.bank);
    return 1;
}

// The hardware model's memory reader: sample memory, whatever channel reads it.
const uint8_t* sample_reader(uint32_t address, int32_t channel)
{
    (void)channel;
    return sample_memory(address);
}

void release()
{
    driver_pack_state.pack_opened = 0;
    std::memset(driver_pack_state.sequence_volume, 0, sizeof(driver_pack_state.sequence_volume));
    kest_stream_stop();
    delete[] driver_pack_state.pack_segment;
    delete[] driver_pack_state.records;
    if (driver_pack_state.data_lent == 0)
        delete[] driver_pack_state.pack_data;
    driver_pack_state.data_lent = 0;
    driver_pack_state.pack_segment = nullptr;
    driver_pack_state.records = nullptr;
    driver_pack_state.pack_data = nullptr;
    driver_pack_state.segment_bytes = 0;
    driver_pack_state.record_count = 0;
    driver_pack_state.data_bytes = 0;
    driver_pack_state.pack_path.clear();
    driver_pack_state.image_file_offset = 0;
    driver_pack_state.deferred_from = kNothingDeferred;
    driver_pack_state.deferred_bytes = 0;
    driver_pack_state.deferred_digest = 0;
    tamsel_snd7_native_set_qv_base(nullptr);
    tamsel_snd7_native_set_segment(nullptr);
    snd7_set_volume_table(nullptr);
}

// Marks the stream's bytes after its head for reading on first use, when the stream's record lies inside the image
// and the stream runs past its head.
void defer_stream(const uint8_t* raw_records, size_t raw_bytes)
{
    driver_pack_state.image_file_offset
        = static_cast<long>(kPackHeaderBytes + driver_pack_state.segment_bytes + kPackVolumeTableBytes + raw_bytes);
    for (size_t at = 0; at < raw_bytes; at += kPackRecordBytes) {
        SoundRecord record = parse_record(raw_records + at);
        if (record.id != kPackStreamId)
            continue;
        uint32_t start = record.address - kPackImageBase;
        if (record.address >= kPackImageBase && start <= driver_pack_state.data_bytes
            && driver_pack_state.data_bytes - start >= record.offset && record.offset > kStreamHeadBytes) {
            driver_pack_state.deferred_from = start + kStreamHeadBytes;
            driver_pack_state.deferred_bytes = record.offset - kStreamHeadBytes;
        }
        return;
    }
}

// Reads the data image into pack_data and adds it to the digest; the deferred range passes through a small buffer
// into the digest and its own, and stays unread in pack_data.
bool read_image(PackSource& source, uint64_t& digest)
{
    uint32_t head = driver_pack_state.deferred_from == kNothingDeferred ? driver_pack_state.data_bytes
                                                                        : driver_pack_state.deferred_from;
    if (!source.read(driver_pack_state.pack_data, head))
        return false;
    digest = fnv1a(digest, driver_pack_state.pack_data, head);
    driver_pack_state.deferred_digest = kDigestBasis;
    uint8_t chunk[kDigestChunkBytes];
    for (uint32_t left = driver_pack_state.deferred_bytes; left > 0;) {
        size_t count = left < sizeof(chunk) ? left : sizeof(chunk);
        if (!source.read(chunk, count))
            return false;
        digest = fnv1a(digest, chunk, count);
        driver_pack_state.deferred_digest = fnv1a(driver_pack_state.deferred_digest, chunk, count);
        left -= static_cast<uint32_t>(count);
    }
    uint32_t tail = head + driver_pack_state.deferred_bytes;
    if (!source.read(driver_pack_state.pack_data + tail, driver_pack_state.data_bytes - tail))
        return false;
    digest = fnv1a(digest, driver_pack_state.pack_data + tail, driver_pack_state.data_bytes - tail);
    return true;
}

// Reads the deferred range from the pack file, once, before the first read that reaches it. A file that no longer
// holds the bytes the open checked (replaced while the program runs) is a fatal driver error, as a read outside the
// image is.
void read_deferred()
{
    uint32_t from = driver_pack_state.deferred_from;
    uint32_t bytes = driver_pack_state.deferred_bytes;
    driver_pack_state.deferred_from = kNothingDeferred;
    driver_pack_state.deferred_bytes = 0;
    std::FILE* file = platform::open_file(driver_pack_state.pack_path, "rb");
    bool read = file != nullptr
        && std::fseek(file, driver_pack_state.image_file_offset + static_cast<long>(from), SEEK_SET) == 0
        && std::fread(driver_pack_state.pack_data + from, 1, bytes, file) == bytes;
    if (file != nullptr)
        std::fclose(file);
    if (!read || fnv1a(kDigestBasis, driver_pack_state.pack_data + from, bytes) != driver_pack_state.deferred_digest)
        snd7_stop("KEST driver pack changed since it was opened: %s", driver_pack_state.pack_path.c_str());
}

// Steps 1 to 4 and 6 to 12 of the open (the caller closes the file, step 5's first half).
int load(PackSource& source)
{
    // Step 1: the header.
    uint8_t header[kPackHeaderBytes];
    if (!source.read(header, sizeof(header)))
        return refuse("header: shorter than 16 bytes");
    uint32_t header_segment = byte_cursor::load_u32le(header + 4);
    uint32_t header_records = byte_cursor::load_u32le(header + 8);
    uint32_t header_data = byte_cursor::load_u32le(header + 12);
    if (std::memcmp(header, "KRX4", 4) != 0)
        return refuse("header: magic is not KRX4");
    if (header_records < 1 || header_records > kPackMaxRecords)
        return refuse("header: record count %u not in 1..4096", header_records);
    if (header_data < kPackMinDataBytes || header_data > kPackMaxDataBytes)
        return refuse("header: data bytes %u not in 1024..67108864", header_data);
    if (header_segment != kPackSegmentBytes)
        return refuse("header: segment bytes %u, not 63624", header_segment);

    // Step 2: the parts, each in full, and nothing after them.
    driver_pack_state.pack_segment = new (std::nothrow) uint8_t[kPackSegmentBytes];
    uint8_t* raw_records = new (std::nothrow) uint8_t[static_cast<size_t>(header_records) * kPackRecordBytes];
    driver_pack_state.records = new (std::nothrow) SoundRecord[header_records];
    driver_pack_state.pack_data = new (std::nothrow) uint8_t[static_cast<size_t>(header_data) + kImageGuardBytes];
    struct RawRecords {
        uint8_t* bytes;
        ~RawRecords() { delete[] bytes; }
    } raw_owner { raw_records };
    if (driver_pack_state.pack_segment == nullptr || raw_records == nullptr || driver_pack_state.records == nullptr
        || driver_pack_state.pack_data == nullptr)
        return refuse("out of memory for %u records and %u data bytes", header_records, header_data);
    std::memset(driver_pack_state.pack_data + header_data, 0, kImageGuardBytes);
    driver_pack_state.segment_bytes = kPackSegmentBytes;
    driver_pack_state.record_count = header_records;
    driver_pack_state.data_bytes = header_data;
    size_t raw_bytes = static_cast<size_t>(driver_pack_state.record_count) * kPackRecordBytes;
    // Step 3's digest is taken as the parts are read.
    uint64_t digest = kDigestBasis;
    bool complete = source.read(driver_pack_state.pack_segment, driver_pack_state.segment_bytes)
        && source.read(driver_pack_state.pack_volume_table, kPackVolumeTableBytes)
        && source.read(raw_records, raw_bytes);
    if (complete) {
        digest = fnv1a(digest, driver_pack_state.pack_segment, driver_pack_state.segment_bytes);
        digest = fnv1a(digest, driver_pack_state.pack_volume_table, kPackVolumeTableBytes);
        digest = fnv1a(digest, raw_records, raw_bytes);
        if (source.file != nullptr)
            defer_stream(raw_records, raw_bytes);
        complete = read_image(source, digest);
    }
    if (!complete)
        return refuse("the pack ends before its %u records and %u data bytes", driver_pack_state.record_count,
            driver_pack_state.data_bytes);
    if (!source.at_end())
        return refuse("bytes follow the data image");

    // Step 3: the digest of the supported archive.
    if (driver_pack_state.record_count != kPackRecordCount)
        return refuse("record count %u, not 363", driver_pack_state.record_count);
    if (port_pin_check_digest(kPackPinKey, digest) == 0)
        return refuse("digest 0x%016" PRIx64 " is not the pinned one", digest);

    // Step 4: every record, in file order.
    for (uint32_t i = 0; i < driver_pack_state.record_count; ++i) {
        driver_pack_state.records[i] = parse_record(raw_records + static_cast<size_t>(i) * kPackRecordBytes);
        if (check_record(i, driver_pack_state.records[i]) == 0)
            return 0;
    }
    return 1;
}

// Steps 5 (binding) to 12.
int start_driver()
{
    // Step 5: handheld address A is byte A - 0x02000000 of the image.
    tamsel_snd7_native_set_qv_base(reinterpret_cast<uint8_t*>(
        reinterpret_cast<uintptr_t>(driver_pack_state.pack_data) - static_cast<uintptr_t>(kPackImageBase)));
    tamsel_snd7_native_set_segment(driver_pack_state.pack_segment);
    snd7_set_volume_table(driver_pack_state.pack_volume_table);
    // Step 6.
    std::memcpy(driver_pack_state.player_volume_db, kPlayerVolumeDb, sizeof(driver_pack_state.player_volume_db));
    // Step 7.
    tamsel_sound_hw_reset(&driver_pack_state.pack_hw, sample_reader);
    driver_pack_state.pack_cycle = 0;
    // Step 8.
    if (tamsel_snd7_native.start(&driver_pack_state.pack_hw, &kHost, 0) == 0)
        return refuse("the driver engine refused to start");
    // Step 9: the shared work area at the image's start; the global sequence variables read -1.
    snd7_set_shared_work(kPackImageBase);
    std::memset(driver_pack_state.pack_data, 0, kPackSharedWorkBytes);
    std::memset(driver_pack_state.pack_data + kGlobalVariablesOffset, 0xFF, kGlobalVariablesBytes);
    // Step 10.
    tamsel_sound_hw_write(&driver_pack_state.pack_hw, kSoundBiasRegister, 2, kSoundBias);
    // Step 11: the driver runs once before the first output frame.
    tamsel_snd7_native.advance(tamsel_snd7_native.next_event());
    // Step 12.
    driver_pack_state.pack_opened = 1;
    driver_pack_state.failure[0] = '\0';
    return 1;
}

int open_source(PackSource& source)
{
    int loaded = load(source);
    if (source.file != nullptr)
        std::fclose(source.file);
    if (loaded == 0 || start_driver() == 0) {
        release();
        return 0;
    }
    return 1;
}

void port_driver_pack_reset()
{
    release();
    std::memset(driver_pack_state.pack_volume_table, 0, sizeof(driver_pack_state.pack_volume_table));
    std::memset(driver_pack_state.player_volume_db, 0, sizeof(driver_pack_state.player_volume_db));
    tamsel_sound_hw_reset(&driver_pack_state.pack_hw, nullptr);
    driver_pack_state.pack_cycle = 0;
    driver_pack_state.failure[0] = '\0';
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_driver_pack_reset)

int kest_driver_open(const char* path)
{
    release();
    std::FILE* file = path != nullptr ? platform::open_file(path, "rb") : nullptr;
    if (file == nullptr)
        return refuse("cannot open %s", path != nullptr ? path : "(no path)");
    driver_pack_state.pack_path = path;
    PackSource source { file, nullptr, 0, 0 };
    return open_source(source);
}

int kest_driver_open_bytes(const uint8_t* bytes, size_t size)
{
    release();
    if (bytes == nullptr)
        return refuse("header: shorter than 16 bytes");
    PackSource source { nullptr, bytes, size, 0 };
    return open_source(source);
}

void kest_driver_close()
{
    release();
}

size_t kest_driver_memory()
{
    // The fixed part stays counted while closed: the sizes are 0 then, which leaves 2620.
    return static_cast<size_t>(driver_pack_state.record_count) * kPackRecordBytes + driver_pack_state.segment_bytes
        + driver_pack_state.data_bytes + kOwnedExtraBytes;
}

uint32_t kest_driver_count()
{
    return driver_pack_state.record_count;
}

uint32_t kest_driver_id(uint32_t index)
{
    return index < driver_pack_state.record_count ? driver_pack_state.records[index].id : 0xFFFFFFFFu;
}

const SoundRecord* kest_driver_record(uint32_t index)
{
    return index < driver_pack_state.record_count ? &driver_pack_state.records[index] : nullptr;
}

const char* kest_driver_failure()
{
    return driver_pack_state.failure;
}

uint8_t* kest_probe_qv_address(uint32_t address, uint32_t length)
{
    if (address < kPackImageBase
        || static_cast<uint64_t>(address - kPackImageBase) + length > driver_pack_state.data_bytes)
        snd7_stop("KEST driver memory read outside prepared input: %08x + %u", address, length);
    if (address - kPackImageBase + length > driver_pack_state.deferred_from)
        read_deferred();
    return driver_pack_state.pack_data + (address - kPackImageBase);
}

void kest_driver_lend_image(uint8_t* image, uint32_t bytes)
{
    // An open pack is closed first; the rest of the driver's state (volume table, hardware) stays as it is.
    if (driver_pack_state.pack_data != nullptr && driver_pack_state.data_lent == 0)
        release();
    driver_pack_state.pack_data = image;
    driver_pack_state.data_bytes = image == nullptr ? 0 : bytes;
    driver_pack_state.data_lent = image == nullptr ? 0 : 1;
}

const uint8_t* sample_memory(uint32_t address)
{
    if (address < kPackImageBase || address - kPackImageBase >= driver_pack_state.data_bytes)
        return nullptr;
    // Every read of the hardware model asks for its last byte too.
    if (address - kPackImageBase >= driver_pack_state.deferred_from)
        read_deferred();
    return driver_pack_state.pack_data + (address - kPackImageBase);
}

int16_t kest_driver_player_volume_db(uint32_t volume)
{
    return volume < 128 ? driver_pack_state.player_volume_db[volume] : kSilenceDb;
}

uint32_t kest_driver_sequence_volume(uint32_t player)
{
    return player < kDriverPlayers ? driver_pack_state.sequence_volume[player] : 0;
}

void kest_driver_set_sequence_volume(uint32_t player, uint32_t volume)
{
    if (player < kDriverPlayers)
        driver_pack_state.sequence_volume[player] = volume;
}

SoundHwModel* kest_driver_hardware()
{
    return &driver_pack_state.pack_hw;
}

uint64_t kest_driver_cycle()
{
    return driver_pack_state.pack_cycle;
}

void kest_driver_run_frames(uint32_t cycles, uint32_t frames, int32_t* outputs, uint32_t stride)
{
    tamsel_sound_hw_step_frames(&driver_pack_state.pack_hw, cycles, frames, outputs, stride);
    driver_pack_state.pack_cycle += static_cast<uint64_t>(cycles) * frames;
}

int kest_driver_opened()
{
    return static_cast<int>(driver_pack_state.pack_opened);
}
