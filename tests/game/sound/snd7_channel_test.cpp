/*
 * Exercises the channel layer of the sound driver against a software model of the sound hardware.
 * A channel goes from the allocator through a note start or direct field writes to
 * snd7_channel_main, which works out the sync flags, and then to snd7_channel_sync, after which
 * the tests read the model's registers. The fixture points the shared engine state at its own
 * hardware model and segment, so channels persist between calls within a test. Banks and waves
 * have to be placed in the sample memory, and that memory lent to the driver, before they are
 * looked up. Callback calls collect in one global list that is emptied before each test.
 */
#include "game/shell/base/module_resets.h"
#include "game/sound/driver_pack.h"
#include "game/sound/snd7_channel.h"
#include "game/sound/snd7_engine.h"
#include "game/sound/snd7_hw.h"
#include "game/sound/sound_hw.h"
#include "game/sound/sound_shared.h"
#include "tools/fixture_kit/sound_bank_writer.h"
#include "tools/fixture_kit/sound_hw_writer.h"

#include <gtest/gtest.h>
#include <vector>

namespace snd7_channel_test {
namespace {

// One callback call seen by the test.
struct CallbackCall {
    int32_t number;
    // 0 when the channel is taken from its owner by the allocator or a lock, 1 when its sound ends
    // by itself.
    int32_t reason;
    void* data;
};

// Every callback call since the test began.
std::vector<CallbackCall> callbackCalls;

void record_callback(SoundDriverChannel* channel, int32_t reason, void* data)
{
    callbackCalls.push_back({ channel->number, reason, data });
}

// Owners passed as callback data.
int ownerA = 0;
// Only the addresses count. Two different ones let a test tell the owner that loses a channel from
// the one that gains it.
int ownerB = 0;

// The engine gets raw pointers into the members below, so they have to live as long as the test
// and must not be resized behind its back.
class Snd7ChannelTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the engine pointers are set, so the reset cannot undo them.
        port_reset_modules();
        callbackCalls.clear();
        tamsel_sound_hw_reset(&hw, nullptr);
        snd7_engine_state.snd7_channels = &hw;
        // The hardware model is already in place here, because bind_segment also runs
        // snd7_hw_reset.
        bind_segment(kit::Arm7SegmentWriter {});
        volumes = kit::volume_table();
        snd7_set_volume_table(volumes.data());
        snd7_channel_init();
    }
    void TearDown() override
    {
        snd7_engine_state.snd7_channels = nullptr;
        snd7_engine_state.snd7_segment = nullptr;
        port_reset_modules();
    }

    // Replaces the segment, also in the middle of a test. The assignment can move the bytes, so
    // the engine's pointer is taken again each time.
    void bind_segment(const kit::Arm7SegmentWriter& writer)
    {
        segment = writer.bytes();
        snd7_engine_state.snd7_segment = segment.data();
        snd7_hw_reset();
    }

    // Call after the last place(): the address and size handed over are those of the image at this
    // moment.
    void bind_memory() { kest_driver_lend_image(memory.image().data(), static_cast<uint32_t>(memory.image().size())); }

    // Reads one register of a channel's block, with the width in bytes. Capture registers lie
    // outside these blocks and are read from the model directly.
    uint32_t reg(int channel, uint32_t blockOffset, uint32_t width)
    {
        return tamsel_sound_hw_read(&hw, static_cast<uint32_t>(channel) * kSoundRegBlock + blockOffset, width);
    }

    SoundHwModel hw {};
    kit::Bytes segment;
    kit::Bytes volumes;
    kit::SampleMemory memory;
};

