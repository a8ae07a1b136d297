/*
 * Holds the free cover sheet of a time study for the form engine. It keeps its texts and values in
 * the Texte and Werte arrays, addressed by field number through TextIndex and WertIndex, and it
 * owns the measuring-point and sequence-section lists. It reaches the study's cover sheet,
 * parameters, work place list and cost center through Studie, which the constructor or
 * InitAfterLoad must set before those fields yield data. The stored form is a version tag, three
 * long texts, then the user-class data; Load also accepts forms without the tag. TransferFieldData
 * dispatches by field number, forwards nested classes one path level deeper, and on a change marks
 * the object modified, fires OnChange, and on writes updates link fields.
 */
#include "study/freiesdeckblatt.h"

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "base/text/stringroutines.h"
#include "masterdata/parameter.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/formasfields.h"
#include "study/zeitstudie.h"

namespace {

// The 8-byte tag that Store writes first and Load looks for to recognise the newer stored form.
const QByteArray kVersionKennung = QByteArrayLiteral("VERSION2");
// A stored text longer than this was not written by us.
constexpr int32_t kMaxLangText = 999999;

// One value field of the form: its number, display name and form-engine type.
struct tWertFeld {
  uint16_t Nr;
  const char* Name;
  tDataType Typ;
};

// The value fields in field-number order.
const tWertFeld kWertFelder[] = {
    {11, "tt", dtZeit10}, {12, "tw", dtZeit10}, {13, "tsoll", dtZeit10}, {14, "tzus", dtZeit10},
    {15, "tg", dtZeit10}, {16, "ter", dtZeit10}, {17, "tvp", dtZeit10}, {18, "tvs", dtZeit10},
    {19, "tunbe", dtZeit10}, {20, "tflex", dtZeit10}, {21, "Auftragsmenge m", dtExtended},
    {22, "te", dtZeit10}, {23, "ta", dtZeit10}, {24, "T", dtZeit10}, {25, "trg", dtZeit10},
    {26, "trzus", dtZeit10}, {27, "trer", dtZeit10}, {28, "trv", dtZeit10}, {29, "tr", dtZeit10},
    {30, "tnb", dtZeit10}, {31, "tnu", dtZeit10}, {32, "thb", dtZeit10}, {33, "thu", dtZeit10},
    {34, "tb", dtZeit10}, {35, "tu", dtZeit10}, {36, "tn", dtZeit10}, {37, "th", dtZeit10},
    {38, "te10", dtZeit10}, {39, "te100", dtZeit10}, {40, "te1000", dtZeit10}, {41, "teB", dtZeit10},
    {42, "Zykl. Epsilon", dtExtended}, {43, "LG_Studie", dtExtended}, {44, "FLS (Stck/h)", dtExtended},
    {45, "tg + tunbe", dtZeit10}, {53, "VZ: AZ", dtZeit10}, {54, "VZ: G", dtZeit10},
    {55, "VZ: Vsk", dtZeit10}, {56, "VZ: Vsv", dtZeit10}, {57, "VZ: Vp", dtZeit10},
    {58, "VZ: Er", dtZeit10}, {59, "VZ: N", dtZeit10}, {60, "VZ: F", dtZeit10}, {61, "VZ: Vs", dtZeit10},
    {62, "VZ: V", dtZeit10}, {63, "VZ: Zsk", dtExtended}, {64, "VZ: Zsv", dtExtended},
    {65, "VZ: Zp", dtExtended}, {66, "VZ: Z", dtExtended}, {67, "Zeitgrad", dtExtended},
    {68, "Hauptnutzungsgrad", dtExtended}, {69, "Gesamtnutzungsgrad", dtExtended},
    {70, "Rüstzeitgrad", dtExtended}, {4167, "tsonst", dtZeit10}, {4172, "VZ: G%", dtExtended},
    {4173, "VZ: Vsk%", dtExtended}, {4174, "VZ: Vsv%", dtExtended}, {4175, "VZ: Vp%", dtExtended},
    {4176, "VZ: ER%", dtExtended}, {4177, "VZ: N%", dtExtended}, {4178, "VZ: F%", dtExtended},
};

// Names of text fields 1 to 10; field nr uses entry nr - 1.
const char* const kTextNamen[10] = {"Ablage-Nr.", "Erfassungstyp", "Protokollkennung", "Arbeitsplatz",
                                    "Datum der Studie", "Beginn", "Ende", "LG-Füllmodus",
                                    "Zyklus", "Zeiteinheit"};

// A long string of the stored form; a length outside 1..999999 is an empty text.
QString ReadLangText(tTVStream& s) {
  const int32_t len = s.ReadI32();
  // On an earlier stream error, or a length outside 1..999999, the result is an empty text and no
  // text bytes are read.
  if (s.GetStatus() != 0 || len < 1 || len > kMaxLangText) return {};
  const QByteArray bytes = s.ReadBytes(len);
  // On a short read, ReadError is set unless an error is already recorded, so Load then skips the
  // user-class data.
  if (bytes.size() != len) {
    if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
    return {};
  }
  // Stored bytes are converted from the ANSI code page to Unicode.
  return AnsiToUnicode(bytes);
}

tCollection* Liste(tFormasMPColl* mp, tFormasAAColl* aa, uint16_t nr) {
  // The measuring-point field selects the MP list; any other number yields the AA list.
  return nr == tFreiesDeckblatt::kFeldMesspunkte ? static_cast<tCollection*>(mp) : aa;
}

}  // namespace

