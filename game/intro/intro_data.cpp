/*
 * Reads a keyed record file in one forward pass and turns raw script commands and layer
 * descriptors into native values. The reader walks the file's records and the caller's requests
 * side by side, both in rising key order, so it never seeks or looks back. A failed pass leaves
 * zeros in the destinations rather than a partial load. The two decoders are separate from that
 * pass: they take bytes already in memory and write their outputs only after the last check.
 */
#include "game/intro/intro_data.h"

#include "game/shell/base/byte_cursor.h"

#include <algorithm>
#include <cstring>

namespace {

// The file's magic.
constexpr char kIntroDataMagic[4] = { 'K', 'E', 'I', '1' };
// Skipped payloads are read in pieces of at most this many bytes.
constexpr uint32_t kIntroSkipPiece = 512;
// Command types.
constexpr int16_t kIntroEnd = 0;
constexpr int16_t kIntroNop = 1;
constexpr int16_t kIntroCall = 2;
constexpr int16_t kIntroCleanUp = 4;
constexpr int16_t kIntroWait = 14;
constexpr int16_t kIntroPark = 16;
// The largest background number and screen size of a layer descriptor.
constexpr uint8_t kIntroLastBackground = 3;
constexpr uint8_t kIntroLastScreenSize = 3;

// Builds the value byte by byte, so the host's byte order does not matter: 18 E8 2B 02 gives
// 0x022BE818. On a short read `value` keeps its old content.
bool intro_read_u32(std::FILE* file, uint32_t* value)
{
    uint8_t bytes[4];
    if (std::fread(bytes, 1, sizeof(bytes), file) != sizeof(bytes))
        return false;
    *value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8
        | static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

bool intro_skip(std::FILE* file, uint32_t length)
{
    uint8_t piece[kIntroSkipPiece];
    while (length > 0) {
        // A length of 1300 is read as 512, 512 and 276, so the buffer size does not depend on the
        // file.
        const uint32_t take = std::min(length, kIntroSkipPiece);
        if (std::fread(piece, 1, take, file) != take)
            return false;
        length -= take;
    }
    return true;
}

// The records after the header against the requests; true when all were met and the file ended cleanly.
bool intro_read_records(std::FILE* file, const IntroDataRequest* requests, uint32_t count)
{
    char magic[4];
    uint32_t records = 0;
    // Request keys are strictly increasing, so each needs a record of its own; fewer records than
    // requests can be refused at once.
    if (std::fread(magic, 1, sizeof(magic), file) != sizeof(magic)
        || std::memcmp(magic, kIntroDataMagic, sizeof(magic)) != 0 || !intro_read_u32(file, &records) || records < count
        || records > kIntroDataMaxRecords)
        return false;
    uint32_t next = 0; // the request to meet next
    uint64_t end = 0; // the end of the previous record's span
    for (uint32_t index = 0; index < records; ++index) {
        uint32_t key = 0;
        uint32_t length = 0;
        if (!intro_read_u32(file, &key) || !intro_read_u32(file, &length))
            return false;
        // `key < end` refuses both unsorted and overlapping records. The sum is taken in 64 bits
        // because key 0xFFFFFFFF with length 1 would wrap to 0 in 32; ending exactly at 2^32 is
        // allowed.
        if (length == 0 || length > kIntroDataMaxLength || key < end
            || static_cast<uint64_t>(key) + length > (uint64_t { 1 } << 32))
            return false;
        end = static_cast<uint64_t>(key) + length;
        // With requests 100 and 300, record 200 is skipped, but record 400 arriving while 300 is
        // still awaited proves that 300 cannot come later.
        if (next < count && requests[next].key < key)
            return false; // the requested item is missing
        if (next < count && requests[next].key == key) {
            const IntroDataRequest& request = requests[next];
            // Must come before the read below, which writes `length` bytes from the file into a
            // buffer described by the request.
            if (request.length != length)
                return false;
            auto* destination = static_cast<uint8_t*>(request.destination);
            if (std::fread(destination, 1, length, file) != length)
                return false;
            if (request.nul_required != 0 && std::memchr(destination, 0, length) == nullptr)
                return false;
            ++next;
            continue;
        }
        if (!intro_skip(file, length))
            return false;
    }
    if (next < count)
        return false;
    // The end-of-file flag is set only by a read that runs past the end, hence this one-byte
    // attempt; `ferror` tells a read error from a true end.
    uint8_t extra = 0;
    return std::fread(&extra, 1, 1, file) == 0 && std::feof(file) != 0 && std::ferror(file) == 0;
}

} // namespace

int port_intro_data_read(std::FILE* file, const IntroDataRequest* requests, uint32_t count)
{
    if (file == nullptr || requests == nullptr || count == 0)
        return 0;
    // The whole list is checked before any reading, because the clearing step at the end writes
    // through every destination.
    for (uint32_t i = 0; i < count; ++i) {
        if (requests[i].destination == nullptr || requests[i].length == 0)
            return 0;
        if (i > 0 && requests[i].key <= requests[i - 1].key)
            return 0;
    }
    if (intro_read_records(file, requests, count))
        return 1;
    for (uint32_t i = 0; i < count; ++i)
        std::memset(requests[i].destination, 0, static_cast<size_t>(requests[i].length));
    return 0;
}

int port_intro_decode_command(const uint8_t* file_command, uint32_t expected_address, IntroTaskFunction native,
    int16_t* type, int16_t* argument, uint64_t* value)
{
    if (file_command == nullptr || type == nullptr || argument == nullptr || value == nullptr)
        return 0;
    ByteCursor cursor(file_command, kIntroFileCommandBytes);
    uint16_t raw_type = 0;
    uint16_t raw_argument = 0;
    uint32_t raw_value = 0;
    if (!cursor.u16le(&raw_type) || !cursor.u16le(&raw_argument) || !cursor.u32le(&raw_value))
        return 0;
    const auto file_type = static_cast<int16_t>(raw_type);
    const auto file_argument = static_cast<int16_t>(raw_argument);
    // Either half counts as a function here, while types 2 to 4 need both, so a place with only
    // one of them is refused for every type.
    const bool has_function = expected_address != 0 || native != nullptr;
    uint64_t native_value = raw_value;
    switch (file_type) {
    case kIntroEnd:
    case kIntroNop:
    case kIntroPark:
        if (has_function)
            return 0;
        break;
    case kIntroWait:
        if (has_function || file_argument < 0)
            return 0;
        break;
    // Also catches type 3, accepted by the range test, and unknown types such as 5 or -1, which
    // are refused.
    default:
        if (file_type < kIntroCall || file_type > kIntroCleanUp || expected_address == 0 || native == nullptr
            || raw_value != expected_address)
            return 0;
        native_value = reinterpret_cast<uintptr_t>(native);
        break;
    }
    *type = file_type;
    *argument = file_argument;
    *value = native_value;
    return 1;
}

int port_intro_decode_layer(const uint8_t* file_descriptor, uint32_t expected_map_address, uint8_t* kind,
    uint8_t* background, uint64_t* character_base, uint64_t* second_offset, uint8_t* screen_size)
{
    if (file_descriptor == nullptr || kind == nullptr || background == nullptr || character_base == nullptr
        || second_offset == nullptr || screen_size == nullptr)
        return 0;
    ByteCursor cursor(file_descriptor, kIntroFileLayerBytes);
    uint8_t file_kind = 0;
    uint8_t file_background = 0;
    uint16_t padding = 0;
    uint32_t base = 0;
    uint32_t second = 0;
    uint32_t map_address = 0;
    uint8_t size = 0;
    // Consumes 17 of the 20 bytes. The padding is read only to advance the cursor, and its value
    // is not checked.
    if (!cursor.u8(&file_kind) || !cursor.u8(&file_background) || !cursor.u16le(&padding) || !cursor.u32le(&base)
        || !cursor.u32le(&second) || !cursor.u32le(&map_address) || !cursor.u8(&size))
        return 0;
    if (map_address != expected_map_address || file_background > kIntroLastBackground || size > kIntroLastScreenSize)
        return 0;
    *kind = file_kind;
    *background = file_background;
    *character_base = base;
    *second_offset = second;
    *screen_size = size;
    return 1;
}
