// The dialogue window's art: the presentation tables of the window's frame map (32 x 6 entries over the selector
// skin's frame tiles), the portrait's cell list, the page cursor's three arrow tiles, the characters' normal and
// alternate palettes and the portrait file names, the portraits themselves ("syogun/kface<kk>_<e>", LZ77, 1,152
// bytes each, for the characters 1..32 and expressions 0..2), and two dialogue texts.
//
// The pictures are made to be told apart in a golden: the frame is the skin's nine-slice, its right column the left
// edge mirrored and its bottom row the top edge turned upside down; a portrait is a 48 x 48 head (hair in the
// character's own colour, eyes and mouth by expression: level, smiling, open) on a light backdrop, which is blue in
// the normal palette and green in the alternate one; the cursor is a small down arrow dropping one row a frame.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>
#include <string>

namespace kit {

class PresentationWriter;
class UiDataBuilder;

struct DialogueArt {
    // The texts: a long one of several dialogue pages, and a short one of one page (past the name texts of the
    // kit's unit and terrain records).
    static constexpr uint32_t kLongText = 0xC0000600;
    static constexpr uint32_t kShortText = 0xC0000601;
    static constexpr uint32_t kFaceBytes = 1152;

    // The portrait file name of character 1..32, expression 0..2 ("kface07_2").
    static std::string face_name(uint32_t character, uint32_t expression);
    // The decoded portrait of a character and expression.
    static Bytes face(uint32_t character, uint32_t expression);
    // The BGR555 palette of a character (16 colours), normal or alternate.
    static Bytes palette(uint32_t character, bool alternate);

    void put_presentation(PresentationWriter& presentation) const;
    void put_texts(UiDataBuilder& ui) const;
    void write_rom(RomTree& tree) const;
};

} // namespace kit
