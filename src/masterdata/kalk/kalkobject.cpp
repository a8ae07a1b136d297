/*
 * Implements the shared base of calculation objects and their read-only cost view. A tKalkObject
 * turns its basic times trg and tg into allowed times tr and te through the effective surcharge
 * parameters. It turns te into an order time through the quantity and the te divisor, and into
 * costs through KalkKosten with the hourly rates of the effective cost centre. Cost-centre code
 * and parameters come from Parent while the object has none of its own, and each change reports
 * upward through Invalidate and InvalidateKosten. tKostenberechnung holds no data and asks its
 * Owner for every value the form engine reads.
 */
#include "masterdata/kalk/kalkobject.h"

#include <cmath>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "masterdata/kalk/efggruppe.h"
#include "masterdata/kalk/kalkcontainer.h"
#include "masterdata/kalk/kalkstammdaten.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/stammdatenobject.h"

// B == 0 returns 0, and non-finite inputs or a quotient that overflows to infinity also give 0, so
// callers never get inf or NaN.
long double SichererQuotient(long double A, long double B) {
  // Floating point does not trap here: a zero divisor or an overflow is tested for.
  if (B == 0 || !std::isfinite(A) || !std::isfinite(B)) return 0;
  const long double q = A / B;
  return std::isfinite(q) ? q : 0;
}

// Art picks the time (1, 4, 7: Tr; 2, 5, 8: Ta; 3, 6, 9: Tr + Ta) and the rate (1–3: L; 4–6: M;
// 7–9: L + M). Example: Art 3, Tr 600, Ta 1200, L 50 gives 1800 × 50 ÷ 6000 = 15.
double KalkKosten(int Art, long double Tr, long double Ta, double L, double M) {
  long double t = 0;
  double rate = 0;
  switch (Art) {
    case 1: t = Tr; rate = L; break;
    case 2: t = Ta; rate = L; break;
    case 3: t = Tr + Ta; rate = L; break;
    case 4: t = Tr; rate = M; break;
    case 5: t = Ta; rate = M; break;
    case 6: t = Tr + Ta; rate = M; break;
    case 7: t = Tr; rate = L + M; break;
    case 8: t = Ta; rate = L + M; break;
    case 9: t = Tr + Ta; rate = L + M; break;
    default: return 0;
  }
  // The product is rounded to a double before the division.
  const double product = static_cast<double>(t * rate);
  // The divisor is the nonzero constant 6000, so only a non-finite product falls back to 0.
  return static_cast<double>(SichererQuotient(product, 6000.0L));
}

// ---- tKostenberechnung -------------------------------------------------------------------

std::unique_ptr<tClassInfo> tKostenberechnung::CreateClassInfo() const {
  // A missing base class info is passed back as it is, with no fields added.
  std::unique_ptr<tClassInfo> ci = tUserClass::CreateClassInfo();
  if (!ci) return ci;
  static const char* const names[] = {"Lohnkosten fix",       "Lohnkosten variabel",      "Lohnkosten Summe",
                                      "Maschinenkosten fix",  "Maschinenkosten variabel", "Maschinenkosten Summe",
                                      "Kosten fix",           "Kosten variabel",          "Kosten Summe"};
  // Field numbers 1..9 match the cost kinds of GetKosten, so TransferFieldData can pass the field
  // number straight on as Art.
  for (uint16_t n = 1; n <= 9; ++n)
    ci->AddField(MakeStreamable<tClassField>(kKostenberechnungClassID, n, QString::fromUtf8(names[n - 1]),
                                             dtDouble, 0, true));
  ci->AddField(MakeStreamable<tClassField>(kKostenberechnungClassID, 10, QStringLiteral("Kostenberechnung OK"),
                                           dtBoolean, 0, true));
  ci->Added = 0;
  return ci;
}

bool tKostenberechnung::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  if (FieldIDClass(id) != kKostenberechnungClassID || !value)
    return tUserClass::TransferFieldData(path, value, toObject, level);
  // All ten fields are read-only, so writes are refused; without an owner there is nothing to
  // read.
  if (toObject || !Owner) return false;
  const uint16_t nr = FieldIDNr(id);
  if (nr >= 1 && nr <= 9) {
    double k = Owner->GetKosten(nr);
    return value->TransferData(&k, false);
  }
  if (nr == 10) {
    bool ok = Owner->IsKostenberechnungOK();
    return value->TransferData(&ok, false);
  }
  return false;
}

