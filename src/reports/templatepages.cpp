/*
 * Draws the report's template-based pages and its distribution-time page. Templates are command
 * lists loaded from the template folder, which is the folder set explicitly, else the
 * application's folder. Each template page draws its header, loads its template, installs
 * callbacks that supply field texts, labels and pictures, and replays the template onto the
 * document's recorder. The results page computes the evaluation in BerechneErgebnisWerte and maps
 * each template field number to text in ErgebnisText. The distribution page turns the study's
 * time-kind sums into tVerteilEingaben, formats them in BerechneVerteilWerte and draws boxed
 * blocks at fixed coordinates. Pages without their own study or choices fall back to the
 * evaluation's current study and to default choices.
 */
#include "reports/templatepages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/tvstream.h"
#include "base/text/fileroutines.h"
#include "base/text/numbertexts.h"
#include "base/text/stringroutines.h"
#include "evaluation/auswertungswerte.h"
#include "evaluation/evaluationaccess.h"
#include "frame/breloxapp.h"
#include "masterdata/einstkalk.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/parameter.h"
#include "masterdata/zaliste.h"
#include "media/mediaitem.h"
#include "printing/commandlist.h"
#include "printing/extendedprinter.h"
#include "printing/header.h"
#include "reports/containerpages.h"
#include "reports/reportchoices.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/studyaccess.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"
#include "study/zyklusdefinition.h"

namespace {

using Ext = long double;

// A page built without a study takes the evaluation's current study, or nil when no evaluation is
// available.
tZeitstudie* Aktuell(tZeitstudie* studie) {
  if (studie) return studie;
  return EvaluationAccess() ? EvaluationAccess()->GetZeitstudie() : nullptr;
}

// Nil choices read as a default-built object, created once on first use and shared by every page.
const tReportChoices& Auswahl(const tReportChoices* choices) {
  static const tReportChoices standard;
  return choices ? *choices : standard;
}

// A function-local static, so the folder string exists before its first use, whatever the order of
// static initialisation.
QString& Verzeichnis() {
  static QString v;
  return v;
}

// B(w, d): blanks for a zero, trimmed.
QString B(int w, int d, Ext x) {
  QString s;
  // The helper leaves the field blank for a zero value; the padding from the width is then trimmed
  // away.
  FloatToStrWidthBlankZero(w, d, s, x);
  return TrimStr(s);
}
// F(w, d): zeros included.
QString F(int w, int d, Ext x) {
  QString s;
  FloatToStrWidth(w, d, s, x);
  return s;
}

// Caption and subcaption are set before the header is drawn, because the header takes them from
// the document.
void Kopf(tPrintingEx& doc, int32_t pageNo, const QString& caption, const QString& subCaption) {
  doc.Caption = caption;
  doc.SubCaption = subCaption;
  DrawBRELOXHeader(doc, pageNo, doc.GetPrinter().GetClientWidth());
}

}  // namespace

QString VorlagenVerzeichnis() {
  // Order of choice: the folder set by SetVorlagenVerzeichnis, then the application's executable
  // path, then Qt's application folder.
  if (!Verzeichnis().isEmpty()) return Verzeichnis();
  if (tBreloxApp* app = BreloxApp()) return app->GetExePath();
  return QCoreApplication::applicationDirPath();
}

void SetVorlagenVerzeichnis(const QString& folder) { Verzeichnis() = folder; }

std::unique_ptr<TCommandList> LadeVorlage(const QString& name) {
  QString dir = VorlagenVerzeichnis();
  // A separator is added only when the folder lacks one, so "/x/t" becomes "/x/t/" and "/x/t/"
  // stays as it is.
  if (!dir.isEmpty() && !dir.endsWith(u'/') && !dir.endsWith(u'\\')) dir += u'/';
  const QString datei = FindFileAnyCase(dir + name);
  // Missing file, failed open and incomplete load each show their own message and answer nil, so
  // the calling page draws only its header.
  if (!QFileInfo(datei).isFile()) {
    ShowInfo(GetLanguageText(1980) + name + GetLanguageText(2801));
    return nullptr;
  }
  tTVFileStream s(datei, tTVFileStream::ModeRead);
  if (s.GetStatus() != 0) {
    ShowInfo(GetLanguageText(2800) + name + QStringLiteral("!"));
    return nullptr;
  }
  auto liste = TCommandList::LoadFromStream(&s);
  if (s.GetStatus() != 0) {
    // A template that did not load whole is not drawn: the page keeps its header.
    ShowInfo(GetLanguageText(2799) + name + QStringLiteral("!"));
    return nullptr;
  }
  return liste;
}

// ------------------------------------------------------------------ template pages

tVorlagenSeite::tVorlagenSeite(tPrintingEx* owner, int32_t pageNo, const tReportChoices* choices,
                               tZeitstudie* studie)
    : tPrintingPage(owner, pageNo, 1), Choices(choices), Studie(Aktuell(studie)) {}

