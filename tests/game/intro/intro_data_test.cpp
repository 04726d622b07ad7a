// The intro data file's reader and the checks of its script commands and layer descriptors, on files the kit
// writes.
#include "game/intro/intro_data.h"
#include "platform/fs.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/intro_data_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace intro_data_test {
namespace {

// Three requests: 16 bytes at 0x1000, 4 bytes with a zero at 0x3000, 8 bytes at 0x5000.
class IntroDataTest : public ::testing::Test {
protected:
    // Reads `file` against the three requests; the destinations start filled with 0xEE.
    int read(const kit::Bytes& file)
    {
        const std::string path = dir_ / "intro_data_v2.bin";
        EXPECT_TRUE(kit::write_file(path, file));
        // 0xEE is neither zero nor a payload value used here, so a destination that was filled,
        // one that was zeroed and one left untouched can be told apart.
        a_.assign(16, 0xEE);
        b_.assign(4, 0xEE);
        c_.assign(8, 0xEE);
        // Each request gives a key, the exact length, the destination and a flag. With the flag at
        // 1 the payload must contain a zero byte. The keys have to rise from one request to the
        // next.
        const IntroDataRequest requests[3] = {
            { 0x1000, 16, a_.data(), 0 },
            { 0x3000, 4, b_.data(), 1 },
            { 0x5000, 8, c_.data(), 0 },
        };
        std::FILE* handle = platform::open_file(path, "rb");
        EXPECT_NE(handle, nullptr);
        const int result = port_intro_data_read(handle, requests, 3);
        std::fclose(handle);
        return result;
    }

    // The three requested records, valid.
    static kit::IntroDataBuilder valid()
    {
        kit::IntroDataBuilder data;
        // The zero of the second record sits before its last byte: a name needs a zero somewhere
        // in its payload, not at the end, and the byte after it is still copied.
        data.record(0x1000, kit::Bytes(16, 1)).record(0x3000, { 'a', 'b', 0, 'c' }).record(0x5000, kit::Bytes(8, 3));
        return data;
    }

    kit::TempDir dir_ { "intro-data" };
    std::vector<uint8_t> a_, b_, c_;
};

TEST_F(IntroDataTest, AValidFileFillsEveryRequest)
{
    ASSERT_EQ(read(valid().bytes()), 1);
    EXPECT_EQ(a_, std::vector<uint8_t>(16, 1));
    EXPECT_EQ(b_, std::vector<uint8_t>({ 'a', 'b', 0, 'c' }));
    EXPECT_EQ(c_, std::vector<uint8_t>(8, 3));
}

TEST_F(IntroDataTest, RecordsNobodyAskedForAreSkipped)
{
    // Unrequested records stand before, between and after the requested ones. Keys work as start
    // addresses, so the 1300 bytes at 0x1800 end at 0x1D14, clear of the next record at 0x3000.
    kit::IntroDataBuilder data;
    data.record(0x0100, kit::Bytes(3, 9))
        .record(0x1000, kit::Bytes(16, 1))
        .record(0x1800, kit::Bytes(1300, 7)) // longer than one skip piece
        .record(0x3000, { 'a', 0, 0, 0 })
        .record(0x5000, kit::Bytes(8, 3))
        .record(0x9000, kit::Bytes(1, 2));
    ASSERT_EQ(read(data.bytes()), 1);
    // The last requested record is the telling one: its bytes are right only if each skip before
    // it moved on by exactly the record's length.
    EXPECT_EQ(c_, std::vector<uint8_t>(8, 3));
}

// Each case breaks one rule of an otherwise valid file. A refusal has to clear all three
// destinations, even when the damage comes after the last requested payload, as with the trailing
// byte, so a caller never sees part of a refused file.
TEST_F(IntroDataTest, DamagedFilesAreRefusedAndEveryDestinationZeroed)
{
    struct Case {
        const char* name;
        std::function<kit::Bytes()> file;
    };
    const Case cases[] = {
        { "trailing byte",
            [] {
                kit::Bytes file = valid().bytes();
                file.push_back(0);
                return file;
            } },
        { "wrong magic", [] { return valid().magic("KEI2").bytes(); } },
        { "count below the requests", [] { return valid().count(2).bytes(); } },
        { "count above the records", [] { return valid().count(4).bytes(); } },
        { "length one byte more",
            [] {
                kit::IntroDataBuilder data;
                data.record(0x1000, kit::Bytes(17, 1)).record(0x3000, { 0, 0, 0, 0 }).record(0x5000, kit::Bytes(8, 3));
                return data.bytes();
            } },
        { "length one byte less",
            [] {
                // The short payload still contains a zero, so the length is its only mismatch with
                // the request.
                kit::IntroDataBuilder data;
                data.record(0x1000, kit::Bytes(16, 1)).record(0x3000, { 0, 0, 0 }).record(0x5000, kit::Bytes(8, 3));
                return data.bytes();
            } },
        { "a requested record missing",
            [] {
                // The record at 0x6000 keeps the count at three, equal to the number of requests,
                // so the refusal comes from the absent key 0x3000 and not from the count.
                kit::IntroDataBuilder data;
                data.record(0x1000, kit::Bytes(16, 1)).record(0x5000, kit::Bytes(8, 3)).record(0x6000, { 0 });
                return data.bytes();
            } },
        { "second key inside the first payload",
            [] {
                // The first record covers 0x1000 to 0x100F, so a key of 0x100F is higher than the
                // previous key yet still overlaps its last byte. The lowest key allowed there
                // would be 0x1010.
                kit::IntroDataBuilder data;
                data.record(0x1000, kit::Bytes(16, 1))
                    .record(0x100F, { 1 })
                    .record(0x3000, { 0, 0, 0, 0 })
                    .record(0x5000, kit::Bytes(8, 3));
                return data.bytes();
            } },
        { "a name without its zero",
            [] {
                kit::IntroDataBuilder data;
                data.record(0x1000, kit::Bytes(16, 1)).record(0x3000, { 'a', 'b', 'c', 'd' });
                data.record(0x5000, kit::Bytes(8, 3));
                return data.bytes();
            } },
        { "a record of length 0", [] { return valid().record(0x6000, {}).bytes(); } },
        { "a record past 2^32", [] { return valid().record(0xFFFFFFF0u, kit::Bytes(17, 0)).bytes(); } },
        { "a short payload",
            [] {
                // The last record still declares 8 bytes, but only 7 remain in the file.
                kit::Bytes file = valid().bytes();
                file.resize(file.size() - 1);
                return file;
            } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.file()), 0) << c.name;
        EXPECT_EQ(a_, std::vector<uint8_t>(16, 0)) << c.name;
        EXPECT_EQ(b_, std::vector<uint8_t>(4, 0)) << c.name;
        EXPECT_EQ(c_, std::vector<uint8_t>(8, 0)) << c.name;
    }
    // A record ending exactly at 2^32 is within bounds.
    EXPECT_EQ(read(valid().record(0xFFFFFFF0u, kit::Bytes(16, 0)).bytes()), 1);
}

