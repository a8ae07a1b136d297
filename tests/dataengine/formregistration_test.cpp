// The registration of the form engine's stored classes, and dictionaries that hold older
// layouts or classes nobody registered.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "base/fields/fieldtestsupport.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "dataengine/classdictionary.h"
#include "dataengine/forms/registerforms.h"
#include "dataengine/registerclasses.h"
#include "formtestsupport.h"

using fieldtest::Bytes;
using formtest::MessageOf;

namespace {

// Each test runs with its own fieldtest::Registry member and its own temporary dictionary
// directory.
struct FormRegistration : ::testing::Test {
  fieldtest::Registry registry;
  QTemporaryDir dir;
  // The global dictionary is freed in the destructor, so this also happens when a test stops at a
  // failed assertion.
  ~FormRegistration() override { FreeClassDictionary(); }

  // The ASSERT returns from Write early when the file cannot be opened, and the test goes on
  // without the file.
  void Write(const QByteArray& bytes) {
    QFile f(dir.filePath(QStringLiteral("brelox.ddd")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

// 31 form class ids; with the 4 database ids below, 35 in all.
const uint16_t kFormIds[] = {26000, 26001, 26002, 26070, 26004, 26038, 26039, 26040,
                             26003, 26006, 26007, 26008, 26009, 26010, 26011, 26014,
                             26012, 26020, 26021, 26042, 26022, 26023, 26043, 26024,
                             26025, 26026, 26027, 26028, 26035, 26036, 26037};
const uint16_t kDBClassIds[] = {27037, 27041, 27045, 27046};

// True when the stream registry can create class id.
bool Registered(uint16_t id) { return FindStreamClass(id, true) != nullptr; }

// A dictionary file: no stored class descriptions, then one form class 30010 "Druck" with one
// print type "Formular" whose only version holds the given objects.
QByteArray Dictionary(const QByteArray& objects, int objectCount) {
  Bytes b;
  b.u16(0).u16(5).u16(5).u8(0);  // class descriptions: none
  b.u16(1).u16(5).u16(5);        // form classes
  b.u16(26001).u16(30010).str("Druck");
  b.u16(1).u16(5).u16(5);
  b.u16(26002).str("Formular").u8(5).u16(2100).u16(2970);
  b.u16(1).u16(5).u16(5);
  // Print layout 26020. objectCount is written here separately from objects, so the caller must
  // pass the real number of objects.
  b.u16(26020).u8(0).u16(objectCount).u16(10).u16(5).raw(objects);
  b.u16(1).str("V1").u8(0);                             // version number, name, flags
  b.u32(200).u32(200).u32(100).u32(200).u8(1).u8(0).u8(0);  // margins, header, texts
  b.u8(0);  // versions: no duplicates
  b.u8(0);  // types
  b.u8(0);  // form classes
  return b.b;
}

// Takes b by value and returns the extended copy, so callers assign the result back. Left, top,
// right, bottom are written as u32, with negative values in two's complement.
Bytes Rect(Bytes b, int l, int t, int r, int bottom) {
  return b.u32(static_cast<uint32_t>(l)).u32(static_cast<uint32_t>(t))
      .u32(static_cast<uint32_t>(r)).u32(static_cast<uint32_t>(bottom));
}

// An 8-byte bit set preceded by its length byte 8. Number n sets bit n % 8 of byte n / 8, so 44
// sets bit 4 of byte 5, which is 0x10.
Bytes Set(std::initializer_list<int> numbers) {
  uint8_t bytes[8] = {};
  for (int n : numbers) bytes[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
  Bytes b;
  b.u8(8);
  for (uint8_t x : bytes) b.u8(x);
  return b;
}

}  // namespace

TEST_F(FormRegistration, StartUpRegistersEveryFormAndDatabaseClassOnce) {
  // Before start-up none of the form ids may be found.
  for (uint16_t id : kFormIds) EXPECT_FALSE(Registered(id)) << id;
  RegisterDataengineClasses();
  for (uint16_t id : kFormIds) EXPECT_TRUE(Registered(id)) << id;
  for (uint16_t id : kDBClassIds) EXPECT_TRUE(Registered(id)) << id;
  const auto entries = StreamRegistryEntries();
  const auto count = std::count_if(entries.begin(), entries.end(), [](const tStreamRegistration& r) {
    return std::find(std::begin(kFormIds), std::end(kFormIds), r.ClassID) != std::end(kFormIds) ||
           std::find(std::begin(kDBClassIds), std::end(kDBClassIds), r.ClassID) != std::end(kDBClassIds);
  });
  // 35 matching entries for 35 distinct ids means each id is registered exactly once.
  EXPECT_EQ(count, 35);

  // A second initialisation changes nothing.
  RegisterFormularClasses();
  // Running the form registration again leaves the registry's entry count as it was.
  EXPECT_EQ(StreamRegistryEntries().size(), entries.size());
}

TEST_F(FormRegistration, AnIdRegisteredByAnotherUnitStopsTheStart) {
  // Taking 26009 first makes the form start-up raise ERegisterClass instead of overwriting the
  // entry.
  RegisterStreamClass({26009, &CreateFromStream<formtest::tTestObject>});
  EXPECT_THROW(RegisterFormularClasses(), ERegisterClass);
}

TEST_F(FormRegistration, OlderPrintObjectsLoadAndStoreAsTheCurrentLayouts) {
  RegisterDataengineClasses();
  Bytes oldObjects;
  oldObjects = Rect(oldObjects.u16(26022), 10, 20, 110, 220);
  // The older objects 26022 and 26024 store no attribute set.
  oldObjects.u32(0xFF).u8(3);
  oldObjects = Rect(oldObjects.u16(26024), 0, 0, 400, 60);
  oldObjects.str("Titel").u8(1).u8(2).u32(0x10).str("Arial").u8(10).u8(1).u8(1).u32(0x20).u8(2);
  Write(Dictionary(oldObjects.b, 2));
  tClassDictionary d(dir.path(), false);
  ASSERT_EQ(d.FormularClasses->Count(), 1);

  Bytes current;
  current = Rect(current.u16(26042), 10, 20, 110, 220);
  // After loading, the same objects are stored under 26042 and 26043, with an attribute set before
  // their old data and u32 0 and u8 1 after it.
  current.raw(Set({0, 1, 2, 3, 10, 11, 44, 45}).b).u32(0xFF).u8(3).u32(0).u8(1);
  current = Rect(current.u16(26043), 0, 0, 400, 60);
  current.raw(Set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 24, 25, 26, 44, 45}).b)
      .str("Titel").u8(1).u8(2).u32(0x10).str("Arial").u8(10).u8(1).u8(1).u32(0x20).u8(2)
      .u32(0).u8(1);
  // mid(7) drops the empty class-description block of u16, u16, u16 and u8, that is 2 + 2 + 2 + 1
  // bytes.
  const QByteArray expected = Dictionary(current.b, 2).mid(7);  // the form classes only
  tTVMemoryStream s;
  d.FormularClasses->Store(s);
  EXPECT_EQ(s.Data(), expected);
}

TEST_F(FormRegistration, AnUnknownIdRefusesTheDictionaryAndKeepsTheOldState) {
  RegisterDataengineClasses();
  Bytes rect;
  rect = Rect(rect.u16(26022), 10, 20, 110, 220);
  rect.u32(0xFF).u8(3);
  Write(Dictionary(rect.b, 1));
  tClassDictionary d(dir.path(), false);
  ASSERT_EQ(d.FormularClasses->Count(), 1);
  tFormularClassList* before = d.FormularClasses.get();

  Bytes unknown;
  // 26099 is not among the registered ids, so reading this file fails.
  unknown = Rect(unknown.u16(26099), 0, 0, 1, 1);
  QTemporaryDir other;
  {
    QFile f(other.filePath(QStringLiteral("brelox.ddd")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Dictionary(unknown.b, 1));
  }
  const QString file = other.path() + QStringLiteral("/brelox.ddd");
  // The reader raises error -5 and names the full file path.
  EXPECT_EQ(MessageOf([&] { d.ReadDictionaryFile(other.path()); }),
            QStringLiteral("Fehler (-5) beim Lesen der Datenbeschreibungsdatei \"%1\".").arg(file));
  // On failure the old form classes object and the old directory, which ends in '/', stay in
  // place.
  EXPECT_EQ(d.FormularClasses.get(), before);
  EXPECT_EQ(d.GetDirectory(), dir.path() + u'/');
}
