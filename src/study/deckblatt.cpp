/*
 * Holds the cover sheet's text fields in a base collection whose slot nr - 1 carries field nr, and
 * keeps the media items beside it in an owned list. Each method that reads or writes a field
 * checks the range 1..129. The default constructor, Load and each setter fill the collection up to
 * 129 empty fields first, and GetFeld also checks Count for a sheet still being loaded. Texts pass
 * through TrimBlanks except through SetFeldText. The form engine reaches the same fields through
 * the class info from CreateClassInfo and through TransferFieldData, which maps a field id to a
 * field number.
 */
#include "study/deckblatt.h"


#include <array>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/lang/languagetexts.h"
#include "base/stream/streamregistry.h"
#include "base/text/codepage.h"
#include "masterdata/lgeinstellung.h"
#include "media/mediaitem.h"
#include "base/stream/tvstream.h"

namespace {

// Blanks only: middle dots and other characters stay.
QString TrimBlanks(const QString& s) {
  // a and b close in from both ends. For example, "  ab " gives a 2, b 4 and the result "ab"; an
  // all-blank text gives a == b and the empty string.
  qsizetype a = 0, b = s.size();
  while (a < b && s[a] == QLatin1Char(' ')) ++a;
  while (b > a && s[b - 1] == QLatin1Char(' ')) --b;
  return s.mid(a, b - a);
}

// One name per field, in field order: entry nr - 1 names field nr.
constexpr std::array<const char*, kDeckblattFelder> kFeldNamen = {
    "Ablage", "Entlohnung", "Zusätze", "Aufgabe", "Auftrags-Nr.", "Menge", "Abteilung", "Kostenstelle",
    "Datum(1)", "Datum(2)", "Datum(3)", "Beginn", "Anfangsmenge", "Ende", "Endmenge", "Auswertung(1)",
    "Zeit(1)", "Anteil(1)", "Auswertung(2)", "Zeit(2)", "Anteil(2)", "Auswertung(3)", "Zeit(3)",
    "Anteil(3)", "Grundzeit", "Anteil Grundzeit", "Erholzeit", "Anteil Erholzeit", "Verteilzeit",
    "Anteil Verteilzeit", "Summe andere Zuschläge", "Anteil Summe andere Zuschläge", "Zeit je Einheit",
    "Zeiteinheit", "Anteil Zeit je Einheit", "te", "te Zeit", "te Einheit", "Anteil te", "Rüstzeit",
    "Rüstzeit Einheit", "Anteil Rüstzeit", "Arbeitsverfahren(1)", "Arbeitsverfahren(2)",
    "Arbeitsverfahren(3)", "Arbeitsverfahren(4)", "Arbeitsverfahren(5)", "Arbeitsverfahren(6)",
    "Arbeitsgegenstand Benennung(1)", "Arbeitsgegenstand Werkstoff(1)", "Arbeitsgegenstand Zustand(1)",
    "Arbeitsgegenstand Zeichnungsnummer(1)", "Arbeitsgegenstand Maße/Form/Gewicht(1)",
    "Arbeitsgegenstand Benennung(2)", "Arbeitsgegenstand Werkstoff(2)", "Arbeitsgegenstand Zustand(2)",
    "Arbeitsgegenstand Zeichnungsnummer(2)", "Arbeitsgegenstand Maße/Form/Gewicht(2)",
    "Arbeitsgegenstand Benennung(3)", "Arbeitsgegenstand Werkstoff(3)", "Arbeitsgegenstand Zustand(3)",
    "Arbeitsgegenstand Zeichnungsnummer(3)", "Arbeitsgegenstand Maße/Form/Gewicht(3)",
    "Arbeitsgegenstand Benennung(4)", "Arbeitsgegenstand Werkstoff(4)", "Arbeitsgegenstand Zustand(4)",
    "Arbeitsgegenstand Zeichnungsnummer(4)", "Arbeitsgegenstand Maße/Form/Gewicht(4)", "Mensch Name(1)",
    "Mensch Personal-Nr.(1)", "Mensch Geschlecht(1)", "Mensch Alter(1)", "Mensch ähnliche Aufgaben(1)",
    "Mensch untersuchte Aufgaben(1)", "Mensch Name(2)", "Mensch Personal-Nr.(2)", "Mensch Geschlecht(2)",
    "Mensch Alter(2)", "Mensch ähnliche Aufgaben(2)", "Mensch untersuchte Aufgaben(2)", "Mensch Name(3)",
    "Mensch Personal-Nr.(3)", "Mensch Geschlecht(3)", "Mensch Alter(3)", "Mensch ähnliche Aufgaben(3)",
    "Mensch untersuchte Aufgaben(3)", "Mensch Name(4)", "Mensch Personal-Nr.(4)", "Mensch Geschlecht(4)",
    "Mensch Alter(4)", "Mensch ähnliche Aufgaben(4)", "Mensch untersuchte Aufgaben(4)",
    "Betriebsmittel Benennung/Typ(1)", "Betriebsmittel Anzahl(1)", "Betriebsmittel Nr.(1)",
    "Betriebsmittel Baujahr(1)", "Betriebsmittel Daten/Zustand(1)", "Betriebsmittel Benennung/Typ(2)",
    "Betriebsmittel Anzahl(2)", "Betriebsmittel Nr.(2)", "Betriebsmittel Baujahr(2)",
    "Betriebsmittel Daten/Zustand(2)", "Betriebsmittel Benennung/Typ(3)", "Betriebsmittel Anzahl(3)",
    "Betriebsmittel Nr.(3)", "Betriebsmittel Baujahr(3)", "Betriebsmittel Daten/Zustand(3)",
    "Betriebsmittel Benennung/Typ(4)", "Betriebsmittel Anzahl(4)", "Betriebsmittel Nr.(4)",
    "Betriebsmittel Baujahr(4)", "Betriebsmittel Daten/Zustand(4)", "Umgebungseinflüße(1)",
    "Umgebungseinflüße(2)", "Bemerkungen(1)", "Bemerkungen(2)", "Bemerkungen(3)", "Arbeitsergebnis",
    "Bearbeiter", "Geprüft", "Abschlußdatum(Tag)", "Abschlußdatum(Monat)", "Abschlußdatum(Jahr)",
    "Gültigkeit Anfang(Tag)", "Gültigkeit Anfang(Monat)", "Gültigkeit Anfang(Jahr)",
    "Gültigkeit Ende(Tag)", "Gültigkeit Ende(Monat)", "Gültigkeit Ende(Jahr)"};

}  // namespace

