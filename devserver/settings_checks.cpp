/*
 * Checks what the settings dialogs show and words the messages for what fails. The checks work on
 * plain values, keep no state and stop at the first problem. Entries, cards and devices are
 * numbered from 1 in results and messages, although the vectors count from 0.
 */
#include "devserver/settings_checks.h"

#include <QStringList>

#include "console/foundation/settings_rules.h"
#include "devserver/device_server_texts.h"

namespace devserver {
namespace {

// Numbers in these messages stand after one blank, as the dialogs always wrote them.
QString Spaced(int n) { return QChar(u' ') + QString::number(n); }

}  // namespace

std::optional<std::pair<int, int>> FindDuplicateUnit(const std::vector<EquipmentChoice>& entries) {
  const int count = static_cast<int>(entries.size());
  for (int i = 0; i < count; ++i) {
    // Although j starts at 0, the pair returned has the lower entry first: a match with j below i
    // would already have been found when i stood at that lower entry.
    for (int j = 0; j < count; ++j) {
      if (i == j) continue;
      const EquipmentChoice& a = entries[static_cast<std::size_t>(i)];
      const EquipmentChoice& b = entries[static_cast<std::size_t>(j)];
      if (a.enabled && b.enabled && a.type_position == b.type_position &&
          a.id_position == b.id_position) {
        return std::make_pair(i + 1, j + 1);
      }
    }
  }
  return std::nullopt;
}

QString DuplicateComPortMessage(int first, int second) {
  return DeviceServerText(149) + Spaced(first) + DeviceServerText(150) + Spaced(second) +
         QChar(u' ') + DeviceServerText(151);
}

QString DuplicateNetDeviceMessage(int first, int second) {
  // The literal ends in a blank and Spaced adds another, so the text reads "Device port  2" with
  // two blanks; the tests compare it exactly.
  return QStringLiteral("Device port ") + Spaced(first) + QStringLiteral(" and device port ") +
         Spaced(second) + QChar(u' ') + DeviceServerText(151);
}

QString NetDeviceVtrMessage(int device) {
  return QStringLiteral("Device port ") + Spaced(device) +
         QStringLiteral(
             " is set for a VTR.  VTR's are not supported over network connections at this "
             "time.");
}

std::optional<QString> CheckNetworkCards(const std::vector<QString>& addresses,
                                         const std::vector<QString>& ports) {
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const int card = static_cast<int>(i) + 1;
    // A card without an address counts as unused, so its port is not looked at.
    if (addresses[i].trimmed().isEmpty()) continue;
    // Only the number of parts counts: "10.0.0" has three and fails, while "1.2.3." passes with an
    // empty fourth.
    if (addresses[i].split(u'.').size() != 4) {
      return DeviceServerText(156) + Spaced(card) + DeviceServerText(157);
    }
    // A ports list shorter than the addresses supplies an empty text instead of being read past
    // its end.
    const QString port = i < ports.size() ? ports[i] : QString();
    if (foundation::LeadingNumber(port) == 0.0) {
      return DeviceServerText(156) + Spaced(card) + DeviceServerText(158);
    }
  }
  return std::nullopt;
}

bool AddressKeyAllowed(QChar key) {
  // The backspace arrives as a character like the others, so a filter without it would block
  // deleting.
  return (key >= u'0' && key <= u'9') || key == u'.' || key == u'\b';
}

bool PortKeyAllowed(QChar key) { return (key >= u'0' && key <= u'9') || key == u'\b'; }

QString SaveFailedMessage(const QString& reason) {
  return QStringLiteral("The settings could not be saved: %1").arg(reason);
}

}  // namespace devserver
