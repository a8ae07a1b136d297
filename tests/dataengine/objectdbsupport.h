/*
 * Test objects go through the stream registry and the class dictionary: the fixture registers the
 * factories of tTestObj, tOtherObj and tTestBedingung under their class ids and installs
 * tTestDictionary, which hands out the class info each class builds for that id. Store and Load
 * write and read the same fields in the same order after the base object's, and TransferFieldData
 * reaches those fields by the numbers CreateClassInfo gives them. B builds little-endian byte
 * images by hand, I32 and U16 read them back, and MakeObj and OpenDb give each test objects and a
 * database in the fixture's folder.
 */
#pragma once
// Support of the object-database tests: a stored test class with a few fields and a payload,
// a filter condition, the dictionary that describes them, byte helpers and a fixture that
// registers the classes, installs the dictionary and logs a user in.
#include <gtest/gtest.h>

#include <QByteArray>
#include <functional>
#include <memory>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/registerclasses.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "dataengine/registerclasses.h"
#include "frame/user.h"
#include "frame/userlist.h"
#include "media/registerclasses.h"
#include "rmfixture.h"

namespace objectdbtest {

// These ids are what GetClassID returns, what SetUp registers the factories under and what
// FindClassInfo answers to; a stored image names its class by the id it starts with.
inline constexpr uint16_t kTestObjClass = 30109;
inline constexpr uint16_t kOtherObjClass = 30111;
inline constexpr uint16_t kTestConditionClass = 30110;

// Fields: 1 "Code" (short string, 20), 2 "Zahl" (int16), 3 "Gruppe" (int32), 4 "Aktiv"
// (boolean). The payload is stored after them and has no field.
class tTestObj : public tDbObject {
 public:
  tTestObj() = default;
  explicit tTestObj(LoadingTag t) : tDbObject(t) {}
  uint16_t GetClassID() const override { return kTestObjClass; }
  QString GetClassCaption() const override { return QStringLiteral("Testobjekt"); }
  // Load reads in exactly this order, so a field added or moved here must move there too, or every
  // later field is misread.
  void Store(tTVStream& s) const override {
    tDbObject::Store(s);
    s.WriteStr(Code);
    s.WriteI16(Zahl);
    s.WriteI32(Gruppe);
    s.WriteBool(Aktiv);
    s.WriteLongStrBytes(Payload);
  }
  void Load(tTVStream& s) override {
    tDbObject::Load(s);
    Code = s.ReadStr();
    Zahl = s.ReadI16();
    Gruppe = s.ReadI32();
    Aktiv = s.ReadBool();
    Payload = s.ReadLongStrBytes();
  }
  // The numbers 1 to 4 given here are the cases of TransferFieldData below; Payload gets no
  // number, so no field path reaches it.
  std::unique_ptr<tClassInfo> CreateClassInfo() const override {
    auto ci = tDbObject::CreateClassInfo();
    const uint16_t c = GetClassID();
    ci->AddField(MakeStreamable<tClassField>(c, 1, QStringLiteral("Code"), dtShortString, 20, false));
    ci->AddField(MakeStreamable<tClassField>(c, 2, QStringLiteral("Zahl"), dtInt16, 0, false));
    ci->AddField(MakeStreamable<tClassField>(c, 3, QStringLiteral("Gruppe"), dtInt32, 0, false));
    ci->AddField(MakeStreamable<tClassField>(c, 4, QStringLiteral("Aktiv"), dtBoolean, 0, false));
    return ci;
  }
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override {
    const uint32_t id = path ? path->GetFieldID(level) : 0;
    // A field of another class, such as the base object's, is left to tDbObject.
    if (FieldIDClass(id) != GetClassID()) return tDbObject::TransferFieldData(path, value, toObject, level);
    switch (FieldIDNr(id)) {
      case 1: return value->TransferData(&Code, toObject);
      case 2: return value->TransferData(&Zahl, toObject);
      case 3: return value->TransferData(&Gruppe, toObject);
      // Aktiv goes through a byte: true is sent as 1, and any nonzero byte read into the object
      // sets it.
      case 4: {
        uint8_t b = Aktiv ? 1 : 0;
        const bool r = value->TransferData(&b, toObject);
        Aktiv = b != 0;
        return r;
      }
      default: return false;
    }
  }

