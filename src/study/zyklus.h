#pragma once
// The cycle statistic of a work place: it follows the AA numbers of the points against a
// cycle definition (a list of AA ranges); every complete pass yields one cycle time, and the
// series of cycle times has the epsilon statistics.
//
// Stored form (class id 20016), little-endian: Anzahl u16, Summe i32, berechnet u8, undo u8,
// EpsilonCache f32, LetzterWert i32, NStrich f32, the cycle times (item collection),
// DefinitionNr u8, NaechsteAANr u16, Position i16, Laufzeit i32, unterbrochen u8, then the
// saved state: Anzahl u16, NaechsteAANr u16, Position i16, Laufzeit i32, unterbrochen u8.
#include <cstdint>

#include "base/collections/itemcollection.h"
#include "study/epsilon.h"

class tCollection;
class tMPListe;
class tZyklusDefinition;

inline constexpr uint16_t kZyklusClassID = 20016;

class tZyklus : public tEpsilon {
 public:
  // index: the definition's 0-based position in the study's list.
  tZyklus(tZyklusDefinition* definition, tGrundwerte* grundwerte, int index);
  explicit tZyklus(LoadingTag t);

  uint16_t GetClassID() const override { return kZyklusClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  void AddWert(int32_t value) override;
  void Reset() override;
  void SetBerechnet(bool value) override { Berechnet = value ? 1 : 0; }
  bool IsUndoErlaubt() const override { return Undo != 0; }
  void SetUndoErlaubt(bool value) override { Undo = value ? 1 : 0; }
  void UndoWert() override;
  bool IsBerechnet() const override { return Berechnet != 0; }
  int32_t GetSumme() const override { return Summe; }
  float GetWertBZM(int) const override { return 1.0f; }
  int32_t GetWert(int i) const override;
  uint16_t GetAnzahl() const override { return Anzahl; }
  float CalcEpsilon() override;

  // Restarts empty with another definition (nullptr: none).
  void SetDefinition(tZyklusDefinition* definition, int index);
  // Binds the definition at DefinitionNr of the study's list (none beyond the list).
  void Connect(tCollection* definitionen, tGrundwerte* grundwerte);
  // Feeds the point at position i; returns the AA number expected next.
  uint16_t CheckAANr(int i, tMPListe* liste);
  bool HasDefinition() const { return Definition != nullptr; }
  tZyklusDefinition* GetDefinition() const { return Definition; }

  uint16_t Anzahl = 0;
  int32_t Summe = 0;
  uint8_t Berechnet = 0;
  uint8_t Undo = 0;
  float EpsilonCache = 0.0f;
  int32_t LetzterWert = 0;
  tItemCollection Zeiten{10, 10};
  uint8_t DefinitionNr = 0;
  uint16_t NaechsteAANr = 1;
  int16_t Position = -1;
  int32_t Laufzeit = 0;
  uint8_t Unterbrochen = 0;
  // The state before the last step; stored and read only.
  uint16_t SaveAnzahl = 0;
  uint16_t SaveNaechsteAANr = 0;
  int16_t SavePosition = 0;
  int32_t SaveLaufzeit = 0;
  uint8_t SaveUnterbrochen = 0;

 private:
  void SaveState();
  void ResetPosition();
  // One step along the definition; true when it completed the definition.
  bool Schritt(int16_t& position, uint16_t& naechste) const;
  // Whether stepping on from (position, naechste) meets the AA number a before it comes back
  // to that state; if so, the state where it does. Costs a few looks into the definition's
  // index of its ranges.
  bool SucheVoraus(uint16_t a, int16_t& position, uint16_t& naechste) const;
  void AddPunkt(int i, tMPListe* liste);

  tZyklusDefinition* Definition = nullptr;  // not owned
};

void RegisterZyklusClasses();
