#pragma once
// Support of the tests of calculation sections and the containers above them: a provider
// with a time-kind class table and time formulas for chosen standard texts, a formula that
// adds up its values, standard texts with extended factors, a holder that keeps sections as
// an operation would, and a builder of version-6.0 section records.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <memory>
#include <vector>

#include "base/text/realformats.h"
#include "masterdata/kalk/ablaufabschnitt.h"
#include "masterdata/kalk/efggruppe.h"
#include "masterdata/kalk/kalkstammdaten.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/parameter.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/stdtextsupport.h"

namespace abschnitttest {

// A formula whose time is Basis plus the sum of the defined extended values; the range checks
// of the base come first.
class tSummenFormel : public tZeitformel {
 public:
  using tZeitformel::tZeitformel;
  long double Calculate(const tEFGWertListe* Werte, tBerechnungsFehlerListe* Errors) override;
  long double Basis = 0;
};

// The calculation master-data provider of the tests: standard texts and time formulas held
// here, a time-kind class table, cost centres by code and empty default surcharges.
class Provider : public tKalkStammdaten {
 public:
  Provider() : tKalkStammdaten(QString()) {}
  ~Provider() override;
  std::unique_ptr<tStammdatenObject> GetEFG(tStammdatenIdx*) override { return nullptr; }
  std::unique_ptr<tStammdatenObject> GetSTDText(const QString& Code) override;
  std::unique_ptr<tStammdatenObject> GetSTDTextByIdx(tStammdatenIdx* Entry) override {
    return Entry ? GetSTDText(Entry->Code) : nullptr;
  }
  std::unique_ptr<tStammdatenObject> GetZeitformel(tStammdatenIdx*) override { return nullptr; }
  std::unique_ptr<tStammdatenObject> GetZeitformelByIdx(tStammdatenIdx* Entry) override;
  int GetZAKlasse(int, int Nummer) override { return klassen.value(Nummer, 0); }
  void GetZACode(int, int Nummer, QString& S) override { S = QString::number(Nummer); }
  bool IsEFGVeraltet(const tStammKalkObject*) override { return false; }
  bool IsSTDTextVeraltet(const tStammKalkObject*) override { return false; }
  bool IsZeitformelVeraltet(const tStammKalkObject*) override { return false; }
  void LadeStandardParameter() override {}
  std::unique_ptr<tParameter> GetStandardParameter() override;
  void SetStandardParameter(const tParameter*) override {}
  bool StandardParameterGeaendert(const tParameter*) override { return false; }
  std::shared_ptr<tKostenstelle> LookupKostenstelle(const QString& Code) override;

  void AddText(std::unique_ptr<tSTDText> t) { texts.push_back(std::move(t)); }
  // A cost centre with hourly rates for labour and machine.
  void AddKostenstelle(const QString& Code, double Lohn, double Maschine);

  std::vector<std::unique_ptr<tSTDText>> texts;
  // Codes of standard texts that have a formula, with the bounds (number, min, max) it sets.
  struct Formel {
    long double basis = 0;
    std::vector<std::tuple<int16_t, long double, long double>> grenzen;
  };
  QMap<QString, Formel> formelFuer;
  QMap<int, int> klassen;
  QMap<QString, std::shared_ptr<tKostenstelle>> kostenstellen;
};

// A section appended to the operation, and the section at a 1-based number.
calc::tAblaufabschnitt* Add(calc::tVorgang& v, std::unique_ptr<calc::tAblaufabschnitt> a);
calc::tAblaufabschnitt* At(const calc::tVorgang& v, int Nummer);

// The members of GeaenderteKinder.
QSet<int> Geaendert(const tStammKalkObject& o);

// A 500-byte version-6.0 section record with valid stamps.
class Satz60 {
 public:
  Satz60();
  Satz60& Str(int Offset, const QByteArray& Chars);
  Satz60& Real(int Offset, long double X);
  Satz60& Word(int Offset, int16_t X);
  Satz60& Byte(int Offset, uint8_t X);
  QByteArray R;
};

class Fixture : public stdtexttest::Fixture {
 protected:
  void SetUp() override;
  // A standard text with extended factors of the given numbers, known to the provider.
  void AddText(const QString& Code, std::initializer_list<int16_t> Nummern, uint8_t ZAMensch = 4);
  // A section for the standard text with this code (nil code: without standard text).
  std::unique_ptr<calc::tAblaufabschnitt> Abschnitt(const QString& Code = QString());
  void TearDown() override;
  std::unique_ptr<Provider> prov;
};

}  // namespace abschnitttest
