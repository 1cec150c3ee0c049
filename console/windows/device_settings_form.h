#pragma once

// What the device settings dialogs share as values: list positions and the entries of the lists
// every dialog holds, the key filters of their number and address boxes, the fields of a device
// reached through the device server (label, key lock, card, address, port, number), and the
// checks "Apply And Save" makes before anything is stored.
//
// Every dialog shows a form made of the settings store and stores the form back. A value the
// operator did not change goes back exactly as it was held: a list position of -1 means the
// stored value has no entry in its list, and such a value, like a text left as it was shown,
// keeps the stored field. So opening a dialog and applying it changes nothing it was not asked
// to, whatever the file held.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

#include "console/foundation/settings_store.h"

namespace windows {

// The entry of a stored value in a list whose first entry stands for `first`; -1 when the list
// has no entry for it.
int ListPosition(int value, int first, int count);
// The field takes the chosen entry's value; no choice (-1) keeps the field.
template <typename T>
void StoreListPosition(int position, int first, T& field) {
  if (position >= 0) field = static_cast<T>(position + first);
}

// A text box's text goes back trimmed, unless it is still what the dialog showed for the field.
void StoreTrimmedText(const QString& box, QString& field);
// A number box shows the field's decimal text; an edited box stores the whole-number value of its
// leading digits (0 when it starts with none), up to 32767.
QString NumberBoxText(int value);
std::int16_t LeadingDigitsValue(QStringView text);
void StoreNumberBox(const QString& box, std::int16_t& field);

// Number and port boxes keep the digits and backspace; address boxes the digits, the period and
// backspace (foundation::NetworkAddressKeyAccepted). Codes are characters, 8 for backspace.
bool DigitKeyAccepted(int key_code);

// The lists.
QStringList NetworkCardEntries(const foundation::SettingsStore& settings);  // cards 1..4
QStringList RouterLabelEntries(const foundation::SettingsStore& settings);  // routers 1..8
QStringList NumberEntries(int first, int last);                             // "1" .. "n"
// The 62 shortcut keys, the stored code being the position.
QStringList ShortcutKeyEntries();
// "Disabled", then "In 1" .. "In 32" (or "Out 1" .. "Out 32").
QStringList GpiInputEntries();
QStringList GpiOutputEntries();

// A value "Apply And Save" refuses: where it stands and what is wrong with it.
struct FormProblem {
  QString tab;    // "Channel 3", "VTR 2", "Monitor", ...
  QString field;  // the field's caption
  QString text;
};
// "<tab>, <field>: <text>"
QString FormProblemText(const FormProblem& problem);
// Four numbers 0..255 joined by points, each of digits only.
bool IsDottedIpv4(QStringView text);
// An address box holding neither nothing nor a dotted IPv4 address.
std::optional<FormProblem> CheckAddress(const QString& tab, const QString& field,
                                        const QString& text);
// A port box that does not read as a port 1..65535.
std::optional<FormProblem> CheckPort(const QString& tab, const QString& field, const QString& text);
// An output number box that does not read as 0..9999 (an empty box reads as 0).
std::optional<FormProblem> CheckOutputNumber(const QString& tab, const QString& field,
                                             const QString& text);
// The output number such a box holds.
std::int16_t OutputNumberValue(const QString& text);

// The fields every device reached through the device server begins with.
struct DeviceLinkForm {
  QString label;
  bool key_lock = false;
  int nic_position = -1;  // cards 1..4
  QString ip_address;
  QString port;
  int number_position = -1;  // numbers 1..`number_count`
  bool operator==(const DeviceLinkForm&) const = default;
};
DeviceLinkForm DeviceLinkFormOf(const foundation::DeviceLinkSettings& device, int number_count);
void StoreDeviceLinkForm(const DeviceLinkForm& form, foundation::DeviceLinkSettings& device);
// The address and port of a device whose tab is `tab`, where the operator changed them.
std::optional<FormProblem> CheckDeviceLinkForm(const DeviceLinkForm& form,
                                               const foundation::DeviceLinkSettings& device,
                                               const QString& tab);

// Captions the device dialogs share.
inline const QString kApplyAndSaveCaption = QStringLiteral("Apply And Save");
inline const QString kCancelCaption = QStringLiteral("Cancel");
inline const QString kAddressFieldText =
    QStringLiteral("The address must be four numbers from 0 to 255 separated by points, or empty.");
inline const QString kPortFieldText = QStringLiteral("The port must be a number from 1 to 65535.");
inline const QString kOutputFieldText =
    QStringLiteral("The output must be a whole number from 0 to 9999.");

}  // namespace windows