// A null study throws, so a constructed sheet always has both lists and a study.
tFreiesDeckblatt::tFreiesDeckblatt(tZeitstudie* studie) {
  if (!studie)
    throw EDevException(QStringLiteral("Ungültige Zeitstudieninstanz."), QStringLiteral("tFreiesDeckblatt.Create"));
  Studie = studie;
  MakeMissingLists();
}

// Studie and both lists stay unset until InitAfterLoad or Assign.
tFreiesDeckblatt::tFreiesDeckblatt(LoadingTag t) : tUserClass(t) {}

tFreiesDeckblatt::~tFreiesDeckblatt() {
  // The rows refer to this object: they go first.
  Studie = nullptr;
  MPColl.reset();
  AAColl.reset();
}

void tFreiesDeckblatt::MakeMissingLists() {
  // Only missing lists are created, so repeated calls keep existing rows.
  if (!MPColl) MPColl = std::make_unique<tFormasMPColl>(50, 10);
  if (!AAColl) AAColl = std::make_unique<tFormasAAColl>(50, 10);
}

// Must be called after Load: it binds the study and creates any list a loaded instance lacks.
void tFreiesDeckblatt::InitAfterLoad(tZeitstudie* studie) {
  if (!studie)
    throw EDevException(QStringLiteral("Ungültige Zeitstudieninstanz."),
                        QStringLiteral("tFreiesDeckblatt.InitAfterLoad"));
  Studie = studie;
  MakeMissingLists();
}

// ---------------------------------------------------------------- stored form

void tFreiesDeckblatt::Store(tTVStream& s) const {
  // Order is tag, date, begin and end texts, then the user-class data; Load reads them back in the
  // same order.
  s.WriteBytes(kVersionKennung);
  for (uint16_t nr : {kFeldDatum, kFeldBeginn, kFeldEnde}) s.WriteLongStr(GetText(nr));
  tUserClass::Store(s);
}

