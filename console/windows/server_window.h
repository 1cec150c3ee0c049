#pragma once

// frmSRV: the logic of one server channel window (window number 1..8). It binds the window to a
// channel, shows what the server link reports about it, and turns the operator's buttons, keys,
// soft keys, on-screen knob, faders and sub-clip panel into commands for the channel. The widget
// shows state() and calls the handlers below; it never reaches the link itself.
//
// Timers are due times on the clock: the widget (or a test) calls Tick() when NextDueMs() has
// come.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "console/foundation/clock_timer.h"
#include "console/serverlink/area/server_soft_keys.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/windows/channel_window_view.h"
#include "console/windows/command_guard.h"
#include "console/windows/server_window_services.h"
#include "console/windows/server_window_state.h"
#include "platform/clock.h"

namespace windows {

// What the window's widget does when the logic asks.
class ServerWindowView : public ChannelWindowView {
 public:
  enum Part : unsigned {
    kFrame = 1u << 0,    // title, title picture, channel list, pills, key lamp
    kLayout = 1u << 1,   // height and the lower area
    kStatus = 1u << 2,   // labels, lamps, warning, crash notice, cue entry
    kButtons = 1u << 3,  // transport, mark and knob-mode pictures, knob picture
    kProgress = 1u << 4,
    kMenu = 1u << 5,
    kFaders = 1u << 6,
    kSubClip = 1u << 7,
    kAll = 0xFFFFFFFFu,
  };
  virtual void PaintMeters(const std::vector<serverlink::MeterDrawOp>& ops) = 0;
  // The hidden focus box takes the keyboard.
  virtual void FocusKeyBox() = 0;
};

// Message texts of the window.
namespace srv_text {
inline const QString kCrashNotice = QStringLiteral("Starting Crash Record.  Please Wait.");
inline const QString kNoCommunication = QStringLiteral("NO COMMUNICATION");
inline const QString kWarning = QStringLiteral("Warning!");
inline const QString kExistingId = QStringLiteral(
    "Recording within an existing ID is no longer supported.  Please contact Tirsek for more "
    "details.");
inline const QString kNotAvailable = QStringLiteral("This feature is not available at this time.");
inline const QString kServerRecording = QStringLiteral("Server Recording");
inline const QString kTooShort =
    QStringLiteral("The currently loaded ID must be at least three seconds long.");
inline const QString kDurationProblem = QStringLiteral("Duration Problem");
inline const QString kLoadAnId = QStringLiteral("Please load an ID.");
inline const QString kIdError = QStringLiteral("ID Error");
inline const QString kValidId = QStringLiteral("Please enter a valid ID!");
inline const QString kSameAsParent =
    QStringLiteral("ID name cannot be the same as the parent.  Please enter a different name.");
inline const QString kBadTimecode =
    QStringLiteral("Bad time code.  Please check your Mark In and Out points.");
inline const QString kExchangeRunning = serverlink::kSubClipExchangeRunningText;
inline const QString kAutoTip = QStringLiteral("Auto increment ID and clear metadata.");
}  // namespace srv_text

class ServerWindow : public serverlink::ServerMenuWindow {
 public:
  ServerWindow(ServerWindowServices& services, int window_number, ServerWindowView& view);
  ~ServerWindow() override;

  int number() const { return number_; }
  // ServerWindowChannel of the window (0 before the start step).
  int Channel() const;
  const ServerWindowState& state() const { return state_; }

  // --- Frame (open, start, bind, pages, heights, activation, closing, drop, cue entry) ---
  // The window has been shown: the start step runs 1 ms later.
  void Shown();
  void OperatorSelectsChannel(int entry);
  void ClickPill(int pill);
  void DoubleClickPill(int pill);
  void ChangePage(int page);
  void Resized(int height);
  void ClickSize(int button);
  void Activated();
  void Deactivated();
  // imgEXIT: frees the number and unloads the window.
  void Exit();
  // The widget is being destroyed: the number's channel entry goes back to 0.
  void Unload();
  // A dragged clip dropped on the window or one of its controls; on Play it then plays.
  void Drop(bool on_play);
  void StepCue(int field, bool up);
  void CueToEntry();
  void SetCueText(const QString& text);

  // --- Transport ---
  void ClickButton(SrvButton button);
  void DoubleClickEnd();
  // Mouse buttons as a mask (1 left, 2 right, 4 middle), modifiers 1 Shift, 2 Ctrl, 4 Alt.
  void PressPlay(int button, int shift);
  void PressRecord(int button, int shift);
  void ReleaseRecord(int button);
  void ReleaseMark(bool out, int shift);
  void MoveKnob(int buttons, double x, double y, double width, double height);
  void ReleaseKnob();

  // --- Keyboard (virtual-key code and modifier mask; the typed character) ---
  void KeyDown(int virtual_key, int shift);
  // The key-press table takes no character typed with Ctrl or Alt held.
  void KeyPress(int character, int shift = 0);
  void SetMetadataFieldFocused(bool focused) { metadata_focused_ = focused; }
  bool metadata_field_focused() const { return metadata_focused_; }

  // --- Soft menu ---
  void PressMenuKey(int key);
  void PressMenuCaption(int item);
  int pressed_menu_key() const { return pressed_menu_key_; }

