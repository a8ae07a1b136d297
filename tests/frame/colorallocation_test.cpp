/*
 * Checks the stored form of one colour allocation and of a set of allocations, and the loader for
 * allocation files. Single allocations are written with framesupport::PutBytes and read back with
 * tTVMemoryStream::GetAs. A set is filled with Add, queried with Find and listed in stored order
 * by keys. The fixture's writeFile puts a long-string header in front of a streamed body so
 * LoadColorAllocations can read it, and messageOf turns whatever that loader throws into text.
 * RegisterClassesOnce runs before any put or get.
 */
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "frame/colorallocation.h"
#include "framesupport.h"

using testsupport::fromHex;
using testsupport::hex;

TEST(ColorAllocation, StoredFormAndVersionZero) {
  framesupport::RegisterClassesOnce();
  const tColorAllocation a(-2, 0x00112233, brushstyle::Cross);
  // After the two leading bytes come the version 01, Key -2 as FE FF FF FF, the colour 0x00112233
  // in little-endian order (33 22 11 00) and the hatch 06 for brushstyle::Cross.
  EXPECT_EQ(hex(framesupport::PutBytes(a)), QStringLiteral("0F 76 01 FE FF FF FF 33 22 11 00 06"));

  tTVMemoryStream s;
  // The second record starts with the same two bytes but has version 00 and no fields after it.
  s.SetData(fromHex("0F 76 01 FE FF FF FF 33 22 11 00 06 0F 76 00"));
  auto back = s.GetAs<tColorAllocation>();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Key, -2);
  EXPECT_EQ(back->Color, 0x00112233u);
  EXPECT_EQ(back->HatchStyle, brushstyle::Cross);
  // Version 0 holds nothing more; the fields stay 0.
  auto empty = s.GetAs<tColorAllocation>();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Key, 0);
  EXPECT_EQ(empty->Color, 0u);
  // A zero Status and a position equal to the size show that both records were read without error
  // and no byte was left over.
  EXPECT_EQ(s.Status, 0);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
}

#include <QFile>
#include <QTemporaryDir>

#include "base/stream/exceptions.h"

namespace {

struct ColorFiles : ::testing::Test {
  void SetUp() override { framesupport::RegisterClassesOnce(); }

  // The header is written as a long string and the body as raw bytes after it. The stream is a
  // local, so it is destroyed on return, before the caller reads the file.
  QString writeFile(const QString& name, const QByteArray& header, const QByteArray& body) {
    const QString file = tmp.filePath(name);
    tTVFileStream s(file, tTVFileStream::ModeCreate);
    s.WriteLongStrBytes(header);
    s.WriteBytes(body);
    return file;
  }
  // Returns an empty string if f throws nothing. An EDevException gives a fixed placeholder
  // instead of its message; its handler comes before the general Exception handler.
  static QString messageOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const EDevException&) {
      return QStringLiteral("<system exception>");
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  }
  QTemporaryDir tmp;
};

// Walks the collection by position, so the result shows the order the set keeps, not the order of
// adding.
std::vector<int32_t> keys(const tColorAllocations& set) {
  std::vector<int32_t> out;
  for (int i = 0; i < set.Collection().Count(); ++i) out.push_back(set.Collection().AllocationAt(i)->Key);
  return out;
}

}  // namespace

TEST_F(ColorFiles, KeysDescendingWithoutDuplicates) {
  tColorAllocations set;
  // Keys 5, 3, 9 and -1 are all new, so each Add succeeds.
  for (int32_t k : {5, 3, 9, -1}) EXPECT_TRUE(set.Add(MakeStreamable<tColorAllocation>(k, 0x0000FF, 0)));
  auto again = MakeStreamable<tColorAllocation>(5, 0x00FF00, 2);
  // A second key 5 is refused. The caller's pointer is still non-null afterwards, so the refused
  // item stays with the caller. Find(5) still returns the first colour.
  EXPECT_FALSE(set.Add(std::move(again)));
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(keys(set), (std::vector<int32_t>{9, 5, 3, -1}));
  ASSERT_NE(set.Find(5), nullptr);
  EXPECT_EQ(set.Find(5)->Color, 0x0000FFu);
  EXPECT_EQ(set.Find(-1)->Key, -1);
  EXPECT_EQ(set.Find(4), nullptr);

  // Stored form: version, then the collection as an object with its Duplicates byte.
  tColorAllocations one;
  one.Add(MakeStreamable<tColorAllocation>(7, 0x00FF0000, 5));
  // With one item the set's version 01 is followed by the collection object, its count 01 00, the
  // item record laid out as in the first test (key 07, colour 00 00 FF 00, hatch 05) and a closing
  // 00.
  EXPECT_EQ(hex(framesupport::PutBytes(one)),
            QStringLiteral("10 76 01 11 76 01 00 0A 00 0A 00 0F 76 01 07 00 00 00 00 00 FF 00 05 00"));
}

TEST_F(ColorFiles, LoadingTheAllocationFile) {
  tTVMemoryStream body;
  tColorAllocations set;
  // Each colour equals its key, so Find(3) returning colour 3 proves the look-up hit the right
  // record.
  for (int32_t k : {5, 3, 9}) set.Add(MakeStreamable<tColorAllocation>(k, static_cast<tColorRef>(k), 0));
  body.Put(&set);

  const QString good = writeFile(QStringLiteral("Zeitarten.dca"), "brelox COLORALLOCATIONS", body.Data());
  auto loaded = LoadColorAllocations(good);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(keys(*loaded), (std::vector<int32_t>{9, 5, 3}));
  EXPECT_EQ(loaded->Find(3)->Color, 3u);

  // A header with other text is refused with the "not an allocation file" message, even though the
  // body is valid.
  const QString shortHeader = writeFile(QStringLiteral("a.dca"), "BRELOX Colorallocation", body.Data());
  EXPECT_EQ(messageOf([&] { LoadColorAllocations(shortHeader); }),
            QStringLiteral("Bei der Datei \"%1\" handelt es sich nicht um eine Zuweisungsdatei.").arg(shortHeader));

  // The body is cut to its first 16 bytes, so reading stops inside the content and error -3 names
  // an incomplete file.
  const QString cut = writeFile(QStringLiteral("b.dca"), kColorAllocationsHeader, body.Data().left(16));
  EXPECT_EQ(messageOf([&] { LoadColorAllocations(cut); }),
            QStringLiteral("Fehler (-3) beim Lesen der Datei \"%1\". Die Datei ist unvollständig: sie endet mitten in "
                           "ihrem Inhalt.").arg(cut));

  const QString missing = tmp.filePath(QStringLiteral("fehlt.dca"));
  // Only the start and end of the message are compared; the error number between them is left
  // unchecked.
  EXPECT_TRUE(messageOf([&] { LoadColorAllocations(missing); })
                  .startsWith(QStringLiteral("Fehler (")));
  EXPECT_TRUE(messageOf([&] { LoadColorAllocations(missing); })
                  .endsWith(QStringLiteral(") beim Öffnen der Datei \"%1\". Die Datei oder der Ordner existiert nicht.")
                                .arg(missing)));

  // A set of version 0 holds no collection: look-ups find nothing instead of failing.
  const QString v0 = writeFile(QStringLiteral("v0.dca"), kColorAllocationsHeader, testsupport::fromHex("10 76 00"));
  // The body "10 76 00" is a set of version 0 with no collection behind it.
  auto empty = LoadColorAllocations(v0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Find(5), nullptr);
  EXPECT_EQ(empty->Collection().Count(), 0);
}
