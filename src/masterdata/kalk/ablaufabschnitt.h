#pragma once
// The calculation section: the leaf of a calculation, one work element of an operation. Its
// single time (EZ) comes from the time formula of its standard text, evaluated over the
// section's influence-factor values, or from a value entered by hand (a standard text
// without formula, or no standard text at all). EZ × quantity × EZ factor is booked as setup
// time (trg) or basic time (tg) by the class of the section's time kind. The messages of the
// last calculation stay with the section and colour its values in the form.
//
// The time-study sequence section keeps the plain name; this one lives in namespace calc.
//
// tAblaufabschnitt stored form after tKalkObject's: the formula entry (30211 or 0), the
// standard-text entry (30210 or 0), the time-kind data (30137), the values (30105), EZ, the
// tg cache, the trg cache, the EZ factor (doubles), a reserved byte and the state byte.
// Older records lack the time-kind data. tAAData: the time-kind number (1 byte), then four
// empty objects.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "masterdata/kalk/kalkobject.h"

class tBerechnungsFehlerListe;
class tEFGWert;
class tEFGWertListe;
class tSTDText;
class tSTDTextIdx;
class tZeitformel;
class tZeitFormelIdx;

namespace calc {

inline constexpr uint16_t kAblaufabschnittClassID = 30110;
inline constexpr uint16_t kAADataClassID = 30137;
inline constexpr uint16_t kVorgangClassInfoID = 30109;
// The kind bit of an operation (GetTypMaske).
inline constexpr uint32_t kTypMaskeVorgang = 0x80000000u;
// The size of a version-6.0 section record.
inline constexpr int kAbschnitt60Size = 500;

// Calculation states.
inline constexpr uint8_t kStatusFehler = 0;
inline constexpr uint8_t kStatusOK = 1;
inline constexpr uint8_t kStatusHinweise = 2;

// The time kind of a section without standard text.
class tAAData : public tStreamable {
 public:
  tAAData() = default;
  explicit tAAData(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kAADataClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint8_t Zeitart = 1;
};

// True for the time-kind classes that book setup time / basic time.
bool IstRuestzeitKlasse(int Klasse);
bool IstGrundzeitKlasse(int Klasse);

class tAblaufabschnitt : public tKalkObject {
 public:
  // A section for the standard text of the entry (nil: a section without standard text).
  // When the provider has a time formula for the text, the section holds the formula
  // instead of the entry.
  explicit tAblaufabschnitt(std::unique_ptr<tSTDTextIdx> STDTextIdx = nullptr);
  explicit tAblaufabschnitt(LoadingTag t);
  ~tAblaufabschnitt() override;

  // From a version-6.0 section record; an influence-factor number outside 1..6 or a stamp
  // value outside a byte raises ERangeError. Strings longer than their field are cut.
  static std::unique_ptr<tAblaufabschnitt> CreateFromSatz60(const QByteArray& Satz);

  uint16_t GetClassID() const override { return kAblaufabschnittClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Ablaufabschnitt"); }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void Assign(const tUserClass* source) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  void SetValueState(tFieldPath* Path, tDataValue* Value, int Level) override;
  bool IsModified() const override;
  void ClearModified() override;

  QString GetText() const override;
  void SetText(const QString& S) override;
  QString GetCode() const override;
  void SetCode(const QString& S) override;
  void Invalidate(bool Deep) override;
  // A deep invalidation of the container: the single time is computed anew.
  void InvalidateZeitSummen(bool) override { Neuberechnen = true; }

  long double GetTrg() override;
  void SetTrg(long double) override {}
  long double GetTg() override;
  void SetTg(long double) override {}
  void SetTr(long double) override {}
  void SetTe(long double) override {}
  long double GetTgAuftrag() override;
  long double GetTa() override;
  uint8_t GetZAKlasse() override;
  bool IsZeitberechnungOK() override;
  bool IsReferenzAktuell() override;
  bool HasTrg() override;
  bool HasTg() override;
  int GetFehlerAnzahl() override;
  int GetHinweisAnzahl() override;
  void GetFehlerText(int Index, QString& Text) override;
  int32_t GetBerechnungsNr() override;
  void UpdateStammdaten() override;
  void RegisterEFGGruppen() override;

  // Added operations, in slot order.
  virtual long double GetEinzelzeit();
  virtual void SetEinzelzeit(double X);
  virtual tSTDText* GetStandardtext();
  virtual void SetEZFaktor(double X);

  tZeitformel* GetZeitformel();
  int GetZeitart();
  void SetZeitart(int Nummer);
  uint8_t GetEMVCode();
  bool SetEFGWert(int16_t EFGNummer, const tDataValue& Value);
  tEFGWert* GetEFGWert(int Position) const;
  int GetEFGWertAnzahl() const;
  // 0 no message, 1 an error, 2 a note for that influence factor.
  int GetEFGStatus(int16_t EFGNummer) const;
  uint8_t GetStatus() const { return Status; }
  tBerechnungsFehlerListe* GetFehlerListe() const { return Fehler.get(); }
  tEFGWertListe* GetEFGWerte() const { return EFGWerte.get(); }
  tZeitFormelIdx* GetFormelIdx() const { return FormelIdx.get(); }
  tSTDTextIdx* GetSTDTextIdx() const { return STDTextIdx.get(); }
  tAAData* GetAAData() const { return AAData.get(); }
  bool MussNeuberechnen() const { return Neuberechnen; }
  void SetNeuberechnen(bool Flag) { Neuberechnen = Flag; }

  double TrgCache = 0;
  double TgCache = 0;
  double EZ = 0;
  double EZFaktor = 100.0;
  uint8_t Reserviert = 0;
  uint8_t Status = kStatusOK;

 private:
  void ErzeugeWerte();
  void VerknuepfeWerte();
  void GleicheWerteAb();
  long double Buchung();

  std::unique_ptr<tAAData> AAData;
  std::unique_ptr<tZeitFormelIdx> FormelIdx;
  std::unique_ptr<tSTDTextIdx> STDTextIdx;
  std::unique_ptr<tEFGWertListe> EFGWerte;
  std::unique_ptr<tBerechnungsFehlerListe> Fehler;
  bool Neuberechnen = true;
};

// The standard-text code of a version-6.0 record or catalogue selection: the four-character
// form of the packed catalogue code, the number up to 7 characters in all, the sub-number up
// to 9.
QString STDTextCode60(const QString& Katalog2, const QString& Nummer, const QString& Zusatz);
// An entry for the standard text with this code in the current catalogue; its text is nil
// when the catalogue has no such text.
std::unique_ptr<tSTDTextIdx> CreateSTDTextIdx(const QString& Code);

// Registers 30110 and 30137.
void RegisterAblaufabschnittClasses();

}  // namespace calc
