/*
 * Implements the common record base: its stored fields follow the database object's, field ids of
 * class info 30111 are moved between members and editor values, and change tracking also covers
 * the owned remark and media list. Before a record is inserted, it is numbered from the last
 * record in the database. The tree calls here answer neutrally, and IndexOfChild and
 * ExtractChildObject are built only on GetChild, GetChildCount and ExtractChild, so subclasses
 * override just those. The clipboard shows its collection entries as 1-based children.
 * Registration passes on to the remark, user-info and master-data classes.
 */
#include "masterdata/kalk/stammkalkobject.h"

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "masterdata/kalk/stammdatenobject.h"
#include "media/mediaitem.h"

tStammKalkObject::tStammKalkObject()
    : Bemerkung(MakeStreamable<tBemerkung>()), Mediacontainer(MakeStreamable<tMediaItems>()) {}

tStammKalkObject::tStammKalkObject(LoadingTag t) : tDbObject(t) {}

tStammKalkObject::~tStammKalkObject() = default;

// The remark and media list keep their own flags, so a change made only inside one of them still
// counts, and ClearModified has to clear all three.
bool tStammKalkObject::IsModified() const {
  return tDbObject::IsModified() || (Mediacontainer && Mediacontainer->IsModified()) ||
         (Bemerkung && Bemerkung->IsModified());
}

void tStammKalkObject::ClearModified() {
  tDbObject::ClearModified();
  if (Mediacontainer) Mediacontainer->ClearModified();
  if (Bemerkung) Bemerkung->ClearModified();
}

void tStammKalkObject::Store(tTVStream& s) const {
  tDbObject::Store(s);
  s.WriteI32(Datensatznummer);
  s.WriteStr(Code);
  s.WriteStr(Text);
  s.Put(Bemerkung.get());
  s.Put(Mediacontainer.get());
}

void tStammKalkObject::Load(tTVStream& s) {
  // The reads mirror Store field for field; any change in order or count breaks every stored
  // record.
  tDbObject::Load(s);
  Datensatznummer = s.ReadI32();
  Code = s.ReadStr();
  Text = s.ReadStr();
  Bemerkung = GetTyped<tBemerkung>(s);
  Mediacontainer = GetTyped<tMediaItems>(s);
  // A stored nil leaves the part empty; putting in fresh ones means both parts exist after a load,
  // which IsEqual, Assign and TransferFieldData dereference without checking.
  if (!Bemerkung) Bemerkung = MakeStreamable<tBemerkung>();
  if (!Mediacontainer) Mediacontainer = MakeStreamable<tMediaItems>();
  // These child numbers are not stored and belong to the content just replaced.
  GeaenderteKinder.FreeAll();
}

std::unique_ptr<tClassInfo> tStammKalkObject::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tDbObject::CreateClassInfo();
  if (!ci) return ci;
  struct Field {
    uint16_t nr;
    const char* caption;
    tDataType type;
    uint16_t length;
    bool readOnly;
  };
  // Each number is combined with class info 30111 into the field ids that TransferFieldData
  // switches on; the record number is the only read-only field.
  static const Field fields[] = {
      {1, "Text", dtPShortString, 255, false},  {2, "Bemerkung", dtFliesstext, 0, false},
      {3, "Mediacontainer", dtMediaItems, 0, false}, {4, "Datensatznummer", dtInt32, 0, true},
      {5, "Code", dtPShortString, 255, false},
  };
  for (const Field& f : fields)
    ci->AddField(MakeStreamable<tClassField>(kStammKalkObjectClassInfoID, f.nr, QString::fromUtf8(f.caption),
                                             f.type, f.length, f.readOnly));
  ci->Added = 0;
  return ci;
}

bool tStammKalkObject::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  bool changed = false;
  // Ids of any other class info, or a missing value, are handled by the database object.
  if (FieldIDClass(id) != kStammKalkObjectClassInfoID || !value) {
    changed = tDbObject::TransferFieldData(path, value, toObject, level);
  } else {
    switch (FieldIDNr(id)) {
      case 1:
      case 5: {
        // Text and code share one path: the current value is copied, the editor overwrites the
        // copy, and the setter runs only if the result differs, so writing back an unchanged value
        // neither cuts it nor marks the record.
        const bool isText = FieldIDNr(id) == 1;
        QString v = isText ? GetText() : GetCode();
        if (!toObject) {
          value->TransferData(&v, false);
        } else {
          value->TransferData(&v, true);
          if (v != (isText ? GetText() : GetCode())) {
            if (isText)
              SetText(v);
            else
              SetCode(v);
            changed = true;
          }
        }
        break;
      }
      case 2:
        // The remark text is moved directly; whatever TransferData reports as a change also marks
        // the remark itself.
        changed = value->TransferData(&Bemerkung->Text, toObject);
        if (changed) Bemerkung->SetModified(true);
        break;
      case 3: {
        // The value refers to the list itself: an editor changes it in place.
        tMediaItems* items = Mediacontainer.get();
        // Writing does nothing here, since the editor works on the list through the pointer it was
        // given.
        if (!toObject) value->TransferData(&items, false);
        break;
      }
      case 4:
        if (!toObject) {
          // Read through the virtual GetNummer, so a subclass's numbering is what is shown; writes
          // are ignored.
          int32_t n = GetNummer();
          value->TransferData(&n, false);
        }
        break;
      default: break;
    }
  }
  if (changed) SetModified(true);
  // After every read, a subclass may mark the value's display state, for example as read-only.
  if (!toObject) SetValueState(path, value, level);
  return changed;
}

