/*
 * Tests the named-part directory written at the end of a stream: its stored bytes, how names are
 * normalised, and how Load treats missing, damaged or foreign trailers. A directory is filled with
 * PutNamed, which writes a part and records its name, class id and position. Store then appends
 * the entries, followed by a trailer of one zero byte, the 4-byte directory start and the 8-byte
 * marker "%KWSDIR%". Load finds the directory through that trailer and restores the read position
 * afterwards.
 */
#include <gtest/gtest.h>

#include "base/stream/streamdirectory.h"
#include "base/collections/collectiontestsupport.h"
#include "common/testsupport.h"
#include "base/stream/tvstream.h"

using namespace collectiontest;
using testsupport::fromHex;
using testsupport::hex;

namespace {

class StreamDirectoryTest : public ::testing::Test {
 protected:
  // Kept for each test's lifetime so the key item class used in the directory entries can be
  // stored and loaded.
  Registry registry;
};

}  // namespace

TEST_F(StreamDirectoryTest, EmptyDirectoryIsNineteenBytes) {
  tTVMemoryStream s;
  tStreamDirectory dir;
  dir.Store(s);
  // Count 0 and no entries, then the 13-byte trailer with start 0, giving 6 + 13 = 19 bytes.
  EXPECT_EQ(hex(s.Data()), "00 00 0A 00 0A 00 00 00 00 00 00 25 4B 57 53 44 49 52 25");
  s.SetPosition(0);
  EXPECT_TRUE(tStreamDirectory::IsAtDirectory(s));
  // Detecting the directory leaves the read position where it was.
  EXPECT_EQ(s.Position, 0);
}