TEST_F(Snd7ChannelTest, FreeChannelsComeInTheSearchOrder)
{
    // The kit's search order begins 4, 5, 6, 7, 2, 0.
    EXPECT_EQ(snd7_channel_alloc(0xFFFF, 0, 0, nullptr, nullptr)->number, 4);
    // 0xFFEF leaves out bit 4, so the channel just handed out is no candidate.
    EXPECT_EQ(snd7_channel_alloc(0xFFEF, 0, 0, nullptr, nullptr)->number, 5);
    // Channel 2 comes before channel 0 in the search order, although its number is higher.
    EXPECT_EQ(snd7_channel_alloc(1u << 0 | 1u << 2, 0, 0, nullptr, nullptr)->number, 2);
    EXPECT_EQ(snd7_channel_alloc(0, 0, 0, nullptr, nullptr), nullptr);

    SoundDriverChannel* channel = snd7_channel_alloc(1u << 9, 30, 0, record_callback, &ownerA);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->priority, 30);
    EXPECT_EQ(channel->volume_register, 127);
    // A new owner starts with a stop pending for the next sync; a note start adds its own flags to
    // it.
    EXPECT_EQ(channel->sync_flags, kSyncStop);
    EXPECT_EQ(channel->key, 60);
    EXPECT_EQ(channel->velocity, 127);
    // The same rate that decay setting 127 gives.
    EXPECT_EQ(channel->decay_rate, 0xFFFF);
    EXPECT_EQ(channel->lfo.speed, 16);
    EXPECT_EQ(channel->lfo.range, 1);
    EXPECT_EQ(channel->callback_data, &ownerA);
}

TEST_F(Snd7ChannelTest, HigherPriorityWinsAndTheQuietestEqualIsTaken)
{
    // Free channels go before equals at 51, so sixteen requests fill all sixteen channels. The
    // refusal at priority 50 below depends on that.
    for (int i = 0; i < 16; i++)
        ASSERT_NE(snd7_channel_alloc(0xFFFF, 51, 0, record_callback, &ownerA), nullptr);
    // All at priority 51 and volume register 127 (loudness 2032); channel 9 at volume 16, divider 3: (16 x 16) >> 4.
    snd7_channel_at(9)->volume_register = 0x0310;
    // The low byte is the volume and the high byte the divider code: code 3 shifts by 4, code 1 by
    // 1 and code 0 not at all. Loudness is thus 16 on channel 9, 256 on channel 3 and 2032 on the
    // rest.
    snd7_channel_at(3)->volume_register = 0x0120; // (32 x 16) >> 1 = 256
    callbackCalls.clear();

    // A request below every channel's priority gets nothing and disturbs no owner.
    EXPECT_EQ(snd7_channel_alloc(0xFFFF, 50, 0, record_callback, &ownerB), nullptr);
    EXPECT_TRUE(callbackCalls.empty());

    // Equal priority is enough to take a channel. The old owner is called with its own data, so
    // the allocator has to use the old callback pair before it stores the new one.
    SoundDriverChannel* taken = snd7_channel_alloc(0xFFFF, 51, 0, record_callback, &ownerB);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->number, 9);
    ASSERT_EQ(callbackCalls.size(), 1u);
    EXPECT_EQ(callbackCalls[0].number, 9);
    EXPECT_EQ(callbackCalls[0].reason, 0);
    EXPECT_EQ(callbackCalls[0].data, &ownerA);
    EXPECT_EQ(taken->callback_data, &ownerB);

    // A lower priority anywhere is taken before any quiet one.
    snd7_channel_at(12)->priority = 40;
    // Channel 3 is quieter, 256 against 2032, but its priority is still 51.
    EXPECT_EQ(snd7_channel_alloc(0xFFFF, 51, 0, nullptr, nullptr)->number, 12);
}

TEST_F(Snd7ChannelTest, WeakLocksYieldToStrongRequestsAndStrongLocksToNothing)
{
    // The second argument picks the lock set, 1 for weak and 0 for strong. In the allocator the
    // third argument set to 1 makes the request strong.
    snd7_channel_lock(1u << 4, 1);
    EXPECT_EQ(snd7_channel_locked(1), 1u << 4);
    EXPECT_EQ(snd7_channel_alloc(0xFFFF, 0, 0, nullptr, nullptr)->number, 5);
    EXPECT_EQ(snd7_channel_alloc(0xFFFF, 0, 1, nullptr, nullptr)->number, 4);

    SoundDriverChannel* six = snd7_channel_alloc(1u << 6, 20, 0, record_callback, &ownerA);
    ASSERT_NE(six, nullptr);
    // No note was started, so the flag is set by hand to make its clearing by the lock visible.
    six->active = 1;
    snd7_channel_lock(1u << 6, 0); // frees it first: its owner hears reason 0
    ASSERT_EQ(callbackCalls.size(), 1u);
    EXPECT_EQ(callbackCalls[0].reason, 0);
    EXPECT_EQ(six->active, 0);
    // Even a strong request at priority 127 does not get past a strong lock.
    EXPECT_EQ(snd7_channel_alloc(1u << 6, 127, 1, nullptr, nullptr), nullptr);

    // Flag and callback are put back so that a free which ignored the lock would show up as a
    // cleared flag and a second call.
    six->active = 1;
    six->callback = record_callback;
    snd7_channel_free(1u << 6); // locked: left alone
    EXPECT_EQ(six->active, 1);
    EXPECT_EQ(callbackCalls.size(), 1u);

    snd7_channel_unlock(1u << 6, 0);
    // The channel is still active, but once unlocked it can be taken like any other by a higher
    // priority.
    EXPECT_EQ(snd7_channel_alloc(1u << 6, 127, 0, nullptr, nullptr), six);
}

