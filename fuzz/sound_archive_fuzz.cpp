// Fuzzes the setup worker's sound archive reader and the sound driver pack built from it (with the kit's ARM7
// program and volume table): any input is refused with SetupError or read; every file of a read archive lies inside
// the input, and a built pack holds its header, segment, volume table, records and data image.
#include "fuzz/fuzz_require.h"
#include "setup_worker/prepare_driver_data.h"
#include "setup_worker/setup_error.h"
#include "setup_worker/sound_archive.h"
#include "tools/fixture_kit/sound_archive_writer.h"
#include "tools/fixture_kit/sound_hw_writer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const kit::Bytes arm7 = kit::arm7_program();
    static const kit::Bytes volume_table = kit::volume_table();
    const native_rom::ByteView input(data, size);
    try {
        const setup::SoundArchive archive = setup::read_sound_archive(input);
        for (const native_rom::ByteView& file : archive.files)
            fuzz_require(file.data() >= data && file.data() + file.size() <= data + size);
    } catch (const setup::SetupError&) {
        return 0;
    }
    try {
        std::string summary;
        const std::vector<uint8_t> pack = setup::sound_pack_bytes(input, arm7, volume_table, summary);
        fuzz_require(pack.size() >= 16 + 63624 + 724 + 1024);
        const uint32_t records = pack[8] | pack[9] << 8 | pack[10] << 16 | static_cast<uint32_t>(pack[11]) << 24;
        fuzz_require(records >= 1);
        fuzz_require(pack.size() < 16 + 63624 + 724 + uint64_t { records } * 24 + (64u << 20));
    } catch (const setup::SetupError&) {
    }
    return 0;
}
