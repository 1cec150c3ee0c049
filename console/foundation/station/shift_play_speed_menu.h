#pragma once

// menuPopSpeed: the pop-up menu that sets a channel's Shift+Play speed, 5 % to 100 % in steps of
// 5 (items 1..20). The window that shows it sets the menu's channel and checks the item of the
// channel's speed; choosing an item sets the speed, which the channel's next var play uses.
// Nothing is sent and no privilege is asked.

#include <QString>
#include <cstdint>

namespace station {

struct ProgramTables;

inline constexpr int kSpeedMenuItems = 20;

// The caption of item n: Set "Shift Play" Speed To 5n%.
QString SpeedMenuCaption(int item);
// The item whose speed equals `speed`; 0 when the speed is none of 5, 10, .. 100.
int SpeedMenuCheckedItem(int speed);
// Item n chosen: the channel's ShiftPlaySpeed becomes 5n. Items outside 1..20 and channels
// outside 1..32 change nothing.
void ChooseShiftPlaySpeed(ProgramTables& tables, int channel, int item);

}  // namespace station
