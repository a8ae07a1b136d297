/*
 * Tests the user-defined fields of a user class: how the user data list is built from the class
 * info, the byte forms of its fields and values, formula evaluation through a provider, writes and
 * reads by field path, and text search and copying. SetUp registers the stream classes and
 * installs a test dictionary and a test formula provider as process-wide hooks, and TearDown
 * removes them again. The user data list is built from the class info when a tTestUser is created
 * or loaded, so each test adds its class fields with Add before making the object. Tests that
 * change the class info afterwards see the change only on the next load or lookup.
 */
#include <gtest/gtest.h>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/registerclasses.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "dataengine/classformulaprovider.h"
#include "dataengine/installhooks.h"
#include "dataengine/registerclasses.h"
#include "dataengine/userdata.h"
#include "media/mediaitem.h"
#include "media/registerclasses.h"

namespace {

// kTestClass is the class registered for tTestUser and the only class the test dictionary knows.
// kOtherClass only appears inside field IDs, as fields of another class.
constexpr uint16_t kTestClass = 40100;
constexpr uint16_t kOtherClass = 21023;

// A minimal user class: the LoadingTag constructor is the one LoadAs and the stream registry use,
// and the class ID ties it to the dictionary entry.
class tTestUser : public tUserClass {
 public:
  tTestUser() = default;
  explicit tTestUser(LoadingTag t) : tUserClass(t) {}
  uint16_t GetClassID() const override { return kTestClass; }
};

// The dictionary of the tests: one class info, built by each test.
class tTestDictionary : public tClassDictionaryAccess {
 public:
  // Throws while failing is set, so the user data code's handling of a failing query can be
  // tested. Any ID other than kTestClass gets null, as if the class had no info.
  tClassInfo* FindClassInfo(uint16_t id) override {
    if (failing) throw Exception(QStringLiteral("kaputt"));
    return id == kTestClass ? info.get() : nullptr;
  }
  // Replaced wholesale in LoadDropsVanishedFieldsAndKeepsTypeOfExisting to simulate a changed
  // class definition between store and load.
  std::unique_ptr<tClassInfo> info;
  bool failing = false;
};

// Formulas: "FEHLER" fails with code 7, "SELBST" reads its own field and adds 1, any other
// text is a number.
class tTestProvider : public tClassFormulaProvider {
 public:
  // Records the arguments of the last call and counts the calls, so tests can check what the user
  // data passed on and whether the provider was reached at all. A non-zero return is an error code
  // that the caller turns into error texts through ErrorText and ErrorShort.
  int Calculate(uint16_t classNo, const QString& caption, const QString& formula,
                tDataValue* value, tStreamable* data) const override {
    lastClass = classNo;
    lastCaption = caption;
    lastFormula = formula;
    ++calls;
    if (formula == QStringLiteral("FEHLER")) return 7;
    // The field path points back at field 3 of the same object.
    // FormulaReadingItsOwnFieldDoesNotRecurse expects this nested read to return the stored value
    // without a second Calculate call.
    if (formula == QStringLiteral("SELBST")) {
      auto path = MakeStreamable<tFieldPath>(kTestClass);
      path->AddField(MakeFieldID(kTestClass, 3), false, true, -1);
      tDataValue v(dtInt32);
      data->TransferFieldData(path.get(), &v, false, 0);
      value->Set<int32_t>(v.Get<int32_t>() + 1);
      return 0;
    }
    // QString::toInt gives 0 for text that is not a number, so a non-numeric formula yields 0
    // rather than an error.
    value->Set<int32_t>(formula.toInt());
    return 0;
  }
  // Tests compare against these forms, e.g. code 7 gives "Meldung 7" and "F7".
  QString ErrorText(int code) const override { return QStringLiteral("Meldung %1").arg(code); }
  QString ErrorShort(int code) const override { return QStringLiteral("F%1").arg(code); }
  // Mutable because Calculate is const but must still record its calls.
  mutable uint16_t lastClass = 0;
  mutable QString lastCaption, lastFormula;
  mutable int calls = 0;
};

// A plain class field with the user-field mark. Only fields with this mark become entries in the
// user data list (see UpdateFieldsTable).
std::unique_ptr<tClassField> UserField(uint16_t cls, uint16_t nr, const QString& name,
                                       tDataType t) {
  auto f = MakeStreamable<tClassField>(cls, nr, name, t, 0, false);
  f->SetUserField(true);
  return f;
}

// Formula fields are marked as user fields through the foUserField option bit rather than
// SetUserField.
std::unique_ptr<tFormulaClassField> FormulaField(uint16_t nr, const QString& name,
                                                 const QString& formula) {
  auto f = MakeStreamable<tFormulaClassField>(kTestClass, nr, name, dtInt32, 0, false);
  f->Options |= foUserField;
  f->Formula = formula;
  return f;
}

// Builds expected byte sequences least significant byte first: u16(0x1234) appends 0x34 then 0x12,
// and u32 appends the low word first. str writes a single length byte, so only strings of up to
// 255 bytes are encoded correctly.
struct B {
  QByteArray b;
  B& u8(int v) { b.append(static_cast<char>(v)); return *this; }
  B& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  B& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  B& str(const QByteArray& s) { u8(s.size()); b.append(s); return *this; }
};

// Stores into a fresh memory stream and returns everything written, so the result is exactly the
// object's stored form.
QByteArray Stored(const tStreamable& o) {
  tTVMemoryStream s;
  o.Store(s);
  return s.Data();
}

// Builds the object with its loading constructor before Load. The object is returned even when the
// stream status shows an error, so tests can inspect what a failed load leaves behind.
template <class T>
std::unique_ptr<T> LoadAs(const QByteArray& bytes, int16_t* status = nullptr) {
  tTVMemoryStream s;
  s.SetData(bytes);
  auto o = std::make_unique<T>(kLoading);
  o->Load(s);
  if (status) *status = s.GetStatus();
  return o;
}

// A one-step path from kTestClass to the given field ID, the form TransferFieldData and
// HasUserField take.
std::unique_ptr<tFieldPath> PathTo(uint32_t id) {
  auto p = MakeStreamable<tFieldPath>(kTestClass);
  p->AddField(id, false, true, -1);
  return p;
}

class UserDataTest : public ::testing::Test {
 protected:
  // The registry is cleared first so classes from other tests cannot leak in. The test class is
  // registered after the library classes so tTestUser can be created from a stream. The dictionary
  // gets a fresh, empty class info for every test.
  void SetUp() override {
    ClearStreamRegistry();
    RegisterBaseClasses();
    RegisterMediaClasses();
    RegisterDataengineClasses();
    RegisterStreamClass({kTestClass, &CreateFromStream<tTestUser>});
    InstallDataengineHooks();
    dict.info = std::make_unique<tClassInfo>(kTestClass, QStringLiteral("Test"), false);
    SetClassDictionaryAccess(&dict);
    SetClassFormulaProvider(&provider);
  }
  // The hooks point at fixture members, so they are reset to null before the fixture is destroyed.
  void TearDown() override {
    SetClassFormulaProvider(nullptr);
    SetClassDictionaryAccess(nullptr);
    ClearStreamRegistry();
  }
  // Appends to the current class info. It must run before the user object is created, because the
  // list is built at that point.
  void Add(std::unique_ptr<tBasicClassField> f) { dict.info->AddField(std::move(f)); }
  // Collects the field IDs in list order, which lets tests check both which fields exist and their
  // order.
  std::vector<uint32_t> Ids(const tUserClass& o) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < o.UserData().Count(); ++i) ids.push_back(o.UserData().FieldAt(i)->FieldID);
    return ids;
  }
  tTestDictionary dict;
  tTestProvider provider;
};

