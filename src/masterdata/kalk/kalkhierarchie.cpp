/*
 * Builds four calculation levels on a shared base: an article holds components, a component holds
 * work plans, a work plan holds operations and an operation holds sections. Each level sets its
 * Ebene (4 down to 1) in its constructor and again after Load. The shared base accepts only
 * children of the exact child class and creates a default child when none is given. It also adds
 * count, list and parent fields to the class info and routes their field transfers, passing the
 * parent field to Parent one path level deeper. Work plans and operations can be built from
 * version-6.0 records: the plan reads its own fields, then builds each operation, which builds its
 * sections. Progress goes through a callback, and each build ends by recomputing times and costs.
 */
#include "masterdata/kalk/kalkhierarchie.h"

#include <QDate>
#include <cmath>

#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "masterdata/formula/formelrecord.h"
#include "masterdata/kalk/ablaufabschnitt.h"
#include "masterdata/kalk/bemerkung.h"
#include "masterdata/kalk/efggruppe.h"
#include "masterdata/kalk/fieldddf60.h"
#include "masterdata/kalk/kalkobjectliste.h"
#include "masterdata/kalk/kalkstammdaten.h"
#include "masterdata/kalk/kalksummen.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/ladepruefung.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/kalk/stdtextauswahl.h"
#include "masterdata/kalk/userinfo.h"
#include "masterdata/parameter.h"

