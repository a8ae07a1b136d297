/*
 * Implements the measuring-point record and its list for the form engine. TransferFieldData maps
 * field numbers 1 to 19 to members through the formasfields helpers. Field 20 is a read-only long
 * text, and field 21 forwards reads to the owning free cover sheet. The collection's compare
 * orders records by Ablauf-Nr. or by Fortschrittszeit, depending on Sortiert. CopyFrom rebuilds
 * the list bound to a given cover sheet.
 */
#include "study/formasmp.h"

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "study/formasfields.h"
#include "study/freiesdeckblatt.h"

namespace {

// Field numbers above this are passed to tStreamable.
constexpr uint16_t kLetztesFeld = 21;
constexpr uint16_t kFeldErgaenzung = 20;
// Equal to kLetztesFeld, so it is the number that reaches the default branch of the switch.
constexpr uint16_t kFeldZeitstudie = 21;

}  // namespace

// A null deckblatt throws, so only the LoadingTag constructor yields a record without a cover
// sheet.
tFormasMP::tFormasMP(tFreiesDeckblatt* deckblatt) : Deckblatt(deckblatt) {
  if (!deckblatt)
    throw EDevException(QStringLiteral("Ungültige Deckblattinstanz."), QStringLiteral("tFormasMP.Create"));
}

tFormasMP::tFormasMP(tFreiesDeckblatt* deckblatt, const tFormasMP* source) : tFormasMP(deckblatt) {
  Assign(source);
}

// No cover sheet is bound here, so such a record cannot serve as the source of Assign.
tFormasMP::tFormasMP(LoadingTag t) : tStreamable(t) {}

tFormasMP::~tFormasMP() = default;

QString tFormasMP::GetClassCaption() const { return QStringLiteral("Messpunkt"); }

std::unique_ptr<tClassInfo> tFormasMP::CreateClassInfo() const {
  auto ci = std::make_unique<tClassInfo>(kFormasMPClassID, GetClassCaption(), false);
  constexpr uint16_t c = kFormasMPClassID;
  using formasfields::Add;
  Add(*ci, c, 1, "Messpunkt-Nr.", dtWord, 0);
  Add(*ci, c, 2, "Ablauf-Nr.", dtWord, 0);
  // Einzelzeit and Fortschrittszeit are plain int32 fields, unlike the Zeit10 Sollzeit registered
  // as field 19.
  Add(*ci, c, 3, "Einzelzeit", dtInt32, 0);
  Add(*ci, c, 4, "Fortschrittszeit", dtInt32, 0);
  Add(*ci, c, 5, "Leistungsgrad", dtExtended, 0);
  Add(*ci, c, 6, "Arbeitskräfte", dtExtended, 0);
  Add(*ci, c, 7, "Bezugsmenge", dtExtended, 0);
  Add(*ci, c, 8, "Unterbrechung", dtShortString, 255);
  Add(*ci, c, 9, "Zeitart", dtShortString, 255);
  Add(*ci, c, 10, "Code", dtShortString, 255);
  Add(*ci, c, 11, "Text", dtShortString, 255);
  Add(*ci, c, 12, "Kennung-Nr.", dtWord, 0);
  Add(*ci, c, 13, "Kennung-Text", dtShortString, 255);
  Add(*ci, c, 14, "Bemerkung-Nr.", dtWord, 0);
  Add(*ci, c, 15, "Bemerkung-Text", dtShortString, 255);
  Add(*ci, c, 16, "Handeingabe-Kennung", dtBoolean, 0);
  Add(*ci, c, 17, "LG gesetzt", dtBoolean, 0);
  Add(*ci, c, 18, "ZA beeinflußbar", dtBoolean, 0);
  Add(*ci, c, 19, "Sollzeit", dtZeit10, 0);
  Add(*ci, c, 20, "Ergänzung", dtFliesstext, 0);
  // Field 21 links to the free cover sheet class so that a form path can continue into it.
  ci->AddField(MakeStreamable<tParentClassField>(c, kFeldZeitstudie, QStringLiteral("Zeitstudie"),
                                                 kFreiesDeckblattClassID, true));
  ci->Added = 0;
  return ci;
}

