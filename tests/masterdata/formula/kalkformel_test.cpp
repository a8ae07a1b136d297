// Formulas over the fields of a data class: captions, paths, target types and the codes of
// compiling and calculating.
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "masterdata/formula/classformeltestclass.h"
#include "masterdata/formula/kalkformel.h"
#include "masterdata/masterdatasupport.h"

using namespace classformeltest;

namespace {

// Each test gets fresh dictionary and beleg objects. The Beleg values behind the expectations
// follow from the traces, e.g. "Anzahl * 2" = 6 gives Anzahl 3 and "Klein + 1" = 65536 gives Klein
// 65535.
class KalkFormel : public ::testing::Test {
 protected:
  void SetUp() override { masterdatasupport::PrepareOnce(); }

  struct Outcome {
    int compile = 0;
    int errPos = 0;
    int errEnd = 0;
    int calc = 0;
    std::unique_ptr<tDataValue> value;
  };

  // Compiles the target field name and the formula for class kBeleg. Only when compiling returned
  // 0 does it calculate, into a value that starts as dtInt32. The value then takes the target's
  // data type, as dtExtended for Summe shows.
  Outcome Run(const char* target, const char* formula) {
    Outcome o;
    tClassFormelBerechnung calc(kBeleg);
    o.compile = calc.Compile(QString::fromUtf8(target), QString::fromUtf8(formula), o.errPos, o.errEnd);
    o.value = std::make_unique<tDataValue>(dtInt32);
    if (!o.compile) o.calc = calc.Calc(o.value.get(), &beleg);
    return o;
  }

