/*
 * Implements a section of a work flow whose single time (EZ) comes from a time formula, or is tied
 * to a standard text, or is held with a free text and a time kind of its own. Sections are built
 * from version-6.0 fixed records or read from the stream, and their factor values are linked to
 * the definitions of the formula or text. Invalidate marks the time stale, GetEinzelzeit
 * recomputes it behind the Neuberechnen flag and sets Status from the error list, and the booking
 * methods split the time into setup or basic time by the class of the time kind. UpdateStammdaten
 * reloads outdated references and brings the values in line with them.
 */
#include "masterdata/kalk/ablaufabschnitt.h"

#include <algorithm>
#include <cmath>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "dataengine/formvalueconvert.h"
#include "masterdata/formula/formelrecord.h"
#include "masterdata/kalk/berechnungsfehler.h"
#include "masterdata/kalk/efggruppe.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/ladepruefung.h"
#include "masterdata/kalk/stammdaten.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/kalk/zeitformel.h"
#include "masterdata/stammapp.h"

namespace calc {

namespace {

// Offsets of the version-6.0 section record.
constexpr int kKatalog = 117;  // short string, 2 characters
constexpr int kNummer = 120;   // short string, 3 characters
constexpr int kZusatz = 124;   // short string, 2 characters
constexpr int kText = 127;     // short string up to the factors
// 179 - 127 = 52 bytes are read for the free text of a section that has no standard text.
constexpr int kTextBreite = 179 - kText;  // up to the first factor code
// For factor number n from 1 to 6 the value is at 170 + 20n, so factor 1 is at 190 and factor 6 at
// 290; its group word follows 6 bytes later, at 196 and 296.
constexpr int kEFGWert = 170;   // + 20 × n: 6-byte real
constexpr int kEFGGruppe = 176; // + 20 × n: 16-bit word
constexpr int kStueckzahl = 303;
constexpr int kEZFaktor = 309;
constexpr int kEZ = 329;
constexpr int kEZAlternativ = 335;
constexpr int kEZAlternativAn = 341;

// Field numbers of this class's info. TransferFieldData hands a number of 0 or above kFeldEMVCode
// (8) to the base class.
constexpr uint16_t kFeldFormel = 1;
constexpr uint16_t kFeldEFGWerte = 2;
constexpr uint16_t kFeldStandardtext = 3;
constexpr uint16_t kFeldEZ = 4;
constexpr uint16_t kFeldVorgang = 5;
constexpr uint16_t kFeldEZFaktor = 6;
constexpr uint16_t kFeldZeitart = 7;
constexpr uint16_t kFeldEMVCode = 8;

// Colours of a factor entry that has a finding: the first for status 1, the second for any other
// non-zero status, each with white lettering.
constexpr uint32_t kFarbeFehler = 255;
constexpr uint32_t kFarbeHinweis = 0x808000;
constexpr uint32_t kSchriftWeiss = 0xFFFFFF;

template <class T>
std::unique_ptr<T> CloneAs(const T* o) {
  // A null source gives null.
  if (!o) return nullptr;
  std::unique_ptr<tStreamable> c = o->Clone();
  return TakeAs<T>(c);
}

void Damaged(tTVStream& s, uint16_t classId) {
  // Only a sound stream takes the error, so the first error recorded stays the one reported.
  if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, classId);
}

// The characters of a short string of the record, converted from the DOS code page.
QString Str60(const QByteArray& R, int Offset, int Width) {
  return OemToUnicode(formelrecord::StrBytes(R, Offset, Width));
}

}  // namespace

// Class 1 alone is booked as setup time; GetTrg and HasTrg use it.
bool IstRuestzeitKlasse(int Klasse) { return Klasse == 1; }

bool IstGrundzeitKlasse(int Klasse) {
  // The same five classes that tGrundwerte::CheckZAKlasse accepts; GetTg and HasTg book them as
  // basic time.
  return Klasse == 4 || Klasse == 5 || Klasse == 9 || Klasse == 10 || Klasse == 14;
}

// ---- tAAData -------------------------------------------------------------------------------

void tAAData::Store(tTVStream& s) const {
  s.WriteU8(Zeitart);
  // Four empty object slots follow the time kind, and Load reads four objects back to match.
  for (int i = 0; i < 4; ++i) s.Put(nullptr);
}

void tAAData::Load(tTVStream& s) {
  Zeitart = s.ReadU8();
  // The reserved slots are always empty; whatever stands there is read and dropped.
  for (int i = 0; i < 4; ++i) s.Get();
}

// ---- codes ---------------------------------------------------------------------------------

