// The reader of the oldest text formats ("NIVO"). After the first line: for the format dates
// "1.02.89" and "8.05.90" a description block (two for "8.05.90") and a mode line; the 129
// cover-sheet lines; the measuring points (nine lines each); the sequence texts (one extra
// number line first in "NIVO 2." files); remarks; EFG values; section workers; and, while the
// file goes on, surcharges, additional data, cycle lines and the flexible surcharge.
#include <limits>

#include "base/fields/beschreibung.h"
#include "base/lang/languagetexts.h"
#include "base/stream/exceptions.h"
#include "base/text/codepage.h"
#include "base/text/pascalstr.h"
#include "base/text/stringroutines.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/parameter.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/messpunkt.h"
#include "study/textdatei.h"
#include "study/textstudie.h"
#include "study/textstudieleser.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"

namespace {

// Ranges for whole-number lines: a word, a byte, and a signed 32-bit number.
constexpr int64_t kMaxWort = 65535;
constexpr int64_t kMaxByte = 255;
constexpr int64_t kMinInt = std::numeric_limits<int32_t>::min();
constexpr int64_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int kBeschreibungsZeilen = 21;
// Marks a description block whose 21 lines are all blank.
constexpr int kKeineZeile = -1;

// The cover-sheet field of line k: lines 33/34, 37/38 and 40/41 give each other's fields.
int DeckblattFeld(int zeile) {
  switch (zeile) {
    case 33: return 34;
    case 34: return 33;
    case 37: return 38;
    case 38: return 37;
    case 40: return 41;
    case 41: return 40;
    default: return zeile;
  }
}

// The number of the highest set bit among bits 0 to 8, counted from 1; 0 when none is set.
uint16_t Kennung(int64_t bits) {
  // The search starts at bit 8, so bits above 8 are ignored. For example, bits 20 (binary 10100)
  // gives 5, and 512 gives 0.
  for (int b = 8; b >= 0; --b)
    if (bits & (int64_t{1} << b)) return static_cast<uint16_t>(b + 1);
  return 0;
}

class tNivoLeser : public tTextStudieLeser {
 public:
  // Only the first 80 bytes of the first line are used. NIVO files are never read as V files.
  tNivoLeser(const QByteArray& ersteZeile, tTextDatei& datei, tZeitstudie& studie, bool quiet)
      : tTextStudieLeser(datei, studie, quiet, false), ErsteZeile(ersteZeile.left(80)) {}

  bool Lesen() {
    // Characters 10 to 20 of the first line name the recording source. An unmatched name leaves
    // the recording type unchanged.
    const QString quelle = TrimStr(OemToUnicode(ErsteZeile.mid(9, 11)));
    if (quelle == GetLanguageText(899))
      Studie.SetErfassungstyp(0);
    else if (quelle == QStringLiteral("Vellumark"))
      Studie.SetErfassungstyp(1);
    else if (quelle == QStringLiteral("Traxpad"))
      Studie.SetErfassungstyp(2);
    else if (quelle == QStringLiteral("Zentralog"))
      Studie.SetErfassungstyp(3);
    // Type 1 files are refused with text 1220 before anything after the first line is read.
    if (Studie.GetErfassungstyp() == 1) {
      Meldung(1220);
      return false;
    }
    // The prefix is compared case-insensitively. The check for "NIVO 2." below is exact.
    if (UpperCaseGerman(OemToUnicode(ErsteZeile.left(4))) != QStringLiteral("NIVO")) {
      Meldung(1222, 1223);
      return false;
    }
    Nivo2 = ErsteZeile.startsWith("NIVO 2.");
    // The date in columns 40 to 46 picks the layout. "1.02.89" has one block, "8.05.90" has two,
    // and any other date has no block and no mode line.
    const QByteArray datum = ErsteZeile.mid(39, 7);
    return Teil(&tNivoLeser::Beschreibung, datum == "1.02.89" || datum == "8.05.90", datum == "8.05.90");
  }

