/*
 * Implements the sequence-section record and its list for the form engine. CreateClassInfo
 * describes fields 1 to 40. TransferFieldData maps each field number to a member through the
 * formasfields helpers, and it forwards field 40 to the owning free cover sheet one path level
 * deeper. Assign and the copying constructor copy the data fields, but each record keeps its own
 * cover sheet binding. The collection's CopyFrom rebuilds the list bound to a given cover sheet,
 * and CalcProzente derives the four share columns from the duration columns as they stand when it
 * is called.
 */
#include "study/formasaa.h"

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "study/formasfields.h"
#include "study/freiesdeckblatt.h"

namespace {

// Upper bound of the field numbers this class answers itself; any higher number goes to
// tStreamable.
constexpr uint16_t kLetztesFeld = 40;
// Equal to kLetztesFeld, so in TransferFieldData it is the only number that reaches the switch's
// default branch.
constexpr uint16_t kFeldZeitstudie = 40;

}  // namespace

// Deckblatt is null only for records made by the LoadingTag constructor.
tFormasAA::tFormasAA(tFreiesDeckblatt* deckblatt) : Deckblatt(deckblatt) {
  if (!deckblatt)
    throw EDevException(QStringLiteral("Ungültige Deckblattinstanz."), QStringLiteral("tFormasAA.Create"));
}

// The delegating constructor checks deckblatt first, so a null deckblatt throws before Assign
// runs, and Assign throws on a null source.
tFormasAA::tFormasAA(tFreiesDeckblatt* deckblatt, const tFormasAA* source) : tFormasAA(deckblatt) {
  Assign(source);
}

// Deckblatt stays null here, so reading field 40 of such a record returns false.
tFormasAA::tFormasAA(LoadingTag t) : tStreamable(t) {}

tFormasAA::~tFormasAA() = default;

QString tFormasAA::GetClassCaption() const { return QStringLiteral("ZS-Ablaufabschnitt"); }

std::unique_ptr<tClassInfo> tFormasAA::CreateClassInfo() const {
  auto ci = std::make_unique<tClassInfo>(kFormasAAClassID, GetClassCaption(), false);
  constexpr uint16_t c = kFormasAAClassID;
  using formasfields::Add;
  // formasfields::Add defaults readOnly to true, so every value field registered here is read-only
  // to forms.
  Add(*ci, c, 1, "Ablaufabschnitt-Nr.", dtWord, 0);
  Add(*ci, c, 2, "Zeitart", dtShortString, 255);
  Add(*ci, c, 3, "Code", dtShortString, 255);
  Add(*ci, c, 4, "Text", dtShortString, 255);
  Add(*ci, c, 5, "Bemerkung-Nr.", dtWord, 0);
  Add(*ci, c, 6, "Bemerkung-Text", dtShortString, 255);
  Add(*ci, c, 7, "Arbeitskräfte", dtExtended, 0);
  Add(*ci, c, 8, "Bezugsmenge", dtExtended, 0);
  Add(*ci, c, 9, "Leistungsgrad", dtExtended, 0);
  Add(*ci, c, 10, "Einzelzeit", dtZeit10, 0);
  Add(*ci, c, 11, "Einzelzeit [%]", dtExtended, 0);
  Add(*ci, c, 12, "Sollzeit", dtZeit10, 0);
  Add(*ci, c, 13, "Sollzeit [%]", dtExtended, 0);
  Add(*ci, c, 14, "SZ/BZM*AK", dtZeit10, 0);
  Add(*ci, c, 15, "SZ/BZM*AK [%]", dtExtended, 0);
  Add(*ci, c, 16, "te bzw. tr", dtZeit10, 0);
  Add(*ci, c, 17, "te bzw. tr [%]", dtExtended, 0);
  Add(*ci, c, 18, "Anz. MP", dtWord, 0);
  Add(*ci, c, 19, "Anz. MP (Ken)", dtWord, 0);
  Add(*ci, c, 20, "Anz. MP (ohne Ken)", dtWord, 0);
  Add(*ci, c, 21, "N-Strich", dtWord, 0);
  Add(*ci, c, 22, "Epsilon", dtExtended, 0);
  Add(*ci, c, 23, "Vertrauensbereich", dtExtended, 0);
  Add(*ci, c, 24, "ZA beeinflußbar", dtBoolean, 0);
  static const char* const kEFGText[6] = {"EFG Text 1", "EFG Text 2", "EFG Text 3",
                                          "EFG Text 4", "EFG Text 5", "EFG Text 6"};
  static const char* const kEFGWert[6] = {"EFG Wert 1", "EFG Wert 2", "EFG Wert 3",
                                          "EFG Wert 4", "EFG Wert 5", "EFG Wert 6"};
  // Array index i is field 25 + i or 31 + i, which matches the nr - 25 and nr - 31 indexing in
  // TransferFieldData.
  for (uint16_t i = 0; i < 6; ++i) Add(*ci, c, static_cast<uint16_t>(25 + i), kEFGText[i], dtShortString, 255);
  for (uint16_t i = 0; i < 6; ++i) Add(*ci, c, static_cast<uint16_t>(31 + i), kEFGWert[i], dtExtended, 0);
  Add(*ci, c, 37, "Stück/h", dtExtended, 0);
  Add(*ci, c, 38, "Standardtext-Bemerkung", dtFliesstext, 0);
  Add(*ci, c, 39, "Ergänzung", dtFliesstext, 0);
  // The last field, number 40, links to the free cover sheet class so that a form path can
  // continue into it.
  ci->AddField(MakeStreamable<tParentClassField>(c, kFeldZeitstudie, QStringLiteral("Zeitstudie"),
                                                 kFreiesDeckblattClassID, true));
  ci->Added = 0;
  return ci;
}

