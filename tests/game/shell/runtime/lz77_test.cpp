/*
 * Runs the decoder port_lz77 over streams made token by token or by the fixture kit's compressor,
 * then drives Unpack_Lz77ByHalfwords, which decodes from registered blobs into allocated blocks.
 * Table rows hold functions that build their stream or memory layout when the test runs; the test
 * then compares the result code, the counters and the destination bytes. decode() prefills
 * destination and counters with marker values, so a skipped or stray write shows. The two entry
 * points answer differently: port_lz77 gives 0 or -1, the unpacker 1, or 0 together with a fault
 * text.
 */
#include "game/shell/base/memory.h"
#include "game/shell/runtime/lz77.h"
#include "tests/game/shell/shell_files_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/lz77_writer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace lz77_test {
namespace {

using kit::Bytes;
using kit::Lz77Writer;

// Marks destination bytes the decoder must not touch.
constexpr uint8_t kUntouched = 0xEE;
// Stands in for an output value the decoder must overwrite (or, for null arguments, leave alone).
constexpr uint64_t kStale = 0xDEADBEEF;

// What one port_lz77 call leaves behind. Both counters start as kStale, so a test can tell a
// counter the decoder set to 0 from one it left alone.
struct Decoded {
    int result;
    uint64_t written;
    uint64_t consumed;
    Bytes destination; // the whole destination, `capacity` bytes
};

Decoded decode(const Bytes& stream, uint64_t capacity)
{
    Decoded out { 0, kStale, kStale, Bytes(capacity, kUntouched) };
    // A destination of at least one byte keeps the pointer non-null for a capacity of 0.
    Bytes room(capacity + 1, kUntouched);
    // The decoder is told `capacity`, not room.size(), so the spare byte lies outside what it may
    // use and a capacity of 0 tests a full destination rather than a null pointer.
    out.result = port_lz77(stream.data(), stream.size(), room.data(), capacity, &out.written, &out.consumed);
    out.destination.assign(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(capacity));
    return out;
}

Bytes text(const std::string& ascii)
{
    return Bytes(ascii.begin(), ascii.end());
}

// ---- streams that decode

struct Accepted {
    const char* name;
    Bytes (*make)();
    std::string want; // the decoded bytes
    uint64_t extra_room; // capacity beyond the declared size, which must stay untouched
    uint64_t trailer; // bytes after the last token, which are not consumed
};

// Overlapping references must be copied byte by byte, because bytes just written feed the same
// copy: "ABCD" and then 5 bytes from 3 back takes B, C, D and the fresh B, C, giving "ABCDBCDBC".
// A block copy of the old contents would break those rows.
const Accepted kAccepted[] = {
    { "EmptyStream", [] { return Lz77Writer(0).take(); }, "", 0, 0 },
    { "EmptyStreamIgnoresWhatFollows", [] { return Lz77Writer(0).trailer(text("xyz")).take(); }, "", 8, 3 },
    { "FiveLiterals", [] { return Lz77Writer(5).literals("ABCDE").take(); }, "ABCDE", 0, 0 },
    { "SecondFlagGroup", [] { return Lz77Writer(10).literals("ABCDEFGHIJ").take(); }, "ABCDEFGHIJ", 0, 0 },
    { "ReferenceRightAfterItsSource", [] { return Lz77Writer(8).literals("ABCD").reference(4, 4).take(); }, "ABCDABCD",
        0, 0 },
    { "OverlapByOneRepeatsTheLastByte", [] { return Lz77Writer(7).literal('A').reference(1, 6).take(); }, "AAAAAAA", 0,
        0 },
    { "OverlapRepeatsThePattern", [] { return Lz77Writer(12).literals("ABC").reference(3, 9).take(); }, "ABCABCABCABC",
        0, 0 },
    { "OverlapShorterThanTheRun", [] { return Lz77Writer(9).literals("ABCD").reference(3, 5).take(); }, "ABCDBCDBC", 0,
        0 },
    { "LongestRunFromFarthestBack",
        [] {
            // The 4078 dots and 18 characters make 4096 bytes, so distance 4096 points at the very
            // first byte and the 18-byte copy yields dots. The characters just behind the write
            // position differ, so a copy from nearby would show.
            return Lz77Writer(4096 + 18)
                .literals(Bytes(4096 - 18, '.'))
                .literals("0123456789abcdefgh")
                .reference(4096, 18)
                .take();
        },
        std::string(4096 - 18, '.') + "0123456789abcdefgh" + std::string(18, '.'), 0, 0 },
    { "SizeReachedMidGroupIgnoresSetBits",
        [] { return Lz77Writer(6).literals("AB").reference(2, 4).set_unused_flags().take(); }, "ABABAB", 0, 0 },
    { "SizeReachedAtGroupEndNeedsNoFlagByte", [] { return Lz77Writer(8).literals("ABCDEFGH").take(); }, "ABCDEFGH", 0,
        0 },
    { "TrailingBytesAreNotExamined",
        [] { return Lz77Writer(3).literals("XYZ").set_unused_flags().trailer(text("\x01\x02")).take(); }, "XYZ", 0, 2 },
    { "CapacityAboveTheDeclaredSize", [] { return Lz77Writer(4).literals("ABCD").take(); }, "ABCD", 5, 0 },
};

class Lz77AcceptedTest : public kest_test::TableTest<Accepted> { };

KEST_TABLE_TEST(Lz77AcceptedTest, DecodesTheDeclaredBytesExactly)
{
    const Accepted& c = table_row();
    const Bytes stream = c.make();
    const Decoded d = decode(stream, c.want.size() + c.extra_room);
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.written, c.want.size());
    // The trailer is handed over but not counted: an empty stream with "xyz" behind it is 4 + 3 =
    // 7 bytes, of which 4 are consumed.
    EXPECT_EQ(d.consumed, stream.size() - c.trailer);
    Bytes want = text(c.want);
    // Pads the expected bytes with the marker up to the full capacity, so a write past the
    // declared size fails the comparison too.
    want.resize(c.want.size() + c.extra_room, kUntouched);
    EXPECT_EQ(d.destination, want);
}

