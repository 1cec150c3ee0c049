// The preview panel's logic against the simulator: start and closing, views, progress, tally,
// channel selection with the router take and the knob display, meters, transport, drops,
// focus flags, keys and the soft keys.

#include "console/windows/preview_panel.h"

#include <set>

#include "console/devices/panel_frames.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/windows/preview_panel_area.h"
#include "console/windows/server_window_test_support.h"

namespace windows {
namespace {

// Stands in for the window and records what the panel's logic asks of it. Calls are counted or
// their last argument kept, so a test compares values before and after a step.
class FakePreviewView : public PreviewPanelView {
 public:
  // The parts of successive calls add up, as the mask is never reset here.
  void ShowState(unsigned parts) override { painted |= parts; }
  // Keeps the operations of the last paint only, so a test must look at them before it draws
  // again.
  void PaintMeters(const std::vector<serverlink::MeterDrawOp>& o) override { ops = o; }
  void ClearMeters() override { ++cleared; }
  void FocusWindow() override { ++focused; }
  void ShowSpeedMenu(int checked_item) override { speed_menu_checked = checked_item; }
  void CloseWindow() override { closed = true; }

  unsigned painted = 0;
  std::vector<serverlink::MeterDrawOp> ops;
  int cleared = 0;
  int focused = 0;
  // -1 means the speed menu has not been asked for; a shown menu leaves the checked item here.
  int speed_menu_checked = -1;
  bool closed = false;
};

// Records the capture set-up steps and can turn one of them down.
class FakeCapture : public PreviewCapture {
 public:
  bool SetUp(const CaptureStep& step) override {
    // The step is stored before the answer is worked out, so a refused step still counts in steps.
    // That is why the list has nine entries with and without a refusal.
    steps.push_back(step);
    return step.dispatch_id != refused;
  }
  std::vector<CaptureStep> steps;
  // The dispatch id to refuse. The default -1 is meant to match no step; a test sets 29 to refuse
  // the frame rate.
  int refused = -1;
};

// Joins a PreviewPanelArea to the server window rig, with recorders on the knob and device seams.
// Tests open a panel with OpenPanel, move time with Run and compare what the simulator and the
// recorders collected.
class PreviewPanelTest : public ServerWindowRig {
 protected:
  void SetUp() override {
    ServerWindowRig::SetUp();
    // Channel numbers are 1-based. The labels must be in place before a panel opens, since its
    // title and pill captions are expected to read CH1, CH2 and so on.
    for (int c = 1; c <= 32; ++c) {
      ChannelSettings(c).Label = QStringLiteral("CH%1").arg(c);
    }
    // These seams belong to the area and not to a panel, so they are filled once and serve each
    // panel that a test opens.
    PreviewPanelSeams& seams = preview_.seams();
    seams.meter_peaks = &audio_.PeakHold();
    seams.queue_knob_output = [this](const QByteArray& frame) { knob_out_ << frame; };
    seams.set_knob_device = [this](int kind, int device) {
      knob_device_ = QStringLiteral("%1:%2").arg(kind).arg(device);
    };
    // Flattens a command to "type/unit payload", so an expected router take can be written as one
    // string.
    seams.send_device_command = [this](int type, int unit, const QByteArray& payload) {
      device_commands_
          << QStringLiteral("%1/%2 %3").arg(type).arg(unit).arg(QString::fromLatin1(payload));
    };
    // The mode frame arrives through the shared knob seams, but goes into the same knob_out_ list
    // as the display frames. One comparison can therefore check the order between the two kinds.
    KnobSeams& knob = area_.shared().knob;
    knob.queue_panel_mode_frame = [this](bool jog, bool var) {
      // Jog wins if both flags are set; with neither, the text is plain "MODE".
      knob_out_ << QByteArray(jog ? "MODE JOG" : var ? "MODE VAR" : "MODE");
    };
    knob.select_knob_device = [this](int kind, int device) {
      selected_ << QStringLiteral("%1:%2").arg(kind).arg(device);
    };
    knob.set_knob_window = [this](int window) { knob_window_ = window; };
    knob.show_knob_idle_banner = [this] { ++idle_banners_; };
  }

  // Opens a fresh panel and returns it with its start traffic already discarded. The reference is
  // valid until the next OpenPanel or Close, which destroy the panel behind it.
  PreviewPanel& OpenPanel() {
    // Assigning the result of make_unique directly would build the new panel before the old one
    // was destroyed. A panel registers itself while it exists, so the two must not overlap.
    panel_.reset();
    panel_ = std::make_unique<PreviewPanel>(preview_.services(), preview_.panel(), preview_.seams(),
                                            view_, &capture_);
    // The area has to learn of the panel before Shown, or view writes during the start would find
    // no open panel.
    preview_.AttachPanel(panel_.get());
    panel_->Shown();
    // The start request goes out only once time has moved and Tick has run, so one millisecond is
    // enough to flush it out of the way.
    clock_.AdvanceMs(1);
    panel_->Tick();
    Flush();
    // Only the simulator's log and the knob frames are emptied. device_commands_ is left alone, so
    // a router take made while opening would still be seen.
    sim_.ClearReceived();
    knob_out_.clear();
    return *panel_;
  }

  // Makes one jump and one Tick, however long the jump. A test that counts a repeating timer
  // therefore calls Run once per period, as the reverse-play poll test does with two runs of 250
  // ms.
  void Run(std::int64_t ms) {
    clock_.AdvanceMs(ms);
    if (panel_) panel_->Tick();
    Flush();
  }

  // Closes in the order a window would: Exit, then Unload with the last position. The area is
  // detached before the panel is destroyed, so it is never left pointing at a dead one.
  void Close(int top = 0, int left = 0) {
    panel_->Exit();
    panel_->Unload(top, left);
    preview_.AttachPanel(nullptr);
    panel_.reset();
  }