// ---- tKalkObject -------------------------------------------------------------------------

tKalkObject::tKalkObject() : Kostenberechnung(MakeStreamable<tKostenberechnung>(this)) { InitAnwenderInfo(); }

// The loading constructor leaves out InitAnwenderInfo, so stamps are not set here and Load reads
// them from the stream.
tKalkObject::tKalkObject(LoadingTag t)
    : tKalkulationsObject(t), Kostenberechnung(MakeStreamable<tKostenberechnung>(this)) {}

tKalkObject::~tKalkObject() = default;

bool tKalkObject::IsModified() const {
  // A change to the own parameters counts as a change to the object.
  return tKalkulationsObject::IsModified() || (Parameter && Parameter->IsModified());
}

void tKalkObject::ClearModified() {
  tKalkulationsObject::ClearModified();
  if (Parameter) Parameter->ClearModified();
}

// The write order must match Load field for field; the inherited code and parameters are not
// written, only the own ones.
void tKalkObject::Store(tTVStream& s) const {
  tKalkulationsObject::Store(s);
  s.WriteDouble(Zeitfaktor);
  s.WriteDouble(Zeitteiler);
  s.WriteDouble(Stueckzahl);
  s.WriteDouble(TeTeiler);
  s.WriteBool(Aktiv);
  s.WriteU16(ReservedWord);
  s.WriteU32(ReservedLong);
  s.WriteStr(KostenstellenCode);
  s.Put(Parameter.get());
  s.Put(Referenz.get());
  // Four null objects fill reserved slots, and Load reads the same four.
  for (int i = 0; i < 4; ++i) s.Put(nullptr);
}

void tKalkObject::Load(tTVStream& s) {
  tKalkulationsObject::Load(s);
  Zeitfaktor = s.ReadDouble();
  Zeitteiler = s.ReadDouble();
  Stueckzahl = s.ReadDouble();
  TeTeiler = s.ReadDouble();
  Aktiv = s.ReadBool();
  ReservedWord = s.ReadU16();
  ReservedLong = s.ReadU32();
  KostenstellenCode = s.ReadStr();
  Parameter = GetTyped<tParameter>(s);
  Referenz = GetTyped<tReferenzInfo>(s);
  // The reserved slots are always empty; whatever stands there is read and dropped.
  for (int i = 0; i < 4; ++i) s.Get();
  // A new cost view bound to this object replaces the one made by the constructor.
  Kostenberechnung = MakeStreamable<tKostenberechnung>(this);
}

void tKalkObject::Assign(const tUserClass* source) {
  // The const_cast lets the non-const getters run on the source; GetParameter on a source without
  // parent and without own parameters stores the defaults in the source.
  auto* src = const_cast<tKalkObject*>(dynamic_cast<const tKalkObject*>(source));
  if (!src) throw EInvalidCast(QStringLiteral("Ungültige Typumwandlung."));
  Zeitfaktor = src->Zeitfaktor;
  Zeitteiler = src->Zeitteiler;
  Stueckzahl = src->Stueckzahl;
  TeTeiler = src->TeTeiler;
  Aktiv = src->Aktiv;
  ReservedWord = src->ReservedWord;
  ReservedLong = src->ReservedLong;
  KostenstellenCode = src->GetKostenstellenCode();
  // The parameters are deep-copied into a new tParameter, so the two objects never share one.
  if (tParameter* p = src->GetParameter()) {
    auto copy = MakeStreamable<tParameter>();
    copy->Assign(p);
    Parameter = std::move(copy);
  } else {
    Parameter.reset();
  }
  Invalidate(false);
  tKalkulationsObject::Assign(source);
}

