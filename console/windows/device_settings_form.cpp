/*
 * Converts stored device settings to the values a dialog shows and back, and tests edited text
 * before it is stored. Both directions rest on a comparison: a box whose text still equals what
 * the field shows is neither checked nor written, and a list at position -1 leaves its field
 * alone. A dialog builds its form with DeviceLinkFormOf, runs CheckDeviceLinkForm against the same
 * stored device, and then calls StoreDeviceLinkForm, which does no checking of its own.
 */
#include "console/windows/device_settings_form.h"

#include <algorithm>

#include "console/foundation/settings_rules.h"

namespace windows {

// With first 1 and count 4, value 4 gives position 3, while 0 and 5 both give -1.
int ListPosition(int value, int first, int count) {
  const int position = value - first;
  return position >= 0 && position < count ? position : -1;
}

// The comparison uses the untrimmed text, so a stored text with spaces around it survives as long
// as the box is not edited.
void StoreTrimmedText(const QString& box, QString& field) {
  if (box != field) field = foundation::TextRule(box);
}

QString NumberBoxText(int value) { return QString::number(value); }

// Stops at the first character that is not 0..9, so a minus sign in front yields 0.
std::int16_t LeadingDigitsValue(QStringView text) {
  int value = 0;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') break;
    // Capping after each digit keeps both the int and the final cast in range: "40000" runs 4, 40,
    // 400, 4000 and ends at 32767.
    value = std::min(value * 10 + (c.unicode() - u'0'), 32767);
  }
  return static_cast<std::int16_t>(value);
}

// A stored -5 is shown as "-5" and stays while the box reads so; editing it to "-6" stores 0,
// because the digits do not come first.
void StoreNumberBox(const QString& box, std::int16_t& field) {
  if (box != NumberBoxText(field)) field = LeadingDigitsValue(box);
}

bool DigitKeyAccepted(int key_code) {
  return key_code == 8 || (key_code >= '0' && key_code <= '9');
}

QStringList NetworkCardEntries(const foundation::SettingsStore& settings) {
  QStringList entries;
  for (int n = 1; n <= foundation::kNetworkCardCount; ++n) {
    entries << settings.NetworkCardAddresses[static_cast<size_t>(n)];
  }
  return entries;
}

QStringList RouterLabelEntries(const foundation::SettingsStore& settings) {
  QStringList entries;
  for (int n = 1; n <= foundation::kRouterCount; ++n) {
    entries << settings.RouterSettings[static_cast<size_t>(n)].Label;
  }
  return entries;
}

QStringList NumberEntries(int first, int last) {
  QStringList entries;
  for (int n = first; n <= last; ++n) entries << QString::number(n);
  return entries;
}

QStringList ShortcutKeyEntries() {
  QStringList entries{QStringLiteral("Disabled"), QStringLiteral("Space Bar")};
  for (int f = 1; f <= 12; ++f) entries << QStringLiteral("F-%1").arg(f);
  for (char d = '0'; d <= '9'; ++d) entries << QString(QChar(d));
  for (char c = 'A'; c <= 'Z'; ++c) {
    entries << QStringLiteral("%1 / %2").arg(QChar(c)).arg(QChar(c - 'A' + 'a'));
  }
  for (int f = 13; f <= 24; ++f) entries << QStringLiteral("F-%1").arg(f);
  return entries;
}

