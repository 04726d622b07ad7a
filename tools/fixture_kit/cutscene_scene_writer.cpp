/*
 * Builds a byte image of invented cutscene descriptors and generates the asset files those
 * descriptors name. The constructor lays out names, scripts, formations, profiles and scene
 * records at fixed addresses, with pointers stored as absolute addresses above kBase.
 * write_cutscene_assets() then walks names() and makes each file from its name alone, through
 * kit_asset_kind() and cutscene_asset_file(). The naming patterns are therefore the link between
 * image and files: a new prefix needs a matching rule there, or it falls back to an effect sheet.
 */
#include "tools/fixture_kit/cutscene_scene_writer.h"

#include "tools/fixture_kit/byte_patch.h"
#include "tools/fixture_kit/lz77_writer.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace kit {

namespace {

// The last offset of the file-name table.
constexpr uint32_t kTableLast = 0x3C4;
// Scene kinds and the kinds drawn as one figure or walking in.
constexpr uint32_t kSceneKinds = 33;

// Five names "<prefix>1".."<prefix>5", one per army style, at an address.
void style_names(CutsceneImageBuilder& b, uint32_t address, const std::string& prefix, std::vector<std::string>& out)
{
    // Five 4-byte names fill 20 bytes, which is why the sprite sets keep their script pointers
    // from + 20 on. Each name is also recorded so that names() can list its file.
    for (uint32_t style = 1; style <= 5; ++style) {
        const std::string text = prefix + std::to_string(style);
        b.name(address + 4 * (style - 1), text);
        out.push_back(text);
    }
}

// The actor script every invented descriptor names: a frame table of four frames and eight animations.
constexpr uint32_t kScriptFrameTable = 0x40;
// Offsets are relative to the shared script. Four frames of 0x10 bytes end at 0xC0, below the
// animations at 0x100.
constexpr uint32_t kScriptFrames = 0x80;
constexpr uint32_t kScriptFrameStride = 0x10;
constexpr uint32_t kScriptAnims = 0x100;
// A slot holds 16 halfwords, and an animation must fit into it with its end word; the longest one
// below has seven.
constexpr uint32_t kScriptAnimStride = 0x20;
// The script header, one frame table pointer and eight animation pointers, takes 36 bytes and so
// ends before the frame table at 0x40.
constexpr uint32_t kScriptAnimCount = 8;
// Frames: (x, y, width code, height code, tile) of their one part.
struct KitFramePart {
    // Offset of the part's upper left corner from the figure's origin, in pixels.
    int32_t x, y;
    // A side measures 8 << code pixels, so code 1 is 16 and code 2 is 32. The tile counts 32-byte
    // units in the sprite sheet.
    uint32_t widthCode, heightCode, tile;
};
// The tile numbers leave room for the parts before them: 16 x 16 needs 4 tiles and 32 x 16 needs
// 8, giving 0, 4, 8 and 16. An x of minus half the width centres the part on the origin.
constexpr KitFramePart kKitFrames[4] = {
    { -8, -16, 1, 1, 0 }, // stand
    { -8, -17, 1, 1, 4 }, // stand, raised
    { -16, -16, 2, 1, 8 }, // fire: wide
    { -8, -12, 1, 1, 16 }, // step or fall: low
};
// Animations by number: words (frame index << 8 | duration, or 0xFC.., 0xFD00, 0xFE00, 0xFF00).
const std::vector<uint16_t> kKitAnims[kScriptAnimCount] = {
    { 0x0104, 0x0304, 0xFF00 }, // 0: an effect that ends
    { 0x0010, 0x0110, 0xFD00 }, // 1: stand
    { 0x0004, 0x0304, 0xFD00 }, // 2: advance
    { 0x0001, 0xFE00 }, // 3: halt
    { 0xFC20, 0x0206, 0xFC05, 0x0206, 0xFC04, 0x0001, 0xFE00 }, // 4: fire (sound, shot signal, back to stand)
    { 0xFC20, 0x0206, 0xFC05, 0x0206, 0xFC04, 0x0001, 0xFE00 }, // 5
    { 0xFC20, 0x0206, 0xFC05, 0x0206, 0xFC04, 0x0001, 0xFE00 }, // 6
    { 0xFC24, 0x030A, 0xFF00 }, // 7: fall (death sound)
};

// Writes a header alone, with absolute pointers into the shared body. This lets the smoke script
// sit at another address without a second copy of the frames and animations.
void kit_script(CutsceneImageBuilder& b, uint32_t at, uint32_t shared)
{
    b.u32(at, shared + kScriptFrameTable);
    for (uint32_t anim = 0; anim < kScriptAnimCount; ++anim)
        b.u32(at + 4 + 4 * anim, shared + kScriptAnims + kScriptAnimStride * anim);
}

// What an asset name of the kit stands for.
enum class KitAsset {
    SpriteBody,
    SpriteHead,
    SpriteGear,
    Effect,
    Palette16,
    Palette32,
    Palette64,
    Strip,
    Ground,
    BackdropTiles,
    BackdropMap,
    Rail
};

KitAsset kit_asset_kind(const std::string& name)
{
    if (name.size() == 3 && name[0] == 't') {
        // Reverses table_name(): "t21" is 0x21 * 4 = offset 0x84.
        const uint32_t offset = static_cast<uint32_t>(std::strtoul(name.c_str() + 1, nullptr, 16)) * 4;
        // Up to 0x84 the table runs in groups of four names: two palettes, then tiles, then a map.
        // Offset 0x18 leaves remainder 8 and is a tile file.
        if (offset <= 0x084)
            return offset % 16 == 8 ? KitAsset::BackdropTiles
                : offset % 16 == 12 ? KitAsset::BackdropMap
                                    : KitAsset::Palette64;
        if (offset <= 0x2A4)
            return KitAsset::Palette16;
        // From 0x2A8 on strips and grounds alternate, the strip at the multiple of 8.
        if (offset <= 0x3B4)
            return offset % 8 == 0 ? KitAsset::Strip : KitAsset::Ground;
        if (offset == 0x3B8)
            return KitAsset::Effect;
        if (offset == 0x3BC)
            return KitAsset::Rail;
        return offset == 0x3C0 ? KitAsset::Palette32 : KitAsset::Palette16;
    }
    // rfind with position 0 matches only at the start of the name, so this is a prefix test.
    if (name.rfind("pa", 0) == 0)
        return KitAsset::Palette32;
    if (name.rfind("sa", 0) == 0 || name.rfind("pr", 0) == 0)
        return KitAsset::SpriteBody;
    if (name.rfind("sb", 0) == 0)
        return KitAsset::SpriteHead;
    if (name.rfind("sc", 0) == 0)
        return KitAsset::SpriteGear;
    // Names that match no rule, such as "wp", "im" and "hit", get the effect sheet.
    return KitAsset::Effect;
}

// A 4-bit bitmap (rows of `width` texels, low nibble first) of `size` bytes filled by a texel function.
template <class F> Bytes kit_bitmap(uint32_t width, size_t size, F texel)
{
    Bytes out(size, 0);
    // Two texels per byte, so size bytes hold 2 * size texels, and the height follows from the
    // width. Rows run across the whole width and are not split into 8 x 8 tiles unless the width
    // is 8.
    for (size_t i = 0; i < 2 * size; ++i) {
        const auto x = static_cast<int32_t>(i % width);
        const auto y = static_cast<int32_t>(i / width);
        out[i / 2] = static_cast<uint8_t>(out[i / 2] | (texel(x, y) & 0xF) << (4 * (i & 1)));
    }
    return out;
}

// The sprite sheet of a set: the four frames' parts at their tiles (16 x 16, 16 x 16, 32 x 16, 16 x 16).
Bytes kit_sprite_sheet(KitAsset kind)
{
    // The last frame starts at tile 16 and ends at byte 640; the rest of the sheet stays
    // transparent.
    Bytes sheet(2048, 0);
    for (const KitFramePart& part : kKitFrames) {
        const int32_t w = 8 << part.widthCode;
        const int32_t h = 8 << part.heightCode;
        const Bytes bitmap
            = kit_bitmap(static_cast<uint32_t>(w), static_cast<size_t>(w * h / 2), [&](int32_t x, int32_t y) {
                  const int32_t cx = w / 2;
                  // Distance from the vertical middle, equal on both sides: at width 16, x 7 and x
                  // 8 both give 0, and x 0 and x 15 give 7.
                  const int32_t dx = x < cx ? cx - 1 - x : x - cx;
                  switch (kind) {
                  case KitAsset::SpriteBody:
                      // The body narrows downwards by one texel per side every three rows: 10 wide
                      // at y 8 and 6 wide at y 15. The outermost texel is the outline in colour 1,
                      // and the inside alternates colours 2 and 3 by row.
                      return y >= 8 && dx < 5 - (y - 8) / 3 ? (dx == 4 - (y - 8) / 3 ? 1 : 2 + (y & 1)) : 0;
                  case KitAsset::SpriteHead: return y >= 2 && y < 8 && dx < 3 ? (y == 2 || dx == 2 ? 1 : 4) : 0;
                  // Drawn only right of the middle, so the figure shows which way it faces and a
                  // mirrored drawing can be told apart.
                  case KitAsset::SpriteGear: return y >= 9 && y < 11 && x >= cx && x < w - 1 ? 5 : 0;
                  default: {
                      const int32_t dy = y - h / 2;
                      const int32_t r = dx * dx + dy * dy;
                      // Compares squared distances, giving rings up to radius 3, 5 and 6 in
                      // colours 6, 7 and 8.
                      return r < 9 ? 6 : r < 25 ? 7 : r < 36 ? 8 : 0;
                  }
                  }
              });
        // A frame's first byte is 32 times its tile number, the place the frame records in the
        // image refer to.
        for (size_t i = 0; i < bitmap.size(); ++i)
            sheet[32 * part.tile + i] = bitmap[i];
    }
    return sheet;
}

Bytes kit_palette(uint32_t colours, uint32_t seed)
{
    Bytes out;
    for (uint32_t i = 0; i < colours; ++i) {
        // The factors and offsets spread colours over entries and seeds, and the modulo keeps each
        // channel within 5 bits. Seed 9, entry 0 gives (13, 3, 19), packed as 0x4C6D and stored
        // low byte first.
        const uint32_t r = (seed * 5 + i * 3) % 32;
        const uint32_t g = (seed * 3 + i * 7 + 8) % 32;
        const uint32_t b = (seed * 11 + i * 5 + 16) % 32;
        const uint32_t colour = r | g << 5 | b << 10;
        out.push_back(static_cast<uint8_t>(colour));
        out.push_back(static_cast<uint8_t>(colour >> 8));
    }
    return out;
}

} // namespace

