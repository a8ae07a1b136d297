#pragma once
// The keyboard layout of the handheld recorder: 30 keys, each with a 4-character label, a
// name and a list of commands, and optional time-kind keys. Read from TALU.TST in the
// master-data folder: an object stream holding the fields of one tTastatur (no header, no
// class id), in which commands carry the class id 20010 and keys 20011 (an older numbering
// that the study file uses for other classes; the loader maps them only while it reads).
//
// Stored forms (little-endian):
//   tCommand (20004): u16 value, 5 bytes label (length byte and 4 characters, DOS code page);
//   tTaste (20005): u8 number, 5 bytes label, short string name, u8 key value, the command
//     list (collection fields, items with their class id);
//   tTastatur (20006): short string name, u8 first and u8 last key of the first level, u8
//     state, u8 key count, two kept bytes, the key list (collection fields, items with their
//     class id), the time-kind key list (32-bit items), which may be missing at the end.
#include <QString>
#include <memory>

#include "base/collections/collection.h"
#include "base/collections/itemcollection.h"

inline constexpr uint16_t kCommandClassID = 20004;
inline constexpr uint16_t kTasteClassID = 20005;
inline constexpr uint16_t kTastaturClassID = 20006;
inline constexpr uint16_t kCommandDateiClassID = 20010;
inline constexpr uint16_t kTasteDateiClassID = 20011;
inline constexpr int kTastenAnzahl = 30;
inline constexpr const char* kTastaturDatei = "TALU.TST";

class tCommand : public tStreamable {
 public:
  tCommand() = default;
  explicit tCommand(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kCommandClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint16_t Wert = 0;
  QString Text;
};

class tCommandlist : public tCollection {
 public:
  tCommandlist(int aLimit, int aDelta) : tCollection(aLimit, aDelta) {}
  explicit tCommandlist(LoadingTag t) : tCollection(t) {}
  // Items that are not commands set the read error and are dropped.
  std::unique_ptr<tStreamable> GetItem(tTVStream& s) override;
  void Load(tTVStream& s) override;
  tCommand* GetCommand(int i) const;  // 1-based; nullptr outside
};

class tTaste : public tStreamable {
 public:
  // An empty key: no label, no name, key value 1, no commands.
  explicit tTaste(uint8_t nr);
  explicit tTaste(LoadingTag t);
  ~tTaste() override;
  uint16_t GetClassID() const override { return kTasteClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint8_t GetNr() const { return Nr; }
  const QString& GetName() const { return Name; }
  const QString& GetText() const { return Text; }
  tCommandlist& GetCommands() const { return *Commands; }

  uint8_t Nr = 0;
  QString Text;
  QString Name;
  uint8_t Wert = 1;

 private:
  std::unique_ptr<tCommandlist> Commands;
};

class tTastenliste : public tCollection {
 public:
  tTastenliste(int aLimit, int aDelta) : tCollection(aLimit, aDelta) {}
  explicit tTastenliste(LoadingTag t) : tCollection(t) {}
  std::unique_ptr<tStreamable> GetItem(tTVStream& s) override;
  void Load(tTVStream& s) override;
  // The key at position nr (1..255); nullptr when there is none.
  tTaste* GetTaste(int nr) const;
};

class tZATastenListe : public tItemCollection {
 public:
  tZATastenListe() : tItemCollection(30, 30) {}
  explicit tZATastenListe(LoadingTag t) : tItemCollection(t) {}
};

class tTastatur : public tStreamable {
 public:
  // The default layout: 30 empty keys numbered 1..30, first 1, last 30, no time-kind keys.
  tTastatur();
  explicit tTastatur(LoadingTag t);
  ~tTastatur() override;
  uint16_t GetClassID() const override { return kTastaturClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Key index + offset; with the second level and index >= the first key, index + the size
  // of the first level. nullptr below 1, beyond the key count or when the key is missing.
  tTaste* GetTaste(int index, bool zweiteEbene, int offset) const;
  tTastenliste& GetTasten() const { return *Tasten; }
  tZATastenListe& GetZATasten() const { return *ZATasten; }

  QString Name;
  uint8_t Erste = 1;
  uint8_t Letzte = kTastenAnzahl;
  uint8_t Zustand = 0;
  uint8_t Anzahl = kTastenAnzahl;
  uint8_t Byte1 = 0;
  uint8_t Byte2 = 0;

 private:
  std::unique_ptr<tTastenliste> Tasten;
  std::unique_ptr<tZATastenListe> ZATasten;
};

// The layout of TALU.TST in the master-data folder; the default layout when the file is
// missing or cannot be read (after text 2655 or "Fehler (%D) beim Laden der
// Tastaturbelegung."). Never nullptr.
std::unique_ptr<tTastatur> LoadTastaturbelegung();
// The same for a given file (the master-data folder's file by default).
std::unique_ptr<tTastatur> LoadTastaturbelegung(const QString& fileName);

void RegisterTastaturClasses();
