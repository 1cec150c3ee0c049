/*
 * Moves replay settings between the store and the plain entry that the dialog edits.
 * ReplaySettingsEntryFrom fills the entry, StoreReplaySettingsEntry writes it back, and
 * ApplyAndSaveReplaySettings wraps the second copy in a file save with rollback. The per-angle and
 * per-console arrays are handled at 1..4 in both directions, so a field added to one copy function
 * needs its counterpart in the other.
 */
#include "console/replay/replay_settings_form.h"

#include "console/foundation/settings_rules.h"
#include "console/replay/replay_context.h"

namespace replay {

namespace {

constexpr int kChannels = 32;

}  // namespace

QStringList ReplayChannelListEntries(const foundation::SettingsStore& settings) {
  QStringList entries{QStringLiteral("Disabled")};
  for (int c = 1; c <= kChannels; ++c) entries << settings.ServerChannelSettings[Slot(c)].Label;
  return entries;
}

// A stored 32 stays 32, while 33 or -1 becomes 0. Since the entry holds the position, applying it
// later stores that 0 in place of the out-of-range channel.
int ReplayChannelListPosition(int channel) {
  return channel >= 0 && channel <= kChannels ? channel : 0;
}

ReplaySettingsEntry ReplaySettingsEntryFrom(const foundation::ReplaySettings& s) {
  ReplaySettingsEntry e;
  for (int n = 1; n <= 4; ++n) {
    e.ingest[Slot(n)] = ReplayChannelListPosition(s.IngestServer[Slot(n)]);
    e.playout[Slot(n)] = ReplayChannelListPosition(s.PlayoutServer[Slot(n)]);
    e.angle_names[Slot(n)] = s.AngleNames[Slot(n)];
    e.remote_names[Slot(n)] = s.RemoteNames[Slot(n)];
    e.remote_addresses[Slot(n)] = s.RemoteIp[Slot(n)];
  }
  e.font_name = s.FontName;
  e.font_size = s.FontSize;
  e.font_bold = s.FontBold;
  e.font_italic = s.FontItalic;
  e.prefix = s.SubclipPrefix;
  e.append = s.SubclipAppend;
  e.mark_out = s.MarkOut;
  e.meta_data_angle1 = s.MetaDataAngle1;
  e.mark_in_on_jog = s.MarkInOnJog;
  e.mark_in_auto_save = s.MarkInAutoSave;
  e.mark_in_on_out = s.MarkInOnOut;
  return e;
}

void StoreReplaySettingsEntry(const ReplaySettingsEntry& e, foundation::ReplaySettings& s) {
  for (int n = 1; n <= 4; ++n) {
    s.IngestServer[Slot(n)] = static_cast<std::int16_t>(e.ingest[Slot(n)]);
    s.PlayoutServer[Slot(n)] = static_cast<std::int16_t>(e.playout[Slot(n)]);
    s.AngleNames[Slot(n)] = e.angle_names[Slot(n)].trimmed();
    s.RemoteNames[Slot(n)] = e.remote_names[Slot(n)].trimmed();
    s.RemoteIp[Slot(n)] = e.remote_addresses[Slot(n)].trimmed();
  }
  s.FontName = e.font_name;
  // The entry holds a double and the store a 16-bit whole number, so 13.6 is stored as 14.
  s.FontSize = static_cast<std::int16_t>(foundation::RoundHalfEven(e.font_size));
  s.FontBold = e.font_bold;
  s.FontItalic = e.font_italic;
  s.SubclipPrefix = e.prefix.trimmed();
  s.SubclipAppend = e.append.trimmed();
  s.MarkOut = e.mark_out.trimmed();
  s.MetaDataAngle1 = e.meta_data_angle1;
  s.MarkInOnJog = e.mark_in_on_jog;
  s.MarkInAutoSave = e.mark_in_auto_save;
  s.MarkInOnOut = e.mark_in_on_out;
}

bool ApplyAndSaveReplaySettings(const ReplaySettingsEntry& entry, foundation::SettingsStore& store,
                                const QString& settings_file_path, QString* error) {
  // The save takes the whole store, so the entry has to be in it before the write; this copy is
  // what a failed write puts back.
  const foundation::ReplaySettings before = store.ReplaySettings;
  StoreReplaySettingsEntry(entry, store.ReplaySettings);
  if (foundation::SaveSettings(store, settings_file_path, error)) return true;
  store.ReplaySettings = before;
  return false;
}

}  // namespace replay
