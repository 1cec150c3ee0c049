#pragma once

// The console's logic as the station composes it, without its windows, for the targets that
// feed the server link: the link with every reply handler, the catalogue and the ID flows
// registered, and channels 1..`channels` each on a server of its own. A new rig per input, so
// that no flow's state leaks into the next.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "console/app/station.h"
#include "console/app/station_test_support.h"
#include "console/app/wiring/id_flows_wiring.h"
#include "console/rundown/id_validation.h"
#include "console/serverlink/area/station_wiring.h"
#include "console/serverlink/audio_meter_reply.h"
#include "console/serverlink/id_flows.h"
#include "console/windows/preview_panel_area.h"
#include "console/windows/server_windows_area.h"
#include "fuzz/scratch_files.h"
#include "platform/clock.h"

namespace fuzz {

inline QString ServerAddress(int channel) { return QStringLiteral("10.0.%1.1").arg(channel); }

// The link's writes into the windows, passed on to the preview panel once one is bound.
class PreviewViewsForward : public serverlink::ChannelViewSink {
 public:
  void SetLabel(const serverlink::ViewRef& v, serverlink::ViewLabel l, const QString& t) override {
    if (target != nullptr) target->SetLabel(v, l, t);
  }
  void SetTimecodeDisplay(const serverlink::ViewRef& v, const QString& t) override {
    if (target != nullptr) target->SetTimecodeDisplay(v, t);
  }
  void SetProtectLamp(const serverlink::ViewRef& v, serverlink::Rgb fill) override {
    if (target != nullptr) target->SetProtectLamp(v, fill);
  }
  void RefreshTally(const serverlink::ViewRef& v, int channel) override {
    if (target != nullptr) target->RefreshTally(v, channel);
  }
  void SetMeterValues(const serverlink::ViewRef& v, int count,
                      const std::array<std::int16_t, 9>& values) override {
    if (target != nullptr) target->SetMeterValues(v, count, values);
  }
  void SetPlayReverse(const serverlink::ViewRef& v, bool lit) override {
    if (target != nullptr) target->SetPlayReverse(v, lit);
  }
  void HideCrashNotice(const serverlink::ViewRef& v) override {
    if (target != nullptr) target->HideCrashNotice(v);
  }
  void SetKnobPicture(const serverlink::ViewRef& v, int picture) override {
    if (target != nullptr) target->SetKnobPicture(v, picture);
  }
  serverlink::ChannelViewSink* target = nullptr;
};

// The preview panel's window, as far as the logic asks it.
class QuietPreviewView : public windows::PreviewPanelView {
 public:
  void ShowState(unsigned) override {}
  void PaintMeters(const std::vector<serverlink::MeterDrawOp>& ops) override {
    painted += ops.size();
  }
  void ClearMeters() override {}
  void FocusWindow() override {}
  void ShowSpeedMenu(int) override {}
  void CloseWindow() override {}
  std::size_t painted = 0;
};

struct StationRig {
  explicit StationRig(int channels) {
    const std::filesystem::path root = ScratchFolder() / "station";
    std::filesystem::create_directories(root);
    station::StationOptions options;
    options.data_root = QString::fromStdString(root.string());
    options.clock = &clock;
    options.ports = station::PortPlan::FreePorts();
    options.hash_cost = foundation::PasswordHashCost::Minimum();
    options.set_realtime = [](long long, long) { return 0; };
    options.quit = [] {};
    station = std::make_unique<station::Station>(options, station::StationUi{ui, ui, ui, ui, ui});
    foundation::SettingsStore& settings = station->settings();
    for (int channel = 1; channel <= channels; ++channel) {
      auto& s = settings.ServerChannelSettings[static_cast<std::size_t>(channel)];
      s.IpAddress = ServerAddress(channel);
      s.NicCard = 1;
      s.ServerChannel = static_cast<std::int16_t>(channel);
    }
    station::StationParts& parts = station->parts();
    link_area = serverlink::RegisterWithStation(parts, views, redraw);
    validation = std::make_unique<rundown::IdValidation>(station->rundowns(), settings,
                                                         station->link(), redraw, clock);
    validation->UseReplyHandlerModes(station->reply_handlers());
    flows = serverlink::RegisterWithStation(parts, ui, *validation).flows;
    station->link().Start();
  }

  // The channels have answered the start-up poll: a reply is taken as the answer to what was
  // sent, not as the first sign of life (which sends the on-line poll in its place).
  void ChannelsOnline(int channels) {
    for (int channel = 1; channel <= channels; ++channel) station->link().Link(channel).Online = -1;
  }

  // An open preview panel on `channel`: the replies of that channel reach its sink.
  void BindPreview(int channel) {
    station::StationParts& parts = station->parts();
    server_windows = std::make_unique<windows::ServerWindowsArea>(
        parts.settings, parts.users, parts.messages, parts.dialogs, parts.clock, parts.tables,
        parts.bindings, parts.link, parts.reply_handlers, *link_area.soft_keys,
        *link_area.shortcut_keys, link_area.audio->FaderValue(), *link_area.openers, nullptr);
    preview = std::make_unique<windows::PreviewPanelArea>(server_windows->services());
    preview->seams().meter_peaks = &link_area.audio->PeakHold();
    panel = std::make_unique<windows::PreviewPanel>(preview->services(), preview->panel(),
                                                    preview->seams(), preview_view, nullptr);
    preview->AttachPanel(panel.get());
    station->bindings().PreviewChannel = static_cast<std::int16_t>(channel);
    views.target = preview.get();
  }

  platform::ManualClock clock;
  station::FakeStationUi ui;
  PreviewViewsForward views;
  QuietPreviewView preview_view;
  std::unique_ptr<station::Station> station;
  serverlink::ServerLinkAreaWiring link_area;
  station::ListRedrawFlags redraw{};
  std::unique_ptr<rundown::IdValidation> validation;
  serverlink::IdFlows* flows = nullptr;
  // After the station's parts, so they go first.
  std::unique_ptr<windows::ServerWindowsArea> server_windows;
  std::unique_ptr<windows::PreviewPanelArea> preview;
  std::unique_ptr<windows::PreviewPanel> panel;
};

}  // namespace fuzz
