// Prepared data files: finding and opening them, their FNV-1a-64 digest, and the readers of the two file forms
// the setup worker writes into kest-data-v15/build/native.
//
// Checksummed container: a 4-byte magic, a u32 payload length, the u64 FNV-1a-64 of the payload, the payload,
// then end of file. Fixed-payload form: a 4-byte magic, a payload of a length fixed in the program, then end of
// file; the digest of the payload is compared with the value pinned for the file in the settings table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The FNV-1a-64 offset basis: the digest of no bytes.
inline constexpr uint64_t kNativeChecksumBasis = 0xcbf29ce484222325ULL;
// The FNV-1a-64 prime.
inline constexpr uint64_t kNativeChecksumPrime = 0x100000001b3ULL;
// Size of the checksummed container's header (magic, length, digest).
inline constexpr uint64_t kPreparedDataHeaderSize = 16;
// Size of the magic that begins every prepared file.
inline constexpr uint64_t kPreparedDataMagicSize = 4;

// Opens a prepared file read-only ("rb"): only "$KEST_DATA/<name>" when KEST_DATA is set and not empty, else
// "kest-data-v15/build/native/<name>" and then "build/native/<name>" relative to the working folder. When nothing
// opens, reports one "Native data: could not open ..." line (standard error and the diagnostic log; without KEST_DATA
// it names the two folders as absolute paths) and answers nullptr. Only a regular
// file opens: a folder, a FIFO or a device under the name is refused at once (never waited on or read without end).
[[nodiscard]] std::FILE* port_native_data_open(const char* name);
// port_native_data_open that also stores the length of the opened file in *size (0 when nothing opens).
[[nodiscard]] std::FILE* port_native_data_open_sized(const char* name, uint64_t* size);

// How the prepared file a load was reading stands.
enum class NativeFileState {
    Opened, // it opened (when the load failed, its loader refused it)
    Missing, // it did not open, and nothing is at its name in the folder the load's earlier files opened from
    NotAFile, // it did not open: a folder, or another entry that is no regular file, is at its name there
    Unopened, // it did not open, though a regular file is at its name there
};
// The prepared file a load read last: its name as the loader asked for it, the path it opened at (or, when it did not
// open, its path in the folder the load's earlier files opened from) and how it stands.
struct NativeReading {
    std::string name;
    std::string path;
    NativeFileState state = NativeFileState::Opened;
};
// Forgets the files opened so far; a load whose failure is to be told apart (a damaged or missing file of a folder that
// was found, or none found) starts with it.
void port_native_reading_clear();
// The prepared file the loads since the last clear were reading: the last one that opened, the one a loader named
// with port_native_refuse, or the last one that did not open when an earlier one had opened (the folder was found);
// nothing when none opened.
[[nodiscard]] std::optional<NativeReading> port_native_reading();
// A loader that refuses a file it opened before the last one names it here, so that port_native_reading answers it.
void port_native_refuse(const char* name);

// The folder KEST_DATA names, or nothing when it is unset or empty (then the two default folders are searched).
[[nodiscard]] std::optional<std::string> port_native_data_folder();

// A path as an absolute one: a relative path is joined to the working folder (with the system's separator).
[[nodiscard]] std::string port_native_absolute(const std::string& path);

// FNV-1a-64 of `length` bytes; no bytes give kNativeChecksumBasis.
uint64_t port_native_checksum(const void* bytes, uint64_t length);
// Folds `length` more bytes into a running FNV-1a-64 digest (start with kNativeChecksumBasis).
uint64_t port_native_checksum_update(uint64_t digest, const void* bytes, uint64_t length);

// The bytes of a checksummed container: the 4-byte magic, the u32 payload length, the FNV-1a-64 of the payload,
// the payload (std::length_error for a payload above 0xFFFFFFFF bytes). The one writer of the form: the setup
// worker's files and the fixture kit's come from here.
std::vector<uint8_t> port_native_container_bytes(const char* magic, const uint8_t* payload, uint64_t length);
// The bytes of a raw prepared file: `magic_size` bytes of magic (4, or 8 for combat_arena.bin), then the payload.
std::vector<uint8_t> port_native_raw_bytes(
    const char* magic, uint64_t magic_size, const uint8_t* payload, uint64_t length);

