// Cost of one second of the sound driver's output (32728 stereo frames) through the player slots: a busy sequence
// holding all 16 channels (16 looping PCM notes at once, restarted every 96 ticks) on the sub-sound slot and the
// stream on the music slot, with the engine advanced 1024 cycles, the hardware mixed and the stream added for every
// frame. Goal: under 2 ms a second
// of output (500 x real time).
#include "game/sound/driver_runtime.h"
#include "game/sound/snd7_channel.h"
#include "game/sound/stream_player.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/sound_pack_writer.h"
#include "tools/fixture_kit/sound_seq_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

// Output frames in one second.
constexpr uint32_t kFramesPerSecond = 32728;
// The busy sequence's sound id.
constexpr int32_t kBusy = 1;

void one_second(benchmark::State& state)
{
    kit::SoundPackBuilder pack;
    kit::SequenceWriter busy;
    busy.set(0xC7, 0).label("again");
    for (uint8_t key = 48; key < 64; key++)
        busy.note(key, 100, 96);
    busy.rest(96).jump("again");
    pack.sequence(kBusy, busy).player = 1; // not the stream's group
    kit::PackSound stream;
    stream.id = kit::SoundPack::kStreamId;
    stream.address = pack.place(kit::stream_file());
    stream.offset = kit::SoundPack::kStreamBytes;
    pack.add(stream);
    kit::TempDir dir("sound-bench");
    kit::write_file(dir / "kest.bin", pack.bytes());
    if (!kest_driver_runtime_open((dir / "kest.bin").c_str())) {
        state.SkipWithError("the pack did not open");
        return;
    }
    kest_driver_runtime_request(static_cast<int32_t>(kit::SoundPack::kStreamId), 1);
    kest_driver_runtime_request(kBusy, 2);
    std::vector<int16_t> out(2 * kFramesPerSecond);
    // Let the notes reach the hardware before measuring.
    kest_driver_runtime_mix(out.data(), kFramesPerSecond);
    int busyChannels = 0;
    for (int i = 0; i < 16; i++)
        busyChannels += snd7_channel_at(i)->active;
    state.counters["channels"] = busyChannels;
    state.counters["stream"] = kest_stream_active();
    for (auto _ : state) {
        kest_driver_runtime_mix(out.data(), kFramesPerSecond);
        benchmark::DoNotOptimize(out.data());
    }
    kest_driver_runtime_close();
}

} // namespace

BENCHMARK(one_second)->Unit(benchmark::kMillisecond);