// ---------------------------------------------------------------- stored forms

TEST_F(UserDataTest, UserDataFieldStoredForm) {
  // A field of a foreign class is accepted here because the field is constructed directly, without
  // any class info lookup.
  tUserDataField f(dtInt32, MakeFieldID(kOtherClass, 7));
  f.Value->Set<int32_t>(5);
  // Expected form: the field ID, then the value's class ID followed by the value's own stored
  // bytes.
  QByteArray want = B().u32(MakeFieldID(kOtherClass, 7)).u16(27004).u8(5).str("").u8(1).u32(5).b;
  EXPECT_EQ(Stored(f), want);
  // Pins the first four stored bytes to a fixed hex form, so a change in how MakeFieldID packs
  // class and field number shows up here.
  EXPECT_EQ(want.left(4), QByteArray::fromHex("1f520700"));
  auto back = LoadAs<tUserDataField>(want);
  EXPECT_EQ(Stored(*back), want);
  EXPECT_EQ(back->Value->Get<int32_t>(), 5);
}

TEST_F(UserDataTest, FormulaDataFieldStoredForms) {
  const uint32_t id = MakeFieldID(kTestClass, 2);
  // The stored value part shared by both cases. The formula field's own bytes follow it: a
  // reserved byte, then the error flag.
  const QByteArray value = B().u32(id).u16(27004).u8(5).str("").u8(1).u32(0).b;
  // Without the error flag nothing follows and both texts load empty.
  const QByteArray plain = B().u8(0).u8(0).b.prepend(value);
  auto a = LoadAs<tFormulaDataField>(plain);
  EXPECT_EQ(Stored(*a), plain);
  EXPECT_TRUE(a->Value->GetErrorText().isEmpty());
  EXPECT_TRUE(a->Value->GetErrorCode().isEmpty());
  // With it: error text and code text; a reserved byte is written back as read; 255 chars.
  const QByteArray longText(255, 'x');
  // The error text is 255 bytes, the longest that fits the one-byte length, and must load back in
  // full.
  const QByteArray withError = value + B().u8(9).u8(1).str(longText).str("F7").b;
  auto b = LoadAs<tFormulaDataField>(withError);
  // The reserved byte is kept as read rather than reset, so the stored form matches the input byte
  // for byte.
  EXPECT_EQ(b->Reserved, 9);
  EXPECT_TRUE(b->Value->HasError());
  EXPECT_EQ(b->Value->GetErrorText(), QString::fromLatin1(longText));
  EXPECT_EQ(b->Value->GetErrorCode(), QStringLiteral("F7"));
  EXPECT_EQ(Stored(*b), withError);
}

