#pragma once

// The server channel windows as one area: the console-wide values they share, the windows open
// by number, and the view sink through which the server link writes into them. A reply of a
// channel reaches every window that shows it (ViewKind::kServerWindow, index = window number).

#include <array>

#include "console/serverlink/channel_view_sink.h"
#include "console/windows/server_window.h"
#include "console/windows/server_window_services.h"

namespace windows {

class ServerWindowsArea : public serverlink::ChannelViewSink {
 public:
  // `id_flows` is the ID flows' pending state; nullptr: the area keeps its own (the requests
  // then go out, but no flow continues them).
  ServerWindowsArea(foundation::SettingsStore& settings, const foundation::UserTable& users,
                    foundation::OperatorMessages& messages, station::OperatorDialogs& dialogs,
                    const platform::Clock& clock, station::ProgramTables& tables,
                    serverlink::WindowBindings& bindings, serverlink::ServerLink& link,
                    const serverlink::ReplyHandlers& replies, serverlink::ServerSoftKeys& soft_keys,
                    serverlink::ChannelShortcutKeys& shortcut_keys,
                    serverlink::FaderValueTable& fader_value,
                    const serverlink::ChannelDialogOpeners& openers, WindowIdFlows* id_flows);

  ServerWindowServices& services() { return services_; }
  ServerWindowShared& shared() { return shared_; }

  // A window's logic registers itself for its number while it exists (nullptr when it goes).
  void AttachWindow(int number, ServerWindow* window);
  ServerWindow* Window(int number) const;

  // The knob picture of every window that shows the channel.
  void ShowKnobPicture(int channel, int picture);

  // serverlink::ChannelViewSink, for the server windows.
  void SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                const QString& text) override;
  void SetTimecodeDisplay(const serverlink::ViewRef& view, const QString& timecode) override;
  void SetProtectLamp(const serverlink::ViewRef& view, serverlink::Rgb fill) override;
  void PaintServerWindowButtons(int window, const serverlink::ServerWindowButtons& b) override;
  void ShowServerWindowMode(int window, int mode) override;
  void PaintMeters(const serverlink::ViewRef& view,
                   const std::vector<serverlink::MeterDrawOp>& ops) override;
  void SetFaderKnob(int window, int knob, int top) override;
  void SetPlayReverse(const serverlink::ViewRef& view, bool lit) override;
  void HideCrashNotice(const serverlink::ViewRef& view) override;
  void SetKnobPicture(const serverlink::ViewRef& view, int picture) override;
  void LightStartButton(const serverlink::ViewRef& view) override;
  void LightPlayReverseButton(const serverlink::ViewRef& view) override;
  // The labels changed: every window (and the preview panel, entry 0) redraws them.
  void RedrawChannelLabels() override;

 private:
  ServerWindow* Shown(const serverlink::ViewRef& view) const;

  KeptIdFlows own_id_flows_;
  ServerWindowShared shared_;
  ServerWindowServices services_;
  std::array<ServerWindow*, 9> windows_{};
};

}  // namespace windows
