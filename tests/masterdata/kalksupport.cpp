/*
 * Implements the test support declared in the header: a list entry that loads its child on demand
 * from a shared entry database, the index setup of the test calculation database, a dictionary for
 * the three test class ids, stream helpers that write or read objects through an in-memory stream
 * without code-page conversion, and the fixture. SetUp registers the stream classes once per
 * process but installs the dictionary and a one-user list for every test; TearDown undoes both and
 * clears EntryDatabase, so a test must set that pointer after SetUp.
 */
#include "masterdata/kalksupport.h"

#include "base/fields/classfield.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "dataengine/registerclasses.h"
#include "frame/user.h"
#include "frame/userlist.h"
#include "masterdata/masterdatasupport.h"
#include "media/registerclasses.h"

namespace kalktest {

// A function-local static gives every caller one shared pointer, which tests assign through the
// returned reference; while it is null, GetObject loads nothing.
tObjectDatenbank*& EntryDatabase() {
  static tObjectDatenbank* db = nullptr;
  return db;
}

tStammdatenObject* tTestIdx::GetObject() {
  // A fetch happens only when nothing is held yet, the mode is 0 and the record number is
  // positive; in every other case the held object, possibly null, comes back as it is, and Loads
  // is not counted.
  if (Objekt || Modus != 0 || Datensatz <= 0 || !EntryDatabase()) return Objekt.get();
  ++Loads;
  std::unique_ptr<tDbObject> o = EntryDatabase()->GetObject(Datensatz, false);
  if (auto* s = dynamic_cast<tStammdatenObject*>(o.get())) {
    // As the entries of the real kinds: one naming an owner closes a ring and gives no child.
    if (NenntBesitzer(s)) return nullptr;
    // Ownership passes from the loaded pointer to Objekt. A loaded object of another kind, or one
    // naming its owner, is destroyed on return and leaves Objekt empty, so the next call fetches
    // again.
    o.release();
    Objekt.reset(s);
    Objekt->SetOwner(Besitzer);
  }
  return Objekt.get();
}

void tTestKalkDb::CreateDefaultIndex() {
  // An existing index list is kept as it is, so a file that is opened again keeps its definitions;
  // the record-number index always comes first, and the code index follows only with WithCode.
  if (GetIndexList()->Count() > 0) return;
  auto nr = MakeStreamable<tIndexDefinition>(QStringLiteral("Nummer"), true, 0, false, 0);
  nr->AddField(QStringLiteral("Datensatznummer"), dtInt32, 0, false, 4);
  CreateIndex(std::move(nr));
  if (!WithCode) return;
  auto code = MakeStreamable<tIndexDefinition>(QStringLiteral("Code"), true, 0, false, 0);
  code->AddField(QStringLiteral("Code"), dtPShortString, 0, false, 25);
  CreateIndex(std::move(code));
}

tTestDictionary::tTestDictionary() {
  parent = tParent().CreateClassInfo();
  child = tChild().CreateClassInfo();
  kalk = tTestKalk().CreateClassInfo();
}
tTestDictionary::~tTestDictionary() = default;

// Any id other than the three test ids yields null.
tClassInfo* tTestDictionary::FindClassInfo(uint16_t id) {
  if (id == kParentClass) return parent.get();
  if (id == kChildClass) return child.get();
  if (id == kKalkClass) return kalk.get();
  return nullptr;
}

QByteArray Image(const tStreamable& o) {
  tTVMemoryStream s;
  s.ConvertOem = false;
  s.Put(&o);
  return s.Data();
}

// The qualified call skips virtual dispatch, so only the tDbObject part is written and no class id
// precedes it.
QByteArray DbObjectPart(const tDbObject& o) {
  tTVMemoryStream s;
  s.ConvertOem = false;
  o.tDbObject::Store(s);
  return s.Data();
}

QByteArray StammKalkPart(const tStammKalkObject& o) {
  tTVMemoryStream s;
  s.ConvertOem = false;
  o.tStammKalkObject::Store(s);
  return s.Data();
}

// The bytes are written first and the stream is rewound to 0 before Get reads the object; the
// stream status goes back through status only when a pointer is given.
std::unique_ptr<tStreamable> FromImage(const QByteArray& b, int16_t* status) {
  tTVMemoryStream s;
  s.ConvertOem = false;
  s.Write(b.constData(), static_cast<int32_t>(b.size()));
  s.Seek(0, 0);
  auto o = s.Get();
  if (status) *status = s.GetStatus();
  return o;
}

namespace {
std::unique_ptr<TUserList> gUsers;
}

void KalkFixture::SetUp() {
  RecordManagerFixture::SetUp();
  // The stream registry is shared across the process, so the classes are registered by the first
  // test only.
  static bool once = false;
  if (!once) {
    once = true;
    masterdatasupport::PrepareOnce();
    RegisterMediaClasses();
    RegisterDataengineClasses();
    RegisterStreamClass({kParentClass, &CreateFromStream<tParent>});
    RegisterStreamClass({kChildClass, &CreateFromStream<tChild>});
    RegisterStreamClass({kIdxClass, &CreateFromStream<tTestIdx>});
    RegisterStreamClass({kKalkClass, &CreateFromStream<tTestKalk>});
  }
  SetClassDictionaryAccess(&dict);
  // A file-level pointer lets the captureless lambda reach the list; it is rebuilt for each test.
  gUsers = std::make_unique<TUserList>();
  gUsers->AddUser(MakeStreamable<TUser>(QStringLiteral("Anna"), QString()));
  gUsers->SetCurrentUser(QStringLiteral("Anna"));
  SetApplicationUserListSource([] { return gUsers.get(); });
}

// The steps undo SetUp in reverse order, and the user-list source is cleared before the list it
// returns is destroyed.
void KalkFixture::TearDown() {
  EntryDatabase() = nullptr;
  SetApplicationUserListSource({});
  gUsers.reset();
  SetClassDictionaryAccess(nullptr);
  RecordManagerFixture::TearDown();
}

std::unique_ptr<tTestKalkDb> KalkFixture::OpenDb(bool WithCodeIndex, const char* file) {
  return tObjectDatenbank::Make<tTestKalkDb>(Path(file), WithCodeIndex);
}

}  // namespace kalktest
