// Counts the heap allocations a benchmark makes: linking alloc_counter.cpp replaces the global operator new of the
// benchmark program with one that counts.
#pragma once

#include <cstdint>

// Heap allocations made through operator new since the program started.
uint64_t bench_allocations();
