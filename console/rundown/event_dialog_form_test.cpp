#include "console/rundown/event_dialog_form.h"

#include <gtest/gtest.h>

#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/rundown/grid_test_support.h"

namespace rundown {
namespace {

using serverlink::EventDialogControl;
using serverlink::EventDialogLamp;
using testing::ServerRow;
using testing::Time;

class FakeLookup : public EventLookupPort {
 public:
  int CurrentChannel() const override { return 6; }
  bool LongIdMode() const override { return long_id; }
  bool UnicodeMode() const override { return unicode; }
  void Send(int channel, const QByteArray& command, int tag) override {
    sent << QStringLiteral("%1/%2/%3")
                .arg(channel)
                .arg(tag)
                .arg(QString::fromLatin1(command.toHex(' ')));
  }
  void SendLongIdLookup(int channel, const QString& id, int tag) override {
    sent << QStringLiteral("%1/%2/CF C4 %3").arg(channel).arg(tag).arg(id);
  }
  void SetRequestedId(const QByteArray& id) override { requested = id; }

  bool long_id = false;
  bool unicode = false;
  QStringList sent;
  QByteArray requested;
};

class RecordingMessages : public foundation::OperatorMessages {
 public:
  void ShowWarning(const QString& text, const QString& title) override {
    shown << title + " | " + text;
  }
  QStringList shown;
};

class EventDialogTest : public ::testing::Test {
 protected:
  EventDialogTest() {
    InitStatusColourTypes(grid_);
    InitSelectColourTypes(grid_);
    LoadGridSettings(grid_, QStringLiteral("/nonexistent/KMQX_GRID.INI"), false, false);
    grid_.GridColumnHeaders[1] = "On Air";
    for (int n = 1; n <= 32; ++n) {
      settings_.ServerChannelSettings[static_cast<std::size_t>(n)].Label =
          QStringLiteral("Zyrk%1").arg(n);
    }
  }

  EventDialogForm& Open(int row, bool edit_existing, const QString& tag) {
    EXPECT_TRUE(PrepareEventDialog(shared_, store_, settings_, 2, row, 2, edit_existing));
    form_ = std::make_unique<EventDialogForm>(EventDialogParts{
        .rows = store_,
        .settings = settings_,
        .grid = grid_,
        .shared = shared_,
        .lookup = lookup_,
        .panel_channel = [](int, int panel) { return panel == 3 ? 0 : panel + 10; },
        .switcher_sources = [this] { return sources_; },
        .operator_privilege = [this] { return privileged_; },
        .messages = &messages_,
        .today = [] { return QDate(2024, 6, 7); },
        .restart_validate_timer = [this] { ++validate_restarts_; },
        .refresh_grid = [this](int playlist) { refreshed_ << playlist; }});
    form_->Load();
    form_->SetTag(tag);
    return *form_;
  }

