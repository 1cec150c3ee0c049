/*
 * Keeps a working copy of three knob key maps and names the codes they hold. The maps are copied
 * from the store into a form, changed there through SetCode and written back together by
 * StoreKnobKeySettings. A code is an index into the name list of its device class, so the order of
 * the names fixes what a stored code means.
 */
#include "console/windows/knob_key_settings_form.h"

namespace windows {

foundation::KnobButtonMap& KnobKeySettingsForm::Map(KnobKeyClass c) {
  return c == KnobKeyClass::kServer ? server : c == KnobKeyClass::kVtr ? vtr : router;
}

const foundation::KnobButtonMap& KnobKeySettingsForm::Map(KnobKeyClass c) const {
  return c == KnobKeyClass::kServer ? server : c == KnobKeyClass::kVtr ? vtr : router;
}

// Key 0 reads entry 1 and key 19 entry 20, so entry 0 is out of reach here. The range check must
// precede the cast, which would turn a key of -5 into a huge index.
int KnobKeySettingsForm::Code(KnobKeyClass c, int key) const {
  if (key < 0 || key >= kKnobDialogKeyCount) return 0;
  return Map(c)[size_t(key + 1)];
}

void KnobKeySettingsForm::SetCode(KnobKeyClass c, int key, int code) {
  if (key < 0 || key >= kKnobDialogKeyCount) return;
  // The cast keeps the low 16 bits only: a code of 65537 would be stored as 1.
  Map(c)[size_t(key + 1)] = static_cast<std::int16_t>(code);
}

KnobKeySettingsForm KnobKeySettingsFromStore(const foundation::SettingsStore& settings) {
  // Filled by position, and the three members share one type, so two swapped here would still
  // compile.
  return {settings.ZyrkButtonMap, settings.VtrButtonMap, settings.RtrButtonMap};
}

void StoreKnobKeySettings(const KnobKeySettingsForm& form, foundation::SettingsStore& settings) {
  settings.ZyrkButtonMap = form.server;
  settings.VtrButtonMap = form.vtr;
  settings.RtrButtonMap = form.router;
}

QStringList KnobKeyNames(KnobKeyClass c, const foundation::SettingsStore& settings) {
  const QString disabled = QStringLiteral("Button Disabled");
  QStringList names;
  switch (c) {
    case KnobKeyClass::kServer:
      names = {disabled,       "First Frame",    "Frame -1",
               "Record",       "Frame +1",       "Last Frame",
               "Mark In",      "Mark Out",       "Eject",
               "Rewind",       "Play Reverse",   "Pause",
               "Fast Forward", "Play",           "Stop",
               "Search / Var", "Move Next Zyrk", "Move Previous Zyrk",
               "Goto In",      "Goto Out",       "Load ID",
               "Add ID",       "Fast Cue",       "Add Subclip",
               "Trim Front",   "Trim Back",      "ID Information",
               "Protect",      "Segmenting",     "Display TC / Label"};
      // Thirty fixed names take codes 0..29, so channel n gets code 29 + n: channel 1 is 30 and
      // channel 16 is 45.
      for (int n = 1; n <= 16; ++n) names << settings.ServerChannelSettings[size_t(n)].Label;
      break;
    case KnobKeyClass::kVtr:
      names = {disabled,        "Frame -1",     "Record",        "Frame +1",
               "Pre-Roll",      "Mark In",      "Mark Out",      "Eject",
               "Rewind",        "Pause",        "Fast Forward",  "Play",
               "Stop",          "Search / Var", "Move Next VTR", "Move Previous VTR",
               "Goto In",       "Goto Out",     "Digitize",      "Display TC / Label",
               "Standby On/Off"};
      // After 21 fixed names, VTR n gets code 20 + n.
      for (int n = 1; n <= foundation::kVtrCount; ++n) {
        names << settings.VtrSettings[size_t(n)].Label;
      }
      break;
    case KnobKeyClass::kRouter:
      names = {disabled,
               "Move Next Router",
               "Move Previous Router",
               "Move Next Source",
               "Move Previous Source",
               "Move Next Dest.",
               "Move Previous Dest.",
               "Take"};
      for (int n = 1; n <= foundation::kRouterCount; ++n) {
        names << settings.RouterSettings[size_t(n)].Label;
      }
      break;
  }
  return names;
}

QString KnobKeyName(const QStringList& names, int code) {
  return code >= 0 && code < names.size() ? names[code] : QString();
}

}  // namespace windows