  // Gives the picture number of a button, which is how these tests tell pressed, released and lit
  // apart.
  int Button(SrvButton b) const { return panel_->state().buttons[static_cast<size_t>(b)]; }

  // The panel is built with references to these members, so they stand above panel_: members are
  // destroyed in reverse order, and the panel goes first.
  PreviewPanelArea preview_{area_.services()};
  FakePreviewView view_;
  FakeCapture capture_;
  std::unique_ptr<PreviewPanel> panel_;
  QList<QByteArray> knob_out_;
  QString knob_device_;
  QStringList device_commands_;
  QStringList selected_;
  int knob_window_ = -1;
  int idle_banners_ = 0;
};

// --- Opening, closing, views, progress --------------------------------------------------------

TEST_F(PreviewPanelTest, AlwaysStartsOnChannelOneAndOpensWhereItWasClosed) {
  // Status flags use -1 for true. Set before opening, because the panel is expected to take the
  // channel's knob mode from the status at its start, which gives kKnobJog below.
  Status(1).JogMode = -1;
  PreviewPanel& p = OpenPanel();
  EXPECT_EQ(bindings_.PreviewChannel, 1);
  EXPECT_EQ(p.state().title, "Preview CH1");
  // Slot 0 of the pill arrays is unused; pills 1 to 4 match their index.
  EXPECT_EQ(p.state().pill_captions, (std::array<QString, 5>{"", "CH1", "CH2", "CH3", "CH4"}));
  // No pill lit and no router take until the operator chooses.
  EXPECT_EQ(p.state().pill_pictures, (std::array<int, 5>{0, 4, 4, 4, 4}));
  EXPECT_EQ(p.state().menu_captions[0], "Main Menu");
  EXPECT_EQ(tables_.KnobMode[1], station::kKnobJog);
  EXPECT_TRUE(device_commands_.isEmpty());

  p.ClickPill(3);
  Flush();
  EXPECT_EQ(bindings_.PreviewChannel, 3);
  Close(1500, 2400);
  // Drops whatever the selection and the closing sent, so that the lists at the end hold the
  // second panel's traffic alone.
  sim_.ClearReceived();
  EXPECT_EQ(bindings_.PreviewChannel, 0);
  EXPECT_EQ(idle_banners_, 1);

  // A new show starts on channel 1 again, at the kept position, with its start request.
  panel_ = std::make_unique<PreviewPanel>(preview_.services(), preview_.panel(), preview_.seams(),
                                          view_, &capture_);
  // The position is checked before Shown: it must already be restored when the window is placed.
  // It survives in the area's shared panel values, since the first panel is gone.
  preview_.AttachPanel(panel_.get());
  EXPECT_EQ(panel_->state().top, 1500);
  EXPECT_EQ(panel_->state().left, 2400);
  panel_->Shown();
  Run(1);
  EXPECT_EQ(bindings_.PreviewChannel, 1);
  EXPECT_EQ(Got(1), QStringList{"C0 50"});
  // Channel 3 was the last one selected, so a panel that resumed there would have sent its request
  // to 3.
  EXPECT_TRUE(Got(3).isEmpty());
}

TEST_F(PreviewPanelTest, HeightFollowsThePanelButton) {
  // The expanded flag outlives the panel, so it must be set before opening to decide the first
  // height.
  preview_.panel().PreviewPanelExpanded = false;
  PreviewPanel& p = OpenPanel();
  EXPECT_EQ(p.state().height, kPreviewCollapsedHeight);
  p.ClickPanel();
  EXPECT_EQ(p.state().height, kPreviewExpandedHeight);
  EXPECT_EQ(p.state().panel_picture, 84);
  // The pressed picture 84 lasts 250 ms, then the button settles by state: 86 while expanded, 85
  // while collapsed.
  Run(250);
  EXPECT_EQ(p.state().panel_picture, 86);
  p.ClickPanel();
  EXPECT_EQ(p.state().height, kPreviewCollapsedHeight);
  Run(250);
  EXPECT_EQ(p.state().panel_picture, 85);
}

TEST_F(PreviewPanelTest, CaptureSetUpIsRecordedAndARefusedStepSkipped) {
  // With both settings on, step 4 carries the whole rate 25 as an integer and the last step has id
  // 39. With both off, the same id 29 carries 29.97 as a double and the last step has id 28.
  settings_.IsPal = true;
  settings_.QcSettings.Overlay = true;
  PreviewPanel& p = OpenPanel();
  ASSERT_EQ(capture_.steps.size(), 9u);
  EXPECT_EQ(capture_.steps[4], (CaptureStep{CaptureStep::kInt16, 29, 25}));
  EXPECT_EQ(capture_.steps[8].dispatch_id, 39);
  EXPECT_EQ(p.state().capture_frame_rate, 25);
  EXPECT_TRUE(p.state().capture_overlay);

  settings_.IsPal = false;
  settings_.QcSettings.Overlay = false;
  // The list would otherwise go on growing across both panels, and index 4 would still show the
  // first panel's rate.
  capture_.steps.clear();
  capture_.refused = 29;
  // This destroys the first panel, so p must not be used from here on.
  PreviewPanel& q = OpenPanel();
  ASSERT_EQ(capture_.steps.size(), 9u);  // the steps after the refused one still run
  EXPECT_EQ(capture_.steps[4], (CaptureStep{CaptureStep::kDouble, 29, 29.97}));
  EXPECT_EQ(capture_.steps[8].dispatch_id, 28);
  // The rate is taken over only from an accepted step, so refusing id 29 leaves it at 0 and not
  // 29.97 rounded.
  EXPECT_EQ(q.state().capture_frame_rate, 0);
  EXPECT_FALSE(q.state().capture_overlay);
}

// Pins the layout numbers of the three views. The rows run in order on one panel, and that matters
// for view 2, which inherits its capture top of 450 from the row before it.
TEST_F(PreviewPanelTest, ViewsTable) {
  PreviewPanel& p = OpenPanel();
  struct Row {
    int view;
    int cap_top, cap_left, cap_height, cap_width;
    int scale_left;
    bool scale_visible, meter_visible, general_visible;
    int meter_left, meter_width, id_top, id_width, des_top, des_width, tc_top, crash_top;
  } rows[] = {
      {0, 480, 690, 2020, 3591, 4490, true, true, true, 4760, 800, 2970, 3885, 3180, 3405, 2520,
       2610},
      {1, 450, 90, 2700, 4800, 4830, true, true, false, 5040, 600, 3180, 1985, 3390, 1505, 3180,
       3600},
      // View 2 keeps the picture's top from view 1.
      {2, 450, 90, 2860, 4764, 4830, false, false, false, 5040, 600, 2970, 3885, 3180, 3405, 2520,
       2610},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.view);
    // Earlier rows have cleared the meters as well, so the count is compared with its value just
    // before the click.
    const int cleared = view_.cleared;
    p.ClickView(r.view);
    EXPECT_EQ(view_.cleared, cleared + 1);  // the meters are cleared on every layout
    const PreviewLayout& l = p.state().layout;
    EXPECT_EQ(l.capture_top, r.cap_top);
    EXPECT_EQ(l.capture_left, r.cap_left);
    EXPECT_EQ(l.capture_height, r.cap_height);
    EXPECT_EQ(l.capture_width, r.cap_width);
    EXPECT_EQ(l.scale_left, r.scale_left);
    EXPECT_EQ(l.scale_visible, r.scale_visible);
    EXPECT_EQ(l.meter_visible, r.meter_visible);
    EXPECT_EQ(l.general_visible, r.general_visible);
    EXPECT_EQ(l.meter_left, r.meter_left);
    EXPECT_EQ(l.meter_width, r.meter_width);
    EXPECT_EQ(l.id_top, r.id_top);
    EXPECT_EQ(l.id_width, r.id_width);
    EXPECT_EQ(l.description_top, r.des_top);
    EXPECT_EQ(l.description_width, r.des_width);
    EXPECT_EQ(l.timecode_top, r.tc_top);
    EXPECT_EQ(l.crash_top, r.crash_top);
    // The chosen button shows 84 at once and 86 after 250 ms, while the other two stay at 85.
    std::array<int, 3> pressed{85, 85, 85};
    pressed[static_cast<size_t>(r.view)] = 84;
    EXPECT_EQ(p.state().view_pictures, pressed);
    Run(250);
    std::array<int, 3> lasting{85, 85, 85};
    lasting[static_cast<size_t>(r.view)] = 86;
    EXPECT_EQ(p.state().view_pictures, lasting);
  }
}

// Progress is a share of 90 lights. Both halves are tested because rounding up would also turn
// 49.5 into 50, but would turn 40.5 into 41 where 40 is expected.
TEST_F(PreviewPanelTest, ProgressRoundsHalvesToEven) {
  PreviewPanel& p = OpenPanel();
  serverlink::ClipInfoRecord& clip = link_.LoadedClipInfo(1);
  clip.StartTc = QStringLiteral("00:00:00;00");
  clip.EndTc = QStringLiteral("00:00:20;00");
  struct Case {
    bool recording;
    const char* planned;
    // While recording, the planned length replaces the clip's length. An empty or zero plan leaves
    // nothing to divide by and lights all 90. Five seconds of a planned ten give 45, where the
    // 20-second clip would have given 22.
    const char* current;
    int lit;
  } cases[] = {
      {false, "", "00:00:11;00", 50},  // 55 % of 90 is 49.5
      {false, "", "00:00:09;00", 40},  // 45 % is 40.5
      {true, "", "00:00:01;00", 90},
      {true, "00:00:00;00", "00:00:01;00", 90},
      {true, "00:00:10;00", "00:00:05;00", 45},  // half of the planned recording
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    Status(1).Recording = c.recording ? -1 : 0;
    link_.RecordDuration(1) = QString::fromLatin1(c.planned);
    link_.Link(1).CurrentTimecode = QString::fromLatin1(c.current);
    // The lights are brought up to date by a timer and not by the timecode write, so time has to
    // pass before the check.
    Run(400);
    EXPECT_EQ(p.state().progress_lit, c.lit);
  }
}

TEST_F(PreviewPanelTest, WarningFlashesWhileOffLineAndLabelsRefreshOnTheirFlag) {
  PreviewPanel& p = OpenPanel();
  // Each 500 ms period off line toggles the warning: visible after the first, hidden after the
  // second. The third period would show it again, so the check after going back on line proves
  // that the flashing has stopped.
  link_.Link(1).Online = 0;
  Run(500);
  EXPECT_TRUE(p.state().warning_visible);
  clock_.AdvanceMs(500);
  p.Tick();
  EXPECT_FALSE(p.state().warning_visible);
  link_.Link(1).Online = -1;
  // The stored colour has red in its low byte, so 0x0000FF becomes Rgb 255, 0, 0 and not blue.
  settings_.OtherColors[1] = 0x0000FF;
  Run(500);
  EXPECT_FALSE(p.state().warning_visible);
  EXPECT_EQ(p.state().id_colour, (serverlink::Rgb{255, 0, 0}));

  p.ChangePage(3);
  // With four pills to a page, page 3 starts at channel 9, so channel 10 is its pill 2.
  ChannelSettings(10).Label = QStringLiteral("NEWS");
  area_.RedrawChannelLabels();
  Run(400);
  EXPECT_EQ(p.state().pill_captions[2], "NEWS");
  // The panel clears its own flag once it has redrawn the captions; left set, it would redraw them
  // at each later pass.
  EXPECT_FALSE(area_.shared().ChannelLabelsChanged[0]);
}

// --- Tally, selection, meters -----------------------------------------------------------------

TEST_F(PreviewPanelTest, TallyTable) {
  PreviewPanel& p = OpenPanel();
  struct Case {
    const char* name;
    std::function<void(serverlink::ChannelStatusRecord&)> set;
    std::array<int, 9> pictures;  // Stop Rew FF Rec Play SH Jog Var Pause
    std::array<int, 3> lamps;
    const char* ee;
  } cases[] = {
      {"playing",
       [](auto& s) { s.Playing = -1; },
       {47, 27, 23, 43, 36, 3, 3, 3, 31},
       {58, 60, 63},
       "Out"},
      {"still and reverse",
       [](auto& s) { s.Still = s.Reverse = -1; },
       {47, 27, 23, 43, 35, 3, 3, 3, 32},
       {58, 61, 62},
       "Out"},
      {"reverse, moving",
       [](auto& s) { s.Reverse = s.ShuttleMode = -1; },
       {47, 27, 23, 43, 35, 4, 3, 3, 31},
       {59, 60, 62},
       "Out"},
      {"stopped, E-E",
       [](auto& s) { s.Stopped = s.EE = -1; },
       {48, 27, 23, 43, 35, 3, 3, 3, 31},
       {58, 61, 62},
       "In"},
      {"all",
       [](auto& s) { s.Rewinding = s.FastForward = s.Recording = s.JogMode = s.VarMode = -1; },
       {47, 28, 24, 44, 35, 3, 4, 4, 31},
       {58, 60, 63},
       "Out"},
  };
  // Names the columns of the pictures array explicitly, so the table does not depend on the order
  // of the SrvButton enumerators.
  const SrvButton order[] = {SrvButton::kStop, SrvButton::kRew,  SrvButton::kFF,
                             SrvButton::kRec,  SrvButton::kPlay, SrvButton::kSH,
                             SrvButton::kJog,  SrvButton::kVar,  SrvButton::kPause};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from an empty record, or the flags of the row before would stay lit.
    Status(1) = serverlink::ChannelStatusRecord{};
    c.set(Status(1));
    // Goes through the area and not straight to the panel, so the routing by view kind is
    // exercised as well.
    preview_.RefreshTally({serverlink::ViewKind::kPreview, 1}, 1);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(Button(order[i]), c.pictures[i]) << i;
    EXPECT_EQ(p.state().direction, c.lamps);
    EXPECT_EQ(p.state().ee, c.ee);
  }
  // Loop is not part of the status record. It comes from the per-channel binding, and a new tally
  // picks it up.
  bindings_.ChannelLoop[1] = -1;
  preview_.RefreshTally({serverlink::ViewKind::kPreview, 1}, 1);
  EXPECT_EQ(Button(SrvButton::kLoop), 106);
}

