/*
 * Drives a PackageReplayTab against a simulated server, with a table of angles in place of the
 * replay banks and a view that writes down what it is told to show. The tests place the selection
 * in the grids, call the tab as its buttons would, and read back the datagrams, the dialogs and
 * the calls kept by the banks and the view. Advance moves the clock and ticks the tab together,
 * which is how delayed play and the typing timeout are reached. The records pile up until they are
 * cleared, so a test that compares a whole record empties it first.
 */
#include "console/playout/package_replay_tab.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "console/foundation/settings_store.h"
#include "console/playout/package_sim_test_support.h"
#include "console/serverlink/clip_info.h"
#include "console/serverlink/id_flow_state.h"
#include "testing/text_printers.h"

namespace playout {
namespace {

// The replay banks as a table of angles, with grids that only remember their places.
class TableReplayBanks : public PackageReplayBanks {
 public:
  std::optional<PackageReplayAngle> Angle(int source, int bank, int clip,
                                          int angle) const override {
    // Nothing comes back in two ways. A place outside the grid, such as angle 0 in the label
    // column, gives no value, while a place inside it without an entry gives an angle with default
    // fields. The tests of the empty slot, the label column and the tool tip rely on both.
    if (angle < 1 || angle > 4 || bank < 0 || bank > 99 || clip < 0 || clip > 99) {
      return std::nullopt;
    }
    const auto it = angles.find({source, bank, clip, angle});
    return it != angles.end() ? it->second : PackageReplayAngle{};
  }
  // Setting up and filling the grids overwrite the places: both go back to 1, and FillBankGrid
  // then moves to the bank it was given. A tab that put a remembered place back before these calls
  // would lose it, and the source test would fail.
  void SetUpBankGrids() override {
    calls << QStringLiteral("setup");
    bank = {1, 1, 1};
    clip = {1, 1, 1};
  }
  void FillBankGrid(int source, int b) override {
    calls << QStringLiteral("bank %1 %2").arg(source).arg(b);
    bank = {1, b, 1};
  }
  void FillClipGrid(int source, int b) override {
    calls << QStringLiteral("clips %1 %2").arg(source).arg(b);
  }
  void BuildReplaySubClipId() override { calls << QStringLiteral("subclip id"); }
  PackageReplayPlace BankPlace() const override { return bank; }
  void SetBankPlace(const PackageReplayPlace& place) override { bank = place; }
  PackageReplayPlace ClipPlace() const override { return clip; }
  void SetClipPlace(const PackageReplayPlace& place) override { clip = place; }
  void ClearAndResetPeer(int peer) override { calls << QStringLiteral("reset %1").arg(peer); }

  std::map<std::tuple<int, int, int, int>, PackageReplayAngle> angles;
  PackageReplayPlace bank;
  PackageReplayPlace clip;
  QStringList calls;
};

// Source pictures and the connect button keep just their latest value, while the cue, sub-clip,
// marks and play updates are added to one list in order. A contains check on that list proves that
// an update came since the last clear, not that it is still the current one.
class RecordingReplayTabView : public PackageReplayTabView {
 public:
  void ShowSourcePictures(const std::array<int, 5>& p) override { pictures = p; }
  void ShowConnect(bool visible) override { connect_visible = visible; }
  void ShowCuePicture(int button, int picture) override {
    shown << QStringLiteral("cue%1=%2").arg(button).arg(picture);
  }
  void ShowSubClipPicture(int picture) override { shown << QStringLiteral("sub=%1").arg(picture); }
  void ShowCuedMarks(const QString& in, const QString& out) override {
    shown << QStringLiteral("marks %1 %2").arg(in, out);
  }
  void ShowPlayPicture(int picture) override { shown << QStringLiteral("play=%1").arg(picture); }
  void FocusClipGrid() override { ++clip_grid_focus; }
  PackageSubClipBoxes SubClipBoxes() const override { return boxes; }

