#pragma once
// Preparation of the main thread's heap at program start, for the memory a large study takes
// when it is opened (the whole file in memory and a few hundred bytes per measuring point).
//
// Every page the heap takes from the system is filled in by the kernel at its first use; on a
// virtual machine that costs tens of microseconds a page, and a study of 100,000 points
// touches some 5,000 fresh pages (20 MB) at its first open in a process, which then took two
// to three times as long as every later open. So, on Linux with glibc:
// - the heap is extended once by a reserve of kHeapReserve bytes, which the kernel is asked to
//   back with transparent huge pages (madvise MADV_HUGEPAGE: filled in 2 MB at a time; where
//   transparent huge pages are switched off the request changes nothing);
// - a background thread has the kernel fill in the first kHeapPrefilled bytes of it right away
//   (MADV_POPULATE_WRITE), so that this cost falls while the program starts and the user
//   chooses a study, not during the open; the program's resident memory grows by that much;
// - freed memory at the heap's end is given back to the system only above twice the reserve
//   (M_TRIM_THRESHOLD), so the reserve keeps its setting and its filled-in pages;
// - blocks up to 32 MB come from the heap instead of fresh mappings of their own
//   (M_MMAP_THRESHOLD): the buffer a study file is read into is reused from one open to the
//   next instead of being filled in anew each time.
// Under an address sanitizer or another allocator that replaces malloc, nothing is done.
#include <cstddef>

namespace platform {

inline constexpr std::size_t kHeapReserve = std::size_t{64} << 20;
inline constexpr std::size_t kHeapPrefilled = std::size_t{32} << 20;

// Call once at the start of main(), before the application object. Answers whether the
// reserve was set up and marked for huge pages; a second call does nothing and answers the
// first call's answer.
bool PrepareHeap();

}  // namespace platform