// Follows one selection into everything it drives: pills, title, start request, knob display and
// router take. A take needs the channel's source to be on the same router as the QC destination,
// which holds for channel 3 and not for 14.
TEST_F(PreviewPanelTest, PillsAndPagesSelectWithKnobDisplayAndQcTake) {
  settings_.SearchKnobEnabled = true;
  settings_.QcSettings.RouterEnabled = true;
  settings_.QcSettings.RouterNum = 1;
  settings_.QcSettings.RouterDes = 5;
  settings_.QcSettings.RouterDesLabel = QStringLiteral("QC");
  ChannelSettings(3).SourceRouter = 1;
  ChannelSettings(3).SourceInput = 12;
  ChannelSettings(3).SourceName = QStringLiteral("IN3");
  ChannelSettings(14).SourceRouter = 2;  // another router: no take
  ChannelSettings(14).SourceInput = 4;
  PreviewPanel& p = OpenPanel();

  const int cleared = view_.cleared;
  p.ClickPill(3);
  Flush();
  EXPECT_EQ(view_.cleared, cleared + 1);
  EXPECT_EQ(p.state().pill_pictures, (std::array<int, 5>{0, 4, 4, 3, 4}));
  EXPECT_EQ(p.state().title, "Preview CH3");
  EXPECT_EQ(Got(3), QStringList{"C0 50"});
  // In the payload, input 12 is written as 0012 and destination 5 as 0005, followed by the source
  // name IN3 and the label QC, each padded to eight characters.
  EXPECT_EQ(device_commands_, QStringList{"2/1 C 1111111100120005IN3     QC      "});
  // The control panel: line 1 the label, an empty line 2, then the mode frame.
  QString line = QStringLiteral("CH3");
  // The expected text is padded to 16 characters, because the frame is compared byte for byte and
  // a bare "CH3" would differ.
  line = line.leftJustified(16);
  EXPECT_EQ(knob_out_,
            (QList<QByteArray>{devices::BuildPanelDisplayFrame(line, 1),
                               devices::BuildPanelDisplayFrame(u"", 2), QByteArray("MODE VAR")}));
  EXPECT_EQ(knob_device_, "1:3");

  // Page 4: pill 2 is channel 14, taken on no router; the JLCooper knob shows the label.
  settings_.SearchKnobType = true;
  device_commands_.clear();
  knob_out_.clear();
  p.ChangePage(4);
  EXPECT_EQ(p.state().pill_captions[1], "CH13");
  EXPECT_EQ(p.state().pill_pictures, (std::array<int, 5>{0, 4, 4, 4, 4}));  // 3 is on page 1
  // Paging repeats the whole selection of channel 3, its take included.
  EXPECT_EQ(device_commands_.size(), 1);
  // Emptied so that the check after the click can show that channel 14 caused no take of its own.
  // Page 4, pill 2 is (4 - 1) * 4 + 2 = 14.
  device_commands_.clear();
  p.ClickPill(2);
  EXPECT_EQ(bindings_.PreviewChannel, 14);
  EXPECT_EQ(p.state().pill_pictures, (std::array<int, 5>{0, 4, 3, 4, 4}));
  EXPECT_TRUE(device_commands_.isEmpty());
  EXPECT_EQ(knob_out_.last(),
            devices::BuildKnobDisplayFrame(QStringLiteral("CH14").leftJustified(16)));
  p.ChangePage(5);  // no wrap
  EXPECT_EQ(p.state().page, 4);

  // The knob's selection follows only with FOCUS on, and writes no knob display.
  knob_out_.clear();
  // Calls the area as the knob would, with force false. The first call must leave channel 14 in
  // place, as focus is off; the same call succeeds after ClickFocus.
  preview_.SelectPreviewChannel(20, false);
  EXPECT_EQ(bindings_.PreviewChannel, 14);
  p.ClickFocus();
  preview_.SelectPreviewChannel(20, false);
  EXPECT_EQ(bindings_.PreviewChannel, 20);
  // Page 4 holds channels 13 to 16, so channel 20 is selected without a pill to light.
  EXPECT_EQ(p.state().pill_pictures, (std::array<int, 5>{0, 4, 4, 4, 4}));
  EXPECT_TRUE(knob_out_.isEmpty());
}

