#include "game/sound/snd7_channel.h"
#include "game/sound/snd7_seq.h"
#include "tests/game/sound/sound_driver_fixture.h"
#include "tests/param_tables.h"

#include <vector>

namespace snd7_seq_test {
namespace {

// Shared-work offsets of player 0's tick counter and its local variable 0, and of global variable 16.
constexpr uint32_t kTicks0 = 64;
constexpr uint32_t kLocal0 = 32;

class SequencePlayerTest : public SoundDriverTest {
protected:
    // Places a sequence, opens the pack and starts it on player 0 (nothing stepped yet).
    void play(const kit::SequenceWriter& code)
    {
        address = pack.place(code.bytes());
        open_pack();
        snd7_seq_start(0, address, 0, pack.default_bank());
    }
    // Runs the sequencer `count` times with the update.
    static void updates(int count)
    {
        for (int i = 0; i < count; i++)
            snd7_seq_main(1);
    }
    // The track in slot `slot` of player 0.
    static const SequenceTrack* slot(int number) { return snd7_seq_track(snd7_seq_player(0)->tracks[number]); }
    // The channels with an active sound, in channel order.
    static std::vector<int> playing_keys()
    {
        std::vector<int> keys;
        for (int i = 0; i < 16; i++)
            if (snd7_channel_at(i)->active)
                keys.push_back(snd7_channel_at(i)->key);
        return keys;
    }

