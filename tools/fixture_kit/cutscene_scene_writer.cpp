#include "tools/fixture_kit/cutscene_scene_writer.h"

#include "tools/fixture_kit/byte_patch.h"
#include "tools/fixture_kit/lz77_writer.h"

#include <cstdio>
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
    for (uint32_t style = 1; style <= 5; ++style) {
        const std::string text = prefix + std::to_string(style);
        b.name(address + 4 * (style - 1), text);
        out.push_back(text);
    }
}

} // namespace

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
        const uint32_t at = kPaletteTable + 0x20 + 4 * (army - 1);
        u32(kPaletteTable + 4 * (army - 1), at);
        const std::string text = "pa" + std::to_string(army);
        name(at, text);
        extra_names_.push_back(text);
    }
    // Sprite sets: names per style, scripts per style, animations (stand 1, advance 2, halt 3, fire 4/5/6, fall 7).
    const struct {
        uint32_t address;
        const char* prefix;
    } sprites[] = { { kSpriteA, "sa" }, { kSpriteB, "sb" }, { kSpriteC, "sc" }, { kProp, "pr" } };
    for (const auto& set : sprites) {
        style_names(*this, set.address, set.prefix, extra_names_);
        for (uint32_t style = 0; style < 5; ++style)
            u32(set.address + 20 + 4 * style, kScript);
        u8(set.address + 40, 0x21);
        u8(set.address + 41, 0x43);
        u8(set.address + 42, 0x65);
        u8(set.address + 43, 7);
    }
    // The prop stands at (10, 0, -20).
    u16(kProp + 24, 10);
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
    u32(kWeaponSet + 20, kScript);
    u32(kImpact + 4, kScript);
    u32(kHitEffect + 4, kScript);
    u32(kScriptSet + 4, kScript);
    u8(kScriptSet + 8, 0x21);
    u8(kScriptSet + 9, 3);
    // Formations: cell c at (20 c - 40, 0, 16 c); the fighter at (0, 8, 0) with its scale in word 6.
    for (uint32_t c = 0; c < 5; ++c) {
        u16(kFormation + 6 * c, static_cast<uint16_t>(20 * static_cast<int32_t>(c) - 40));
        u16(kFormation + 6 * c + 4, 16 * c);
    }
    u16(kFighterFormation + 2, 8);
    u16(kFighterFormation + 12, kFighterScale);
    // Profiles: cue frames 2 and 20; bases 24, 34 and 40 plus 2 per profile number; delays 0, 4, .. and 30, 34, ...
    for (uint32_t index = 0; index < 5; ++index)
        profile(index, 2, 20, static_cast<uint16_t>(24 + 2 * index), static_cast<uint16_t>(34 + 2 * index),
            static_cast<uint16_t>(40 + 2 * index), { 0, 4, 8, 12, 16 }, { 30, 34, 38, 42, 46 });
    // Scene records.
    for (uint32_t kind = 0; kind < kSceneKinds; ++kind) {
        const uint32_t r = record(kind);
        const bool fighter = kind == 16 || kind == 17;
        for (uint32_t weapon = 0; weapon < 2; ++weapon) {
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
        u8(r + 73, kind == 5 ? 1 : 0);
        u8(r + 74, kind == 5 ? 1 : 0);
    }
}

CutsceneImageBuilder& CutsceneImageBuilder::u8(uint32_t address, uint32_t value)
{
    image_.at(address - kBase) = static_cast<uint8_t>(value);
    return *this;
}

CutsceneImageBuilder& CutsceneImageBuilder::u16(uint32_t address, uint32_t value)
{
    return u8(address, value & 0xFF).u8(address + 1, (value >> 8) & 0xFF);
}

CutsceneImageBuilder& CutsceneImageBuilder::u32(uint32_t address, uint32_t value)
{
    return u16(address, value & 0xFFFF).u16(address + 2, value >> 16);
}

CutsceneImageBuilder& CutsceneImageBuilder::name(uint32_t address, const std::string& four)
{
    for (uint32_t i = 0; i < 4; ++i)
        u8(address + i, i < four.size() ? static_cast<uint8_t>(four[i]) : 0);
    return *this;
}

CutsceneImageBuilder& CutsceneImageBuilder::profile(uint32_t index, uint16_t cue0, uint16_t cue1, uint16_t shotBase,
    uint16_t hitBase, uint16_t lossBase, const std::vector<uint8_t>& attackDelays,
    const std::vector<uint8_t>& counterDelays)
{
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
    std::vector<std::string> out;
    for (uint32_t offset = 0; offset <= kTableLast; offset += 4)
        out.push_back(table_name(offset));
    out.insert(out.end(), extra_names_.begin(), extra_names_.end());
    return out;
}

Bytes cutscene_asset_file()
{
    Bytes payload;
    for (uint32_t i = 0; i < 24; ++i)
        payload.push_back(static_cast<uint8_t>(0x20 + i));
    return Lz77Writer(24).literals(payload).take();
}

Bytes cutscene_hud_file(uint32_t size)
{
    Bytes tiles;
    for (uint32_t i = 0; i < 256; ++i)
        tiles.push_back(static_cast<uint8_t>(i * 7));
    Bytes file = lz77_compress(tiles);
    if (file.size() < size)
        file.resize(size, 0);
    for (uint32_t army = 1; army <= 5; ++army)
        for (uint32_t i = 0; i < 16; ++i) {
            const size_t at = 0xA94 + 32 * army + 2 * i;
            if (at + 1 < file.size())
                put_u16le(file, at, army * 1024 + i);
        }
    return file;
}

void write_cutscene_assets(RomTree& tree, const CutsceneImageBuilder& image)
{
    const Bytes asset = cutscene_asset_file();
    std::set<std::string> written;
    for (const std::string& name : image.names())
        if (written.insert(name).second)
            tree.add_raw("battle/" + name, asset);
    tree.add_raw("battle/res_battle", cutscene_hud_file());
}

} // namespace kit
