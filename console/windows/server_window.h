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
#include "console/windows/server_channel_panel.h"
#include "console/windows/server_window_services.h"
#include "console/windows/server_window_state.h"
#include "platform/clock.h"

namespace windows {

// What the window's widget does when the logic asks.
// Its kFrame takes the channel list too, kLayout the lower area and kStatus the cue entry.
class ServerWindowView : public ServerChannelView {
 public:
  static constexpr unsigned kFaders = 1u << 6;
  static constexpr unsigned kSubClip = 1u << 7;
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

class ServerWindow : public ServerChannelPanel {
 public:
  ServerWindow(ServerWindowServices& services, int window_number, ServerWindowView& view);
  ~ServerWindow() override;

  int number() const { return number_; }
  // ServerWindowChannel of the window (0 before the start step).
  int Channel() const override;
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
  void StepCue(int field, bool up);
  void CueToEntry();
  void SetCueText(const QString& text);

  // --- Transport ---
  void ClickButton(SrvButton button) override;
  void PressRecord(int button, int shift);
  void ReleaseMark(bool out, int shift);

  // --- Keyboard (virtual-key code and modifier mask; the typed character) ---
  void KeyDown(int virtual_key, int shift);
  // The key-press table takes no character typed with Ctrl or Alt held.
  void KeyPress(int character, int shift = 0);
  void SetMetadataFieldFocused(bool focused) { metadata_focused_ = focused; }
  bool metadata_field_focused() const { return metadata_focused_; }

  // --- Soft menu ---
  void PressMenuCaption(int item);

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
  void PaintButtons(const serverlink::ServerWindowButtons& buttons);
  void ShowMode(int mode);
  void PaintMeters(const std::vector<serverlink::MeterDrawOp>& ops);
  void SetFaderKnob(int knob, int top);
  // A control-panel key lights Start (52, restored after 250 ms) or Play Reverse (40).
  void LightButton(SrvButton button);

  // serverlink::ServerMenuWindow: a mark is also the sub-clip panel's start or end.
  void SetMarkIn(const QString& timecode) override;
  void SetMarkOut(const QString& timecode) override;

  // --- Timers ---
  std::int64_t NextDueMs() const;
  void Tick();
  bool PlayReversePolling() const { return timers_[kPlRevTimer].Enabled(); }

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
  void ApplyHeight(int height);
  void ProgressTick();
  void ClearSubClipPanel(bool reset_marks);
  bool IsPal() const;
  QDate Today() const;

  foundation::ClockTimer& Timer(PanelTimer timer) override;
  int MenuSlot() const override { return number_; }

  // Transport.
  void RestoreTick();
  bool ClipLengthOver(int frames) const;
  void RecordByKey();
  void CrashRecord();
  void SetMarkFromTimecode(bool out);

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

  const int number_;
  ServerWindowView& view_;
  ServerWindowState state_;
  std::array<foundation::ClockTimer, kTimerCount> timers_;
  bool started_ = false;
  bool metadata_focused_ = false;
  std::array<bool, 9> gang_{};
  double grab_offset_ = 0;
  int in_to_out_step_ = 0;
};

}  // namespace windows