// Draws known levels and reads back the operations. The level array is 1-based, with nine entries
// for up to eight meters.
TEST_F(PreviewPanelTest, MeterGeometryAndPeakLifetime) {
  PreviewPanel& p = OpenPanel();
  std::array<std::int16_t, 9> levels{};
  levels[1] = 50;  // 60 segments
  levels[2] = 0;
  p.DrawPreviewMeters(2, levels);
  std::vector<serverlink::MeterDrawOp> lit, peaks;
  std::set<int> xs;
  for (const auto& op : view_.ops) {
    // Each operation is checked for its width, peaks and unlit segments included. Two bars 330
    // wide start at 0 and 360, which leaves a gap of 30.
    xs.insert(op.x);
    EXPECT_EQ(op.width, 330);
    if (op.kind == serverlink::MeterDrawOp::kPeak) peaks.push_back(op);
    // Unlit segments are drawn too, in three dim colours. Those are filtered out here, leaving the
    // lit ones of the first meter.
    if (op.kind == serverlink::MeterDrawOp::kSegment && op.meter == 1 &&
        op.colour != serverlink::Rgb{0, 64, 64} && op.colour != serverlink::Rgb{64, 64, 0} &&
        op.colour != serverlink::Rgb{64, 0, 0}) {
      lit.push_back(op);
    }
  }
  EXPECT_EQ(xs, (std::set<int>{0, 360}));
  ASSERT_EQ(lit.size(), 59u);
  EXPECT_EQ(lit.front().y, 3600);
  // The colour changes between the 32nd and the 33rd lit segment, which are index 31 and 32.
  EXPECT_EQ(lit[31].colour, (serverlink::Rgb{0, 255, 255}));
  EXPECT_EQ(lit[32].colour, (serverlink::Rgb{255, 255, 0}));
  ASSERT_FALSE(peaks.empty());
  EXPECT_EQ(peaks.front().y, 1860);

  // Silence after the peak: held through three calls, dropped during the fourth.
  levels[1] = 0;
  for (int call = 1; call <= 3; ++call) {
    p.DrawPreviewMeters(2, levels);
    // Reads the peak store that SetUp handed to the panel, so the hold is checked at its source
    // and not through the painted operations.
    EXPECT_EQ(audio_.PeakHold().Peak(1, 0), 60) << call;
  }
  p.DrawPreviewMeters(2, levels);
  EXPECT_EQ(audio_.PeakHold().Peak(1, 0), 0);

  // The narrower views: eight bars 60 wide, 15 apart.
  p.ClickView(1);
  p.DrawPreviewMeters(8, levels);
  // Bars repeat every 60 + 15 = 75 units, so the eighth starts at 525.
  EXPECT_EQ(view_.ops.back().x, 7 * 75);
  EXPECT_EQ(view_.ops.back().width, 60);
}

