/*
 * Drives a PackageBuilder over a simulated server link and checks the commands the server
 * received, the state left in lists, banks and marks, and what the view was told. The fixture
 * replaces the view, the run engines, the file chooser and several callbacks with recorders, so a
 * test sends a numbered command and then compares recorded values. Server traffic is read through
 * Got(), which also empties the record, so a call covers what arrived since the one before.
 * Message boxes wait until the test answers them, while the file chooser answers at once. Time
 * moves when a test advances the clock and ticks the timer or editor concerned.
 */
#include "console/playout/package_builder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "console/foundation/settings_store.h"
#include "console/foundation/station/file_dialogs.h"
#include "console/playout/package_description_edit.h"
#include "console/rundown/grid_settings.h"
#include "console/serverlink/area/area_test_support.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/sim_channel_test_support.h"
#include "testing/text_printers.h"

namespace playout {
namespace {

using serverlink::Hex;
using station::BoxAnswer;

// Stands in for the screen. Most calls overwrite the last value, so a test sees the final picture;
// flashes pile up in call order, so their absence or sequence can be checked too.
class RecordingPackageView : public PackageBuilderView {
 public:
  void ShowListGrid(const std::vector<PackageGridRow>& r, int current) override {
    rows = r;
    current_row = current;
    ++list_refills;
  }
  void ShowBankGrid(const std::vector<BankGridRow>& r, int) override { bank_rows = r; }
  void ShowRunTime(const QString& text) override { run_time = text; }
  // Slot 0 is the list being shown and slot 1 the other one. A colour of -1 means no change, so
  // the colour recorded earlier is kept while the text is still replaced.
  void ShowRemaining(bool other, const QString& text, std::int32_t colour) override {
    remaining[other ? 1 : 0] = text;
    if (colour != -1) remaining_colour[other ? 1 : 0] = colour;
  }
  void ShowOnLine(std::int32_t colour) override { on_line = colour; }
  void ShowMarks(const PackageMarkLabels& m) override { marks = m; }
  void ShowListCaption(const QString& c) override { caption = c; }
  void ShowCueBox(const QString& text) override { cue_box = text; }
  void ShowFocus(const std::array<FrameColours, 5>& f) override { frames = f; }
  void ShowProgramChoice(int list, int channel) override { choice = {list, channel}; }
  void ShowTally(const PackageTally& t) override { tally = t; }
  void PaintMeter(const std::vector<serverlink::MeterDrawOp>& o) override { ops = o; }
  // The Z and P prefixes let panel and list buttons share one record without losing their order:
  // mark command 3 gives "Z3/9", list command 2 gives "P2/9".
  void FlashPanelButton(int mode, int picture) override {
    flashes << QStringLiteral("Z%1/%2").arg(mode).arg(picture);
  }
  void FlashListButton(int command, int picture) override {
    flashes << QStringLiteral("P%1/%2").arg(command).arg(picture);
  }
  void FocusListGrid() override {}
  void RestartBankFileWatch() override { ++watch_restarts; }

  std::vector<PackageGridRow> rows;
  int current_row = 0;
  int list_refills = 0;
  std::vector<BankGridRow> bank_rows;
  QString run_time;
  std::array<QString, 2> remaining;
  std::array<std::int32_t, 2> remaining_colour{};
  std::int32_t on_line = 0;
  PackageMarkLabels marks;
  QString caption;
  QString cue_box;
  std::array<FrameColours, 5> frames{};
  std::pair<int, int> choice;
  PackageTally tally;
  std::vector<serverlink::MeterDrawOp> ops;
  QStringList flashes;
  int watch_restarts = 0;
};

// Writes each engine request as text with the mix flag as 0 or 1, so "start 1 1" is list 1 started
// in mix mode and "stop 1 0" is list 1 stopped outside it.
class RecordingEngines : public PackageRunEngines {
 public:
  void StartEngine(int list, bool mix) override {
    calls << QStringLiteral("start %1 %2").arg(list).arg(mix);
  }
  void StopEngine(int list, bool mix) override {
    calls << QStringLiteral("stop %1 %2").arg(list).arg(mix);
  }
  QStringList calls;
};

class ScriptedFiles : public station::FileDialogs {
 public:
  // Calls done before returning, so a test may check the outcome on the line after the one that
  // opened the dialog. The answer must therefore be set beforehand; left unset, it is passed on as
  // an empty optional.
  void Choose(const station::FileDialogSpec& desc,
              std::function<void(std::optional<QString>)> done) override {
    asked.push_back(desc);
    done(answer);
  }
  std::vector<station::FileDialogSpec> asked;
  std::optional<QString> answer;
};

class PackageBuilderTest : public serverlink::SimChannelTest {
 protected:
  PackageBuilderTest()
      : commands_(link_, handlers_, audio_counts_),
        services_{
            settings_, clock_,   link_,  commands_, loads_,
            bindings_, dialogs_, files_, grid_,     dir_.filePath(QStringLiteral("AutoSave.BAF")),
            {}} {
    // Four audio channels on each server channel fixes the length of the mute command that the
    // cueing test looks for: eight zero bytes after C8 53.
    audio_counts_.fill(4);
  }

