#include "platform/heap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TALU_HEAP_REPLACED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALU_HEAP_REPLACED 1
#endif
#endif

namespace platform {
namespace {

#if defined(__GLIBC__) && defined(__linux__) && !defined(TALU_HEAP_REPLACED)
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
constexpr int kMmapThreshold = 32 << 20;
// glibc takes blocks below its largest mmap threshold (32 MB) from the heap: the reserve is
// taken in pieces, which follow each other at the heap's end.
constexpr std::size_t kPiece = std::size_t{16} << 20;
constexpr int kPieces = static_cast<int>(kHeapReserve / kPiece);
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels answer EINVAL, and nothing happens
#endif

bool Prepare() {
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHeapReserve));
  void* pieces[kPieces] = {};
  bool contiguous = true;
  for (int i = 0; i < kPieces; ++i) {
    pieces[i] = std::malloc(kPiece);
    if (!pieces[i]) {
      contiguous = false;
      break;
    }
    if (i > 0) {
      const auto prev = reinterpret_cast<std::uintptr_t>(pieces[i - 1]);
      const auto here = reinterpret_cast<std::uintptr_t>(pieces[i]);
      // Next to each other: only the allocator's chunk header in between.
      if (here < prev + kPiece || here > prev + kPiece + 64) contiguous = false;
    }
  }
  bool marked = false;
  if (contiguous) {
    const auto begin = reinterpret_cast<std::uintptr_t>(pieces[0]);
    const auto last = reinterpret_cast<std::uintptr_t>(pieces[kPieces - 1]) + kPiece;
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Only when the pieces are the end of the heap (the allocator is glibc's own): the pages
    // between the first and the last 2 MB boundary are marked. Nothing has touched them yet.
    if (last <= end && end - last <= kHugePage) {
      const std::uintptr_t from = (begin + kHugePage - 1) & ~(kHugePage - 1);
      const std::uintptr_t to = end & ~(kHugePage - 1);
      if (to > from) {
        marked = madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
        // The kernel fills in the first part in the background, while the program starts and
        // the user chooses a study. Filling in pages never changes what they hold.
        const std::uintptr_t filled = std::min(to, from + kHeapPrefilled);
        // Without a thread to spare (a process or thread limit) the pages are filled in at
        // their first touch, as without the preparation.
        try {
          std::thread([from, filled] {
            madvise(reinterpret_cast<void*>(from), filled - from, MADV_POPULATE_WRITE);
          }).detach();
        } catch (const std::system_error&) {
        }
      }
    }
  }
  // Freed, the pieces become the heap's end again, below the trim threshold.
  for (int i = kPieces - 1; i >= 0; --i) std::free(pieces[i]);
  return marked;
}
#else
bool Prepare() { return false; }
#endif

}  // namespace

bool PrepareHeap() {
  static const bool prepared = Prepare();
  return prepared;
}

}  // namespace platform