std::unique_ptr<tClassInfo> tKalkObject::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tKalkulationsObject::CreateClassInfo();
  if (!ci) return ci;
  struct Field {
    uint16_t nr;
    const char* caption;
    tDataType type;
    uint16_t length;
    bool readOnly;
    uint16_t subClass;  // a class field when not 0
  };
  // Entries with a nonzero subClass become class fields; TransferFieldData reaches their own
  // fields at level + 1. Numbers 2, 3 and 9 are not used.
  static const Field fields[] = {
      {1, "Stückzahl", dtDouble, 0, false, 0},
      {4, "trg", dtZeit8, 0, true, 0},
      {5, "tr", dtZeit8, 0, true, 0},
      {6, "tg", dtZeit8, 0, true, 0},
      {7, "te", dtZeit8, 0, true, 0},
      {8, "ta", dtZeit8, 0, true, 0},
      {10, "Zeitberechnung OK", dtBoolean, 0, true, 0},
      {11, "Kostenstellencode", dtShortString, 255, false, 0},
      {12, "Kostenstelle", 0, 0, true, 30212},
      {13, "Kosten", 0, 0, true, kKostenberechnungClassID},
      {14, "te Teiler", dtDouble, 0, false, 0},
      {15, "Zeitfaktor", dtDouble, 0, false, 0},
      {16, "Zeitteiler", dtDouble, 0, false, 0},
      {17, "Zuschläge", 0, 0, true, kParameterClassID},
      {18, "Referenz aktuell", dtBoolean, 0, true, 0},
      {19, "Zuschläge aktuell", dtBoolean, 0, true, 0},
      {20, "Aktiv", dtBoolean, 0, false, 0},
  };
  for (const Field& f : fields) {
    if (f.subClass != 0)
      ci->AddField(MakeStreamable<tClassClassField>(kKalkObjectClassInfoID, f.nr, QString::fromUtf8(f.caption),
                                                    f.subClass, f.readOnly));
    else
      ci->AddField(MakeStreamable<tClassField>(kKalkObjectClassInfoID, f.nr, QString::fromUtf8(f.caption), f.type,
                                               f.length, f.readOnly));
  }
  ci->Added = 0;
  return ci;
}

namespace {

// Reads a double into the value, or writes it back through the setter; true on a change.
template <class Setter>
bool TransferDouble(double current, tDataValue* value, bool toObject, Setter set) {
  // On write the value is compared after the transfer, and the setter runs only when it differs;
  // the result of the write transfer itself is ignored.
  double v = current;
  if (!toObject) return value->TransferData(&v, false);
  value->TransferData(&v, true);
  if (v == current) return false;
  set(v);
  return true;
}

}  // namespace

bool tKalkObject::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  if (FieldIDClass(id) != kKalkObjectClassInfoID || !value)
    return tKalkulationsObject::TransferFieldData(path, value, toObject, level);
  bool changed = false;
  const uint16_t nr = FieldIDNr(id);
  // Times are compared at double precision, so a written value that differs from the long double
  // time only beyond double precision counts as no change.
  auto timeField = [&](long double t, auto set) {
    double v = static_cast<double>(t);
    if (!toObject) {
      changed = value->TransferData(&v, false);
    } else {
      value->TransferData(&v, true);
      if (v != static_cast<double>(t)) {
        set(v);
        changed = true;
      }
    }
  };
  switch (nr) {
    case 1: changed = TransferDouble(Stueckzahl, value, toObject, [this](double v) { SetStueckzahl(v); }); break;
    case 4: timeField(GetTrg(), [this](double v) { SetTrg(v); }); break;
    case 5: timeField(GetTr(), [this](double v) { SetTr(v); }); break;
    case 6: timeField(GetTg(), [this](double v) { SetTg(v); }); break;
    case 7: timeField(GetTe(), [this](double v) { SetTe(v); }); break;
    // ta is derived and read-only: a write does nothing and reports no change.
    case 8:
      if (!toObject) {
        double v = static_cast<double>(GetTa());
        changed = value->TransferData(&v, false);
      }
      break;
    case 10:
    case 18:
    case 19: {
      if (!toObject) {
        bool b = nr == 10 ? IsZeitberechnungOK() : nr == 18 ? IsReferenzAktuell() : IsParameterAktuell();
        changed = value->TransferData(&b, false);
      }
      break;
    }
    case 11: {
      const QString current = GetKostenstellenCode();
      QString v = current;
      if (!toObject) {
        changed = value->TransferData(&v, false);
      } else {
        value->TransferData(&v, true);
        if (v != current) {
          SetKostenstellenCode(v);
          changed = true;
        }
      }
      // An inherited code is shown greyed.
      if ((!toObject || !changed) && KostenstellenCode.isEmpty()) {
        if (!value->Attributes) value->Attributes = std::make_unique<tDataValueAttributes>();
        value->Attributes->SetFontStyle(1);
        value->Attributes->SetColor(0xC0C0C0);
      }
      break;
    }
    case 12:
      // Read only: the cost centre's own fields, one level deeper.
      if (!toObject)
        if (std::shared_ptr<tKostenstelle> k = GetKostenstelle())
          changed = k->TransferFieldData(path, value, false, level + 1);
      break;
    case 13:
      changed = Kostenberechnung->TransferFieldData(path, value, toObject, level + 1);
      break;
    case 14: changed = TransferDouble(TeTeiler, value, toObject, [this](double v) { SetTeTeiler(v); }); break;
    case 15: changed = TransferDouble(Zeitfaktor, value, toObject, [this](double v) { SetZeitfaktor(v); }); break;
    case 16: changed = TransferDouble(Zeitteiler, value, toObject, [this](double v) { SetZeitteiler(v); }); break;
    case 17:
      // GetParameter can hand a top object a copy of the defaults first, so this field has
      // something to show.
      if (tParameter* p = GetParameter()) changed = p->TransferFieldData(path, value, toObject, level + 1);
      break;
    case 20: {
      bool b = IsAktiv();
      if (!toObject) {
        changed = value->TransferData(&b, false);
      } else {
        value->TransferData(&b, true);
        if (b != IsAktiv()) {
          SetAktiv(b);
          changed = true;
        }
      }
      break;
    }
    default: break;
  }
  // SetValueState runs for reads and writes alike, while the modified flag is set only on an
  // actual change.
  if (changed) SetModified(true);
  SetValueState(path, value, level);
  return changed;
}

