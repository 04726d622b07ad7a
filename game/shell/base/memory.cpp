#include "game/shell/base/memory.h"

#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"

#include <cstdlib>

namespace {

void* c_allocate(size_t size)
{
    return std::malloc(size);
}

void c_release(void* pointer)
{
    std::free(pointer);
}

// The C heap, the default beneath the registry.
const PortHeap kCHeap = { c_allocate, c_release };
// The heap in use: a binding (port_memory_set_heap), which port_memory_reset leaves in place.
struct MemoryHeapState {
    PortHeap heap = kCHeap;
};
MemoryHeapState memory_heap;

// The registry, emptied by port_memory_reset (which frees the blocks first).
struct MemoryState {
    // Owned heap blocks; taken in index order, free when the pointer is null.
    MemoryBlock blocks[kMemoryBlockCount] = {};
    // Read-only source areas, filled in order; never freed here.
    MemoryBlock blobs[kMemoryBlobCount] = {};
    // Blobs in use (0..16).
    uint64_t blob_count = 0;
};
MemoryState memory;

} // namespace

uint64_t port_memory_blob_length_from(const void* source)
{
    const auto at = reinterpret_cast<uintptr_t>(source);
    for (uint64_t i = memory.blob_count; i-- > 0;) {
        const auto start = reinterpret_cast<uintptr_t>(memory.blobs[i].pointer);
        // Written as a difference so that a blob reaching the end of the address space cannot wrap.
        if (at >= start && at - start < memory.blobs[i].size)
            return memory.blobs[i].size - (at - start);
    }
    return 0;
}

uint64_t port_memory_block_size_at(const void* pointer)
{
    for (const MemoryBlock& block : memory.blocks)
        if (block.pointer != nullptr && block.pointer == pointer)
            return block.size;
    return 0;
}

void* Mem_Alloc(uint32_t size)
{
    if (size == 0 || size > kMemoryMaxAllocation) {
        port_diagnostic("Mem_Alloc: size %u not in 1..%u", size, static_cast<unsigned>(kMemoryMaxAllocation));
        port_task_fault("invalid native allocation size");
        return nullptr;
    }
    for (MemoryBlock& block : memory.blocks) {
        if (block.pointer != nullptr)
            continue;
        void* pointer = memory_heap.heap.allocate(size);
        if (pointer == nullptr) {
            port_diagnostic("Mem_Alloc: the heap refused %u bytes", size);
            port_task_fault("native allocation failed");
            return nullptr;
        }
        block.pointer = pointer;
        block.size = size;
        return pointer;
    }
    port_task_fault("native allocation registry exhausted");
    return nullptr;
}

void Mem_Free(void* pointer)
{
    if (pointer == nullptr)
        return;
    for (MemoryBlock& block : memory.blocks) {
        if (block.pointer == pointer) {
            memory_heap.heap.release(pointer);
            block = MemoryBlock {};
            return;
        }
    }
    port_task_fault("free of unowned native memory");
}

uint64_t port_memory_blob(const void* pointer, uint64_t length)
{
    if (pointer == nullptr || length == 0 || memory.blob_count >= kMemoryBlobCount) {
        if (memory.blob_count >= kMemoryBlobCount)
            port_diagnostic("port_memory_blob: all %u blobs are registered", static_cast<unsigned>(kMemoryBlobCount));
        else
            port_diagnostic("port_memory_blob: %s", pointer == nullptr ? "no pointer" : "zero length");
        port_task_fault("invalid native memory blob");
        return 0;
    }
    memory.blobs[memory.blob_count] = MemoryBlock { const_cast<void*>(pointer), length };
    return ++memory.blob_count;
}

void port_memory_reset()
{
    for (const MemoryBlock& block : memory.blocks)
        if (block.pointer != nullptr)
            memory_heap.heap.release(block.pointer);
    memory = MemoryState {};
}
KEST_MODULE_RESET(Memory, port_memory_reset)

const MemoryBlock* port_memory_blocks()
{
    return memory.blocks;
}

void port_memory_set_heap(const PortHeap* replacement)
{
    memory_heap.heap = replacement != nullptr ? *replacement : kCHeap;
}

const PortHeap& port_memory_heap()
{
    return memory_heap.heap;
}
