/*
 * Shared helpers of the old text-format readers, built on a tTextDatei and a study. The number
 * readers report bad or out-of-range values through the file's error flag, so a part can run
 * several reads and test Fehler once at the end. V-file numbers are unscrambled with their field
 * key before parsing, and their failures clear a caller's ok flag instead of the file's flag.
 * Remarks, sequence texts and description lines are converted from the DOS code page before they
 * enter the study.
 */
#include "study/textstudieleser.h"

#include "base/fields/beschreibung.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/text/codepage.h"
#include "base/text/pascalstr.h"
#include "base/text/stringroutines.h"
#include "masterdata/zaliste.h"
#include "study/aabemerkungen.h"
#include "study/ablauftext.h"
#include "study/aplatzliste.h"
#include "study/studyaccess.h"
#include "study/textdatei.h"
#include "study/textstudie.h"
#include "study/zeitstudie.h"

// Every box names the file read, on a line of its own after the text (unless the text names it).
void tTextStudieLeser::Meldung(const QString& text) const {
  // In quiet mode nothing at all is shown, not even the file name.
  if (Quiet) return;
  const QString name = Datei.Name();
  // The name is appended through FileAndReason only when the text lacks it, so a message that
  // already quotes the file does not show it twice.
  ShowError(text.contains(name) ? text : text + FileAndReason(name, QString()));
}

void tTextStudieLeser::Meldung(int nr) const { Meldung(GetLanguageText(nr)); }

void tTextStudieLeser::Meldung(int nr1, int nr2) const {
  // The CR between the two language texts puts them on separate lines of one box.
  Meldung(GetLanguageText(nr1) + QLatin1Char('\r') + GetLanguageText(nr2));
}

bool tTextStudieLeser::ZahlInZeile(int64_t& value, int64_t min, int64_t max) {
  // Only a number that ReadInt accepted is range-checked. For example, 300 against 0..255 becomes
  // 0 and sets the file error. A failed ReadInt leaves its own error.
  if (Datei.ReadInt(value) && (value < min || value > max)) {
    value = 0;
    Datei.SetFehler();
  }
  return !Datei.Fehler();
}

bool tTextStudieLeser::Zahl(int64_t& value, int64_t min, int64_t max) {
  ZahlInZeile(value, min, max);
  // ReadLn runs even after a bad number, so the position still moves past this line. The result
  // reflects any error from either step.
  Datei.ReadLn();
  return !Datei.Fehler();
}

void tTextStudieLeser::ReadVZahl(uint8_t key, int64_t& value, bool& ok, int64_t min, int64_t max) {
  QByteArray zeile = Datei.ReadLine();
  // Only V files are scrambled. In other files the same line is parsed as it stands.
  if (VDatei) zeile = VEntschluesseln(zeile, key);
  int32_t code = 0;
  // Failure goes to ok, not to the file, so a caller can read every field of a V file and judge
  // them together.
  if (!PascalValInt(QString::fromLatin1(TrimZeile(zeile)), value, code) || value < min || value > max) {
    value = 0;
    ok = false;
  }
}

void tTextStudieLeser::ReadVReal(uint8_t key, long double& value, bool& ok) {
  QByteArray zeile = Datei.ReadLine();
  if (VDatei) zeile = VEntschluesseln(zeile, key);
  if (!StudyReal(TrimZeile(zeile), value)) {
    value = 0;
    ok = false;
  }
}

void tTextStudieLeser::BeschreibungsZeile(const QByteArray& zeile) {
  qsizetype n = zeile.size();
  while (n > 0 && (zeile[n - 1] == ' ' || static_cast<uint8_t>(zeile[n - 1]) == 250)) --n;
  tBeschreibung& b = Studie.GetBeschreibung();
  for (char c : OemToAnsiCopy(zeile.left(n))) b.AddChar(static_cast<uint8_t>(c));
  b.AddChar('\r');
  b.AddChar('\n');
}

bool tTextStudieLeser::LeseBemerkungen() {
  int64_t n = 0;
  // A failed count leaves n at 0, so the loop is skipped and the error is reported below.
  if (Anzahl(n)) {
    for (int64_t i = 1; i <= n; ++i) {
      const QByteArray zeile = Datei.ReadLine();
      // Reading stops at the first unreadable line. Remarks already inserted stay in the study.
      if (Datei.Fehler()) break;
      QString text = TrimStr(OemToUnicode(zeile));
      // The placeholder uses the remark's number padded to width 3. For example, blank remark 7
      // becomes "(  7)".
      if (text.isEmpty()) text = QLatin1Char('(') + PascalIntStr(i, 3) + QLatin1Char(')');
      Studie.GetBemerkungen()->Insert(text);
    }
  }
  if (!Datei.Fehler()) return true;
  Meldung(1217);
  return false;
}

bool tTextStudieLeser::LeseAblaufZeile(tAblaufZeile& zeile) {
  // Each field is read at its fixed width, then one separator byte is skipped. The widths 2, 3, 2,
  // 51 and six times 2 make 70 bytes, which with ten separators is 80 columns.
  const auto feld = [&](int breite) {
    QByteArray text = Datei.Read(breite);
    Datei.Read(1);  // the separator
    return text;
  };
  zeile.Kurz1 = feld(2);
  zeile.Zeitart = feld(3);
  zeile.Kurz2 = feld(2);
  zeile.Text = feld(51);
  for (QByteArray& efg : zeile.EFG) efg = feld(2);
  return !Datei.Fehler();
}

void tTextStudieLeser::SetzeAblauftext(uint16_t nr, const tAblaufZeile& zeile) {
  tAblauftextListe* liste = Studie.GetAblauftextListe();
  if (!liste) return;
  const QString zeitart = OemToUnicode(zeile.Zeitart);
  // The code joins the three short fields with single blanks, keeping their untrimmed widths. Only
  // the text and the EFG codes are trimmed.
  const QString code = OemToUnicode(zeile.Kurz1) + QLatin1Char(' ') + zeitart + QLatin1Char(' ') +
                       OemToUnicode(zeile.Kurz2);
  const QString text = TrimStr(OemToUnicode(zeile.Text));
  tEFGCodes efg;
  for (size_t k = 0; k < efg.size(); ++k) efg[k] = TrimStr(OemToUnicode(zeile.EFG[k]));
  // A text that already has this number is updated in place, so its other settings stay as they
  // were.
  if (tAblauftext* t = liste->FindNr(nr)) {
    t->SetCode(code);
    t->SetText(text);
    t->SetEFGCodes(kMaxEFGCodes, efg);
    return;
  }
  const tZAListe* zeitarten = StudyZeitarten();
  // The time type is looked up by its code in the master list. Without a list it is 0.
  const int za = zeitarten ? zeitarten->FindCode(0, zeitart) : 0;
  liste->Insert(std::make_unique<tAblauftext>(nr, code, text, kMaxEFGCodes, efg, static_cast<uint8_t>(za),
                                              kZeitartNichtGesetzt, kZeitartNichtGesetzt, false));
}

tAPlatz& tTextStudieLeser::APlatz1() {
  if (tAPlatz* ap = Studie.GetAPlatzListe().FindAPlatz(1)) return *ap;
  // Adding the missing place rests on SelectAPlatzNr. The second lookup is then dereferenced
  // directly.
  Studie.SelectAPlatzNr(1);
  return *Studie.GetAPlatzListe().FindAPlatz(1);
}