 private:
  // Runs the parts after the first line, each while the ones before succeeded.
  bool Teil(bool (tNivoLeser::*beschreibung)(bool, bool), bool mitBlock, bool zweiBloecke) {
    // The && chain stops at the first part that fails. Each part is paired with the message shown
    // if the study throws during it.
    return Schritt([&] { return (this->*beschreibung)(mitBlock, zweiBloecke); }, 1221) &&
           Schritt([&] { return Deckblatt(); }, 1205) && Schritt([&] { return Messpunkte(); }, 1218) &&
           Schritt([&] { return Ablauftexte(); }, 1216) && Schritt([&] { return LeseBemerkungen(); }, 1217) &&
           Schritt([&] { return EFGWerte(); }, 1211) && Schritt([&] { return Arbeitskraefte(); }, 1209) &&
           Schritt([&] { return Zuschlaege(); }, 1210) && Schritt([&] { return Zusatzdaten(); }, 1212) &&
           Schritt([&] { return UnbenutzteZeilen(); }, 1213) && Schritt([&] { return Zykluszeilen(); }, 1215) &&
           Schritt([&] { return FlexiblerZuschlag(); }, 1219);
  }

  // A value the study cannot take (a list that is full) ends the part like an input error.
  template <class F>
  bool Schritt(F teil, int fehlerText) {
    // An exception also sets the file error. This keeps the failure visible to code that tests
    // Fehler after LoadTextStudieNIVO returns false.
    try {
      return teil();
    } catch (const Exception&) {
      Datei.SetFehler();
      Meldung(fehlerText);
      return false;
    }
  }

  // The description blocks and the mode line.
  bool Beschreibung(bool mitBlock, bool zweiBloecke) {
    // The description is cleared even when the format has no block, so an old description never
    // survives a reload.
    Studie.GetBeschreibung().Clear();
    if (!mitBlock) return true;
    Block();
    if (zweiBloecke) Block();
    const QByteArray modus = Datei.ReadLine();
    // The third character '1' to '3' gives mode 0 to 2. For example, "  2" gives 1. Any other line
    // leaves the mode unchanged.
    if (modus.size() >= 3 && modus[2] >= '1' && modus[2] <= '3')
      Studie.GetGrundwerte().Modus = static_cast<uint16_t>(modus[2] - '1');
    if (!Datei.Fehler()) return true;
    Meldung(1221);
    return false;
  }

  // 21 lines; those up to the last non-blank one are appended, then a 0 byte.
  void Block() {
    QByteArray zeilen[kBeschreibungsZeilen];
    int letzte = kKeineZeile;
    for (int i = 0; i < kBeschreibungsZeilen && !Datei.Fehler(); ++i) {
      zeilen[i] = Datei.ReadLine();
      if (!TrimStr(OemToUnicode(zeilen[i])).isEmpty()) letzte = i;
    }
    // After a read error nothing of this block is appended. Beschreibung reports the error.
    if (Datei.Fehler()) return;
    for (int i = 0; i <= letzte; ++i) BeschreibungsZeile(zeilen[i]);
    // The 0 byte separates blocks and follows only a block that added lines.
    if (letzte != kKeineZeile) Studie.GetBeschreibung().AddChar(0);
  }

  bool Deckblatt() {
    tDeckblatt& d = Studie.GetDeckblatt();
    for (int zeile = 1; zeile <= kDeckblattFelder && !Datei.Fehler(); ++zeile) {
      QString text = OemToUnicode(Datei.ReadLine());
      if (Datei.Fehler()) break;
      if (zeile == 48 && text.contains(QStringLiteral("TRAXPAD:"))) {
        text = GetLanguageText(1023) + text.mid(21);
        if (!text.endsWith(QLatin1Char(' '))) text += QLatin1Char(' ');
      }
      d.SetFeld(DeckblattFeld(zeile), text);
    }
    if (Datei.Fehler()) {
      Meldung(1205);
      return false;
    }
    tLGEinstellung& lg = Studie.GetLGEinstellung();
    const QString feld47 = d.GetFeld(47);
    // Both markers are checked in order. When a field holds both, LG-ZY wins because it is set
    // last.
    if (feld47.contains(QStringLiteral("LG-RW"))) lg.SetAuffuellModus(1);
    if (feld47.contains(QStringLiteral("LG-ZY"))) lg.SetAuffuellModus(4);
    lg.SetAuffuellVariante(2);
    return true;
  }

