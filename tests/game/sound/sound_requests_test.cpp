// The sound requests and unit cues, seen through a sink that records every (value, kind) it is given.
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/task_runtime.h"
#include "game/sound/sound_requests.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_builder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace sound_requests_test {
namespace {

using Request = std::pair<uint32_t, int32_t>;

// The requests the sink received, in order.
std::vector<Request> requests;

// The sink is a plain function with no state of its own, so it writes to the shared list above.
// The signed value is stored as unsigned, which lets the tests compare bit patterns: a stop sent
// as -1 is recorded as 0xFFFFFFFF.
void record_request(int32_t value, int32_t kind)
{
    requests.emplace_back(static_cast<uint32_t>(value), kind);
}

// A battle on the kit's rules data; the recording sink installed; the unit sound tables of the battle art saved
// and given back after the test.
class SoundRequestsTest : public ::testing::Test {
protected:
    // The list is shared by all the tests here, so it is emptied before each one. The sink goes in
    // last, so whatever the resets and the task setup send is not recorded as the test's own
    // requests.
    void SetUp() override
    {
        ASSERT_TRUE(kit::BattleData::load()) << "the kit's rules data did not load";
        port_reset_modules_keeping_data();
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        port_event_prepare();
        std::memcpy(saved_sounds_, battle_art.port_unit_sounds, sizeof(saved_sounds_));
        std::memcpy(saved_map_sounds_, battle_art.port_unit_map_sounds, sizeof(saved_map_sounds_));
        std::memcpy(saved_steps_, battle_art.port_unit_map_steps, sizeof(saved_steps_));
        std::memcpy(saved_cues_, battle_art.port_unit_cue_lengths, sizeof(saved_cues_));
        requests.clear();
        port_audio_set_sink(record_request);
    }
    // The battle art is a global that outlives the test, and the tests overwrite single entries of
    // it. Without these copies a changed sound or cue length would leak into the next test.
    void TearDown() override
    {
        std::memcpy(battle_art.port_unit_sounds, saved_sounds_, sizeof(saved_sounds_));
        std::memcpy(battle_art.port_unit_map_sounds, saved_map_sounds_, sizeof(saved_map_sounds_));
        std::memcpy(battle_art.port_unit_map_steps, saved_steps_, sizeof(saved_steps_));
        std::memcpy(battle_art.port_unit_cue_lengths, saved_cues_, sizeof(saved_cues_));
        port_reset_modules_keeping_data();
    }

    // A one-row map of the given terrain picture with a foot unit (type 1) of player 1 on cell 0 and the map's
    // environment byte.
    void build_row(const char* row, uint8_t environment)
    {
        // Each character of the row is one cell, so ".." gives a map of 2 x 1 on which only x 0
        // and 1 with y 0 exist.
        kit::BattleBuilder battle({ row });
        battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).unit(1, kit::kFoot, 0, 0);
        battle.build();
        // The byte goes straight into the header of the battle just built, so this has to follow
        // build().
        port_current_battle()->map_header_ptr->land = environment;
    }
    // Makes a loose record that is not part of the built battle, with all other fields zero. This
    // lets a test ask about types the map does not hold, even type 27, and place the unit on a
    // cell by x and y alone.
    UnitRecord unit(uint8_t type, uint8_t flags, uint8_t x, uint8_t y)
    {
        UnitRecord record {};
        record.type = UnitType { type };
        record.flags = flags;
        record.x = x;
        record.y = y;
        return record;
    }

    std::unique_ptr<TaskRuntime> runtime_;
    // The sizes of these arrays set the byte counts of the copies in both directions, so they must
    // keep the dimensions of the battle art's tables: 27 unit types, and 6 cues for each in the
    // first.
    uint32_t saved_sounds_[27][6];
    uint16_t saved_map_sounds_[27];
    uint16_t saved_steps_[27];
    uint8_t saved_cues_[12];
};

