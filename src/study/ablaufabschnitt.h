#pragma once
// A sequence section: the measurements of one AA number of a work place that share a section
// key (AA number, remark number, BZM, AK). Each measurement is the first point of a chain of
// measuring points; its observed time is the chain's single time. On this series the section
// computes the epsilon statistics, its workers and reference quantity, its rating and target
// time, and it fills missing ratings of its points.
//
// Stored form of tAblaufabschnitt (21017), little-endian:
//   reserved u16, SummeAlle i32, berechnet u8, undo u8, EpsilonCache f32, LetzterWert i32,
//   NStrich f32, AANr u16, AKKey f32, BZMKey f32, SummeOhneKennung i32, MitKennung u8,
//   EFG count u8, count x f32, MP list (tMPNrListe), reserved u16, reserved f32,
//   BemerkungNr u16, supplement (u32 length, body), AKFest u8, BZMFest u8, AK f32, BZM f32.
// Older layouts read: 21006 (without the last four fields) and 20010 (16-bit workers key, no
// remark number, two MP lists merged on reading). tAblaufabschnittZA (21018; old 21007 and
// 20027) adds one byte: the section's own human time kind.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "study/epsilon.h"
#include "study/messpunkt.h"
#include "study/mpnrliste.h"

class tAblauftextListe;
class tGrundwerte;
class tLGEinstellung;
class tMPListe;
class tZusatzAAErgaenzung;

inline constexpr uint16_t kAblaufabschnittClassID = 21017;
inline constexpr uint16_t kAblaufabschnitt21006ClassID = 21006;
inline constexpr uint16_t kAblaufabschnitt20010ClassID = 20010;
inline constexpr uint16_t kAblaufabschnittZAClassID = 21018;
inline constexpr uint16_t kAblaufabschnittZA21007ClassID = 21007;
inline constexpr uint16_t kAblaufabschnittZA20027ClassID = 20027;

inline constexpr int kMaxEFGWerte = 6;

// Time-kind classes whose target time takes the epsilon surcharge, and which are not
// multiplied by the count under mode word 0.
bool IsZuschlagsKlasse(uint8_t klasse);

class tAblaufabschnitt : public tEpsilon {
 public:
  tAblaufabschnitt(uint16_t aaNr, uint16_t bemerkungNr, tMPListe* mpListe, tAblauftextListe* texte,
                   float ak, float bzm, tGrundwerte* grundwerte, tLGEinstellung* lgEinstellung);
  explicit tAblaufabschnitt(LoadingTag t);
  ~tAblaufabschnitt() override;

  // Readers of the older layouts (stored again as 21017).
  static std::unique_ptr<tStreamable> Load21006(tTVStream* s);
  static std::unique_ptr<tStreamable> Load20010(tTVStream* s);