  bool Messpunkte() {
    // Every measuring point goes into work place 1.
    tAPlatz& ap = APlatz1();
    int64_t n = 0;
    // A failed count leaves n at 0. The error is still reported below, because the file's flag is
    // set.
    Anzahl(n);
    bool dateiEnde = false;
    // Each point takes nine lines: the cumulative time, seven whole numbers and a real.
    for (int64_t i = 1; i <= n && !Datei.Fehler(); ++i) {
      long double fzReal = 0, bzm = 0;
      int64_t zeitart = 0, lg = 0, unbenutzt = 0, bemerkung = 0, aa = 0, fehlerBits = 0, eingabeBits = 0;
      Datei.ReadReal(fzReal);
      Datei.ReadLn();
      Zahl(zeitart, 0, kMaxByte);
      Zahl(lg, 0, kMaxByte);
      Zahl(unbenutzt, kMinInt, kMaxInt);
      Zahl(bemerkung, 0, kMaxWort);
      Zahl(aa, 0, kMaxWort);
      Zahl(fehlerBits, kMinInt, kMaxInt);
      Zahl(eingabeBits, kMinInt, kMaxInt);
      Datei.ReadReal(bzm);
      Datei.ReadLn();
      // The cumulative time is truncated toward zero; one that does not fit is no number.
      if (!Datei.Fehler() && !(fzReal > -2147483649.0L && fzReal < 2147483648.0L)) Datei.SetFehler();
      if (Datei.Fehler()) break;
      // A point without an AA number gets 999 and a warning naming its index. Reading goes on.
      if (aa == 0) {
        aa = 999;
        Meldung(GetLanguageText(1206) + PascalIntStr(i, 5) + GetLanguageText(1207));
      }
      uint16_t eingabe = 8;
      // Type 0 always gets 8. Other types pack input bits 8, 5 and 6 into bits 0, 1 and 2. For
      // example, 0x120 (bits 8 and 5) gives 3.
      if (Studie.GetErfassungstyp() != 0)
        eingabe = static_cast<uint16_t>(((eingabeBits >> 8) & 1) | (((eingabeBits >> 5) & 1) << 1) |
                                        (((eingabeBits >> 6) & 1) << 2));
      auto punkt = std::make_unique<tTaluMesspunkt>(static_cast<uint16_t>(aa), static_cast<int32_t>(fzReal),
                                                    static_cast<uint8_t>(lg), 1.0f, static_cast<float>(bzm),
                                                    static_cast<uint16_t>(bemerkung));
      punkt->SetKennung(Kennung(fehlerBits));
      punkt->SetHandeingabeKennung(eingabe);
      ap.AddMesspunkt(std::move(punkt), static_cast<uint8_t>(zeitart));
      // End of file right after any point, even the last one, means the later parts are missing.
      // Text 1208 is shown, then 1218, and the read fails.
      if (Datei.Eof()) {
        dateiEnde = true;
        break;
      }
    }
    if (dateiEnde) Meldung(1208);
    if (!Datei.Fehler() && !dateiEnde) return true;
    Meldung(1218);
    return false;
  }

