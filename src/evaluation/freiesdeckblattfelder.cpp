/*
 * Fills the free cover sheet. BelegeFelderFreiesDeckblatt writes its texts and numbered values
 * from the evaluation of the current work place, the time-kind group sums and the human time
 * kinds. BelegeFreieListen rebuilds its two lists: one entry per measuring point and one per
 * sequence section. Both entry points throw a developer exception for a null study or sheet before
 * touching anything. Most times pass through F into the form's time unit, while the degree fields
 * use the raw HM values.
 */
#include "evaluation/freiesdeckblattfelder.h"

#include "base/collections/collection.h"
#include "base/fields/beschreibung.h"
#include "base/lang/languagetexts.h"
#include "base/settings/tedisplaysettings.h"
#include "base/stream/exceptions.h"
#include "base/text/codepage.h"
#include "base/text/numbertexts.h"
#include "base/text/stringroutines.h"
#include "evaluation/auswertungswerte.h"
#include "evaluation/evaluationaccess.h"
#include "evaluation/stdbemerkungtext.h"
#include "masterdata/einstkalk.h"
#include "masterdata/grundliste.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/parameter.h"
#include "masterdata/stammapp.h"
#include "masterdata/stdbemerkung.h"
#include "masterdata/zaliste.h"
#include "masterdata/zusatzdaten.h"
#include "study/aabemerkungen.h"
#include "study/ablaufabschnitt.h"
#include "study/ablauftext.h"
#include "study/agendaitem.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/auswertung.h"
#include "study/deckblatt.h"
#include "study/formasaa.h"
#include "study/formasmp.h"
#include "study/freiesdeckblatt.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/protokollliste.h"
#include "study/stoerungstexte.h"
#include "study/studyaccess.h"
#include "study/zeiteinheiten.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"
#include "study/zyklusdefinition.h"

namespace {

using Ext = long double;

void PruefeArgumente(const tZeitstudie* study, const tFreiesDeckblatt* deckblatt, const char* routine) {
  if (!study) throw EDevException(QStringLiteral("Ungültige Zeitstudieninstanz."), QString::fromLatin1(routine));
  if (!deckblatt) throw EDevException(QStringLiteral("Ungültige Deckblattinstanz."), QString::fromLatin1(routine));
}

// Every value converted here passes through float precision before the conversion.
Ext F(Ext hm) { return ConvertFormularZeit(static_cast<float>(hm)); }

// A time without its seconds (the last three characters).
QString OhneSekunden(const QString& zeit) { return zeit.left(qMax<qsizetype>(0, zeit.size() - 3)); }

// A supplementary text: its bytes up to the terminating zero, Windows code page.
QString Ergaenzung(const tBeschreibung& b) {
  QByteArray bytes = b.Bytes();
  // Bytes after the first zero are dropped; without a zero the whole buffer is converted.
  if (const qsizetype z = bytes.indexOf('\0'); z >= 0) bytes.truncate(z);
  return AnsiToUnicode(bytes);
}

// The accumulators of the human list: A over classes 1..14 and the parts of the degrees.
struct MenschSummen {
  // A sums classes 1 to 14, An class 11, Af class 12, Ar classes 1 to 3, and Ah classes 5 and 10.
  Ext A = 0, An = 0, Af = 0, Ar = 0, Ah = 0;
};

MenschSummen SummenMensch() {
  MenschSummen s;
  const tZAListe* za = StudyZeitarten();
  // Without a time-kind list all sums stay 0, and the degree fields then fall to 0 through their
  // guards.
  if (!za) return s;
  for (int n = 1; n <= za->GetCount(kZAGruppeMensch); ++n) {
    const tZA* z = za->GetZA(kZAGruppeMensch, n);
    if (!z) continue;
    const uint8_t k = z->GetKlasse();
    const Ext v = z->Summe;
    if (k >= 1 && k <= 14) s.A += v;
    if (k == 11) s.An += v;
    if (k == 12) s.Af += v;
    if (k == 1 || k == 2 || k == 3) s.Ar += v;
    if (k == 5 || k == 10) s.Ah += v;
  }
  return s;
}

}  // namespace