// Covers how each call packs its arguments. A loop sets bit 31 over its number, so 118 (0x76)
// becomes 0x80000076. A fade puts the start gain in the top byte, the target in the next and the
// frames in the low half: 127, 80 and 40 become 0x7F, 0x50 and 0x0028.
TEST_F(SoundRequestsTest, EncodersPackEachKindOfRequest)
{
    port_audio_loop(-1);
    port_audio_loop(118);
    port_audio_music_fade(-1, 0, 12);
    port_audio_music_fade(127, 127, 0);
    port_audio_music_fade(127, 80, 40);
    port_audio_sub(96);
    port_audio_sub(-1);
    port_audio_sub_stop(10);
    Sound_PlaySe(65541);
    // The handle decides the kind: the music handle sends kind 1 and the effect handle kind 0, the
    // kind that Sound_PlaySe uses too.
    Sound_PlayOnHandle(&audio_sink_state.gMusicHandle, 20);
    Sound_PlayOnHandle(&audio_sink_state.gSeHandle, 21);
    EXPECT_EQ(PLX_SndArcPlayerStartSeq(&audio_sink_state.gMusicHandle, 33), 1);
    // A negative number is turned down with 0 and sends nothing, which is why 33 is the last
    // request expected.
    EXPECT_EQ(PLX_SndArcPlayerStartSeq(&audio_sink_state.gSeHandle, -5), 0);
    std::vector<Request> expected = {
        { 0xFFFFFFFFu, 0 }, // the engine loop's stop, not a start of 0x7fffffff
        { 0x80000076u, 0 }, // loop 118
        { 0xFF00000Cu, 4 }, // from the current gain, to 0, over 12 frames
        { 0x7F7F0000u, 4 }, // 127 to 127 at once
        { 0x7F500028u, 4 }, // 127 to 80 over 40 frames
        { 96, 2 },
        { 0xFFFFFFFFu, 2 },
        { 10, 3 },
        { 65541, 0 },
        { 20, 1 },
        { 21, 0 },
        { 33, 1 },
    };
    EXPECT_EQ(requests, expected);
}

TEST_F(SoundRequestsTest, WithoutASinkNothingIsSentAndTheSongWordsAreCleared)
{
    // The song words get other values first, so the 0xFFFF found below can only come from removing
    // the sink.
    audio_sink_state.gCurrentSong = 7;
    audio_sink_state.gPendingSong = 8;
    port_audio_set_sink(nullptr);
    EXPECT_EQ(audio_sink_state.gSoundReady, 0u);
    EXPECT_EQ(audio_sink_state.gCurrentSong, 0xFFFF);
    EXPECT_EQ(audio_sink_state.gPendingSong, 0xFFFF);
    build_row("..", 0);
    UnitRecord foot = unit(1, 0, 0, 0);
    UnitRecord tank = unit(4, 0, 0, 0);
    // With this entry the tank would have a loop to play, and the foot unit stands on plain, which
    // has a step sound. The silence below is therefore due to the absent sink and not to units
    // without sounds.
    battle_art.port_unit_map_sounds[4] = 100;
    Sound_PlaySe(89);
    Sound_PlayOnHandle(&audio_sink_state.gMusicHandle, 1);
    EXPECT_EQ(PLX_SndArcPlayerStartSeq(&audio_sink_state.gMusicHandle, 1), 0);
    port_audio_loop(5);
    port_audio_sub(96);
    port_audio_sub_stop(10);
    port_audio_music_fade(-1, 0, 12);
    port_unit_audio_effect(89);
    port_unit_audio_move(&foot);
    port_unit_audio_move(&tank);
    port_unit_audio_map_step(&foot, 1, 0);
    port_unit_audio_stop();
    EXPECT_EQ(requests, std::vector<Request> {});
    port_audio_set_sink(record_request);
    EXPECT_EQ(audio_sink_state.gSoundReady, 1u);
}

struct FootstepCase {
    const char* name;
    const char* row; // the unit steps onto cell 1
    uint8_t type;
    // On plain, 1, 2 and 3 choose the sounds 90, 95 and 94, while 4 falls back to 89, the sound of
    // 0. The top bit does not count: 0x82 plays 95, just as 2 does.
    uint8_t environment;
    uint32_t expected; // 0: no request
};

class FootstepTest : public SoundRequestsTest, public kest_test::TableRow<FootstepCase> { };

KEST_TABLE_TEST(FootstepTest, FootUnitsPlayTheStepOfTheTerrainAndEnvironment)
{
    const FootstepCase& c = table_row();
    build_row(c.row, c.environment);
    // The walker's own record stays on cell 0, which is plain in every row, while the call names
    // cell 1. A step taken from the record's cell would give 89 for the sea row instead of 92.
    UnitRecord walker = unit(c.type, 0, 0, 0);
    port_unit_audio_map_step(&walker, 1, 0);
    std::vector<Request> expected;
    if (c.expected != 0)
        expected.push_back({ c.expected, 0 });
    EXPECT_EQ(requests, expected);
}