TEST_F(UserDataTest, MediaDataValueStoredForm) {
  tMediaDataValue v;
  const QByteArray bytes = Stored(v);
  // The stored head ends with the class ID of the item list, which is stored as a nested object.
  const QByteArray head = B().u8(13).str("").u8(1).u16(51000).b;
  EXPECT_EQ(bytes.left(head.size()), head);
  auto back = LoadAs<tMediaDataValue>(bytes);
  ASSERT_NE(back->Items(), nullptr);
  EXPECT_EQ(Stored(*back), bytes);
  // GetDataValue hands out the list itself.
  EXPECT_EQ(back->Get<tMediaItems*>(), back->Items());
}

TEST_F(UserDataTest, MediaValueWithoutListGetsEmptyListAndForeignClassFails) {
  int16_t status = 0;
  // A zero class ID where the list belongs loads without error and leaves an empty list, so Items
  // never returns null after loading.
  auto v = LoadAs<tMediaDataValue>(B().u8(13).str("").u8(1).u16(0).b, &status);
  EXPECT_EQ(status, 0);
  ASSERT_NE(v->Items(), nullptr);
  EXPECT_EQ(v->Items()->Count(), 0);
  // A value object where the list belongs is a load error.
  QByteArray foreign = B().u8(13).str("").u8(1).u16(27004).u8(5).str("").u8(0).b;
  auto w = LoadAs<tMediaDataValue>(foreign, &status);
  EXPECT_NE(status, 0);
  // Even after the failed load the value still holds a list.
  EXPECT_NE(w->Items(), nullptr);
}

TEST_F(UserDataTest, UserDataAndUserClassStoredForm) {
  Add(UserField(kTestClass, 3, QStringLiteral("Zahl"), dtInt32));
  auto o = MakeStreamable<tTestUser>();
  o->UserData().FieldAt(0)->Value->Set<int32_t>(4);
  // Each entry is stored with its own class ID before the field's bytes.
  const QByteArray field = B().u16(27009).u32(MakeFieldID(kTestClass, 3)).u16(27004).u8(5)
                               .str("").u8(1).u32(4).b;
  // The list starts with the entry count, 1 here, followed by two more 16-bit header values before
  // the entries.
  const QByteArray list = B().u16(1).u16(10).u16(10).b + field;
  EXPECT_EQ(Stored(o->UserData()), list);
  // The user class writes the list without a class ID.
  EXPECT_EQ(Stored(*o), list);
  auto back = LoadAs<tTestUser>(list);
  EXPECT_EQ(Stored(*back), list);
  tTVMemoryStream s;
  // Put writes the list's class ID in front of it, unlike the user class's Store above.
  s.Put(&o->UserData());
  EXPECT_EQ(s.Data(), B().u16(27028).b + list);
}