  uint16_t GetClassID() const override { return kAblaufabschnittClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  int16_t SearchText(const QString& text, bool ignoreCase) override;

  // ---- the series
  void AddWert(int32_t value) override;
  void Reset() override;
  void SetBerechnet(bool value) override { Berechnet = value ? 1 : 0; }
  bool IsUndoErlaubt() const override { return Undo != 0; }
  void SetUndoErlaubt(bool value) override { Undo = value ? 1 : 0; }
  void UndoWert() override;
  bool IsBerechnet() const override { return Berechnet != 0; }
  int32_t GetSumme() const override;
  float GetWertBZM(int i) const override;
  int32_t GetWert(int i) const override;
  uint16_t GetAnzahl() const override;
  float CalcEpsilon() override;
  float GetStdAbw() override;

  virtual void Connect(tMPListe* mpListe, tAblauftextListe* texte, tGrundwerte* grundwerte,
                       tLGEinstellung* lgEinstellung);
  virtual void SetZeitart(uint8_t zaListe, uint8_t zeitart);
  virtual uint8_t GetZeitart(uint8_t zaListe) const;

  // Adds the measurement whose first point is at position k of the point list.
  void AddMesspunkt(int k);

  int GetAnzahlMP() const { return MPListe.GetAnzahl(); }
  int GetAnzahlMitKennung() const { return MPListe.GetAnzahl() - OhneKennung.GetAnzahl(); }
  bool IsLeer() const { return GetAnzahl() == 0; }
  uint16_t GetErstesMP() const { return MPListe.GetNr(1); }
  const tMPNrListe& GetMPListe() const { return MPListe; }
  bool GetMitKennung() const { return MitKennung != 0; }
  // Returns the old value; a change clears the computed flag.
  bool SetMitKennung(bool value);

  float GetAK(uint8_t klasse);
  float GetBZM(uint8_t klasse);
  bool IsAKFest() const { return AKFest != 0; }
  bool IsBZMFest() const { return BZMFest != 0; }
  void CalcAKBZM(uint8_t klasse);
  void ResetAKBZM() { AKBZMBerechnet = false; }

  // The target time in HM for a time kind of that class (cached until reset, whatever the
  // class); ohneEpsilonausgleich leaves the epsilon surcharge out (the work-place rating).
  float GetSollzeit(uint8_t klasse, bool ohneEpsilonausgleich = false);
  float GetLG(uint8_t klasse);
  void ResetSollzeit() { SollBerechnet = false; }

  void LGAuffuellen();
  void ResetLGAuffuellen() { LGAufgefuellt = false; }
  void UebertrageAKBZM();

  float GetEFGWert(int i) const;
  void SetEFGWert(int i, float value);
  int GetEFGAnzahl() const { return static_cast<int>(EFGWerte.size()); }

  void GetAAKey(tAAKey& key) const;
  uint16_t GetAANr() const { return AANr; }
  uint16_t GetBemerkungNr() const { return BemerkungNr; }
  // Also clears the cached target time and workers.
  void SetGrundwerte(tGrundwerte* grundwerte);
  void SetLGEinstellung(tLGEinstellung* settings);
  tMPListe* GetMPListePunkte() const { return Punkte; }
  tAblauftextListe* GetAblauftexte() const { return Texte; }
  tZusatzAAErgaenzung& GetZusatz() const { return *Zusatz; }

  // Stored fields.
  uint16_t Reserve1 = 0;
  int32_t SummeAlle = 0;
  uint8_t Berechnet = 0;
  uint8_t Undo = 0;
  float EpsilonCache = 0.0f;
  int32_t LetzterWert = 0;
  uint16_t AANr = 0;
  float AKKey = 0.0f;
  float BZMKey = 0.0f;
  int32_t SummeOhneKennung = 0;
  uint8_t MitKennung = 0;
  std::vector<float> EFGWerte;
  tMPNrListe MPListe;
  uint16_t Reserve2 = 0;
  float ReserveF = 1.0f;
  uint16_t BemerkungNr = 0;
  uint8_t AKFest = 0;
  uint8_t BZMFest = 0;
  float AK = 1.0f;
  float BZM = 1.0f;

  // Used by the time charts; 0 after reading.
  int32_t Zaehler = 0;
  // The section key as the section list sorts by it (filled by the list's KeyOf).
  mutable tAAKey SortKey;

 protected:
  // The layouts up to and including the AA number (shared by every version).
  void LoadKopf(tTVStream& s);
  // The EFG count and values; a count above 6 damages the stream.
  void LoadEFG(tTVStream& s);
  void Load21006Felder(tTVStream& s);
  void Load20010Felder(tTVStream& s);
  void StoreFelder(tTVStream& s) const;
  // The observations' list: all measurements with MitKennung, else the unmarked ones.
  const tMPNrListe& AktListe() const { return MitKennung ? MPListe : OhneKennung; }
  void RebuildOhneKennung();
  tMesspunkt* Punkt(int k) const;

  tMPListe* Punkte = nullptr;           // not owned
  tAblauftextListe* Texte = nullptr;    // not owned
  tLGEinstellung* LGEinst = nullptr;    // not owned
  std::unique_ptr<tZusatzAAErgaenzung> Zusatz;
  tMPNrListe OhneKennung;
  float StdAbwCache = 0.0f;
  float LGCache = 100.0f;
  float SollCache = 0.0f;
  bool SollBerechnet = false;
  bool AKBZMBerechnet = false;
  bool LGAufgefuellt = false;
};

class tAblaufabschnittZA : public tAblaufabschnitt {
 public:
  tAblaufabschnittZA(uint16_t aaNr, uint16_t bemerkungNr, tMPListe* mpListe, float ak, float bzm,
                     uint8_t zeitart, tGrundwerte* grundwerte, tLGEinstellung* lgEinstellung);
  explicit tAblaufabschnittZA(LoadingTag t) : tAblaufabschnitt(t) {}

  static std::unique_ptr<tStreamable> Load21007(tTVStream* s);
  static std::unique_ptr<tStreamable> Load20027(tTVStream* s);

  uint16_t GetClassID() const override { return kAblaufabschnittZAClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Also creates a blank sequence text with the section's own kind when there is none.
  void Connect(tMPListe* mpListe, tAblauftextListe* texte, tGrundwerte* grundwerte,
               tLGEinstellung* lgEinstellung) override;
  void SetZeitart(uint8_t zaListe, uint8_t zeitart) override;
  uint8_t GetZeitart(uint8_t zaListe) const override;

  uint8_t Zeitart = 0;
};

// Fills the ratings of points without their own rating, walking forward from the first (or
// backward from the last) rated point: an unrated point takes the rating before it; the points
// before (after) the first (last) rated one get the fill value of the variant: 0 the default
// rating, 1 100, 2 the average of the walked ratings (halves to even), 3 the first rated
// point's rating; without a rated point the average and that rating count as 100 and every
// point is filled. Only the LG byte changes; the own-rating bit stays clear.
void LGListeAuffuellen(const std::vector<tMesspunkt*>& liste, bool vorwaerts, uint16_t variante,
                       uint8_t standardLG);

// The error text of a broken interruption chain in the section with that AA number; while a
// study file loads it starts with "Zeitstudie: " and the file name.
QString KettenFehlerText(uint16_t aaNr);

void RegisterAblaufabschnittClasses();
