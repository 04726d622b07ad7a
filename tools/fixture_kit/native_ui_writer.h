// Writer of ui_data.bin, the ui text and font file: "KEU1", u32 bank count, u32 string count, u32 string block
// size, 256 glyph widths, 256 glyph bitmaps of 64 bytes, 48 banks {u32 first id, u32 first index, u32 count}, the
// string offsets, the string block.
//
// The default file has 48 banks whose first ids fall from 0xEB000000 to 0 in steps of 0x05000000, a handful of
// texts (one entry without a string) and invented glyphs. Single fields can be overridden to damage the file.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/prepared_folder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class UiDataBuilder {
public:
    static constexpr uint32_t kBanks = 48;
    static constexpr uint32_t kGlyphs = 256;
    static constexpr uint32_t kGlyphBytes = 64;

    // The default contents described above.
    UiDataBuilder();

    // Contents.
    // Appends a text (or, with nullopt, an entry without a string) to a bank; answers its text id.
    uint32_t add_text(uint32_t bank, const std::optional<std::string>& text);
    // Replaces every bank's first id (48 values); the texts stay in their banks.
    UiDataBuilder& first_ids(const std::array<uint32_t, kBanks>& ids);
    UiDataBuilder& glyph_width(uint32_t glyph, uint8_t width);
    UiDataBuilder& glyph_pixel_byte(uint32_t glyph, uint32_t index, uint8_t value);
    // The whole bitmap of a glyph drawn as rows of pixels, top row first: one character per pixel, a hexadecimal
    // digit for its 4-bit value or '.' for 0; at most 16 rows of at most 8 pixels, the rest 0. A row is stored as
    // 4 bytes, two pixels per byte, the left pixel in the low nibble. Throws std::invalid_argument otherwise.
    UiDataBuilder& glyph_picture(uint32_t glyph, const std::vector<std::string>& rows);

    // Overrides of stored fields (damage).
    UiDataBuilder& magic(const std::string& four);
    UiDataBuilder& stored_bank_count(uint32_t count);
    UiDataBuilder& stored_string_count(uint32_t count);
    UiDataBuilder& stored_block_size(uint32_t size);
    // The stored bank record `bank` (all three fields).
    UiDataBuilder& bank_record(uint32_t bank, uint32_t first_id, uint32_t first_index, uint32_t count);
    // The stored offset of string table entry `index`.
    UiDataBuilder& string_offset(uint32_t index, uint32_t offset);
    // Extra strings appended to the table that no bank names (they raise the string count).
    UiDataBuilder& unbanked_strings(uint32_t count);
    // The text of extra string `index`.
    static std::string unbanked_text(uint32_t index);
    UiDataBuilder& block_first_byte(uint8_t value);
    UiDataBuilder& block_last_byte(uint8_t value);
    UiDataBuilder& trailing_bytes(size_t count);

    // Queries of the default layout.
    uint32_t first_id(uint32_t bank) const { return firstIds_[bank]; }
    uint32_t bank_size(uint32_t bank) const { return static_cast<uint32_t>(texts_[bank].size()); }
    // The first string table entry of a bank.
    uint32_t first_index(uint32_t bank) const;
    // The string count and block size the file will hold (before overrides).
    uint32_t string_count() const;
    uint32_t block_size() const;
    uint8_t glyph_width_of(uint32_t glyph) const { return widths_[glyph]; }
    const std::array<uint8_t, kGlyphBytes>& glyph(uint32_t glyph) const { return glyphs_[glyph]; }

    // The whole file.
    Bytes bytes() const;
    // Writes it as build/native/ui_data.bin.
    bool write(const PreparedFolder& folder) const;

private:
    std::string magic_ = "KEU1";
    std::array<uint32_t, kBanks> firstIds_ {};
    std::array<std::vector<std::optional<std::string>>, kBanks> texts_;
    std::array<uint8_t, kGlyphs> widths_ {};
    std::array<std::array<uint8_t, kGlyphBytes>, kGlyphs> glyphs_ {};
    uint32_t unbanked_ = 0;
    std::optional<uint32_t> bankCount_;
    std::optional<uint32_t> stringCount_;
    std::optional<uint32_t> blockSize_;
    std::vector<std::pair<uint32_t, std::array<uint32_t, 3>>> bankOverrides_;
    std::vector<std::pair<uint32_t, uint32_t>> offsetOverrides_;
    std::optional<uint8_t> blockFirst_;
    std::optional<uint8_t> blockLast_;
    size_t trailing_ = 0;
};

// Writes the default ui_data.bin into the folder.
bool write_ui_data(const PreparedFolder& folder);

// kest_fixture fuzz-seed-ui DIR: valid and damaged ui_data.bin files as fuzz seeds.
int run_fuzz_seed_ui_command(int argc, char** argv);

} // namespace kit
