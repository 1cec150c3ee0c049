#pragma once

// The router take that every caller hands the device server for a router: "C", a blank, one
// flag per router level 1..8 ("1" switches the level), the source and destination numbers in
// four digits, and the 8-character labels of both (FormatRouterLabel; blanks for a take that
// names no labels). 34 characters, longer only when a number has more than four digits.

#include <QByteArray>
#include <QStringView>
#include <array>

namespace router_names {

// Level k - 1 is router level k.
using RouterLevels = std::array<bool, 8>;

// The switcher takes of the rundowns switch levels 1 to 3.
inline constexpr RouterLevels kSwitcherTakeLevels = {true,  true,  true,  false,
                                                     false, false, false, false};
// The knob's router follow switches every level.
inline constexpr RouterLevels kAllRouterLevels = {true, true, true, true, true, true, true, true};

// Labels go through FormatRouterLabel, so an empty name gives eight blanks; texts are ANSI.
QByteArray BuildRouterTakeText(const RouterLevels& levels, int source, int destination,
                               QStringView source_name = {}, QStringView destination_name = {});

}  // namespace router_names