// --- Transport --------------------------------------------------------------------------------

TEST_F(PreviewPanelTest, ButtonsSendTheirCommandsWithTheirPictures) {
  PreviewPanel& p = OpenPanel();
  // Gives kEnd its target. The timecode travels as frames, seconds, minutes, hours, so 00:01:30;00
  // becomes 00 30 01 00 after 24 31.
  p.SetLinkLabel(serverlink::ViewLabel::kEom, QStringLiteral("00:01:30;00"));
  // Jog explains the 21 11 sent by Pause. It also makes the final check meaningful: the shuttle
  // mode found after the loop can only have been set by one of the clicks.
  tables_.KnobMode[1] = station::kKnobJog;
  struct Row {
    SrvButton button;
    QStringList commands;
    int pressed;
    int released;  // 0: kept until the tally
  } rows[] = {
      {SrvButton::kStart, {"20 31"}, 52, 51},
      {SrvButton::kEnd, {"24 31 00 30 01 00"}, 12, 11},
      {SrvButton::kFrRev, {"C1 02 01", "C1 02 01"}, 20, 19},
      {SrvButton::kFrFw, {"C1 01 01", "C1 01 01"}, 16, 15},
      {SrvButton::kEject, {"40 20", "40 40", "40 20", "40 40", "A4 02 00 00 00 00"}, 8, 7},
      {SrvButton::kRew, {"20 20"}, 25, 0},
      {SrvButton::kFF, {"20 10"}, 21, 0},
      {SrvButton::kPause, {"21 11 00"}, 29, 0},
      {SrvButton::kStop, {"20 00"}, 45, 0},
      {SrvButton::kEnIn, {}, 4, 3},
      {SrvButton::kSH, {"21 13 00"}, 1, 0},
      {SrvButton::kPlRev, {"21 22 40"}, 40, 0},
  };
  for (const Row& r : rows) {
    sim_.ClearReceived();
    p.ClickButton(r.button);
    Flush();
    const size_t b = static_cast<size_t>(r.button);
    EXPECT_EQ(Got(1), r.commands) << b;
    EXPECT_EQ(Button(r.button), r.pressed) << b;
    // These pictures wait for a tally from the device and not for a timer, so there is no release
    // to check.
    if (r.released == 0) continue;
    Run(250);
    EXPECT_EQ(Button(r.button), r.released) << b;
  }
  EXPECT_EQ(tables_.KnobMode[1], station::kKnobShuttle);
  // Reverse play polls 60 2E every 250 ms until the speed reply puts it out.
  sim_.ClearReceived();
  Run(250);
  Run(250);
  int polls = 0;
  // Skips the five bytes ahead of the command in a datagram and compares the rest; each match adds
  // one.
  for (const auto& d : sim_.received()) polls += serverlink::Hex(d.data.mid(5)) == "60 2E";
  EXPECT_EQ(polls, 2);
  // Plays the part of the speed reply that reports reverse play as over, and polling must end with
  // it.
  p.SetPlayReverse(false);
  EXPECT_FALSE(p.PlayReversePolling());

  // The marks pass the key lock and on-line checks only.
  users_.logged_in_user = 0;
  link_.Link(1).CurrentTimecode = QStringLiteral("01:02:03;04");
  p.ClickButton(SrvButton::kEnOut);
  EXPECT_EQ(p.state().mark_out, "01:02:03;04");
  EXPECT_TRUE(messages_.shown.isEmpty());
  ChannelSettings(1).KeyLock = true;
  // A new timecode, so that a mark taken in spite of the key lock would change the text and be
  // noticed.
  link_.Link(1).CurrentTimecode = QStringLiteral("02:00:00;00");
  p.ClickButton(SrvButton::kEnOut);
  EXPECT_EQ(p.state().mark_out, "01:02:03;04");
}

