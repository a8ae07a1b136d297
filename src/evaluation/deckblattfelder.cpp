/*
 * Fills the result fields of the standard cover sheet from one evaluation of the study's current
 * work place. BelegeFelderDeckblatt fills a tAuswertung for that position and sums the work
 * place's time kinds. It then writes each field as a width-formatted number in the te display
 * unit, with unit names and percentages from the study parameters. Field 48 is rebuilt from its
 * own current text by DeckblattFeld48. Last, the position is handed to the main window through the
 * evaluation access.
 */
#include "evaluation/deckblattfelder.h"

#include "base/lang/languagetexts.h"
#include "base/settings/tedisplaysettings.h"
#include "base/text/numbertexts.h"
#include "base/text/stringroutines.h"
#include "evaluation/auswertungswerte.h"
#include "evaluation/evaluationaccess.h"
#include "masterdata/einstkalk.h"
#include "masterdata/parameter.h"
#include "study/aplatz.h"
#include "study/auswertung.h"
#include "study/deckblatt.h"
#include "study/studyaccess.h"
#include "study/zeiteinheiten.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"

namespace {

using Ext = long double;

QString FloatWidth(int width, int decimals, Ext x) {
  QString s;
  FloatToStrWidth(width, decimals, s, x);
  return s;
}

// A duration in the te unit, width 10 with the te decimals.
QString T(Ext hm) {
  // The long double sum is narrowed to float for the unit conversion, and the te decimal count of
  // the display settings sets how many decimals are shown.
  return FloatWidth(10, TeDisplaySettings().teNKS, ConvertToTeEinheit(static_cast<float>(hm)));
}

// A percentage, width 6 with 2 decimals.
QString P(Ext x) { return FloatWidth(6, 2, x); }

// Deletes from the first occurrence of the marker to the end.
void CutAt(QString& text, const QString& marker) {
  // An empty marker would be found at position 0 and erase the whole text, hence the early return.
  if (marker.isEmpty()) return;
  const qsizetype i = text.indexOf(marker);
  if (i >= 0) text.truncate(i);
}

void AppendTwoBlanks(QString& text) {
  // The parts of field 48 are joined by two blanks. An empty part, or one already ending in a
  // blank, gets none, so a missing part leaves no extra gap.
  if (!text.isEmpty() && !text.endsWith(u' ')) text += QStringLiteral("  ");
}

}  // namespace

int32_t TeBezugsmenge(int32_t tefaktor) {
  switch (tefaktor) {
    case 0: return 1;
    case 1: return 10;
    case 2: return 100;
    case 3: return 1000;
    // A factor outside 0..3 (an edited settings file) has no reference quantity of its own.
    default: return 1;
  }
}

QString DeckblattFeld48(const QString& alt, float zyklusEpsilon, uint8_t erfassungstyp, float te) {
  QString z;
  // For recording type 1, or an epsilon of exactly 0, z stays empty and only the FL part follows
  // the user's text.
  if (erfassungstyp != 1 && zyklusEpsilon != 0.0f) z = QStringLiteral("ZE=") + P(zyklusEpsilon) + QStringLiteral(" %");
  QString k = alt;
  // The old ZE and FL parts are cut off before new ones are appended, so filling the field again
  // does not pile them up. After the three cuts only the text in front of the earliest marker
  // remains.
  CutAt(k, GetLanguageText(2237));
  CutAt(k, QStringLiteral("ZE"));
  CutAt(k, GetLanguageText(2238));
  k = TrimStr(k);
  AppendTwoBlanks(k);
  AppendTwoBlanks(z);
  // For example, te 12.5 gives 6000 / 12.5 = 480.0 pieces; te 0 gives 0 instead of a division.
  const Ext fls = te != 0.0f ? 6000 / static_cast<Ext>(te) : 0;
  return TrimStr(k + z + QStringLiteral("FL=") + FloatWidth(7, 1, fls) + GetLanguageText(2240));
}

