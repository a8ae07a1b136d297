/*
 * Turns pie-chart angles into points on the pie's bounding square and into label positions, and
 * maps a series index to a hatch brush. Both pie functions take the radius from the rectangle's
 * width alone, so its height plays no part. Rounding goes through std::nearbyint, which rounds
 * halves to even under the default rounding mode.
 */
#include "printing/chartgeometry.h"

#include <cmath>

#include "frame/colors.h"

namespace {

// Nearest integer, halves to the even neighbour.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

int PieRadius(const platform::tRect& rect) { return RoundEven((rect.Right - rect.Left) / 2.0); }

}  // namespace

uint8_t HatchStyleForIndex(int32_t index) {
  // C++ keeps the dividend's sign, so -7 % 6 is -1 and falls to Clear, while -6 gives 0 and
  // BDiagonal.
  switch (index % 6) {
    case 0: return brushstyle::BDiagonal;
    case 1: return brushstyle::FDiagonal;
    case 2: return brushstyle::Cross;
    case 3: return brushstyle::DiagCross;
    case 4: return brushstyle::Horizontal;
    case 5: return brushstyle::Vertical;
    default: return brushstyle::Clear;
  }
}

double SinDeg(int angle) { return std::sin(angle * 0.017453292519943295769); }
double CosDeg(int angle) { return std::cos(angle * 0.017453292519943295769); }

// The point walks the square's edges: right edge up to 45, top up to 135, left up to 225, bottom
// beyond. An angle of 0 or below, or 360 and above, keeps the right-middle start point.
void PieSegmentEndPoint(const platform::tRect& rect, int angle, int& x, int& y) {
  const int r = PieRadius(rect);
  x = rect.Left + 2 * r;
  y = rect.Top + r;
  if (angle > 360) angle = 360;
  if (angle <= 0 || angle == 360) return;
  // Both ratios are computed up front, but each branch uses only the finite one. Near 90 and 270
  // only the cotangent is used, and near 180 only the tangent. With r = 50 and angle 200, tan is
  // about 0.364, so y = Top + 50 + 18 on the left edge.
  const double tanA = SinDeg(angle) / CosDeg(angle);
  const double cotA = CosDeg(angle) / SinDeg(angle);
  if (angle <= 45) {
    x = rect.Left + 2 * r;
    y = rect.Top + r - RoundEven(r * tanA);
  } else if (angle <= 135) {
    x = rect.Left + r + RoundEven(r * cotA);
    y = rect.Top;
  } else if (angle <= 225) {
    x = rect.Left;
    y = rect.Top + r + RoundEven(r * tanA);
  } else {
    x = rect.Left + r - RoundEven(r * cotA);
    y = rect.Top + 2 * r;
  }
}

void PieLabelPosition(const platform::tRect& rect, int startAngle, int endAngle, int& x, int& y,
                      uint16_t& textAlign) {
  const int r = PieRadius(rect);
  x = rect.Left + 2 * r;
  y = rect.Top + r;
  textAlign = 0;
  if (startAngle > 360) startAngle = 360;
  if (endAngle > 360) endAngle = 360;
  if (endAngle <= 0) return;
  // For a start of 30 and an end of 100, m = 30 + 35 = 65, giving bottom-left alignment. An m of 0
  // or below keeps alignment 0.
  const int m = startAngle + RoundEven((endAngle - startAngle) / 2.0);
  if (m >= 1 && m <= 90) textAlign = platform::TA_BOTTOM | platform::TA_LEFT;
  else if (m >= 91 && m <= 180) textAlign = platform::TA_BOTTOM | platform::TA_RIGHT;
  else if (m >= 181 && m <= 270) textAlign = platform::TA_TOP | platform::TA_RIGHT;
  else if (m >= 271 && m <= 360) textAlign = platform::TA_TOP | platform::TA_LEFT;
  // The point lies r + 10 from the centre (Left + r, Top + r). With r = 50 and m = 90, x = Left +
  // 50 and y = Top - 10.
  x = rect.Left + r + RoundEven(CosDeg(m) * (r + 10));
  y = rect.Top + r - RoundEven(SinDeg(m) * (r + 10));
}