QString STDTextCode60(const QString& Katalog2, const QString& Nummer, const QString& Zusatz) {
  QString code4;
  ConvertCode2ToCode4(Katalog2, code4);
  // With a 4-character code4, a 3-character number and a 2-character addition, the parts fill
  // exactly 4 + 3 + 2 = 9 characters. Longer parts are cut and shorter ones are not padded, so
  // later parts move left.
  return ((code4 + Nummer).left(7) + Zusatz).left(9);
}

std::unique_ptr<tSTDTextIdx> CreateSTDTextIdx(const QString& Code) {
  // The index is always returned. It gets a text only when a provider exists and yields a standard
  // text for the code; otherwise HasObject stays false for the caller.
  auto idx = MakeStreamable<tSTDTextIdx>(STDTextDefaultModus(), int32_t{0}, Code);
  if (tStammdaten* provider = StammdatenProvider()) {
    std::unique_ptr<tStammdatenObject> text = provider->GetSTDText(Code);
    if (dynamic_cast<tSTDText*>(text.get())) idx->SetObject(std::move(text));
  }
  return idx;
}

// ---- tAblaufabschnitt ----------------------------------------------------------------------

tAblaufabschnitt::tAblaufabschnitt(std::unique_ptr<tSTDTextIdx> Idx)
    : AAData(MakeStreamable<tAAData>()),
      EFGWerte(MakeStreamable<tEFGWertListe>()),
      Fehler(std::make_unique<tBerechnungsFehlerListe>()) {
  // A time formula registered for the text index wins: the section then holds only the formula
  // index and drops Idx. Otherwise it keeps Idx, which may be null for a section without a text.
  std::unique_ptr<tStammdatenObject> formel;
  if (Idx) {
    if (tStammdaten* provider = StammdatenProvider()) formel = provider->GetZeitformelByIdx(Idx.get());
  }
  if (dynamic_cast<tZeitformel*>(formel.get())) {
    FormelIdx = MakeStreamable<tZeitFormelIdx>(STDTextDefaultModus(), std::move(formel));
  } else {
    STDTextIdx = std::move(Idx);
  }
  ErzeugeWerte();
}

tAblaufabschnitt::tAblaufabschnitt(LoadingTag t) : tKalkObject(t) {}

tAblaufabschnitt::~tAblaufabschnitt() = default;

// Replaces the factor list with fresh values in the order of the formula's factors, otherwise of
// the text's; with neither, the list stays empty. Where no default value is given, a zero value
// carrying only the factor number (and, for a formula, its definition) is used instead.
void tAblaufabschnitt::ErzeugeWerte() {
  EFGWerte = MakeStreamable<tEFGWertListe>();
  if (tZeitformel* f = GetZeitformel()) {
    for (int i = 1; i <= f->GetEFGCount(); ++i) {
      std::unique_ptr<tEFGWert> w = f->GetEFGWert(i);
      if (!w) w = MakeStreamable<tEFGWert>(f->GetEFG(i), int16_t{0}, nullptr, nullptr, f->GetEFGNummer(i));
      w->Zeitformel = f;
      EFGWerte->Insert(std::unique_ptr<tStreamable>(w.release()));
    }
  } else if (tSTDText* t = GetStandardtext()) {
    for (int i = 1; i <= t->GetEFGAnzahl(); ++i) {
      std::unique_ptr<tEFGWert> w = t->CreateEFGWert(t->GetEFGNummer(i));
      if (!w) w = MakeStreamable<tEFGWert>(nullptr, int16_t{0}, nullptr, nullptr, t->GetEFGNummer(i));
      EFGWerte->Insert(std::unique_ptr<tStreamable>(w.release()));
    }
  }
  EFGWerte->SetAbschnitt(this);
}