void BelegeFelderDeckblatt(tDeckblatt& d, tZeitstudie& study) {
  const uint16_t pos = study.GetAktAPlatzPos();
  tAuswertung a;
  FillAuswertungAP(&study, pos, a);
  SumZAZeiten(study.GetAktAPlatz(), false, false);

  const tTeDisplaySettings& te = TeDisplaySettings();
  QString u;
  GetUnitName(static_cast<uint16_t>(te.teeinheit), true, u);
  const QString mitU = QStringLiteral(" ") + u;
  const tParameter& p = study.GetParameter();
  const bool zusatz = study.MitZusatzzeiten != 0;

  // Without the setting, field 6 keeps whatever text it had.
  if (StudyEinstKalk().MengeInDeckblatt) d.SetFeldText(6, TrimStr(FloatWidth(12, 2, study.GetMenge())));
  d.SetFeldText(16, GetLanguageText(2231));
  d.SetFeldText(17, T(static_cast<Ext>(a.tnb) + a.thb + a.tnu + a.thu + a.tw) + mitU);
  // Without additional times, fields 19 and 20 are blanked so that no earlier text survives.
  d.SetFeldText(19, zusatz ? GetLanguageText(2232) : QString());
  d.SetFeldText(20, zusatz ? T(study.GetZusZeitenTg().GetSumme()) + mitU : QString());
  const bool flex = a.tflex != 0.0f;
  d.SetFeldText(22, flex ? GetLanguageText(p.GetFlexSchalter(5) ? 2233 : 2234) : QString());
  d.SetFeldText(23, flex ? T(a.tflex) + mitU : QString());
  d.SetFeldText(24, flex ? P(p.GetZflex()) + QStringLiteral(" %") : QString());
  d.SetFeldText(25, T(a.tg) + mitU);
  d.SetFeldText(27, T(a.ter) + mitU);
  // The suffix " -tw" appears only when waiting time is credited and the evaluation has a positive
  // tw.
  d.SetFeldText(28, P(p.GetZer()) + (p.GetWartezeitAnrechnung() && a.tw > 0 ? QStringLiteral(" % -tw")
                                                                          : QStringLiteral(" %")));
  d.SetFeldText(29, T(static_cast<Ext>(a.tvp) + a.tvs) + mitU);
  d.SetFeldText(30, P(p.GetZvp() + p.GetZvs()) + QStringLiteral(" %"));
  Ext unbe = a.tunbe;
  // The unbe time gets the surcharge percentages when that parameter is set. For example, tunbe 10
  // with Zsonst 2, Zvp 3, Zvs 1 and Zer 4 gives 10 + 10 × 10 / 100 = 11.
  if (p.GetZunbeVerzuschlagt()) unbe += (p.GetZsonst() + p.GetZvp() + p.GetZvs() + p.GetZer()) * a.tunbe / 100;
  d.SetFeldText(31, T(static_cast<Ext>(a.tsonst) + a.tflex + unbe) + mitU);
  d.SetFeldText(33, T(a.te));
  d.SetFeldText(34, u);
  const int32_t fa = TeBezugsmenge(te.tefaktor);
  QString faText;
  IntToStrWidth(fa, 4, faText);
  d.SetFeldText(36, faText);
  // Field 37 is te times the reference quantity of field 36. For example, te factor 2 gives 100
  // and so te × 100 in the display unit.
  d.SetFeldText(37, FloatWidth(10, te.teNKS, ConvertToTeEinheit(static_cast<float>(fa * static_cast<Ext>(a.te)))));
  d.SetFeldText(38, u);
  d.SetFeldText(40, T(a.tr));
  d.SetFeldText(41, u);
  // The field's current text is passed in so that the user's own text in front of the markers is
  // kept.
  d.SetFeldText(48, DeckblattFeld48(d.GetFeld(48), a.ZyklusEpsilon, study.GetErfassungstyp(), a.te));

  EvaluationSetAPlatzNrBeimLaden(pos);
}
