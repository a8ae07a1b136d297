/*
 * Draws the per-section parts of the sequence printout into the print job's recorder. There are
 * three parts: an overview box with section number, code, text and remarks; a grid of the chosen
 * statistic values, optionally beside six EFG values; and a table of up to ten measuring points
 * per part. TPart finds the study, place and section from the section position and resets the
 * drawing state. Static height functions work from the options alone, so a part's height is known
 * before it is drawn. The sum-mode and time-type-class rules are free functions that the list
 * printout also calls.
 */
#include "reports/aaparts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/fields/beschreibung.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/text/codepage.h"
#include "dataengine/btrvoperations.h"
#include "masterdata/stdbemerkung.h"
#include "masterdata/zusatzdaten.h"
#include "study/aabemerkungen.h"
#include "study/ablauftext.h"
#include "base/text/numbertexts.h"
#include "evaluation/auswertungswerte.h"
#include "evaluation/evaluationaccess.h"
#include "masterdata/grundwerte.h"
#include "masterdata/stammapp.h"
#include "masterdata/grundliste.h"
#include "masterdata/zaliste.h"
#include "printing/printing.h"
#include "study/ablaufabschnitt.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/mpnrliste.h"
#include "study/stoerungstexte.h"
#include "study/studyaccess.h"
#include "study/zeiteinheiten.h"
#include "study/zeitstudie.h"

namespace {
// kBreite is the full width of every part's frame; kZeile is the line height of the value grid and
// the measuring-point table.
constexpr int32_t kBreite = 1600;
constexpr int32_t kZeile = 35;

// The short and long label of an option. The lookups index the tables by option value, so each
// row's position is its option's value.
struct OptionText {
  const char* name;
  const char* kurz;
  const char* lang;
};
const OptionText kAATexte[kAAPrintingAAOptionCount] = {
    {"aaoEZ", "", "Einzelzeit"},
    {"aaoSZ", "", "Sollzeit"},
    {"aaoSZBZMAK", "SZ/BZM*AK", "SZ/BZM*AK"},
    {"aaoTrTe", "te,tr", "te,tr"},
    {"aaoLG", "ØLG", "Leistungsgrad"},
    {"aaoBZM", "BZM", "Bezugsmenge"},
    {"aaoAK", "AK", "Arbeitskräfteanzahl"},
    {"aaoN", "n", "n"},
    {"aaoNStrich", "n'", "n'"},
    {"aaoVB", "VB/2", "Vertrauensbereich"},
    {"aaoEpsilon", "Epsilon", "Epsilon"},
    {"aaoVarianz", "Varianz", "Varianz"},
    {"aaoStdAbw", "StdAbw.", "Standardabweichung"},
    {"aaoVarKoeff", "VarKoeff.", "Variationskoeffizient"},
    {"aaoEFG", "", "Einflußgrößen"},
};
// The same layout for the measuring-point options.
const OptionText kMPTexte[kAAPrintingMPOptionCount] = {
    {"mpoMP", "MP", "Meßpunkt-Nr."}, {"mpoLG", "LG", "Leistungsgrad"}, {"mpoEZ", "EZ", "Einzelzeit"},
    {"mpoFZ", "FZ", "Fortschrittszeit"}, {"mpoBZM", "BZM", "BZM"}, {"mpoAK", "AK", "Arbeitskräfteanzahl"},
    {"mpoKen", "Ken", "Kennung"},
};

// These wrap the width-based and the automatic float formatters so the text can be returned
// inline.
QString Fmt(int width, int decimals, long double x) {
  QString s;
  FloatToStrWidth(width, decimals, s, x);
  return s;
}
QString Auto(int width, int decimals, long double x) {
  QString s;
  FloatToStrAuto(width, decimals, s, x);
  return s;
}
}  // namespace