TEST_F(Snd7ChannelTest, RatesAndAttackFactors)
{
    struct Case {
        int32_t setting;
        uint16_t rate;
    };
    // Below 50 the rate is 2n + 1, so 49 gives 99. From 50 on it is 7680 / (126 - n), which cannot
    // serve 126, where the divisor would be 0; 126 and 127 have fixed rates.
    const Case rates[] = { { 0, 1 }, { 49, 99 }, { 50, 101 }, { 100, 295 }, { 125, 7680 }, { 126, 15360 },
        { 127, 0xFFFF } }; // 50: 7680 / 76; 100: 7680 / 26
    SoundDriverChannel channel {};
    for (const Case& c : rates) {
        snd7_channel_set_decay(&channel, c.setting);
        snd7_channel_set_release(&channel, c.setting);
        EXPECT_EQ(channel.decay_rate, c.rate) << c.setting;
        EXPECT_EQ(channel.release_rate, c.rate) << c.setting;
    }
    // The function returns 32 bits, while the channel's rate field keeps 16, hence 0xFFFF in the
    // table above.
    EXPECT_EQ(snd7_release_rate(127), 0xFFFFFFFFu);
    EXPECT_EQ(snd7_release_rate(50), 101u);

    kit::Arm7SegmentWriter writer;
    // Settings from 109 up read the table backwards at 127 - n: 127 reads entry 0 and 109 entry
    // 18. Lower settings use 255 - n, so 108 gives 147.
    writer.attack_table[0] = 77;
    writer.attack_table[18] = 99;
    bind_segment(writer);
    snd7_channel_set_attack(&channel, 0);
    EXPECT_EQ(channel.attack, 255);
    snd7_channel_set_attack(&channel, 108);
    EXPECT_EQ(channel.attack, 147);
    snd7_channel_set_attack(&channel, 109);
    EXPECT_EQ(channel.attack, 99);
    snd7_channel_set_attack(&channel, 127);
    EXPECT_EQ(channel.attack, 77);
}

TEST_F(Snd7ChannelTest, EnvelopeRisesDecaysToSustainAndReleases)
{
    SoundDriverChannel channel {};
    // The level counts tenths of a decibel times 128, so silence is -723 x 128 = -92544. The
    // returned value is the level shifted right by 7, which rounds down.
    channel.envelope_level = kEnvelopeSilent;
    channel.attack = 255;
    EXPECT_EQ(snd7_channel_envelope(&channel, 0), -723); // no update: unchanged
    EXPECT_EQ(snd7_channel_envelope(&channel, 1), -721); // (92544 x 255) >> 8 = 92182; -92182 >> 7
    EXPECT_EQ(channel.envelope_level, -92182);
    EXPECT_EQ(snd7_channel_envelope(&channel, 1), -718); // (92182 x 255) >> 8 = 91821
    EXPECT_EQ(channel.envelope_phase, kEnvelopeAttack);

    // Factor 0 takes the level to 0 in one update, and reaching 0 is what ends the attack.
    channel.attack = 0;
    EXPECT_EQ(snd7_channel_envelope(&channel, 1), 0);
    EXPECT_EQ(channel.envelope_phase, kEnvelopeDecay);

    // Sustain 64: the kit's decibel-square table holds -119 there, so the decay stops at -119 x 128 = -15232.
    channel.sustain = 64;
    channel.decay_rate = 99;
    channel.envelope_level = -15000;
    EXPECT_EQ(snd7_channel_envelope(&channel, 1), -118); // -15099 >> 7
    // The rounded result is already -119, but the phase change looks at the unrounded level, which
    // is still above -15232. The decay therefore lasts one more update.
    EXPECT_EQ(snd7_channel_envelope(&channel, 1), -119); // -15198 >> 7
    EXPECT_EQ(channel.envelope_level, -15198);
    EXPECT_EQ(channel.envelope_phase, kEnvelopeDecay);
    EXPECT_EQ(snd7_channel_envelope(&channel, 1), -119); // -15297 passes the target: -15232
    EXPECT_EQ(channel.envelope_level, -15232);
    EXPECT_EQ(channel.envelope_phase, kEnvelopeSustain);
    EXPECT_EQ(snd7_channel_envelope(&channel, 1), -119);

    // Release carries on from the current level: -15232 - 1000 = -16232.
    channel.release_rate = 1000;
    snd7_channel_release(&channel);
    EXPECT_EQ(snd7_channel_envelope(&channel, 1), -127); // -16232 >> 7
}