TEST_F(UserDataTest, UnregisteredValueClassStopsTheLoad) {
  Add(UserField(kTestClass, 3, QStringLiteral("Zahl"), dtInt32));
  // The entry names class 39999, which SetUp never registers.
  const QByteArray list = B().u16(1).u16(10).u16(10).u16(27009).u32(MakeFieldID(kTestClass, 3))
                              .u16(39999).u8(0).b;
  int16_t status = 0;
  auto o = LoadAs<tTestUser>(list, &status);
  EXPECT_EQ(status, streamstatus::UnregisteredClass);
  EXPECT_EQ(o->UserData().Count(), 0);  // no half-read list is used
}

// ---------------------------------------------------------------- UpdateFields

TEST_F(UserDataTest, UpdateFieldsTable) {
  // Nine fields are added, but only six are expected in the list. The non-user program field and
  // the list and class typed fields are left out. Fields of other classes in the same class info
  // are kept.
  Add(UserField(kTestClass, 40000, QStringLiteral("Spät"), dtInt32));
  Add(UserField(kTestClass, 7, QStringLiteral("Früh"), dtPChar));
  Add(UserField(40000, 1, QStringLiteral("Fremd"), dtInt32));
  Add(UserField(kOtherClass, 1, QStringLiteral("Andere"), dtDouble));
  Add(UserField(kTestClass, 8, QStringLiteral("Liste"), dtList));
  Add(UserField(kTestClass, 9, QStringLiteral("Objekt"), dtClass));
  Add(MakeStreamable<tClassField>(kTestClass, 10, QStringLiteral("Programm"), dtInt32, 0, false));
  Add(FormulaField(11, QStringLiteral("Formel"), QStringLiteral("3")));
  auto def = UserField(kTestClass, 12, QStringLiteral("Vorgabe"), dtInt32);
  def->DefaultValue = MakeStreamable<tDataValue>(dtInt32);
  def->DefaultValue->Set<int32_t>(42);
  Add(std::move(def));
  auto o = MakeStreamable<tTestUser>();
  // The expected order is not the order the fields were added, so the list orders its entries
  // itself.
  const std::vector<uint32_t> want = {
      MakeFieldID(kOtherClass, 1), MakeFieldID(40000, 1), MakeFieldID(kTestClass, 7),
      MakeFieldID(kTestClass, 11), MakeFieldID(kTestClass, 12), MakeFieldID(kTestClass, 40000)};
  EXPECT_EQ(Ids(*o), want);
  EXPECT_NE(dynamic_cast<tFormulaDataField*>(o->UserData().FindField(MakeFieldID(kTestClass, 11))),
            nullptr);
  EXPECT_EQ(dynamic_cast<tFormulaDataField*>(o->UserData().FindField(MakeFieldID(kTestClass, 7))),
            nullptr);
  // The class field's default value is copied into the new entry, so the entry starts at 42.
  EXPECT_EQ(o->UserData().FindField(MakeFieldID(kTestClass, 12))->Value->Get<int32_t>(), 42);
  EXPECT_EQ(dict.info->IndexNr(), 2);
}

// Stores an object with fields 3 and 4, then replaces the class info with fields 3 (now double)
// and 5 before loading. Field 4 vanishes, field 5 appears with no stored data, and field 3 keeps
// its stored int32 type and value 17 instead of taking the new double type.
TEST_F(UserDataTest, LoadDropsVanishedFieldsAndKeepsTypeOfExisting) {
  Add(UserField(kTestClass, 3, QStringLiteral("Zahl"), dtInt32));
  Add(UserField(kTestClass, 4, QStringLiteral("Weg"), dtInt32));
  auto o = MakeStreamable<tTestUser>();
  o->UserData().FieldAt(0)->Value->Set<int32_t>(17);
  const QByteArray bytes = Stored(*o);
  dict.info = std::make_unique<tClassInfo>(kTestClass, QStringLiteral("Test"), false);
  Add(UserField(kTestClass, 3, QStringLiteral("Zahl"), dtDouble));
  Add(UserField(kTestClass, 5, QStringLiteral("Neu"), dtBoolean));
  auto back = LoadAs<tTestUser>(bytes);
  EXPECT_EQ(Ids(*back), (std::vector<uint32_t>{MakeFieldID(kTestClass, 3), MakeFieldID(kTestClass, 5)}));
  tDataValue* v = back->UserData().FieldAt(0)->Value.get();
  EXPECT_EQ(v->DataType, dtInt32);
  EXPECT_EQ(v->Get<int32_t>(), 17);
}

