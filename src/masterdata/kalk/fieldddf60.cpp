/*
 * Reads the version-6.0 field dictionary and turns free-field slots of old records into typed
 * values. tFieldDDFListe reads FELDDEF.DDF once per kind over that kind's field-number range into
 * a map by field number, then leaves the kind at 4, which has no class. Callers pick a kind with
 * SetKind, which selects the class info. GetFieldValue then parses a slot by its item's type, and
 * GetFieldPath matches the item's name against a field of that class. The remaining classes hold
 * the raw, fixed-size records of a version-6.0 operation.
 */
#include "masterdata/kalk/fieldddf60.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/text/codepage.h"
#include "base/text/fileroutines.h"
#include "base/text/pascalstr.h"
#include "dataengine/fieldddfdb.h"
#include "masterdata/stammappaccess.h"

namespace {

// first and last bound the field numbers of a kind inclusively; classId is looked up in the class
// dictionary.
struct tKindRange {
  uint16_t first, last, classId;
};

tKindRange KindRange(uint8_t Kind) {
  switch (Kind) {
    case 0: return {33, 102, 30108};
    case 1: return {160, 164, 30109};
    case 2: return {241, 275, 30212};
    case 3: return {293, 327, 30213};
    default: return {0, 0, 0};
  }
}

uint16_t Word(const QByteArray& r, int at) {
  // Little-endian 16-bit read: bytes 0x34, 0x12 give 0x1234. Callers pass a buffer padded to the
  // record size, so at + 1 stays inside.
  return static_cast<uint16_t>(static_cast<uint8_t>(r[at]) | (static_cast<uint8_t>(r[at + 1]) << 8));
}

// A decimal integer as the run-time library reads it: optional sign, digits only.
int64_t ParseInt(const QString& s) {
  bool ok = false;
  const qlonglong v = s.toLongLong(&ok, 10);
  // toLongLong tolerates surrounding blanks, so the trimmed comparison is needed to reject " 12"
  // just like "1x" or "".
  if (!ok || s.trimmed() != s || s.isEmpty())
    throw Exception(QStringLiteral("'%1' ist kein gültiger Integerwert.").arg(s));
  return v;
}

}  // namespace

// ---------------------------------------------------------------------- tFieldDDFItem

tFieldDDFItem::tFieldDDFItem(const QByteArray& Record) {
  QByteArray r = Record.left(kFieldDDFRecordSize);
  if (r.size() < kFieldDDFRecordSize) r.append(QByteArray(kFieldDDFRecordSize - r.size(), '\0'));
  FieldNo = Word(r, 0);
  // A length byte larger than the field is cut to the field.
  const int len = std::min<int>(static_cast<uint8_t>(r[4]), 30);
  // The name is converted from the DOS code page.
  Name = OemToUnicode(r.mid(5, len));
  FieldType = static_cast<uint8_t>(r[35]);
  Def1 = Word(r, 40);
  Def2 = static_cast<uint8_t>(r[42]);
  Def3 = static_cast<uint8_t>(r[43]);
  Def4 = static_cast<uint8_t>(r[44]);
  Def5 = Word(r, 45);
}

uint8_t GetDataType60(const tFieldDDFItem& Item) {
  switch (Item.FieldType) {
    // Type 25 is text, except for the field named ÄNDERUNGSNAME (compared in upper case), which
    // becomes a short string that ParseFieldValue60 then drops.
    case 25: return Item.Name.toUpper() == QStringLiteral("ÄNDERUNGSNAME") ? dtShortString : dtPChar;
    case 26: return dtDouble;
    case 27: return dtDatum;
    case 28: return dtBoolean;
    case 29:
    case 30:
    case 31:
    case 32: return dtZeit8;
    // Any other type gives 0, and the field is skipped.
    default: return 0;
  }
}

tDatumRec ParseDate60(const QString& Text) {
  try {
    // Four digits of year, then two of month and two of day; any other length fails.
    if (Text.size() != 8) throw Exception(QStringLiteral("Ungültiger Zeichenkettenaufbau."));
    const int64_t jahr = ParseInt(Text.mid(0, 4));
    const int64_t monat = ParseInt(Text.mid(4, 2));
    const int64_t tag = ParseInt(Text.mid(6, 2));
    // The limits only keep the numbers inside the record's byte and word fields.
    if (jahr < 0 || jahr > 0xFFFF || monat < 0 || monat > 0xFF || tag < 0 || tag > 0xFF)
      throw Exception(QStringLiteral("Bereichsüberschreitung"));
    tDatumRec d;
    d.Tag = static_cast<uint8_t>(tag);
    d.Monat = static_cast<uint8_t>(monat);
    d.Jahr = static_cast<uint16_t>(jahr);
    return d;
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler bei der Umwandlung des Datums \"%1\".").arg(Text) + QLatin1Char('\r') +
              e.Message());
    // The failure is shown to the user and the zero date is returned, so the caller still receives
    // a value.
    return tDatumRec{};
  }
}

