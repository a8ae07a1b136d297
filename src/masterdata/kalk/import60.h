#pragma once
// Taking over the databases of the preceding version 6.0: standard operations (STDVOR2S.STD,
// STDVOR3S.STD, STDVORBS.STD), cost centres (MASCHINE.DAT) and work plans with their
// operations (<prefix>1A.APL, 2A.APL, 3A.APL, BA.APL). The old files are record-manager files
// opened read-only and read in key-0 order; one new object is built per old main record and
// inserted into the target database with the old record's stamps.
//
// The windows an import shows (the "Bitte warten" progress window and the "Anteile" window of
// the work-plan import) are reached through tImportAnzeige60, which the widget layer supplies.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dataengine/btrievedatei.h"
#include "masterdata/kalk/fieldddf60.h"

class tDbObject;
class tObjectDatenbank;
class tKalkDatenbank;

// ---------------------------------------------------------------------- old files

// Common base of the version-6.0 files: opened read-only; a missing file raises
// "Die Datei <name> wurde nicht gefunden.Datenbankkonvertierung wird abgebrochen." instead of
// being created. A file the record manager does not know as its own is refused at open with
// its status.
class tImportDb60 : public tBtrieveDatei {
 public:
  void CreateFile() override;

  // Reads the first record by key 0; false when the file is empty.
  bool GetFirst();
  // Reads the next record by key 0; false at the end of the file.
  bool GetNext();
  // Reads the first record whose key 0 equals Key (Size bytes, the rest of the key zero).
  // Every status but success raises.
  void GetEqual(const void* Key, int Size);
  // The record of the last successful read; bytes beyond a shorter record are zero.
  const uint8_t* Satz() const { return RecordBuffer.data(); }
  QByteArray SatzBytes() const {
    return QByteArray(reinterpret_cast<const char*>(RecordBuffer.data()), static_cast<int>(RecordBuffer.size()));
  }

 protected:
  friend class tBtrieveDatei;
  explicit tImportDb60(const QString& FileName);
  // One read into the record buffer (zero-filled first); returns the status.
  int16_t Read(uint16_t Op);
};

// Standard operations: 1000-byte records, keys 4 / 30 / 21.
class tSTDVorDb60 : public tImportDb60 {
 public:
  uint8_t GetKeyLength(uint8_t KeyNo) const override;
  uint16_t GetRecordLength() const override { return kVorgang60Size; }

 protected:
  friend class tBtrieveDatei;
  using tImportDb60::tImportDb60;
};

// Section records of the standard operations: 500 bytes, keys 6 / 30.
class tSTDAblDb60 : public tImportDb60 {
 public:
  uint8_t GetKeyLength(uint8_t KeyNo) const override;
  uint16_t GetRecordLength() const override { return kAblauf60Size; }

 protected:
  friend class tBtrieveDatei;
  using tImportDb60::tImportDb60;
};

// Remarks (STDVORBS.STD, <prefix>BA.APL): 8324 bytes, keys 4 / 31.
class tBemerkungsDb60 : public tImportDb60 {
 public:
  uint8_t GetKeyLength(uint8_t KeyNo) const override;
  uint16_t GetRecordLength() const override { return kBemerkung60Size; }
  // Reads remark Number into the record buffer and converts its text to the Windows code
  // page; number 0 or a read that fails leaves the buffer zero-filled. The stored length is
  // held to 0..8192 (a length of 0 or less: an empty remark).
  void ReadBemerkung(uint32_t Number);

 protected:
  friend class tBtrieveDatei;
  using tImportDb60::tImportDb60;
};

// Cost centres (MASCHINE.DAT): 994 bytes, keys 4 / 30 / 21.
class tKSTDb60 : public tImportDb60 {
 public:
  uint8_t GetKeyLength(uint8_t KeyNo) const override;
  uint16_t GetRecordLength() const override { return 994; }

 protected:
  friend class tBtrieveDatei;
  using tImportDb60::tImportDb60;
};

// Work plans (<prefix>1A.APL): 2500 bytes, keys 4 / 30 / 4.
class tAplanDb60 : public tImportDb60 {
 public:
  uint8_t GetKeyLength(uint8_t KeyNo) const override;
  uint16_t GetRecordLength() const override { return kAplan60Size; }
  static constexpr int kAplan60Size = 2500;

