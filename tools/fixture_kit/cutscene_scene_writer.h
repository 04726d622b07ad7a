// The battle cutscene's data for tests: a cutscene image (the first 47,836 bytes of cutscene.bin's payload, the
// handheld addresses 0x023600E4..0x0236BBBF) with scene records for every scene kind 0..32, their set descriptors,
// formation tables, the five shot profiles and the file-name table; and the asset files of the ROM tree's
// "battle" folder that the image names, plus "res_battle".
//
// Invented contents: every kind uses the same descriptors (sprite sets A, B and C, a script set, a weapon set on
// weapon 0 only, an impact and a hit effect); kinds 16 and 17 are drawn as one large figure; kind 5 walks in when
// attacking (flash kind 1). Every descriptor names one actor script (kScript, also written at the smoke script's
// address): four frames of one part each and eight animations (0 an effect that ends, 1 stand, 2 advance, 3 halt,
// 4..6 fire with the fire sound and the shot signal, 7 fall with the death sound). The names of the file-name table
// are "t" and two hexadecimal digits (table_name); each named file holds what the cutscene reads from its place:
// palettes (raw), the backdrop's tiles and map, the strip and ground textures, the rail and the sprite sheets
// (LZ77).
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class CutsceneImageBuilder {
public:
    static constexpr uint32_t kImageSize = 47836;
    static constexpr uint32_t kBase = 0x023600E4u;
    static constexpr uint32_t kRecords = 0x0236B170u;
    static constexpr uint32_t kProfiles = 0x023698FCu;
    // The fixed places of the invented descriptors.
    static constexpr uint32_t kPaletteTable = kBase + 0x400;
    static constexpr uint32_t kSpriteA = kBase + 0x440;
    static constexpr uint32_t kSpriteB = kBase + 0x470;
    static constexpr uint32_t kSpriteC = kBase + 0x4A0;
    static constexpr uint32_t kWeaponSet = kBase + 0x4D0;
    static constexpr uint32_t kImpact = kBase + 0x510;
    static constexpr uint32_t kHitEffect = kBase + 0x518;
    static constexpr uint32_t kScriptSet = kBase + 0x530;
    static constexpr uint32_t kProp = kBase + 0x540;
    static constexpr uint32_t kFormation = kBase + 0x580;
    static constexpr uint32_t kFighterFormation = kBase + 0x600;
    static constexpr uint32_t kSoundTable = kBase + 0x700;
    // The reaction's frame panel sprite list.
    static constexpr uint32_t kPanelList = 0x023696ACu;
    // The script address every invented descriptor names.
    static constexpr uint32_t kScript = kBase + 0x1000;
    static constexpr uint32_t kSmokeScript = 0x02360B90u;
    // The fighter scale of kFighterFormation (256 = 1.0).
    static constexpr int32_t kFighterScale = 320;

    CutsceneImageBuilder();

    // The handheld address of the scene record of a kind.
    static uint32_t record(uint32_t kind) { return kRecords + 80 * kind; }
    // The name at a file-name table offset: "t" and the offset / 4 in two or three lowercase hexadecimal digits
    // (at most three characters).
    static std::string table_name(uint32_t offset);

    CutsceneImageBuilder& u8(uint32_t address, uint32_t value);
    CutsceneImageBuilder& u16(uint32_t address, uint32_t value);
    CutsceneImageBuilder& u32(uint32_t address, uint32_t value);
    // Four bytes at an address, as they are (a name without NUL is four non-zero bytes).
    CutsceneImageBuilder& name(uint32_t address, const std::string& four);
    // Shot profile 0..4: cue frames, bases and the five attack and counter delays.
    CutsceneImageBuilder& profile(uint32_t index, uint16_t cue0, uint16_t cue1, uint16_t shotBase, uint16_t hitBase,
        uint16_t lossBase, const std::vector<uint8_t>& attackDelays, const std::vector<uint8_t>& counterDelays);

    const Bytes& image() const { return image_; }
    // Every file name the image holds (the table and the descriptors), without "res_battle".
    std::vector<std::string> names() const;

private:
    Bytes image_;
    std::vector<std::string> extra_names_;
};

// The "res_battle" file: an LZ77 stream of 256 bytes of tiles at its head, padded to `size` bytes, with the 32-byte
// army palettes at 0xA94 + 32 x army (army 1..5; colour i of army a is a x 1024 + i).
Bytes cutscene_hud_file(uint32_t size = 3600);
// The asset file a name of the image stands for.
Bytes cutscene_asset_file(const std::string& name);
// The reaction file "res_battle_lang_E": LZ77 sprite tiles at the offsets of the three frame panels, the four
// backing sprites and the eight quotes.
Bytes cutscene_reaction_file();
// A CO portrait of a mood (960 bytes of tiles, before compression).
Bytes cutscene_portrait(uint32_t mood);
// The presentation tables of the portraits: 168 names (4 bytes each; entry n names "po" and n mod 3, the mood) and
// 224 palettes of 16 colours.
Bytes cutscene_mood_names();
Bytes cutscene_mood_palettes();
// Writes the asset file under "battle/" for every name of the image, "battle/res_battle",
// "battle/res_battle_lang_E" and the portraits "syogun/po0".."po2".
void write_cutscene_assets(RomTree& tree, const CutsceneImageBuilder& image);

} // namespace kit
