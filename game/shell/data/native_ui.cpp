/*
 * Loads the game's texts and small font from one file and answers lookups from the kept copy. A
 * load reads the whole file into memory, checks it into a temporary UiParsed, and only then
 * replaces ui_data and ui_glyphs, so a rejected file changes nothing. Text_Get triggers the load
 * itself, whereas the glyph check works on whatever tables are present. A non-null string block
 * marks the data as loaded, and entries and glyph pointers refer into ui_data's own storage.
 */
#include "game/shell/data/native_ui.h"

#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/runtime/native_data.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Fixed part of ui_data.bin: magic, three counts, widths, bitmaps and banks.
constexpr uint64_t kUiFixedSize = 4 + 3 * 4 + kGlyphCount + kGlyphCount * kGlyphBytes + kUiBankCount * 12;
// The largest valid ui_data.bin.
constexpr uint64_t kUiMaxFileSize = kUiFixedSize + uint64_t { kUiMaxStrings } * 4 + kUiMaxStringBlock;

} // namespace

UiGlyphsState ui_glyphs;

namespace native_ui {

NativeUiState ui_data;

// Fields are consumed strictly in file order, each checked before later steps rely on it. On
// failure *out may be partly filled, so callers must discard it.
bool parse_ui(const uint8_t* bytes, uint64_t size, UiParsed* out)
{
    ByteCursor cursor(bytes, size);
    const uint8_t* magic;
    if (!cursor.take(4, &magic) || std::memcmp(magic, kUiDataMagic, 4) != 0)
        return false;
    uint32_t bankCount;
    uint32_t stringCount;
    uint32_t blockSize;
    if (!cursor.u32le(&bankCount) || bankCount != kUiBankCount)
        return false;
    if (!cursor.u32le(&stringCount) || stringCount > kUiMaxStrings)
        return false;
    if (!cursor.u32le(&blockSize) || blockSize == 0 || blockSize > kUiMaxStringBlock)
        return false;
    if (!cursor.copy(out->widths, kGlyphCount))
        return false;
    for (uint8_t width : out->widths)
        if (width > kGlyphMaxWidth)
            return false;
    if (!cursor.copy(out->glyphs, sizeof(out->glyphs)))
        return false;
    for (uint32_t index = 0; index < kUiBankCount; ++index) {
        UiTextBank& bank = out->banks[index];
        if (!cursor.u32le(&bank.first_id) || !cursor.u32le(&bank.first_index) || !cursor.u32le(&bank.count))
            return false;
        // The first test keeps the subtraction from wrapping, and subtracting avoids a sum that
        // could overflow. With 100 strings and a first index of 90, a count of 10 passes and 11
        // fails.
        if (bank.first_index > stringCount || bank.count > stringCount - bank.first_index)
            return false;
        // Strictly falling first ids let Text_Get stop at the first bank that is not above the id.
        if (index > 0 && bank.first_id >= out->banks[index - 1].first_id)
            return false;
    }
    out->offsets.resize(stringCount);
    for (uint32_t& offset : out->offsets)
        if (!cursor.u32le(&offset) || (offset != kUiNoString && offset >= blockSize))
            return false;
    const uint8_t* block;
    // The closing zero ends any string that starts inside the block, so no valid offset can lead a
    // reader past it. The block size was already checked to be non-zero, which makes both index
    // expressions valid.
    if (!cursor.take(blockSize, &block) || block[0] != 0 || block[blockSize - 1] != 0)
        return false;
    if (!cursor.at_end())
        return false;
    out->block.assign(block, block + blockSize);
    return true;
}

int read_ui(std::FILE* file)
{
    // One byte beyond the largest valid file tells a file that is too long.
    std::vector<uint8_t> bytes;
    constexpr size_t kChunk = 65536;
    // The limit works out at 2,179,920 bytes, so the loop stops after at most 34 chunks, however
    // long the file is.
    while (bytes.size() <= kUiMaxFileSize) {
        size_t old = bytes.size();
        bytes.resize(old + kChunk);
        size_t got = std::fread(bytes.data() + old, 1, kChunk, file);
        bytes.resize(old + got);
        if (got < kChunk)
            break;
    }
    if (std::ferror(file) != 0 || bytes.size() > kUiMaxFileSize)
        return 0;

    // Kept on the heap because the glyph bitmaps alone take 16 KiB.
    auto parsed = std::make_unique<UiParsed>();
    if (!parse_ui(bytes.data(), bytes.size(), parsed.get()))
        return 0;

    // Take the data over only now that all of it is valid.
    char* block = new char[parsed->block.size()];
    std::memcpy(block, parsed->block.data(), parsed->block.size());
    // From here until the loop below rewrites them, old entries point into freed memory, so
    // nothing may look up a text in between. The new block was allocated first, so a failed
    // allocation leaves the old data intact.
    delete[] native_ui::ui_data.strings;
    native_ui::ui_data.strings = block;
    std::memcpy(native_ui::ui_data.banks, parsed->banks, sizeof(native_ui::ui_data.banks));
    std::memcpy(native_ui::ui_data.glyph_pixels, parsed->glyphs, sizeof(native_ui::ui_data.glyph_pixels));
    // Only the entries the file has and those an earlier file set are written: the rest of the table stays zero
    // and untouched.
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(parsed->offsets.size(), kUiMaxStrings));
    // If an earlier file set 100 entries and this one has 60, entries 0 to 59 get new values and
    // 60 to 99 become null.
    for (uint32_t index = 0; index < std::max(count, native_ui::ui_data.entry_count); ++index) {
        uint32_t offset = index < count ? parsed->offsets[index] : kUiNoString;
        native_ui::ui_data.entries[index] = offset == kUiNoString ? nullptr : native_ui::ui_data.strings + offset;
    }
    native_ui::ui_data.entry_count = count;
    std::memcpy(ui_glyphs.Ov000_gGlyphWidths, parsed->widths, sizeof(ui_glyphs.Ov000_gGlyphWidths));
    for (uint32_t glyph = 0; glyph < kGlyphCount; ++glyph)
        ui_glyphs.Ov000_gGlyphPixels[glyph] = native_ui::ui_data.glyph_pixels[glyph];
    return 1;
}

} // namespace native_ui

