// The campaign ending's phase machine, keys, art loads and the reader of the staff credits.
#include "game/campaign/campaign_ending.h"

#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_picker.h"
#include "game/campaign/campaign_text.h"
#include "game/campaign/game_flags.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/native_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

// The one state that the functions here share. The phase decides which branch of ending_advance
// and ending_keys runs, and frame counts within that phase.
CampaignEndingState endingState {};

// One epilogue scene: its picture base in quillsen, its song, its first text and its speakers in line order.
struct EndingScene {
    // Number of the first of three consecutive files: tiles, map and palette. Scene 0 has 0x2A and
    // so loads 02a, 02b and 02c.
    uint32_t picture;
    int32_t song;
    // Line n shows text first_text + n. Scene 0 starts at 0x26000089 and has 20 lines, so its
    // texts end just before scene 1's 0x2600009D.
    uint32_t first_text;
    // How many entries of speakers are in use; the rest of the array is zero.
    uint32_t lines;
    uint16_t speakers[20];
};

// clang-format off
const EndingScene kEndingSceneTable[kEndingScenes] = {
    { 0x2A, 56, 0x26000089, 20, { 21, 21, 279, 274, 265, 21, 280, 275, 264, 21, 278, 273, 262, 21, 276, 259, 261,
        21, 13, 21 } },
    { 0x2D, 51, 0x2600009D, 11, { 21, 1, 21, 1, 21, 1, 21, 1, 21, 257, 21 } },
    { 0x30, 57, 0x260000A8, 11, { 20, 22, 20, 22, 20, 22, 20, 22, 20, 22, 20 } },
    { 0x33, 57, 0x260000B3, 11, { 22, 20, 22, 20, 20, 278, 20, 278, 20, 278, 276 } },
    { 0x36, 57, 0x260000BE, 8, { 537, 12, 25, 14, 12, 25, 14, 25 } },
};
// clang-format on

constexpr uint32_t kEndingLastScene = kEndingScenes - 1;
constexpr uint32_t kEndingTextShown = 96; // frames before a scene's text shows (scene 0 starts there)
constexpr uint32_t kEndingFade = 64;
constexpr uint32_t kEndingClearFrames = 160;
constexpr uint32_t kEndingRecapFrames = 386;
constexpr uint32_t kEndingCreditsOutFrames = 96;
constexpr uint32_t kEndingCardFrames = 428;
// The credits run this many frames before the first page starts to age.
constexpr uint32_t kEndingCreditsTextStart = 128;
constexpr uint32_t kEndingPageTail = 440;
constexpr uint32_t kEndingLineStep = 10;
// Frames of the credits that must pass before a key can skip them.
constexpr uint32_t kEndingCreditsSkip = 64;
constexpr uint32_t kEndingDialogueRight = 5;
constexpr int32_t kEndingCreditsTrack = 0x70000000;
constexpr int32_t kEndingClearSong = 56;
constexpr int32_t kEndingRecapSong = 42;
constexpr int32_t kEndingFadeFrames = 64;
constexpr int32_t kEndingGainFull = 127;

// Fades the music to silence over 64 frames. The level stays down until something raises it, so a
// phase with audible music needs ending_music_restore first.
void ending_music_out()
{
    campaign_hooks().port_audio_music_fade(-1, 0, kEndingFadeFrames);
}

// Returns to full level at once, with a fade of 0 frames.
void ending_music_restore()
{
    campaign_hooks().port_audio_music_fade(-1, kEndingGainFull, 0);
}

// Wipes the whole layer, so that nothing of the previous picture remains when a file of the next
// one fails to load. The tile size is set after the wipe, which would otherwise erase it.
void ending_clear_layer(uint32_t layer, uint32_t tile_bytes)
{
    EndingLayer& target = endingState.layers[layer];
    std::memset(&target, 0, sizeof(target));
    target.tile_bytes = tile_bytes;
    target.bits_per_pixel = 4;
}

// One file of a picture: LZ77-decoded to exactly `bytes`, or raw as ending_load_raw reads it (`exact`).
struct EndingPart {
    const char* path;
    uint8_t* destination;
    uint64_t bytes;
    bool compressed;
    // Only matters for raw files; false accepts a longer file and takes its first bytes. A
    // compressed file must always decode to the full size.
    bool exact = true;
};