// Picture characters: '.' plain (1), '~' sea (2), 'M' mountain (3), 'F' forest (4), '=' road (5), 'C' city (6),
// 'R' reef (19), ':' shoal (13), 'I' pipe (15).
const FootstepCase kFootsteps[] = {
    { "plain", "..", 1, 0, 89 },
    { "plain_snow", "..", 1, 1, 90 },
    { "plain_wet", "..", 1, 2, 95 },
    { "plain_sand", "..", 1, 3, 94 },
    { "plain_other_environment", "..", 1, 4, 89 },
    { "plain_environment_high_bit_ignored", "..", 1, 0x82, 95 },
    { "sea", ".~", 1, 0, 92 },
    { "mountain", ".M", 2, 0, 91 },
    { "forest", ".F", 1, 0, 88 },
    { "road", ".=", 2, 0, 93 },
    { "city", ".C", 1, 0, 89 },
    { "shoal", ".:", 1, 0, 95 },
    { "reef", ".R", 1, 0, 92 },
    { "pipe_plays_nothing", ".I", 1, 0, 0 },
    { "tank_plays_nothing", "..", 4, 0, 0 },
};
KEST_TABLE(Steps, FootstepTest, kest_test::table_rows(kFootsteps), kest_test::CaseName());

TEST_F(SoundRequestsTest, FootstepOutsideTheMapPlaysNothing)
{
    build_row("..", 0);
    UnitRecord foot = unit(1, 0, 0, 0);
    // The calls go one cell past the right edge, one before the left edge and one below the only
    // row, then pass no unit at all.
    port_unit_audio_map_step(&foot, 2, 0);
    port_unit_audio_map_step(&foot, -1, 0);
    port_unit_audio_map_step(&foot, 0, 1);
    port_unit_audio_map_step(nullptr, 0, 0);
    EXPECT_EQ(requests, std::vector<Request> {});
}

// Every move first sends the loop stop, so the seven units give seven stops, followed by a loop or
// a step only where the unit has one. An entry of 0 in this table means no loop.
TEST_F(SoundRequestsTest, MoveSoundsByUnitType)
{
    build_row(".F", 0);
    battle_art.port_unit_map_sounds[24] = 77;
    battle_art.port_unit_map_sounds[4] = 101;
    battle_art.port_unit_map_sounds[18] = 0;
    // Flag 0x20 is all that separates this record from the surfaced one, and it takes precedence
    // over the table entry of 77.
    UnitRecord dived = unit(24, 0x20, 0, 0);
    UnitRecord surfaced = unit(24, 0, 0, 0);
    UnitRecord tank = unit(4, 0, 0, 0);
    UnitRecord silent_ship = unit(18, 0, 0, 0);
    UnitRecord mech_in_forest = unit(2, 0, 1, 0);
    UnitRecord none = unit(0, 0, 0, 0);
    UnitRecord beyond = unit(27, 0, 0, 0);
    for (const UnitRecord* u : { &dived, &surfaced, &tank, &silent_ship, &mech_in_forest, &none, &beyond })
        port_unit_audio_move(u);
    std::vector<Request> expected = {
        { 0xFFFFFFFFu, 0 }, { 0x80000076u, 0 }, // a dived submarine loops 118 whatever its table entry
        { 0xFFFFFFFFu, 0 }, { 0x8000004Du, 0 }, // surfaced: its table entry 77
        { 0xFFFFFFFFu, 0 }, { 0x80000065u, 0 }, // 101
        { 0xFFFFFFFFu, 0 }, // entry 0: no loop
        { 0xFFFFFFFFu, 0 }, { 88, 0 }, // a foot unit steps on its own cell (forest)
        { 0xFFFFFFFFu, 0 }, // type 0: only the stop
        { 0xFFFFFFFFu, 0 }, // type 27: only the stop
    };
    EXPECT_EQ(requests, expected);
    // The lookup returns the bare number, without the loop bit. Its third argument is the terrain
    // kind, so type 1 on plain (1) in environment 2 gives 95. Kind 9 has no step for a foot unit,
    // and type 27 is past the table; both give 0.
    EXPECT_EQ(port_unit_audio_map_sound(24, 0x20, 1, 0), 118u);
    EXPECT_EQ(port_unit_audio_map_sound(24, 0, 1, 0), 77u);
    EXPECT_EQ(port_unit_audio_map_sound(1, 0, 1, 2), 95u);
    EXPECT_EQ(port_unit_audio_map_sound(2, 0, 9, 0), 0u);
    EXPECT_EQ(port_unit_audio_map_sound(27, 0, 1, 0), 0u);
}

