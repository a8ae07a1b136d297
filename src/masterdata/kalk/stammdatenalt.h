#pragma once
// The master-data provider of this system: standard texts and influence factors come from
// the catalogue files of the master-data folder, the time formulas of standard texts from
// the older formula files of each work method (TOMBEL records of 362 bytes, general-formula
// records of 4203 bytes, searched linearly). It keeps the default surcharge parameters and
// reloads them when they are more than two seconds old, so changes another program makes
// to "Zuschlag.glo" are seen. Two optional caches keep the standard texts and formulas read
// so far while a long operation asks for the same ones again and again.
//
// FindKostenstelle creates the one provider on its first use, for the master-data folder of
// that moment, and moves it along when the folder changes.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "masterdata/kalk/kalkstammdaten.h"

class tAllgemeineFormel;
class tSTDText;
class tStreamable;
class tTombelFormel;

// Objects by key (without surrounding blanks), handed out as clones. A key can record that
// it has no object. No size limit: the cache grows until it is freed.
class tStammcache {
 public:
  // Found: true, Object a clone of the cached object (nil when nil was cached).
  bool Find(const QString& Key, std::unique_ptr<tStreamable>& Object) const;
  // Nothing for an empty key or a key already present.
  void Add(const QString& Key, const tStreamable* Object);
  int Count() const { return static_cast<int>(Items.size()); }

 private:
  struct LocaleLess {
    bool operator()(const QString& a, const QString& b) const { return QString::localeAwareCompare(a, b) < 0; }
  };
  std::map<QString, std::unique_ptr<tStreamable>, LocaleLess> Items;
};

inline constexpr int kTombelSatzSize = 362;
inline constexpr int kAFormelSatzSize = 4203;

class tStammdatenAlt : public tKalkStammdaten {
 public:
  // Becomes the provider; loads the default surcharges (a damaged "Zuschlag.glo" raises and
  // leaves no provider behind).
  explicit tStammdatenAlt(const QString& Path);
  ~tStammdatenAlt() override;

  void SetCaching(bool Flag);
  bool IsCaching() const { return CacheOn != 0; }

  std::unique_ptr<tStammdatenObject> GetEFG(tStammdatenIdx* Entry) override;
  std::unique_ptr<tStammdatenObject> GetSTDText(const QString& Code) override;
  std::unique_ptr<tStammdatenObject> GetSTDTextByIdx(tStammdatenIdx* Entry) override;
  std::unique_ptr<tStammdatenObject> GetZeitformel(tStammdatenIdx* Entry) override;
  std::unique_ptr<tStammdatenObject> GetZeitformelByIdx(tStammdatenIdx* Entry) override;
  int GetZAKlasse(int Gruppe, int Nummer) override;
  void GetZACode(int Gruppe, int Nummer, QString& S) override;
  bool IsSTDTextVeraltet(const tStammKalkObject* Text) override;
  bool IsZeitformelVeraltet(const tStammKalkObject* Formel) override;
  // Without the caches: a new formula from the TOMBEL (general-formula) record of the entry's
  // standard text, owning a clone of the entry in mode 0; nothing without a record.
  std::unique_ptr<tTombelFormel> CreateTombelFormel(tStammdatenIdx* STDTextEntry);
  std::unique_ptr<tAllgemeineFormel> CreateAFormel(tStammdatenIdx* STDTextEntry);

  void LadeStandardParameter() override;
  std::unique_ptr<tParameter> GetStandardParameter() override;
  void SetStandardParameter(const tParameter* P) override;
  bool StandardParameterGeaendert(const tParameter* P) override;

  // The record of the standard text in its work method's TOMBEL file (Tombel) or general-
  // formula file, DOS code page as stored; nothing when the file or the record is missing.
  // A read error is shown and ends the search without result.
  std::optional<QByteArray> LeseFormelSatz(const tSTDText& Text, bool Tombel);

  // Counts of what was read, for the tests and the benchmark.
  int KatalogLesungen = 0;
  int FormelLesungen = 0;
  int ParameterLesungen = 0;

  std::unique_ptr<tParameter> Parameter;
  uint32_t ParameterTime = 0;
  std::unique_ptr<tStammcache> STDTextCache;
  std::unique_ptr<tStammcache> FormelCache;
  uint8_t CacheOn = 0;

 private:
  void ReloadWhenStale();
};

// The cost centre with this key, nil for an empty key or when there is none. The first call
// creates the provider for the current master-data folder; a later folder change moves it
// there. Failures while the provider is built reach the caller; no half-built provider stays.
std::shared_ptr<tKostenstelle> FindKostenstelle(const QString& Key);
// Frees the provider FindKostenstelle created (program end and tests).
void FreeKostenstellenProvider();