// Reads every file of one picture, each whatever became of the others, so that each missing or malformed file is
// named; true when all loaded. A file that fails leaves its own buffer zeroed (a stream that stopped half-way leaves
// nothing of itself) and every file that loaded is kept and drawn as it is: tiles without their map show tile 0 in
// every cell, tiles without their colours show in colour 0 (black), and a picture without its tiles shows nothing.
bool ending_load_picture(std::initializer_list<EndingPart> parts)
{
    // The loop does not stop at a failure; it only remembers it here for the result.
    bool whole = true;
    for (const EndingPart& part : parts) {
        const int result = part.compressed ? ending_load_lz77(part.path, part.destination, part.bytes)
                                           : ending_load_raw(part.path, part.destination, part.bytes, part.exact);
        if (result != 0) {
            std::memset(part.destination, 0, part.bytes);
            whole = false;
        }
    }
    return whole;
}

// Restarts the frame count together with the phase, since each phase measures its length from 0.
void ending_set_phase(uint32_t phase)
{
    endingState.phase = phase;
    endingState.frame = 0;
}

// The line count of a credit page: its leading present lines.
uint32_t ending_page_lines(uint32_t page)
{
    uint32_t n = 0;
    // Stops at the first absent line, so lines after a gap do not count.
    while (n < kCreditLines && endingState.credit_pages[page].present[n] != 0)
        ++n;
    return n;
}

// The frames a credit page lasts: display time + 10 x (lines - 1) + 440.
uint32_t ending_page_end(uint32_t page)
{
    const uint32_t n = ending_page_lines(page);
    // A page with time 200 and 5 lines lasts 200 + 40 + 440 = 680 frames. The test on n keeps an
    // empty page from wrapping the unsigned n - 1.
    return endingState.credit_pages[page].time + kEndingLineStep * (n > 1 ? n - 1 : 0) + kEndingPageTail;
}

// Reads campaign_credits.bin into the pages; false for a missing, short, malformed or longer file. `why` (when
// given) receives what is wrong with a file that opened, and stays empty when it did not open (the opener said so).
bool ending_read_credits(CreditPage (&pages)[kCreditPages], char (&text)[kCreditPages][kCreditLines][kCreditTextBytes],
    std::string* why = nullptr)
{
    // Gives every refusal the same shape: store the reason if the caller wants one, then return
    // false.
    auto refuse = [why](std::string reason) {
        if (why != nullptr)
            *why = std::move(reason);
        return false;
    };
    uint64_t size = 0;
    std::FILE* file = port_native_data_open_sized("campaign_credits.bin", &size);
    if (file == nullptr)
        return false;
    uint8_t bytes[kCreditFileBytes];
    const size_t got = std::fread(bytes, 1, sizeof(bytes), file);
    // A full read alone would accept a longer file, so one more read must hit the end of the file,
    // and without a read error.
    const bool ended = got == sizeof(bytes) && std::fgetc(file) == EOF && std::ferror(file) == 0;
    std::fclose(file);
    if (!ended)
        return refuse("holds " + std::to_string(std::max<uint64_t>(size, got)) + " bytes, expected "
            + std::to_string(kCreditFileBytes));
    if (std::memcmp(bytes, "KEK1", 4) != 0)
        return refuse("does not begin with the magic KEK1");
    for (uint32_t p = 0; p < kCreditPages; ++p) {
        const uint8_t* page = bytes + 4 + p * kCreditPageBytes;
        // The time is stored low byte first. The top byte is cast before its shift because a set
        // high bit would not fit a signed int.
        const uint32_t time = page[0] | page[1] << 8 | page[2] << 16 | static_cast<uint32_t>(page[3]) << 24;
        if (time < 1 || time > kCreditLongestTime)
            return refuse("page " + std::to_string(p) + ": display time " + std::to_string(time) + " not in 1.."
                + std::to_string(kCreditLongestTime));
        // Pages are filled while they are checked, so after a refusal the arrays are partly
        // written. Both callers read into their own buffers for that reason.
        pages[p].time = time;
        for (uint32_t l = 0; l < kCreditLines; ++l) {
            // A line is one kind byte followed by its fixed-size text.
            const uint8_t* line = page + 4 + l * (1 + kCreditTextBytes);
            if (line[0] > 3)
                return refuse("page " + std::to_string(p) + " line " + std::to_string(l) + ": kind "
                    + std::to_string(line[0]) + " not in 0..3");
            // The text starts at byte 1, so index kCreditTextBytes is its last byte. Requiring a
            // zero there guarantees that each stored text ends inside its buffer.
            if (line[kCreditTextBytes] != 0)
                return refuse("page " + std::to_string(p) + " line " + std::to_string(l) + ": text not ended within "
                    + std::to_string(kCreditTextBytes) + " bytes");
            pages[p].kinds[l] = line[0];
            // Kind 0 means that the line is absent; ending_page_lines counts by this flag.
            pages[p].present[l] = line[0] != 0 ? 1 : 0;
            std::memcpy(text[p][l], line + 1, kCreditTextBytes);
        }
    }
    return true;
}

