/*
 * Checks the GPI actions through recording fakes and the device one-shot timers through a manual
 * clock. Both fakes write their calls as text into one shared list, so an expected list fixes the
 * order across link and rundown as well as the calls themselves. Queries are answered from plain
 * containers that a test fills first; Press then sets one input flag and runs the handler.
 * Previous input states stay in the tables between presses, which is how held inputs and releases
 * are tested.
 */
#include "console/devices/gpi_inputs.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <map>

#include "console/devices/device_timers.h"
#include "console/foundation/settings_store.h"
#include "platform/clock.h"

namespace devices {
namespace {

// The server link as the GPI actions use it: every call becomes a line.
class RecordingLink : public GpiChannelLink {
 public:
  // Channels are on line unless listed, so a test names only the exceptions.
  bool ChannelOnline(int channel) const override { return !offline.contains(channel); }
  const serverlink::ChannelStatusRecord& ChannelStatus(int channel) const override {
    return status[static_cast<size_t>(channel)];
  }
  void SendChannelCommand(int channel, QByteArrayView command, int tag, bool urgent) override {
    lines << QStringLiteral("cmd %1 %2 tag%3%4")
                 .arg(channel)
                 .arg(QString::fromLatin1(command.toByteArray().toHex()))
                 .arg(tag)
                 .arg(urgent ? QStringLiteral(" head") : QString());
  }
  // Records the channel it was given and does not look up a partner, so "list" lines appear even
  // for a channel without one.
  void SendListChannelCommand(int channel, QByteArrayView command, int tag,
                              bool check_id) override {
    lines << QStringLiteral("list %1 %2 tag%3%4")
                 .arg(channel)
                 .arg(QString::fromLatin1(command.toByteArray().toHex()))
                 .arg(tag)
                 .arg(check_id ? QStringLiteral(" id") : QString());
  }
  void RequestPlayCountField(int channel) override {
    lines << QStringLiteral("playcount %1").arg(channel);
  }

  QList<int> offline;
  // 33 entries let channels 1..32 index directly, with entry 0 spare.
  std::array<serverlink::ChannelStatusRecord, 33> status{};
  QStringList& lines;
  explicit RecordingLink(QStringList& l) : lines(l) {}
};

class RecordingRundown : public GpiRundown {
 public:
  explicit RecordingRundown(QStringList& l) : lines(l) {}
  bool PlaylistWindowOpen(int p) const override { return open.contains(p); }
  bool PlaylistOnline(int p) const override { return online.contains(p); }
  int PanelChannel(int p, int panel) const override {
    const auto it = panels.find({p, panel});
    // A panel that was not set up reads as 0, the interface's value for no channel; a missing row
    // likewise reads as -1 below.
    return it == panels.end() ? 0 : it->second;
  }
  int PanelCurrentRow(int p, int panel) const override {
    const auto it = rows.find({p, panel});
    return it == rows.end() ? -1 : it->second;
  }
  bool RowTallyRoll(int p, int row) const override { return tally_roll_rows.contains({p, row}); }
  void TakeChannelRouterSource(int channel) override {
    lines << QStringLiteral("take %1").arg(channel);
  }
  void WriteRundownLog(int playlist, int channel, const QString& message) override {
    lines << QStringLiteral("log %1 %2 %3").arg(playlist).arg(channel).arg(message);
  }

  QList<int> open;
  QList<int> online;
  std::map<std::pair<int, int>, int> panels;
  std::map<std::pair<int, int>, int> rows;
  QList<std::pair<int, int>> tally_roll_rows;
  QStringList& lines;
};

// Uses -1 for set, which passes because WantsRollFollowUp tests for nonzero rather than for 1.
// Recording keeps its default.
serverlink::ChannelStatusRecord PlayingWithFollowUp() {
  serverlink::ChannelStatusRecord s;
  s.Playing = -1;
  s.Status3Bit0 = -1;
  return s;
}

// Settings, tables and recording fakes of one run.
struct GpiWorld {
  // Only one flag changes per call, so a second press with the same value is no change for the
  // handler.
  void Press(int input, bool active) {
    tables_.GpiInputFlags[static_cast<size_t>(input)] = active;
    HandleGpiInputs(tables_, settings_, link_, rundown_);
  }
  foundation::ServerChannelSettings& Channel(int ch) {
    return settings_.ServerChannelSettings[static_cast<size_t>(ch)];
  }