std::unique_ptr<tAblaufabschnitt> tAblaufabschnitt::CreateFromSatz60(const QByteArray& Satz) {
  // A record cut short is read as if the rest were zero; nothing beyond it is read.
  QByteArray R = Satz.left(kAbschnitt60Size);
  if (R.size() < kAbschnitt60Size) R.append(QByteArray(kAbschnitt60Size - R.size(), '\0'));
  const QByteArray katalog = formelrecord::StrBytes(R, kKatalog, 3);
  // Either of the two marks in the catalogue field means a section without a standard text.
  const bool ohneText = katalog == QByteArrayLiteral("**") || katalog == QByteArrayLiteral("\xFA\xFA");
  std::unique_ptr<tAblaufabschnitt> a;
  if (!ohneText) {
    QString k2;
    // Each stored catalogue byte becomes its code character before STDTextCode60 builds the full
    // code.
    for (char c : katalog) k2 += KatalogCodeChar(static_cast<uint8_t>(c));
    const QString code = STDTextCode60(k2, Str60(R, kNummer, 4), Str60(R, kZusatz, 3));
    std::unique_ptr<tSTDTextIdx> idx = CreateSTDTextIdx(code);
    // When the master data have no text for the code, a text built from the record itself is
    // attached instead.
    if (!idx->HasObject()) {
      std::unique_ptr<tSTDText> text = tSTDText::CreateFromSatz60(reinterpret_cast<const uint8_t*>(R.constData()),
                                                                  static_cast<int>(R.size()));
      idx->SetObject(std::move(text));
    }
    a = MakeStreamable<tAblaufabschnitt>(std::move(idx));
  } else {
    a = MakeStreamable<tAblaufabschnitt>(std::unique_ptr<tSTDTextIdx>());
    // Without a standard text, the free text and the time kind come from the record, and the
    // number field then holds a time-kind code that is looked up in list 0. No access, or a result
    // outside 1..255, leaves time kind 0.
    a->Text = Str60(R, kText, kTextBreite).trimmed().left(255);
    const QString za = Str60(R, kNummer, 4).trimmed();
    if (!za.isEmpty()) {
      const tZeitartAccess* access = ZeitartAccess();
      const int n = access ? access->FindCode(0, za) : 0;
      if (n > 0 && n <= 255) a->AAData->Zeitart = static_cast<uint8_t>(n);
    }
  }
  a->AssignStamps60(reinterpret_cast<const uint8_t*>(R.constData()));
  a->Stueckzahl = static_cast<double>(formelrecord::Real48(R, kStueckzahl));
  a->EZFaktor = static_cast<double>(formelrecord::Real48(R, kEZFaktor));
  a->EZ = static_cast<double>(formelrecord::Real48(R, kEZ));
  const long double alternativ = formelrecord::Real48(R, kEZAlternativ);
  if (static_cast<uint8_t>(R[kEZAlternativAn]) != 0 && alternativ != 0) a->EZ = static_cast<double>(alternativ);
  // Values are read from the record slot of their factor number, not of their list position. A
  // number outside 1..6 raises ERangeError, and the section is then freed rather than returned.
  for (int i = 1; i <= a->EFGWerte->Count(); ++i) {
    tEFGWert* w = a->EFGWerte->GetWert(i);
    const int n = w->EFGNummer;
    if (n < 1 || n > 6)
      throw ERangeError(QStringLiteral("Fehler bei Bereichsprüfung: EFG-Nummer %1 liegt nicht im Bereich 1..6.").arg(n));
    const long double x = formelrecord::Real48(R, kEFGWert + 20 * n);
    // The number in the caller form of the factor's type; other types keep their value.
    if (w->DataType == dtExtended) {
      w->Set<long double>(x);
    } else if (w->DataType == dtInt32 && std::fabs(x) < 2147483647.0L) {
      w->Set<int32_t>(static_cast<int32_t>(std::lround(static_cast<double>(x))));
    } else if (w->DataType == dtBoolean) {
      w->Set<uint8_t>(x != 0 ? 1 : 0);
    }
    // The group is set with false as the second argument; only RegisterEFGGruppen passes true.
    w->SetGruppe(formelrecord::I16(R, kEFGGruppe + 20 * n), false);
  }
  // A section built from a record counts as calculated: Neuberechnen false makes GetEinzelzeit
  // return the stored EZ.
  a->Status = kStatusOK;
  a->Neuberechnen = false;
  a->Reserviert = 0;
  return a;
}

void tAblaufabschnitt::Store(tTVStream& s) const {
  // The order here must match Load: base part, formula index, text index, time-kind data, factor
  // list, then four doubles and two bytes. Either index may be null.
  tKalkObject::Store(s);
  s.Put(FormelIdx.get());
  s.Put(STDTextIdx.get());
  s.Put(AAData.get());
  s.Put(EFGWerte.get());
  s.WriteDouble(EZ);
  s.WriteDouble(TgCache);
  s.WriteDouble(TrgCache);
  s.WriteDouble(EZFaktor);
  s.WriteU8(Reserviert);
  s.WriteU8(Status);
}