// With the query throwing, creation does not fail: the list stays empty and unowned, and the class
// ID is still the user data's own.
TEST_F(UserDataTest, NoClassInfoOrFailingQueryGivesEmptyList) {
  Add(UserField(kTestClass, 3, QStringLiteral("Zahl"), dtInt32));
  dict.failing = true;
  auto o = MakeStreamable<tTestUser>();
  EXPECT_EQ(o->UserData().Count(), 0);
  EXPECT_EQ(o->UserData().GetOwnerClassInfo(), nullptr);
  EXPECT_EQ(o->UserData().OwnerMode, 0);
  EXPECT_EQ(o->UserData().GetClassID(), kUserDataClassID);
}

TEST_F(UserDataTest, CreateChecksDataType) {
  try {
    // The message names the type number and the field as class/field number, here 21023/7.
    tUserDataField f(dtShortString, MakeFieldID(kOtherClass, 7));
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith(
        QStringLiteral("Ungültiger Datentyp (10) für das Anwenderfeld (21023/7).")));
  }
  // Each allowed type gets a value of that type. Only the media type gets a media value object,
  // and all the others get a plain data value.
  for (tDataType t : {dtInt32, dtDouble, dtExtended, dtPChar, dtMediaItems, dtBoolean, dtUhrzeit,
                      dtDatum, dtZeit8, dtZeit10, dtFliesstext}) {
    tUserDataField f(t, 1);
    EXPECT_EQ(f.Value->DataType, t);
    EXPECT_EQ(f.Value->GetClassID(), t == dtMediaItems ? kMediaDataValueClassID : 27004);
  }
  // Each of these types is refused when the entry is created.
  for (tDataType t : {dtClass, dtByte, dtWord, dtInt16, dtSingle, dtList, dtChar})
    EXPECT_THROW(tUserDataField(t, 1), EDevException) << int(t);
}

// ---------------------------------------------------------------- formulas

TEST_F(UserDataTest, FormulaErrorsAndRecovery) {
  // The provider fails this formula with code 7, which drives the error path.
  Add(FormulaField(11, QStringLiteral("Formel"), QStringLiteral("FEHLER")));
  auto o = MakeStreamable<tTestUser>();
  auto path = PathTo(MakeFieldID(kTestClass, 11));
  tDataValue v(dtInt32);
  // A failed evaluation makes the transfer answer false and marks the field value with the
  // provider's texts: the long text is a fixed prefix plus ErrorText(7), and the code is
  // ErrorShort(7). The value itself is left at 0.
  EXPECT_FALSE(o->TransferFieldData(path.get(), &v, false, 0));
  auto* f = o->UserData().FieldAt(0);
  EXPECT_TRUE(f->Value->HasError());
  EXPECT_EQ(f->Value->GetErrorText(), QStringLiteral("Fehler bei der Auswertung: Meldung 7"));
  EXPECT_EQ(f->Value->GetErrorCode(), QStringLiteral("F7"));
  EXPECT_EQ(f->Value->Get<int32_t>(), 0);
  EXPECT_EQ(provider.lastClass, kTestClass);
  EXPECT_EQ(provider.lastCaption, QStringLiteral("Formel"));
  // The error state survives a store and load through the formula field's error flag.
  auto back = LoadAs<tTestUser>(Stored(*o));
  EXPECT_EQ(back->UserData().FieldAt(0)->Value->GetErrorText(), f->Value->GetErrorText());
  EXPECT_EQ(back->UserData().FieldAt(0)->Value->GetErrorCode(), QStringLiteral("F7"));
  // A formula that compiles clears the error; line breaks become blanks.
  static_cast<tFormulaClassField*>(dict.info->FindFieldByID(MakeFieldID(kTestClass, 11)))->Formula =
      QStringLiteral("1\r\n2");
  o->TransferFieldData(path.get(), &v, false, 0);
  EXPECT_EQ(provider.lastFormula, QStringLiteral("1 2"));
  EXPECT_FALSE(f->Value->HasError());
  EXPECT_TRUE(f->Value->GetErrorText().isEmpty());
  // An empty formula resets the value to zero data.
  f->Value->Set<int32_t>(9);
  // An empty formula skips the provider entirely (the call count does not change), yields zero,
  // and does not mark the object as modified even though the value was 9 before.
  static_cast<tFormulaClassField*>(dict.info->FindFieldByID(MakeFieldID(kTestClass, 11)))->Formula.clear();
  const int calls = provider.calls;
  o->TransferFieldData(path.get(), &v, false, 0);
  EXPECT_EQ(provider.calls, calls);
  EXPECT_EQ(v.Get<int32_t>(), 0);
  EXPECT_FALSE(o->IsModified());
}