// An option outside the table raises a developer exception instead of being read. Short labels can
// be empty (EZ, SZ, EFG), and tPartAA::Draw writes its own labels for EZ and SZ.
QString GetAAPrintingAAOptionStr(int option, bool kurz) {
  if (option < 0 || option >= kAAPrintingAAOptionCount)
    throw EDevException(QStringLiteral("Ungültige Option \"%1\".").arg(option),
                        QStringLiteral("GetAAPrintingAAOptionStr"));
  const OptionText& t = kAATexte[option];
  // The literals contain "Ø" and umlauts, so they are decoded as UTF-8.
  return QString::fromUtf8(kurz ? t.kurz : t.lang);
}

QString GetAAPrintingMPOptionStr(int option, bool kurz) {
  if (option < 0 || option >= kAAPrintingMPOptionCount)
    throw EDevException(QStringLiteral("Ungültige Option \"%1\".").arg(option),
                        QStringLiteral("GetAAPrintingMPOptionStr"));
  const OptionText& t = kMPTexte[option];
  return QString::fromUtf8(kurz ? t.kurz : t.lang);
}

// ------------------------------------------------------------------ TPart

TPart::TPart(int32_t y, tPrinting* printJob, int sectionPos, tZeitstudie* studie)
    : Studie(studie ? studie : (EvaluationAccess() ? EvaluationAccess()->GetZeitstudie() : nullptr)),
      PrintJob(printJob),
      Y(y),
      AbschnittPos(sectionPos) {
  // A missing study or place leaves the later pointers null; each Draw checks them before using
  // the section.
  APlatz = Studie ? Studie->GetAktAPlatz() : nullptr;
  Abschnitt = APlatz ? APlatz->GetAblaufabschnitt(sectionPos) : nullptr;
}

// The base drawing state shared by all parts, as in the list printout but with Arial at height
// -35.
void TPart::Draw() {
  tMetaFileRecorder& r = *PrintJob->Recorder;
  r.GetBrush().Color = Qt::black;
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  platform::tCanvasFont& f = r.GetFont();
  f.Color = Qt::black;
  f.Name = QStringLiteral("Arial");
  f.Style = 0;
  f.Height = -35;
  platform::tCanvasPen& p = r.GetPen();
  p.Color = Qt::black;
  p.Style = platform::tPenStyle::Solid;
  p.Width = 1;
  r.SetTextAlign(0);
}

// Heights are passed as positive numbers and stored negated in the font.
void TPart::SetFontHeight(int32_t h) { PrintJob->Recorder->GetFont().Height = -h; }

// Labels and values draw into the current Zelle with indent 1; they differ only in which
// font-height field they apply.
void TPart::LabelLeft(const QString& text) {
  SetFontHeight(LabelFont);
  CellLeft(Zelle, 1, text);
}
void TPart::LabelRight(const QString& text) {
  SetFontHeight(LabelFont);
  CellRight(Zelle, 1, text);
}
void TPart::WertLeft(const QString& text) {
  SetFontHeight(WertFont);
  CellLeft(Zelle, 1, text);
}

// Left cells set alignment 0 before drawing. Right cells switch to 2 and back to 0, so every
// helper leaves alignment 0 behind.
void TPart::CellLeft(const platform::tRect& r, int indent, const QString& text) {
  PrintJob->Recorder->SetTextAlign(0);
  PrintJob->DrawTextLeft(r, indent, text, false);
}

void TPart::CellRight(const platform::tRect& r, int indent, const QString& text) {
  PrintJob->Recorder->SetTextAlign(2);
  PrintJob->DrawTextRight(r, indent, text);
  PrintJob->Recorder->SetTextAlign(0);
}

// Gives class 0 when the time-type list, the place or the section is missing. Otherwise it gives
// the class of the section's time type in the place's list.
uint8_t AbschnittZAKlasse(tAPlatz* ap, tAblaufabschnitt* a) {
  const tZAListe* za = StudyZeitarten();
  if (!za || !ap || !a) return 0;
  const uint8_t g = ap->GetZAListe();
  return za->GetKlasse(g, a->GetZeitart(g));
}