// Covers the order of sending for Play, the modifier keys on it, and the cue-back on a double
// click of End.
TEST_F(PreviewPanelTest, PlayIsUrgentAndEndDoubleClickCuesBack) {
  PreviewPanel& p = OpenPanel();
  // The delay keeps the first command waiting for its reply while the others queue up. Play's
  // first 20 01 then overtakes the waiting 20 20, while the 20 60 and 20 01 that follow it take
  // their normal place behind.
  Script("delay 40");
  link_.SendChannelCommand(1, FromHex("2031"), 0);
  link_.SendChannelCommand(1, FromHex("2020"), 0);
  p.PressPlay(1, 0);
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"20 31", "20 01", "20 20", "20 60", "20 01"}));
  EXPECT_EQ(Button(SrvButton::kPlay), 33);
  Script("delay 0");

  // Shift with the right button: the speed pop-up with the channel's speed checked.
  tables_.ShiftPlaySpeed[1] = 35;
  sim_.ClearReceived();
  // Button 2 is the right one and shift 1 the Shift key. The stored speed 35 must come up as item
  // 7, and neither this press nor the Ctrl one may send anything.
  p.PressPlay(2, 1);
  p.PressPlay(1, 2);  // Ctrl: nothing
  Flush();
  EXPECT_EQ(view_.speed_menu_checked, 7);
  EXPECT_EQ(area_.shared().SpeedMenuChannel, 1);
  EXPECT_TRUE(Got(1).isEmpty());

  link_.LoadedClipInfo(1).EndTc = QStringLiteral("00:01:00;00");
  link_.LoadedClipInfo(1).Duration = QStringLiteral("00:00:50;00");
  p.SetLinkLabel(serverlink::ViewLabel::kEom, QStringLiteral("00:01:00;00"));
  // The cue point is the end less the cue-back time: 1:00 less 0:10 is 0:50, sent as 00 50 00 00.
  settings_.CueBackTime = QStringLiteral("00:00:10;00");
  p.ClickButton(SrvButton::kEnd);
  // The plain click comes first and cues to the end at 1:00, so both cue commands are expected.
  // Playing starts only 250 ms later, which the next step checks.
  p.DoubleClickEnd();
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"24 31 00 00 01 00", "24 31 00 50 00 00"}));
  sim_.ClearReceived();
  Run(250);
  EXPECT_EQ(Got(1), (QStringList{"20 60", "20 01"}));
}

TEST_F(PreviewPanelTest, RecordNeedsBothButtonsAndLoopArmsWithoutSending) {
  PreviewPanel& p = OpenPanel();
  // One frame counts as no clip, so recording is allowed; two frames, set further down, count as a
  // loaded clip and bring the warning.
  SetLength(1, "00:00:00;01");
  p.PressRecord(2);
  Flush();
  EXPECT_TRUE(Got(1).isEmpty());
  p.PressRecord(1);
  p.PressRecord(2);
  p.ReleaseRecord(1);
  // Button 1 has been let go, so this press must not record again. The list is compared exactly,
  // and a second 20 02 would fail it.
  p.PressRecord(2);
  Flush();
  EXPECT_EQ(Got(1), QStringList{"20 02"});
  EXPECT_EQ(Button(SrvButton::kRec), 41);

  SetLength(1, "00:00:00;02");
  sim_.ClearReceived();
  p.PressRecord(1);
  p.PressRecord(2);
  p.ReleaseRecord(1);
  Flush();
  EXPECT_TRUE(Got(1).isEmpty());
  EXPECT_EQ(dialogs_.Last(), srv_text::kWarning + u'|' + srv_text::kExistingId);

  link_.LoadedId(1) = "NEWS0001";
  // Ninety frames are refused and 91 accepted, so a loop needs more than three seconds at this
  // frame rate.
  SetLength(1, "00:00:03;00");  // 90 frames
  p.ClickButton(SrvButton::kLoop);
  EXPECT_EQ(dialogs_.Last(), srv_text::kDurationProblem + u'|' + srv_text::kTooShort);
  SetLength(1, "00:00:03;01");
  p.ClickButton(SrvButton::kLoop);
  EXPECT_EQ(bindings_.ChannelLoop[1], -1);
  // Recording is set before the second loop click, which disarms the loop and sends A0 06. As
  // nothing was cleared in between, the exact list also proves that arming sent no command.
  Status(1).Recording = -1;
  p.ClickButton(SrvButton::kLoop);
  Flush();
  EXPECT_EQ(bindings_.ChannelLoop[1], 0);
  EXPECT_EQ(Got(1), QStringList{"A0 06"});
}

