/*
 * Builds a synthetic handheld ROM image in memory from parts gathered by chained setters. The
 * setters only collect input; build() does the layout, appending ARM9 and ARM7 programs, overlay
 * table, name table, allocation table and file contents in that order. A part's offset is known
 * only once it is appended, so the allocation table and header words are filled in afterwards.
 * File ids tie the tables together: overlays take the first ids, then the files of the tree or of
 * a hand-made name table follow. Overrides replace computed values last, which is how damaged
 * images are made.
 */
#include "tools/fixture_kit/rom_image_writer.h"

#include "game/shell/runtime/rom_image.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/fuzz_seeds.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/worker_rom.h"

#include <stdexcept>

namespace kit {

namespace {

// Where the parts of a built image start: the header is followed by the ARM9 program at the usual offset.
constexpr uint32_t kRomHeaderSize = 0x200;
constexpr uint32_t kRomArm9Offset = 0x4000;
// Parts after the ARM9 program start on this alignment; the gaps hold 0xFF.
constexpr uint32_t kRomAlign = 0x200;
constexpr uint8_t kRomFill = 0xFF;
constexpr uint32_t kRomArm7Size = 0x1000;

// Overwrites four existing bytes, low byte first; it never grows the image, so the range must
// already be there.
void rom_put32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void rom_align(Bytes& image)
{
    // An image already on the boundary gets no fill, so an empty part shares its offset with the
    // part after it.
    while (image.size() % kRomAlign != 0)
        image.push_back(kRomFill);
}

// Appends a part on the alignment and answers its offset.
uint32_t rom_append(Bytes& image, const Bytes& part)
{
    // Padding comes before the offset is taken: at size 0x5010 the part lands at 0x5200, and that
    // is the value returned.
    rom_align(image);
    const auto at = static_cast<uint32_t>(image.size());
    image.insert(image.end(), part.begin(), part.end());
    return at;
}

} // namespace

Bytes fnt_file(const std::string& name)
{
    // The name should be 1 to 127 bytes long, because a zero byte ends a sub-table and bit 7 marks
    // a subdirectory.
    Bytes entry { static_cast<uint8_t>(name.size()) };
    for (char c : name)
        entry.push_back(static_cast<uint8_t>(c));
    return entry;
}

Bytes fnt_dir(const std::string& name, uint16_t id)
{
    Bytes entry { static_cast<uint8_t>(native_rom::kFntSubdirectoryBit | name.size()) };
    for (char c : name)
        entry.push_back(static_cast<uint8_t>(c));
    entry.push_back(static_cast<uint8_t>(id));
    entry.push_back(static_cast<uint8_t>(id >> 8));
    return entry;
}

Bytes fnt_table(const std::vector<FntDirectory>& directories)
{
    ByteWriter main;
    Bytes subs;
    // Sub-table offsets count from the start of the whole table, so the main table's size is added
    // to each. With two directories it is 16; if the first holds only the file "top" (4 bytes plus
    // the ending 0), the second sub-table starts at 21.
    const auto mainSize = static_cast<uint32_t>(directories.size() * native_rom::kFntEntrySize);
    for (size_t i = 0; i < directories.size(); ++i) {
        main.u32(mainSize + static_cast<uint32_t>(subs.size()));
        main.u16(directories[i].first_file);
        // The first entry carries the number of directories in the field where the others carry a
        // parent id.
        main.u16(i == 0 ? static_cast<uint32_t>(directories.size()) : native_rom::kRootDirectoryId);
        for (const Bytes& entry : directories[i].entries)
            subs.insert(subs.end(), entry.begin(), entry.end());
        subs.push_back(0);
    }
    Bytes table = main.take();
    table.insert(table.end(), subs.begin(), subs.end());
    return table;
}

// The folder list starts with one element, the root, because file_at() begins its walk at index 0.
RomImage::RomImage()
    : autoloads_ { { 0x01FF8000, pattern_bytes(0x400, 71), 0 }, { 0x027C0000, pattern_bytes(0x100, 72), 0x40 } }
    , arm7_(pattern_bytes(kRomArm7Size, 73))
    , directories_(1)
{
}

int RomImage::subdirectory(int parent, const std::string& name)
{
    // Only folder entries are compared, so a file of the same name is not taken for the folder.
    for (const Entry& entry : directories_[static_cast<size_t>(parent)].entries)
        if (entry.directory >= 0 && entry.name == name)
            return entry.directory;
    directories_.push_back({});
    const int index = static_cast<int>(directories_.size()) - 1;
    // The parent is looked up again by index, since the push_back above may have moved the
    // vector's elements.
    directories_[static_cast<size_t>(parent)].entries.push_back({ name, index, {} });
    return index;
}

RomImage& RomImage::file(const std::string& path, const Bytes& data)
{
    std::vector<std::string> names;
    size_t start = 0;
    // "a/b/c.bin" gives "a" and "b" here and "c.bin" after the loop; a path without a slash gives
    // one name, placed in the root.
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
        names.push_back(path.substr(start, slash - start));
    names.push_back(path.substr(start));
    return file_at(names, data);
}

RomImage& RomImage::file_at(const std::vector<std::string>& names, const Bytes& data)
{
    int directory = 0;
    for (size_t i = 0; i + 1 < names.size(); ++i)
        directory = subdirectory(directory, names[i]);
    // Needs at least one name. Adding the same path twice makes two entries with separate file
    // ids; nothing is replaced.
    directories_[static_cast<size_t>(directory)].entries.push_back({ names.back(), -1, data });
    return *this;
}

RomImage& RomImage::overlay(const RomOverlay& overlay)
{
    overlays_.push_back(overlay);
    return *this;
}

// The index must be 0 to 5, since arm9_main_block() uses it directly on an array of six words. A
// repeated index keeps the last value.
RomImage& RomImage::module_param(uint32_t index, uint32_t value)
{
    module_params_[index] = value;
    return *this;
}

RomImage& RomImage::name_table(const Bytes& fnt, uint32_t file_count)
{
    raw_fnt_ = fnt;
    raw_file_count_ = file_count;
    // From here on build() ignores the folder tree, so files added with file() do not reach the
    // image.
    raw_ = true;
    return *this;
}

// The id is checked in build(), because the number of files is not settled until then.
RomImage& RomImage::fat_entry(uint32_t id, uint32_t start, uint32_t end)
{
    fat_overrides_[id] = { start, end };
    return *this;
}

Bytes RomImage::file_data(uint32_t id)
{
    return pattern_bytes(16 + id % 7, 100 + id);
}

Bytes RomImage::arm9_main_block() const
{
    Bytes main = arm9_main_.empty() ? pattern_bytes(kRomArm9MainSize, 70) : arm9_main_;
    // A short main block is extended with zeros so that the module parameters fit inside it.
    if (main.size() < native_rom::kModuleParamsOffset + native_rom::kModuleParamsSize)
        main.resize(native_rom::kModuleParamsOffset + native_rom::kModuleParamsSize, 0);
    uint32_t dataSize = 0;
    for (const RomAutoload& block : autoloads_)
        dataSize += static_cast<uint32_t>(block.bytes.size());
    // These addresses mirror the order in which build() writes the program: main block, autoload
    // data, autoload list. With the defaults the data starts at 0x02170000 and, after 0x500 bytes,
    // the list at 0x02170500.
    const uint32_t dataStart = arm9_load_ + static_cast<uint32_t>(main.size());
    const uint32_t listStart = dataStart + dataSize;
    const uint32_t listEnd = listStart + static_cast<uint32_t>(autoloads_.size()) * native_rom::kAutoloadEntrySize;
    uint32_t params[6] = { listStart, listEnd, dataStart, listEnd, listEnd + 0x1000, 0 };
    for (const auto& [index, value] : module_params_)
        params[index] = value;
    for (uint32_t i = 0; i < 6; ++i)
        rom_put32(main, native_rom::kModuleParamsOffset + 4 * i, params[i]);
    return main;
}

Bytes RomImage::build() const
{
    // The ARM9 program: main block, autoload data, autoload list.
    ByteWriter arm9;
    arm9.bytes(arm9_main_block());
    for (const RomAutoload& block : autoloads_)
        arm9.bytes(block.bytes);
    for (const RomAutoload& block : autoloads_)
        arm9.u32(block.load).u32(static_cast<uint32_t>(block.bytes.size())).u32(block.bss);

    // The name table and the files in file-id order (overlays first).
    std::vector<Bytes> files;
    // Overlay i thereby gets file id i, which the overlay table below relies on.
    for (const RomOverlay& overlay : overlays_)
        files.push_back(overlay.bytes);
    Bytes fnt;
    if (raw_) {
        fnt = raw_fnt_;
        for (uint32_t i = 0; i < raw_file_count_; ++i)
            files.push_back(file_data(static_cast<uint32_t>(files.size())));
    } else {
        std::vector<FntDirectory> table(directories_.size());
        for (size_t d = 0; d < directories_.size(); ++d) {
            // Ids run on through a folder's files, so only the first is stored. With one overlay
            // and the files a/b/c.bin, a/empty and top, the root starts at 1 (top), a at 2 (empty)
            // and b at 3 (c.bin).
            table[d].first_file = static_cast<uint16_t>(files.size());
            for (const Entry& entry : directories_[d].entries) {
                if (entry.directory >= 0) {
                    const auto id = static_cast<uint16_t>(native_rom::kRootDirectoryId + entry.directory);
                    table[d].entries.push_back(fnt_dir(entry.name, id));
                } else {
                    table[d].entries.push_back(fnt_file(entry.name));
                    files.push_back(entry.data);
                }
            }
        }
        fnt = fnt_table(table);
    }

    Bytes image(kRomHeaderSize, 0);
    const std::string title = "KORVATH TEST";
    std::copy(title.begin(), title.end(), image.begin());
    image.resize(kRomArm9Offset, 0);
    const Bytes arm9Bytes = arm9.take();
    image.insert(image.end(), arm9Bytes.begin(), arm9Bytes.end());
    const uint32_t arm7At = rom_append(image, arm7_);

    ByteWriter overlayTable;
    for (size_t i = 0; i < overlays_.size(); ++i) {
        const RomOverlay& overlay = overlays_[i];
        // Signed 64-bit arithmetic lets a negative delta state a smaller size: 0x40 bytes with
        // -0x10 gives 0x30.
        const auto size = static_cast<uint32_t>(static_cast<int64_t>(overlay.bytes.size()) + overlay.size_delta);
        overlayTable.u32(overlay.id).u32(overlay.load).u32(size).u32(overlay.bss);
        overlayTable.u32(overlay.load).u32(overlay.load).u32(static_cast<uint32_t>(i)).u32(overlay.flags);
    }
    const Bytes overlayBytes = overlayTable.take();
    const uint32_t overlaysAt = rom_append(image, overlayBytes);
    const uint32_t fntAt = rom_append(image, fnt);
    // Reserves zeroed entries ahead of the files; the loop below fills each one once its file has
    // an offset. An empty file gets equal start and end.
    const uint32_t fatAt = rom_append(image, Bytes(files.size() * native_rom::kFatEntrySize, 0));
    for (size_t id = 0; id < files.size(); ++id) {
        const uint32_t start = rom_append(image, files[id]);
        rom_put32(image, fatAt + id * 8, start);
        rom_put32(image, fatAt + id * 8 + 4, start + static_cast<uint32_t>(files[id].size()));
    }
    // Runs after the real ranges are written so that overrides win; an id beyond the table throws
    // rather than writing over other bytes.
    for (const auto& [id, range] : fat_overrides_) {
        if (id >= files.size())
            throw std::invalid_argument("RomImage::fat_entry: no file id " + std::to_string(id));
        rom_put32(image, fatAt + id * 8, range.first);
        rom_put32(image, fatAt + id * 8 + 4, range.second);
    }
    // Only ever lengthens the image; a smaller pad_to() size cuts nothing.
    if (image.size() < pad_to_)
        image.resize(pad_to_, kRomFill);

    // The position in this list decides the header field, so the order must stay. The ARM9 size
    // covers the autoload data and list too.
    const uint32_t words[] = { kRomArm9Offset, arm9_load_ + 0x800, arm9_load_, static_cast<uint32_t>(arm9Bytes.size()),
        arm7At, kRomArm7Load, kRomArm7Load, static_cast<uint32_t>(arm7_.size()), fntAt,
        static_cast<uint32_t>(fnt.size()), fatAt, static_cast<uint32_t>(files.size() * native_rom::kFatEntrySize),
        overlaysAt, static_cast<uint32_t>(overlayBytes.size()) };
    for (size_t i = 0; i < sizeof words / sizeof words[0]; ++i)
        rom_put32(image, native_rom::kArm9Words + 4 * i, words[i]);
    return image;
}

Bytes sample_rom_image()
{
    return WorkerRom().build();
}

int run_fuzz_seed_rom_command(int argc, char** argv)
{
    // Small programs keep the seeds short; the reader needs only the module parameters of the ARM9 program.
    const Bytes smallMain = pattern_bytes(0xC00, 80);
    // Returns a fresh copy on each call, so one seed's changes never show up in another.
    auto small = [&] { return RomImage().arm9_main(smallMain).arm7(pattern_bytes(0x40, 81)); };
    return write_fuzz_seeds("fuzz-seed-rom", argc, argv,
        {
            { "empty-tree", small().build() },
            { "nested",
                small()
                    .overlay({ 0, 0x021A0000, 0x20, pattern_bytes(0x40, 82) })
                    .file("a/b/c.bin", pattern_bytes(8, 83))
                    .file("a/empty", {})
                    .file("top", pattern_bytes(4, 84))
                    .build() },
            { "cycle",
                small()
                    .name_table(
                        fnt_table({ { 0, { fnt_dir("loop", 0xF001) } }, { 0, { fnt_dir("back", 0xF000) } } }), 0)
                    .build() },
            { "unsafe-name", small().file_at({ ".." }, pattern_bytes(4, 85)).build() },
            { "compressed-overlay", small().overlay({ 1, 0x021A0000, 0, pattern_bytes(0x40, 86), 1 }).build() },
            { "bad-layout", small().module_param(5, 0x02000100).build() },
        });
}

} // namespace kit
