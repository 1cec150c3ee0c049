#pragma once

// The shortcut-key help (frmShortCutHelp) as data: three trees of the keys as currently set,
// each key shown by its name, so a key that is not set reads "Disabled".

#include <QString>
#include <vector>

#include "console/foundation/settings_store.h"

namespace foundation {

struct ShortcutHelpNode {
  QString key;  // keeps the nodes apart
  QString text;
  bool group = false;  // a group node (picture 2) or a key node (picture 4)
  std::vector<ShortcutHelpNode> children;
};

struct ShortcutHelpTrees {
  std::vector<ShortcutHelpNode> channels;      // treeViewZyrk: one group per server channel
  std::vector<ShortcutHelpNode> playlists;     // treeViewPL: one group per playlist
  std::vector<ShortcutHelpNode> package_keys;  // treeViewMP: thirty nodes, no groups
};

ShortcutHelpTrees BuildShortcutHelp(const SettingsStore& settings);

}  // namespace foundation
