// The digitise run as a state machine over the rows: what each tick sends to the channel and the
// VTR, on the manual clock with recording stand-ins for both senders.

#include "console/windows/digitise_run.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "console/foundation/station/operator_dialogs.h"
#include "platform/clock.h"

namespace windows {
namespace {

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')).toUpper(); }

class AnsweringDialogs : public station::OperatorDialogs {
 public:
  void ShowMessage(const station::MessageSpec& message,
                   std::function<void(station::BoxAnswer)> continuation) override {
    shown << message.text;
    defaults << message.default_answer;
    const station::BoxAnswer answer = answers.empty() ? station::BoxAnswer::kYes : answers.front();
    if (!answers.empty()) answers.pop_front();
    if (continuation) continuation(answer);
  }
  QStringList shown;
  QList<station::BoxAnswer> defaults;
  std::deque<station::BoxAnswer> answers;
};

class NullRunView : public DigitiseRunView {
 public:
  void ShowRun() override {}
};

// What the simulated devices report; the stand-in senders record what went out.
struct Devices {
  bool vtr_cued = true;
  bool channel_cued = true;
  bool servo = true;
  bool recording = false;
  // The channel starts recording when the record command arrives, and the server ends it.
  bool record_on_command = true;
  std::set<QString> ids_refused;
  bool id_answers = true;  // the add-ID exchange ends at once
  bool lookup_answers = true;
  int timecode_mode = 0;
  std::int64_t play_delay_ms = 0;  // how long the play waits in the link's queue
};

class DigitiseRunTest : public ::testing::Test {
 protected:
  DigitiseRunTest() {
    grid_.SetUp(false, false);
    AddRow(1, "TAPE1", "01:00:10;00", "01:00:20;00", "00:00:10;00");
    AddRow(2, "TAPE2", "01:01:00;00", "01:01:05;00", "00:00:05;00");
    ports_.now_ms = [this] { return clock_.MonotonicMs(); };
    ports_.long_id_mode = [] { return false; };
    ports_.unicode_mode = [] { return false; };
    ports_.is_pal = [] { return false; };
    ports_.pre_roll = [this](int) { return pre_roll_; };
    ports_.vtr_cue_complete = [this](int) { return dev_.vtr_cued; };
    ports_.vtr_servo_lock = [this](int) { return dev_.servo; };
    ports_.channel_cue_complete = [this](int) { return dev_.channel_cued; };
    ports_.channel_recording = [this](int) { return dev_.recording; };
    ports_.channel_timecode_mode = [this](int) { return dev_.timecode_mode; };
    ports_.channel_loaded_id = [](int) { return QByteArray("LOADED01"); };
    ports_.forget_info_request = [this](int ch) { log_ << QStringLiteral("forget %1").arg(ch); };
    ports_.begin_record_lookup = [this](int ch, const QString& id) {
      log_ << QStringLiteral("cue id %1 [%2]").arg(ch).arg(QString(id).replace(QChar(0), u'.'));
      ready_ = false;
    };
    ports_.record_id_ready = [this](int) { return ready_; };
    ports_.id_done = [this] { return id_done_; };
    ports_.id_added = [this] { return id_added_; };
    ports_.send_channel = [this](int ch, const QByteArray& payload, int tag, bool head) {
      log_ << QStringLiteral("CH%1 %2%3: %4")
                  .arg(ch)
                  .arg(tag)
                  .arg(head ? QStringLiteral(" head") : QString())
                  .arg(Hex(payload));
      if (payload.startsWith("\xA8\x18") || payload.startsWith("\xCF\xC4")) {
        ready_ = dev_.lookup_answers;
      }
      if (head && payload == QByteArray("\x20\x02", 2) && dev_.record_on_command) {
        dev_.recording = true;
      }
    };
    ports_.send_vtr = [this](int vtr, const QByteArray& payload, int tag) {
      log_ << QStringLiteral("VTR%1 %2: %3").arg(vtr).arg(tag).arg(Hex(payload));
      if (tag >= 11) play_sent_ = clock_.MonotonicMs() + dev_.play_delay_ms;
    };
    ports_.play_send_time = [this](int) {
      return play_sent_ <= clock_.MonotonicMs() ? play_sent_ : std::int64_t{-1};
    };
    ports_.set_run_channel = [this](int, int ch) { run_channel_ = ch; };
    Join(run_, grid_, 4, 3);
    run_.use_vtr_timecode = [this] { return chk_tc_; };
  }