// The last offset 0x3C4 becomes "tf1", so every table name has exactly three characters and fits a
// 4-byte field with a terminator.
std::string CutsceneImageBuilder::table_name(uint32_t offset)
{
    char text[8] = {};
    std::snprintf(text, sizeof text, "t%02x", static_cast<unsigned>((offset / 4) & 0xFF));
    return text;
}

CutsceneImageBuilder::CutsceneImageBuilder()
    : image_(kImageSize, 0)
{
    for (uint32_t offset = 0; offset <= kTableLast; offset += 4)
        name(kBase + offset, table_name(offset));
    // Army palettes.
    for (uint32_t army = 1; army <= 5; ++army) {
        // The pointers for armies 1..5 take the table's first 20 bytes, and the names they point
        // to start at + 0x20.
        const uint32_t at = kPaletteTable + 0x20 + 4 * (army - 1);
        u32(kPaletteTable + 4 * (army - 1), at);
        const std::string text = "pa" + std::to_string(army);
        name(at, text);
        extra_names_.push_back(text);
    }
    // The shared actor script, also at the smoke script's address.
    kit_script(*this, kScript, kScript);
    kit_script(*this, kSmokeScript, kScript);
    for (uint32_t frame = 0; frame < 4; ++frame) {
        const uint32_t at = kScript + kScriptFrames + kScriptFrameStride * frame;
        const KitFramePart& part = kKitFrames[frame];
        // The frame table holds absolute addresses, as the script header does.
        u32(kScript + kScriptFrameTable + 4 * frame, at);
        u16(at, 1);
        // x is kept in 9 bits and y in 8, both two's complement, with the size codes from bit 12
        // up. For the first frame x -8 gives 0x11F8 and y -16 gives 0x10F0.
        u16(at + 2, (static_cast<uint32_t>(part.x) & 0x1FF) | part.widthCode << 12);
        u16(at + 4, (static_cast<uint32_t>(part.y) & 0xFF) | part.heightCode << 12);
        u16(at + 6, part.tile);
    }
    for (uint32_t anim = 0; anim < kScriptAnimCount; ++anim)
        for (size_t w = 0; w < kKitAnims[anim].size(); ++w)
            u16(kScript + kScriptAnims + kScriptAnimStride * anim + 2 * static_cast<uint32_t>(w), kKitAnims[anim][w]);
    // Sprite sets: names per style, scripts per style, animations (stand 1, advance 2, halt 3, fire 4/5/6, fall 7).
    const struct {
        uint32_t address;
        const char* prefix;
    } sprites[] = { { kSpriteA, "sa" }, { kSpriteB, "sb" }, { kSpriteC, "sc" }, { kProp, "pr" } };
    // All four sets share one layout: names at + 0, script pointers at + 20 and packed animation
    // numbers at + 40.
    for (const auto& set : sprites) {
        style_names(*this, set.address, set.prefix, extra_names_);
        for (uint32_t style = 0; style < 5; ++style)
            u32(set.address + 20 + 4 * style, kScript);
        // Two animation numbers per byte, low nibble first: 0x21, 0x43, 0x65 and 7 read as 1 to 7
        // in the order listed above.
        u8(set.address + 40, 0x21);
        u8(set.address + 41, 0x43);
        u8(set.address + 42, 0x65);
        u8(set.address + 43, 7);
    }
    // The prop stands at (10, 0, -20).
    u16(kProp + 24, 10);
    // The position shares bytes with the script pointers the loop stored at + 24 and + 28, so it
    // has to be written after the loop.
    u16(kProp + 26, 0);
    u16(kProp + 28, static_cast<uint16_t>(-20));
    // Short descriptors: name and script.
    const struct {
        uint32_t address;
        const char* text;
    } shorts[] = { { kWeaponSet, "wp" }, { kImpact, "im" }, { kHitEffect, "hit" }, { kScriptSet, "scr" } };
    for (const auto& set : shorts) {
        name(set.address, set.text);
        extra_names_.push_back(set.text);
    }
    // The weapon set has its script pointer at + 20, like the sprite sets; the other three have it
    // right behind the name.
    u32(kWeaponSet + 20, kScript);
    u32(kImpact + 4, kScript);
    u32(kHitEffect + 4, kScript);
    u32(kScriptSet + 4, kScript);
    u8(kScriptSet + 8, 0x21);
    u8(kScriptSet + 9, 3);
    // Formations: cell c at (20 c - 40, 0, 16 c); the fighter at (0, 8, 0) with its scale in word 6.
    for (uint32_t c = 0; c < 5; ++c) {
        // The cell number is made signed before the subtraction, since x runs from -40 to 40. Each
        // cell is three halfwords, and the middle one, y, keeps the image's initial zero.
        u16(kFormation + 6 * c, static_cast<uint16_t>(20 * static_cast<int32_t>(c) - 40));
        u16(kFormation + 6 * c + 4, 16 * c);
    }
    u16(kFighterFormation + 2, 8);
    u16(kFighterFormation + 12, kFighterScale);
    // Profiles: cue frames 2 and 20; bases 24, 34 and 40 plus 2 per profile number; delays 0, 4, .. and 30, 34, ...
    for (uint32_t index = 0; index < 5; ++index)
        profile(index, 2, 20, static_cast<uint16_t>(24 + 2 * index), static_cast<uint16_t>(34 + 2 * index),
            static_cast<uint16_t>(40 + 2 * index), { 0, 4, 8, 12, 16 }, { 30, 34, 38, 42, 46 });
    // The sound table every kind names: primary and secondary fire, reaction, heavy reaction; no death sound (the
    // default sound plays).
    u32(kSoundTable + 4, 0x30001).u32(kSoundTable + 8, 0x30002).u32(kSoundTable + 12, 0x30003);
    u32(kSoundTable + 16, 0x30004).u32(kSoundTable + 20, 0xFFFF);
    // The reaction's frame panel: one 64 x 32 sprite (wide, size 3) centred, tile 0, palette 0.
    u16(kPanelList, 1).u16(kPanelList + 2, (static_cast<uint32_t>(-16) & 0xFF) | 0x4000);
    // A 64 x 32 sprite is centred by starting at -32 and -16, cut to the 9-bit x and 8-bit y
    // fields.
    u16(kPanelList + 4, (static_cast<uint32_t>(-32) & 0x1FF) | 0xC000).u16(kPanelList + 6, 0);
    // Scene records.
    for (uint32_t kind = 0; kind < kSceneKinds; ++kind) {
        const uint32_t r = record(kind);
        // These two kinds take the single-cell fighter formation and also set byte 72. Both
        // settings come from this one flag so that they cannot disagree.
        const bool fighter = kind == 16 || kind == 17;
        for (uint32_t weapon = 0; weapon < 2; ++weapon) {
            // Per-weapon fields are pairs of pointers 4 bytes apart, and both weapons get the same
            // descriptors here.
            u32(r + 0 + 4 * weapon, kSpriteA);
            u32(r + 8 + 4 * weapon, kSpriteB);
            u32(r + 28 + 4 * weapon, kScriptSet);
            u32(r + 44 + 4 * weapon, kImpact);
            u32(r + 52 + 4 * weapon, kHitEffect);
        }
        u32(r + 16, kSpriteC);
        u32(r + 20, kPaletteTable);
        u32(r + 24, fighter ? kFighterFormation : kFormation);
        u32(r + 36, kWeaponSet);
        u8(r + 72, fighter ? 1 : 0);
        // Kind 5 is the one record with bytes 73 and 74 set.
        u8(r + 73, kind == 5 ? 1 : 0);
        u8(r + 74, kind == 5 ? 1 : 0);
        u32(r + 76, kSoundTable);
    }
}