KEST_TABLE(Lz77, Lz77AcceptedTest, kest_test::table_rows(kAccepted), shell_files_test::CaseName());

TEST(Lz77, HeaderOnlyStreamIsFourBytesAndConsumesThem)
{
    const Bytes stream = Lz77Writer(0).take();
    ASSERT_EQ(stream, kit::ByteWriter().u8(0x10).u8(0).u16(0).take());
    const Decoded d = decode(stream, 0);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.written, 0u);
    EXPECT_EQ(d.consumed, 4u);
}

TEST(Lz77, FiveLiteralsAreTenBytesAndConsumeAllTen)
{
    const Bytes stream = Lz77Writer(5).literals("ABCDE").take();
    // Four header bytes, one flag byte of 0 that marks the tokens as literals, and five letters
    // make the 10 bytes.
    ASSERT_EQ(stream, kit::ByteWriter().u8(0x10).u8(5).u16(0).u8(0).text("ABCDE").take());
    const Decoded d = decode(stream, 5);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.destination, text("ABCDE"));
    EXPECT_EQ(d.consumed, 10u);
}

// ---- streams that are rejected

struct Rejected {
    const char* name;
    Bytes (*make)();
    uint64_t capacity;
    uint64_t declared_room; // destination bytes beyond this may never be written, even by a rejected stream
};

// Drops the last `count` bytes. count must not exceed the size: the subtraction is unsigned and
// would wrap to a huge length.
Bytes cut(Bytes bytes, size_t count)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

// Rows refused on the header alone have a declared_room of 0, since nothing may be written yet.
// Rows that fail among the tokens may leave partial output: with 5 bytes declared, "AB" and a run
// of 4 would end at 6 and is refused, yet bytes 0 to 4 may have changed.
const Rejected kRejected[] = {
    { "NoBytes", [] { return cut(Lz77Writer(0).take(), 4); }, 16, 0 }, // keeps its storage: a non-null source
    { "ShorterThanTheHeader", [] { return cut(Lz77Writer(0).take(), 1); }, 16, 0 },
    { "OtherType", [] { return Lz77Writer(5, 0x11).literals("ABCDE").take(); }, 16, 0 },
    { "TypeZero", [] { return Lz77Writer(0, 0x00).take(); }, 16, 0 },
    { "DeclaredSizeAboveCapacity", [] { return Lz77Writer(100).literals(Bytes(100, 'a')).take(); }, 99, 0 },
    { "ReferenceBeforeAnyOutput", [] { return Lz77Writer(4).reference(1, 4).take(); }, 16, 4 },
    { "ReferenceReachesBeforeTheStart", [] { return Lz77Writer(8).literals("AB").reference(3, 6).take(); }, 16, 8 },
    { "RunLongerThanWhatIsLeft", [] { return Lz77Writer(5).literals("AB").reference(2, 4).take(); }, 16, 5 },
    { "FlagByteMissing", [] { return Lz77Writer(9).literals("ABCDEFGH").take(); }, 16, 9 },
    { "LiteralMissing", [] { return Lz77Writer(3).literals("AB").take(); }, 16, 3 },
    { "ReferenceCutAfterOneByte", [] { return cut(Lz77Writer(6).literals("AB").reference(2, 4).take(), 1); }, 16, 6 },
    { "StreamCutInHalf",
        [] {
            Bytes stream = kit::lz77_compress(kit::lz77_sample(kit::Lz77Sample::Text, 400, 7));
            return cut(stream, stream.size() / 2);
        },
        400, 400 },
};