// Lays the current line of the current scene out.
void ending_lay_line()
{
    campaign_text(kEndingSceneTable[endingState.scene].first_text + endingState.line);
}

// The reveal time of the current page's last character and whether the page is all shown.
bool ending_page_revealed(uint32_t* last_time)
{
    const CampaignTextState& text = port_campaign_text();
    const uint8_t* page = text.pages[text.page];
    // The length is bounded by the page size, so a page without a terminator is not read past its
    // end.
    const uint32_t length = static_cast<uint32_t>(strnlen(reinterpret_cast<const char*>(page), kCampaignTextPageBytes));
    *last_time = length == 0 ? 0 : text.times[text.page][length - 1];
    // An empty page has length 0 and therefore counts as fully shown at once.
    return campaign_text_revealed() >= length;
}

// One press of A does one step, whichever comes first: show the rest of the page, turn to the next
// page, go to the next line, or start the scene's fade out.
void ending_scene_keys(uint32_t pressed)
{
    // Presses are ignored while the scene fades out and before its text has begun to show.
    if ((pressed & kKeyA) == 0 || endingState.scene_out != 0 || endingState.frame < kEndingTextShown)
        return;
    uint32_t last_time = 0;
    const CampaignTextState& text = port_campaign_text();
    if (!ending_page_revealed(&last_time)) {
        // Moves the text's age past the last character's reveal time, so the rest of the page
        // appears at once.
        campaign_text_age(last_time + 2);
    } else if (text.page + 1 < text.page_count) {
        campaign_text_next_page();
    } else if (endingState.line + 1 < kEndingSceneTable[endingState.scene].lines) {
        endingState.line += 1;
        ending_lay_line();
    } else {
        // From here frame counts the fade; ending_advance_scene tells the two uses apart by
        // scene_out.
        endingState.frame = 0;
        endingState.scene_out = 1;
        // Only the last scene fades the music, because the epilogue ends with it.
        if (endingState.scene == kEndingLastScene)
            ending_music_out();
    }
}

// Runs a scene in two stages. While scene_out is 0 it waits for the text and then ages it; once
// set, it counts the fade and moves to the next scene or out of the epilogue.
void ending_advance_scene()
{
    if (endingState.scene_out != 0) {
        endingState.frame += 1;
        if (endingState.frame < kEndingFade)
            return;
        // After the last scene this goes one past the table, so code that looks up the scene later
        // has to limit the number.
        endingState.scene += 1;
        if (endingState.scene <= kEndingLastScene) {
            ending_begin_epilogue();
            return;
        }
        port_campaign_ending_dialogue(0);
        ending_set_phase(kEndingPhaseFade);
        return;
    }
    // Frame stops at 96 and stays there, which is also the value the A key waits for; after that
    // each call ages the text by one.
    if (endingState.frame < kEndingTextShown)
        endingState.frame += 1;
    else
        campaign_text_age(port_campaign_text().age + 1);
}

void ending_advance_credits()
{
    // Counted apart from frame, because the scroll goes on through the credits' fade out while
    // frame starts again at 0.
    endingState.credits_scroll_frame += 1;
    endingState.frame += 1;
    if (endingState.frame <= kEndingCreditsTextStart)
        return;
    // The first page reaches age 1 on frame 129, the first one after the 128 frames of waiting.
    const uint32_t age = endingState.credits_age + 1;
    if (age < ending_page_end(endingState.credits_page)) {
        endingState.credits_age = age;
        return;
    }
    if (endingState.credits_page + 1 < kCreditPages) {
        endingState.credits_page += 1;
        endingState.credits_age = 0;
        return;
    }
    // Holds the last page at its end instead of resetting the age, so the state still points to
    // that page during the fade out.
    endingState.credits_age = ending_page_end(endingState.credits_page);
    ending_set_phase(kEndingPhaseCreditsOut);
    ending_music_out();
}

