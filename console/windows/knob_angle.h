#pragma once

// The arithmetic of the on-screen knob: the pointer's angle round the knob's centre, the sector
// that angle falls in, the bottom of the knob that a speed position may not pass through, and
// the jog step between two sectors.

namespace windows {

// Rounds to the nearest whole number, halves to the even neighbour.
int RoundHalfEven(double value);

// The angle in whole degrees, 0 straight up and growing clockwise, of a pointer `dx` left and
// `dy` above the centre (each already a whole number).
int KnobAngle(int dx, int dy);
// The same for a pointer at `x`, `y` inside a knob picture of `width` by `height`.
int KnobPointerAngle(double width, double height, double x, double y);

// Sector 1..20: 1 round the top (351..8 degrees), then one sector each 18 degrees clockwise,
// sector 11 round the bottom.
int KnobSector(int angle);

// True when a shuttle or var move from `last_angle` to `angle` would pass through the bottom of
// the knob from one half into the other; such a move is ignored.
bool KnobMovePassesBottom(int last_angle, int angle);

// The jog step from sector `last` to `sector`: 0 when they are equal, +1 forward (up to ten
// sectors clockwise, so 20 to 1 is forward), else -1.
int KnobJogStep(int last, int sector);

}  // namespace windows
