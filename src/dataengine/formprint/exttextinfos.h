#pragma once
// The continued long texts of a form print job in page mode: every data field that shows a
// long text and may continue on further pages keeps one entry per page, saying from which
// character the page prints and how many characters fit on it.
#include <cstdint>
#include <memory>
#include <vector>

#include "dataengine/printlayout/printingobject.h"

class tPrintingVersion;
class tPrintingField;

class tExtTextInfo {
 public:
  // A nil field raises "Ungültiges Druckobjekt.".
  explicit tExtTextInfo(tPrintingField* field);

  int Count() const { return static_cast<int>(pages_.size()); }
  // The entry of a page; nil when there is none.
  tExtTextPageInfo* FindPage(int32_t pageNo);
  // Adds an entry for the page unless it has one (entries stay sorted by page number).
  void AddPage(int32_t pageNo);

  tPrintingField* Field;  // not owned

 private:
  std::vector<std::unique_ptr<tExtTextPageInfo>> pages_;
};

class tExtTextInfos {
 public:
  // A nil version raises "Ungültige Druckausgabeversion.".
  explicit tExtTextInfos(tPrintingVersion* version);
  ~tExtTextInfos();

  int Count() const { return static_cast<int>(items_.size()); }
  tExtTextInfo* At(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
  tExtTextInfo* FindInfo(const tPrintingField* field) const;
  tExtTextPageInfo* FindPageInfo(const tPrintingField* field, int32_t pageNo) const;
  void Clear() { items_.clear(); }
  // One info for every long-text data field with ContinueText on (groups searched, tables
  // not).
  void Rebuild();
  void AddPage(int32_t pageNo);

  tPrintingVersion* PrintingVersion = nullptr;  // not owned

 private:
  std::vector<std::unique_ptr<tExtTextInfo>> items_;
};
