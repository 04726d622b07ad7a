// The sources of the worker's picture and table records: files of the extracted ROM tree (whole, byte ranges and
// LZ77 streams at an offset), the handheld's memory (the ARM9 regions, followed by overlay 0 where a list says so),
// and the transformations that the presentation, commander and battle-art writers apply to them. Every read outside
// its file or region fails the run with a message naming it.
#pragma once

#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/rom_image.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace setup {

using ArtBytes = std::vector<uint8_t>;
// Named records, as the writers hand them to the assembly of their file.
using ArtRecords = std::map<std::string, ArtBytes>;

class ArtSources {
public:
    // `files`: the extracted files folder; `overlay0` may be empty (no overlay 0 behind the ARM9 regions).
    ArtSources(std::string files, native_rom::RegionList arm9, native_rom::RegionList overlay0);

    // A file of the extracted tree by its path ("pelmar/res_gmap"), read once.
    const ArtBytes& file(const std::string& name);
    // The LZ77 stream at byte `offset` of a file, decoded, with the input bytes it used.
    native_lz77::Unpacked stream(const std::string& name, uint64_t offset);
    ArtBytes lz77(const std::string& name, uint64_t offset) { return stream(name, offset).bytes; }
    // Bytes `first` to `last` of a file, both included; SetupError "Bytes <first>-<last> are outside <name>".
    ArtBytes bytes(const std::string& name, uint64_t first, uint64_t last);
    // From byte `first` to the end of a file.
    ArtBytes tail(const std::string& name, uint64_t first);

    // Bytes of the ARM9 regions, and of the ARM9 regions followed by overlay 0.
    ArtBytes arm9(uint32_t address, uint32_t size) const;
    ArtBytes memory(uint32_t address, uint32_t size) const;
    uint32_t arm9_u32(uint32_t address) const;
    const native_rom::RegionList& arm9_regions() const { return arm9_; }
    const native_rom::RegionList& memory_regions() const { return memory_; }

private:
    std::string files_;
    native_rom::RegionList arm9_;
    native_rom::RegionList memory_;
    std::map<std::string, ArtBytes> cache_;
};

// A handheld address as the worker's messages write it: "0x" and lower-case hexadecimal digits.
std::string art_address(uint32_t address);

// Little-endian words of a byte array; SetupError when the bytes end before the word.
uint32_t art_u32(const ArtBytes& bytes, size_t at);
uint16_t art_u16(const ArtBytes& bytes, size_t at);
void art_append(ArtBytes& out, const ArtBytes& bytes);
void art_append_u32(ArtBytes& out, uint32_t value);
// `bytes` zero-filled to `size` (longer bytes are kept whole, so the size check of the file names the record).
ArtBytes art_zero_fill(ArtBytes bytes, size_t size);

// A map record of `size` zero bytes whose u16 cells, from byte `from` on, are the decoded map's cells each plus
// `add`; SetupError "<record> map does not fit" when the cells run past the record, "<record> map cell overflows 16
// bits" when a sum exceeds 0xFFFF.
ArtBytes art_map(const std::string& record, const ArtBytes& decoded, size_t size, uint32_t add, size_t from = 0);
// A palette record of `size` zero bytes with `bytes` copied in at byte `at`.
ArtBytes art_palette(const std::string& record, const ArtBytes& bytes, size_t size, size_t at);

// A name field of `capacity` bytes: `prefix` and the bytes before the first NUL of the `capacity` bytes at
// `address` in `regions`, NUL-padded; address 0 gives `capacity` NULs (no prefix). SetupError `too_long` when the
// name, prefix included, holds `capacity` bytes or more; the read's own error when those bytes do not lie in one
// region.
ArtBytes art_name_field(const native_rom::RegionList& regions, uint32_t address, uint32_t capacity,
    const std::string& prefix, const char* too_long);

} // namespace setup