int32_t tKalkObject::GetNummer() const {
  // A child is numbered by its position in its parent; a top object uses its record number.
  return Parent ? Parent->GetChildNummer(this) : Datensatznummer;
}

std::unique_ptr<tDbObject> tKalkObject::CreateCopy() const {
  std::unique_ptr<tDbObject> copy = tKalkulationsObject::CreateCopy();
  // The copy drops its remembered results so that they are worked out again for it.
  if (auto* k = dynamic_cast<tKalkObject*>(copy.get())) k->Invalidate(false);
  return copy;
}

void tKalkObject::BeforeInsert(tObjectDatenbank* Database) {
  // Children are stored inside their container and draw no record number.
  if (!Parent) tKalkulationsObject::BeforeInsert(Database);
}

int tKalkObject::Lock() {
  if (!Parent) return tKalkulationsObject::Lock();
  // Inside a reference a child answers 3 without asking further; otherwise the call climbs to the
  // top record's lock.
  return Parent->IsReferenz() ? 3 : Parent->Lock();
}

void tKalkObject::CheckFieldData(tFieldPath* path, tDataValue* value, int level) {
  if (path && value) {
    const uint32_t id = path->GetFieldID(level);
    // The code is trimmed before the check; a blank code is allowed because the object then
    // inherits its parent's.
    if (FieldIDClass(id) == kKalkObjectClassInfoID && FieldIDNr(id) == 11) {
      const QString code = value->GetText().trimmed();
      if (code.isEmpty()) return;
      tKalkStammdaten* p = KalkStammdatenProvider();
      if (!p || !p->LookupKostenstelle(code))
        throw Exception(QStringLiteral("Eine Kostenstelle mit diesem Schlüssel existiert nicht."));
      return;
    }
  }
  tKalkulationsObject::CheckFieldData(path, value, level);
}

void tKalkObject::EFGWertGeaendert(void* Value, bool Flag) {
  auto* c = dynamic_cast<tKalkObjectContainer*>(Parent);
  if (!c || !c->GetEigeneEFGGruppen()) return;
  // The child's number in the container selects the entry that the container's own groups update.
  c->GetEigeneEFGGruppen()->UpdateGruppe(static_cast<int16_t>(GetNummer()), static_cast<tEFGWert*>(Value), c, Flag);
}

bool tKalkObject::IsInReferenz() const {
  // The test climbs the whole parent chain, so any reference ancestor counts.
  return Parent && (Parent->IsReferenz() || Parent->IsInReferenz());
}

void tKalkObject::Invalidate(bool Deep) {
  // Costs are invalidated first; Parent->Invalidate(false) then repeats the same step up to the
  // top object.
  InvalidateKosten(Deep);
  if (Parent) Parent->Invalidate(false);
}

void tKalkObject::InvalidateKosten(bool /*Deep*/) {
  // Deep is ignored here; only the parent chain is told.
  if (Parent) Parent->InvalidateKosten(false);
}

