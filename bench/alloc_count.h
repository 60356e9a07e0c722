#pragma once
// Counts the calls of every global operator new in the process that links alloc_count.cpp.
// Benchmarks read the count around a tick to show that it takes nothing from the heap.
#include <cstdint>

namespace bench {

// Operator new calls (all forms) since the process started.
std::uint64_t AllocationCount();

}  // namespace bench