// Any std::exception raised while loading or drawing is caught here and shown with the template's
// name, so the rest of the page and the report still print.
void tVorlagenSeite::ZeichneVorlage(const QString& name, const std::function<void(TCommandList&)>& zeichnen) {
  try {
    std::unique_ptr<TCommandList> vorlage = LadeVorlage(name);
    if (vorlage) zeichnen(*vorlage);
  } catch (const std::exception&) {
    ShowInfo(GetLanguageText(1769) + QStringLiteral(" ") + name + QStringLiteral("!"));
  }
}

TPageDeckblatt::TPageDeckblatt(tPrintingEx* owner, int32_t pageNo, const tReportChoices* choices,
                               tZeitstudie* studie)
    : tVorlagenSeite(owner, pageNo, choices, studie) {}

QString TPageDeckblatt::DatenText(const tZeitstudie* studie, int nr) {
  // Field 129 is a fixed language text. Any other field nr reads cover-sheet field nr + 1, so
  // template field 0 shows field 1. Without a study, the field is empty.
  if (nr == 129) return GetLanguageText(1768);
  if (!studie) return QString();
  return studie->GetDeckblatt().GetFeld(nr + 1);
}

void TPageDeckblatt::Draw() {
  tPrintingEx& doc = *Owner;
  doc.Caption = GetLanguageText(1662);
  DrawBRELOXHeader(doc, PageNo, doc.GetPrinter().GetClientWidth());
  const QString name = QString::fromLatin1(kDeckblattVorlage);
  ZeichneVorlage(name, [&](TCommandList& v) {
    tExtendedPrinter& p = doc.GetPrinter();
    // The move is repeated after scaling by 2 to the client width and page height, so the scaled
    // template still starts at y 260, below the header.
    v.MoveTo(0, 260);
    v.Scale(2, {p.GetClientWidth(), p.GetPageHeight()});
    v.MoveTo(0, 260);
    tMetaFileRecorder& r = *doc.Recorder;
    const tReportChoices& c = Auswahl(Choices);
    tZeitstudie* studie = Studie;
    // The callbacks capture local references and the study pointer. The data and object handlers
    // are reset after drawing, before those locals go out of scope. The empty label handler leaves
    // captions as the template has them.
    v.SetOnData([studie](const QString&, int16_t nr, QString& text) { text = DatenText(studie, nr); });
    v.SetOnLabel([](int32_t, int, QString&) {});
    v.SetOnDrawObject([&r, &c, studie](const QString& objekt, int x, int y, int w, int h) {
      const QImage* bild = nullptr;
      // The picture field draws the cover sheet's current media item into the field's rectangle;
      // with no items or no current item, the field stays empty.
      if (objekt == u"IMGDARSTELLUNG") {
        tMediaItems* items = studie ? studie->GetDeckblatt().GetMediaItems() : nullptr;
        if (tMediaItem* item = items ? items->GetCurrentItem() : nullptr) item->Draw(&r, tRect{x, y, x + w, y + h});
        return;
      }
      if (objekt == u"IMGARBEITSGEGENSTAND") bild = &c.BmpArbeitsgegenstand;
      else if (objekt == u"IMGMENSCH") bild = &c.BmpMensch;
      else if (objekt == u"IMGBETRIEBSMITTEL") bild = &c.BmpBetriebsmittel;
      // Bitmaps that were never loaded (LoadBitmaps not called, or a missing resource) are null
      // and are skipped.
      if (bild && !bild->isNull()) r.StretchDrawBitmap(*bild, true, x, y, w, h);
    });
    v.Draw(r);
    v.SetOnData(nullptr);
    v.SetOnDrawObject(nullptr);
  });
}

// ------------------------------------------------------------------ evaluation results

tErgebnisWerte BerechneErgebnisWerte(tZeitstudie& studie) {
  tErgebnisWerte w;
  // Computes the evaluation of the current work place, then the time-kind sums, and only after
  // that the material sums from the time-kind list.
  FillAuswertungAP(&studie, studie.GetAktAPlatzPos(), w.A);
  SumZAZeiten(studie.GetAktAPlatz(), false, false);
  if (tZAListe* za = StudyZeitarten()) w.M.Fill(*za);
  return w;
}

