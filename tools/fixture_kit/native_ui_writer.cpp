/*
 * Builds ui_data.bin in memory from texts grouped in banks, glyph widths and glyph bitmaps, and
 * can falsify chosen fields. The setters only record values; bytes() lays out the string block,
 * the offsets and the bank records together, then applies the overrides, so a false field never
 * moves the data around it. The size and index queries repeat that layout's arithmetic without
 * building it and must change along with it. The fuzz command turns one valid default file and
 * several altered ones into seeds.
 */
#include "tools/fixture_kit/native_ui_writer.h"

#include "tools/fixture_kit/fuzz_seeds.h"

#include <cstdio>
#include <stdexcept>

namespace kit {

namespace {

// Step between the default banks' first ids; the last bank starts at 0.
constexpr uint32_t kFirstIdStep = 0x05000000;
constexpr uint32_t kMenuHelpBank = 21;
constexpr uint32_t kMenuHelpFirstId = 0x80000000u;
constexpr uint32_t kTrackTitleBank = 33;
constexpr uint32_t kTrackTitleFirstId = 0x45000000u;
// Stored offset of an entry without a string.
constexpr uint32_t kNoString = 0xFFFFFFFF;

} // namespace

UiDataBuilder::UiDataBuilder()
{
    // Bank 0 gets 47 * 0x05000000 = 0xEB000000, which still fits in 32 bits, and bank 47 gets 0.
    for (uint32_t bank = 0; bank < kBanks; ++bank)
        firstIds_[bank] = (kBanks - 1 - bank) * kFirstIdStep;
    // The bank of 0x82000000 starts at 0x80000000 instead, so that the menu's help lines (0x80000000 + n) and the
    // mode headings (0x7D000000 + n) keep apart.
    firstIds_[kMenuHelpBank] = kMenuHelpFirstId;
    // The bank of 0x46000000 starts at 0x45000000 instead, so that the Sound Room's track titles (0x45000000 + n)
    // keep apart from the Combat screen's texts (0x43000000 + n, 0x44000000 + n).
    firstIds_[kTrackTitleBank] = kTrackTitleFirstId;
    // Invented but repeatable glyphs: widths run 0..8 and so never pass the 8-pixel bitmap, and
    // the bitmap bytes wrap at 256.
    for (uint32_t glyph = 0; glyph < kGlyphs; ++glyph) {
        widths_[glyph] = static_cast<uint8_t>(glyph % 9);
        for (uint32_t index = 0; index < kGlyphBytes; ++index)
            glyphs_[glyph][index] = static_cast<uint8_t>(glyph * 7 + index * 13);
    }
    // These make 8 table entries, one of them without a string, and a string block of 1 + 39 = 40
    // bytes.
    add_text(0, "Fire");
    add_text(0, "Wait");
    add_text(1, "Infantry");
    add_text(1, std::nullopt);
    add_text(1, "Tank");
    add_text(20, "Capture");
    add_text(47, "Yes");
    add_text(47, "No");
}

// The id is the bank's first id plus the entry's position, and an entry without a string uses up a
// position too: "Tank" in bank 1 gets 0xE6000002. The id comes from the first ids at the time of
// the call, so call first_ids() before keeping any. The bank must be below 48, as nothing checks
// it here.
uint32_t UiDataBuilder::add_text(uint32_t bank, const std::optional<std::string>& text)
{
    texts_[bank].push_back(text);
    return firstIds_[bank] + static_cast<uint32_t>(texts_[bank].size() - 1);
}

UiDataBuilder& UiDataBuilder::first_ids(const std::array<uint32_t, kBanks>& ids)
{
    firstIds_ = ids;
    return *this;
}

UiDataBuilder& UiDataBuilder::glyph_width(uint32_t glyph, uint8_t width)
{
    widths_[glyph] = width;
    return *this;
}

// `index` counts bytes, not pixels: four bytes make a row, so byte 5 holds pixels 2 and 3 of row
// 1.
UiDataBuilder& UiDataBuilder::glyph_pixel_byte(uint32_t glyph, uint32_t index, uint8_t value)
{
    glyphs_[glyph][index] = value;
    return *this;
}

UiDataBuilder& UiDataBuilder::glyph_picture(uint32_t glyph, const std::vector<std::string>& rows)
{
    constexpr uint32_t kRows = 16;
    constexpr uint32_t kRowBytes = kGlyphBytes / kRows;
    if (rows.size() > kRows)
        throw std::invalid_argument("glyph picture: more than 16 rows");
    // Drawn into a local bitmap, so a throw halfway leaves the glyph as it was. Pixels not given
    // stay 0; the glyph's width is a separate field and does not follow the picture.
    std::array<uint8_t, kGlyphBytes> bitmap {};
    for (size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].size() > 2 * kRowBytes)
            throw std::invalid_argument("glyph picture: row wider than 8 pixels: " + rows[row]);
        for (size_t column = 0; column < rows[row].size(); ++column) {
            char digit = rows[row][column];
            uint32_t value = 0;
            if (digit >= '0' && digit <= '9')
                value = static_cast<uint32_t>(digit - '0');
            else if (digit >= 'A' && digit <= 'F')
                value = static_cast<uint32_t>(digit - 'A' + 10);
            else if (digit != '.')
                throw std::invalid_argument("glyph picture: not a pixel value: " + rows[row]);
            // The row "A3" gives 0x0A, then 0x30 on top: byte 0x3A. The OR relies on the bitmap
            // starting at zero.
            bitmap[row * kRowBytes + column / 2] |= static_cast<uint8_t>(column % 2 == 0 ? value : value << 4);
        }
    }
    glyphs_[glyph] = bitmap;
    return *this;
}