void BelegeFelderFreiesDeckblatt(tZeitstudie* study, tFreiesDeckblatt* fd) {
  PruefeArgumente(study, fd, "BelegeFelderFreiesDeckblatt");
  // Without sequence sections no evaluation is done: a and g stay default-constructed, and only
  // the texts up to the task field are written.
  const bool mitAbschnitten = study->HasAblaufabschnitte();
  tAPlatz* ap = study->GetAktAPlatz();
  tAuswertung a;
  tZAGruppenSummen g;
  if (mitAbschnitten) {
    FillAuswertungAP(study, study->GetAktAPlatzPos(), a);
    SumZAZeiten(ap, false, false);
    GetZAGruppenSummen(g, ap ? ap->GetZAListe() : 0);
  }

  // The texts written always.
  fd->SetText(1, study->GetDateinameKurz());
  fd->SetText(2, tZeitstudie::GetErfassungstypName(study->GetErfassungstyp()));
  fd->SetText(3, study->GetProtokoll().Count() > 0 ? QStringLiteral("Protokoll vorhanden") : QString());
  // An unknown position blanks field 4 so that no earlier text survives; the number has width 3.
  if (tAPlatz* aktuell = study->GetAPlatzListe().GetAPlatz(study->GetAktAPlatzPos())) {
    QString nr;
    IntToStrWidth(aktuell->GetNr(), 3, nr);
    fd->SetText(4, nr + QStringLiteral(": ") + aktuell->GetName());
  } else {
    fd->SetText(4, QString());
  }
  fd->SetText(tFreiesDeckblatt::kFeldAufgabe, study->GetDeckblatt().GetFeld(4));
  if (!mitAbschnitten) return;

  // Texts from the periods and settings.
  tCollection& perioden = study->GetPerioden();
  if (perioden.Count() > 0) {
    // A first or last period of another type fails the cast and leaves its fields untouched.
    const auto* erste = dynamic_cast<const tAgendaItem*>(perioden.At(0));
    const auto* letzte = dynamic_cast<const tAgendaItem*>(perioden.At(perioden.Count() - 1));
    const QString bis = QStringLiteral(" ") + GetLanguageText(907) + QStringLiteral(" ");
    if (erste) {
      fd->SetText(5, erste->GetStartDatumStr());
      // The seconds are cut from the time, so 07:30:15 becomes 07:30.
      fd->SetText(6, erste->GetStartDatumStr() + bis + OhneSekunden(erste->GetStartZeitStr()));
    }
    if (letzte) fd->SetText(7, letzte->GetEndeDatumStr() + bis + OhneSekunden(letzte->GetEndeZeitStr()));
  }
  const tLGEinstellung& lg = study->GetLGEinstellung();
  QString fuell;
  GetLGAuffuellenModusText(lg.AuffuellModus, true, false, fuell);
  // Variants 0 to 3 append texts 1017 to 1020; a higher variant appends nothing.
  if (lg.AuffuellVariante <= 3) fuell += GetLanguageText(1017 + lg.AuffuellVariante);
  fd->SetText(8, fuell);
  // Without a cycle, field 9 is not written and keeps its earlier text.
  if (ap && ap->HasZyklus() && ap->GetZyklusDefinition()) fd->SetText(9, ap->GetZyklusDefinition()->GetName());
  QString einheit;
  // Field 10 stays empty unless the calculation setting asks for the unit in forms.
  if (StudyEinstKalk().EinheitinFormular)
    GetUnitName(static_cast<uint16_t>(TeDisplaySettings().teeinheit), true, einheit);
  fd->SetText(10, einheit);

  // The values.
  const tParameter& p = study->GetParameter();
  const bool zusatz = study->MitZusatzzeiten != 0;
  const Ext m = study->GetMenge();
  // tt leaves out the waiting time tw, which field 13 adds back.
  const Ext tt = static_cast<Ext>(a.tnb) + a.thb + a.tnu + a.thu;
  const Ext te = F(a.te);
  // Fields 38 to 40 scale the converted te by 10, 100 and 1000. Field 23 is quantity times te, and
  // field 24 adds tr to it. Fields 42 to 44 are not converted: 44 is 6000 / te from the raw te.
  const struct {
    uint16_t nr;
    Ext wert;
  } werte[] = {
      {11, F(tt)},
      {12, F(a.tw)},
      {13, F(a.tw) + F(tt)},
      {14, zusatz ? F(study->GetZusZeitenTg().GetSumme()) : 0},
      {15, F(a.tg)},
      {16, F(a.ter)},
      {17, F(a.tvp)},
      {18, F(a.tvs)},
      {19, F(a.tunbe)},
      {20, F(a.tflex)},
      {tFreiesDeckblatt::kFeldTsonst, F(a.tsonst)},
      {21, m},
      {22, te},
      {23, m * te},
      {24, F(a.tr) + m * te},
      {25, F(a.trgOhneZusatz)},
      {26, zusatz ? F(study->GetZusZeitenTrg().GetSumme()) : 0},
      {27, F(p.GetZrer() * a.trg / 100)},
      {28, F(p.GetZrv() * a.trg / 100)},
      {29, F(a.tr)},
      {30, F(a.tnb)},
      {31, F(a.tnu)},
      {32, F(a.thb)},
      {33, F(a.thu)},
      {34, F(static_cast<Ext>(a.tnb) + a.thb)},
      {35, F(static_cast<Ext>(a.tnu) + a.thu)},
      {36, F(static_cast<Ext>(a.tnb) + a.tnu)},
      {37, F(static_cast<Ext>(a.thb) + a.thu)},
      {38, te * 10},
      {39, te * 100},
      {40, te * 1000},
      {41, F(static_cast<Ext>(a.te) - a.tunbe)},
      {42, a.ZyklusEpsilon},
      {43, study->GetLGStudie(EvaluationLGmitTRG())},
      {44, a.te > 0 ? 6000 / static_cast<Ext>(a.te) : 0},
      {45, F(static_cast<Ext>(a.tg) + a.tunbe)},
  };
  // The table is written in its order; the tsonst field sits between 20 and 21.
  for (const auto& w : werte) fd->SetWert(w.nr, w.wert);

  // The group sums in HM and their shares.
  const Ext G = g.G, Vsk = g.Vsk, Vsv = g.Vsv, Vp = g.Vp, Er = g.Er, N = g.N, Fz = g.F, AZ = g.AZ;
  const bool mitG = G > 0;
  // The shares are computed only when G is positive. For example, G 400, N 50, Fz 50 and Vsk 25
  // give zsk = 25 × 100 / 500 = 5. zsv is taken against G alone, and anteil against AZ.
  const Ext zsk = mitG ? Vsk * 100 / (G + N + Fz) : 0;
  const Ext zsv = mitG ? Vsv * 100 / G : 0;
  const Ext zp = mitG ? Vp * 100 / (G + N + Fz) : 0;
  const auto anteil = [&](Ext x) { return mitG ? x * 100 / AZ : Ext{0}; };
  const struct {
    uint16_t nr;
    Ext wert;
  } gruppen[] = {
      {53, AZ}, {54, G}, {55, Vsk}, {56, Vsv}, {57, Vp}, {58, Er}, {59, N}, {60, Fz},
      {61, Vsk + Vsv}, {62, Vp + Vsk + Vsv}, {63, zsk}, {64, zsv}, {65, zp}, {66, zsk + zsv + zp},
      {4172, anteil(G)}, {4173, anteil(Vsk)}, {4174, anteil(Vsv)}, {4175, anteil(Vp)},
      {4176, anteil(Er)}, {4177, anteil(N)}, {4178, anteil(Fz)},
  };
  for (const auto& w : gruppen) fd->SetWert(w.nr, w.wert);

  // The degrees, over the human time kinds whatever the work place's kind; te and tr in HM.
  const MenschSummen s = SummenMensch();
  const Ext teHM = a.te, trHM = a.tr;
  const Ext arbeit = s.A - s.An - s.Af;
  const Ext ohneRuesten = s.A - s.Ar;
  // Field 67 takes the target time against working time without classes 11 and 12. For example, m
  // 10, te 5, tr 20 and a working time of 100 give (50 + 20) × 100 / 100 = 70.
  fd->SetWert(67, arbeit > 0 ? (m * teHM + trHM) * 100 / arbeit : 0);
  // Fields 68 and 69 are shares of the human time without the set-up classes 1 to 3.
  fd->SetWert(68, ohneRuesten > 0 ? s.Ah * 100 / ohneRuesten : 0);
  fd->SetWert(69, ohneRuesten > 0 ? (s.A - s.An - s.Af - s.Ar) * 100 / ohneRuesten : 0);
  // Field 70 is the set-up share of the total target: tr 20 and m × te 50 give 20 × 100 / 70,
  // about 28.57.
  fd->SetWert(70, m * teHM + trHM > 0 ? trHM * 100 / (trHM + m * teHM) : 0);
}

