#include "game/shell/runtime/native_data.h"

#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/pinned_values.h"
#include "platform/env.h"
#include "platform/fs.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Candidate paths this long or longer are skipped as if they had failed to open.
constexpr size_t kNativePathLimit = 1024;
// The candidates searched when KEST_DATA is unset, relative to the working folder.
constexpr const char* kNativeFolders[] = { "kest-data-v15/build/native", "build/native" };

// The folders searched when KEST_DATA is unset, as the message names them: below the working folder, as absolute paths
// (a relative folder told a user who started the game from somewhere else nothing about where it had looked).
std::string searched_folders_text()
{
    const std::string base = platform::current_dir();
    const char separator = platform::path_separator();
    std::string text;
    for (const char* folder : kNativeFolders) {
        std::string path = base + separator + folder;
        std::replace(path.begin() + static_cast<std::ptrdiff_t>(base.size()), path.end(), '/', separator);
        text += (text.empty() ? "" : " and ") + path;
    }
    return text;
}

// The prepared files opened since the last clear, the folder the last of them opened from, and the one read last
// (after a failed open: that file in that folder, or nothing when none opened).
struct NativeReadingState {
    std::vector<NativeReading> opened;
    std::optional<std::string> folder;
    std::optional<NativeReading> reading;
};
NativeReadingState native_reading;

// A place a prepared file is looked for: a folder and the file's path in it.
struct NativeCandidate {
    std::string folder;
    std::string path;
};

// Notes a prepared file that opened as the one read last, and its folder as the one the load found.
void note_opened(const char* name, const NativeCandidate& candidate)
{
    native_reading.folder = candidate.folder;
    NativeReading entry { name, candidate.path, NativeFileState::Opened };
    auto same = std::find_if(native_reading.opened.begin(), native_reading.opened.end(),
        [name](const NativeReading& opened) { return opened.name == name; });
    if (same == native_reading.opened.end())
        native_reading.opened.push_back(entry);
    else
        *same = entry;
    native_reading.reading = entry;
}

// Notes a prepared file that did not open: when an earlier file of the load opened, the folder was found and this file
// is named at its path there, with what stands at its name; else nothing was found.
void note_unopened(const char* name)
{
    if (!native_reading.folder) {
        native_reading.reading.reset();
        return;
    }
    const std::string path = *native_reading.folder + "/" + name;
    NativeFileState state = NativeFileState::Unopened;
    if (!platform::path_exists(path))
        state = NativeFileState::Missing;
    else if (!platform::file_exists(path))
        state = NativeFileState::NotAFile;
    native_reading.reading = NativeReading { name, path, state };
}

// a + b, held at UINT64_MAX instead of wrapping.
uint64_t saturating_add(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Appends at most `count` further bytes of `file` to `storage`, growing it only as far as the file reaches;
// stops early at end of file or on a read error (the stream's error flag tells which).
void read_up_to(std::FILE* file, uint64_t count, std::vector<uint8_t>& storage)
{
    constexpr uint64_t kChunk = 65536;
    while (count > 0) {
        size_t want = static_cast<size_t>(std::min(count, kChunk));
        size_t old = storage.size();
        storage.resize(old + want);
        size_t got = std::fread(storage.data() + old, 1, want, file);
        storage.resize(old + got);
        count -= got;
        if (got < want)
            break;
    }
}

// A magic as text: printable bytes as they are, others as \xNN.
std::string magic_text(const uint8_t* bytes, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '"' && bytes[i] != '\\') {
            text.push_back(static_cast<char>(bytes[i]));
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", static_cast<unsigned>(bytes[i]));
            text += escaped;
        }
    }
    return text;
}

// Records the first failed check of a fixed-payload read and its text.
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
void note_problem(FixedPayloadReport& report, FixedPayloadProblem problem, const char* format, ...)
{
    report.problem = problem;
    va_list args;
    va_start(args, format);
    std::vsnprintf(report.why, sizeof(report.why), format, args);
    va_end(args);
}