// Mode 2 always sums, and any mode other than 0 or 2 never does. Mode 0 sums unless the section's
// class is 4, 5, 9, 10 or 14. Without a study there is no summing.
bool AbschnittSummenModus(tZeitstudie* studie, tAPlatz* ap, tAblaufabschnitt* a) {
  if (!studie) return false;
  const uint16_t modus = studie->GetGrundwerte().Modus;
  if (modus == 2) return true;
  if (modus != 0) return false;
  const uint8_t k = AbschnittZAKlasse(ap, a);
  return k != 4 && k != 5 && k != 9 && k != 10 && k != 14;
}

uint8_t TPart::GetZAKlasse() const { return AbschnittZAKlasse(APlatz, Abschnitt); }

bool TPart::IsSummenModus() const { return AbschnittSummenModus(Studie, APlatz, Abschnitt); }

// ------------------------------------------------------------------ tPartOverview

namespace {
// The standard remark of a sequence text from the open remark file; empty when there is none.
// A read error is shown (texts 391 and 911 with the status and the key) and drops the remark.
QString LeseStdBemerkung(void* datei, const tAblauftext& text) {
  BtrvErrorReports = false;
  // The key is built from the text's code key and cut to 7 characters; the first 8 bytes of the
  // probe record form the search key.
  const QString key = BuildStdBemerkungKey(text.GetCodeKey()).left(7);
  tStdBemerkung probe(key);
  std::array<uint8_t, 8> keyBuf{};
  std::copy_n(probe.Satz().begin(), keyBuf.size(), keyBuf.begin());
  BtrvGetKeyEqual(datei, keyBuf.data(), static_cast<uint16_t>(keyBuf.size()), 0);
  // A failed equal-key search means there is no remark, and the result is an empty text without a
  // message.
  if (!BtrvOk()) return {};
  tStdBemerkung remark(key);
  int result = 0;
  remark.Read(datei, result);
  // A read failure shows the last engine status padded to width 4, followed by the key, and then
  // drops the remark.
  if (result != sbOk) {
    QString code;
    IntToStrWidth(BtrvLastStatus, 4, code);
    ShowError(GetLanguageText(391) + QStringLiteral(" ") + code + GetLanguageText(911) + QStringLiteral(" ") + key);
    return {};
  }
  // A remark without lines counts as none; longer texts are cut to 4000 characters.
  if (remark.GetLineCount() < 1) return {};
  return remark.GetText().left(4000);
}
}  // namespace

tPartOverview::tPartOverview(int32_t y, tPrinting* printJob, bool continuation, int sectionPos, void* bemerkungDatei,
                             tZeitstudie* studie)
    : TPart(y, printJob, sectionPos, studie), Fortsetzung(continuation) {
  if (Abschnitt && Studie) Ablauftext = Studie->GetAblauftext(Abschnitt->GetAANr());
  // Continuation parts leave the standard remark empty, matching GetHeight and Draw, which skip
  // remarks for them; without a remark file it also stays empty.
  if (!Fortsetzung && Ablauftext && bemerkungDatei) StdBemerkung = LeseStdBemerkung(bemerkungDatei, *Ablauftext);
}

QString tPartOverview::EigeneBemerkung() const {
  // The section's own remark is stored as ANSI bytes. An all-blank remark counts as none, so it
  // adds no lines.
  if (!Abschnitt || !Abschnitt->GetZusatz().GetBem().HasText()) return {};
  const QString t = AnsiToUnicode(Abschnitt->GetZusatz().GetBem().Bytes());
  return t.trimmed().isEmpty() ? QString() : t;
}

int tPartOverview::TextZeilen() {
  tMetaFileRecorder& r = *PrintJob->Recorder;
  r.GetFont().Name = QStringLiteral("Arial");
  r.GetFont().Style = 0;
  r.GetFont().Height = -35;
  // The value font is set before measuring, so the count matches the text Draw wraps with 45-unit
  // lines. At least 1 line is counted, even without text.
  const int n = Ablauftext ? r.GetWrapLineCount(Ablauftext->GetText(), 1130, 45) : 1;
  return std::max(1, n);
}