void BelegeFreieListen(tZeitstudie* study, tFreiesDeckblatt* fd, bool mpSortAblaufNr, bool mpMitUnterbrechungen,
                       bool aaSortAblaufNr, uint16_t classWord) {
  PruefeArgumente(study, fd, "BelegeFreieListen");
  tFormasMPColl* mpColl = fd->GetMPColl();
  tFormasAAColl* aaColl = fd->GetAAColl();
  // A sheet without either list is rejected like a null sheet, before any list is emptied.
  if (!mpColl || !aaColl) {
    throw EDevException(QStringLiteral("Ungültige Deckblattinstanz."), QStringLiteral("BelegeFreieListen"));
  }
  mpColl->FreeAll();
  // The point list is marked unsorted and is set to sorted only after an explicit Sort below.
  mpColl->Sortiert = 0;
  tAPlatz* ap = study->GetAktAPlatz();
  // Here the sections are asked of the work place, not of the study as in
  // BelegeFelderFreiesDeckblatt.
  const bool mitAbschnitten = ap && ap->HasAblaufabschnitte();
  const tZAListe* za = StudyZeitarten();
  const uint8_t g = ap ? ap->GetZAListe() : 0;
  const tAABemerkungen* bemerkungen = study->GetBemerkungen();
  // A remark number of 0, or a study without remarks, gives an empty text.
  const auto bemerkung = [&](uint16_t nr) { return nr != 0 && bemerkungen ? bemerkungen->GetBemerkung(nr) : QString(); };
  const auto zeitartDesTexts = [&](const tAblauftext* text) -> int { return text ? text->GetZeitart(g) : 0; };
  const auto klasseDesTexts = [&](const tAblauftext* text) -> uint8_t {
    // Time kind and class are looked up in the work place's time-kind list g; without a text or
    // list the class is 0.
    return text && za ? za->GetKlasse(g, zeitartDesTexts(text)) : 0;
  };

  if (mitAbschnitten) {
    tMPListe* punkte = ap->GetMPListe();
    // The point list is prepared once before the loop reads its times.
    punkte->SetIndexFZ();
    punkte->SaveEZ();
    Ext r = 0;
    for (int i = 1; i <= punkte->Count(); ++i) {
      tMesspunkt* p = punkte->GetMesspunkt(i);
      if (!p) continue;
      const uint8_t ub = p->GetUBKennung();
      // Without interruptions, points with a marker above 1 are left out. Marker 1 stays and is
      // labelled "UB".
      if (!mpMitUnterbrechungen && ub > 1) continue;
      const tAblauftext* text = study->GetAblauftext(p->GetAANr());
      const uint8_t klasse = klasseDesTexts(text);
      auto mp = std::make_unique<tFormasMP>(fd);
      mp->MessPunktNr = static_cast<uint16_t>(i);
      mp->AblaufNr = p->GetAANr();
      if (!mpMitUnterbrechungen) {
        mp->Einzelzeit = punkte->GetEZKette(i);
        r += mp->Einzelzeit;
        // The progress time is the running sum truncated to an integer. For example, single times
        // 12.4 and 7.8 give 12 and then 20.
        mp->Fortschrittszeit = static_cast<int32_t>(r);
        mp->Leistungsgrad = punkte->GetLGKette(i, klasse);
      } else {
        const auto* voll = dynamic_cast<const tTaluMesspunkt*>(p);
        // With interruptions, a point of the full type gives its saved single time, and any other
        // point gives the list's single time.
        mp->Einzelzeit = voll ? voll->SavedEZ : punkte->GetEZ(i);
        mp->Fortschrittszeit = p->FZ;
        mp->Leistungsgrad = p->GetEffektivLG(klasse);
      }
      mp->Arbeitskraefte = p->GetAK();
      mp->Bezugsmenge = p->GetBZM();
      switch (ub) {
        case 1:
          mp->Unterbrechung = mpMitUnterbrechungen ? GetLanguageText(1757) : QStringLiteral("UB");
          break;
        case 2: mp->Unterbrechung = GetLanguageText(1758); break;
        case 3: mp->Unterbrechung = GetLanguageText(1759); break;
        default: mp->Unterbrechung = QStringLiteral("--"); break;
      }
      if (text) {
        mp->Code = text->GetCode();
        mp->Text = text->GetText();
        mp->Zeitart = za ? za->GetCode4(g, zeitartDesTexts(text)) : QString();
      }
      mp->KennungNr = p->GetKennung();
      // The fault text is looked up only for a nonzero marker and when fault texts are loaded.
      if (mp->KennungNr != 0 && StoerungsTexte()) mp->KennungText = StoerungsTexte()->GetText(mp->KennungNr);
      mp->BemerkungNr = p->GetBemerkungNr();
      mp->BemerkungText = bemerkung(mp->BemerkungNr);
      // Only a manual-entry marker of 8 counts as manual entry.
      mp->Handeingabe = p->GetHandeingabeKennung() == 8 ? 1 : 0;
      mp->LGGesetzt = p->IsLGGesetzt() ? 1 : 0;
      mp->ZABeeinflussbar = IsZAKlasseUnbeeinflussbar(klasse) ? 0 : 1;
      if (const auto* voll = dynamic_cast<const tTaluMesspunkt*>(p)) mp->Ergaenzung = Ergaenzung(voll->GetZusatz().GetBem());
      mpColl->Add(std::move(mp));
    }
    // The points are sorted by sequence number only on request, after all of them are added.
    if (mpSortAblaufNr) {
      mpColl->Sortiert = 1;
      mpColl->Sort();
    }
  }

  // The remark file is closed again whatever happens below.
  struct RemarkFile {
    // The file is opened with -2. The destructor closes it only when the open succeeded, also when
    // an exception leaves this function.
    RemarkFile() { OpenStdBemerkungDatei(-2, pb.data(), status); }
    ~RemarkFile() {
      if (status != sbOk) return;
      int result = sbOk;
      CloseStdBemerkungDatei(pb.data(), result);
    }
    RemarkFile(const RemarkFile&) = delete;
    RemarkFile& operator=(const RemarkFile&) = delete;
    tBemerkungDatei pb{};
    int status = sbOk;
  } datei;
  // The failed-open flag is passed to every remark lookup below.
  const uint8_t fehlgeschlagen = datei.status == sbOk ? 0 : 1;
  aaColl->FreeAll();
  if (mitAbschnitten) {
    // Index 0 orders by sequence number, and 3 is used otherwise; the index is set back to 0 after
    // the lists are built.
    ap->SetAblaufIndex(aaSortAblaufNr ? 0 : 3);
    const tParameter& parameter = study->GetParameter();
    const uint16_t modus = study->GetGrundwerte().Modus;
    const tEFGListe* efg = StammApp() ? StammApp()->EFGKatalog.get() : nullptr;
    for (int i = 1; i <= ap->GetAnzahlAblaufabschnitte(); ++i) {
      tAblaufabschnitt* s = ap->GetAblaufabschnitt(i);
      if (!s) continue;
      const int kind = s->GetZeitart(g);
      const uint8_t cs = za ? za->GetKlasse(g, kind) : 0;
      // Sections whose class is not selected by classWord are left out.
      if (!CheckZAKenWord(cs, classWord)) continue;
      const tAblauftext* text = study->GetAblauftext(s->GetAANr());
      auto aa = std::make_unique<tFormasAA>(fd);
      aa->AbschnittNr = s->GetAANr();
      aa->BemerkungNr = s->GetBemerkungNr();
      aa->BemerkungText = bemerkung(aa->BemerkungNr);
      aa->Zeitart = za ? za->GetCode4(g, kind) : QString();
      // Mode 2 always uses the sum. Mode 0 uses the sum except for surcharge classes, and any
      // other mode uses the mean.
      const bool summe = modus == 2 || (modus == 0 && !IsZuschlagsKlasse(cs));
      aa->Einzelzeit = summe ? static_cast<Ext>(s->GetSumme()) : static_cast<Ext>(s->GetMittelwert());
      aa->Leistungsgrad = s->GetLG(cs);
      const float soll = s->GetSollzeit(cs);
      aa->Sollzeit = soll;
      if (text) {
        aa->Code = text->GetCode();
        aa->Text = text->GetText();
      }
      const float bzm = s->GetBZM(cs);
      const float ak = s->GetAK(cs);
      // The per-quantity-and-worker target is set only for a positive reference quantity;
      // otherwise it keeps its default.
      if (bzm > 0) aa->SZBZMAK = static_cast<Ext>(soll) / bzm * ak;
      aa->Bezugsmenge = bzm;
      aa->Arbeitskraefte = ak;
      aa->TeTr = GetTeTrAA(*s, cs, parameter, g);
      aa->AnzMP = static_cast<uint16_t>(s->GetAnzahlMP());
      aa->AnzMPKen = static_cast<uint16_t>(s->GetAnzahlMitKennung());
      aa->AnzMPOhneKen = s->GetAnzahl();
      aa->NStrich = static_cast<uint16_t>(s->GetNStrich());
      aa->Epsilon = s->CalcEpsilon();
      // The confidence range is epsilon percent of the mean: epsilon 5 and mean 40 give 2.
      aa->Vertrauensbereich = aa->Epsilon * static_cast<Ext>(s->GetMittelwert()) / 100;
      aa->ZABeeinflussbar = IsZAKlasseUnbeeinflussbar(cs) ? 0 : 1;
      // Values 1 to kMaxEFGWerte go to zero-based slots. Texts need both the sequence text and the
      // catalogue, while the values are always copied.
      for (int e = 1; e <= kMaxEFGWerte; ++e) {
        if (text && efg) aa->EFGText[e - 1] = TrimStr(efg->GetCodeText(text->GetEFGCode(e), 255));
        aa->EFGWert[e - 1] = s->GetEFGWert(e);
      }
      // A section with te+tr of 0 gets 0 pieces per hour instead of a division.
      aa->StueckProStunde = aa->TeTr > 0 ? 6000 / aa->TeTr : 0;
      // A section whose text is not the study's own has no standard remark to look up.
      if (text) GetStdBemerkungText(text, datei.pb.data(), fehlgeschlagen, aa->StandardtextBemerkung);
      aa->Ergaenzung = Ergaenzung(s->GetZusatz().GetBem());
      aaColl->Add(std::move(aa));
    }
  }
  // The percentages are computed even when the list stayed empty.
  aaColl->CalcProzente();
  if (mitAbschnitten) ap->SetAblaufIndex(0);
}