// Reads a checksummed container from an open file, closes the file and checks it in memory. Only as many bytes
// are read as a plausible header allows (its payload plus one to see that the file ends there).
bool read_container(std::FILE* file, const char* magic, uint64_t minimum, uint64_t maximum,
    std::vector<uint8_t>& storage, NativePayload* payload)
{
    read_up_to(file, kPreparedDataHeaderSize, storage);
    PreparedDataHeader header;
    if (port_native_header_parse(storage.data(), storage.size(), &header)
        && std::memcmp(header.magic, magic, kPreparedDataMagicSize) == 0 && header.length >= minimum
        && header.length <= maximum)
        read_up_to(file, static_cast<uint64_t>(header.length) + 1, storage);
    bool streamError = std::ferror(file) != 0;
    std::fclose(file);
    if (streamError)
        return false;
    return port_native_container_parse(storage.data(), storage.size(), magic, minimum, maximum, payload);
}

// Opens a prepared file as port_native_data_open_sized does; *opened (when given) receives the path that opened.
std::FILE* open_prepared(const char* name, uint64_t* size, std::string* opened)
{
    if (size != nullptr)
        *size = 0;
    if (name == nullptr)
        name = "";
    std::vector<NativeCandidate> candidates;
    // Fixed: an empty KEST_DATA was searched as a folder, so "/name" at the system's root was tried and the line said
    // "tried )"; an empty value counts as unset, as the save variables' do.
    std::optional<std::string> dataDir = port_native_data_folder();
    if (dataDir)
        candidates.push_back({ *dataDir, *dataDir + "/" + name });
    else
        for (const char* folder : kNativeFolders)
            candidates.push_back({ folder, std::string(folder) + "/" + name });

    std::string lastReason = std::strerror(ENOENT);
    for (const NativeCandidate& candidate : candidates) {
        const std::string& path = candidate.path;
        if (path.empty() || path.size() >= kNativePathLimit) {
            lastReason = std::strerror(ENAMETOOLONG);
            continue;
        }
        // A folder of the file's name is not the file (fopen would accept it on some systems only).
        if (platform::dir_exists(path)) {
            lastReason = std::strerror(EISDIR);
            continue;
        }
        // Fixed: a FIFO under a prepared file's name blocked the open for good, and a device (/dev/zero) was read
        // without end; only a regular file is opened now.
        platform::InputFile input = platform::open_input_file(path, UINT64_MAX);
        if (input.status == platform::InputOpen::Opened) {
            note_opened(name, candidate);
            if (size != nullptr)
                *size = input.size;
            if (opened != nullptr)
                *opened = path;
            return input.file;
        }
        lastReason = input.status == platform::InputOpen::NotRegular
            ? platform::input_open_reason(input, UINT64_MAX)
            : std::strerror(input.error != 0 ? input.error : ENOENT);
    }
    note_unopened(name);
    const char* shown = dataDir ? dataDir->c_str() : "unset";
    const std::string tried = dataDir ? *dataDir : searched_folders_text();
    port_report_whole(
        "Native data: could not open %s (KEST_DATA=%s; tried %s): %s", name, shown, tried.c_str(), lastReason.c_str());
    return nullptr;
}

} // namespace

std::optional<std::string> port_native_data_folder()
{
    std::optional<std::string> folder = platform::env_get("KEST_DATA");
    if (folder && folder->empty())
        return std::nullopt;
    return folder;
}

void port_native_reading_clear()
{
    native_reading = NativeReadingState {};
}
KEST_MODULE_RESET(Runtime, port_native_reading_clear)

std::optional<NativeReading> port_native_reading()
{
    return native_reading.reading;
}

void port_native_refuse(const char* name)
{
    for (const NativeReading& opened : native_reading.opened)
        if (name != nullptr && opened.name == name)
            native_reading.reading = opened;
}

std::string port_native_absolute(const std::string& path)
{
    const bool absolute
        = (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() >= 2 && path[1] == ':');
    if (absolute)
        return path;
    std::string whole = platform::current_dir();
    whole += platform::path_separator();
    for (char c : path)
        whole += c == '/' ? platform::path_separator() : c;
    return whole;
}

std::FILE* port_native_data_open(const char* name)
{
    return open_prepared(name, nullptr, nullptr);
}

std::FILE* port_native_data_open_sized(const char* name, uint64_t* size)
{
    return open_prepared(name, size, nullptr);
}

uint64_t port_native_checksum_update(uint64_t digest, const void* bytes, uint64_t length)
{
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    for (uint64_t i = 0; i < length; ++i)
        digest = (digest ^ at[i]) * kNativeChecksumPrime; // unsigned: wraps modulo 2^64
    return digest;
}

