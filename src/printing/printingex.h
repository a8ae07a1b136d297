#pragma once
// Documents made of page objects: each page object draws one page and may carry its own
// orientation and a rotation of 180 degrees; a composed page (tPrintingPageEx) holds
// positioned parts and refuses parts that do not fit the printer's client area.

#include <cstdint>
#include <memory>
#include <vector>

#include "printing/printing.h"

class tPrintingEx;

class tPrintingPage {
 public:
  // Stores the fields, then gives the printer the page's orientation (the owner's
  // SetPrinterSettings), so the page's constructor already measures on the right paper.
  tPrintingPage(tPrintingEx* owner, int32_t pageNo, uint8_t orientationCode);
  virtual ~tPrintingPage();

  tPrintingEx* Owner;
  int32_t PageNo;
  uint8_t OrientationCode;  // 0 as the document, 1 portrait, 2 landscape
  int32_t Rotation = 0;     // degrees: 0 or 180

  virtual uint8_t GetOrientation() { return OrientationCode; }
  virtual int32_t GetRotation() { return Rotation; }
  // Records the page's content on the owner's recorder.
  virtual void Draw() = 0;
};

// Page objects sorted by page number, without duplicates; owns them.
class tPrintingPages {
 public:
  // Inserts in page-number order; a page whose number is already held is freed and nullptr
  // is answered.
  tPrintingPage* InsertPage(std::unique_ptr<tPrintingPage> page);
  tPrintingPage* FindPage(int32_t pageNo) const;
  int Count() const { return static_cast<int>(items_.size()); }
  void FreeAll() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<tPrintingPage>> items_;
};

class tPrintingEx : public tPrinting {
 public:
  tPrintingEx(uint8_t orientation, bool followPrinterOrientation, uint8_t marginMode);
  ~tPrintingEx() override;

  std::unique_ptr<tPrintingPages> PageObjects;

  uint8_t GetOrientation(int32_t pageNo) override;
  int32_t GetPageRotation(int32_t pageNo) override;
  void WritePage(int32_t pageNo) override;
  void Refresh() override;
  virtual uint8_t GetPageOrientation(tPrintingPage* page);

  using tPrinting::SetPrinterSettings;
  bool SetPrinterSettings(tPrintingPage* page);
};

class tPrintingPart {
 public:
  tPrintingPart(tPrinting* printing, int32_t x, int32_t y);  // CreateAt
  virtual ~tPrintingPart();

  tPrinting* Printing;
  int32_t X, Y;

  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  virtual void Draw() = 0;
};

class tPrintingPageEx : public tPrintingPage {
 public:
  tPrintingPageEx(tPrintingEx* owner, int32_t pageNo);
  ~tPrintingPageEx() override;

  std::vector<std::unique_ptr<tPrintingPart>> Parts;
  int32_t PartsRight = 0;
  int32_t PartsBottom = 0;

  // Takes the part when it lies inside the printer's client area (the part is moved out of
  // the argument). A refused part is freed when FreeIfRejected, else it stays with the caller.
  bool AddPart(std::unique_ptr<tPrintingPart>& part, bool freeIfRejected);
  void Draw() override;
};
