// The one decoder of the handheld's LZ77 format (type 0x10) used everywhere in the program, and the decoding of a
// compressed map between the blocks of the memory registry (memory.h).
//
// A stream is the type byte 0x10, the decoded size as a 24-bit little-endian number, then groups of a flag byte
// and up to eight tokens, the flag bits read from the most significant down: a clear bit is one literal byte, a
// set bit a back-reference of two bytes b0 b1 that repeats (b0 >> 4) + 3 bytes from ((b0 & 0x0F) << 8 | b1) + 1
// bytes back in the output.
#pragma once

#include <cstdint>

// The type byte of the format.
inline constexpr uint8_t kLz77Type = 0x10;
// Bytes of the stream header: type and 24-bit decoded size.
inline constexpr uint64_t kLz77HeaderSize = 4;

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
