#pragma once

// What the knob key settings dialog (frmSetJLC) works with: a working copy of the knob's three
// key maps and the names of the function codes of each device class. Key i (0..19) of a tab is
// entry i of its map, button i + 1 of the settings; the entries beyond the twenty keys pass
// through unchanged.

#include <QString>
#include <QStringList>

#include "console/foundation/settings_store.h"

namespace windows {

enum class KnobKeyClass { kServer, kVtr, kRouter };

inline constexpr int kKnobDialogKeyCount = 20;

struct KnobKeySettingsForm {
  foundation::KnobButtonMap server{};
  foundation::KnobButtonMap vtr{};
  foundation::KnobButtonMap router{};

  foundation::KnobButtonMap& Map(KnobKeyClass c);
  const foundation::KnobButtonMap& Map(KnobKeyClass c) const;
  // The working code of key 0..19; 0 for any other key.
  int Code(KnobKeyClass c, int key) const;
  void SetCode(KnobKeyClass c, int key, int code);
  bool operator==(const KnobKeySettingsForm&) const = default;
};

KnobKeySettingsForm KnobKeySettingsFromStore(const foundation::SettingsStore& settings);
// "Apply And Save": the three maps of the store become the working copies, every entry.
void StoreKnobKeySettings(const KnobKeySettingsForm& form, foundation::SettingsStore& settings);

// The names of the class's codes in code order, the device codes carrying the labels of the
// moment (server channels 1..16, VTRs 1..16, routers 1..8): 46, 37 and 16 names.
QStringList KnobKeyNames(KnobKeyClass c, const foundation::SettingsStore& settings);
// The name of a code; empty for a code the list does not hold.
QString KnobKeyName(const QStringList& names, int code);

}  // namespace windows
