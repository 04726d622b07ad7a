// Fuzzes the sequence player with arbitrary byte code: the input is placed as a sequence in a pack built by the
// fixture kit and played on a player for 64 sound-thread updates through the channels and the hardware. A fatal
// driver stop is an allowed outcome (its hook throws); a crash, a sanitizer report or a hang is not.
#include "game/sound/driver_pack.h"
#include "game/sound/snd7_channel.h"
#include "game/sound/snd7_engine.h"
#include "game/sound/snd7_seq.h"
#include "tools/fixture_kit/sound_seq_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

// Bytes of the pack's room for the input, and the updates one input plays.
constexpr size_t kRoom = 4096;
constexpr int kUpdates = 64;

struct Stopped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void throw_stop(const char* message)
{
    throw Stopped(message);
}

// The pack, built once: its bytes and the handheld addresses of the room and the bank.
struct Pack {
    kit::Bytes bytes;
    uint32_t room = 0;
    uint32_t bank = 0;
};

const Pack& pack()
{
    static const Pack built = [] {
        kit::SoundPackBuilder builder;
        Pack result;
        result.room = builder.place(kit::Bytes(kRoom, 0xFF));
        result.bank = builder.default_bank();
        result.bytes = builder.bytes();
        return result;
    }();
    return built;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Pack& p = pack();
    snd7_set_stop_hook(throw_stop);
    if (kest_driver_open_bytes(p.bytes.data(), p.bytes.size()) != 1)
        __builtin_trap();
    uint8_t* room = const_cast<uint8_t*>(sample_memory(p.room));
    std::memcpy(room, data, std::min(size, kRoom));
    try {
        snd7_seq_start(0, p.room, 0, p.bank);
        for (int i = 0; i < kUpdates; i++)
            snd7_thread_loop(kSnd7MessageUpdate);
        snd7_seq_stop(0);
    } catch (const Stopped&) {
    }
    kest_driver_close();
    snd7_set_stop_hook(nullptr);
    return 0;
}
