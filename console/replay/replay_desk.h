#pragma once

// The replay operator's desk as the replay window (frmEVS) works it: marks on the angles, clips
// saved, recalled and cued from the banks, go-to, go-live and chase, cue entry and nudges,
// sub-clips, the transport deck, the T-bar, the ramp and the on-screen dial, the angle drags and
// the drops on the play side, the grid positions and editors, and the window's own timers (the
// blinking warnings, the ON-AIR tally, the remaining-time colours, the progress bars, the drag
// icon and the released pictures). It runs on the replay module's state and channel tables and
// on the clock; the window only shows what it sets and forwards the operator's actions.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>

#include "console/foundation/clock_timer.h"
#include "console/replay/replay_window_state.h"

namespace devices {
struct KnobState;
}
namespace mediadb {
struct DraggedClip;
}
namespace serverlink {
struct ChannelLoadFlows;
}

namespace replay {

class ReplayModule;
class ReplayWindowView;
struct ReplayContext;

// A picture of one of the main window's image lists.
struct ReplayPicture {
  QString list;
  int number = 0;
  friend bool operator==(const ReplayPicture&, const ReplayPicture&) = default;
};

inline const QString kImageBut = QStringLiteral("ImageBut");
inline const QString kImglstButShot = QStringLiteral("imglstButShot");
inline const QString kImgLstEvs = QStringLiteral("imgLstEVS");
inline const QString kImglstBut = QStringLiteral("imglstBut");
inline const QString kImgLstTBar = QStringLiteral("imgLstTBar");
inline const QString kImglstDrag = QStringLiteral("imglstDrag");

// A sub-clip as the ID flows take it.
struct ReplaySubClipRequest {
  int channel = 0;
  QString short_id;  // short-ID mode
  QString long_id;   // long-ID mode (at most 32 characters)
  QString parent_id;
  QString description;
  QString agency;
  QString duration;
  QString start_tc;
  QString end_tc;
  std::array<QString, 5> user_fields;  // 1..4
};

// What the desk draws, by control name ("imgMarkIn", "imgBankCue5", "lblRecWarning2"...).
class ReplayDeskView {
 public:
  virtual ~ReplayDeskView() = default;
  virtual void ShowPicture(const QString& /*control*/, const ReplayPicture& /*picture*/) {}
  virtual void ShowText(const QString& /*control*/, const QString& /*text*/) {}
  virtual void ShowTextColour(const QString& /*control*/, const ReplayRgb& /*colour*/) {}
  virtual void ShowVisible(const QString& /*control*/, bool /*visible*/) {}
  // picPROG 1..2: the lines 1..146 lit up to `lit`.
  virtual void ShowProgress(int /*bar*/, int /*lit*/) {}
  // The drag icon of the angle drag under way.
  virtual void ShowDragIcon(int /*picture*/) {}
};

// The other areas' services the desk uses; each may be missing.
struct ReplayDeskSeams {
  // KnobState's motion values, the knob's last built command (ServerCommand) and TBarCommand.
  devices::KnobState* knob = nullptr;
  // KnobMoveServerChannel (it writes the knob's ServerCommand).
  std::function<void(int channel, int position, int step)> knob_move;
  // BuildPanelModeFrame handed to QueueKnobOutput.
  std::function<void(bool jog, bool var)> queue_panel_mode_frame;
  std::function<void()> show_knob_idle_banner;
  // The on-screen knob's arithmetic.
  std::function<int(double width, double height, double x, double y)> knob_pointer_angle;
  std::function<int(int angle)> knob_sector;
  std::function<bool(int last_angle, int angle)> knob_move_passes_bottom;
  std::function<int(int last_sector, int sector)> knob_jog_step;
  // UpdateFileMenu(0): the File menu follows WindowActive.
  std::function<void()> update_file_menu;
  // The channel's tally input (ChannelOnAir).
  std::function<bool(int channel)> channel_on_air;
  // "Pri. On-Air" of the status colours.
  std::function<ReplayRgb()> pri_on_air_colour;
  // Loads and cues waiting for the server's answer.
  serverlink::ChannelLoadFlows* loads = nullptr;
  // The console's one sub-clip exchange: false when refused (its message shown).
  std::function<bool(const ReplaySubClipRequest&)> begin_sub_clip;
  // The clip dragged between windows and the program-wide drag picture counter.
  mediadb::DraggedClip* dragged = nullptr;
  std::int16_t* drag_icon_frame = nullptr;
  std::function<void()> open_advanced_subclips;
  // The shift-play speed bytes of a channel (SpeedPercentToSpeedBytes).
  std::function<QByteArray(int percent, int channel)> speed_bytes;
  // The speed pop-up menu over the window, for the channel.
  std::function<void(int channel)> open_speed_menu;
};

// Timers of the window.
enum ReplayDeskTimer {
  kTimeStart,
  kTimeMain,
  kTimeTally,
  kTimeWarning,
  kTimeProg,
  kTimeBut,
  kTimeContBut,
  kTimeRating,
  kTimeClipUpdate,
  kTimeBankSave,
  kTimeEe,
  kTimeChase,
  kTimePlay,
  kTimeRamp,
  kTimeTBar,
  kTimeJog,
  kTimeSearch,
  kTimeDrag,
  kReplayDeskTimerCount
};

inline constexpr std::int64_t kBankCuePlayGiveUpMs = 3000;
inline constexpr int kTBarSteps = 34;
inline constexpr int kProgressLines = 146;

// The step 1..34 of the T-bar for a pointer `d` twips above its centre.
int TBarStepForOffset(int d);
// The var-speed value of a T-bar step: 58 - 2 x step for steps 1..28, 0 below.
int TBarValueForStep(int step);
// timeRamp's interval for cmbRamp's list position 0..9.
int RampIntervalMs(int list_position);
// A remaining time in its last five seconds.
bool ReplayRemainingShort(const QString& remaining);
// The progress lines a whole percentage lights (x 1.46, halves to even).
int ProgressLinesLit(int percent);

class ReplayDesk {
 public:
  ReplayDesk(ReplayModule& module, ReplayDeskSeams seams);