  // --- Faders ---
  void ClickFaderPanel();
  void PressFader(int fader, double y);
  void DragFader(int fader, int buttons, double y);
  void ClickUnity(int fader);
  void ClickGang(int fader);
  int FaderBank() const;
  bool Ganged(int audio_channel) const { return gang_[static_cast<size_t>(audio_channel)]; }

  // --- Sub-clip panel ---
  void RequestSubClip();
  void ReleasePreset(int preset, int shift);
  void ReleaseSubMark(bool out, int shift);
  void ReleaseSubGoto(bool out, int shift);
  void ClickSubPlay();
  void ClickSubClear();
  void ClickSubMark();
  void ClearMetadata();
  void SetSubId(const QString& text);
  void SetSubDescription(const QString& text) { state_.sub_description = text; }
  void SetSubAgency(const QString& text) { state_.sub_agency = text; }
  void SetSubType(const QString& text) { state_.sub_type = text; }
  void SetSubField(int field, const QString& text);
  void SetRestripe(bool on) { state_.restripe = on; }
  void SetAutoNext(bool on) { state_.auto_next = on; }
  void OpenKillDatePicker();
  void PickKillDate(const QDate& date);
  void CancelKillDatePicker();
  // The date the picker opens on: the kill date shown, when it reads as a date.
  QDate KillDatePickerDate() const;
  // Enter in the ID or description box makes the sub-clip; the key filters of the boxes.
  int FilterSubIdKey(int key) const;
  int FilterNameFieldKey(int key) const;

  // --- What the server link writes (ChannelViewSink, for this window) ---
  void SetLinkLabel(serverlink::ViewLabel label, const QString& text);
  void SetTimecodeDisplay(const QString& timecode);
  void SetProtectLamp(serverlink::Rgb fill);
  void PaintButtons(const serverlink::ServerWindowButtons& buttons);
  void ShowMode(int mode);
  void PaintMeters(const std::vector<serverlink::MeterDrawOp>& ops);
  void SetFaderKnob(int knob, int top);
  void SetPlayReverse(bool lit);
  void HideCrashNotice();
  void ShowKnobPicture(int picture);
  // A control-panel key lights Start (52, restored after 250 ms) or Play Reverse (40).
  void LightButton(SrvButton button);

  // serverlink::ServerMenuWindow.
  void SetMenuCaption(int item, const QString& text) override;
  QString MarkIn() const override { return state_.mark_in; }
  QString MarkOut() const override { return state_.mark_out; }
  void SetMarkIn(const QString& timecode) override;
  void SetMarkOut(const QString& timecode) override;
  QString Som() const override { return state_.som; }
  QString Eom() const override { return state_.eom; }
  QString ShownId() const override { return state_.id; }

  // --- Timers ---
  std::int64_t NextDueMs() const;
  void Tick();
  bool PlayReversePolling() const { return plrev_.Enabled(); }

 private:
  enum TimerId {
    kStartTimer,
    kChaseTimer,
    kProgTimer,
    kWarningTimer,
    kContButTimer,
    kJogTimer,
    kSearchTimer,
    kPlRevTimer,
    kMenuButTimer,
    kFadersTimer,
    kSubDurationTimer,
    kInToOutTimer,
    kTimerCount
  };

  // Frame.
  void Load();
  void Start();
  void ZyrkChange();
  void UpPill();
  void SetPillCaptions();
  void FillChannelList(int selected_entry);
  void ShowKeyLamp();
  void ApplyHeight(int height);
  void ProgressTick();
  void WarningTick();
  void ChaseTick();
  void ClearSubClipPanel(bool reset_marks);
  QString Label(int channel) const;
  bool IsPal() const;
  QDate Today() const;

  // Transport.
  void SetButton(SrvButton button, int picture);
  void StartRestore();
  void RestoreTick();
  void PlayReverseTick();
  void JogTick();
  void SearchTick();
  bool ClipLengthOver(int frames) const;
  void RecordByKey();
  void CrashRecord();
  void SubClipDialog();
  void SetMarkFromTimecode(bool out);

  // Menu.
  void MenuTick();

  // Faders.
  int AudioChannelOfFader(int fader) const;
  void ShowBank(int bank);
  void FadersTick();

  // Sub-clip panel.
  void SetSubButton(SubButton button, int picture);
  void SetSubSom(const QString& timecode);
  void SetSubEom(const QString& timecode);
  void SubDurationTick();
  void InToOutTick();
  bool MarksBad() const;
  bool PanelGuard(int channel) const;

  // Sending.
  void Send(int channel, const QByteArray& command, int tag = 0, bool urgent = false);
  void SendCue(int channel, const QString& timecode);
  void Paint(unsigned parts);

  ServerWindowServices& s_;
  const int number_;
  ServerWindowView& view_;
  CommandGuard guard_;
  ServerWindowState state_;
  std::array<foundation::ClockTimer, kTimerCount> timers_;
  foundation::ClockTimer& plrev_;
  bool started_ = false;
  bool metadata_focused_ = false;
  int pressed_menu_key_ = 0;
  std::array<bool, 9> gang_{};
  double grab_offset_ = 0;
  int in_to_out_step_ = 0;
};

}  // namespace windows
