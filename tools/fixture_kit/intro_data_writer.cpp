#include "tools/fixture_kit/intro_data_writer.h"

#include "tools/fixture_kit/fuzz_seeds.h"

namespace kit {

namespace {

void intro_put_u32(Bytes& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// A sprite cell list of `size` bytes: a u16 cell count, then three u16 attributes per cell (invented values), the
// rest zero.
Bytes intro_cells(uint16_t count, uint32_t size)
{
    Bytes out(size, 0);
    out[0] = static_cast<uint8_t>(count);
    out[1] = static_cast<uint8_t>(count >> 8);
    for (uint32_t cell = 0; cell < count && 2 + cell * 6 + 6 <= size; ++cell) {
        const uint32_t at = 2 + cell * 6;
        out[at] = static_cast<uint8_t>(cell * 16); // y
        out[at + 2] = static_cast<uint8_t>(cell * 8); // x
        out[at + 4] = static_cast<uint8_t>(cell * 4); // tile
    }
    return out;
}

// `count` u32 values start, start + step, ...
Bytes intro_words(uint32_t count, uint32_t start, uint32_t step)
{
    Bytes out;
    for (uint32_t i = 0; i < count; ++i)
        intro_put_u32(out, start + i * step);
    return out;
}

} // namespace

IntroDataBuilder& IntroDataBuilder::record(uint32_t key, Bytes payload)
{
    records_.emplace_back(key, std::move(payload));
    return *this;
}

IntroDataBuilder& IntroDataBuilder::count(uint32_t count)
{
    count_ = count;
    return *this;
}

IntroDataBuilder& IntroDataBuilder::magic(const char (&magic)[5])
{
    magic_.assign(magic, magic + 4);
    return *this;
}

Bytes IntroDataBuilder::bytes() const
{
    Bytes out = magic_;
    intro_put_u32(out, count_.value_or(static_cast<uint32_t>(records_.size())));
    for (const auto& [key, payload] : records_) {
        intro_put_u32(out, key);
        intro_put_u32(out, static_cast<uint32_t>(payload.size()));
        out.insert(out.end(), payload.begin(), payload.end());
    }
    return out;
}

IntroDataBuilder intro_data()
{
    IntroDataBuilder data;
    data.record(0x02151dac, intro_cells(3, 76))
        .record(0x022bdc84, intro_words(4, 0x200, 0x200))
        .record(0x022bdc94, intro_words(4, 0x800, 0x800))
        .record(0x022bdce0, intro_words(3, 0, 0x1000))
        .record(0x022bdcec, intro_words(3, 0x1000, 0))
        .record(0x027c0028, intro_cells(1, 8))
        .record(0x027c0040, intro_cells(1, 8))
        .record(0x027c01c0, intro_cells(4, 28));
    return data;
}

int run_fuzz_seed_intro_data_command(int argc, char** argv)
{
    Bytes trailing = intro_data().bytes();
    trailing.push_back(0);
    IntroDataBuilder overlapping = intro_data();
    overlapping.record(0x027c01c0 + 4, Bytes(4, 1));
    return write_fuzz_seeds("fuzz-seed-intro-data", argc, argv,
        {
            { "valid.bin", intro_data().bytes() },
            { "trailing-byte.bin", trailing },
            { "overlapping.bin", overlapping.bytes() },
            { "count-4097.bin", intro_data().count(4097).bytes() },
            { "wrong-magic.bin", intro_data().magic("KEI0").bytes() },
        });
}

} // namespace kit
