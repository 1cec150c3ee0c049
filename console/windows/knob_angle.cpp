/*
 * Turns pointer offsets into whole degrees, degrees into sectors, and pairs of positions into a
 * blocked move or a jog direction, without keeping state.
 */
#include "console/windows/knob_angle.h"

#include <cmath>

namespace windows {
namespace {

// The value of pi the knob has always used; angles at the quadrant edges depend on it.
constexpr double kPi = 3.141592;

}  // namespace

// 2.5 gives 2 and 3.5 gives 4; -2.5 has floor -3, which is odd, and gives -2.
int RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double diff = value - floor;
  if (diff > 0.5) return static_cast<int>(floor) + 1;
  if (diff < 0.5) return static_cast<int>(floor);
  const int f = static_cast<int>(floor);
  return f % 2 == 0 ? f : f + 1;
}

int KnobAngle(int dx, int dy) {
  // The axes are handled first, as dy == 0 would divide by zero below; the exact centre counts as
  // 0.
  if (dx == 0) return dy >= 0 ? 0 : 180;
  if (dy == 0) return dx < 0 ? 90 : 270;
  const double t = std::atan(static_cast<double>(dx) / dy) * 180.0 / kPi;
  if (dx < 0 && dy > 0) return RoundHalfEven(-t);
  // For dx = dy = -10, t is 45 and the angle 135.
  if (dx < 0 && dy < 0) return RoundHalfEven(180 - t);
  if (dx > 0 && dy < 0) return 180 + RoundHalfEven(-t);
  return RoundHalfEven(359 - t);
}

int KnobPointerAngle(double width, double height, double x, double y) {
  return KnobAngle(RoundHalfEven(width / 2 - x), RoundHalfEven(height / 2 - y));
}

int KnobSector(int angle) {
  if (angle <= 8 || angle >= 351) return 1;
  // Integer division: 9..26 give 2, 180 gives 11 and 350 gives 20.
  return (angle + 27) / 18;
}

bool KnobMovePassesBottom(int last_angle, int angle) {
  // 160 to 200 is blocked, but 160 to 350 goes over the top and is allowed.
  if (last_angle <= 170 && angle >= 170 && angle < 340) return true;
  return last_angle >= 188 && angle > 20 && angle <= 188;
}

int KnobJogStep(int last, int sector) {
  if (sector == last) return 0;
  // A gap above ten means the move wrapped: 20 to 1 differs by 19 and counts as forward, 1 to 20
  // as back.
  if ((sector > last && sector - last <= 10) || (sector < last && last - sector > 10)) return 1;
  return -1;
}

}  // namespace windows
