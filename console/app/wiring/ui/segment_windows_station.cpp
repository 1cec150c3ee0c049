#include "console/app/wiring/ui/segment_windows_station.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/devices/nine_pin.h"
#include "console/devices/vtr_menu.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/parts/station_parts.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/windows/list_windows_area.h"
#include "console/windows/server_windows_area.h"
#include "console/windows/ui/fast_cue_pad_widget.h"
#include "console/windows/ui/segment_window_widget.h"

namespace windows {
namespace {

const QString kSegmentWindowsOwner = QStringLiteral("SegmentWindowsStation");

// Until the VTR windows bring their own view, the VTR soft key's Fast Cue opens the pad and
// everything else of the VTR windows is dropped.
class PadOnlyVtrViews : public devices::NoVtrViews {
 public:
  explicit PadOnlyVtrViews(std::function<void(bool server, int number)> open_pad)
      : open_pad_(std::move(open_pad)) {}
  void OpenFastCuePad(int device_kind, int device) override {
    if (open_pad_) open_pad_(device_kind != devices::kFastCueDeviceVtr, device);
  }

 private:
  std::function<void(bool, int)> open_pad_;
};

// Keeps the area alive as long as the registry.
class SegmentWindowsStation : public QObject {
 public:
  SegmentWindowsStation(station::StationParts& parts, mainwindow::MainWindow& main_window,
                        ServerWindowsArea& server_windows)
      : QObject(&parts.registry),
        tables_(parts.tables),
        area_(server_windows.services()),
        main_window_(main_window),
        vtr_views_([this](bool server, int number) { OpenPad(server, number); }) {
    setObjectName(kSegmentWindowsOwner);
  }
  // The device area goes after this one: it keeps no view of ours meanwhile.
  ~SegmentWindowsStation() override {
    if (devices_ != nullptr) devices_->SetVtrViews(nullptr);
  }

  ListWindowsArea& area() { return area_; }
  void SetDevices(devices::DevicesArea* devices) { devices_ = devices; }
  PadOnlyVtrViews& vtr_views() { return vtr_views_; }

  // frmCUE: one for the console, retargeted by every opener, given the focus.
  void OpenPad(bool server, int number) {
    FastCueTarget& target = area_.fast_cue_target();
    target.IsServer = server;
    target.Number = static_cast<std::int16_t>(number);
    if (pad_ == nullptr) {
      pad_ = new FastCuePadWidget(area_.services().s, area_.fast_cue_seams(), target,
                                  main_window_.pictures(), &main_window_);
    }
    pad_->show();
    pad_->raise();
    pad_->activateWindow();
    pad_->logic().Activated();
    pad_->cue_box()->setFocus();
  }

  // Segment window `number`, taken by the caller; the channel it starts on waits in
  // SegmentStartChannel, where the caller handed it before it looked for a free number.
  void OpenSegment(int number) {
    if (number < 1 || number > 8) return;
    // A number taken for a window that did not open is free again.
    if (main_window_.OpenWindow(station::form::kSegment, number) == nullptr) {
      tables_.SegmentWindowOpen[static_cast<size_t>(number)] = 0;
    }
  }

