// The reader of the "TALU 6/a" text format and the part of LoadTextStudie that both old
// formats share: detection by the first line, rebuilding after reading, the V-file check.
#include "study/textstudie.h"

#include <limits>

#include "base/fields/beschreibung.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/text/codepage.h"
#include "base/text/pascalstr.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/parameter.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/messpunkt.h"
#include "study/textdatei.h"
#include "study/textstudieleser.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"
#include "study/zyklusdefinition.h"

namespace {

// A first line starting with this selects the reader below; any other non-empty line goes to the
// NIVO reader.
const QByteArray kTalu6a = QByteArrayLiteral("TALU 6/a");
const QByteArray kBeschreibungsEnde = QByteArrayLiteral("\xFE\xFE\xFE");
// Upper limits for the number fields stored into 16-bit and 8-bit members.
constexpr int64_t kMaxWort = 65535;
constexpr int64_t kMaxByte = 255;

// The sections of a "TALU 6/a" file, read in order while each succeeds.
class tTalu6aLeser : public tTextStudieLeser {
 public:
  using tTextStudieLeser::tTextStudieLeser;

  bool Lesen() {
    // The sections run in file order and the chain stops at the first one that fails; each number
    // is the language text shown when that section throws, and 0 selects the format message.
    return Teil(&tTalu6aLeser::Kopf, 0) && Teil(&tTalu6aLeser::Messpunkte, 1229) &&
           Teil(&tTalu6aLeser::Arbeitskraefte, 1231) && Teil(&tTalu6aLeser::LeseBemerkungen, 1217) &&
           Teil(&tTalu6aLeser::Ablauftexte, 1232) && Teil(&tTalu6aLeser::Zuschlaege, 1233) &&
           Teil(&tTalu6aLeser::Zusatzzeiten, 1234);
  }
  bool ZyklusSchalter = false;

 private:
  // Runs a section. A value the study cannot take (a list that is full) ends it like an input
  // error, with its message.
  bool Teil(bool (tTalu6aLeser::*teil)(), int fehlerText) {
    try {
      return (this->*teil)();
    } catch (const Exception&) {
      // The error flag is set so the final check in LeseTextStudie also fails.
      Datei.SetFehler();
      if (fehlerText == 0)
        KopfFehler();
      else
        Meldung(fehlerText);
      return false;
    }
  }

  void KopfFehler() const {
    Meldung(QStringLiteral("Die Datei ") + Datei.Name() +
            QStringLiteral(" hat möglicherweise kein TALU-Format oder wurde unzulässig verändert"));
  }

  // Section 1: description, modes, cover sheet, ratings, cycle.
  bool Kopf() {
    tBeschreibung& b = Studie.GetBeschreibung();
    b.Clear();
    for (;;) {
      const QByteArray zeile = Datei.ReadLine();
      // The description ends at the marker line, compared after trimming, or at an input error.
      if (Datei.Fehler() || TrimZeile(zeile) == kBeschreibungsEnde) break;
      BeschreibungsZeile(zeile);
    }
    // The description is closed with a 0 character only when it was read completely and holds
    // text.
    if (!Datei.Fehler() && b.HasText()) b.AddChar(0);
    const QByteArray modi = Datei.ReadLine();
    tGrundwerte& g = Studie.GetGrundwerte();
    // Digits '1' to '3' map to modes 0 to 2 and '1' to '4' to 0 to 3; any other character leaves
    // the preset value.
    if (modi.size() >= 1 && modi[0] >= '1' && modi[0] <= '3') g.Modus = static_cast<uint16_t>(modi[0] - '1');
    if (modi.size() >= 2 && modi[1] >= '1' && modi[1] <= '4') g.Byte0 = static_cast<uint8_t>(modi[1] - '1');
    for (int nr = 1; nr <= kDeckblattFelder && !Datei.Fehler(); ++nr) {
      const QByteArray feld = Datei.ReadLine();
      if (!Datei.Fehler()) Studie.GetDeckblatt().SetFeld(nr, OemToUnicode(feld));
    }
    int64_t modus = 0, standardLG = 0, variante = 0, von = 0, bis = 0;
    tLGEinstellung& lg = Studie.GetLGEinstellung();
    if (Zahl(modus, 0, kMaxWort)) lg.SetAuffuellModus(static_cast<uint16_t>(modus));
    if (Zahl(standardLG, 0, kMaxByte)) lg.SetStandardLG(static_cast<uint8_t>(standardLG));
    if (Zahl(variante, 0, kMaxWort)) lg.SetAuffuellVariante(static_cast<uint16_t>(variante));
    const QByteArray zyklus = Datei.ReadLine();
    ZyklusSchalter = zyklus.startsWith('1');
    Zahl(von, 0, kMaxWort);
    Zahl(bis, 0, kMaxWort);
    if (Datei.Fehler()) {
      KopfFehler();
      return false;
    }
    // A stored 0 is read as 1; a cycle definition is made only when the range differs from 1 to 1
    // or the switch is on, e.g. from 1 with a stored 0 and the switch off adds none.
    if (bis == 0) bis = 1;
    if (von != 1 || bis != 1 || ZyklusSchalter) {
      auto definition = std::make_unique<tZyklusDefinition>(10, GetLanguageText(1214), 10);
      definition->AddBereich(static_cast<uint16_t>(von), static_cast<uint16_t>(bis));
      Studie.GetZyklusDefinitionen().Insert(std::move(definition));
    }
    return true;
  }