bool tFormasAA::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  const uint32_t id = path ? path->GetFieldID(level) : 0;
  const uint16_t nr = FieldIDNr(id);
  // A missing path or value, another class id, or a number outside 1..40 is handled by the base
  // class.
  if (!path || !value || FieldIDClass(id) != kFormasAAClassID || nr < 1 || nr > kLetztesFeld)
    return tStreamable::TransferFieldData(path, value, toObject, level);
  using formasfields::Move;
  // Example: nr 27 selects EFGText[2], which is "EFG Text 3"; nr 33 selects EFGWert[2].
  if (nr >= 25 && nr <= 30) return Move(value, EFGText[static_cast<size_t>(nr - 25)], toObject);
  if (nr >= 31 && nr <= 36) return Move(value, EFGWert[static_cast<size_t>(nr - 31)], toObject);
  // For QString members, Move cuts a written text to 255 characters and reports a change only when
  // the stored text differs afterwards.
  switch (nr) {
    case 1: return Move(value, AbschnittNr, toObject);
    case 2: return Move(value, Zeitart, toObject);
    case 3: return Move(value, Code, toObject);
    case 4: return Move(value, Text, toObject);
    case 5: return Move(value, BemerkungNr, toObject);
    case 6: return Move(value, BemerkungText, toObject);
    case 7: return Move(value, Arbeitskraefte, toObject);
    case 8: return Move(value, Bezugsmenge, toObject);
    case 9: return Move(value, Leistungsgrad, toObject);
    case 10: return Move(value, Einzelzeit, toObject);
    case 11: return Move(value, EinzelzeitProz, toObject);
    case 12: return Move(value, Sollzeit, toObject);
    case 13: return Move(value, SollzeitProz, toObject);
    case 14: return Move(value, SZBZMAK, toObject);
    case 15: return Move(value, SZBZMAKProz, toObject);
    case 16: return Move(value, TeTr, toObject);
    case 17: return Move(value, TeTrProz, toObject);
    case 18: return Move(value, AnzMP, toObject);
    case 19: return Move(value, AnzMPKen, toObject);
    case 20: return Move(value, AnzMPOhneKen, toObject);
    case 21: return Move(value, NStrich, toObject);
    case 22: return Move(value, Epsilon, toObject);
    case 23: return Move(value, Vertrauensbereich, toObject);
    case 24: return Move(value, ZABeeinflussbar, toObject);
    case 37: return Move(value, StueckProStunde, toObject);
    // Long texts can only be read: ReadOnlyText hands the text to the value and reports no change
    // in either direction.
    case 38: return formasfields::ReadOnlyText(value, StandardtextBemerkung, toObject);
    case 39: return formasfields::ReadOnlyText(value, Ergaenzung, toObject);
    // Writes are refused. A read passes the same path to the cover sheet at level + 1, so the next
    // path element picks a cover-sheet field.
    default:  // kFeldZeitstudie
      if (toObject || !Deckblatt) return false;
      return Deckblatt->TransferFieldData(path, value, false, level + 1);
  }
}

