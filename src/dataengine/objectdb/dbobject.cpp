/*
 * Implements the object database's record object over its 133-byte record image, plus helpers for
 * the short strings and stamps inside it. Store and Load move bytes 2 to 125 of the image
 * directly, ahead of the user data, and Store first rewrites both class ids so the stream carries
 * the current ones. The header fields appear to field paths as fields 1 to 8 of class 27008, and
 * TransferFieldData copies them between the image and a data value. A stamp is a 21-byte name
 * short string followed by a packed date and a packed time.
 */
#include "dataengine/objectdb/dbobject.h"

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "base/text/stringroutines.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "frame/userlist.h"

namespace dbimage {

// The length byte is clamped to maxLen, so a bad length never reads past the field; for example, a
// length byte of 30 with maxLen 20 reads 20 bytes.
QString GetShortStr(const uint8_t* p, int maxLen) {
  const int n = std::min<int>(p[0], maxLen);
  return AnsiToUnicode(QByteArray(reinterpret_cast<const char*>(p + 1), n));
}

// Truncates twice, to maxLen characters and then to maxLen bytes after conversion, in case
// conversion yields more bytes than characters. The field is zeroed first (length byte plus maxLen
// bytes), so a shorter string leaves no old bytes behind.
void SetShortStr(uint8_t* p, int maxLen, const QString& s) {
  const QByteArray b = UnicodeToAnsi(s.left(maxLen)).left(maxLen);
  std::memset(p, 0, static_cast<size_t>(maxLen) + 1);
  p[0] = static_cast<uint8_t>(b.size());
  std::memcpy(p + 1, b.constData(), static_cast<size_t>(b.size()));
}

// memcpy reads the 4 packed bytes at offset 21 of the stamp without an aligned access.
tDatumRec StampDatum(const uint8_t* stamp) {
  tDatumRec d;
  std::memcpy(&d, stamp + StampDate, 4);
  return d;
}

tUhrzeitRec StampUhrzeit(const uint8_t* stamp) {
  tUhrzeitRec t;
  std::memcpy(&t, stamp + StampTime, 4);
  return t;
}

// Without an application user list, the stamp name is empty.
QString CurrentUserName() {
  TUserList* users = ApplicationUserList();
  return users ? users->GetCurrentUserName() : QString();
}

// Stamp layout: name 0 to 20, date 21 to 24, time 25 to 28, for 29 bytes in all.
void SetStamp(uint8_t* stamp) {
  SetShortStr(stamp, 20, CurrentUserName());
  tDatumRec d;
  tUhrzeitRec t;
  GetCurrentDatumUhrzeitRec(d, t);
  std::memcpy(stamp + StampDate, &d, 4);
  std::memcpy(stamp + StampTime, &t, 4);
}

}  // namespace dbimage

using namespace dbimage;

// Virtual calls in a constructor resolve to this class, so these are tDbObject's ids;
// SetDefaultValues and Store later write those of the derived class.
tDbObject::tDbObject() {
  SetU16(Image(), ClassInfoID, GetClassInfoID());
  SetU16(Image(), ObjClassID, GetClassID());
}

tDbObject::tDbObject(LoadingTag t) : tUserClass(t) {}

void tDbObject::SetDefaultValues() {
  SetU16(Image(), ClassInfoID, GetClassInfoID());
  SetU16(Image(), ObjClassID, GetClassID());
  tUserClass::SetDefaultValues();
}

tDbObject::~tDbObject() = default;

void tDbObject::Store(tTVStream& s) const {
  // RecordImage is mutable, so this const Store can refresh the ids just before writing.
  SetU16(RecordImage.data(), ClassInfoID, GetClassInfoID());
  SetU16(RecordImage.data(), ObjClassID, GetClassID());
  s.Write(RecordImage.data() + RecordNo, Head - RecordNo);
  tUserClass::Store(s);
}