  void FalscheZahl(int textNr) const {
    // V files always get texts 1225 and 1226; other files get 1227 with the section's own text.
    if (VDatei)
      Meldung(1225, 1226);
    else
      Meldung(1227, textNr);
  }

  // Section 2: the measuring points of work place 1.
  bool Messpunkte() {
    tAPlatz& ap = APlatz1();
    int64_t n = 0;
    bool gut = true;
    Anzahl(n);
    for (int64_t i = 1; i <= n && !Datei.Fehler(); ++i) {
      bool ok = true;
      // Out-of-range values turn ok false through ReadVZahl, which ends the section with the
      // wrong-number message.
      int64_t fz = 0, lg = 0, frei = 0, aa = 0, bemerkung = 0, zeitart = 0, kennung = 0, eingabe = 0, flags = 0;
      long double bzm = 0;
      namespace vs = vschluessel;
      ReadVZahl(vs::kFZ, fz, ok);
      ReadVZahl(vs::kLG, lg, ok, 0, kMaxByte);
      ReadVZahl(vs::kFrei, frei, ok);
      ReadVZahl(vs::kAANr, aa, ok, 0, kMaxWort);
      ReadVZahl(vs::kBemerkungNr, bemerkung, ok, 0, kMaxWort);
      int64_t unbenutzt = 0;
      // The time kind and the next two numbers share one line layout; both extra numbers are read
      // only to be passed over.
      ZahlInZeile(zeitart, 0, kMaxByte);
      ZahlInZeile(unbenutzt, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
      Zahl(unbenutzt, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
      ReadVZahl(vs::kKennung, kennung, ok, 0, kMaxByte);
      ReadVZahl(vs::kHandeingabe, eingabe, ok, 0, kMaxByte);
      ReadVZahl(vs::kFlags, flags, ok, 0, kMaxByte);
      ReadVReal(vs::kBZM, bzm, ok);
      if (!ok) {
        FalscheZahl(1228);
        gut = false;
        break;
      }
      // An input error ends the loop; the message after it tells this case from the wrong-number
      // one.
      if (Datei.Fehler()) break;
      // Capture type 0 always gets manual-input mark 8, whatever the file says.
      if (Studie.GetErfassungstyp() == 0) eingabe = 8;
      // The rating is kept only when flag bit 2 is set.
      if (!(flags & 2)) lg = 0;
      auto punkt = std::make_unique<tTaluMesspunkt>(static_cast<uint16_t>(aa), static_cast<int32_t>(fz),
                                                    static_cast<uint8_t>(lg), 1.0f, static_cast<float>(bzm),
                                                    static_cast<uint16_t>(bemerkung));
      punkt->SetKennung(static_cast<uint16_t>(kennung));
      punkt->SetHandeingabeKennung(static_cast<uint16_t>(eingabe));
      ap.AddMesspunkt(std::move(punkt), static_cast<uint8_t>(zeitart));
    }
    if (!Datei.Fehler()) return gut;
    Meldung(1229);
    return false;
  }

  // Section 3: the time kind and the workers of each section.
  bool Arbeitskraefte() {
    tAPlatz& ap = APlatz1();
    ap.SetAblaufIndex(3);
    int64_t n = 0;
    bool gut = true;
    Anzahl(n);
    for (int64_t i = 1; i <= n && !Datei.Fehler(); ++i) {
      // The first four lines of each worker block are passed over.
      for (int k = 0; k < 4; ++k) Datei.ReadLine();
      int64_t zeitart = 0, unbenutzt = 0;
      ZahlInZeile(zeitart, 0, kMaxByte);
      ZahlInZeile(unbenutzt, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
      Zahl(unbenutzt, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
      Datei.ReadLine();
      bool ok = true;
      long double ak = 0;
      ReadVReal(vschluessel::kAK, ak, ok);
      Datei.ReadLine();
      if (!ok) {
        FalscheZahl(1230);
        gut = false;
        break;
      }
      if (Datei.Fehler()) break;
      // A count beyond the sections that the points made is damage, not a section.
      tAblaufabschnitt* abschnitt = ap.GetAblaufabschnitt(static_cast<int>(i));
      if (!abschnitt) {
        Datei.SetFehler();
        break;
      }
      abschnitt->SetZeitart(0, static_cast<uint8_t>(zeitart));
      const tMPNrListe& nummern = abschnitt->GetMPListe();
      for (int k = 1; k <= nummern.GetAnzahl(); ++k)
        if (tMesspunkt* p = ap.GetMPListe()->GetMesspunkt(nummern.GetNr(k))) p->SetAK(static_cast<float>(ak));
    }
    if (!Datei.Fehler()) return gut;
    Meldung(1231);
    return false;
  }

  // Section 5: the sequence texts and the EFG values of the sections.
  bool Ablauftexte() {
    tAPlatz& ap = APlatz1();
    int64_t n = 0;
    Anzahl(n);
    for (int64_t nr = 1; nr <= n && !Datei.Fehler(); ++nr) {
      tAblaufZeile zeile;
      LeseAblaufZeile(zeile);
      std::array<long double, 6> werte{};
      // Six EFG values follow each text on its last line; ReadLn then skips the rest of that line.
      for (long double& w : werte) Datei.ReadReal(w);
      Datei.ReadLn();
      // Flagged as an input error so the 16-bit casts below cannot wrap.
      if (nr > kMaxWort) Datei.SetFehler();
      if (Datei.Fehler()) break;
      for (int k = 1; k <= ap.GetAnzahlAblaufabschnitte(); ++k) {
        tAblaufabschnitt* a = ap.GetAblaufabschnitt(k);
        // Every section of this sequence number gets the values, as EFG 1 to 6.
        if (!a || a->GetAANr() != nr) continue;
        for (int e = 0; e < 6; ++e) a->SetEFGWert(e + 1, static_cast<float>(werte[static_cast<size_t>(e)]));
      }
      SetzeAblauftext(static_cast<uint16_t>(nr), zeile);
    }
    if (!Datei.Fehler()) return true;
    Meldung(1232);
    return false;
  }

  // Section 6: options, surcharges, quantity and the flexible switches.
  bool Zuschlaege() {
    const QByteArray schalter = Datei.Read(5);
    std::array<long double, 9> w{};
    for (long double& x : w) Datei.ReadReal(x);
    Datei.ReadLn();
    const QByteArray flex = Datei.ReadLine();
    if (Datei.Fehler()) {
      Meldung(1233);
      return false;
    }
    // A switch is on only when its position exists and holds '1'; a short line leaves the rest
    // off.
    const auto an = [](const QByteArray& s, int i) { return s.size() > i && s[i] == '1'; };
    tParameter& p = Studie.GetParameter();
    p.ClearOptionen();
    p.ClearFlexSchalter();
    Studie.MitZusatzzeiten = an(schalter, 2) ? 1 : 0;
    p.SetWartezeitAnrechnung(an(schalter, 3));
    p.SetZunbeVerzuschlagt(an(schalter, 4));
    p.SetZrer(w[0]);
    p.SetZrv(w[1]);
    p.SetZvp(w[2]);
    p.SetZvs(w[3]);
    p.SetZer(w[4]);
    p.SetZunbe(w[5]);
    p.SetZsonst(w[6]);
    p.SetZflex(w[7]);
    Studie.SetMenge(w[8]);
    // Positions 0 to 4 of the flexible line set switches 0, 1, 2, 3 and 5; switch 4 stays cleared.
    constexpr int kSchalter[5] = {0, 1, 2, 3, 5};
    for (int i = 0; i < 5; ++i) p.SetFlexSchalter(kSchalter[i], an(flex, i));
    return true;
  }

  // Section 7: additional times; a first byte 0xFB marks one of the second list.
  bool Zusatzzeiten() {
    int64_t n = 0;
    Anzahl(n);
    for (int64_t i = 1; i <= n && !Datei.Fehler(); ++i) {
      QByteArray text1 = Datei.ReadLine();
      const QByteArray text2 = Datei.ReadLine();
      long double zeit = 0;
      Datei.ReadReal(zeit);
      Datei.ReadLn();
      if (Datei.Fehler()) break;
      // The marker byte is removed before the text is converted from the DOS code page.
      const bool zweite = text1.startsWith('\xFB');
      if (zweite) text1.remove(0, 1);
      auto eintrag = std::make_unique<tZusZeiten>(OemToUnicode(text1), static_cast<float>(zeit), OemToUnicode(text2));
      (zweite ? Studie.GetZusZeitenTg() : Studie.GetZusZeitenTrg()).Insert(std::move(eintrag));
    }
    if (!Datei.Fehler()) return true;
    Meldung(1234);
    return false;
  }
};

// Every work place rebuilds its sections; work place 1 becomes current in section order 0;
// workers, quantities and ratings are filled again.
void NachDemLesen(tZeitstudie& z) {
  tAPlatzListe& liste = z.GetAPlatzListe();
  // Sections are rebuilt for each work place that exists, before work place 1 is selected.
  for (int i = 1; i <= liste.Count(); ++i)
    if (tAPlatz* ap = liste.GetAPlatz(i)) ap->RebuildAblaufabschnitte();
  z.SelectAPlatzNr(1);
  if (tAPlatz* ap = z.GetAktAPlatz()) ap->SetAblaufIndex(0);
  liste.ResetAKBZM();
  // The filled ratings are reset before they are filled again.
  liste.ResetLGAuffuellen();
  liste.LGAuffuellen();
}

// The V check after a complete read; false (with the message unless quiet) when it fails.
bool VPruefungOk(const QString& fileName, bool quiet) {
  uint32_t summe = 0;
  int64_t gespeichert = 0;
  bool ok = false;
  PruefeVDatei(fileName, summe, gespeichert, ok);
  // Passes only when the check number was read and equals the byte sum.
  if (ok && static_cast<int64_t>(summe) == gespeichert) return true;
  if (!quiet) {
    // An unreadable or missing check number has its own texts.
    const QString text = ok ? GetLanguageText(1241) + QLatin1Char('\r') + GetLanguageText(1242) + QLatin1Char('\r') +
                                  GetLanguageText(1243)
                            : GetLanguageText(1244) + QLatin1Char('\r') + GetLanguageText(1245) + QLatin1Char('\r') +
                                  GetLanguageText(1246);
    ShowInfo(GetLanguageText(1240) + fileName + text);
  }
  return false;
}

}  // namespace

QByteArray VVerschluesseln(const QByteArray& text, uint8_t key) {
  QByteArray out = text;
  for (qsizetype i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) + key + i + 1);
  return out;
}

QByteArray VEntschluesseln(const QByteArray& text, uint8_t key) {
  QByteArray out = text;
  for (qsizetype i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) - key - i - 1);
  return out;
}

void PruefeVDatei(const QString& fileName, uint32_t& summe, int64_t& gespeichert, bool& ok) {
  summe = 0;
  gespeichert = 0;
  tTextDatei datei(fileName);
  bool marke = false;
  // Sums each byte before the marker except CR and LF; the sum is 32-bit and wraps.
  for (int c = datei.Get(); c >= 0 && !datei.Fehler(); c = datei.Get()) {
    if (c == kVDateiMarke) {
      marke = true;
      break;
    }
    if (c != '\r' && c != '\n') summe += static_cast<uint32_t>(c);
  }
  // A file without the marker has no check number and is not ok.
  bool gelesen = marke;
  if (marke) {
    // The line after the marker holds the check number, stored shifted with the check key.
    QByteArray zeile = VEntschluesseln(datei.ReadLine(), vschluessel::kPruefzahl);
    int32_t code = 0;
    if (!PascalValInt(QString::fromLatin1(TrimZeile(zeile)), gespeichert, code)) {
      gespeichert = 0;
      gelesen = false;
    }
  }
  ok = !datei.Fehler() && gelesen;
}

std::unique_ptr<tZeitstudie> LeseTextStudie(std::unique_ptr<tZeitstudie> studie, const QString& fileName,
                                            bool quiet) {
  // A name ending in V or v is a V file, which gets the check and its own messages.
  const bool vDatei = fileName.right(1).toUpper() == QStringLiteral("V");
  // A missing study is replaced by a new one; on failure it is dropped together with the one
  // passed in.
  if (!studie) studie = std::make_unique<tZeitstudie>(true);
  tTextDatei datei(fileName);
  bool ok = !datei.Fehler();
  bool talu6a = false;
  try {
    const QByteArray ersteZeile = datei.ReadLine();
    // An empty first line, including an unreadable file, fails before any format is chosen.
    if (ersteZeile.isEmpty()) {
      if (!quiet) ShowError(GetLanguageText(1239) + FileAndReason(fileName, QString()));
      ok = false;
    } else if (!ersteZeile.startsWith(kTalu6a)) {
      ok = LoadTextStudieNIVO(ersteZeile, *studie, datei, quiet) && ok;
    } else {
      talu6a = true;
      // The tenth character, '1' to '4', selects capture type 0 to 3.
      if (ersteZeile.size() >= 10 && ersteZeile[9] >= '1' && ersteZeile[9] <= '4')
        studie->SetErfassungstyp(static_cast<uint8_t>(ersteZeile[9] - '1'));
      studie->SetUrprotokollOriginal(vDatei);
      // Capture type 1 is refused with an info message instead of being read.
      if (studie->GetErfassungstyp() == 1) {
        if (!quiet)
          ShowInfo(GetLanguageText(1235) + QLatin1Char('\r') + GetLanguageText(1236) + FileAndReason(fileName, QString()));
        ok = false;
      } else {
        tTalu6aLeser leser(datei, *studie, quiet, vDatei);
        ok = leser.Lesen();
        // A cycle switch found in the header selects the first cycle definition.
        if (ok && leser.ZyklusSchalter) studie->SetZyklusDefinitionIndex(0);
      }
    }
    // Rebuilding runs only after a complete read, inside the try, so its exceptions are reported
    // too.
    if (ok) NachDemLesen(*studie);
  } catch (const Exception& e) {
    // A part that could not take what the file held (a full list, a value out of its range).
    if (!quiet)
      ShowError(e.Message().contains(fileName) ? e.Message() : e.Message() + FileAndReason(fileName, QString()));
    ok = false;
  }
  // An input error that a section did not report still fails the load.
  ok = ok && !datei.Fehler();
  // Only "TALU 6/a" V files are checked; the check reads the file again from its start.
  if (ok && vDatei && talu6a) ok = VPruefungOk(fileName, quiet);
  if (!ok) return nullptr;
  // A freshly read study starts unmodified.
  studie->ClearModified();
  return studie;
}
