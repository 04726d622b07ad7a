/*
 * Writes whole files and checksummed containers, and tests existing files against digests pinned
 * in the build. Writing goes through write_whole_file, which reports each failure as SetupError;
 * testing answers false for a bad file and throws only for a missing pin.
 */
#include "setup_worker/prepared_files.h"

#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/pinned_values.h"
#include "platform/fs.h"
#include "setup_worker/extract_rom.h"
#include "setup_worker/setup_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace setup {

uint64_t checksum(const std::vector<uint8_t>& bytes)
{
    return port_native_checksum(bytes.data(), bytes.size());
}

void write_blob(const std::string& path, const char* magic, const std::vector<uint8_t>& payload)
{
    const std::vector<uint8_t> file = port_native_container_bytes(magic, payload.data(), payload.size());
    write_whole_file(path, file.data(), file.size());
}

void append_u32(std::vector<uint8_t>& out, uint32_t value)
{
    // Lowest byte first whatever the host's byte order: 0x01020304 appends 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void write_whole_file(const std::string& path, const uint8_t* bytes, size_t size)
{
    const std::string folder = platform::parent_dir(path);
    // A bare file name has no parent, so there is no folder to create.
    if (!folder.empty() && !platform::make_dirs(folder))
        throw SetupError("Cannot create folder " + folder + ": " + std::strerror(errno));
    // Made anew, never written through a link (a link of the ROM's names, or one planted in the staging folder).
    std::FILE* out = platform::create_fresh_file(path);
    if (out == nullptr)
        throw SetupError("Cannot create " + path + ": " + std::strerror(errno));
    // errno is saved before fclose can overwrite it. The close is tested too, because buffered
    // bytes may fail to reach the disk only then.
    const bool written = size == 0 || std::fwrite(bytes, 1, size, out) == size;
    const int error = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed)
        throw SetupError("Cannot write " + path + ": " + std::strerror(written ? errno : error));
}

bool fixed_payload_matches(const std::vector<uint8_t>& bytes, const char* magic, uint64_t payload_size, const char* key)
{
    const std::optional<uint64_t> pinned = port_pin_digest(key);
    if (!pinned)
        throw SetupError(std::string("The built-in value ") + key
            + " is not pinned in this build as a 64-bit digest (KEST_PINNED_VALUES), so no data folder can be checked");
    // The size test comes first and keeps the two reads after it in bounds: a payload_size of 100
    // needs exactly 104 bytes.
    return bytes.size() == kPreparedDataMagicSize + payload_size
        && std::memcmp(bytes.data(), magic, kPreparedDataMagicSize) == 0
        && port_native_checksum(bytes.data() + kPreparedDataMagicSize, payload_size) == *pinned;
}

bool valid_fixed_payload(const std::string& path, const char* magic, uint64_t payload_size, const char* key)
{
    // Tested outside the try below, which would turn the missing pin's SetupError into a plain
    // false.
    if (!port_pin_digest(key))
        return fixed_payload_matches({}, magic, payload_size, key); // throws, naming the key
    if (!platform::file_exists(path))
        return false;
    try {
        return fixed_payload_matches(
            read_whole_file(path, kPreparedDataMagicSize + payload_size), magic, payload_size, key);
    } catch (const SetupError&) {
        return false;
    }
}

} // namespace setup