int tPartOverview::BemerkungZeilen(const QString& text) {
  // An empty text takes no lines. Otherwise the remark is measured at height 25 over a width of
  // 1580 with 35 per line, which changes the recorder's font height as a side effect.
  if (text.isEmpty()) return 0;
  tMetaFileRecorder& r = *PrintJob->Recorder;
  r.GetFont().Height = -25;
  return r.GetWrapLineCount(text, 1580, 35);
}

int32_t tPartOverview::GetHeight() {
  // 90 plus 45 per text line, plus 35 per remark line when this is not a continuation. For
  // example, 2 text lines and a 3-line standard remark give 90 + 90 + 105 = 285.
  int32_t h = 90 + 45 * TextZeilen();
  if (!Fortsetzung) {
    h += 35 * BemerkungZeilen(StdBemerkung);
    h += 35 * BemerkungZeilen(EigeneBemerkung());
  }
  return h;
}

void tPartOverview::Draw() {
  // Height and text lines are measured before TPart::Draw, because measuring changes the font,
  // which the base Draw then resets.
  const int32_t h = GetHeight();
  const int l1 = TextZeilen();
  TPart::Draw();
  tMetaFileRecorder& r = *PrintJob->Recorder;
  // Values use height 35 and labels height 25 until the remark blocks below switch both to 25.
  WertFont = 35;
  LabelFont = 25;
  r.GetPen().Width = 4;
  r.Rectangle(0, Y, kBreite, Y + h);
  r.GetPen().Width = 1;
  r.MoveTo(0, Y + 40);
  r.LineTo(kBreite, Y + 40);
  // A continuation shows its marker right-aligned in the label row, even when the section is
  // missing.
  if (Fortsetzung) {
    SetFontHeight(LabelFont);
    CellRight({10, Y + 5, 1590, Y + 35}, 1, QStringLiteral("Fortsetzung"));
  }
  if (!APlatz || !Abschnitt) return;
  // Cell coordinates are given relative to the part's top Y.
  auto zelle = [this](int32_t x1, int32_t y1, int32_t x2, int32_t y2) { Zelle = {x1, Y + y1, x2, Y + y2}; };
  zelle(20, 5, 110, 35);
  LabelLeft(GetLanguageText(908));
  zelle(20, 45, 110, 85);
  WertLeft(QString::number(AbschnittPos));
  const tZAListe* za = StudyZeitarten();
  zelle(270, 90, 440, 130);
  if (za) WertLeft(za->GetCode(APlatz->GetZAListe(), Abschnitt->GetZeitart(APlatz->GetZAListe())));
  zelle(120, 5, 260, 35);
  LabelLeft(GetLanguageText(1705));
  zelle(120, 45, 260, 85);
  // The section shows as its sequence number and remark number joined by a dot, for example 12.3.
  WertLeft(QStringLiteral("%1.%2").arg(Abschnitt->GetAANr()).arg(Abschnitt->GetBemerkungNr()));
  zelle(270, 5, 1590, 35);
  LabelLeft(GetLanguageText(1706));
  if (Ablauftext) {
    zelle(270, 45, 440, 85);
    WertLeft(Ablauftext->GetCode());
    SetFontHeight(WertFont);
    int n = 0;
    // The text wraps into the value column at 45 per line, in a box l1 lines high as counted by
    // TextZeilen.
    r.WrapTextOut(Ablauftext->GetText(), {450, Y + 45, 1590, Y + 45 + 45 * l1}, 45, true, n);
  }
  // The remark-number row sits directly below the wrapped text.
  zelle(450, 45 + 45 * l1, 1590, 85 + 45 * l1);
  if (Studie && Studie->GetBemerkungen())
    WertLeft(Studie->GetBemerkungen()->GetBemerkung(Abschnitt->GetBemerkungNr()));
  SetFontHeight(25);
  WertFont = 25;
  int32_t y = Y + 85 + 45 * l1;
  // Each remark block starts with a full-width rule, takes 35 per line and moves y down by its
  // line count; an empty text draws nothing.
  auto bemerkung = [&](const QString& text) {
    const int n = BemerkungZeilen(text);
    if (n == 0) return;
    r.MoveTo(0, y + 5);
    r.LineTo(kBreite, y + 5);
    int placed = 0;
    r.WrapTextOut(text, {10, y + 5, 1590, y + 5 + 35 * n}, 35, true, placed);
    y += 35 * n;
  };
  if (!Fortsetzung) {
    bemerkung(StdBemerkung);
    bemerkung(EigeneBemerkung());
  }
}