  // The base class goes first, then the settings and callbacks, then the builder, and the link is
  // brought up last, so nothing arrives before there is a builder with its view and engines
  // attached.
  void SetUp() override {
    SimChannelTest::SetUp();
    // A mark in with no mark out taken gets one this much later, so 10:00:00;00 yields 10:00:30;00
    // in the marks test.
    settings_.MultiPointSettings.MarkDuration = QStringLiteral("00:00:30;00");
    settings_.ClipConjoinSuffix = QStringLiteral("-CC");
    // Reads on_air_ at the time of the call, so a test can put a channel on air in the middle of
    // its run by setting one flag.
    services_.joins.channel_on_air = [this](int c) { return on_air_[static_cast<size_t>(c)]; };
    services_.joins.write_media_list_log = [this](int c, const QString& t) {
      media_log_ << QStringLiteral("%1 %2").arg(c).arg(t);
    };
    // The bit recorded is one below the number in the settings: GpiOut1 = 4 shows up as "3 on".
    services_.joins.set_gpi_output = [this](int bit, bool on) {
      gpo_ << QStringLiteral("%1 %2").arg(bit).arg(on ? "on" : "off");
    };
    services_.joins.select_knob_device = [this](int kind, int device) {
      knob_ << QStringLiteral("%1:%2").arg(kind).arg(device);
    };
    services_.joins.show_knob_idle_banner = [this] { knob_ << QStringLiteral("idle"); };
    services_.joins.clear_knob_target_window = [this] { knob_ << QStringLiteral("window 0"); };
    services_.joins.log_line = [this](const QString& line) { log_lines_ << line; };
    services_.joins.save_auto_save_date = [this] { ++auto_save_dates_; };
    builder_ = std::make_unique<PackageBuilder>(services_);
    builder_->SetView(&view_);
    builder_->SetRunEngines(&engines_);
    bindings_.PackageProgramList = 1;
    // Indexed by list number with entry 0 unused: list 1 plays on channel 1 and list 2 on channel
    // 3. They differ because mix mode refuses two programs on the same channel.
    bindings_.PackageProgramChannel = {0, 1, 3};
    BringOnLine();
  }

  // ItemTime is written frames, seconds, minutes, hours. The default in point {0, 0, 0, 1} is
  // therefore 01:00:00:00 and the out point {0, 10, 0, 1} is 01:00:10:00, which agrees with the
  // fixed ten second duration. A caller that passes other points gets a duration that no longer
  // matches them.
  static PackageItem Item(const char* id, const char* short_id, ItemTime in = {0, 0, 0, 1},
                          ItemTime out = {0, 10, 0, 1}) {
    PackageItem item = NewPackageItem();
    item.Id = QString::fromLatin1(id);
    item.ShortId = QString::fromLatin1(short_id);
    item.InPoint = in;
    item.OutPoint = out;
    item.Duration = {0, 10, 0, 0};
    return item;
  }
  // Position -1 puts the item after those already stored. A failed ASSERT here leaves this helper
  // but not the calling test, which then runs on with the item missing.
  void Add(int list, PackageItem item) {
    ASSERT_EQ(PlaceItemInList(builder_->list(list), item, -1), PlaceResult::kStored);
  }

  // What the server received (without the link's own polls), "channel: HEX /tag".
  QStringList Got() {
    Flush();
    QStringList out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      // Five header bytes come before the command, with the tag in byte 1 and the channel in byte
      // 2. Anything under six bytes holds no command and is skipped before those bytes are read.
      if (d.data.size() < 6) continue;
      const int tag = static_cast<std::uint8_t>(d.data[1]);
      const QByteArray command = d.data.mid(5);
      // Polls are dropped only under tag 0, so a command that looks like a poll but carries
      // another tag still reaches the comparison.
      if (tag == 0 && serverlink::IsLinkPoll(command)) continue;
      if (Hex(command).startsWith(QStringLiteral("C1 51"))) continue;
      out << QStringLiteral("%1: %2 /%3")
                 .arg(static_cast<std::uint8_t>(d.data[2]))
                 .arg(Hex(command))
                 .arg(tag);
    }
    // Clearing here makes a bare Got() a way to throw away setup traffic before the step under
    // test.
    sim_.ClearReceived();
    // Each channel has its own queue: the order holds per channel, not across them.
    std::stable_sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
      // Compares channel numbers as integers, since as text "10" would sort before "2". The stable
      // sort keeps the sending order within a channel, which the expected lists rely on.
      return a.section(u':', 0, 0).toInt() < b.section(u':', 0, 0).toInt();
    });
    return out;
  }

  // Members are constructed in this order. The initialiser of services_ calls dir_.filePath() and
  // is handed commands_, loads_, dialogs_, files_ and grid_, so these have to stay declared above
  // it, and audio_counts_ above commands_.
  QTemporaryDir dir_;
  serverlink::AudioChannelCounts audio_counts_{};
  serverlink::ChannelCommands commands_;
  serverlink::ChannelLoadFlows loads_;
  serverlink::RecordingDialogs dialogs_;
  ScriptedFiles files_;
  rundown::GridSettings grid_;
  PackageBuilderServices services_;
  std::unique_ptr<PackageBuilder> builder_;
  RecordingPackageView view_;
  RecordingEngines engines_;
  // Indexed directly by channel number, so 33 entries cover channels 0 to 32.
  std::array<bool, 33> on_air_{};
  QStringList media_log_;
  QStringList gpo_;
  QStringList knob_;
  QStringList log_lines_;
  int auto_save_dates_ = 0;
};

