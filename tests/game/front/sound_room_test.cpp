// The Sound Room: the music it asks for and when (the request, the fade and the close countdowns), the pages and
// the cursor, taps, the portrait's slide, the meters and loudspeakers from the channel levels, missing art, and
// goldens.
#include "game/front/front_assets.h"
#include "game/front/front_shell.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/front/sound_room.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/data/native_presentation_tables.h"
#include "tests/case_name.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/play_records.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sound_room_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr uint32_t kMove = 0x10002;
constexpr uint32_t kConfirm = 0x10006;
constexpr uint32_t kCancel = 0x10009;

// The music fades asked of the sound system: from, to, frames.
std::vector<std::array<int32_t, 3>> fades;

void record_fade(int32_t from, int32_t to, int32_t frames)
{
    fades.push_back({ from, to, frames });
}

// Whether the Sound Room has been bought (game flag 38); no other flag is set.
bool sound_room_bought = true;

int flag_set(GameFlag flag)
{
    return sound_room_bought && GameFlag_Id(flag) == GameFlag_Id(kFlagSoundRoomUnlocked) ? 1 : 0;
}

class SoundRoom : public front_test::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        fades.clear();
        std::memset(save_records_state.gPlayRecords, 0, kPlayRecordsSize);
        FrontHooks hooks = front_hooks();
        hooks.port_audio_music_fade = record_fade;
        sound_room_bought = true;
        hooks.GameFlag_IsSet = flag_set;
        front_install_hooks(&hooks);
        open_front();
        ASSERT_EQ(port_diagnostic_open((dir_ / "kest-debug.log").c_str()), 0);
        Rng_SetState(0);
        front_state.screen = FRONT_MAIN_MENU;
        ASSERT_EQ(sound_room_open(), 0);
        ASSERT_EQ(front_state.screen, FRONT_SOUND_ROOM);
        effects.clear();
    }
    void TearDown() override
    {
        port_diagnostic_close();
        Fixture::TearDown();
    }
    // Frames as the main loop runs them: the music asked for is noted first, then keys and both screens.
    void run(uint32_t frames, uint16_t keys = 0)
    {
        for (uint32_t i = 0; i < frames; ++i) {
            music_.push_back(port_front_music());
            frame(i == 0 ? keys : 0);
        }
    }
    // The frames from the first of `music_` on until the music became `value`, or -1.
    int32_t frames_until(int32_t value, size_t from) const
    {
        for (size_t i = from; i < music_.size(); ++i)
            if (music_[i] == value)
                return static_cast<int32_t>(i - from);
        return -1;
    }

    std::vector<uint32_t>& effects = front_test::effects;
    std::vector<int32_t> music_;
    kit::TempDir dir_ { "sound-room" };
};

TEST_F(SoundRoom, ATrackStartsThirtyFourFramesAfterItsRequestFadingTheOldOneFirst)
{
    run(3);
    EXPECT_THAT(music_, ElementsAre(-1, -1, -1)); // the room opens in silence
    size_t from = music_.size();
    run(40, kKeyA); // track 0: music request 5
    EXPECT_THAT(effects, ElementsAre(kConfirm));
    EXPECT_TRUE(fades.empty()); // nothing played: no fade
    // Asked for 34 frames after the press (the press's own frame counting down the first).
    EXPECT_EQ(frames_until(5, from), 34);
    run(2, kKeyA); // A on the track that plays: not even the sound
    EXPECT_THAT(effects, ElementsAre(kConfirm));

    run(1, kKeyDown); // track 1: request 24
    EXPECT_EQ(port_front_sound_selection(), 1u);
    from = music_.size();
    run(1, kKeyA);
    run(5, kKeyA); // ignored while the countdown runs
    run(5);
    EXPECT_THAT(fades, ElementsAre(std::array<int32_t, 3> { -1, 0, 32 }));
    EXPECT_THAT(effects, ElementsAre(kConfirm, kMove, kConfirm));
    run(30);
    EXPECT_EQ(frames_until(24, from), 34);
    EXPECT_EQ(music_[from + 33], 5); // the old track until then

    // X stops: silence 34 frames later, after a fade; X in silence does nothing.
    from = music_.size();
    run(40, kKeyX);
    EXPECT_EQ(frames_until(-1, from), 34);
    EXPECT_EQ(fades.size(), 2u);
    run(2, kKeyX);
    EXPECT_EQ(fades.size(), 2u);
    EXPECT_EQ(sound_room.change, 0u);
}

