/*
 * Builds the take text by appending its fields in a fixed order without separators, so a reader
 * can find each one only by its position.
 */
#include "console/foundation/router_names/router_take.h"

#include "console/foundation/common_helpers.h"
#include "console/foundation/router_names/router_name_list.h"
#include "platform/text.h"

namespace router_names {

QByteArray BuildRouterTakeText(const RouterLevels& levels, int source, int destination,
                               QStringView source_name, QStringView destination_name) {
  QByteArray take = "C ";
  // Level 1 comes out leftmost: kSwitcherTakeLevels gives "11100000".
  for (bool level : levels) take += level ? '1' : '0';
  take += foundation::PadNumber(source, 4).toLatin1();
  take += foundation::PadNumber(destination, 4).toLatin1();
  take += platform::ToAnsi(FormatRouterLabel(source_name));
  take += platform::ToAnsi(FormatRouterLabel(destination_name));
  return take;
}

}  // namespace router_names
