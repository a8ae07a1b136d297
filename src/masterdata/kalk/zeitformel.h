#pragma once
// The common base of the time formulas: a master-data record that refers to the standard
// text whose influence factors it uses, keeps a release info and, for every factor, the
// valid range of its value. Calculate checks the given influence-factor values against those
// ranges and collects errors and hints; the formula kinds override it to compute the time.
//
// Stored form (30143) after tStammdatenObject's: the release info (30205), the standard-text
// entry (30210) and the ranges (30113), each an object with its class id. The older layout
// 30106 has the older master-data layout in front.
#include <QString>
#include <cstdint>
#include <memory>

#include "masterdata/kalk/berechnungsfehler.h"
#include "masterdata/kalk/efginfo.h"
#include "masterdata/kalk/stdtext.h"

class tEFGWert;
class tEFGWertListe;

inline constexpr uint16_t kZeitformelClassID = 30143;
inline constexpr uint16_t kZeitformelOldClassID = 30106;
inline constexpr uint16_t kZeitFormelIdxClassID = 30211;

class tZeitformel : public tStammdatenObject {
 public:
  // Takes the entry; the ranges are built from the text it refers to.
  explicit tZeitformel(std::unique_ptr<tSTDTextIdx> StdTextRef);
  explicit tZeitformel(LoadingTag t);
  ~tZeitformel() override;

  uint16_t GetClassID() const override { return kZeitformelClassID; }
  uint16_t GetClassInfoID() const override { return kZeitformelOldClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Zeitformel"); }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // The older layout 30106.
  void LoadOld(tTVStream& s);
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  // The code of the standard text, empty without one; SetCode does nothing.
  QString GetCode() const override;
  void SetCode(const QString&) override {}
  bool IsVeraltet() override;
  bool IsEqual(const tStammKalkObject* Other) const override;
  bool IsModified() const override;
  void ClearModified() override;
  std::unique_ptr<tStammdatenIdx> CreateIdx(uint8_t Modus) override;

  // Added operations, in slot order.
  virtual std::unique_ptr<tEFGInfoListe> CreateEFGInfos(tSTDText* Text) const;
  virtual bool IsEFGRequired(int16_t EfgNr, const tEFG* EFG) const;
  // The base checks the values into Errors and answers 0.
  virtual long double Calculate(const tEFGWertListe* Werte, tBerechnungsFehlerListe* Errors);
  // Value in the memory form of the factor's data type; i is a position in EFGInfos.
  virtual bool IsEFGWertGueltig(int i, const void* Value) const;
  virtual void ClearEFGInfos();

  tSTDText* GetStdText() const;
  int GetEFGCount() const;
  int16_t GetEFGNummer(int i) const;
  tEFG* GetEFG(int i) const;
  std::unique_ptr<tEFGWert> GetEFGWert(int i) const;
  long double GetUntergrenze(int i) const;
  long double GetObergrenze(int i) const;
  tDataValue* GetUntergrenzeWert(int16_t EfgNr) const;
  tDataValue* GetObergrenzeWert(int16_t EfgNr) const;
  void SetGrenzen(int16_t EfgNr, long double Untergrenze, long double Obergrenze);

  // The formula's own release info (the record's inherited one is not used by formulas).
  std::unique_ptr<tFreigabeInfo> FreigabeInfo;
  std::unique_ptr<tSTDTextIdx> StdTextRef;
  std::unique_ptr<tEFGInfoListe> EFGInfos;

 private:
  void LoadTail(tTVStream& s);
};

// The entry of a time formula in a child list.
class tZeitFormelIdx : public tAVIdx {
 public:
  using tAVIdx::tAVIdx;
  explicit tZeitFormelIdx(LoadingTag t) : tAVIdx(t) {}

  uint16_t GetClassID() const override { return kZeitFormelIdxClassID; }
  // The held formula; else the provider's GetZeitformel.
  tStammdatenObject* GetObject() override;
  void SetObject(std::unique_ptr<tStammdatenObject> Object) override;
  bool IsObjectVeraltet() override;
  tZeitformel* GetZeitformel();
};

// Registers 30106, 30143 and 30211.
void RegisterZeitformelClasses();