// Deckblatt is not copied: the target stays bound to the sheet it was built with.
void tFormasAA::Assign(const tFormasAA* source) {
  if (!source)
    throw EDevException(QStringLiteral("Ungültige Ablaufabschnittobjektinstanz."),
                        QStringLiteral("tFormasAA.Assign"));
  AbschnittNr = source->AbschnittNr;
  Zeitart = source->Zeitart;
  Code = source->Code;
  Text = source->Text;
  BemerkungNr = source->BemerkungNr;
  BemerkungText = source->BemerkungText;
  Arbeitskraefte = source->Arbeitskraefte;
  Bezugsmenge = source->Bezugsmenge;
  Leistungsgrad = source->Leistungsgrad;
  Einzelzeit = source->Einzelzeit;
  EinzelzeitProz = source->EinzelzeitProz;
  Sollzeit = source->Sollzeit;
  SollzeitProz = source->SollzeitProz;
  SZBZMAK = source->SZBZMAK;
  SZBZMAKProz = source->SZBZMAKProz;
  TeTr = source->TeTr;
  TeTrProz = source->TeTrProz;
  AnzMP = source->AnzMP;
  AnzMPKen = source->AnzMPKen;
  AnzMPOhneKen = source->AnzMPOhneKen;
  NStrich = source->NStrich;
  Epsilon = source->Epsilon;
  Vertrauensbereich = source->Vertrauensbereich;
  ZABeeinflussbar = source->ZABeeinflussbar;
  EFGText = source->EFGText;
  EFGWert = source->EFGWert;
  StueckProStunde = source->StueckProStunde;
  StandardtextBemerkung = source->StandardtextBemerkung;
  Ergaenzung = source->Ergaenzung;
}

// ---------------------------------------------------------------- tFormasAAColl

void tFormasAAColl::CopyFrom(const tFormasAAColl* source, tFreiesDeckblatt* deckblatt) {
  // The list is emptied before the null check, so a null source leaves it empty.
  FreeAll();
  if (!source) return;
  for (int i = 0; i < source->Count(); ++i)
    if (const tFormasAA* aa = source->GetAA(i)) Add(std::make_unique<tFormasAA>(deckblatt, aa));
}

// The returned pointer stays valid only while the collection owns the record.
tFormasAA* tFormasAAColl::Add(std::unique_ptr<tFormasAA> aa) {
  tFormasAA* p = aa.get();
  Insert(std::unique_ptr<tStreamable>(std::move(aa)));
  return p;
}

void tFormasAAColl::CalcProzente() {
  // The four durations and their share columns.
  constexpr long double tFormasAA::*kDauer[4] = {&tFormasAA::Einzelzeit, &tFormasAA::Sollzeit,
                                                 &tFormasAA::SZBZMAK, &tFormasAA::TeTr};
  constexpr long double tFormasAA::*kAnteil[4] = {&tFormasAA::EinzelzeitProz, &tFormasAA::SollzeitProz,
                                                  &tFormasAA::SZBZMAKProz, &tFormasAA::TeTrProz};
  // The first pass sums each duration column over every non-null record. The second pass divides
  // by those sums.
  long double summe[4] = {0, 0, 0, 0};
  for (int i = 0; i < Count(); ++i)
    if (const tFormasAA* aa = GetAA(i))
      for (int k = 0; k < 4; ++k) summe[k] += aa->*kDauer[k];
  for (int i = 0; i < Count(); ++i) {
    tFormasAA* aa = GetAA(i);
    if (!aa) continue;
    for (int k = 0; k < 4; ++k)
      if (summe[k] > 0) aa->*kAnteil[k] = aa->*kDauer[k] / summe[k] * 100;
  }
}
