// UI text and font data: the prepared file ui_data.bin.
//
// Every text the game shows and the small proportional font come from one file with a self-describing layout
// (little-endian, no digest; the structure alone is validated):
//   "KEU1", u32 bank count (48), u32 string count n (<= 16384), u32 string block size s (1..2 MiB),
//   256 glyph widths (each <= 8), 256 glyph bitmaps of 64 bytes, 48 banks {u32 first id, u32 first index,
//   u32 count}, n u32 string offsets (0xFFFFFFFF = no string, else < s), the string block (first and last byte
//   0), end of file.
// The data is loaded once and kept for the whole run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Layout limits of ui_data.bin.
inline constexpr char kUiDataMagic[5] = "KEU1";
inline constexpr uint32_t kUiBankCount = 48;
inline constexpr uint32_t kUiMaxStrings = 16384;
inline constexpr uint32_t kUiMaxStringBlock = 2u * 1024u * 1024u;
inline constexpr uint32_t kUiNoString = 0xFFFFFFFFu;
inline constexpr uint32_t kGlyphCount = 256;
inline constexpr uint32_t kGlyphBytes = 64; // 16 rows of 4 bytes, 8 pixels of 4 bits per row, low nibble first
inline constexpr uint32_t kGlyphMaxWidth = 8;
// The pixel value of a glyph's body (other non-zero values are its outline and shading): the text renderers draw it
// in the text's colour.
inline constexpr uint8_t kGlyphBody = 10;
// The index of a text inside its bank: the low 24 bits of the text id.
inline constexpr uint32_t kTextIndexMask = 0xFFFFFFu;

// One bank of text ids.
struct UiTextBank {
    uint32_t first_id; // the lowest id of the bank; banks are ordered by falling first id
    uint32_t first_index; // the bank's first entry in the string table
    uint32_t count; // strings in the bank
};

// The glyph tables, cleared by port_native_ui_reset.
struct UiGlyphsState {
    // Glyph widths in pixels, one per character code.
    uint8_t Ov000_gGlyphWidths[kGlyphCount] = {};
    // Glyph bitmaps, one pointer per character code (each to 64 bytes); null until the data is loaded.
    const uint8_t* Ov000_gGlyphPixels[kGlyphCount] = {};
};
extern UiGlyphsState ui_glyphs;

// Loads ui_data.bin on first use; 1 when the data is loaded. A missing file answers 0 after the opener's message;
// a damaged one reports "Native data: ui_data.bin has invalid font/text records." and answers 0,
// leaving every table as it was.
[[nodiscard]] int port_native_ui_load();

// The text of a 32-bit text id, or null ("no text"). Loads the data first when needed (null when that fails).
// The bank is the first whose first id is not above the id; the index inside it is the id's low 24 bits.
const char* Text_Get(uint32_t id);
// The first character of `text` that the loaded font cannot show in a text colour (a glyph of width 0, or one
// without a body pixel; blanks and control characters need neither), or 0 when every character can be shown.
uint8_t port_font_missing_glyph(const char* text);

// Forgets the loaded data and clears every table (start of each test).
void port_native_ui_reset();

namespace native_ui {

// The kept data, cleared by port_native_ui_reset.
struct NativeUiState {
    UiTextBank banks[kUiBankCount] = {};
    const char* entries[kUiMaxStrings] = {};
    char* strings = nullptr; // the string block; non-null means the data is loaded
    uint8_t glyph_pixels[kGlyphCount][kGlyphBytes] = {};
    // How many entries the loaded file set (those past it are null).
    uint32_t entry_count = 0;
};
extern NativeUiState ui_data;

// A parsed ui_data.bin, not yet taken over.
struct UiParsed {
    UiTextBank banks[kUiBankCount];
    uint8_t widths[kGlyphCount];
    uint8_t glyphs[kGlyphCount][kGlyphBytes];
    std::vector<uint32_t> offsets; // n string offsets
    std::vector<char> block; // the string block
};

// Checks a whole ui_data.bin held in memory; true and *out filled when every structure rule holds. Prints
// nothing and changes no table.
[[nodiscard]] bool parse_ui(const uint8_t* bytes, uint64_t size, UiParsed* out);

// Reads the whole open file and takes it over when it is valid; 1, or 0 with every table as it was.
[[nodiscard]] int read_ui(std::FILE* file);

} // namespace native_ui