void tDbObject::Load(tTVStream& s) {
  // A short read sets a read error only when the stream has none yet, keeping the first error; the
  // user data is then not loaded.
  if (s.Read(RecordImage.data() + RecordNo, Head - RecordNo) != Head - RecordNo) {
    if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, GetClassID());
    return;
  }
  tUserClass::Load(s);
}

std::unique_ptr<tClassInfo> tDbObject::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tUserClass::CreateClassInfo();
  // A null class info from the base is passed on without adding the stamp fields.
  if (!ci) return ci;
  struct Field {
    uint16_t nr;
    const char* caption;
    tDataType type;
    uint16_t length;
  };
  static const Field fields[] = {
      {1, "Erstellname", dtShortString, 20},   {2, "Erstelldatum", dtDatum, 0},
      {3, "Erstelluhrzeit", dtUhrzeit, 0},     {4, "Änderungsname", dtShortString, 20},
      {5, "Änderungsdatum", dtDatum, 0},       {6, "Änderungsuhrzeit", dtUhrzeit, 0},
  };
  for (const Field& f : fields)
    ci->AddField(MakeStreamable<tClassField>(kDbObjectClassID, f.nr, QString::fromUtf8(f.caption), f.type,
                                             f.length, true));
  ci->Added = 0;
  return ci;
}

bool tDbObject::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  // Field ids of any other class go to the user class.
  if (FieldIDClass(id) != kDbObjectClassID) return tUserClass::TransferFieldData(path, value, toObject, level);
  if (!value) return false;
  uint8_t* img = Image();
  bool changed = false;
  // The value's memory layout must be the header field's; another type is not transferred.
  auto transferName = [&](int off) {
    // The name is read out as text and handed to the value; it is written back (truncated to 20)
    // only when transferring into the object.
    if (!IsTextDataType(value->DataType)) return;
    QString text = GetShortStr(img + off, 20);
    changed = value->TransferData(&text, toObject);
    if (toObject) SetShortStr(img + off, 20, text);
  };
  auto transferBytes = [&](int off, tDataType type) {
    if (value->DataType != type) return;
    uint8_t buf[4];
    std::memcpy(buf, img + off, 4);
    changed = value->TransferData(buf, toObject);
    if (toObject) std::memcpy(img + off, buf, 4);
  };
  // Fields 7 and 8 carry the record and owner number as 32-bit integers.
  switch (FieldIDNr(id)) {
    case 1: transferName(dbimage::CreatorStamp); break;
    case 2: transferBytes(dbimage::CreatorStamp + StampDate, dtDatum); break;
    case 3: transferBytes(dbimage::CreatorStamp + StampTime, dtUhrzeit); break;
    case 4: transferName(dbimage::ChangeStamp); break;
    case 5: transferBytes(dbimage::ChangeStamp + StampDate, dtDatum); break;
    case 6: transferBytes(dbimage::ChangeStamp + StampTime, dtUhrzeit); break;
    case 7: transferBytes(RecordNo, dtInt32); break;
    case 8: transferBytes(OwnerNo, dtInt32); break;
    default: return false;
  }
  // changed is whatever the value's TransferData reported; a mismatched type leaves it false and
  // the object unmodified.
  if (changed) SetModified(true);
  return changed;
}

void tDbObject::Assign(const tUserClass* source) {
  if (const auto* src = dynamic_cast<const tDbObject*>(source)) {
    // The two stamps are adjacent (19 + 29 = 48), so 2 * kStampSize = 58 bytes copies both in one
    // go.
    std::memcpy(Image() + dbimage::CreatorStamp, src->Image() + dbimage::CreatorStamp, 2 * kStampSize);
    Image()[Flags] = src->Image()[Flags];
  }
  tUserClass::Assign(source);
}

