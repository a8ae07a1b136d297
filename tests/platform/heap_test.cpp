#include "platform/heap.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

// The mapping of this process that holds `address`: its name and its flags, from
// /proc/self/smaps (empty when none holds it).
struct Mapping {
  QString name;
  QStringList flags;
  qint64 residentKb = 0;
};

Mapping MappingOf(const void* address) {
  const auto a = reinterpret_cast<std::uintptr_t>(address);
  QFile smaps(QStringLiteral("/proc/self/smaps"));
  Mapping found;
  if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text)) return found;
  bool inside = false;
  for (const QByteArray& raw : smaps.readAll().split('\n')) {
    const QString line = QString::fromLatin1(raw);
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty()) continue;
    const qsizetype dash = parts[0].indexOf(QLatin1Char('-'));
    if (dash > 0 && !parts[0].endsWith(QLatin1Char(':'))) {
      bool ok1 = false, ok2 = false;
      const auto from = parts[0].left(dash).toULongLong(&ok1, 16);
      const auto to = parts[0].mid(dash + 1).toULongLong(&ok2, 16);
      if (inside) break;
      inside = ok1 && ok2 && from <= a && a < to;
      if (inside) found.name = parts.size() > 5 ? parts[5] : QString();
    } else if (inside && parts[0] == QStringLiteral("Rss:") && parts.size() > 1) {
      found.residentKb = parts[1].toLongLong();
    } else if (inside && parts[0] == QStringLiteral("VmFlags:")) {
      found.flags = parts.mid(1);
    }
  }
  return found;
}

// Whether the kernel fills in pages on request (madvise MADV_POPULATE_WRITE, Linux 5.14 on).
bool KernelFillsInOnRequest() {
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;
#endif
  const long page = sysconf(_SC_PAGESIZE);
  void* p = mmap(nullptr, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  const bool ok = madvise(p, static_cast<std::size_t>(page), MADV_POPULATE_WRITE) == 0;
  munmap(p, static_cast<std::size_t>(page));
  return ok;
}

// What the first open of a large study relies on: after the preparation, a block of the size
// of a study file's buffer comes from the heap, in a part the kernel was asked to back with
// huge pages and fills in by itself, and a freed block of that size is reused rather than
// mapped anew.
void CheckPreparedHeap() {
  ASSERT_TRUE(platform::PrepareHeap());
  EXPECT_TRUE(platform::PrepareHeap()) << "a second call answers as the first";

  constexpr std::size_t kBuffer = std::size_t{4} << 20;
  void* buffer = std::malloc(kBuffer);
  ASSERT_NE(buffer, nullptr);
  std::memset(buffer, 1, kBuffer);
  const void* middle = static_cast<char*>(buffer) + kBuffer / 2;
  const Mapping m = MappingOf(middle);
  EXPECT_EQ(m.name, QStringLiteral("[heap]"));
  EXPECT_TRUE(m.flags.contains(QStringLiteral("hg"))) << m.flags.join(QLatin1Char(' ')).toStdString();

  // The background filling-in: the reserve becomes resident without being touched (on kernels
  // that can fill in pages on request, Linux 5.14 on; older ones leave it to the first touch).
  if (KernelFillsInOnRequest()) {
    QElapsedTimer waited;
    waited.start();
    const qint64 wantedKb = static_cast<qint64>(platform::kHeapPrefilled / 1024) - 2048;
    while (MappingOf(middle).residentKb < wantedKb && waited.elapsed() < 30000)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(MappingOf(middle).residentKb, wantedKb);
  }
  std::free(buffer);

  void* again = std::malloc(kBuffer);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(MappingOf(again).name, QStringLiteral("[heap]"));
  std::free(again);
}

}  // namespace

// The preparation needs the heap as a program has it at start (its end unused): the check runs
// in a freshly started copy of the test program that runs only this test, whatever ran before
// it in this process.
TEST(HeapTest, PreparedHeapGivesLargeBlocksFromItsHugePageReserve) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator replaces the heap";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer's allocator replaces the heap";
#endif
#endif
  if (!QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
    GTEST_SKIP() << "this kernel has no transparent huge pages";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CheckPreparedHeap();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}
