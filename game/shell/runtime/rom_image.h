// The handheld ROM image as the setup worker reads it: the header words, the file system (name table and
// allocation table), the ARM9 program with its module parameters and autoload blocks, and the ARM9 overlays,
// addressed by handheld addresses through region lists. Every read is a checked slice of the image in memory;
// every failed check throws RomError, whose text is the message the worker reports. All numbers are
// little-endian.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace native_rom {

// Bytes of the image (or a slice of it); they stay valid as long as the image does.
using ByteView = std::span<const uint8_t>;

// A failed check of the image or of a read; what() is the message to report.
class RomError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Image offsets of the header words used here (u32 each).
inline constexpr uint32_t kArm9Words = 0x20; // ARM9 program: image offset, entry, load address, size
inline constexpr uint32_t kArm7Words = 0x30; // ARM7 program: image offset, entry, load address, size
inline constexpr uint32_t kFileTableWords = 0x40; // name table offset and size, allocation table offset and size
inline constexpr uint32_t kOverlayTableWords = 0x50; // ARM9 overlay table: offset, size
// The six module parameters (u32 each) lie at this offset of the ARM9 program.
inline constexpr uint32_t kModuleParamsOffset = 0xB00;
inline constexpr uint32_t kModuleParamsSize = 24;
// Sizes of one entry of the tables.
inline constexpr uint32_t kAutoloadEntrySize = 12; // load address, size, BSS size
inline constexpr uint32_t kOverlayEntrySize = 32; // id, load, size, BSS, init start, init end, file id, flags
inline constexpr uint32_t kFatEntrySize = 8; // start, end
inline constexpr uint32_t kFntEntrySize = 8; // sub-table offset, first file id, (parent)
// The id of the root directory; directory ids count up from it.
inline constexpr uint32_t kRootDirectoryId = 0xF000;
// Bit 7 of a name-table length byte marks a subdirectory; the low seven bits are the name's length.
inline constexpr uint8_t kFntSubdirectoryBit = 0x80;

// The four words of a program (ARM9 or ARM7) in the header.
struct ProgramWords {
    uint32_t rom_offset;
    uint32_t entry;
    uint32_t load_address;
    uint32_t size;
};

// A u32 of the image at `offset`; RomError "ROM region outside file" past the end.
uint32_t image_u32(ByteView image, uint64_t offset);
// The image bytes from `start`, `size` long; RomError "ROM region outside file: " and `what` (e.g. "the file name
// table", when given), the offset, the size and the image's size, when they do not lie wholly in the image:
//     ROM region outside file: the file name table at offset 0x9000, 64 bytes long; the ROM file has 33792 bytes
ByteView image_region(ByteView image, uint64_t start, uint64_t size, const char* what = nullptr);
// The header words of the program at `header_offset` (kArm9Words or kArm7Words).
ProgramWords program_words(ByteView image, uint32_t header_offset);

// One block of the handheld's memory: its handheld base address and its bytes.
struct Region {
    uint32_t base;
    ByteView bytes;
};
// Regions in the order in which reads try them.
using RegionList = std::vector<Region>;

// The ARM9 regions: the main block {load address, the program before the autoload data}, then one region per
// autoload entry in list order. RomError "Unexpected KEVO ARM9 layout" when the module parameters are not those of
// an uncompressed program with its autoload list and data inside it.
RegionList arm9_regions(ByteView image);

// `length` bytes at a handheld address from the first region that holds the whole range; RomError "ARM9 data at
// 0x<address> is outside the supported regions" when none does (a read never joins two regions).
ByteView read_region(const RegionList& regions, uint32_t address, uint32_t length);

// An ARM9 overlay: where it loads, its BSS size and its file bytes.
struct Overlay {
    uint32_t load_address;
    uint32_t bss_size;
    ByteView bytes;
    // The overlay as a region list: its file bytes alone, so its BSS is never readable.
    RegionList regions() const { return { Region { load_address, bytes } }; }
};
// Overlay `id` of the overlay table. RomError "Missing KEVO overlay <id>" when the table has no such entry,
// "Unexpected KEVO overlay format" for a compressed overlay or a file whose size differs from the size in memory,
// "File ID outside FAT" for a file id past the allocation table.
Overlay read_overlay(ByteView image, uint32_t id);

// A resource-name field of `capacity` bytes: the name at the address (1 to capacity - 1 characters of A-Z, a-z,
// 0-9, '_', '.', '-', ended by a NUL within the field) padded with NULs; address 0 gives capacity NULs. RomError
// "Resource name outside initialized data: 0x<address>" when no region holds the address, "Invalid resource name at
// 0x<address>" for a name without its NUL in the field, an empty name or another character.
std::vector<uint8_t> fixed_name(const RegionList& regions, uint32_t address, uint32_t capacity);

// One file of the ROM's file system: its path of names joined with '/', and its bytes.
struct RomFile {
    std::string path;
    ByteView bytes;
};

// Walks the file system from the root directory, depth first in table order (a subdirectory's files come where its
// entry stands). RomError "Invalid or cyclic directory" for a directory id below the root, past the name table or
// reached a second time; "Unsafe filename" for a name that could leave the extraction folder or collide on a
// Windows file system ("." or "..", '/', '\\', ':', a control character or one of <>"|?*, an empty name, a trailing
// dot or blank, a Windows device name such as CON or COM1 with or without an extension, or a name that differs from
// another of its folder only in case), followed by the name, its folder and the entry's name table offset
// ('Unsafe filename ".." in folder "data" (name table offset 0x2c)'); "File ID outside FAT" for a file id past the
// allocation table; "ROM region outside file" for a table or file outside the image, followed by the table or the
// file's path and id, its offset, its size and the image's size (see image_region), or the file's end before its
// start; "ROM file name is not ASCII" and "ROM file name table ends inside an entry" for damaged name entries.
std::vector<RomFile> file_table(ByteView image);

} // namespace native_rom