CutsceneImageBuilder& CutsceneImageBuilder::u8(uint32_t address, uint32_t value)
{
    // Bounds are checked by at(), which throws past the end. An address below kBase wraps to a
    // huge index and throws as well.
    image_.at(address - kBase) = static_cast<uint8_t>(value);
    return *this;
}

CutsceneImageBuilder& CutsceneImageBuilder::u16(uint32_t address, uint32_t value)
{
    // Stores the low byte first and drops bits above 16, so callers may pass wider values.
    return u8(address, value & 0xFF).u8(address + 1, (value >> 8) & 0xFF);
}

CutsceneImageBuilder& CutsceneImageBuilder::u32(uint32_t address, uint32_t value)
{
    return u16(address, value & 0xFFFF).u16(address + 2, value >> 16);
}

CutsceneImageBuilder& CutsceneImageBuilder::name(uint32_t address, const std::string& four)
{
    // Shorter names are padded with zeros and longer ones are cut. A name of exactly four
    // characters has no terminator. Only the bytes are written here: a name missing from
    // extra_names_ gets no file.
    for (uint32_t i = 0; i < 4; ++i)
        u8(address + i, i < four.size() ? static_cast<uint8_t>(four[i]) : 0);
    return *this;
}

CutsceneImageBuilder& CutsceneImageBuilder::profile(uint32_t index, uint16_t cue0, uint16_t cue1, uint16_t shotBase,
    uint16_t hitBase, uint16_t lossBase, const std::vector<uint8_t>& attackDelays,
    const std::vector<uint8_t>& counterDelays)
{
    // A 20-byte record: five halfwords, then five attack delays at + 10 and five counter delays at
    // + 15. Missing delays become 0 and those beyond five are ignored.
    const uint32_t at = kProfiles + 20 * index;
    u16(at, cue0).u16(at + 2, cue1).u16(at + 4, shotBase).u16(at + 6, hitBase).u16(at + 8, lossBase);
    for (uint32_t i = 0; i < 5; ++i) {
        u8(at + 10 + i, i < attackDelays.size() ? attackDelays[i] : 0);
        u8(at + 15 + i, i < counterDelays.size() ? counterDelays[i] : 0);
    }
    return *this;
}