 private:
  station::ProgramTables& tables_;
  ListWindowsArea area_;
  mainwindow::MainWindow& main_window_;
  PadOnlyVtrViews vtr_views_;
  QPointer<FastCuePadWidget> pad_;
  devices::DevicesArea* devices_ = nullptr;
};

void ConnectDevices(ListWindowsArea& area, station::StationParts& parts,
                    SegmentWindowsStation& station) {
  devices::DevicesArea* devices = devices::FindDevicesArea(parts);
  if (devices == nullptr) return;
  devices->SetVtrViews(&station.vtr_views());
  station.SetDevices(devices);
  area.lists().digitise_window_vtr = &devices->vtr_windows().DigitiseWindowVtr;
  VtrSeams& vtrs = area.lists().vtrs;
  vtrs.timecode = [devices](int vtr) { return devices->vtrs().VtrTimecode(vtr); };
  vtrs.recording = [devices](int vtr) { return devices->vtrs().Record(vtr).Record; };
  vtrs.playing = [devices](int vtr) { return devices->vtrs().Record(vtr).Play; };
  vtrs.send = [devices](int vtr, const QByteArray& command) {
    devices->SendDeviceServerCommand(1, vtr, devices::AppendNinePinChecksum(command), 0);
  };
  // The knob may join the console after this area.
  vtrs.knob_mode = [&parts](int vtr) -> std::int16_t* {
    devices::KnobArea* knob = devices::FindKnobArea(parts);
    if (knob == nullptr || vtr < 1 || vtr > devices::kKnobVtrCount) return nullptr;
    return &knob->state().VtrKnobMode[static_cast<size_t>(vtr)];
  };
}

// The main window's pop-ups of the list grids work on the window that opened them.
void ConnectRowPopups(ListRowOperations& ops, mainwindow::MainWindow& main_window) {
  auto on = [&main_window](const char* name, std::function<void()> f) {
    if (QAction* action = main_window.Action(QLatin1String(name))) {
      QObject::connect(action, &QAction::triggered, &main_window, std::move(f));
    }
  };
  ListRowOperations* o = &ops;
  on("menuZyrkPopPlay", [o] { o->PlayPause(ListKind::kSegment); });
  on("menuZyrkPopEdit", [o] { o->Edit(ListKind::kSegment); });
  on("menuZyrkPopMarkIn", [o] { o->MarkIn(ListKind::kSegment); });
  on("menuZyrkPopMarkOut", [o] { o->MarkOut(ListKind::kSegment); });
  on("menuZyrkPopDelete", [o] { o->DeleteRow(ListKind::kSegment); });
  on("menuZyrkPopSC", [o] { o->CreateSubClip(); });
  on("menuVTRPopPlay", [o] { o->PlayPause(ListKind::kDigitise); });
  on("menuVTRPopEdit", [o] { o->Edit(ListKind::kDigitise); });
  on("menuVTRPopMarkIn", [o] { o->MarkIn(ListKind::kDigitise); });
  on("menuVTRPopMarkOut", [o] { o->MarkOut(ListKind::kDigitise); });
  on("menuVTRPopGotoIn", [o] { o->GotoIn(); });
  on("menuVTRPopGotoOut", [o] { o->GotoOut(); });
  on("menuVTRPopDelete", [o] { o->DeleteRow(ListKind::kDigitise); });
}

}  // namespace

ListWindowsArea* FindListWindowsArea(station::StationParts& parts) {
  auto* station = parts.registry.findChild<SegmentWindowsStation*>(kSegmentWindowsOwner,
                                                                   Qt::FindDirectChildrenOnly);
  return station != nullptr ? &station->area() : nullptr;
}

ListWindowsArea* RegisterSegmentWindows(station::StationParts& parts,
                                        mainwindow::MainWindow& main_window,
                                        ServerWindowsArea& server_windows,
                                        serverlink::ChannelDialogOpeners& openers,
                                        ListFileChooser choose_file) {
  if (ListWindowsArea* existing = FindListWindowsArea(parts)) return existing;
  auto* station = new SegmentWindowsStation(parts, main_window, server_windows);
  ListWindowsArea& area = station->area();
  main_window.AddViewSink(&area);
  area.lists().choose_file = std::move(choose_file);
  mainwindow::MainWindow* w = &main_window;
  area.lists().show_row_popup = [w](ListKind kind, int) {
    QMenu* menu = w->Menu(kind == ListKind::kSegment ? QStringLiteral("menuZyrkPop")
                                                     : QStringLiteral("menuVTRPop"));
    if (menu != nullptr) menu->popup(QCursor::pos());
  };
  ConnectDevices(area, parts, *station);
  ConnectRowPopups(area.row_operations(), main_window);

  station::PictureLists& pictures = main_window.pictures();
  parts.registry.RegisterWindow({station::form::kSegment, /*slot_count=*/8, /*mdi_child=*/true,
                                 [&area, &pictures](int slot) -> QObject* {
                                   return new SegmentWindowWidget(area, pictures, slot);
                                 }});
  openers.segment_window = [station](int number, int /*channel: already handed*/) {
    station->OpenSegment(number);
  };
  openers.fast_cue = [station](int channel, bool server) { station->OpenPad(server, channel); };
  return &area;
}

}  // namespace windows