// "41 42 43 44 45 46 00 00" is "ABCDEF" padded to eight characters.
TEST_F(PackageBuilderTest, CueingFollowsThePartnerAndClipSync) {
  // With clip sync on, the ID suffix decides which channel loads and which one asks. "NEWS"
  // belongs to the own channel, so the partner asks; "NEWS-CC" ends in the configured suffix, so
  // the roles swap.
  struct Case {
    const char* name;
    int partner;
    bool clip_sync;
    const char* id;
    QStringList sent;
    int pending_on;  // channels holding the pending load
  };
  // Both forms carry the padded short ID and travel under tag 15. They differ in the command
  // bytes, C8 4A against C9 C3, and in the 0B that closes the ask.
  const QString load = QStringLiteral("C8 4A 41 42 43 44 45 46 00 00 /15");
  const QString ask = QStringLiteral("C9 C3 41 42 43 44 45 46 00 00 0B /15");
  // The own channel gets these three commands ahead of its load, whereas the partner gets just A0
  // 06.
  const QStringList reset = {QStringLiteral("1: 40 20 /0"), QStringLiteral("1: 40 21 /0"),
                             QStringLiteral("1: A0 06 /0")};
  // A channel that merely asks holds the pending load as well, which is why both clip sync cases
  // expect it on two channels.
  const Case cases[] = {
      {"no partner", 0, false, "NEWS", reset + QStringList{"1: " + load}, 1},
      {"mirrored", 2, false, "NEWS", reset + QStringList{"1: " + load, "2: A0 06 /0", "2: " + load},
       2},
      {"clip sync, own half", 2, true, "NEWS",
       reset + QStringList{"1: " + load, "2: A0 06 /0", "2: " + ask}, 2},
      {"clip sync, partner half", 2, true, "NEWS-CC",
       reset + QStringList{"1: " + ask, "2: A0 06 /0", "2: " + load}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.ServerChannelSettings[1].ProtectChannel = static_cast<std::int16_t>(c.partner);
    settings_.ClipSyncEnabled = c.clip_sync;
    // Drops the pending loads of the case before. They carry the same ID and times, so leftovers
    // would let the checks below pass without a new cue.
    loads_ = {};
    media_log_.clear();
    // Discards whatever is still waiting from the case before, so the exact comparison sees this
    // cue alone.
    Got();
    PackageItem item = Item(c.id, "ABCDEF", {1, 2, 3, 4}, {5, 6, 7, 8});
    item.AudioLevel[3] = 0;  // muted while cued
    builder_->CueItemOnChannel(1, item);
    // removeAll() returns how many it took out, so the check below both demands exactly one mute
    // command and removes it from the list, leaving its place in the sequence open.
    QStringList got = Got();
    // The muted item mutes the channel (the level command of 4 audio channels).
    EXPECT_EQ(got.removeAll(QStringLiteral("1: C8 53 00 00 00 00 00 00 00 00 /0")), 1);
    EXPECT_EQ(got, c.sent);
    for (int ch = 1; ch <= c.pending_on; ++ch) {
      // The explicit length of 8 is needed because fromLatin1() would otherwise stop at the first
      // null and lose the padding.
      EXPECT_EQ(loads_.pending_load_id[static_cast<size_t>(ch)],
                QString::fromLatin1("ABCDEF\0\0", 8));
      // Times are held frames first, so {1, 2, 3, 4} reads 01 02 03 04 and means 04:03:02:01.
      EXPECT_EQ(Hex(loads_.pending_cue_time[static_cast<size_t>(ch)]),
                QStringLiteral("01 02 03 04"));
      EXPECT_EQ(Hex(builder_->pending_load_out(ch)), QStringLiteral("05 06 07 08"));
    }
    EXPECT_EQ(media_log_.size(), 1);
    EXPECT_TRUE(media_log_[0].endsWith(QStringLiteral("MP cue ID from playlist")));
    // Puts the remembered mute state back, so the next case starts as this one did and again
    // expects one mute command.
    link_.Link(1).LastMuteState = 0;
  }
}

// Stacking raises no question even though channel 1 is on air, unlike cueing. The short ID goes to
// the server, while the long ID is kept as the text of the stacked clip.
TEST_F(PackageBuilderTest, StackingUsesTag18AndNeverAsks) {
  settings_.ServerChannelSettings[1].ProtectChannel = 2;
  on_air_[1] = true;
  builder_->CueItemToStack(1, Item("NEXT", "ABCDEF"));
  EXPECT_EQ(Got(), (QStringList{"1: C8 4A 41 42 43 44 45 46 00 00 /18",
                                "2: C8 4A 41 42 43 44 45 46 00 00 /18"}));
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_EQ(loads_.stack_id_text[1], QStringLiteral("NEXT"));
  EXPECT_EQ(Hex(loads_.pending_stack_in[2]), QStringLiteral("00 00 00 01"));
  EXPECT_EQ(Hex(loads_.pending_stack_out[2]), QStringLiteral("00 10 00 01"));

  // The lock is set on channel 1 alone, yet the partner is sent nothing either.
  settings_.ServerChannelSettings[1].KeyLock = true;
  builder_->CueItemToStack(1, Item("NEXT", "ABCDEF"));
  EXPECT_TRUE(Got().isEmpty());
}

// The callback marks the end of the cue attempt, not its success. It waits while the box is open
// and runs once for either answer, so a caller can chain on it without hanging after a No.
TEST_F(PackageBuilderTest, AnOnAirChannelIsCuedOnlyAfterYes) {
  on_air_[1] = true;
  int ended = 0;
  builder_->CueItemOnChannel(1, Item("A", "ABCDEF"), [&] { ++ended; });
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.Last(),
            QStringLiteral("SERVER ON-AIR!!!!|Server SRV1 is On-Air!!  Are you sure you "
                           "want to cue?"));
  EXPECT_EQ(dialogs_.shown[0].default_answer, BoxAnswer::kNo);
  EXPECT_EQ(ended, 0);
  dialogs_.Answer(BoxAnswer::kNo);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(Got().isEmpty());
  builder_->CueItemOnChannel(1, Item("A", "ABCDEF"), [&] { ++ended; });
  dialogs_.Answer(BoxAnswer::kYes);
  EXPECT_EQ(ended, 2);
  // The four are the three reset commands and the load; there is no partner in this test and the
  // item is not muted.
  EXPECT_EQ(Got().size(), 4);
}