void tDbObject::GetListText(QString& S) const {
  // Numbers are shown unsigned with at least two digits: record 5 gives "05", and owner -1 gives
  // "4294967295".
  auto num = [](int32_t v) { return QString::number(static_cast<uint32_t>(v)).rightJustified(2, QLatin1Char('0')); };
  S = num(GetRecordNo()) + QStringLiteral("  ") + num(GetOwnerNo()) + QStringLiteral("  ") + GetBezeichnung();
}

void tDbObject::SetBezeichnung(const QString& S) { SetShortStr(Image() + Name, 40, S); }

void tDbObject::SetDatenbank(tObjectDatenbank* db) { Database = db; }

// Ownership moves out of c only after the cast succeeds, so a clone of another class is freed by
// c. The copy gets record number 0 and no database, so it is detached from the stored record.
std::unique_ptr<tDbObject> tDbObject::CreateCopy() const {
  std::unique_ptr<tStreamable> c = Clone();
  auto* copy = dynamic_cast<tDbObject*>(c.get());
  if (!copy) return nullptr;
  c.release();
  std::unique_ptr<tDbObject> result(copy);
  result->SetRecordNo(0);
  result->Database = nullptr;
  return result;
}

// Without a database, nothing is locked and the result is 0.
int tDbObject::Lock() { return Database ? Database->LockObject(this) : 0; }

bool tDbObject::IsChangedInDatabase() { return Database ? Database->IsObjectChanged(this) : false; }

// Dates decide first; the times are compared only when the dates are equal.
int tDbObject::CompareChangeStamp(const uint8_t* Stamp) const {
  int c = CompareDatum(StampDatum(ChangeStamp()), StampDatum(Stamp));
  if (c == 0) c = CompareUhrzeit(StampUhrzeit(ChangeStamp()), StampUhrzeit(Stamp));
  return c;
}

// The old record holds 16-bit words; every part except the year must fit in a byte. All values are
// read and range-checked before any stamp is touched, so an ERangeError leaves both stamps
// unchanged.
void tDbObject::AssignStamps60(const uint8_t* Rec60) {
  auto word = [&](int off) {
    int16_t v;
    std::memcpy(&v, Rec60 + off, 2);
    return v;
  };
  auto byte = [&](int off) {
    const int16_t v = word(off);
    if (v < 0 || v > 255)
      throw ERangeError(QStringLiteral("Bereichsüberschreitung bei Stempel-Wert %1.").arg(v));
    return static_cast<uint8_t>(v);
  };
  tDatumRec cd{byte(77), byte(75), static_cast<uint16_t>(word(73))};
  tUhrzeitRec ct{byte(85), byte(83), byte(81), byte(79)};
  tDatumRec ad{byte(91), byte(89), static_cast<uint16_t>(word(87))};
  tUhrzeitRec at{byte(99), byte(97), byte(95), byte(93)};
  // The name field ends before offset 73: at most 20 characters are read.
  QByteArray name(reinterpret_cast<const char*>(Rec60 + 53), std::min<int>(Rec60[52], 20));
  name = OemToAnsiCopy(name);
  uint8_t* stamps[2] = {CreatorStamp(), ChangeStamp()};
  for (uint8_t* st : stamps) {
    // Both stamps get the same name from the old record; zeroing 21 bytes clears the whole name
    // field first.
    std::memset(st, 0, 21);
    st[0] = static_cast<uint8_t>(name.size());
    std::memcpy(st + 1, name.constData(), static_cast<size_t>(name.size()));
  }
  std::memcpy(CreatorStamp() + StampDate, &cd, 4);
  std::memcpy(CreatorStamp() + StampTime, &ct, 4);
  std::memcpy(ChangeStamp() + StampDate, &ad, 4);
  std::memcpy(ChangeStamp() + StampTime, &at, 4);
}

tDBControlObject::tDBControlObject(int32_t ControlNo) {
  SetControlNo(ControlNo);
  SetOwnerNo(-1);
}

void RegisterDbObjectClasses() {
  RegisterStreamClass({kDbObjectClassID, &CreateFromStream<tDbObject>});
}
