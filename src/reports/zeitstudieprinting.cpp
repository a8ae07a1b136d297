/*
 * Builds the page list of a time-study printout. WritePageList empties everything and then calls
 * one writer per chosen section in a fixed order. Each writer appends pages through AddPage, which
 * records the page number in Pages and hands ownership to PageObjects. PageNo is the running page
 * number shared by all writers; the sections that insert separate documents into Container (forms,
 * data-entry sheet) advance it by their page count. The time-kind analysis also shares Y and
 * VZPage, the current vertical position and the current page, across NewVZAnalysePage and
 * InsertZAInfoBlock.
 */
#include "reports/zeitstudieprinting.h"

#include <algorithm>

#include "base/fields/beschreibung.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/settings/fontsettings.h"
#include "base/stream/exceptions.h"
#include "base/text/codepage.h"
#include "evaluation/auswertungswerte.h"
#include "evaluation/deckblattfelder.h"
#include "evaluation/evaluationaccess.h"
#include "evaluation/zainfoliste.h"
#include "printing/extendedprinter.h"
#include "printing/printingcontainer.h"
#include "printing/printingservices.h"
#include "reports/aalistparts.h"
#include "reports/aaparts.h"
#include "reports/bufferpage.h"
#include "reports/containerpages.h"
#include "reports/druckinfoobj.h"
#include "reports/erfassbogenprinting.h"
#include "reports/listpages.h"
#include "reports/reportchoices.h"
#include "reports/taluformularprinting.h"
#include "reports/templatepages.h"
#include "reports/textliste.h"
#include "reports/urprotokoll.h"
#include "reports/zainfoparts.h"
#include "study/aalistsettings.h"
#include "study/ablauftext.h"
#include "study/mpliste.h"
#include "study/mpnrliste.h"
#include "study/protokollliste.h"
#include "study/zuszeiten.h"
#include "study/zeitstudie.h"
#include "masterdata/zaliste.h"
#include "study/ablaufabschnitt.h"
#include "study/aplatz.h"
#include "study/studyaccess.h"

namespace {
const QString kRoutine = QStringLiteral("tZeitstudiePrinting.WritePageList, ");
}

// Returns true whenever hiding is off, without looking at the section. Otherwise an empty section
// is filtered out. A null work place throws in either case.
bool CheckDisabledAA(const tAPlatz* ap, int i, bool ausreisserAusblenden) {
  const QString routine = kRoutine + QStringLiteral("CheckDisabledAA");
  if (!ap) throw EDevException(QStringLiteral("Ungültige Arbeitsplatzinstanz."), routine);
  if (!ausreisserAusblenden) return true;
  const tAblaufabschnitt* aa = ap->GetAblaufabschnitt(i);
  if (!aa) throw EDevException(QStringLiteral("Ungültige Ablaufabschnittsinstanz."), routine);
  return !aa->IsLeer();
}

// Looks up the class of the section's time kind within the work place's time-kind group. Classes
// 4, 5, 9, 10 and 14 count as basic time. Without a time-kind list every section is treated as not
// basic.
bool IsBasicTimeAA(const tAPlatz* ap, const tAblaufabschnitt* aa) {
  const QString routine = kRoutine + QStringLiteral("IsBasicTimeAA");
  if (!ap) throw EDevException(QStringLiteral("Ungültige Arbeitsplatzinstanz."), routine);
  if (!aa) throw EDevException(QStringLiteral("Ungültige Ablaufabschnittsimnstanz."), routine);
  tZAListe* za = StudyZeitarten();
  if (!za) return false;
  const uint8_t gruppe = ap->GetZAListe();
  switch (za->GetKlasse(gruppe, aa->GetZeitart(gruppe))) {
    case 4: case 5: case 9: case 10: case 14: return true;
    default: return false;
  }
}

bool CheckBasicTimeAA(const tAPlatz* ap, int i, bool basicTimesOnly) {
  // The routine name is the one of CheckDisabledAA, as the messages have always said.
  const QString routine = kRoutine + QStringLiteral("CheckDisabledAA");
  if (!ap) throw EDevException(QStringLiteral("Ungültiger Arbeitsplatz."), routine);
  // With the filter off every index passes, and the section is not even fetched.
  if (!basicTimesOnly) return true;
  const tAblaufabschnitt* aa = ap->GetAblaufabschnitt(i);
  if (!aa) throw EDevException(QStringLiteral("Ungültiger Ablaufabschnitt."), routine);
  return IsBasicTimeAA(ap, aa);
}