// Written as given, so a text of another length than four shifts every later field.
UiDataBuilder& UiDataBuilder::magic(const std::string& four)
{
    magic_ = four;
    return *this;
}

// The stored counts and the stored block size change the header only; bytes() still writes all 48
// bank records, every offset and the whole block.
UiDataBuilder& UiDataBuilder::stored_bank_count(uint32_t count)
{
    bankCount_ = count;
    return *this;
}

UiDataBuilder& UiDataBuilder::stored_string_count(uint32_t count)
{
    stringCount_ = count;
    return *this;
}

UiDataBuilder& UiDataBuilder::stored_block_size(uint32_t size)
{
    blockSize_ = size;
    return *this;
}

// Overrides are kept in call order, so the last one for a bank wins. The bank must be below 48,
// since bytes() uses it as an index.
UiDataBuilder& UiDataBuilder::bank_record(uint32_t bank, uint32_t first_id, uint32_t first_index, uint32_t count)
{
    bankOverrides_.push_back({ bank, { first_id, first_index, count } });
    return *this;
}

// `index` must be below string_count(), counted over all banks and the unbanked strings.
UiDataBuilder& UiDataBuilder::string_offset(uint32_t index, uint32_t offset)
{
    offsetOverrides_.push_back({ index, offset });
    return *this;
}

UiDataBuilder& UiDataBuilder::unbanked_strings(uint32_t count)
{
    unbanked_ = count;
    return *this;
}

UiDataBuilder& UiDataBuilder::block_first_byte(uint8_t value)
{
    blockFirst_ = value;
    return *this;
}

UiDataBuilder& UiDataBuilder::block_last_byte(uint8_t value)
{
    blockLast_ = value;
    return *this;
}

UiDataBuilder& UiDataBuilder::trailing_bytes(size_t count)
{
    trailing_ = count;
    return *this;
}

std::string UiDataBuilder::unbanked_text(uint32_t index)
{
    // Room for "x", the ten digits of the largest 32-bit number and the NUL.
    char text[16];
    std::snprintf(text, sizeof text, "x%u", static_cast<unsigned>(index));
    return text;
}

uint32_t UiDataBuilder::first_index(uint32_t bank) const
{
    // Entries without a string count too, since they hold a place in the offset table. For the
    // default contents bank 20 starts at 2 + 3 = 5.
    uint32_t index = 0;
    for (uint32_t earlier = 0; earlier < bank; ++earlier)
        index += static_cast<uint32_t>(texts_[earlier].size());
    return index;
}

uint32_t UiDataBuilder::string_count() const
{
    uint32_t count = unbanked_;
    for (const auto& bank : texts_)
        count += static_cast<uint32_t>(bank.size());
    return count;
}

