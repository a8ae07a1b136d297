#pragma once
// Number texts as files hold them, with what every reader of numbers from files makes of them:
// one rule for all (blanks around a number, leading zeros and an exponent are fine; infinity,
// not-a-number, a comma and a value beyond the double range are no number). Each text fits a
// field of six characters.
#include <vector>

namespace testsupport {

struct ZahlenText {
  const char* text;
  bool ok;
  double value;  // when ok
};

inline const std::vector<ZahlenText>& ZahlenTexte() {
  static const std::vector<ZahlenText> texte = {
      {"12.5", true, 12.5},   {"0012.5", true, 12.5}, {"12.5  ", true, 12.5}, {"  12.5", true, 12.5},
      {"-007", true, -7.0},   {"1E2", true, 100.0},   {"inf", false, 0},      {"INF", false, 0},
      {"-inf", false, 0},     {"+Inf", false, 0},     {"nan", false, 0},      {"NAN", false, 0},
      {"12,5", false, 0},     {"1e999", false, 0},    {"1.5x", false, 0},     {"0x10", false, 0},
  };
  return texte;
}

}  // namespace testsupport