// Returns the 1-based index of the first section that passes both filters, or 0 if none passes.
// With both filters off it returns 1 without checking, even for a work place with no sections.
int GetFirstAA(const tAPlatz* ap, bool ausreisserAusblenden, bool basicTimesOnly) {
  if (!ap) throw EDevException(QStringLiteral("Ungültiger Arbeitsplatz."), kRoutine + QStringLiteral("GetFirstAA"));
  if (!ausreisserAusblenden && !basicTimesOnly) return 1;
  for (int i = 1; i <= ap->GetAnzahlAblaufabschnitte(); ++i)
    if (CheckDisabledAA(ap, i, ausreisserAusblenden) && CheckBasicTimeAA(ap, i, basicTimesOnly)) return i;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The report document

namespace {
// Called from the member initialiser list, so a null container throws before the constructor body
// opens the remark file.
tPrintingContainer* CheckedContainer(tPrintingContainer* container) {
  if (!container)
    throw EDevException(QStringLiteral("Ungültige Druckobjektinstanz."), QStringLiteral("tZeitstudiePrinting.Create"));
  return container;
}
}  // namespace

// Without a study argument the evaluation's study is used. Studie can still end up null, in which
// case WritePageList builds no pages.
tZeitstudiePrinting::tZeitstudiePrinting(uint8_t orientation, tPrintingContainer* container,
                                         const tReportChoices* choices, tZeitstudie* studie)
    : tPrintingEx(orientation, true, 1),
      Container(CheckedContainer(container)),
      Choices(choices),
      Studie(studie ? studie : (EvaluationAccess() ? EvaluationAccess()->GetZeitstudie() : nullptr)) {
  // Without caller choices a default set is created and owned by DefaultChoices, so Choices is
  // never null after construction.
  if (!Choices) {
    DefaultChoices = std::make_unique<tReportChoices>();
    Choices = DefaultChoices.get();
  }
  // BemStatus 0 marks the remark file as open. The destructor closes it only in that case, and
  // WriteAbschnitteKomplett hands its buffer on only in that case.
  OpenStdBemerkungDatei(-2, BemDatei.data(), BemStatus);
  BemerkungFont = CreateFontFromSettings(QStringLiteral("Beschreibung"));
  Title = ApplicationTitle();
  CustomerText = ApplicationCustomerText();
  Caption.clear();
  SubCaption.clear();
  SourceFileName = EvaluationAccess() ? EvaluationAccess()->GetDateiname() : QString();
  // The study's own file name is the fallback when the evaluation gives none.
  if (SourceFileName.isEmpty() && Studie) SourceFileName = Studie->GetDateiname();
}

tZeitstudiePrinting::~tZeitstudiePrinting() {
  if (BemStatus == 0) {
    int result = 0;
    CloseStdBemerkungDatei(BemDatei.data(), result);
  }
  // The pages refer to the pagination objects and info lists: free the pages first.
  PageObjects->FreeAll();
}

// Dereferences without a check; the constructor guarantees Choices is set.
const tReportChoices& tZeitstudiePrinting::C() const { return *Choices; }

// Settings set on this object take precedence over the evaluation's. The result may be null.
tAAListSettings* tZeitstudiePrinting::ListSettings() const {
  if (AAListSettings) return AAListSettings;
  return EvaluationAccess() ? EvaluationAccess()->GetAAListSettings() : nullptr;
}

template <class Page>
Page* tZeitstudiePrinting::AddPage(std::unique_ptr<Page> page) {
  Page* p = page.get();
  Pages.AddPageNo(p->PageNo);
  PageObjects->InsertPage(std::move(page));
  return p;
}

namespace {
// The body of every page begins below the page header (250) and its distance (100).
constexpr int32_t kKopf = 350;
}  // namespace

void tZeitstudiePrinting::DocumentOrientation() { GetPrinter().SetOrientation(Orientation); }

// Pages are freed before the info lists are reset, because ZA parts hold pointers into those
// lists. PageNo restarts at 1, and the section order below is the order of the printout.
void tZeitstudiePrinting::WritePageList() {
  PageObjects->FreeAll();
  Pages.FreeAll();
  for (auto& l : ZAInfolisten) l.reset();
  VZPage = nullptr;
  PageNo = 1;
  if (!Studie) return;
  const tReportChoices& c = C();
  if (c.CBoxDeckblatt) WriteDeckblatt();
  if (c.CBoxFormular) WriteFormulare();
  if (c.CBoxErfassbogen) WriteErfassbogen();
  if (c.CBoxBemerkungsseite) WriteBemerkungen();
  if (c.CBoxStartEndTime) WriteStartEndTime();
  if (c.CBoxErgebnisse) WriteErgebnisse();
  if (c.CBoxAbschnitte) WriteAbschnitte();
  if (c.CBoxChronologie) WriteChronologie();
  if (c.CBoxTextliste) WriteTextliste();
  if (c.CBoxZAAnteil) WriteZAAnteil();
  if (c.CBoxVerteilzeit) WriteVerteilzeit();
  if (c.CBoxZuszeit) WriteZusZeiten();
  if (c.CBoxKen) WriteKen();
  if (c.CBoxAendProto) WriteAendProto();
  if (c.CBoxUrprotokoll) WriteUrprotokoll();
}

// 1. The cover sheet, filled from the evaluation first when the main window asks for it.
void tZeitstudiePrinting::WriteDeckblatt() {
  // The cover fields are filled from the evaluation only when automatic updating is on. This
  // happens before the page is created.
  if (EvaluationAccess() && EvaluationAccess()->GetAutoUpdateDeckblatt())
    BelegeFelderDeckblatt(Studie->GetDeckblatt(), *Studie);
  AddPage(std::make_unique<TPageDeckblatt>(this, PageNo++, Choices, Studie));
}

// 2. The free cover sheet and the chosen forms, each a document of its own in the container.
void tZeitstudiePrinting::WriteFormulare() {
  const bool update = EvaluationAccess() && EvaluationAccess()->GetAutoUpdateDeckblatt();
  // PageNo is replaced by the number returned, which continues after the inserted form documents.
  PageNo = InsertFormularPrintings(Container, Studie, Studie->GetFreiesDeckblatt(), C().VersionInfos,
                                   C().CheckFormField, update, PageNo, Studie->GetDateiname());
}

// 3. The blank data-entry sheet of the chosen device, a document of its own in the container.
void tZeitstudiePrinting::WriteErfassbogen() {
  const tReportChoices& c = C();
  std::unique_ptr<tErfassbogenPrinting> bogen =
      CreateErfassbogenPrinting(c.Erfassung1, c.Erfassung2, c.Erfassung3, Studie->GetDateiname(), c.ErfassbogenInfo,
                                c.ErfassbogenLogo, c.ErfassbogenZeitart, PageNo, c.CBoxRotateErfassbogen);
  // When no sheet is created, nothing is inserted and PageNo stays the same.
  if (!bogen) return;
  PageNo += bogen->GetPageCount();
  Container->Insert(std::move(bogen));
}

// 4. The study's description text over as many pages as it needs.
void tZeitstudiePrinting::WriteBemerkungen() {
  DocumentOrientation();
  // Kept in a member, because its address is handed on and must outlive this call.
  Beschreibung = AnsiToUnicode(Studie->GetBeschreibung().Bytes());
  WriteBufferPageList(this, PageNo, &Beschreibung, &BemerkungFont, QString(), GetLanguageText(1663));
}

// 5. The periods of the study; a page narrower than the four columns gets none.
void tZeitstudiePrinting::WriteStartEndTime() {
  DocumentOrientation();
  // At a client width of 1140 or less the user gets a note, and the section adds no pages.
  if (GetPrinter().GetClientWidth() <= 1140) {
    ShowInfo(GetLanguageText(1702) + QStringLiteral("\r\n") + GetLanguageText(1703) + QStringLiteral("\r\n") +
             GetLanguageText(1704));
    return;
  }
  const int anzahl = Studie->GetPerioden().Count();
  if (anzahl <= 0) return;
  // A page too low for one row still takes one, so that the page count stays finite.
  const int proSeite = std::max(1, TPageStartEndTime::RowsPerPage(GetPrinter().GetClientHeight()));
  // A ceiling division: 25 periods at 10 rows per page give (25 + 9) / 10 = 3 pages.
  const int seiten = (anzahl + proSeite - 1) / proSeite;
  // k numbers the pages within this section, while PageNo is the number across the whole document.
  for (int k = 1; k <= seiten; ++k) AddPage(std::make_unique<TPageStartEndTime>(this, k, PageNo++, Studie));
}

// 6. The evaluation results.
void tZeitstudiePrinting::WriteErgebnisse() {
  AddPage(std::make_unique<TPageErgebnisse>(this, PageNo++, Choices, Studie));
}

// 7. The sequence sections of the current work place: the complete printout and the list, in
// the chosen order; the section list is left in the order of the section numbers, also when a
// section does not fit its page.
void tZeitstudiePrinting::WriteAbschnitte() {
  tAPlatz* ap = Studie->GetAktAPlatz();
  if (!ap) return;
  DocumentOrientation();
  // The guard object below resets the index to 0 on every exit from this method, including an
  // exception thrown by either writer.
  ap->SetAblaufIndex(C().RGrpOrder != 0 ? 0 : 3);
  struct ZurueckZuNummern {
    tAPlatz* ap;
    ~ZurueckZuNummern() { ap->SetAblaufIndex(0); }
  } zurueck{ap};
  if (C().CBoxAAAll) WriteAbschnitteKomplett(ap);
  if (C().CBoxAAList) {
    const tAAListSettings* settings = ListSettings();
    if (settings && settings->HasSpalten()) WriteAbschnitteListe(ap);
  }
}

// Lays out each section as an overview part, an optional value part and its measuring points in
// groups, on as many pages as needed. y is the next free position. The page is created before the
// loop, and its number is used without advancing, so the final ++PageNo moves past the last page.
void tZeitstudiePrinting::WriteAbschnitteKomplett(tAPlatz* ap) {
  const tReportChoices& c = C();
  const tAAPrintingOptions& optionen = c.AAPrintingOptions;
  // Without an open remark file the overviews get a null buffer.
  void* bemDatei = BemStatus == 0 ? static_cast<void*>(BemDatei.data()) : nullptr;
  int32_t y = kKopf;
  TPageAbschnitte* seite = AddPage(std::make_unique<TPageAbschnitte>(this, PageNo, Studie));
  const int32_t h = GetPrinter().GetClientHeight();
  const int32_t a = tPartAA::GetHeight(optionen);
  const bool mitMP = !optionen.MPOptionen.empty();
  auto neueSeite = [&] {
    ++PageNo;
    seite = AddPage(std::make_unique<TPageAbschnitte>(this, PageNo, Studie));
  };
  for (int i = 1; i <= ap->GetAnzahlAblaufabschnitte(); ++i) {
    if (!CheckBasicTimeAA(ap, i, c.CBoxBasicTimesOnly)) continue;
    tAblaufabschnitt* aa = ap->GetAblaufabschnitt(i);
    const int anzahlMP = aa ? aa->GetMPListe().GetAnzahl() : 0;
    const int32_t m = mitMP && anzahlMP > 0 ? tPartMP::GetHeight(optionen.MPOptionen) : 0;
    auto uebersicht = std::make_unique<tPartOverview>(y, this, false, i, bemDatei, Studie);
    const int32_t uh = uebersicht->GetHeight();
    // With h = 2800, one block may be at most 2800 - 350 = 2450 high. Anything taller throws,
    // because moving it to a new page would not help.
    if (uh + a + m > h - kKopf)
      throw Exception(
          QStringLiteral("Der Abschnitt für die Ablaufabschnittübersicht ist größer als der zur Verfügung stehende Platz."));
    // The check covers the overview, the value part and the first measuring-point group together.
    // The overview moves to a new page with them, so the value part itself needs no check of its
    // own.
    if (uebersicht->Y + uh + a + m > h) {
      neueSeite();
      uebersicht->Y = kKopf;
    }
    y = uebersicht->Y + uh;
    seite->Insert(std::move(uebersicht));
    if (a > 0) {
      auto werte = std::make_unique<tPartAA>(y, c.Zeiteinheit, optionen, this, i, Studie);
      y = werte->Y + werte->GetHeight();
      seite->Insert(std::move(werte));
    }
    if (mitMP) {
      // The groups start at points 1, 11, 21 and so on. With 25 points that makes three tPartMP
      // parts.
      for (int s = 1; s <= anzahlMP; s += 10) {
        auto punkte = std::make_unique<tPartMP>(this, optionen.MPOptionen, s, i, y, Studie);
        // A group that overflows goes to a new page, headed by a continuation overview (flag true)
        // for the same section.
        if (punkte->Y + punkte->GetHeight() > h) {
          neueSeite();
          auto fortsetzung = std::make_unique<tPartOverview>(kKopf, this, true, i, bemDatei, Studie);
          punkte->Y = fortsetzung->Y + fortsetzung->GetHeight();
          seite->Insert(std::move(fortsetzung));
        }
        y = punkte->Y + punkte->GetHeight();
        seite->Insert(std::move(punkte));
      }
    }
    // Leaves a gap of 75 between sections.
    y += 75;
  }
  ++PageNo;
}

// Writes the section list: a caption, then one row per section that passes both filters, with the
// caption repeated on each new page. A first pass sums the actual and target times over the same
// sections, and every row receives those sums. The page is added even when no section passes, so
// the list always takes at least one page.
void tZeitstudiePrinting::WriteAbschnitteListe(tAPlatz* ap) {
  const tReportChoices& c = C();
  const tAAListSettings* settings = ListSettings();
  const bool ausblenden = settings && settings->AusreisserAusblenden != 0;
  int32_t y = kKopf;
  TPageAAListe* seite = AddPage(std::make_unique<TPageAAListe>(this, PageNo, Studie));
  const int32_t h = GetPrinter().GetClientHeight();
  const int erster = GetFirstAA(ap, ausblenden, c.CBoxBasicTimesOnly);
  if (erster != 0) {
    auto gilt = [&](int i) {
      return CheckDisabledAA(ap, i, ausblenden) && CheckBasicTimeAA(ap, i, c.CBoxBasicTimesOnly);
    };
    float summeEZ = 0, summeSZ = 0;
    for (int i = 1; i <= ap->GetAnzahlAblaufabschnitte(); ++i) {
      if (!gilt(i)) continue;
      tAblaufabschnitt* aa = ap->GetAblaufabschnitt(i);
      const uint8_t klasse = AbschnittZAKlasse(ap, aa);
      // Depending on the summation mode, a section contributes either its sum or its mean.
      summeEZ += AbschnittSummenModus(Studie, ap, aa) ? static_cast<float>(aa->GetSumme()) : aa->GetMittelwert();
      summeSZ += aa->GetSollzeit(klasse);
    }
    auto kopf = std::make_unique<TALPartCaption>(y, c.Zeiteinheit, this, settings, Studie);
    y = kopf->Y + kopf->GetHeight();
    seite->Insert(std::move(kopf));
    // nr counts only the rows printed, so the row numbers run 1, 2, 3 … even when filtered
    // sections leave gaps in the indices.
    int nr = 1;
    auto zeile = std::make_unique<tALPartAA>(nr, c.Zeiteinheit, this, y, summeSZ, summeEZ, erster, settings, Studie);
    y = zeile->Y + zeile->GetHeight();
    seite->Insert(std::move(zeile));
    for (int i = erster + 1; i <= ap->GetAnzahlAblaufabschnitte(); ++i) {
      if (!gilt(i)) continue;
      ++nr;
      auto z = std::make_unique<tALPartAA>(nr, c.Zeiteinheit, this, y, summeSZ, summeEZ, i, settings, Studie);
      // A row must end by h-1. Otherwise it starts a new page below a fresh caption.
      if (z->Y + z->GetHeight() > h - 1) {
        ++PageNo;
        seite = AddPage(std::make_unique<TPageAAListe>(this, PageNo, Studie));
        auto k = std::make_unique<TALPartCaption>(kKopf, c.Zeiteinheit, this, settings, Studie);
        z->Y = k->Y + k->GetHeight();
        seite->Insert(std::move(k));
      }
      y = z->Y + z->GetHeight();
      seite->Insert(std::move(z));
    }
  }
  ++PageNo;
}

// 8. The measuring points of the current work place in chronological order.
void tZeitstudiePrinting::WriteChronologie() {
  tAPlatz* ap = Studie->GetAktAPlatz();
  // Without a measuring-point list, or with an empty one, the section adds no pages.
  if (!ap || !ap->GetMPListe() || ap->GetMPListe()->Count() <= 0) return;
  DocumentOrientation();
  const tReportChoices& c = C();
  DruckInfoMP = std::make_unique<tMPDruckInfoObj>(this, c.RGrpMPOrder == 0, c.RGrpMitUB == 0, c.CBoxMPBem,
                                                  c.CBoxMPNr, Studie);
  DruckInfoMP->SetRaender(5, 250 + 95);
  DruckInfoMP->SetZeilenhoehe(40, 5);
  const int32_t seiten = DruckInfoMP->GetSeitenanzahl(0);
  for (int32_t k = 1; k <= seiten; ++k)
    AddPage(std::make_unique<TPageMPChrono>(this, DruckInfoMP.get(), k, PageNo++, Choices, Studie));
}

// 9. The study's own sequence texts, one part each, on as many pages as they need.
void tZeitstudiePrinting::WriteTextliste() {
  tAblauftextListe* liste = Studie->GetAblauftextListe();
  if (!liste || liste->Count() <= 0) return;
  DocumentOrientation();
  const QString routine = QStringLiteral("tZeitstudiePrinting.WritePageList");
  const bool mitBem = C().CBoxTextlisteBemerkungen;
  auto neueSeite = [&] {
    tPageTextliste* p = AddPage(std::make_unique<tPageTextliste>(this, mitBem, PageNo++));
    p->PartsBottom = kKopf;
    return p;
  };
  // Each part is created for a specific page, with erste marking the first part on that page.
  // PartsBottom starts every page below the header.
  tPageTextliste* seite = neueSeite();
  bool erste = true;
  const int32_t h = GetPrinter().GetClientHeight();
  for (int i = 1; i <= liste->Count(); ++i) {
    std::unique_ptr<tPrintingPart> teil = std::make_unique<tPartTextliste>(seite, i, erste, liste->GetAblauftext(i));
    // A text taller than the usable height throws before any insertion is tried. This makes the
    // retry on an empty page below a real failure case.
    if (teil->GetHeight() > h - kKopf)
      throw EDevException::CreateFmt(QStringLiteral("Der Abschnitt für den Ablauftext (%D) passt nicht auf die Seite."),
                                     {i}, routine);
    // When the part does not fit, it is created again for the new page with erste set, because its
    // constructor takes the page and that flag.
    if (!seite->AddPart(teil, true)) {
      seite = neueSeite();
      erste = true;
      teil = std::make_unique<tPartTextliste>(seite, i, erste, liste->GetAblauftext(i));
      if (!seite->AddPart(teil, true))
        throw EDevException::CreateFmt(QStringLiteral("Fehler beim Einfügen des Abschnittes für den Ablauftext (%D)."),
                                       {i}, routine);
    }
    erste = false;
  }
}

// 10. The time-kind shares of the current work place: table and bars in the upper half of the
// page, the pie chart in the lower half.
void tZeitstudiePrinting::WriteZAAnteil() {
  // Needs both a current work place and the time-kind list. Without them no page is added.
  if (!Studie->GetAktAPlatz() || !StudyZeitarten()) return;
  DocumentOrientation();
  const tReportChoices& c = C();
  DruckInfoZA = std::make_unique<tDruckInfoObj>(this, Studie);
  DruckInfoZA->SetUeberschrift(40, 5);
  DruckInfoZA->SetRaender(5, 250 + 5 + 40 + 5);
  DruckInfoZA->SetZeilenhoehe(ZAAnteilZeilenhoehe(GetPrinter().GetClientHeight(), c.Balkenfeld), 10);
  AddPage(std::make_unique<TPageZAAnteil>(this, DruckInfoZA.get(), PageNo++, Choices, Studie));
}

// Half of the page left after 300 units, minus 300, twice the gap of 10 and 40, divided among the
// bars. With clientHeight 2800 and 10 bars: (1250 - 360) / 10 = 89. With no bars the height is a
// fixed 40. With clientHeight 1000 and 5 bars the formula gives -2, so the minimum of 1 applies.
int32_t tZeitstudiePrinting::ZAAnteilZeilenhoehe(int32_t clientHeight, int balken) {
  if (balken <= 0) return 40;
  // A low page with many bars would give no height (or a negative one): a row keeps at least 1.
  return std::max<int32_t>(1, ((clientHeight - 300) / 2 - 300 - 2 * 10 - 40) / balken);
}

// 11. The distribution times (and key figures), then the time-kind analysis.
void tZeitstudiePrinting::WriteVerteilzeit() {
  AddPage(std::make_unique<tPageVerteil>(this, C().CBoxKennzahlen, PageNo++, Choices, Studie));
  // The analysis follows directly after the distribution page and starts on a page of its own.
  if (C().CBoxZAAnalyse) WriteZAAnalyse();
}

void tZeitstudiePrinting::NewVZAnalysePage() {
  VZPage = AddPage(std::make_unique<tPageVZAnalyse>(this, PageNo++, Studie));
  // Every new analysis page starts the next part just below the header.
  Y = kKopf;
}

// Adds the first analysis page before checking the work place, so even without one this section
// still yields a page.
void tZeitstudiePrinting::WriteZAAnalyse() {
  NewVZAnalysePage();
  tAPlatz* ap = Studie->GetAktAPlatz();
  if (!ap) return;
  // The sums must be built first, because GetZAGruppenSummen reads them.
  SumZAZeiten(ap, false, false);
  tZAGruppenSummen s;
  GetZAGruppenSummen(s, ap->GetZAListe());
  struct Gruppe {
    uint32_t maske;
    float summe;
    const char16_t* titel;
  };
  // The masks leave classes 2 and 3 out of Vsv and Vp, as the time-kind analysis does.
  const Gruppe gruppen[7] = {
      {17970, s.G, u"G - Grundzeiten"},
      {128, s.Vsk, u"Vsk - Verteilzeiten sachlich konstant"},
      {64, s.Vsv, u"Vsv - Verteilzeiten sachlich variabel"},
      {256, s.Vp, u"Vp - Verteilzeiten persönlich"},
      {2048, s.N, u"N - N-Zeiten"},
      {4096, s.F, u"F - Fall zu Fall Zeiten"},
      {8192, s.Er, u"Er - Erholungszeiten"},
  };
  for (size_t g = 0; g < 7; ++g) {
    // Each list is kept in ZAInfolisten, because the rows and footers hold pointers to it without
    // owning it. Every list is built from the group's own sum and the work-time sum s.AZ.
    ZAInfolisten[g] = CreateZAInfoliste(*Studie, Studie->GetAktAPlatzPos(), gruppen[g].maske, gruppen[g].summe, s.AZ);
    InsertZAInfoBlock(ZAInfolisten[g].get(), QString::fromUtf16(gruppen[g].titel));
  }
}

// Appends one group's table at Y, on VZPage, moving to new pages as needed, and leaves Y below the
// table plus a gap of 50. A null list is treated as an empty one.
void tZeitstudiePrinting::InsertZAInfoBlock(const tZAInfoliste* liste, const QString& titel) {
  if (!VZPage) NewVZAnalysePage();
  const int anzahl = liste ? liste->Count() : 0;
  const int32_t h = GetPrinter().GetClientHeight();
  auto add = [&](std::unique_ptr<tPrintingPart> teil) {
    Y = teil->Y + teil->GetHeight();
    VZPage->AddPart(teil, true);
  };
  auto kopf = std::make_unique<tPartZAInfoCaption>(this, titel, anzahl == 0, Y, 0);
  // A caption is placed only if two more 50-high lines still fit below it by h-1. With h = 2800
  // and Y = 2600: 2600 + 150 + 100 = 2850 > 2799, so it moves to a new page.
  if (kopf->Y + kopf->GetHeight() + 100 > h - 1) {
    NewVZAnalysePage();
    kopf->Y = kKopf;
  }
  add(std::move(kopf));
  for (int i = 1; i <= anzahl; ++i) {
    auto zeile = std::make_unique<tPartZAInfo>(this, i, liste, Y, 0);
    // Each row reserves 50 more below itself. After the last row that reserve holds the footer,
    // which is therefore added without a check. A row that would break the reserve goes to a new
    // page below a repeated caption.
    if (zeile->Y + zeile->GetHeight() + 50 > h - 1) {
      NewVZAnalysePage();
      auto k = std::make_unique<tPartZAInfoCaption>(this, titel, anzahl == 0, kKopf, 0);
      zeile->Y = k->Y + k->GetHeight();
      add(std::move(k));
    }
    add(std::move(zeile));
  }
  if (anzahl > 0) add(std::make_unique<tPartZAInfoFooter>(this, liste, Y, 0));
  Y += 50;
}

// 12. The additional activities of the study's two lists.
void tZeitstudiePrinting::WriteZusZeiten() {
  // Adds pages only when at least one of the two lists has an entry.
  if (Studie->GetZusZeitenTrg().Count() + Studie->GetZusZeitenTg().Count() < 1) return;
  DocumentOrientation();
  DruckInfoZZ = std::make_unique<tZZDruckInfoObj>(this, Studie);
  DruckInfoZZ->SetRaender(10, 250 + 10);
  DruckInfoZZ->SetZeilenhoehe(40, 10);
  const int32_t seiten = DruckInfoZZ->GetSeitenanzahl(0);
  for (int32_t k = 1; k <= seiten; ++k)
    AddPage(std::make_unique<TPageZusZeiten>(this, DruckInfoZZ.get(), k, PageNo++, Choices, Studie));
}

// 13. The key-marked (hidden) times of the current work place.
void tZeitstudiePrinting::WriteKen() {
  if (!Studie->GetAktAPlatz()) return;
  // Unlike the other list sections, this one passes its own count of points to GetSeitenanzahl.
  const int32_t anzahl = static_cast<int32_t>(TPageMPKen::KenPunkte(Studie).size());
  if (anzahl < 1) return;
  DocumentOrientation();
  DruckInfoKen = std::make_unique<tDruckInfoObj>(this, Studie);
  DruckInfoKen->SetRaender(5, 345);
  DruckInfoKen->SetZeilenhoehe(40, 5);
  const int32_t seiten = DruckInfoKen->GetSeitenanzahl(anzahl);
  for (int32_t k = 1; k <= seiten; ++k)
    AddPage(std::make_unique<TPageMPKen>(this, DruckInfoKen.get(), k, PageNo++, Choices, Studie));
}

// 14. The change protocol of the current work place.
void tZeitstudiePrinting::WriteAendProto() {
  tAPlatz* ap = Studie->GetAktAPlatz();
  // A work place whose change protocol is empty adds no pages.
  if (!ap || ap->CreateProtokollListe()->Count() <= 0) return;
  DocumentOrientation();
  DruckInfoAend = std::make_unique<tAendDruckInfoObj>(this, Studie);
  DruckInfoAend->SetRaender(5, 250 + 50);
  DruckInfoAend->SetZeilenhoehe(40, 5);
  const int32_t seiten = DruckInfoAend->GetSeitenanzahl(0);
  for (int32_t k = 1; k <= seiten; ++k)
    AddPage(std::make_unique<TPageAendProto>(this, DruckInfoAend.get(), k, PageNo++, Choices, Studie));
}

// 15. The raw-data protocol, placed as in its own printout but numbered on.
void tZeitstudiePrinting::WriteUrprotokoll() {
  DocumentOrientation();
  // Hands the running PageNo on, so the raw-data pages continue the document's numbering.
  WriteUrprotokollPages(this, Studie, C().CBoxAblauftexte, PageNo);
}
