#pragma once
// The time-study report: one document that prints the current study in fifteen sections in a
// fixed order (cover sheet, forms, data-entry sheet, remarks, start and end times, results,
// sequence sections, measuring points, sequence-text list, time-kind shares, distribution
// times with the time-kind analysis, additional activities, key-marked times, change
// protocol, raw-data protocol). The document lives in a print container; the forms and the
// data-entry sheet are documents of their own that it inserts into that container, numbered
// on with the report's running page number, so the numbers run through the whole container.
//
// The section filters below are also used on their own: which sequence sections of a work
// place the report prints when outliers are hidden (sections without observations) and when
// only basic times are chosen (classes 4, 5, 9, 10 and 14 of the time kind).
#include <QFont>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "masterdata/stdbemerkung.h"
#include "printing/printingex.h"

class tAAListSettings;
class tAPlatz;
class tAblaufabschnitt;
class tAendDruckInfoObj;
class tDruckInfoObj;
class tMPDruckInfoObj;
class tPrintingContainer;
class tPageVZAnalyse;
class tZAInfoliste;
class tZZDruckInfoObj;
class tZeitstudie;
struct tReportChoices;

// True when outliers are not hidden, else when section i (1-based) holds an observation.
bool CheckDisabledAA(const tAPlatz* ap, int i, bool ausreisserAusblenden);
// True when the class of the section's time kind in the work place's time-kind group is
// 4, 5, 9, 10 or 14.
bool IsBasicTimeAA(const tAPlatz* ap, const tAblaufabschnitt* aa);
// True when not only basic times are chosen, else IsBasicTimeAA of section i.
bool CheckBasicTimeAA(const tAPlatz* ap, int i, bool basicTimesOnly);
// 1 when neither filter is on; else the position of the first section that passes both,
// 0 when none does.
int GetFirstAA(const tAPlatz* ap, bool ausreisserAusblenden, bool basicTimesOnly);

class tZeitstudiePrinting : public tPrintingEx {
 public:
  // `orientation`: 0 portrait, 1 landscape (the pages of the cover sheet, the results and the
  // distribution times are portrait in any case). A nil container raises "Ungültige
  // Druckobjektinstanz." (routine "tZeitstudiePrinting.Create"). `choices` is not owned and is
  // read on every WritePageList and when pages are drawn (nullptr: the dialog's defaults). The
  // study is the main window's current study unless one is given. Opens the standard-remark
  // file for the document's lifetime. Make it with MakePrinting, which lays it out.
  tZeitstudiePrinting(uint8_t orientation, tPrintingContainer* container, const tReportChoices* choices = nullptr,
                      tZeitstudie* studie = nullptr);
  ~tZeitstudiePrinting() override;

  // Builds every page of the fifteen sections from page 1 on; the forms and the data-entry
  // sheet are inserted into the container.
  void WritePageList() override;

  tPrintingContainer* GetContainer() const { return Container; }
  tZeitstudie* GetStudie() const { return Studie; }
  const tReportChoices* GetChoices() const { return Choices; }

  // The font of the remarks pages (section "Beschreibung" of the settings, Arial 8 by default).
  QFont BemerkungFont;

  // The main window's sequence-list settings (outlier switch, list columns); nullptr: those of
  // the main window, read on every WritePageList.
  tAAListSettings* AAListSettings = nullptr;

  // The pagination objects of the sections, replaced whenever a section is built again.
  std::unique_ptr<tDruckInfoObj> DruckInfoKen;
  std::unique_ptr<tMPDruckInfoObj> DruckInfoMP;
  std::unique_ptr<tZZDruckInfoObj> DruckInfoZZ;
  std::unique_ptr<tAendDruckInfoObj> DruckInfoAend;
  std::unique_ptr<tDruckInfoObj> DruckInfoZA;
  // The info lists of the time-kind analysis: G, Vsk, Vsv, Vp, N, F, Er.
  std::array<std::unique_ptr<tZAInfoliste>, 7> ZAInfolisten;

  // Places the table of one time-kind group below the current y on the analysis pages.
  void InsertZAInfoBlock(const tZAInfoliste* liste, const QString& titel);

  // The row height of the time-kind shares: 40 without a bar count, else the upper half of the
  // page shared among the bars, at least 1.
  static int32_t ZAAnteilZeilenhoehe(int32_t clientHeight, int balken);

 private:
  // Registers the page under its number and inserts it into the page list.
  template <class Page>
  Page* AddPage(std::unique_ptr<Page> page);
  tAAListSettings* ListSettings() const;
  const tReportChoices& C() const;

  void WriteDeckblatt();
  void WriteFormulare();
  void WriteErfassbogen();
  void WriteBemerkungen();
  void WriteStartEndTime();
  void WriteErgebnisse();
  void WriteAbschnitte();
  void WriteAbschnitteKomplett(tAPlatz* ap);
  void WriteAbschnitteListe(tAPlatz* ap);
  void WriteChronologie();
  void WriteTextliste();
  void WriteZAAnteil();
  void WriteVerteilzeit();
  void WriteZAAnalyse();
  void WriteZusZeiten();
  void WriteKen();
  void WriteAendProto();
  void WriteUrprotokoll();
  void NewVZAnalysePage();
  // The printer takes the document's orientation before a section measures its pages.
  void DocumentOrientation();

  tPrintingContainer* Container;
  const tReportChoices* Choices;
  tZeitstudie* Studie;
  std::unique_ptr<tReportChoices> DefaultChoices;
  tBemerkungDatei BemDatei{};
  int BemStatus = -1;  // 0 while the standard-remark file is open
  QString Beschreibung;  // the remarks pages' text
  int32_t PageNo = 1;    // the running page number
  int32_t Y = 0;         // the running y of the analysis pages
  tPageVZAnalyse* VZPage = nullptr;
};
