#pragma once
// Studies for the evaluation tests, built through the study model: one work place whose
// sections each hold a single measurement of a given observed time at rating 100, so that a
// section's target time equals that time.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "base/stream/exceptions.h"
#include "evaluation/evaluationaccess.h"
#include "study/studysupport.h"

class tAPlatz;
class tZeitstudie;

namespace evalsupport {

// One section: the time kind of this class in the work place's group, observed time in HM,
// the code and text of its own sequence text.
struct Abschnitt {
  uint8_t klasse;
  int32_t zeit;
  QString code = QString();
  QString text = QString();
};

// The number of the first kind of that class in group g of the list; 0 when none.
int KindOfClass(const tZAListe& liste, uint8_t g, uint8_t klasse);

// A study whose current work place (number 1, position 1) has the list kind g and one section
// per entry, AA numbers 1, 2, ... in order.
std::unique_ptr<tZeitstudie> BaueStudie(const tZAListe& liste, uint8_t g, const std::vector<Abschnitt>& abschnitte);

// The message of an exception raised by `f`, with the routine name shown.
template <class F>
inline QString MessageOf(F f) {
  SetDebugSettingSource([] { return true; });
  QString message;
  try {
    f();
  } catch (const Exception& e) {
    message = e.Message();
  }
  SetDebugSettingSource(nullptr);
  return message;
}

// The main window's values as the tests set them.
class TestEvaluationAccess : public tEvaluationAccess {
 public:
  TestEvaluationAccess() { SetEvaluationAccess(this); }
  ~TestEvaluationAccess() override { SetEvaluationAccess(nullptr); }
  TestEvaluationAccess(const TestEvaluationAccess&) = delete;
  TestEvaluationAccess& operator=(const TestEvaluationAccess&) = delete;
  bool GetLGmitTRG() const override { return lgMitTRG; }
  void SetAPlatzNrBeimLaden(uint16_t pos) override { aplatzNrBeimLaden = pos; }
  bool lgMitTRG = true;
  uint16_t aplatzNrBeimLaden = 0;
};

struct Evaluation : ::testing::Test {
  void SetUp() override { studysupport::PrepareOnce(); }
  studysupport::TestAccess access;
  TestEvaluationAccess main;
};

}  // namespace evalsupport