// Taking a list off line acts only when the list is on line. State 1 survives the sweep, while 4,
// 7 and 10 return to ready.
TEST_F(PackageBuilderTest, GoingOffLineParksTheChannelAndSweepsTheRows) {
  settings_.ServerChannelSettings[1].ProtectChannel = 2;
  for (std::uint8_t state : {1, 4, 7, 10}) {
    PackageItem item = Item("A", "ABCDEF");
    item.State = state;
    Add(1, item);
  }
  builder_->TakeListOffLine(1);  // not on line: nothing at all
  EXPECT_TRUE(Got().isEmpty());
  EXPECT_EQ(builder_->list(1)[1].State, 4);

  builder_->state().OnLine[1] = -1;
  link_.LoadedId(1) = "ABCDEFGH";
  link_.LoadedId(2) = "PARTNER1";
  link_.Link(1).CurrentTimecode = QStringLiteral("01:02:03;04");
  builder_->TakeListOffLine(1);
  // The 2C 31 command carries the time with frames first, so 01:02:03;04 is sent as 04 03 02 01,
  // followed by the eight bytes of the loaded ID. The partner is given the time of channel 1 but
  // its own ID, here PARTNER1.
  EXPECT_EQ(Got(), (QStringList{"1: 40 20 /0", "1: 40 21 /0", "1: A0 06 /0", "1: A0 07 /0",
                                "1: 40 21 /0", "1: 2C 31 04 03 02 01 41 42 43 44 45 46 47 48 /0",
                                "2: A0 06 /0", "2: A0 07 /0", "2: 40 21 /0",
                                "2: 2C 31 04 03 02 01 50 41 52 54 4E 45 52 31 /0"}));
  EXPECT_EQ(builder_->state().OnLine[1], 0);
  EXPECT_EQ(engines_.calls, QStringList{"stop 1 0"});
  EXPECT_EQ(view_.on_line, kOnLineDark);
  EXPECT_EQ(view_.remaining[0], QStringLiteral("00:00:00;00"));
  const PackageList& l = builder_->list(1);
  EXPECT_EQ(l[0].State, 1);
  EXPECT_EQ(l[1].State, item_state::kReady);
  EXPECT_EQ(l[2].State, item_state::kReady);
  EXPECT_EQ(l[3].State, item_state::kReady);
}

// With both channels at 0 the text about Program 2 is the one left standing. Equal channels are
// refused too, even when each is valid by itself.
TEST_F(PackageBuilderTest, MixModeChecksBothChannelsAndTheLastMessageStands) {
  builder_->state().MixMode = -1;
  struct Case {
    std::int16_t one, two;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "No valid server channel selected on Program 2."},
      {0, 3, "No valid server channel selected on Program 1."},
      {3, 3, "Program 1 and Program 2 server channels must not be the same."},
  };
  for (const Case& c : cases) {
    bindings_.PackageProgramChannel = {0, c.one, c.two};
    builder_->RunPackageCommand(1);
    EXPECT_EQ(dialogs_.Last(), QStringLiteral("Error|") + QLatin1String(c.text));
  }
  // A refused command leaves no trace: the check comes before the button flash and before the
  // output is switched.
  EXPECT_TRUE(view_.flashes.isEmpty());
  EXPECT_TRUE(gpo_.isEmpty());
}