  // A run's window: its VTR and channel, its row checks and its add-ID exchange on `grid`.
  void Join(DigitiseRun& run, ListGrid& grid, int vtr, int channel) {
    run.vtr = [vtr] { return vtr; };
    run.channel = [channel] { return channel; };
    run.validate_row = [this](int) { return rows_valid_; };
    run.prepare_id = [this, &grid](int row) {
      log_ << QStringLiteral("add id %1").arg(grid.Cell(row, list_col::kId));
      id_done_ = dev_.id_answers;
      id_added_ = !dev_.ids_refused.count(grid.Cell(row, list_col::kId));
    };
  }

  void AddRow(int row, const char* id, const char* start, const char* end, const char* duration) {
    if (row >= grid_.Rows()) grid_.AppendRow();
    grid_.SetRowCells(row, {"1", id, QStringLiteral("Desc %1").arg(row), start, end, duration, "",
                            "", "", "0", "", "", ""});
  }

  // Moves the clock 1 ms at a time, ticking whenever the run is due.
  void Run(std::int64_t ms) {
    for (std::int64_t t = 0; t < ms; ++t) {
      clock_.AdvanceMs(1);
      for (DigitiseRun* run : runs_) {
        const std::int64_t due = run->NextDueMs();
        if (due >= 0 && clock_.MonotonicMs() >= due) run->Tick();
      }
    }
  }
  // One recording-pass tick later; what it logged.
  QStringList Step() {
    log_.clear();
    Run(kDigitiseStepMs);
    return log_;
  }
  // Starts a run and lets the add-ID pass create both IDs.
  void StartAndAddIds() {
    run_.PillOne();
    Run(1 + 2 * kDigitiseStepMs);
    ASSERT_TRUE(run_.Running());
  }