void tAblaufabschnitt::Load(tTVStream& s) {
  tKalkObject::Load(s);
  std::unique_ptr<tStreamable> o = s.Get();
  FormelIdx = TakeAs<tZeitFormelIdx>(o);
  // Anything that TakeAs leaves in o was not taken and counts as damage.
  if (o) Damaged(s, GetClassID());
  o = s.Get();
  STDTextIdx = TakeAs<tSTDTextIdx>(o);
  if (o) Damaged(s, GetClassID());
  o = s.Get();
  // Checked by class id, so that both the older and the current layout load.
  if (o && o->GetClassID() == kEFGWertListeClassID) {
    // The older layout has no time-kind data.
    AAData = MakeStreamable<tAAData>();
    EFGWerte = TakeAs<tEFGWertListe>(o);
  } else {
    AAData = TakeAs<tAAData>(o);
    o = s.Get();
    EFGWerte = TakeAs<tEFGWertListe>(o);
  }
  // Missing parts are reported and replaced by empty ones, so the later steps never work on null
  // members.
  if (!AAData) {
    Damaged(s, GetClassID());
    AAData = MakeStreamable<tAAData>();
  }
  if (!EFGWerte) {
    Damaged(s, GetClassID());
    EFGWerte = MakeStreamable<tEFGWertListe>();
  }
  // EZ, the two caches, the EZ factor, the reserved byte and the state end the record.
  ladepruefung::Rest(s, 4 * 8 + 2, GetClassID());
  EZ = s.ReadDouble();
  TgCache = s.ReadDouble();
  TrgCache = s.ReadDouble();
  EZFaktor = s.ReadDouble();
  Reserviert = s.ReadU8();
  Status = s.ReadU8();
  EFGWerte->SetAbschnitt(this);
  // The error list is not stored, so a loaded section starts with an empty one and with
  // Neuberechnen false.
  Fehler = std::make_unique<tBerechnungsFehlerListe>();
  Neuberechnen = false;
  // On a damaged stream, linking and recalculation are skipped.
  if (s.GetStatus() != 0) return;
  VerknuepfeWerte();
  // A section stored with errors or hints is recalculated at once, which fills the error list
  // again.
  if (Status != kStatusOK) {
    Invalidate(false);
    GetEinzelzeit();
  }
}

void tAblaufabschnitt::VerknuepfeWerte() {
  // Links to definitions of an earlier formula or text are dropped first.
  for (int i = 1; i <= EFGWerte->Count(); ++i) {
    tEFGWert* w = EFGWerte->GetWert(i);
    if (!w) continue;
    w->Zeitformel = nullptr;
    w->SetEFG(nullptr);
    w->Abschnitt = this;
  }
  // Values of a formula are matched by factor number. Values of a standard text are matched by
  // position: the i-th value gets the definition of the text's i-th factor number. Values without
  // a counterpart stay unlinked.
  if (tZeitformel* f = GetZeitformel()) {
    for (int i = 1; i <= f->GetEFGCount(); ++i) {
      if (tEFGWert* w = EFGWerte->FindWert(f->GetEFGNummer(i))) {
        w->SetEFG(f->GetEFG(i));
        w->Zeitformel = f;
      }
    }
  } else if (tSTDText* t = GetStandardtext()) {
    for (int i = 1; i <= t->GetEFGAnzahl(); ++i)
      if (tEFGWert* w = EFGWerte->GetWert(i)) w->SetEFG(t->GetEFG(t->GetEFGNummer(i)));
  }
}

void tAblaufabschnitt::Assign(const tUserClass* source) {
  auto* src = const_cast<tAblaufabschnitt*>(dynamic_cast<const tAblaufabschnitt*>(source));
  // A source of another class raises EInvalidCast. The references and the factor list are copied
  // deep; the error list and Neuberechnen are not copied. The base part is assigned last, even for
  // self-assignment.
  if (!src) throw EInvalidCast(QStringLiteral("Ungültige Typumwandlung."));
  if (src != this) {
    FormelIdx = src->FormelIdx ? CloneAs<tZeitFormelIdx>(src->FormelIdx.get()) : nullptr;
    STDTextIdx = src->STDTextIdx ? CloneAs<tSTDTextIdx>(src->STDTextIdx.get()) : nullptr;
    EFGWerte = CloneAs<tEFGWertListe>(src->EFGWerte.get());
    if (!EFGWerte) EFGWerte = MakeStreamable<tEFGWertListe>();
    EFGWerte->SetAbschnitt(this);
    VerknuepfeWerte();
    EZ = src->EZ;
    TrgCache = src->TrgCache;
    TgCache = src->TgCache;
    EZFaktor = src->EZFaktor;
    Reserviert = src->Reserviert;
    Status = src->Status;
  }
  tKalkObject::Assign(source);
}

std::unique_ptr<tClassInfo> tAblaufabschnitt::CreateClassInfo() const {
  // Adds this class's eight fields to the base info; their numbers are the cases of the switch in
  // TransferFieldData.
  std::unique_ptr<tClassInfo> ci = tKalkObject::CreateClassInfo();
  if (!ci) return ci;
  const uint16_t c = kAblaufabschnittClassID;
  ci->AddField(MakeStreamable<tClassClassField>(c, kFeldFormel, QStringLiteral("Formel"), kZeitformelOldClassID, true));
  ci->AddField(MakeStreamable<tEFGWertListeClassField>(c, kFeldEFGWerte, QStringLiteral("EFG Werte"), kEFGWertClassID,
                                                       false));
  ci->AddField(
      MakeStreamable<tClassClassField>(c, kFeldStandardtext, QStringLiteral("Standardtext"), kSTDTextOldClassID, true));
  ci->AddField(MakeStreamable<tClassField>(c, kFeldEZ, QStringLiteral("EZ"), dtZeit8, 0, true));
  ci->AddField(
      MakeStreamable<tParentClassField>(c, kFeldVorgang, QStringLiteral("Arbeitsvorgang"), kVorgangClassInfoID, false));
  ci->AddField(MakeStreamable<tClassField>(c, kFeldEZFaktor, QStringLiteral("EZ Faktor"), dtDouble, 0, false));
  ci->AddField(MakeStreamable<tClassField>(c, kFeldZeitart, QStringLiteral("Zeitart"), dtZeitart, 0, false));
  ci->AddField(MakeStreamable<tClassField>(c, kFeldEMVCode, QStringLiteral("EMV Code"), dtChar, 0, true));
  ci->Added = 1;
  return ci;
}

