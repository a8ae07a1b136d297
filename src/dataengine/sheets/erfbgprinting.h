#pragma once
// The print job of a data-entry sheet: a sheet layout and a sheet (nil allowed) made into a
// printing document with as many pages as the sheet's entries need. Every page prints every
// object of the layout, after setting the sheet's entry offset to EntriesPerPage x (page - 1),
// so the layout's list elements 1..EntriesPerPage show the page's entries.
//
// The job keeps the layout's input prompts (system fields of kind 13) with their values, which
// start as the prompts' default values, and the copies of the media items its data fields
// printed, until it is freed.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "dataengine/forms/inputqueryinfos.h"
#include "printing/printingex.h"

class tErfassbogen;
class tErfbgPrintingObject;
class tErfbgPrintingSystemField;
class tErfbgPrintingVersion;
class tFormularClassList;
class tFormularErfbgPrinting;
class tFormularErfbgPrintingPage;
class tMediaItem;

// One layout object printed on one page.
class tFormularErfbgPrintingPart {
 public:
  // A nil page raises "Ungültige Seiteninstanz.", a nil object "Ungültige
  // Druckausgabeobjektinstanz.".
  tFormularErfbgPrintingPart(tFormularErfbgPrintingPage* page, tErfbgPrintingObject* object);

  tFormularErfbgPrinting& Job() const;

  tFormularErfbgPrintingPage* Page;  // not owned
  tErfbgPrintingObject* Object;      // not owned
};

class tFormularErfbgPrintingPage : public tPrintingPage {
 public:
  tFormularErfbgPrintingPage(tFormularErfbgPrinting* owner, int32_t pageNo);

  // The orientation of the layout's form type.
  uint8_t GetOrientation() override;
  // Sets the sheet's entry offset, then prints every part in order.
  void Draw() override;

  tFormularErfbgPrinting* Job;
  std::vector<std::unique_ptr<tFormularErfbgPrintingPart>> Parts;
};

// One input prompt of the layout and its value.
class tErfbgPrintingInputQueryInfo : public tInputQueryInfo {
 public:
  // A field that is not a system field of kind 13 raises "Ungültiges Systemfeldobjekt.".
  explicit tErfbgPrintingInputQueryInfo(tErfbgPrintingSystemField* field);
  // The prompt's description (attribute 47).
  void GetDescription(QString& text) const override;

  tErfbgPrintingSystemField* SystemField;
  QString& Value() { return Answer; }
};

class tErfbgPrintingInputQueryInfos : public tInputQueryInfos {
 public:
  // Made through tInputQueryInfos::Create; a nil version raises "Ungültige
  // Druckausgabeversion.".
  explicit tErfbgPrintingInputQueryInfos(tErfbgPrintingVersion* version);

  tErfbgPrintingVersion* Version;

 protected:
  // The input prompts of the layout, inside groups at any depth too.
  void Fill() override;
};

class tFormularErfbgPrinting : public tPrintingEx {
 public:
  // A nil version raises "Ungültige Erfaßbogendruckausgabeversion.". Made through
  // MakePrinting, which lays the page list out.
  tFormularErfbgPrinting(tErfbgPrintingVersion* version, tErfassbogen* sheet, int32_t firstPageNo);
  ~tFormularErfbgPrinting() override;

  // The paper size of the layout's form type.
  uint8_t GetPaperSize() override;
  void WritePageList() override;
  // Appends one part per layout object (a group is one object).
  virtual void InsertPageParts(tFormularErfbgPrintingPage* page);

  // The number of pages the sheet's entries need (one at least).
  int32_t PageCountFor(int32_t entries) const;
  // The value of an input prompt; empty when it has none.
  QString GetInputQueryValue(const tErfbgPrintingSystemField* field) const;
  // Keeps a printed media item until the job is freed.
  void KeepMediaCopy(std::unique_ptr<tMediaItem> item);
  // True the first time a picture file fails in this job: only then is it reported.
  bool FirstPictureError(const QString& fileName);

  tErfbgPrintingVersion* Version;  // not owned
  tErfassbogen* Sheet;             // not owned, nil allowed
  int32_t FirstPageNo;
  std::vector<std::unique_ptr<tMediaItem>> MediaCopies;
  std::unique_ptr<tErfbgPrintingInputQueryInfos> InputQueries;
  // May rewrite a system field's text before it prints.
  std::function<void(uint8_t kind, QString& text)> OnGetSystemFieldText;

 private:
  std::set<QString> pictureErrors_;
};

// Finds the layout by data class, type name and version number in the dictionary's form
// classes and makes its job; the caller owns it. Not found: "Erfaßbogendruckausgabe (Klasse:
// ..., Type: ..., Version: ...) nicht gefunden."; a type of another kind than 7: "Angegebene
// Version (...) ist keine Erfassbogendruckausgabe." (plain exceptions).
std::unique_ptr<tFormularErfbgPrinting> CreateFormularErfbgPrinting(uint16_t classNo,
                                                                     const QString& typeName,
                                                                     uint16_t versionNo,
                                                                     tErfassbogen* sheet,
                                                                     int32_t firstPageNo);
// The same on a given form class list (nil: not found).
std::unique_ptr<tFormularErfbgPrinting> CreateFormularErfbgPrinting(
    const tFormularClassList* classes, uint16_t classNo, const QString& typeName,
    uint16_t versionNo, tErfassbogen* sheet, int32_t firstPageNo);

// Registers 26100-26102, 26110 and 26112-26119.
void RegisterErfassbogenClasses();