std::unique_ptr<tDataValue> ParseFieldValue60(const tFieldDDFItem& Item, const QByteArray& Slot) {
  const uint8_t t = GetDataType60(Item);
  if (t == 0) return nullptr;
  QByteArray raw = Slot;
  const int zero = raw.indexOf('\0');
  // The slot ends at its first zero byte.
  if (zero >= 0) raw.truncate(zero);
  int a = 0;
  int b = raw.size();
  while (a < b && (raw[a] == ' ' || raw[a] == '\0')) ++a;
  while (b > a && (raw[b - 1] == ' ' || raw[b - 1] == '\0')) --b;
  const QString text = OemToUnicode(raw.mid(a, b - a));
  // A slot of only blanks or zeros gives no value.
  if (text.isEmpty()) return nullptr;
  auto value = MakeStreamable<tDataValue>(static_cast<tDataType>(t));
  switch (t) {
    case dtPChar: value->Set(text); break;
    case dtDouble:
    case dtZeit8: {
      // The plain conversion with a decimal point, by the one rule of numbers in files:
      // "12,5", "nan" and "inf" are no number.
      long double d = 0;
      if (!PascalValFloat(text, d)) return nullptr;
      // Both number types are stored as double.
      value->Set(static_cast<double>(d));
      break;
    }
    case dtDatum: value->Set(ParseDate60(text)); break;
    // Only "JA", in any case, is true; "NEIN", "1" and anything else become 0.
    case dtBoolean: value->Set(static_cast<uint8_t>(text.toUpper() == QStringLiteral("JA") ? 1 : 0)); break;
    default: return nullptr;  // the change name is never imported
  }
  return value;
}

// ---------------------------------------------------------------------- tFieldDDFListe

tFieldDDFListe::tFieldDDFListe() {
  tStammAppAccess* app = StammAppAccess();
  // Without application access the folder is empty, so the file name is looked up without a
  // folder.
  Read(app ? app->GetStammdatenPfad() : QString());
}

tFieldDDFListe::tFieldDDFListe(const QString& Folder) { Read(Folder); }

tFieldDDFListe::~tFieldDDFListe() = default;

void tFieldDDFListe::Read(const QString& Folder) {
  const QString name = FindFileAnyCase(Folder + QStringLiteral("FELDDEF.DDF"));
  // A missing file leaves the list empty with kind 4.
  if (!QFileInfo(name).isFile()) return;
  auto file = tBtrieveDatei::Make<tFieldDDFDb>(name, -2);
  for (uint8_t kind = 0; kind <= 3; ++kind) {
    SetKind(kind);
    // The 32-bit counter lets the loop end even when a range would reach 65535.
    for (uint32_t nr = GetFirstFieldNo(); nr <= GetLastFieldNo(); ++nr) {
      file->ReadFieldDef(static_cast<uint16_t>(nr));
      // Numbers that the file does not define are skipped.
      if (file->GetStatus() != 0) continue;
      tFieldDDFItem item(QByteArray(reinterpret_cast<const char*>(file->GetRecordBuffer()), kFieldDDFRecordSize));
      // Items are keyed by the number stored in the record, and a later kind overwrites an earlier
      // item with the same number.
      Items.insert_or_assign(item.FieldNo, item);
    }
  }
  // Kind 4 has no class, so GetFieldPath gives nullptr until the caller picks a kind.
  SetKind(4);
}

void tFieldDDFListe::SetKind(uint8_t K) {
  Kind = K;
  const uint16_t classId = KindRange(K).classId;
  tClassDictionaryAccess* dict = ClassDictionaryAccess();
  // The class info is nullptr for a kind without a class, or when there is no dictionary.
  ClassInfo = classId && dict ? dict->FindClassInfo(classId) : nullptr;
}

uint16_t tFieldDDFListe::GetFirstFieldNo() const { return KindRange(Kind).first; }
uint16_t tFieldDDFListe::GetLastFieldNo() const { return KindRange(Kind).last; }

const tFieldDDFItem* tFieldDDFListe::FindItem(uint16_t FieldNo) const {
  auto it = Items.find(FieldNo);
  return it == Items.end() ? nullptr : &it->second;
}

std::unique_ptr<tDataValue> tFieldDDFListe::GetFieldValue(uint16_t FieldNo, const QByteArray& Slot) const {
  const tFieldDDFItem* item = FindItem(FieldNo);
  return item ? ParseFieldValue60(*item, Slot) : nullptr;
}

tFieldPath* tFieldDDFListe::GetFieldPath(uint16_t FieldNo) {
  // The previous path is freed on every call, including calls that fail.
  LastPath.reset();
  const tFieldDDFItem* item = FindItem(FieldNo);
  if (!item || !ClassInfo) return nullptr;
  tBasicClassField* field = ClassInfo->FindFieldByName(item->Name);
  if (!field) return nullptr;
  LastPath = MakeStreamable<tFieldPath>(ClassInfo->ClassID);
  // The path has a single level: the current class and one field.
  LastPath->AddField(field->GetFieldID(), false, false, 0);
  return LastPath.get();
}

// ---------------------------------------------------------------------- import records

void tAblaufListe60::Add(const QByteArray& Record) {
  QByteArray r = Record.left(kAblauf60Size);
  // Records are cut or zero-padded to exactly 500 bytes, so fixed offsets stay inside.
  if (r.size() < kAblauf60Size) r.append(QByteArray(kAblauf60Size - r.size(), '\0'));
  Records.push_back(r);
}

const QByteArray* tAblaufListe60::GetRecord(int Index) const {
  return Index < 1 || Index > Count() ? nullptr : &Records[static_cast<size_t>(Index - 1)];
}

void tImportVorgang60::SetBemerkung(const QByteArray& Buffer) {
  // The buffer is created zero-filled only once; a later call overwrites just the first min(size,
  // 8324) bytes.
  if (!Bemerkung) Bemerkung = std::make_unique<QByteArray>(kBemerkung60Size, '\0');
  std::memcpy(Bemerkung->data(), Buffer.constData(), static_cast<size_t>(std::min<qsizetype>(Buffer.size(), kBemerkung60Size)));
}

tImportVorgang60* tVorgangsListe60::GetVorgang(int Index) const {
  return Index < 1 || Index > Count() ? nullptr : Vorgaenge[static_cast<size_t>(Index - 1)].get();
}