TEST_F(SoundRoom, LeavingFadesTheMusicOutFirstAndAlwaysLeavesInSilence)
{
    run(40, kKeyA);
    ASSERT_EQ(port_front_music(), 5);
    run(1, kKeyB);
    EXPECT_EQ(sound_room.exit, 1u);
    EXPECT_THAT(fades, ElementsAre(std::array<int32_t, 3> { -1, 0, 32 }));
    run(10, kKeyDown); // input is ignored meanwhile
    port_front_click(100, 70);
    EXPECT_EQ(port_front_sound_selection(), 0u);
    run(22);
    EXPECT_EQ(front_state.screen, FRONT_SOUND_ROOM);
    run(1);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_EQ(port_front_page(), 6u);
    EXPECT_EQ(sound_room.requested, -1);
    EXPECT_THAT(effects, ElementsAre(kConfirm, kCancel));

    // In silence with nothing counting down, B closes at once; during a countdown it waits for it.
    struct Case {
        const char* name;
        bool requested; // A before B
        uint32_t frames_after_b; // the frames after B's own until the room has closed
    };
    for (const Case& c : { Case { "Silence", false, 0 }, Case { "Countdown", true, 33 } }) {
        front_state.screen = FRONT_MAIN_MENU;
        ASSERT_EQ(sound_room_open(), 0);
        fades.clear();
        if (c.requested)
            run(3, kKeyA);
        run(1, kKeyB);
        uint32_t frames = 0;
        while (front_state.screen == FRONT_SOUND_ROOM && frames < 50) {
            run(1);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames_after_b) << c.name;
        EXPECT_TRUE(fades.empty()) << c.name; // nothing played yet
        EXPECT_EQ(sound_room.requested, -1) << c.name;
    }
}

TEST_F(SoundRoom, PagesKeepTheRowAndTheCursorWrapsWithinThePage)
{
    struct Case {
        const char* name;
        uint32_t selected;
        uint32_t row;
        uint16_t key;
        uint32_t to;
        uint32_t row_after;
    };
    const Case cases[] = {
        { "RToThreeTrackPage", 61, 5, kKeyR, 66, 5 }, // page 8 holds 64..66: capped, the row kept
        { "RFromTheLastPage", 66, 5, kKeyR, 5, 5 },
        { "LFromTheFirstPage", 2, 2, kKeyL, 66, 2 },
        { "RightRepeats", 10, 2, kKeyRight, 18, 2 },
        { "DownWrapsOnPage8", 66, 2, kKeyDown, 64, 0 },
        { "UpWrapsOnPage8", 64, 0, kKeyUp, 66, 2 },
        { "UpWrapsOnAFullPage", 8, 0, kKeyUp, 15, 7 },
        { "DownWithinThePage", 20, 4, kKeyDown, 21, 5 },
    };
    for (const Case& c : cases) {
        run(1); // every key is pressed anew
        sound_room.selected = c.selected;
        sound_room.page_row = c.row;
        effects.clear();
        run(1, c.key);
        EXPECT_EQ(port_front_sound_selection(), c.to) << c.name;
        EXPECT_EQ(sound_room.page_row, c.row_after) << c.name;
        EXPECT_THAT(effects, ElementsAre(kMove)) << c.name;
    }
}

