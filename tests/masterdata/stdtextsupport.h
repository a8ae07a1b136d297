#pragma once
// Support of the tests of work methods, standard texts, influence factors, time formulas
// and influence-factor values: a provider that resolves list entries from records held by
// the test, a time-kind look-up, a dictionary with the class infos of these records, and a
// calculation section that counts what its values tell it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QMap>
#include <memory>
#include <vector>

#include "base/fields/classinfo.h"
#include "dataengine/formvalueconvert.h"
#include "masterdata/kalk/efg.h"
#include "masterdata/kalk/stammdaten.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/kalk/zeitformel.h"
#include "masterdata/kalksupport.h"

namespace stdtexttest {

// The class info of a test section whose field 1 is a value list.
inline constexpr uint16_t kAbschnittClassInfo = 30996;

// Resolves entries by their code from copies of the records given to it.
class TestProvider : public tStammdaten {
 public:
  TestProvider() : tStammdaten(QString()) {}
  std::unique_ptr<tStammdatenObject> GetEFG(tStammdatenIdx* Entry) override { return Copy(efgs, Entry); }
  std::unique_ptr<tStammdatenObject> GetSTDText(const QString& Code) override;
  std::unique_ptr<tStammdatenObject> GetSTDTextByIdx(tStammdatenIdx* Entry) override { return Copy(texts, Entry); }
  std::unique_ptr<tStammdatenObject> GetZeitformel(tStammdatenIdx* Entry) override { return Copy(formeln, Entry); }
  std::unique_ptr<tStammdatenObject> GetZeitformelByIdx(tStammdatenIdx*) override { return nullptr; }
  int GetZAKlasse(int, int) override { return 0; }
  // "Z" and the number, padded to 4.
  void GetZACode(int Gruppe, int Nummer, QString& S) override;
  bool IsEFGVeraltet(const tStammKalkObject*) override { return false; }
  bool IsSTDTextVeraltet(const tStammKalkObject*) override { return false; }
  bool IsZeitformelVeraltet(const tStammKalkObject*) override { return false; }

  void AddEFG(std::unique_ptr<tStammdatenObject> o) { efgs.push_back(std::move(o)); }
  void AddText(std::unique_ptr<tStammdatenObject> o) { texts.push_back(std::move(o)); }
  void AddFormel(std::unique_ptr<tStammdatenObject> o) { formeln.push_back(std::move(o)); }

  std::vector<std::unique_ptr<tStammdatenObject>> efgs, texts, formeln;
  int loads = 0;

 private:
  std::unique_ptr<tStammdatenObject> Copy(const std::vector<std::unique_ptr<tStammdatenObject>>& from,
                                          const tStammdatenIdx* Entry);
};

// Human time kinds by code: "001" is number 4, "123" number 7.
class TestZeitarten : public tZeitartAccess {
 public:
  int GetCount(uint8_t) const override { return 19; }
  QString GetCode(uint8_t, int number) const override { return QString::number(number); }
  QString GetName(uint8_t, int) const override { return QString(); }
  int FindCode(uint8_t list, const QString& code) const override;
};

class TestDictionary : public tClassDictionaryAccess {
 public:
  TestDictionary();
  ~TestDictionary() override;
  tClassInfo* FindClassInfo(uint16_t id) override;
  QMap<uint16_t, std::shared_ptr<tClassInfo>> infos;
};

// A calculation section that counts the notifications of its values.
class TestAbschnitt : public tKalkulationsObject {
 public:
  TestAbschnitt() = default;
  void EFGWertGeaendert(void* Value, bool Flag) override {
    ++geaendert;
    lastValue = Value;
    lastFlag = Flag;
  }
  void Invalidate(bool) override { ++invalidated; }
  int geaendert = 0;
  int invalidated = 0;
  void* lastValue = nullptr;
  bool lastFlag = false;
};

// The bytes of the tStammdatenObject part of o (no class id, no code-page conversion).
QByteArray StammdatenPart(const tStammdatenObject& o);

std::unique_ptr<tEFG> MakeEFG(const char* code, uint8_t typ = dtExtended);

class Fixture : public kalktest::KalkFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  TestDictionary stddict;
  TestZeitarten zeitarten;
  std::unique_ptr<TestProvider> provider;
};

}  // namespace stdtexttest