namespace {

QString MenschMaschine(tZeitstudie& z, tAPlatz& ap, int nr, const tErgebnisWerte& w) {
  const tAuswertung& a = w.A;
  const tParameter& p = z.GetParameter();
  const bool mensch = ap.GetZAListe() == kZAGruppeMensch;
  // L is the sum of tnb, thb, tnu and thu, widened before adding; it is the base of every share
  // field.
  const Ext L = static_cast<Ext>(a.tnb) + a.thb + a.tnu + a.thu;
  const Ext m = z.GetMenge();
  const bool zusatz = z.MitZusatzzeiten != 0;
  // With the surcharge setting on, tunbe is raised by the four surcharge percentages. For example,
  // tunbe 200 with 5 + 3 + 2 + 0 % gives 220.
  const Ext U = p.GetZunbeVerzuschlagt()
                    ? a.tunbe + (p.GetZer() + p.GetZvs() + p.GetZvp() + p.GetZsonst()) * a.tunbe / 100
                    : static_cast<Ext>(a.tunbe);
  // Pairs: the value in HM, then in minutes.
  auto paar = [&](int basis, Ext x, int breite = 8) { return B(breite, 2, nr == basis ? x : x / 100); };
  auto anteil = [&](Ext x) { return L > 0 ? B(8, 2, x / L * 100) : QString(); };
  // Fields come in triples: value, value / 100, then the share of L. For example, nr 56 (basis 54)
  // gives tnb / L * 100.
  auto dreier = [&](int basis, Ext x) { return nr - basis < 2 ? paar(basis, x) : anteil(x); };
  // Here the third field of the triple is the parameter's surcharge percentage instead of a share.
  auto prozent = [&](int basis, Ext x, Ext zuschlag) { return nr - basis < 2 ? paar(basis, x) : B(6, 2, zuschlag); };
  // Each test catches the fields up to its bound, so the order of the tests sets the ranges. For
  // example, nr 9 passes the test for 7 and gives prozent(8, ter, ...); 9 - 8 < 2, so the result
  // is ter / 100. In a pair, the basis gives the value as stored and basis + 1 gives it / 100:
  // 1234 gives "1234.00", then "12.34".
  if (nr <= 1) return paar(0, L);
  if (nr <= 3) return paar(2, a.tw);
  if (nr <= 5) return zusatz ? paar(4, z.GetZusZeitenTrg().GetSumme()) : QString();
  if (nr <= 7) return paar(6, a.tg);
  if (nr <= 10) return prozent(8, a.ter, p.GetZer());
  if (nr <= 13) return prozent(11, a.tvp, p.GetZvp());
  if (nr <= 16) return prozent(14, a.tvs, p.GetZvs());
  if (nr <= 19) return prozent(17, a.tsonst, p.GetZsonst());
  if (nr <= 22) return prozent(20, a.tflex, p.GetZflex());
  if (nr <= 24) return paar(23, U);
  if (nr == 25) return mensch ? B(6, 2, p.GetZunbe()) : QString();
  // These values can grow larger, so they get a width of 10 instead of 8.
  if (nr <= 27) return paar(26, a.te, 10);
  if (nr <= 29) return paar(28, a.trgOhneZusatz);
  if (nr <= 31) return paar(30, a.trg);
  if (nr <= 34) return prozent(32, p.GetZrer() * a.trg / 100, p.GetZrer());
  if (nr <= 37) return prozent(35, p.GetZrv() * a.trg / 100, p.GetZrv());
  if (nr <= 39) return paar(38, a.tr);
  // The quantity with its one decimal also from 1000 on (a width of 5 dropped it there).
  if (nr == 40) return B(8, 1, m);
  if (nr <= 42) return paar(41, m * a.te, 10);
  // The setup time per unit needs a quantity: without one the fields stay empty.
  const Ext trProM = m != 0 ? a.tr / m : 0;
  // With quantity 0, trProM is 0 and the per-unit setup fields are left empty rather than showing
  // 0.
  if (nr <= 44) return m != 0 ? paar(43, trProM, 10) : QString();
  if (nr <= 46) return m != 0 ? paar(45, a.te + trProM, 10) : QString();
  if (nr <= 48) return paar(47, m * a.te + a.tr, 10);
  // The unsurcharged and surcharge parts appear only for the human group, and only when the
  // surcharge actually raised U above tunbe.
  if (nr <= 50) return U > a.tunbe && mensch ? paar(49, a.tunbe) : QString();
  if (nr <= 52) return U > a.tunbe && mensch && p.GetZunbeVerzuschlagt() ? paar(51, U - a.tunbe) : QString();
  if (nr == 53) return p.GetWartezeitAnrechnung() && a.tw > 0 && mensch ? GetLanguageText(1772) : QString();
  if (nr <= 56) return dreier(54, a.tnb);
  if (nr <= 59) return dreier(57, a.thb);
  if (nr <= 62) return dreier(60, a.tnu);
  if (nr <= 65) return dreier(63, a.thu);
  // The total triple is L in both units and then a fixed 100 %.
  if (nr <= 68) return nr - 66 < 2 ? paar(66, L) : B(8, 2, 100);
  if (nr <= 71) return dreier(69, static_cast<Ext>(a.tnb) + a.thb);
  if (nr <= 74) return dreier(72, static_cast<Ext>(a.tnu) + a.thu);
  if (nr <= 77) return dreier(75, static_cast<Ext>(a.tnb) + a.tnu);
  if (nr <= 80) return dreier(78, static_cast<Ext>(a.thb) + a.thu);
  if (nr <= 92) {
    // Fields 81 .. 92 are three units times four quantities. For example, nr 86 gives art (86 -
    // 81) / 4 = 1 (minutes) and quantity index 1, so the result is te / 100 * 10.
    static const Ext kMengen[4] = {1, 10, 100, 1000};
    const int art = (nr - 81) / 4;  // 0 seconds, 1 minutes, 2 hours
    const Ext minuten = static_cast<Ext>(a.te) / 100;
    const Ext x = art == 0 ? minuten * 60 : art == 1 ? minuten : minuten / 60;
    return B(10, 2, x * kMengen[(nr - 81) % 4]);
  }
  if (nr <= 94) return zusatz ? paar(93, z.GetZusZeitenTg().GetSumme()) : QString();
  if (nr == 95)
    return mensch && StudyEinstKalk().LGStudie ? F(6, 2, z.GetLGStudie(EvaluationLGmitTRG())) + QStringLiteral(" %")
                                               : QString();
  if (nr == 96) {
    tZyklusDefinition* d = ap.GetZyklusDefinition();
    return d ? d->GetName() : GetLanguageText(1773);
  }
  if (nr == 97)
    return ap.GetZyklusDefinition() && a.ZyklusEpsilon != 0 ? B(6, 2, a.ZyklusEpsilon) + QStringLiteral(" %")
                                                            : QString();
  if (nr == 98) {
    if (!mensch) return QString();
    QString t;
    GetLGAuffuellenModusText(z.GetLGEinstellung().AuffuellModus, false, false, t);
    return t;
  }
  if (nr == 99) return tZeitstudie::GetErfassungstypName(z.GetErfassungstyp());
  if (nr == 100) {
    QString s;
    // The number of work places in the study, padded to 5 and then trimmed.
    IntToStrWidth(z.GetAPlatzListe().Count(), 5, s);
    return TrimStr(s);
  }
  if (nr == 101) return GetLanguageText(1775);
  if (nr == 102) return GetLanguageText(1776);
  return QString();
}

QString Material(int nr, const tErgebnisWerte& w) {
  const tAuswertungMaterial& m = w.M;
  // Sum of class k, widened for the sums below.
  auto c = [&m](uint8_t k) { return static_cast<Ext>(m.GetSumme(k)); };
  Ext alle = 0;
  for (uint8_t k : tAuswertungMaterial::kKlassen) alle += c(k);
  const Ext gruppe1 = c(0) + c(4) + c(5) + c(6) + c(9);
  const Ext werte[24] = {c(0),     c(4),     c(0) + c(4),  c(5),          c(6),          c(5) + c(6),
                         c(11),    c(12),    c(11) + c(12), c(9),         c(10),         c(13),
                         c(14),    gruppe1,  gruppe1,      c(10),         c(10),         c(11) + c(12),
                         c(11) + c(12), c(13), c(13),      c(14),         alle,          alle - c(14)};
  // Fields come in pairs: nr / 2 picks the value and an odd nr divides it by 100. For example, nr
  // 5 gives (c(0) + c(4)) / 100, and the bound of 47 in ErgebnisText keeps the index at 23 or
  // below.
  const Ext x = werte[nr / 2];
  return B(8, 2, nr % 2 == 0 ? x : x / 100);
}

}  // namespace