// Reads a checksummed container whose payload is exactly `length` bytes into `buffer`; 1 on success. A missing
// file answers 0 after the opener's message; a damaged one writes "Native data: <name> has incorrect format, size
// (expected <length> payload bytes) or checksum." and answers 0 (the buffer may then hold part of the payload).
[[nodiscard]] int port_battle_art_read(const char* name, const char* magic, void* buffer, uint64_t length);

// Reads a checksummed container whose payload is 1..maximum bytes into a new heap buffer (free it with std::free)
// and stores its length in *size; nullptr on failure. A damaged file (or a failed allocation) writes "Native data:
// <name> has incorrect format, size or checksum.".
[[nodiscard]] void* port_battle_art_alloc(const char* name, const char* magic, uint64_t maximum, uint64_t* size);

// The stored header of a checksummed container.
struct PreparedDataHeader {
    char magic[4];
    uint32_t length; // payload bytes
    uint64_t digest; // FNV-1a-64 of the payload
};

// The payload found by a parse: a view into the parsed bytes.
struct NativePayload {
    const uint8_t* bytes;
    uint64_t length;
};

// Reads the 16-byte header from the front of `bytes`; false when fewer than 16 bytes are given.
[[nodiscard]] bool port_native_header_parse(const uint8_t* bytes, uint64_t size, PreparedDataHeader* header);

// Checks a whole checksummed container held in memory: the magic equals `magic`, the stored length lies in
// minimum..maximum, exactly that many payload bytes follow the header and nothing after them, and the stored
// digest matches. On success fills *payload (a view into `bytes`) and answers true. Prints nothing.
[[nodiscard]] bool port_native_container_parse(
    const uint8_t* bytes, uint64_t size, const char* magic, uint64_t minimum, uint64_t maximum, NativePayload* payload);

// Checks the form of a whole fixed-payload file held in memory: answers 1 when the magic equals `magic` and
// exactly `length` payload bytes follow it with nothing after them, else 0. *payload always receives the payload
// bytes present after a matching magic (at most `length`; none when the magic is short or different). The
// digest is not checked here. Prints nothing.
[[nodiscard]] int port_native_fixed_parse(
    const uint8_t* bytes, uint64_t size, const char* magic, uint64_t length, NativePayload* payload);

// Outcome of reading a fixed-payload file.
enum class FixedPayloadStatus {
    Ok, // form right and digest equal to the pinned one (or not pinned; the skip is logged)
    Missing, // the file did not open (the opener has reported)
    BadFormat, // short or different magic, short or long payload, or a stream error
    BadDigest, // form right, digest differs from the pinned one
};

// Which check of a fixed-payload read failed first.
enum class FixedPayloadProblem {
    None, // read and checked (or the file did not open)
    ReadError, // the stream reported an error
    ShortMagic, // the file ends inside the magic
    OtherMagic, // the magic differs
    ShortPayload, // the file ends before `length` payload bytes
    LongPayload, // bytes follow the payload
    OtherDigest, // the digest differs from the pinned one, or the pin is not a digest
};

// Room for FixedPayloadReport::why, its terminating zero included.
constexpr size_t kFixedPayloadWhySize = 128;

// Details of a fixed-payload read for the loaders' own messages.
struct FixedPayloadReport {
    int format; // 1 when magic, length and end of file were right and the stream had no error, else 0
    uint64_t got; // payload bytes read into the buffer (0..length)
    uint64_t digest; // FNV-1a-64 of the whole buffer (`length` bytes) as it stands after the read
    FixedPayloadProblem problem = FixedPayloadProblem::None; // the first check that failed
    uint64_t found = 0; // payload bytes the file holds after its magic (from its length)
    char why[kFixedPayloadWhySize] = {}; // that check with the values found and expected, "" for None
    std::string path = {}; // the path the file was opened at, "" when it did not open
};

// Reads a fixed-payload file: opens it with port_native_data_open, checks the magic, reads exactly `length`
// payload bytes into `buffer`, requires end of file and no stream error, then checks the payload's digest with
// port_pin_check_digest(pin_key, ...). Prints nothing beyond the opener's message and the diagnostic-log line of
// an unpinned digest; each loader writes its own message, and `report->why` says which check failed, e.g.
// "magic \"KXX1\", expected \"KCE1\"" or "payload of 100 bytes, expected 4096". On failure the buffer may hold
// part of the payload (`report->got` bytes). `report` may be nullptr.
[[nodiscard]] FixedPayloadStatus port_native_fixed_read(const char* name, const char* magic, void* buffer,
    uint64_t length, const char* pin_key, FixedPayloadReport* report = nullptr);