// Grid rows count from 1 and list entries from 0, so selecting row 3 cues entry 2. Entries before
// it become played, entry 2 goes on air and entry 3 stays ready.
TEST_F(PackageBuilderTest, CueSelectGoesOnLineFromTheSelectedRow) {
  settings_.MultiPointSettings.GpiOut1 = 4;
  builder_->state().MixMode = -1;
  for (int i = 0; i < 5; ++i) Add(1, Item("A", "ABCDEFGH"));
  // State 1 is left alone by cueing, just as it is when a list goes off line.
  builder_->list(1)[4].State = 1;
  builder_->SetListGridRow(3);
  bindings_.ChannelLoop[1] = -1;
  builder_->RunPackageCommand(2);

  const PackageList& l = builder_->list(1);
  EXPECT_EQ(l[0].State, item_state::kPlayed);
  EXPECT_EQ(l[1].State, item_state::kPlayed);
  EXPECT_EQ(l[2].State, item_state::kOnAir);
  EXPECT_EQ(l[3].State, item_state::kReady);
  EXPECT_EQ(l[4].State, 1);
  // A reference, not a copy, so the check of SingleItem after the second cue reads the new value.
  const PackageBuilderState& s = builder_->state();
  EXPECT_EQ(s.OnLine[1], -1);
  EXPECT_EQ(s.Starting[1], -1);
  EXPECT_EQ(s.SingleItem[1], 0);
  EXPECT_EQ(s.CurrentRow[1], 2);
  EXPECT_EQ(builder_->marks().InTaken[1], -1);
  // Cueing loads the marks from the item itself, 01:00:00:00 and 01:00:10:00, and shows both as
  // taken.
  EXPECT_EQ(view_.marks,
            (PackageMarkLabels{QStringLiteral("01:00:00:00"), QStringLiteral("01:00:10:00"),
                               kMarkTaken, kMarkTaken}));
  // Loop was switched on before the command; going on line turns it off.
  EXPECT_EQ(bindings_.ChannelLoop[1], 0);
  EXPECT_EQ(engines_.calls, QStringList{"start 1 1"});
  EXPECT_EQ(view_.on_line, kOnLineLit);
  EXPECT_EQ(knob_, (QStringList{"window 0", "1:1"}));
  EXPECT_EQ(gpo_, QStringList{"3 on"});
  EXPECT_EQ(view_.flashes, QStringList{"P2/9"});
  // Empties the record so that the checks on the second cue start at its first command.
  Got();

  // A second cue before the first settled stops the channel first; Cue ID plays one item.
  builder_->SetListGridRow(4);
  builder_->RunPackageCommand(3);
  const QStringList got = Got();
  // Stops the test here when too little was sent, as the two lines below index into the list.
  ASSERT_GE(got.size(), 2);
  EXPECT_EQ(got[0], QStringLiteral("1: 20 31 /0"));
  EXPECT_EQ(got[1], QStringLiteral("1: 40 20 /0"));
  EXPECT_EQ(s.SingleItem[1], -1);

  // The GPO goes off with the first of the three clear timers that names it.
  clock_.AdvanceMs(500);
  builder_->gpo_timers().Tick(clock_.MonotonicMs());
  EXPECT_EQ(gpo_.last(), QStringLiteral("3 off"));
}

// A seven-character short ID is refused, where the six and eight characters used by the other
// tests load. The button still flashes, but the list stays off line and the knob is not moved to
// the channel.
TEST_F(PackageBuilderTest, CueToTopIgnoresAnItemThatCannotLoad) {
  Add(1, Item("A", "ABCDEF7"));
  builder_->RunPackageCommand(1);
  EXPECT_EQ(builder_->state().OnLine[1], 0);
  EXPECT_TRUE(Got().isEmpty());
  EXPECT_EQ(view_.flashes, QStringList{"P1/9"});
  EXPECT_TRUE(knob_.isEmpty());
}

TEST_F(PackageBuilderTest, RowCommands) {
  for (const char* id : {"A", "B", "C"}) Add(1, Item(id, "ABCDEF"));
  // Joins the IDs of the rows in use, so one string shows order and deletions together and skips
  // empty rows.
  auto ids = [this] {
    QString out;
    for (const PackageItem& item : builder_->list(1)) {
      if (item.InUseSet()) out += item.Id;
    }
    return out;
  };
  builder_->SetListGridRow(1);
  builder_->RunPackageCommand(5);  // up from row 1: nothing
  EXPECT_EQ(ids(), QStringLiteral("ABC"));
  // Moves A from row 1 to row 2. The selection follows the item, so the delete further down
  // removes A and not B.
  builder_->RunPackageCommand(6);
  EXPECT_EQ(ids(), QStringLiteral("BAC"));
  EXPECT_EQ(builder_->list_grid_row(), 2);
  EXPECT_EQ(builder_->list(1)[1].Number, 1);  // numbers move with the items

  builder_->state().OnLine[1] = -1;
  // Deleting is refused while the list is on line, and the rows stay as they were.
  builder_->RunPackageCommand(7);
  EXPECT_EQ(dialogs_.Last(),
            QStringLiteral("Warning!|This function can't execute while the playlist is "
                           "on-line."));
  EXPECT_EQ(ids(), QStringLiteral("BAC"));
  builder_->state().OnLine[1] = 0;
  builder_->RunPackageCommand(7);
  EXPECT_EQ(ids(), QStringLiteral("BC"));

  // Mute Select: some tracks off turn all on; all on turn all off.
  builder_->list(1)[1].AudioLevel[2] = 0;
  builder_->RunPackageCommand(17);
  EXPECT_EQ(ItemAudioText(builder_->list(1)[1]), QString());
  builder_->RunPackageCommand(17);
  EXPECT_EQ(ItemAudioText(builder_->list(1)[1]), QStringLiteral("M-ALL"));

  builder_->RunPackageCommand(11);
  EXPECT_EQ(view_.flashes.last(), QStringLiteral("P11/9"));
}

