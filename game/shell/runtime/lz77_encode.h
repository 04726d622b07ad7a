// The one encoder of the handheld's LZ77 format (type 0x10, see lz77.h): a compressor, and the token writer it
// packs its output with (which also writes hand-made streams).
#pragma once

#include "game/shell/runtime/lz77.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Writes a stream token by token and packs the flag bytes. Nothing checks the tokens against the declared size or
// the output so far, so hand-made (also damaged) streams are written the same way.
class Lz77TokenWriter {
public:
    // The header: `type`, then `declared_size` (at most kLz77MaxDeclaredSize, else std::length_error) as 24 bits.
    explicit Lz77TokenWriter(uint32_t declared_size, uint8_t type = kLz77Type);
    void literal(uint8_t byte);
    // A back-reference: `length` 3..18 bytes from `displacement` 1..4096 bytes back (else std::invalid_argument).
    void reference(uint32_t displacement, uint32_t length);
    // Sets the flag bits of the open group that no token uses yet (as if back-references followed).
    void set_unused_flags();
    // Raw bytes after the tokens.
    void append(const uint8_t* bytes, size_t count);
    size_t size() const { return data_.size(); }
    std::vector<uint8_t> take() { return std::move(data_); }

private:
    // Opens a new flag group when none is open or the open one is full; answers the token's flag bit.
    uint8_t next_token_bit();

    std::vector<uint8_t> data_;
    size_t flags_at_ = 0; // offset of the open group's flag byte
    uint32_t tokens_in_group_ = 8; // tokens in the open group; 8 = no group open
};

// Compresses `size` bytes (at most kLz77MaxDeclaredSize, else std::length_error) into one type-0x10 stream: greedy
// matching over the last 4096 bytes, back-references of 3..18 bytes (overlapping ones included), literals
// otherwise.
std::vector<uint8_t> port_lz77_compress(const uint8_t* data, size_t size);