void tFreiesDeckblatt::Load(tTVStream& s) {
  // The version block came later: a stored form without it holds the user fields alone.
  if (s.GetStatus() == 0 && s.GetSize() - s.GetPosition() >= 9) {
    const int64_t pos = s.GetPosition();
    // On a mismatch the position is restored, so those bytes belong to tUserClass::Load.
    if (s.ReadBytes(8) == kVersionKennung) {
      // ReadLangText may set a stream error, and the status check below then skips the user-class
      // data.
      for (uint16_t nr : {kFeldDatum, kFeldBeginn, kFeldEnde}) SetText(nr, ReadLangText(s));
    } else {
      s.SetPosition(pos);
    }
  }
  if (s.GetStatus() != 0) return;
  tUserClass::Load(s);
}

// ---------------------------------------------------------------- texts and values

int tFreiesDeckblatt::TextIndex(uint16_t nr) {
  // Text fields 1 to 10 fill slots 0 to 9, and Aufgabe takes slot 10, so Texte needs 11 entries.
  if (nr >= 1 && nr <= 10) return nr - 1;
  if (nr == kFeldAufgabe) return 10;
  return -1;
}

int tFreiesDeckblatt::WertIndex(uint16_t nr) {
  // The value slots are laid out as 11..19 → 0..8, tsonst → 9, 20..45 → 10..35, 53..66 → 36..49,
  // 4172..4178 → 50..56, and 67..70 → 57..60, for 61 slots. Example: 4175 → 53.
  if (nr >= 11 && nr <= 19) return nr - 11;
  if (nr == kFeldTsonst) return 9;
  if (nr >= 20 && nr <= 45) return nr - 20 + 10;
  if (nr >= 53 && nr <= 66) return nr - 53 + 36;
  if (nr >= 4172 && nr <= 4178) return nr - 4172 + 50;
  if (nr >= 67 && nr <= 70) return nr - 67 + 57;
  return -1;
}

QString tFreiesDeckblatt::GetText(uint16_t nr) const {
  const int i = TextIndex(nr);
  // A number without a text slot yields an empty string.
  return i < 0 ? QString() : Texte[static_cast<size_t>(i)];
}

long double tFreiesDeckblatt::GetWert(uint16_t nr) const {
  const int i = WertIndex(nr);
  // A number without a value slot yields 0.
  return i < 0 ? 0.0L : Werte[static_cast<size_t>(i)];
}

void tFreiesDeckblatt::SetText(uint16_t nr, const QString& text) {
  const int i = TextIndex(nr);
  // Unknown numbers are ignored; stored texts are cut to 255 characters.
  if (i >= 0) Texte[static_cast<size_t>(i)] = text.left(255);
}

void tFreiesDeckblatt::SetWert(uint16_t nr, long double wert) {
  const int i = WertIndex(nr);
  // Unknown numbers are ignored.
  if (i >= 0) Werte[static_cast<size_t>(i)] = wert;
}

// ---------------------------------------------------------------- the study's parts

tDeckblatt* tFreiesDeckblatt::GetDeckblatt() const { return Studie ? &Studie->GetDeckblatt() : nullptr; }

// Like the neighbouring getters, this yields null while no study is bound.
tParameter* tFreiesDeckblatt::GetZuschlaege() const { return Studie ? &Studie->GetParameter() : nullptr; }

tMediaItems* tFreiesDeckblatt::GetMediaItems() const {
  return Studie ? Studie->GetDeckblatt().GetMediaItems() : nullptr;
}

