#include "game/port/sdl_audio.h"
#include "game/port/sdl_window.h"
#include "game/shell/base/sound_request_kind.h"
#include "sdl_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace sdl_audio_test {
namespace {

// A stand-in sound driver: accepts any pack, mixes a constant tone and records what reaches it.
struct FakeDriver {
    std::atomic<int> open_calls { 0 };
    std::atomic<int> close_calls { 0 };
    std::atomic<int> runtime_open_calls { 0 };
    std::atomic<int> runtime_close_calls { 0 };
    std::atomic<uint32_t> mix_calls { 0 };
    std::atomic<uint32_t> mixed_frames { 0 };
    std::atomic<uint32_t> last_frames { 0 };
    std::atomic<int> requests { 0 };
    std::atomic<int32_t> last_value { 0 };
    std::atomic<int32_t> last_kind { -1 };
    std::atomic<int> accept { 1 };
    std::atomic<int> effect_active { 1 };
    std::atomic<uint32_t> tone_frames { UINT32_MAX }; // frames of each buffer that get the tone
    std::string opened_path;
};

FakeDriver* fake = nullptr;

constexpr int16_t kTone = 1000;

int fake_open(const char* path)
{
    ++fake->open_calls;
    fake->opened_path = path;
    return fake->accept.load();
}
void fake_close()
{
    ++fake->close_calls;
}
size_t fake_memory()
{
    return 4096;
}
uint32_t fake_channels(uint8_t* volumes)
{
    volumes[3] = 90;
    return 1u << 3;
}
int fake_runtime_open(const char* path)
{
    ++fake->runtime_open_calls;
    fake->opened_path = path;
    return fake->accept.load();
}
void fake_runtime_close()
{
    ++fake->runtime_close_calls;
}
int fake_effect_active()
{
    return fake->effect_active.load();
}
uint32_t fake_missing()
{
    return 1;
}
void fake_mix(int16_t* stereo, uint32_t frames)
{
    ++fake->mix_calls;
    fake->mixed_frames += frames;
    fake->last_frames = frames;
    uint32_t toned = frames < fake->tone_frames.load() ? frames : fake->tone_frames.load();
    for (uint32_t i = 0; i < toned; ++i) {
        stereo[2 * i] = kTone;
        stereo[2 * i + 1] = static_cast<int16_t>(-kTone);
    }
}
void fake_request(int32_t value, int32_t kind)
{
    ++fake->requests;
    fake->last_value = value;
    fake->last_kind = kind;
}
uint32_t fake_requests()
{
    return static_cast<uint32_t>(fake->requests.load());
}

// The sink the audio layer installed through the services (null: none).
void (*installed_sink)(int32_t, int32_t) = nullptr;
void fake_set_sink(void (*sink)(int32_t, int32_t))
{
    installed_sink = sink;
}

constexpr SoundDriverServices kFakeServices = {
    fake_open,
    fake_close,
    fake_memory,
    fake_channels,
    fake_runtime_open,
    fake_runtime_close,
    fake_effect_active,
    fake_missing,
    fake_mix,
    fake_request,
    fake_requests,
    fake_set_sink,
};

// Waits (a bounded time) until the audio thread has mixed more than `count` buffers.
bool wait_for_mixes(uint32_t count)
{
    for (int i = 0; i < 500 && fake->mix_calls.load() <= count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fake->mix_calls.load() > count;
}

class AudioTest : public sdltest::LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        fake = &driver_;
        installed_sink = nullptr;
        port_sdl_set_sound_services(&kFakeServices);
    }
    void TearDown() override
    {
        LayerTest::TearDown();
        fake = nullptr;
    }

    FakeDriver driver_;
    kit::ScopedEnv video_ { "SDL_VIDEODRIVER", "dummy" };
    kit::ScopedEnv audio_ { "SDL_AUDIODRIVER", "dummy" };
    kit::TempDir dir_ { "sdl-audio" };
    std::string pack_ = dir_ / "kest.bin";
    kit::ScopedEnv pack_env_ { "KEST_AUDIO_DRIVER_PACK", pack_.c_str() };
};