  Dictionary dictionary;
  Beleg beleg;
};

// Captions may contain blanks ("Anzahl Teile") and match in any case, and the target name is
// trimmed. Position[2] and Position(2) select the same element, and a missing element reads as 0.
// For an integer target, 3 + 1.5 = 4.5 gives 4 and -3 - 0.5 = -3.5 gives -3.
TEST_F(KalkFormel, CaptionsAndPaths) {
  struct Case {
    const char* target;
    const char* formula;
    tDataType type;
    long double number;
    const char* text;
  } cases[] = {
      {"Ergebnis", "Anzahl Teile * 2", dtInt32, 20, nullptr},
      {"Ergebnis", "Anzahl * 2", dtInt32, 6, nullptr},
      {"Ergebnis", "anzahl teile - ANZAHL", dtInt32, 7, nullptr},
      {"  Ergebnis ", "Klein + 1", dtInt32, 65536, nullptr},
      {"Summe", "Position[2].Menge", dtExtended, 4.25, nullptr},
      {"Summe", "Position(2).Menge", dtExtended, 4.25, nullptr},
      {"Summe", "Position[1].Menge + Position[2].Menge * 2", dtExtended, 10, nullptr},
      {"Summe", "Kopf.Faktor * 2", dtExtended, 3, nullptr},
      {"Summe", "Anzahl / 2", dtExtended, 1.5, nullptr},
      {"Summe", "Position[3].Menge", dtExtended, 0, nullptr},  // no such element: no value
      {"Text", "Kopf.Name + Position[1].Bezeichnung", dtPChar, 0, "KopfzeileErste"},
      {"Text", "Buchstabe + Text", dtPChar, 0, "\xC3\xA4" "abc"},
      {"Ok", "(Anzahl > 2) AND Ok", dtBoolean, 1, nullptr},
      // Integer targets: a real result is truncated toward zero.
      {"Ergebnis", "Anzahl + 1.5", dtInt32, 4, nullptr},
      {"Ergebnis", "-Anzahl - 0.5", dtInt32, -3, nullptr},
      {"Ergebnis", "IF(Ok, Anzahl, 0)", dtInt32, 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    Outcome o = Run(c.target, c.formula);
    ASSERT_EQ(o.compile, 0) << o.errPos;
    ASSERT_EQ(o.calc, 0);
    EXPECT_EQ(o.value->DataType, c.type);
    // Each type is read with its own getter; text targets such as dtPChar are compared through
    // GetText.
    switch (c.type) {
      case dtInt32: EXPECT_EQ(o.value->Get<int32_t>(), static_cast<int32_t>(c.number)); break;
      case dtExtended: EXPECT_EQ(o.value->Get<long double>(), c.number); break;
      case dtBoolean: EXPECT_EQ(o.value->Get<uint8_t>(), static_cast<uint8_t>(c.number)); break;
      default: EXPECT_EQ(o.value->GetText(), QString::fromUtf8(c.text)); break;
    }
  }
}

// errPos and errEnd count from 1 and span the offending name: in "Kopf.Datum + 1", Datum covers 6
// to 10 and gives type error 3. Stichtag and Position as targets give 1007 at 1. The calculation
// errors follow from Anzahl = 3: 3 * 3000000000 overflows, and Anzahl - 3 is 0 for both DIV and
// LN.
TEST_F(KalkFormel, ErrorsAndTheirPlace) {
  struct Case {
    const char* target;
    const char* formula;
    int compile;
    int errPos;
    int errEnd;
    int calc;
  } cases[] = {
      {"Summe", "Position[x].Menge", 1006, 9, 9, 0},
      {"Summe", "Position.Menge", 1006, 9, 9, 0},
      {"Summe", "Position[2]Menge", 1006, 9, 9, 0},
      {"Ergebnis", "Kopf.Datum + 1", 3, 6, 10, 0},
      {"Ergebnis", "Kopf Datum", 1006, 1, 4, 0},
      {"Ergebnis", "Kopf.Unbekannt", 1006, 6, 14, 0},
      {"Ergebnis", "Anzahl + Unbekannt", 1006, 10, 18, 0},
      {"Ergebnis", "Anzahl Teile + +", 1004, 16, 16, 0},
      {"Ergebnis", "7 / 2", 3, 0, 0, 0},
      {"Ergebnis", "Text", 3, 1, 4, 0},
      {"Nichts", "1", 0x8000, 0, 0, 0},
      {"", "1", 0x8000, 0, 0, 0},
      {"Stichtag", "1", 1007, 1, 1, 0},
      {"Position", "1", 1007, 1, 1, 0},
      // Calculation errors.
      {"Ergebnis", "Anzahl * 3000000000.0", 0, 0, 0, 4},
      {"Ergebnis", "Anzahl DIV (Anzahl - 3)", 0, 0, 0, 1},
      {"Summe", "LN(Anzahl - 3)", 0, 0, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    Outcome o = Run(c.target, c.formula);
    EXPECT_EQ(o.compile, c.compile);
    // The span is checked only where a position is expected.
    if (c.errPos) {
      EXPECT_EQ(o.errPos, c.errPos);
      EXPECT_EQ(o.errEnd, c.errEnd);
    }
    EXPECT_EQ(o.calc, c.calc);
  }
}

TEST_F(KalkFormel, CalcWithoutDataOrFormula) {
  tClassFormelBerechnung calc(kBeleg);
  int errPos = 0;
  int errEnd = 0;
  tDataValue value(dtInt32);
  value.Set<int32_t>(77);
  // Never compiled.
  EXPECT_EQ(calc.Calc(&value, &beleg), cfeNoTarget);
  ASSERT_EQ(calc.Compile(QStringLiteral("Ergebnis"), QStringLiteral("Anzahl"), errPos, errEnd), 0);
  EXPECT_EQ(errPos, 0);
  EXPECT_EQ(errEnd, 0);
  // Without data, Calc reports cfeNoData and leaves the value as it was: 77, still set.
  EXPECT_EQ(calc.Calc(&value, nullptr), cfeNoData);
  EXPECT_EQ(value.Get<int32_t>(), 77);
  EXPECT_TRUE(value.HasValue());
  EXPECT_EQ(calc.Calc(&value, &beleg), 0);
  EXPECT_EQ(value.Get<int32_t>(), 3);
  // Changed data is picked up by the next Calc without recompiling.
  beleg.Anzahl = 8;
  EXPECT_EQ(calc.Calc(&value, &beleg), 0);
  EXPECT_EQ(value.Get<int32_t>(), 8);
  // With the formula dropped but the target kept, the code is cfeNoFormula.
  calc.Formula.reset();
  EXPECT_EQ(calc.Calc(&value, &beleg), cfeNoFormula);
  // A failed compile leaves nothing to calculate.
  EXPECT_EQ(calc.Compile(QStringLiteral("Ergebnis"), QStringLiteral("Anzahl +"), errPos, errEnd), 1004);
  EXPECT_EQ(calc.Calc(&value, &beleg), cfeNoTarget);
  EXPECT_FALSE(calc.Formula);
  EXPECT_FALSE(calc.TargetPath);
  EXPECT_FALSE(calc.TargetValue);
  // A null value is refused with an EDevException instead of a return code.
  try {
    calc.Calc(nullptr, &beleg);
    ADD_FAILURE() << "no exception";
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültige tDataValue-Instanz."))) << e.Message().toStdString();
  }
  // A class the dictionary does not know has no fields.
  tClassFormelBerechnung unknown(999);
  EXPECT_EQ(unknown.Compile(QStringLiteral("Ergebnis"), QStringLiteral("1"), errPos, errEnd), cfeTargetUnknown);
}

TEST_F(KalkFormel, VariablesWithoutDataReport1014) {
  // Built without data, the formula compiles, but evaluating a variable reports feNoData until
  // SetData supplies the object; after that, Anzahl + 1 is 4.
  tClassFormel f(dtInt32, kBeleg, nullptr);
  int err = 0;
  int pos = 0;
  f.Compile(QStringLiteral("Anzahl + 1"), err, pos);
  ASSERT_EQ(err, 0);
  tFormelWert v;
  uint16_t type = 0;
  f.Evaluate(v, type, err);
  EXPECT_EQ(err, feNoData);
  f.SetData(&beleg);
  f.Evaluate(v, type, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(v.Int, 4);
  EXPECT_EQ(FormelTypeOfDataType(dtZeit10), ftReal);
  EXPECT_EQ(FormelTypeOfDataType(dtFliesstext), ftString);
  EXPECT_EQ(FormelTypeOfDataType(dtDateTime), ftNone);
  EXPECT_EQ(FormelTypeOfDataType(dtByte), ftInteger);
}

TEST_F(KalkFormel, MessagesAndShortNames) {
  struct Case {
    int code;
    const char* text;
    const char* kurz;
  } cases[] = {
      {0x8000, "Das Zielfeld ist unbekannt.", "ZIEL"},
      {0x8001, "Es ist kein Zielfeld vorhanden.", "ZIEL"},
      {0x8002, "Es ist keine Formel vorhanden.", "FORMEL"},
      {0x8003, "Es sind keine Daten zum Testen der Formel vohanden.", "DATEN"},
      {1, "Division durch Null.", "DIV0"},
      {0x8004, "Unbekannter Formelfehler 32772", "FEHLER32772"},
  };
  // 0x8000 to 0x8003 have their own texts and short names. 0x8004 = 32772 falls back to the
  // numbered text, and code 1 gets the formula error text.
  for (const Case& c : cases) {
    QString text;
    QString kurz;
    GetClassFormelFehlerText(c.code, text);
    GetClassFormelFehlerKurz(c.code, kurz);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    EXPECT_EQ(kurz, QString::fromUtf8(c.kurz));
  }
}

}  // namespace

#include "dataengine/classformulaprovider.h"
#include "masterdata/installhooks.h"

namespace {

TEST_F(KalkFormel, TheUserDataReachesTheFormulasThroughTheProvider) {
  // After the hooks are installed, ClassFormulaProvider returns a provider. Its Calculate compiles
  // and calculates in one call and returns the compile code (3 for "7 / 2") or the calculation
  // code (cfeNoData without data).
  InstallMasterdataHooks();
  const tClassFormulaProvider* provider = ClassFormulaProvider();
  ASSERT_TRUE(provider);
  tDataValue value(dtInt32);
  EXPECT_EQ(provider->Calculate(kBeleg, QStringLiteral("Ergebnis"), QStringLiteral("Anzahl Teile * 2"),
                                &value, &beleg),
            0);
  EXPECT_EQ(value.Get<int32_t>(), 20);
  EXPECT_EQ(provider->Calculate(kBeleg, QStringLiteral("Ergebnis"), QStringLiteral("7 / 2"), &value, &beleg), 3);
  EXPECT_EQ(provider->Calculate(kBeleg, QStringLiteral("Ergebnis"), QStringLiteral("1"), &value, nullptr),
            cfeNoData);
  EXPECT_EQ(provider->ErrorText(cfeNoData), QStringLiteral("Es sind keine Daten zum Testen der Formel vohanden."));
  EXPECT_EQ(provider->ErrorShort(3), QStringLiteral("TYPEN"));
}

}  // namespace