// The end of the end card: the credits are marked seen, then the total rank or back to the world map.
void ending_finish_card()
{
    // A failed save of the flag is only reported; the ending carries on.
    if (campaign_hooks().port_campaign_progress_credits_seen() == 0)
        port_diagnostic("Could not persist campaign credits completion flag");
    ending_music_restore();
    // Tests bits 8 to 19 of the first profile entry: 0x00012345 gives 0x123. The rank screen is
    // set up only when that field is not zero and saving to the retail record is enabled.
    if (campaign_hooks().port_retail_save_enabled() != 0 && (ending_profile_entry(0) >> 8 & 0xFFFu) != 0) {
        ending_rank_setup();
        return;
    }
    ending_set_phase(kEndingPhaseWorld);
    endingState.map_age_reset = 1;
}

void port_campaign_ending_reset()
{
    std::memset(&endingState, 0, sizeof(endingState));
}

} // namespace

CampaignEndingState& ending_state()
{
    return endingState;
}

// The object owns the buffer that read obtained and releases it with free, so the file hook has to
// supply memory that free accepts.
EndingFile::~EndingFile()
{
    std::free(data);
}

bool EndingFile::read(const char* path)
{
    return campaign_hooks().read_file(path, &data, &size) == 0 && data != nullptr;
}

// Decodes at most bytes bytes from offset on. With decoded given, a shorter result is accepted and
// its length reported; without it, the output must fill the destination exactly.
bool EndingFile::decode(uint64_t offset, uint8_t* destination, uint64_t bytes, uint64_t* decoded) const
{
    // Checked first, because size - offset is unsigned and would wrap to a huge length.
    if (offset >= size)
        return false;
    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(data + offset, size - offset, destination, bytes, &written, &consumed) != 0)
        return false;
    if (decoded != nullptr)
        *decoded = written;
    return decoded != nullptr || written == bytes;
}

bool EndingFile::copy(uint64_t offset, uint8_t* destination, uint64_t bytes) const
{
    // Written as a subtraction after the offset test, so that offset + bytes cannot overflow. For
    // a file of 100 bytes, offset 90 allows up to 10.
    if (offset > size || size - offset < bytes)
        return false;
    std::memcpy(destination, data + offset, bytes);
    return true;
}

// A file copied whole (`exact`) or its first `bytes` (a file of at least that many) with the loader's diagnostics.
int ending_load_raw(const char* path, uint8_t* destination, uint64_t bytes, bool exact)
{
    EndingFile file;
    if (!file.read(path)) {
        port_diagnostic("Asset read failed: %s", path);
        return -1;
    }
    // A size mismatch is refused before the copy, so a short file is never read past its end.
    if (exact ? file.size != bytes : file.size < bytes) {
        port_diagnostic("Asset data invalid: %s", path);
        return -1;
    }
    std::memcpy(destination, file.data, bytes);
    return 0;
}

// A file LZ77-decoded to exactly `bytes`, with the loader's diagnostics.
int ending_load_lz77(const char* path, uint8_t* destination, uint64_t bytes)
{
    EndingFile file;
    if (!file.read(path)) {
        port_diagnostic("Asset read failed: %s", path);
        return -1;
    }
    // A stream that fails here may already have written part of the destination;
    // ending_load_picture zeroes the buffer after such a failure.
    if (!file.decode(0, destination, bytes)) {
        port_diagnostic("Asset data invalid: %s", path);
        return -1;
    }
    return 0;
}

uint32_t ending_scene_speaker(uint32_t scene, uint32_t line)
{
    // Both indexes are held to the last valid entry. The scene number does pass the table once the
    // final scene has faded.
    const EndingScene& row = kEndingSceneTable[scene < kEndingScenes ? scene : kEndingLastScene];
    return row.speakers[line < row.lines ? line : row.lines - 1];
}

// Reads the four bytes of an entry low byte first; the index is not checked against the profile's
// size.
uint32_t ending_profile_entry(uint32_t index)
{
    const uint8_t* entry = port_campaign_profile() + kEndingProfileEntries + 4 * index;
    return entry[0] | entry[1] << 8 | entry[2] << 16 | static_cast<uint32_t>(entry[3]) << 24;
}

