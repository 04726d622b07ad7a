// The one decoder of the handheld's LZ77 format (type 0x10) used everywhere in the program, and the decoding of a
// compressed map between the blocks of the memory registry (memory.h).
//
// A stream is the type byte 0x10, the decoded size as a 24-bit little-endian number, then groups of a flag byte
// and up to eight tokens, the flag bits read from the most significant down: a clear bit is one literal byte, a
// set bit a back-reference of two bytes b0 b1 that repeats (b0 >> 4) + 3 bytes from ((b0 & 0x0F) << 8 | b1) + 1
// bytes back in the output.
#pragma once

#include <cstdint>
#include <vector>

// The type byte of the format.
inline constexpr uint8_t kLz77Type = 0x10;
// Bytes of the stream header: type and 24-bit decoded size.
inline constexpr uint64_t kLz77HeaderSize = 4;
// The largest decoded size a header can declare.
inline constexpr uint32_t kLz77MaxDeclaredSize = 0xFFFFFF;

// Why port_lz77_decode refused a stream.
enum class Lz77Refusal {
    None, // decoded
    NotLz77, // shorter than the header, or another type
    TooLarge, // a declared size above the capacity
    Truncated, // the stream ends before the declared size is reached
    BadDistance, // a back-reference before the start of the output
    RunPastSize, // a back-reference longer than what is left of the declared size (Lz77Overrun::Refuse)
};

// What a back-reference that runs past the declared size does.
enum class Lz77Overrun {
    Refuse, // the stream is refused (the game's reading)
    CutShort, // the run stops at the declared size (the setup worker's reading)
};

// The decoder behind port_lz77 and native_lz77::unpack: decodes one stream into `destination` (no pointer may be
// null), never writing beyond the declared size nor reading before the start of the output. On success
// bytes_written is the declared size and bytes_consumed the offset just past the last token used; on a refusal both
// are 0 and the destination may hold a partial output.
Lz77Refusal port_lz77_decode(const uint8_t* source, uint64_t source_length, uint8_t* destination,
    uint64_t destination_capacity, Lz77Overrun overrun, uint64_t* bytes_written, uint64_t* bytes_consumed);

// Decodes one stream into `destination`, never writing beyond the declared size nor reading before the start of
// the output. 0 on success (bytes_written = the declared size, bytes_consumed = the offset just past the last
// token used); -1 on any rejection: a null pointer (the outputs are then untouched), a source shorter than the
// header, another type, a declared size above the capacity, a stream that ends early, a back-reference before the
// start of the output or one longer than what is left of the declared size. After a rejection both outputs are 0
// and the destination may hold a partial output.
int port_lz77(const uint8_t* source, uint64_t source_length, uint8_t* destination, uint64_t destination_capacity,
    uint64_t* bytes_written, uint64_t* bytes_consumed);

// Decodes one compressed map from inside a registered blob (bounded by what is left of the last blob holding the
// source) into a block that Mem_Alloc returned (bounded by its size; the block's own start, not a pointer inside
// it). 1 on success; 0 after the fault "unregistered or invalid native map decompression".
int Unpack_Lz77ByHalfwords(const void* source, void* destination);

// The setup worker's reading of the format: a back-reference past the declared size is cut short, and every
// refusal throws std::runtime_error with the message the worker reports.
namespace native_lz77 {

// Decoded bytes and the input bytes used for them, header included.
struct Unpacked {
    std::vector<uint8_t> bytes;
    uint64_t consumed;
};

// Decodes the stream at the start of `data`; bytes after the point where the output is complete are not read.
// Throws "Expected Ganwell LZ77 data" for input shorter than the header or of another type, "Invalid LZ77 distance"
// for a back-reference before the start of the output, "LZ77 data ends before its declared size" for a stream cut
// short.
Unpacked unpack_with_length(const uint8_t* data, uint64_t size);
// The decoded bytes of unpack_with_length.
std::vector<uint8_t> unpack(const uint8_t* data, uint64_t size);

} // namespace native_lz77