namespace calc {

namespace {

// Offsets of the version-6.0 operation record.
namespace vg60 {
constexpr int Zusatzwort = 116;
constexpr int OhneZeiten = 118;
constexpr int Text = 123;
constexpr int Code = 204;
constexpr int Kostenstelle = 225;
constexpr int Zusatztext1 = 241;
constexpr int Trg = 252;
constexpr int Stueckzahl = 267;
constexpr int Tg = 273;
constexpr int Aktiv = 290;
// Widths are taken as the gap to the next offset, e.g. Beschreibung 382 − 301 = 81 bytes, Code 225
// − 204 = 21, Kostenstelle 241 − 225 = 16.
constexpr int Beschreibung = 301;
constexpr int Felder = 382;  // 5 slots of 60 characters
constexpr int Zusatztext3 = 682;
// The import reads tool i at Werkzeuge + 16·(i − 1), so the eleventh starts at 698 + 160 = 858,
// below Zuschlaege.
constexpr int Werkzeuge = 698;  // 11 strings of 15 characters
constexpr int Zuschlaege = 874;
constexpr int TeTeiler = 936;
}  // namespace vg60

// Offsets of the version-6.0 work-plan record.
namespace ap60 {
constexpr int Stueckzahl = 2324;
constexpr int Freigabe = 2344;
}  // namespace ap60

// Comparison mask of imported surcharges.
constexpr uint16_t kImportParameterMaske = 0x11FD;

// A short string of the record, converted from the DOS code page and trimmed.
QString Str60(const QByteArray& R, int Offset, int Width) {
  return OemToUnicode(formelrecord::StrBytes(R, Offset, Width)).trimmed();
}

// Pads a short record with zero bytes or cuts a long one to Size, so every fixed offset below Size
// can be read; a 100-byte record with Size 940 gains 840 zero bytes.
QByteArray Satz(const QByteArray& R, int Size) {
  QByteArray s = R.left(Size);
  if (s.size() < Size) s.append(QByteArray(Size - s.size(), '\0'));
  return s;
}

// The free-field slots of one block written into the object through the dictionary.
void FelderUebernehmen(tKalkObject& Objekt, tFieldDDFListe* Felder, const QByteArray& R, uint16_t ErsteNr,
                       int Anzahl, int Breite, int Offset) {
  // Field numbers run from ErsteNr to ErsteNr + Anzahl − 1, and slot i is read at Offset +
  // i·Breite; a slot whose value or field path the dictionary cannot supply is skipped.
  if (!Felder) return;
  for (int i = 0; i < Anzahl; ++i) {
    const uint16_t nr = static_cast<uint16_t>(ErsteNr + i);
    std::unique_ptr<tDataValue> value = Felder->GetFieldValue(nr, R.mid(Offset + i * Breite, Breite));
    tFieldPath* path = Felder->GetFieldPath(nr);
    if (value && path) Objekt.TransferFieldData(path, value.get(), true, 0);
  }
}

// The time sums read once and the costs recomputed, as after any import.
void Durchrechnen(tKalkObjectContainer& c) {
  // The return values are discarded; the four getters run before the cost sums are recalculated,
  // and a container without cost sums skips that step.
  c.GetTrg();
  c.GetTg();
  c.GetTr();
  c.GetTe();
  if (tKostenSummen* k = c.GetKostenSummen()) k->Recalc();
}

}  // namespace

// ---- tKalkEbene ----------------------------------------------------------------------------

bool tKalkEbene::AcceptsChild(const tStammKalkObject* Object) const {
  // A null object is refused; otherwise the class id must equal GetKindKlasse exactly.
  return Object && Object->GetClassInfoID() == GetKindKlasse();
}

// Ownership moves to the result only after both checks pass; a refused object is destroyed when
// Object goes out of scope, and null comes back.
std::unique_ptr<tKalkObject> tKalkEbene::AlsKind(std::unique_ptr<tStammKalkObject> Object) const {
  if (!AcceptsChild(Object.get())) return nullptr;
  auto* k = dynamic_cast<tKalkObject*>(Object.get());
  if (!k) return nullptr;
  Object.release();
  return std::unique_ptr<tKalkObject>(k);
}

bool tKalkEbene::AddChild(std::unique_ptr<tStammKalkObject> Object) {
  // A null argument is replaced by the level's default child, which still has to pass AlsKind.
  if (!Object) Object = CreateChild();
  std::unique_ptr<tKalkObject> kind = AlsKind(std::move(Object));
  if (!kind) return false;
  AddChildObject(std::move(kind));
  return true;
}

bool tKalkEbene::InsertChild(int Index, std::unique_ptr<tStammKalkObject> Object) {
  const bool neu = !Object;
  if (neu) Object = CreateChild();
  std::unique_ptr<tKalkObject> kind = AlsKind(std::move(Object));
  if (!kind) return false;
  // Only an object handed in is invalidated; a freshly created child is inserted as it is.
  if (!neu) kind->Invalidate(true);
  InsertChildAt(Index, std::move(kind));
  return true;
}

// Adds the child count as a word field and the child list. The parent link, typed with
// ElternKlasse, is added only when this level has a nonzero parent field number.
void tKalkEbene::AddKindFelder(tClassInfo& ci, const char* Anzahl, const char* Liste, const char* Eltern,
                               uint16_t ElternKlasse) const {
  const uint16_t c = GetClassID();
  const tFeldNummern f = GetFeldNummern();
  ci.AddField(MakeStreamable<tClassField>(c, f.Anzahl, QString::fromUtf8(Anzahl), dtWord, 0, true));
  ci.AddField(MakeStreamable<tKalkObjectListClassField>(c, f.Liste, QString::fromUtf8(Liste), GetKindKlasse(), false));
  if (f.Eltern != 0)
    ci.AddField(MakeStreamable<tParentClassField>(c, f.Eltern, QString::fromUtf8(Eltern), ElternKlasse, false));
}

bool tKalkEbene::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  const uint16_t nr = FieldIDNr(id);
  const tFeldNummern f = GetFeldNummern();
  // Any other class, a missing value or any other field goes to the container; the nr == 0 test
  // keeps a level whose parent number is 0 from treating field 0 as its parent.
  if (FieldIDClass(id) != GetClassID() || !value || nr == 0 || (nr != f.Anzahl && nr != f.Liste && nr != f.Eltern))
    return tKalkObjectContainer::TransferFieldData(path, value, toObject, level);
  // The child count can only be read; writing it changes nothing and returns false.
  if (nr == f.Anzahl) {
    if (!toObject) {
      uint16_t n = static_cast<uint16_t>(GetChildCount());
      value->TransferData(&n, false);
    }
    return false;
  }
  // Without a parent nothing is transferred.
  if (nr == f.Eltern) return Parent ? Parent->TransferFieldData(path, value, toObject, level + 1) : false;
  // Reading with an item-count value answers just the number of children; otherwise a list value
  // walks into the children with this container as its data at level + 1.
  if (!toObject) {
    if (auto* count = dynamic_cast<tItemCountDataValue*>(value)) {
      count->SetCount(GetChildCount());
      return false;
    }
  }
  if (auto* lv = dynamic_cast<tListDataValue*>(value)) {
    tKalkObjectContainer* self = this;
    lv->SetDataValue(&self, level + 1);
    lv->TransferSubData(path, toObject);
  }
  return false;
}

