// The pinned values a preparation of the fixture kit's ROM image needs, supplied by the tests (the product's own
// values are those of the supported image, which no test has): the lines of the pin file that "kest_fixture rom"
// writes beside the image, and the size and SHA-256 of the sound pack that the image's sound inputs yield.
#pragma once

#include "game/shell/runtime/pinned_values.h"
#include "game/shell/runtime/rom_image.h"
#include "platform/digest.h"
#include "setup_worker/prepare_driver_data.h"
#include "setup_worker/setup_error.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kest_test {

// Pins every "NAME VALUE" line of `pin_file` and the pack's two values; answers "" or what went wrong.
inline std::string pin_kit_rom_values(const std::string& pin_file, const std::vector<uint8_t>& image)
{
    std::ifstream in(pin_file);
    if (!in)
        return "cannot read " + pin_file;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t blank = line.find(' ');
        if (line.empty())
            continue;
        if (blank == std::string::npos || !port_pin_set(line.substr(0, blank).c_str(), line.substr(blank + 1)))
            return "cannot pin the line '" + line + "' of " + pin_file;
    }
    try {
        const native_rom::ProgramWords arm7 = native_rom::program_words(image, native_rom::kArm7Words);
        const native_rom::ProgramWords arm9 = native_rom::program_words(image, native_rom::kArm9Words);
        // The volume table lies at 0x02151634 of the ARM9 program, which loads at 0x02000000.
        const native_rom::ByteView volumes
            = native_rom::image_region(image, uint64_t { arm9.rom_offset } + 0x151634, 724);
        native_rom::ByteView archive;
        for (const native_rom::RomFile& file : native_rom::file_table(image))
            if (file.path == "data/sound_data.sdat")
                archive = file.bytes;
        std::string summary;
        const std::vector<uint8_t> pack = setup::sound_pack_bytes(
            archive, native_rom::image_region(image, arm7.rom_offset, arm7.size), volumes, summary);
        port_pin_set("kest.bin.size", std::to_string(pack.size()));
        port_pin_set("kest.bin.sha256", platform::sha256_hex(pack.data(), pack.size()));
    } catch (const std::exception& error) {
        return std::string("the image's sound inputs yield no pack: ") + error.what();
    }
    return "";
}

} // namespace kest_test