const CampaignEndingState& campaign_ending()
{
    return endingState;
}

uint32_t ending_phase()
{
    return endingState.phase;
}

int ending_map_age_reset()
{
    return static_cast<int>(endingState.map_age_reset);
}

// Returns 0 when no scene text is on show: outside the scene phase, during a scene's fade out, or
// past the last scene.
uint32_t ending_text_id()
{
    if (endingState.phase != kEndingPhaseScene || endingState.scene_out != 0 || endingState.scene > kEndingLastScene)
        return 0;
    return kEndingSceneTable[endingState.scene].first_text + endingState.line;
}

int ending_load_layer(uint32_t layer, const char* tiles_file, const char* map_file, const char* palette_file,
    uint32_t tile_bytes, uint32_t palette_bytes)
{
    ending_clear_layer(layer, tile_bytes);
    EndingLayer& target = endingState.layers[layer];
    // The loaders write straight into the layer's buffers, so sizes beyond them are refused before
    // any file is read.
    if (tile_bytes > kEndingLayerTileBytes || palette_bytes > kEndingLayerPaletteBytes)
        return -1;
    const bool whole = ending_load_picture({
        { tiles_file, target.tiles, tile_bytes, true },
        { map_file, target.map, kEndingLayerMapBytes, true },
        { palette_file, target.palette, palette_bytes, false },
    });
    // A result of -1 does not mean an empty layer: the parts that did load remain in it.
    return whole ? 0 : -1;
}

// Sets the ending back to its first picture. It clears the counters by hand, including
// map_age_reset, which an earlier run may have left at 1.
int ending_begin()
{
    endingState.frame = 0;
    endingState.line = 0;
    endingState.scene = 0;
    endingState.scene_out = 0;
    endingState.map_age_reset = 0;
    port_campaign_ending_dialogue(0);
    endingState.phase = kEndingPhaseClear;
    // The campaign's difficulty picks which map file the front picture of layer 2 uses.
    const char* wall = campaign_hooks().port_front_campaign_hard() != 0 ? "quillsen/019" : "quillsen/01a";
    // Layer 2 is filled through ending_load_picture, which neither wipes a layer nor sets its tile
    // size, so that is done here.
    ending_clear_layer(2, kEndingLayerTileBytes);
    EndingLayer& art = endingState.layers[2];
    // Every file is read whatever became of the others; the clear picture shows every file that loaded.
    const bool lower_picture
        = ending_load_layer(0, "quillsen/02a", "quillsen/02b", "quillsen/02c", kEndingLayerTileBytes, 512) == 0;
    const bool upper_back = ending_load_layer(1, "quillsen/013", "quillsen/014", "quillsen/015", 0x6000, 512) == 0;
    const bool upper_front = ending_load_picture({
        { "quillsen/016", art.tiles, kEndingLayerTileBytes, true },
        { wall, art.map, kEndingLayerMapBytes, true },
        { "quillsen/01b", art.palette, 96, false },
    });
    // The three results are collected first and tested together; joining the calls with && would
    // skip the later files after a failure.
    if (!lower_picture || !upper_back || !upper_front)
        return port_task_fault("campaign clear artwork unavailable");
    return 0;
}

// Starts the scene in endingState.scene, which must be within the table: its callers set it to 0
// or check it before the call.
void ending_begin_epilogue()
{
    const uint32_t s = endingState.scene;
    // Scene 0 starts at the frame where text appears, so it skips the wait that the other scenes
    // have.
    endingState.frame = s == 0 ? kEndingTextShown : 0;
    port_campaign_ending_dialogue(s == kEndingLastScene ? kEndingDialogueRight : 1);
    endingState.line = 0;
    endingState.scene_out = 0;
    endingState.phase = kEndingPhaseScene;
    const uint32_t base = kEndingSceneTable[s].picture;
    char names[3][16];
    // Three hex digits in lower case match the file names: scene 1 has base 0x2D and yields
    // quillsen/02d, 02e and 02f.
    for (uint32_t i = 0; i < 3; ++i)
        std::snprintf(names[i], sizeof(names[i]), "quillsen/%03x", base + i);
    // A missing picture is reported, but the scene still starts and its text is laid out below.
    if (ending_load_layer(0, names[0], names[1], names[2], kEndingLayerTileBytes, 512) != 0)
        port_task_fault("campaign ending illustration unavailable");
    ending_lay_line();
}