// ------------------------------------------------------------------ tDeckblattFeld

tDeckblattFeld::tDeckblattFeld(const QString& text) : Text(TrimBlanks(text)) {}

void tDeckblattFeld::Store(tTVStream& s) const { s.WriteStr(Text); }
void tDeckblattFeld::Load(tTVStream& s) { Text = s.ReadStr(); }

// ------------------------------------------------------------------ tDeckblatt

tDeckblatt::tDeckblatt() : tCollection(kDeckblattFelder, 10), MediaItems(std::make_unique<tMediaItems>()) {
  // Fills the sheet with empty fields, so that every field from 1 to 129 has a slot from the
  // start.
  Auffuellen();
}

// The collection stays empty here; Load fills it up after reading.
tDeckblatt::tDeckblatt(LoadingTag t) : tCollection(t), MediaItems(std::make_unique<tMediaItems>()) {}

tDeckblatt::~tDeckblatt() = default;

// Appends empty fields until 129 are present. Existing fields keep their texts, and a sheet that
// has more is left as it is.
void tDeckblatt::Auffuellen() {
  while (Count() < kDeckblattFelder) Insert(std::make_unique<tDeckblattFeld>(QString()));
}

std::unique_ptr<tStreamable> tDeckblatt::GetItem(tTVStream& s) {
  auto item = s.Get();
  if (dynamic_cast<tDeckblattFeld*>(item.get())) return item;
  // The read error is set only when the stream has no error yet, so an earlier error is kept; the
  // refused item is freed when item goes out of scope.
  if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
  return nullptr;
}

void tDeckblatt::Load(tTVStream& s) {
  tCollection::Load(s);
  // Drop empty slots (refused items) and anything beyond the 129 fields.
  for (int i = Count() - 1; i >= 0; --i)
    if (!At(i) || i >= kDeckblattFelder) AtFree(i);
  // The limit is raised to at least 129 before Auffuellen inserts.
  if (Limit() < kDeckblattFelder) SetLimit(kDeckblattFelder);
  Auffuellen();
}

std::unique_ptr<tStreamable> tDeckblatt::Clone() const {
  auto copy = std::make_unique<tDeckblatt>();
  // The copy starts with its own empty fields and media list, and each field is set through
  // SetFeld, so the copied texts are blank-trimmed.
  for (int nr = 1; nr <= kDeckblattFelder; ++nr) copy->SetFeld(nr, GetFeld(nr));
  if (MediaItems) {
    auto items = MediaItems->Clone();
    // When the clone is not a tMediaItems, the copy keeps its empty list and the clone is freed
    // along with items.
    if (auto* m = dynamic_cast<tMediaItems*>(items.get())) {
      items.release();
      copy->SetMediaItems(std::unique_ptr<tMediaItems>(m));
    }
  }
  return copy;
}

QString tDeckblatt::GetFeld(int nr) const {
  // Count is checked as well, because a sheet built for loading holds no fields until Load has
  // filled it.
  if (nr < 1 || nr > kDeckblattFelder || nr > Count()) return QString();
  const auto* f = AtAs<tDeckblattFeld>(nr - 1);
  // When AtAs yields no field, the empty text is returned.
  return f ? f->Text : QString();
}

void tDeckblatt::SetFeld(int nr, const QString& text) {
  if (nr < 1 || nr > kDeckblattFelder) return;
  // Filling up first makes sure slot nr - 1 exists, even on a sheet that has not been loaded yet.
  Auffuellen();
  if (auto* f = AtAs<tDeckblattFeld>(nr - 1)) f->Text = TrimBlanks(text);
}