  std::array<int, 5> pictures{};
  // Starts true, so the check for a hidden button passes only when the tab has really hidden it.
  bool connect_visible = true;
  QStringList shown;
  int clip_grid_focus = 0;
  PackageSubClipBoxes boxes;
};

class PackageReplayTabTest : public PackageSimTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    // The marks' replay modes read the tab's selection.
    services_.joins.channel_on_air = [this](int) { return on_air_; };
    // tab_ is looked up on each call because the builder is made before the tab, and one test
    // destroys the tab while a question is open. Without a tab there is no selection.
    services_.joins.selected_replay_clip = [this] {
      return tab_ ? tab_->SelectedClip() : std::nullopt;
    };
    builder_ = std::make_unique<PackageBuilder>(services_);
    tab_ = std::make_unique<PackageReplayTab>(
        PackageReplayServices{
            *builder_, settings_, clock_, link_, flows_, dialogs_, [this] { return privileged_; },
            [this] { return long_ids_; },
            [this](int c, const QString& t) { log_ << QStringLiteral("%1 %2").arg(c).arg(t); }},
        banks_, view_);
    // The index is the list number and slot 0 is a filler: list 1 has channel 1, list 2 has
    // channel 2. With list 1 as the program list, the replay buttons send to channel 1.
    bindings_.PackageProgramList = 1;
    bindings_.PackageProgramChannel = {0, 1, 2};
    BringOnLine();
    // Drops the traffic of coming on line, so that a test's first Sent holds only what its own
    // calls caused.
    Sent();
  }

  // Bank 3, clip 4, angle B of this console is selected and holds the clip.
  void SelectClip(const QString& in, const QString& out, const QString& sid = "REPL0001") {
    PackageReplayAngle a;
    a.short_id = sid;
    a.long_id = QStringLiteral("GOAL");
    a.mark_in = in;
    a.mark_out = out;
    a.description = QStringLiteral("Goal");
    // The key is source, bank, clip and angle. The bank place carries the bank as its second
    // number, and the clip place carries the clip and the angle as its second and third. If they
    // disagreed with the key, the tab would find an empty angle.
    banks_.angles[{0, 3, 4, 2}] = a;
    banks_.bank = {1, 3, 1};
    banks_.clip = {1, 4, 2};
  }

  // What the server received, with the ID lookups the shared collector leaves out as the
  // link's own.
  QStringList Sent() {
    Flush();
    QStringList out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      // The command starts after five bytes, with the channel number in byte 2, so a datagram
      // under six bytes has no command to report.
      if (d.data.size() < 6) continue;
      const QByteArray command = d.data.mid(5);
      // C8 4A lookups stay in even where IsLinkPoll would count them as polls, because loading a
      // clip is checked by that very command.
      if (!command.startsWith("\xC8\x4A") && serverlink::IsLinkPoll(command)) continue;
      if (serverlink::Hex(command).startsWith(QStringLiteral("C1 51"))) continue;
      out << QStringLiteral("%1: %2")
                 .arg(static_cast<std::uint8_t>(d.data[2]))
                 .arg(serverlink::Hex(command));
    }
    // Clearing makes each call return just the traffic since the one before, so a bare Sent() also
    // serves to throw traffic away.
    sim_.ClearReceived();
    return out;
  }

  // Steps of 100 ms give the tab its ticks along the way, where one big jump would give it a
  // single tick. A span that is not a multiple of 100 is rounded up: 250 moves the clock by 300.
  void Advance(std::int64_t ms) {
    for (std::int64_t t = 0; t < ms; t += 100) {
      clock_.AdvanceMs(100);
      tab_->Tick();
    }
  }

  serverlink::IdFlowState flows_;
  TableReplayBanks banks_;
  RecordingReplayTabView view_;
  // Declared after the flows, the banks and the view that it is given, so it is destroyed before
  // them.
  std::unique_ptr<PackageReplayTab> tab_;
  bool privileged_ = true;
  bool long_ids_ = false;
  bool on_air_ = false;
  QStringList log_;
};

