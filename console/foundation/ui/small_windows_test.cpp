// The shortcut-key help.

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include "console/foundation/settings_store.h"
#include "console/foundation/ui/shortcut_help_window.h"

namespace foundation {
namespace {

// Checks the tree contents against settings with two changed values, then key forwarding, then
// closing on loss of activation. The last two need a window that can really become active.
TEST(ShortcutHelpWindow, FillsTheTreesCollapsedAndClosesWhenAnotherWindowIsActive) {
  SettingsStore settings;
  settings.ServerChannelSettings[1].Label = QStringLiteral("Server A");
  // Roll key 24 is expected to read "A / a" in the playlist tree below.
  settings.PlaylistSettings[1].RollKey = 24;
  std::vector<int> keys;
  // The window deletes itself, so a QPointer is used: it turns null at that moment.
  QPointer<ShortcutHelpWindow> window = new ShortcutHelpWindow(
      settings, [&](int key, Qt::KeyboardModifiers, bool) { keys.push_back(key); });
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Shorcut Key Layout"));
  auto* channels = window->findChild<QTreeWidget*>("treeViewZyrk");
  ASSERT_EQ(channels->topLevelItemCount(), 32);
  // Settings entry 1 is shown as top-level item 0.
  QTreeWidgetItem* first = channels->topLevelItem(0);
  EXPECT_EQ(first->text(0), QStringLiteral("Server A"));
  EXPECT_EQ(first->data(0, Qt::UserRole).toString(), QStringLiteral("P01C01I0"));
  EXPECT_FALSE(first->isExpanded());
  EXPECT_EQ(first->childCount(), 7);
  EXPECT_EQ(window->findChild<QTreeWidget*>("treeViewPL")->topLevelItem(0)->child(0)->text(0),
            QStringLiteral("Roll = A / a"));
  EXPECT_EQ(window->findChild<QTreeWidget*>("treeViewMP")->topLevelItemCount(), 30);

  window->show();
  window->activateWindow();
  // Without this wait was_active_ could still be false, and activating the other window would then
  // not close this one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
  QTest::keyClick(window.data(), Qt::Key_F3);
  EXPECT_EQ(keys, std::vector<int>{Qt::Key_F3});
  QWidget other;
  other.show();
  other.activateWindow();
  // Deletion happens in the event loop, so the test polls for up to two seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 2000));
}

}  // namespace
}  // namespace foundation
