/*
 * Builds instrument banks and wave archives as byte images. The builder methods queue entries or
 * waves in call order, and each bytes() then writes a header, a table of offsets and the queued
 * data. The table is written before the data, so its size arithmetic has to match what the later
 * loop really writes, padding included.
 */
#include "tools/fixture_kit/sound_bank_writer.h"

namespace kit {

namespace {

// Offsets in a bank: the archive links (the instrument count follows them) and the first instrument entry.
constexpr size_t kBankLinks = 24;
constexpr size_t kBankEntries = 60;
// Offsets in a wave archive: the wave count and the first wave offset.
constexpr size_t kArchiveCount = 56;
constexpr size_t kArchiveOffsets = 60;

void put_settings(ByteWriter& out, const InstrumentSettings& settings)
{
    out.u16(settings.wave).u16(settings.slot).u8(settings.root_key).u8(settings.attack).u8(settings.decay);
    out.u8(settings.sustain).u8(settings.release).u8(settings.pan);
}

void put_region(ByteWriter& out, const InstrumentSettings& settings)
{
    out.u8(settings.type).u8(0);
    put_settings(out, settings);
}

} // namespace

SoundBankWriter& SoundBankWriter::single(const InstrumentSettings& settings)
{
    ByteWriter out;
    put_settings(out, settings);
    entries_.push_back({ settings.type, out.take() });
    return *this;
}

SoundBankWriter& SoundBankWriter::ranges(uint8_t low, uint8_t high, const std::vector<InstrumentSettings>& regions)
{
    ByteWriter out;
    out.u8(low).u8(high);
    for (const InstrumentSettings& region : regions)
        put_region(out, region);
    entries_.push_back({ 16, out.take() });
    return *this;
}

SoundBankWriter& SoundBankWriter::splits(
    const std::array<uint8_t, 8>& upper, const std::vector<InstrumentSettings>& regions)
{
    ByteWriter out;
    for (uint8_t key : upper)
        out.u8(key);
    // Eight regions are written whatever the input, making the entry 8 + 8 * 12 = 104 bytes.
    // Missing regions get type 0 with default settings, and those past the eighth are dropped.
    for (size_t i = 0; i < 8; i++)
        put_region(out, i < regions.size() ? regions[i] : InstrumentSettings { 0 });
    entries_.push_back({ 17, out.take() });
    return *this;
}

SoundBankWriter& SoundBankWriter::empty()
{
    entries_.push_back({ 0, {} });
    return *this;
}

Bytes SoundBankWriter::bytes() const
{
    ByteWriter out;
    out.text("SBNK").fill(kBankLinks - 4);
    for (uint32_t link : archives)
        out.u32(link).u32(0);
    out.u32(static_cast<uint32_t>(entries_.size()));
    size_t dataOffset = kBankEntries + 4 * entries_.size();
    for (const Entry& entry : entries_) {
        // The type sits in the low byte and the offset from the bank's start in the upper 24 bits.
        // For a single() and then a ranges(), the offsets are 60 + 8 = 68 and 68 + 12 = 80, as 10
        // bytes round up to 12.
        out.u32(entry.type | (static_cast<uint32_t>(entry.data.empty() ? 0 : dataOffset) << 8));
        dataOffset += (entry.data.size() + 3) & ~size_t { 3 };
    }
    for (const Entry& entry : entries_)
        out.bytes(entry.data).align(4);
    out.fill(16);
    return out.take();
}

WaveArchiveWriter& WaveArchiveWriter::add(const WaveSpec& wave)
{
    waves_.push_back(wave);
    holes_.push_back(false);
    return *this;
}

WaveArchiveWriter& WaveArchiveWriter::hole()
{
    // The placeholder keeps both vectors the same length, so an index means the same wave in each.
    waves_.push_back(WaveSpec {});
    holes_.push_back(true);
    return *this;
}

Bytes WaveArchiveWriter::bytes() const
{
    ByteWriter out;
    out.text("SWAR").fill(kArchiveCount - 4);
    out.u32(static_cast<uint32_t>(waves_.size()));
    size_t offset = kArchiveOffsets + 4 * waves_.size();
    for (size_t i = 0; i < waves_.size(); i++) {
        // A hole uses a table slot but no data. For 5 sample bytes, a hole and another wave, the
        // table holds 72, 0 and 72 + 12 + 8 = 92.
        out.u32(holes_[i] ? 0 : static_cast<uint32_t>(offset));
        if (!holes_[i])
            offset += 12 + ((waves_[i].samples.size() + 3) & ~size_t { 3 });
    }
    for (size_t i = 0; i < waves_.size(); i++) {
        if (holes_[i])
            continue;
        const WaveSpec& wave = waves_[i];
        out.u8(wave.format).u8(wave.loop).u16(wave.sample_rate).u16(wave.timer).u16(wave.loop_start);
        // Counted in 4-byte words, rounded up to cover the padding: 5 bytes give 2.
        out.u32(static_cast<uint32_t>((wave.samples.size() + 3) / 4));
        out.bytes(wave.samples).align(4);
    }
    out.fill(16);
    return out.take();
}

} // namespace kit
