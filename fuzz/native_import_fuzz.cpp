// Fuzzes the reader of the native import file and the applying of its progress: any bytes are accepted or refused
// whole, and an accepted image applied to a profile leaves the imported progress and the play records' settings
// within their ranges.
#include "fuzz/fuzz_require.h"
#include "game/saves/campaign_progress.h"
#include "game/saves/progress_image.h"
#include "game/saves/retail_image.h"
#include "game/saves/save_records.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto image = std::make_unique<uint8_t[]>(kRetailProgressImageSize);
    std::memset(image.get(), 0xA5, kRetailProgressImageSize);
    if (!native_import_parse(data, size, image.get())) {
        for (uint32_t at = 0; at < kRetailProgressImageSize; ++at)
            fuzz_require(image[at] == 0xA5);
        return 0;
    }
    fuzz_require(size == kNativeImportFileSize);
    fuzz_require(std::memcmp(image.get(), data + kNativeImportMarkerSize, kRetailProgressImageSize) == 0);
    for (uint32_t profile = 0; profile < 3; ++profile) {
        retail_progress_apply(image.get(), profile);
        const CampaignImported& imported = port_campaign_imported();
        fuzz_require(imported.mission <= 25 && imported.labs <= 7 && imported.done_mask < (1u << 28));
        fuzz_require(save_records_state.gPlayRecords[18] <= 4 && save_records_state.gPlayRecords[14] <= 1);
        for (uint32_t slot = 0; slot < 3; ++slot) {
            const uint8_t* map = port_retail_design_map(slot);
            fuzz_require(map == nullptr || port_retail_design_record_valid(map) == 1);
        }
    }
    return 0;
}
