#pragma once
// Surcharge parameters ("Zuschläge") of a study, a cost centre or the program defaults: the
// surcharge percentages by time-kind class, the switches of the flexible surcharge, option
// bits, the origin and date of the parameters and optional tariff ranges that set the
// surcharge for non-influenceable time ("tu vereinbart").
//
// Stored layouts after the class id: 21052 (current) flag byte 1, Optionen, FlexSchalter,
// Werte (20 six-byte reals), Herkunft, Datum, Zeit, TuVereinbart, Bereiche as an object;
// 30218: Optionen, FlexSchalter, Werte, Herkunft, Datum, Zeit; 20000: Optionen, FlexSchalter,
// Werte. The oldest records hold layout 20000 without any class id.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "base/text/datetimerecords.h"
#include "base/text/realformats.h"
#include "masterdata/loadingscopes.h"
#include "masterdata/transferable.h"

class tTVFileStream;

inline constexpr uint16_t kParameterClassID = 21052;
inline constexpr uint16_t kParameter20000ClassID = 20000;
inline constexpr uint16_t kParameter30218ClassID = 30218;

// Slots of Werte.
enum tZuschlagSlot : int {
  zsZrer = 0,
  zsZrv = 1,
  zsZvp = 2,
  zsZvs = 3,
  zsZer = 4,
  zsZunbe = 5,
  zsZsonst = 6,
  zsZflex = 7,
  zsAltFaktor = 8,
};
inline constexpr int kParameterWerte = 20;

// Masks of IsEqual.
namespace parametermask {
inline constexpr uint16_t Optionen = 0x0001;
inline constexpr uint16_t FlexSchalter = 0x0002;
inline constexpr uint16_t Zrer = 0x0004;
inline constexpr uint16_t Zrv = 0x0008;
inline constexpr uint16_t Zvp = 0x0010;
inline constexpr uint16_t Zvs = 0x0020;
inline constexpr uint16_t Zer = 0x0040;
inline constexpr uint16_t Zunbe = 0x0080;
inline constexpr uint16_t Zsonst = 0x0100;
inline constexpr uint16_t Zflex = 0x0200;
inline constexpr uint16_t Herkunft = 0x0400;
inline constexpr uint16_t DatumZeit = 0x0800;
inline constexpr uint16_t Bereiche = 0x1000;
}  // namespace parametermask

// Origins.
inline constexpr uint8_t kHerkunftGrundeinstellungen = 0;
inline constexpr uint8_t kHerkunftKostenstelle = 1;
inline constexpr uint8_t kHerkunftIndividuell = 2;

// The size of a record of the older master-data format that CreateFromRecord60 reads.
inline constexpr int kRecord60Size = 44;

class tParameter : public tTransferable {
 public:
  // New empty ranges and Clear (Herkunft 0, Datum and Zeit zero).
  tParameter();
  explicit tParameter(LoadingTag t);
  // Parameters from a record of the older master-data format (at least 44 bytes).
  static std::unique_ptr<tParameter> CreateFromRecord60(const QByteArray& record);

  // The load routines of the three stored layouts.
  static std::unique_ptr<tStreamable> Load21052(tTVStream* s);
  static std::unique_ptr<tStreamable> Load20000(tTVStream* s);
  static std::unique_ptr<tStreamable> Load30218(tTVStream* s);

  uint16_t GetClassID() const override { return kParameterClassID; }
  // Layout 21052.
  void Store(tTVStream& s) const override;
  // Layout 21052, then the presets.
  void Load(tTVStream& s) override;
  void LoadLayout20000(tTVStream& s);
  void LoadLayout30218(tTVStream& s);
  QString GetClassCaption() const override;
  // Form fields: 1-11 of class 20000 (the surcharges; under preset 1 the fields Zrer, Zer,
  // Zunbe, Zsonst and Zflex are handed out read-only and writes to them are ignored), 12-15
  // of class 21052 (read-only). A changed field marks the parameters modified.
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  void Clear();
  void ClearOptionen() { Optionen = 0; }
  void ClearFlexSchalter() { FlexSchalter = 0; }

  // Switches 0..7 of the flexible surcharge; another number raises.
  bool GetFlexSchalter(int schalter) const;
  void SetFlexSchalter(int schalter, bool on);