// ------------------------------------------------------------------ tPartAA

tPartAA::tPartAA(int32_t y, uint16_t timeUnit, const tAAPrintingOptions& options, tPrinting* printJob,
                 int sectionPos, tZeitstudie* studie)
    : TPart(y, printJob, sectionPos, studie), Einheit(timeUnit) {
  Optionen.EZMittelUndSumme = options.EZMittelUndSumme;
  Optionen.SZMittelUndSumme = options.SZMittelUndSumme;
  Optionen.AAOptionen = options.AAOptionen;
  // The EFG name lookup gives an empty text without an application or catalogue, and Draw then
  // prints the code itself.
  EFGCodeText = [](const QString& code) {
    tStammApp* app = StammApp();
    return app && app->EFGKatalog ? app->EFGKatalog->GetCodeText(code, 100) : QString();
  };
}

// Counts the value lines: one per option except EFG, and two for EZ or SZ when mean and sum are
// both asked for. For example, EZ with both, SZ and LG give 4. A count of 19 or more raises a
// developer exception.
int tPartAA::GetLineCount(const tAAPrintingOptions& options) {
  int n = 0;
  for (tAAPrintingAAOption o : options.AAOptionen) {
    if (o == aaoEFG) continue;
    n += 1;
    if ((o == aaoEZ && options.EZMittelUndSumme) || (o == aaoSZ && options.SZMittelUndSumme)) n += 1;
  }
  if (n >= 19) throw EDevException(QStringLiteral("Ungültige Werteanzahl."), QStringLiteral("tPartAA.GetLineCount"));
  return n;
}

int tPartAA::GetRowCount(const tAAPrintingOptions& options) {
  const int n = GetLineCount(options);
  // With EFG, up to 6 values give 3 rows (two value columns, EFG from 820) and 7..18 values give 6
  // rows (three value columns, EFG from 1230). Otherwise the values fill up to four columns, with
  // the rows rounded up, so 9 values give 3 rows. No options give 0 rows.
  if (options.AAOptionen.count(aaoEFG)) return n < 7 ? 3 : 6;
  return (n + 3) / 4;
}

int32_t tPartAA::GetHeight(const tAAPrintingOptions& options) { return GetRowCount(options) * kZeile; }