  ReplayModule& module() { return module_; }
  ReplayContext& context();
  ReplayWindowState& state();
  ReplayDeskSeams& seams() { return seams_; }
  void set_view(ReplayDeskView* view) { view_ = view; }

  // --- The window's frame ---
  // The window's load: the module's window opens with `module_view` and the desk's start values.
  void Load(ReplayWindowView* module_view = nullptr);
  void StartTick();
  void Activate();
  void Deactivate();
  // `menus`: the File menu follows (not while the program itself is closing down).
  void Unload(bool menus = true);
  // The window's KeyDown: true when it took the key (a rating letter).
  bool KeyDown(int key);
  // cmdConnect.
  void Connect();
  // imgUp / imgDown 1..5.
  void Nudge(bool up, int index);
  // A press on angle n's ingest panel: true when a drag of its recording begins.
  bool BeginAngleIdDrag(int angle);
  // A drop on the play side (`press`: a label pressed, not a drop).
  void LoadDroppedIdOnPlayChannel(bool press = false);

  // --- Grids ---
  void BankSelected();
  void ClipSelected();
  void GridMouseDown(bool clip_grid, bool right_button, int row, int column);
  // Double click (or Enter on the selection's far corner): true when the editor may open; the
  // editor's starting text is `text`.
  bool OpenEditor(bool clip_grid, QString& text);
  void EditorChanged(bool clip_grid, const QString& text);
  void CloseEditor();
  bool editor_open() const { return editor_open_; }
  QString ClipTooltip(int row, int column) const;
  void Rate(int rating);
  // The bank grid's scroll top, remembered per console 0..5 with row and column.
  void RememberBankGrid(int console);
  void ShowConsole(int console);
  std::int16_t bank_grid_position(int console, int what) const;

  // --- Marks, clips, go-to, chase ---
  void MarkIn();
  void MarkOut();
  void SaveClip(int index);
  void Recall();
  void BankCue(int key);
  void GotoMark(bool mark_in);
  void GoLive();
  void Chase();
  void Cue();
  void MarkButton();
  // txtCue: a key typed at `caret` with `selection` characters selected; returns the text.
  QString CueKey(int key, int& caret, int selection);
  void CueGotFocus();
  void CueDoubleClick();
  const QString& cue_text() const { return cue_text_; }
  // masktxtCue.
  void ClipBoxKey(int key, int caret);
  void set_clip_box(const QString& text) { clip_box_ = text; }
  const QString& clip_box() const { return clip_box_; }
  void MakeSubClip();
  void AdvancedSubClips();