TEST_F(SoundRoom, TapsSelectAndPlayTitlesAndWorkTheButtons)
{
    port_front_click(100, 56 + 16 * 3 + 4); // row 3: track 3, request 12
    EXPECT_EQ(port_front_sound_selection(), 3u);
    EXPECT_EQ(sound_room.page_row, 3u);
    EXPECT_EQ(sound_room.pending, 12);
    EXPECT_THAT(effects, ElementsAre(kMove, kConfirm));
    port_front_click(100, 56 + 16 * 5); // during the countdown: selects, does not play
    EXPECT_EQ(port_front_sound_selection(), 5u);
    EXPECT_EQ(sound_room.pending, 12);
    port_front_click(100, 20); // the play button waits for the countdown too
    EXPECT_EQ(sound_room.pending, 12);
    run(34);
    EXPECT_EQ(port_front_music(), 12);
    port_front_click(100, 20); // play: track 5, request 2
    EXPECT_EQ(sound_room.pending, 2);
    run(34);
    port_front_click(150, 20); // stop
    EXPECT_EQ(sound_room.pending, -1);
    EXPECT_EQ(fades.size(), 2u);
    run(34);
    port_front_click(230, 100); // the next page
    EXPECT_EQ(port_front_sound_selection(), 13u);
    port_front_click(10, 100); // and back
    EXPECT_EQ(port_front_sound_selection(), 5u);
    sound_room.selected = 64; // page 8: rows 3..7 hold no track
    effects.clear();
    port_front_click(100, 56 + 16 * 4);
    EXPECT_EQ(port_front_sound_selection(), 64u);
    EXPECT_TRUE(effects.empty());
    port_front_click(230, 170); // back: silence, so the room closes at once
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
}

TEST_F(SoundRoom, ThePortraitSlidesOutAndBackWithTheNewCo)
{
    ASSERT_EQ(port_front_sound_co(), 20u); // track 0's CO
    run(1, kKeyDown); // track 1: CO 21; the slide starts at 20 and its first step is this frame's
    EXPECT_EQ(sound_room.slide, 19u);
    run(6);
    EXPECT_EQ(sound_room.slide, 13u);
    EXPECT_EQ(port_front_sound_co(), 20u);
    run(1);
    EXPECT_EQ(port_front_sound_co(), 21u);
    run(12);
    EXPECT_EQ(sound_room.slide, 0u);
    // A change back before the swap: the running slide goes on and shows the CO picked last.
    run(1, kKeyDown); // track 2: CO 1
    run(1, kKeyUp); // track 1: CO 21 again, while the slide runs
    run(18);
    EXPECT_EQ(port_front_sound_co(), 21u);
    EXPECT_EQ(sound_room.slide, 0u);

    // A group track draws one of the group's COs; the slide starts only for another one than the shown.
    const std::vector<uint32_t> group0 = { 20, 21, 1, 2, 3, 5, 16 };
    uint32_t kept = 0;
    uint32_t changed = 0;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        Rng_SetState(seed * 7919u);
        sound_room.co = 3;
        sound_room.slide = 0;
        sound_pick(27);
        EXPECT_NE(std::find(group0.begin(), group0.end(), sound_room.co), group0.end()) << seed;
        if (sound_room.co == 3) {
            EXPECT_EQ(sound_room.slide, 0u) << seed;
            ++kept;
        } else {
            EXPECT_EQ(sound_room.slide, 20u) << seed;
            ++changed;
        }
    }
    EXPECT_GT(kept, 0u);
    EXPECT_GT(changed, 0u);
}

// The meters: channel c's segment k covers (16c .. 16c + 15, 152 - 8k .. 159 - 8k).
TEST_F(SoundRoom, MetersShowTheFedLevelsOnlyWhileMusicPlays)
{
    struct Case {
        uint32_t channel;
        uint8_t level;
        uint32_t segments; // (level x 10 + 126) / 127
    };
    const Case cases[] = {
        { 0, 127, 10 }, { 1, 13, 2 }, // 256 / 127
        { 2, 1, 1 }, // 136 / 127
        { 3, 0, 0 }, { 4, 255, 10 }, // no more than ten
        { 5, 64, 6 }, // 766 / 127
    };
    uint8_t levels[16] = {};
    uint32_t mask = 0;
    for (const Case& c : cases) {
        levels[c.channel] = c.level;
        mask |= 1u << c.channel;
    }
    std::vector<uint32_t> rest(256 * 192);
    ASSERT_EQ(sound_room_draw(rest.data(), 1), 0);
    // Levels fed while nothing plays change nothing.
    port_front_sound_channels(mask, levels);
    std::vector<uint32_t> silent(256 * 192);
    ASSERT_EQ(sound_room_draw(silent.data(), 1), 0);
    EXPECT_EQ(silent, rest);
    sound_room.requested = 5;
    std::vector<uint32_t> playing(256 * 192);
    ASSERT_EQ(sound_room_draw(playing.data(), 1), 0);
    for (const Case& c : cases)
        for (uint32_t k = 0; k < 10; ++k) {
            const uint32_t at = (152 - 8 * k + 2) * 256 + 16 * c.channel + 3;
            EXPECT_EQ(playing[at] != rest[at], k < c.segments) << "channel " << c.channel << " segment " << k;
        }
    // A channel outside the mask shows nothing, whatever its level.
    levels[6] = 127;
    port_front_sound_channels(mask, levels);
    ASSERT_EQ(sound_room_draw(playing.data(), 1), 0);
    EXPECT_EQ(playing[(152 + 2) * 256 + 16 * 6 + 3], rest[(152 + 2) * 256 + 16 * 6 + 3]);
}

