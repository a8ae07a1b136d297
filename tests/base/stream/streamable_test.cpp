/*
 * Tests the stream class registry and the stored-object base class through a small versioned
 * class. The registry keeps records sorted by id, has exact and nearest-lower lookups with a
 * one-entry cache, and supports double-registration errors, re-registration and removal. Objects
 * loaded under an old id are stored under the current one, and defaults are filled only for
 * constructed objects. The tests also cover cloning through the registry and the base class's
 * flags and error guards. The fixture clears the registry around each test so registrations never
 * carry over.
 */
#include <gtest/gtest.h>

#include "base/installhooks.h"
#include "base/fields/classinfo.h"
#include "base/text/codepage.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamable.h"
#include "base/stream/streamregistry.h"
#include "common/testsupport.h"
#include "base/stream/tvstream.h"

namespace {

// A class whose layout changed: the old id 27000 held only the number, the new 27039 holds
// number and text. The default of Text is "neu".
class tVersioned : public tStreamable {
 public:
  // The default constructor makes the Loading flag 0, and MakeStreamable fills the defaults on
  // this path.
  tVersioned() = default;
  // The loading constructor sets Loading to 1, and the loaded object skips SetDefaultValues, so
  // Text stays null unless the stream holds one.
  explicit tVersioned(LoadingTag t) : tStreamable(t) {}
  // Both registrations use this class, so an object read through the old id 27000 still writes
  // 27039 when stored again.
  uint16_t GetClassID() const override { return 27039; }
  void SetDefaultValues() override { Text = QStringLiteral("neu"); }
  void Store(tTVStream& s) const override {
    s.WriteU16(Number);
    s.WriteStr(Text);
  }
  void Load(tTVStream& s) override {
    Number = s.ReadU16();
    Text = s.ReadStr();
  }
  // Reached only through CreateFromStreamOld under id 27000. It reads the old layout and marks the
  // object with "alt" so the tests can see which loader ran.
  void LoadOld(tTVStream& s) {
    Number = s.ReadU16();
    Text = QStringLiteral("alt");
  }
  uint16_t Number = 0;
  QString Text;
};

// Has no GetClassID override, so the base version throws the "no ClassID defined" exception
// checked below.
class tNoId : public tStreamable {};

// Both loaders do the same thing but have different addresses, so a record's Load pointer shows
// which registration it holds.
std::unique_ptr<tStreamable> loadA(tTVStream*) { return nullptr; }
std::unique_ptr<tStreamable> loadB(tTVStream*) { return nullptr; }

struct RegistryFixture : ::testing::Test {
  void SetUp() override { ClearStreamRegistry(); }
  void TearDown() override { ClearStreamRegistry(); }
};

}  // namespace

using Registry = RegistryFixture;

TEST_F(Registry, SortedInsertionAndLookups) {
  // Ids are given out of order, and the entries must still come back ascending.
  for (uint16_t id : {500, 51508, 100, 27039, 300})
    RegisterStreamClass({id, &loadA});
  std::vector<uint16_t> ids;
  for (const auto& r : StreamRegistryEntries()) ids.push_back(r.ClassID);
  EXPECT_EQ(ids, (std::vector<uint16_t>{100, 300, 500, 27039, 51508}));

  // A non-exact lookup falls back to the highest id below the one asked for; an exact lookup of
  // the same id finds nothing.
  EXPECT_EQ(FindStreamClass(400, false)->ClassID, 300);  // between two ids: the lower one
  EXPECT_EQ(FindStreamClass(400, true), nullptr);
  EXPECT_EQ(FindStreamClass(99, false), nullptr);       // below the lowest
  EXPECT_EQ(FindStreamClass(65535, false)->ClassID, 51508);
  // The one-entry cache keeps the record reached, also for a miss.
  FindStreamClass(27039, true);
  EXPECT_EQ(StreamRegistryCache()->ClassID, 27039);
  FindStreamClass(450, true);
  EXPECT_EQ(StreamRegistryCache()->ClassID, 300);
}