std::vector<std::string> CutsceneImageBuilder::names() const
{
    // The order is the table first, then the names collected while constructing. Repeats are not
    // removed here; write_cutscene_assets() does that.
    std::vector<std::string> out;
    for (uint32_t offset = 0; offset <= kTableLast; offset += 4)
        out.push_back(table_name(offset));
    out.insert(out.end(), extra_names_.begin(), extra_names_.end());
    return out;
}

Bytes cutscene_asset_file(const std::string& name)
{
    const KitAsset kind = kit_asset_kind(name);
    // The last character varies the palettes, so "pa1" and "pa2" differ while names with the same
    // ending share colours. The name must not be empty.
    const uint32_t seed = static_cast<uint32_t>(name.back());
    switch (kind) {
    case KitAsset::Palette16: return kit_palette(16, seed);
    case KitAsset::Palette32: return kit_palette(32, seed);
    case KitAsset::Palette64: return kit_palette(64, seed);
    case KitAsset::Strip:
        return lz77_compress(kit_bitmap(128, 4096, [](int32_t x, int32_t y) {
            // The skyline is a triangle wave with a period of 64 texels, its top moving between y
            // 40 and y 25. Above it are bands of colours 1..3, below it a checker of 5 and 6.
            const int32_t hill = 40 - (x % 64 < 32 ? x % 32 : 31 - x % 32) / 2;
            return y < hill ? 1 + y / 16 : 5 + (x / 4 + y / 4) % 2;
        }));
    case KitAsset::Ground:
        // 128 x 128 texels. Checker fields use colours 1 and 3, and every eighth row is one
        // higher, which makes movement of the ground visible.
        return lz77_compress(
            kit_bitmap(128, 8192, [](int32_t x, int32_t y) { return 1 + ((x / 16 + y / 32) % 2) * 2 + (y % 8 == 0); }));
    case KitAsset::BackdropTiles:
        // With a width of 8 the linear rows are already in tile order. The 2048 bytes are 64 tiles
        // using colours 1..12, never the transparent 0.
        return lz77_compress(kit_bitmap(8, 2048, [](int32_t x, int32_t y) {
            const int32_t tile = y / 8;
            return (tile % 4) * 3 + ((x + y) % 8 < 2 ? 1 : 2) + ((tile / 4) % 2);
        }));
    case KitAsset::BackdropMap: {
        Bytes map;
        for (uint32_t row = 0; row < 32; ++row)
            for (uint32_t column = 0; column < 32; ++column) {
                // Tile numbers wrap at the 64 tiles of the backdrop file, and each eight rows take
                // the next of four 16-colour palettes. Odd columns set bit 10, the horizontal
                // flip.
                const uint32_t entry = (row * 2 + column / 4) % 64 | (row / 8) << 12 | ((column & 1) << 10);
                map.push_back(static_cast<uint8_t>(entry));
                map.push_back(static_cast<uint8_t>(entry >> 8));
            }
        return lz77_compress(map);
    }
    case KitAsset::Rail:
        return lz77_compress(
            kit_bitmap(64, 2048, [](int32_t x, int32_t y) { return x % 16 < 3 ? 2 : (y % 8 < 2 ? 3 : 0); }));
    default: return lz77_compress(kit_sprite_sheet(kind));
    }
}