TEST_F(IntroDataTest, TheRecordCountIsAtMost4096)
{
    // 4,096 records of one byte at keys 0x10000 + i, the three requested ones first.
    auto file = [](uint32_t records, uint32_t count) {
        // The three valid records come first, so the loop starts at 3 and the file holds exactly
        // the given number of records. The one-byte records at consecutive keys touch without
        // overlapping, which is allowed.
        kit::IntroDataBuilder data = valid();
        for (uint32_t i = 3; i < records; ++i)
            data.record(0x10000 + i, { 1 });
        return data.count(count).bytes();
    };
    EXPECT_EQ(read(file(4096, 4096)), 1);
    // The stored count matches the records really present, so only the limit can refuse this file.
    EXPECT_EQ(read(file(4097, 4097)), 0);
}

// Arguments are checked before anything is written, unlike damage in the file, which zeroes the
// destinations. Refused here are requests out of key order, a request of length 0, a null handle
// and a request count of 0.
TEST_F(IntroDataTest, BadArgumentsLeaveTheDestinationsAlone)
{
    const std::string path = dir_ / "intro_data_v2.bin";
    ASSERT_TRUE(kit::write_file(path, valid().bytes()));
    std::FILE* handle = platform::open_file(path, "rb");
    ASSERT_NE(handle, nullptr);
    uint8_t first[16];
    uint8_t second[4];
    std::fill(std::begin(first), std::end(first), 0xEE);
    // Both keys exist in the file with these lengths, so the descending order is the only reason
    // to refuse.
    const IntroDataRequest unordered[2] = { { 0x3000, 4, second, 1 }, { 0x1000, 16, first, 0 } };
    EXPECT_EQ(port_intro_data_read(handle, unordered, 2), 0);
    const IntroDataRequest empty[1] = { { 0x1000, 0, first, 0 } };
    EXPECT_EQ(port_intro_data_read(handle, empty, 1), 0);
    EXPECT_EQ(port_intro_data_read(nullptr, unordered, 2), 0);
    EXPECT_EQ(port_intro_data_read(handle, unordered, 0), 0);
    std::fclose(handle);
    EXPECT_EQ(first[0], 0xEE);
}

// --- Commands and layers ---------------------------------------------------------------------------------------

void intro_test_function(IntroTask*) { }

// Builds the 8 bytes of a command as the file stores them: type, argument and value,
// little-endian, in 2, 2 and 4 bytes. Type 14 with argument -1 and value 0 gives 0E 00 FF FF 00 00
// 00 00.
kit::Bytes file_command(int16_t type, int16_t argument, uint32_t value)
{
    kit::Bytes out;
    // Going through uint16_t first keeps a negative number to its 16 bits; -1 becomes 0xFFFF with
    // nothing above it.
    for (uint32_t part : { static_cast<uint32_t>(static_cast<uint16_t>(type)),
             static_cast<uint32_t>(static_cast<uint16_t>(argument)) }) {
        out.push_back(static_cast<uint8_t>(part));
        out.push_back(static_cast<uint8_t>(part >> 8));
    }
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
    return out;
}

