#pragma once

// The logic the server channel windows and the preview panel share: both show one server channel
// with the same status display, transport table, on-screen knob and soft menu, so Play, Record's
// release, the End double click, the knob, the soft keys, the drop, what the server link writes
// and the timers behind them live here once. Each window derives from it and adds its frame, its
// keyboard map and what else only it has; it names its own timers for the shared ones.

#include <QByteArray>
#include <QString>

#include "console/foundation/clock_timer.h"
#include "console/serverlink/area/server_soft_keys.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/windows/channel_window_view.h"
#include "console/windows/command_guard.h"
#include "console/windows/server_window_services.h"
#include "console/windows/server_window_state.h"

namespace windows {

class ServerChannelPanel : public serverlink::ServerMenuWindow {
 public:
  ServerChannelPanel(const ServerChannelPanel&) = delete;
  ServerChannelPanel& operator=(const ServerChannelPanel&) = delete;

  // The channel the window shows (0: none).
  virtual int Channel() const = 0;

  // A dragged clip dropped on the window or one of its controls; on Play it then plays.
  void Drop(bool on_play);

  // The click of a picture button of the transport, mark and knob-mode rows.
  virtual void ClickButton(SrvButton button) = 0;

  // --- Transport (mouse buttons as a mask: 1 left, 2 right, 4 middle; modifiers 1 Shift, 2 Ctrl,
  // 4 Alt) ---
  // `ahead_of_waiting` false: the play waits behind the commands already queued (see PressPlayOn).
  void PressPlay(int button, int shift, bool ahead_of_waiting = true);
  void ReleaseRecord(int button);
  void DoubleClickEnd();
  void MoveKnob(int buttons, double x, double y, double width, double height);
  void ReleaseKnob();

  // --- Soft keys ---
  void PressMenuKey(int key);
  int pressed_menu_key() const { return pressed_menu_key_; }

  // --- What the server link writes ---
  void SetLinkLabel(serverlink::ViewLabel label, const QString& text);
  void SetTimecodeDisplay(const QString& timecode);
  void SetProtectLamp(serverlink::Rgb fill);
  void SetPlayReverse(bool lit);
  void HideCrashNotice();
  void ShowKnobPicture(int picture);

  // serverlink::ServerMenuWindow (each window sets its marks its own way).
  void SetMenuCaption(int item, const QString& text) override;
  QString MarkIn() const override { return shown_.mark_in; }
  QString MarkOut() const override { return shown_.mark_out; }
  QString Som() const override { return shown_.som; }
  QString Eom() const override { return shown_.eom; }
  QString ShownId() const override { return shown_.id; }

 protected:
  // `state` and `view` are the window's own, which outlive this part.
  ServerChannelPanel(ServerWindowServices& services, ServerChannelPanelState& state,
                     ServerChannelView& view);
  ~ServerChannelPanel() override = default;

  // The window's timers behind the shared handlers.
  enum class PanelTimer { kRestore, kChase, kJog, kSearch, kPlayReverse, kMenu };
  virtual foundation::ClockTimer& Timer(PanelTimer timer) = 0;
  // The window's slot at the soft keys.
  virtual int MenuSlot() const = 0;

  // A stopped timer starts; a running one starts again only with `restart`.
  void StartPanelTimer(PanelTimer timer, bool restart);
  // The restore timer puts the momentary buttons' idle pictures back; a running one keeps its
  // due time.
  void StartRestore() { StartPanelTimer(PanelTimer::kRestore, false); }
  void SetButton(SrvButton button, int picture);
  // The click of a transport or knob-mode button on the channel, after the window's guard.
  void ClickTransport(SrvButton button);
  QString Label(int channel) const;
  void ShowKeyLamp();
  // The keyboard maps' guard: the channel is on line, not recording, not key-locked, and the
  // user may work it.
  bool KeysReachChannel(int channel) const;
  // The keys both windows map alike, once the keyboard guard passed: Down pauses a playing
  // channel and plays another, F1 and F2 open the add and load ID dialogs, F4 the sub-clip
  // dialog. True when `key` was one of them.
  bool KeyDownAlike(int key);
  // The typed characters both map alike: the plain transport keys, C plays, N and n cue to the
  // out and in marks. True when `character` was one of them.
  bool KeyPressAlike(int character);
  // Ctrl+Alt+Q: the crash record starts and its notice shows.
  void ShowCrashRecord();
  // F4: the sub-clip dialog for the loaded clip between the marks.
  void SubClipDialog();
  // The guard of the soft keys and their captions.
  bool MenuKeyPasses() const;
  // Soft key `key` (1..6) runs when the menu timer ticks.
  void HoldMenuKey(int key);
  // The progress timer's tick for the channel.
  void ShowProgress();
  void Paint(unsigned parts) { panel_view_.ShowState(parts); }

  // The shared timers' ticks.
  void ChaseTick();
  void JogTick();
  void SearchTick();
  void PlayReverseTick();
  void WarningTick();
  void MenuTick();

  ServerWindowServices& s_;
  CommandGuard guard_;

 private:
  ServerChannelPanelState& shown_;
  ServerChannelView& panel_view_;
  int pressed_menu_key_ = 0;
};

}  // namespace windows
