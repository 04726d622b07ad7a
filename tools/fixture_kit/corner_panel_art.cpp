#include "tools/fixture_kit/corner_panel_art.h"

#include <string>
#include <vector>

namespace kit {

namespace {

// Payload offsets of the tables the panel art fills.
constexpr uint32_t kCommon = 0;
constexpr uint32_t kUnitLabels = 2400;
constexpr uint32_t kTerrainLabels = 9056;
constexpr uint32_t kSmallFont = 15500;
constexpr uint32_t kLabelPalette = 17548;
constexpr uint32_t kDigitPalette = 17580;
constexpr uint32_t kTerrainTiles = 17612;
constexpr uint32_t kTerrainPalettes = 25804;
constexpr uint32_t kArmyTiles = 26316;
constexpr uint32_t kIconsFile = 28996;
constexpr uint32_t kHiddenMark = 29204;
constexpr uint32_t kColumnsTable = 29588;
constexpr uint32_t kLanguage = 29762;
constexpr uint32_t kDamage = 31910;

// 3 x 5 glyphs: digits 0-9, then '?' and '-'.
const char* const kCornerGlyphs[12][5] = {
    { "###", "#.#", "#.#", "#.#", "###" },
    { ".#.", "##.", ".#.", ".#.", "###" },
    { "###", "..#", "###", "#..", "###" },
    { "###", "..#", "###", "..#", "###" },
    { "#.#", "#.#", "###", "..#", "..#" },
    { "###", "#..", "###", "..#", "###" },
    { "###", "#..", "###", "#.#", "###" },
    { "###", "..#", "..#", "..#", "..#" },
    { "###", "#.#", "###", "#.#", "###" },
    { "###", "#.#", "###", "..#", "###" },
    { "###", "..#", ".##", "...", ".#." },
    { "...", "...", "###", "...", "..." },
};

// A tile of one colour.
Bytes solid_tiles(uint32_t tiles, uint8_t colour)
{
    return Bytes(tiles * 32, static_cast<uint8_t>(colour | colour << 4));
}

void set_corner_pixel(Bytes& tiles, uint32_t tile, uint32_t x, uint32_t y, uint8_t colour)
{
    uint8_t& byte = tiles.at(tile * 32 + y * 4 + x / 2);
    byte = static_cast<uint8_t>((x % 2) != 0 ? (byte & 0x0F) | colour << 4 : (byte & 0xF0) | colour);
}

// A glyph at (x, y) of a one-dimensional block of tiles `wide` tiles across, each pixel scaled by `scale`.
void draw_glyph(Bytes& tiles, uint32_t firstTile, uint32_t wide, uint32_t glyph, uint32_t x, uint32_t y, uint32_t scale,
    uint8_t colour)
{
    for (uint32_t row = 0; row < 5 * scale; ++row)
        for (uint32_t column = 0; column < 3 * scale; ++column) {
            if (kCornerGlyphs[glyph][row / scale][column / scale] != '#')
                continue;
            const uint32_t px = x + column;
            const uint32_t py = y + row;
            set_corner_pixel(tiles, firstTile + (py / 8) * wide + px / 8, px % 8, py % 8, colour);
        }
}

Bytes words(const std::vector<uint32_t>& values)
{
    ByteWriter w;
    for (uint32_t value : values)
        w.u16(value);
    return w.take();
}

Bytes icons_file()
{
    const std::vector<std::vector<uint32_t>> frames = {
        { 1, 0, 0, 0 },
        { 1, 0, 0, 3 },
        { 1, 0, 0, 4 },
        { 3, 0, 0, 0, 7, 0, 1, 14, 0, 2 },
        { 2, 0, 0, 0, 7, 0, 1 },
        { 1, 0, 0, 5 },
    };
    const std::vector<std::vector<uint32_t>> animations = {
        { 8, 0, 0, 0 },
        { 4, 1, 4, 5, 0, 0 },
        { 8, 2, 0, 0 },
        { 8, 3, 0, 0 },
        { 8, 4, 0, 0 },
    };
    constexpr uint32_t kCellTable = 4;
    ByteWriter lists;
    std::vector<uint32_t> frameOffsets;
    for (const auto& frame : frames) {
        frameOffsets.push_back(static_cast<uint32_t>(2 * frames.size() + lists.size()));
        lists.bytes(words(frame));
    }
    const uint32_t animTable = static_cast<uint32_t>(kCellTable + 2 * frames.size() + lists.size());
    ByteWriter animLists;
    std::vector<uint32_t> animOffsets;
    for (const auto& animation : animations) {
        animOffsets.push_back(static_cast<uint32_t>(2 * animations.size() + animLists.size()));
        animLists.bytes(words(animation));
    }
    ByteWriter w;
    w.u16(kCellTable).u16(animTable);
    for (uint32_t offset : frameOffsets)
        w.u16(offset);
    w.bytes(lists.data());
    for (uint32_t offset : animOffsets)
        w.u16(offset);
    w.bytes(animLists.data());
    w.fill(208 - w.size());
    return w.take();
}

} // namespace

CornerBuilder corner_panel_art()
{
    CornerBuilder corner;
    // Common tiles: tile n in colour n mod 15 + 1.
    Bytes common(2400);
    for (uint32_t tile = 0; tile < 75; ++tile)
        for (uint32_t byte = 0; byte < 32; ++byte)
            common[tile * 32 + byte] = static_cast<uint8_t>(((tile % 15) + 1) * 0x11);
    corner.patch(kCommon, common);
    // Name plates: plate p in colour p mod 14 + 2 with the digit p mod 10 in colour 1.
    for (uint32_t plate = 0; plate < 26; ++plate) {
        Bytes tiles = solid_tiles(8, static_cast<uint8_t>(plate % 14 + 2));
        draw_glyph(tiles, 0, 4, plate % 10, 2, 2, 2, 1);
        corner.patch(kUnitLabels + plate * 256, tiles);
        if (plate < 25)
            corner.patch(kTerrainLabels + plate * 256, tiles);
    }
    // Small font: digits at tiles 16..25, '?' at 28, '-' at 29, in colour 1.
    Bytes font(2048, 0);
    for (uint32_t digit = 0; digit < 10; ++digit)
        draw_glyph(font, 16 + digit, 1, digit, 2, 1, 1, 1);
    draw_glyph(font, 28, 1, 10, 2, 1, 1, 1);
    draw_glyph(font, 29, 1, 11, 2, 1, 1, 1);
    corner.patch(kSmallFont, font);
    std::vector<uint32_t> labelColours(16);
    for (uint32_t index = 0; index < 16; ++index)
        labelColours[index] = (index * 2 % 32) | (31 - index * 2) << 5 | (index * 5 % 32) << 10;
    corner.patch(kLabelPalette, words(labelColours));
    std::vector<uint32_t> digitColours(16, 0);
    digitColours[1] = 0x7FFF;
    corner.patch(kDigitPalette, words(digitColours));
    // Terrain pictures: kind k in colour k mod 15 + 1; HQ pictures: picture n in colour n + 1 with a bar of 15.
    for (uint32_t kind = 0; kind < 32; ++kind)
        corner.patch(kTerrainTiles + kind * 256, solid_tiles(8, static_cast<uint8_t>(kind % 15 + 1)));
    for (uint32_t picture = 0; picture < 10; ++picture) {
        Bytes tiles = solid_tiles(8, static_cast<uint8_t>(picture + 1));
        for (uint32_t byte = 0; byte < 32; ++byte)
            tiles[byte] = 0xFF;
        corner.patch(kArmyTiles + picture * 256, tiles);
    }
    std::vector<uint32_t> terrainColours(256);
    for (uint32_t palette = 0; palette < 16; ++palette)
        for (uint32_t index = 0; index < 16; ++index)
            terrainColours[palette * 16 + index] = (palette * 2) | (index * 2) << 5 | (31 - index * 2) << 10;
    corner.patch(kTerrainPalettes, words(terrainColours));
    corner.patch(kIconsFile, icons_file());
    // The hidden-cargo mark: four tiles of colour 5 (a 16 x 16 block).
    corner.patch(kHiddenMark, solid_tiles(4, 5));

    ByteWriter layout;
    for (int16_t column : kCornerColumns)
        layout.i16(column);
    for (uint16_t width : kCornerWidths)
        layout.u16(width);
    layout.u16(83).i16(kCornerPanelY).u16(0).i16(kCornerPanelY);
    for (int32_t left : { -3, -3, -3, 47, 7, -17 })
        layout.i16(left);
    for (const auto& pair : kCornerPlacements)
        layout.u8(pair[0]).u8(pair[1]);
    // Sprite lists: small digit, unit icon (owners 2, 4, 5; marks), fuel of type 26, unit icon of owners 1 and 3
    // (flipped), the same with its badge cell on top, terrain plate, terrain picture, unit plate, the three window
    // edges (8 x 32, 8 x 16, 8 x 8; the middle one is also the large digit) and the percent sign.
    for (const std::vector<uint32_t>& list : std::vector<std::vector<uint32_t>> {
             { 1, 0, 0, 0xF360 },
             { 1, 0, 0x4000, 0x348 },
             { 1, 0, 0, 0xF360 + 29 },
             { 1, 0, 0x5000, 0x348 },
             { 2, 8, 0, 0x34B, 0, 0x5000, 0x348, 0 },
             { 1, 0x4000, 0x8000, 0 },
             { 1, 0x8000, 0x8000, 0 },
             { 1, 0x4000, 0x8000, 0x340 },
             { 1, 0x8000, 0x4000, 0 },
             { 1, 0x8000, 0, 0 },
             { 1, 0, 0, 0 },
             { 1, 0x8000, 0, 0 },
         })
        layout.bytes(words(list));
    corner.patch(kColumnsTable, layout.take());

    // Language tiles: stat icons 0..5 in colours 6..11; tiles 20..26 (the window edges) in their left half.
    Bytes language(2144, 0);
    for (uint32_t tile = 0; tile < 6; ++tile)
        for (uint32_t byte = 0; byte < 32; ++byte)
            language[tile * 32 + byte] = static_cast<uint8_t>((tile + 6) * 0x11);
    for (uint32_t tile = 20; tile < 27; ++tile)
        for (uint32_t row = 0; row < 8; ++row)
            for (uint32_t x = 0; x < 4; ++x)
                set_corner_pixel(language, tile, x, row, 1);
    corner.language_size(2144).patch(kLanguage, language);
    // Forecast tiles: large digits (8 x 16, glyphs at double size) at tiles 2d, 2d + 1; a '?' stands for the
    // percent sign at tile 20.
    Bytes damage(22 * 32, 0);
    for (uint32_t digit = 0; digit < 10; ++digit)
        draw_glyph(damage, 2 * digit, 1, digit, 1, 3, 2, 1);
    draw_glyph(damage, 20, 1, 10, 1, 3, 2, 1);
    corner.damage_size(static_cast<uint32_t>(damage.size())).patch(kDamage, damage);
    return corner;
}

} // namespace kit
