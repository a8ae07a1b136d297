/*
 * Builds the captions and value texts of the single-evaluation dialog from an evaluation record.
 * BelegeAWFelder first sizes every box to kAWZeilen rows, then either Material or Menschlich fills
 * them; rows they don't set stay empty. Menschlich serves both human and machine places: nurMensch
 * blanks the human-only cells, and cap picks the human or the machine caption. Material shows the
 * class sums of tAuswertungMaterial instead. The study rating and cycle epsilon come last and are
 * independent of the kind of work place.
 */
#include "evaluation/awfelder.h"

#include "base/lang/languagetexts.h"
#include "base/text/numbertexts.h"
#include "base/text/stringroutines.h"
#include "evaluation/evaluationaccess.h"
#include "masterdata/einstkalk.h"
#include "masterdata/parameter.h"
#include "masterdata/zaliste.h"
#include "study/auswertung.h"
#include "study/studyaccess.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"

namespace {

// The widths are 8 for times, 10 for the result box and 6 for percentages, always with two
// decimals.
QString Zahl(int width, long double x) {
  QString s;
  FloatToStrAutoBlankZero(width, 2, s, x);
  return s;
}
QString Zeit(long double x) { return Zahl(8, x); }
QString TeZeit(long double x) { return Zahl(10, x); }
QString Prozent(long double x) { return Zahl(6, x); }

// The trimmed code of human time kind n.
QString MenschCode(int n) {
  const tZAListe* liste = StudyZeitarten();
  // Gives an empty caption when there is no time-kind list.
  return liste ? TrimStr(liste->GetCode(kZAGruppeMensch, n)) : QString();
}

void Menschlich(tAWFelder& f, tZeitstudie& z, const tAuswertung& a, bool mensch) {
  const tParameter& p = z.GetParameter();
  const long double m = z.GetMenge();
  // tt adds the four main and secondary class sums; tw is not included.
  const long double tt = static_cast<long double>(a.tnb) + a.thb + a.tnu + a.thu;
  // Recomputes the Zunbe amount with its surcharges, as CalcAuswertungZuschlaege does. For a
  // machine place tunbe is 0, so this is 0 too.
  const long double zunbeU =
      p.GetZunbeVerzuschlagt()
          ? a.tunbe + (p.GetZer() + p.GetZvs() + p.GetZvp() + p.GetZsonst()) * a.tunbe / 100.0L
          : static_cast<long double>(a.tunbe);
  const long double trg = a.trg;
  const auto nurMensch = [mensch](const QString& s) { return mensch ? s : QString(); };
  const auto cap = [mensch](const QString& human, const QString& machine) { return mensch ? human : machine; };
  // Share of tt in percent, blank when tt is not positive; for example, tnb 30 of tt 120 gives 25.
  const auto anteil = [tt](long double x) { return tt > 0 ? Prozent(x * 100.0L / tt) : QString(); };
  const bool flex5 = p.GetFlexSchalter(5);

  // Only the first, third and fourth boxes have captions.
  f.BoxCaption = {GetLanguageText(2207), QString(), GetLanguageText(2208), GetLanguageText(2209), QString()};

  auto& g = f.Boxen[awbGrundzeiten];
  g[0] = {cap(QStringLiteral("tt"), QStringLiteral("tn+th")), {}, Zeit(tt), {}};
  g[1] = {cap(QStringLiteral("tw"), QStringLiteral("tbB")), {}, Zeit(a.tw), {}};
  g[2] = {nurMensch(GetLanguageText(2210)), {}, nurMensch(Zeit(tt + a.tw)), {}};
  // Shows 0 unless the study adds additional times.
  g[3] = {nurMensch(GetLanguageText(2211)), {},
          nurMensch(Zeit(z.MitZusatzzeiten != 0 ? z.GetZusZeitenTg().GetSumme() : 0.0f)), {}};
  g[4] = {cap(QStringLiteral("tg"), QStringLiteral("tgB")), {}, Zeit(a.tg), {}};
  g[5] = {nurMensch(QStringLiteral("ter")), {}, Zeit(a.ter), nurMensch(Prozent(p.GetZer()))};
  g[6] = {nurMensch(QStringLiteral("tvp")), {}, Zeit(a.tvp), nurMensch(Prozent(p.GetZvp()))};
  g[7] = {cap(QStringLiteral("tvs"), QStringLiteral("tvB")), {}, Zeit(a.tvs), Prozent(p.GetZvs())};
  g[8] = {nurMensch(GetLanguageText(2212)), {}, Zeit(zunbeU), nurMensch(Prozent(p.GetZunbe()))};
  g[9] = {cap(GetLanguageText(1776), GetLanguageText(2218)), {}, Zeit(a.tsonst), Prozent(p.GetZsonst())};
  // Chooses the text by switch 5 (Zflex on the whole te) and by human or machine.
  g[10] = {GetLanguageText(flex5 ? (mensch ? 2204 : 2205) : (mensch ? 2202 : 2203)), {}, Zeit(a.tflex),
           Prozent(p.GetZflex())};
  // The bare tunbe is shown only when the surcharged amount exceeds it; row 12 shows the surcharge
  // part, zunbeU - tunbe.
  g[11] = {nurMensch(GetLanguageText(2216)), {}, Zeit(zunbeU > a.tunbe ? a.tunbe : 0.0f), {}};
  g[12] = {nurMensch(GetLanguageText(2217)), {},
           p.GetZunbeVerzuschlagt() ? Zeit(zunbeU - a.tunbe) : QString(), {}};
  // The note appears only when a tw was actually deducted from ter.
  if (mensch && p.GetWartezeitAnrechnung() && a.tw > 0) f.Hinweis = GetLanguageText(1772);

  const long double te = a.te;
  auto& e = f.Boxen[awbErgebnis];
  e[0] = {cap(QStringLiteral("te"), QStringLiteral("teB")), {}, TeZeit(te), {}};
  e[1] = {cap(QStringLiteral("ta"), QStringLiteral("taB")), cap(QStringLiteral("m * te"), QStringLiteral("m*teB")),
          TeZeit(m * te), {}};
  e[2] = {cap(QStringLiteral("tr"), QStringLiteral("trB")), {}, TeZeit(a.tr), {}};
  e[3] = {cap(QStringLiteral("T"), QStringLiteral("TB")), {}, TeZeit(m * te + a.tr), {}};
  e[4] = {GetLanguageText(2213), {}, TeZeit(m), {}};
  e[5] = {cap(QStringLiteral("te\u00B4 = tr / m + te"), QStringLiteral("teB\u00B4 = trB / m + teB")), {},
          TeZeit(a.tr / m + te), {}};

  auto& r = f.Boxen[awbRuestzeiten];
  // The first row shows trg before the additional times, while the trer and trv rows below are
  // computed from a.trg, which includes them; for example, trg 50 with Zrer 10 gives 5.
  r[0] = {cap(MenschCode(1), QStringLiteral("trgB")), {}, Zeit(a.trgOhneZusatz), {}};
  r[1] = {nurMensch(GetLanguageText(2214)), {},
          nurMensch(Zeit(z.MitZusatzzeiten != 0 ? z.GetZusZeitenTrg().GetSumme() : 0.0f)), {}};
  r[2] = {nurMensch(QStringLiteral("trer")), {}, nurMensch(Zeit(p.GetZrer() * trg / 100.0L)),
          nurMensch(Prozent(p.GetZrer()))};
  r[3] = {cap(QStringLiteral("trv"), QStringLiteral("trvB")), {}, Zeit(p.GetZrv() * trg / 100.0L),
          Prozent(p.GetZrv())};
  r[4] = {cap(QStringLiteral("tr"), QStringLiteral("trB")), {}, Zeit(a.tr), {}};

  auto& h = f.Boxen[awbHauptNeben];
  // The captions are the codes of human kinds 3, 4, 8 and 9, matching tnb, thb, tnu and thu.
  h[0] = {MenschCode(3), {}, Zeit(a.tnb), anteil(a.tnb)};
  h[1] = {MenschCode(4), {}, Zeit(a.thb), anteil(a.thb)};
  h[2] = {MenschCode(8), {}, Zeit(a.tnu), anteil(a.tnu)};
  h[3] = {MenschCode(9), {}, Zeit(a.thu), anteil(a.thu)};
  h[4] = {GetLanguageText(2215), {}, Zeit(tt), anteil(tt)};

  auto& t = f.Boxen[awbTeilzeiten];
  // Pair sums: tb and tu each join an n and an h class, and tn and th each join a b and a u class.
  // Each shows its share of tt.
  const long double tb = static_cast<long double>(a.tnb) + a.thb;
  const long double tu = static_cast<long double>(a.tnu) + a.thu;
  const long double tn = static_cast<long double>(a.tnb) + a.tnu;
  const long double th = static_cast<long double>(a.thb) + a.thu;
  t[0] = {QStringLiteral("tb"), {}, Zeit(tb), anteil(tb)};
  t[1] = {QStringLiteral("tu"), {}, Zeit(tu), anteil(tu)};
  t[2] = {QStringLiteral("tn"), {}, Zeit(tn), anteil(tn)};
  t[3] = {QStringLiteral("th"), {}, Zeit(th), anteil(th)};
}

void Material(tAWFelder& f, const tAuswertungMaterial& mat) {
  const auto s = [&mat](uint8_t klasse) { return static_cast<long double>(mat.GetSumme(klasse)); };
  // AE = classes 5 + 10, AF = 4 + 9, and AZ = class 11.
  const long double ae = s(5) + s(10);
  const long double af = s(4) + s(9);
  const long double az = s(11);
  long double summe = 0;
  // The total runs over every class in kKlassen, not only the ones shown above.
  for (uint8_t k : tAuswertungMaterial::kKlassen) summe += s(k);
  const auto zeile = [](const QString& caption, long double wert) { return tAWZeile{caption, {}, Zeit(wert), {}}; };
  const auto titel = [](int text) { return tAWZeile{GetLanguageText(text), {}, {}, {}}; };

  f.BoxCaption = {GetLanguageText(2219), QString(), GetLanguageText(2220), GetLanguageText(2221), QString()};
  auto& g = f.Boxen[awbGrundzeiten];
  g[0] = titel(2222);
  g[1] = zeile(QStringLiteral("AEF"), s(5));
  g[2] = zeile(QStringLiteral("AEZ"), s(10));
  g[3] = zeile(QStringLiteral("AE"), ae);
  g[4] = titel(2223);
  g[5] = zeile(QStringLiteral("AFH"), s(4));
  g[6] = zeile(QStringLiteral("AFT"), s(9));
  g[7] = zeile(QStringLiteral("AF"), af);
  g[8] = titel(2224);
  g[9] = zeile(QStringLiteral("AZ"), az);
  g[10] = {QStringLiteral("A"), QStringLiteral("AE+AF+AZ"), Zeit(ae + af + az), {}};

  auto& r = f.Boxen[awbRuestzeiten];
  r[0] = zeile(QStringLiteral("AA"), s(14));
  r[1] = zeile(GetLanguageText(2225), s(6));
  r[2] = zeile(QStringLiteral("AA+AS"), s(14) + s(6));
  r[3] = zeile(GetLanguageText(2226), s(12));
  r[4] = zeile(GetLanguageText(2227), s(13));
  r[5] = zeile(QStringLiteral("AP+AL"), s(12) + s(13));

  auto& h = f.Boxen[awbHauptNeben];
  // Class 0 has its own row.
  h[0] = zeile(QStringLiteral("AX"), s(0));
  h[1] = zeile(GetLanguageText(2215), summe);
}

}  // namespace

