#pragma once
// One named form of a data class: its kind (what its versions are), the page size of print
// layouts, and its versions sorted by version number (unsigned 16-bit).
//
// Stored (26002): Name (short string), Kind (1 byte), PageWidth, PageHeight (2 bytes each),
// then the collection (count, limit, delta, items) and the Duplicates byte.
#include <QString>
#include <cstdint>

#include "base/collections/collection.h"

class tFormularClass;
class tFormularVersion;

inline constexpr uint16_t kFormularTypeClassID = 26002;

// Kinds the program relies on.
inline constexpr uint8_t kFormularKindPrinting = 2;
inline constexpr uint8_t kFormularKindTextExport = 3;
inline constexpr uint8_t kFormularKindDBExport = 6;
inline constexpr uint8_t kFormularKindErfassbogen = 7;

class tFormularType : public tSortedWordCollection {
 public:
  tFormularType(const QString& name, uint8_t kind, uint16_t pageWidth, uint16_t pageHeight);
  explicit tFormularType(LoadingTag t) : tSortedWordCollection(t) {}

  uint16_t GetClassID() const override { return kFormularTypeClassID; }
  const void* KeyOf(const tStreamable* item) const override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  void GetName(QString& s) const { s = Name; }
  void SetName(const QString& s) { Name = s.left(255); }
  tFormularVersion* VersionAt(int i) const;
  // The version with that number, or nil.
  tFormularVersion* FindVersion(uint16_t versionNo) const;
  // Links the type to its class and its versions to the type. A nil class raises
  // "Ungültige Formularklasse.".
  void InitAfterLoad(tFormularClass* owner);

  QString Name;
  uint8_t Kind = 0;
  uint16_t PageWidth = 0;
  uint16_t PageHeight = 0;
  tFormularClass* Owner = nullptr;  // not stored
};