// Tests the credits file without touching endingState: 1 when it can be used, 0 otherwise.
int port_campaign_credits_check()
{
    CreditPage pages[kCreditPages] {};
    // Static, so this large table does not take up stack space; its contents do not matter between
    // calls.
    static char text[kCreditPages][kCreditLines][kCreditTextBytes];
    std::string why;
    if (ending_read_credits(pages, text, &why))
        return 1;
    if (!why.empty())
        port_report_whole("Native data: campaign_credits.bin %s.", why.c_str());
    return 0;
}

// Checks the credits file first and changes the shared state only once it has passed. Missing
// artwork, in contrast, is reported and the credits run anyway.
void ending_begin_credits()
{
    CreditPage pages[kCreditPages] {};
    static char text[kCreditPages][kCreditLines][kCreditTextBytes];
    if (!ending_read_credits(pages, text)) {
        port_task_fault("original campaign credits are missing or invalid");
        // Without a valid file there are no pages to time, so the credits and the end card are
        // passed over.
        endingState.phase = kEndingPhaseWorld;
        return;
    }
    std::memcpy(endingState.credit_pages, pages, sizeof(pages));
    std::memcpy(endingState.credit_text, text, sizeof(text));
    // The fade out of the recap has left the music silent, so the level goes back up before the
    // credits track plays.
    ending_music_restore();
    endingState.credits_scroll_frame = 0;
    endingState.credits_age = 0;
    endingState.credits_page = 0;
    // The credits can be skipped only if the flag says they were seen before; the flag is read
    // once, at the start.
    endingState.credits_skippable = GameFlag_IsSet(kFlagCreditsSeen) != 0 ? 1 : 0;
    ending_set_phase(kEndingPhaseCredits);
    // Layers 0 and 2 are wiped here because ending_load_picture does not do it; layer 1 is wiped
    // inside ending_load_layer.
    ending_clear_layer(0, 0x4000);
    ending_clear_layer(2, kEndingLayerTileBytes);
    EndingLayer& back = endingState.layers[0];
    EndingLayer& band = endingState.layers[2];
    // Every file is read whatever became of the others; the credits show every file that loaded (page text without
    // the font's colours in black, the panel band without its panel list as tile 0 in every cell).
    const bool upper_back = ending_load_picture({
        { "quillsen/061", back.tiles, 0x4000, true },
        { "quillsen/062", back.map, kEndingLayerMapBytes, true },
        { "quillsen/063", back.palette, 160, false, false },
    });
    // Loaded like the other layers, but with a single palette of 0x20 bytes, which is 16 colours
    // of two bytes.
    const bool upper_front = ending_load_layer(1, "quillsen/05e", "quillsen/05f", "quillsen/060", 0x2800, 0x20) == 0;
    const bool font = ending_load_picture({
        { "quillsen/064", endingState.credits_font, sizeof(endingState.credits_font), true },
        { "quillsen/065", endingState.credits_palette, sizeof(endingState.credits_palette), false },
    });
    // The panel list goes into its own buffer, so the map of layer 2 stays zero after the wipe
    // above.
    const bool panels = ending_load_picture({
        { "quillsen/066", band.tiles, kEndingLayerTileBytes, true },
        { "quillsen/067", endingState.credits_panels, sizeof(endingState.credits_panels), true },
        { "quillsen/068", band.palette, 128, false },
    });
    if (!upper_back || !upper_front || !font || !panels)
        port_task_fault("campaign credits artwork unavailable");
}

