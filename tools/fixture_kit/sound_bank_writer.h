// Instrument banks (SBNK) and wave archives (SWAR) in the layout the sound driver reads, with invented contents:
// the bank's four wave-archive links, its instrument entries (single settings, key ranges, key splits) and the
// archive's waves with their 12-byte headers. Place the bytes with SampleMemory::place.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kit {

// One 10-byte settings block (with the region type for key ranges and splits).
struct InstrumentSettings {
    uint8_t type = 1; // 1 PCM from an archive, 2 PSG, 3 noise, 4 PCM at a direct address
    uint16_t wave = 0; // wave index (PSG: the duty)
    uint16_t slot = 0; // wave archive slot (type 4: the high half of the wave address)
    uint8_t root_key = 60;
    uint8_t attack = 127;
    uint8_t decay = 127;
    uint8_t sustain = 127;
    uint8_t release = 127;
    uint8_t pan = 64;
};

class SoundBankWriter {
public:
    // Handheld addresses of the wave archives of slots 0..3 (0 for none).
    std::array<uint32_t, 4> archives {};

    // Instrument of type 1..5 (or any other type, which finds nothing): one settings block.
    SoundBankWriter& single(const InstrumentSettings& settings);
    // Type 16: one region per key from low to high.
    SoundBankWriter& ranges(uint8_t low, uint8_t high, const std::vector<InstrumentSettings>& regions);
    // Type 17: eight upper keys and eight regions.
    SoundBankWriter& splits(const std::array<uint8_t, 8>& upper, const std::vector<InstrumentSettings>& regions);
    // An entry of type 0 (no instrument).
    SoundBankWriter& empty();

    Bytes bytes() const;

private:
    struct Entry {
        uint8_t type;
        Bytes data;
    };
    std::vector<Entry> entries_;
};

// One wave: header fields and its sample bytes.
struct WaveSpec {
    uint8_t format = 0; // 0 PCM8, 1 PCM16, 2 IMA-ADPCM
    uint8_t loop = 0;
    uint16_t sample_rate = 16000;
    uint16_t timer = 1047;
    uint16_t loop_start = 0; // words
    Bytes samples; // length = samples.size() / 4 words
};

class WaveArchiveWriter {
public:
    WaveArchiveWriter& add(const WaveSpec& wave);
    // A wave slot with offset 0 (a missing wave).
    WaveArchiveWriter& hole();
    Bytes bytes() const;

private:
    std::vector<WaveSpec> waves_;
    std::vector<bool> holes_;
};

} // namespace kit
