#pragma once
// The TOMBEL formula: the time formula in regression form
//   time = b0 + b1 * f1(x1) + ... + b6 * f6(x6),
// where each fi is one of 36 transformations (by code) or a formula in X, and each xi an
// influence-factor value or the result of a pre-transformation.
//
// Stored layouts:
//   tRegressionsFormelItem (30114): XNr 2 bytes, Coefficient 10 bytes, Code 1 byte, Text as a
//     short string;
//   tRegressionsFormel (30115): the sorted-collection layout with the terms, then Constant 10
//     bytes;
//   tTombelFormel (30144): tZeitformel's layout, Vortransformationen and RegressionsFormel as
//     objects, Zusatzzahl 4 bytes, Zusatzreal 4 bytes, Zusatztext as a short string. 30118 is
//     the same after the older tZeitformel layout; storing always writes 30144.
//
// Older formula files hold a TOMBEL formula as a record of 362 bytes (kTombelRecordSize).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "masterdata/formula/regtransformel.h"
#include "masterdata/formula/vortransformation.h"
#include "masterdata/kalk/zeitformel.h"

inline constexpr uint16_t kRegressionsFormelItemClassID = 30114;
inline constexpr uint16_t kRegressionsFormelClassID = 30115;
inline constexpr uint16_t kTombelFormelOldClassID = 30118;
inline constexpr uint16_t kTombelFormelClassID = 30144;
inline constexpr int kTombelRecordSize = 362;

class tRegressionsFormelItem : public tStreamable {
 public:
  tRegressionsFormelItem(int16_t XNr, long double Coefficient, uint8_t Code, const QString& Text = QString());
  explicit tRegressionsFormelItem(LoadingTag t);
  ~tRegressionsFormelItem() override;

  uint16_t GetClassID() const override { return kRegressionsFormelItemClassID; }
  void Store(tTVStream& s) const override;
  // Compiles the text it read (a compile error shows when the term is evaluated).
  void Load(tTVStream& s) override;

  // Added operations, in slot order. Mode 1: the X values are influence-factor values.
  virtual long double Transform(tBerechnungsFehlerListe* Errors, int32_t Mode, long double x);
  virtual long double EvaluateText(tBerechnungsFehlerListe* Errors, int32_t Mode, long double x);
  virtual void ReportError(int Code, tBerechnungsFehlerListe* Errors, int32_t Mode);

  // The term's factor value: EvaluateText when it has a text, else Transform.
  long double Value(tBerechnungsFehlerListe* Errors, int32_t Mode, long double x);
  // Sets the text and compiles it.
  void SetText(const QString& S);
  bool IsEqual(const tRegressionsFormelItem& Other) const;

  int16_t XNr = 0;
  long double Coefficient = 0;
  uint8_t Code = 0;
  QString Text;
  std::unique_ptr<tRegTransFormel> Formula;  // not stored
  long double XValue = 0;                    // not stored

 private:
  void CompileText();
};

class tRegressionsFormel : public tSortedWordCollection {
 public:
  tRegressionsFormel() : tSortedWordCollection(6, 10) {}
  explicit tRegressionsFormel(LoadingTag t) : tSortedWordCollection(t) {}

  uint16_t GetClassID() const override { return kRegressionsFormelClassID; }
  const void* KeyOf(const tStreamable* item) const override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  tRegressionsFormelItem* GetItem(int i) const { return AtAs<tRegressionsFormelItem>(i); }
  tRegressionsFormelItem* FindTerm(int16_t XNr) const;
  bool IsEqual(const tRegressionsFormel& Other) const;

  long double Constant = 0;
};

// Whether a record of an older formula file can be taken: 362 bytes and the transformation
// code of every term with a coefficient other than 0 within 0..255 (a larger code does not fit
// the term's byte); the codes of unused slots are not looked at.
bool IsTombelRecordValid(const QByteArray& record);
// Converts the record's texts from the DOS to the Windows character set (with long codes the
// first two characters of the name stay as they are).
void ConvertTombelRecord(QByteArray& record);

class tTombelFormel : public tZeitformel {
 public:
  explicit tTombelFormel(std::unique_ptr<tSTDTextIdx> StdTextRef);
  explicit tTombelFormel(LoadingTag t);
  ~tTombelFormel() override;
  // The formula of a record (after ConvertTombelRecord); nullptr for a record that
  // IsTombelRecordValid refuses.
  static std::unique_ptr<tTombelFormel> CreateFromRecord(const QByteArray& record,
                                                         std::unique_ptr<tSTDTextIdx> StdTextRef);

  uint16_t GetClassID() const override { return kTombelFormelClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Tombelformel"); }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void LoadOld(tTVStream& s);
  bool IsEFGRequired(int16_t EfgNr, const tEFG* EFG) const override;
  long double Calculate(const tEFGWertListe* Werte, tBerechnungsFehlerListe* Errors) override;
  void ClearEFGInfos() override;
  bool IsEqual(const tStammKalkObject* Other) const override;
  bool IsModified() const override;
  void ClearModified() override;

  void GetZusatztext(QString& text) const { text = Zusatztext; }
  void SetZusatztext(const QString& text);

  std::unique_ptr<tRegressionsFormel> RegressionsFormel;
  std::unique_ptr<tVortransformationen> Vortransformationen;
  int32_t Zusatzzahl = 0;
  float Zusatzreal = 0;
  QString Zusatztext;

 private:
  void LoadTail(tTVStream& s);
};

// Registers 30114 to 30118 and 30144.
void RegisterTombelFormelClasses();