// Saving puts the list into the first free bank. Banks 0 and 1 are taken, so it lands in index 2
// and is named after that index, Bank_2. The list rows are emptied afterwards.
TEST_F(PackageBuilderTest, BankSaveUpdateAndTheirFiles) {
  builder_->RunPackageCommand(13);
  EXPECT_EQ(dialogs_.Last(), QStringLiteral("No Data|There is no data in the playlist to save."));

  Add(1, Item("A", "ABCDEF"));
  builder_->banks()[0].InUse = -1;
  builder_->banks()[1].InUse = -1;
  builder_->state().OnLine[1] = -1;
  builder_->RunPackageCommand(14);
  EXPECT_EQ(builder_->banks()[2].Name, QStringLiteral("Bank_2"));
  EXPECT_EQ(view_.caption, QStringLiteral("Playlist ( Program Server 1 ) Bank_2"));
  EXPECT_FALSE(builder_->list(1)[0].InUseSet());
  EXPECT_EQ(builder_->state().OnLine[1], -1);  // the list stays on line
  EXPECT_EQ(auto_save_dates_, 1);
  PackageBankTable saved;
  // Reads the file back and compares whole tables, so a field lost in writing or reading would
  // show.
  ASSERT_TRUE(ReadBankFile(services_.auto_save_path, saved).ok);
  EXPECT_EQ(saved, builder_->banks());

  // Update writes over the bank of the selected grid row: rows show banks 0, 1 and 2.
  Add(1, Item("B", "ABCDEF"));
  builder_->SetBankGridRow(3);
  const QString named = dir_.filePath(QStringLiteral("named.BAF"));
  builder_->bank_file_path() = named;
  // With auto update on, the update also writes the named file, not just the auto-save file.
  builder_->SetAutoUpdate(true);
  builder_->RunPackageCommand(15);
  EXPECT_EQ(builder_->banks()[2].Items[0].Id, QStringLiteral("B"));
  EXPECT_EQ(builder_->banks()[2].Name, QStringLiteral("Bank_2"));
  EXPECT_TRUE(QFile::exists(named));
  // The builder keeps the write time of the file it has just written, and it must equal the third
  // of the file's times.
  std::array<foundation::FileTime, 3> times{};
  ASSERT_TRUE(foundation::GetFileTimes(named, times));
  EXPECT_EQ(builder_->bank_file_write_time(), times[2]);

  // A free bank is not written into.
  builder_->banks()[0].InUse = 0;
  builder_->banks()[1].InUse = 0;
  builder_->banks()[2].InUse = 0;
  builder_->banks()[5].Name = QStringLiteral("free");
  builder_->SetBankGridRow(1);
  builder_->RunPackageCommand(15);
  EXPECT_EQ(builder_->banks()[0].Items[0].Id, QString());

  // A named file that cannot be written is logged and the auto-save file is still written.
  builder_->bank_file_path() = dir_.filePath(QStringLiteral("no/such/named.BAF"));
  // Removed first so that its presence afterwards proves a new write, made despite the failure on
  // the named path.
  QFile::remove(services_.auto_save_path);
  builder_->DeleteBank(2);
  EXPECT_EQ(log_lines_.size(), 1);
  EXPECT_TRUE(QFile::exists(services_.auto_save_path));
}

// A path chosen for saving becomes the current bank file. Opening needs the privilege check to
// pass, and without it the chooser is not even shown.
TEST_F(PackageBuilderTest, BankFileDialogs) {
  const QString path = dir_.filePath(QStringLiteral("banks.BAF"));
  builder_->banks()[4].InUse = -1;
  files_.answer = path;
  builder_->SaveBankFileDialog();
  EXPECT_EQ(files_.asked.back().title, QStringLiteral("Save Bank File"));
  EXPECT_TRUE(files_.asked.back().save);
  EXPECT_EQ(builder_->bank_file_path(), path);

  bool allowed = false;
  // Set after the builder was made and still obeyed, so the builder has to work from services_
  // itself and not from a copy taken at construction.
  services_.joins.check_privilege = [&] { return allowed; };
  // Frees the bank in memory alone. The file still has it in use, so seeing -1 again after opening
  // proves that the table came from disk.
  builder_->banks()[4].InUse = 0;
  builder_->OpenBankFileDialog();
  EXPECT_EQ(files_.asked.size(), 1u);
  allowed = true;
  builder_->OpenBankFileDialog();
  EXPECT_EQ(files_.asked.back().title, QStringLiteral("Open Bank File"));
  EXPECT_EQ(builder_->banks()[4].InUse, -1);

  // A damaged file is refused with a message and the banks stay.
  QFile damaged(path);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  // The length is passed because the second byte is a null, which would otherwise end the text
  // after one byte.
  damaged.write("\x01\x00", 2);
  damaged.close();
  builder_->OpenBankFileDialog();
  EXPECT_TRUE(dialogs_.Last().startsWith(QStringLiteral("Error|Error! ( ")));
  EXPECT_EQ(builder_->banks()[4].InUse, -1);
}