// Drops two clips and checks which channel gets which load form. With clip sync on, the panel's
// channel gets the C9 C3 form and the partner C8 4A; with it off, the two change places. Partner 0
// means none, and C8 4A goes to channel 1 alone even with sync on.
TEST_F(PreviewPanelTest, DropsLoadWithAndWithoutClipSync) {
  PreviewPanel& p = OpenPanel();
  settings_.ClipConjoinSuffix = QStringLiteral("-CC");
  // Only NEWS1 shows up in the expected bytes, 4E 45 57 53 31 filled with zeros to eight; the ID
  // that ends in the conjoin suffix is loaded nowhere.
  dragged_ = {QStringLiteral("NEWS1"), QStringLiteral("STORY-CC")};
  struct Case {
    bool clip_sync;
    int partner;
    QStringList on_1, on_2;
  } cases[] = {
      {true, 2, {"C9 C3 4E 45 57 53 31 00 00 00 0B /5"}, {"C8 4A 4E 45 57 53 31 00 00 00 /5"}},
      {false, 2, {"C8 4A 4E 45 57 53 31 00 00 00 /5"}, {"C9 C3 4E 45 57 53 31 00 00 00 0B /5"}},
      {true, 0, {"C8 4A 4E 45 57 53 31 00 00 00 /5"}, {}},
  };
  for (const Case& c : cases) {
    settings_.ClipSyncEnabled = c.clip_sync;
    ChannelSettings(1).ProtectChannel = static_cast<std::int16_t>(c.partner);
    sim_.ClearReceived();
    // False is a drop on the panel in general; true, further down, is a drop on the Play button.
    p.Drop(false);
    Flush();
    EXPECT_EQ(Got(1, true), c.on_1);
    EXPECT_EQ(Got(2, true), c.on_2);
  }
  EXPECT_GE(view_.focused, 3);

  // A drop on PLAY loads, then plays.
  ChannelSettings(1).ProtectChannel = 0;
  sim_.ClearReceived();
  p.Drop(true);
  Flush();
  // The load must come first, or Play would start whatever was loaded before. The last three
  // commands are the ones a normal Play sends.
  EXPECT_EQ(Got(1), (QStringList{"C8 4A 4E 45 57 53 31 00 00 00", "20 01", "20 60", "20 01"}));
}

TEST_F(PreviewPanelTest, ActivationTakesTheKnobAndTheFocusFlags) {
  PreviewPanel& p = OpenPanel();
  // Two windows of different kinds are marked active, to show that activation clears both flags
  // and that deactivation puts back what it cleared.
  tables_.PlaylistWindowActive[2] = -1;
  tables_.PackageWindowActive = -1;
  p.Activated();
  EXPECT_EQ(tables_.PlaylistWindowActive[2], 0);
  EXPECT_EQ(tables_.PackageWindowActive, 0);
  // The recorder starts at -1, so 0 can only come from a call made by Activated.
  EXPECT_EQ(knob_window_, 0);
  EXPECT_EQ(selected_, QStringList{"1:1"});
  EXPECT_EQ(p.state().title_picture, kFormActive);
  p.Deactivated();
  EXPECT_EQ(tables_.PlaylistWindowActive[2], -1);
  EXPECT_EQ(tables_.PackageWindowActive, -1);
  EXPECT_EQ(idle_banners_, 1);
  EXPECT_EQ(p.state().title_picture, kFormInactive);
}

// --- Keys -------------------------------------------------------------------------------------

TEST_F(PreviewPanelTest, KeyTables) {
  PreviewPanel& p = OpenPanel();
  // The mode decides the pause command: 21 12 in Var here, against 21 11 in Jog in the button
  // test.
  tables_.KnobMode[1] = station::kKnobVar;
  // The marks are one and two seconds so that the keys can be told apart: n cues to the in mark
  // with 00 01 00 00, and N to the out mark with 00 02 00 00.
  p.SetMarkIn(QStringLiteral("00:00:01;00"));
  p.SetMarkOut(QStringLiteral("00:00:02;00"));
  link_.Link(1).CurrentTimecode = QStringLiteral("00:00:05;00");
  settings_.ExtendRecord = true;
  struct Press {
    char character;
    QStringList sent;
  } presses[] = {
      {' ', {"21 12 00"}},
      {'b', {"21 22 40"}},
      {'C', {"20 01", "20 60", "20 01"}},
      {'N', {"24 31 00 02 00 00"}},
      {'n', {"24 31 00 01 00 00"}},
      {'q', {"20 02"}},
      {'V', {"20 00"}},
      {'x', {"20 10"}},
      {'Z', {"20 20"}},
      {'a', {}},
  };
  for (const Press& k : presses) {
    sim_.ClearReceived();
    p.KeyPress(k.character);
    Flush();
    EXPECT_EQ(Got(1), k.sent) << k.character;
  }
  // Comes after the table, because it overwrites the marks that n and N were checked against.
  p.KeyPress('m');
  EXPECT_EQ(p.state().mark_in, "00:00:05;00");
  p.KeyPress('<');
  EXPECT_EQ(p.state().mark_out, "00:00:05;00");

  // Key-down: Down plays or pauses; F1, F2 open the ID dialogs; F4 needs a loaded ID.
  sim_.ClearReceived();
  p.KeyDown(40, 0);
  // Down looks at the status at the time of the press. Not playing, it sends the three Play
  // commands; with Playing set, it sends a pause.
  Status(1).Playing = -1;
  p.KeyDown(40, 0);
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"20 01", "20 60", "20 01", "21 12 00"}));
  Status(1).Playing = 0;
  p.KeyDown(112, 0);
  p.KeyDown(113, 0);
  p.KeyDown(115, 0);
  EXPECT_EQ(opened_, (QStringList{"AddId 1", "LoadId 1"}));
  EXPECT_EQ(dialogs_.Last(), srv_text::kIdError + u'|' + srv_text::kLoadAnId);

  // While recording no key acts.
  Status(1).Recording = -1;
  sim_.ClearReceived();
  p.KeyPress('V');
  p.KeyDown(40, 0);
  Flush();
  EXPECT_TRUE(Got(1).isEmpty());
}

