/*
 * Builds form print jobs for a study. Each job owns a copy of the free cover sheet and offers it
 * as its single data object through GetNextData, which the base class reaches through the callback
 * passed to its constructor. InsertFormularPrintings fills the cover sheets once. Then, for each
 * selected version, it refills the free lists with that version's options, creates a job that
 * starts at the running page number and hands the job to the container. Each job's page count
 * moves the start of the next job.
 */
#include "reports/taluformularprinting.h"

#include <algorithm>

#include "base/text/fileroutines.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamable.h"
#include "dataengine/forms/printingversion.h"
#include "evaluation/deckblattfelder.h"
#include "evaluation/freiesdeckblattfelder.h"
#include "printing/extendedprinter.h"
#include "printing/printingcontainer.h"
#include "printing/printingservices.h"
#include "reports/versioninfos.h"
#include "study/aplatz.h"
#include "study/freiesdeckblatt.h"
#include "study/zeitstudie.h"

namespace {
const QString kCreate = QStringLiteral("tTALUFormularPrinting.Create");
const QString kInsert = QStringLiteral("InsertFormularPrintings");
}  // namespace

tTALUFormularPrinting::tTALUFormularPrinting(tZeitstudie* study, tFreiesDeckblatt* deckblatt,
                                             tPrintingVersion* version, int32_t firstPageNo)
    : tFormularPrinting(
          ApplicationPrinter().GetOrientation(), version,
          [this](tInstanceInfo* tag, bool next, std::unique_ptr<tInstanceInfo>& newTag) {
            // The base class asks for data through this callback, which forwards to this job's
            // GetNextData.
            return GetNextData(tag, next, newTag);
          },
          false, nullptr, firstPageNo, false, true),
      Studie(study),
      Deckblatt(MakeStreamable<tFreiesDeckblatt>(study)) {
  // The copy takes the caller's sheet contents now, so later refills of the caller's lists for
  // other versions leave this job's data as it is.
  Deckblatt->Assign(deckblatt);
}

tTALUFormularPrinting::~tTALUFormularPrinting() = default;

std::unique_ptr<tTALUFormularPrinting> tTALUFormularPrinting::Create(tZeitstudie* study, tFreiesDeckblatt* deckblatt,
                                                                     tPrintingVersion* version, int32_t firstPageNo,
                                                                     const QString& title) {
  // All arguments are checked before the job exists, so a nil argument raises without leaving a
  // half-built job.
  if (!study) throw EDevException(QStringLiteral("Ungültige Zeitstudieninstanz."), kCreate);
  if (!deckblatt) throw EDevException(QStringLiteral("Ungültige Deckblattinstanz."), kCreate);
  if (!version) throw EDevException(QStringLiteral("Ungültige Formularversionobjektinstanz."), kCreate);
  // Creation goes through the base class factory, which may call the private constructor as a
  // friend.
  auto job = tFormularPrinting::Create<tTALUFormularPrinting>(study, deckblatt, version, firstPageNo);
  job->Title = title;
  return job;
}

tStreamable* tTALUFormularPrinting::GetNextData(tInstanceInfo* tag, bool next, std::unique_ptr<tInstanceInfo>& newTag) {
  auto* position = dynamic_cast<tFormularPositionInfo*>(tag);
  if (next) {
    // A single object: the first request (tag nil) answers the copy with a new position-1 tag, and
    // the next request with that tag answers nil, which ends the sequence.
    if (tag) return nullptr;
    auto made = std::make_unique<tFormularPositionInfo>();
    made->Position = 1;
    made->ClassNo = Deckblatt->GetClassID();
    newTag = std::move(made);
    return Deckblatt.get();
  }
  // A tag of another class fails the cast, and a tag at another position also answers nil.
  return position && position->Position == 1 ? Deckblatt.get() : nullptr;
}

int32_t InsertFormularPrintings(tPrintingContainer* container, tZeitstudie* study, tFreiesDeckblatt* deckblatt,
                                tVersionInfos* versionInfos, const tCheckFieldValueEvent& checkField,
                                bool updateDeckblatt, int32_t firstPageNo, const QString& title) {
  if (!container) throw EDevException(QStringLiteral("Ungültige Kontainerobjektinstanz."), kInsert);
  if (!study) throw EDevException(QStringLiteral("Ungültige Zeitstudienobjektinstanz."), kInsert);
  if (!deckblatt) throw EDevException(QStringLiteral("Ungültige ZDeckblattobjektinstanz."), kInsert);
  if (!versionInfos) throw EDevException(QStringLiteral("Ungültige Versionslistenobjektinstanz."), kInsert);

  // The standard cover sheet is filled before the free one, and only on request.
  if (updateDeckblatt) BelegeFelderDeckblatt(study->GetDeckblatt(), *study);
  BelegeFelderFreiesDeckblatt(study, deckblatt);

  const tAPlatz* aplatz = study->GetAktAPlatz();
  // Without a current work place, the class filter of every version is taken for list kind 0.
  const int listKind = aplatz ? aplatz->GetZAListe() : 0;
  int32_t pageNo = firstPageNo;
  for (int t = 0; t < versionInfos->Count(); ++t) {
    tTypeInfo* typeInfo = versionInfos->At(t);
    for (int v = 0; v < typeInfo->Count(); ++v) {
      tVersionInfo* info = typeInfo->At(v);
      if (!info->Selected) continue;
      // Field paths are refreshed before the lists are filled and the job lays out its pages, so
      // that the layout uses current paths.
      info->GetVersion()->RefreshFieldPaths();
      BelegeFreieListen(study, deckblatt, info->MPSortAblaufNr, info->MPMitUnterbrechungen, info->AASortAblaufNr,
                        info->GetZAKenWord(listKind));
      auto job = tTALUFormularPrinting::Create(study, deckblatt, dynamic_cast<tPrintingVersion*>(info->GetVersion()),
                                               pageNo, title);
      job->OnCheckFieldValue = checkField;
      // The running page number grows by the job's page count. For example, start 5 with a 3-page
      // job gives 8 as the next job's first page.
      pageNo += job->GetPageCount();
      // The container takes ownership of the job; the pointer is not used after this.
      container->Insert(std::unique_ptr<tPrinting>(std::move(job)));
    }
  }
  return pageNo;
}

QString FormularJobTitle(const QString& studyFileName) {
  const QString name = FileNameWithoutFolder(studyFileName);
  // An empty name (no file) gives an empty title, not a bare " Formulare".
  return name.isEmpty() ? QString() : name + QStringLiteral(" Formulare");
}
