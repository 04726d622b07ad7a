// The campaign ending's data for tests and the kit's data folder: the staff credits file campaign_credits.bin in the
// form the setup worker writes, and the ending's pictures in the ROM tree (quillsen: the clear picture, the five
// epilogue pictures, the credits' layers, font and panel band, the end card and the recap's captions; pelmar: the
// recap's stamps and digits and the total rank's walls, banner, title and seal; bmap/002: the final mission's
// terrain code table). Every picture is invented: blocks of plain colours, and captions in the kit's readable font.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class RomTree;

struct CreditLineSpec {
    uint8_t kind; // 1..3 (0 writes an absent line)
    std::string text; // at most 63 characters
};

struct CreditPageSpec {
    uint32_t time; // display time in frames
    std::vector<CreditLineSpec> lines; // at most six
};

// The kit's 28 credit pages: short display times, one to six lines of invented staff roles and names.
std::vector<CreditPageSpec> ending_credit_pages();
// campaign_credits.bin of 28 pages: "KEK1", then per page the u32 time and six lines {u8 kind, 64 text bytes}
// (absent lines zero); throws std::invalid_argument for another page count, more than six lines or a text of 64 or
// more characters.
Bytes credits_file(const std::vector<CreditPageSpec>& pages);

// The byte offset of page p's display time and of line l's kind byte in campaign_credits.bin.
inline constexpr uint32_t credits_time_at(uint32_t page)
{
    return 4 + 394 * page;
}
inline constexpr uint32_t credits_kind_at(uint32_t page, uint32_t line)
{
    return 8 + 394 * page + 65 * line;
}

// The presentation's title font `entry_glyphs` (33,800 bytes): 65 records {u32 character, u32 width, 512 bytes of a
// 32 x 32 4-bit picture}: the letters A..Z and the space in the readable font drawn three pixels a dot in colour 15,
// then an end record (character 0) of width 8.
Bytes ending_title_glyphs();

// `bytes` of the pictures' 4-bit tiles: tile t in colour 1 + t % 15, its last row and column transparent; tile 0
// wholly transparent, or drawn like the others with `first_drawn` (so that map entries of 0 show).
Bytes ending_tiles(uint32_t bytes, bool first_drawn = false);

// Writes every picture of the ending into the tree.
void write_ending_art(RomTree& tree);

} // namespace kit