Bytes cutscene_reaction_file()
{
    // Sprite tiles (one-dimensional, 4 bits): a 64 x 32 sprite is 8 x 4 tiles of 32 bytes.
    const auto tiles = [](uint32_t bytes, uint32_t seed) {
        Bytes out(bytes, 0);
        for (uint32_t i = 0; i < bytes; ++i) {
            const uint32_t tile = i / 32;
            const uint32_t row = (i % 32) / 4;
            // The first and last row of every tile are colour 1, the others one of colours 2..4
            // chosen by tile and seed. Multiplying by 0x11 puts the colour into both nibbles.
            out[i] = static_cast<uint8_t>(row == 0 || row == 7 ? 0x11 : ((tile + seed) % 3 + 2) * 0x11);
        }
        return out;
    };
    // The streams sit at fixed offsets, so each must end before the next offset begins.
    Bytes file(5300, 0);
    const auto place = [&file](uint32_t offset, const Bytes& stream) {
        for (size_t i = 0; i < stream.size(); ++i)
            file.at(offset + i) = stream[i];
    };
    const uint32_t panels[3] = { 0, 860, 1740 };
    for (uint32_t k = 0; k < 3; ++k)
        place(panels[k], lz77_compress(tiles(1024, k)));
    for (const uint32_t backing : { 2688u, 2924u, 3160u, 3392u })
        place(backing, lz77_compress(tiles(1024, backing % 7)));
    for (const uint32_t quote : { 3624u, 3828u, 4056u, 4268u, 4456u, 4648u, 4844u, 5048u })
        place(quote, lz77_compress(tiles(1024, quote % 5)));
    return file;
}