  long double GetWert(int slot) const { return UnpackReal48(Werte[slot]); }
  void SetWert(int slot, long double value) { PackReal48(value, Werte[slot]); }
  long double GetZrer() const { return GetWert(zsZrer); }
  void SetZrer(long double v) { SetWert(zsZrer, v); }
  long double GetZrv() const { return GetWert(zsZrv); }
  void SetZrv(long double v) { SetWert(zsZrv, v); }
  long double GetZvp() const { return GetWert(zsZvp); }
  void SetZvp(long double v) { SetWert(zsZvp, v); }
  long double GetZvs() const { return GetWert(zsZvs); }
  void SetZvs(long double v) { SetWert(zsZvs, v); }
  long double GetZer() const { return GetWert(zsZer); }
  void SetZer(long double v) { SetWert(zsZer, v); }
  long double GetZsonst() const { return GetWert(zsZsonst); }
  void SetZsonst(long double v) { SetWert(zsZsonst, v); }
  long double GetZflex() const { return GetWert(zsZflex); }
  void SetZflex(long double v) { SetWert(zsZflex, v); }
  long double GetZunbeGespeichert() const { return GetWert(zsZunbe); }
  // From the tariff ranges when "tu vereinbart" (and preset 1 is off), else the stored value.
  long double GetZunbe() const;
  // Ignored under preset 1 or preset 3.
  void SetZunbe(long double v);

  // Option bit 1; always false under preset 2 or 3, where setting it is ignored.
  bool GetWartezeitAnrechnung() const;
  void SetWartezeitAnrechnung(bool on);
  bool GetZunbeVerzuschlagt() const { return (Optionen & 4) != 0; }
  void SetZunbeVerzuschlagt(bool on);
  bool GetZunbeAufWartezeit() const { return (Optionen & 8) != 0; }
  bool GetAltSchalter() const { return (Optionen & 1) != 0; }
  // Slot 8; 1.0 when it is 0.
  long double GetAltFaktor() const;
  // Older study files kept the option bits one place lower.
  void ShiftOptionenAlt() { Optionen = static_cast<uint16_t>(Optionen * 2); }

  // Under preset 3 only: the preset ranges, stored Zunbe 0, "tu vereinbart".
  void ApplyPreset();
  // Nil raises.
  void Assign(const tParameter* other);
  // True when every comparison the mask selects holds; nil raises.
  bool IsEqual(const tParameter* other, uint16_t mask) const;
  // The time t of class `klasse` with its surcharges.
  long double AddZuschlaege(uint8_t klasse, long double t) const;
  // Datum and Zeit := the file's date and time.
  void SetDateiDatum(const tTVFileStream& file);

  // Working values of the evaluation; set before GetZunbe; not stored, not copied.
  float TarifBasis = 0;
  float TarifAnteil = 0;

  uint16_t Optionen = 0;
  uint16_t FlexSchalter = 0;
  std::array<tReal48Bytes, kParameterWerte> Werte{};
  uint8_t Herkunft = 0;
  tDatumRec Datum;
  tUhrzeitRec Zeit;
  bool TuVereinbart = false;
  std::unique_ptr<tLoadingScopes> Bereiche;

 private:
  void WriteWerte(tTVStream& s) const;
  void ReadWerte(tTVStream& s);
  void ApplyLoadPresets();
};

// "Grundeinstellungen", "Kostenstelle", "individuell" for 0, 1, 2; another origin raises.
void GetParametersSourceStr(uint8_t herkunft, QString& text);

// One parameter object from the stream: the layouts 21052, 20000 and 30218 by their class id,
// any other first word means the oldest layout 20000 without class id. Nil raises. The
// caller tests the stream's status.
std::unique_ptr<tParameter> LoadParameter(tTVStream* s);
// Opens and reads a parameter file; open and read failures raise with status and file name.
std::unique_ptr<tParameter> LoadParameterFile(const QString& fileName);
// Writes the object with its class id; the old file stays whole when the write fails, and
// failures raise with status and file name.
void SaveParameter(const QString& fileName, const tParameter* parameters);
// Clear, then "Zuschlag.glo" of the master-data folder when it is there; exceptions pass on.
void LoadDefaultParameters(tParameter* parameters);
// Writes "Zuschlag.glo" into the master-data folder.
void SaveDefaultParameters(const tParameter* parameters);

inline constexpr const char* kZuschlagDateiName = "Zuschlag.glo";

void RegisterParameterClasses();
