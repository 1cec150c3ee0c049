#pragma once

// The transport of a rundown window's channel panels, its gang control and its fast-cue banks,
// without the widgets. Each action of a panel goes to the panel's server channel and, mirrored,
// to the channel's protect partner; the gang actions run the panel sequences on every ticked
// panel, A first. The fast-cue banks (21 cue times per channel and the bank each channel has
// selected) are one store for every window that shows the channel: a panel changes it only
// through its time-code box's change handling, and every change is passed to the other windows
// through the channels' bank sharing, which each window joins at load and leaves at unload.
//
// The window's controls act as their handlers say: setting a control to the value it already
// shows runs no handler, so a bank change settles after one pass through every view.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "console/foundation/clock_timer.h"
#include "console/foundation/station/program_tables.h"
#include "console/rundown/panel_tally.h"
#include "console/rundown/rundown_window_tables.h"

namespace foundation {
struct SettingsStore;
}
namespace station {
struct GpiTables;
class OperatorDialogs;
}  // namespace station
namespace platform {
class Clock;
}

namespace rundown {

class AutomationChannels;
class ChannelCommandSender;
class RundownWindowHost;
struct RundownWindowLook;

// Pictures of the main window's ImageBut list that the transport shows.
inline constexpr int kPictureStartOff = 51;
inline constexpr int kPictureStartOn = 52;
inline constexpr int kPictureEndOff = 11;
inline constexpr int kPictureEndOn = 12;
inline constexpr int kPictureFrameBackOff = 19;
inline constexpr int kPictureFrameBackOn = 20;
inline constexpr int kPictureFrameForwardOff = 15;
inline constexpr int kPictureFrameForwardOn = 16;
inline constexpr int kPicturePausePressed = 29;
inline constexpr int kPicturePlayPressed = 33;
inline constexpr int kPicturePlayReverseOff = 39;
inline constexpr int kPicturePlayReverseOn = 40;
inline constexpr int kPictureStopPressed = 45;
inline constexpr int kPictureEjectPressed = 8;

inline constexpr int kLastBank = 20;

// The mouse buttons and Shift states of the press handlers, as the operator's events give them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kShiftAlone = 1;

// The channels' bank sharing: QueueBankMarksForId and SyncChannelCueBank of the server link's
// bank marks, and the listeners that SyncChannelCueBank calls with the channel.
class CueBankLink {
 public:
  virtual ~CueBankLink() = default;
  virtual void QueueBankMarksForId(int channel) = 0;
  virtual void SyncChannelCueBank(int channel) = 0;
  virtual int AddCueBankListener(std::function<void(int channel)> listener) = 0;
  virtual void RemoveCueBankListener(int id) = 0;
};

using ChannelValueTable = std::array<std::int16_t, kLastChannel + 1>;

// The console-wide tables the panels share with the other windows and the knob: FastCueTime
// (the program tables' cue banks), FastCueBank (the knob's selected banks) and ShiftPlaySpeed.
struct FastCueStore {
  station::CueBankTable& times;
  ChannelValueTable& selected;
  ChannelValueTable& shift_play_speed;
  // nullptr: no other window hears of a change.
  CueBankLink* link = nullptr;
};

// What the transport asks of its window's logic.
class PanelTransportWindow {
 public:
  virtual ~PanelTransportWindow() = default;
  // The knob-focus rule: with "Enable Cue Focus" (for `play`, "Enable Play Focus") checked, the
  // knob window is cleared and the knob gets the channel, unless this window handed it that
  // channel last.
  virtual void GiveKnob(int channel, bool play) = 0;
  // timePLREV and timeChase of the panel, and the focus return timeCue.
  virtual void StartReversePoll(int panel) = 0;
  virtual void StopReversePoll(int panel) = 0;
  virtual bool ReversePollRunning(int panel) const = 0;
  virtual void StartChase(int panel) = 0;
  virtual void RestartCueFocusTimer() = 0;
};

struct PanelTransportParts {
  int playlist = 1;
  const foundation::SettingsStore& settings;
  RundownWindowTables tables;
  AutomationChannels& channels;
  ChannelCommandSender& sender;
  const station::GpiTables& gpi;
  station::OperatorDialogs& dialogs;
  const platform::Clock& clock;
  FastCueStore& fast_cue;
  RundownWindowHost& host;
  PanelTransportWindow& window;
  // The window's look: the panels' marks, E.O.M. labels, gang boxes, banks and cue boxes.
  RundownWindowLook& look;
};

class PanelTransport {
 public:
  explicit PanelTransport(PanelTransportParts parts);
  ~PanelTransport();
  PanelTransport(const PanelTransport&) = delete;
  PanelTransport& operator=(const PanelTransport&) = delete;

  // Where the pictures go (the window's panels); nullptr: nowhere.
  void SetSurface(RundownPanelSurface* surface) { surface_ = surface; }

  // The window's load starts timeBank and joins the bank sharing; its unload leaves both.
  void Load();
  void Unload();

  // --- The sequences, each to the channel and then its partner, without guard or log ---
  // Play: 20 01 first in the queue (behind what waits there with `ahead_of_waiting` false: a
  // clip just dropped on Play loads first), 20 60, 20 01, C0 02 when the channel was playing;
  // 20 60 and 20 01 to the partner, C0 02 when it was playing.
  void SendPlay(int channel, bool ahead_of_waiting = true);
  // Vari play at the channel's Shift+Play speed.
  void SendVariPlay(int channel);
  // The eject to the channel and, unchecked, to its partner; both wait to be reported empty.
  void SendEject(int channel);
  // The cue to the panel's mark, or to the clip start when the mark is zero or where the channel
  // already stands.
  void SendCueToMark(int panel);

