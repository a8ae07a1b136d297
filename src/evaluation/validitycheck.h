#pragma once
// The plausibility check: looks for logical errors in a time study (implausible ratings of
// measuring points, sequence sections without a time kind or without their influence-factor
// values, surcharge parameters that no longer match their source) and lists them as hints.
// The option bits (validitycheckoptions.h) choose the rules:
//   bit 0 (1)  a point's own rating differs from its effective rating
//   bit 1 (2)  a point's own rating is below 70 or above 160
//   bit 2 (4)  a section's time kind is the unassigned kind NZ
//   bit 3 (8)  a section lacks a value for one of its sequence text's influence factors
//   bit 4 (16) the study's surcharge parameters differ from their source
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class tAPlatz;
class tParameter;
class tZeitstudie;

// Hint types.
inline constexpr uint8_t kVCKeineFehler = 0;
inline constexpr uint8_t kVCLGUngleich100 = 1;
inline constexpr uint8_t kVCLGUngueltig = 2;
inline constexpr uint8_t kVCKeineZeitart = 3;
inline constexpr uint8_t kVCFehlendeEFGWerte = 4;
inline constexpr uint8_t kVCParameterGeaendert = 5;

// Selections of ValidityCheck.
inline constexpr uint8_t kVCAktuellerAPlatz = 0;
inline constexpr uint8_t kVCAlleAPlaetze = 1;

// One hint.
class tValidityCheckInfo {
 public:
  tValidityCheckInfo() = default;
  tValidityCheckInfo(int32_t aplatzNr, int32_t nr, int32_t bemerkungNr, uint8_t typ)
      : APlatzNr(aplatzNr), Nr(nr), BemerkungNr(bemerkungNr), Typ(typ) {}

  int32_t APlatzNr = 0;     // number of the work place; 0 for the no-error line
  int32_t Nr = 0;           // point: 1-based position; section: AA number
  int32_t BemerkungNr = 0;  // section: remark number
  uint8_t Typ = 0;
};

// The hints in the order they were found.
class tValidityCheckInfos {
 public:
  int Count() const { return static_cast<int>(Infos.size()); }
  // 0-based; nullptr outside 0..Count-1.
  tValidityCheckInfo* Info(int i) const;
  // APlatzNr of the first hint, -1 when there is none.
  int32_t FirstAPlatzNr() const;
  void Clear() { Infos.clear(); }
  void Add(std::unique_ptr<tValidityCheckInfo> info);
  void AddHint(int32_t aplatzNr, int32_t nr, int32_t bemerkungNr, uint8_t typ);

 private:
  std::vector<std::unique_ptr<tValidityCheckInfo>> Infos;
};

// Appends the hints of the study: selection 0 checks the current work place, 1 every work
// place in list order. Nil list or study, or another selection, raise.
void ValidityCheck(tZeitstudie* studie, tValidityCheckInfos* infos, uint8_t selection, uint8_t options);
// True when no hint was found.
bool RunValidityCheck(tZeitstudie* studie, uint8_t selection, uint8_t options);
// The same, also giving the work-place number of the first hint (-1 when none).
bool RunValidityCheck(tZeitstudie* studie, uint8_t selection, uint8_t options, int32_t& firstAPlatzNr);

// The texts of a hint type; another type raises "Ungültiger Hinweistyp (%D).".
void GetValidityCheckHint(uint8_t typ, QString& text);
void GetValidityCheckDataType(uint8_t typ, QString& text);

// The surcharge parameters of the cost centre with that code, or nullptr when the cost centre
// is not found or has none. While nothing is installed every code is not found.
using tKostenstellenParameterLookup = std::function<std::unique_ptr<tParameter>(const QString& code)>;
void SetKostenstellenParameterAccess(tKostenstellenParameterLookup lookup);

// True when the study's surcharge parameters differ from their source (origin 0: the default
// surcharges, origin 1: the cost centre's; origin 2 never).
bool IsParameterVeraltet(const tZeitstudie& studie);
