/*
 * Carries the user-field titles and the Modbus box's port and address between the settings and
 * plain form values, in which a list choice is a position counted from 0. Values read by a
 * FromStore function go back through the matching Store function. ApplyModbusPort takes settings
 * already merged by ChosenModbusSettings instead; it works on the port and its timer first and
 * writes the store only at the end of a path that succeeds.
 */
#include "console/windows/titles_and_modbus_forms.h"

#include "console/devices/area/devices_area.h"
#include "console/devices/gpi_devices.h"
#include "console/foundation/station/area_registry.h"
#include "console/windows/device_settings_form.h"

namespace windows {

UserFieldTitlesForm UserFieldTitlesFromStore(const foundation::SettingsStore& settings) {
  return {settings.UserFieldTitles};
}

void StoreUserFieldTitles(const UserFieldTitlesForm& form, foundation::SettingsStore& settings) {
  for (int n = 1; n <= foundation::kUserFieldCount; ++n) {
    // Entry 0 comes along when the array is read but is not written back, as the fields count from
    // 1.
    StoreTrimmedText(form.titles[size_t(n)], settings.UserFieldTitles[size_t(n)]);
  }
}

QString UserFieldCaption(int n) {
  return QStringLiteral("User Field") + QStringLiteral(" #") + QString::number(n);
}

QStringList ModbusPortEntries() {
  QStringList entries{QStringLiteral("Disabled")};
  for (int n = 1; n <= kModbusPortCount; ++n) entries << QStringLiteral("Com-%1").arg(n);
  return entries;
}

QStringList ModbusAddressEntries() { return NumberEntries(1, kModbusAddressCount); }

ModbusSettingsForm ModbusSettingsFromStore(const foundation::SettingsStore& settings) {
  const foundation::VedEvuvoSettings& v = settings.VedEvuvoSettings;
  return {ListPosition(v.ComPort, 0, kModbusPortCount + 1),
          ListPosition(v.ModBusAddress, 1, kModbusAddressCount)};
}

foundation::VedEvuvoSettings ChosenModbusSettings(const ModbusSettingsForm& form,
                                                  const foundation::SettingsStore& settings) {
  // Starting from the stored struct keeps whatever the form leaves unchosen. Address position 4
  // becomes address 5, because that list begins at 1, while port position 4 is port 4.
  foundation::VedEvuvoSettings chosen = settings.VedEvuvoSettings;
  StoreListPosition(form.port_position, 0, chosen.ComPort);
  StoreListPosition(form.address_position, 1, chosen.ModBusAddress);
  return chosen;
}

void StoreModbusSettings(const ModbusSettingsForm& form, foundation::SettingsStore& settings) {
  settings.VedEvuvoSettings = ChosenModbusSettings(form, settings);
}

QString ModbusDialogPortFailureText(const QString& error, int port) {
  // Error "Access denied" with port 3 gives "Access denied (VedEvuvo GPI Com Port  3).  Port will
  // be disabled."
  return error + QStringLiteral(" (VedEvuvo GPI Com Port ") + u' ' + QString::number(port) +
         QStringLiteral(").  Port will be disabled.");
}

std::optional<QString> ApplyModbusPort(const foundation::VedEvuvoSettings& chosen,
                                       foundation::SettingsStore& settings,
                                       devices::GpiDevices& gpi, station::AreaRegistry& registry) {
  QSerialPort& port = gpi.modbus_port();
  // The old connection goes before the new one is tried, so the same port number can be opened
  // again. After a failed open it stays closed.
  if (port.isOpen()) port.close();
  port.clearError();
  if (chosen.ComPort <= 0) {
    // A stored port below 0 is no port either: the box is off.
    registry.StopTimer(devices::kModbusGpiTimer);
    // An address chosen together with "Disabled" is saved too.
    settings.VedEvuvoSettings = chosen;
    return std::nullopt;
  }
  const devices::GpiDevices::PortOpenResult opened = gpi.OpenModbusPort(chosen.ComPort);
  if (!opened.opened) {
    registry.StopTimer(devices::kModbusGpiTimer);
    return ModbusDialogPortFailureText(opened.error, chosen.ComPort);
  }
  settings.VedEvuvoSettings = chosen;
  registry.StartTimer(devices::kModbusGpiTimer);
  return std::nullopt;
}

}  // namespace windows
