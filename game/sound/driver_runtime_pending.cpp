// Replaced when the sound driver pack and the stream player land.
#include "game/sound/driver_runtime_pending.h"

#include "game/shell/base/module_resets.h"
#include "game/sound/snd7_channel_pending.h"
#include "game/sound/snd7_engine.h"
#include "game/sound/snd7_hw.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kSegmentBytes = 63624;
constexpr uint32_t kVolumeTableBytes = 724;
constexpr uint32_t kRecordBytes = 24;
constexpr uint32_t kHeaderBytes = 16;
constexpr uint32_t kMaxRecords = 4096;
constexpr uint32_t kMinDataBytes = 1024;
constexpr uint32_t kMaxDataBytes = 67108864;
constexpr uint32_t kSharedWorkBytes = 1024;
constexpr uint32_t kGlobalsOffset = 608;
constexpr uint32_t kGlobalsBytes = 32;
constexpr uint32_t kSoundBias = 0x200;
// One step call takes a 32-bit cycle count, so run() cuts longer spans into pieces of at most this
// many cycles.
constexpr uint64_t kMaxStep = 65536;
constexpr uint32_t kPlayers = 16;
constexpr size_t kOwnedExtraBytes = 2620;

// The player volume curve: 200 x log10(j / 127) tenths of a decibel, rounded half away from zero; entry 0 silence.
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

// 1 while a pack is open.
uint32_t opened = 0;
// The pack's parts: segment, volume table, records and data image (with 4 guard bytes).
std::vector<uint8_t> segment;
std::vector<uint8_t> volumeTable;
std::vector<SoundRecord> records;
std::vector<uint8_t> image;
// Bytes of the data image.
uint32_t dataBytes = 0;
// The record volume of the sound last started on each driver player.
uint32_t sequenceVolume[kPlayers] = {};
// The hardware model and the cycle it has been stepped to.
SoundHwModel hw;
uint64_t cycle = 0;

uint32_t le32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
        | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Steps the model up to an absolute cycle, not by an amount. From cycle 0 to target 150000 it
// makes steps of 65536, 65536 and 18928. A target at or before the current cycle does nothing, so
// time never runs backwards.
void run(void* context, uint64_t target)
{
    (void)context;
    while (cycle < target) {
        uint64_t step = target - cycle < kMaxStep ? target - cycle : kMaxStep;
        tamsel_sound_hw_step(&hw, static_cast<uint32_t>(step));
        cycle += step;
    }
}

void reply(void* context, uint32_t tag, uint32_t value, uint32_t extra)
{
    (void)context;
    (void)tag;
    (void)value;
    (void)extra;
}

// The host handed to the engine.
const SoundDriverHost host = { nullptr, run, reply };

// Adapts sample_memory to the reader the hardware model expects. The channel plays no part in the
// lookup, and an address outside the image answers null.
const uint8_t* read_samples(uint32_t address, int32_t channel)
{
    (void)channel;
    return sample_memory(address);
}

// Drops the pack and takes back each pointer into it that was handed out at open. A new holder of
// image, segment or table pointers must be cleared here too. The hardware model and its cycle are
// left as they are.
void release()
{
    opened = 0;
    std::memset(sequenceVolume, 0, sizeof(sequenceVolume));
    segment.clear();
    volumeTable.clear();
    records.clear();
    image.clear();
    dataBytes = 0;
    port_sound_pending_bind_image(nullptr, 0);
    tamsel_snd7_native_set_segment(nullptr);
    tamsel_snd7_native_set_qv_base(nullptr);
    snd7_set_volume_table(nullptr);
}

void port_sound_pack_pending_reset()
{
    release();
    tamsel_sound_hw_reset(&hw, nullptr);
    cycle = 0;
}

} // namespace

KEST_MODULE_RESET(Subsystem, port_sound_pack_pending_reset)

int kest_driver_open(const char* path)
{
    // The old pack goes before the new file is tried, so a path that cannot be opened leaves the
    // driver closed.
    release();
    std::FILE* file = path == nullptr ? nullptr : std::fopen(path, "rb");
    if (file == nullptr)
        return 0;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got = 0;
    // A read error ends the loop just like the end of the file; the bytes are then too few for the
    // exact size check in kest_driver_open_bytes.
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return kest_driver_open_bytes(bytes.data(), bytes.size());
}