namespace {

QStringList DisabledThenNumbered(const QString& word) {
  QStringList entries{QStringLiteral("Disabled")};
  for (int n = 1; n <= 32; ++n) entries << word + u' ' + QString::number(n);
  return entries;
}

// The trimmed text as a number of digits only; nullopt for anything else (an empty text too).
std::optional<int> DigitsValue(const QString& text, int max_digits) {
  const QString trimmed = foundation::TextRule(text);
  // The length limit also bounds the value, so the sum below cannot overflow with the limits of 4
  // and 5 used here. It counts leading zeros: with 5 digits "00080" reads as 80 and "000080" is
  // refused.
  if (trimmed.isEmpty() || trimmed.size() > max_digits) return std::nullopt;
  int value = 0;
  for (QChar c : trimmed) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

}  // namespace

QStringList GpiInputEntries() { return DisabledThenNumbered(QStringLiteral("In")); }
QStringList GpiOutputEntries() { return DisabledThenNumbered(QStringLiteral("Out")); }

QString FormProblemText(const FormProblem& problem) {
  return problem.tab + QStringLiteral(", ") + problem.field + QStringLiteral(": ") + problem.text;
}

bool IsDottedIpv4(QStringView text) {
  // Empty parts are kept by the split, so "10..0.1" has four parts and is refused by the isEmpty
  // test, not by the count.
  const QList<QStringView> parts = text.split(u'.');
  if (parts.size() != 4) return false;
  for (QStringView part : parts) {
    if (part.isEmpty() || part.size() > 3) return false;
    int value = 0;
    for (QChar c : part) {
      if (c < u'0' || c > u'9') return false;
      value = value * 10 + (c.unicode() - u'0');
    }
    if (value > 255) return false;
  }
  return true;
}

std::optional<FormProblem> CheckAddress(const QString& tab, const QString& field,
                                        const QString& text) {
  const QString trimmed = foundation::TextRule(text);
  if (trimmed.isEmpty() || IsDottedIpv4(trimmed)) return std::nullopt;
  return FormProblem{tab, field, kAddressFieldText};
}

std::optional<FormProblem> CheckPort(const QString& tab, const QString& field,
                                     const QString& text) {
  // Five digits can still reach 99999, hence the range test; an empty box gives no value and is
  // refused.
  const std::optional<int> port = DigitsValue(text, 5);
  if (port && *port >= 1 && *port <= 65535) return std::nullopt;
  return FormProblem{tab, field, kPortFieldText};
}

std::optional<FormProblem> CheckOutputNumber(const QString& tab, const QString& field,
                                             const QString& text) {
  if (foundation::TextRule(text).isEmpty() || DigitsValue(text, 4)) return std::nullopt;
  return FormProblem{tab, field, kOutputFieldText};
}

// Text that cannot be read gives 0 just as an empty box does, so only CheckOutputNumber tells the
// two apart. At most 9999 comes back, which fits the 16 bits.
std::int16_t OutputNumberValue(const QString& text) {
  return static_cast<std::int16_t>(DigitsValue(text, 4).value_or(0));
}

DeviceLinkForm DeviceLinkFormOf(const foundation::DeviceLinkSettings& device, int number_count) {
  DeviceLinkForm form;
  form.label = device.Label;
  form.key_lock = device.KeyLock;
  form.nic_position = ListPosition(device.NicCard, 1, foundation::kNetworkCardCount);
  form.ip_address = device.IpAddress.text();
  form.port = device.Port.text();
  form.number_position = ListPosition(device.Number, 1, number_count);
  return form;
}

void StoreDeviceLinkForm(const DeviceLinkForm& form, foundation::DeviceLinkSettings& device) {
  StoreTrimmedText(form.label, device.Label);
  device.KeyLock = form.key_lock;
  StoreListPosition(form.nic_position, 1, device.NicCard);
  // Address and port are compared as text, so a stored text that does not read as an address or
  // port is kept unless the operator edits it.
  if (form.ip_address != device.IpAddress.text()) {
    device.IpAddress = foundation::TextRule(form.ip_address);
  }
  if (form.port != device.Port.text()) device.Port = foundation::TextRule(form.port);
  StoreListPosition(form.number_position, 1, device.Number);
}

// Returns the first problem only, the address before the port.
std::optional<FormProblem> CheckDeviceLinkForm(const DeviceLinkForm& form,
                                               const foundation::DeviceLinkSettings& device,
                                               const QString& tab) {
  if (form.ip_address != device.IpAddress.text()) {
    if (auto problem = CheckAddress(tab, QStringLiteral("IP Address"), form.ip_address)) {
      return problem;
    }
  }
  if (form.port != device.Port.text()) {
    if (auto problem = CheckPort(tab, QStringLiteral("Port #"), form.port)) return problem;
  }
  return std::nullopt;
}

}  // namespace windows