TEST_F(Snd7ChannelTest, LevelsAbove127ReadTheTableAtTheirLow7Bits)
{
    // The kit's table: -119 at 64, 0 at 127. 192 and 255 stay inside the table instead of reading past it.
    EXPECT_EQ(decibel_square(64), -119);
    // 192 - 128 = 64 and 255 - 128 = 127, so both land on entries the kit defines.
    EXPECT_EQ(decibel_square(192), -119);
    EXPECT_EQ(decibel_square(255), 0);

    // A sustain setting of 192 decays to the level of sustain 64: -119 x 128 = -15232.
    SoundDriverChannel channel {};
    channel.envelope_phase = kEnvelopeDecay;
    channel.sustain = 192;
    // One step would reach -16000, past the target, so a single update both clamps the level and
    // ends the decay.
    channel.decay_rate = 1000;
    channel.envelope_level = -15000;
    EXPECT_EQ(snd7_channel_envelope(&channel, 1), -119);
    EXPECT_EQ(channel.envelope_level, -15232);
    EXPECT_EQ(channel.envelope_phase, kEnvelopeSustain);
}

TEST_F(Snd7ChannelTest, BankFindsInstrumentsByProgramAndKey)
{
    // Programs are numbered from 0 in the order they are added here.
    kit::SoundBankWriter bank;
    bank.single({ .type = 2, .wave = 3, .root_key = 69 });
    bank.ranges(60, 62, { { .type = 1, .wave = 10 }, { .type = 1, .wave = 11 }, { .type = 3, .wave = 12 } });
    bank.splits({ 40, 50, 60, 70, 80, 90, 100, 120 },
        { { .wave = 20 }, { .wave = 21 }, { .type = 2, .wave = 22, .pan = 10 }, { .wave = 23 } });
    bank.empty();
    uint32_t address = memory.place(bank.bytes());
    bind_memory();

    SoundInstrument found {};
    ASSERT_EQ(snd7_bank_read_instrument(address, 0, 10, &found), 1);
    EXPECT_EQ(found.type, 2);
    EXPECT_EQ(found.wave, 3);
    EXPECT_EQ(found.root_key, 69);

    // The entry is chosen by the distance from the low key: 61 - 60 = 1 gives wave 11. Both ends
    // of the range belong to it, so 59 and 63 are the first keys to fail.
    ASSERT_EQ(snd7_bank_read_instrument(address, 1, 61, &found), 1);
    EXPECT_EQ(found.type, 1);
    EXPECT_EQ(found.wave, 11);
    ASSERT_EQ(snd7_bank_read_instrument(address, 1, 62, &found), 1);
    EXPECT_EQ(found.type, 3);
    EXPECT_EQ(snd7_bank_read_instrument(address, 1, 59, &found), 0);
    EXPECT_EQ(snd7_bank_read_instrument(address, 1, 63, &found), 0);

    ASSERT_EQ(snd7_bank_read_instrument(address, 2, 55, &found), 1); // first upper key >= 55 is 60: region 2
    EXPECT_EQ(found.type, 2);
    EXPECT_EQ(found.wave, 22);
    EXPECT_EQ(found.pan, 10);
    // An upper key belongs to its own region, so 40 is still in region 0.
    ASSERT_EQ(snd7_bank_read_instrument(address, 2, 40, &found), 1);
    EXPECT_EQ(found.wave, 20);
    // Above the last upper key, 120, no region is left.
    EXPECT_EQ(snd7_bank_read_instrument(address, 2, 121, &found), 0);

    EXPECT_EQ(snd7_bank_read_instrument(address, 3, 60, &found), 0); // type 0
    EXPECT_EQ(snd7_bank_read_instrument(address, 4, 60, &found), 0); // past the count
    EXPECT_EQ(snd7_bank_read_instrument(address, -1, 60, &found), 0);
}