int port_native_ui_load()
{
    if (native_ui::ui_data.strings != nullptr)
        return 1;
    std::FILE* file = port_native_data_open("ui_data.bin");
    if (file == nullptr)
        return 0;
    int loaded = native_ui::read_ui(file);
    std::fclose(file);
    if (loaded == 0) {
        port_report_whole("Native data: ui_data.bin has invalid font/text records.");
        return 0;
    }
    return 1;
}

const char* Text_Get(uint32_t id)
{
    // A failed load leaves the block null, so the next lookup tries the file again.
    if (native_ui::ui_data.strings == nullptr && port_native_ui_load() == 0)
        return nullptr;
    for (const UiTextBank& bank : native_ui::ui_data.banks) {
        if (bank.first_id > id)
            continue;
        // The index ignores the bank's first id: in a bank starting at 0x01000010, id 0x01000012
        // gives index 0x12, not 2.
        uint32_t index = id & kTextIndexMask;
        // Quirk: an index past the first matching bank gives no text; later banks are not tried.
        if (index >= bank.count)
            return nullptr;
        return native_ui::ui_data.entries[bank.first_index + index];
    }
    return nullptr;
}

uint8_t port_font_missing_glyph(const char* text)
{
    for (const char* at = text; at != nullptr && *at != '\0'; ++at) {
        // The cast keeps codes from 128 up as positive table indices where char is signed.
        const auto character = static_cast<uint8_t>(*at);
        if (character <= ' ')
            continue;
        const uint8_t width = ui_glyphs.Ov000_gGlyphWidths[character];
        const uint8_t* glyph = ui_glyphs.Ov000_gGlyphPixels[character];
        if (width == 0 || glyph == nullptr)
            return character;
        bool body = false;
        // Searches 16 rows but only the columns within the glyph's width; a body pixel further
        // right does not count.
        for (uint32_t row = 0; row < kGlyphBytes / 4 && !body; ++row)
            for (uint32_t column = 0; column < width && !body; ++column) {
                body = cell4_pixel(glyph, column, row) == kGlyphBody;
            }
        if (!body)
            return character;
    }
    return 0;
}

void port_native_ui_reset()
{
    delete[] native_ui::ui_data.strings;
    native_ui::ui_data.strings = nullptr;
    std::memset(native_ui::ui_data.banks, 0, sizeof(native_ui::ui_data.banks));
    std::memset(native_ui::ui_data.glyph_pixels, 0, sizeof(native_ui::ui_data.glyph_pixels));
    // Must run before entry_count is cleared, since that count says how many entries need
    // clearing.
    std::fill_n(native_ui::ui_data.entries, native_ui::ui_data.entry_count, nullptr);
    native_ui::ui_data.entry_count = 0;
    std::memset(ui_glyphs.Ov000_gGlyphWidths, 0, sizeof(ui_glyphs.Ov000_gGlyphWidths));
    for (const uint8_t*& pixels : ui_glyphs.Ov000_gGlyphPixels)
        pixels = nullptr;
}
KEST_MODULE_RESET(Data, port_native_ui_reset)