void tPartAA::Draw() {
  TPart::Draw();
  tMetaFileRecorder& r = *PrintJob->Recorder;
  SetFontHeight(25);
  const int zeilen = GetRowCount(Optionen);
  const int32_t h = zeilen * kZeile;
  const bool efg = Optionen.AAOptionen.count(aaoEFG) != 0;
  r.GetPen().Width = 4;
  r.Rectangle(0, Y, kBreite, Y + h);
  r.GetPen().Width = 1;
  // The column rules sit at 410 and 820, plus 1210 instead of 1230 when EFG sits in 3 rows: there
  // the EFG columns start at 820 and are 250 + 140 wide, so the second one starts at 1210.
  for (int32_t x : {410, 820, efg && zeilen == 3 ? 1210 : 1230}) {
    r.MoveTo(x, Y);
    r.LineTo(x, Y + h);
  }
  // With zero rows only the frame is drawn.
  if (!APlatz || !Abschnitt || zeilen == 0) return;

  struct Wert {
    QString label, wert, einheit;
  };
  std::vector<Wert> werte;
  QString unit;
  GetUnitName(Einheit, true, unit);
  auto zeit = [this](long double hm) { return Fmt(8, 2, ConvertHMValueUnit(Einheit, hm)); };
  const uint8_t k = GetZAKlasse();
  const bool summe = IsSummenModus();
  tAblaufabschnitt& a = *Abschnitt;
  const long double mittel = a.GetMittelwert();
  const long double ezSumme = a.GetSumme();
  const uint16_t n = a.GetAnzahl();
  const long double sz = a.GetSollzeit(k);
  long double szSumme, szMittel;
  // In sum mode the target time is stored as a sum, and the mean divides it by n (0 when n is 0);
  // otherwise the reverse applies, so sz 1.5 with n 4 gives a sum of 6.
  if (summe) {
    szSumme = sz;
    szMittel = n > 0 ? sz / n : 0;
  } else {
    szMittel = sz;
    szSumme = n * sz;
  }
  // Values are collected in option order. EZ and SZ give one line (the sum or the mean, by mode),
  // or two with MittelUndSumme, which matches GetLineCount.
  for (tAAPrintingAAOption o : Optionen.AAOptionen) {
    const QString kurz = GetAAPrintingAAOptionStr(o, true);
    switch (o) {
      case aaoEZ:
        if (Optionen.EZMittelUndSumme) {
          werte.push_back({QStringLiteral("ØEZ"), zeit(mittel), unit});
          werte.push_back({QStringLiteral("Sum. EZ"), zeit(ezSumme), unit});
        } else if (summe) {
          werte.push_back({QStringLiteral("Sum. EZ"), zeit(ezSumme), unit});
        } else {
          werte.push_back({QStringLiteral("ØEZ"), zeit(mittel), unit});
        }
        break;
      case aaoSZ:
        if (Optionen.SZMittelUndSumme) {
          werte.push_back({QStringLiteral("ØSZ"), zeit(szMittel), unit});
          werte.push_back({QStringLiteral("Sum. SZ"), zeit(szSumme), unit});
        } else if (summe) {
          werte.push_back({QStringLiteral("Sum. SZ"), zeit(szSumme), unit});
        } else {
          werte.push_back({QStringLiteral("ØSZ"), zeit(szMittel), unit});
        }
        break;
      case aaoSZBZMAK: {
        const float bzm = a.GetBZM(k);
        werte.push_back({kurz, zeit(bzm > 0 ? sz / bzm * a.GetAK(k) : 0), unit});
        break;
      }
      case aaoTrTe:
        werte.push_back({kurz, zeit(Studie ? GetTeTrAA(a, k, Studie->GetParameter(), APlatz ? APlatz->GetZAListe() : 0) : 0), unit});
        break;
      case aaoLG:
        werte.push_back({kurz, Fmt(6, 2, a.GetLG(k)), QStringLiteral("%")});
        break;
      case aaoBZM:
        werte.push_back({kurz, Auto(8, 3, a.GetBZM(k)), QString()});
        break;
      case aaoAK:
        werte.push_back({kurz, Auto(8, 3, a.GetAK(k)), QString()});
        break;
      case aaoN:
        werte.push_back({kurz, QString::number(n), QString()});
        break;
      case aaoNStrich:
        werte.push_back({kurz, QString::number(a.GetNStrich()), QString()});
        break;
      case aaoVB:
        werte.push_back({kurz, zeit(mittel * a.CalcEpsilon() / 100), unit});
        break;
      case aaoEpsilon:
        werte.push_back({kurz, Fmt(8, 2, a.CalcEpsilon()), QStringLiteral("%")});
        break;
      case aaoVarianz: {
        // The standard deviation is converted to the unit before squaring, so the variance's unit
        // is the squared time unit.
        const long double s = ConvertHMValueUnit(Einheit, a.GetStdAbw());
        werte.push_back({kurz, Fmt(8, 2, s * s), unit + QStringLiteral("²")});
        break;
      }
      case aaoStdAbw:
        werte.push_back({kurz, zeit(a.GetStdAbw()), unit});
        break;
      case aaoVarKoeff:
        // A mean of zero or below leaves the coefficient blank.
        werte.push_back({kurz, mittel > 0 ? Fmt(8, 2, a.GetStdAbw() / mittel * 100) : QString(), QStringLiteral("%")});
        break;
      case aaoEFG:
        break;
    }
  }
  for (size_t i = 0; i < werte.size(); ++i) {
    // Values fill the grid column by column: index i goes to column i / zeilen and row i % zeilen,
    // so with 3 rows value 4 lands in column 1, row 1. Each column is 410 wide and holds a label,
    // a value and a unit cell.
    const int32_t x = static_cast<int32_t>(i / static_cast<size_t>(zeilen)) * 410;
    const int32_t y = Y + static_cast<int32_t>(i % static_cast<size_t>(zeilen)) * kZeile;
    CellLeft({x, y, x + 170, y + kZeile}, 10, werte[i].label);
    CellRight({x + 170, y, x + 310, y + kZeile}, 10, werte[i].wert);
    CellLeft({x + 310, y, x + 410, y + kZeile}, 10, werte[i].einheit);
  }

  const tAblauftext* text = Studie ? Studie->GetAblauftext(a.GetAANr()) : nullptr;
  if (!efg || !text) return;
  // EFG needs 3 or 6 rows, which GetRowCount gives whenever EFG is chosen; any other count raises.
  if (zeilen != 3 && zeilen != 6)
    throw EDevException(QStringLiteral("Ungültige Spaltenanzahl."), QStringLiteral("tPartAA.DrawPart"));
  const int32_t start = zeilen == 3 ? 820 : 1230;
  const int32_t nameBreite = zeilen == 3 ? 250 : 230;
  for (int i = 1; i <= 6; ++i) {
    // Six EFG values fill columns of zeilen rows from start: with 3 rows two columns 390 wide,
    // with 6 rows one column 370 wide, each ending at 1600.
    const int32_t x = start + ((i - 1) / zeilen) * (nameBreite + 140);
    const int32_t y = Y + ((i - 1) % zeilen) * kZeile;
    const QString code = text->GetEFGCode(i);
    QString name = EFGCodeText ? EFGCodeText(code).trimmed() : QString();
    // A code without a catalogue text prints the code itself.
    if (name.isEmpty()) name = code;
    PrintJob->Recorder->SetTextAlign(0);
    PrintJob->DrawTextLeft({x, y, x + nameBreite, y + kZeile}, 10, name, true);
    QString wert;
    FloatToStrWidthBlankZero(8, 2, wert, a.GetEFGWert(i));
    CellRight({x + nameBreite, y, x + nameBreite + 140, y + kZeile}, 10, wert);
  }
}