TEST_F(Snd7ChannelTest, PcmNoteStartsTheHardwareWithItsWave)
{
    kit::WaveArchiveWriter archive;
    // The hole takes wave number 0, so the wave added next is number 1.
    archive.hole();
    archive.add({ .format = 0, .loop = 1, .timer = 1047, .loop_start = 1, .samples = kit::Bytes(32, 0x10) });
    uint32_t archiveAddress = memory.place(archive.bytes());
    kit::SoundBankWriter bank;
    bank.archives[2] = archiveAddress;
    bank.single({ .type = 1, .wave = 1, .slot = 2, .pan = 64 });
    bank.single({ .type = 1, .wave = 0, .slot = 2 }); // the hole
    bank.single({ .type = 1, .wave = 2, .slot = 2 }); // past the wave count
    bank.single({ .type = 1, .wave = 1, .slot = 1 }); // no archive in slot 1
    uint32_t bankAddress = memory.place(bank.bytes());
    bind_memory();

    SoundInstrument instrument {};
    SoundDriverChannel* channel = snd7_channel_alloc(1u << 2, 40, 0, record_callback, &ownerA);
    ASSERT_NE(channel, nullptr);
    // Each refused start leaves the channel with its owner and ready for use: program 0 starts on
    // the same one below.
    for (int program = 1; program <= 3; program++) {
        ASSERT_EQ(snd7_bank_read_instrument(bankAddress, program, 60, &instrument), 1);
        EXPECT_EQ(snd7_bank_note_on(channel, 60, 127, 48, bankAddress, &instrument), 0) << program;
    }
    ASSERT_EQ(snd7_bank_read_instrument(bankAddress, 0, 60, &instrument), 1);
    ASSERT_EQ(snd7_bank_note_on(channel, 60, 127, 48, bankAddress, &instrument), 1);
    uint32_t wave = snd7_bank_wave(archiveAddress, 1);
    // The samples follow a 12-byte wave header.
    EXPECT_EQ(channel->data_address, wave + 12);
    EXPECT_EQ(channel->wave.timer, 1047);
    EXPECT_EQ(channel->wave.length, 8u);
    EXPECT_EQ(channel->length, 48);
    // Starting a note only files a request. Main turns it into sync flags, and sync is what writes
    // the registers.
    EXPECT_EQ(channel->start_request, 1);
    // An entry without a wave resolves to the archive's own address, which callers have to tell
    // apart from a real wave.
    EXPECT_EQ(snd7_bank_wave(archiveAddress, 0), archiveAddress);

    // The kit's attack table starts at 0, so attack 127 reaches full level at the first update: volume 0 dB, whose
    // register 0x7F is the 127 the allocator left, so the volume is not marked.
    snd7_channel_main(1);
    EXPECT_EQ(channel->sync_flags, kSyncStop | kSyncStart | kSyncTimer | kSyncPan);
    snd7_channel_sync();
    EXPECT_EQ(channel->sync_flags, 0);
    EXPECT_EQ(reg(2, kSoundRegCnt, 4), 0x8840007Fu); // start | repeat 1 | pan 64 | volume 127
    EXPECT_EQ(reg(2, kSoundRegTmr, 2), 0xFBE9u); // 0x10000 - 1047
    EXPECT_EQ(reg(2, kSoundRegPnt, 2), 1u);
    EXPECT_EQ(reg(2, kSoundRegLen, 4), 8u);
    EXPECT_EQ(reg(2, kSoundRegSad, 4), wave + 12);
    EXPECT_EQ(hw.channel[2].active, 1u);

    // Five semitones down: the timer of (1047, -320) is 1397; only the timer is written again.
    channel->key = 55;
    snd7_channel_main(1);
    EXPECT_EQ(channel->sync_flags, kSyncTimer);
    snd7_channel_sync();
    EXPECT_EQ(reg(2, kSoundRegTmr, 2), 0x10000u - 1397);
    // The count stays at 1: a pitch change must not restart the sample from its beginning.
    EXPECT_EQ(hw.channel[2].start_count, 1u);

    // The hardware stops: the next main ends the channel and tells its owner.
    snd7_hw_stop(2, 0);
    snd7_channel_main(1);
    EXPECT_EQ(channel->active, 0);
    // Register 0 means loudness 0, so an ended channel is the first to be taken among equal
    // priorities.
    EXPECT_EQ(channel->volume_register, 0);
    ASSERT_EQ(callbackCalls.size(), 1u);
    EXPECT_EQ(callbackCalls[0].reason, 1);
    EXPECT_EQ(callbackCalls[0].data, &ownerA);
}

