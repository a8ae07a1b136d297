/*
 * Converts durations held in HM into the display units 0 to 7 and names those units. Both
 * functions switch on the unit, and any other value ends in RaiseUnit, which always throws.
 */
#include "study/zeiteinheiten.h"

#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"

namespace {

// The divisors are 32-bit floats; the arithmetic is extended.
constexpr float kHundert = 100.0f;
constexpr float kSechzig = 60.0f;
constexpr float kSechshundert = 600.0f;

[[noreturn]] void RaiseUnit(uint16_t unit, const char* routine) {
  throw EDevException::CreateFmt(QStringLiteral("Ungültige Einheit (%D)."), {static_cast<int>(unit)},
                                 QString::fromLatin1(routine));
}

}  // namespace

long double ConvertHMValue(uint16_t unit, long double x) {
  switch (unit) {
    case 0:
      return x;
    case 1:
      // Example: 150 HM / 100 * 60 = 90 seconds.
      return x / kHundert * kSechzig;
    case 2:
      return x / kHundert;
    case 3:
      // Example: 6000 HM / 100 / 60 = 1 hour.
      return x / kHundert / kSechzig;
    case 4:
    case 5:
    case 6:
      return x / kSechzig;
    case 7:
      // Example: 600 HM gives 1.
      return x / kSechshundert;
    default:
      // RaiseUnit is noreturn, so no value follows the switch.
      RaiseUnit(unit, "ConvertHMValue");
  }
}

void GetUnitName(uint16_t unit, bool longForm, QString& text) {
  switch (unit) {
    case 0:
      text = QStringLiteral("HM");
      return;
    case 1:
    case 2:
    case 3:
      // Units 1 to 3 read language texts 2228 to 2230 in long form and 1694 to 1696 in short form.
      text = GetLanguageText(longForm ? 2227 + unit : 1693 + unit);
      return;
    case 4:
      text = QStringLiteral("ZE");
      return;
    case 5:
      text = QStringLiteral("IMin");
      return;
    case 6:
      text = QStringLiteral("h/100");
      return;
    case 7:
      text = QStringLiteral("ZE/1");
      return;
    default:
      RaiseUnit(unit, "GetUnitName");
  }
}