TEST_F(SoundRoom, LoudspeakerConesGrowWithTheChannelsThatPlay)
{
    // The left loudspeaker of the upper screen stands at (0, 160); its cone is 32 pixels wide when silent, up to
    // 64 (half its growth each side) with all sixteen channels at the pulse's peak (frames 0..5 of 16).
    front_state.frame = 32;
    uint8_t levels[16] = {};
    std::vector<uint32_t> silent(256 * 192);
    ASSERT_EQ(sound_room_draw(silent.data(), 1), 0);
    port_front_sound_channels(0xFFFFu, levels);
    sound_room.requested = 5;
    std::vector<uint32_t> loud(256 * 192);
    ASSERT_EQ(sound_room_draw(loud.data(), 1), 0);
    const uint32_t beyond = 176 * 256 + 40; // 8 pixels right of the body
    EXPECT_NE(loud[beyond], silent[beyond]);
    // One channel: the cone grows by 2 x 8 / 8 = 2 pixels; (40, 176) stays outside it.
    port_front_sound_channels(1u, levels);
    std::vector<uint32_t> one(256 * 192);
    ASSERT_EQ(sound_room_draw(one.data(), 1), 0);
    EXPECT_EQ(one[beyond], silent[beyond]);
    EXPECT_NE(one, silent);
}

TEST_F(SoundRoom, ARoomNotBoughtStaysClosedThoughItsArtIsLoaded)
{
    // The art was loaded by the opening in SetUp; flag 38 clear still refuses.
    sound_room_bought = false;
    front_state.screen = FRONT_MAIN_MENU;
    EXPECT_EQ(sound_room_open(), -1);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_THAT(kit::read_text(dir_ / "kest-debug.log"), HasSubstr("Sound Room resources unavailable\n"));
}

TEST_F(SoundRoom, MissingArtKeepsTheRoomClosed)
{
    port_front_sound_room_reset();
    kit::TempDir empty { "sound-room-empty" };
    kit::ScopedEnv files("KEST_FILES", empty.path().c_str());
    front_state.screen = FRONT_MAIN_MENU;
    EXPECT_EQ(sound_room_open(), -1);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_THAT(kit::read_text(dir_ / "kest-debug.log"), HasSubstr("Sound Room resources unavailable\n"));
}

// The portrait of track 1 (CO 21) takes its picture variant from bit 30 and its palette variant (the mood) from bits
// 27..29 of the CO's play record's first word; the other words of the record do not count. Its pictures: one 16 x 16
// piece at (-8, -8) from the portrait's point (200 + slide, 128), whose top-left cell is all value 1 in picture 0 and
// value 5 in picture 1; palette entry n of mood m is red 3m + n.
struct PortraitCase {
    const char* name;
    uint32_t settings; // bits of the CO's first word
    uint32_t versus_set; // its last Versus skill set
    uint32_t red; // the red of the piece's top-left pixel
};

const PortraitCase kPortraits[] = {
    { "MoodTwo", 2u << 27, 0, 7 }, // 3 x 2 + 1
    { "AlternatePictureMoodFive", 5u << 27 | 1u << 30, 0, 20 }, // 3 x 5 + 5
    { "OnlyTheFirstWordCounts", 0, 5u << 27 | 1u << 30 | 1u << 31, 1 },
};