TEST_F(Snd7ChannelTest, PsgNeedsAPulseChannel)
{
    kit::SoundBankWriter bank;
    bank.single({ .type = 2, .wave = 3, .root_key = 60 });
    bank.single({ .type = 3 });
    uint32_t bankAddress = memory.place(bank.bytes());
    bind_memory();
    SoundInstrument psg {};
    SoundInstrument noise {};
    ASSERT_EQ(snd7_bank_read_instrument(bankAddress, 0, 64, &psg), 1);
    ASSERT_EQ(snd7_bank_read_instrument(bankAddress, 1, 64, &noise), 1);

    // Channel 3 plays samples only. Channel 9 can make pulses and channel 15 noise, and neither
    // kind stands in for the other.
    SoundDriverChannel* low = snd7_channel_alloc(1u << 3, 40, 0, nullptr, nullptr);
    EXPECT_EQ(snd7_bank_note_on(low, 64, 100, 10, bankAddress, &psg), 0);
    EXPECT_EQ(low->active, 0);
    EXPECT_EQ(snd7_bank_note_on(low, 64, 100, 10, bankAddress, &noise), 0);
    SoundDriverChannel* pulse = snd7_channel_alloc(1u << 9, 40, 0, nullptr, nullptr);
    EXPECT_EQ(snd7_bank_note_on(pulse, 64, 100, 10, bankAddress, &noise), 0);
    ASSERT_EQ(snd7_bank_note_on(pulse, 64, 100, 10, bankAddress, &psg), 1);
    SoundDriverChannel* noisy = snd7_channel_alloc(1u << 15, 40, 0, nullptr, nullptr);
    ASSERT_EQ(snd7_bank_note_on(noisy, 60, 127, 10, bankAddress, &noise), 1);

    snd7_channel_main(1);
    snd7_channel_sync();
    // Velocity 100: -42 dB/10 in the kit's table, volume byte 681 x 127 / 723 = 119. Key 64: timer 6354, low bits
    // cleared: 6352.
    EXPECT_EQ(reg(9, kSoundRegCnt, 4), 0xE3400077u); // start | PSG | duty 3 | pan 64 | 119
    EXPECT_EQ(reg(9, kSoundRegTmr, 2), 0x10000u - 6352);
    EXPECT_EQ(reg(15, kSoundRegCnt, 4), 0xE040007Fu);
    // Key 60 leaves the base timer 8006 unchanged. Its low bits stay, since only pulse timers have
    // them cleared.
    EXPECT_EQ(reg(15, kSoundRegTmr, 2), 0x10000u - 8006);
    EXPECT_EQ(hw.channel[9].active, 1u);
    EXPECT_EQ(hw.channel[15].active, 1u);
}

TEST_F(Snd7ChannelTest, ReleasedChannelEndsBelowSilence)
{
    SoundDriverChannel* channel = snd7_channel_alloc(1u << 10, 40, 0, record_callback, &ownerB);
    ASSERT_EQ(snd7_channel_start_psg(channel, 1, -1), 1);
    snd7_channel_main(1);
    snd7_channel_sync();
    // Phase and level are set by hand so that one update crosses the end: -92416 - 200 = -92616,
    // and -724 is below the silent -723.
    channel->envelope_phase = kEnvelopeRelease;
    channel->envelope_level = -722 * 128;
    channel->release_rate = 200; // -92616 >> 7 = -724: finished
    snd7_channel_main(1);
    // Main already frees the channel and tells the owner, while the hardware goes on until the
    // sync below carries out the stop.
    EXPECT_EQ(channel->sync_flags, kSyncStop);
    EXPECT_EQ(channel->active, 0);
    ASSERT_EQ(callbackCalls.size(), 1u);
    EXPECT_EQ(callbackCalls[0].reason, 1);
    snd7_channel_sync();
    EXPECT_EQ(snd7_hw_is_active(10), 0u);
}