// Advances the ending by one frame and makes the timed phase changes: clear, scenes, fade, recap,
// its fade, credits, their fade, end card. The rank and world phases have no case here, so their
// frame does not move in this function.
void ending_advance()
{
    switch (endingState.phase) {
    case kEndingPhaseClear:
        endingState.frame += 1;
        if (endingState.frame >= kEndingClearFrames)
            ending_begin_epilogue();
        break;
    case kEndingPhaseScene: ending_advance_scene(); break;
    case kEndingPhaseFade:
        endingState.frame += 1;
        if (endingState.frame >= kEndingFade)
            recap_setup();
        break;
    case kEndingPhaseRecap:
        endingState.frame += 1;
        if (endingState.frame < kEndingRecapFrames)
            break;
        // Written as index + 1 < count, so a count of 0 ends the recap instead of wrapping.
        if (endingState.recap_index + 1 < endingState.recap_count) {
            endingState.recap_index += 1;
            endingState.frame = 0;
            // The map for the new index is loaded after the index moves; the result is kept so
            // that a failed load is known.
            endingState.recap_map_ready = static_cast<uint32_t>(recap_load_map());
        } else {
            ending_set_phase(kEndingPhaseRecapOut);
            ending_music_out();
        }
        break;
    case kEndingPhaseRecapOut:
        endingState.frame += 1;
        if (endingState.frame >= kEndingFade) {
            // The map editor is closed once the fade has run its full length, before the credits
            // load their own pictures.
            campaign_hooks().port_map_editor_close();
            ending_begin_credits();
        }
        break;
    case kEndingPhaseCredits: ending_advance_credits(); break;
    case kEndingPhaseCreditsOut:
        // The scroll keeps moving under the fade, while frame times the fade itself.
        endingState.credits_scroll_frame += 1;
        endingState.frame += 1;
        if (endingState.frame >= kEndingCreditsOutFrames) {
            ending_set_phase(kEndingPhaseCard);
            // Replaces layer 0 only after the fade has finished, so the credits' background is not
            // swapped while it can still be seen.
            if (ending_load_layer(0, "quillsen/069", "quillsen/06a", "quillsen/06b", 0x1000, 0x20) != 0)
                port_task_fault("campaign end card artwork unavailable");
        }
        break;
    case kEndingPhaseCard:
        endingState.frame += 1;
        if (endingState.frame >= kEndingCardFrames)
            ending_finish_card();
        break;
    default: break;
    }
}

// Handles newly pressed keys for the current phase. Returns kEndingLeave once the awards are saved
// from the rank screen, and 0 in the other cases.
int32_t ending_keys(uint32_t pressed)
{
    switch (endingState.phase) {
    case kEndingPhaseScene: ending_scene_keys(pressed); break;
    case kEndingPhaseClear:
        if ((pressed & kKeyA) != 0 && endingState.frame >= kEndingClearFrames)
            ending_begin_epilogue();
        break;
    case kEndingPhaseCredits:
        // Skipping needs all three: a key, credits seen before, and 64 frames gone. It takes the
        // same way out as the natural end, with a phase change and a music fade.
        if ((pressed & (kKeyA | kKeyStart)) != 0 && endingState.credits_skippable != 0
            && endingState.frame >= kEndingCreditsSkip) {
            ending_set_phase(kEndingPhaseCreditsOut);
            ending_music_out();
        }
        break;
    case kEndingPhaseRank:
        // Keys count only after the rank display has settled.
        if ((pressed & (kKeyA | kKeyB | kKeyStart)) == 0 || endingState.frame <= kEndingRankSettled)
            break;
        if (campaign_hooks().port_campaign_progress_awards(endingState.rank_cos, endingState.rank_wall_flag) != 0)
            return kEndingLeave;
        // The phase stays as it is, so another press tries the save again, and the flag records
        // that the last attempt failed.
        endingState.rank_save_failed = 1;
        break;
    default: break;
    }
    return 0;
}

// Names the song for the current phase, or -1 for phases without one; it only reads the state and
// starts nothing itself.
int32_t ending_music()
{
    switch (endingState.phase) {
    case kEndingPhaseScene:
    case kEndingPhaseFade:
        // Fixed: in the fade after the last scene the scene number has passed the table; its last song goes on.
        return kEndingSceneTable[endingState.scene <= kEndingLastScene ? endingState.scene : kEndingLastScene].song;
    case kEndingPhaseCredits: return kEndingCreditsTrack;
    // The track is kept for the 64 frames of its fade and dropped for the remaining 32 of the
    // phase's 96.
    case kEndingPhaseCreditsOut: return endingState.frame < kEndingFade ? kEndingCreditsTrack : -1;
    case kEndingPhaseClear: return kEndingClearSong;
    case kEndingPhaseRecap:
    case kEndingPhaseRecapOut: return kEndingRecapSong;
    default: return -1;
    }
}

// Lets code outside this unit change the phase with the same restart of the frame count.
void ending_start_phase(uint32_t phase)
{
    ending_set_phase(phase);
}

KEST_MODULE_RESET(Subsystem, port_campaign_ending_reset)