class SoundRoomPortrait : public SoundRoom, public kest_test::TableRow<PortraitCase> {
protected:
    void SetUp() override
    {
        SoundRoom::SetUp();
        std::memcpy(saved_files_, co_info_body_files, sizeof(saved_files_));
        std::memcpy(saved_cells_, co_info_body_oam, sizeof(saved_cells_));
        std::memcpy(saved_palettes_, port_co_mood_palettes, sizeof(saved_palettes_));
        std::memset(co_info_body_files + 2 * 21 * 48, 0, 2 * 48);
        std::strcpy(reinterpret_cast<char*>(co_info_body_files + (2 * 21 + 0) * 48), "ksoundroom21a");
        std::strcpy(reinterpret_cast<char*>(co_info_body_files + (2 * 21 + 1) * 48), "ksoundroom21b");
        kit::ByteWriter cells;
        cells.u16(1).u16(0xF8).u16(1u << 14 | 0x1F8).u16(0);
        const kit::Bytes piece = cells.take();
        std::memset(co_info_body_oam, 0, sizeof(co_info_body_oam));
        std::memcpy(co_info_body_oam, piece.data(), piece.size());
        for (uint32_t mood = 0; mood < 8; ++mood)
            for (uint32_t n = 1; n < 16; ++n)
                byte_cursor::store_u16le(
                    port_co_mood_palettes + (21 * 8 + mood) * 32 + 2 * n, static_cast<uint16_t>(3 * mood + n));
        kit::RomTree tree(front_test::rom_root());
        tree.add_lz77("syogun/ksoundroom21a", kit::Bytes(128, 0x11));
        tree.add_lz77("syogun/ksoundroom21b", kit::Bytes(128, 0x55));
        co_body_cache.key = 0;
    }
    void TearDown() override
    {
        std::memcpy(co_info_body_files, saved_files_, sizeof(saved_files_));
        std::memcpy(co_info_body_oam, saved_cells_, sizeof(saved_cells_));
        std::memcpy(port_co_mood_palettes, saved_palettes_, sizeof(saved_palettes_));
        co_body_cache.key = 0;
        SoundRoom::TearDown();
    }

    uint8_t saved_files_[sizeof(co_info_body_files)] = {};
    uint8_t saved_cells_[sizeof(co_info_body_oam)] = {};
    uint8_t saved_palettes_[sizeof(port_co_mood_palettes)] = {};
};

KEST_TABLE_TEST(SoundRoomPortrait, TheCosSettingsChooseThePictureAndItsColours)
{
    const PortraitCase& c = table_row();
    kit::play_co_set_bits(save_records_state.gPlayRecords, 21, c.settings);
    kit::poke_u32le(
        save_records_state.gPlayRecords, kit::play_co_word_at(21) + kit::kPlayCoVersusSetsAt + 12, c.versus_set);
    run(1, kKeyDown); // track 1: CO 21's portrait
    run(40, kKeyA);
    ASSERT_EQ(sound_room.display_co, 21u);
    ASSERT_EQ(sound_room.slide, 0u);
    EXPECT_EQ(upper_[120 * 256 + 192], 0xFF000000u | (c.red * 255 / 31) << 16);
}

KEST_TABLE(Settings, SoundRoomPortrait, kest_test::table_rows(kPortraits), kest_test::CaseName());

TEST_F(SoundRoom, Goldens)
{
    // The track's group draws CO 21, in palette variant 2 (bits 27..29 of its play record's first word; the portrait
    // test above checks what the settings choose).
    kit::play_co_set_bits(save_records_state.gPlayRecords, 21, 2u << kit::kPlayCoPaletteShift);
    sound_room.selected = 26;
    sound_room.page_row = 2;
    run(1, kKeyDown); // track 27 (its portrait drawn from a group), row 3 of page 3
    run(40, kKeyA);
    ASSERT_EQ(sound_room.display_co, 21u);
    uint8_t levels[16] = {};
    for (uint32_t c = 0; c < 16; ++c)
        levels[c] = static_cast<uint8_t>(c * 8);
    port_front_sound_channels(0x7FFFu, levels);
    front_state.frame = 63;
    run(1);
    EXPECT_EQ(kit::golden_check("front", "sound_room_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "sound_room_upper", upper_.data(), 256, 192), "");
    run(1, kKeyDown); // the portrait slides out
    run(4);
    EXPECT_EQ(kit::golden_check("front", "sound_room_slide_upper", upper_.data(), 256, 192), "");
}

} // namespace
} // namespace sound_room_test