// ---- tVorgang ------------------------------------------------------------------------------

tVorgang::tVorgang() { Ebene = 1; }

tVorgang::tVorgang(LoadingTag t) : tKalkEbene(t) {}

tVorgang::~tVorgang() = default;

void tVorgang::Store(tTVStream& s) const {
  tKalkEbene::Store(s);
  s.WriteStr(Beschreibung);
  s.WriteStr(Zusatztext2);
  s.WriteStr(Zusatztext1);
  s.WriteStr(Zusatztext3);
  s.WriteU16(Zusatzwort);
}

void tVorgang::Load(tTVStream& s) {
  tKalkEbene::Load(s);
  // Fields are read in the order Store writes them, with ladepruefung::Rest called between
  // Zusatztext3 and Zusatzwort.
  Beschreibung = s.ReadStr();
  Zusatztext2 = s.ReadStr();
  Zusatztext1 = s.ReadStr();
  Zusatztext3 = s.ReadStr();
  ladepruefung::Rest(s, 2, GetClassID());
  Zusatzwort = s.ReadU16();
  // Set after the base Load, so a loaded operation is level 1 like one from the default
  // constructor.
  Ebene = 1;
}

void tVorgang::Assign(const tUserClass* source) {
  auto* src = dynamic_cast<const tVorgang*>(source);
  // A source of another type throws before anything is copied; the own fields are copied first,
  // then the base part.
  if (!src) throw EInvalidCast(QStringLiteral("Ungültige Typumwandlung."));
  Beschreibung = src->Beschreibung;
  Zusatztext1 = src->Zusatztext1;
  Zusatztext2 = src->Zusatztext2;
  Zusatztext3 = src->Zusatztext3;
  Zusatzwort = src->Zusatzwort;
  tKalkEbene::Assign(source);
}

std::unique_ptr<tClassInfo> tVorgang::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tKalkEbene::CreateClassInfo();
  if (!ci) return ci;
  const uint16_t c = kVorgangClassID;
  // TransferFieldData handles exactly these numbers 3 and 9 itself.
  ci->AddField(MakeStreamable<tClassField>(c, 3, QStringLiteral("Beschreibung"), dtPShortString, 255, false));
  AddKindFelder(*ci, "Anzahl Ablaufabschnitte", "Ablaufabschnitte", "Arbeitsplan", kArbeitsplanClassID);
  ci->AddField(MakeStreamable<tListClassField>(c, 9, QStringLiteral("EFG Gruppen"), kEFGGruppeClassID, false));
  ci->Added = 1;
  return ci;
}

bool tVorgang::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  const uint16_t nr = FieldIDNr(id);
  if (FieldIDClass(id) != kVorgangClassID || !value || (nr != 3 && nr != 9))
    return tKalkEbene::TransferFieldData(path, value, toObject, level);
  if (nr == 3) {
    // Writing stores only a changed value, cut to 255 characters, marks the operation modified and
    // returns true; an unchanged value returns false, and a read returns what TransferData
    // answers.
    QString s = Beschreibung;
    if (!toObject) return value->TransferData(&s, false);
    value->TransferData(&s, true);
    if (s == Beschreibung) return false;
    Beschreibung = s.left(255);
    SetModified(true);
    return true;
  }
  // Without an EFG group list nothing is transferred; otherwise the groups are handled like the
  // child list, with a count read or a list walk from level + 1.
  tEFGGruppenListe* gruppen = GetEFGGruppen();
  if (!gruppen) return false;
  if (!toObject) {
    if (auto* count = dynamic_cast<tItemCountDataValue*>(value)) {
      count->SetCount(gruppen->Count());
      return false;
    }
  }
  if (auto* lv = dynamic_cast<tListDataValue*>(value)) {
    tCollection* list = gruppen;
    lv->SetDataValue(&list, level + 1);
    lv->TransferSubData(path, toObject);
  }
  return false;
}

