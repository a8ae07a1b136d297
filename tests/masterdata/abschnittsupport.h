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

class Provider : public stdtexttest::TestProvider {
 public:
  int GetZAKlasse(int, int Nummer) override { return klassen.value(Nummer, 0); }
  std::unique_ptr<tStammdatenObject> GetZeitformelByIdx(tStammdatenIdx* Entry) override;
  // Codes of standard texts that have a formula, with the bounds (number, min, max) it sets.
  struct Formel {
    long double basis = 0;
    std::vector<std::tuple<int16_t, long double, long double>> grenzen;
  };
  QMap<QString, Formel> formelFuer;
  QMap<int, int> klassen;
};

// Keeps sections in a list as an operation does: 1-based numbers, influence-factor groups,
// and the changed-children set of a container.
class Halter : public tKalkObject {
 public:
  Halter() : Gruppen(MakeStreamable<tEFGGruppenListe>(this)) {}
  uint16_t GetClassID() const override { return 30983; }
  uint32_t GetTypMaske() const override { return calc::kTypMaskeVorgang; }
  long double GetTrg() override { return 0; }
  void SetTrg(long double) override {}
  long double GetTg() override { return 0; }
  void SetTg(long double) override {}
  void SetTr(long double) override {}
  void SetTe(long double) override {}
  bool IsZeitberechnungOK() override { return true; }
  bool HasTrg() override { return false; }
  bool HasTg() override { return false; }
  tStammKalkObject* GetChild(int Index) const override {
    return Index >= 1 && Index <= static_cast<int>(Kinder.size()) ? Kinder[static_cast<size_t>(Index - 1)].get()
                                                                  : nullptr;
  }
  int GetChildCount() const override { return static_cast<int>(Kinder.size()); }
  int32_t GetChildNummer(const tKalkObject* Child) const override;
  tEFGGruppenListe* GetEFGGruppen() const override { return Gruppen.get(); }
  calc::tAblaufabschnitt* Add(std::unique_ptr<calc::tAblaufabschnitt> a);
  calc::tAblaufabschnitt* At(int Nummer) const {
    return static_cast<calc::tAblaufabschnitt*>(GetChild(Nummer));
  }

  std::vector<std::unique_ptr<calc::tAblaufabschnitt>> Kinder;
  std::unique_ptr<tEFGGruppenListe> Gruppen;
};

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
  Provider* prov = nullptr;
};

}  // namespace abschnitttest
