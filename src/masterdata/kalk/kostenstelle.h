#pragma once
// Cost centres (work places): hourly rates for machine and labour, a wage group and the
// surcharge parameters that apply to times booked on them, stored in "Arbeitsplatz.dat" of
// the master-data folder. While a cost centre's surcharges follow the defaults (origin 0)
// they are refreshed from the current defaults whenever those changed.
//
// Stored form after that of tStammKalkObject: the surcharges (class id 21052 and fields, 0
// for nil), machine-hour rate and labour-hour rate (8-byte doubles), wage group (short
// string).
#include <QString>
#include <cstdint>
#include <memory>

#include "masterdata/kalk/kalkdatenbank.h"
#include "masterdata/kalk/stammkalkobject.h"

class tParameter;
class tFieldDDFListe;

inline constexpr uint16_t kKostenstelleClassID = 30212;
// Size of a version-6.0 cost-centre record.
inline constexpr int kKostenstelle60Size = 994;

class tKostenstelle : public tStammKalkObject {
 public:
  // A copy of the current defaults while a master-data provider exists.
  tKostenstelle();
  explicit tKostenstelle(LoadingTag t);
  ~tKostenstelle() override;
  // From a version-6.0 cost-centre record (994 bytes; a shorter buffer reads as zero-filled)
  // and the field dictionary for its free fields (nil: no free fields).
  static std::unique_ptr<tKostenstelle> CreateFromSatz60(const uint8_t* Satz60, int Size, tFieldDDFListe* Felder);

  uint16_t GetClassID() const override { return kKostenstelleClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override;
  void ClearModified() override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  // Source must be a cost centre (the invalid-cast error otherwise).
  void Assign(const tUserClass* source) override;
  // Field 4 editable only while the surcharges are the cost centre's own.
  void SetValueState(tFieldPath* Path, tDataValue* Value, int Level) override;

  // The surcharges, refreshed first when they follow the defaults and those changed.
  // Owned by the cost centre; nil only for a damaged stored record.
  tParameter* GetParameter();
  const QString& GetLohngruppe() const { return Lohngruppe; }
  void SetLohngruppe(const QString& S);

  std::unique_ptr<tParameter> Zuschlaege;
  double Maschinenstundensatz = 0;
  double Lohnstundensatz = 0;
  QString Lohngruppe;
};

// The cost-centre database "Arbeitsplatz.dat" in the master-data folder with the indexes
// "Datensatznummer" (10) and "Kostenstellencode" (11, 25 characters) and a quick look-up
// of one cost centre by code that reads the database at most once every two seconds.
class tKostenstellenDB : public tKalkDatenbank {
 public:
  // Opens the database; a failure is raised again as "Kostenstellen / Arbeitsplätze: " and
  // the message.
  static std::unique_ptr<tKostenstellenDB> Create(int8_t OpenMode);
  // The file the database uses: "Arbeitsplatz.dat" in the master-data folder, found in any
  // case (FindFileAnyCase); its index file is found beside it (tIndexDb::FileNameFor).
  static QString DateiName();

  void CreateDefaultIndex() override;
  uint16_t GetKlassenID(int Ebene) const override { return Ebene == 0 ? kKostenstelleClassID : 0; }
  std::unique_ptr<tStammKalkObject> CreateObject() override;
  // Takes over the cost centres of version 6.0 (MASCHINE.DAT).
  void Import() override;

  // The cost centre with the first 25 characters of Code; nil when none. A repeated code
  // within 2000 ms answers the cached cost centre without reading. The result is shared:
  // the next search drops the cache's hold, never the caller's.
  std::shared_ptr<tKostenstelle> FindByCode(const QString& Code);

  explicit tKostenstellenDB(int8_t OpenMode);

 private:
  QString LastCode;
  uint32_t LastTick = 0;
  bool Searched = false;
  std::shared_ptr<tKostenstelle> Cached;
};

void RegisterKostenstelleClasses();