  foundation::SettingsStore settings_;
  station::GpiTables tables_;
  QStringList lines_;
  RecordingLink link_{lines_};
  RecordingRundown rundown_{lines_};
};

// Inheriting GpiWorld lets a test use the members directly, while ActionTable can still build a
// separate world for each case.
class GpiInputsTest : public ::testing::Test, public GpiWorld {};

TEST_F(GpiInputsTest, TallyOnOnceWhileHeldOffOnRelease) {
  Channel(3).TallyGpi = 5;
  Channel(4).TallyGpi = 5;
  Channel(4).KeyLock = true;  // a locked channel still tallies
  link_.offline = {3};        // and so does one off line
  Press(5, true);
  EXPECT_TRUE(tables_.ChannelTally[3]);
  EXPECT_TRUE(tables_.ChannelTally[4]);
  EXPECT_EQ(lines_,
            (QStringList{"playcount 3", "log 0 3 Tally On", "playcount 4", "log 0 4 Tally On"}));
  lines_.clear();
  Press(5, true);  // held: no change, nothing happens
  EXPECT_TRUE(lines_.isEmpty());
  Press(5, false);
  EXPECT_FALSE(tables_.ChannelTally[3]);
  EXPECT_EQ(lines_, (QStringList{"log 0 3 Tally Off", "log 0 4 Tally Off"}));
}

// Each case arranges a world, turns one input on and compares the complete list of calls, so an
// extra call fails as surely as a missing one.
TEST_F(GpiInputsTest, ActionTable) {
  const struct Case {
    const char* name;
    std::function<void(GpiWorld&)> arrange;
    int input;
    QStringList wanted;
  } cases[] = {
      {"roll: play head first, C0 02 by status, router take, log",
       [](GpiWorld& t) {
         t.Channel(2).RollGpi = 1;
         t.link_.status[2] = PlayingWithFollowUp();
       },
       1,
       {"cmd 2 2001 tag0 head", "cmd 2 2060 tag0", "cmd 2 2001 tag0", "cmd 2 c002 tag0", "take 2",
        "log 0 2 GPI play command"}},
      {"roll while recording: no C0 02",
       [](GpiWorld& t) {
         t.Channel(2).RollGpi = 1;
         t.link_.status[2] = PlayingWithFollowUp();
         // The other two conditions still hold, so Recording alone must suppress the follow-up.
         t.link_.status[2].Recording = -1;
       },
       1,
       {"cmd 2 2001 tag0 head", "cmd 2 2060 tag0", "cmd 2 2001 tag0", "take 2",
        "log 0 2 GPI play command"}},
      {"roll with a protect partner, C0 02 by the partner's status",
       [](GpiWorld& t) {
         t.Channel(2).RollGpi = 1;
         t.Channel(2).ProtectChannel = 9;
         // Channel 2 keeps its default status, so c002 may appear only as a "list" line, not as a
         // "cmd" line.
         t.link_.status[9] = PlayingWithFollowUp();
       },
       1,
       {"cmd 2 2001 tag0 head", "cmd 2 2060 tag0", "cmd 2 2001 tag0", "list 2 2060 tag0 id",
        "list 2 2001 tag0 id", "list 2 c002 tag0 id", "take 2", "log 0 2 GPI play command"}},
      {"tally and roll on one input: tally first",
       [](GpiWorld& t) {
         t.Channel(6).TallyGpi = 2;
         t.Channel(6).RollGpi = 2;
       },
       2,
       {"playcount 6", "log 0 6 Tally On", "cmd 6 2001 tag0 head", "cmd 6 2060 tag0",
        "cmd 6 2001 tag0", "take 6", "log 0 6 GPI play command"}},
      {"tally auto-rolls the panel's event with TallyRoll, without C0 02",
       [](GpiWorld& t) {
         t.Channel(3).TallyGpi = 4;
         t.Channel(3).ProtectChannel = 8;
         // Both the channel and its partner qualify for C0 02, so its absence shows that the auto
         // roll does not ask for it.
         t.link_.status[3] = PlayingWithFollowUp();
         t.link_.status[8] = PlayingWithFollowUp();
         t.rundown_.open = {1, 2};
         t.rundown_.panels = {{{1, 1}, 3}, {{2, 3}, 3}};
         t.rundown_.rows = {{{1, 1}, 4}, {{2, 3}, 7}};
         // Both windows show channel 3, but only row 7 of playlist 2 is marked, so one roll is
         // expected and it is logged under playlist 2.
         t.rundown_.tally_roll_rows = {{2, 7}};
       },
       4,
       {"playcount 3", "log 0 3 Tally On", "cmd 3 2001 tag0 head", "cmd 3 2060 tag0",
        "cmd 3 2001 tag0", "list 3 2060 tag0 id", "list 3 2001 tag0 id",
        "log 2 3 GPI auto roll command", "take 3"}},
      {"no auto roll in a closed window, for a panel without a row, or off line",
       [](GpiWorld& t) {
         t.Channel(3).TallyGpi = 4;
         t.Channel(5).TallyGpi = 4;
         t.link_.offline = {5};
         // Each candidate fails for one reason: playlist 1 is closed, the panel in playlist 2 has
         // no row, and channel 5 is off line.
         t.rundown_.open = {2, 3};
         t.rundown_.panels = {{{1, 1}, 3}, {{2, 1}, 3}, {{3, 2}, 5}};
         t.rundown_.rows = {{{1, 1}, 4}, {{3, 2}, 9}};
         t.rundown_.tally_roll_rows = {{1, 4}, {3, 9}};
       },
       4,
       {"playcount 3", "log 0 3 Tally On", "playcount 5", "log 0 5 Tally On"}},
      {"re-cue on the channel and its partner without an ID check",
       [](GpiWorld& t) { t.Channel(7).CueGpi = 3; },
       3,
       {"cmd 7 2031 tag0", "list 7 2031 tag0", "log 0 7 GPI re-cue command"}},
      {"cue next for every open on-line playlist showing the channel",
       [](GpiWorld& t) {
         t.Channel(7).CueNextGpi = 3;
         // Only playlist 1 passes: 2 is on line but closed, 3 is open but off line, and 4 shows
         // channel 1. That leaves a single log line.
         t.rundown_.open = {1, 3, 4};
         t.rundown_.online = {1, 2, 4};
         t.rundown_.panels = {{{1, 2}, 7}, {{2, 1}, 7}, {{3, 1}, 7}, {{4, 4}, 1}};
       },
       3,
       {"log 0 7 GPI next cue command"}},
      {"a key-locked or off-line channel is neither rolled, re-cued nor cued next",
       [](GpiWorld& t) {
         // Both channels sit in an open, on-line playlist, so only the key lock or the off-line
         // state can hold the next cue back.
         for (int ch : {10, 11}) {
           t.Channel(ch).RollGpi = 8;
           t.Channel(ch).CueGpi = 8;
           t.Channel(ch).CueNextGpi = 8;
         }
         t.Channel(10).KeyLock = true;
         t.link_.offline = {11};
         t.rundown_.open = {1};
         t.rundown_.online = {1};
         t.rundown_.panels = {{{1, 1}, 10}, {{1, 2}, 11}};
       },
       8,
       {}},
      {"inputs beyond the hardware's sixteen act the same",
       [](GpiWorld& t) { t.Channel(32).CueGpi = 32; },
       32,
       {"cmd 32 2031 tag0", "list 32 2031 tag0", "log 0 32 GPI re-cue command"}},
  };
  for (const Case& c : cases) {
    // A fresh world keeps flags, settings and recorded lines of one case out of the next.
    GpiWorld t;
    c.arrange(t);
    t.Press(c.input, true);
    EXPECT_EQ(t.lines_, c.wanted) << c.name;
  }
}

TEST_F(GpiInputsTest, PlaylistRequestsAndCueNextChannel) {
  settings_.PlaylistSettings[1].RollGpi = 6;
  settings_.PlaylistSettings[2].CueGpi = 6;
  settings_.PlaylistSettings[3].RollTopGpi = 6;
  // Playlist 4 listens to another input, so its roll request must stay false when 6 is pressed.
  settings_.PlaylistSettings[4].RollGpi = 7;
  Channel(12).CueNextGpi = 6;
  rundown_.open = {2};
  rundown_.online = {2};
  rundown_.panels = {{{2, 4}, 12}};
  Press(6, true);
  // Five entries cover playlists 1..4, with entry 0 unused.
  EXPECT_EQ(tables_.GpiRollRequest, (std::array<bool, 5>{false, true, false, false, false}));
  EXPECT_EQ(tables_.GpiCueRequest, (std::array<bool, 5>{false, false, true, false, false}));
  EXPECT_EQ(tables_.GpiRollTopRequest, (std::array<bool, 5>{false, false, false, true, false}));
  EXPECT_EQ(tables_.GpiCueNextChannel[2], 12);
  // A release asks for nothing.
  tables_.GpiRollRequest[1] = false;
  // The handler raises request flags but does not lower them, hence the reset by hand; a true
  // afterwards could only come from the release.
  Press(6, false);
  EXPECT_FALSE(tables_.GpiRollRequest[1]);
}

TEST_F(GpiInputsTest, OneShotTimersOnTheClock) {
  platform::ManualClock clock;
  int flashes = 0;
  ClockOneShot flash(clock, kFlashButtonMs, [&] { ++flashes; });
  flash.Start();
  // Restarting at 200 ms moves the due time from 250 to 450, so the poll at 449 finds nothing and
  // the one at 450 fires.
  clock.AdvanceMs(200);
  flash.Start();  // a second key starts the quarter second again
  clock.AdvanceMs(249);
  flash.Poll();
  EXPECT_EQ(flashes, 0);
  clock.AdvanceMs(1);
  flash.Poll();
  // The second poll at the same time shows that the timer fires once per start.
  flash.Poll();
  EXPECT_EQ(flashes, 1);
  EXPECT_FALSE(flash.IsActive());

  PreviewPlayRepeat preview(clock, link_);
  preview.Start(5);
  // The first command is due at 500 ms and the second 500 ms later; polling at 499 must send
  // nothing.
  clock.AdvanceMs(499);
  preview.Poll();
  EXPECT_TRUE(lines_.isEmpty());
  clock.AdvanceMs(1);
  preview.Poll();
  clock.AdvanceMs(500);
  preview.Poll();
  EXPECT_EQ(lines_, (QStringList{"cmd 5 2060 tag0", "cmd 5 2001 tag0"}));
  // The channel can still be read after both commands have gone.
  EXPECT_EQ(preview.PreviewPlayChannel(), 5);
}

}  // namespace
}  // namespace devices
