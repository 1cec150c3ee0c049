/*
 * Turns the stored shortcut settings into three lists of display nodes and keeps nothing between
 * calls. Each channel and each playlist becomes a group whose children join a fixed caption to the
 * name ShortcutKeyName gives for the stored code; the package keys form a flat list. Settings are
 * read from index 1, while the resulting vectors start at 0.
 */
#include "console/foundation/shortcut_help.h"

#include <array>
#include <utility>

#include "console/foundation/entry_filters.h"

namespace foundation {
namespace {

// The "P0" is literal text and not padding, so group 32 gives "P032C01I0". Item 0 is the group
// itself. Channel 1 and playlist 1 get the same key, so keys are distinct only within one tree.
QString GroupKey(int group, int node) { return QStringLiteral("P0%1C01I%2").arg(group).arg(node); }

ShortcutHelpNode Key(const QString& key, const QString& text) { return {key, text, false, {}}; }

ShortcutHelpNode Group(int n, const QString& label, std::vector<ShortcutHelpNode> keys) {
  return {GroupKey(n, 0), label, true, std::move(keys)};
}

}  // namespace

ShortcutHelpTrees BuildShortcutHelp(const SettingsStore& s) {
  ShortcutHelpTrees trees;
  for (int n = 1; n <= kServerChannelCount; ++n) {
    const ServerChannelSettings& c = s.ServerChannelSettings[n];
    // Three captions read the one CueKey, so a cue key that is not set shows "Disabled" in all
    // three rows.
    const std::pair<const char*, int> keys[] = {
        {"Re-Cue  = ", c.CueKey},          {"Roll  = ", c.RollKey},
        {"Cue Next  = ", c.CueNextKey},    {"Eject  = ", c.EjectKey},
        {"Mute  = ", c.MuteKey},           {"Load ID  = Shift & ", c.CueKey},
        {"Fast Cue  = Ctrl & ", c.CueKey},
    };
    std::vector<ShortcutHelpNode> nodes;
    int k = 0;
    // The increment comes first, so the keys take items 1 to 7 and leave 0 to the group.
    for (const auto& [text, code] : keys) {
      nodes.push_back(Key(GroupKey(n, ++k), QLatin1String(text) + ShortcutKeyName(code)));
    }
    trees.channels.push_back(Group(n, c.Label, std::move(nodes)));
  }
  for (int n = 1; n <= kPlaylistCount; ++n) {
    const PlaylistSettings& p = s.PlaylistSettings[n];
    const std::pair<const char*, int> keys[] = {
        {"Roll = ", p.RollKey},        {"Cue = ", p.CueKey},
        {"Start Type = ", p.StartKey}, {"Switch Device = ", p.DeviceKey},
        {"Pause = ", p.PauseKey},      {"Tally Toggle = ", p.TallyKey},
        {"Ripple = ", p.RippleKey},
    };
    std::vector<ShortcutHelpNode> nodes;
    int k = 0;
    for (const auto& [text, code] : keys) {
      nodes.push_back(Key(GroupKey(n, ++k), QLatin1String(text) + ShortcutKeyName(code)));
    }
    // These texts come from no setting. They carry on the running count, so after seven set keys
    // they become items 8 to 11.
    for (const char* fixed :
         {"Cut = Ctrl & X", "Copy = Ctrl & C", "Paste = Ctrl & P", "Edit = Ctrl & E"}) {
      nodes.push_back(Key(GroupKey(n, ++k), QLatin1String(fixed)));
    }
    trees.playlists.push_back(Group(n, p.Label, std::move(nodes)));
  }
  // The package builder's keys in the help's own order and names.
  static const std::array<std::pair<int, const char*>, kMultiPointShortcutCount> kPackageKeys = {{
      {1, "Append = "},          {2, "Insert = "},         {3, "Update = "},
      {4, "Mark In = "},         {5, "Mark Out = "},       {29, "Goto In = "},
      {30, "Goto Out = "},       {6, "Mark = "},           {7, "Cue / Go To = "},
      {8, "Cue To Top = "},      {9, "Cue Select = "},     {10, "Off-Line = "},
      {11, "SubClip Select = "}, {12, "Move Up = "},       {13, "Move Down = "},
      {14, "Delete Select = "},  {15, "Clear All = "},     {16, "Save To EDL = "},
      {17, "Skip = "},           {18, "Future = "},        {19, "Future = "},
      {20, "Bank Save = "},      {21, "Save >> Clear = "}, {22, "Bank Update = "},
      {23, "Bank Append = "},    {24, "Bank Insert = "},   {25, "Clear << Load = "},
      {26, "Bank Delete = "},    {27, "Save To File = "},  {28, "Load File = "},
  }};
  // The number is both the settings index and the node's key, so a row keeps its key wherever it
  // stands: the sixth row reads ShortcutKey[29] and is "P29".
  for (const auto& [k, text] : kPackageKeys) {
    trees.package_keys.push_back(
        Key(QStringLiteral("P%1").arg(k),
            QLatin1String(text) + ShortcutKeyName(s.MultiPointSettings.ShortcutKey[k])));
  }
  return trees;
}

}  // namespace foundation