QString ErgebnisText(tZeitstudie& studie, tAPlatz& ap, int nr, const tErgebnisWerte& w) {
  // Negative numbers are empty. The material group has fields up to 47; the human and machine
  // groups have fields up to 102.
  if (nr < 0) return QString();
  if (ap.GetZAListe() == kZAGruppeMaterial) return nr <= 47 ? Material(nr, w) : QString();
  return nr <= 102 ? MenschMaschine(studie, ap, nr, w) : QString();
}

TPageErgebnisse::TPageErgebnisse(tPrintingEx* owner, int32_t pageNo, const tReportChoices* choices,
                                 tZeitstudie* studie)
    : tVorlagenSeite(owner, pageNo, choices, studie) {}

QString TPageErgebnisse::VorlagenName(uint8_t gruppe) {
  // Any group other than human and machine, material included, uses the material template.
  switch (gruppe) {
    case kZAGruppeMensch: return QString::fromLatin1(kErgebnisVorlageMensch);
    case kZAGruppeMaschine: return QString::fromLatin1(kErgebnisVorlageMaschine);
    default: return QString::fromLatin1(kErgebnisVorlageMaterial);
  }
}

void TPageErgebnisse::Draw() {
  tPrintingEx& doc = *Owner;
  tAPlatz* ap = Studie ? Studie->GetAktAPlatz() : nullptr;
  Kopf(doc, PageNo, GetLanguageText(1777), WorkPlaceSubCaption(Studie));
  // The counter is reset on every draw, so a rebuild from the preview evaluates again.
  Auswertungen = 0;
  // Without a current work place, only the header is printed.
  if (!ap) return;
  const uint8_t gruppe = ap->GetZAListe();
  ZeichneVorlage(VorlagenName(gruppe), [&](TCommandList& v) {
    tExtendedPrinter& p = doc.GetPrinter();
    v.MoveTo(0, 350);
    v.ScaleToWidth(p.GetClientWidth());
    v.MoveTo(0, 350);
    // A template that is still taller than the client area after fitting the width is scaled again
    // to the client height and placed at y 350 again.
    if (v.GetMaxY() > p.GetClientHeight()) {
      v.Scale(1, {p.GetClientHeight()});
      v.MoveTo(0, 350);
    }
    tZeitstudie& z = *Studie;
    std::unique_ptr<tErgebnisWerte> werte;
    // werte lives in the enclosing scope, so the value kept from the second evaluation serves all
    // later fields during v.Draw; the handler is cleared afterwards.
    v.SetOnData([&](const QString&, int16_t nr, QString& text) {
      // The first two fields evaluate; later ones read the second evaluation.
      if (Auswertungen < 2) {
        werte = std::make_unique<tErgebnisWerte>(BerechneErgebnisWerte(z));
        ++Auswertungen;
      }
      text = ErgebnisText(z, *ap, nr, *werte);
    });
    if (gruppe == kZAGruppeMensch) {
      // Labels tagged 1 .. 5 get the code of human time kinds 1, 3, 4, 8 and 9; tag 3, for
      // example, shows kind 4. Other tags keep the template's caption.
      v.SetOnLabel([](int32_t tag, int, QString& caption) {
        static const int kArten[5] = {1, 3, 4, 8, 9};
        if (tag < 1 || tag > 5) return;
        if (tZAListe* za = StudyZeitarten()) caption = za->GetCode(kZAGruppeMensch, kArten[tag - 1]);
      });
    }
    v.Draw(*doc.Recorder);
    v.SetOnData(nullptr);
  });
}

