#pragma once
// The field dictionary of version-6.0 data (FELDDEF.DDF in the master-data folder) and the
// records of that version: free fields of old records are blocks of fixed-width text slots
// whose numbers, names and types the dictionary defines. A free field whose name matches a
// field caption of the new class is converted into a typed value and written into the new
// object. Also the containers that carry a version-6.0 operation with its remark and
// section records.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/text/datetimerecords.h"

class tClassInfo;
class tDataValue;
class tFieldPath;

// Offsets of the header all version-6.0 records share (stamps: see tDbObject::AssignStamps60).
namespace satz60 {
inline constexpr int Benutzer = 52;  // length byte and up to 20 characters, DOS code page
inline constexpr int Erstellt = 73;  // year, month, day, hour, minute, second, hundredths
inline constexpr int Geaendert = 87;
inline constexpr int Nummer = 106;   // the record's number or the first part of its link
}  // namespace satz60

inline constexpr int kFieldDDFRecordSize = 60;

// One definition of FELDDEF.DDF.
struct tFieldDDFItem {
  // From a 60-byte record (a shorter buffer reads as zero-filled).
  explicit tFieldDDFItem(const QByteArray& Record);
  uint16_t FieldNo = 0;
  QString Name;  // Windows code page
  uint8_t FieldType = 0;
  uint16_t Def1 = 0;
  uint8_t Def2 = 0;
  uint8_t Def3 = 0;
  uint8_t Def4 = 0;
  uint16_t Def5 = 0;
};

// The data type a free field of this item becomes; 0: the field is skipped.
uint8_t GetDataType60(const tFieldDDFItem& Item);
// The typed value of a free-field slot, nil when there is none (empty slot, no conversion).
std::unique_ptr<tDataValue> ParseFieldValue60(const tFieldDDFItem& Item, const QByteArray& Slot);
// A date of 8 digits (yyyymmdd). A malformed text shows "Fehler bei der Umwandlung des
// Datums "…"." with the reason and gives the zero date.
tDatumRec ParseDate60(const QString& Text);

class tFieldDDFListe {
 public:
  // Reads FELDDEF.DDF of the master-data folder; no file gives an empty list silently.
  tFieldDDFListe();
  // The same from Folder (with a trailing separator).
  explicit tFieldDDFListe(const QString& Folder);
  ~tFieldDDFListe();
  tFieldDDFListe(const tFieldDDFListe&) = delete;
  tFieldDDFListe& operator=(const tFieldDDFListe&) = delete;

  // 0 work plans (30108), 1 operations (30109), 2 cost centres (30212), 3 a kind without
  // class (30213); any other kind has no range and no class.
  void SetKind(uint8_t Kind);
  uint16_t GetFirstFieldNo() const;
  uint16_t GetLastFieldNo() const;
  // The slot's value for the item with this number; nil without item or value. Owned by
  // the caller.
  std::unique_ptr<tDataValue> GetFieldValue(uint16_t FieldNo, const QByteArray& Slot) const;
  // The path to the field of the current class whose caption equals the item's name; nil
  // when none. Owned by the list and freed by the next call.
  tFieldPath* GetFieldPath(uint16_t FieldNo);

  const tFieldDDFItem* FindItem(uint16_t FieldNo) const;
  int Count() const { return static_cast<int>(Items.size()); }
  uint8_t GetKind() const { return Kind; }
  tClassInfo* GetClassInfo() const { return ClassInfo; }

 private:
  void Read(const QString& Folder);

  std::map<uint16_t, tFieldDDFItem> Items;
  uint8_t Kind = 4;
  tClassInfo* ClassInfo = nullptr;  // the dictionary's, not owned
  std::unique_ptr<tFieldPath> LastPath;
};

inline constexpr int kVorgang60Size = 1000;
inline constexpr int kBemerkung60Size = 8324;
inline constexpr int kAblauf60Size = 500;

// Raw 500-byte section records of one operation.
class tAblaufListe60 {
 public:
  void Add(const QByteArray& Record);
  // 1-based; nil outside 1..Count.
  const QByteArray* GetRecord(int Index) const;
  int Count() const { return static_cast<int>(Records.size()); }

 private:
  std::vector<QByteArray> Records;
};

// One version-6.0 operation with its remark and its section records.
class tImportVorgang60 {
 public:
  // Copies the 8324-byte remark (zero-filled beyond a shorter buffer).
  void SetBemerkung(const QByteArray& Buffer);
  const QByteArray* GetBemerkung() const { return Bemerkung.get(); }

  std::unique_ptr<QByteArray> Bemerkung;
  QByteArray Record = QByteArray(kVorgang60Size, '\0');
  tAblaufListe60 Abschnitte;
};

class tVorgangsListe60 {
 public:
  void Add(std::unique_ptr<tImportVorgang60> Vorgang) { Vorgaenge.push_back(std::move(Vorgang)); }
  // 1-based; nil outside 1..Count.
  tImportVorgang60* GetVorgang(int Index) const;
  int Count() const { return static_cast<int>(Vorgaenge.size()); }

 private:
  std::vector<std::unique_ptr<tImportVorgang60>> Vorgaenge;
};
