// Synthetic handheld ROM images for the setup worker: header, ARM9 program with its module parameters and autoload
// blocks, ARM7 program, ARM9 overlay table and overlays, and a file system of nested folders, all with invented
// contents. Damage is made on purpose through the raw name table and allocation-table overrides:
//     kit::Bytes image = kit::RomImage().file("data/a.bin", bytes).file("empty", {}).build();
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kit {

// The ARM9 program's load address and the default sizes of its parts.
inline constexpr uint32_t kRomArm9Base = 0x02000000;
// The main block reaches past handheld address 0x02151634 + 724, where the sound driver's volume table lies, and
// past the tables that the worker's writers read up to 0x0216D800.
inline constexpr uint32_t kRomArm9MainSize = 0x170000;
inline constexpr uint32_t kRomArm7Load = 0x02380000;

// One ARM9 autoload block.
struct RomAutoload {
    uint32_t load;
    Bytes bytes;
    uint32_t bss;
};

// One ARM9 overlay.
struct RomOverlay {
    uint32_t id;
    uint32_t load;
    uint32_t bss;
    Bytes bytes;
    uint32_t flags = 0; // the table's flags word (compression); 0 for a plain overlay
    int64_t size_delta = 0; // added to the size in memory that the table states (damage)
};

// One directory of a hand-made name table: its first file id and its sub-table entries (fnt_file / fnt_dir), in
// order; the terminating 0 is added.
struct FntDirectory {
    uint16_t first_file;
    std::vector<Bytes> entries;
};
// A file entry of a sub-table: the length byte and the name.
Bytes fnt_file(const std::string& name);
// A subdirectory entry: the length byte with bit 7, the name and the directory id (0xF000 and up).
Bytes fnt_dir(const std::string& name, uint16_t id);
// A whole name table: the main table (one 8-byte entry per directory) and the sub-tables.
Bytes fnt_table(const std::vector<FntDirectory>& directories);

class RomImage {
public:
    // An image with the default ARM9 program (main block of kRomArm9MainSize bytes, autoload blocks at 0x01FF8000
    // and 0x027C0000), a 4 KiB ARM7 program, no overlays and an empty root folder.
    RomImage();

    // Adds a file at a path of names joined with '/', making its folders; files keep the order they were added in
    // within each folder.
    RomImage& file(const std::string& path, const Bytes& data);
    // Adds a file at a path given name by name (names may hold '/', '\\' or be ".." on purpose).
    RomImage& file_at(const std::vector<std::string>& names, const Bytes& data);
    RomImage& overlay(const RomOverlay& overlay);
    RomImage& arm9_main(const Bytes& main)
    {
        arm9_main_ = main;
        return *this;
    }
    RomImage& autoloads(const std::vector<RomAutoload>& blocks)
    {
        autoloads_ = blocks;
        return *this;
    }
    RomImage& arm9_load(uint32_t load)
    {
        arm9_load_ = load;
        return *this;
    }
    RomImage& arm7(const Bytes& program)
    {
        arm7_ = program;
        return *this;
    }
    // Overrides module parameter `index` (0 autoload list start .. 5 compressed-program end) as written.
    RomImage& module_param(uint32_t index, uint32_t value);
    // Replaces the file tree's name table by a hand-made one whose files take `file_count` allocation entries after
    // the overlays' (file id i gets the bytes `file_data(i)`).
    RomImage& name_table(const Bytes& fnt, uint32_t file_count);
    // Overrides the allocation entry of a file id (start and end image offsets as written).
    RomImage& fat_entry(uint32_t id, uint32_t start, uint32_t end);
    // Appends 0xFF bytes until the image holds `size` bytes.
    RomImage& pad_to(size_t size)
    {
        pad_to_ = size;
        return *this;
    }

    Bytes build() const;

    // The bytes a hand-made name table's file id gets.
    static Bytes file_data(uint32_t id);
    // The ARM9 main block's bytes that build() writes (the default pattern, or arm9_main, with the module parameters).
    Bytes arm9_main_block() const;

private:
    struct Entry {
        std::string name;
        int directory; // the subdirectory's index, -1 for a file
        Bytes data;
    };
    struct Directory {
        std::vector<Entry> entries;
    };
    int subdirectory(int parent, const std::string& name);

    Bytes arm9_main_;
    std::vector<RomAutoload> autoloads_;
    uint32_t arm9_load_ = kRomArm9Base;
    Bytes arm7_;
    std::vector<RomOverlay> overlays_;
    std::vector<Directory> directories_;
    std::map<uint32_t, uint32_t> module_params_;
    Bytes raw_fnt_;
    uint32_t raw_file_count_ = 0;
    bool raw_ = false;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> fat_overrides_;
    size_t pad_to_ = 0;
};

// A sample image of every part: overlays 0 to 6, nested folders, an empty file and data/sound_data.sdat, holding
// what the worker's writers read (kit::WorkerRom).
Bytes sample_rom_image();

// kest_fixture "fuzz-seed-rom DIR": writes valid and damaged images as fuzz seeds.
int run_fuzz_seed_rom_command(int argc, char** argv);

} // namespace kit
