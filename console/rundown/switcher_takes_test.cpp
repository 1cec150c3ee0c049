/*
 * Drives SwitcherTakes through a fixture that stands in for the console: panels, current rows and
 * on-line flags are plain members read by the callbacks, while takes and redraws are logged for
 * comparison. Playlist 1 starts on line with router 2 and output 7, and the tests change that as
 * needed. sent_ grows across calls, so a test that checks a second step clears it first.
 */
#include "console/rundown/switcher_takes.h"

#include <gtest/gtest.h>

#include <map>

#include "console/foundation/settings_store.h"
#include "console/rundown/grid_test_support.h"

namespace rundown {
namespace {

using testing::ServerRow;

RundownEvent Switcher(const QString& id, Flag manual = kClear) {
  RundownEvent e = ServerRow(id);
  e.Device = kDeviceSwitcher;
  e.Panel = 255;
  e.ManualStart = manual;
  return e;
}

// Records the takes as the device server would be handed them.
class SwitcherTakesTest : public ::testing::Test {
 protected:
  SwitcherTakesTest()
      : takes_(SwitcherTakeParts{
            .rows = store_,
            .settings = settings_,
            .playlist_online = [this](int p) { return online_[static_cast<std::size_t>(p)]; },
            .panel_channel =
                [this](int p, int panel) {
                  // operator[] yields 0 for a pair no test has set, and channel 0 matches none of
                  // the channels used here.
                  return panels_[{p, panel}];
                },
            .panel_current_row =
                [this](int p, int panel) {
                  return current_[{p, panel}];
                },
            .send_router_take =
                [this](int router, const QByteArray& take) {
                  sent_ << QStringLiteral("%1|%2").arg(router).arg(QString::fromLatin1(take));
                },
            .refresh_grid = [this](int p) { refreshed_ << p; }}) {
    settings_.PlaylistSettings[1].Router = 2;
    settings_.PlaylistSettings[1].RouterOutput = 7;
    online_[1] = true;
  }

  // The text after the bar is 10 + 4 + 4 + 16 = 34 characters: the fixed head, the source, the
  // destination and trailing blanks.
  static QString Take(int router, const char* source, const char* destination) {
    return QStringLiteral("%1|C 11100000%2%3%4")
        .arg(router)
        .arg(source, destination, QString(16, u' '));
  }

