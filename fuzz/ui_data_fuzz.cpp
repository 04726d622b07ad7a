// Fuzzes the ui_data.bin parser: any input is refused or accepted without a fault, and an accepted file keeps every
// bank and string offset inside the tables it describes.
#include "fuzz/fuzz_require.h"
#include "game/shell/data/native_ui.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto parsed = std::make_unique<native_ui::UiParsed>();
    if (!native_ui::parse_ui(data, size, parsed.get()))
        return 0;
    const uint64_t strings = parsed->offsets.size();
    fuzz_require(strings <= kUiMaxStrings);
    fuzz_require(!parsed->block.empty() && parsed->block.front() == 0 && parsed->block.back() == 0);
    for (const UiTextBank& bank : parsed->banks)
        fuzz_require(uint64_t { bank.first_index } + bank.count <= strings);
    for (uint32_t offset : parsed->offsets)
        fuzz_require(offset == kUiNoString || offset < parsed->block.size());
    for (uint8_t width : parsed->widths)
        fuzz_require(width <= kGlyphMaxWidth);
    return 0;
}
