#pragma once

// What the server channel settings dialog (frmSetZyrk) shows of the 32 channels, as values, and
// the partner lists' refresh after a label edit. The dialog builds its tabs from the form as they
// are shown and stores the form back at "Apply And Save".

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

#include "console/foundation/clock_timer.h"
#include "console/foundation/settings_store.h"
#include "console/windows/device_settings_form.h"

namespace windows {

// Positions are -1 where the stored value has no entry in its list.
struct ServerChannelForm {
  QString label;  // without the "-SD" / "-HD" ending
  bool key_lock = false;
  int nic_position = -1;   // cmbNicOne: cards 1..4
  int nic2_position = -1;  // cmbNicTwo
  QString ip_address;
  QString ip_address2;
  int channel_position = -1;  // cmbNUM: server channels 1..6
  int source_router_position = -1;
  QString source_input;
  QString source_name;
  int destination_router_position = -1;
  QString destination_output;
  QString destination_name;
  int protect_position = -1;  // cmbProZyrk: 0 "Disabled", 1..32
  double background_color = 0;
  int tally_gpi_position = -1;  // GPI lists: 0 "Disabled", 1..32
  int roll_key_position = -1;   // key lists: codes 0..61
  int cue_key_position = -1;
  int cue_next_key_position = -1;
  int eject_key_position = -1;
  int mute_key_position = -1;
  int roll_gpi_position = -1;
  int cue_gpi_position = -1;
  int cue_next_gpi_position = -1;
  int play_gpo_position = -1;
  bool operator==(const ServerChannelForm&) const = default;
};

struct ServerSettingsForm {
  std::array<ServerChannelForm, foundation::kServerChannelCount + 1> channels;  // 1..32
  bool operator==(const ServerSettingsForm&) const = default;
};

inline constexpr int kServerChannelNumberCount = 6;
inline constexpr int kShortcutKeyCount = 62;
inline constexpr int kGpiListCount = 33;

ServerSettingsForm ServerSettingsFromStore(const foundation::SettingsStore& settings);
// Step 1 of "Apply And Save": every channel's fields from the form.
void StoreServerSettings(const ServerSettingsForm& form, foundation::SettingsStore& settings);
// The first address the operator changed into something that is not an address.
std::optional<FormProblem> CheckServerSettings(const ServerSettingsForm& form,
                                               const foundation::SettingsStore& settings);

// "Clip Sync Server" when clip sync is on, else "Protect Server".
QString PartnerCaption(bool clip_sync_enabled);
// The partner list: "Disabled", then the 32 names.
QStringList PartnerEntries(const std::array<QString, foundation::kServerChannelCount + 1>& names);
// The names at opening: the labels as held, format ending and all.
std::array<QString, foundation::kServerChannelCount + 1> PartnerNamesAtOpening(
    const foundation::SettingsStore& settings);

// The format request each channel is sent after a save, so its label gets its ending back.
inline const QByteArray kFormatRequest = QByteArray::fromHex("C4B100000080");
inline constexpr int kFormatRequestTag = 1;

// timeUpdate: a label edit (re)starts it; its tick, one interval after the last edit, rebuilds
// the partner lists and stops it. The first tick of an opening comes 500 ms after the edit,
// later ones 100 ms.
class PartnerListRefresh {
 public:
  void LabelEdited(std::int64_t now_ms) { timer_.Start(now_ms); }
  // True when the lists are to be rebuilt now.
  bool Tick(std::int64_t now_ms);
  std::int64_t DueMs() const { return timer_.DueMs(); }
  bool Running() const { return timer_.Enabled(); }

 private:
  foundation::ClockTimer timer_{500};
};

}  // namespace windows