    uint32_t address = 0;
};

TEST_F(SequencePlayerTest, TempoOneTwentyStepsOnEverySecondUpdate)
{
    play(kit::SequenceWriter().rest(1000).end());
    // The counter starts at 240 (a tick), then grows by (120 x 256) >> 8 = 120 per update.
    const uint32_t want[] = { 1, 1, 2, 2, 3 };
    for (uint32_t ticks : want) {
        updates(1);
        EXPECT_EQ(shared32(kTicks0), ticks);
    }
    EXPECT_EQ(snd7_seq_player(0)->tempo_counter, 120);
    // Without the update nothing advances.
    snd7_seq_main(0);
    EXPECT_EQ(shared32(kTicks0), 3u);
}

TEST_F(SequencePlayerTest, NotesHoldTheTrackForTheirLengthUnlessNoteWaitIsOff)
{
    // Tempo 240: one tick per update.
    play(kit::SequenceWriter()
             .tempo(240)
             .note(60, 100, 48)
             .set(0xC7, 0)
             .note(64, 90, 500)
             .note(67, 80, 500)
             .rest(1000)
             .end());
    updates(1);
    // The note took channel 4, the first of the search order.
    EXPECT_EQ(playing_keys(), std::vector<int>({ 60 }));
    const SoundDriverChannel* first = snd7_channel_at(4);
    EXPECT_EQ(first->velocity, 100);
    EXPECT_EQ(first->length, 48);
    EXPECT_EQ(slot(0)->wait, 48);
    EXPECT_EQ(slot(0)->channels, first);

    updates(47);
    snd7_channel_main(1);
    EXPECT_EQ(playing_keys(), std::vector<int>({ 60 }));
    // Tick 49: the first note's 48 ticks are over (released, and gone at the instrument's fastest release); note
    // wait goes off and both next notes follow at once (channels 5 and 6).
    updates(1);
    EXPECT_EQ(snd7_channel_at(4)->envelope_phase, kEnvelopeRelease);
    snd7_channel_main(1);
    EXPECT_EQ(playing_keys(), std::vector<int>({ 64, 67 }));
    EXPECT_EQ(snd7_channel_at(5)->key, 64);
    EXPECT_EQ(snd7_channel_at(6)->key, 67);
    EXPECT_EQ(slot(0)->wait, 1000);
}

TEST_F(SequencePlayerTest, MultiTrackHeaderTakesTracksThatRunOnlyOnceOpened)
{
    play(kit::SequenceWriter()
             .tracks(0x0006)
             .tempo(240)
             .rest(2)
             .open_track(1, "second")
             .rest(1000)
             .end()
             .label("second")
             .note(72, 127, 100)
             .end());
    const SequencePlayer* player = snd7_seq_player(0);
    EXPECT_EQ(player->tracks[0], 0);
    EXPECT_EQ(player->tracks[1], 1);
    EXPECT_EQ(player->tracks[2], 2);
    EXPECT_EQ(player->tracks[3], kSeqNoTrack);
    EXPECT_EQ(slot(1)->current, 0u);
    EXPECT_EQ(slot(2)->current, 0u);
    // The first track starts after the header.
    EXPECT_EQ(slot(0)->current, address + 3);

    updates(2);
    EXPECT_EQ(slot(1)->current, 0u);
    updates(1); // tick 3 opens the second track; it runs from the next tick
    EXPECT_EQ(slot(1)->base, address);
    EXPECT_NE(slot(1)->current, 0u);
    updates(1);
    snd7_channel_main(1);
    EXPECT_EQ(playing_keys(), std::vector<int>({ 72 }));
    EXPECT_EQ(slot(2)->current, 0u);
}

// One case of a variable command on local variable 0.
struct VariableCase {
    const char* name;
    uint8_t command;
    int16_t initial;
    int16_t value;
    int16_t want;
};

const VariableCase kVariableCases[] = {
    { "Set", 0xB0, 5, -9, -9 },
    { "Add", 0xB1, 5, 7, 12 },
    { "Subtract", 0xB2, 5, 7, -2 },
    { "Multiply", 0xB3, -6, 7, -42 },
    { "DivideTruncates", 0xB4, -7, 2, -3 },
    { "DivideByZeroKeeps", 0xB4, 77, 0, 77 },
    { "ShiftLeft", 0xB5, 3, 4, 48 },
    { "ShiftLeftTooFar", 0xB5, 3, 0x20, 0 },
    { "ShiftRightArithmetic", 0xB5, -64, -3, -8 },
    { "ShiftRightTooFarNegative", 0xB5, -100, -40, -1 },
    { "ShiftRightTooFarPositive", 0xB5, 100, -40, 0 },
    { "StoresSixteenBits", 0xB3, 300, 300, 24464 }, // 90000 - 65536
    { "UnknownCommandIgnored", 0xB7, 5, 9, 5 },
};

class SequenceVariableTest : public SequencePlayerTest, public kest_test::TableRow<VariableCase> { };

KEST_TABLE_TEST(SequenceVariableTest, ChangesTheVariable)
{
    const VariableCase& c = table_row();
    play(kit::SequenceWriter().var(0xB0, 0, c.initial).var(c.command, 0, c.value).rest(1000).end());
    updates(1);
    EXPECT_EQ(shared16(kLocal0), c.want);
}

KEST_TABLE(Sequence, SequenceVariableTest, kest_test::table_rows(kVariableCases),
    [](const testing::TestParamInfo<VariableCase>& param) { return std::string(param.param.name); });

TEST_F(SequencePlayerTest, PrefixesMakeCommandsConditionalRandomOrFromAVariable)
{
    play(kit::SequenceWriter()
             .tempo(240)
             .var(0xB8, 0, 5) // local 0 is -1 at prepare: the condition is cleared
             .if_set()
             .end() // not taken: its byte is read and the track goes on
             .if_set()
             .var(0xB0, 1, 40) // not taken
             .var(0xB9, 0, -1) // -1 >= -1: set
             .if_set()
             .var(0xB0, 2, 50) // taken
             .random(10, 10)
             .rest(999) // rests 10
             .var(0xB0, 3, 7)
             .from_variable(3)
             .rest(999) // rests 7
             .if_set()
             .end());
    updates(1);
    EXPECT_EQ(shared16(kLocal0 + 2), -1);
    EXPECT_EQ(shared16(kLocal0 + 4), 50);
    EXPECT_EQ(slot(0)->wait, 10);
    updates(10);
    EXPECT_EQ(slot(0)->wait, 7);
    updates(7);
    // The conditional end was taken: the only track ended and the player with it.
    EXPECT_EQ(snd7_seq_player(0)->flags & kSeqPlayerActive, 0);
    EXPECT_EQ(shared32(4) & 1, 0u);
}

TEST_F(SequencePlayerTest, CallsDeeperThanThreeAreIgnored)
{
    play(kit::SequenceWriter()
             .call("one")
             .rest(1000)
             .end()
             .label("one")
             .call("two")
             .ret()
             .label("two")
             .call("three")
             .ret()
             .label("three")
             .call("four") // depth 3: ignored
             .var(0xB1, 0, 1)
             .ret()
             .label("four")
             .var(0xB1, 0, 100)
             .ret());
    updates(1);
    // -1 + 1: the fourth call never ran.
    EXPECT_EQ(shared16(kLocal0), 0);
    EXPECT_EQ(slot(0)->depth, 0);
    EXPECT_EQ(slot(0)->wait, 1000);
}

TEST_F(SequencePlayerTest, LoopCountsOneRunsOnceAndZeroForever)
{
    play(kit::SequenceWriter()
             .tempo(240)
             .loop_start(1)
             .var(0xB1, 0, 1)
             .loop_end()
             .loop_start(3)
             .var(0xB1, 1, 1)
             .loop_end()
             .loop_start(0)
             .var(0xB1, 2, 1)
             .rest(1)
             .loop_end()
             .end());
    updates(1);
    EXPECT_EQ(shared16(kLocal0), 0); // -1 + 1
    EXPECT_EQ(shared16(kLocal0 + 2), 2); // -1 + 3
    EXPECT_EQ(shared16(kLocal0 + 4), 0); // first pass of the endless loop
    updates(300);
    EXPECT_EQ(shared16(kLocal0 + 4), 300);
    EXPECT_EQ(snd7_seq_player(0)->flags & kSeqPlayerActive, kSeqPlayerActive);
}

TEST_F(SequencePlayerTest, ATrackThatNeverWaitsEndsInsteadOfHanging)
{
    play(kit::SequenceWriter().label("spin").var(0xB1, 0, 1).jump("spin"));
    updates(1);
    // 65536 commands ran (32768 additions to -1, stored as 16 bits), then the track and the player ended.
    EXPECT_EQ(shared16(kLocal0), 32767);
    EXPECT_EQ(snd7_seq_player(0)->flags & kSeqPlayerActive, 0);
}

TEST_F(SequencePlayerTest, APlayerWhoseTracksEndStopsOnThatTick)
{
    play(kit::SequenceWriter().tempo(240).note(60, 100, 3).end());
    updates(1);
    EXPECT_EQ(shared32(4), 1u);
    updates(2);
    EXPECT_EQ(shared32(4), 1u);
    updates(1); // tick 4 reads the end
    EXPECT_EQ(snd7_seq_player(0)->flags & kSeqPlayerActive, 0);
    EXPECT_EQ(shared32(4), 0u);
    // The tick on which the player ended is not counted.
    EXPECT_EQ(shared32(kTicks0), 3u);
    EXPECT_EQ(snd7_seq_player(0)->tracks[0], kSeqNoTrack);
    EXPECT_EQ(snd7_seq_track(0)->flags & kSeqTrackActive, 0);
}

TEST_F(SequencePlayerTest, PauseMuteAndStopReleaseTheChannels)
{
    play(kit::SequenceWriter().tempo(240).set(0xC7, 0).note(60, 100, 500).note(64, 100, 500).rest(1000).end());
    updates(1);
    snd7_channel_main(1);
    ASSERT_EQ(playing_keys(), std::vector<int>({ 60, 64 }));

    // Mute mode 1 keeps the sounds; mode 2 releases them with priority 1 but keeps them on the track.
    snd7_seq_mute_track(0, 1, 1);
    EXPECT_NE(snd7_channel_at(4)->envelope_phase, kEnvelopeRelease);
    snd7_seq_mute_track(0, 1, 2);
    EXPECT_EQ(snd7_channel_at(4)->envelope_phase, kEnvelopeRelease);
    EXPECT_EQ(snd7_channel_at(5)->priority, 1);
    EXPECT_NE(slot(0)->channels, nullptr);
    EXPECT_EQ(slot(0)->flags & kSeqTrackMute, kSeqTrackMute);

    snd7_seq_pause(0, 1);
    EXPECT_EQ(snd7_seq_player(0)->flags & kSeqPlayerPaused, kSeqPlayerPaused);
    EXPECT_EQ(slot(0)->channels, nullptr);
    EXPECT_EQ(snd7_channel_at(4)->callback, nullptr);
    EXPECT_EQ(snd7_channel_at(4)->release_rate, 0xFFFF); // cut at once
    uint32_t before = shared32(kTicks0);
    updates(5);
    EXPECT_EQ(shared32(kTicks0), before);
    snd7_seq_pause(0, 0);
    updates(1);
    EXPECT_EQ(shared32(kTicks0), before + 1);

    snd7_seq_stop(0);
    snd7_seq_stop(0);
    EXPECT_EQ(snd7_seq_player_stops(0), 2u);
    EXPECT_EQ(snd7_seq_player_stops(16), 0u);
    EXPECT_EQ(snd7_seq_player(0)->flags & kSeqPlayerActive, 0);
}

TEST_F(SequencePlayerTest, StopCountsOutlastARestartOfTheDriver)
{
    play(kit::SequenceWriter().rest(1000).end());
    snd7_seq_start(1, address, 0, pack.default_bank());
    snd7_seq_stop(0);
    snd7_seq_stop(3);
    snd7_seq_stop(3);
    // Opening the pack again starts the driver anew: the players are cleared, the stop counts stay.
    open_pack();
    EXPECT_EQ(snd7_seq_player(1)->flags & kSeqPlayerActive, 0);
    EXPECT_EQ(snd7_seq_track(1)->flags & kSeqTrackActive, 0);
    EXPECT_EQ(snd7_seq_player_stops(0), 1u);
    EXPECT_EQ(snd7_seq_player_stops(1), 0u);
    EXPECT_EQ(snd7_seq_player_stops(3), 2u);
    snd7_seq_reset();
    EXPECT_EQ(snd7_seq_player_stops(3), 2u);
    // Only the module reset forgets them.
    port_reset_modules();
    EXPECT_EQ(snd7_seq_player_stops(3), 0u);
}

TEST_F(SequencePlayerTest, TrackSettingsReachTheChannels)
{
    play(kit::SequenceWriter()
             .tempo(240)
             .set(0xC0, 64 + 20) // pan +20
             .set(0xC1, 127)
             .set(0xC4, 64) // bend +64 of 127
             .set(0xC5, 2)
             .set(0xC3, 5) // transpose
             .set(0xD0, 100) // attack
             .note(60, 127, 100)
             .rest(1000)
             .end());
    updates(1);
    const SoundDriverChannel* channel = snd7_channel_at(4);
    EXPECT_EQ(channel->key, 65);
    EXPECT_EQ(channel->user_pan, 20);
    EXPECT_EQ(channel->user_pitch, 64); // (2 x 64 x 64) >> 7
    EXPECT_EQ(channel->attack, 155); // 255 - 100, the linear part of the attack setting
    // Decibel-square of the kit: player 127, track 127, expression 127 are all 0 dB.
    EXPECT_EQ(channel->user_volume, 0);
}

TEST_F(SequencePlayerTest, TiedNotesShareTheirChannel)
{
    play(kit::SequenceWriter().set(0xC7, 0).set(0xC8, 1).note(60, 100, 10).note(64, 90, 10).rest(1000).end());
    updates(1);
    EXPECT_EQ(playing_keys(), std::vector<int>({ 64 }));
    EXPECT_EQ(snd7_channel_at(4)->velocity, 90);
    EXPECT_EQ(snd7_channel_at(4)->length, -1); // a tied note has no end of its own
    EXPECT_EQ(slot(0)->channels, snd7_channel_at(4));
}

TEST_F(SequencePlayerTest, PortamentoAndSweepSetTheChannelsSweep)
{
    play(kit::SequenceWriter()
             .set(0xC7, 0)
             .set(0xC9, 55) // portamento from key 55
             .set(0xCF, 16)
             .note(60, 100, 30)
             .note(62, 100, 30)
             .set(0xCE, 0)
             .set(0xCF, 0)
             .set16(0xE3, 100)
             .note(67, 100, 30)
             .set(0xD7, 1) // muted: the next note plays nothing
             .note(70, 100, 30)
             .rest(1000)
             .end());
    updates(1);
    const SoundDriverChannel* first = snd7_channel_at(4);
    EXPECT_EQ(first->sweep_pitch, -320); // (55 - 60) x 64
    EXPECT_EQ(first->sweep_length, 40); // (16 x 16 x 320) >> 11
    EXPECT_EQ(first->auto_sweep, 1);
    const SoundDriverChannel* second = snd7_channel_at(5);
    EXPECT_EQ(second->sweep_pitch, -128); // from the last key, 60
    EXPECT_EQ(second->sweep_length, 16);
    const SoundDriverChannel* third = snd7_channel_at(6);
    EXPECT_EQ(third->sweep_pitch, 100);
    EXPECT_EQ(third->sweep_length, 30); // the note's length, stepped by the sequencer
    EXPECT_EQ(third->auto_sweep, 0);
    EXPECT_EQ(playing_keys(), std::vector<int>({ 60, 62, 67 }));
    EXPECT_EQ(slot(0)->portamento_key, 70);
    // The sequencer's ticks advance the third channel's sweep.
    updates(2);
    EXPECT_EQ(third->sweep_counter, 1);
}

TEST_F(SequencePlayerTest, ParameterWritesAddressTheRecordsByteOffsets)
{
    play(kit::SequenceWriter().rest(1000).end());
    snd7_seq_player_param(0, 6, static_cast<uint32_t>(-300), 2);
    EXPECT_EQ(snd7_seq_player(0)->fader, -300);
    snd7_seq_player_param(0, 24, 0x12345678, 4); // tempo and ratio
    EXPECT_EQ(snd7_seq_player(0)->tempo, 0x5678);
    EXPECT_EQ(snd7_seq_player(0)->tempo_ratio, 0x1234);
    snd7_seq_player_param(0, 5, 99, 3); // size 3: nothing
    EXPECT_EQ(snd7_seq_player(0)->volume, 127);
    snd7_seq_track_param(0, 1, 19, 0xF4, 1);
    EXPECT_EQ(slot(0)->transpose, -12);
    snd7_seq_allocatable_channels(0, 1, 0x0300);
    EXPECT_EQ(slot(0)->channel_mask, 0x0300);
    EXPECT_EQ(slot(0)->flags & kSeqTrackOwnMask, kSeqTrackOwnMask);
}

// One fatal misuse and the message of the stop.
struct FatalCase {
    const char* name;
    void (*misuse)();
    const char* message;
};

const FatalCase kFatalCases[] = {
    { "PlayerNumber", [] { snd7_seq_stop(16); }, "player 16 is not one of the 16" },
    { "PlayerField", [] { snd7_seq_player_param(0, 34, 1, 4); },
        "a parameter of 4 bytes at +0x22, not a field of the record" },
    { "MisalignedField", [] { snd7_seq_player_param(0, 5, 1, 2); },
        "a parameter of 2 bytes at +0x5, not a field of the record" },
    { "TrackField", [] { snd7_seq_track_param(0, 1, 60, 1, 1); },
        "a parameter of 1 bytes at +0x3c, not a field of the record" },
    { "LocalVariableOfPlayer16", [] { snd7_seq_set_local_variable(16, 0, 1); }, "player 16 is not one of the 16" },
    { "GlobalVariable", [] { snd7_seq_set_global_variable(16, 1); },
        "a sequence's variable at +0x280 is past the shared work" },
};

class SequenceFatalTest : public SequencePlayerTest, public kest_test::TableRow<FatalCase> { };

KEST_TABLE_TEST(SequenceFatalTest, StopsTheDriverWithItsMessage)
{
    play(kit::SequenceWriter().rest(1000).end());
    try {
        table_row().misuse();
        FAIL() << "no fatal stop";
    } catch (const DriverStopped& stopped) {
        EXPECT_STREQ(stopped.what(), table_row().message);
    }
}

KEST_TABLE(Sequence, SequenceFatalTest, kest_test::table_rows(kFatalCases),
    [](const testing::TestParamInfo<FatalCase>& param) { return std::string(param.param.name); });

TEST_F(SequencePlayerTest, AVariableArgumentPastTheSharedWorkIsFatal)
{
    // Variable 40: 576 + 80 = 656, past the 640 bytes.
    play(kit::SequenceWriter().from_variable(40).rest(1).end());
    EXPECT_THROW(updates(1), DriverStopped);
}

} // namespace
} // namespace snd7_seq_test
