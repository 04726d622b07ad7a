#include "game/shell/runtime/rom_image.h"

#include "platform/fs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace native_rom {

namespace {

constexpr const char* kOutsideFile = "ROM region outside file";
constexpr const char* kBadArm9Layout = "Unexpected KEVO ARM9 layout";
constexpr const char* kBadOverlay = "Unexpected KEVO overlay format";
constexpr const char* kFileOutsideFat = "File ID outside FAT";
constexpr const char* kBadDirectory = "Invalid or cyclic directory";
constexpr const char* kUnsafeName = "Unsafe filename";
constexpr const char* kNameNotAscii = "ROM file name is not ASCII";
constexpr const char* kNameTableCut = "ROM file name table ends inside an entry";

uint32_t rom_le32(ByteView bytes, uint64_t at)
{
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8
        | static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

std::string rom_address_text(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", address);
    return text;
}

// The text of a region that does not lie wholly in the image: what it is (when known), where, how long, and the
// image's size.
std::string rom_outside_text(const std::string& what, uint64_t start, uint64_t size, size_t imageSize)
{
    char where[128];
    std::snprintf(where, sizeof where, "offset 0x%llx, %llu bytes long; the ROM file has %llu bytes",
        static_cast<unsigned long long>(start), static_cast<unsigned long long>(size),
        static_cast<unsigned long long>(imageSize));
    return std::string(kOutsideFile) + ": " + (what.empty() ? "" : what + " at ") + where;
}

ByteView rom_region(ByteView image, uint64_t start, uint64_t size, const std::string& what)
{
    // Fixed: the message names the region, its offset and size and the file's size, not only that it is outside.
    if (start > image.size() || size > image.size() - start)
        throw RomError(rom_outside_text(what, start, size, image.size()));
    return image.subspan(static_cast<size_t>(start), static_cast<size_t>(size));
}

// A ROM name as a message shows it: quoted, a control character or a byte past ASCII as \xNN.
std::string rom_quoted_name(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            quoted += escaped;
        } else {
            quoted.push_back(c);
        }
    }
    return quoted + "\"";
}

std::string rom_upper(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Whether a ROM name may become a file or folder name below the extraction folder on every supported system.
bool rom_name_safe(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ')
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("/\\:<>\"|?*", c) != nullptr)
            return false;
    // Fixed: COM0, LPT0, CONIN$, CONOUT$ and "CON .txt" passed; the platform's one check of device names knows them.
    return !platform::reserved_device_name(name);
}

bool rom_name_char(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
        || c == '-';
}

// One directory being walked: where its next entry is read, its running file id, its path and the names seen in it
// (upper case, to find names that differ only in case).
struct RomDirWalk {
    uint64_t position;
    uint64_t file_id;
    std::string path;
    std::set<std::string> names;
};

} // namespace

uint32_t image_u32(ByteView image, uint64_t offset)
{
    return rom_le32(image_region(image, offset, 4), 0);
}

ByteView image_region(ByteView image, uint64_t start, uint64_t size, const char* what)
{
    return rom_region(image, start, size, what == nullptr ? "" : what);
}

ProgramWords program_words(ByteView image, uint32_t header_offset)
{
    return { image_u32(image, header_offset), image_u32(image, header_offset + 4), image_u32(image, header_offset + 8),
        image_u32(image, header_offset + 12) };
}