TEST_F(UserDataTest, FormulaReadingItsOwnFieldDoesNotRecurse) {
  // The formula field is field 3, the same field the provider's "SELBST" branch reads back.
  Add(FormulaField(3, QStringLiteral("Selbst"), QStringLiteral("SELBST")));
  auto o = MakeStreamable<tTestUser>();
  o->UserData().FieldAt(0)->Value->Set<int32_t>(10);
  auto path = PathTo(MakeFieldID(kTestClass, 3));
  tDataValue v(dtInt32);
  // 10 is read back through the nested transfer and 1 is added, giving 11. A single call shows the
  // nested read did not evaluate the formula again.
  o->TransferFieldData(path.get(), &v, false, 0);
  EXPECT_EQ(v.Get<int32_t>(), 11);
  EXPECT_EQ(provider.calls, 1);
}

TEST_F(UserDataTest, FormulaGuards) {
  // Passes only if fn throws EDevException whose message starts with msg. Returning normally
  // records a failure.
  auto expectMsg = [](auto fn, const QString& msg) {
    try {
      fn();
      ADD_FAILURE() << msg.toStdString();
    } catch (const EDevException& e) {
      EXPECT_TRUE(e.Message().startsWith(msg)) << e.Message().toStdString();
    }
  };
  // Covers each guard in turn: a null owner, a null event routine, a formula field loaded but
  // never given its routine, a null field, a field unknown to the class info, and a failing
  // dictionary query.
  expectMsg([] { tUserData l(nullptr); }, QStringLiteral("Ungültiger Besitzer."));
  expectMsg([] { tUserData l(kLoading); l.InitAfterLoad(nullptr); }, QStringLiteral("Ungültiger Besitzer."));
  expectMsg([] { tFormulaDataField f(dtInt32, 1, nullptr); }, QStringLiteral("Ungültige Ereignisroutine."));
  expectMsg([] { tFormulaDataField f(kLoading); f.InitAfterLoad(nullptr); },
            QStringLiteral("Ungültige Ereignisroutine."));
  expectMsg([] { tFormulaDataField f(kLoading); f.DoGetData(); },
            QStringLiteral("Ereignis wurde nicht zugeordnet."));
  auto o = MakeStreamable<tTestUser>();
  expectMsg([&] { o->UserData().GetFormulaData(nullptr); }, QStringLiteral("Ungültige Datenfeldinstanz."));
  // Field 99 is not in the class info, so the class field lookup fails. Once the dictionary
  // throws, the class info lookup itself fails first.
  tFormulaDataField orphan(dtInt32, MakeFieldID(kTestClass, 99), [](tFormulaDataField&) {});
  expectMsg([&] { o->UserData().GetFormulaData(&orphan); },
            QStringLiteral("Klassenfeld konnte nicht ermittelt werden."));
  dict.failing = true;
  expectMsg([&] { o->UserData().GetFormulaData(&orphan); },
            QStringLiteral("Klasseninfoinstanz konnte nicht ermittelt werden."));
}

// ---------------------------------------------------------------- transfers and search

