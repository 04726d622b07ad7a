#include "game/shell/base/memory.h"

#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/lz77.h"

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
// The heap in use.
PortHeap heap = kCHeap;
// Owned heap blocks; taken in index order, free when the pointer is null.
MemoryBlock blocks[kMemoryBlockCount] = {};
// Read-only source areas, filled in order; never freed here.
MemoryBlock blobs[kMemoryBlobCount] = {};
// Blobs in use (0..16).
uint64_t blob_count = 0;

} // namespace

uint64_t port_memory_blob_length_from(const void* source)
{
    const auto at = reinterpret_cast<uintptr_t>(source);
    for (uint64_t i = blob_count; i-- > 0;) {
        const auto start = reinterpret_cast<uintptr_t>(blobs[i].pointer);
        // Written as a difference so that a blob reaching the end of the address space cannot wrap.
        if (at >= start && at - start < blobs[i].size)
            return blobs[i].size - (at - start);
    }
    return 0;
}

uint64_t port_memory_block_size_at(const void* pointer)
{
    for (const MemoryBlock& block : blocks)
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
    for (MemoryBlock& block : blocks) {
        if (block.pointer != nullptr)
            continue;
        void* pointer = heap.allocate(size);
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
    for (MemoryBlock& block : blocks) {
        if (block.pointer == pointer) {
            heap.release(pointer);
            block = MemoryBlock {};
            return;
        }
    }
    port_task_fault("free of unowned native memory");
}

uint64_t port_memory_blob(const void* pointer, uint64_t length)
{
    if (pointer == nullptr || length == 0 || blob_count >= kMemoryBlobCount) {
        if (blob_count >= kMemoryBlobCount)
            port_diagnostic("port_memory_blob: all %u blobs are registered", static_cast<unsigned>(kMemoryBlobCount));
        else
            port_diagnostic("port_memory_blob: %s", pointer == nullptr ? "no pointer" : "zero length");
        port_task_fault("invalid native memory blob");
        return 0;
    }
    blobs[blob_count] = MemoryBlock { const_cast<void*>(pointer), length };
    return ++blob_count;
}

void port_memory_reset()
{
    for (MemoryBlock& block : blocks) {
        if (block.pointer != nullptr)
            heap.release(block.pointer);
        block = MemoryBlock {};
    }
    for (MemoryBlock& blob : blobs)
        blob = MemoryBlock {};
    blob_count = 0;
}
KEST_MODULE_RESET(Memory, port_memory_reset)

const MemoryBlock* port_memory_blocks()
{
    return blocks;
}

void port_memory_set_heap(const PortHeap* replacement)
{
    heap = replacement != nullptr ? *replacement : kCHeap;
}

const PortHeap& port_memory_heap()
{
    return heap;
}