 protected:
  friend class tBtrieveDatei;
  using tImportDb60::tImportDb60;
};

// Operations of the work plans (<prefix>2A.APL): 1000 bytes, keys 8 / 30.
class tVorgangDb60 : public tImportDb60 {
 public:
  uint8_t GetKeyLength(uint8_t KeyNo) const override;
  uint16_t GetRecordLength() const override { return kVorgang60Size; }

 protected:
  friend class tBtrieveDatei;
  using tImportDb60::tImportDb60;
};

// Section records of those operations (<prefix>3A.APL): 500 bytes, keys 10 / 30.
class tAblaufDb60 : public tImportDb60 {
 public:
  uint8_t GetKeyLength(uint8_t KeyNo) const override;
  uint16_t GetRecordLength() const override { return kAblauf60Size; }

 protected:
  friend class tBtrieveDatei;
  using tImportDb60::tImportDb60;
};

// Offsets of the fields the import itself reads.
namespace import60 {
inline constexpr int Nummer = 106;             // main records: their number (key 0)
inline constexpr int VorgangAnzahl = 110;      // work plan: number of operations
inline constexpr int AblaufAnzahl = 118;       // (standard) operation: number of section records
inline constexpr int BemerkungNr = 956;        // (standard) operation: remark number
inline constexpr int VorgangPlanNr = 110;      // operation: work-plan number
inline constexpr int VorgangNr = 114;          // operation: operation number (16 bits)
inline constexpr int StdAblaufVorNr = 108;     // standard section record: standard-operation number
inline constexpr int AblaufVorgangNr = 108;    // section record: operation number (32 bits)
inline constexpr int AblaufPlanNr = 112;       // section record: work-plan number
inline constexpr int BemerkungLaenge = 130;    // remark: text length (signed 16 bits)
inline constexpr int BemerkungText = 132;      // remark: the text, DOS code page in the file
inline constexpr int BemerkungMax = 8192;
}  // namespace import60

// ---------------------------------------------------------------------- what an import shows

// The windows of a running import. Start creates and shows the "Bitte warten" window with its
// line and the total; Step counts one record and answers false once the user cancelled. The
// work-plan import also shows "Anteile" (StartAnteile) and gives it the milliseconds of each
// phase. The windows go with the object.
class tImportAnzeige60 {
 public:
  virtual ~tImportAnzeige60() = default;
  virtual void StartAnteile() {}
  virtual void Start(const QString& Zeile, int32_t Gesamt) = 0;
  virtual bool Step() = 0;
  virtual void AddLesen(int32_t /*Ms*/) {}
  virtual void AddErzeugen(int32_t /*Ms*/) {}
  virtual void AddSpeichern(int32_t /*Ms*/) {}
};

// ---------------------------------------------------------------------- the imports

// Opens the remark file, or gives nil when it is missing or cannot be opened.
std::unique_ptr<tBemerkungsDb60> OpenBemerkungen60(const QString& FileName);

// Builds the new object of one old main record: a standard operation from its record, its
// section records, its remark (nil without remark file) and the field dictionary; a work plan
// from its record, the field dictionary and its operations. The imports start with the
// version-6.0 constructors of the operation and the work plan.
using tErzeugeVorgang60 = std::function<std::unique_ptr<tDbObject>(
    const QByteArray& Satz, const tAblaufListe60& Abschnitte, const QByteArray* Bemerkung, tFieldDDFListe* Felder)>;
using tErzeugeAplan60 =
    std::function<std::unique_ptr<tDbObject>(const QByteArray& Satz, tFieldDDFListe* Felder, tVorgangsListe60& Vorgaenge)>;

// Where an import stands, so that a failure names the place: the file read (or the file of the
// record being built, or the database stored into), the number of the main record in hand
// (Gelesen: one was read), and for work plans and standard operations the operation (1-based
// in the plan's list) and its section record (1-based). Nach: the failure came while reading on
// after that record.
struct tImportStelle60 {
  QString Datei;
  uint32_t Nummer = 0;
  bool Gelesen = false;
  bool Nach = false;
  int Vorgang = 0;
  int Abschnitt = 0;
};