int kest_driver_open_bytes(const uint8_t* bytes, size_t size)
{
    release();
    // The size test comes first, so the magic and the three header words are read only from a full
    // 16-byte header.
    if (bytes == nullptr || size < kHeaderBytes || std::memcmp(bytes, "KRX4", 4) != 0)
        return 0;
    uint32_t segmentBytes = le32(bytes + 4);
    uint32_t count = le32(bytes + 8);
    uint32_t data = le32(bytes + 12);
    // The lower data limit also guarantees room for the 1024 bytes of shared work that are cleared
    // at the start of the image.
    if (segmentBytes != kSegmentBytes || count < 1 || count > kMaxRecords || data < kMinDataBytes
        || data > kMaxDataBytes)
        return 0;
    // The size must match exactly, with no trailing bytes. One record and 1024 data bytes give 16
    // + 63624 + 724 + 24 + 1024 = 65412.
    uint64_t total
        = uint64_t { kHeaderBytes } + kSegmentBytes + kVolumeTableBytes + uint64_t { kRecordBytes } * count + data;
    if (size != total)
        return 0;
    const uint8_t* at = bytes + kHeaderBytes;
    segment.assign(at, at + kSegmentBytes);
    at += kSegmentBytes;
    volumeTable.assign(at, at + kVolumeTableBytes);
    at += kVolumeTableBytes;
    for (uint32_t i = 0; i < count; i++, at += kRecordBytes)
        records.push_back(
            { le32(at), le32(at + 4), le32(at + 8), le32(at + 12), le32(at + 16), at[20], at[21], at[22], at[23] });
    image.assign(at, at + data);
    // The guard bytes stay outside dataBytes, so sample_memory refuses their addresses.
    image.resize(static_cast<size_t>(data) + 4, 0);
    dataBytes = data;

    // Pointers are taken only now because assign and resize may move the storage. Nothing may
    // resize these vectors while the pack is open.
    port_sound_pending_bind_image(image.data(), dataBytes);
    tamsel_snd7_native_set_segment(segment.data());
    // The base is shifted so that adding a handheld address gives the native byte: 0x02000010
    // lands on image byte 16.
    tamsel_snd7_native_set_qv_base(image.data() - kPackImageBase);
    snd7_set_volume_table(volumeTable.data());
    tamsel_sound_hw_reset(&hw, read_samples);
    cycle = 0;
    if (!tamsel_snd7_native.start(&hw, &host, 0)) {
        release();
        return 0;
    }
    snd7_set_shared_work(kPackImageBase);
    // The order matters: the clearing covers bytes 0..1023, so the 0xFF fill of bytes 608..639 has
    // to follow it.
    std::memset(image.data(), 0, kSharedWorkBytes);
    std::memset(image.data() + kGlobalsOffset, 0xFF, kGlobalsBytes);
    tamsel_sound_hw_write(&hw, kSoundRegSoundBias, 2, kSoundBias);
    tamsel_snd7_native.advance(tamsel_snd7_native.next_event());
    opened = 1;
    return 1;
}

void kest_driver_close()
{
    kest_stream_stop();
    release();
}

// Counts records at their size in the pack and leaves out the guard bytes. One record and 1024
// data bytes give 24 + 63624 + 1024 + 2620 = 67292.
size_t kest_driver_memory()
{
    if (!opened)
        return 0;
    return records.size() * kRecordBytes + segment.size() + dataBytes + kOwnedExtraBytes;
}

uint32_t kest_driver_count()
{
    return static_cast<uint32_t>(records.size());
}

// The pointer leads into the record vector and is good only until the next open or close.
const SoundRecord* kest_driver_record(uint32_t index)
{
    return index < records.size() ? &records[index] : nullptr;
}

// The lower bound is tested first so that the unsigned subtraction cannot wrap. With 1024 data
// bytes, 0x020003FF is the last address accepted.
const uint8_t* sample_memory(uint32_t address)
{
    if (address < kPackImageBase || address - kPackImageBase >= dataBytes)
        return nullptr;
    return image.data() + (address - kPackImageBase);
}

int16_t kest_driver_player_volume_db(uint32_t volume)
{
    return volume < 128 ? kPlayerVolumeDb[volume] : kPlayerVolumeDb[0];
}

uint32_t kest_driver_sequence_volume(uint32_t player)
{
    return player < kPlayers ? sequenceVolume[player] : 0;
}

void kest_driver_set_sequence_volume(uint32_t player, uint32_t volume)
{
    if (player < kPlayers)
        sequenceVolume[player] = volume;
}

SoundHwModel* kest_driver_hardware()
{
    return &hw;
}

uint64_t kest_driver_cycle()
{
    return cycle;
}

int kest_driver_opened()
{
    return opened != 0;
}

int kest_stream_start(const uint8_t* file, uint32_t length, uint32_t volume)
{
    (void)file;
    (void)length;
    (void)volume;
    return 0;
}

void kest_stream_stop() { }

void kest_stream_gain(uint32_t gain)
{
    (void)gain;
}

int kest_stream_active()
{
    return 0;
}

// Writes both sides, so a caller may add the result to its mix without clearing it first.
void kest_stream_sample(int16_t out[2])
{
    out[0] = 0;
    out[1] = 0;
}
