// The game's progress flags: their one home. A flag is a GameFlag, a type of its own, so that a unit type, a terrain
// kind, a controller, a domain bit or a screen number passed where a flag is wanted does not compile. Each flag the
// code singles out has one name here; tools/ids/check_ids.py fails the build's tests on a flag defined anywhere else.
//
// Flags 0..158, one bit each: flags 0..31 in gGameFlagsLow (the runtime's shared records, cleared when a mission is
// prepared, so the scripts use them as mission-local marks), 32..94 in gGameFlagsMid and 95..158 in gGameFlagsHigh
// (the saves' records: the flag block and the open campaign profile's flags). Flag n of a range is bit (n mod 8) of
// byte (n div 8) of that range, n counted from the range's first flag. Files store a flag as its number.
#pragma once

#include <cstdint>

// A game flag's number (0..158).
enum class GameFlag : uint32_t {};

// The flag's number, as files and the flag blocks store it.
constexpr uint32_t GameFlag_Id(GameFlag flag)
{
    return static_cast<uint32_t>(flag);
}
// The flag of a number read from data (a script argument, a shop row, a test's table); code names its flags below.
constexpr GameFlag GameFlag_FromId(uint32_t id)
{
    return static_cast<GameFlag>(id);
}

// The first flag of the middle and the high range, and the number of flags.
inline constexpr uint32_t kGameFlagMidFirst = 32;
inline constexpr uint32_t kGameFlagHighFirst = 95;
inline constexpr uint32_t kGameFlagCount = 159;

// The byte (within gGameFlagsMid, the 86-byte flag block) and the bit of a flag of the middle range (32..94).
constexpr uint32_t GameFlag_MidByte(GameFlag flag)
{
    return (GameFlag_Id(flag) - kGameFlagMidFirst) / 8;
}
constexpr uint8_t GameFlag_MidBit(GameFlag flag)
{
    return static_cast<uint8_t>(1u << ((GameFlag_Id(flag) - kGameFlagMidFirst) % 8));
}

// --- Mission marks (0..31): each mission's scripts give them their meaning -------------------------------------

// The story's actions open labs 25 and 27 on mark 0, lab 26 on mark 1.
inline constexpr GameFlag kFlagMissionMark0 = GameFlag { 0 };
// On map 242 kind 10 stays capped while mark 1 is clear.
inline constexpr GameFlag kFlagMissionMark1 = GameFlag { 1 };
// On map 238 kind 4 stays capped while mark 4 is clear.
inline constexpr GameFlag kFlagMissionMark4 = GameFlag { 4 };

// --- The campaign ----------------------------------------------------------------------------------------------

// The Hard Campaign was bought in the shop (the main menu's new campaign then asks for the difficulty).
inline constexpr GameFlag kFlagHardCampaignBought = GameFlag { 32 };
// The normal campaign was cleared (mission 24): the Hard Campaign can be bought; shop categories 0, 10, 13 and 21.
inline constexpr GameFlag kFlagNormalCampaignCleared = GameFlag { 33 };
// The Hard Campaign was cleared: shop category 1; the gallery's third rank wallpaper.
inline constexpr GameFlag kFlagHardCampaignCleared = GameFlag { 34 };
// A CO reached 1000 experience: campaign skills can be chosen and edited.
inline constexpr GameFlag kFlagSkillsUnlocked = GameFlag { 39 };
// The campaign's credits were seen to the end once: later credits can be skipped.
inline constexpr GameFlag kFlagCreditsSeen = GameFlag { 57 };
// Set and cleared by the story's world-map actions: the campaign's rank wall is wall 1 (else wall 2).
inline constexpr GameFlag kFlagRankWall1Chosen = GameFlag { 60 };
// The ending's rank awards: rank wallpaper 1 and rank wallpaper 2 unlocked in the gallery.
inline constexpr GameFlag kFlagRankWall1Unlocked = GameFlag { 61 };
inline constexpr GameFlag kFlagRankWall2Unlocked = GameFlag { 62 };
// The three lab missions 25..27: opened (after story missions 9, 11 and 13) and cleared. Clearing lab 27, 26 or 25
// makes unit type 9, 13 or 18 available in the campaign's missions.
inline constexpr GameFlag kFlagLab25Open = GameFlag { 96 };
inline constexpr GameFlag kFlagLab26Open = GameFlag { 97 };
inline constexpr GameFlag kFlagLab27Open = GameFlag { 98 };
inline constexpr GameFlag kFlagLab27Cleared = GameFlag { 99 };
inline constexpr GameFlag kFlagLab26Cleared = GameFlag { 100 };
inline constexpr GameFlag kFlagLab25Cleared = GameFlag { 101 };
// The open flags of labs 25..27 in mission order.
inline constexpr GameFlag kFlagsLabOpen[3] = { kFlagLab25Open, kFlagLab26Open, kFlagLab27Open };

// --- Shop, rooms and modes -------------------------------------------------------------------------------------

