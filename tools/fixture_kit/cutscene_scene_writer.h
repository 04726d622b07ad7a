// The battle cutscene's data for tests: a cutscene image (the first 47,836 bytes of cutscene.bin's payload, the
// handheld addresses 0x023600E4..0x0236BBBF) with scene records for every scene kind 0..32, their set descriptors,
// formation tables, the five shot profiles and the file-name table; and the asset files of the ROM tree's
// "battle" folder that the image names, plus "res_battle".
//
// Invented contents: every kind uses the same descriptors (sprite sets A, B and C, a script set, a weapon set on
// weapon 0 only, an impact and a hit effect); kinds 16 and 17 are drawn as one large figure; kind 5 walks in when
// attacking (flash kind 1). The names of the file-name table are "t" and two hexadecimal digits (table_name). Every
// named file is one small LZ77 stream of 24 bytes (31 bytes in all), which also loads raw where
// a palette is read raw.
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
    // The script address every invented descriptor names.
    static constexpr uint32_t kScript = kBase + 0x1000;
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
// The small asset file every name stands for.
Bytes cutscene_asset_file();
// Writes the asset file under "battle/" for every name of the image, and "battle/res_battle".
void write_cutscene_assets(RomTree& tree, const CutsceneImageBuilder& image);

} // namespace kit