class Lz77RejectedTest : public kest_test::TableTest<Rejected> { };

KEST_TABLE_TEST(Lz77RejectedTest, AnswersMinusOneAndWritesNothingBeyondTheDeclaredSize)
{
    const Rejected& c = table_row();
    const Decoded d = decode(c.make(), c.capacity);
    EXPECT_EQ(d.result, -1);
    // A refused stream sets both counters to 0 even if some bytes were already decoded; kStale
    // would mean they were left alone.
    EXPECT_EQ(d.written, 0u);
    EXPECT_EQ(d.consumed, 0u);
    for (uint64_t i = c.declared_room; i < c.capacity; ++i)
        ASSERT_EQ(d.destination[i], kUntouched) << "byte " << i;
}

KEST_TABLE(Lz77, Lz77RejectedTest, kest_test::table_rows(kRejected), shell_files_test::CaseName());

TEST(Lz77, NullArgumentsAreRejectedWithoutTouchingTheOutputs)
{
    const Bytes stream = Lz77Writer(1).literal('A').take();
    uint8_t out[4] = {};
    // `missing` picks the one argument passed as null: 0 the source, 1 the destination, 2 the
    // written count, 3 the consumed count. The others stay valid, so each refusal has a single
    // cause.
    for (int missing = 0; missing < 4; ++missing) {
        uint64_t written = kStale;
        uint64_t consumed = kStale;
        const int result
            = port_lz77(missing == 0 ? nullptr : stream.data(), stream.size(), missing == 1 ? nullptr : out, sizeof out,
                missing == 2 ? nullptr : &written, missing == 3 ? nullptr : &consumed);
        EXPECT_EQ(result, -1) << "argument " << missing;
        // Unlike a refused stream, a null argument leaves the counters that were passed as they
        // were, so kStale remains instead of 0.
        EXPECT_EQ(written, kStale) << "argument " << missing;
        EXPECT_EQ(consumed, kStale) << "argument " << missing;
    }
}

// ---- the kit's compressor through the decoder

struct RoundTrip {
    const char* name;
    kit::Lz77Sample kind;
    size_t size;
    uint64_t seed;
    size_t most_compressed; // the stream may be at most this long
};

// The limits follow from the token costs. One byte needs 4 header bytes, a flag byte and the
// literal, 6 in all. Random data may stay all literals: 5000 bytes take 4 + 5000 + 625, since 8
// tokens share a flag byte and (5000 + 7) / 8 rounds up. The divided limits demand that repetitive
// data really shrinks, such as 10000 / 8 = 1250 for the long run.
const RoundTrip kRoundTrips[] = {
    { "OneByte", kit::Lz77Sample::Random, 1, 1, 6 },
    { "ThreeBytes", kit::Lz77Sample::Run, 3, 2, 8 },
    { "LongRun", kit::Lz77Sample::Run, 10000, 3, 10000 / 8 },
    { "Text", kit::Lz77Sample::Text, 20000, 4, 20000 / 3 },
    { "Periodic", kit::Lz77Sample::Periodic, 20000, 5, 20000 * 2 / 3 },
    { "MapSized", kit::Lz77Sample::MapTiles, 2 + 2 * 30 * 20, 6, (2 + 2 * 30 * 20) / 3 },
    { "LargestMap", kit::Lz77Sample::MapTiles, 2 + 2 * 1288, 7, (2 + 2 * 1288) / 3 },
    { "Random", kit::Lz77Sample::Random, 5000, 8, 4 + 5000 + (5000 + 7) / 8 },
    { "RandomBeyondTheWindow", kit::Lz77Sample::Random, 70000, 9, 4 + 70000 + (70000 + 7) / 8 },
    { "TextBeyondTheWindow", kit::Lz77Sample::Text, 300000, 10, 300000 / 3 },
};

