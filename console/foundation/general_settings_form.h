#pragma once

// What the general settings dialog (frmSetGen) shows, as values: the dialog fills its controls
// from a form made of the store, and its "Apply And Save" stores the form back in two steps
// (before and after the knob's port is reopened). The fixed list entries live here too.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "console/foundation/settings_store.h"

namespace foundation {

// A font as the sample labels hold it; the size may have a fraction until it is stored.
struct FormFont {
  QString name;
  double size = 0;
  bool bold = false;
  bool italic = false;
  bool operator==(const FormFont&) const = default;
};

inline constexpr int kGeneralSettingsFontCount = 3;

// List positions are -1 where the stored value has no entry; storing such a list keeps the
// stored value.
struct GeneralSettingsForm {
  bool unicode_on = false;
  bool dta_on = false;
  int max_records_position = -1;  // cmbMaxRec
  bool crash_prefix_on = false;
  std::array<double, kColorCount + 1> catalogue_colors{};  // 1..8
  std::array<double, kColorCount + 1> other_colors{};
  std::array<QString, kDefaultDurationCount + 1> durations;  // 1..16
  std::array<QString, kSegmentingSplitCount + 1> splits;     // 1..5
  int max_record_position = -1;                              // cmbZyrkMAX
  int udp_position = -1;                                     // cmbUDP
  bool pal = false;                                          // chkPAL checked (chkNTSC is its pair)
  bool non_dos_id = false;
  bool non_dos_other = false;
  std::array<FormFont, kGeneralSettingsFontCount + 1> fonts;  // 1..3
  int knob_port_position = -1;                                // cmbSEARCH
  bool knob_enabled = false;                                  // chkSEARCH
  int knob_type_position = 0;  // cmbType: 0 DNF ST300 panel, 1 JLCooper knob
  int knob_speed_position = -1;
  int knob_range_position = -1;
  int knob_jog_speed_position = -1;
  bool knob_auto = false;
  bool t_bar = false;
  bool banks_on = false;
  int bank_recall_position = -1;  // cmbBank
  bool gui_quad = true;           // chkSSChan(1) "4" checked
  bool operator==(const GeneralSettingsForm&) const = default;
};

GeneralSettingsForm GeneralSettingsFromStore(const SettingsStore& store);

// Step 3 of "Apply And Save": Unicode, the catalogue switches, colours, durations, the record
// duration and address character, the video standard, the filters, fonts 1..3 and the knob's
// port, switch, type, speed, range and jog speed.
void StoreGeneralSettings(const GeneralSettingsForm& form, SettingsStore& store);
// Step 6: knob auto protect, T-bar, banks with ID, bank recall and the shot selector channels.
void StoreGeneralSettingsLate(const GeneralSettingsForm& form, SettingsStore& store);

// The fixed list entries, in order.
QStringList MaxRecordDurationEntries();  // "01:00:00;00" .. "24:00:00;00"
QStringList UdpAddressEntries();         // "UDP 1" .. "UDP 9"
QStringList MaxRecordsEntries();         // "10,000" .. "250,000"
QStringList KnobPortEntries();           // "Com Port 1" .. "Com Port 20"
QStringList KnobTypeEntries();           // "DNF ST300", "JLC-ES-SloMo"
QStringList KnobSpeedEntries();
QStringList KnobRangeEntries();
QStringList KnobJogSpeedEntries();
QStringList BankRecallEntries();  // "Disabled", "Recall Bank 0" .. "Recall Bank 9"

// Messages of "Apply And Save"; every one is titled "Warning!".
inline const QString kUnicodeDisabledText =
    QStringLiteral("Unicode has been disabled.  YOU MUST RESTART THE PROGRAM NOW!");
inline const QString kUnicodeNotConfiguredText = QStringLiteral(
    "The server is not configured for Unicode.  Contact Ostrel if you want to enable Unicode.");
inline const QString kUnicodeQuestionText = QStringLiteral(
    "Are you sure you want to enable Unicode?  Click NO if you are not sure and contact Ostrel "
    "support first.");
inline const QString kUnicodeEnabledText =
    QStringLiteral("Unicode has been enabled.  YOU MUST RESTART THE PROGRAM NOW!");
// A failed save: the reason follows.
inline const QString kSettingsNotSavedText = QStringLiteral("The settings could not be saved.  ");

}  // namespace foundation