TEST_F(PreviewPanelTest, CrashRecordInBothIdModesNeverAlsoRecordsThroughQ) {
  PreviewPanel& p = OpenPanel();
  p.KeyDown(81, serverlink::kCtrlKey + serverlink::kAltKey);
  // A keyboard delivers the character after the key-down. KeyPress must drop it because of the
  // modifiers, or the plain Q would send a record command on top of the crash record.
  p.KeyPress('q', serverlink::kCtrlKey + serverlink::kAltKey);
  Flush();
  EXPECT_EQ(Got(1, true), QStringList{"C8 4A 31 00 00 00 00 00 00 00 /9"});
  EXPECT_TRUE(p.state().crash_visible);
  EXPECT_EQ(flows_.crash_record_id, serverlink::PadClipId(QStringLiteral("1")));
  p.HideCrashNotice();

  // Long IDs in Unicode: the preamble, then CF C4 with the label-prefixed ID.
  Script("idlength 32");
  link_.SendChannelCommand(1, FromHex("C0C3"), 0);
  Flush();
  ASSERT_TRUE(replies_.LongIdMode());
  settings_.UnicodeMode = true;
  settings_.CrashRecordPrefix = true;
  sim_.ClearReceived();
  p.KeyDown(81, serverlink::kCtrlKey + serverlink::kAltKey);
  Flush();
  // The ID is CH1_1, the channel's label joined to the number 1. Its five characters take two
  // bytes each, low byte first, which gives the length byte 0A for ten.
  EXPECT_EQ(Got(1, true), (QStringList{"C8 B1 00 00 00 02 00 00 00 02 /0",
                                       "CF C4 0A 43 00 48 00 31 00 5F 00 31 00 /9"}));
  EXPECT_EQ(flows_.crash_record_id, "CH1_1");
  settings_.UnicodeMode = false;
}

// --- Soft keys --------------------------------------------------------------------------------

TEST_F(PreviewPanelTest, MenuDefersTheLastKeyAndDrawsThePageAfterTheAction) {
  PreviewPanel& p = OpenPanel();
  p.PressMenuKey(3);
  p.PressMenuKey(2);  // within 250 ms: the ID page, not the Mark page
  EXPECT_EQ(p.state().menu_pictures[2], 84);
  // Stops one millisecond short of the delay, then adds the last one, so the limit itself is
  // pinned at 250.
  Run(249);
  EXPECT_EQ(p.state().menu_captions[0], "Main Menu");
  Run(1);
  EXPECT_EQ(p.state().menu_captions[0], "ID Menu");
  EXPECT_EQ(p.state().menu_pictures, (std::array<int, 7>{0, 97, 97, 97, 97, 97, 97}));
  // An empty key shows pressed and released and does nothing else.
  p.PressMenuKey(2);
  EXPECT_EQ(p.state().menu_pictures[2], 96);
  Run(250);
  EXPECT_EQ(p.state().menu_captions[0], "ID Menu");
  EXPECT_TRUE(opened_.isEmpty());

  // Key-locked or off line: no key changes its picture.
  ChannelSettings(1).KeyLock = true;
  p.PressMenuKey(1);
  EXPECT_EQ(p.state().menu_pictures[1], 97);
  ChannelSettings(1).KeyLock = false;
  users_.logged_in_user = 0;
  p.PressMenuKey(1);
  EXPECT_EQ(p.state().menu_pictures[1], 97);
  // Counts messages over both refusals: the key lock refuses silently, and the missing login gives
  // the one message.
  EXPECT_EQ(messages_.shown.size(), 1);
}

// Trims the front of a clip whose start and in mark are both zero. The frame before wraps past
// midnight to 23:59:59, with frame 24 at 25 frames a second and 29 at 30, so the frame rate shows
// in the last four bytes.
TEST_F(PreviewPanelTest, TrimFrontAtStartOfMediaSendsTheFrameBeforeAt25And30) {
  for (const bool pal : {true, false}) {
    SCOPED_TRACE(pal);
    // Set before the panel opens, as the panel reads the standard while it sets up.
    settings_.IsPal = pal;
    PreviewPanel& p = OpenPanel();
    link_.LoadedId(1) = "NEWS0001";
    p.SetLinkLabel(serverlink::ViewLabel::kId, QStringLiteral("NEWS0001"));
    p.SetLinkLabel(serverlink::ViewLabel::kSom, QStringLiteral("00:00:00;00"));
    p.SetLinkLabel(serverlink::ViewLabel::kEom, QStringLiteral("00:01:00;00"));
    p.SetMarkIn(QStringLiteral("00:00:00;00"));
    // Puts the menu straight on the trim page, so that key 5 is the front trim without paging
    // there first.
    soft_keys_.SetServerMenuLevel(0, serverlink::kMenuTrim);
    p.PressMenuKey(5);
    // Key actions are deferred by 250 ms, so the question does not exist until this has run.
    Run(250);
    ASSERT_FALSE(dialogs_.shown.empty());
    EXPECT_EQ(dialogs_.Last(),
              serverlink::kTrimQuestionTitle + u'|' + serverlink::kTrimQuestionText + "NEWS0001");
    dialogs_.Answer(station::BoxAnswer::kYes);
    Flush();
    EXPECT_EQ(Got(1, true), (QStringList{pal ? "A8 11 00 00 00 00 24 59 59 23 /0"
                                             : "A8 11 00 00 00 00 29 59 59 23 /0",
                                         "C9 C3 4E 45 57 53 30 30 30 31 0B /12"}));
    sim_.ClearReceived();
  }
}

}  // namespace
}  // namespace windows