  RundownStore store_;
  foundation::SettingsStore settings_;
  GridSettings grid_;
  EventDialogShared shared_;
  FakeLookup lookup_;
  RecordingMessages messages_;
  std::vector<SwitcherSource> sources_ = {{12, "CAM 1"}, {7, "VTR"}};
  bool privileged_ = true;
  int validate_restarts_ = 0;
  QList<int> refreshed_;
  std::unique_ptr<EventDialogForm> form_;
};

TEST_F(EventDialogTest, OpenersFillTheWorkingEvent) {
  settings_.PlaylistSettings[2].ManualStart = true;
  settings_.PlaylistSettings[2].AutoAdvance = true;
  store_.Event(2, 5) = ServerRow("HELD");
  ASSERT_TRUE(PrepareEventDialog(shared_, store_, settings_, 2, 5, 2, true));
  EXPECT_EQ(shared_.EditEvent, store_.Event(2, 5));
  ASSERT_TRUE(PrepareEventDialog(shared_, store_, settings_, 2, 6, 2, true));  // no event there
  EXPECT_EQ(shared_.EditEvent.InUse, 0);
  EXPECT_EQ(shared_.EditEvent.ManualStart, -1);
  EXPECT_EQ(shared_.EditEvent.TallyRoll, 0);
  EXPECT_EQ(shared_.EditEvent.TallyCueNext, -1);
  ASSERT_TRUE(PrepareEventDialog(shared_, store_, settings_, 2, 5, 9, false));
  EXPECT_EQ(shared_.EditEvent.InUse, 0);
  EXPECT_EQ(shared_.EditRow, 5);
  EXPECT_EQ(shared_.EventDialogPicture, 9);
  EXPECT_FALSE(PrepareEventDialog(shared_, store_, settings_, 5, 1, 2, true));
  EXPECT_FALSE(PrepareEventDialog(shared_, store_, settings_, 1, 1001, 2, true));
}

TEST_F(EventDialogTest, LoadShowsAServerEventAndLooksItsIdUp) {
  RundownEvent e = ServerRow("NEWS0001");
  e.Panel = 2;
  e.Segment = 7;
  e.MediaState = kMediaMissing2;
  e.AirTime = Time(10, 2, 3, 4);
  e.Som = Time(0, 0, 10, 0);
  e.Duration = Time(0, 1, 30, 12);
  e.TransitionSpeed = 0x35;
  e.RollSpeed = 9;
  e.TallyRoll = kSet;
  e.HardStart = kSet;
  store_.Event(2, 4) = e;
  EventDialogForm& form = Open(4, true, "1");
  const EventDialogControls& c = form.Controls();
  EXPECT_EQ(shared_.EventDialogPlaylist, 2);
  EXPECT_EQ(c.kind, kEventServer);
  EXPECT_EQ(c.id_text, "NEWS0001-07");
  EXPECT_EQ(c.sources, (QStringList{"Zyrk11", "Zyrk12", "", "Zyrk14"}));
  EXPECT_EQ(c.source_index, 1);
  EXPECT_EQ(c.description, "Story");
  EXPECT_EQ(c.air_time, "10:02:03:04");
  EXPECT_EQ(c.som, "00:00:10:00");
  EXPECT_EQ(c.duration, "00:01:30:12");
  EXPECT_EQ(c.transition, 3);
  EXPECT_EQ(c.speed, 5);
  EXPECT_EQ(c.roll_index, 0);
  EXPECT_TRUE(c.tally_roll);
  EXPECT_TRUE(c.hard_start);
  EXPECT_FALSE(c.manual_start);
  EXPECT_TRUE(c.id_enabled);
  EXPECT_EQ(c.time_caption, "On Air");
  EXPECT_EQ(c.id_caption, "ID");
  EXPECT_EQ(c.focus, EventDialogControls::Focus::kId);
  EXPECT_EQ(lookup_.sent, QStringList{"6/10/c8 4a 4e 45 57 53 30 30 30 31"});
  EXPECT_EQ(lookup_.requested, "NEWS0001");

  // Update stores the longer ID and no segment.
  ASSERT_TRUE(form.PressEnter());
  EXPECT_EQ(store_.Event(2, 4).Id, FixedText("NEWS0001-07", kIdWidth));
  EXPECT_EQ(store_.Event(2, 4).Segment, 0);

  e.MediaState = kMediaValidUnchecked;
  store_.Event(2, 4) = e;
  EXPECT_EQ(Open(4, true, "1").Controls().id_text, "NEWS0001");
}

TEST_F(EventDialogTest, LongIdLookupsAndEveryTypedChange) {
  lookup_.long_id = true;
  lookup_.unicode = true;
  EventDialogForm& form = Open(1, false, "0");
  EXPECT_TRUE(lookup_.sent.isEmpty());  // a new event has no ID yet
  form.SetIdText("A");
  form.SetIdText("AB ");
  EXPECT_EQ(lookup_.sent, (QStringList{"6/0/c8 b1 00 00 00 02 00 00 00 02", "6/10/CF C4 A",
                                       "6/0/c8 b1 00 00 00 02 00 00 00 02", "6/10/CF C4 AB"}));
  // An ID change resets the entry fields, which the reply then fills.
  form.SetDescription("typed");
  form.SetIdText("ABC");
  EXPECT_EQ(form.Controls().description, "");
  EXPECT_EQ(form.Controls().duration, "00:01:00:00");
  form.SetEventDialogText(EventDialogControl::kDuration, "00:00:20;00");
  form.SetEventDialogText(EventDialogControl::kDescription, "From server");
  form.LightEventDialogLamp(EventDialogLamp::kExpired);
  form.LightEventDialogLamp(EventDialogLamp::kStereo);
  EXPECT_EQ(form.Controls().duration, "00:00:20;00");
  EXPECT_EQ(form.Controls().description, "From server");
  EXPECT_EQ(form.Controls().expired_picture, 6);
  EXPECT_EQ(form.Controls().stereo_picture, 2);
  form.SetIdText("");  // empty: fields reset, no lookup
  EXPECT_EQ(form.Controls().expired_picture, 5);
  EXPECT_EQ(lookup_.sent.size(), 6);
}

TEST_F(EventDialogTest, TheLockHoldsUntilTheIdIsChanged) {
  RundownEvent e = ServerRow("LOCKED1");
  e.Lock = 1;
  store_.Event(2, 3) = e;
  EventDialogForm& form = Open(3, true, "1");
  EXPECT_TRUE(form.EventDialogLocked());
  EXPECT_TRUE(form.IsOpen(serverlink::IdDialog::kEventDialog));
  EXPECT_FALSE(form.IsOpen(serverlink::IdDialog::kIdInformation));
  form.SetIdText("LOCKED2");
  EXPECT_FALSE(form.EventDialogLocked());
}

TEST_F(EventDialogTest, SwitcherSourcesAndTheirLock) {
  RundownEvent e = ServerRow("0007");
  e.Device = kDeviceSwitcher;
  e.Lock = 1;
  store_.Event(2, 2) = e;
  EventDialogForm& form = Open(2, true, "1");
  const EventDialogControls& c = form.Controls();
  EXPECT_EQ(c.kind, kEventSwitcher);
  EXPECT_EQ(c.sources, (QStringList{"0012 ( CAM 1 )  ", "0007 ( VTR )  "}));
  EXPECT_EQ(c.source_index, 1);
  EXPECT_EQ(c.id_text, "0007 ( VTR )  ");
  EXPECT_FALSE(c.lock);  // its ID differs from the first source written at the kind change
  EXPECT_FALSE(c.id_enabled);
  EXPECT_TRUE(c.fields_enabled);
  EXPECT_EQ(c.focus, EventDialogControls::Focus::kDescription);
  EXPECT_TRUE(lookup_.sent.isEmpty());

  // A source no longer listed: the first is selected, the stored text stays.
  e.Id = FixedText("0099 ( OLD )", kIdWidth);
  store_.Event(2, 2) = e;
  EventDialogForm& again = Open(2, true, "1");
  EXPECT_EQ(again.Controls().source_index, 0);
  EXPECT_EQ(again.Controls().id_text, "0099 ( OLD )");
  again.SetDuration("00:00:05:00");
  ASSERT_TRUE(again.Store(false));
  const RundownEvent& stored = store_.Event(2, 2);
  EXPECT_EQ(stored.Id, FixedText("0099 ( OLD )", kIdWidth));
  EXPECT_EQ(stored.Type, kTypeServer);
  EXPECT_EQ(stored.Device, kDeviceSwitcher);
  EXPECT_EQ(stored.Panel, 255);
  EXPECT_EQ(stored.Panel2, 255);
  EXPECT_EQ(stored.MediaState, kMediaValidUnchecked);
}

TEST_F(EventDialogTest, ChecksBeforeStoring) {
  struct Case {
    int kind;
    const char* id;
    const char* duration;
    bool stored;
    const char* message;
  };
  const Case cases[] = {
      {kEventServer, "", "00:01:00:00", false, "Warning! | Please enter a valid ID!"},
      {kEventServer, "CLIP", "00:00:02:29", false,
       "Duration Problem | The minimum duration allowed for a primary event is configured at 3 "
       "seconds."},
      {kEventSwitcher, nullptr, "00:00:02:29", false,
       "Duration Problem | The minimum duration allowed for a primary event is configured at 3 "
       "seconds."},
      {kEventMemo, nullptr, "00:00:02:29", true, ""},
      {kEventServer, "CLIP", "00:00:03:00", true, ""},
      {kEventServer, "CLIP", "00:01:00:00", true, ""},
  };
  for (const Case& c : cases) {
    messages_.shown.clear();
    EventDialogForm& form = Open(1, false, "0");
    form.ChooseKind(c.kind);
    if (c.id != nullptr) form.SetIdText(QString::fromLatin1(c.id));
    form.SetDuration(QString::fromLatin1(c.duration));
    EXPECT_EQ(form.Store(true), c.stored) << c.kind << " " << c.duration;
    EXPECT_EQ(form.IsOpen(), !c.stored);
    EXPECT_EQ(messages_.shown.join(""), QString::fromLatin1(c.message));
  }
  privileged_ = false;
  EventDialogForm& form = Open(1, false, "0");
  form.SetIdText("CLIP");
  EXPECT_FALSE(form.Store(true));
  EXPECT_TRUE(form.IsOpen());
}

TEST_F(EventDialogTest, StoreWritesTheWholeRecord) {
  RundownEvent e = ServerRow("OLD");
  e.StoryKey = "KEY-1";
  e.Id2 = FixedText("SECOND", kIdWidth);
  e.ServerId = "SRV00001";
  e.Agency = "AP";
  e.Udf[1] = "u1";
  e.RunState = 10;
  e.MediaState = kMediaValid;
  e.TrailingText = "tail";
  e.TrailingTextLength = 4;
  store_.Event(2, 8) = e;
  EventDialogForm& form = Open(8, true, "1");
  form.ChooseSource(3);
  form.SetDescription("  New title ");
  form.SetAirTime("01:02:03:04");
  form.SetManualStart(true);
  form.SetLock(true);
  form.SetGpo(true);
  form.SetRollIndex(2);
  form.SetTransition(6);
  form.SetSpeed(4);
  ASSERT_TRUE(form.Store(false));

  const RundownEvent& s = store_.Event(2, 8);
  EXPECT_EQ(s.Type, kTypeServer);
  EXPECT_EQ(s.Device, kDeviceServer);
  EXPECT_EQ(s.Panel, 4);
  EXPECT_EQ(s.Device2, kDeviceServer);
  EXPECT_EQ(s.Panel2, 4);
  EXPECT_EQ(s.Title, FixedText("New title", kTitleWidth));
  EXPECT_EQ(s.AirTime, Time(1, 2, 3, 4));
  EXPECT_EQ(s.AirDate, QDate(2024, 6, 7));
  EXPECT_EQ(s.TransitionSpeed, 0x64);
  EXPECT_EQ(s.RollSpeed, 2);
  EXPECT_EQ(s.ManualStart, kSet);
  EXPECT_EQ(s.AutoStart, kClear);
  EXPECT_EQ(s.Gpo, kSet);
  EXPECT_EQ(s.Lock, 1);
  EXPECT_EQ(s.MediaState, kMediaUnknown);
  EXPECT_EQ(s.MediaState2, kMediaUnknown);
  EXPECT_EQ(s.InUse, 1);
  EXPECT_EQ(s.ReconcileKey, QString(12, u' '));
  EXPECT_EQ(s.ServerId, QString(8, u' '));
  EXPECT_EQ(s.ServerId2, QString(8, u' '));
  EXPECT_TRUE(s.Agency.isEmpty());
  EXPECT_TRUE(s.Udf[1].isEmpty());
  EXPECT_TRUE(s.TrailingText.isEmpty());
  EXPECT_EQ(s.TrailingTextLength, 0);
  EXPECT_EQ(s.RunState, 0);
  EXPECT_EQ(s.Reserved1, 255);
  EXPECT_EQ(s.Reserved4, 1);
  EXPECT_EQ(s.ReservedFlag3, kSet);
  EXPECT_EQ(s.ReservedFlag4, kSet);
  EXPECT_EQ(s.ReservedText8, QString(8, QChar(0xFF)));
  EXPECT_EQ(s.ReservedText6, QString(6, QChar(0xFF)));
  // What the store step does not write stays as the edited row had it.
  EXPECT_EQ(s.StoryKey, "KEY-1");
  EXPECT_EQ(s.Id2, FixedText("SECOND", kIdWidth));
  EXPECT_TRUE(s.ClientChanged.all());
  EXPECT_EQ(validate_restarts_, 1);
  EXPECT_EQ(refreshed_, QList<int>{2});
  EXPECT_EQ(shared_.EventDialogPlaylist, 0);
  EXPECT_FALSE(form.IsOpen(serverlink::IdDialog::kEventDialog));
}

TEST_F(EventDialogTest, EnterFollowsTheTagButtonsDoNot) {
  store_.Event(2, 1) = ServerRow("FIRST");
  store_.Event(2, 2) = ServerRow("SECOND");
  EventDialogForm& insert = Open(2, false, "0");
  insert.SetIdText("NEW");
  ASSERT_TRUE(insert.PressEnter());
  EXPECT_EQ(store_.Event(2, 2).Id, FixedText("NEW", kIdWidth));
  EXPECT_EQ(store_.Event(2, 3).Id, FixedText("SECOND", kIdWidth));

  EventDialogForm& update = Open(1, true, "1");
  update.SetIdText("CHANGED");
  ASSERT_TRUE(update.PressEnter());
  EXPECT_EQ(store_.Event(2, 1).Id, FixedText("CHANGED", kIdWidth));
  EXPECT_EQ(store_.Event(2, 2).Id, FixedText("NEW", kIdWidth));

  // Insert pressed in a dialog opened for editing inserts a copy.
  EventDialogForm& copy = Open(1, true, "1");
  ASSERT_TRUE(copy.Store(true));
  EXPECT_EQ(store_.Event(2, 1).Id, FixedText("CHANGED", kIdWidth));
  EXPECT_EQ(store_.Event(2, 2).Id, FixedText("CHANGED", kIdWidth));
}

TEST_F(EventDialogTest, InsertAtTheLastRowOfAFullPlaylist) {
  for (int row = 0; row <= kLastRow; ++row) store_.Event(2, row) = ServerRow(QString::number(row));
  EventDialogForm& form = Open(1000, false, "0");
  form.SetIdText("LAST");
  ASSERT_TRUE(form.Store(true));
  EXPECT_EQ(store_.Event(2, 1000).Id, FixedText("LAST", kIdWidth));
  EXPECT_EQ(store_.Event(2, 999).Id, FixedText("999", kIdWidth));
}

TEST_F(EventDialogTest, MemoKindAndClosing) {
  EventDialogForm& form = Open(1, false, "0");
  form.ChooseKind(kEventMemo);
  EXPECT_EQ(form.Controls().id_text, "Memo");
  EXPECT_FALSE(form.Controls().id_enabled);
  EXPECT_FALSE(form.Controls().fields_enabled);
  EXPECT_TRUE(lookup_.sent.isEmpty());
  form.SetDescription("Anchor intro");
  form.Close();
  EXPECT_EQ(shared_.EventDialogPlaylist, 0);
  // Replies after closing change nothing; nothing is stored.
  form.SetEventDialogText(EventDialogControl::kDescription, "late");
  EXPECT_EQ(form.Controls().description, "Anchor intro");
  EXPECT_FALSE(form.Store(true));
  EXPECT_FALSE(store_.Event(2, 1).in_use());

  EventDialogForm& memo = Open(1, false, "0");
  memo.ChooseKind(kEventMemo);
  memo.SetDescription("Anchor intro");
  ASSERT_TRUE(memo.Store(true));
  EXPECT_EQ(store_.Event(2, 1).Type, kTypeMemo);
  EXPECT_EQ(store_.Event(2, 1).Device, kDeviceAutoAlt);
  EXPECT_EQ(store_.Event(2, 1).Panel, 255);
  EXPECT_EQ(store_.Event(2, 1).MediaState, kMediaValidUnchecked);
  EXPECT_EQ(store_.Event(2, 1).Id, FixedText("Memo", kIdWidth));
}

}  // namespace
}  // namespace rundown