// ------------------------------------------------------------------ tPartMP

tPartMP::tPartMP(tPrinting* printJob, const tAAPrintingMPOptions& options, int firstIndex, int sectionPos,
                 int32_t y, tZeitstudie* studie)
    : TPart(y, printJob, sectionPos, studie), ErsterIndex(firstIndex), Optionen(options) {
  // A part needs at least one option row; an empty option set raises at construction.
  if (options.empty())
    throw EDevException(QStringLiteral("Ungültige Meßpunktoptionen."), QStringLiteral("tPartMP.Create"));
}

int32_t tPartMP::GetHeight(const tAAPrintingMPOptions& options) {
  // One header row for the point indices plus one row per option, so three options give 35 + 105 =
  // 140.
  return kZeile + kZeile * static_cast<int32_t>(options.size());
}

void tPartMP::Draw() {
  TPart::Draw();
  tMetaFileRecorder& r = *PrintJob->Recorder;
  SetFontHeight(25);
  if (!APlatz || !Abschnitt) return;
  const tMPNrListe& nummern = Abschnitt->GetMPListe();
  const int anzahl = nummern.GetAnzahl();
  // Nothing is drawn, not even the frame, when the first index lies beyond the section's point
  // count.
  if (anzahl < ErsterIndex) return;
  const int32_t h = GetHeight();
  // Only the sides, the bottom and the header rule are drawn; the frame's top edge is left open.
  r.GetPen().Width = 4;
  r.MoveTo(0, Y);
  r.LineTo(0, Y + h);
  r.LineTo(kBreite, Y + h);
  r.LineTo(kBreite, Y);
  r.GetPen().Width = 1;
  r.MoveTo(0, Y + kZeile);
  r.LineTo(kBreite, Y + kZeile);
  r.MoveTo(100, Y + kZeile);
  r.LineTo(100, Y + h);
  int32_t y = Y + kZeile;
  // Option labels fill the 100-wide first column, one per row below the header.
  for (tAAPrintingMPOption o : Optionen) {
    CellLeft({0, y, 100, y + kZeile}, 20, GetAAPrintingMPOptionStr(o, true));
    y += kZeile;
  }
  const uint8_t k = GetZAKlasse();
  tMPListe* punkte = APlatz->GetMPListe();
  // Up to ten points per part, from ErsterIndex through ErsterIndex + 9, each in a column 150
  // wide. The rule after the tenth is left out because the frame's right edge is there (100 + 10 *
  // 150 = 1600).
  for (int n = ErsterIndex; n <= ErsterIndex + 9 && n <= anzahl; ++n) {
    const int32_t x = 100 + (n - ErsterIndex) * 150;
    if (n < ErsterIndex + 9) {
      r.MoveTo(x + 150, Y);
      r.LineTo(x + 150, Y + h);
    }
    // The header shows the running index n; the rows below use the point number m that the
    // section's list gives for that index.
    CellRight({x, Y, x + 150, Y + kZeile}, 10, QString::number(n));
    const uint16_t m = nummern.GetNr(n);
    tMesspunkt* mp = punkte ? punkte->GetMesspunkt(m) : nullptr;
    // A number without a matching measuring point raises, naming both the index and the number.
    if (!mp)
      throw EDevException(QStringLiteral("Meßpunkt (%1/%2) konnte nicht ermittelt werden.").arg(n).arg(m),
                          QStringLiteral("tPartMP.DrawPart"));
    y = Y + kZeile;
    for (tAAPrintingMPOption o : Optionen) {
      const platform::tRect zelle{x, y, x + 150, y + kZeile};
      switch (o) {
        case mpoMP:
          CellRight(zelle, 10, QString::number(m));
          break;
        case mpoLG: {
          const bool eigen = mp->IsLGGesetzt();
          // A point with its own LG prints it bold italic; the style goes back to 0 afterwards.
          if (eigen) r.GetFont().Style = platform::fsBold | platform::fsItalic;
          CellRight(zelle, 10, Fmt(3, 0, punkte->GetLGKette(m, k)));
          r.GetFont().Style = 0;
          break;
        }
        case mpoEZ:
          CellRight(zelle, 10, QString::number(punkte->GetEZKette(m)));
          break;
        case mpoFZ:
          CellRight(zelle, 10, QString::number(mp->FZ));
          break;
        case mpoBZM:
          CellRight(zelle, 10, Fmt(10, 2, mp->GetBZM()));
          break;
        case mpoAK:
          CellRight(zelle, 10, Fmt(10, 2, mp->GetAK()));
          break;
        case mpoKen: {
          const tStoerungsTexte* texte = StoerungsTexte();
          const QString t = texte ? texte->GetText(mp->GetKennung()) : QString();
          // Identifier texts wider than 148 are left-aligned at indent 20 instead of
          // right-aligned.
          if (r.TextWidth(t) > 148)
            CellLeft(zelle, 20, t);
          else
            CellRight(zelle, 10, t);
          break;
        }
        // Any other option value raises a developer exception.
        default:
          throw EDevException(QStringLiteral("Ungültige Meßpunktoption (%1).").arg(static_cast<int>(o)),
                              QStringLiteral("tPartMP.DrawPart"));
      }
      y += kZeile;
    }
  }
}