bool tAblaufabschnitt::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  const uint16_t nr = FieldIDNr(id);
  // With toObject true the value is written into the section, otherwise it is read into value. The
  // result tells whether the section changed; a change marks it modified, and every read sets the
  // display state.
  if (FieldIDClass(id) != kAblaufabschnittClassID || !value || nr == 0 || nr > kFeldEMVCode)
    return tKalkObject::TransferFieldData(path, value, toObject, level);
  bool changed = false;
  switch (nr) {
    case kFeldFormel:
      if (tZeitformel* f = GetZeitformel()) changed = f->TransferFieldData(path, value, toObject, level + 1);
      break;
    case kFeldEFGWerte: {
      if (!toObject) {
        // A count request is answered with the number of values, without going through the list.
        if (auto* count = dynamic_cast<tItemCountDataValue*>(value)) {
          count->SetCount(EFGWerte->Count());
          break;
        }
      }
      auto* lv = dynamic_cast<tListDataValue*>(value);
      if (!lv) break;
      // When the values themselves are read (field 2 of the value class), the time is recalculated
      // first, so the findings used for colouring are current.
      const bool istWert = !toObject && path->GetFieldID(level + 1) == MakeFieldID(kEFGWertClassID, 2);
      if (istWert) GetEinzelzeit();
      const bool before = IsModified();
      tCollection* list = EFGWerte.get();
      lv->SetDataValue(&list, level + 1);
      lv->TransferSubData(path, toObject);
      // A write counts as a change only when this transfer turns the section modified; a section
      // that was already modified reports false.
      if (toObject) changed = !before && IsModified();
      if (istWert && lv->ElementValue && path->InList(false)) {
        const int status = GetEFGStatus(static_cast<int16_t>(path->GetListIndex()));
        if (status != 0) {
          tDataValue* e = lv->ElementValue.get();
          if (!e->Attributes) e->Attributes = std::make_unique<tDataValueAttributes>();
          e->Attributes->SetColor(status == 1 ? kFarbeFehler : kFarbeHinweis);
          e->Attributes->SetFontColor(kSchriftWeiss);
        }
      }
      break;
    }
    case kFeldStandardtext:
      if (tSTDText* t = GetStandardtext()) changed = t->TransferFieldData(path, value, toObject, level + 1);
      break;
    case kFeldEZ: {
      double x = static_cast<double>(GetEinzelzeit());
      if (!toObject) {
        value->TransferData(&x, false);
        // DisplayFlag is 0 when a formula computes EZ and 2 otherwise; EZ can be written only when
        // there is no formula.
        value->DisplayFlag = GetZeitformel() ? 0 : 2;
      } else if (!GetZeitformel()) {
        value->TransferData(&x, true);
        // Compared before SetEinzelzeit, which does nothing for an equal value.
        changed = x != EZ;
        SetEinzelzeit(x);
      }
      break;
    }
    case kFeldVorgang:
      // The process field is answered by the parent at the next level.
      if (Parent) changed = Parent->TransferFieldData(path, value, toObject, level + 1);
      break;
    case kFeldEZFaktor: {
      double x = EZFaktor;
      if (!toObject) {
        value->TransferData(&x, false);
      } else {
        value->TransferData(&x, true);
        changed = x != EZFaktor;
        SetEZFaktor(x);
      }
      break;
    }
    case kFeldZeitart: {
      uint8_t z = static_cast<uint8_t>(GetZeitart());
      if (!toObject) {
        value->TransferData(&z, false);
      } else {
        value->TransferData(&z, true);
        const int before = GetZeitart();
        SetZeitart(z);
        changed = GetZeitart() != before;
      }
      break;
    }
    case kFeldEMVCode:
      // The EMV code is only read; a write is ignored.
      if (!toObject) {
        uint8_t e = GetEMVCode();
        value->TransferData(&e, false);
      }
      break;
    default: break;
  }
  if (changed) SetModified(true);
  if (!toObject) SetValueState(path, value, level);
  return changed;
}

