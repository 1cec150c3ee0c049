#pragma once

// The two smallest device settings dialogs as values: the server's four user-field titles
// (frmSetZumar) and the Modbus GPI box's port and unit address (frmSetVedEvuvo), with the
// box's "Apply And Save", which reopens the port before anything is stored.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "console/foundation/settings_store.h"

namespace devices {
class GpiDevices;
}
namespace station {
class AreaRegistry;
}

namespace windows {

// --- User-field titles ---
struct UserFieldTitlesForm {
  std::array<QString, foundation::kUserFieldCount + 1> titles;  // 1..4
  bool operator==(const UserFieldTitlesForm&) const = default;
};
UserFieldTitlesForm UserFieldTitlesFromStore(const foundation::SettingsStore& settings);
void StoreUserFieldTitles(const UserFieldTitlesForm& form, foundation::SettingsStore& settings);
// lblUF(n): "User Field #n".
QString UserFieldCaption(int n);

// --- The Modbus GPI box ---
struct ModbusSettingsForm {
  int port_position = -1;     // "Disabled", "Com-1" .. "Com-16": the port number
  int address_position = -1;  // "1" .. "247": the address - 1
  bool operator==(const ModbusSettingsForm&) const = default;
};
inline constexpr int kModbusPortCount = 16;
inline constexpr int kModbusAddressCount = 247;

QStringList ModbusPortEntries();
QStringList ModbusAddressEntries();
ModbusSettingsForm ModbusSettingsFromStore(const foundation::SettingsStore& settings);
// What the form chose; a list without a choice keeps the stored value.
foundation::VedEvuvoSettings ChosenModbusSettings(const ModbusSettingsForm& form,
                                                  const foundation::SettingsStore& settings);
void StoreModbusSettings(const ModbusSettingsForm& form, foundation::SettingsStore& settings);

// The message when the chosen port does not open: the error's description, then
// " (VedEvuvo GPI Com Port ", the port number after a blank (two blanks in all), then
// ").  Port will be disabled.".
QString ModbusDialogPortFailureText(const QString& error, int port);

// Steps 2 to 4 of the box's "Apply And Save": the box's port closes; "Disabled" stops the
// poll (timeSLComRead); another port is opened at 9600 bit/s 8N1 and the poll starts. The chosen
// port and address reach the store only when the box is disabled or its port opened; when the
// port does not open the poll stays stopped, the store keeps what it held and the answer is the
// message for the operator.
std::optional<QString> ApplyModbusPort(const foundation::VedEvuvoSettings& chosen,
                                       foundation::SettingsStore& settings,
                                       devices::GpiDevices& gpi, station::AreaRegistry& registry);

}  // namespace windows