// What is accepted depends on the place as well as the type. A place with a function takes types
// 2, 3 and 4, and only with the expected address; a place without one takes 0, 1, 14 and 16, with
// 14 needing an argument that is not negative.
TEST(IntroCommandTest, EachTypeIsAcceptedOnlyInItsPlace)
{
    constexpr uint32_t kAddress = 0x022b0070;
    struct Case {
        int16_t type;
        int16_t argument;
        uint32_t value;
        bool with_function;
        int accepted;
    };
    const Case cases[] = {
        { 0, 0, 7, false, 1 },
        { 1, 0, 7, false, 1 },
        { 16, 0, 0, false, 1 },
        { 14, 3, 0, false, 1 },
        { 14, -1, 0, false, 0 }, // a negative wait
        { 0, 0, 7, true, 0 }, // an end where a function belongs
        { 2, 0, kAddress, true, 1 },
        { 3, 0, kAddress, true, 1 },
        { 4, 0, kAddress, true, 1 },
        { 2, 0, kAddress + 4, true, 0 }, // another handheld address: the overlay does not match
        { 3, 0, kAddress, false, 0 }, // a function where none belongs
        { 5, 0, 0, false, 0 },
        { 13, 0, 0, false, 0 },
        { 15, 0, 0, false, 0 },
        { 17, 0, 0, false, 0 },
        { -1, 0, 0, false, 0 },
    };
    for (const Case& c : cases) {
        const kit::Bytes command = file_command(c.type, c.argument, c.value);
        // 99 matches no type, argument or value in the table, so an output that was not written
        // can be recognised.
        int16_t type = 99;
        int16_t argument = 99;
        uint64_t value = 99;
        // An expected address of 0 with a null function tells the decoder that no function belongs
        // in this place.
        const int result = port_intro_decode_command(command.data(), c.with_function ? kAddress : 0,
            c.with_function ? &intro_test_function : nullptr, &type, &argument, &value);
        EXPECT_EQ(result, c.accepted) << c.type << " " << c.argument;
        if (result == 0) {
            // A refused command must leave the type output as the caller had it.
            EXPECT_EQ(type, 99);
            continue;
        }
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(argument, c.argument);
        // With a function, the file's address is replaced by the program's own pointer; otherwise
        // the 32-bit value is passed on, widened without a sign.
        EXPECT_EQ(value, c.with_function ? reinterpret_cast<uintptr_t>(&intro_test_function) : uint64_t { c.value });
    }
}

TEST(IntroLayerTest, BackgroundScreenSizeAndMapAddressAreChecked)
{
    constexpr uint32_t kMap = 0x02178b08;
    struct Case {
        uint8_t background;
        uint8_t screen_size;
        uint32_t map;
        int accepted;
    };
    // The first row holds the highest accepted background and screen size, both 3. Each other row
    // breaks one field: 4 for either number, or a map address 0x1000 too low.
    const Case cases[] = {
        { 3, 3, kMap, 1 },
        { 4, 0, kMap, 0 },
        { 0, 4, kMap, 0 },
        { 1, 1, kMap - 0x1000, 0 },
    };
    for (const Case& c : cases) {
        // A descriptor is 20 bytes: kind at 0, background at 1, three little-endian words from 4,
        // the last being the map address at 12, and the screen size at 16. The remaining bytes are
        // zero.
        kit::Bytes descriptor = { 2, c.background, 0, 0 };
        for (uint32_t word : { 0x4000u, 0x1234u, c.map })
            for (int shift = 0; shift < 32; shift += 8)
                descriptor.push_back(static_cast<uint8_t>(word >> shift));
        descriptor.insert(descriptor.end(), { c.screen_size, 0, 0, 0 });
        uint8_t kind = 0;
        uint8_t background = 0;
        uint64_t base = 0;
        uint64_t second = 0;
        uint8_t size = 0;
        EXPECT_EQ(
            port_intro_decode_layer(descriptor.data(), kMap, &kind, &background, &base, &second, &size), c.accepted)
            << int { c.background } << " " << int { c.screen_size } << " " << std::hex << c.map;
        // The expected background and size are those of the single accepted row, so another
        // accepted row with different numbers would need these checks to read from the case.
        if (c.accepted == 1) {
            EXPECT_EQ(kind, 2);
            EXPECT_EQ(background, 3);
            EXPECT_EQ(base, 0x4000u);
            EXPECT_EQ(second, 0x1234u);
            EXPECT_EQ(size, 3);
        }
    }
}

} // namespace
} // namespace intro_data_test