uint64_t port_native_checksum(const void* bytes, uint64_t length)
{
    return port_native_checksum_update(kNativeChecksumBasis, bytes, length);
}

std::vector<uint8_t> port_native_container_bytes(const char* magic, const uint8_t* payload, uint64_t length)
{
    if (length > UINT32_MAX)
        throw std::length_error("prepared data container: payload of " + std::to_string(length) + " bytes");
    const uint64_t digest = port_native_checksum(payload, length);
    std::vector<uint8_t> bytes(magic, magic + kPreparedDataMagicSize);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<uint8_t>(digest >> (8 * i)));
    bytes.insert(bytes.end(), payload, payload + length);
    return bytes;
}

std::vector<uint8_t> port_native_raw_bytes(
    const char* magic, uint64_t magic_size, const uint8_t* payload, uint64_t length)
{
    std::vector<uint8_t> bytes(magic, magic + magic_size);
    bytes.insert(bytes.end(), payload, payload + length);
    return bytes;
}

bool port_native_header_parse(const uint8_t* bytes, uint64_t size, PreparedDataHeader* header)
{
    ByteCursor cursor(bytes, size);
    uint32_t digestLow;
    uint32_t digestHigh;
    if (!cursor.copy(header->magic, kPreparedDataMagicSize) || !cursor.u32le(&header->length)
        || !cursor.u32le(&digestLow) || !cursor.u32le(&digestHigh))
        return false;
    header->digest = static_cast<uint64_t>(digestHigh) << 32 | digestLow;
    return true;
}

bool port_native_container_parse(
    const uint8_t* bytes, uint64_t size, const char* magic, uint64_t minimum, uint64_t maximum, NativePayload* payload)
{
    ByteCursor cursor(bytes, size);
    const uint8_t* headerBytes;
    PreparedDataHeader header;
    if (!cursor.take(kPreparedDataHeaderSize, &headerBytes)
        || !port_native_header_parse(headerBytes, kPreparedDataHeaderSize, &header))
        return false;
    if (std::memcmp(header.magic, magic, kPreparedDataMagicSize) != 0)
        return false;
    if (header.length < minimum || header.length > maximum)
        return false;
    const uint8_t* body;
    if (!cursor.take(header.length, &body) || !cursor.at_end()) // short payload, or bytes after it
        return false;
    if (port_native_checksum(body, header.length) != header.digest)
        return false;
    payload->bytes = body;
    payload->length = header.length;
    return true;
}

int port_native_fixed_parse(
    const uint8_t* bytes, uint64_t size, const char* magic, uint64_t length, NativePayload* payload)
{
    payload->bytes = nullptr;
    payload->length = 0;
    ByteCursor cursor(bytes, size);
    const uint8_t* stored;
    if (!cursor.take(kPreparedDataMagicSize, &stored) || std::memcmp(stored, magic, kPreparedDataMagicSize) != 0)
        return 0;
    uint64_t present = std::min(cursor.remaining(), length);
    const uint8_t* body = nullptr;
    if (present > 0 && !cursor.take(present, &body))
        return 0;
    payload->bytes = body;
    payload->length = present;
    return present == length && cursor.at_end() ? 1 : 0;
}

int port_battle_art_read(const char* name, const char* magic, void* buffer, uint64_t length)
{
    std::FILE* file = port_native_data_open(name);
    if (file == nullptr)
        return 0;
    std::vector<uint8_t> storage;
    NativePayload payload;
    if (!read_container(file, magic, length, length, storage, &payload)) {
        port_report_whole("Native data: %s has incorrect format, size (expected %zu payload bytes) or checksum.", name,
            static_cast<size_t>(length));
        return 0;
    }
    if (payload.length > 0)
        std::memcpy(buffer, payload.bytes, static_cast<size_t>(payload.length));
    return 1;
}