  platform::ManualClock clock_;
  AnsweringDialogs dialogs_;
  AddIdGate gate_;
  DigitiseRunPorts ports_{dialogs_, gate_};
  ListGrid grid_{ListKind::kDigitise};
  NullRunView view_;
  DigitiseRun run_{1, ports_, grid_, view_};
  // The runs the clock ticks.
  std::vector<DigitiseRun*> runs_{&run_};
  Devices dev_;
  QString pre_roll_ = QStringLiteral("00:00:05;00");
  bool chk_tc_ = true;
  bool rows_valid_ = true;
  bool ready_ = false;
  bool id_done_ = true;
  bool id_added_ = false;
  std::int64_t play_sent_ = -1;
  int run_channel_ = 0;
  QStringList log_;
};

TEST_F(DigitiseRunTest, StartChecksNoRowsAndAsksWithNoAsDefault) {
  grid_.SetCell(1, list_col::kCheck, "0");
  grid_.SetCell(2, list_col::kCheck, "");
  run_.PillOne();
  EXPECT_EQ(dialogs_.shown, QStringList{digitise_text::kNoRows});
  grid_.SetCell(2, list_col::kCheck, "1");
  dialogs_.answers = {station::BoxAnswer::kNo};
  run_.PillOne();
  EXPECT_EQ(dialogs_.shown.last(), digitise_text::kReady);
  EXPECT_EQ(dialogs_.defaults.last(), station::BoxAnswer::kNo);
  EXPECT_FALSE(run_.Running());
  // A failed row check stops before the question.
  rows_valid_ = false;
  dialogs_.shown.clear();
  run_.PillOne();
  EXPECT_TRUE(dialogs_.shown.isEmpty());
}

TEST_F(DigitiseRunTest, AddIdPassMarksCreatedAndRefusedRowsThenRecordsOnlyCreatedOnes) {
  dev_.ids_refused = {"TAPE1"};
  grid_.AppendRow();  // an unchecked blank row costs nothing in the add-ID pass
  run_.PillOne();
  EXPECT_EQ(run_.PillCaption(), digitise_text::kStopAll);
  EXPECT_EQ(run_channel_, 3);
  Run(1);
  EXPECT_EQ(log_, QStringList{"add id TAPE1"});
  EXPECT_EQ(run_.status(), "Adding ID to Arkivo. TAPE1");
  Run(kDigitiseStepMs);
  EXPECT_EQ(run_.RowState(1), 0);
  Run(kDigitiseStepMs);
  EXPECT_EQ(run_.RowState(2), 1);
  EXPECT_EQ(run_.Row(), 1);
  // Row 1 (state 0) is skipped in one tick, row 2 starts its lookup the next.
  EXPECT_TRUE(Step().isEmpty());
  EXPECT_EQ(Step(), (QStringList{"cue id 3 [TAPE2...]", "CH3 8: A8 18 54 41 50 45 32 00 00 00"}));

  // Every ID refused: the run ends after the add-ID pass with its last status.
  ListGrid other_grid = grid_;
  DigitiseRun other(2, ports_, other_grid, view_);
  Join(other, other_grid, 4, 5);
  runs_ = {&other};
  dev_.ids_refused = {"TAPE1", "TAPE2"};
  other.PillOne();
  Run(1 + 3 * kDigitiseStepMs);
  EXPECT_FALSE(other.Running());
  EXPECT_EQ(other.PillCaption(), digitise_text::kDigitize);
  EXPECT_EQ(other.status(), "Adding ID to Arkivo. TAPE2");
}

TEST_F(DigitiseRunTest, ARowRecordsThroughEveryStateInOrder) {
  StartAndAddIds();
  const QString cue = "VTR4 0: 24 31 00 05 00 01 5B";  // 01:00:10;00 less 5 s
  EXPECT_EQ(Step(), (QStringList{"cue id 3 [TAPE1...]", "CH3 8: A8 18 54 41 50 45 31 00 00 00"}));
  EXPECT_EQ(run_.status(), "Preparing ID: TAPE1");
  EXPECT_TRUE(Step().isEmpty());  // 2: the lookup was answered
  EXPECT_EQ(Step(), (QStringList{"CH3 0: A0 02", cue}));
  EXPECT_EQ(run_.cue_time(), "VTR Cue Time: 00:04:00;00");
  EXPECT_EQ(Step(), (QStringList{"CH3 0: 44 15 00 10 00 00", "CH3 0: 61 20 0B", cue}));
  EXPECT_TRUE(Step().isEmpty());  // 9: both cued
  EXPECT_EQ(run_.status(), "VTR Cued for ID: TAPE1");
  EXPECT_TRUE(run_.cue_time().isEmpty());
  for (int s = 10; s <= 13; ++s) {
    EXPECT_EQ(Step(), (QStringList{"VTR4 5: 61 0C 03 70", "CH3 0: 61 0C 03", "CH3 0: C0 03"}));
  }
  EXPECT_EQ(Step(), QStringList{"VTR4 11: 20 01 21"});
  const std::int64_t play = clock_.MonotonicMs();
  EXPECT_EQ(run_.status(), "Pre-rolling VTR for ID: TAPE1");
  // State 15 sends status senses only until the record command went at play + 4833 ms.
  log_.clear();
  Run(4832);
  EXPECT_EQ(log_.count("CH3 0: 61 20 0B"), 9);
  EXPECT_EQ(log_.size(), 9);
  Run(1);
  EXPECT_EQ(log_.last(), "CH3 0 head: 20 02");
  EXPECT_EQ(clock_.MonotonicMs() - play, 4833);
  EXPECT_EQ(Step(), QStringList{"CH3 0: 61 20 0B"});
  EXPECT_EQ(run_.status(), "Digitizing ID: TAPE1");
  EXPECT_EQ(run_.RowState(1), 16);
  // 16 watches; the stripe goes 1 s after the recording was seen.
  EXPECT_EQ(Step(), QStringList{"CH3 0: 61 20 0B"});
  EXPECT_EQ(Step(), (QStringList{"CH3 0: 61 20 0B",
                                 "CH3 0: CC B6 00 10 00 01 4C 4F 41 44 45 44 30 31", "forget 3"}));
  dev_.recording = false;
  EXPECT_TRUE(Step().isEmpty());
  EXPECT_EQ(Step(), QStringList{"VTR4 0: 20 00 20"});
  EXPECT_EQ(run_.status(), "Digitizing done on ID: TAPE1");
  EXPECT_EQ(Step(), QStringList{"VTR4 0: 20 04 24"});
  for (int s = 19; s <= 24; ++s) EXPECT_TRUE(Step().isEmpty());
  EXPECT_EQ(run_.RowState(1), kDigitiseRecorded);
  EXPECT_TRUE(Step().isEmpty());  // row 1 done: on to row 2
  EXPECT_EQ(Step().first(), "cue id 3 [TAPE2...]");
}

TEST_F(DigitiseRunTest, RecordStartFollowsThePlaySendTimeAndThePreRoll) {
  struct Case {
    const char* pre_roll;
    std::int64_t play_delay;
    std::int64_t expected;  // from the play's queueing to the record
  };
  const Case cases[] = {
      {"00:00:05;00", 0, 4833},
      {"00:00:05;00", 7, 4840},  // the play waited 7 ms in the link's queue
      {"00:00:03;00", 0, 2833},
      {"garbage", 0, 4833},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pre_roll);
    DigitiseRun run(1, ports_, grid_, view_);
    Join(run, grid_, 4, 3);
    runs_ = {&run};
    dev_.recording = false;
    pre_roll_ = QLatin1String(c.pre_roll);
    dev_.play_delay_ms = c.play_delay;
    grid_.SetCell(1, list_col::kStatus, "14");
    grid_.SetCell(2, list_col::kCheck, "0");
    // Straight into state 14 of row 1.
    run.PillOne();
    Run(1);
    id_done_ = true;
    id_added_ = true;
    Run(2 * kDigitiseStepMs);
    grid_.SetCell(1, list_col::kStatus, "14");
    std::int64_t play = -1;
    std::int64_t record = -1;
    log_.clear();
    for (int t = 0; t < 8000 && record < 0; ++t) {
      Run(1);
      if (play < 0 && log_.contains("VTR4 11: 20 01 21")) play = clock_.MonotonicMs();
      if (log_.contains("CH3 0 head: 20 02")) record = clock_.MonotonicMs();
    }
    ASSERT_GE(play, 0);
    EXPECT_EQ(record - play, c.expected);
    run.Abandon();
  }
}

TEST_F(DigitiseRunTest, FailuresKeepTheDescriptionAndShowTheReasonInItsPlace) {
  struct Case {
    const char* name;
    std::function<void(Devices&)> setup;
    int ticks;  // recording-pass ticks to the failure
    QString reason;
    QStringList last_sends;
  };
  const Case cases[] = {
      {"lookup time-out",
       [](Devices& d) { d.lookup_answers = false; },
       6,
       digitise_text::kCueTimeOut,
       {}},
      {"servo lost",
       [](Devices& d) {
         d.servo = false;
         d.record_on_command = true;
       },
       0,
       digitise_text::kServoProblem,
       {"CH3 0: 61 20 0B", "CH3 0: 20 00", "VTR4 0: 20 00 20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dev_ = Devices{};
    c.setup(dev_);
    grid_.SetCell(1, list_col::kStatus, "0");
    DigitiseRun run(1, ports_, grid_, view_);
    Join(run, grid_, 4, 3);
    runs_ = {&run};
    run.PillOne();
    Run(1 + 2 * kDigitiseStepMs);
    QStringList last;
    for (int t = 0; t < 40 && run.RowState(1) != kDigitiseFailed; ++t)
      last = [&] {
        log_.clear();
        Run(kDigitiseStepMs);
        return log_;
      }();
    EXPECT_EQ(run.RowState(1), kDigitiseFailed);
    EXPECT_EQ(run.ShownDescription(1), c.reason);
    EXPECT_EQ(grid_.Cell(1, list_col::kDescription), "Desc 1");
    if (!c.last_sends.isEmpty()) {
      EXPECT_EQ(last, c.last_sends);
    }
    // The run goes on with the next row.
    Run(2 * kDigitiseStepMs);
    EXPECT_EQ(run.Row(), 2);
    run.Abandon();
  }
}

TEST_F(DigitiseRunTest, VtrCueCountdownGivesFourMinutes) {
  dev_.vtr_cued = false;
  StartAndAddIds();
  for (int i = 0; i < 4; ++i) Step();  // 1, 2, 7, 8
  EXPECT_EQ(run_.RowState(1), 9);
  Run(kDigitiseCueStepMs);
  EXPECT_EQ(run_.cue_time(), "VTR Cue Time: 00:03:45;00");
  Run(15 * kDigitiseCueStepMs);
  EXPECT_EQ(run_.cue_time(), "VTR Cue Time: 00:00:00;00");
  EXPECT_EQ(run_.CueSteps(), 16);
  Step();
  EXPECT_EQ(run_.RowState(1), kDigitiseFailed);
  EXPECT_EQ(run_.ShownDescription(1), digitise_text::kCueTimeOut);
}

TEST_F(DigitiseRunTest, StopAsksAndSendsBothStopsOnceKeepingRowStates) {
  StartAndAddIds();
  Step();
  Step();
  const int state = run_.RowState(1);
  dialogs_.answers = {station::BoxAnswer::kNo};
  run_.PillOne();
  EXPECT_TRUE(run_.Running());
  EXPECT_EQ(dialogs_.defaults.last(), station::BoxAnswer::kNo);
  log_.clear();
  bool stopped = false;
  run_.AskStop([&](bool yes) { stopped = yes; });
  EXPECT_TRUE(stopped);
  EXPECT_EQ(log_, (QStringList{"CH3 0: 20 00", "VTR4 0: 20 00 20"}));
  EXPECT_FALSE(run_.Running());
  EXPECT_EQ(run_.PillCaption(), digitise_text::kDigitize);
  EXPECT_EQ(run_channel_, 0);
  EXPECT_EQ(run_.RowState(1), state);
  EXPECT_EQ(run_.NextDueMs(), -1);
  log_.clear();
  Run(5000);
  EXPECT_TRUE(log_.isEmpty());
}

TEST_F(DigitiseRunTest, TwoWindowsTakeTheAddIdExchangeInTurn) {
  dev_.id_answers = false;  // the first window's exchange is still going on
  ListGrid second_grid = grid_;
  DigitiseRun second(2, ports_, second_grid, view_);
  Join(second, second_grid, 6, 7);
  runs_.push_back(&second);
  run_.PillOne();
  second.PillOne();
  Run(1);
  EXPECT_EQ(log_, QStringList{"add id TAPE1"});
  EXPECT_EQ(second.status(), digitise_text::kWaitingForAddId);
  EXPECT_EQ(gate_.owner, 1);
  log_.clear();
  Run(2 * kDigitiseStepMs);
  EXPECT_TRUE(log_.isEmpty());
  dev_.id_answers = true;
  id_done_ = true;
  id_added_ = true;
  Run(kDigitiseStepMs);
  // Window 1 finished row 1 and went on with row 2 before window 2 got its turn.
  EXPECT_EQ(log_, QStringList{"add id TAPE2"});
  log_.clear();
  Run(kDigitiseStepMs);
  EXPECT_TRUE(log_.contains("add id TAPE1"));
  EXPECT_EQ(gate_.owner, 2);
  // An exchange that never ends is given up after the limit, and the row is not recorded.
  ports_.add_id_limit_ms = 1000;
  dev_.id_answers = false;
  id_done_ = false;
  Run(2500);
  EXPECT_EQ(gate_.owner, 0);
  EXPECT_FALSE(second.Running());
  EXPECT_EQ(second.RowState(1), 0);
  EXPECT_EQ(second.RowState(2), 0);
}

}  // namespace
}  // namespace windows
