#pragma once

#include <QWidget>

#include "console/foundation/channel_shortcut_keys.h"
#include "console/foundation/shortcut_help.h"

class QTreeWidget;

namespace foundation {

// frmShortCutHelp, "Shorcut Key Layout": the keys as they are set now, in three trees. It closes
// as soon as another window becomes active (the next opening reads the settings afresh) and
// passes keys on to the channel shortcut keys.
class ShortcutHelpWindow : public QWidget {
  Q_OBJECT
 public:
  ShortcutHelpWindow(const SettingsStore& settings, ChannelShortcutKeyHandler shortcut_keys,
                     QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ChannelShortcutKeyHandler shortcut_keys_;
  QTreeWidget* treeViewZyrk;
  QTreeWidget* treeViewPL;
  QTreeWidget* treeViewMP;
  bool was_active_ = false;
};

}  // namespace foundation
