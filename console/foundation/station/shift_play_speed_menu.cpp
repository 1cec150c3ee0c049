#include "console/foundation/station/shift_play_speed_menu.h"

#include "console/foundation/station/program_tables.h"

namespace station {

QString SpeedMenuCaption(int item) {
  return QStringLiteral("Set \"Shift Play\" Speed To %1%").arg(5 * item);
}

int SpeedMenuCheckedItem(int speed) {
  if (speed < 5 || speed > 100 || speed % 5 != 0) return 0;
  return speed / 5;
}

void ChooseShiftPlaySpeed(ProgramTables& tables, int channel, int item) {
  if (item < 1 || item > kSpeedMenuItems || channel < 1 || channel > kChannelCount) {
    return;
  }
  tables.ShiftPlaySpeed[static_cast<size_t>(channel)] = static_cast<std::int16_t>(5 * item);
}

}  // namespace station
