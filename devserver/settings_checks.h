#pragma once

// What the settings dialogs check before they store anything, and the messages they show.
// The windows hand over what their controls show (a list without a selection is -1), so the
// checks read like the dialogs and test without them.

#include <QString>
#include <optional>
#include <vector>

namespace devserver {

// One port's or device's equipment as a dialog shows it: the box and the two lists' positions.
struct EquipmentChoice {
  bool enabled = false;
  int type_position = -1;
  int id_position = -1;
};

// The first pair i < j (1-based, i before j in the dialog's order) of enabled entries with the
// same type and unit, or nullopt.
std::optional<std::pair<int, int>> FindDuplicateUnit(const std::vector<EquipmentChoice>& entries);

// "Com port 4 and com port 9 have the same ID#.  ID numbers must be unique for each equipment
// type."
QString DuplicateComPortMessage(int first, int second);
// "Device port  2 and device port  5 have the same ID#.  ..."
QString DuplicateNetDeviceMessage(int first, int second);
// "Device port  3 is set for a VTR.  VTR's are not supported over network connections at this
// time."
QString NetDeviceVtrMessage(int device);

// The first card (1..4) whose address is set but is not four full-stop-separated parts, or whose
// port does not read as a number other than 0, with its message; nullopt when all pass.
std::optional<QString> CheckNetworkCards(const std::vector<QString>& addresses,
                                         const std::vector<QString>& ports);

// Key filters of the network card boxes: the address takes digits and the full stop, the port
// digits; both take the backspace. `key` is the character the key produces.
bool AddressKeyAllowed(QChar key);
bool PortKeyAllowed(QChar key);

// The message after a save that could not be written, shown instead of the restart message.
QString SaveFailedMessage(const QString& reason);

}  // namespace devserver