Bytes cutscene_portrait(uint32_t mood)
{
    Bytes out(960, 0);
    for (uint32_t i = 0; i < 960; ++i) {
        const uint32_t tile = i / 32;
        const uint32_t row = (i % 32) / 4;
        // Every mood has four colours of its own: 1..4, 5..8 and 9..12. The mood must stay within
        // 0..2, because mood 3 would reach 16, too large for a nibble.
        out[i] = static_cast<uint8_t>(((tile + row + mood) % 4 + 1 + 4 * mood) * 0x11);
    }
    return out;
}

Bytes cutscene_mood_names()
{
    Bytes names(672, 0);
    // The entries cycle through "po0", "po1" and "po2", the portrait files write_cutscene_assets()
    // creates; the fourth byte stays zero as terminator.
    for (uint32_t entry = 0; entry < 168; ++entry) {
        names[4 * entry] = 'p';
        names[4 * entry + 1] = 'o';
        names[4 * entry + 2] = static_cast<uint8_t>('0' + entry % 3);
    }
    return names;
}

Bytes cutscene_mood_palettes()
{
    Bytes out;
    // 224 palettes of 32 bytes, seeded by their number. Colours are taken modulo 32, so palettes
    // 32 apart are equal.
    for (uint32_t palette = 0; palette < 28 * 8; ++palette) {
        const Bytes one = kit_palette(16, palette);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

Bytes cutscene_hud_file(uint32_t size)
{
    Bytes tiles;
    for (uint32_t i = 0; i < 256; ++i)
        tiles.push_back(static_cast<uint8_t>(i * 7));
    Bytes file = lz77_compress(tiles);
    // The file only grows to the requested size; a longer compressed stream is never cut.
    if (file.size() < size)
        file.resize(size, 0);
    for (uint32_t army = 1; army <= 5; ++army)
        for (uint32_t i = 0; i < 16; ++i) {
            // Army rows start at 0xAB4, as army 0 is left alone. The value has the army in the
            // blue bits and the entry number in red, so a colour names its source; colours past
            // the end are skipped.
            const size_t at = 0xA94 + 32 * army + 2 * i;
            if (at + 1 < file.size())
                put_u16le(file, at, army * 1024 + i);
        }
    // The reaction colours of the frame kinds 0..3 (kind 0: the quotes' sprite palette).
    const Bytes reaction = kit_palette(64, 9);
    for (size_t i = 0; i < reaction.size() && 0xBD0 + i < file.size(); ++i)
        file[0xBD0 + i] = reaction[i];
    return file;
}

void write_cutscene_assets(RomTree& tree, const CutsceneImageBuilder& image)
{
    // The files compressed once per process: every test of the cutscene writes them again.
    static std::map<std::string, Bytes> files;
    // Keeps a name used by several descriptors from being added to the tree twice in one call.
    std::set<std::string> written;
    for (const std::string& name : image.names())
        if (written.insert(name).second) {
            // Reusing a stored file by name is valid because cutscene_asset_file() depends on
            // nothing but the name.
            auto found = files.find(name);
            if (found == files.end())
                found = files.emplace(name, cutscene_asset_file(name)).first;
            // Added raw, since cutscene_asset_file() has already compressed the files that need
            // it; the portraits below are compressed by the tree instead.
            tree.add_raw("battle/" + name, found->second);
        }
    tree.add_raw("battle/res_battle", cutscene_hud_file());
    tree.add_raw("battle/res_battle_lang_E", cutscene_reaction_file());
    for (uint32_t mood = 0; mood < 3; ++mood)
        tree.add_lz77("syogun/po" + std::to_string(mood), cutscene_portrait(mood));
}

} // namespace kit