long double tKalkObject::GetTr() {
  tParameter* p = GetParameter();
  // Surcharges follow the object's ZA class (0 here); with no effective parameters tr equals trg.
  return p ? p->AddZuschlaege(GetZAKlasse(), GetTrg()) : GetTrg();
}

long double tKalkObject::GetTe() {
  tParameter* p = GetParameter();
  return p ? p->AddZuschlaege(GetZAKlasse(), GetTg()) : GetTg();
}

namespace {

// Order time = t × quantity ÷ te divisor; a divisor of 0 (possible after Load, since the setter
// refuses it) means no division. Example: te 30, Stueckzahl 100, TeTeiler 2 gives 1500.
long double ProAuftrag(long double t, double stueckzahl, double teTeiler) {
  const long double product = t * stueckzahl;
  if (!std::isfinite(product)) return 0;
  return teTeiler == 0 ? product : SichererQuotient(product, teTeiler);
}

}  // namespace

long double tKalkObject::GetTgAuftrag() { return ProAuftrag(GetTg(), Stueckzahl, TeTeiler); }

long double tKalkObject::GetTa() { return ProAuftrag(GetTe(), Stueckzahl, TeTeiler); }

void tKalkObject::SetZeitfaktor(double Value) {
  if (Value == Zeitfaktor) return;
  Zeitfaktor = Value;
  Invalidate(false);
}

void tKalkObject::SetZeitteiler(double Value) {
  // A zero divisor is refused without notice, which keeps Zeitteiler nonzero through this setter.
  if (Value == 0 || Value == Zeitteiler) return;
  Zeitteiler = Value;
  Invalidate(false);
}

void tKalkObject::SetStueckzahl(double Value) {
  if (Value == Stueckzahl) return;
  Stueckzahl = Value;
  Invalidate(false);
}

void tKalkObject::SetTeTeiler(double Value) {
  if (Value == 0 || Value == TeTeiler) return;
  TeTeiler = Value;
  Invalidate(false);
}

tParameter* tKalkObject::GetParameter() {
  if (Parameter) return Parameter.get();
  if (Parent) return Parent->GetParameter();
  // A top object takes a copy of the current defaults as its own.
  if (tKalkStammdaten* p = KalkStammdatenProvider()) Parameter = p->GetStandardParameter();
  return Parameter.get();
}

void tKalkObject::SetParameter(const tParameter* P) {
  if (!P) return;
  tParameter* current = GetParameter();
  // The comparison is against the effective parameters, so passing values equal to the inherited
  // ones creates no own copy.
  if (current && current->IsEqual(P, kParameterSetzenMaske)) return;
  if (!Parameter) Parameter = MakeStreamable<tParameter>();
  Parameter->Assign(P);
  Parameter->SetModified(true);
  Invalidate(true);
}

bool tKalkObject::IsParameterAktuell() {
  // Without own parameters the parent decides; a top object without any counts as current.
  if (!Parameter) return Parent ? Parent->IsParameterAktuell() : true;
  switch (Parameter->Herkunft) {
    case kHerkunftGrundeinstellungen: {
      tKalkStammdaten* p = KalkStammdatenProvider();
      return !(p && p->StandardParameterGeaendert(Parameter.get()));
    }
    case kHerkunftKostenstelle: {
      std::shared_ptr<tKostenstelle> k = GetKostenstelle();
      tParameter* kp = k ? k->GetParameter() : nullptr;
      // A missing cost centre or cost centre without parameters makes cost-centre parameters count
      // as outdated.
      return kp && Parameter->IsEqual(kp, kParameterAktuellMaske);
    }
    default: return true;
  }
}

void tKalkObject::UpdateParameter() {
  if (!Parameter) return;
  // Only outdated defaults or cost-centre copies are replaced; any other origin, such as
  // individually entered parameters, is kept.
  std::unique_ptr<tParameter> neu;
  if (Parameter->Herkunft == kHerkunftGrundeinstellungen) {
    tKalkStammdaten* p = KalkStammdatenProvider();
    if (p && p->StandardParameterGeaendert(Parameter.get())) neu = p->GetStandardParameter();
  } else if (Parameter->Herkunft == kHerkunftKostenstelle) {
    std::shared_ptr<tKostenstelle> k = GetKostenstelle();
    tParameter* kp = k ? k->GetParameter() : nullptr;
    // The copy keeps the origin of the cost centre's parameters.
    if (kp && !Parameter->IsEqual(kp, kParameterAktuellMaske)) {
      neu = MakeStreamable<tParameter>();
      neu->Assign(kp);
    }
  }
  if (!neu) return;
  Parameter = std::move(neu);
  Invalidate(true);
  SetModified(true);
}