void tAblaufabschnitt::SetValueState(tFieldPath* Path, tDataValue* Value, int Level) {
  if (!Path || !Value) return;
  const uint32_t id = Path->GetFieldID(Level);
  // The time kind and base fields 1 and 5 get DisplayFlag 1 when a standard text supplies them and
  // 2 when the section holds its own.
  const bool zeitart = FieldIDClass(id) == kAblaufabschnittClassID && FieldIDNr(id) == kFeldZeitart;
  const bool textOderCode =
      FieldIDClass(id) == kStammKalkObjectClassInfoID && (FieldIDNr(id) == 1 || FieldIDNr(id) == 5);
  if (zeitart || textOderCode) Value->DisplayFlag = GetStandardtext() ? 1 : 2;
}

bool tAblaufabschnitt::IsModified() const {
  return tKalkObject::IsModified() || (EFGWerte && EFGWerte->IsModified());
}

void tAblaufabschnitt::ClearModified() {
  tKalkObject::ClearModified();
  if (EFGWerte) EFGWerte->ClearModified();
}

tZeitformel* tAblaufabschnitt::GetZeitformel() { return FormelIdx ? FormelIdx->GetZeitformel() : nullptr; }

tSTDText* tAblaufabschnitt::GetStandardtext() {
  // With a formula index, the text is the formula's own, and STDTextIdx is not consulted even when
  // it is set.
  if (FormelIdx) {
    tZeitformel* f = FormelIdx->GetZeitformel();
    return f ? f->GetStdText() : nullptr;
  }
  return STDTextIdx ? STDTextIdx->GetSTDText() : nullptr;
}

QString tAblaufabschnitt::GetText() const {
  if (tSTDText* t = const_cast<tAblaufabschnitt*>(this)->GetStandardtext()) return t->GetText();
  return tKalkObject::GetText();
}

void tAblaufabschnitt::SetText(const QString& S) {
  if (!GetStandardtext()) tKalkObject::SetText(S);
}

QString tAblaufabschnitt::GetCode() const {
  if (tSTDText* t = const_cast<tAblaufabschnitt*>(this)->GetStandardtext()) return t->GetCode();
  // Without a standard text the code is empty; the section keeps no code of its own.
  return QString();
}

void tAblaufabschnitt::SetCode(const QString& S) {
  // Only a section without text or formula takes a code. Without a provider, or for an unknown
  // code, nothing changes. The fetched text's EMV code is set to 255 before the text is attached.
  if (GetStandardtext() || FormelIdx) return;
  tStammdaten* provider = StammdatenProvider();
  if (!provider) return;
  std::unique_ptr<tStammdatenObject> o = provider->GetSTDText(S.trimmed());
  auto* text = dynamic_cast<tSTDText*>(o.get());
  if (!text) return;
  text->SetEMVCode(255);
  STDTextIdx = MakeStreamable<tSTDTextIdx>(STDTextDefaultModus(), std::move(o));
  // The new text's factors get their values even when the text counts as current.
  GleicheWerteAb();
  SetModified(true);
  UpdateStammdaten();
}

int tAblaufabschnitt::GetZeitart() {
  // A standard text dictates the time kind; AAData counts only without one.
  if (tSTDText* t = GetStandardtext()) return t->GetZA(0);
  return AAData->Zeitart;
}

void tAblaufabschnitt::SetZeitart(int Nummer) {
  // A new time kind can change the booking class, so the time is invalidated.
  if (GetStandardtext() || Nummer == AAData->Zeitart || Nummer < 0 || Nummer > 255) return;
  AAData->Zeitart = static_cast<uint8_t>(Nummer);
  Invalidate(false);
}

uint8_t tAblaufabschnitt::GetZAKlasse() {
  tStammdaten* provider = StammdatenProvider();
  if (!provider) return 0;
  // The class of the current time kind in list 0. Without a provider, or for a class outside
  // 0..255, the class is 0, which is booked as neither setup nor basic time.
  const int k = provider->GetZAKlasse(0, GetZeitart());
  return k >= 0 && k <= 255 ? static_cast<uint8_t>(k) : 0;
}

uint8_t tAblaufabschnitt::GetEMVCode() {
  if (tSTDText* t = GetStandardtext()) return t->GetEMVCode();
  return 'H';
}

void tAblaufabschnitt::SetEinzelzeit(double X) {
  if (X == EZ) return;
  EZ = X;
  Invalidate(false);
}

void tAblaufabschnitt::SetEZFaktor(double X) {
  if (X == EZFaktor) return;
  EZFaktor = X;
  Invalidate(false);
}

void tAblaufabschnitt::Invalidate(bool /*Deep*/) {
  Neuberechnen = true;
  // Deep is ignored; the base part is always invalidated flat.
  tKalkObject::Invalidate(false);
}