void tDeckblatt::SetFeldText(int nr, const QString& text) {
  if (nr < 1 || nr > kDeckblattFelder) return;
  Auffuellen();
  if (auto* f = AtAs<tDeckblattFeld>(nr - 1)) f->Text = text;
}

void tDeckblatt::ClearFelder(bool auchErfassung) {
  for (int nr = 1; nr <= kDeckblattFelder; ++nr)
    if (auchErfassung || (nr != 47 && nr != 48)) SetFeld(nr, QString());
}

void tDeckblatt::ClearAuswertung() {
  for (int nr = 16; nr <= 42; ++nr) SetFeld(nr, QString());
}

void tDeckblatt::ClearErfassungsFelder() {
  SetFeld(47, QString());
  SetFeld(48, QString());
}

void tDeckblatt::SetLGInfo(const tLGEinstellung& settings) {
  QString text;
  GetLGAuffuellenModusText(settings.AuffuellModus, true, false, text);
  // Variants 0 to 3 append language texts 1017 to 1020; for example, variant 2 appends text 1019.
  // A higher variant adds nothing.
  if (settings.AuffuellVariante <= 3) text += GetLanguageText(1017 + settings.AuffuellVariante);
  SetFeld(48, text);
}

void tDeckblatt::SetMediaItems(std::unique_ptr<tMediaItems> items) {
  if (!items) items = std::make_unique<tMediaItems>();  // the sheet always has a list
  // Handing in the list already held must not free it. The incoming pointer is released so that
  // only MediaItems owns it.
  if (items.get() == MediaItems.get()) {
    items.release();
    return;
  }
  // The assignment frees the old list.
  MediaItems = std::move(items);
}

int16_t tDeckblatt::SearchText(const QString& pattern, bool ignoreCase) {
  // The pattern is upper-cased once; each field is upper-cased as it is read.
  const QString p = ignoreCase ? UpperCaseGerman(pattern) : pattern;
  for (int nr = 1; nr <= kDeckblattFelder; ++nr) {
    const QString f = ignoreCase ? UpperCaseGerman(GetFeld(nr)) : GetFeld(nr);
    // Returns at the first field that holds the pattern; which field matched is not reported.
    if (f.contains(p)) return 0;
  }
  return -1;
}

QString tDeckblatt::GetFeldName(int nr) {
  if (nr >= 1 && nr <= kDeckblattFelder) return QString::fromUtf8(kFeldNamen[static_cast<size_t>(nr - 1)]);
  if (nr == kDeckblattMediaFeld) return QStringLiteral("Mediacontainer");
  // Field 130 also ends here and has no name.
  return QString();
}

QString tDeckblatt::GetClassCaption() const { return QStringLiteral("Deckblatt"); }

std::unique_ptr<tClassInfo> tDeckblatt::CreateClassInfo() const {
  auto ci = std::make_unique<tClassInfo>(kDeckblattClassID, GetClassCaption(), false);
  // One short-string field per text field, then the media field: 130 fields in all, each under the
  // cover sheet's class id.
  for (int nr = 1; nr <= kDeckblattFelder; ++nr)
    ci->AddField(MakeStreamable<tClassField>(kDeckblattClassID, static_cast<uint16_t>(nr), GetFeldName(nr),
                                             dtPShortString, 255, false));
  ci->AddField(MakeStreamable<tClassField>(kDeckblattClassID, kDeckblattMediaFeld,
                                           GetFeldName(kDeckblattMediaFeld), dtMediaItems, 0, false));
  return ci;
}

bool tDeckblatt::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  // The path must end at this object: level is the index of its last field id.
  if (!path || !value || path->Count() != level + 1) return false;
  const uint32_t id = path->GetFieldID(level);
  if (FieldIDClass(id) != kDeckblattClassID) return false;
  const int nr = FieldIDNr(id);
  if (nr >= 1 && nr <= kDeckblattFelder) {
    QString text = GetFeld(nr);
    // The current text is handed to value and, with toObject, written back through SetFeld, so the
    // incoming text is blank-trimmed.
    value->TransferData(&text, toObject);
    if (toObject) SetFeld(nr, text);
    // The sheet is marked modified in either direction.
    SetModified(true);
    return true;
  }
  if (nr == kDeckblattMediaFeld) {
    // The media field only hands out the list pointer. A write toward the object changes nothing
    // but still reports success.
    if (!toObject) {
      tMediaItems* items = MediaItems.get();
      value->SetDataValue(&items, -1);
    }
    return true;
  }
  return false;
}

void RegisterDeckblattClasses() {
  // Registers the field class and the sheet class, so that a stream can build both from their
  // class ids.
  RegisterStreamClass({kDeckblattFeldClassID, &CreateFromStream<tDeckblattFeld>});
  RegisterStreamClass({kDeckblattClassID, &CreateFromStream<tDeckblatt>});
}