class Lz77RoundTripTest : public kest_test::TableTest<RoundTrip> { };

KEST_TABLE_TEST(Lz77RoundTripTest, CompressedStreamDecodesToTheInput)
{
    const RoundTrip& c = table_row();
    const Bytes raw = kit::lz77_sample(c.kind, c.size, c.seed);
    ASSERT_EQ(raw.size(), c.size);
    const Bytes stream = kit::lz77_compress(raw);
    EXPECT_LE(stream.size(), c.most_compressed);
    const Decoded d = decode(stream, raw.size());
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.written, raw.size());
    EXPECT_EQ(d.consumed, stream.size());
    // Compared through EXPECT_TRUE, so a mismatch does not print both buffers, which reach 300000
    // bytes here.
    EXPECT_TRUE(d.destination == raw);
    // One byte less room than declared is refused.
    EXPECT_EQ(decode(stream, raw.size() - 1).result, -1);
}

KEST_TABLE(Lz77, Lz77RoundTripTest, kest_test::table_rows(kRoundTrips), shell_files_test::CaseName());

TEST(Lz77Writer, RefusesWhatTheFormatCannotHold)
{
    EXPECT_THROW(Lz77Writer(0x1000000), std::length_error);
    // The four refused references lie one step outside the limits: distances run from 1 to 4096
    // and lengths from 3 to 18.
    EXPECT_THROW(Lz77Writer(8).reference(0, 3), std::invalid_argument);
    EXPECT_THROW(Lz77Writer(8).reference(4097, 3), std::invalid_argument);
    EXPECT_THROW(Lz77Writer(8).reference(1, 2), std::invalid_argument);
    EXPECT_THROW(Lz77Writer(8).reference(1, 19), std::invalid_argument);
    EXPECT_THROW(kit::lz77_compress(Bytes(0x1000000)), std::length_error);
}

// ---- Unpack_Lz77ByHalfwords: decoding between the blocks of the memory registry

using shell_files_test::Fixture;

// The same fault text is expected for a source outside the blobs, an unusable destination and a
// stream that does not decode.
constexpr const char* kMapFault = "unregistered or invalid native map decompression";

// A clean memory registry and a fault latch made current.
class UnpackLz77Fixture : public Fixture<> { };

// The bytes of one map-sized stream, placed in a larger area: `lead` bytes before it, `tail` after it.
struct MapArea {
    kit::Bytes raw;
    kit::Bytes stream;
    kit::Bytes area;
    size_t lead;

    // Each step needs the one before: the sample of 2 + 2 * 30 * 20 = 1202 bytes, its compressed
    // form, then the area that wraps the stream in filler.
    MapArea(size_t lead_bytes, size_t tail_bytes)
        : lead(lead_bytes)
    {
        raw = kit::lz77_sample(kit::Lz77Sample::MapTiles, 2 + 2 * 30 * 20, 11);
        stream = kit::lz77_compress(raw);
        area = kit::ByteWriter().fill(lead, 0x5A).bytes(stream).fill(tail_bytes, 0x5A).take();
    }
    const uint8_t* source() const { return area.data() + lead; }
    const uint8_t* end_of_stream() const { return source() + stream.size(); }
};

struct UnpackCase {
    const char* name;
    // Registers blobs and blocks for `map` and answers the source and destination to unpack with.
    std::pair<const void*, void*> (*arrange)(const MapArea& map);
    bool succeeds;
};

const void* start(const MapArea& map)
{
    return map.area.data();
}

