/*
 * Builds the text of a router take: "C ", one digit per level, source and destination number each
 * padded through PadNumber to width four, then both formatted labels converted to the platform's
 * ANSI encoding.
 */
#include "console/devices/router_take.h"

#include "console/devices/router_names/router_name_list.h"
#include "console/foundation/common_helpers.h"
#include "platform/text.h"

namespace devices {

QByteArray BuildRouterTakeText(const RouterLevels& levels, int source, int destination,
                               QStringView source_name, QStringView destination_name) {
  QByteArray take = "C ";
  for (bool level : levels) take += level ? '1' : '0';
  take += foundation::PadNumber(source, 4).toLatin1();
  take += foundation::PadNumber(destination, 4).toLatin1();
  take += platform::ToAnsi(router_names::FormatRouterLabel(source_name));
  take += platform::ToAnsi(router_names::FormatRouterLabel(destination_name));
  return take;
}

}  // namespace devices
