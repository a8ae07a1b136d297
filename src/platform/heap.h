#pragma once
// Preparation of the main thread's heap at program start, for the memory a large study takes
// when it is opened (the whole file in memory and a few hundred bytes per measuring point).
//
// Every page the heap takes from the system costs a page fault at its first use; on a
// virtual machine that is tens of microseconds each, and a study of 100,000 points touches
// some 5,000 fresh pages at its first open in a process. So, on Linux with glibc:
// - the heap is extended once by a reserve (kHeapReserve bytes, address space only: nothing
//   is touched) that the kernel is asked to back with transparent huge pages
//   (madvise MADV_HUGEPAGE), so that it faults in 2 MB at a time; where transparent huge
//   pages are switched off ("never") the request changes nothing;
// - freed memory at the heap's end is given back to the system only above twice that
//   reserve (M_TRIM_THRESHOLD), so the reserve keeps its huge-page setting;
// - blocks up to 32 MB come from the heap instead of fresh mappings of their own
//   (M_MMAP_THRESHOLD): the buffer a study file is read into is reused from one open to the
//   next instead of faulting in anew each time.
// Under an address sanitizer or another allocator that replaces malloc, nothing is done.
#include <cstddef>

namespace platform {

inline constexpr std::size_t kHeapReserve = std::size_t{64} << 20;

// Call once at the start of main(), before the application object. Answers whether the
// reserve was set up and marked for huge pages; a second call does nothing and answers the
// first call's answer.
bool PrepareHeap();

}  // namespace platform
