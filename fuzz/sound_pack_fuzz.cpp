// Fuzzes the sound driver pack's loader. The first input byte picks the form: 0, the rest is a whole pack; 1, the
// rest is a header and a record table placed between the kit pack's segment and volume table and its data image
// (so that the record checks run on a real image). An accepted pack has 363 records in ascending id order, and
// every sequence record's first command and bank lie inside the image.
//
// The kit's pack without its stream is the template (kit::SoundPack::drop_stream): the stream alone is 2.4 MB, and
// copying, hashing and loading it made each input take a twentieth of a second. The pack is put together in one
// buffer that every input reuses.
#include "fuzz/fuzz_require.h"
#include "game/sound/driver_pack.h"
#include "tools/fixture_kit/sound_pack_writer.h"

#include <cstddef>
#include <cstdint>

namespace {

// The kit pack's parts, built once.
struct Template {
    kit::Bytes segment_and_volume;
    kit::Bytes image;
};

const Template& kit_template()
{
    static const Template parts = [] {
        kit::SoundPack pack;
        pack.drop_stream();
        Template t;
        t.segment_and_volume = pack.segment;
        t.segment_and_volume.insert(t.segment_and_volume.end(), pack.volume_table.begin(), pack.volume_table.end());
        t.image = pack.image;
        return t;
    }();
    return parts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int opened = 0;
    if (data[0] == 0) {
        opened = kest_driver_open_bytes(data + 1, size - 1);
    } else {
        if (size < 17)
            return 0;
        const Template& parts = kit_template();
        static kit::Bytes pack;
        pack.assign(data + 1, data + 17);
        pack.insert(pack.end(), parts.segment_and_volume.begin(), parts.segment_and_volume.end());
        pack.insert(pack.end(), data + 17, data + size);
        pack.insert(pack.end(), parts.image.begin(), parts.image.end());
        opened = kest_driver_open_bytes(pack.data(), pack.size());
    }
    if (opened == 0) {
        fuzz_require(kest_driver_opened() == 0 && kest_driver_memory() == 2620 && kest_driver_count() == 0);
        return 0;
    }
    fuzz_require(kest_driver_count() == kPackRecordCount);
    for (uint32_t i = 0; i < kest_driver_count(); ++i) {
        const SoundRecord* record = kest_driver_record(i);
        fuzz_require(i == 0 || record->id > kest_driver_record(i - 1)->id);
        if (record->id == kPackStreamId)
            continue;
        fuzz_require(kest_probe_qv_address(record->address + record->offset, 16) != nullptr);
        fuzz_require(sample_memory(record->bank) != nullptr);
    }
    kest_driver_close();
    return 0;
}