  // --- Transport ---
  void Eject();
  void Rewind();
  void PlayReverse();
  void Pause();
  // btPlay MouseDown: shift, the button (1 left, 2 right). The first play goes to the head of
  // each channel's queue; with `ahead_of_waiting` false it takes its turn behind what waits there
  // (a clip just dropped on Play must be loaded before it plays).
  void Play(bool shift, int button, bool ahead_of_waiting = true);
  void FastForward();
  void Stop();
  void Loop();
  void StartKey();
  void EndKey();
  void EndDoubleClick();
  void FrameStep(bool forward);
  // 1 jog, 2 shuttle, 3 var.
  void ModeKey(int mode);
  void FourTimesDown(int key);
  void FourTimesUp(int key);
  void Faders();
  void DropOnPlay();
  void PanelDoubleClick();

  // --- T-bar, ramp, dial ---
  // `height` and `y` in twips; the left button only.
  void TBarMove(int button, double height, double y);
  void Ramp(int key, int list_position);
  void KnobMove(int button, double width, double height, double x, double y);
  void KnobUp();
  int ramp_direction() const { return ramp_direction_; }

  // --- Timers ---
  std::int64_t NextDueMs() const;
  void Tick();
  foundation::ClockTimer& timer(ReplayDeskTimer t) { return timers_[static_cast<std::size_t>(t)]; }
  std::function<void()> timers_changed;

  // What the desk last drew, for the window's first paint and for tests.
  const std::map<QString, ReplayPicture>& pictures() const { return pictures_; }
  const std::map<QString, QString>& texts() const { return texts_; }
  const std::map<QString, ReplayRgb>& colours() const { return colours_; }
  const std::map<QString, bool>& visible() const { return visible_; }
  const std::array<int, 3>& progress() const { return progress_; }
  int bank_cue_play_channel() const { return bank_cue_play_channel_; }
  bool banks_changed() const { return banks_changed_; }

 private:
  std::int64_t Now() const;
  void Start(ReplayDeskTimer t);
  void Restart(ReplayDeskTimer t);
  void Stop(ReplayDeskTimer t);
  void LeaveRunning(ReplayDeskTimer t);
  void Changed();

  void Picture(const QString& control, const QString& list, int number);
  void Text(const QString& control, const QString& text);
  void Colour(const QString& control, const ReplayRgb& colour);
  void Visible(const QString& control, bool visible);
  bool IsVisible(const QString& control) const;
  void Press(const QString& control, const QString& list, int released);

  bool Usable(int channel, bool key_lock_matters = true) const;
  bool Privilege();
  void Send(int channel, const QByteArray& command, int tag = 0, bool at_head = false);
  void Transport(const QByteArray& command, bool at_head = false, bool skip_recording = false);
  QByteArray StillCommand() const;
  void TransportKey(const QByteArray& command, const QString& control, int picture);
  void ShowPlayMarks();
  QString MarkSource(int angle, bool& from_ingest, QString& ingest_value, bool& have_ingest,
                     bool& from_channel);
  void LoadOrCue(int angle_of_clip, const struct ReplayClipAngle& clip_angle, int play,
                 int owner_angle);
  void BankCueStart(int play);
  void CueBack(int angle, int play);

  void TickTally();
  void TickWarning();
  void TickProg();
  void TickBut();
  void TickContBut();
  void TickRating();
  void TickEe();
  void TickChase();
  void TickPlay();
  void TickRamp();
  void TickSearch();
  void TickJog();
  void TickBankSave();
  void TBarToStep(int step);

  ReplayModule& module_;
  ReplayDeskSeams seams_;
  ReplayDeskView* view_ = nullptr;
  ReplayDeskView no_view_;
  ReplayDeskView& View() { return view_ != nullptr ? *view_ : no_view_; }

  std::array<foundation::ClockTimer, kReplayDeskTimerCount> timers_;
  std::map<QString, ReplayPicture> pictures_;
  std::map<QString, QString> texts_;
  std::map<QString, ReplayRgb> colours_;
  std::map<QString, bool> visible_;
  std::array<int, 3> progress_{};

  bool editor_open_ = false;
  // [console 0..5][top row, row, column].
  std::array<std::array<std::int16_t, 3>, 6> bank_positions_{};
  // [console 0..5][bank 0..99][top row, row, column].
  std::array<std::array<std::array<std::int16_t, 3>, 100>, 6> clip_positions_{};

  QString cue_text_ = QStringLiteral("00:00:00;00");
  QString clip_box_ = QStringLiteral("__-__");
  std::array<std::int16_t, 5> chase_channel_{};
  std::array<bool, 5> go_live_pending_{};
  int bank_cue_play_channel_ = 0;
  std::int64_t bank_cue_started_ms_ = 0;
  bool dragged_since_open_ = false;
  bool banks_changed_ = false;
  int ramp_direction_ = 0;
};

}  // namespace replay
