/*
 * Builds the three sample studies from fixed texts, dates and seeded number sequences, and writes
 * them to disk. Each builder creates a study and fills its sequence texts with Texte. It then adds
 * measuring points through Punkte, which advances a Folge and a running time passed in by the
 * caller, so the same seed always yields the same points. Only the small study adds marks,
 * remarks, a cycle definition, cover-sheet fields, additional times and change records on top of
 * its points. WriteAll builds and stores each study in turn.
 */
#include "samplestudies.h"

#include <QDir>
#include <functional>

#include "base/fields/beschreibung.h"
#include "masterdata/lgeinstellung.h"
#include "study/aabemerkungen.h"
#include "study/ablauftext.h"
#include "study/agendaitem.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/messpunkt.h"
#include "study/protokollitem.h"
#include "study/protokollliste.h"
#include "study/studieninfo.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"
#include "study/zyklusdefinition.h"

namespace samplestudies {

namespace {

// A small linear congruential generator: the same sequence on every machine.
class Folge {
 public:
  explicit Folge(uint32_t start) : x_(start) {}
  uint32_t Naechste(uint32_t bereich) {
    // The state wraps modulo 2^32 as unsigned arithmetic; bits 16 and up are reduced modulo
    // bereich, so the result lies in 0..bereich-1 (Naechste(41) gives 0 to 40).
    x_ = x_ * 1103515245u + 12345u;
    return (x_ >> 16) % bereich;
  }

