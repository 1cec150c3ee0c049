#pragma once

// The shortcut legend of a player panel: the tooltips of its Play and Start buttons name the
// Roll and Cue keys of the panel's channel. The key names are the legend's own table (numbers
// 0..61 as the channel settings store them), which the package builder's tips read too.

#include <QString>

namespace playout {

// The name of key number `key`: 0 "Disabled", 1 "Space Bar", 2..13 "F-1".."F-12", 14..23 the
// digits, 24..49 "A / a".."Z / z", 50..61 (F13..F24) and any other number an empty name.
QString PanelKeyName(int key);

// The Play button's tooltip for the channel's Roll key: empty for none (below 1), else
// "Roll = " + the key's name.
QString PlayButtonLegend(int roll_key);
// The Start button's tooltip for the channel's Cue key: empty for none, else
// "Cue = <name> // Load = Shift + <name> // Go To = Ctrl + <name>".
QString StartButtonLegend(int cue_key);

}  // namespace playout