TEST_F(AudioTest, CallbackMixesIntoAClearedBuffer)
{
    // Called directly, as the audio thread would: garbage from the previous buffer must not survive.
    std::vector<uint8_t> stream(4096, 0xAB);
    driver_.tone_frames = 512;
    driver_mix(nullptr, stream.data(), static_cast<int>(stream.size()));
    EXPECT_EQ(driver_.last_frames.load(), 1024u);
    int16_t first[2];
    std::memcpy(first, stream.data(), sizeof first);
    EXPECT_EQ(first[0], kTone);
    EXPECT_EQ(first[1], -kTone);
    for (size_t i = 512 * 4; i < stream.size(); ++i)
        ASSERT_EQ(stream[i], 0) << "byte " << i;

    // A length that is no whole number of frames mixes the whole frames and clears every byte.
    std::vector<uint8_t> odd(7, 0xCD);
    driver_.tone_frames = 0;
    driver_mix(nullptr, odd.data(), 7);
    EXPECT_EQ(driver_.last_frames.load(), 1u);
    EXPECT_EQ(odd, std::vector<uint8_t>(7, 0));
    // A negative or empty length is ignored without touching the buffer.
    uint32_t calls = driver_.mix_calls.load();
    driver_mix(nullptr, odd.data(), -4);
    driver_mix(nullptr, nullptr, 4096);
    EXPECT_EQ(driver_.mix_calls.load(), calls);
}