// ------------------------------------------------------------------ distribution times

namespace {
QString F82(double x) { return TrimStr(F(8, 2, x)); }
// A denominator of zero or below gives 0 instead of a division.
double Grad(double zaehler, double nenner) { return nenner > 0 ? zaehler / nenner * 100 : 0; }
}  // namespace

tVerteilWerte BerechneVerteilWerte(const tVerteilEingaben& e) {
  tVerteilWerte w;
  // The order G .. AZ matches the row names in tPageVerteil::Draw, with AZ at index 7.
  const double werte[8] = {e.G, e.Vsk, e.Vsv, e.Vp, e.Er, e.N, e.F, e.AZ};
  const QString null = QStringLiteral("0.00");
  // With G at 0 or below, every text of this part reads "0.00" and Zv is 0. The agreed Zp and the
  // key figures below are still computed in both cases.
  if (e.G > 0) {
    // Shares of AZ; with AZ at 0 or below, every share is 0.
    auto proz = [&](double x) { return F82(e.AZ > 0 ? x * 100 / e.AZ : 0); };
    for (int i = 0; i < 8; ++i) {
      w.HM[i] = F82(werte[i]);
      w.Proz[i] = i == 7 ? F82(100) : proz(werte[i]);
    }
    const double vs = e.Vsk + e.Vsv;
    const double v = vs + e.Vp;
    w.VsHM = F82(vs);
    w.VsProz = proz(vs);
    w.VpHM = F82(e.Vp);
    w.VpProz = proz(e.Vp);
    w.VHM = F82(v);
    w.VProz = proz(v);
    const double gnf = e.G + e.N + e.F;
    w.VskMal100 = F82(e.Vsk * 100);
    w.VsvMal100 = F82(e.Vsv * 100);
    w.VpMal100 = F82(e.Vp * 100);
    w.GNF = F82(gnf);
    w.GText = F82(e.G);
    // G above 0 and N, F not negative keep G + N + F above 0; a damaged study may not.
    const double zsk = gnf > 0 ? e.Vsk * 100 / gnf : 0;
    // G is above 0 in this branch, so Zsv divides by it without a guard.
    const double zsv = e.Vsv * 100 / e.G;
    const double zp = gnf > 0 ? e.Vp * 100 / gnf : 0;
    w.Zsk = F82(zsk);
    w.Zsv = F82(zsv);
    w.Zp = F82(zp);
    // For example, zsk 4, zsv 2 and computed zp 3 give Zv 9; with agreed Zp 5 chosen instead, Zv
    // is 11.
    w.ZvWert = zsk + zsv + (e.MitVereinbartemZp ? e.ZpVereinbart : zp);
    w.Zv = F82(w.ZvWert);
  } else {
    for (int i = 0; i < 8; ++i) w.HM[i] = w.Proz[i] = null;
    w.VsHM = w.VsProz = w.VpHM = w.VpProz = w.VHM = w.VProz = null;
    w.VskMal100 = w.VsvMal100 = w.VpMal100 = w.GNF = w.GText = w.Zsk = w.Zsv = w.Zp = null;
    w.ZvWert = 0;
    w.Zv = F82(0);
  }
  w.ZpVereinbart = F82(e.ZpVereinbart);
  // For example, m 10, te 5 and tr 20 give T = 70; the Rüstzeitgrad is then 20 / 70 * 100, which
  // is 28.57.
  const double t = e.m * e.te + e.tr;
  const double aznf = e.AZ - e.N - e.F;
  const double aztr = e.AZ - e.tR;
  const double aznftr = e.AZ - e.N - e.F - e.tR;
  w.T = F82(t);
  w.AZNF = F82(aznf);
  w.Zeitgrad = F82(Grad(t, aznf));
  w.th = F82(e.th);
  w.AZtR = F82(aztr);
  w.Hauptnutzungsgrad = F82(Grad(e.th, aztr));
  w.AZNFtR = F82(aznftr);
  w.Gesamtnutzungsgrad = F82(Grad(aznftr, aztr));
  w.tr = F82(e.tr);
  w.Ruestzeitgrad = F82(Grad(e.tr, t));
  return w;
}