void tFreiesDeckblatt::DoChange() {
  // OnChange is optional; without a handler nothing happens.
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- form engine

QString tFreiesDeckblatt::GetClassCaption() const { return QStringLiteral("Zeitstudie"); }

std::unique_ptr<tClassInfo> tFreiesDeckblatt::CreateClassInfo() const {
  // The user-class fields come first; the cover sheet's own fields are added after them.
  std::unique_ptr<tClassInfo> ci = tUserClass::CreateClassInfo();
  constexpr uint16_t c = kFreiesDeckblattClassID;
  using formasfields::Add;
  for (uint16_t nr = 1; nr <= 10; ++nr)
    Add(*ci, c, nr, kTextNamen[nr - 1], dtShortString, 255, nr < kFeldDatum || nr > kFeldEnde);
  // Value fields use Add's default, so all of them are read-only.
  for (const tWertFeld& f : kWertFelder) Add(*ci, c, f.Nr, f.Name, f.Typ, 0);
  Add(*ci, c, kFeldMediacontainer, "Mediacontainer", dtMediaItems, 0, false);
  ci->AddField(MakeStreamable<tClassClassField>(c, kFeldZuschlaege, QStringLiteral("Zuschläge"),
                                                kParameterClassID, false));
  ci->AddField(MakeStreamable<tListClassField>(c, kFeldMesspunkte, QStringLiteral("Meßpunkte"),
                                               kFormasMPClassID, false));
  ci->AddField(MakeStreamable<tListClassField>(c, kFeldAblaufabschnitte, QStringLiteral("Ablaufabschnitte"),
                                               kFormasAAClassID, false));
  Add(*ci, c, kFeldMaxFZMitHand, "Max. FZ (mit Handeingabe)", dtZeit10, 0);
  Add(*ci, c, kFeldMaxFZOhneHand, "Max. FZ (ohne Handeingabe)", dtZeit10, 0);
  Add(*ci, c, kFeldAufgabe, "Aufgabe", dtShortString, 255);
  ci->AddField(MakeStreamable<tClassClassField>(c, kFeldDeckblatt, QStringLiteral("Deckblatt"),
                                                kDeckblattClassID, false));
  // The cost center code is writable, and CheckFieldData inspects the value offered for it.
  Add(*ci, c, kFeldKostenstellencode, "Kostenstellencode", dtShortString, 255, false);
  ci->AddField(MakeStreamable<tClassClassField>(c, kFeldKostenstelle, QStringLiteral("Kostenstelle"),
                                                kKostenstelleClassID, true));
  return ci;
}

void tFreiesDeckblatt::CheckFieldData(tFieldPath* path, tDataValue* value, int level) {
  // After the base check, a non-blank cost center code is passed to the study's OnTextHinweis
  // callback, if one is set.
  tUserClass::CheckFieldData(path, value, level);
  if (!path || !value) return;
  const uint32_t id = path->GetFieldID(level);
  if (FieldIDClass(id) != kFreiesDeckblattClassID || FieldIDNr(id) != kFeldKostenstellencode) return;
  const QString text = value->GetText();
  if (Studie && !TrimStr(text).isEmpty() && Studie->OnTextHinweis) Studie->OnTextHinweis(text);
}

bool tFreiesDeckblatt::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  // DisplayFlag is reset on every call, including calls that end in the base class.
  if (value) value->DisplayFlag = 0;
  const uint32_t id = path ? path->GetFieldID(level) : 0;
  if (!path || !value || FieldIDClass(id) != kFreiesDeckblattClassID)
    return tUserClass::TransferFieldData(path, value, toObject, level);
  const uint16_t nr = FieldIDNr(id);
  bool changed = false;
  if (const int t = TextIndex(nr); t >= 0) {
    changed = formasfields::Move(value, Texte[static_cast<size_t>(t)], toObject);
    // Reading the date, begin or end text sets DisplayFlag to 1 when the study's Erfassungstyp is
    // nonzero.
    if (!toObject && nr >= kFeldDatum && nr <= kFeldEnde && Studie && Studie->GetErfassungstyp() != 0)
      value->DisplayFlag = 1;
  } else if (const int w = WertIndex(nr); w >= 0) {
    changed = formasfields::Move(value, Werte[static_cast<size_t>(w)], toObject);
  } else {
    switch (nr) {
      case kFeldMediacontainer:
        // The media container can only be read; writes do nothing and report no change.
        if (!toObject) {
          tMediaItems* items = GetMediaItems();
          value->SetDataValue(&items, -1);
        }
        break;
      case kFeldZuschlaege:
        if (Studie) changed = Studie->GetParameter().TransferFieldData(path, value, toObject, level + 1);
        break;
      case kFeldDeckblatt:
        if (Studie) changed = Studie->GetDeckblatt().TransferFieldData(path, value, toObject, level + 1);
        break;
      case kFeldMesspunkte:
      case kFeldAblaufabschnitte: {
        tCollection* liste = Liste(MPColl.get(), AAColl.get(), nr);
        if (toObject) {
          // A write passes the path on to the list value's sub-data. Values of other types are
          // ignored.
          if (auto* lv = dynamic_cast<tListDataValue*>(value)) lv->TransferSubData(path, true);
        } else if (auto* anzahl = dynamic_cast<tItemCountDataValue*>(value)) {
          // A count query receives the list size, or 0 if the list does not exist.
          anzahl->SetCount(liste ? liste->Count() : 0);
        } else if (auto* lv = dynamic_cast<tListDataValue*>(value)) {
          // The list is handed over for the next path level, and then its sub-data is read.
          lv->SetDataValue(&liste, level + 1);
          lv->TransferSubData(path, false);
        }
        // List transfers always count as a change.
        changed = true;
        break;
      }
      case kFeldMaxFZMitHand:
      case kFeldMaxFZOhneHand:
        if (!toObject) {
          // Read-only: the largest FZ with or without manual entry, taken from the work place
          // list, or 0 without a study.
          long double fz = Studie ? Studie->GetAPlatzListe().GetMaxFZ(nr == kFeldMaxFZMitHand) : 0;
          value->TransferData(&fz, false);
        }
        break;
      case kFeldKostenstellencode:
        if (Studie) {
          // The study's code is cut to 255 characters, moved, and on writes stored back even when
          // unchanged.
          QString code = Studie->GetKostenstellenCode().left(255);
          changed = formasfields::Move(value, code, toObject);
          if (toObject) Studie->SetKostenstellenCode(code);
        }
        break;
      case kFeldKostenstelle:
        // The cost center is found through the study's callback; if it finds none, nothing is
        // transferred.
        if (Studie && Studie->OnKostenstelleSuchen) {
          if (tStreamable* kostenstelle = Studie->OnKostenstelleSuchen())
            changed = kostenstelle->TransferFieldData(path, value, toObject, level + 1);
        }
        break;
      default:
        return tUserClass::TransferFieldData(path, value, toObject, level);
    }
  }
  if (changed) {
    // Only a reported change marks the object modified and fires OnChange; link fields are updated
    // only on writes.
    SetModified(true);
    DoChange();
    if (toObject) UpdateLinkFields(path);
  }
  return changed;
}

void tFreiesDeckblatt::Assign(const tUserClass* source) {
  // A null source or another class fails the cast and throws.
  const auto* other = dynamic_cast<const tFreiesDeckblatt*>(source);
  if (!other)
    throw EDevException(QStringLiteral("Ungültige Deckblattobjektinstanz."), QStringLiteral("tFreiesDeckblatt.Assign"));
  tUserClass::Assign(other);
  // Needed because a loaded target may lack its lists. CopyFrom binds the copied rows to this
  // object.
  MakeMissingLists();
  MPColl->CopyFrom(other->MPColl.get(), this);
  AAColl->CopyFrom(other->AAColl.get(), this);
  // Studie is not copied: the target keeps its own study.
  Texte = other->Texte;
  Werte = other->Werte;
}

void RegisterFreiesDeckblattClasses() {
  // Registers a stream creator for each of the three class ids so that stored objects of these
  // classes can be recreated.
  RegisterStreamClass({kFormasMPClassID, &CreateFromStream<tFormasMP>});
  RegisterStreamClass({kFormasAAClassID, &CreateFromStream<tFormasAA>});
  RegisterStreamClass({kFreiesDeckblattClassID, &CreateFromStream<tFreiesDeckblatt>});
}