  // --- The panel buttons ---
  void StartClicked(int panel);
  void StartDoubleClicked(int panel);
  void EndClicked(int panel);
  // The chase: the clip's end less Cue_Back_Time, then play; or the cue back at the time of day.
  void EndDoubleClicked(int panel);
  void FrameForwardClicked(int panel);
  void FrameBackClicked(int panel);
  void PlayReverseClicked(int panel);
  void PauseClicked(int panel);
  // Play acts on the press: `button` 1 left, 2 right, 4 middle; `shift` 1 Shift, 2 Ctrl, 4 Alt,
  // added together. `ahead_of_waiting` as for SendPlay.
  void PlayPressed(int panel, int button, int shift, bool ahead_of_waiting = true);
  void StopClicked(int panel);
  // The eject, after the on-air question when the channel's tally is on.
  void StopDoubleClicked(int panel);
  void LoopClicked(int panel);

  // --- The gang control ---
  void GangBoxClicked(int panel, bool checked);
  void GangPlayClicked();
  void GangPauseClicked();
  void GangStartClicked();
  void GangStartDoubleClicked();
  void GangCueClicked(const QString& gang_time);

  // --- The fast-cue banks ---
  void MarkClicked(int panel);
  void CueClicked(int panel);
  // Shift with the left button steps the bank down, with the right button up, and cues.
  void CuePressed(int panel, int button, int shift);
  // The time-code box's Change with the text it now shows.
  void CueTextChanged(int panel, const QString& text);
  void CueKeyReleased(int panel);
  // UpDownBank's arrows: one bank up (+1) or down (-1), stopping at 0 and 20.
  void BankStepped(int panel, int step);
  // UpDownHH (field 0), UpDownMM, UpDownSS, UpDownFF (3): one unit up or down, then the cue.
  void TimeStepped(int panel, int field, bool up);
  // The spinner set to `bank`: its Change runs when the value changes.
  void SetBank(int panel, int bank);
  // A channel chosen for the panel: the spinner goes to bank 0, and the box shows bank 0 of the
  // new channel even when the spinner stood there already.
  void ChannelChosen(int panel);
  // A channel's selected bank or cue time changed in some window: the panels showing it follow.
  void FollowChannelBank(int channel);

  // A button picture shown by the window's keys, and the restore of the panel's pictures 250 ms
  // later (timeContBut).
  void ShowPicture(int panel, PanelButton button, int picture) { Show(panel, button, picture); }
  void RestoreButtonsLater(int panel) {
    if (ValidPanel(panel)) StartContBut(panel);
  }

  // --- Pictures lit from elsewhere (the reverse-play speed reply, the control panel's keys) ---
  void SetPlayReverse(int panel, bool lit);
  void LightStartButton(int panel);
  void LightPlayReverseButton(int panel);

  // --- Timers: timeContBut (1..4), timeContButGang, timeBank ---
  std::int64_t NextDueMs() const;
  void Service(std::int64_t now);
  void ContButTick(int panel);
  void ContButGangTick();
  void BankTick();
  // "timeContBut" (with the panel), "timeContButGang", "timeBank".
  bool TimerRunning(const QString& name, int panel = 0) const;

 private:
  int Channel(int panel) const;
  bool ValidPanel(int panel) const { return panel >= kFirstPanel && panel <= kLastPanel; }
  // Key lock (silent), CheckPrivilege at Operator level, on line (silent), in that order.
  bool Guard(int channel);
  bool PlayingForResume(int channel) const;
  void ToChannel(int channel, const QByteArray& command, bool first = false, int tag = 0);
  void ToPartner(int channel, const QByteArray& command, bool check_id = true);
  void ToBoth(int channel, const QByteArray& command);
  void Show(int panel, PanelButton button, int picture);
  void StartContBut(int panel);
  void StartContButGang();
  void Log(int channel, const QString& text);
  // Runs `action`(panel, channel) on each ticked gang panel whose channel can take a command,
  // A to D.
  void ForEachGangPanel(bool skip_recording, const std::function<void(int, int)>& action);
  void Chase(int panel, int channel);
  void Eject(int panel, int channel);
  void ShowMessage(const QString& title, const QString& text);
  // The cue box's text set, its Change running when the text changes.
  void SetCueText(int panel, const QString& text);
  void CueBoxChanged(int panel);
  void BankChanged(int panel);
  // The cue to the box's time (Cue / Go To and the step spinners).
  void CueToBox(int panel);
  QString& EntryText() { return parts_.tables.TimecodeEntryText; }
  QString& BankTime(int channel, int bank);
  void QueueBankMarks(int channel);
  void SyncChannelCueBank(int channel);

  PanelTransportParts parts_;
  RundownPanelSurface* surface_ = nullptr;
  std::array<foundation::ClockTimer, 5> cont_but_{
      foundation::ClockTimer(250), foundation::ClockTimer(250), foundation::ClockTimer(250),
      foundation::ClockTimer(250), foundation::ClockTimer(250)};
  foundation::ClockTimer cont_but_gang_{250};
  foundation::ClockTimer bank_{750};
  // BankLastId: the loaded ID timeBank last saw on each panel's channel.
  std::array<QString, 5> bank_last_id_;
  int bank_listener_ = 0;
  // Answers to the eject question that come after the window has gone are dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace rundown