TEST_F(AudioTest, WithoutADeviceMuteAndRequestsChangeNothing)
{
    EXPECT_EQ(port_sdl_toggle_mute(), 0);
    EXPECT_EQ(port_sdl_muted(), 0);
    port_sdl_effect(0x10002);
    port_sdl_music(41);
    audio_play(7, kSoundRequestEffect);
    EXPECT_EQ(driver_.requests.load(), 0);
    uint8_t channels[16];
    std::memset(channels, 0x5A, sizeof channels);
    EXPECT_EQ(port_sdl_sound_channels(channels), 0u);
    EXPECT_EQ(std::vector<uint8_t>(channels, channels + 16), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(port_sdl_sound_channels(nullptr), 0u);
    EXPECT_EQ(port_sdl_driver_missing(), 0u);
    EXPECT_EQ(port_sdl_audio_output(), 0u);
    EXPECT_EQ(port_sdl_effect_output(), 0u);
}

// The pack path: KEST_AUDIO_DRIVER_PACK when set and not empty, else the prepared folder's default.
struct PackCase {
    const char* name;
    const char* env;
    const char* want;
};

const PackCase kPacks[] = {
    { "Unset", nullptr, "build/native-audio-driver/kest.bin" },
    { "Empty", "", "build/native-audio-driver/kest.bin" },
    { "Set", "elsewhere/sound.bin", "elsewhere/sound.bin" },
};

class PackCheck : public AudioTest, public kest_test::TableRow<PackCase> { };

KEST_TABLE_TEST(PackCheck, OpensAndClosesThePackOnce)
{
    kit::ScopedEnv env("KEST_AUDIO_DRIVER_PACK", table_row().env);
    EXPECT_EQ(port_sdl_check_sound_pack(), 1);
    EXPECT_EQ(driver_.opened_path, table_row().want);
    EXPECT_EQ(driver_.open_calls.load(), 1);
    EXPECT_EQ(driver_.close_calls.load(), 1);

    driver_.accept = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(port_sdl_check_sound_pack(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
        std::string("SDAT sound pack unavailable or damaged: ") + table_row().want + ". Prepare ROM assets again.\n");
    EXPECT_EQ(driver_.close_calls.load(), 1);
}

KEST_TABLE(Audio, PackCheck, kest_test::table_rows(kPacks), sdltest::CaseName<PackCase>);

TEST_F(AudioTest, GameDriverReportsItselfMissing)
{
    port_sdl_set_sound_services(nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(port_sdl_check_sound_pack(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
        "SDAT sound pack unavailable or damaged: " + pack_ + ". Prepare ROM assets again.\n");
}

// Without a pack the game starts silent. The user is told, unless SDL's dummy audio driver (tests, benchmarks,
// headless runs) would play nothing anyway: no pack is what such a run expects. (The window never opens an audio
// device without a pack, so the driver named here is never started.)
struct SilentStartCase {
    const char* name;
    const char* audio_driver;
    bool told;
};

const SilentStartCase kSilentStarts[] = {
    { "SoundCardDriver", "disk", true },
    { "DefaultDriver", nullptr, true },
    { "DummyDriver", "dummy", false },
};

class SilentStart : public AudioTest, public kest_test::TableRow<SilentStartCase> { };

KEST_TABLE_TEST(SilentStart, WithoutAPackTheGameStartsSilent)
{
    KEST_REQUIRE_SDL();
    kit::ScopedEnv audio("SDL_AUDIODRIVER", table_row().audio_driver);
    port_sdl_set_sound_services(nullptr); // the bound driver, neutral here like the game's stand-in: no pack opens
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(port_sdl_open("Korvath test"), 0) << port_sdl_error();
    std::string printed = ::testing::internal::GetCapturedStderr();
    const std::string line
        = "SDAT sound pack unavailable or damaged: " + pack_ + ". Prepare ROM assets again. Audio disabled.\n";
    EXPECT_EQ(printed.find(line) != std::string::npos, table_row().told) << printed;
    EXPECT_EQ(printed.find("SDAT"), table_row().told ? printed.find(line) : std::string::npos) << printed;
    EXPECT_EQ(port_sdl_using_driver(), 0);
    EXPECT_EQ(installed_sink, nullptr);
    EXPECT_EQ(port_sdl_toggle_mute(), 0); // no device: M changes nothing
    port_sdl_effect(0x1000a);
    EXPECT_EQ(port_sdl_audio_output(), 0u);
}

KEST_TABLE(Audio, SilentStart, kest_test::table_rows(kSilentStarts), sdltest::CaseName<SilentStartCase>);

TEST_F(AudioTest, WithAPackButNoDeviceRequestsAreDropped)
{
    KEST_REQUIRE_SDL();
    kit::ScopedEnv audio("SDL_AUDIODRIVER", "no-such-audio-driver");
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(port_sdl_open("Korvath test"), 0) << port_sdl_error();
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("SDAT audio enabled (4096 owned bytes)\n"), std::string::npos) << printed;
    // The device's line, then that the game goes on silent and how to skip the device search.
    const size_t device_line = printed.find("Audio device unavailable: ");
    ASSERT_NE(device_line, std::string::npos) << printed;
    const size_t next_line = printed.find('\n', device_line);
    ASSERT_NE(next_line, std::string::npos) << printed;
    EXPECT_EQ(printed.substr(next_line + 1),
        "The game goes on without sound. SDL_AUDIODRIVER=dummy skips the search for a sound device.\n");
    EXPECT_EQ(port_sdl_using_driver(), 1);
    EXPECT_EQ(installed_sink, nullptr);
    port_sdl_effect(0x10002);
    EXPECT_EQ(driver_.requests.load(), 0);
    EXPECT_EQ(port_sdl_toggle_mute(), 0);
    // Closing still closes the driver and reports its statistics.
    ::testing::internal::CaptureStderr();
    port_sdl_close();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "SDAT audio: 0 requests, 1 unresolved\n");
    EXPECT_EQ(driver_.runtime_close_calls.load(), 1);
    EXPECT_EQ(port_sdl_using_driver(), 0);
}

TEST_F(AudioTest, DeviceRunsTheMixerAndMuteKeepsItRunning)
{
    KEST_REQUIRE_SDL();
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(port_sdl_open("Korvath test"), 0) << port_sdl_error();
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("Audio device unavailable"), std::string::npos) << printed;
    EXPECT_EQ(driver_.opened_path, pack_);
    EXPECT_EQ(port_sdl_using_driver(), 1);
    EXPECT_EQ(installed_sink, &audio_play);

    // Requests pass through the sink to the driver with their kind.
    installed_sink(0x10009, kSoundRequestEffect);
    EXPECT_EQ(driver_.last_value.load(), 0x10009);
    port_sdl_music(41);
    EXPECT_EQ(driver_.last_value.load(), 41);
    EXPECT_EQ(driver_.last_kind.load(), kSoundRequestMusic);
    port_sdl_effect(155);
    EXPECT_EQ(driver_.last_kind.load(), kSoundRequestEffect);
    EXPECT_EQ(driver_.requests.load(), 3);
    uint8_t channels[16] = {};
    EXPECT_EQ(port_sdl_sound_channels(channels), 1u << 3);
    EXPECT_EQ(channels[3], 90);
    EXPECT_EQ(port_sdl_driver_missing(), 1u);

    // The callback runs on SDL's audio thread with 1,024-frame buffers and counts the sounding frames.
    ASSERT_TRUE(wait_for_mixes(2)) << "the audio callback never ran";
    EXPECT_EQ(driver_.last_frames.load(), 1024u);
    EXPECT_GE(port_sdl_audio_output(), 1024u);
    EXPECT_EQ(port_sdl_effect_output(), port_sdl_audio_output());

    // Muted, the mixer keeps running.
    EXPECT_EQ(port_sdl_toggle_mute(), 1);
    uint32_t at_mute = driver_.mix_calls.load();
    ASSERT_TRUE(wait_for_mixes(at_mute + 2)) << "the mixer stopped while muted";
    EXPECT_EQ(port_sdl_toggle_mute(), 0);

    ::testing::internal::CaptureStderr();
    port_sdl_close();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "SDAT audio: 3 requests, 1 unresolved\n");
    EXPECT_EQ(installed_sink, nullptr);
    EXPECT_EQ(port_sdl_using_driver(), 0);
    EXPECT_EQ(driver_.runtime_close_calls.load(), 1);
    EXPECT_EQ(port_sdl_audio_output(), 0u);
}