TEST_F(PackageReplayTabTest, SourcesKeepTheirGridPlacesAndShowConnectForPeersOnly) {
  // The chosen source changes its own entry: with source 2, index 2 shows 40 instead of 3, and
  // index 0 falls back from 76 to 74.
  EXPECT_EQ(ReplaySourcePictures(2), (std::array<int, 5>{74, 1, 40, 5, 7}));
  EXPECT_EQ(ReplaySourcePictures(0), (std::array<int, 5>{76, 1, 3, 5, 7}));

  tab_->ChooseReplaySource(1);
  EXPECT_TRUE(view_.connect_visible);
  EXPECT_EQ(view_.pictures[1], 39);
  // On peer 1 the operator goes to bank 7, clip row 12.
  banks_.bank = {5, 7, 1};
  tab_->BankChanged();
  banks_.clip = {9, 12, 3};
  tab_->ClipChanged();
  tab_->ChooseReplaySource(0);
  EXPECT_FALSE(view_.connect_visible);
  EXPECT_EQ(view_.pictures[0], 76);
  // Source 0 has its own places, untouched by the moves made on peer 1.
  EXPECT_EQ(banks_.bank, (PackageReplayPlace{1, 1, 1}));
  banks_.calls.clear();
  tab_->ChooseReplaySource(1);
  EXPECT_EQ(banks_.bank, (PackageReplayPlace{5, 7, 1}));
  EXPECT_EQ(banks_.clip, (PackageReplayPlace{9, 12, 3}));
  // The order matters. The bank grid is filled from bank 1, but the clips are filled for bank 7,
  // the remembered one, so the bank place has to be back before the clips are asked for.
  EXPECT_EQ(banks_.calls, QStringList({"setup", "bank 1 1", "clips 1 7", "subclip id"}));
  EXPECT_EQ(builder_->focus_area(), 4);
  EXPECT_GT(view_.clip_grid_focus, 0);
}

TEST_F(PackageReplayTabTest, ConnectChecksTheAddressThenAsksAndResetsThePeer) {
  // Only the name is set, so the connect has to stop at the address before it asks anything.
  settings_.ReplaySettings.RemoteNames[3] = QStringLiteral("Truck");
  tab_->ChooseReplaySource(3);
  tab_->ConnectReplayPeer();
  EXPECT_EQ(dialogs_.Last(), QStringLiteral("Error.  IP address not valid!|This Vortan remote has "
                                            "not been configured correctly.  Please check your "
                                            "settings."));
  EXPECT_FALSE(banks_.calls.contains(QStringLiteral("reset 3")));

  settings_.ReplaySettings.RemoteIp[3] = QStringLiteral("10.0.0.3");
  tab_->ConnectReplayPeer();
  EXPECT_EQ(dialogs_.Last(),
            QStringLiteral("Connect / Reconnect ?|Are you sure you would like to connect / "
                           "reconnect to Vortan Truck at IP address 10.0.0.3?"));
  dialogs_.Answer(station::BoxAnswer::kNo);
  // A contains check, because choosing the source has already logged its own grid calls. For the
  // Yes answer the log is cleared first, so that the exact order can be compared: the reset, then
  // the rebuilt grids.
  EXPECT_FALSE(banks_.calls.contains(QStringLiteral("reset 3")));
  banks_.calls.clear();
  tab_->ConnectReplayPeer();
  dialogs_.Answer(station::BoxAnswer::kYes);
  EXPECT_EQ(banks_.calls, QStringList({"reset 3", "setup", "bank 3 1"}));
}

