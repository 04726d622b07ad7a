/*
 * Pins the byte order, padding and patching of kit::ByteWriter on one buffer built by chained
 * calls.
 */
#include "tools/fixture_kit/bytes.h"

#include <gtest/gtest.h>

namespace bytes_test {
namespace {

TEST(FixtureBytes, LittleEndianFieldsAndPadding)
{
    kit::ByteWriter w;
    // 1 + 2 + 4 bytes end at offset 7, so align(8, 0xEE) adds a single 0xEE.
    w.u8(0x01).u16(0x0302).u32(0x07060504).align(8, 0xEE).u64(0x1122334455667788ULL).text("AB");
    // Replaces offsets 0 to 3, which include the u32's low byte 0x04; its 05 06 07 stay.
    w.patch_u32(0, 0xA0B0C0D0);
    kit::Bytes want
        = { 0xD0, 0xC0, 0xB0, 0xA0, 0x05, 0x06, 0x07, 0xEE, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 'A', 'B' };
    EXPECT_EQ(w.data(), want);
}

} // namespace
} // namespace bytes_test
