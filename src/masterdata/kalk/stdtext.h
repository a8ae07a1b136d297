#pragma once
// Work methods and standard texts. A work method (tArbeitsverfahren) is the top record of
// the work-method database: a code and a name with its standard texts as children. A
// standard text (tSTDText) names the time kinds it books for human, machine and material,
// carries up to six influence factors, an identification number, a one-letter method code
// that selects the kind of its time formula, and the time sums (time, factor in percent,
// frequency, divisor) whose result feeds the calculation. Standard texts may hold standard
// texts as children; their results add up to the parent's time.
//
// tSTDText stored form after tStammdatenObject's: the factor list (30103 object), EMVCode
// (1 byte), ZAMensch, ZAMaschine, ZAMaterial (1 byte each), AVCode (short string), the
// identification number (30148 object), the time sums (30146 object). The older layout
// 30101 has the older master-data layout in front and ends after AVCode.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "masterdata/kalk/efg.h"
#include "masterdata/kalk/stammdatenobject.h"

class tGrundtext;
class tStandardtext;
class tSTDText;

inline constexpr uint16_t kArbeitsverfahrenClassID = 30100;
inline constexpr uint16_t kSTDTextOldClassID = 30101;
inline constexpr uint16_t kSTDTextClassID = 30142;
inline constexpr uint16_t kSTDZeitSummenClassID = 30146;
inline constexpr uint16_t kSTDTextNrClassID = 30148;
inline constexpr uint16_t kSTDTextIdxClassID = 30210;

// The entry class of work methods and the base of the standard-text and formula entries.
// It has no stream id of its own and loads nothing on demand.
class tAVIdx : public tStammdatenIdx {
 public:
  using tStammdatenIdx::tStammdatenIdx;
  tStammdatenObject* GetObject() override { return Objekt.get(); }
  bool IsObjectVeraltet() override { return false; }
};

class tArbeitsverfahren : public tStammdatenObject {
 public:
  tArbeitsverfahren() = default;
  explicit tArbeitsverfahren(LoadingTag t) : tStammdatenObject(t) {}
  // From an entry of the work-method catalogue; nullptr raises "Ungültiges Arbeitsverfahren.".
  explicit tArbeitsverfahren(const tGrundtext* Entry);

  uint16_t GetClassID() const override { return kArbeitsverfahrenClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Arbeitsverfahren"); }
  // A new standard text of mode 0.
  std::unique_ptr<tStammKalkObject> CreateChild() override;
  std::unique_ptr<tStammdatenIdx> CreateIdx(uint8_t Modus) override;
};

// The identification number of a standard text. Stored form: a long string.
class tSTDTextNr : public tStreamable {
 public:
  // The last two characters of Code.
  explicit tSTDTextNr(const QString& Code);
  explicit tSTDTextNr(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kSTDTextNrClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  QString Text;
};

// The time sums of a standard text: three sets of 34 bytes, of which Satz is in use.
// Stored form: Satz (1 byte), then the three sets.
class tSTDZeitSummen : public tStreamable {
 public:
  struct tSatz {
    uint8_t Berechnet = 1;
    uint8_t Ungueltig = 0;  // the time must be recalculated from the children
    double Faktor = 100.0;  // percent
    double Haeufigkeit = 1.0;
    double Teiler = 1.0;
    double Zeit = 0.0;
  };
  static constexpr int kSatzBytes = 34;

  tSTDZeitSummen() = default;
  explicit tSTDZeitSummen(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kSTDZeitSummenClassID; }
  void Store(tTVStream& s) const override;
  // A stored Satz outside 0..2 is read as 0.
  void Load(tTVStream& s) override;

  double GetZeit();
  // Faktor / 100 x Zeit x Haeufigkeit / Teiler; a zero divisor or a result that is not a
  // finite number is shown as a floating-point error and gives 0.
  double GetErgebnis();
  // The setters ignore values that are not finite numbers.
  void SetZeit(double X);
  void SetFaktor(double X);
  void SetHaeufigkeit(double X);
  void SetTeiler(double X);
  double GetFaktor() const { return Aktuell().Faktor; }
  double GetHaeufigkeit() const { return Aktuell().Haeufigkeit; }
  double GetTeiler() const { return Aktuell().Teiler; }
  void Invalidate() { Aktuell().Ungueltig = 1; }