TEST_F(PackageReplayTabTest, CueLoadsOrCuesTheAngleAndRefusesShortClips) {
  struct Case {
    const char* name;
    QString in, out;
    QString loaded;
    QStringList sent;
    QString message;
  };
  // At 30 frames a second, 10:00:01;28 lies 30 + 28 = 58 frames after the mark in and 10:00:01;29
  // lies 59, so the rows sit on both sides of the shortest length accepted. The load is C8 4A and
  // the short ID in ASCII, 52 45 50 4C being REPL. The cue ends with the mark in, 00 00 00 10,
  // frames first and hours last.
  const std::vector<Case> cases = {
      {"58 frames apart",
       "10:00:00;00",
       "10:00:01;28",
       "",
       {},
       "Duration Error!|" + package_text::kTooShort},
      {"out before in",
       "10:00:05;00",
       "10:00:01;00",
       "",
       {},
       "Warning!|" + package_text::kBadTimecode},
      {"59 frames load with tag 15",
       "10:00:00;00",
       "10:00:01;29",
       "",
       {"1: C8 4A 52 45 50 4C 30 30 30 31"},
       ""},
      {"already loaded: cue to the mark in",
       "10:00:00;00",
       "10:00:01;29",
       "REPL0001",
       {"1: 24 31 00 00 00 10"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.shown.clear();
    view_.shown.clear();
    SelectClip(c.in, c.out);
    link_.LoadedId(1) = c.loaded.toLatin1();
    tab_->CueReplayClip(1);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(dialogs_.Last(), c.message);
    // The marks appear exactly when a command went out, so a refused clip must not be shown as
    // cued.
    EXPECT_EQ(view_.shown.contains(QStringLiteral("marks 10:00:00;00 10:00:01;29")),
              !c.sent.isEmpty());
  }
  // These are left over from the accepted rows. Times hold two decimal digits in a byte, in the
  // order frames, seconds, minutes, hours: 29 01 00 10 is the mark out 10:00:01;29.
  EXPECT_EQ(flows_.loads.pending_load_id[1], QStringLiteral("REPL0001"));
  EXPECT_EQ(flows_.loads.pending_cue_time[1].toHex(), QByteArray("00000010"));
  EXPECT_EQ(builder_->pending_load_out(1).toHex(), QByteArray("29010010"));

  // An empty slot counts both marks as 0 frames: the minimum duration refuses it.
  dialogs_.shown.clear();
  banks_.clip = {1, 50, 1};
  tab_->CueReplayClip(1);
  EXPECT_EQ(dialogs_.Last(), "Duration Error!|" + package_text::kTooShort);
  // A short ID that is not 8 characters passes the checks but sends nothing.
  SelectClip("10:00:00;00", "10:00:05;00", "SHORT");
  tab_->CueReplayClip(1);
  EXPECT_TRUE(Sent().isEmpty());
  // No program channel, or a locked one: nothing, not even a message.
  dialogs_.shown.clear();
  // Index 1 is the program list. It first has no channel and is then pointed at channel 2, whose
  // key is locked.
  bindings_.PackageProgramChannel[1] = 0;
  tab_->CueReplayClip(2);
  settings_.ServerChannelSettings[2].KeyLock = true;
  bindings_.PackageProgramChannel[1] = 2;
  tab_->CueReplayClip(2);
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_FALSE(tab_->play_pending());
}

TEST_F(PackageReplayTabTest, ACueOnAnOnAirListAsksFirst) {
  SelectClip("10:00:00;00", "10:00:05;00");
  link_.LoadedId(1) = "REPL0001";
  // Flags in the builder state use -1 for set and 0 for clear.
  builder_->state().OnLine[1] = -1;
  on_air_ = true;
  // No leaves the list on line, and the cue goes on.
  tab_->CueReplayClip(1);
  EXPECT_TRUE(Sent().isEmpty());
  dialogs_.Answer(station::BoxAnswer::kNo);
  EXPECT_EQ(Sent(), QStringList({"1: 24 31 00 00 00 10"}));
  EXPECT_EQ(builder_->state().OnLine[1], -1);
  // The window closes while the question stands: the answer sends nothing.
  tab_->CueReplayClip(1);
  // The stored answer outlives the tab, so it must notice that the tab is gone before it touches
  // anything.
  tab_.reset();
  dialogs_.Answer(station::BoxAnswer::kYes);
  EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(PackageReplayTabTest, CueAndPlayWaitsForTheLockThenPlaysOrGivesUpAfterAMinute) {
  SelectClip("10:00:00;00", "10:00:05;00");
  link_.LoadedId(1) = "REPL0001";
  tab_->CueReplayClip(2);
  // Button 2 sends its cue at the click; the play comes later, out of Tick.
  EXPECT_EQ(Sent(), QStringList({"1: 24 31 00 00 00 10"}));
  EXPECT_TRUE(view_.shown.contains(QStringLiteral("cue2=14")));
  EXPECT_EQ(tab_->bank_play_channel(), 1);
  settings_.ServerChannelSettings[1].KeyLock = true;
  privileged_ = false;  // asked once, at the click
  // Three seconds pass with the key locked, and the play stays pending instead of being dropped.
  Advance(3000);
  EXPECT_TRUE(Sent().isEmpty());
  EXPECT_TRUE(view_.shown.contains(QStringLiteral("cue2=13")));
  settings_.ServerChannelSettings[1].KeyLock = false;
  Advance(500);
  // One play is three commands, play, still, play, the same sequence that PackageRunEngine::Play
  // sends.
  EXPECT_EQ(Sent(), QStringList({"1: 20 01", "1: 20 60", "1: 20 01"}));
  EXPECT_FALSE(tab_->play_pending());
  EXPECT_TRUE(view_.shown.contains(QStringLiteral("play=33")));

  privileged_ = true;
  // The new click asks for the privilege again, so it has to be back first.
  tab_->CueReplayClip(2);
  Sent();
  settings_.ServerChannelSettings[1].KeyLock = true;
  // The limit is tested from both sides: still pending after 59 s, given up at 60 s.
  Advance(59000);
  EXPECT_TRUE(tab_->play_pending());
  Advance(1000);
  EXPECT_FALSE(tab_->play_pending());
  ASSERT_FALSE(log_.isEmpty());
  EXPECT_TRUE(log_.back().startsWith(QStringLiteral("1 replay bank cue and play given up")));
  settings_.ServerChannelSettings[1].KeyLock = false;
  // Unlocking after the limit must not bring the abandoned play back to life.
  Advance(1000);
  EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(PackageReplayTabTest, FastSubClipChecksItsBoxesThenAsksForTheId) {
  SelectClip("10:00:00;00", "10:00:05;00");
  struct Case {
    const char* name;
    QString id;
    QString message;
  };
  // Both rows carry spaces to show that the ID is trimmed before it is checked: three spaces count
  // as empty, and " GOAL " equals the parent's GOAL.
  const std::vector<Case> refusals = {
      {"empty", "   ", "Warning!|Please enter a valid ID!"},
      {"the parent's long ID", " GOAL ",
       "Warning!|ID name cannot be the same as the parent.  Please enter a different name."},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.name);
    view_.boxes.sub_id = c.id;
    tab_->MakeFastSubClip();
    EXPECT_EQ(dialogs_.Last(), c.message);
    EXPECT_TRUE(Sent().isEmpty());
  }

  // Short IDs: the padded ID is looked up with tag 6 and kept as the sub-clip slot's request.
  view_.boxes = {QStringLiteral("SUB1"),
                 QStringLiteral(" Save "),
                 QStringLiteral("AP"),
                 {QString(), QStringLiteral("f1"), {}, {}, QStringLiteral("f4")}};
  tab_->MakeFastSubClip();
  EXPECT_EQ(Sent(), QStringList({"1: C8 4A 53 55 42 31 00 00 00 00"}));
  EXPECT_EQ(link_.LoadedClipInfo(serverlink::kSubClipSlot).RequestedId,
            QByteArray("SUB1\0\0\0\0", 8));
  const serverlink::SubClipFlow& sub = flows_.sub_clip;
  EXPECT_EQ(sub.channel, 1);
  EXPECT_EQ(sub.parent_id, QStringLiteral("REPL0001"));
  // The length is passed because the padding is made of zero bytes; without it the string would
  // end after SUB1 and the comparison would fail.
  EXPECT_EQ(sub.short_id, QString::fromLatin1("SUB1\0\0\0\0", 8));
  EXPECT_EQ(sub.description, QStringLiteral("Save"));
  EXPECT_EQ(sub.start_tc, QStringLiteral("10:00:00;00"));
  EXPECT_EQ(sub.end_tc, QStringLiteral("10:00:05;00"));
  EXPECT_EQ(sub.user_fields[4], QStringLiteral("f4"));
  EXPECT_TRUE(view_.shown.contains(QStringLiteral("sub=10")));

  // The exchange still runs: a second sub-clip is refused and the record kept.
  dialogs_.shown.clear();
  view_.boxes.sub_id = QStringLiteral("SUB2");
  tab_->MakeFastSubClip();
  EXPECT_EQ(dialogs_.Last(), QStringLiteral("Warning!|") + replay_tab_text::kSubClipBusy);
  EXPECT_EQ(flows_.sub_clip.short_id, QString::fromLatin1("SUB1\0\0\0\0", 8));
  EXPECT_TRUE(Sent().isEmpty());

  // Long IDs, Unicode on, on the console's current channel: the preamble, then the last 32
  // characters (the link sends them wide, with their length in bytes).
  flows_.sub_clip.step_done = true;
  long_ids_ = true;
  settings_.UnicodeMode = true;
  // With no channel for the program list, the request goes to the link's current channel, hence
  // the prefix 2 below.
  bindings_.PackageProgramChannel[1] = 0;
  link_.SetCurrentChannel(2);
  // Trimming has to come before the cut. The 42 characters shrink to 40, and the last 32 are then
  // all B; cutting first would leave 30 of them and two spaces. Sent wide, 32 characters take 64
  // bytes, which is the 40 in the command.
  view_.boxes.sub_id = QStringLiteral("A").repeated(8) + QStringLiteral("B").repeated(32) + "  ";
  tab_->MakeFastSubClip();
  EXPECT_EQ(Sent(),
            QStringList({"2: C8 B1 00 00 00 02 00 00 00 02",
                         "2: CF C4 40 " + QStringLiteral("42 00 ").repeated(31) + "42 00"}));
  EXPECT_EQ(flows_.sub_clip.long_id, QStringLiteral("B").repeated(32));
  // The short ID of the earlier request must not linger in a long-ID record.
  EXPECT_TRUE(flows_.sub_clip.short_id.isEmpty());
}

TEST_F(PackageReplayTabTest, AppendAndInsertMakeItemsOfTheSelectedAngle) {
  SelectClip("10:00:00;00", "10:00:05;00");
  builder_->AddItemFromMarks(11);
  const PackageItem& item = builder_->list(1)[0];
  ASSERT_TRUE(item.InUseSet());
  EXPECT_EQ(item.Id, QStringLiteral("GOAL"));
  EXPECT_EQ(item.ShortId, QStringLiteral("REPL0001"));
  EXPECT_EQ(item.Description, QStringLiteral("Goal"));
  // ItemTime counts frames, seconds, minutes, hours, so the out point 10:00:05;00 is {0, 5, 0,
  // 10}.
  EXPECT_EQ(item.InPoint, (ItemTime{0, 0, 0, 10}));
  EXPECT_EQ(item.OutPoint, (ItemTime{0, 5, 0, 10}));

  // The label column names no angle: its empty marks are refused as too short.
  banks_.clip = {1, 4, 0};
  // The selection still has a value although the banks return none for angle 0, so the refusal
  // comes from the length check and not from a missing clip.
  ASSERT_TRUE(tab_->SelectedClip().has_value());
  builder_->AddItemFromMarks(12);
  EXPECT_EQ(dialogs_.Last(), "Duration Error!|" + package_text::kTooShort);
  EXPECT_FALSE(builder_->list(1)[1].InUseSet());
}

TEST_F(PackageReplayTabTest, TheClipToolTipIsEmptyOverAnEmptyAngle) {
  SelectClip("10:00:00;00", "10:00:05;00");
  banks_.angles[{0, 3, 4, 2}].saved_at = QStringLiteral("12:00:01");
  EXPECT_EQ(tab_->ClipToolTip(4, 2),
            QStringLiteral("ID:GOAL IN:10:00:00;00 OUT:10:00:05;00 @:12:00:01"));
  // Clip 5 is inside the grid but empty, and angle 0 is outside it; both must give no text at all.
  EXPECT_EQ(tab_->ClipToolTip(5, 2), QString());
  EXPECT_EQ(tab_->ClipToolTip(4, 0), QString());
}

TEST_F(PackageReplayTabTest, TypingHoldsTheFocusInTheBoxesForFiveSeconds) {
  tab_->SubClipBoxTouched();
  Advance(4000);
  tab_->SubClipBoxTouched();  // a keystroke starts the wait again
  // Eight seconds after the first touch but only four after the second, so the boxes keep the
  // focus.
  Advance(4000);
  EXPECT_TRUE(tab_->typing());
  EXPECT_EQ(view_.clip_grid_focus, 0);
  Advance(1000);
  EXPECT_FALSE(tab_->typing());
  EXPECT_EQ(view_.clip_grid_focus, 1);
  // Leaving a box ends the typing state at once, without waiting for the timeout.
  tab_->SubClipBoxTouched();
  tab_->SubClipBoxLeft();
  EXPECT_FALSE(tab_->typing());
}

}  // namespace
}  // namespace playout
