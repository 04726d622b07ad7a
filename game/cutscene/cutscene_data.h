// The battle cutscene's data: the cutscene image (port_battle_data of cutscene.bin, holding the handheld addresses
// 0x023600E4..0x0236BBBF) read through range-checked readers, and the asset files of the extracted ROM tree's
// "battle" folder loaded into sets (BattleResource).
//
// Bad data never halts the program: an out-of-range read gives zeros, a missing or damaged asset fails its load;
// either sets the cutscene's sticky `failed` flag and reports its text, and the battle goes on without the cutscene
// (the driver refuses to start it or ends it). Every report goes straight to the fault latch as a fault the game
// survives (port_task_fault_survived: kept, logged and printed), so that the self-check runs and the tests fail on it.
#pragma once

#include <cstddef>
#include <cstdint>

// The handheld addresses the image holds, and the first address above them.
inline constexpr uint32_t kCutsceneImageFirst = 0x023600E4u;
inline constexpr uint32_t kCutsceneImageLast = 0x0236BBBFu;
// The unit-type scene records: 80 bytes per scene unit kind.
inline constexpr uint32_t kSceneRecordBase = 0x0236B170u;
inline constexpr uint32_t kSceneRecordBytes = 80;
// The five shot profiles, 20 bytes apart.
inline constexpr uint32_t kShotProfileBase = 0x023698FCu;
// The default hit-effect descriptor word and the smoke actor script.
inline constexpr uint32_t kDefaultHitEffectWord = 0x02369830u;
inline constexpr uint32_t kSmokeScript = 0x02360B90u;
// Bytes of a set's buffer.
inline constexpr size_t kBattleSetBytes = 65536;
// Accepted sizes of an asset file.
inline constexpr uint64_t kBattleAssetMaxBytes = 1048576;

// Field offsets of a unit-type scene record.
enum SceneRecordField : uint32_t {
    kRecordSpriteA = 0, // [2] per weapon
    kRecordSpriteB = 8, // [2]
    kRecordSpriteC = 16,
    kRecordPaletteTable = 20,
    kRecordFormation = 24,
    kRecordScriptSet = 28, // [2]
    kRecordWeapon = 36, // [2]: script words 0 and 1
    kRecordImpact = 44, // [2]: script words 2 and 3
    kRecordHitEffect = 52, // [2]: script words 4 and 5
    kRecordOwnHitEffect = 60, // script word 6
    kRecordExtra = 64, // script word 7
    kRecordProp = 68, // script word 8
    kRecordFighter = 72,
    kRecordFlashKind = 73, // [2] u8
    kRecordSoundTable = 76,
};

// One loaded set.
struct BattleResource {
    uint8_t* data; // the set's 64 KiB buffer, owned by the side; null when the set is absent
    uint64_t size; // decoded bytes in data
    uint32_t script; // handheld address of the set's actor script table; 0 when absent
    uint32_t standAnim;
    uint32_t advanceAnim;
    uint32_t fireAnim;
    uint32_t haltAnim;
    uint32_t fallAnim;
};

// The little-endian value at a handheld address, byte by byte under the range rule (a byte outside the image reads
// as 0 and reports the first such byte of the cutscene).
uint32_t rd8(uint32_t address);
uint32_t rd16(uint32_t address);
uint32_t rd32(uint32_t address);
// The NUL-terminated name (at most three characters) of the 4-byte window at `address`; the empty name after a
// fault (window outside the image, or no NUL).
const char* name_at(uint32_t address);
// The name at `offset` of the image's file-name table (offsets 0x000..0x3C7), tested only for its NUL.
const char* cutscene_table_name(uint32_t offset);

// Loads "<root>/<folder>/<name>" of the extracted ROM tree, raw or LZ77-decoded, into `destination` of `capacity`
// bytes. 0, or -1 after the reports "Battle asset load failed: ..." and "battle asset missing or invalid".
int load_folder(
    const char* folder, const char* name, uint8_t* destination, size_t capacity, size_t* outSize, int compressed);
// Fills a set from a set descriptor: the name of army style `index` (descriptor + 4 x index), its script (the word
// 20 bytes after the name), and with animations the descriptor's animation bytes for `matchup`. 0 also when the set
// stays empty after a reported fault (then `failed` is set); -1 when the allocation or the file load failed.
int resource_load(BattleResource* set, uint32_t descriptor, uint32_t index, int withAnimations, uint32_t matchup);
// Allocates a set's empty buffer; 0, or -1 (nothing reported).
int resource_allocate(BattleResource* set);
// Frees a set's buffer and clears the set.
void resource_free(BattleResource* set);

// The cutscene's sticky fault flag, set by every reader and loader that meets bad data.
uint32_t port_cutscene_failed();
void port_cutscene_set_failed();
// The range report of an access outside the image (once per cutscene, while `failed` is clear: a "Battle bad
// resource ..." line and the text "battle resource reference out of range"); sets `failed`.
void cutscene_range_report(uint32_t address, size_t size);
// The survived fault kept by the current runtime's latch (the first cutscene fault since the runtime started), or "".
const char* port_cutscene_fault_text();
// Clears `failed` (start and reset of each cutscene); the latch keeps its text.
void port_cutscene_clear_failed();

// The ground and backdrop file-name offsets of a side.
struct CutsceneGroundChoice {
    uint32_t palette; // P: strip and ground palettes at P and P + 4
    uint32_t backdrop; // B: backdrop tiles and map at B and B + 4
    uint32_t ground; // G: strip and ground textures at G and G + 4
    uint32_t backdropPalettes; // Q
    uint32_t open; // 1 for an open backdrop
};
// The choice of a side of the current scene by its terrain, the scene's environment and the side's class;
// `ownerStyle` is the army style of the owner of the side's cell (used for terrain kind 8).
CutsceneGroundChoice cutscene_ground_choice(uint32_t side, uint32_t ownerStyle);
// The shot profile (0..4) of a side of the current scene; `record` is the side's unit-type scene record.
uint32_t cutscene_shot_profile(uint32_t side, uint32_t record);

// Forgets the fault state.
void port_cutscene_data_reset();
