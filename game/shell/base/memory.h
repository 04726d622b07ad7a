// The memory registry behind the game logic's heap, and the read-only source areas it may decompress from.
//
// Every block that the game logic obtains through Mem_Alloc is recorded with its size, so that a decoder can be
// bounded by the real size of its destination, and all of it is released as a whole by port_memory_reset before
// each battle and at shut-down. Violations are reported through port_task_fault (fault_latch.h); outside a
// guarded step the function then answers its failure value (nullptr or 0).
#pragma once

#include <cstddef>
#include <cstdint>

// One entry of the registry: a heap block (or a read-only blob) and its size in bytes; pointer nullptr = free.
struct MemoryBlock {
    void* pointer;
    uint64_t size;
};

// Entries of owned heap blocks and of read-only blobs.
inline constexpr uint32_t kMemoryBlockCount = 128;
inline constexpr uint32_t kMemoryBlobCount = 16;
// The largest block Mem_Alloc hands out: 32 MiB.
inline constexpr uint32_t kMemoryMaxAllocation = 32u * 1024u * 1024u;

// A new heap block of exactly `size` bytes (1..32 MiB, contents not cleared) recorded in the lowest free entry;
// nullptr after the fault "invalid native allocation size", "native allocation failed" or "native allocation
// registry exhausted".
void* Mem_Alloc(uint32_t size);
// Frees a block Mem_Alloc handed out; nullptr does nothing; any other pointer faults "free of unowned native
// memory" and frees nothing.
void Mem_Free(void* pointer);
// Registers a read-only source area (not owned) and answers the new blob count 1..16; a null pointer, a zero
// length or a seventeenth blob faults "invalid native memory blob" and answers 0.
uint64_t port_memory_blob(const void* pointer, uint64_t length);
// Frees every block, clears every entry and forgets the blobs. Every pointer Mem_Alloc returned is invalid after.
void port_memory_reset();
// The length of the registered data from `source` to the end of the last blob that holds it, or 0 when none does.
uint64_t port_memory_blob_length_from(const void* source);
// The recorded size of the block that starts exactly at `pointer` (a block Mem_Alloc handed out), or 0 when no
// block does.
uint64_t port_memory_block_size_at(const void* pointer);

// The 128 entries of owned blocks, for inspection.
const MemoryBlock* port_memory_blocks();

// The heap beneath the registry and the temporary buffers of the ROM file layer: std::malloc / std::free unless
// replaced. Tests replace it to make the heap refuse or to count; the replacement must hand out and accept blocks
// of the C heap, because blocks may be freed after it has been taken back.
struct PortHeap {
    void* (*allocate)(size_t size);
    void (*release)(void* pointer);
};
// Replaces the heap (nullptr: back to std::malloc / std::free).
void port_memory_set_heap(const PortHeap* heap);
// The heap in use.
const PortHeap& port_memory_heap();
