#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/lz77_encode.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/lz77_writer.h"

#include <gtest/gtest.h>
#include <string>

namespace lz77_unpack_test {
namespace {

using kit::Bytes;
using kit::Lz77Writer;

// One stream read by both readings of the format: the game's decoder (port_lz77), which refuses a back-reference
// past the declared size, and the setup worker's (native_lz77::unpack), which cuts it short.
struct Vector {
    const char* name;
    Bytes (*make)();
    const char* game; // the game's output, nullptr when it refuses the stream
    const char* worker; // the worker's output, or its error when worker_fails
    bool worker_fails;
    uint64_t consumed; // input bytes the worker reports as used (header included)
};

const Vector kVectors[] = {
    // A literal, then 6 bytes from 1 back: the last byte repeated. 4 header + 1 flag + 1 + 2 = 8 bytes used.
    { "DistanceOneRepeatsTheLastByte", [] { return Lz77Writer(7).literal('A').reference(1, 6).take(); }, "AAAAAAA",
        "AAAAAAA", false, 8 },
    // Declared 5: "AB", then 4 bytes from 2 back of which only 3 fit. 4 + 1 + 2 + 2 = 9 bytes used.
    { "OverLongLastCopy", [] { return Lz77Writer(5).literals("AB").reference(2, 4).take(); }, nullptr, "ABABA", false,
        9 },
    // "ABC" and three bytes after the stream. 4 + 1 + 3 = 8 bytes used; the trailer is not.
    { "TrailingBytes",
        [] {
            return Lz77Writer(3).literals("ABC").trailer(Bytes { 'x', 'y', 'z' }).take();
        },
        "ABC", "ABC", false, 8 },
    { "NothingDeclared", [] { return Lz77Writer(0).take(); }, "", "", false, 4 },
    { "ReferenceBeforeTheStart", [] { return Lz77Writer(4).reference(1, 4).take(); }, nullptr, "Invalid LZ77 distance",
        true, 0 },
    { "ReferenceTooFarBack", [] { return Lz77Writer(8).literals("AB").reference(3, 6).take(); }, nullptr,
        "Invalid LZ77 distance", true, 0 },
    { "OtherType", [] { return Lz77Writer(5, 0x11).literals("ABCDE").take(); }, nullptr, "Expected Ganwell LZ77 data",
        true, 0 },
    { "ShorterThanTheHeader",
        [] {
            return Bytes { 0x10, 5, 0 };
        },
        nullptr, "Expected Ganwell LZ77 data", true, 0 },
    { "EndsEarly", [] { return Lz77Writer(6).literals("ABC").take(); }, nullptr,
        "LZ77 data ends before its declared size", true, 0 },
};

class Lz77ReadingsTest : public kest_test::TableTest<Vector> { };

KEST_TABLE_TEST(Lz77ReadingsTest, BothReadingsDecodeAsDocumented)
{
    const Vector& v = table_row();
    const Bytes stream = v.make();
    Bytes out(64, 0xEE);
    uint64_t written = 0;
    uint64_t consumed = 0;
    const int game = port_lz77(stream.data(), stream.size(), out.data(), out.size(), &written, &consumed);
    if (v.game == nullptr) {
        EXPECT_EQ(game, -1);
    } else {
        ASSERT_EQ(game, 0);
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written)), v.game);
    }
    try {
        const native_lz77::Unpacked unpacked = native_lz77::unpack_with_length(stream.data(), stream.size());
        EXPECT_FALSE(v.worker_fails);
        EXPECT_EQ(std::string(unpacked.bytes.begin(), unpacked.bytes.end()), v.worker);
        EXPECT_EQ(unpacked.consumed, v.consumed);
        EXPECT_EQ(native_lz77::unpack(stream.data(), stream.size()), unpacked.bytes);
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(v.worker_fails) << error.what();
        EXPECT_STREQ(error.what(), v.worker);
    }
}

KEST_TABLE(Lz77, Lz77ReadingsTest, kest_test::table_rows(kVectors), kest_test::CaseName());

struct RoundTrip {
    const char* name;
    kit::Lz77Sample kind;
    size_t size;
};

const RoundTrip kRoundTrips[] = {
    { "Empty", kit::Lz77Sample::Run, 0 },
    { "OneByte", kit::Lz77Sample::Random, 1 },
    { "ShorterThanAMatch", kit::Lz77Sample::Run, 2 },
    { "Run", kit::Lz77Sample::Run, 5000 },
    { "Random", kit::Lz77Sample::Random, 3000 },
    { "Text", kit::Lz77Sample::Text, 70000 },
    { "Periodic", kit::Lz77Sample::Periodic, 9000 },
    { "MapTiles", kit::Lz77Sample::MapTiles, 2 + 2 * 1288 },
};

class Lz77EncoderRoundTripTest : public kest_test::TableTest<RoundTrip> { };

KEST_TABLE_TEST(Lz77EncoderRoundTripTest, EveryStreamTheEncoderWritesDecodesToItsInput)
{
    const Bytes raw = kit::lz77_sample(table_row().kind, table_row().size, 7);
    const Bytes stream = port_lz77_compress(raw.data(), raw.size());
    Bytes out(raw.size() + 1);
    uint64_t written = 0;
    uint64_t consumed = 0;
    ASSERT_EQ(port_lz77(stream.data(), stream.size(), out.data(), raw.size(), &written, &consumed), 0);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written)), raw);
    EXPECT_EQ(consumed, stream.size());
    const native_lz77::Unpacked unpacked = native_lz77::unpack_with_length(stream.data(), stream.size());
    EXPECT_EQ(unpacked.bytes, raw);
    EXPECT_EQ(unpacked.consumed, stream.size());
}

KEST_TABLE(Lz77, Lz77EncoderRoundTripTest, kest_test::table_rows(kRoundTrips), kest_test::CaseName());

} // namespace
} // namespace lz77_unpack_test