TEST_F(UserDataTest, Transfers) {
  // Three entries: plain, formula and media, in this order for the FieldAt indexes below.
  Add(UserField(kTestClass, 3, QStringLiteral("Zahl"), dtInt32));
  Add(FormulaField(4, QStringLiteral("Formel"), QStringLiteral("5")));
  Add(UserField(kTestClass, 5, QStringLiteral("Medien"), dtMediaItems));
  auto o = MakeStreamable<tTestUser>();
  o->ClearModified();
  auto p3 = PathTo(MakeFieldID(kTestClass, 3));
  tDataValue zero(dtInt32);
  zero.Set<int32_t>(0);
  // Writing 0 into a new int32 entry answers false and leaves the object unmodified, because
  // nothing changed. Writing 7 answers true and sets the modified state.
  EXPECT_FALSE(o->TransferFieldData(p3.get(), &zero, true, 0));
  EXPECT_FALSE(o->IsModified());
  tDataValue seven(dtInt32);
  seven.Set<int32_t>(7);
  EXPECT_TRUE(o->TransferFieldData(p3.get(), &seven, true, 0));
  EXPECT_TRUE(o->IsModified());
  o->ClearModified();
  // A formula field cannot be written.
  auto p4 = PathTo(MakeFieldID(kTestClass, 4));
  // A write to a formula field is refused: it answers false and the entry does not take the 7.
  EXPECT_FALSE(o->TransferFieldData(p4.get(), &seven, true, 0));
  EXPECT_FALSE(o->UserData().FieldAt(1)->Value->HasValue() &&
               o->UserData().FieldAt(1)->Value->Get<int32_t>() == 7);
  EXPECT_FALSE(o->IsModified());
  // Media: the answer is the list's modified state.
  auto p5 = PathTo(MakeFieldID(kTestClass, 5));
  // The transfer for a media field answers with the list's own modified state, false until
  // SetModified(true) is called on the list.
  auto* media = static_cast<tMediaDataValue*>(o->UserData().FieldAt(2)->Value.get());
  tDataValue ref(dtMediaItems);
  ref.Set<tMediaItems*>(media->Items());
  EXPECT_FALSE(o->TransferFieldData(p5.get(), &ref, true, 0));
  media->Items()->SetModified(true);
  EXPECT_TRUE(o->TransferFieldData(p5.get(), &ref, true, 0));
  // Reading converts to the reader's type.
  tDataValue real(dtDouble);
  // A read answers false and converts into the reader's type, here int32 7 into double 7.0. The
  // entry itself stays int32.
  EXPECT_FALSE(o->TransferFieldData(p3.get(), &real, false, 0));
  EXPECT_EQ(real.Get<double>(), 7.0);
  // The field itself keeps its value and type.
  EXPECT_EQ(o->UserData().FieldAt(0)->Value->DataType, dtInt32);
  EXPECT_EQ(o->UserData().FieldAt(0)->Value->Get<int32_t>(), 7);
  // HasUserField looks the path up in the list, so field 6, which was never added, is not found.
  EXPECT_TRUE(o->HasUserField(p3.get(), 0));
  EXPECT_FALSE(o->HasUserField(PathTo(MakeFieldID(kTestClass, 6)).get(), 0));
}

TEST_F(UserDataTest, SearchTextAssignAndSetUserFieldText) {
  Add(UserField(kTestClass, 3, QStringLiteral("Notiz"), dtPChar));
  Add(UserField(kTestClass, 5, QStringLiteral("Medien"), dtMediaItems));
  auto o = MakeStreamable<tTestUser>();
  // Fields are addressed by caption. An unknown caption is ignored without an error.
  o->SetUserFieldText(QStringLiteral("Notiz"), QStringLiteral("Hallo Welt"));
  o->SetUserFieldText(QStringLiteral("Gibtsnicht"), QStringLiteral("x"));
  EXPECT_EQ(o->UserData().FieldAt(0)->Value->GetText(), QStringLiteral("Hallo Welt"));
  // SearchText answers the index of the matching entry or -1. The second argument makes the match
  // ignore case: "welt" finds "Welt" only with true.
  EXPECT_EQ(o->SearchText(QStringLiteral("Welt"), false), 0);
  EXPECT_EQ(o->SearchText(QStringLiteral("welt"), false), -1);
  EXPECT_EQ(o->SearchText(QStringLiteral("welt"), true), 0);
  // Media entries are not searched by their caption, so "Medien" is not found even ignoring case.
  EXPECT_EQ(o->SearchText(QStringLiteral("Medien"), true), -1);

  auto other = MakeStreamable<tTestUser>();
  const QByteArray before = Stored(other->UserData());
  // Assigning null leaves the list's stored form unchanged.
  other->Assign(nullptr);
  EXPECT_EQ(Stored(other->UserData()), before);
  // Assign copies the other object's entries into this object's own list and keeps this object as
  // the list's owner.
  other->Assign(o.get());
  EXPECT_EQ(Stored(other->UserData()), Stored(o->UserData()));
  EXPECT_NE(&other->UserData(), &o->UserData());
  EXPECT_EQ(other->UserData().Owner, other.get());
}

}  // namespace