void tVorgang::GetListText(QString& S) const { S = GetCode() + QStringLiteral("  ") + GetText(); }

std::unique_ptr<tStammKalkObject> tVorgang::CreateChild() {
  return MakeStreamable<tAblaufabschnitt>(std::unique_ptr<tSTDTextIdx>());
}

// Without an object, holding Ctrl appends an empty section; otherwise the standard-text selection
// is appended, since position 0 lies outside 1 to the child count.
bool tVorgang::AddChild(std::unique_ptr<tStammKalkObject> Object) {
  if (Object) return tKalkEbene::AddChild(std::move(Object));
  if (IsCtrlGedrueckt()) return tKalkEbene::AddChild(CreateChild());
  return InsertStandardtexte(0);
}

bool tVorgang::InsertChild(int Index, std::unique_ptr<tStammKalkObject> Object) {
  if (Object) return tKalkEbene::InsertChild(Index, std::move(Object));
  // With Ctrl an empty section goes to Index without invalidation; without Ctrl the chosen
  // standard texts are inserted from Index on.
  if (IsCtrlGedrueckt()) {
    std::unique_ptr<tKalkObject> leer = AlsKind(CreateChild());
    InsertChildAt(Index, std::move(leer));
    return true;
  }
  return InsertStandardtexte(Index);
}

// A selection error is shown and answers false, as does a selection without a value or an empty
// one; each chosen entry becomes a section indexed by the code built from its Katalog, Nummer and
// Zusatz.
bool tVorgang::InsertStandardtexte(int Position) {
  std::optional<std::vector<tStdTextWahl>> gewaehlt;
  try {
    gewaehlt = WaehleStdTexte();
  } catch (const Exception& e) {
    ShowMessageDialog(QString::fromUtf8(kAuswahlFehlerText) + u'\r' + e.Message(), mtError, MsgButton(mbOK));
    return false;
  } catch (const std::exception& e) {
    ShowMessageDialog(QString::fromUtf8(kAuswahlFehlerText) + u'\r' + QString::fromLocal8Bit(e.what()), mtError,
                      MsgButton(mbOK));
    return false;
  }
  if (!gewaehlt) return false;
  bool eingefuegt = false;
  for (const tStdTextWahl& w : *gewaehlt) {
    const QString code = STDTextCode60(w.Katalog, w.Nummer, w.Zusatz);
    auto abschnitt = MakeStreamable<tAblaufabschnitt>(CreateSTDTextIdx(code));
    // Position advances after each insert so the texts keep their order: Position 2 with three
    // texts puts them at 2, 3 and 4; the upper bound grows with each insert.
    if (Position >= 1 && Position <= GetChildCount()) {
      InsertChildAt(Position, std::move(abschnitt));
      ++Position;
    } else {
      AddChildObject(std::move(abschnitt));
    }
    eingefuegt = true;
  }
  return eingefuegt;
}

void tVorgang::InsertChildAt(int Position, std::unique_ptr<tKalkObject> Child) {
  tKalkObject* kind = Child.get();
  tKalkEbene::InsertChildAt(Position, std::move(Child));
  if (tEFGGruppenListe* gruppen = GetEFGGruppen()) {
    // The list places a position beyond its end at the end.
    const int nr = GetChildNummer(kind);
    gruppen->ShiftAbschnitte(static_cast<int16_t>(nr), 1);
    gruppen->RegisterAbschnitt(static_cast<int16_t>(nr), kind);
  }
}

void tVorgang::RegisterEFGGruppen() {
  for (int i = 1; i <= GetChildCount(); ++i)
    if (tKalkObject* k = GetChildObject(i)) k->RegisterEFGGruppen();
}

