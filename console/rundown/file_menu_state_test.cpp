/*
 * Applies the built table to a pair of maps in place of a real menu, then checks which entries
 * show and which captions are set. Apply turns the entry list into a Menu, and VisibleNewsEntries
 * picks the visible news-link entries out of it. The cases cover the newsroom systems, the rundown
 * slots, the menu without a rundown window and a kind out of range.
 */
#include "console/rundown/file_menu_state.h"

#include <gtest/gtest.h>

#include <map>

namespace rundown {
namespace {

// Visibility by control name ("name" or "name_index"), and the captions set.
struct Menu {
  std::map<QString, bool> visible;
  std::map<int, QString> captions;
};

// Captions are recorded just where an entry sets one, so an empty caption and no caption at all
// can be told apart.
Menu Apply(const std::vector<FileMenuEntry>& entries) {
  Menu menu;
  for (const FileMenuEntry& e : entries) {
    const QString key = e.index < 0 ? e.name : e.name + "_" + QString::number(e.index);
    menu.visible[key] = e.visible;
    if (e.caption) menu.captions[e.index] = *e.caption;
  }
  return menu;
}

// The bare submenu name is left out because it shows for every rundown window. The map sorts by
// character code, which puts "Rundown_0" before "iNewsPrint"; the expected lists follow that
// order.
QStringList VisibleNewsEntries(const Menu& menu) {
  QStringList shown;
  for (const auto& [name, visible] : menu.visible) {
    if (visible && name.startsWith("menuFileNewsLink") && name != "menuFileNewsLink") {
      shown << name;
    }
  }
  return shown;
}

TEST(FileMenuStateTest, NewsLinkEntryByNewsroomSystem) {
  struct Case {
    int system;
    const char* entry;
  };
  const Case cases[] = {
      {0, "menuFileNewsLinkTextFile"},   {1, "menuFileNewsLinkNewsStar"},
      {2, "menuFileNewsLinkNewsStar"},   {3, "menuFileNewsLinkNewsStar"},
      {4, "menuFileNewsLinkEZNews"},     {5, "menuFileNewsLinkiNewsPrint"},
      {6, "menuFileNewsLinkENPSExport"}, {7, "menuFileNewsLinkBraskExport"},
      {8, "menuFileNewsLinkEasyNews"},   {9, "menuFileNewsLinkMos"},
      {10, "menuFileNewsLinkExcelFile"}, {11, "menuFileNewsLinkNewsStar"},
      {-1, "menuFileNewsLinkNewsStar"},
  };
  for (const Case& c : cases) {
    // Both window flags are true, yet the rundown window must keep the shot-box and replay entries
    // hidden.
    const Menu menu = Apply(*BuildFileMenuState(3, c.system, true, true, {}));
    EXPECT_EQ(VisibleNewsEntries(menu), QStringList{QString::fromLatin1(c.entry)}) << c.system;
    // at() throws for a missing name, so these checks also need the entry to be listed.
    EXPECT_TRUE(menu.visible.at("menuFileSave"));
    EXPECT_TRUE(menu.visible.at("menuFileNewsLink"));
    EXPECT_FALSE(menu.visible.at("menuFileShotboxOpen"));
    EXPECT_FALSE(menu.visible.at("menuFileEVSSave"));
  }
}

TEST(FileMenuStateTest, SocketLinksListTheirRundowns) {
  // Four names for 128 slots: index 127 still gets a caption, an empty one, and stays hidden.
  const Menu menu = Apply(*BuildFileMenuState(2, 5, false, false, {"Early", "", "Late", "Night"}));
  EXPECT_EQ(VisibleNewsEntries(menu),
            (QStringList{"menuFileNewsLinkRundown_0", "menuFileNewsLinkRundown_2",
                         "menuFileNewsLinkRundown_3", "menuFileNewsLinkiNewsPrint"}));
  EXPECT_EQ(menu.captions.at(0), "Early");
  EXPECT_EQ(menu.captions.at(1), "");  // an empty name leaves a hidden entry in its place
  EXPECT_EQ(menu.captions.at(3), "Night");
  EXPECT_EQ(menu.captions.at(127), "");
  EXPECT_FALSE(menu.visible.at("menuFileNewsLinkRundown_127"));
  // A file system hides every rundown entry.
  const Menu excel = Apply(*BuildFileMenuState(2, 10, false, false, {"Early"}));
  EXPECT_FALSE(excel.visible.at("menuFileNewsLinkRundown_0"));
  EXPECT_TRUE(excel.captions.empty());
}

TEST(FileMenuStateTest, NoRundownWindowShowsTheActiveWindowsEntries) {
  const Menu shot_box = Apply(*BuildFileMenuState(0, 5, true, false, {"Early"}));
  for (const char* name : {"menuFileAppend", "menuFileClear", "menuFileOpen", "menuFileNewsLink",
                           "menuFileSave", "menuFileEVSOpen"}) {
    EXPECT_FALSE(shot_box.visible.at(QString::fromLatin1(name))) << name;
  }
  EXPECT_TRUE(shot_box.visible.at("menuFileShotboxNew"));
  // The news-link submenu is left as it was.
  EXPECT_EQ(shot_box.visible.count("menuFileNewsLinkMos"), 0u);
  EXPECT_EQ(shot_box.visible.count("menuFileNewsLinkRundown_0"), 0u);
  const Menu replay = Apply(*BuildFileMenuState(0, 0, false, true, {}));
  EXPECT_TRUE(replay.visible.at("menuFileEVSOpen"));
  EXPECT_FALSE(replay.visible.at("menuFileShotboxOpen"));
  // Kind 4 is the last playlist, so 5 is the first value above the range.
  EXPECT_FALSE(BuildFileMenuState(5, 0, false, false, {}).has_value());
}

}  // namespace
}  // namespace rundown