  bool Ablauftexte() {
    int64_t n = 0, unbenutzt = 0;
    // The extra number of "NIVO 2." files accepts any value and is discarded.
    if (Nivo2) Zahl(unbenutzt, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    Anzahl(n);
    for (int64_t nr = 1; nr <= n && !Datei.Fehler(); ++nr) {
      tAblaufZeile zeile;
      LeseAblaufZeile(zeile);
      // ReadLn skips whatever follows the 80 fixed columns.
      Datei.ReadLn();
      // Text numbers above 65535 do not fit the 16-bit number and end the part as an input error.
      if (nr > kMaxWort) Datei.SetFehler();
      if (Datei.Fehler()) break;
      SetzeAblauftext(static_cast<uint16_t>(nr), zeile);
    }
    if (!Datei.Fehler()) return true;
    Meldung(1216);
    return false;
  }

  bool EFGWerte() {
    tAPlatz& ap = APlatz1();
    int64_t n = 0;
    Anzahl(n);
    for (int64_t i = 1; i <= n && !Datei.Fehler(); ++i) {
      int64_t aa = 0;
      Zahl(aa, 0, kMaxWort);
      std::array<long double, 6> werte{};
      for (long double& w : werte) Datei.ReadReal(w);
      Datei.ReadLn();
      if (Datei.Fehler()) break;
      // The six values go to every section whose AA number matches. A line matching no section is
      // dropped without a message.
      for (int k = 1; k <= ap.GetAnzahlAblaufabschnitte(); ++k) {
        tAblaufabschnitt* a = ap.GetAblaufabschnitt(k);
        if (!a || a->GetAANr() != aa) continue;
        // EFG values are numbered 1 to 6 in the study, so index e is stored as e + 1.
        for (int e = 0; e < 6; ++e) a->SetEFGWert(e + 1, static_cast<float>(werte[static_cast<size_t>(e)]));
      }
    }
    if (!Datei.Fehler()) return true;
    Meldung(1211);
    return false;
  }

  bool Arbeitskraefte() {
    tAPlatz& ap = APlatz1();
    ap.SetAblaufIndex(3);
    // The section count is kept because Zusatzdaten and UnbenutzteZeilen read one line per
    // section.
    Anzahl(Abschnitte);
    for (int64_t i = 1; i <= Abschnitte && !Datei.Fehler(); ++i) {
      // Each section block has nine lines: five skipped, the worker line, then three skipped.
      for (int k = 0; k < 5; ++k) Datei.ReadLine();
      long double ak = 1.0L;
      if (!AKZeile(ak)) break;
      for (int k = 0; k < 3; ++k) Datei.ReadLine();
      if (Datei.Fehler()) break;
      // A count beyond the sections that the points made is damage, not a section.
      tAblaufabschnitt* abschnitt = ap.GetAblaufabschnitt(static_cast<int>(i));
      if (!abschnitt) {
        Datei.SetFehler();
        break;
      }
      // A worker count of exactly 1 leaves the points untouched. Any other value is set on every
      // point listed in the section.
      if (ak == 1.0L) continue;
      const tMPNrListe& nummern = abschnitt->GetMPListe();
      for (int k = 1; k <= nummern.GetAnzahl(); ++k)
        if (tMesspunkt* p = ap.GetMPListe()->GetMesspunkt(nummern.GetNr(k))) p->SetAK(static_cast<float>(ak));
    }
    if (!Datei.Fehler()) return true;
    Meldung(1209);
    return false;
  }

  // A line of one real number and optionally a second one, the workers.
  bool AKZeile(long double& ak) {
    // The first number must parse but its value is discarded. For example, "0.5 2" gives 2, while
    // "0.5" alone leaves the caller's 1.0.
    const QList<QByteArray> zahlen = Datei.ReadLine().simplified().split(' ');
    if (Datei.Fehler()) return false;
    long double erste = 0;
    if (zahlen.isEmpty() || !PascalValFloat(QString::fromLatin1(zahlen[0]), erste) ||
        (zahlen.size() >= 2 && !PascalValFloat(QString::fromLatin1(zahlen[1]), ak))) {
      Datei.SetFehler();
      return false;
    }
    return true;
  }

  bool Zuschlaege() {
    // The file may end here. DateiZuEnde then makes every later part return true without reading.
    if (Datei.Eof()) {
      DateiZuEnde = true;
      return true;
    }
    // A heading line is skipped. Then come five switch characters and eight reals on one line.
    Datei.ReadLine();
    const QByteArray schalter = Datei.Read(5);
    std::array<long double, 8> w{};
    for (long double& x : w) Datei.ReadReal(x);
    Datei.ReadLn();
    if (Datei.Fehler()) {
      Meldung(1210);
      return false;
    }
    // Switch i (0-based) is on only when it is '1'. A missing position counts as off. For example,
    // "00110" turns on additional times and waiting-time credit.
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
    // The flexible surcharge is reset here and set again only when its part is present.
    p.SetZflex(0);
    Studie.SetMenge(w[7]);
    return true;
  }

  bool Zusatzdaten() {
    if (DateiZuEnde || Datei.Eof()) {
      DateiZuEnde = true;
      return true;
    }
    int64_t vorhanden = 0, b = 0, unbenutzt = 0, n = 0;
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // Only the value 1 means the additional data follow. Any other number skips the part without
    // error.
    Zahl(vorhanden, kMin, kMax);
    if (vorhanden == 1 && !Datei.Fehler()) {
      Zusatzdaten_ = true;
      Datei.ReadLine();
      Zahl(b, kMin, kMax);
      // One number per section is read and discarded, followed by the line count b decided.
      for (int64_t i = 0; i < Abschnitte && !Datei.Fehler(); ++i) Zahl(unbenutzt, kMin, kMax);
      if (b == 1) Datei.ReadLine();
      // Ten fixed lines are skipped before the count of additional times.
      for (int i = 0; i < 6 + 4; ++i) Datei.ReadLine();
      Anzahl(n);
      for (int64_t i = 1; i <= n && !Datei.Fehler(); ++i) {
        // Each entry has three lines: a text of up to 80 characters, a time, and a second text.
        const QByteArray text1 = Datei.ReadLine(80);
        long double zeit = 0;
        Datei.ReadReal(zeit);
        Datei.ReadLn();
        const QByteArray text2 = Datei.ReadLine(80);
        if (Datei.Fehler()) break;
        Studie.GetZusZeitenTrg().Insert(
            std::make_unique<tZusZeiten>(OemToUnicode(text1), static_cast<float>(zeit), OemToUnicode(text2)));
      }
    }
    if (!Datei.Fehler()) return true;
    Meldung(1212);
    return false;
  }

  bool UnbenutzteZeilen() {
    // These lines exist only when Zusatzdaten found its data. There is one per section.
    if (DateiZuEnde || !Zusatzdaten_) return true;
    for (int64_t i = 0; i < Abschnitte && !Datei.Fehler(); ++i) Datei.ReadLine();
    if (!Datei.Fehler()) return true;
    Meldung(1213);
    return false;
  }

  bool Zykluszeilen() {
    if (DateiZuEnde) return true;
    for (int i = 0; i < 3; ++i) Datei.ReadLine();
    if (!Datei.Fehler()) return true;
    Meldung(1215);
    return false;
  }

  bool FlexiblerZuschlag() {
    // The flexible surcharge is optional even when the earlier optional parts were present.
    if (DateiZuEnde || Datei.Eof()) return true;
    long double zflex = 0;
    Datei.ReadReal(zflex);
    Datei.ReadLn();
    Datei.ReadLine();
    const QByteArray schalter = Datei.ReadLine();
    if (Datei.Fehler()) {
      Meldung(1219);
      return false;
    }
    tParameter& p = Studie.GetParameter();
    p.SetZflex(zflex);
    // Characters 0 to 3 set flex switches 0 to 3, and character 4 sets switch 5. Switch 4 keeps
    // the cleared state from Zuschlaege.
    for (int i = 0; i < 4; ++i) p.SetFlexSchalter(i, schalter.size() > i && schalter[i] == '1');
    p.SetFlexSchalter(5, schalter.size() > 4 && schalter[4] == '1');
    return true;
  }

  const QByteArray ErsteZeile;
  // Set from the exact "NIVO 2." prefix. It adds the leading number line of the sequence texts.
  bool Nivo2 = false;
  // Set once the file has ended before the surcharges or the additional data. Every later part
  // then returns true without reading.
  bool DateiZuEnde = false;
  // Whether Zusatzdaten found data, which decides whether UnbenutzteZeilen reads its lines.
  bool Zusatzdaten_ = false;
  // The section count from Arbeitskraefte, used by the later parts to know how many per-section
  // lines to read.
  int64_t Abschnitte = 0;
};

}  // namespace

// The reader lives only for this call. The study and file are filled through references, so their
// state after a failure is whatever the parts left.
bool LoadTextStudieNIVO(const QByteArray& firstLine, tZeitstudie& studie, tTextDatei& datei, bool quiet) {
  tNivoLeser leser(firstLine, datei, studie, quiet);
  return leser.Lesen();
}
