// Randomized inputs for the directory and cached-file readers: random bytes and mutations
// of valid files, from a fixed seed, bounded in time. TALU_FUZZ_ITERATIONS raises the
// number of inputs for a longer run by hand.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <random>

#include "base/collections/collection.h"
#include "base/collections/itemcollection.h"
#include "base/collections/markierungen.h"
#include "base/collections/stringcollection.h"
#include "base/collections/collectiontestsupport.h"
#include "common/testsupport.h"
#include "readerexercise.h"

namespace {

// A valid framed file: objects of the collection family, named parts and a directory.
QByteArray ValidFile(const QString& path) {
  {
    tCachedStream s(path, tTVFileStream::ModeCreate, true, true);
    tStringCollection strings(2, 2);
    strings.Insert(QStringLiteral("Maß"));
    strings.Insert(QStringLiteral("Öl"));
    s.Put(&strings);
    tMarkierungen marks(1, 1);
    marks.Mark(66);
    s.Put(&marks);
    tStreamDirectory dir;
    TExItemCollection items(2, 2);
    items.SetRangeText(QStringLiteral("1-3"));
    dir.PutNamed(QStringLiteral("werte"), items, s);
    tCollection objects(2, 2);
    objects.Insert(std::make_unique<collectiontest::tKeyItem>(5, QStringLiteral("x")));
    objects.Insert(std::make_unique<tSortedItemCollection>(1, 1));
    dir.PutNamed(QStringLiteral("objekte"), objects, s);
    dir.Store(s);
    EXPECT_EQ(s.Close(), 0);
  }
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

}  // namespace

TEST(ReaderFuzz, DamagedInputsEndWithAStatus) {
  collectiontest::Registry registry;
  QTemporaryDir dir;
  const QString scratch = dir.filePath(QStringLiteral("fuzz.bin"));
  const QByteArray valid = ValidFile(dir.filePath(QStringLiteral("valid.bin")));
  ASSERT_GT(valid.size(), 100);

  int iterations = 5000;
  if (qEnvironmentVariableIsSet("TALU_FUZZ_ITERATIONS"))
    iterations = qEnvironmentVariableIntValue("TALU_FUZZ_ITERATIONS");
  const bool bounded = !qEnvironmentVariableIsSet("TALU_FUZZ_ITERATIONS");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);

  std::mt19937 rng(20261212);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int run = 0;
  for (; run < iterations; ++run) {
    if (bounded && std::chrono::steady_clock::now() > deadline) break;
    QByteArray data;
    switch (pick(4)) {
      case 0: {  // random bytes, sometimes framed or with a trailer
        data.resize(pick(200));
        for (auto& c : data) c = static_cast<char>(rng());
        if (pick(2)) data += "%KWSDIR%";
        break;
      }
      case 1: {  // flipped bytes of a valid file
        data = valid;
        for (int k = 1 + pick(4); k > 0; --k) data[pick(data.size())] = static_cast<char>(rng());
        break;
      }
      case 2: {  // truncated or extended
        data = valid.left(pick(valid.size()));
        if (pick(2)) data += valid.right(pick(40));
        break;
      }
      default: {  // the plain contents with damage, so the checksum does not stop the reader
        data = valid.mid(8, valid.size() - 32);
        for (int k = 1 + pick(3); k > 0; --k) data[pick(data.size())] = static_cast<char>(rng());
        break;
      }
    }
    readerexercise::Exercise(data, scratch);
    testsupport::presenter().clear();
  }
  EXPECT_GT(run, 100);
}
