/*
 * Checks the dialog's lists, the controls shown for a news system, and the way from settings to
 * tabs and back. The list tests pin entries to positions, because a position is what the settings
 * store. The later tests load tabs from a prepared store, apply them to a copy and compare, both
 * for values inside the lists and for values no list contains.
 */
#include "console/rundown/playlist_settings_form.h"

#include <gtest/gtest.h>

namespace rundown {
namespace {

// Numbers each label after its index, so a list shifted by one entry shows up as a wrong label.
foundation::SettingsStore Store() {
  foundation::SettingsStore s;
  for (int n = 1; n <= 32; ++n) {
    s.ServerChannelSettings[static_cast<std::size_t>(n)].Label = QStringLiteral("Zyrk#%1").arg(n);
  }
  for (int n = 1; n <= 8; ++n) {
    s.RouterSettings[static_cast<std::size_t>(n)].Label = QStringLiteral("RTR %1").arg(n);
  }
  return s;
}

TEST(PlaylistSettingsFormTest, ListsOfTheDialog) {
  const foundation::SettingsStore s = Store();
  const QStringList keys = ShortcutKeyChoices();
  // The checks below look at both ends of each block of keys, where a missing or moved entry would
  // show first.
  ASSERT_EQ(keys.size(), 62);
  EXPECT_EQ(keys[0], "Disabled");
  EXPECT_EQ(keys[1], "Space Bar");
  EXPECT_EQ(keys[2], "F-1");
  EXPECT_EQ(keys[13], "F-12");
  EXPECT_EQ(keys[14], "0");
  EXPECT_EQ(keys[23], "9");
  EXPECT_EQ(keys[24], "A / a");
  EXPECT_EQ(keys[49], "Z / z");
  EXPECT_EQ(keys[50], "F-13");
  EXPECT_EQ(keys[61], "F-24");
  EXPECT_EQ(ServerChannelChoices(s).size(), 33);
  EXPECT_EQ(ServerChannelChoices(s)[32], "Zyrk#32");
  EXPECT_EQ(RippleOrderChoices()[4], "A C B D");
  EXPECT_EQ(SecondsChoices(30).size(), 31);
  EXPECT_EQ(GpiInputChoices()[32], "In 32");
  EXPECT_EQ(NewsSystemChoices()[10], "Excel CSV");
  EXPECT_EQ(CountChoices(80).first(), "1");
  EXPECT_EQ(CountChoices(80).size(), 80);
  EXPECT_EQ(GpoOutputChoices()[16], "Out 16");
  EXPECT_EQ(FrameChoices(300).size(), 301);
  EXPECT_EQ(FrameChoices(30)[7], "7 Frames");
  EXPECT_EQ(RouterChoices(s)[2], "RTR 2");
}

TEST(PlaylistSettingsFormTest, NewsSystemShowsItsControls) {
  struct Case {
    int system;
    bool start, length, path;
    const char* start_caption;
    const char* length_caption;
  };
  // Covers the three systems with a case of their own and two that share the default case.
  const Case cases[] = {
      {0, true, true, true, "ID Start Byte", "ID Length (Bytes)"},
      {10, true, true, true, "ID Column", "Starting Row"},
      {9, false, false, false, "", ""},
      {1, false, false, true, "", ""},
      {8, false, false, true, "", ""},
  };
  for (const Case& c : cases) {
    const NewsLinkControls controls = NewsLinkControlsFor(c.system);
    EXPECT_EQ(controls.start_byte_visible, c.start) << c.system;
    EXPECT_EQ(controls.length_visible, c.length) << c.system;
    EXPECT_EQ(controls.path_visible, c.path) << c.system;
    EXPECT_EQ(controls.start_byte_caption, QString::fromLatin1(c.start_caption));
    EXPECT_EQ(controls.length_caption, QString::fromLatin1(c.length_caption));
  }
}

TEST(PlaylistSettingsFormTest, FolderOfAPickedFileKeepsItsSeparator) {
  EXPECT_EQ(FolderOfPickedFile("/data/news/rundown.txt"), "/data/news/");
  // Without a folder part nothing is left, so the result is empty and not a dot or a separator.
  EXPECT_EQ(FolderOfPickedFile("rundown.txt"), "");
}

TEST(PlaylistSettingsFormTest, TabsShowAndStoreEveryField) {
  foundation::SettingsStore s = Store();
  // Playlist 3 is filled rather than the first, so a mix-up of tab and playlist numbers would be
  // noticed.
  foundation::PlaylistSettings& p = s.PlaylistSettings[3];
  p.Label = "Late News";
  p.SecondZyrk = 7;
  p.RollOrder = 4;
  // Many of these values are the last in their list, such as 10 of 0 to 10 here and key 61 of 62
  // entries; a count one too small would turn them into -1.
  p.PreRoll = 10;
  p.EndWarning = 30;
  p.RollGpi = 32;
  p.StartKey = 24;
  p.RippleKey = 61;
  p.NewsSystem = 10;
  p.NewsPath = "C:\\News\\";
  p.IdStartByte = 5;
  p.IdLength = 32;
  p.PulseMasterGpo = 16;
  p.PulseOffSet = 300;
  p.Router = 2;
  p.RouterOutput = 7;
  p.RouterOffSet = 30;
  p.RippleEnable = true;

  PlaylistTabs tabs = LoadPlaylistTabs(s);
  PlaylistTab& t = tabs[3];
  EXPECT_EQ(t.label, "Late News");
  EXPECT_EQ(t.default_servers[1], 7);
  EXPECT_EQ(t.id_start_byte, 4);  // the entry "5"
  EXPECT_EQ(t.id_length, 31);
  EXPECT_EQ(t.news_system, 10);
  EXPECT_EQ(t.ripple_key, 61);
  EXPECT_TRUE(t.ripple_enable);
  EXPECT_EQ(t.router_output, "7");

  // Unchanged, every field stores back as it was.
  foundation::SettingsStore again = s;
  // The positions go through ValueOf with the offsets used on loading: IdLength 32 became 31 and
  // has to come back as 32.
  ApplyPlaylistTabs(tabs, again);
  EXPECT_EQ(again.PlaylistSettings, s.PlaylistSettings);

  t.label = "  Late  ";
  t.news_path = "  /data/news/  ";
  // Position 0 is the entry "1", so 1 is stored.
  t.id_start_byte = 0;
  t.router_output = "12abc";
  t.ripple_enable = false;
  // Position 2 is F-1, after "Disabled" and the space bar.
  t.cue_key = 2;
  ApplyPlaylistTabs(tabs, again);
  EXPECT_EQ(again.PlaylistSettings[3].Label, "  Late  ");  // as typed
  EXPECT_EQ(again.PlaylistSettings[3].NewsPath, "/data/news/");
  EXPECT_EQ(again.PlaylistSettings[3].IdStartByte, 1);
  EXPECT_EQ(again.PlaylistSettings[3].RouterOutput, 12);
  EXPECT_FALSE(again.PlaylistSettings[3].RippleEnable);
  EXPECT_EQ(again.PlaylistSettings[3].CueKey, 2);
  // Exceeds 16 bits and has to stop at the largest value instead of wrapping round.
  t.router_output = "99999";
  ApplyPlaylistTabs(tabs, again);
  EXPECT_EQ(again.PlaylistSettings[3].RouterOutput, 32767);
}

TEST(PlaylistSettingsFormTest, ValuesOutsideTheListsAreKept) {
  foundation::SettingsStore s = Store();
  foundation::PlaylistSettings& p = s.PlaylistSettings[1];
  // Each value misses its list: key 70 of 62 entries, pre-roll 12 where 10 is the highest, start
  // byte 0 (position -1), length 40 (position 39 of 32), offset 400 above 300, and server 33 where
  // 32 is the last.
  p.RollKey = 70;
  p.PreRoll = 12;
  p.IdStartByte = 0;
  p.IdLength = 40;
  p.PulseOffSet = 400;
  p.FirstZyrk = 33;
  PlaylistTabs tabs = LoadPlaylistTabs(s);
  EXPECT_EQ(tabs[1].roll_key, -1);
  EXPECT_EQ(tabs[1].pre_roll, -1);
  EXPECT_EQ(tabs[1].id_start_byte, -1);
  EXPECT_EQ(tabs[1].id_length, -1);
  EXPECT_EQ(tabs[1].default_servers[0], -1);
  foundation::SettingsStore again = s;
  ApplyPlaylistTabs(tabs, again);
  // Each -1 made ValueOf return the old number, so the whole playlist compares equal.
  EXPECT_EQ(again.PlaylistSettings[1], p);
}

}  // namespace
}  // namespace rundown