// Command 3 takes the mark in and 4 the mark out. Until a mark out is taken it follows the mark in
// at the configured distance and is shown as used rather than taken.
TEST_F(PackageBuilderTest, MarksFromTheChannelAndTheTimeOfDay) {
  link_.Link(1).CurrentTimecode = QString();
  builder_->AddItemFromMarks(3);  // no time code yet: the button only flashes
  EXPECT_EQ(builder_->marks().InTaken[1], 0);
  EXPECT_EQ(view_.flashes, QStringList{"Z3/9"});

  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:00;00");
  builder_->AddItemFromMarks(3);
  EXPECT_EQ(view_.marks.in_text, QStringLiteral("10:00:00;00"));
  EXPECT_EQ(view_.marks.out_text, QStringLiteral("10:00:30;00"));
  EXPECT_EQ(view_.marks.in_colour, kMarkTaken);
  EXPECT_EQ(view_.marks.out_colour, kMarkUsed);
  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:05;00");
  builder_->AddItemFromMarks(4);
  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:02;00");
  builder_->AddItemFromMarks(3);
  // Without the taken mark out, the new mark in at 10:00:02;00 would have moved it to 10:00:32;00.
  EXPECT_EQ(view_.marks.out_text, QStringLiteral("10:00:05;00"));  // a red mark out stays
  EXPECT_EQ(builder_->marks().OutText[1], QStringLiteral("10:00:05;00"));

  builder_->AddItemFromMarks(9);  // In TOD: the clock's time of day, with colons
  EXPECT_TRUE(view_.marks.in_text.startsWith(QStringLiteral("10:00:0")));
  EXPECT_EQ(view_.marks.in_text.size(), 11);
  // The separator before the frames tells the two sources apart: the channel's time code has a
  // semicolon there, the time of day a colon.
  EXPECT_EQ(view_.marks.in_text[8], u':');

  // With no channel assigned the command ends before the flash, whereas a channel that merely
  // lacks a time code still flashes.
  bindings_.PackageProgramChannel[1] = 0;
  view_.flashes.clear();
  builder_->AddItemFromMarks(3);
  EXPECT_TRUE(view_.flashes.isEmpty());
}

// The shortest duration accepted is 59 frames at either rate: 10:00:01;29 is 30 + 29 = 59, and in
// PAL 10:00:02;09 is 50 + 9 = 59. One frame less is refused in both.
TEST_F(PackageBuilderTest, ItemsFromMarksAtBothRates) {
  link_.LoadedId(1) = "ABCDEFGH";
  link_.LoadedLongId(1) = QStringLiteral("LONG-ID");
  link_.LoadedClipInfo(1).Description = QStringLiteral("Story");
  link_.LoadedClipInfo(1).StartTc = QStringLiteral("09:00:00;00");
  link_.LoadedClipInfo(1).EndTc = QStringLiteral("11:00:00;00");
  struct Case {
    bool is_pal;
    const char* out;
    bool accepted;
  };
  const Case cases[] = {
      {false, "10:00:01;28", false},
      {false, "10:00:01;29", true},
      {true, "10:00:02;08", false},
      {true, "10:00:02;09", true},
  };
  for (const Case& c : cases) {
    settings_.IsPal = c.is_pal;
    // Row -1 empties the list, so the check on entry 0 cannot pass on an item that an earlier case
    // stored.
    DeleteListRow(builder_->list(1), -1);
    // A mark out still taken from the case before would not follow the new mark in, so the marks
    // start fresh.
    builder_->marks() = {};
    link_.Link(1).CurrentTimecode = QStringLiteral("10:00:00;00");
    builder_->AddItemFromMarks(3);
    link_.Link(1).CurrentTimecode = QString::fromLatin1(c.out);
    builder_->AddItemFromMarks(4);
    dialogs_.shown.clear();
    builder_->AddItemFromMarks(1);
    EXPECT_EQ(builder_->list(1)[0].InUseSet(), c.accepted) << c.out;
    if (!c.accepted) {
      EXPECT_EQ(dialogs_.Last(),
                QStringLiteral("Duration Error!|The minimum duration allowed is two "
                               "seconds."));
      continue;
    }
    const PackageItem& item = builder_->list(1)[0];
    EXPECT_EQ(item.Id, QStringLiteral("LONG-ID"));
    EXPECT_EQ(item.ShortId, QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(item.Description, QStringLiteral("Story"));
    EXPECT_EQ(item.InPoint, (ItemTime{0, 0, 0, 10}));
    // Turns the duration back into frames at the case's rate, so one number serves both.
    EXPECT_EQ(item.Duration.frames + item.Duration.seconds * (c.is_pal ? 25 : 30), 59);
    // A successful append releases the marks: the colour drops to used and the taken flag clears,
    // while the rejected cases leave the loop earlier.
    EXPECT_EQ(view_.marks.in_colour, kMarkUsed);
    EXPECT_EQ(builder_->marks().InTaken[1], 0);
  }

  // Marks out of order are refused while the clip's bounds are known, and pass without them.
  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:00;00");
  builder_->AddItemFromMarks(4);
  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:10;00");
  builder_->AddItemFromMarks(3);
  builder_->AddItemFromMarks(1);
  EXPECT_EQ(dialogs_.Last(),
            QStringLiteral("Warning!|Bad time code.  Please check your Mark In and Out "
                           "points."));
  link_.LoadedClipInfo(1).EndTc.clear();
  builder_->AddItemFromMarks(1);
  // Entry 0 still holds the item of the last case, so this one lands in entry 1. Its reversed
  // marks give a duration of zero, not a negative or wrapped one.
  EXPECT_EQ(builder_->list(1)[1].Duration, ItemTime{});

  // Update keeps the row's number and description.
  builder_->list(1)[0].Description = QStringLiteral("kept");
  builder_->SetListGridRow(1);
  link_.LoadedLongId(1) = QStringLiteral("NEW-ID");
  // The clip ID comes from what is loaded now. The description typed by the operator and the row
  // number are carried over from the old item.
  builder_->AddItemFromMarks(6);
  EXPECT_EQ(builder_->list(1)[0].Id, QStringLiteral("NEW-ID"));
  EXPECT_EQ(builder_->list(1)[0].Description, QStringLiteral("kept"));
  EXPECT_EQ(builder_->list(1)[0].Number, 1);
}

// No keeps the list on line but does not cancel the append. With the clip's end time cleared, the
// append gets past the mark checks although no marks were taken.
TEST_F(PackageBuilderTest, AppendingWhileOnLineAsksAndAppendsEitherWay) {
  on_air_[1] = true;
  builder_->state().OnLine[1] = -1;
  link_.LoadedClipInfo(1).EndTc.clear();
  builder_->AddItemFromMarks(1);
  dialogs_.Answer(BoxAnswer::kNo);
  EXPECT_EQ(builder_->state().OnLine[1], -1);
  EXPECT_TRUE(builder_->list(1)[0].InUseSet());

  // Starts at 1 because the append above already fills entry 0. The list is then taken off line,
  // so the full-list message comes without a question before it.
  for (int i = 1; i < kPackageRowCount; ++i) Add(1, Item("A", "ABCDEF"));
  builder_->state().OnLine[1] = 0;
  builder_->AddItemFromMarks(1);
  EXPECT_EQ(dialogs_.Last(), QStringLiteral("Warning!|The playlist is full."));
}

// The partner is cued along only if it has the same clip loaded; here STORY and OTHER differ, so
// channel 1 alone receives the command.
TEST_F(PackageBuilderTest, CueingToAMarkSendsOnlyToAFreeChannel) {
  settings_.ServerChannelSettings[1].ProtectChannel = 2;
  link_.LoadedLongId(1) = QStringLiteral("STORY");
  link_.LoadedLongId(2) = QStringLiteral("OTHER");
  link_.Link(1).CurrentTimecode = QStringLiteral("01:02:03;04");
  builder_->AddItemFromMarks(3);
  Got();
  builder_->AddItemFromMarks(7);
  EXPECT_EQ(Got(), QStringList{"1: 24 31 04 03 02 01 /0"});  // the partner has another clip

  link_.Status()[1].Recording = -1;
  builder_->AddItemFromMarks(7);
  link_.Status()[1].Recording = 0;
  settings_.ServerChannelSettings[1].KeyLock = true;
  builder_->AddItemFromMarks(7);
  // Covers both attempts above: one made while channel 1 was recording, the other while it was key
  // locked.
  EXPECT_TRUE(Got().isEmpty());

  settings_.ServerChannelSettings[1].KeyLock = false;
  on_air_[1] = true;
  builder_->AddItemFromMarks(0);
  dialogs_.Answer(BoxAnswer::kNo);
  EXPECT_TRUE(Got().isEmpty());
}

}  // namespace
}  // namespace playout

