#include "tools/fixture_kit/dialogue_art.h"

#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/menu_art_writer.h"
#include "tools/fixture_kit/presentation_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kit {

namespace {

constexpr uint32_t kDialogueCharacters = 32;
constexpr uint32_t kDialogueExpressions = 3;
constexpr uint32_t kDialogueNameBytes = 32;
// Portrait colours.
constexpr uint8_t kFaceOutline = 1;
constexpr uint8_t kFaceSkin = 2;
constexpr uint8_t kFaceHair = 3;
constexpr uint8_t kFaceEyes = 4;
constexpr uint8_t kFaceMouth = 5;
constexpr uint8_t kFaceBackdrop = 6;
constexpr uint8_t kFaceShirt = 7;

// The portrait's pieces: a 32 x 32 square, a 16 x 32 tall piece right of it, a 32 x 16 wide piece below it and a
// 16 x 16 square in the corner, each with its tiles in a run of its own (tiles 0, 16, 24, 32).
struct DialoguePiece {
    uint32_t x, y, width, height, shape, size, first_tile;
};
constexpr DialoguePiece kDialoguePieces[] = {
    { 0, 0, 32, 32, 0, 2, 0 },
    { 32, 0, 16, 32, 2, 2, 16 },
    { 0, 32, 32, 16, 1, 2, 24 },
    { 32, 32, 16, 16, 0, 1, 32 },
};
// The portrait's left edge relative to the anchor (x 24 on the left, 232 mirrored on the right).
constexpr int32_t kDialogueFaceLeft = -20;

// Value of pixel (x, y) of the portrait of an expression.
uint8_t face_pixel(int32_t x, int32_t y, uint32_t expression)
{
    const int32_t dx = x - 24;
    const int32_t dy = y - 22;
    const int32_t head = dx * dx * 100 / (15 * 15) + dy * dy * 100 / (18 * 18);
    if (y >= 40)
        return (x >= 8 && x < 40) ? kFaceShirt : kFaceBackdrop;
    if (head > 112)
        return kFaceBackdrop;
    if (head > 100)
        return kFaceOutline;
    if (y < 12 || (y < 16 && (x < 14 || x > 33)))
        return kFaceHair;
    // Eyes: level bars, or with expression 1 arched, with expression 2 round.
    for (int32_t eye : { 18, 30 }) {
        const int32_t ex = x - eye;
        const int32_t ey = y - 20;
        if (expression == 2 ? (ex * ex + ey * ey <= 4)
                            : (ex >= -2 && ex <= 2 && ey == (expression == 1 && (ex == -2 || ex == 2) ? 1 : 0)))
            return kFaceEyes;
    }
    // Mouth: a line, a smile (ends raised) or an open oval.
    const int32_t mx = x - 24;
    const int32_t my = y - 30;
    if (expression == 0 && mx >= -4 && mx <= 4 && my == 0)
        return kFaceMouth;
    if (expression == 1 && mx >= -5 && mx <= 5 && my == ((mx <= -4 || mx >= 4) ? -1 : 0))
        return kFaceMouth;
    if (expression == 2 && mx * mx * 4 + my * my * 9 <= 36)
        return kFaceMouth;
    return kFaceSkin;
}

} // namespace

std::string DialogueArt::face_name(uint32_t character, uint32_t expression)
{
    char name[16];
    std::snprintf(name, sizeof(name), "kface%02u_%u", character, expression);
    return name;
}

Bytes DialogueArt::face(uint32_t character, uint32_t expression)
{
    (void)character; // the characters differ by palette
    Bytes tiles(kFaceBytes, 0);
    for (const DialoguePiece& piece : kDialoguePieces)
        for (uint32_t y = 0; y < piece.height; ++y)
            for (uint32_t x = 0; x < piece.width; ++x) {
                const uint32_t tile = piece.first_tile + (y / 8) * (piece.width / 8) + x / 8;
                put_tile_pixel(tiles, tile, x % 8, y % 8,
                    face_pixel(static_cast<int32_t>(piece.x + x), static_cast<int32_t>(piece.y + y), expression));
            }
    return tiles;
}

Bytes DialogueArt::palette(uint32_t character, bool alternate)
{
    uint16_t colours[16] = {};
    colours[kFaceOutline] = pack_bgr555(4, 3, 3);
    colours[kFaceSkin] = pack_bgr555(30, 24, 19);
    colours[kFaceHair] = pack_bgr555((character * 7) % 32, (character * 13 + 8) % 32, (character * 5 + 16) % 32);
    colours[kFaceEyes] = pack_bgr555(2, 2, 8);
    colours[kFaceMouth] = pack_bgr555(24, 4, 6);
    colours[kFaceBackdrop] = alternate ? pack_bgr555(20, 29, 20) : pack_bgr555(20, 24, 30);
    colours[kFaceShirt] = pack_bgr555((character * 11 + 4) % 32, 10, (character * 3 + 12) % 32);
    Bytes bytes(32, 0);
    for (uint32_t i = 0; i < 16; ++i)
        put_u16(bytes.data() + 2 * i, colours[i]);
    return bytes;
}