TEST_F(Snd7ChannelTest, InvalidateStopsOnlyPcmChannelsInTheRange)
{
    SoundDriverChannel* inside = snd7_channel_alloc(1u << 0, 40, 0, nullptr, nullptr);
    SoundDriverChannel* outside = snd7_channel_alloc(1u << 1, 40, 0, nullptr, nullptr);
    SoundDriverChannel* pulse = snd7_channel_alloc(1u << 8, 40, 0, nullptr, nullptr);
    for (SoundDriverChannel* channel : { inside, outside }) {
        channel->active = 1;
        channel->start_request = 1;
        channel->type = kSoundChannelPcm;
    }
    // Sits exactly on the lower bound, which counts as inside. The other address lies one past the
    // upper bound.
    inside->data_address = 0x02000100;
    outside->data_address = 0x02000201;
    // The duty is given the same number as the address in range, so only the channel type can
    // spare this one.
    ASSERT_EQ(snd7_channel_start_psg(pulse, 0x02000100, 5), 1);
    snd7_channel_invalidate_wave(0x02000100, 0x02000200);
    EXPECT_EQ(inside->start_request, 0);
    EXPECT_EQ(outside->start_request, 1);
    EXPECT_EQ(pulse->start_request, 1);
}

TEST_F(Snd7ChannelTest, LfoWaitsItsDelayThenFollowsTheSine)
{
    SoundLfo lfo {};
    snd7_lfo_init(&lfo);
    lfo.depth = 64;
    lfo.delay = 2;
    lfo.phase = 0x2000; // sine index 32: the kit's 127
    // The sine is at its peak here, yet the value stays 0 until the delay has run out.
    EXPECT_EQ(snd7_lfo_value(&lfo), 0);
    // These two updates use up the delay and leave the phase where it was.
    snd7_lfo_update(&lfo);
    snd7_lfo_update(&lfo);
    EXPECT_EQ(lfo.phase, 0x2000);
    EXPECT_EQ(snd7_lfo_value(&lfo), 31); // (127 x 64 x 1 x 64) >> 14
    // The target picks the last factor: 64 for target 0, 60 for target 1.
    lfo.target = 1;
    EXPECT_EQ(snd7_lfo_value(&lfo), 29); // (127 x 64 x 60) >> 14
    snd7_lfo_update(&lfo); // speed 16: + 0x400
    EXPECT_EQ(lfo.phase, 0x2400);
    lfo.phase = 0x7E10;
    snd7_lfo_update(&lfo); // 0x8210: index 0x82 wraps to 2
    // Wrapping takes 128 off the index only. The low byte 0x10 survives, so no fraction of a step
    // is lost.
    EXPECT_EQ(lfo.phase, 0x0210);

    // On a channel, the pitch LFO moves the timer: +31 / 64 semitone at index 32.
    SoundDriverChannel* channel = snd7_channel_alloc(1u << 8, 40, 0, nullptr, nullptr);
    ASSERT_EQ(snd7_channel_start_psg(channel, 2, -1), 1);
    channel->lfo.depth = 64;
    channel->lfo.phase = 0x2000;
    // Without an update the LFO still bends the pitch from its present phase.
    snd7_channel_main(0);
    EXPECT_EQ(channel->timer, 7784); // calc_timer(8006, 31) = 7785, low bits cleared
    EXPECT_EQ(channel->lfo.phase, 0x2000); // no update: no advance
}

TEST_F(Snd7ChannelTest, CaptureSetupWritesItsRegisters)
{
    snd7_capture_setup(1, 1, 0x02001000, 0x40, 0, 1, 0);
    // Bit 7, the start bit, stays clear: setup only prepares the capture, which is why it is not
    // active below.
    EXPECT_EQ(tamsel_sound_hw_read(&hw, kSoundRegCapture1, 1), 0x0Eu); // source 1 | one-shot | format 1
    EXPECT_EQ(tamsel_sound_hw_read(&hw, 0x118, 4), 0x02001000u);
    EXPECT_EQ(tamsel_sound_hw_read(&hw, 0x11C, 2), 0x40u);
    EXPECT_EQ(snd7_capture_is_active(1), 0u);
}

} // namespace
} // namespace snd7_channel_test
