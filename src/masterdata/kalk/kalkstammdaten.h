#pragma once
// The calculation master-data provider: the master-data provider with the cost-centre
// database, the calculation databases and the default surcharge parameters. It is the same
// object as StammdatenProvider(), reached typed through KalkStammdatenProvider().
//
// The provider is built once for a master-data folder: the constructor takes the path
// (clipboard and cost-centre database as the data-description dictionary allows) and opens
// the calculation databases; the concrete provider loads its default surcharges in its own
// constructor, because a constructor cannot reach the overrides of a subclass.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/itemcollection.h"
#include "masterdata/kalk/stammdaten.h"

class tKostenstelle;
class tKostenstellenDB;
class tParameter;

class tKalkStammdaten : public tStammdaten {
 public:
  explicit tKalkStammdaten(const QString& Path);
  ~tKalkStammdaten() override;

  // A different path reopens the cost-centre database (read-only) and reloads the default
  // surcharges.
  void SetPfad(const QString& Path) override;
  std::unique_ptr<tKalkDatenbank> CreateDatenbank(uint16_t KlassenID, int OpenMode) override;
  bool IsReferenzAktuell(const tReferenzInfo* Referenz) override;
  int GetReferenzStatus(const tReferenzInfo* Referenz) override;
  std::unique_ptr<tReferenzInfo> CreateReferenzInfoByCode(uint16_t KlassenID, const QString& Code) override;
  std::unique_ptr<tReferenzInfo> CreateReferenzInfo(uint16_t KlassenID, int32_t Datensatz) override;
  tKalkDatenbank* GetDatenbank(uint16_t KlassenID) override;

  // Added operations, in slot order.
  virtual void LadeStandardParameter() = 0;
  // The cost centre with this code; nil without cost-centre database.
  virtual std::shared_ptr<tKostenstelle> LookupKostenstelle(const QString& Code);
  // A copy of the current defaults, owned by the caller.
  virtual std::unique_ptr<tParameter> GetStandardParameter() = 0;
  virtual void SetStandardParameter(const tParameter* Parameter) = 0;
  // (Re)opens the operation, work-plan and parts databases of the calculation-data folder.
  // Only databases whose two files exist are opened (writable); a missing one stays nil and
  // no file is created. A failure is shown; the databases opened before it stay open.
  virtual void OpenKalkDatenbanken();
  // Parameter no longer equals the current defaults.
  virtual bool StandardParameterGeaendert(const tParameter* Parameter);

  tSortedItemCollection CodeKlassen{10, 10};
  tSortedItemCollection GesperrteKlassen{10, 10};
  std::unique_ptr<tKostenstellenDB> KostenstellenDB;
  std::unique_ptr<tKalkDatenbank> VorgangDB;
  std::unique_ptr<tKalkDatenbank> ArbeitsplanDB;
  std::unique_ptr<tKalkDatenbank> BauteilDB;

 private:
  void OpenKostenstellenDB();
};

// The calculation master-data provider; nullptr while none exists.
tKalkStammdaten* KalkStammdatenProvider();