 private:
  uint32_t x_;
};

// Inserts texts numbered 1..anzahl, coded "A1", "A2" and so on. Names cycle through the ten words,
// and from nr 11 on they carry their number, so nr 13 is "Spannen 13".
void Texte(tZeitstudie& z, int anzahl) {
  static const char* const kTexte[] = {"Teil aufnehmen", "Teil einlegen", "Spannen", "Bohren", "Entgraten",
                                       "Messen",         "Ablegen",       "Warten",  "Rüsten", "Störung beheben"};
  tAblauftextListe* liste = z.GetAblauftextListe();
  for (int nr = 1; nr <= anzahl; ++nr) {
    const QString text = QString::fromUtf8(kTexte[(nr - 1) % 10]) + (nr > 10 ? QStringLiteral(" %1").arg(nr) : QString());
    // The three codes cycle with different periods: nr 1 gives 1, 3 and 2; nr 3 gives 3, 1 and 1.
    const auto mensch = static_cast<uint8_t>(1 + (nr - 1) % 5);
    const auto maschine = static_cast<uint8_t>(1 + (nr + 1) % 4);
    const auto material = static_cast<uint8_t>(1 + nr % 3);
    liste->Insert(std::make_unique<tAblauftext>(static_cast<uint16_t>(nr), QStringLiteral("A%1").arg(nr), text, 0,
                                                tEFGCodes{}, mensch, maschine, material, true));
  }
}

// The narrowing casts rely on callers passing values that fit the record fields.
tDatumRec Datum(int tag, int monat, int jahr) {
  tDatumRec d;
  d.Tag = static_cast<uint8_t>(tag);
  d.Monat = static_cast<uint8_t>(monat);
  d.Jahr = static_cast<uint16_t>(jahr);
  return d;
}

tUhrzeitRec Zeit(int stunde, int minute, int sekunde) {
  tUhrzeitRec z;
  z.Stunde = static_cast<uint8_t>(stunde);
  z.Minute = static_cast<uint8_t>(minute);
  z.Sekunde = static_cast<uint8_t>(sekunde);
  return z;
}

// A change of the study as the program records it, at a fixed date and time.
void Aenderung(tZeitstudie& z, tAPlatz& ap, int punkt, uint8_t art, const tDatumRec& d, const tUhrzeitRec& t,
               const std::function<void(tProtokollItem&)>& werte) {
  // The item takes the work place number and the running time FZ of the given point, so that point
  // must already exist. The lambda sets the bytes for change kind art before the item joins the
  // protocol.
  auto e = std::make_unique<tProtokollItem>(ap.GetNr(), ap.GetMPListe()->GetMesspunkt(punkt)->FZ, art);
  e->Datum = d;
  e->Zeit = t;
  werte(*e);
  z.GetProtokoll().Add(std::move(e));
}

void Periode(tZeitstudie& z, const tDatumRec& d, const tUhrzeitRec& von, const tUhrzeitRec& bis) {
  // A period runs from von to bis on the single day d.
  auto p = std::make_unique<tAgendaItem>(d, von);
  p->SetEnde(d, bis);
  z.GetPerioden().Insert(std::move(p));
}

// Adds `anzahl` points over the texts 1..texte, every point with its own rating except
// every fourth (filled when the study is loaded).
void Punkte(tZeitstudie& z, tAPlatz& ap, int anzahl, int texte, Folge& f, int32_t& fz) {
  for (int i = 0; i < anzahl; ++i) {
    // Texts are used in turn: with texte 10, point i 12 gets text 3.
    const auto aa = static_cast<uint16_t>(1 + (i % texte));
    // Each point lies 20 to 199 units after the previous one. fz is passed by reference, so a
    // later call continues the same time line.
    fz += static_cast<int32_t>(20 + f.Naechste(180));
    // Points i 3, 7, 11 … get rating 0, and the others get 90 to 130.
    const uint8_t lg = (i % 4 == 3) ? 0 : static_cast<uint8_t>(90 + f.Naechste(41));
    auto p = std::make_unique<tTaluMesspunkt>(aa, fz, lg, 1.0f, 1.0f, 0);
    // FindNr must find aa; this holds because aa never exceeds texte and every caller has created
    // at least texte texts.
    z.GetAblauftextListe()->FindNr(aa)->Benutzt = 1;
    const uint8_t zeitart = z.GetAblauftextListe()->GetZeitart(aa, ap.GetZAListe());
    ap.AddMesspunkt(std::move(p), zeitart);
  }
}

}  // namespace

std::unique_ptr<tZeitstudie> KleineStudie() {
  auto z = std::make_unique<tZeitstudie>(true);
  Texte(*z, kKleinTexte);
  // Uses the study's current work place instead of adding a new one.
  tAPlatz* ap = z->GetAktAPlatz();
  ap->Name = QStringLiteral("Bohrerei");
  Folge f(4711);
  int32_t fz = 0;
  Punkte(*z, *ap, kKleinPunkte, kKleinTexte, f, fz);
  tMPListe* mp = ap->GetMPListe();
  // An interrupted measurement: begin, middle and end of the interruption.
  mp->GetMesspunkt(20)->SetUBKennung(1);
  mp->GetMesspunkt(21)->SetUBKennung(2);
  mp->GetMesspunkt(22)->SetUBKennung(3);
  // Fault marks and remarks.
  mp->GetMesspunkt(7)->SetKennung(1);
  mp->GetMesspunkt(31)->SetKennung(2);
  z->GetBemerkungen()->Insert(QStringLiteral("Werkzeug gewechselt"));
  z->GetBemerkungen()->Insert(QStringLiteral("Material nachgefüllt"));
  mp->GetMesspunkt(12)->SetBemerkungNr(1);
  mp->GetMesspunkt(40)->SetBemerkungNr(2);
  // Runs after all interruption marks, fault marks and remarks are set, so it works on the final
  // points.
  ap->RebuildAblaufabschnitte();

  auto zyklus = std::make_unique<tZyklusDefinition>(1, QStringLiteral("Arbeitstakt"), 1);
  zyklus->AddBereich(1, kKleinTexte);
  z->GetZyklusDefinitionen().Insert(std::move(zyklus));
  // Selects the definition at index 0 of the list.
  z->SetZyklusDefinitionIndex(0);

  // The 51 minutes of the points, in two periods around the interruption.
  Periode(*z, Datum(5, 3, 2004), Zeit(7, 30, 0), Zeit(7, 55, 20));
  // 25 min 20 s plus 25 min 40 s give the 51 minutes, with a gap from 7:55:20 to 8:05.
  Periode(*z, Datum(5, 3, 2004), Zeit(8, 5, 0), Zeit(8, 30, 40));

  tDeckblatt& d = z->GetDeckblatt();
  // The first argument is the cover-sheet field number; field 1 gets this sample's file name.
  d.SetFeld(1, QString::fromLatin1(kKleineStudie));
  d.SetFeld(2, QStringLiteral("Zeitlohn"));
  d.SetFeld(4, QStringLiteral("Bohren von Flanschen"));
  d.SetFeld(5, QStringLiteral("4711-08"));
  // kKleinMenge is a long double, so it is converted to int for %1, giving "11 Stück".
  d.SetFeld(6, QStringLiteral("%1 Stück").arg(static_cast<int>(kKleinMenge)));
  d.SetFeld(7, QStringLiteral("Fertigung"));
  d.SetFeld(8, QStringLiteral("4100"));
  d.SetFeld(9, QStringLiteral("05.03.2004"));
  d.SetFeld(12, QStringLiteral("05.03.2004 bis 07:30"));
  d.SetFeld(14, QStringLiteral("05.03.2004 bis 08:31"));
  d.SetFeld(43, QStringLiteral("Flansch einspannen, bohren, entgraten"));
  d.SetFeld(49, QStringLiteral("Flansch DN 50"));
  d.SetFeld(50, QStringLiteral("S235"));
  d.SetFeld(69, QStringLiteral("Muster"));
  d.SetFeld(93, QStringLiteral("Säulenbohrmaschine"));
  d.SetFeld(119, QStringLiteral("Zeitnehmer"));
  d.SetLGInfo(z->GetLGEinstellung());
  z->GetBeschreibung().Clear();
  // Copies the text byte by byte; the if skips any zero byte, so the only terminator is the one
  // added after the loop.
  for (char c : QByteArrayLiteral("Beispielstudie mit einem Arbeitsplatz.\r\nUnterbrechung zwischen Punkt 20 und 22."))
    if (c) z->GetBeschreibung().AddChar(static_cast<uint8_t>(c));
  z->GetBeschreibung().AddChar(0);  // the description is a zero-terminated text
  z->GetZusZeitenTrg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("Auftrag lesen"), 50.0f, QString()));
  z->GetZusZeitenTg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("Prüfen"), 12.5f, QStringLiteral("je Los")));
  z->GetStudienInfo().SetText(1, QStringLiteral("Beispiel"));
  z->GetStudienInfo().SetText(2, QStringLiteral("Werk Süd"));
  // Recorded with the ZENTRALOG recorder and kept as received: the raw-data protocol and its
  // sequence texts can be printed. Two changes made afterwards fill the change protocol.
  z->SetErfassungstyp(5);
  // Both changes share this date, at 13:10:00 and 13:12:30.
  const tDatumRec geaendert = Datum(5, 3, 2004);
  Aenderung(*z, *ap, 5, 3, geaendert, Zeit(13, 10, 0), [](tProtokollItem& e) {
    e.SetByte(0, 95);
    e.SetByte(1, 105);
  });
  Aenderung(*z, *ap, 31, 11, geaendert, Zeit(13, 12, 30), [](tProtokollItem& e) {
    e.SetByte(0, 0);
    e.SetByte(1, 2);
  });
  z->SetMenge(kKleinMenge);
  return z;
}