void tStammKalkObject::Assign(const tUserClass* source) {
  const auto* src = dynamic_cast<const tStammKalkObject*>(source);
  // The cast is checked before any member is touched, so a wrong source leaves this record
  // unchanged.
  if (!src) throw EInvalidCast(QStringLiteral("Ungültige Typumwandlung."));
  Code = src->Code;
  Text = src->Text;
  // Clones give this record parts of its own; the previous parts are freed by reset.
  Bemerkung.reset(static_cast<tBemerkung*>(src->Bemerkung->Clone().release()));
  Mediacontainer.reset(static_cast<tMediaItems*>(src->Mediacontainer->Clone().release()));
  tDbObject::Assign(source);
}

void tStammKalkObject::GetListText(QString& S) const { S = GetCode() + QStringLiteral("  ") + GetText(); }

void tStammKalkObject::SetNummer(int32_t N) {
  if (N == Datensatznummer) return;
  Datensatznummer = N;
  SetModified(true);
}

void tStammKalkObject::BeforeInsert(tObjectDatenbank* Database) {
  const uint8_t path = Database->GetAccessPath();
  struct Restore {
    tObjectDatenbank* db;
    uint8_t path;
    // Puts back the caller's access path even when SetIndex or Navigate throws; any error from
    // restoring is swallowed because a destructor must not throw during unwinding.
    ~Restore() {
      try {
        db->SetIndex(path);
      } catch (...) {
      }
    }
  } restore{Database, path};
  Database->SetIndex(128 + 10);
  std::unique_ptr<tDbObject> last = Database->Navigate(5);
  // Example: if the record found is numbered 41, this one gets 42; in an empty database it gets 1.
  SetNummer(last ? last->GetNummer() + 1 : 1);
}

void tStammKalkObject::SetText(const QString& S) {
  if (S == Text) return;
  // At most 255 characters are kept.
  Text = S.left(255);
  SetModified(true);
}

void tStammKalkObject::SetCode(const QString& S) {
  if (S == Code) return;
  Code = S.left(255);
  SetModified(true);
}

int tStammKalkObject::IndexOfChild(const tStammKalkObject* Child) const {
  const int n = GetChildCount();
  // A linear search on pointer identity with 1-based positions; 0 means the object is not a child.
  for (int i = 1; i <= n; ++i)
    if (GetChild(i) == Child) return i;
  return 0;
}

bool tStammKalkObject::IsEqual(const tStammKalkObject* Other) const {
  if (!Other) return false;
  return GetCode() == Other->GetCode() && GetText() == Other->GetText() &&
         Bemerkung->IsEqual(Other->Bemerkung.get()) && Mediacontainer->IsEqual(Other->Mediacontainer.get());
}

std::unique_ptr<tStammKalkObject> tStammKalkObject::ExtractChildObject(const tStammKalkObject* Object) {
  const int i = IndexOfChild(Object);
  // ExtractChild is only called for a position that was found.
  return i != 0 ? ExtractChild(i) : nullptr;
}

tStammKalkClipboard::tStammKalkClipboard() = default;
tStammKalkClipboard::~tStammKalkClipboard() = default;

tStammKalkObject* tStammKalkClipboard::GetChild(int Index) const {
  // Positions are 1-based, the collection is 0-based; out-of-range positions and entries that are
  // no tStammKalkObject give nullptr.
  if (Index < 1 || Index > Eintraege.Count()) return nullptr;
  return dynamic_cast<tStammKalkObject*>(Eintraege.At(Index - 1));
}

int16_t tStammKalkClipboard::GetEbene() const {
  tStammKalkObject* first = GetChild(1);
  // One level below the first entry; e.g. a first entry at level 2 gives 3, an empty clipboard 0.
  return first ? static_cast<int16_t>(first->GetEbene() + 1) : 0;
}

void tStammKalkClipboard::GetListText(QString& S) const {
  tStammKalkObject* first = GetChild(1);
  // The list text is the class caption of the first entry, empty when there is none.
  S = first ? first->GetClassCaption() : QString();
}

void RegisterStammKalkClasses() {
  RegisterBemerkungClasses();
  RegisterUserInfoClasses();
  RegisterStammdatenClasses();
}