std::shared_ptr<tKostenstelle> tKalkObject::GetKostenstelle() {
  const QString code = GetKostenstellenCode();
  if (code.isEmpty()) return nullptr;
  tKalkStammdaten* p = KalkStammdatenProvider();
  return p ? p->LookupKostenstelle(code) : nullptr;
}

void tKalkObject::InitAnwenderInfo() {
  dbimage::SetStamp(CreatorStamp());
  dbimage::SetStamp(ChangeStamp());
}

QString tKalkObject::GetKostenstellenCode() const {
  if (!KostenstellenCode.isEmpty()) return KostenstellenCode;
  return Parent ? Parent->GetKostenstellenCode() : QString();
}

void tKalkObject::SetKostenstellenCode(const QString& Text) {
  // The effective code is compared, so entering the inherited code stores nothing. Clearing an own
  // code "A" under a parent with "B" changes the effective code to "B".
  const QString code = Text.trimmed().left(255);
  if (code == GetKostenstellenCode()) return;
  KostenstellenCode = code;
  Invalidate(true);
  if (std::shared_ptr<tKostenstelle> k = GetKostenstelle()) {
    // The cost centre's surcharges replace defaults and earlier cost-centre surcharges;
    // individually entered ones stay.
    tParameter* kp = k->GetParameter();
    // Individually entered parameters survive a change of cost centre.
    if (kp && (!Parameter || Parameter->Herkunft != kHerkunftIndividuell)) {
      auto copy = MakeStreamable<tParameter>();
      copy->Assign(kp);
      copy->Herkunft = kHerkunftKostenstelle;
      Parameter = std::move(copy);
    }
  } else if (Parameter && Parameter->Herkunft == kHerkunftKostenstelle) {
    // Without a cost centre, parameters copied from one no longer apply.
    Parameter.reset();
    Invalidate(true);
  }
}

void tKalkObject::UpdateKostenstelle() {
  // Clearing and then setting the own code again rereads the cost centre. Setting the origin in
  // between makes the second call replace whatever own parameters remain, individual ones
  // included.
  if (!KostenstellenCode.isEmpty()) {
    const QString code = KostenstellenCode;
    SetKostenstellenCode(QString());
    if (Parameter) Parameter->Herkunft = kHerkunftKostenstelle;
    SetKostenstellenCode(code);
  } else if (!GetKostenstellenCode().isEmpty()) {
    Parameter.reset();
    Invalidate(true);
    InvalidateKosten(true);
  }
}

double tKalkObject::GetKosten(int Art) {
  // Kinds outside 1..9 and inactive objects cost nothing, before any cost centre is looked up.
  if (Art < 1 || Art > 9 || !IsAktiv()) return 0;
  std::shared_ptr<tKostenstelle> k = GetKostenstelle();
  if (!k) return 0;
  return KalkKosten(Art, GetTr(), GetTa(), k->Lohnstundensatz, k->Maschinenstundensatz);
}

bool tKalkObject::IsKostenberechnungOK() {
  return !IsAktiv() || (IsZeitberechnungOK() && GetKostenstelle() != nullptr);
}

void tKalkObject::SetAktiv(bool Value) {
  // The parent's trg and tg presence is taken before the change. If deactivating removes the last
  // source of one, that parent time is set to 0.
  bool hadTrg = false;
  bool hadTg = false;
  if (Parent) {
    hadTrg = Parent->HasTrg();
    hadTg = Parent->HasTg();
  }
  if (Value != Aktiv) {
    Aktiv = Value;
    Invalidate(false);
    InvalidateKosten(false);
  }
  if (Parent) {
    if (hadTrg && !Parent->HasTrg()) Parent->SetTrg(0);
    if (hadTg && !Parent->HasTg()) Parent->SetTg(0);
  }
}

uint16_t tKalkObject::GetRootClassID() const {
  const tKalkObject* o = this;
  while (o->Parent) o = o->Parent;
  return o->GetClassID();
}

void RegisterKalkObjectClasses() {
  RegisterStreamClass({kKostenberechnungClassID, &CreateFromStream<tKostenberechnung>});
}
