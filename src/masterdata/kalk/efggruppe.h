#pragma once
// Influence-factor groups of a calculation. Values with the same group number across the
// sections of one container stay equal: a group lists its members as (section number,
// influence-factor number), holds the common value and the range in which the time formulas
// of all members are valid. The container keeps its groups in a tEFGGruppenListe, which
// renumbers the members when sections are inserted, deleted or moved.
//
// Stored forms: 30128 Abschnitt, EFGNummer (2 + 2 bytes); 30129 the sorted collection, Name,
// Wert, Minimum, Maximum (objects), Gruppennummer (2), Reserve (4); 30130 the sorted
// collection, Name, Bemerkung, Medien, Anhang (objects, 0 for nil), then the user data
// written without class id.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/fields/datavalue.h"

class tBemerkung;
class tEFGGruppenListe;
class tEFGWert;
class tKalkObject;
class tMediaItems;
class tUserData;

inline constexpr uint16_t kEFGGruppenEintragClassID = 30128;
inline constexpr uint16_t kEFGGruppeClassID = 30129;
inline constexpr uint16_t kEFGGruppenListeClassID = 30130;

class tEFGGruppenEintrag : public tStreamable {
 public:
  tEFGGruppenEintrag(int16_t Abschnitt, int16_t EFGNummer) : Abschnitt(Abschnitt), EFGNummer(EFGNummer) {}
  explicit tEFGGruppenEintrag(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kEFGGruppenEintragClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  int16_t Abschnitt = 0;
  int16_t EFGNummer = 0;
};

class tEFGGruppe : public tSortedCollection {
 public:
  // A nil list raises "Ungültige Gruppenliste.".
  tEFGGruppe(tEFGGruppenListe* GruppenListe, tDataType Datentyp, const QString& Name, int16_t Gruppennummer);
  explicit tEFGGruppe(LoadingTag t);
  ~tEFGGruppe() override;

  uint16_t GetClassID() const override { return kEFGGruppeClassID; }
  QString GetClassCaption() const override { return QStringLiteral("EFG Gruppe"); }
  const void* KeyOf(const tStreamable* item) const override { return item; }
  // By Abschnitt, then EFGNummer.
  int compare(const void* const& k1, const void* const& k2) const override;
  void Store(tTVStream& s) const override;
  // A missing Minimum or Maximum becomes an empty value of Wert's type.
  void Load(tTVStream& s) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  void InitAfterLoad(tEFGGruppenListe* Liste);
  tEFGGruppenListe* GetGruppenListe() const;
  tDataValue* GetMinimum();
  tDataValue* GetMaximum();
  // The range of the members' formulas, for a container of sections; a nil container raises.
  void UpdateMinMax(tKalkObject* Container);
  // Takes Value as the common value; nothing when it is equal.
  void SetzeGruppenWert(tKalkObject* Container, const tDataValue& Value, int16_t AusEFGNummer,
                        int16_t AusAbschnitt);
  bool HasEintrag(int16_t Abschnitt, int16_t EFGNummer) const;
  void AddEintrag(int16_t Abschnitt, int16_t EFGNummer);
  void RemoveEintrag(int16_t Abschnitt, int16_t EFGNummer);
  tEFGGruppenEintrag* GetEintrag(int Index) const { return static_cast<tEFGGruppenEintrag*>(At(Index)); }

  QString Name;
  std::unique_ptr<tDataValue> Wert;
  std::unique_ptr<tDataValue> Minimum;
  std::unique_ptr<tDataValue> Maximum;
  int16_t Gruppennummer = 0;
  uint32_t Reserve = 0;
  tEFGGruppenListe* GruppenListe = nullptr;  // not owned, not stored
  bool MinMaxUngueltig = true;               // not stored
};

class tEFGGruppenListe : public tSortedWordCollection {
 public:
  // A nil container raises "Ungültige Kontainerinstanz.".
  explicit tEFGGruppenListe(tKalkObject* Container);
  explicit tEFGGruppenListe(LoadingTag t);
  ~tEFGGruppenListe() override;

  uint16_t GetClassID() const override { return kEFGGruppenListeClassID; }
  const void* KeyOf(const tStreamable* item) const override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  void InitAfterLoad(tKalkObject* Container);
  tKalkObject* GetContainer() const;
  tEFGGruppe* GetGruppe(int Index) const { return static_cast<tEFGGruppe*>(At(Index)); }
  tEFGGruppe* FindGruppeNr(int16_t Gruppennummer) const;
  // The first group in list order with this member; nil when none.
  tEFGGruppe* FindGruppe(int16_t Abschnitt, int16_t EFGNummer) const;
  void RemoveGruppe(int16_t Gruppennummer);
  void RemoveAbschnitt(int16_t Abschnitt);
  void ShiftAbschnitte(int16_t Abschnitt, int16_t Delta);
  void MoveAbschnitt(int16_t From, int16_t To);
  void InvalidateMinMax();
  // The value of section A changed (Flag false) or its group number changed (Flag true).
  void UpdateGruppe(int16_t Abschnitt, tEFGWert* Wert, tKalkObject* Container, bool Flag);
  // The values of the section just inserted at A join their groups; failures are ignored.
  void RegisterAbschnitt(int16_t A, tKalkObject* Abschnitt);

  QString Name;
  std::unique_ptr<tBemerkung> Bemerkung;
  std::unique_ptr<tMediaItems> Medien;
  std::unique_ptr<tUserData> UserData;
  std::unique_ptr<tStreamable> Anhang;
  tKalkObject* Container = nullptr;  // not owned, not stored
};

// Registers 30128, 30129 and 30130.
void RegisterEFGGruppenClasses();