namespace playout {
namespace {

// Closing on idle and saving are separate: the timeout calls the close callback and leaves the
// description as it was.
TEST_F(PackageBuilderTest, TheDescriptionEditorSavesTrimmedAndClosesWhenIdle) {
  Add(1, Item("A", "ABCDEFGH"));
  builder_->list(1)[0].Description = QStringLiteral("old");
  int closed = 0;
  PackageDescriptionEdit edit(*builder_, clock_, /*non_dos_other=*/false, [&] { ++closed; });
  builder_->SetDescriptionEditTarget(true, 0);
  EXPECT_EQ(edit.Opened(), QStringLiteral("old"));
  clock_.AdvanceMs(9000);
  edit.TextChanged();  // typing starts the ten seconds again
  clock_.AdvanceMs(9000);
  // Eighteen seconds have passed since opening but just nine since the typing, so the editor stays
  // open. One more second reaches the limit exactly, and that is enough to close it.
  edit.Tick();
  EXPECT_EQ(closed, 0);
  clock_.AdvanceMs(1000);
  edit.Tick();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(builder_->list(1)[0].Description, QStringLiteral("old"));

  edit.Save(QStringLiteral("  new text  "));
  EXPECT_EQ(builder_->list(1)[0].Description, QStringLiteral("new text"));
  EXPECT_EQ(view_.rows[0].cells[8], QStringLiteral("new text"));

  // A bank's name changes the bank grid at once and no file.
  builder_->banks()[2].InUse = -1;
  // The flag picks a bank instead of a list row, and the index is that of the bank. The grid lists
  // banks in use, so bank 2 shows up in its first row.
  builder_->SetDescriptionEditTarget(false, 2);
  edit.Save(QStringLiteral("Evening"));
  EXPECT_EQ(builder_->banks()[2].Name, QStringLiteral("Evening"));
  EXPECT_EQ(view_.bank_rows[0].cells[1], QStringLiteral("Evening"));
  EXPECT_FALSE(QFile::exists(services_.auto_save_path));

  // A result of 0 means the key is swallowed. Without the restriction '#' passes unchanged; with
  // it '#' and 0xE9 are dropped and letters still pass.
  EXPECT_EQ(edit.FilterKey('#'), '#');
  PackageDescriptionEdit filtered(*builder_, clock_, /*non_dos_other=*/true, {});
  EXPECT_EQ(filtered.FilterKey('#'), 0);
  EXPECT_EQ(filtered.FilterKey(0xE9), 0);
  EXPECT_EQ(filtered.FilterKey('a'), 'a');
}

}  // namespace
}  // namespace playout
