/*
 * Writes a small settings file, loads it with LoadSettings and checks the texts, order and node
 * keys that BuildShortcutHelp makes of it. Each test has its own temporary directory and store, so
 * none depends on another. Keys the file leaves out are expected to read "Disabled".
 */
#include "console/foundation/shortcut_help.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace foundation {
namespace {

// The keys as an operator set them, in a small settings file.
SettingsStore HelpFixtureStore(const QTemporaryDir& dir) {
  const QString path = dir.filePath("Cadmere.INI");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // The codes touch the edges of the name ranges the tests expect: 0 is "Disabled", 1 Space, 2
  // F-1, 13 F-12, 14 the digit 0, 24 the letter A and 49 the letter Z.
  file.write(
      "[Zyrk 1]\r\nZyrk_Label=Server A\r\nCue_Key=0\r\nRoll_Key=2\r\nCue_Next_Key=14\r\n"
      "Eject_Key=49\r\nMute_Key=1\r\n"
      "[Cadmere_2]\r\nLabel=Late News\r\nRoll_Key=24\r\nStart_Key=1\r\nPause_Key=13\r\n"
      "[MultiPoint]\r\nShortcut_Key_1=50\r\nShortcut_Key_29=61\r\nShortcut_Key_5=25\r\n");
  // Closing writes out what QFile still buffers; LoadSettings opens the file by its path and could
  // otherwise read it short.
  file.close();
  SettingsStore store;
  LoadSettings(store, path);
  return store;
}

// Takes one level only; children are not followed, so a group's keys need a call of their own.
QStringList Texts(const std::vector<ShortcutHelpNode>& nodes) {
  QStringList texts;
  for (const auto& n : nodes) texts << n.text;
  return texts;
}

TEST(ShortcutHelp, ChannelKeysWithTwoBlanksBeforeTheEqualsSign) {
  QTemporaryDir dir;
  const ShortcutHelpTrees trees = BuildShortcutHelp(HelpFixtureStore(dir));
  // The file names one channel, yet every channel gets its group.
  ASSERT_EQ(trees.channels.size(), 32u);
  const ShortcutHelpNode& first = trees.channels[0];
  EXPECT_TRUE(first.group);
  EXPECT_EQ(first.text, QStringLiteral("Server A"));
  EXPECT_EQ(first.key, QStringLiteral("P01C01I0"));
  EXPECT_EQ(
      Texts(first.children),
      QStringList({"Re-Cue  = Disabled", "Roll  = F-1", "Cue Next  = 0", "Eject  = Z / z",
                   "Mute  = Space", "Load ID  = Shift & Disabled", "Fast Cue  = Ctrl & Disabled"}));
  // The last of seven keys is item 7, as item 0 is the group's own.
  EXPECT_EQ(first.children.back().key, QStringLiteral("P01C01I7"));
  EXPECT_FALSE(first.children.back().group);
  EXPECT_EQ(trees.channels[31].key, QStringLiteral("P032C01I0"));
}

TEST(ShortcutHelp, PlaylistKeysEndWithTheFixedCtrlKeys) {
  QTemporaryDir dir;
  const ShortcutHelpTrees trees = BuildShortcutHelp(HelpFixtureStore(dir));
  ASSERT_EQ(trees.playlists.size(), 4u);
  // Index 1 is playlist 2, the one that [Cadmere_2] in the file sets.
  const ShortcutHelpNode& late = trees.playlists[1];
  EXPECT_EQ(late.text, QStringLiteral("Late News"));
  EXPECT_EQ(late.key, QStringLiteral("P02C01I0"));
  const QStringList texts = Texts(late.children);
  ASSERT_EQ(texts.size(), 11);
  EXPECT_EQ(texts[0], QStringLiteral("Roll = A / a"));
  EXPECT_EQ(texts[2], QStringLiteral("Start Type = Space"));
  EXPECT_EQ(texts[4], QStringLiteral("Pause = F-12"));
  // Skips the seven keys that can be set, leaving the four fixed ones.
  EXPECT_EQ(texts.mid(7), QStringList({"Cut = Ctrl & X", "Copy = Ctrl & C", "Paste = Ctrl & P",
                                       "Edit = Ctrl & E"}));
  EXPECT_EQ(late.children.back().key, QStringLiteral("P02C01I11"));
}

TEST(ShortcutHelp, PackageKeysInTheHelpsOwnOrder) {
  QTemporaryDir dir;
  const ShortcutHelpTrees trees = BuildShortcutHelp(HelpFixtureStore(dir));
  const QStringList texts = Texts(trees.package_keys);
  ASSERT_EQ(texts.size(), 30);
  // F13..F24 (codes 50..61) have no name: only the fixed text shows.
  EXPECT_EQ(texts[0], QStringLiteral("Append = "));
  // Rows 3 to 6 hold settings 4, 5, 29 and 30, so this spans the jump in the order. Setting 29 has
  // code 61, which leaves its caption bare.
  EXPECT_EQ(texts.mid(3, 4), QStringList({"Mark In = Disabled", "Mark Out = B / b",
                                          "Goto In = ", "Goto Out = Disabled"}));
  EXPECT_EQ(texts[7], QStringLiteral("Mark = Disabled"));
  EXPECT_EQ(texts[29], QStringLiteral("Load File = Disabled"));
  // The key follows the settings index and not the row: row 5 is "P29" and the last row "P28".
  EXPECT_EQ(trees.package_keys[5].key, QStringLiteral("P29"));
  EXPECT_EQ(trees.package_keys[29].key, QStringLiteral("P28"));
  for (const auto& node : trees.package_keys) EXPECT_TRUE(node.children.empty());
}

}  // namespace
}  // namespace foundation