uint32_t UiDataBuilder::block_size() const
{
    // Starts at 1 for the empty string at the head of the block. Entries without a string add
    // nothing here, although string_count() includes them.
    uint32_t size = 1;
    for (const auto& bank : texts_)
        for (const auto& text : bank)
            if (text)
                size += static_cast<uint32_t>(text->size() + 1);
    for (uint32_t extra = 0; extra < unbanked_; ++extra)
        size += static_cast<uint32_t>(unbanked_text(extra).size() + 1);
    return size;
}

Bytes UiDataBuilder::bytes() const
{
    // The string block starts with an empty string; every text follows with its NUL.
    ByteWriter block;
    block.u8(0);
    std::vector<uint32_t> offsets;
    std::vector<std::array<uint32_t, 3>> banks;
    for (uint32_t bank = 0; bank < kBanks; ++bank) {
        // The offsets written so far are those of the earlier banks, so their number is this
        // bank's first index; take it before the bank's own texts are added.
        banks.push_back(
            { firstIds_[bank], static_cast<uint32_t>(offsets.size()), static_cast<uint32_t>(texts_[bank].size()) });
        for (const auto& text : texts_[bank]) {
            if (!text) {
                offsets.push_back(kNoString);
                continue;
            }
            // Taken before the text is written, so it points at the first character: "Fire" is at
            // 1, "Wait" at 6, "Infantry" at 11.
            offsets.push_back(static_cast<uint32_t>(block.size()));
            block.text(*text).u8(0);
        }
    }
    for (uint32_t extra = 0; extra < unbanked_; ++extra) {
        offsets.push_back(static_cast<uint32_t>(block.size()));
        block.text(unbanked_text(extra)).u8(0);
    }
    Bytes blockBytes = block.take();
    // The block holds at least its leading NUL, so front() and back() exist even without texts.
    // Replacing the last byte takes away the final string's terminator.
    if (blockFirst_)
        blockBytes.front() = *blockFirst_;
    if (blockLast_)
        blockBytes.back() = *blockLast_;
    // Applied once every true value is known, so the strings and the remaining records stay where
    // they were.
    for (const auto& [bank, fields] : bankOverrides_)
        banks[bank] = fields;
    for (const auto& [index, offset] : offsetOverrides_)
        offsets[index] = offset;

    // The order of these writes is the file format. The default file takes 16 + 256 + 16384 + 576
    // + 32 + 40 = 17304 bytes.
    ByteWriter w;
    w.text(magic_);
    w.u32(bankCount_.value_or(kBanks));
    w.u32(stringCount_.value_or(static_cast<uint32_t>(offsets.size())));
    w.u32(blockSize_.value_or(static_cast<uint32_t>(blockBytes.size())));
    for (uint8_t width : widths_)
        w.u8(width);
    for (const auto& glyph : glyphs_)
        for (uint8_t byte : glyph)
            w.u8(byte);
    for (const auto& bank : banks)
        w.u32(bank[0]).u32(bank[1]).u32(bank[2]);
    for (uint32_t offset : offsets)
        w.u32(offset);
    w.bytes(blockBytes);
    // These bytes lie past the string block and are not counted in the stored block size.
    w.fill(trailing_, 0x33);
    return w.take();
}

bool UiDataBuilder::write(const PreparedFolder& folder) const
{
    return folder.write_native("ui_data.bin", bytes());
}

bool write_ui_data(const PreparedFolder& folder)
{
    return UiDataBuilder().write(folder);
}

// Each seed starts from a fresh default builder, so it differs from the valid file in one respect.
// Offset 4000 lies far beyond the 40-byte block, and '!' overwrites the NUL that ends "No".
int run_fuzz_seed_ui_command(int argc, char** argv)
{
    return write_fuzz_seeds("fuzz-seed-ui", argc, argv,
        {
            { "ui-default", UiDataBuilder().bytes() },
            { "ui-many-strings", UiDataBuilder().unbanked_strings(300).bytes() },
            { "ui-bad-offset", UiDataBuilder().string_offset(0, 4000).bytes() },
            { "ui-bad-bank", UiDataBuilder().bank_record(3, 0xFFFFFFFF, 0, 1).bytes() },
            { "ui-open-block", UiDataBuilder().block_last_byte('!').bytes() },
            { "ui-trailing", UiDataBuilder().trailing_bytes(3).bytes() },
        });
}

} // namespace kit