long double tAblaufabschnitt::GetEinzelzeit() {
  if (!Neuberechnen) return EZ;
  Fehler->Clear();
  // Only a formula computes EZ. With a standard text but no formula, finding 102 is recorded, with
  // its third argument true when an EZ is set, and EZ stays as it is. An inactive section ends
  // without findings and with status OK.
  if (tZeitformel* f = GetZeitformel()) {
    EZ = static_cast<double>(f->Calculate(EFGWerte.get(), Fehler.get()));
  } else if (GetStandardtext()) {
    Fehler->Add(std::make_unique<tBerechnungsfehler>(uint16_t{102}, uint16_t{0}, EZ != 0));
  }
  if (Fehler->GetErrorCount() > 0)
    Status = kStatusFehler;
  else if (Fehler->GetHintCount() > 0)
    Status = kStatusHinweise;
  else
    Status = kStatusOK;
  if (!IsAktiv()) {
    Fehler->Clear();
    Status = kStatusOK;
  }
  Neuberechnen = false;
  return EZ;
}

long double tAblaufabschnitt::Buchung() {
  // For example, EZ 2.0, Stueckzahl 10 and EZFaktor 150 give 2 × 10 × 1.5 = 30. A NaN or infinite
  // product counts as 0.
  const long double t = GetEinzelzeit() * static_cast<long double>(Stueckzahl) * (EZFaktor / 100.0L);
  return std::isfinite(t) ? t : 0;
}

long double tAblaufabschnitt::GetTrg() {
  // The cache is refreshed only when a value is booked; an inactive section or another class
  // returns 0 and leaves TrgCache as it was.
  if (!IsAktiv() || !IstRuestzeitKlasse(GetZAKlasse())) return 0;
  const long double t = Buchung();
  TrgCache = static_cast<double>(t);
  return t;
}

long double tAblaufabschnitt::GetTg() {
  if (!IsAktiv() || !IstGrundzeitKlasse(GetZAKlasse())) return 0;
  const long double t = Buchung();
  TgCache = static_cast<double>(t);
  return t;
}

long double tAblaufabschnitt::GetTgAuftrag() {
  // The quantity is already in tg.
  return TeTeiler == 0 ? GetTg() : SichererQuotient(GetTg(), TeTeiler);
}

long double tAblaufabschnitt::GetTa() { return TeTeiler == 0 ? GetTe() : SichererQuotient(GetTe(), TeTeiler); }

bool tAblaufabschnitt::IsZeitberechnungOK() {
  if (Neuberechnen) GetEinzelzeit();
  return Status != kStatusFehler;
}

bool tAblaufabschnitt::HasTrg() { return IsAktiv() && IstRuestzeitKlasse(GetZAKlasse()); }

bool tAblaufabschnitt::HasTg() { return IsAktiv() && IstGrundzeitKlasse(GetZAKlasse()); }

int tAblaufabschnitt::GetFehlerAnzahl() { return Fehler->GetErrorCount(); }

int tAblaufabschnitt::GetHinweisAnzahl() { return Fehler->GetHintCount(); }

int32_t tAblaufabschnitt::GetBerechnungsNr() { return Fehler->GetCalcNr(); }

void tAblaufabschnitt::GetFehlerText(int Index, QString& Text) {
  // For example, section 7 gives "AA 7  " and a tab, followed by the finding's text when Index
  // names one.
  Text = QStringLiteral("AA ") + QString::number(GetNummer()).leftJustified(3, u' ') + u'\t';
  if (tBerechnungsfehler* f = Fehler->GetItem(Index)) Text += f->GetText();
}

int tAblaufabschnitt::GetEFGStatus(int16_t EFGNummer) const {
  return Fehler->FindEFG(static_cast<uint16_t>(EFGNummer));
}

bool tAblaufabschnitt::SetEFGWert(int16_t EFGNummer, const tDataValue& Value) {
  // False for an unknown factor number or when the value refuses the input; only an accepted value
  // invalidates the time.
  tEFGWert* w = EFGWerte->FindWert(EFGNummer);
  if (!w) return false;
  // SetWert without notification: the group that asks already knows the value.
  if (!w->SetWert(Value, false)) return false;
  Invalidate(false);
  return true;
}

tEFGWert* tAblaufabschnitt::GetEFGWert(int Position) const { return EFGWerte->GetWert(Position); }

int tAblaufabschnitt::GetEFGWertAnzahl() const { return EFGWerte->Count(); }

