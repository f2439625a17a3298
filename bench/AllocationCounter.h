#pragma once

#include <cstdint>

// Counts every heap allocation of the bench binary (operator new is replaced in
// AllocationCounter.cpp), so a benchmark can report allocations per iteration.
namespace bench {

uint64_t AllocationCount();

}  // namespace bench
