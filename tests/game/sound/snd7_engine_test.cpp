#include "game/sound/snd7_engine.h"
#include "game/sound/snd7_seq.h"
#include "tests/game/sound/sound_driver_fixture.h"
#include "tools/fixture_kit/sound_hw_writer.h"

#include <array>
#include <vector>

namespace snd7_engine_test {
namespace {

// Clock services seen by the test's host.
std::vector<uint64_t> runs;
// Arguments of the alarms that fired, in order.
std::vector<uint32_t> fired;

void record_run(void* context, uint64_t target)
{
    (void)context;
    runs.push_back(target);
}

void record_alarm(uint32_t argument)
{
    fired.push_back(argument);
}

// The engine on its own: a recording host, the kit's segment and no memory.
class DriverClockTest : public SoundDriverTest {
protected:
    void SetUp() override
    {
        SoundDriverTest::SetUp();
        runs.clear();
        fired.clear();
        segment = kit::Arm7SegmentWriter().bytes();
        tamsel_snd7_native_set_segment(segment.data());
        tamsel_sound_hw_reset(&hw, nullptr);
        ASSERT_EQ(tamsel_snd7_native.start(&hw, &host, 0), 1);
    }
    void TearDown() override
    {
        tamsel_snd7_native_set_segment(nullptr);
        SoundDriverTest::TearDown();
    }

    SoundDriverHost host { nullptr, record_run, nullptr };
    SoundHwModel hw {};
    kit::Bytes segment;
};

TEST_F(DriverClockTest, StartRefusesWithoutASegment)
{
    tamsel_snd7_native_set_segment(nullptr);
    EXPECT_EQ(tamsel_snd7_native.start(&hw, &host, 0), 0);
}

TEST_F(DriverClockTest, TheFirstThreadRunComesAtTick65536)
{
    EXPECT_EQ(snd7_os_next_event(), 4194304u); // 65536 x 64
    tamsel_snd7_native.advance(4194303);
    EXPECT_EQ(runs, std::vector<uint64_t>({ 4194303 }));
    EXPECT_EQ(snd7_os_next_event(), 4194304u);
    // The seed is 0: the thread's run steps the generator once to 1013904223; the next draw is the upper half of
    // 1013904223 x 1664525 + 1013904223 = 1196435762 (mod 2^32).
    tamsel_snd7_native.advance(4194304);
    // The hardware is stepped to the alarm's cycle first; firing moves the clock to the next tick's start, 4194368,
    // which is past the target.
    EXPECT_EQ(runs, std::vector<uint64_t>({ 4194303, 4194304, 4194368 }));
    EXPECT_EQ(snd7_os_next_event(), 4368896u); // (65536 + 2728) x 64
    EXPECT_EQ(snd7_random(), 18256);
}

TEST_F(DriverClockTest, EqualFireTicksKeepTheOrderTheyWereSet)
{
    Snd7Alarm a {}, b {}, c {};
    snd7_os_set_alarm(&a, 10, record_alarm, 1);
    snd7_os_set_alarm(&b, 5, record_alarm, 2);
    snd7_os_set_alarm(&c, 10, record_alarm, 3);
    tamsel_snd7_native.advance(20 * 64);
    EXPECT_EQ(fired, std::vector<uint32_t>({ 2, 1, 3 }));
    EXPECT_EQ(a.callback, nullptr);
    // An alarm in use cannot be set again.
    snd7_os_set_alarm(&a, 10, record_alarm, 4);
    EXPECT_THROW(snd7_os_set_alarm(&a, 10, record_alarm, 5), DriverStopped);
}

TEST_F(DriverClockTest, APeriodicAlarmStartingInThePastFiresOnTheNextPeriod)
{
    snd7_interval_timer_stop();
    tamsel_snd7_native.advance(20 * 64);
    Snd7Alarm alarm {};
    snd7_os_set_periodic_alarm(&alarm, 0, 10, record_alarm, 9);
    EXPECT_EQ(alarm.fire, 30u);
    tamsel_snd7_native.advance(50 * 64);
    EXPECT_EQ(fired, std::vector<uint32_t>({ 9, 9, 9 })); // ticks 30, 40, 50
    EXPECT_EQ(alarm.fire, 60u);
}

TEST_F(DriverClockTest, TheNinthMessageIsLost)
{
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(snd7_os_send_message(2), 1);
    EXPECT_EQ(snd7_os_send_message(1), 0);
    EXPECT_EQ(snd7_os_message_count(), 8u);
    snd7_os_after_interrupt();
    EXPECT_EQ(snd7_os_message_count(), 0u);
}

TEST_F(DriverClockTest, ThirtyThreeAlarmsStopTheDriver)
{
    snd7_interval_timer_stop();
    Snd7Alarm alarms[33] {};
    for (int i = 0; i < 32; i++)
        snd7_os_set_alarm(&alarms[i], 100, record_alarm, 0);
    try {
        snd7_os_set_alarm(&alarms[32], 100, record_alarm, 0);
        FAIL() << "no fatal stop";
    } catch (const DriverStopped& stopped) {
        EXPECT_STREQ(stopped.what(), "too many ARM7 alarms");
    }
}

// The engine on a pack: command lists in handheld memory.
class DriverCommandTest : public SoundDriverTest {
protected:
    // Places a command list (records linked in order); its handheld address.
    uint32_t place_list(const std::vector<std::array<uint32_t, 5>>& commands)
    {
        kit::ByteWriter out;
        uint32_t first = pack.place(kit::Bytes(24 * commands.size(), 0));
        for (size_t i = 0; i < commands.size(); i++) {
            uint32_t next = i + 1 < commands.size() ? first + 24 * static_cast<uint32_t>(i + 1) : 0;
            out.u32(next);
            for (uint32_t field : commands[i])
                out.u32(field);
        }
        lists.push_back({ first, out.take() });
        return first;
    }
    void open()
    {
        open_pack();
        for (const auto& [address, data] : lists)
            std::copy(data.begin(), data.end(), memory(address));
    }
    // Sends a list and wakes the sound thread.
    static void send(uint32_t address)
    {
        tamsel_snd7_native.word(address);
        tamsel_snd7_native.word(0);
    }