TEST_F(AudioTest, MutedOutputIsSilentWhileTheMixerRuns)
{
    KEST_REQUIRE_SDL();
    // SDL's disk driver writes every buffer the callback produced to a file.
    std::string output = dir_ / "output.raw";
    kit::ScopedEnv audio("SDL_AUDIODRIVER", "disk");
    // The delay between buffers stays at its default (one buffer's duration): SDL on Windows hands out the value of
    // an environment variable in a buffer that its next lookup overwrites, so setting SDL_DISKAUDIODELAY there makes
    // the driver write to a file named after the delay.
    kit::ScopedEnv file("SDL_DISKAUDIOFILE", output.c_str());
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(port_sdl_open("Korvath test"), 0) << port_sdl_error();
    std::string printed = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(printed.find("Audio device unavailable"), std::string::npos) << printed;
    ASSERT_TRUE(wait_for_mixes(3));
    port_sdl_toggle_mute();
    uint32_t at_mute = driver_.mix_calls.load();
    ASSERT_TRUE(wait_for_mixes(at_mute + 4));
    port_sdl_close();
    uint32_t mixed = driver_.mix_calls.load();

    kit::Bytes written = kit::read_file(output);
    constexpr size_t kBufferBytes = 1024 * 4;
    ASSERT_EQ(written.size() % kBufferBytes, 0u);
    // The device may write a few silent buffers before playback starts; every mixed buffer follows them.
    size_t total = written.size() / kBufferBytes;
    ASSERT_GE(total, static_cast<size_t>(mixed));
    auto silent = [&](size_t buffer) {
        for (size_t i = buffer * kBufferBytes; i < (buffer + 1) * kBufferBytes; ++i)
            if (written[i] != 0)
                return false;
        return true;
    };
    size_t first_muted = total - (mixed - at_mute);
    bool tone_before = false;
    for (size_t buffer = 0; buffer < first_muted; ++buffer)
        tone_before = tone_before || !silent(buffer);
    EXPECT_TRUE(tone_before) << "no buffer carried the tone before muting";
    // The toggle and the callback both hold the audio-device lock: every buffer mixed after it is silent.
    for (size_t buffer = first_muted; buffer < total; ++buffer)
        EXPECT_TRUE(silent(buffer)) << "buffer " << buffer << " of " << total;
    EXPECT_GE(mixed, at_mute + 4);
}

} // namespace
} // namespace sdl_audio_test
