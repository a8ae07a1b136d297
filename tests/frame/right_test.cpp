/*
 * Tests the right classes. It checks how sub-rights of the two-level rights imply each other and
 * that the settings sub-rights stay independent. It also checks the messages and exception types
 * raised for bad sub-right IDs and indices, and the exact bytes each right stores. The fixture
 * registers the stream classes in SetUp before any read. getFrom reads one object from a memory
 * stream and can pass the stream's status back for the read-error case.
 */
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "common/testsupport.h"
#include "frame/right.h"
#include "framesupport.h"

using testsupport::fromHex;
using testsupport::hex;

namespace {

struct RightFixture : ::testing::Test {
  void SetUp() override { framesupport::RegisterClassesOnce(); }

  // Reads one object with Get from the given bytes.
  template <class T>
  std::unique_ptr<T> getFrom(const QByteArray& bytes, int16_t* status = nullptr) {
    tTVMemoryStream s;
    s.SetData(bytes);
    // The result may be null when the read fails, which is why callers assert on it before use.
    // Status is copied out only when a pointer is given.
    auto obj = s.GetAs<T>();
    if (status) *status = s.Status;
    return obj;
  }
};

}  // namespace

TEST_F(RightFixture, TwoLevelRightsImplySubRights) {
  TBaseLoadStoreRight load(1, QStringLiteral("Stammdaten"));
  tSearchPathRights paths(65536, QStringLiteral("Suchpfade"));
  // Both two-level classes run the same sequence. Granting 2 grants 1, and withdrawing 1 withdraws
  // 2; the other two moves leave the partner untouched. IDs 1 and 2 sit at indices 0 and 1.
  for (TRight* r : std::initializer_list<TRight*>{&load, &paths}) {
    SCOPED_TRACE(r->ClassName().toStdString());
    r->SetSubRightValue(2, true);  // granting 2 grants 1
    EXPECT_TRUE(r->GetSubRightValue(1));
    EXPECT_TRUE(r->GetSubRightValue(2));
    r->SetSubRightValue(2, false);  // withdrawing 2 leaves 1
    EXPECT_TRUE(r->GetSubRightValue(1));
    EXPECT_FALSE(r->GetSubRightValue(2));
    r->SetSubRightValue(2, true);
    r->SetSubRightValue(1, false);  // withdrawing 1 withdraws 2
    EXPECT_FALSE(r->GetSubRightValue(1));
    EXPECT_FALSE(r->GetSubRightValue(2));
    r->SetSubRightValue(1, true);  // granting 1 leaves 2
    EXPECT_FALSE(r->GetSubRightValue(2));
    EXPECT_EQ(r->GetSubRightCount(), 2);
    EXPECT_EQ(r->GetSubRightID(0), 1);
    EXPECT_EQ(r->GetSubRightID(1), 2);
  }
}

TEST_F(RightFixture, SettingsRightsAreIndependent) {
  // The six sub-rights have the IDs 1, 2, 4, 8, 16 and 32 (1 << i), and setting one never touches
  // another.
  tTALUSettingsRights r(16384, QStringLiteral("Sonstige Einstellungen"));
  EXPECT_EQ(r.GetSubRightCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.GetSubRightID(i), 1 << i);
  r.SetSubRightValue(8, true);
  for (int id : {1, 2, 4, 16, 32}) EXPECT_FALSE(r.GetSubRightValue(id)) << id;
  EXPECT_TRUE(r.GetSubRightValue(8));
  EXPECT_EQ(r.GetSubRightLabel(8), QStringLiteral("Einstellungen \"Firmenlogo\" änderbar"));
  EXPECT_EQ(r.GetSubRightLabel(32), QStringLiteral("Einstellungen \"Anzeige\" änderbar"));
  // Values between or above the powers of two, such as 3 or 64, are not sub-right IDs.
  EXPECT_FALSE(r.IsSubRightID(3));
  EXPECT_FALSE(r.IsSubRightID(64));
}