  RundownStore store_;
  foundation::SettingsStore settings_;
  std::array<bool, 5> online_{};
  std::map<std::pair<int, int>, int> panels_;
  std::map<std::pair<int, int>, int> current_;
  QStringList sent_;
  QList<int> refreshed_;
  // Declared last so that the store and settings it holds references to are constructed before it
  // and destroyed after it.
  SwitcherTakes takes_;
};

TEST_F(SwitcherTakesTest, SourceNumberFromTheFirstFourCharacters) {
  struct Case {
    const char* id;
    Flag result;
    const char* source;
  };
  const Case cases[] = {
      {"12", 0, nullptr},  // fewer than 4 characters
      {"12  ", -1, "0012"}, {"0012 ( CAM 1 )", -1, "0012"},
      {"AB12", -1, "0000"}, {"1 23", -1, "0123"},  // blanks inside the number are skipped
      {"12.5", -1, "0012"},                        // halves to the even neighbour
      {"13.5", -1, "0014"},
  };
  for (const Case& c : cases) {
    sent_.clear();
    // The refused case is built 2 characters wide, as padding to kIdWidth would lift it over the
    // four-character minimum.
    EXPECT_EQ(
        takes_.TakeSwitcherSource(1, FixedText(QString::fromLatin1(c.id), c.source ? kIdWidth : 2)),
        c.result)
        << c.id;
    EXPECT_EQ(sent_, c.source ? QStringList{Take(2, c.source, "0007")} : QStringList{}) << c.id;
  }
  // The last case's take is still in the list: 2 characters for the router and bar, then the 34 of
  // the take.
  EXPECT_EQ(sent_.value(0).size(), 2 + 34);
}

TEST_F(SwitcherTakesTest, OffLineOrRouterlessPlaylistsNeverTake) {
  online_[1] = false;
  EXPECT_EQ(takes_.TakeSwitcherSource(1, "0012"), 0);
  online_[1] = true;
  // With the playlist back on line, router 0 is the one remaining ground for refusal.
  settings_.PlaylistSettings[1].Router = 0;
  EXPECT_EQ(takes_.TakeSwitcherSource(1, "0012"), 0);
  EXPECT_TRUE(sent_.isEmpty());
}

TEST_F(SwitcherTakesTest, EveryTakeEndsTheSwitcherEventsOnAir) {
  RundownEvent on_air = Switcher("0003");
  on_air.RunState = kRunOnAir;
  store_.Event(1, 4) = on_air;
  store_.Event(1, 9) = on_air;
  RundownEvent server = ServerRow();
  server.RunState = kRunOnAir;
  store_.Event(1, 5) = server;
  // Cleared after the row is stored, so that a bit set by the take itself would show up below.
  store_.Event(1, 4).ClientChanged.reset();
  ASSERT_EQ(takes_.TakeSwitcherSource(1, "0012"), -1);
  EXPECT_EQ(store_.Event(1, 4).RunState, kRunDone);
  EXPECT_EQ(store_.Event(1, 9).RunState, kRunDone);
  EXPECT_EQ(store_.Event(1, 5).RunState, kRunOnAir);
  EXPECT_TRUE(store_.Event(1, 4).ClientChanged.none());  // not marked for the clients
  // Two rows ended, yet one redraw: the reset refreshes once after its loop.
  EXPECT_EQ(refreshed_, QList<int>{1});
}

TEST_F(SwitcherTakesTest, EndOfClipTakesTheAutomaticSwitcherEventThatFollows) {
  panels_[{1, 1}] = 5;
  panels_[{1, 3}] = 5;
  current_[{1, 1}] = 2;
  current_[{1, 3}] = 6;  // a later panel of the channel decides
  store_.Event(1, 3) = Switcher("0001");
  store_.Event(1, 7) = Switcher("0042");
  takes_.TakeNextSwitcherEvent(5);
  // Panel 3 overrides panel 1, so row 6 + 1 = 7 is taken and row 3 stays idle.
  EXPECT_EQ(sent_, QStringList{Take(2, "0042", "0007")});
  EXPECT_EQ(store_.Event(1, 7).RunState, kRunOnAir);
  EXPECT_EQ(store_.Event(1, 3).RunState, kRunIdle);
  // Nothing was on air beforehand, so the single redraw comes from marking row 7.
  EXPECT_EQ(refreshed_, QList<int>{1});

  // A manual switcher event waits for the operator; a channel on no panel takes nothing.
  sent_.clear();
  store_.Event(1, 7) = Switcher("0042", kSet);
  takes_.TakeNextSwitcherEvent(5);
  takes_.TakeNextSwitcherEvent(9);
  EXPECT_TRUE(sent_.isEmpty());
  // Row 1000 has no row after it.
  current_[{1, 3}] = 1000;
  takes_.TakeNextSwitcherEvent(5);
  EXPECT_TRUE(sent_.isEmpty());
}

TEST_F(SwitcherTakesTest, RolledChannelTakesItsRouterInput) {
  settings_.ServerChannelSettings[5].SourceRouter = 2;
  settings_.ServerChannelSettings[5].SourceInput = 31;
  settings_.PlaylistSettings[2].Router = 3;  // not the channel's source router
  online_[2] = true;
  panels_[{1, 2}] = 5;
  panels_[{1, 4}] = 5;
  // Playlist 2 shows the channel too, so only its router, 3 against the channel's 2, keeps it from
  // taking.
  panels_[{2, 1}] = 5;
  RundownEvent on_air = Switcher("0003");
  on_air.RunState = kRunOnAir;
  store_.Event(1, 4) = on_air;
  takes_.TakeChannelRouterSource(5);
  // Shown on two panels of one on-line playlist: taken twice.
  EXPECT_EQ(sent_, (QStringList{Take(2, "0031", "0007"), Take(2, "0031", "0007")}));
  EXPECT_EQ(store_.Event(1, 4).RunState, kRunDone);

  sent_.clear();
  online_[1] = false;
  takes_.TakeChannelRouterSource(5);
  takes_.TakeChannelRouterSource(33);
  EXPECT_TRUE(sent_.isEmpty());
}

}  // namespace
}  // namespace rundown