bool tFormasMP::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  const uint32_t id = path ? path->GetFieldID(level) : 0;
  const uint16_t nr = FieldIDNr(id);
  // A missing path or value, a foreign class id, or a number outside 1..21 goes to the base class.
  if (!path || !value || FieldIDClass(id) != kFormasMPClassID || nr < 1 || nr > kLetztesFeld)
    return tStreamable::TransferFieldData(path, value, toObject, level);
  using formasfields::Move;
  // Strings written through Move are cut to 255 characters; a change is reported only when the
  // stored value differs.
  switch (nr) {
    case 1: return Move(value, MessPunktNr, toObject);
    case 2: return Move(value, AblaufNr, toObject);
    case 3: return Move(value, Einzelzeit, toObject);
    case 4: return Move(value, Fortschrittszeit, toObject);
    case 5: return Move(value, Leistungsgrad, toObject);
    case 6: return Move(value, Arbeitskraefte, toObject);
    case 7: return Move(value, Bezugsmenge, toObject);
    case 8: return Move(value, Unterbrechung, toObject);
    case 9: return Move(value, Zeitart, toObject);
    case 10: return Move(value, Code, toObject);
    case 11: return Move(value, Text, toObject);
    case 12: return Move(value, KennungNr, toObject);
    case 13: return Move(value, KennungText, toObject);
    case 14: return Move(value, BemerkungNr, toObject);
    case 15: return Move(value, BemerkungText, toObject);
    case 16: return Move(value, Handeingabe, toObject);
    case 17: return Move(value, LGGesetzt, toObject);
    case 18: return Move(value, ZABeeinflussbar, toObject);
    case 19: return Move(value, Sollzeit, toObject);
    // Reads hand out Ergaenzung; writes report no change.
    case kFeldErgaenzung: return formasfields::ReadOnlyText(value, Ergaenzung, toObject);
    default:  // kFeldZeitstudie
      // Writes are refused. A read continues at level + 1 in the cover sheet, where the next path
      // element selects its field.
      if (toObject || !Deckblatt) return false;
      return Deckblatt->TransferFieldData(path, value, false, level + 1);
  }
}

void tFormasMP::Assign(const tFormasMP* source) {
  // Unlike tFormasAA::Assign, this also rejects a source that has no cover sheet, such as a record
  // built by the LoadingTag constructor.
  if (!source || !source->Deckblatt)
    throw EDevException(QStringLiteral("Ugültige Meßpunktobjektinstanz,"), QStringLiteral("tFormasMP.Assign"));
  MessPunktNr = source->MessPunktNr;
  AblaufNr = source->AblaufNr;
  Einzelzeit = source->Einzelzeit;
  Fortschrittszeit = source->Fortschrittszeit;
  // Sollzeit is copied in member order, not field-number order. Deckblatt is never copied.
  Sollzeit = source->Sollzeit;
  Leistungsgrad = source->Leistungsgrad;
  Arbeitskraefte = source->Arbeitskraefte;
  Bezugsmenge = source->Bezugsmenge;
  Unterbrechung = source->Unterbrechung;
  Zeitart = source->Zeitart;
  Code = source->Code;
  Text = source->Text;
  KennungNr = source->KennungNr;
  KennungText = source->KennungText;
  BemerkungNr = source->BemerkungNr;
  BemerkungText = source->BemerkungText;
  Handeingabe = source->Handeingabe;
  LGGesetzt = source->LGGesetzt;
  ZABeeinflussbar = source->ZABeeinflussbar;
  Ergaenzung = source->Ergaenzung;
}

// ---------------------------------------------------------------- tFormasMPColl

int tFormasMPColl::compare(const void* const& k1, const void* const& k2) const {
  const auto* a = static_cast<const tFormasMP*>(k1);
  const auto* b = static_cast<const tFormasMP*>(k2);
  // With Sortiert nonzero, records compare by AblaufNr as unsigned numbers. Example: 3 against 5
  // gives -1, and equal numbers give 0.
  if (Sortiert) return a->AblaufNr < b->AblaufNr ? -1 : a->AblaufNr > b->AblaufNr ? 1 : 0;
  // Otherwise records compare by the signed Fortschrittszeit, so a negative value sorts before 0.
  return a->Fortschrittszeit < b->Fortschrittszeit ? -1 : a->Fortschrittszeit > b->Fortschrittszeit ? 1 : 0;
}

void tFormasMPColl::CopyFrom(const tFormasMPColl* source, tFreiesDeckblatt* deckblatt) {
  // Emptying comes first, so a null source leaves an empty list.
  FreeAll();
  if (!source) return;
  for (int i = 0; i < source->Count(); ++i)
    if (const tFormasMP* mp = source->GetMP(i)) Add(std::make_unique<tFormasMP>(deckblatt, mp));
}

tFormasMP* tFormasMPColl::Add(std::unique_ptr<tFormasMP> mp) {
  tFormasMP* p = mp.get();
  Insert(std::unique_ptr<tStreamable>(std::move(mp)));
  return p;
}
