// The maintainer's offline renderer: plays one sound request of a sound driver pack through the player slots and
// writes the mixed output to a WAV file (32728 Hz, stereo, 16-bit), to listen to a sequence without the game.
//
//   kest_sound_render PACK ID KIND SECONDS OUT.wav
//
// KIND is the request kind (0 effect, 1 music, 2 sub sound); ID is decimal or 0x-prefixed hexadecimal.
#include "game/sound/driver_pack.h"
#include "game/sound/driver_runtime.h"
#include "platform/fs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Frames rendered per mixer call.
constexpr uint32_t kBlockFrames = 1024;
// The longest rendering.
constexpr uint32_t kMaxSeconds = 600;

void put_u32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put_u16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// The 44-byte header of a PCM WAV file holding `frames` stereo 16-bit frames.
std::vector<uint8_t> wav_header(uint32_t frames)
{
    std::vector<uint8_t> out;
    uint32_t dataBytes = frames * 4;
    out.insert(out.end(), { 'R', 'I', 'F', 'F' });
    put_u32(out, 36 + dataBytes);
    out.insert(out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put_u32(out, 16);
    put_u16(out, 1); // PCM
    put_u16(out, 2); // channels
    put_u32(out, kRuntimeFrameRate);
    put_u32(out, kRuntimeFrameRate * 4);
    put_u16(out, 4); // bytes per frame
    put_u16(out, 16); // bits per sample
    out.insert(out.end(), { 'd', 'a', 't', 'a' });
    put_u32(out, dataBytes);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: kest_sound_render PACK ID KIND SECONDS OUT.wav\n");
        return 2;
    }
    uint32_t id = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0));
    int32_t kind = static_cast<int32_t>(std::strtol(argv[3], nullptr, 10));
    uint32_t seconds = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
    if (seconds == 0 || seconds > kMaxSeconds) {
        std::fprintf(stderr, "kest_sound_render: SECONDS must be 1..%u\n", kMaxSeconds);
        return 2;
    }
    if (!kest_driver_runtime_open(argv[1])) {
        const char* reason = kest_driver_failure();
        std::fprintf(stderr, "kest_sound_render: %s: sound pack unavailable or damaged: %s\n", argv[1],
            reason != nullptr && reason[0] != '\0' ? reason : "no reason recorded");
        return 1;
    }
    kest_driver_runtime_request(static_cast<int32_t>(id), kind);
    uint32_t missing = kest_driver_runtime_missing();

    uint32_t frames = seconds * kRuntimeFrameRate;
    std::vector<uint8_t> file = wav_header(frames);
    std::vector<int16_t> block(2 * kBlockFrames);
    uint32_t audible = 0;
    for (uint32_t done = 0; done < frames; done += kBlockFrames) {
        uint32_t count = frames - done < kBlockFrames ? frames - done : kBlockFrames;
        kest_driver_runtime_mix(block.data(), count);
        for (uint32_t i = 0; i < 2 * count; i++) {
            put_u16(file, static_cast<uint16_t>(block[i]));
            audible += (i % 2 == 0 && (block[i] != 0 || block[i + 1] != 0)) ? 1 : 0;
        }
    }
    kest_driver_runtime_close();

    std::FILE* out = platform::open_file(argv[5], "wb");
    if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "kest_sound_render: %s: cannot write the file\n", argv[5]);
        return 1;
    }
    std::printf("%s: %u frames, %u with sound%s\n", argv[5], frames, audible,
        missing != 0 ? " (the pack has no such sound)" : "");
    return 0;
}