  tSatz& Aktuell() { return Saetze[Satz <= 2 ? Satz : 0]; }
  const tSatz& Aktuell() const { return Saetze[Satz <= 2 ? Satz : 0]; }

  uint8_t Satz = 0;
  std::array<tSatz, 3> Saetze{};
  tSTDText* Text = nullptr;  // the owner; not stored

 private:
  void Recalculate();
  void Changed();
};

class tSTDText : public tStammdatenObject {
 public:
  explicit tSTDText(uint8_t Modus);
  // From a catalogue standard text (nullptr gives the empty text of Create(Modus)).
  tSTDText(uint8_t Modus, const tStandardtext* Katalogtext);
  explicit tSTDText(LoadingTag t);
  ~tSTDText() override;

  // From a version-6.0 section record of RecordSize bytes; fields whose length bytes
  // exceed them are cut, nothing beyond the record is read.
  static std::unique_ptr<tSTDText> CreateFromSatz60(const uint8_t* Satz60, int RecordSize);

  uint16_t GetClassID() const override { return kSTDTextClassID; }
  uint16_t GetClassInfoID() const override { return kSTDTextOldClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Standardtext"); }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // The older layout 30101.
  void LoadOld(tTVStream& s);
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  void SetValueState(tFieldPath* Path, tDataValue* Value, int Level) override;
  QString GetCode() const override;
  void GetListText(QString& S) const override { S = GetZAIdent(); }
  bool IsVeraltet() override;
  bool IsEqual(const tStammKalkObject* Other) const override;
  void Invalidate(bool Flag) override;
  bool IsModified() const override;
  void ClearModified() override;
  std::unique_ptr<tStammdatenIdx> CreateIdx(uint8_t Modus) override;

  // Added operations, in slot order.
  virtual tEFG* GetEFG(int16_t Nummer) const;
  virtual void SetEFG(int16_t Nummer, std::unique_ptr<tEFG> EFG);
  virtual int16_t GetEFGNummer(int Index) const;
  virtual void SetEMVCode(uint8_t Zeichen);
  // Value in the memory form of the factor's data type.
  virtual bool IsEFGWertGueltig(int16_t Nummer, const void* Value) const;

  QString GetAVCode() const;
  QString GetZAIdent() const;
  uint8_t GetZA(int Gruppe) const;
  int GetEFGAnzahl() const { return EFGListe->Count(); }
  bool HasEFGCode(const QString& Code) const { return EFGListe->HasCode(Code); }
  std::unique_ptr<tEFGWert> CreateEFGWert(int16_t Nummer) const;
  QString GetIdentNr() const { return IdentNr->Text; }
  void SetIdentNr(const QString& S);
  uint8_t GetEMVCode() const { return EMVCode; }

  std::unique_ptr<efg::tEFGListe> EFGListe;
  uint8_t ZAMensch = 19;
  uint8_t ZAMaschine = 11;
  uint8_t ZAMaterial = 10;
  uint8_t EMVCode = 'P';
  QString AVCode;
  std::unique_ptr<tSTDZeitSummen> ZeitSummen;
  std::unique_ptr<tSTDTextNr> IdentNr;
  uint8_t RohCode = 0;  // not stored

 private:
  void LoadTail(tTVStream& s, bool WithTimeSums);
  void SetCodeParts(const QString& AV, const QString& Nummer, const QString& Zusatz);
};

// The entry of a standard text in a child list. Stored form that of tStammdatenIdx.
class tSTDTextIdx : public tAVIdx {
 public:
  using tAVIdx::tAVIdx;
  explicit tSTDTextIdx(LoadingTag t) : tAVIdx(t) {}

  uint16_t GetClassID() const override { return kSTDTextIdxClassID; }
  // The held text; else the provider's GetSTDTextByIdx.
  tStammdatenObject* GetObject() override;
  void SetObject(std::unique_ptr<tStammdatenObject> Object) override;
  bool IsObjectVeraltet() override;
  tSTDText* GetSTDText();
};

// The entry mode of the factors of texts built from version-6.0 records; 1 (embedded).
uint8_t& STDTextDefaultModus();

// Registers 30100, 30101, 30142, 30146, 30148 and 30210.
void RegisterSTDTextClasses();