  QString Code;
  int16_t Zahl = 0;
  int32_t Gruppe = 0;
  bool Aktiv = true;
  QByteArray Payload;
};

// The same fields under another class id.
class tOtherObj : public tTestObj {
 public:
  tOtherObj() = default;
  explicit tOtherObj(LoadingTag t) : tTestObj(t) {}
  // Store, Load and TransferFieldData are inherited; CreateClassInfo and the class check in
  // TransferFieldData both use this id, so the same four fields appear under kOtherObjClass.
  uint16_t GetClassID() const override { return kOtherObjClass; }
};

// A condition that asks a function (counted); without one it matches objects with Aktiv set.
class tTestBedingung : public tFilterBedingung {
 public:
  tTestBedingung() = default;
  explicit tTestBedingung(LoadingTag t) : tFilterBedingung(t) {}
  uint16_t GetClassID() const override { return kTestConditionClass; }
  bool Matches(const tStreamable* Object) override {
    // Calls counts every call, including those Answer decides.
    ++Calls;
    if (Answer) return Answer(Object);
    const auto* o = dynamic_cast<const tTestObj*>(Object);
    return o && o->Aktiv;
  }
  std::function<bool(const tStreamable*)> Answer;
  int Calls = 0;
};

class tTestDictionary : public tClassDictionaryAccess {
 public:
  tTestDictionary() {
    test = tTestObj().CreateClassInfo();
    other = tOtherObj().CreateClassInfo();
    base = tDbObject().CreateClassInfo();
  }
  // Any other id finds no class info.
  tClassInfo* FindClassInfo(uint16_t id) override {
    if (id == kTestObjClass) return test.get();
    if (id == kOtherObjClass) return other.get();
    if (id == kDbObjectClassID) return base.get();
    return nullptr;
  }
  std::unique_ptr<tClassInfo> test, other, base;
};

struct B {
  QByteArray b;
  // The low byte of v only; u16 and u32 chain it low byte first, so u32(0x01020304) appends 04 03
  // 02 01.
  B& u8(int v) { b.append(static_cast<char>(v)); return *this; }
  B& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  B& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  // One length byte, then the bytes as they are.
  B& str(const QByteArray& s) { u8(s.size()); b.append(s); return *this; }
};

inline int32_t I32(const uint8_t* p, int off) { return dbimage::GetI32(p, off); }
inline int32_t I32(const QByteArray& b, int off) { return dbimage::GetI32(reinterpret_cast<const uint8_t*>(b.constData()), off); }
inline int U16(const QByteArray& b, int off) { return dbimage::GetU16(reinterpret_cast<const uint8_t*>(b.constData()), off); }

// The stream image of an object (class id first, no code-page conversion).
inline QByteArray Image(const tStreamable& o) {
  tTVMemoryStream s;
  s.ConvertOem = false;
  s.Put(&o);
  return s.Data();
}

inline std::unique_ptr<tTestObj> MakeObj(const QString& code, int16_t zahl = 0, int32_t gruppe = 0) {
  auto o = MakeStreamable<tTestObj>();
  o->Code = code;
  o->Zahl = zahl;
  o->Gruppe = gruppe;
  // The code also serves as the object's Bezeichnung.
  o->SetBezeichnung(code);
  return o;
}

// Registration, dictionary and a logged-in user; record-manager files in a temporary folder.
class ObjectDbFixture : public RecordManagerFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first, then the registry is emptied so no earlier test's registrations
    // remain before the full set is added again.
    RecordManagerFixture::SetUp();
    ClearStreamRegistry();
    RegisterBaseClasses();
    RegisterMediaClasses();
    RegisterDataengineClasses();
    RegisterStreamClass({kTestObjClass, &CreateFromStream<tTestObj>});
    RegisterStreamClass({kOtherObjClass, &CreateFromStream<tOtherObj>});
    RegisterStreamClass({kTestConditionClass, &CreateFromStream<tTestBedingung>});
    // dict lives as long as the fixture, and TearDown unsets it before the fixture is destroyed.
    SetClassDictionaryAccess(&dict);
    LogIn(QStringLiteral("Anna"));
    // The source reads users at each call, so a later LogIn that replaces the list is seen without
    // setting it again.
    SetApplicationUserListSource([this] { return users.get(); });
  }
  void TearDown() override {
    // Removed first because the source captures this fixture.
    SetApplicationUserListSource({});
    SetClassDictionaryAccess(nullptr);
    ClearStreamRegistry();
    RecordManagerFixture::TearDown();
  }
  void LogIn(const QString& name) {
    // A fresh list each time: only the named user is left, and that user is current.
    users = std::make_unique<TUserList>();
    users->AddUser(MakeStreamable<TUser>(name, QString()));
    users->SetCurrentUser(name);
  }
  std::unique_ptr<tObjectDatenbank> OpenDb(const char* file = "objekte.dat", int8_t mode = 0) {
    return tObjectDatenbank::Create(Path(file), QStringLiteral("Testdaten"), mode);
  }

  tTestDictionary dict;
  std::unique_ptr<TUserList> users;
};

}  // namespace objectdbtest