std::unique_ptr<tVorgang> tVorgang::CreateFromSatz60(const tImportVorgang60& Quelle, tFieldDDFListe* Felder,
                                                   const tBauStelle60& Stelle) {
  // Padding first means every offset below reads zero bytes rather than running past a short
  // record.
  const QByteArray R = Satz(Quelle.Record, kVorgang60Size);
  auto v = MakeStreamable<tVorgang>();
  v->AssignStamps60(reinterpret_cast<const uint8_t*>(R.constData()));
  v->Aktiv = R[vg60::Aktiv] != 0;
  v->Stueckzahl = static_cast<double>(formelrecord::Real48(R, vg60::Stueckzahl));
  const long double teiler = formelrecord::Real48(R, vg60::TeTeiler);
  // A stored divisor of 0 becomes 1.0.
  v->TeTeiler = teiler != 0 ? static_cast<double>(teiler) : 1.0;
  // The remark is taken over only when the source has one and the new operation provides a remark
  // object.
  if (const QByteArray* bem = Quelle.GetBemerkung(); bem && v->GetBemerkung())
    v->GetBemerkung()->SetFromRecord(reinterpret_cast<const uint8_t*>(bem->constData()), static_cast<int>(bem->size()));

  v->Beschreibung = Str60(R, vg60::Beschreibung, vg60::Felder - vg60::Beschreibung);
  v->Code = Str60(R, vg60::Code, vg60::Kostenstelle - vg60::Code).left(255);
  v->KostenstellenCode = Str60(R, vg60::Kostenstelle, vg60::Zusatztext1 - vg60::Kostenstelle);
  v->Text = Str60(R, vg60::Text, vg60::Code - vg60::Text).left(255);
  v->Zusatztext1 = Str60(R, vg60::Zusatztext1, vg60::Trg - vg60::Zusatztext1);
  v->Zusatztext3 = Str60(R, vg60::Zusatztext3, vg60::Werkzeuge - vg60::Zusatztext3);
  v->Zusatzwort = static_cast<uint16_t>(formelrecord::I16(R, vg60::Zusatzwort));

  // The own surcharges, and where they came from.
  std::unique_ptr<tParameter> p = tParameter::CreateFromRecord60(R.mid(vg60::Zuschlaege, kRecord60Size));
  if (p) {
    if (std::shared_ptr<tKostenstelle> k = v->GetKostenstelle()) {
      tParameter* kp = k->GetParameter();
      p->Herkunft = kp && p->IsEqual(kp, kImportParameterMaske) ? kHerkunftKostenstelle : kHerkunftIndividuell;
    } else {
      std::unique_ptr<tParameter> standard;
      if (tKalkStammdaten* provider = KalkStammdatenProvider()) standard = provider->GetStandardParameter();
      p->Herkunft = standard && p->IsEqual(standard.get(), kImportParameterMaske) ? kHerkunftGrundeinstellungen
                                                                                   : kHerkunftIndividuell;
    }
    v->Parameter = std::move(p);
  }
  // The two times are taken over only when the word at OhneZeiten is 0.
  if (formelrecord::I16(R, vg60::OhneZeiten) == 0) {
    v->SetTrg(formelrecord::Real48(R, vg60::Trg));
    v->SetTg(formelrecord::Real48(R, vg60::Tg));
  }
  // Tool i is the user field "Werkzeug i+1".
  for (int i = 1; i <= 11; ++i) {
    // Example: tool 3 is read at 698 + 32 = 730 and stored as "Werkzeug 4"; an empty tool sets no
    // field.
    const QString werkzeug = Str60(R, vg60::Werkzeuge + 16 * (i - 1), 16);
    if (!werkzeug.isEmpty()) v->SetUserFieldText(QStringLiteral("Werkzeug ") + QString::number(i + 1), werkzeug);
  }
  if (Felder) {
    // Kind 1 is set before the five 60-byte slots at 382, 442 up to 622 are read, with field
    // numbers from GetFirstFieldNo on.
    Felder->SetKind(1);
    FelderUebernehmen(*v, Felder, R, Felder->GetFirstFieldNo(), 5, 60, vg60::Felder);
  }
  // Each section reports (0, i) before it is built. A section whose words at 73, 75 and 77 are all
  // 0 fails QDate::isValid and takes bytes 52 to 86 from the operation.
  for (int i = 1; i <= Quelle.Abschnitte.Count(); ++i) {
    if (Stelle) Stelle(0, i);
    QByteArray s = Satz(*Quelle.Abschnitte.GetRecord(i), kAbschnitt60Size);
    const int jahr = formelrecord::I16(s, 73);
    const int monat = formelrecord::I16(s, 75);
    const int tag = formelrecord::I16(s, 77);
    if (!QDate::isValid(jahr, monat, tag)) {
      // The section takes the operation's user name and creation stamp.
      s.replace(52, 21, R.mid(52, 21));
      s.replace(73, 14, R.mid(73, 14));
    }
    v->AddChildObject(tAblaufabschnitt::CreateFromSatz60(s));
  }
  // (0, 0) marks the end of the sections.
  if (Stelle) Stelle(0, 0);
  // EFG groups are registered only after all sections exist; then each section's recalculation
  // flag is cleared before the totals are computed once.
  v->RegisterEFGGruppen();
  for (int i = 1; i <= v->GetChildCount(); ++i)
    if (auto* a = dynamic_cast<tAblaufabschnitt*>(v->GetChildObject(i))) a->SetNeuberechnen(false);
  Durchrechnen(*v);
  return v;
}