    std::vector<std::pair<uint32_t, kit::Bytes>> lists;
};

TEST_F(DriverCommandTest, ListsStartSequencesAndCountAsFinished)
{
    uint32_t sequence = pack.place(kit::SequenceWriter().rest(1000).end().bytes());
    uint32_t list = place_list({
        { 0, 3, sequence, 0, pack.default_bank() }, // prepare and start on player 3
        { 10, 3, 2, static_cast<uint32_t>(-5), 0 }, // local variable 2 of player 3
        { 11, 4, 77, 0, 0 }, // global variable 4
        { 99, 0, 0, 0, 0 }, // unknown: ignored
    });
    open();
    send(list);
    EXPECT_EQ(shared32(0), 1u);
    EXPECT_EQ(snd7_seq_player(3)->flags & kSeqPlayerActive, kSeqPlayerActive);
    EXPECT_EQ(shared32(4), 1u << 3);
    EXPECT_EQ(shared16(32 + 36 * 3 + 4), -5);
    EXPECT_EQ(shared16(608 + 8), 77);
}

TEST_F(DriverCommandTest, CaptureMaskThreeStartsBothCapturesInOneWrite)
{
    uint32_t list = place_list({ { 12, 0, 3, 0, 0 } });
    open();
    send(list);
    EXPECT_EQ(tamsel_sound_hw_read(kest_driver_hardware(), kSoundRegCapture0, 2), 0x8080u);
    // The shared status shows both captures busy.
    EXPECT_EQ(shared16(10), 3);
}

TEST_F(DriverCommandTest, SkippingRestartsTheThreadAlarmLater)
{
    uint32_t sequence = pack.place(kit::SequenceWriter().rest(1000).end().bytes());
    uint32_t list = place_list({
        { 0, 0, sequence, 0, pack.default_bank() },
        { 5, 0, 40, 0, 0 },
    });
    open();
    send(list);
    // The open ran the thread at tick 65536; the skip re-arms the alarm 65536 ticks after the current tick.
    uint64_t tick = snd7_os_tick();
    EXPECT_EQ(snd7_interval_alarm()->fire, tick + 65536);
    EXPECT_EQ(shared32(64), 40u);
}

TEST_F(DriverCommandTest, ReadDriverInfoIsFatal)
{
    uint32_t list = place_list({ { 33, 0x1234, 0, 0, 0 } });
    open();
    try {
        send(list);
        FAIL() << "no fatal stop";
    } catch (const DriverStopped& stopped) {
        EXPECT_STREQ(stopped.what(), "SND_COMMAND_READ_DRIVER_INFO (0x00001234) is not in the native driver");
    }
}

TEST_F(DriverCommandTest, AListOutsideTheImageIsFatal)
{
    open();
    try {
        send(0x03000000);
        FAIL() << "no fatal stop";
    } catch (const DriverStopped& stopped) {
        EXPECT_STREQ(stopped.what(), "KEST driver memory read outside prepared input: 03000000 + 4");
    }
}

TEST_F(DriverCommandTest, SoundAlarmsReplyWithTheirSerial)
{
    uint32_t list = place_list({
        { 18, 2, 10, 0, 5 }, // alarm 2: one-shot after 10 ticks, serial 5
        { 12, 0, 0, 1u << 2, 0 },
    });
    open();
    uint64_t before = snd7_os_next_event();
    send(list);
    // The alarm is queued before the thread's next run.
    EXPECT_EQ(snd7_os_next_event(), (snd7_os_tick() + 10) * 64);
    EXPECT_LT(snd7_os_next_event(), before);
}

TEST_F(DriverCommandTest, AnAlarmNumberAboveSevenIsIgnored)
{
    uint32_t list = place_list({
        { 18, 9, 10, 0, 5 },
        { 12, 0, 0, 0x3FF, 0 }, // alarms 0..9: the eight are not set up and run after their delay of 0
    });
    open();
    send(list);
    // The eight alarms were armed one-shot for the current tick and fired on the way; only the thread's is left.
    tamsel_snd7_native.advance(snd7_os_now() + 128);
    EXPECT_EQ(snd7_os_next_event(), snd7_interval_alarm()->fire * 64);
}

} // namespace
} // namespace snd7_engine_test