// Standard operations into the standard-operation database.
class tSTDVorImport {
 public:
  // Opens Folder + STDVOR2S.STD, STDVOR3S.STD and (when it can) STDVORBS.STD, then reads the
  // field dictionary.
  tSTDVorImport(const QString& Folder, tKalkDatenbank* Db);
  ~tSTDVorImport();
  // Builds and stores one object per standard operation, keeping the old stamps; the first
  // failure ends the import, what was stored before stays. The failure's exception goes on
  // with the file, the record and the number of operations stored before it put in front of
  // its message.
  void Run(tImportAnzeige60& Anzeige);

  // The section records of the current standard operation (its count 0: none).
  void LoadAbschnitte();
  // The remark of the current standard operation into the remark buffer.
  void ReadBemerkung();
  // The remark buffer, nil without remark file.
  const QByteArray* Bemerkung() const { return Bemerkungen ? &BemerkungBuffer : nullptr; }

  std::unique_ptr<tSTDVorDb60> Vorgaenge;
  std::unique_ptr<tSTDAblDb60> Ablaeufe;
  std::unique_ptr<tBemerkungsDb60> Bemerkungen;  // nil: no remarks
  std::unique_ptr<tFieldDDFListe> Felder;
  tAblaufListe60 Abschnitte;
  QByteArray BemerkungBuffer;
  tKalkDatenbank* Datenbank;  // not owned
  // The version-6.0 constructor of the operation, telling Stelle which section it builds.
  tErzeugeVorgang60 Erzeuge;
  tImportStelle60 Stelle;
  int Uebernommen = 0;  // stored by the last run
};

// Cost centres into the cost-centre database. A record whose insert fails is skipped.
class tKSTImport {
 public:
  // Opens Folder + MASCHINE.DAT, then reads the field dictionary.
  tKSTImport(const QString& Folder, tKalkDatenbank* Db);
  ~tKSTImport();
  // A cost centre that cannot be built ends the import; its exception goes on with the file,
  // the record and the number of cost centres stored before put in front of its message.
  void Run(tImportAnzeige60& Anzeige);

  std::unique_ptr<tKSTDb60> Kostenstellen;
  std::unique_ptr<tFieldDDFListe> Felder;
  tKalkDatenbank* Datenbank;  // not owned
  int Uebernommen = 0;        // inserted by the last run
  int Uebersprungen = 0;      // skipped by the last run
  tImportStelle60 Stelle;

 private:
  // The loop over the old records.
  void Einlesen(tImportAnzeige60& Anzeige);
};

// Work plans with their operations into the work-plan database.
class tAplanImport {
 public:
  // Opens Folder + Prefix + 1A.APL, 2A.APL, 3A.APL and (when it can) BA.APL, then reads the
  // field dictionary.
  tAplanImport(const QString& Folder, tKalkDatenbank* Db, const QString& Prefix);
  ~tAplanImport();
  // Builds and stores one object per work plan, with the master-data provider's caching on
  // meanwhile, and gives the "Anteile" window the time of each phase. A failure ends the
  // import as for the standard operations, its message naming file, plan, operation and
  // section and the number of plans stored before.
  void Run(tImportAnzeige60& Anzeige);

  // The operations of the current work plan with their section records and remarks.
  void LoadVorgaenge();

  std::unique_ptr<tAplanDb60> Plaene;
  std::unique_ptr<tVorgangDb60> VorgangDatei;
  std::unique_ptr<tAblaufDb60> Ablaeufe;
  std::unique_ptr<tBemerkungsDb60> Bemerkungen;  // nil: no remarks
  std::unique_ptr<tFieldDDFListe> Felder;
  std::unique_ptr<tVorgangsListe60> Vorgaenge;
  tKalkDatenbank* Datenbank;  // not owned
  // The version-6.0 constructor of the work plan, telling Stelle which operation and section
  // it builds.
  tErzeugeAplan60 Erzeuge;
  tImportStelle60 Stelle;
  int Uebernommen = 0;  // stored by the last run
};

// The prefix of a chosen work-plan file name (without folder, trimmed): a name without "."
// before 1A, 2A, 3A or BA and ".APL" (letters in any case) gives true and the part before;
// any other name gives false.
bool AplanPrefix(const QString& FileName, QString& Prefix);