// ---- tArbeitsplan --------------------------------------------------------------------------

tArbeitsplan::tArbeitsplan() { Ebene = 2; }

tArbeitsplan::tArbeitsplan(LoadingTag t) : tKalkEbene(t) {}

void tArbeitsplan::Load(tTVStream& s) {
  tKalkEbene::Load(s);
  Ebene = 2;
}

std::unique_ptr<tClassInfo> tArbeitsplan::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tKalkEbene::CreateClassInfo();
  if (!ci) return ci;
  AddKindFelder(*ci, "Anzahl Vorgänge", "Vorgänge", "Bauteil", kBauteilClassID);
  ci->Added = 1;
  return ci;
}

std::unique_ptr<tStammKalkObject> tArbeitsplan::CreateChild() { return MakeStreamable<tVorgang>(); }

long double tArbeitsplan::GetTe() {
  const double te = static_cast<double>(tKalkEbene::GetTe());
  // Example with rounding on: Te 150 gives 150 / 60 = 2.5, rounded to 2, so 120; Te 210 gives 3.5,
  // rounded to 4, so 240.
  if (!GetArbeitsplanRundung()) return te;
  // nearbyint rounds halves to the even integer.
  return std::nearbyint(te / 60.0) * 60.0;
}

double tArbeitsplan::GetKosten(int Art) {
  // Without rounding, for an inactive plan or one without children, the costs are unscaled.
  if (!GetArbeitsplanRundung() || !IsAktiv() || GetChildCount() == 0) return tKalkEbene::GetKosten(Art);
  // f is rounded over unrounded Te, e.g. 120 / 150 = 0.8. Kinds 2, 5 and 8 are scaled by f; kinds
  // 3, 6 and 9 add the scaled kind one below to the unscaled kind two below.
  const double f = static_cast<double>(SichererQuotient(GetTe(), tKalkEbene::GetTe()));
  switch (Art) {
    case 2: case 5: case 8: return tKalkEbene::GetKosten(Art) * f;
    case 3: case 6: case 9: return tKalkEbene::GetKosten(Art - 1) * f + tKalkEbene::GetKosten(Art - 2);
    default: return tKalkEbene::GetKosten(Art);
  }
}