const UnpackCase kUnpackCases[] = {
    { "StreamIsTheWholeBlob",
        [](const MapArea& map) -> std::pair<const void*, void*> {
            // The blob begins and ends with the stream, and the block of 2580 bytes is larger than
            // the 1202-byte map, so neither size gives a reason to refuse.
            port_memory_blob(map.source(), map.stream.size());
            return { map.source(), Mem_Alloc(2580) };
        },
        true },
    { "SourceInTheMiddleOfABlobGetsWhatIsLeftOfIt",
        [](const MapArea& map) -> std::pair<const void*, void*> {
            port_memory_blob(start(map), map.lead + map.stream.size());
            return { map.source(), Mem_Alloc(2580) };
        },
        true },
    { "BlobEndingOneByteShortOfTheStream",
        [](const MapArea& map) -> std::pair<const void*, void*> {
            port_memory_blob(start(map), map.lead + map.stream.size() - 1);
            return { map.source(), Mem_Alloc(2580) };
        },
        false },
    { "LastRegisteredBlobHoldingTheSourceCounts",
        [](const MapArea& map) -> std::pair<const void*, void*> {
            // Both blobs contain the source. The later, shorter one decides, so the room in the
            // first does not help.
            port_memory_blob(start(map), map.area.size());
            port_memory_blob(start(map), map.lead + map.stream.size() - 1);
            return { map.source(), Mem_Alloc(2580) };
        },
        false },
    { "EarlierShortBlobDoesNotCount",
        [](const MapArea& map) -> std::pair<const void*, void*> {
            port_memory_blob(start(map), map.lead + map.stream.size() - 1);
            port_memory_blob(start(map), map.area.size());
            return { map.source(), Mem_Alloc(2580) };
        },
        true },
    { "SourceRightAfterTheBlob",
        [](const MapArea& map) -> std::pair<const void*, void*> {
            // The blob covers bytes 0 to lead - 1 and the source is byte `lead`, so a blob's end
            // is exclusive.
            port_memory_blob(start(map), map.lead);
            return { map.source(), Mem_Alloc(2580) };
        },
        false },
    { "NoBlobAtAll",
        [](const MapArea& map) -> std::pair<const void*, void*> {
            return { map.source(), Mem_Alloc(2580) };
        },
        false },
    { "DestinationOneByteInsideABlock",
        [](const MapArea& map) -> std::pair<const void*, void*> {
            port_memory_blob(map.source(), map.stream.size());
            return { map.source(), static_cast<uint8_t*>(Mem_Alloc(2580)) + 1 };
        },
        false },
    { "DestinationNotFromTheRegistry",
        [](const MapArea& map) -> std::pair<const void*, void*> {
            // Static, so the memory is still valid when the unpacker gets the pointer after this
            // function has returned. At 4096 bytes it is large enough, which leaves its origin as
            // the reason for refusal.
            static uint8_t own[4096];
            port_memory_blob(map.source(), map.stream.size());
            return { map.source(), own };
        },
        false },
    { "DestinationFreedBefore",
        [](const MapArea& map) -> std::pair<const void*, void*> {
            port_memory_blob(map.source(), map.stream.size());
            void* block = Mem_Alloc(2580);
            Mem_Free(block);
            return { map.source(), block };
        },
        false },
    { "BlockOneByteSmallerThanTheMap",
        [](const MapArea& map) -> std::pair<const void*, void*> {
            port_memory_blob(map.source(), map.stream.size());
            // 1201 bytes for a map of 1202: the block's own size is the capacity, and one missing
            // byte refuses the unpacking.
            return { map.source(), Mem_Alloc(static_cast<uint32_t>(map.raw.size() - 1)) };
        },
        false },
    { "BlockExactlyTheMapSize",
        [](const MapArea& map) -> std::pair<const void*, void*> {
            port_memory_blob(map.source(), map.stream.size());
            return { map.source(), Mem_Alloc(static_cast<uint32_t>(map.raw.size())) };
        },
        true },
};

class UnpackLz77Test : public Fixture<kest_test::TableTest<UnpackCase>> { };

KEST_TABLE_TEST(UnpackLz77Test, DecodesOnlyFromBlobsIntoBlocks)
{
    const UnpackCase& c = table_row();
    const MapArea map(37, 29);
    const auto [source, destination] = c.arrange(map);
    // Registering or allocating could raise a fault itself; stopping here keeps it from passing
    // for the unpacker's.
    ASSERT_EQ(fault(), "") << "arranging the case faulted";
    const int result = Unpack_Lz77ByHalfwords(source, destination);
    if (!c.succeeds) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(fault(), kMapFault);
        return;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(std::memcmp(destination, map.raw.data(), map.raw.size()), 0);
}

KEST_TABLE(Lz77, UnpackLz77Test, kest_test::table_rows(kUnpackCases), shell_files_test::CaseName());

TEST_F(UnpackLz77Fixture, UnpackOfADamagedStreamFaults)
{
    const kit::Bytes stream = kit::Lz77Writer(8).literals("AB").reference(3, 6).take();
    // Source and destination are both registered and 64 bytes hold the 8 declared, so the
    // reference 3 back after only two bytes is the sole reason for the fault.
    port_memory_blob(stream.data(), stream.size());
    void* block = Mem_Alloc(64);
    EXPECT_EQ(Unpack_Lz77ByHalfwords(stream.data(), block), 0);
    EXPECT_EQ(fault(), kMapFault);
}

} // namespace
} // namespace lz77_test