TEST_F(RightFixture, BadSubRightsRaiseTheMessagesOfTheirClass) {
  SetDebugSettingSource([] { return true; });  // routine names in the messages
  tSimpleBoolRight simple(128, QStringLiteral("Ausdrucke"), QStringLiteral("Aktivieren"));
  tTALUSettingsRights settings(16384, QString());
  tSearchPathRights paths(65536, QString());
  struct Case {
    std::function<void()> call;
    QString message;
  };
  // Get, Set and Label take IDs, while GetSubRightID takes an index, hence the two message kinds.
  // The simple right has one sub-right, so index 1 is out of range; the settings right has six, so
  // index 6 is one past the end.
  const std::vector<Case> cases = {
      {[&] { simple.GetSubRightValue(2); },
       QStringLiteral("Ungültige Subrechte-ID (2) (tSimpleBoolRight.GetSubRightValue).")},
      {[&] { simple.SetSubRightValue(0, true); },
       QStringLiteral("Ungültige Subrechte-ID (0) (tSimpleBoolRight.SetSubRightValue).")},
      {[&] { simple.GetSubRightID(1); },
       QStringLiteral("Ungültiger Subrechte-Index (1) (tSimpleBoolRight.GetSubRightID).")},
      {[&] { settings.GetSubRightLabel(3); },
       QStringLiteral("Ungültige Subrechte-ID (3) (tTALUSettingsRights.GetSubRightLabel).")},
      {[&] { settings.GetSubRightID(6); },
       QStringLiteral("Ungültiger Subrechte-Index (6) (tTALUSettingsRights.GetSubRightID).")},
      {[&] { paths.GetSubRightValue(4); },
       QStringLiteral("Ungültige Subrechte-ID (4) (tSearchPathRights.GetSubRightValue).")},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no exception for " << c.message.toStdString();
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // The source is reset so that later tests get messages without routine names.
  SetDebugSettingSource(nullptr);

  TBaseLoadStoreRight load(1, QString());
  // The base class raises ERight here, unlike the EDevException checks above.
  EXPECT_THROW(load.GetSubRightValue(3), ERight);
  EXPECT_THROW(load.GetSubRightLabel(0), ERight);
  EXPECT_THROW(load.GetSubRightID(2), ERight);
  EXPECT_THROW(RaiseUnknownRightID(3), ERight);
}

TEST_F(RightFixture, StoredFormsByteForByte) {
  TBaseLoadStoreRight load(2, QStringLiteral("AB"));
  load.Value1 = 1;
  // Fixed expected bytes pin each class's stored layout: any change of field order, width or class
  // number fails here.
  EXPECT_EQ(hex(framesupport::PutBytes(load)),
            QStringLiteral("D1 5B 00 00 00 00 02 00 00 00 02 41 42 01 00"));

  tSimpleBoolRight simple(128, QStringLiteral("A"), QStringLiteral("Ä"));
  simple.Value = 1;
  // The label's umlaut is stored in the DOS code page (Ä = 0x8E).
  EXPECT_EQ(hex(framesupport::PutBytes(simple)),
            QStringLiteral("D2 5B 00 00 00 00 80 00 00 00 01 41 01 01 8E"));

  tTALUSettingsRights settings(16384, QString());
  settings.Values[0] = 1;
  settings.Values[5] = 1;
  EXPECT_EQ(hex(framesupport::PutBytes(settings)),
            QStringLiteral("D4 5B 00 00 00 00 00 40 00 00 00 01 00 00 00 00 01"));

  tSearchPathRights paths(65536, QString());
  paths.SetSubRightValue(2, true);
  EXPECT_EQ(hex(framesupport::PutBytes(paths)),
            QStringLiteral("D5 5B 00 00 00 00 00 00 01 00 00 01 01 01"));

  // Every form reads back what was written.
  for (const TRight* r : std::initializer_list<const TRight*>{&load, &simple, &settings, &paths}) {
    const QByteArray bytes = framesupport::PutBytes(*r);
    auto back = getFrom<TRight>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(hex(framesupport::PutBytes(*back)), hex(bytes));
  }
}

TEST_F(RightFixture, OldLoadStoreLayoutIsWrittenBackAsTheNewOne) {
  // 23502: reserved 16-bit 7, id 16-bit 4, name "X", values 1, 0.
  int16_t status = 0;
  auto r = getFrom<TBaseLoadStoreRight>(fromHex("CE 5B 07 00 04 00 01 58 01 00"), &status);
  ASSERT_NE(r, nullptr);
  // A status of 0 shows the older layout is still accepted. Writing it back produces the newer
  // layout with the same values, as the expected bytes below show.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r->Reserved, 7);
  EXPECT_EQ(r->GetRightID(), 4);
  EXPECT_EQ(r->GetName(), QStringLiteral("X"));
  EXPECT_TRUE(r->GetSubRightValue(1));
  EXPECT_FALSE(r->GetSubRightValue(2));
  EXPECT_EQ(hex(framesupport::PutBytes(*r)),
            QStringLiteral("D1 5B 07 00 00 00 04 00 00 00 01 58 01 00"));
}

TEST_F(RightFixture, BoolRightsArrayIsReadAndWrittenBackAsRead) {
  // Two entries: granted "a" (id 1), withheld "bc" (id 2).
  const QByteArray bytes = fromHex(
      "D3 5B 00 00 00 00 10 00 00 00 00 02 00 00 00 01 01 00 00 00 61 00 02 00 00 00 62 63");
  auto r = getFrom<tBoolRightsArray>(bytes);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->GetSubRightCount(), 2);
  // GetSubRightID takes an index, so index 1 gives the second entry's ID 2. The value and label
  // calls take IDs.
  EXPECT_EQ(r->GetSubRightID(1), 2);
  EXPECT_TRUE(r->GetSubRightValue(1));
  EXPECT_FALSE(r->GetSubRightValue(2));
  EXPECT_EQ(r->GetSubRightLabel(2), QStringLiteral("bc"));
  // An ID not in the array raises EDevException.
  EXPECT_THROW(r->GetSubRightValue(4), EDevException);
  EXPECT_EQ(hex(framesupport::PutBytes(*r)), hex(bytes));

  // A count beyond 32 entries cannot be ours: the stream reports a read error.
  int16_t status = 0;
  // The returned object is ignored; only the stream status is checked.
  getFrom<tBoolRightsArray>(fromHex("D3 5B 00 00 00 00 10 00 00 00 00 FF FF FF 7F"), &status);
  EXPECT_EQ(status, streamstatus::ReadError);
}
