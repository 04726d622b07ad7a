// LZ77 streams of the handheld's type 0x10 for tests: the runtime's one encoder (lz77_encode.h) over kit bytes, a
// chaining token-level writer for hand-made (also damaged) streams, and sample inputs of the kinds the game's data
// has.
#pragma once

#include "game/shell/runtime/lz77_encode.h"
#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <string>

namespace kit {

// Compresses `data` (at most 0xFFFFFF bytes, else std::length_error) with port_lz77_compress.
Bytes lz77_compress(const Bytes& data);

// Writes a stream token by token and packs the flag bytes: Lz77Writer(5).literals("ABCDE").take() is the type
// byte, the 24-bit size 5, a flag byte of zero and the five letters. Nothing checks the tokens against the
// declared size or the output so far, so damaged streams are written the same way.
class Lz77Writer {
public:
    // The header: `type`, then `declared_size` (at most 0xFFFFFF, else std::length_error) as 24 bits.
    explicit Lz77Writer(uint32_t declared_size, uint8_t type = 0x10);
    Lz77Writer& literal(uint8_t byte);
    Lz77Writer& literals(const std::string& ascii);
    Lz77Writer& literals(const Bytes& bytes);
    // A back-reference: `length` 3..18 bytes from `displacement` 1..4096 bytes back (else std::invalid_argument).
    Lz77Writer& reference(uint32_t displacement, uint32_t length);
    // Sets the flag bits of the open group that no token uses yet (as if back-references followed).
    Lz77Writer& set_unused_flags();
    // Raw bytes after the tokens (a trailer the decoder must not examine).
    Lz77Writer& trailer(const Bytes& bytes);
    size_t size() const { return tokens_.size(); }
    Bytes take() { return tokens_.take(); }

private:
    Lz77TokenWriter tokens_;
};

// The kinds of sample input that tests, benchmarks and fuzz seeds compress.
enum class Lz77Sample {
    Run, // one byte value repeated
    Random, // incompressible bytes
    Text, // words of a small vocabulary: many matches of varied lengths and distances
    Periodic, // short repeating patterns of period 1..15: overlapping back-references
    MapTiles, // a map: width, height, then u16 tile codes in terrain patches
};
// `size` bytes of the given kind, the same for the same seed on every platform.
Bytes lz77_sample(Lz77Sample kind, size_t size, uint64_t seed);

// kest_fixture "lz77 IN OUT": compresses a file.
int run_lz77_command(int argc, char** argv);
// kest_fixture "fuzz-seed-lz77 DIR": writes valid and damaged streams as fuzz seeds.
int run_fuzz_seed_lz77_command(int argc, char** argv);

} // namespace kit