TEST_F(SoundRequestsTest, CutsceneFootstepsFollowTheCueLengths)
{
    // Sea (kind 2) under the infantry: entry 6 of archive 3.
    build_row("~.", 0);
    // The lengths are the frames between steps, and a 0 sends the cue back to the first length.
    // The steps fall on 4, 4 + 8 = 12, 12 + 4 = 16, 24 and 28; the 5 after the 0 is not reached.
    const uint8_t cues[12] = { 4, 8, 0, 5 };
    std::memcpy(battle_art.port_unit_cue_lengths, cues, sizeof(cues));
    UnitRecord infantry = unit(1, 0, 0, 0);
    // Starting the move sends the stop alone; the first step waits until the first length has run
    // out.
    port_unit_audio_battle_move(&infantry);
    ASSERT_EQ(requests, (std::vector<Request> { { 0xFFFFFFFFu, 0 } }));
    requests.clear();
    std::vector<uint32_t> frames;
    for (uint32_t frame = 1; frame <= 30; ++frame) {
        port_unit_audio_tick();
        for (const Request& r : requests) {
            // The archive is in the high half of the number and the entry in the low half, so
            // entry 6 of archive 3 is 0x30006.
            EXPECT_EQ(r, Request(0x30006u, 0));
            frames.push_back(frame);
        }
        // Emptied after every tick, so that a step is counted for the one frame that sent it.
        requests.clear();
    }
    EXPECT_EQ(frames, (std::vector<uint32_t> { 4, 12, 16, 24, 28 }));
    // The next step would be due on frame 36, the sixth tick from here. Ten silent ticks therefore
    // show that the stop ended the cue as well as the loop.
    port_unit_audio_stop();
    for (int frame = 0; frame < 10; ++frame)
        port_unit_audio_tick();
    EXPECT_EQ(requests, (std::vector<Request> { { 0xFFFFFFFFu, 0 } }));
}

TEST_F(SoundRequestsTest, CutsceneMoveOfOtherUnits)
{
    build_row(".M", 0);
    // A single length of 3 followed by 0 repeats every third tick, so the mech steps on tick 3 and
    // would step again on tick 6.
    const uint8_t cues[12] = { 3 };
    std::memcpy(battle_art.port_unit_cue_lengths, cues, sizeof(cues));
    battle_art.port_unit_sounds[4][0] = 140;
    // In this table 0xFFFF means no sound, unlike the map table, where 0 does.
    battle_art.port_unit_sounds[6][0] = 0xFFFF;
    UnitRecord mech = unit(2, 0, 1, 0); // mountain (kind 3): entry 5 of archive 4
    UnitRecord tank = unit(4, 0, 0, 0);
    UnitRecord artillery = unit(6, 0, 0, 0);
    port_unit_audio_battle_move(&mech);
    for (int frame = 0; frame < 3; ++frame)
        port_unit_audio_tick();
    // The three ticks after this move reach the mech's next step, so the single 0x40005 in the
    // list shows that a new move ends the cue before it.
    port_unit_audio_battle_move(&tank);
    for (int frame = 0; frame < 3; ++frame)
        port_unit_audio_tick(); // the tank's move ended the step cue
    port_unit_audio_battle_move(&artillery);
    port_unit_audio_battle_move(nullptr);
    std::vector<Request> expected = {
        { 0xFFFFFFFFu, 0 },
        { 0x40005u, 0 },
        { 0xFFFFFFFFu, 0 },
        { 0x8000008Cu, 0 }, // loop 140
        { 0xFFFFFFFFu, 0 }, // 0xffff: no loop
        { 0xFFFFFFFFu, 0 },
    };
    EXPECT_EQ(requests, expected);
}

TEST_F(SoundRequestsTest, UnitCueTableAndWalkingSpeed)
{
    // Type 26 and cue 5 are the last valid indexes. One past either gives 0xFFFF, which
    // port_unit_audio_effect ignores, so a lookup's result can be passed on without a check.
    battle_art.port_unit_sounds[26][5] = 187;
    battle_art.port_unit_sounds[3][1] = 0xFFFF;
    EXPECT_EQ(port_unit_audio_sound(26, 5), 187u);
    EXPECT_EQ(port_unit_audio_sound(3, 1), 0xFFFFu);
    EXPECT_EQ(port_unit_audio_sound(27, 0), 0xFFFFu);
    EXPECT_EQ(port_unit_audio_sound(1, 6), 0xFFFFu);
    port_unit_audio_effect(0xFFFF);
    port_unit_audio_effect(155);
    EXPECT_EQ(requests, (std::vector<Request> { { 155, 0 } }));

    battle_art.port_unit_map_steps[4] = 3;
    battle_art.port_unit_map_steps[5] = 0;
    // The entry is read as signed, so 0xFFFE is -2 and the step is held at 0.
    battle_art.port_unit_map_steps[6] = 0xFFFE; // -2
    // Only a second argument of 1 gives the entry as it is; 0 and 2 both double it, from 3 to 6.
    EXPECT_EQ(port_unit_show_step(4, 1), 3u);
    EXPECT_EQ(port_unit_show_step(4, 0), 6u);
    EXPECT_EQ(port_unit_show_step(4, 2), 6u);
    EXPECT_EQ(port_unit_show_step(5, 1), 0u);
    EXPECT_EQ(port_unit_show_step(6, 1), 0u);
    EXPECT_EQ(port_unit_show_step(27, 1), 0u);
}

} // namespace
} // namespace sound_requests_test
