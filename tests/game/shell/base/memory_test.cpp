/*
 * Exercises the allocator's fixed registry of live blocks and its list of numbered blobs. A
 * refused call returns null or 0 and leaves a message that fault() reads, so the tests check the
 * result, the message and the registry entries together. Expected entry numbers count from 0,
 * which relies on each test starting with an empty registry. Tests that need to count releases or
 * make the heap refuse install HeapProbe before allocating.
 */
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/memory.h"
#include "tests/game/shell/shell_files_fixture.h"
#include "tests/param_tables.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace memory_test {
namespace {

using shell_files_test::Fixture;
using shell_files_test::HeapProbe;

// These messages are compared in full with fault(), so a change of wording in the allocator has to
// be repeated here.
constexpr const char* kSizeFault = "invalid native allocation size";
constexpr const char* kExhaustedFault = "native allocation registry exhausted";
constexpr const char* kUnownedFault = "free of unowned native memory";
constexpr const char* kBlobFault = "invalid native memory blob";

// ---- Mem_Alloc sizes

struct SizeCase {
    const char* name;
    uint32_t size;
    const char* fault; // nullptr: the allocation succeeds
};

// The upper limit is inclusive: 32 MiB is 33554432 bytes and passes, while 33554433 is refused.
const SizeCase kSizes[] = {
    { "Zero", 0, kSizeFault },
    { "One", 1, nullptr },
    { "Largest", 32u * 1024u * 1024u, nullptr },
    { "OneAboveLargest", 32u * 1024u * 1024u + 1u, kSizeFault },
    { "Huge", 0xFFFFFFFFu, kSizeFault },
};

class MemAllocSizeTest : public Fixture<kest_test::TableTest<SizeCase>> { };

KEST_TABLE_TEST(MemAllocSizeTest, AcceptsOneByteToThirtyTwoMebibytes)
{
    const SizeCase& c = table_row();
    auto* block = static_cast<uint8_t*>(Mem_Alloc(c.size));
    if (c.fault != nullptr) {
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(fault(), c.fault);
        // A refused size must not use up a registry entry.
        EXPECT_EQ(port_memory_blocks()[0].pointer, nullptr);
        return;
    }
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(port_memory_blocks()[0].pointer, block);
    EXPECT_EQ(port_memory_blocks()[0].size, c.size);
    block[0] = 1; // both ends are usable (the sanitizers check)
    // For the one-byte block this is the same byte as block[0].
    block[c.size - 1] = 2;
}

KEST_TABLE(Memory, MemAllocSizeTest, kest_test::table_rows(kSizes), shell_files_test::CaseName());

// ---- the registry of blocks

class MemoryRegistryTest : public Fixture<> { };

TEST_F(MemoryRegistryTest, TheHundredTwentyNinthLiveBlockIsRefusedAndAFreedEntryIsReusedFirst)
{
    std::vector<void*> live;
    for (uint32_t i = 0; i < kMemoryBlockCount; ++i) {
        // Sizes differ from block to block, and block i is expected in entry i, which the checks
        // on entries 5 and 9 depend on.
        live.push_back(Mem_Alloc(8 + i));
        ASSERT_NE(live.back(), nullptr) << "block " << i;
    }
    EXPECT_EQ(Mem_Alloc(8), nullptr);
    EXPECT_EQ(fault(), kExhaustedFault);

    // Clears the exhaustion message, so the empty fault() at the end speaks for the frees and the
    // reuse alone.
    latch_ = FaultLatch {};
    // Entry 9 is freed before entry 5, yet the next block goes into 5, so the entry that has been
    // free longest is not the one picked.
    Mem_Free(live[9]);
    Mem_Free(live[5]);
    EXPECT_EQ(port_memory_blocks()[5].pointer, nullptr);
    void* again = Mem_Alloc(100);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(port_memory_blocks()[5].pointer, again);
    EXPECT_EQ(port_memory_blocks()[5].size, 100u);
    EXPECT_EQ(port_memory_blocks()[9].pointer, nullptr);
    EXPECT_EQ(fault(), "");
}

TEST_F(MemoryRegistryTest, FreeOfNullDoesNothing)
{
    void* block = Mem_Alloc(16);
    Mem_Free(nullptr);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(port_memory_blocks()[0].pointer, block);
}

struct UnownedCase {
    const char* name;
    // A function and not a fixed pointer, because two of the bad pointers are derived from a block
    // that exists only once the test runs.
    void* (*pointer_to_free)(void* owned); // given a live block, the pointer handed to Mem_Free
};

// A block of the test itself, never known to the registry.
uint8_t foreign_block[16];

// The lambdas capture nothing, so they convert to plain function pointers. The explicit void*
// return types are needed where the body yields a uint8_t*, as the conversion requires an exact
// match.
const UnownedCase kUnowned[] = {
    { "AlreadyFreed",
        [](void* owned) {
            Mem_Free(owned);
            return owned;
        } },
    { "InsideABlock", [](void* owned) -> void* { return static_cast<uint8_t*>(owned) + 1; } },
    { "NotFromTheRegistry", [](void*) -> void* { return foreign_block; } },
};

class MemFreeUnownedTest : public Fixture<kest_test::TableTest<UnownedCase>> { };

KEST_TABLE_TEST(MemFreeUnownedTest, FaultsAndFreesNothing)
{
    HeapProbe::install();
    void* owned = Mem_Alloc(32);
    void* other = Mem_Alloc(32);
    void* target = table_row().pointer_to_free(owned);
    // Read after pointer_to_free, because the AlreadyFreed case makes one legitimate release in
    // there that must not be counted against the bad free.
    const uint64_t releases = HeapProbe::releases;
    Mem_Free(target);
    EXPECT_EQ(fault(), kUnownedFault);
    EXPECT_EQ(HeapProbe::releases, releases);
    EXPECT_EQ(port_memory_blocks()[1].pointer, other);
}

KEST_TABLE(Memory, MemFreeUnownedTest, kest_test::table_rows(kUnowned), shell_files_test::CaseName());

TEST_F(MemoryRegistryTest, RefusedHeapLeavesTheEntryFree)
{
    HeapProbe::install();
    void* first = Mem_Alloc(16);
    HeapProbe::refuse = true;
    EXPECT_EQ(Mem_Alloc(16), nullptr);
    EXPECT_EQ(fault(), "native allocation failed");
    EXPECT_EQ(port_memory_blocks()[0].pointer, first);
    // The refused block would have taken entry 1, so its pointer and size must both still be
    // clear.
    EXPECT_EQ(port_memory_blocks()[1].pointer, nullptr);
    EXPECT_EQ(port_memory_blocks()[1].size, 0u);
}

TEST_F(MemoryRegistryTest, ResetFreesEveryBlockAndForgetsTheBlobs)
{
    HeapProbe::install();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Mem_Alloc(64), nullptr);
    static const uint8_t area[8] = {};
    ASSERT_EQ(port_memory_blob(area, sizeof area), 1u);
    port_memory_reset();
    EXPECT_EQ(HeapProbe::releases, 3u);
    for (uint32_t i = 0; i < kMemoryBlockCount; ++i)
        ASSERT_EQ(port_memory_blocks()[i].pointer, nullptr) << "entry " << i;
    // Getting number 1 again for the same area shows that the reset also restarted the blob list.
    EXPECT_EQ(port_memory_blob(area, sizeof area), 1u);
}

