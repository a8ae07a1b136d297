#pragma once
// Form printing for a study: every chosen print layout of the free cover sheet's form class
// becomes one print job over a copy of the study's free cover sheet, filled with the study's
// data and evaluation.
#include <QString>
#include <cstdint>
#include <memory>

#include "dataengine/formprint/formularprinting.h"

class tFreiesDeckblatt;
class tPrintingContainer;
class tVersionInfos;
class tZeitstudie;

// The tag of the one data object a study form job offers.
class tFormularPositionInfo : public tInstanceInfo {
 public:
  int32_t Position = 0;
};

// One print job of one print layout for a study. It prints from its own copy of the free
// cover sheet, so that jobs made one after the other keep the lists filled for each.
class tTALUFormularPrinting : public tFormularPrinting {
 public:
  // Checks, in this order (routine "tTALUFormularPrinting.Create"): no study "Ungültige
  // Zeitstudieninstanz.", no free cover sheet "Ungültige Deckblattinstanz.", no layout
  // "Ungültige Formularversionobjektinstanz.". Then copies the free cover sheet, lays out the
  // pages in the printer's current orientation from firstPageNo and sets the title.
  static std::unique_ptr<tTALUFormularPrinting> Create(tZeitstudie* study, tFreiesDeckblatt* deckblatt,
                                                        tPrintingVersion* version, int32_t firstPageNo,
                                                        const QString& title);
  ~tTALUFormularPrinting() override;

  // The data supplier: the cover-sheet copy as the only object. A request for the next object
  // answers the copy with a new tag of position 1 when tag is nil, else nil; a request for
  // the object of a tag answers the copy for a tag of position 1, else nil.
  tStreamable* GetNextData(tInstanceInfo* tag, bool next, std::unique_ptr<tInstanceInfo>& newTag);

  tZeitstudie* GetStudie() const { return Studie; }
  tFreiesDeckblatt* GetDeckblatt() const { return Deckblatt.get(); }

 private:
  friend class tFormularPrinting;
  tTALUFormularPrinting(tZeitstudie* study, tFreiesDeckblatt* deckblatt, tPrintingVersion* version,
                        int32_t firstPageNo);

  tZeitstudie* Studie;                          // not owned
  std::unique_ptr<tFreiesDeckblatt> Deckblatt;  // the copy
};

// Fills the cover sheets (the study's standard cover sheet only with updateDeckblatt) and
// appends one job per selected version, type by type, each with the lists filled by its own
// options and the class filter of the current work place's time-kind list. The jobs are
// numbered on from firstPageNo; answers the page number after the last job. Nil arguments
// raise, in this order (routine "InsertFormularPrintings"): "Ungültige
// Kontainerobjektinstanz.", "Ungültige Zeitstudienobjektinstanz.", "Ungültige
// ZDeckblattobjektinstanz.", "Ungültige Versionslistenobjektinstanz.".
int32_t InsertFormularPrintings(tPrintingContainer* container, tZeitstudie* study, tFreiesDeckblatt* deckblatt,
                                tVersionInfos* versionInfos, const tCheckFieldValueEvent& checkField,
                                bool updateDeckblatt, int32_t firstPageNo, const QString& title);

// The job title of the main window's forms print of a study file: the file's name (without its
// folder) and " Formulare", so that its PDF is named after the study and told apart from the
// study's report; empty without a file name (the container then takes its first document's).
QString FormularJobTitle(const QString& studyFileName);
