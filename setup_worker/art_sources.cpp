/*
 * Supplies bytes from two kinds of source: named files in one folder, cached on first use, and
 * memory regions looked up by address in the lists given to the constructor. file() lends out the
 * cached bytes, and the functions built on it check their range before copying or unpacking. The
 * free functions decode and write little-endian values and lay out maps, palettes and names in
 * buffers of a fixed size. Range checks made here throw SetupError instead of cutting data short.
 */
#include "setup_worker/art_sources.h"

#include "setup_worker/extract_rom.h"
#include "setup_worker/setup_error.h"

#include <algorithm>
#include <cstdio>

namespace setup {

// memory_ copies the member arm9_, as the parameter has been moved from by then, so arm9_ must be
// declared before memory_ in the class. overlay0 is added to memory_ alone, and arm9() does not
// see it.
ArtSources::ArtSources(std::string files, native_rom::RegionList arm9, native_rom::RegionList overlay0)
    : files_(std::move(files))
    , arm9_(std::move(arm9))
    , memory_(arm9_)
{
    memory_.insert(memory_.end(), overlay0.begin(), overlay0.end());
}

const ArtBytes& ArtSources::file(const std::string& name)
{
    auto found = cache_.find(name);
    // The file is read before the entry is made, so a read that throws leaves nothing in the
    // cache.
    if (found == cache_.end())
        found = cache_.emplace(name, read_whole_file(files_ + "/" + name, kRomImageLimit)).first;
    return found->second;
}

native_lz77::Unpacked ArtSources::stream(const std::string& name, uint64_t offset)
{
    const ArtBytes& bytes = file(name);
    if (offset >= bytes.size())
        throw SetupError("LZ77 data at " + std::to_string(offset) + " is outside " + name);
    return native_lz77::unpack_with_length(bytes.data() + offset, bytes.size() - offset);
}

// Both ends are included: first 2 and last 5 give four bytes. An empty range cannot be asked for.
ArtBytes ArtSources::bytes(const std::string& name, uint64_t first, uint64_t last)
{
    const ArtBytes& whole = file(name);
    if (last < first || last >= whole.size())
        throw SetupError("Bytes " + std::to_string(first) + "-" + std::to_string(last) + " are outside " + name);
    return ArtBytes(
        whole.begin() + static_cast<std::ptrdiff_t>(first), whole.begin() + static_cast<std::ptrdiff_t>(last + 1));
}

ArtBytes ArtSources::tail(const std::string& name, uint64_t first)
{
    const ArtBytes& whole = file(name);
    // A start exactly at the end is allowed and gives an empty result, unlike in stream(), which
    // needs at least one byte.
    if (first > whole.size())
        throw SetupError("Byte " + std::to_string(first) + " is outside " + name);
    return ArtBytes(whole.begin() + static_cast<std::ptrdiff_t>(first), whole.end());
}

ArtBytes ArtSources::arm9(uint32_t address, uint32_t size) const
{
    const native_rom::ByteView view = native_rom::read_region(arm9_, address, size);
    return ArtBytes(view.begin(), view.end());
}

ArtBytes ArtSources::memory(uint32_t address, uint32_t size) const
{
    const native_rom::ByteView view = native_rom::read_region(memory_, address, size);
    return ArtBytes(view.begin(), view.end());
}

uint32_t ArtSources::arm9_u32(uint32_t address) const
{
    return art_u32(arm9(address, 4), 0);
}

std::string art_address(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", address);
    return text;
}

uint32_t art_u32(const ArtBytes& bytes, size_t at)
{
    if (at + 4 > bytes.size())
        throw SetupError("A table ends before its word at byte " + std::to_string(at));
    // The bytes 78 56 34 12 give 0x12345678. The top byte is cast before its shift because, as an
    // int, a value of 0x80 or more would run into the sign bit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint16_t art_u16(const ArtBytes& bytes, size_t at)
{
    if (at + 2 > bytes.size())
        throw SetupError("A table ends before its halfword at byte " + std::to_string(at));
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void art_append(ArtBytes& out, const ArtBytes& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void art_append_u32(ArtBytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Only lengthens: 5 bytes with a size of 8 gain three zeros, while 9 bytes stay as they are.
ArtBytes art_zero_fill(ArtBytes bytes, size_t size)
{
    if (bytes.size() < size)
        bytes.resize(size, 0);
    return bytes;
}

ArtBytes art_map(const std::string& record, const ArtBytes& decoded, size_t size, uint32_t add, size_t from)
{
    ArtBytes out(size, 0);
    const size_t cells = decoded.size() / 2;
    // Testing from first keeps the subtraction from wrapping. With size 8 and from 2, at most
    // three cells fit.
    if (from > size || cells > (size - from) / 2)
        throw SetupError(record + " map does not fit");
    for (size_t cell = 0; cell < cells; ++cell) {
        // With add 0x1000 the cell 0x0123 becomes 0x1123 and is stored as 23 11.
        const uint32_t value = art_u16(decoded, 2 * cell) + add;
        if (value > 0xFFFF)
            throw SetupError(record + " map cell overflows 16 bits");
        out[from + 2 * cell] = static_cast<uint8_t>(value);
        out[from + 2 * cell + 1] = static_cast<uint8_t>(value >> 8);
    }
    return out;
}

ArtBytes art_palette(const std::string& record, const ArtBytes& bytes, size_t size, size_t at)
{
    if (at > size || bytes.size() > size - at)
        throw SetupError(record + " palette does not fit");
    ArtBytes out(size, 0);
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
}

ArtBytes art_name_field(const native_rom::RegionList& regions, uint32_t address, uint32_t capacity,
    const std::string& prefix, const char* too_long)
{
    ArtBytes out(capacity, 0);
    // Address 0 stands for no name: the field stays all zero, without even the prefix.
    if (address == 0)
        return out;
    // The field's whole capacity is read at the address; a region that ends first fails the run.
    const native_rom::ByteView raw = native_rom::read_region(regions, address, capacity);
    std::string name = prefix;
    for (uint8_t byte : raw) {
        if (byte == 0)
            break;
        name.push_back(static_cast<char>(byte));
    }
    // An equal length is refused too, so at least one zero always ends the name. A capacity of 8
    // with a prefix of two leaves room for five more characters.
    if (name.size() >= capacity)
        throw SetupError(too_long);
    std::copy(name.begin(), name.end(), out.begin());
    return out;
}

} // namespace setup