TEST_F(MemoryRegistryTest, FaultInsideAGuardedStepLeavesTheStep)
{
    // Static, because the step is a captureless lambda and could not reach an ordinary local
    // variable.
    static int reached;
    reached = 0;
    const int result = port_fault_guarded(
        &latch_,
        [](void*) {
            reached = 1;
            Mem_Alloc(0);
            reached = 2;
        },
        nullptr);
    EXPECT_EQ(result, -1);
    // Inside a guarded step the fault does not come back as a null result: control leaves the
    // lambda from within Mem_Alloc, so the assignment of 2 is not reached.
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(fault(), kSizeFault);
    port_fault_set_current(&latch_);
}

// ---- blobs

TEST_F(MemoryRegistryTest, SixteenBlobsAreAcceptedThenRefusedUntilReset)
{
    // One byte for each blob of the first loop, which runs from area + 0 to area + 15; raising
    // kMemoryBlobCount means enlarging this array.
    static const uint8_t area[16] = {};
    for (uint64_t i = 1; i <= kMemoryBlobCount; ++i)
        ASSERT_EQ(port_memory_blob(area + i - 1, 1), i);
    // Numbers start at 1, which leaves 0 free to mean refused.
    EXPECT_EQ(port_memory_blob(area, 1), 0u);
    EXPECT_EQ(fault(), kBlobFault);

    port_memory_reset();
    // The same area is registered sixteen times and gets a new number each time, so repeats are
    // not merged.
    for (uint64_t i = 1; i <= kMemoryBlobCount; ++i)
        ASSERT_EQ(port_memory_blob(area, sizeof area), i);
}

TEST_F(MemoryRegistryTest, BlobNeedsAnAreaAndALength)
{
    static const uint8_t area[4] = {};
    EXPECT_EQ(port_memory_blob(nullptr, 4), 0u);
    EXPECT_EQ(fault(), kBlobFault);
    // Without clearing the latch, the message of the first refusal could satisfy the second check.
    latch_ = FaultLatch {};
    EXPECT_EQ(port_memory_blob(area, 0), 0u);
    EXPECT_EQ(fault(), kBlobFault);
    // Neither refusal took a slot.
    latch_ = FaultLatch {};
    EXPECT_EQ(port_memory_blob(area, 4), 1u);
}

} // namespace
} // namespace memory_test