tVerteilEingaben VerteilEingaben(tZeitstudie& studie, bool mitVereinbartemZp) {
  tVerteilEingaben e;
  tAPlatz* ap = studie.GetAktAPlatz();
  // Without a work place, the inputs stay at their defaults, so the page shows the zero texts.
  if (!ap) return e;
  const uint8_t gruppe = ap->GetZAListe();
  // The sums use the calculation setting ARVerteil, which decides the distribution handling.
  SumZAZeiten(ap, false, StudyEinstKalk().ARVerteil);
  tZAGruppenSummen s;
  GetZAGruppenSummen(s, gruppe);
  tAuswertung a;
  FillAuswertungAP(&studie, studie.GetAktAPlatzPos(), a);
  e.G = s.G;
  e.Vsk = s.Vsk;
  e.Vsv = s.Vsv;
  e.Vp = s.Vp;
  e.Er = s.Er;
  e.AZ = s.AZ;
  e.N = a.SummeN;
  e.F = a.SummeF;
  if (tZAListe* za = StudyZeitarten()) {
    for (int n = 1; n <= za->GetCount(gruppe); ++n) {
      const tZA* art = za->GetZA(gruppe, n);
      if (!art) continue;
      const uint8_t k = art->GetKlasse();
      // th collects classes 5 and 10, and tR collects classes 1 to 3, over every time kind of the
      // group.
      if (k == 5 || k == 10) e.th += art->Summe;
      if (k == 1 || k == 2 || k == 3) e.tR += art->Summe;
    }
  }
  e.m = static_cast<double>(studie.GetMenge());
  e.te = a.te;
  e.tr = a.tr;
  e.ZpVereinbart = static_cast<double>(studie.GetParameter().GetZvp());
  e.MitVereinbartemZp = mitVereinbartemZp;
  return e;
}

tPageVerteil::tPageVerteil(tPrintingEx* owner, bool mitKennzahlen, int32_t pageNo, const tReportChoices* choices,
                           tZeitstudie* studie)
    : tPrintingPage(owner, pageNo, 1), MitKennzahlen(mitKennzahlen), Choices(choices), Studie(Aktuell(studie)) {}

// From a width of 1601, the 890-wide block ends at the right edge: 2000 gives 1110. Narrower pages
// start it at 710, so 1600 also ends at the edge.
int32_t tPageVerteil::BerechnungX(int32_t clientWidth) { return clientWidth < 1601 ? 710 : clientWidth - 890; }

// A is where the formula starts and Bx is the box's right edge, with Bx = A + 1120. 2000 gives
// {880, 2000}; widths below 1521 keep {400, 1520}.
std::pair<int32_t, int32_t> tPageVerteil::KennzahlenAB(int32_t clientWidth) {
  if (clientWidth < 1521) return {400, 1520};
  return {clientWidth - 1120, clientWidth};
}