bool tAblaufabschnitt::IsReferenzAktuell() {
  if (!IsParameterAktuell()) return false;
  if (FormelIdx) return !FormelIdx->IsObjectVeraltet();
  // A standard text also counts as outdated when a time formula now exists for it, since
  // UpdateStammdaten would switch to that formula. A clone of the index is handed to the lookup.
  if (STDTextIdx) {
    if (STDTextIdx->IsObjectVeraltet()) return false;
    if (tStammdaten* provider = StammdatenProvider()) {
      std::unique_ptr<tSTDTextIdx> copy = CloneAs<tSTDTextIdx>(STDTextIdx.get());
      if (copy && provider->GetZeitformelByIdx(copy.get())) return false;
    }
    return true;
  }
  return tKalkObject::IsReferenzAktuell();
}

void tAblaufabschnitt::GleicheWerteAb() {
  tZeitformel* f = GetZeitformel();
  tSTDText* t = f ? nullptr : GetStandardtext();
  if (!f && !t) return;
  const int anzahl = f ? f->GetEFGCount() : t->GetEFGAnzahl();
  auto nummer = [&](int i) { return f ? f->GetEFGNummer(i) : t->GetEFGNummer(i); };
  // Values for factor numbers not yet in the list are appended at the end.
  for (int i = 1; i <= anzahl; ++i) {
    const int16_t n = nummer(i);
    if (EFGWerte->FindWert(n)) continue;
    std::unique_ptr<tEFGWert> w = f ? f->GetEFGWert(i) : t->CreateEFGWert(n);
    if (!w) w = MakeStreamable<tEFGWert>(nullptr, int16_t{0}, nullptr, nullptr, n);
    w->Abschnitt = this;
    EFGWerte->Insert(std::unique_ptr<tStreamable>(w.release()));
  }
  // Values of numbers the formula (text) no longer has go, while the list is longer.
  int pos = 1;
  // The value and factor at the same position are compared, and the loop stops once the count
  // matches; AtFree is 0-based, hence pos - 1. For example, values 1, 2, 3 against a formula with
  // factors 1, 3 lose value 2, leaving 1, 3.
  while (EFGWerte->Count() > anzahl && pos <= EFGWerte->Count()) {
    if (EFGWerte->GetWert(pos)->EFGNummer != nummer(pos))
      EFGWerte->AtFree(pos - 1);
    else
      ++pos;
  }
  VerknuepfeWerte();
}

void tAblaufabschnitt::UpdateStammdaten() {
  UpdateParameter();
  const double alt = EZ;
  bool geaendert = false;
  // An outdated formula that cannot be reloaded is dropped, and the section falls back to a copy
  // of the formula's text reference, or to none.
  if (FormelIdx && FormelIdx->IsObjectVeraltet() && !FormelIdx->ReloadObject()) {
    tZeitformel* f = FormelIdx->GetZeitformel();
    STDTextIdx = f && f->StdTextRef ? CloneAs<tSTDTextIdx>(f->StdTextRef.get()) : nullptr;
    FormelIdx.reset();
    geaendert = true;
  }
  if (STDTextIdx) {
    if (STDTextIdx->IsObjectVeraltet()) {
      STDTextIdx->ReloadObject();
      geaendert = true;
    }
    if (tStammdaten* provider = StammdatenProvider()) {
      // An outdated text is reloaded first; a time formula that now exists for the text then
      // replaces it.
      std::unique_ptr<tStammdatenObject> formel = provider->GetZeitformelByIdx(STDTextIdx.get());
      if (dynamic_cast<tZeitformel*>(formel.get())) {
        FormelIdx = MakeStreamable<tZeitFormelIdx>(STDTextDefaultModus(), std::move(formel));
        STDTextIdx.reset();
        geaendert = true;
      }
    }
  }
  if (geaendert) GleicheWerteAb();
  // A formula or text read again replaced the definitions the values point at.
  VerknuepfeWerte();
  Fehler->Clear();
  Invalidate(false);
  GetEinzelzeit();
  // The time is always recalculated. The section is marked modified when a reference changed or EZ
  // differs from before.
  if (geaendert || EZ != alt) SetModified(true);
}

void tAblaufabschnitt::RegisterEFGGruppen() {
  for (int i = 1; i <= EFGWerte->Count(); ++i) {
    tEFGWert* w = EFGWerte->GetWert(i);
    const int16_t g = w->Gruppe;
    if (g == 0) continue;
    // Each non-zero group is cleared and then set again passing true, so values whose group was
    // set with false are now set through the true path.
    w->SetGruppe(0, false);
    w->SetGruppe(g, true);
  }
}

void RegisterAblaufabschnittClasses() {
  // Lets both classes be created by class id when read from a stream, so it must run before
  // sections are loaded.
  RegisterStreamClass({kAblaufabschnittClassID, &CreateFromStream<tAblaufabschnitt>});
  RegisterStreamClass({kAADataClassID, &CreateFromStream<tAAData>});
}

}  // namespace calc
