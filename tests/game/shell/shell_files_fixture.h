// Shared set-up of the memory registry and ROM file layer tests: a fresh fault latch made current, empty
// registries and the C heap before and after every test, and a heap that counts or refuses.
#pragma once

#include "game/shell/base/fault_latch.h"
#include "game/shell/base/memory.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/rom_files.h"
#include "tests/case_name.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace shell_files_test {

using CaseName = kest_test::CaseName;

template <class Base = ::testing::Test> class Fixture : public Base {
protected:
    void SetUp() override { clean(); }
    void TearDown() override
    {
        clean();
        port_fault_set_current(nullptr);
    }
    // The latched fault text, "" when nothing is latched.
    std::string fault() const { return latch_.flag != 0 && latch_.text != nullptr ? latch_.text : ""; }

    FaultLatch latch_ {};

private:
    void clean()
    {
        latch_ = FaultLatch {};
        port_memory_set_heap(nullptr);
        port_reset_modules();
        port_fault_set_current(&latch_);
    }
};

// A heap over the C heap that counts what it hands out and takes back, and refuses while `refuse` is set.
struct HeapProbe {
    static inline uint64_t allocations = 0;
    static inline uint64_t releases = 0;
    static inline bool refuse = false;

    static void* allocate(size_t size)
    {
        if (refuse)
            return nullptr;
        ++allocations;
        return std::malloc(size);
    }
    static void release(void* pointer)
    {
        ++releases;
        std::free(pointer);
    }
    // Counters to zero, refusing off, and this heap under the registry (the fixture puts the C heap back).
    static void install()
    {
        allocations = 0;
        releases = 0;
        refuse = false;
        static const PortHeap heap = { allocate, release };
        port_memory_set_heap(&heap);
    }
};

} // namespace shell_files_test