tAWFelder BelegeAWFelder(tZeitstudie& studie, const tAuswertung& a, const tAuswertungMaterial& material,
                         uint8_t listKind) {
  tAWFelder f;
  // Every box is sized before filling, so each row index used by either layout exists.
  for (int b = 0; b < kAWBoxen; ++b) f.Boxen[b].resize(static_cast<size_t>(kAWZeilen[b]));
  // Anything other than the material group goes to Menschlich; human only for kZAGruppeMensch,
  // otherwise the machine layout.
  if (listKind == kZAGruppeMaterial)
    Material(f, material);
  else
    Menschlich(f, studie, a, listKind == kZAGruppeMensch);

  if (StudyEinstKalk().LGStudie) {
    f.LGCaption = GetLanguageText(2206);
    QString lg;
    // EvaluationLGmitTRG decides whether the study rating counts trg. The rating is formatted at
    // width 5 with 2 decimals.
    FloatToStrWidth(5, 2, lg, studie.GetLGStudie(EvaluationLGmitTRG()));
    f.LGWert = lg + QStringLiteral(" %");
  }
  if (studie.HasZyklus()) {
    f.EpsCaption = QStringLiteral("e");
    // The epsilon is trimmed after the percent sign is appended.
    f.EpsWert = TrimStr(Zahl(10, a.ZyklusEpsilon) + QStringLiteral(" %"));
  }
  return f;
}