RegionList arm9_regions(ByteView image)
{
    const ProgramWords words = program_words(image, kArm9Words);
    const ByteView program = image_region(image, words.rom_offset, words.size, "the ARM9 program");
    if (program.size() < kModuleParamsOffset + kModuleParamsSize)
        throw RomError(kBadArm9Layout);
    const uint64_t base = words.load_address;
    const uint64_t listStart = rom_le32(program, kModuleParamsOffset);
    const uint64_t listEnd = rom_le32(program, kModuleParamsOffset + 4);
    const uint64_t dataStart = rom_le32(program, kModuleParamsOffset + 8);
    const uint32_t compressedEnd = rom_le32(program, kModuleParamsOffset + 20);
    // Fixed: the list must hold whole entries and every block's bytes must lie inside the program.
    if (compressedEnd != 0 || base > dataStart || dataStart > listStart || listStart > listEnd
        || listEnd > base + program.size() || (listEnd - listStart) % kAutoloadEntrySize != 0)
        throw RomError(kBadArm9Layout);

    RegionList regions { Region { words.load_address, program.first(static_cast<size_t>(dataStart - base)) } };
    uint64_t data = dataStart - base;
    for (uint64_t entry = listStart - base; entry < listEnd - base; entry += kAutoloadEntrySize) {
        const uint32_t load = rom_le32(program, entry);
        const uint64_t size = rom_le32(program, entry + 4);
        if (size > program.size() - data)
            throw RomError(kBadArm9Layout);
        regions.push_back(Region { load, program.subspan(static_cast<size_t>(data), static_cast<size_t>(size)) });
        data += size;
    }
    return regions;
}

ByteView read_region(const RegionList& regions, uint32_t address, uint32_t length)
{
    for (const Region& region : regions) {
        if (address < region.base)
            continue;
        const uint64_t start = address - region.base;
        if (start + length <= region.bytes.size())
            return region.bytes.subspan(static_cast<size_t>(start), length);
    }
    throw RomError("ARM9 data at " + rom_address_text(address) + " is outside the supported regions");
}

Overlay read_overlay(ByteView image, uint32_t id)
{
    const ByteView table = image_region(
        image, image_u32(image, kOverlayTableWords), image_u32(image, kOverlayTableWords + 4), "the overlay table");
    const uint64_t fatOffset = image_u32(image, kFileTableWords + 8);
    const uint64_t fatSize = image_u32(image, kFileTableWords + 12);
    for (uint64_t at = 0; at + kOverlayEntrySize <= table.size(); at += kOverlayEntrySize) {
        if (rom_le32(table, at) != id)
            continue;
        const uint32_t load = rom_le32(table, at + 4);
        const uint32_t size = rom_le32(table, at + 8);
        const uint32_t bss = rom_le32(table, at + 12);
        const uint64_t fileId = rom_le32(table, at + 24);
        const uint32_t flags = rom_le32(table, at + 28);
        // Fixed: the file id is checked against the allocation table before its entry is read.
        if (fileId * kFatEntrySize + kFatEntrySize > fatSize)
            throw RomError(kFileOutsideFat);
        const ByteView fat
            = image_region(image, fatOffset + fileId * kFatEntrySize, kFatEntrySize, "the file allocation table");
        const uint32_t start = rom_le32(fat, 0);
        const uint32_t end = rom_le32(fat, 4);
        if (flags != 0 || end < start || end - start != size)
            throw RomError(kBadOverlay);
        return Overlay { load, bss, rom_region(image, start, size, "overlay " + std::to_string(id)) };
    }
    throw RomError("Missing KEVO overlay " + std::to_string(id));
}

std::vector<uint8_t> fixed_name(const RegionList& regions, uint32_t address, uint32_t capacity)
{
    std::vector<uint8_t> field(capacity, 0);
    if (address == 0)
        return field;
    const Region* holder = nullptr;
    for (const Region& region : regions)
        if (address >= region.base && address - region.base < region.bytes.size()) {
            holder = &region;
            break;
        }
    if (holder == nullptr)
        throw RomError("Resource name outside initialized data: " + rom_address_text(address));
    const ByteView tail = holder->bytes.subspan(address - holder->base);
    const ByteView window = tail.first(std::min<size_t>(tail.size(), capacity));
    const auto nul = std::find(window.begin(), window.end(), uint8_t { 0 });
    const size_t length = static_cast<size_t>(nul - window.begin());
    if (nul == window.end() || length == 0 || !std::all_of(window.begin(), nul, rom_name_char))
        throw RomError("Invalid resource name at " + rom_address_text(address));
    std::copy(window.begin(), nul, field.begin());
    return field;
}