TEST_F(StreamDirectoryTest, NamedPartsAreWrittenAndFoundAgain) {
  tTVMemoryStream s;
  s.WriteU16(0xBEEF);  // ordinary contents
  tStreamDirectory dir;
  tKeyItem first(7, "x");
  dir.PutNamed(QStringLiteral("zweiter Teil"), first, s);
  tKeyItem second(8, "y");
  dir.PutNamed(QStringLiteral("Änderungen"), second, s);
  const int64_t start = s.GetPosition();
  dir.Store(s);
  // Names compare as Windows code-page bytes: "ZWEITER TEIL" (Z = 5A) comes before
  // "ÄNDERUNGEN" (Ä = C4, stored as the DOS byte 8E). Entry: id 24500, name, the class id
  // 60101, the position.
  const QByteArray data = s.Data();
  // The first 16-bit word is the entry count, 2.
  EXPECT_EQ(hex(data.mid(start, 6)), "02 00 0A 00 0A 00");
  // Entry: id 0x5FB4 = 24500, name length 12, the upper-cased name, class id 0xEAC5 = 60101,
  // position 2.
  EXPECT_EQ(hex(data.mid(start + 6, 21)).toStdString(),
            "B4 5F 0C 5A 57 45 49 54 45 52 20 54 45 49 4C C5 EA 02 00 00 00");
  EXPECT_EQ(hex(data.mid(start + 27, 19)).toStdString(),
            "B4 5F 0A 8E 4E 44 45 52 55 4E 47 45 4E C5 EA 06 00 00 00");
  // The byte before the start field must be zero.
  EXPECT_EQ(hex(data.right(13)), "00 " + hex(data.right(12).left(4)) + " 25 4B 57 53 44 49 52 25");
  EXPECT_EQ(data.right(12).left(4), fromHex("0A 00 00 00"));
  // 2 bytes of 0xBEEF plus two key item parts of 4 bytes each, at positions 2 and 6, put the
  // directory at 10.
  EXPECT_EQ(start, 10);

  tTVMemoryStream r;
  r.SetData(data);
  r.SetPosition(2);
  tStreamDirectory back;
  back.Load(r);
  EXPECT_EQ(r.Position, 2) << "Load keeps the position";
  ASSERT_EQ(back.Count(), 2);
  EXPECT_FALSE(tStreamDirectory::IsAtDirectory(r));
  // Lookup ignores case, because the query is upper-cased like the stored names.
  tStreamItem* entry = back.Find(QStringLiteral("Zweiter TEIL"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->ClassID, kKeyItemClassID);
  r.SetPosition(entry->Position);
  auto obj = r.GetObjectByID(entry->ClassID);
  ASSERT_TRUE(obj);
  EXPECT_EQ(static_cast<tKeyItem*>(obj.get())->Tag, "x");
  EXPECT_FALSE(tStreamDirectory::IsAtDirectory(r));
  r.SetPosition(back.Find(QStringLiteral("änderungen"))->Position);
  obj = r.GetObjectByID(kKeyItemClassID);
  EXPECT_EQ(static_cast<tKeyItem*>(obj.get())->Tag, "y");
  // The second part runs from 6 to 10, so reading it leaves the position exactly at the directory
  // start.
  EXPECT_TRUE(tStreamDirectory::IsAtDirectory(r)) << "the second part ends where the directory starts";
  EXPECT_EQ(back.Find(QStringLiteral("fehlt")), nullptr);
}

TEST_F(StreamDirectoryTest, NamesAreCutAndUpperCasedAndMustBeUnique) {
  tTVMemoryStream s;
  tStreamDirectory dir;
  tKeyItem item(1, "a");
  const QString longName = QStringLiteral("abcdefghijklmnopqrstuvwxyzäöüß0123456789");
  dir.PutNamed(longName, item, s);
  // The name is cut to 30 characters and then upper-cased. The characters at positions 31 onward
  // are dropped.
  EXPECT_EQ(dir.Entry(0)->Name, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜß"));
  const int64_t size = s.Size;
  try {
    // After cutting and upper-casing, this name equals the first one, so the second PutNamed is
    // refused.
    dir.PutNamed(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZäöüß-anders"), item, s);
    ADD_FAILURE() << "a second entry of the same name was accepted";
  } catch (const EStreamDirectory& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("In der Datei existiert bereits ein Eintrag mit dem "
                                          "Namen \"ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜß\"."));
  }
  EXPECT_EQ(s.Size, size) << "nothing written for the refused part";
  EXPECT_EQ(dir.Count(), 1);
}

TEST_F(StreamDirectoryTest, StreamsWithoutAValidTrailerHaveNoDirectory) {
  tStreamDirectory filled;
  tTVMemoryStream w;
  tKeyItem item(1, "a");
  filled.PutNamed(QStringLiteral("A"), item, w);
  filled.Store(w);
  const QByteArray good = w.Data();

  // Each case lacks a usable trailer: too few bytes, a damaged marker, or a start outside the
  // stream (0x7FFFFFFF, or -2).
  const QByteArray cases[] = {
      QByteArray(),
      fromHex("25 4B 57 53 44 49 52 25"),
      fromHex("00 00 00 00 25 4B 57 53 44 49 52 25"),  // 12 bytes: too short
      good.left(good.size() - 1) + "X",                 // marker damaged
      good.left(good.size() - 12) + fromHex("FF FF FF 7F") + "%KWSDIR%",  // start beyond
      good.left(good.size() - 12) + fromHex("FE FF FF FF") + "%KWSDIR%",  // start negative
  };
  for (const QByteArray& data : cases) {
    tTVMemoryStream s;
    s.SetData(data);
    tStreamDirectory dir;
    tKeyItem kept(2, "kept");
    tTVMemoryStream scratch;
    // An entry is added before Load so the count shows that Load leaves the directory untouched
    // when no directory is found.
    dir.PutNamed(QStringLiteral("VORHER"), kept, scratch);
    dir.Load(s);
    EXPECT_EQ(dir.Count(), 1) << hex(data).toStdString() << ": left as it was";
    EXPECT_FALSE(tStreamDirectory::IsAtDirectory(s));
    // An absent directory is not an error, so the status stays 0.
    EXPECT_EQ(s.GetStatus(), 0);
  }
}

TEST_F(StreamDirectoryTest, ForeignObjectsInADirectoryAreRefused) {
  // A directory whose one entry is stored as a collection (id 50) instead of an entry.
  const QByteArray data = fromHex("01 00 0A 00 0A 00 32 00 00 00 00 00 00 00 00 00 00 00 00 00 00") +
                          "%KWSDIR%";
  tTVMemoryStream s;
  s.SetData(data);
  tStreamDirectory dir;
  dir.Load(s);
  // The entry is read as an object of id 50, which is not a directory entry. Load sets the read
  // error but still keeps a slot for the count.
  EXPECT_EQ(s.GetStatus(), streamstatus::ReadError);
  ASSERT_EQ(dir.Count(), 1);
  // The refused entry's slot holds nullptr, and Find skips it without failing.
  EXPECT_EQ(dir.At(0), nullptr);
  EXPECT_EQ(dir.Find(QStringLiteral("X")), nullptr);
}