// Uses the header's counts: ten work places of 10,000 points.
std::unique_ptr<tZeitstudie> GrosseStudie() { return GrosseStudie(kGrossAPlaetze, kGrossPunkteJeAPlatz); }

std::unique_ptr<tZeitstudie> GrosseStudie(int aPlaetze, int punkteJeAPlatz) {
  auto z = std::make_unique<tZeitstudie>(true);
  Texte(*z, kGrossTexte);
  Folge f(1234);
  int32_t fz = 0;
  for (int n = 1; n <= aPlaetze; ++n) {
    // Work place 1 is the study's current one, renamed below to match the others. Places from 2 on
    // are added with number n and group (n-1)%3, so places 2, 3, 4 and 5 get groups 1, 2, 0 and 1.
    tAPlatz* ap = n == 1 ? z->GetAktAPlatz()
                         : z->AddAPlatz(static_cast<uint16_t>(n), static_cast<uint8_t>((n - 1) % 3), 0,
                                        QStringLiteral("Arbeitsplatz %1").arg(n));
    if (n == 1) ap->Name = QStringLiteral("Arbeitsplatz 1");
    // fz restarts at 0 for each work place, while the shared Folge keeps running, so places get
    // different points.
    fz = 0;
    // Work places 1 to 10 use 28 to 100 texts; further ones repeat that cycle.
    Punkte(*z, *ap, punkteJeAPlatz, 20 + 8 * ((n - 1) % 10 + 1), f, fz);
  }
  // A single period covers all work places: 16 hours, 6:00 to 22:00.
  Periode(*z, Datum(12, 1, 2010), Zeit(6, 0, 0), Zeit(22, 0, 0));
  z->GetDeckblatt().SetFeld(4, QStringLiteral("Großstudie zur Messung der Ladezeit"));
  z->GetDeckblatt().SetFeld(6, QStringLiteral("%1 Stück").arg(static_cast<int>(kGrossMenge)));
  z->SetErfassungstyp(7);
  z->SetMenge(kGrossMenge);
  return z;
}

// Eight texts and 240 points on one work place within a one-hour period, with no cover sheet.
std::unique_ptr<tZeitstudie> Rohdaten() {
  auto z = std::make_unique<tZeitstudie>(true);
  Texte(*z, 8);
  tAPlatz* ap = z->GetAktAPlatz();
  Folge f(99);
  int32_t fz = 0;
  Punkte(*z, *ap, kRohPunkte, 8, f, fz);
  Periode(*z, Datum(1, 7, 2008), Zeit(8, 0, 0), Zeit(9, 0, 0));
  z->SetErfassungstyp(5);
  return z;
}

// Builds and stores the studies in the listed order. &GrosseStudie picks the overload without
// parameters because bauen takes none. The first failing store returns at once: files already
// written stay, and later studies are not built.
int16_t WriteAll(const QString& folder) {
  QDir().mkpath(folder);
  const QString dir = QDir(folder).absolutePath() + QLatin1Char('/');
  struct Datei {
    const char* name;
    std::unique_ptr<tZeitstudie> (*bauen)();
  };
  for (const Datei& d : {Datei{kKleineStudie, &KleineStudie}, Datei{kGrosseStudie, &GrosseStudie},
                         Datei{kRohdaten, &Rohdaten}}) {
    auto z = d.bauen();
    // The file record stays empty (as in a study made in the program): a path in it would
    // make the bytes depend on the folder the samples are written to.
    if (const int16_t status = z->Speichern(dir + QString::fromLatin1(d.name)); status != 0) return status;
  }
  return 0;
}

}  // namespace samplestudies