void* port_battle_art_alloc(const char* name, const char* magic, uint64_t maximum, uint64_t* size)
{
    if (size != nullptr)
        *size = 0;
    std::FILE* file = port_native_data_open(name);
    if (file == nullptr)
        return nullptr;
    std::vector<uint8_t> storage;
    NativePayload payload;
    void* copy = nullptr;
    if (read_container(file, magic, 1, maximum, storage, &payload))
        copy = std::malloc(static_cast<size_t>(payload.length));
    if (copy == nullptr) {
        port_report_whole("Native data: %s has incorrect format, size or checksum.", name);
        return nullptr;
    }
    std::memcpy(copy, payload.bytes, static_cast<size_t>(payload.length));
    if (size != nullptr)
        *size = payload.length;
    return copy;
}

FixedPayloadStatus port_native_fixed_read(
    const char* name, const char* magic, void* buffer, uint64_t length, const char* pin_key, FixedPayloadReport* report)
{
    FixedPayloadReport local { 0, 0, 0 };
    FixedPayloadReport& out = report != nullptr ? *report : local;
    out = FixedPayloadReport { 0, 0, 0 };
    uint64_t fileSize = 0;
    std::FILE* file = open_prepared(name, &fileSize, &out.path);
    if (file == nullptr) {
        out.digest = port_native_checksum(buffer, length);
        return FixedPayloadStatus::Missing;
    }
    // The magic, the payload and one byte more, to see that the file ends right after the payload.
    // Reserved at once (the caller's buffer already has that size): growing in steps would keep an old and a new
    // copy resident together.
    const uint64_t wanted = saturating_add(saturating_add(kPreparedDataMagicSize, length), 1);
    std::vector<uint8_t> storage;
    storage.reserve(static_cast<size_t>(wanted));
    read_up_to(file, wanted, storage);
    bool streamError = std::ferror(file) != 0;
    std::fclose(file);

    NativePayload payload;
    int format = port_native_fixed_parse(storage.data(), storage.size(), magic, length, &payload);
    if (payload.length > 0)
        std::memcpy(buffer, payload.bytes, static_cast<size_t>(payload.length));
    out.format = streamError ? 0 : format;
    out.got = payload.length;
    out.digest = port_native_checksum(buffer, length);
    const uint64_t held = storage.size();
    // Fixed: the length of a longer file was counted by reading it to its end, which a huge file made last for
    // minutes; the size the open found tells it (a file that grew since counts as far as it was read).
    const uint64_t lengthSeen = held > kPreparedDataMagicSize + length ? std::max(held, fileSize) : held;
    out.found = lengthSeen > kPreparedDataMagicSize ? lengthSeen - kPreparedDataMagicSize : 0;
    if (streamError) {
        note_problem(
            out, FixedPayloadProblem::ReadError, "read error after %llu bytes", static_cast<unsigned long long>(held));
    } else if (held < kPreparedDataMagicSize) {
        note_problem(out, FixedPayloadProblem::ShortMagic, "the file holds %llu bytes, too few for the magic \"%s\"",
            static_cast<unsigned long long>(held),
            magic_text(reinterpret_cast<const uint8_t*>(magic), kPreparedDataMagicSize).c_str());
    } else if (std::memcmp(storage.data(), magic, kPreparedDataMagicSize) != 0) {
        note_problem(out, FixedPayloadProblem::OtherMagic, "magic \"%s\", expected \"%s\"",
            magic_text(storage.data(), kPreparedDataMagicSize).c_str(),
            magic_text(reinterpret_cast<const uint8_t*>(magic), kPreparedDataMagicSize).c_str());
    } else if (out.found != length) {
        note_problem(out, out.found < length ? FixedPayloadProblem::ShortPayload : FixedPayloadProblem::LongPayload,
            "payload of %llu bytes, expected %llu", static_cast<unsigned long long>(out.found),
            static_cast<unsigned long long>(length));
    }
    if (out.format == 0)
        return FixedPayloadStatus::BadFormat;
    if (port_pin_check_digest(pin_key, out.digest) == 0) {
        std::optional<uint64_t> pinned = port_pin_digest(pin_key);
        if (pinned)
            note_problem(out, FixedPayloadProblem::OtherDigest, "digest 0x%016" PRIx64 ", pinned 0x%016" PRIx64,
                out.digest, *pinned);
        else
            note_problem(out, FixedPayloadProblem::OtherDigest,
                "digest 0x%016" PRIx64 ", pinned value is not a 64-bit hexadecimal number", out.digest);
        return FixedPayloadStatus::BadDigest;
    }
    return FixedPayloadStatus::Ok;
}