// Shop category 19 (CO colours) is offered.
inline constexpr GameFlag kFlagShopColoursOffered = GameFlag { 35 };
// Shop categories 18 and 20 are offered.
inline constexpr GameFlag kFlagShopCampaignOffered = GameFlag { 36 };
// The gallery and the Sound Room can be entered from the main menu.
inline constexpr GameFlag kFlagGalleryUnlocked = GameFlag { 37 };
inline constexpr GameFlag kFlagSoundRoomUnlocked = GameFlag { 38 };
// Combat offers its difficulty page (else a new Combat game starts at difficulty 0).
inline constexpr GameFlag kFlagCombatDifficultyUnlocked = GameFlag { 41 };
// A Combat run was completed: shop categories 5 to 9.
inline constexpr GameFlag kFlagCombatCleared = GameFlag { 42 };
// Unit type 26 (kTypeSpecial) is offered by the Design Room's palette and shown on the CO page.
inline constexpr GameFlag kFlagSpecialTypeUnlocked = GameFlag { 43 };
// The normal Survival courses cleared (time, turns, funds) and the hard courses unlocked (bought in the shop).
inline constexpr GameFlag kFlagSurvivalTimeCleared = GameFlag { 44 };
inline constexpr GameFlag kFlagSurvivalTurnsCleared = GameFlag { 45 };
inline constexpr GameFlag kFlagSurvivalFundsCleared = GameFlag { 46 };
inline constexpr GameFlag kFlagSurvivalHardTimeUnlocked = GameFlag { 47 };
inline constexpr GameFlag kFlagSurvivalHardTurnsUnlocked = GameFlag { 48 };
inline constexpr GameFlag kFlagSurvivalHardFundsUnlocked = GameFlag { 49 };
// Combat's four unlockable COs (bits 0..3 of its unlock mask).
inline constexpr GameFlag kFlagCombatCo0Unlocked = GameFlag { 50 };
inline constexpr GameFlag kFlagCombatCo1Unlocked = GameFlag { 51 };
inline constexpr GameFlag kFlagCombatCo2Unlocked = GameFlag { 52 };
inline constexpr GameFlag kFlagCombatCo3Unlocked = GameFlag { 53 };
// The terrain panel lists movement type 8.
inline constexpr GameFlag kFlagMoveType8Shown = GameFlag { 59 };
// The display screen's wallpapers 30, 28 and 29.
inline constexpr GameFlag kFlagWallpaper30Unlocked = GameFlag { 63 };
inline constexpr GameFlag kFlagWallpaper28Unlocked = GameFlag { 64 };
inline constexpr GameFlag kFlagWallpaper29Unlocked = GameFlag { 65 };

// The Survival flags by budget kind (time, funds, turns: course mod 3).
inline constexpr GameFlag kFlagsSurvivalCleared[3]
    = { kFlagSurvivalTimeCleared, kFlagSurvivalFundsCleared, kFlagSurvivalTurnsCleared };
inline constexpr GameFlag kFlagsSurvivalHardUnlocked[3]
    = { kFlagSurvivalHardTimeUnlocked, kFlagSurvivalHardFundsUnlocked, kFlagSurvivalHardTurnsUnlocked };

// --- The flag block's bit sets ---------------------------------------------------------------------------------

// The flag block (gGameFlagsMid, 86 bytes) holds flags 32..94 in its bytes 0..7; past them it holds the bit sets of
// the shop and the map lists. Bit n of the block is bit (n mod 8) of its byte (n div 8). These bits have no flag
// number (flags 95 and up live in gGameFlagsHigh): a GameFlagRange names a run of them, index i of the range being
// block bit first + i, and the saves' records read and write them (game/saves/game_flag_ranges.h).
struct GameFlagRange {
    uint32_t first; // the block bit of index 0
    uint32_t count; // the number of bits
};

// The block's bits, and the first bit past its flags (flag 94 is block bit 62; bit 63 is spare).
inline constexpr uint32_t kFlagBlockBits = 86 * 8;
inline constexpr uint32_t kFlagBlockFlagBits = 64;

// Byte 8: every bit set by the shop's first-use seeding; its bit 7 offers shop category 17.
inline constexpr GameFlagRange kFlagsShopSeededByte = { 64, 8 };
inline constexpr GameFlagRange kFlagShopCategory17Offered = { 71, 1 };
// Bits 0..2 of byte 9: set by the shop's first-use seeding.
inline constexpr GameFlagRange kFlagsShopSeededLow = { 72, 3 };
// Bytes 10..43, the shop's map set: map m bought or open. All zero on progress that was never seeded.
inline constexpr GameFlagRange kFlagsMapOwned = { 80, 272 };
// Bytes 44..47, the shop's CO set: CO c unlocked (may be chosen).
inline constexpr GameFlagRange kFlagsCoUnlocked = { 352, 32 };
// Bytes 48..51, the shop's CO colour set: CO c's colours bought (the CO colour room offers CO c).
inline constexpr GameFlagRange kFlagsCoColoursBought = { 384, 32 };
// Bytes 52..85, one bit per map catalogue row: a clear bit draws the map's name in the lists' second name colour.
inline constexpr GameFlagRange kFlagsMapNameFirstColour = { 416, 272 };

// True when the range lies within the block, past its flags.
constexpr bool GameFlagRange_InBlock(GameFlagRange range)
{
    return range.first >= kFlagBlockFlagBits && range.count <= kFlagBlockBits
        && range.first <= kFlagBlockBits - range.count;
}
static_assert(GameFlagRange_InBlock(kFlagsShopSeededByte) && GameFlagRange_InBlock(kFlagShopCategory17Offered)
    && GameFlagRange_InBlock(kFlagsShopSeededLow) && GameFlagRange_InBlock(kFlagsMapOwned)
    && GameFlagRange_InBlock(kFlagsCoUnlocked) && GameFlagRange_InBlock(kFlagsCoColoursBought)
    && GameFlagRange_InBlock(kFlagsMapNameFirstColour));
