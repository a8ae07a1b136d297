#pragma once
// The base of every object of a time and cost calculation. It turns the basic times of a
// concrete kind (setup time trg, time per unit tg) into allowed times with the surcharge
// parameters, into times per order with the quantity, and into costs with the hourly rates
// of a cost centre. An object may sit in a parent container and takes from it what it leaves
// empty (cost-centre code, surcharge parameters).
//
// Stored form after tStammKalkObject's: Zeitfaktor, Zeitteiler, Stueckzahl, TeTeiler (doubles),
// Aktiv (byte), a reserved word, a reserved longword, the cost-centre code (short string),
// the own parameters (21052 or 0), the reference info (30219 or 0) and four empty objects.
#include <QString>
#include <cstdint>
#include <memory>

#include "masterdata/kalk/stammkalkobject.h"
#include "masterdata/parameter.h"

class tEFGGruppenListe;
class tKalkObject;
class tKostenstelle;
class tReferenzInfo;

// The class info under which the fields of tKalkObject are described.
inline constexpr uint16_t kKalkObjectClassInfoID = 30107;
inline constexpr uint16_t kKostenberechnungClassID = 30214;

// Comparison masks of the surcharge parameters: taking over new parameters, and checking
// whether own parameters are still current.
inline constexpr uint16_t kParameterSetzenMaske = 0x17FF;
inline constexpr uint16_t kParameterAktuellMaske = 0x13FF;

// The nine cost values of a calculation object for the form engine; stores no fields.
class tKostenberechnung : public tUserClass {
 public:
  explicit tKostenberechnung(tKalkObject* Owner = nullptr) : Owner(Owner) {}
  explicit tKostenberechnung(LoadingTag t) : tUserClass(t) {}
  uint16_t GetClassID() const override { return kKostenberechnungClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Kostenberechnung"); }
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  tKalkObject* Owner = nullptr;  // not owned, not stored
};

class tKalkObject : public tKalkulationsObject {
 public:
  tKalkObject();
  explicit tKalkObject(LoadingTag t);
  ~tKalkObject() override;

  bool IsModified() const override;
  void ClearModified() override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // Source must be a tKalkObject; an inherited code and inherited parameters become its own.
  void Assign(const tUserClass* source) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  int32_t GetNummer() const override;
  std::unique_ptr<tDbObject> CreateCopy() const override;
  void BeforeInsert(tObjectDatenbank* Database) override;
  // Without parent the record's lock; a child answers 3 inside a reference, else its
  // parent's lock.
  int Lock() override;
  // A non-blank cost-centre code must name an existing cost centre.
  void CheckFieldData(tFieldPath* path, tDataValue* value, int level) override;
  // An influence-factor value of this object changed: the parent's own groups follow.
  void EFGWertGeaendert(void* Value, bool Flag) override;
  tStammKalkObject* GetParent() const override { return Parent; }
  bool IsReferenz() const override { return Referenz != nullptr; }
  bool IsInReferenz() const override;
  void Invalidate(bool Deep) override;

  // The operations of a calculation object, in slot order.
  virtual long double GetTrg() = 0;
  virtual void SetTrg(long double Value) = 0;
  virtual long double GetTg() = 0;
  virtual void SetTg(long double Value) = 0;
  virtual long double GetTr();
  virtual void SetTr(long double Value) = 0;
  virtual long double GetTe();
  virtual void SetTe(long double Value) = 0;
  virtual long double GetTgAuftrag();
  virtual long double GetTa();
  virtual void SetZeitfaktor(double Value);
  virtual void SetZeitteiler(double Value);
  virtual void SetStueckzahl(double Value);
  virtual void SetTeTeiler(double Value);
  // The effective surcharge parameters: own, else the parent's, else (top object) a copy of
  // the defaults of the calculation master-data provider, taken as the own ones.
  virtual tParameter* GetParameter();
  virtual void SetParameter(const tParameter* P);
  virtual uint8_t GetZAKlasse() { return 0; }
  virtual bool IsZeitberechnungOK() = 0;
  virtual bool IsReferenzAktuell() { return IsParameterAktuell(); }
  virtual bool IsParameterAktuell();
  virtual void UpdateParameter();
  // Stamps creation and last change with the current user, date and time.
  virtual void InitAnwenderInfo();
  virtual void RegisterEFGGruppen() {}
  // The cost centre of the effective code (shared: it stays valid while held); nil for an
  // empty code, an unknown code or without calculation master-data provider.
  virtual std::shared_ptr<tKostenstelle> GetKostenstelle();
  // Own code, else the parent's, else empty.
  virtual QString GetKostenstellenCode() const;
  virtual void SetKostenstellenCode(const QString& Text);
  // Cost kind 1..9 (labour, machine, together; fixed, variable, sum); 0 without cost centre
  // and for an inactive object.
  virtual double GetKosten(int Art);
  // True for an inactive object (it has no costs to calculate).
  virtual bool IsKostenberechnungOK();
  virtual void InvalidateKosten(bool Deep);
  virtual uint32_t GetTypMaske() const { return 0; }
  virtual bool IsAktiv() const { return Aktiv; }
  virtual void SetAktiv(bool Value);
  virtual int GetFehlerAnzahl() { return 0; }
  virtual int GetHinweisAnzahl() { return 0; }
  virtual void GetFehlerText(int /*Index*/, QString& Text) { Text.clear(); }
  virtual int32_t GetBerechnungsNr() { return 0; }
  virtual void UpdateStammdaten() { UpdateParameter(); }
  virtual void UpdateReferenzen() {}
  virtual void UpdateKostenstelle();
  virtual bool HasTrg() = 0;
  virtual bool HasTg() = 0;

  // The class id of the outermost container; the own id without parent.
  uint16_t GetRootClassID() const;
  // The child's position in its parent's list; nothing here (a container answers it).
  virtual int32_t GetChildNummer(const tKalkObject* /*Child*/) const { return 0; }
  // The influence-factor groups the object holds for its children; none here.
  virtual tEFGGruppenListe* GetEFGGruppen() const { return nullptr; }
  // Marks the remembered times out of date (a container's time sums, Deep: those of every
  // container below too; a section sets its recompute flag); nothing here.
  virtual void InvalidateZeitSummen(bool /*Deep*/) {}
  // A child of this object was just read from its database; nothing here (a container then
  // settles where the times it read with itself came from).
  virtual void KindGelesen() {}
  tParameter* GetEigeneParameter() const { return Parameter.get(); }
  tReferenzInfo* GetReferenzInfo() const { return Referenz.get(); }
  tKostenberechnung* GetKostenberechnung() const { return Kostenberechnung.get(); }

  double Zeitfaktor = 1.0;
  double Zeitteiler = 1.0;
  double Stueckzahl = 1.0;
  double TeTeiler = 1.0;
  bool Aktiv = true;
  tKalkObject* Parent = nullptr;  // the container holding this object; not stored, not owned
  uint16_t ReservedWord = 0;
  QString KostenstellenCode;
  uint32_t ReservedLong = 0;

 protected:
  std::unique_ptr<tKostenberechnung> Kostenberechnung;
  std::unique_ptr<tParameter> Parameter;
  std::unique_ptr<tReferenzInfo> Referenz;
};

// The cost of one kind from setup time tr, order time ta and the hourly rates L (labour) and
// M (machine): time × rate ÷ 6000; another kind gives 0.
double KalkKosten(int Art, long double Tr, long double Ta, double L, double M);
// Quotient a ÷ b, and 0 for a zero divisor or a non-finite result.
long double SichererQuotient(long double A, long double B);

void RegisterKalkObjectClasses();
