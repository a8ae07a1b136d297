#pragma once
// Entries of a study's change protocol: a base with the work place, the FZ of the point and
// the moment of the change; a point change with a kind byte and 8 value bytes; a change of a
// sequence section (with its own nested list of point changes); a note line of the
// per-work-place view; a change of a sequence text's time kind.
//
// Stored forms (little-endian):
//   base fields           u16 work place, i32 FZ, date record (4), time record (4)
//   tProtokollItem        21010: base fields, kind (1), value bytes (8)
//   tProtokollItemAA      21019: tProtokollItem fields, old key (12), new key (12), nested list
//   tProtokollItemSTD     21020: base fields, u16 number, u8 group, u8 old kind, u8 new kind
// A key is u16 AA number, u16 remark number, f32 BZM, f32 AK.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "base/text/datetimerecords.h"
#include "base/stream/streamable.h"
#include "study/messpunkt.h"

class tTaluProtokollListe;

inline constexpr uint16_t kProtokollItemClassID = 21010;
inline constexpr uint16_t kProtokollItemAAClassID = 21019;
inline constexpr uint16_t kProtokollItemSTDClassID = 21020;

// Kinds of tProtokollItem with a meaning of their own in this unit.
inline constexpr uint8_t kProtokollArtAA = 12;
inline constexpr uint8_t kProtokollArtInfo = 13;

// The columns that GetInfoStr answers.
enum tLogItemInfo : int {
  liDate = 0,
  liTime,
  liSource,
  liDescription,
  liValueBefore,
  liValueAfter,
};


class tProtokollItemBase : public tStreamable {
 public:
  // Takes the current date and time.
  explicit tProtokollItemBase(uint16_t apNr = 0, int32_t fz = 0);
  explicit tProtokollItemBase(LoadingTag t) : tStreamable(t) {}

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Column texts; a value outside tLogItemInfo raises "Ungültige Infotextoption "%S".".
  virtual QString GetInfoStr(int info) const;
  // The entry as one print line.
  virtual QString GetZeile() const;
  // Description, value before and value after for tabular printing.
  virtual void GetSpalten(QString& beschreibung, QString& vorher, QString& nachher) const;
  // Whether the entry belongs to the work place with this number and ZA list.
  virtual bool GehoertZuAPlatz(uint16_t apNr, uint8_t zaListe) const;
  // The nested list of point changes (only section entries have one).
  virtual tTaluProtokollListe* GetSubProtokoll() const { return nullptr; }

  uint16_t APlatzNr = 0;
  int32_t FZ = 0;
  tDatumRec Datum;
  tUhrzeitRec Zeit;

 protected:
  // Date, time and the two blanks that start every print line.
  QString ZeilenAnfang() const;
  // The source column of the print line.
  virtual QString GetQuelleZeile() const;
  // The part of the print line after the source.
  virtual QString GetArtZeile() const { return QString(); }
  [[noreturn]] static void RaiseInfoOption(int info);
};

// One raw 23-byte record of the protocol of files below version "2.00".
struct tProtokollRecordAlt {
  uint16_t APlatzNr = 0;
  int32_t FZ = 0;
  tDatumRec Datum;
  tUhrzeitRec Zeit;
  uint8_t Art = 0;
  std::array<uint8_t, 8> Werte{};
};

class tProtokollItem : public tProtokollItemBase {
 public:
  tProtokollItem(uint16_t apNr, int32_t fz, uint8_t art);
  explicit tProtokollItem(LoadingTag t) : tProtokollItemBase(t) {}
  // From an old record: for kind 5 the two u16 values (bytes 0 and 2) become the two f32
  // values (bytes 0 and 4); every other kind keeps its value bytes.
  explicit tProtokollItem(const tProtokollRecordAlt& alt);

  uint16_t GetClassID() const override { return kProtokollItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  QString GetInfoStr(int info) const override;
  void GetSpalten(QString& beschreibung, QString& vorher, QString& nachher) const override;

  // Typed access to the value bytes (little-endian).
  uint8_t GetByte(int pos) const { return Werte[static_cast<size_t>(pos)]; }
  uint16_t GetWord(int pos) const;
  int32_t GetLong(int pos) const;
  float GetSingle(int pos) const;
  void SetByte(int pos, uint8_t v) { Werte[static_cast<size_t>(pos)] = v; }
  void SetWord(int pos, uint16_t v);
  void SetLong(int pos, int32_t v);
  void SetSingle(int pos, float v);

  uint8_t Art = 0;
  std::array<uint8_t, 8> Werte{};

 protected:
  QString GetArtZeile() const override;
};

class tProtokollItemAA : public tProtokollItem {
 public:
  tProtokollItemAA(uint16_t apNr, int32_t fz, uint8_t art, const tAAKey& alt,
                   const tAAKey& neu);
  explicit tProtokollItemAA(LoadingTag t);
  ~tProtokollItemAA() override;

  uint16_t GetClassID() const override { return kProtokollItemAAClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  QString GetInfoStr(int info) const override;
  tTaluProtokollListe* GetSubProtokoll() const override { return SubProtokoll.get(); }

  tAAKey AltKey;
  tAAKey NeuKey;
  std::unique_ptr<tTaluProtokollListe> SubProtokoll;

 protected:
  QString GetQuelleZeile() const override;
  QString GetArtZeile() const override;
};

// A note line of the per-work-place view; never stored.
class tProtokollItemInfo : public tProtokollItem {
 public:
  tProtokollItemInfo(uint16_t apNr, const QString& text);

  QString GetInfoStr(int info) const override;
  QString GetZeile() const override { return Text; }
  void GetSpalten(QString& beschreibung, QString& vorher, QString& nachher) const override;

  QString Text;
};

// A change of a sequence text's time kind.
class tProtokollItemSTD : public tProtokollItemBase {
 public:
  tProtokollItemSTD(uint16_t nr, uint8_t gruppe, uint8_t alt, uint8_t neu);
  explicit tProtokollItemSTD(LoadingTag t) : tProtokollItemBase(t) {}

  uint16_t GetClassID() const override { return kProtokollItemSTDClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  QString GetInfoStr(int info) const override;
  void GetSpalten(QString& beschreibung, QString& vorher, QString& nachher) const override;
  bool GehoertZuAPlatz(uint16_t apNr, uint8_t zaListe) const override;

  uint16_t Nr = 0;
  uint8_t Gruppe = 0;
  uint8_t AltZeitart = 0;
  uint8_t NeuZeitart = 0;

 protected:
  QString GetQuelleZeile() const override;
  QString GetArtZeile() const override;
};

// The code of time kind `nr` of a group in the program's time-kind list: trimmed, or padded
// to 4 characters with code4; empty without a list or for an invalid number.
QString ProtokollZeitartCode(uint8_t gruppe, int nr, bool code4);

void RegisterProtokollItemClasses();