void tPageVerteil::Draw() {
  tPrintingEx& doc = *Owner;
  const bool vereinbart = Auswahl(Choices).RGrpVerteilzeit == 1;
  const tVerteilWerte w =
      BerechneVerteilWerte(Studie ? VerteilEingaben(*Studie, vereinbart) : tVerteilEingaben{});
  Kopf(doc, PageNo, MitKennzahlen ? GetLanguageText(1770) : QStringLiteral("Verteilzeiten"),
       WorkPlaceSubCaption(Studie));
  tMetaFileRecorder& r = *doc.Recorder;
  // A clear brush makes the rectangles draw as frames only, so they do not cover text drawn before
  // them.
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  platform::tCanvasFont& font = r.GetFont();
  font.Name = QStringLiteral("Arial");
  font.Height = -35;
  font.Color = Qt::black;
  font.Style = 0;
  platform::tCanvasPen& pen = r.GetPen();
  pen.Color = Qt::black;
  pen.Style = platform::tPenStyle::Solid;
  pen.Width = 1;
  // Every block is built from rows of this height, so all the offsets below are multiples of Z.
  constexpr int Z = 45;  // row height
  auto zelle = [](int x1, int y, int x2) { return tRect{x1, y, x2, y + Z}; };
  // The cell routines write at the x they compute: the alignment is the caller's.
  auto links = [&](int x1, int y, int x2, const QString& t) {
    r.SetTextAlign(platform::TA_LEFT);
    doc.DrawTextLeft(zelle(x1, y, x2), 10, t, false);
  };
  auto rechts = [&](int x1, int y, int x2, const QString& t) {
    r.SetTextAlign(platform::TA_RIGHT);
    doc.DrawTextRight(zelle(x1, y, x2), 10, t);
  };
  auto mitte = [&](int x1, int y, int x2, const QString& t) {
    r.SetTextAlign(platform::TA_LEFT);
    doc.DrawTextCenter(zelle(x1, y, x2), t);
  };
  auto stil = [&](int s) { font.Style = s; };
  const int32_t breite = doc.GetPrinter().GetClientWidth();

  // Left block: the time-kind shares.
  int y = 350;
  stil(platform::fsBold | platform::fsItalic);
  links(0, y, 250, QStringLiteral("Zeitartanteile"));
  stil(0);
  mitte(250, y, 450, QStringLiteral("HM"));
  mitte(460, y, 660, QStringLiteral("%"));
  y += Z;
  // One frame holds all eight rows; the line drawn before the AZ row sets the total apart.
  r.Rectangle(0, y, 660, y + 8 * Z);
  static const char* const kNamen[8] = {"G", "Vsk", "Vsv", "Vp", "Er", "N", "F", "AZ"};
  for (int i = 0; i < 8; ++i) {
    if (i == 7) {
      r.MoveTo(0, y);
      r.LineTo(660, y);
    }
    links(0, y, 250, QString::fromLatin1(kNamen[i]));
    rechts(250, y, 450, w.HM[i]);
    rechts(460, y, 660, w.Proz[i]);
    y += Z;
  }
  y += Z;
  stil(platform::fsBold | platform::fsItalic);
  links(0, y, 250, QStringLiteral("Verteilzeiten"));
  stil(0);
  mitte(250, y, 450, QStringLiteral("HM"));
  mitte(460, y, 660, QStringLiteral("%"));
  y += Z;
  r.Rectangle(0, y, 660, y + 3 * Z);
  const QString vz[3][3] = {{QStringLiteral("Vs"), w.VsHM, w.VsProz},
                            {QStringLiteral("Vp"), w.VpHM, w.VpProz},
                            {QStringLiteral("V"), w.VHM, w.VProz}};
  for (int i = 0; i < 3; ++i) {
    links(0, y, 250, vz[i][0]);
    rechts(250, y, 450, vz[i][1]);
    rechts(460, y, 660, vz[i][2]);
    // y stays on the V row, so the agreed-Zp box below is placed relative to that row.
    if (i < 2) y += Z;
  }
  auto vereinbartText = [&](int x, int yZeile) {
    // The note is drawn smaller, and the height is restored to -35 so that later cells keep the
    // normal size.
    font.Height = -25;
    r.SetTextAlign(platform::TA_LEFT);
    r.TextOut(x, yZeile + 20, QStringLiteral("(vereinbart)"));
    font.Height = -35;
  };
  if (vereinbart) {
    // A box of three rows from three rows below the top of the V row.
    const int top = y + 3 * Z;
    r.Rectangle(0, top, 660, top + 3 * Z);
    const int mittel = top + Z;
    stil(platform::fsBold);
    links(0, mittel, 250, QStringLiteral("Zp"));
    // The note starts just after the bold "Zp", which the cell routine draws 10 in from the left.
    const int xZp = 10 + r.TextWidth(QStringLiteral("Zp"));
    stil(0);
    vereinbartText(xZp + 5, mittel);
    mitte(250, mittel, 450, QStringLiteral("="));
    rechts(450, mittel, 650, w.ZpVereinbart + QStringLiteral("%"));
  }

  // Right block: the calculation of the distribution surcharges.
  const int x0 = BerechnungX(breite);
  // The right block starts at the same top, 350, as the left block.
  y = 350;
  stil(platform::fsBold | platform::fsItalic);
  links(x0, y, x0 + 890, QStringLiteral("Berechnung der Verteilzeitzuschläge"));
  stil(0);
  y += Z;
  // Each fraction takes a 3-row frame and then a 1-row gap before the next one.
  auto bruch = [&](const QString& name, const QString& zaehlerText, const QString& zaehler,
                   const QString& nennerText, const QString& nenner, const QString& ergebnis) {
    r.Rectangle(x0, y, x0 + 890, y + 3 * Z);
    mitte(x0 + 170, y, x0 + 370, zaehlerText);
    rechts(x0 + 440, y, x0 + 640, zaehler);
    const int m = y + Z;
    stil(platform::fsBold);
    links(x0, m, x0 + 100, name);
    stil(0);
    mitte(x0 + 110, m, x0 + 160, QStringLiteral("="));
    r.MoveTo(x0 + 170, m + 22);
    r.LineTo(x0 + 370, m + 22);
    mitte(x0 + 380, m, x0 + 430, QStringLiteral("="));
    r.MoveTo(x0 + 440, m + 22);
    r.LineTo(x0 + 640, m + 22);
    mitte(x0 + 650, m, x0 + 700, QStringLiteral("="));
    rechts(x0 + 710, m, x0 + 890, ergebnis + QStringLiteral("%"));
    mitte(x0 + 170, m + Z, x0 + 370, nennerText);
    rechts(x0 + 440, m + Z, x0 + 640, nenner);
    y += 4 * Z;
  };
  bruch(QStringLiteral("Zsk"), QStringLiteral("Vsk * 100"), w.VskMal100, QStringLiteral("G + N + F"), w.GNF, w.Zsk);
  // Zsv uses G alone as the denominator, matching its calculation.
  bruch(QStringLiteral("Zsv"), QStringLiteral("Vsv * 100"), w.VsvMal100, QStringLiteral("G"), w.GText, w.Zsv);
  bruch(QStringLiteral("Zp"), QStringLiteral("Vp * 100"), w.VpMal100, QStringLiteral("G + N + F"), w.GNF, w.Zp);
  r.Rectangle(x0, y, x0 + 890, y + 3 * Z);
  {
    const int m = y + Z;
    stil(platform::fsBold);
    links(x0, m, x0 + 100, QStringLiteral("Zv"));
    stil(0);
    mitte(x0 + 110, m, x0 + 160, QStringLiteral("="));
    const QString summe = QStringLiteral("Zsv + Zsk + Zp");
    if (vereinbart) {
      links(x0 + 170, m, x0 + 640, summe);
      vereinbartText(x0 + 170 + 10 + r.TextWidth(summe) + 5, m);
    } else {
      mitte(x0 + 170, m, x0 + 640, summe);
    }
    mitte(x0 + 650, m, x0 + 700, QStringLiteral("="));
    rechts(x0 + 710, m, x0 + 890, w.Zv + QStringLiteral("%"));
  }

  if (!MitKennzahlen) return;
  // The key figures of the study.
  const auto [A, Bx] = KennzahlenAB(breite);
  // The left block ends at 1205 at most, with the agreed box, and the right block ends at 1070, so
  // the key figures start below both at 1390.
  y = 350 + 1040;
  stil(platform::fsBold | platform::fsItalic);
  links(0, y, A, QStringLiteral("Kennzahlen der Zeitstudie"));
  stil(0);
  // Without a study, the quantity shown is 0.
  rechts(0, y, Bx, QStringLiteral("(Stückzahl m = %1)").arg(TrimStr(F(6, 2, Studie ? Studie->GetMenge() : 0))));
  y += Z;
  // The key-figure rows use the same 3-row frame and 1-row gap as the fractions, with the formula
  // starting at A.
  auto kennzahl = [&](const QString& name, const QString& zaehlerText, const QString& zaehler,
                      const QString& nennerText, const QString& nenner, const QString& ergebnis) {
    r.Rectangle(0, y, Bx, y + 3 * Z);
    mitte(A + 70, y, A + 300, zaehlerText);
    rechts(A + 520, y, A + 720, zaehler);
    const int m = y + Z;
    stil(platform::fsBold);
    links(0, m, A, name);
    stil(0);
    mitte(A + 10, m, A + 60, QStringLiteral("="));
    r.MoveTo(A + 70, m + 22);
    r.LineTo(A + 300, m + 22);
    mitte(A + 310, m, A + 360, QStringLiteral("*"));
    mitte(A + 370, m, A + 450, QStringLiteral("100"));
    mitte(A + 460, m, A + 510, QStringLiteral("="));
    r.MoveTo(A + 520, m + 22);
    r.LineTo(A + 720, m + 22);
    mitte(A + 730, m, A + 780, QStringLiteral("*"));
    mitte(A + 790, m, A + 870, QStringLiteral("100"));
    mitte(A + 880, m, A + 930, QStringLiteral("="));
    rechts(A + 940, m, A + 1120, ergebnis + QStringLiteral("%"));
    mitte(A + 70, m + Z, A + 300, nennerText);
    rechts(A + 520, m + Z, A + 720, nenner);
    y += 4 * Z;
  };
  kennzahl(QStringLiteral("Zeitgrad"), QStringLiteral("tr + m * te"), w.T, QStringLiteral("AZ - N - F"), w.AZNF,
           w.Zeitgrad);
  kennzahl(QStringLiteral("Hauptnutzungsgrad"), QStringLiteral("th"), w.th, QStringLiteral("AZ - tr"), w.AZtR,
           w.Hauptnutzungsgrad);
  kennzahl(QStringLiteral("Gesamtnutzungsgrad"), QStringLiteral("AZ - N - F - tr"), w.AZNFtR,
           QStringLiteral("AZ - tr"), w.AZtR, w.Gesamtnutzungsgrad);
  kennzahl(QStringLiteral("Rüstzeitgrad"), QStringLiteral("tr"), w.tr, QStringLiteral("tr + m * te"), w.T,
           w.Ruestzeitgrad);
}
