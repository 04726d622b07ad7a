/*
 * Tests the table of expected file digests, which is set by key as text and checked against a
 * found 64-bit value. A check answers 1 on a match or when nothing is pinned, and 0 on a mismatch
 * or unreadable pin.
 */
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/pinned_values.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>

namespace pinned_values_test {
namespace {

class PinnedValuesTest : public ::testing::Test {
protected:
    // Pins are set without any handle, so they could outlive a test; hence the reset on both
    // sides.
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }
};

TEST_F(PinnedValuesTest, UnpinnedDigestSkipsTheComparisonAndSaysSo)
{
    // The log is closed before it is read back, so the whole line is compared.
    kit::TempDir dir;
    ASSERT_EQ(port_diagnostic_open((dir / "log").c_str()), 0);
    ASSERT_TRUE(port_pin_clear("startup.bin"));
    EXPECT_EQ(port_pin_check_digest("startup.bin", 0x1234), 1);
    port_diagnostic_close();
    std::string log = kit::read_text(dir / "log");
    EXPECT_EQ(log, "Native data: startup.bin digest not pinned (found 0x0000000000001234); digest check skipped\n");
}

TEST_F(PinnedValuesTest, PinnedDigestIsComparedExactly)
{
    // The two found values differ only in the lowest bit.
    ASSERT_TRUE(port_pin_set("startup.bin", "0x00000000000abcde"));
    EXPECT_EQ(port_pin_digest("startup.bin"), std::optional<uint64_t>(0xabcde));
    EXPECT_EQ(port_pin_check_digest("startup.bin", 0xabcde), 1);
    EXPECT_EQ(port_pin_check_digest("startup.bin", 0xabcdf), 0);
    port_pin_reset();
    EXPECT_FALSE(port_pin_digest("startup.bin").has_value());
}

TEST_F(PinnedValuesTest, UnknownKeysAndMalformedDigestsAreRefused)
{
    // An unknown key fails at once, but malformed text is stored and fails only at the check.
    // Checking against 0 catches a bad parse taken as zero: 0x10000000000000000 is 2^64, which
    // would wrap to 0.
    EXPECT_FALSE(port_pin_set("no-such-file.bin", "1"));
    ASSERT_TRUE(port_pin_set("survival.bin", "0xnothex"));
    EXPECT_FALSE(port_pin_digest("survival.bin").has_value());
    EXPECT_EQ(port_pin_check_digest("survival.bin", 0), 0);
    ASSERT_TRUE(port_pin_set("survival.bin", "0x10000000000000000"));
    EXPECT_FALSE(port_pin_digest("survival.bin").has_value());
    EXPECT_EQ(port_pin_check_digest("survival.bin", 0), 0);
}

} // namespace
} // namespace pinned_values_test
