#pragma once
// The processor time the calling thread has used so far, in milliseconds. Bounds on how much
// work a routine does are measured in it: a loaded machine stretches wall-clock time, not this.
#include <cstdint>
#include <ctime>

inline int64_t ThreadCpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
