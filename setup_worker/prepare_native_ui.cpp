/*
 * Turns overlay 0's font and text banks into one file, ui_data.bin. write_ui finds the tables by
 * symbol name and reads them through ui_read, which checks the range. It unpacks the glyphs to a
 * fixed size, then walks the banks and turns each text address into an offset in a shared string
 * blob. The sections are collected in separate buffers and joined last, because the header in
 * front needs their final counts.
 */
#include "setup_worker/prepare_native_ui.h"

#include "setup_worker/art_sources.h"
#include "setup_worker/layout_lists.h"
#include "setup_worker/prepared_files.h"
#include "setup_worker/setup_error.h"

#include <map>
#include <vector>

namespace setup {

namespace {

constexpr uint32_t kUiGlyphs = 256;
constexpr uint32_t kUiGlyphBytes = 64;
constexpr uint32_t kUiGlyphRows = 16;
// Four bytes for up to 8 pixels, so two pixels share a byte; 16 such rows make the 64 bytes of a
// glyph.
constexpr uint32_t kUiGlyphRowBytes = 4;
constexpr uint32_t kUiGlyphMaxWidth = 8;
constexpr uint32_t kUiBankPairs = 49;
// Marks an entry with no text at all, as distinct from offset 0, which is an empty text.
constexpr uint32_t kUiNoText = 0xFFFFFFFF;

// `length` bytes of overlay 0 at a handheld address.
native_rom::ByteView ui_read(const native_rom::Overlay& overlay, uint32_t address, uint64_t length)
{
    const uint64_t start = static_cast<uint64_t>(address) - overlay.load_address;
    // An address below the load address would wrap `start`, so it is tested first. The sum is in
    // 64 bits, so a large length can't wrap past the size check.
    if (address < overlay.load_address || start + length > overlay.bytes.size())
        throw SetupError("UI data reference is outside the overlay");
    return overlay.bytes.subspan(static_cast<size_t>(start), static_cast<size_t>(length));
}

} // namespace

void write_ui(const std::string& path, const native_rom::Overlay& overlay0, const WorkerData& data)
{
    const SymbolTable symbols = parse_symbols(data.text(kOverlay0SymbolsPath));
    const native_rom::ByteView widths = ui_read(overlay0, symbols.require("Ov000_gGlyphWidths").address, kUiGlyphs);
    const native_rom::ByteView pixels = ui_read(overlay0, symbols.require("Ov000_gGlyphPixels").address, kUiGlyphs * 4);
    const native_rom::ByteView banks = ui_read(overlay0, symbols.require("gTextBanks").address, kUiBankPairs * 8);

    std::vector<uint8_t> glyphs(kUiGlyphs * kUiGlyphBytes, 0);
    for (uint32_t glyph = 0; glyph < kUiGlyphs; ++glyph) {
        const uint32_t width = widths[glyph];
        if (width > kUiGlyphMaxWidth)
            throw SetupError("Glyph width exceeds the original 8-pixel tile");
        // The glyph stays all zero, and its pixel address is not followed.
        if (width == 0)
            continue;
        // Fixed: the handheld packs each row into (width + 1) / 2 bytes, and copying those bytes one after another
        // and zero-filling to 64 would garble every glyph narrower than 7 pixels, since the game reads a glyph as 16
        // rows of 4 bytes; each row is re-strided to 4 bytes instead (widths 7 and 8 are the same either way).
        const uint32_t rowBytes = (width + 1) / 2;
        const native_rom::ByteView source
            = ui_read(overlay0, native_rom::image_u32(pixels, 4 * glyph), rowBytes * kUiGlyphRows);
        // Width 5 gives 3 bytes a row: row 2, column 1 is read from source byte 7 and stored at
        // byte 9 of the glyph. The unused fourth byte stays zero.
        for (uint32_t row = 0; row < kUiGlyphRows; ++row)
            for (uint32_t column = 0; column < rowBytes; ++column)
                glyphs[glyph * kUiGlyphBytes + row * kUiGlyphRowBytes + column] = source[row * rowBytes + column];
    }

    const uint64_t fileEnd = static_cast<uint64_t>(overlay0.load_address) + overlay0.bytes.size();
    std::vector<uint8_t> records;
    std::vector<uint8_t> entries;
    // The leading NUL makes offset 0 an empty string, which the BSS texts below rely on.
    std::vector<uint8_t> blob { 0 };
    // Keyed by address, so a text that two entries share is stored once, but equal texts at two
    // addresses are stored twice.
    std::map<uint32_t, uint32_t> offsets;
    uint32_t bankCount = 0;
    uint32_t entryCount = 0;
    for (uint32_t pair = 0; pair < kUiBankPairs; ++pair) {
        const uint32_t firstId = native_rom::image_u32(banks, 8 * pair);
        const uint32_t table = native_rom::image_u32(banks, 8 * pair + 4);
        // A zero table address ends the list before the 49 pairs are used up.
        if (table == 0)
            break;
        auto size = symbols.size_at.find(table);
        if (size == symbols.size_at.end())
            throw SetupError("Text bank table at " + art_address(table) + " is not in the symbol list");
        // The table carries no length of its own; the symbol's size gives it, at 4 bytes per
        // address, so 40 bytes mean 10 entries.
        const uint32_t count = size->second / 4;
        append_u32(records, firstId);
        // The index of the bank's first entry in the common entry list: after a first bank of 10
        // entries, the second starts at 10.
        append_u32(records, entryCount);
        append_u32(records, count);
        const native_rom::ByteView addresses = ui_read(overlay0, table, static_cast<uint64_t>(count) * 4);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t address = native_rom::image_u32(addresses, 4 * i);
            uint32_t entry;
            // The order of these tests matters: null and BSS addresses lie outside the file bytes
            // and would fail the range check in the last branch.
            if (address == 0) {
                entry = kUiNoText;
            } else if (address >= fileEnd && address < fileEnd + overlay0.bss_size) {
                entry = 0; // a text in the overlay's BSS is empty
            } else if (auto known = offsets.find(address); known != offsets.end()) {
                entry = known->second;
            } else {
                if (address < overlay0.load_address || address >= fileEnd)
                    throw SetupError("String address is outside the overlay");
                const uint8_t* text = overlay0.bytes.data() + (address - overlay0.load_address);
                const uint8_t* end = text;
                const uint8_t* limit = overlay0.bytes.data() + overlay0.bytes.size();
                // Bounded by the end of the overlay, so a text without its NUL ends in the error
                // below and not in a read past the data.
                while (end < limit && *end != 0)
                    ++end;
                if (end == limit)
                    throw SetupError("String at " + art_address(address) + " has no terminating NUL");
                // Taken before the insert, so it is where the text will start: a first text of two
                // letters is at 1, and the next at 4.
                entry = static_cast<uint32_t>(blob.size());
                blob.insert(blob.end(), text, end + 1);
                offsets[address] = entry;
            }
            append_u32(entries, entry);
        }
        entryCount += count;
        ++bankCount;
    }

    // The header takes 16 bytes, so the widths start at 16, the glyphs at 272 and the bank records
    // at 16,656. What follows is found from the counts: 12 bytes per bank, then 4 per entry.
    std::vector<uint8_t> file { 'K', 'E', 'U', '1' };
    append_u32(file, bankCount);
    append_u32(file, entryCount);
    append_u32(file, static_cast<uint32_t>(blob.size()));
    file.insert(file.end(), widths.begin(), widths.end());
    file.insert(file.end(), glyphs.begin(), glyphs.end());
    file.insert(file.end(), records.begin(), records.end());
    file.insert(file.end(), entries.begin(), entries.end());
    file.insert(file.end(), blob.begin(), blob.end());
    write_whole_file(path, file.data(), file.size());
}

} // namespace setup