std::unique_ptr<tArbeitsplan> tArbeitsplan::CreateFromSatz60(const QByteArray& Quelle, tFieldDDFListe* Felder,
                                                             const tVorgangsListe60& Vorgaenge,
                                                             const tBauStelle60& Stelle) {
  const QByteArray R = Satz(Quelle, kArbeitsplan60Size);
  auto a = MakeStreamable<tArbeitsplan>();
  a->Ebene = 2;
  a->AssignStamps60(reinterpret_cast<const uint8_t*>(R.constData()));
  a->SetStueckzahl(static_cast<double>(formelrecord::Real48(R, ap60::Stueckzahl)));
  if (tFreigabeInfo* f = a->GetFreigabeInfo()) f->SetFreigabe(R[ap60::Freigabe] != 0);
  if (Felder) {
    // The blocks lie back to back: 20 × 10 bytes from 124 to 324, 20 × 20 to 724, 20 × 40 to 1524
    // and 10 × 80 to 2324, where Stueckzahl starts. Kind 0 must be set first, as each operation
    // import switches the shared dictionary to kind 1.
    Felder->SetKind(0);
    const uint16_t erste = Felder->GetFirstFieldNo();
    FelderUebernehmen(*a, Felder, R, erste, 20, 10, 124);
    FelderUebernehmen(*a, Felder, R, static_cast<uint16_t>(erste + 20), 20, 20, 324);
    FelderUebernehmen(*a, Felder, R, static_cast<uint16_t>(erste + 40), 20, 40, 724);
    FelderUebernehmen(*a, Felder, R, static_cast<uint16_t>(erste + 60), 10, 80, 1524);
  }
  // Operation i reports (i, 0), and its sections report through a wrapper mapping (x, n) to (i,
  // n), so the operation's closing (0, 0) arrives as (i, 0).
  for (int i = 1; i <= Vorgaenge.Count(); ++i) {
    tBauStelle60 abschnitt;
    if (Stelle) {
      Stelle(i, 0);
      abschnitt = [&Stelle, i](int, int n) { Stelle(i, n); };
    }
    a->AddChildObject(tVorgang::CreateFromSatz60(*Vorgaenge.GetVorgang(i), Felder, abschnitt));
  }
  if (Stelle) Stelle(0, 0);
  Durchrechnen(*a);
  return a;
}

// ---- tBauteil, tArtikel --------------------------------------------------------------------

tBauteil::tBauteil() { Ebene = 3; }

tBauteil::tBauteil(LoadingTag t) : tKalkEbene(t) {}

void tBauteil::Load(tTVStream& s) {
  tKalkEbene::Load(s);
  Ebene = 3;
}

std::unique_ptr<tClassInfo> tBauteil::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tKalkEbene::CreateClassInfo();
  if (!ci) return ci;
  AddKindFelder(*ci, "Anzahl Arbeitspläne", "Arbeitspläne", "Artikel", kArtikelClassID);
  ci->Added = 1;
  return ci;
}

std::unique_ptr<tStammKalkObject> tBauteil::CreateChild() { return MakeStreamable<tArbeitsplan>(); }

tArtikel::tArtikel() { Ebene = 4; }

tArtikel::tArtikel(LoadingTag t) : tKalkEbene(t) {}

void tArtikel::Load(tTVStream& s) {
  tKalkEbene::Load(s);
  Ebene = 4;
}

std::unique_ptr<tClassInfo> tArtikel::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tKalkEbene::CreateClassInfo();
  if (!ci) return ci;
  // The article passes no parent name or class; whether a parent field is added still depends on
  // its field numbers.
  AddKindFelder(*ci, "Anzahl Bauteile", "Bauteile", "", 0);
  ci->Added = 1;
  return ci;
}

std::unique_ptr<tStammKalkObject> tArtikel::CreateChild() { return MakeStreamable<tBauteil>(); }

void RegisterKalkHierarchieClasses() {
  RegisterStreamClass({kVorgangClassID, &CreateFromStream<tVorgang>});
  RegisterStreamClass({kArbeitsplanClassID, &CreateFromStream<tArbeitsplan>});
  RegisterStreamClass({kBauteilClassID, &CreateFromStream<tBauteil>});
  RegisterStreamClass({kArtikelClassID, &CreateFromStream<tArtikel>});
}

}  // namespace calc