TEST_F(Registry, DoubleRegistrationAndReRegistration) {
  RegisterStreamClass({27039, &loadA});
  try {
    // Registering an id that is already present throws instead of replacing the record.
    RegisterStreamClass({27039, &loadB});
    FAIL();
  } catch (const ERegisterClass& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Object (ID:27039) wurde mehrfach registriert!"));
  }
  // Re-registration swaps the loader in place, so the registry still holds a single record.
  ReRegisterStreamClass({27039, &loadB});
  EXPECT_EQ(FindStreamClass(27039, true)->Load, &loadB);
  EXPECT_EQ(StreamRegistryEntries().size(), 1u);
  // The cache is filled first so the check at 289 shows that unregistering the cached record also
  // clears the cache.
  FindStreamClass(27039, true);
  tStreamRegistration removed;
  EXPECT_TRUE(UnregisterStreamClass(27039, &removed));
  EXPECT_EQ(removed.Load, &loadB);
  EXPECT_EQ(StreamRegistryCache(), nullptr);
  EXPECT_FALSE(UnregisterStreamClass(27039));
}

TEST_F(Registry, OldLayoutLoadsAndStoresUnderCurrentId) {
  RegisterStreamClass({27000, &CreateFromStreamOld<tVersioned>});
  RegisterStreamClass({27039, &CreateFromStream<tVersioned>});
  tTVMemoryStream old;
  // Little-endian id 0x6978 = 27000 selects the old loader, which reads only the 16-bit number.
  old.WriteBytes(testsupport::bytes({0x78, 0x69, 0x05, 0x00}));  // 27000, number 5
  old.SetPosition(0);
  auto obj = old.GetAs<tVersioned>();
  ASSERT_TRUE(obj);
  EXPECT_EQ(obj->Number, 5);
  EXPECT_EQ(obj->Text, QStringLiteral("alt"));
  tTVMemoryStream out;
  out.Put(obj.get());
  // 0x699F = 27039 is the current id, followed by number 5 and the text as a length byte 3 with
  // its three bytes.
  EXPECT_EQ(testsupport::hex(out.Data()), "9F 69 05 00 03 61 6C 74");
  out.SetPosition(0);
  auto again = out.GetAs<tVersioned>();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Text, QStringLiteral("alt"));
}

TEST_F(Registry, DefaultsForConstructedNotForLoaded) {
  RegisterStreamClass({27039, &CreateFromStream<tVersioned>});
  auto made = MakeStreamable<tVersioned>();
  EXPECT_EQ(made->Text, QStringLiteral("neu"));
  EXPECT_EQ(made->Loading, 0);
  tTVMemoryStream m;
  // Id 27039, number 1, then a short string of length 0.
  m.WriteBytes(testsupport::bytes({0x9F, 0x69, 0x01, 0x00, 0x00}));
  m.SetPosition(0);
  auto loaded = m.GetAs<tVersioned>();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Text, QString());  // the stream held no text and no default was filled
  EXPECT_EQ(loaded->Loading, 1);
}

TEST_F(Registry, CloneKeepsBytesAbove127) {
  // Clone goes through the registry, so the class must be registered. The copy must be a separate
  // object whose text equals the original.
  RegisterStreamClass({27039, &CreateFromStream<tVersioned>});
  SetOemCodePage(0);
  tVersioned v;
  v.Number = 9;
  v.Text = QStringLiteral("€–ç");  // none of these survive the DOS code page
  auto copy = v.Clone();
  auto* c = dynamic_cast<tVersioned*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, &v);
  EXPECT_EQ(c->Number, 9);
  EXPECT_EQ(c->Text, QStringLiteral("€–ç"));
}

TEST_F(Registry, CloneOfUnregisteredClassIsNil) {
  InstallBaseHooks();  // the stream's report goes to the message layer's error box
  testsupport::presenter().clear();
  tVersioned v;
  // Without a registration the clone is nullptr, and exactly one report reaches the message layer.
  EXPECT_EQ(v.Clone(), nullptr);
  EXPECT_EQ(testsupport::presenter().texts().size(), 1);
  testsupport::presenter().clear();
}

TEST(Streamable, FlagsAndGuards) {
  tVersioned v;
  v.SetModified(true);
  // Clearing through SetModified(false) does not reset the flag; only ClearModified does.
  v.SetModified(false);
  EXPECT_TRUE(v.IsModified());
  v.ClearModified();
  EXPECT_FALSE(v.IsModified());
  EXPECT_EQ(v.GetClassInfoID(), 27039);
  EXPECT_FALSE(v.IsUserClass());
  EXPECT_EQ(v.CreateClassInfo(), nullptr);
  EXPECT_EQ(v.SearchText(QStringLiteral("x"), true), -1);

  tNoId n;
  try {
    n.GetClassID();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Für die Klasse tNoId wurde keine ClassID definiert."));
  }
  try {
    v.GetClassInfo();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Das Klassenverzeichnis wurde nicht initialisiert."));
  }
}