std::vector<RomFile> file_table(ByteView image)
{
    const ByteView fnt = image_region(
        image, image_u32(image, kFileTableWords), image_u32(image, kFileTableWords + 4), "the file name table");
    const ByteView fat = image_region(image, image_u32(image, kFileTableWords + 8),
        image_u32(image, kFileTableWords + 12), "the file allocation table");
    std::vector<bool> visited;
    std::vector<RomFile> files;
    std::vector<RomDirWalk> stack;

    // Starts the walk of a directory: checks its id and reads its main-table entry.
    auto enter = [&](uint64_t id, std::string path) {
        if (id < kRootDirectoryId)
            throw RomError(kBadDirectory);
        const uint64_t index = id - kRootDirectoryId;
        if (index * kFntEntrySize + kFntEntrySize > fnt.size())
            throw RomError(kBadDirectory);
        if (visited.size() <= index)
            visited.resize(index + 1, false);
        if (visited[index])
            throw RomError(kBadDirectory);
        visited[index] = true;
        const uint64_t entry = index * kFntEntrySize;
        const uint64_t firstFile = static_cast<uint64_t>(fnt[entry + 4]) | static_cast<uint64_t>(fnt[entry + 5]) << 8;
        stack.push_back(RomDirWalk { rom_le32(fnt, entry), firstFile, std::move(path), {} });
    };
    // The next byte of the running directory's sub-table.
    auto next_byte = [&](RomDirWalk& dir) {
        if (dir.position >= fnt.size())
            throw RomError(kNameTableCut);
        return fnt[dir.position++];
    };

    // An explicit stack in place of recursion: a name table can nest directories as deep as it has entries.
    enter(kRootDirectoryId, "");
    while (!stack.empty()) {
        RomDirWalk& dir = stack.back();
        const uint64_t entryOffset = dir.position;
        const uint8_t lengthByte = next_byte(dir);
        if (lengthByte == 0) {
            stack.pop_back();
            continue;
        }
        std::string name;
        for (uint32_t i = 0; i < (lengthByte & ~kFntSubdirectoryBit); ++i) {
            const uint8_t c = next_byte(dir);
            if (c >= 0x80)
                throw RomError(kNameNotAscii);
            name.push_back(static_cast<char>(c));
        }
        // Fixed: besides the names that leave the folder, names that Windows cannot hold apart are refused; the
        // message names the entry, its folder and its place in the name table.
        const bool safe = rom_name_safe(name);
        if (!safe || !dir.names.insert(rom_upper(name)).second)
            throw RomError(std::string(kUnsafeName) + " " + rom_quoted_name(name) + " in "
                + (dir.path.empty() ? std::string("the root folder") : "folder " + rom_quoted_name(dir.path))
                + " (name table offset " + rom_address_text(static_cast<uint32_t>(entryOffset)) + ")"
                + (safe ? ": another name there differs only in case" : ""));
        std::string path = dir.path.empty() ? name : dir.path + "/" + name;
        if ((lengthByte & kFntSubdirectoryBit) != 0) {
            const uint8_t low = next_byte(dir);
            const uint8_t high = next_byte(dir);
            enter(static_cast<uint64_t>(low) | static_cast<uint64_t>(high) << 8, std::move(path));
            continue;
        }
        if (dir.file_id * kFatEntrySize + kFatEntrySize > fat.size())
            throw RomError(kFileOutsideFat);
        const uint32_t start = rom_le32(fat, dir.file_id * kFatEntrySize);
        const uint32_t end = rom_le32(fat, dir.file_id * kFatEntrySize + 4);
        const std::string what = "file " + rom_quoted_name(path) + " (id " + std::to_string(dir.file_id) + ")";
        if (end < start)
            throw RomError(std::string(kOutsideFile) + ": " + what + " ends at " + rom_address_text(end)
                + " before its start " + rom_address_text(start));
        const ByteView bytes = rom_region(image, start, end - start, what);
        files.push_back(RomFile { std::move(path), bytes });
        ++dir.file_id;
    }
    return files;
}

} // namespace native_rom