void DialogueArt::put_presentation(PresentationWriter& presentation) const
{
    // The frame: the skin's nine-slice (tiles 1..9); the right column is tile 4 mirrored, the bottom row tile 2 upside
    // down, its corners 1 and 3 upside down.
    Bytes& frame = presentation.record("campaign_dialogue_frame");
    for (uint32_t row = 0; row < 6; ++row)
        for (uint32_t column = 0; column < 32; ++column) {
            uint16_t entry = 5;
            if (row == 0 || row == 5)
                entry = column == 0 ? 1 : (column == 31 ? 3 : 2);
            else if (column == 0 || column == 31)
                entry = 4;
            if (column == 31 && row != 0 && row != 5)
                entry |= 0x400;
            if (row == 5)
                entry |= 0x800;
            put_u16(frame.data() + 2 * (row * 32 + column), entry);
        }
    // The portrait's cell list.
    Bytes& cells = presentation.record("campaign_dialogue_cells");
    std::fill(cells.begin(), cells.end(), uint8_t { 0 });
    put_u16(cells.data(), static_cast<uint16_t>(std::size(kDialoguePieces)));
    uint32_t at = 2;
    for (const DialoguePiece& piece : kDialoguePieces) {
        const uint32_t x = static_cast<uint32_t>(kDialogueFaceLeft + static_cast<int32_t>(piece.x)) & 0x1FF;
        put_u16(cells.data() + at, static_cast<uint16_t>(piece.shape << 14 | piece.y));
        put_u16(cells.data() + at + 2, static_cast<uint16_t>(piece.size << 14 | x));
        put_u16(cells.data() + at + 4, static_cast<uint16_t>(piece.first_tile));
        at += 6;
    }
    // The cursor: a down arrow of colour 1 filled with colour 15, one row lower in each frame.
    Bytes& cursor = presentation.record("campaign_cursor_tiles");
    std::fill(cursor.begin(), cursor.end(), uint8_t { 0 });
    for (uint32_t frame_index = 0; frame_index < 3; ++frame_index)
        for (uint32_t r = 0; r < 4; ++r)
            for (uint32_t c = r; c < 7 - r; ++c)
                put_tile_pixel(cursor, frame_index, c, r + 1 + frame_index,
                    (c == r || c + 1 == 7 - r || r == 0) ? uint8_t { 1 } : uint8_t { 15 });
    // Palettes and file names, character 0 left empty.
    Bytes& normal = presentation.record("campaign_face_palettes");
    Bytes& alternate = presentation.record("campaign_clone_palettes");
    Bytes& names = presentation.record("campaign_face_files");
    std::fill(normal.begin(), normal.end(), uint8_t { 0 });
    std::fill(alternate.begin(), alternate.end(), uint8_t { 0 });
    std::fill(names.begin(), names.end(), uint8_t { 0 });
    for (uint32_t character = 1; character <= kDialogueCharacters; ++character) {
        const Bytes plain = palette(character, false);
        const Bytes other = palette(character, true);
        std::copy(plain.begin(), plain.end(), normal.begin() + character * 32);
        std::copy(other.begin(), other.end(), alternate.begin() + character * 32);
        for (uint32_t expression = 0; expression < kDialogueExpressions; ++expression) {
            const std::string name = face_name(character, expression);
            std::copy(name.begin(), name.end(),
                names.begin() + (kDialogueExpressions * character + expression) * kDialogueNameBytes);
        }
    }
}

void DialogueArt::put_texts(UiDataBuilder& ui) const
{
    put_ui_text(ui, kLongText,
        "Scouts report armour moving north along the river. Hold the bridge until dawn, keep the tanks behind the "
        "hills and wait for my signal before you fire. If the bridge falls, the whole front falls with it.");
    put_ui_text(ui, kShortText, "Well done. The bridge is ours.");
}

void DialogueArt::write_rom(RomTree& tree) const
{
    for (uint32_t character = 1; character <= kDialogueCharacters; ++character)
        for (uint32_t expression = 0; expression < kDialogueExpressions; ++expression)
            tree.add_lz77("syogun/" + face_name(character, expression), face(character, expression));
}

} // namespace kit
