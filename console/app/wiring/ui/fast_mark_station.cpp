#include "console/app/wiring/ui/fast_mark_station.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QWidget>

#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/parts/station_parts.h"
#include "console/windows/fast_mark_tools_area.h"
#include "console/windows/server_windows_area.h"
#include "console/windows/ui/fast_mark_window.h"

namespace windows {
namespace {

const QString kFastMarkOwner = QStringLiteral("FastMarkStation");

// Keeps the area alive as long as the registry.
class FastMarkStation : public QObject {
 public:
  FastMarkStation(station::StationParts& parts, ServerWindowsArea& server_windows,
                  FastMarkJoins joins)
      : QObject(&parts.registry), area_(server_windows.services(), std::move(joins)) {
    setObjectName(kFastMarkOwner);
  }
  FastMarkToolsArea& area() { return area_; }

 private:
  FastMarkToolsArea area_;
};

}  // namespace

FastMarkToolsArea* RegisterFastMarkTools(station::StationParts& parts,
                                         mainwindow::MainWindow& main_window,
                                         ServerWindowsArea& server_windows,
                                         serverlink::BankMarks* bank_marks) {
  if (auto* existing =
          parts.registry.findChild<FastMarkStation*>(kFastMarkOwner, Qt::FindDirectChildrenOnly)) {
    return &existing->area();
  }
  devices::KnobArea* knob = devices::FindKnobArea(parts);
  FastMarkJoins joins;
  joins.current_banks = knob != nullptr ? &knob->state().FastCueBank : nullptr;
  joins.bank_marks = bank_marks;
  station::StationParts* p = &parts;
  // The GPI layer may fill its tally hook after the tools are composed.
  joins.channel_on_air = [p](int channel) {
    return p->registry.hooks.channel_tally && p->registry.hooks.channel_tally(channel);
  };
  auto* owner = new FastMarkStation(parts, server_windows, std::move(joins));
  FastMarkToolsArea& area = owner->area();
  main_window.AddViewSink(&area);
  if (knob != nullptr) knob->windows().fast_mark = &area;
  RegisterFastMarkPictures(main_window.pictures());
  area.focus_tool = [p](int tool) {
    auto* window = qobject_cast<QWidget*>(p->registry.Instance(station::form::kFastMark, tool));
    if (window == nullptr) return;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
      if (QMdiArea* mdi = frame->mdiArea()) mdi->setActiveSubWindow(frame);
    } else {
      window->activateWindow();
    }
    window->setFocus();
  };
  station::PictureLists& pictures = main_window.pictures();
  parts.registry.RegisterWindow({station::form::kFastMark, /*slot_count=*/4, /*mdi_child=*/true,
                                 [&area, &pictures](int slot) -> QObject* {
                                   return new FastMarkWindow(area, pictures, slot);
                                 }});
  return &area;
}

}  // namespace windows
