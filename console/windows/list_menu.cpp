// The six soft-menu buttons of the segment and digitise windows, page by page: the main page,
// the device page that scrolls one device a press, marks, splits, list files and captions.
// Nothing here sends to a channel or a VTR: a chosen device may take a router source through
// the knob, and the Fast Cue pad sends its own cues.

#include <algorithm>

#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/frame_count_timecode.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/windows/list_window.h"

namespace windows {
namespace {

// The device page shows four devices; its start runs from 1 to this.
int LastPageStart(ListKind kind) { return kind == ListKind::kSegment ? 28 : 12; }
int DeviceCount(ListKind kind) { return kind == ListKind::kSegment ? 32 : 16; }

}  // namespace

std::array<QString, 7> ListMenuCaptions(ListKind kind, int page, int device_page_start,
                                        const std::function<QString(int)>& device_label,
                                        const std::array<QString, 6>& split_durations) {
  const bool segment = kind == ListKind::kSegment;
  const QString main = QStringLiteral("Main");
  switch (page) {
    case 1:
      return {QStringLiteral("Main Menu"),
              main,
              segment ? QStringLiteral("Zyrk") : QStringLiteral("VTR"),
              QStringLiteral("Mark"),
              QStringLiteral("Split"),
              QStringLiteral("File"),
              QStringLiteral("Caption")};
    case 2: {
      std::array<QString, 7> c{segment ? QStringLiteral("Zyrk Menu") : QStringLiteral("VTR Menu"),
                               main};
      const int s = device_page_start;
      const int last = LastPageStart(kind);
      auto label = [&](int n) { return device_label ? device_label(n) : QString(); };
      if (s <= 1) {
        for (int b = 2; b <= 5; ++b) c[static_cast<size_t>(b)] = label(b - 1);
        c[6] = QStringLiteral(">>");
      } else if (s >= last) {
        c[2] = QStringLiteral("<<");
        for (int b = 3; b <= 6; ++b) c[static_cast<size_t>(b)] = label(last + b - 2);
      } else {
        c[2] = QStringLiteral("<<");
        for (int b = 3; b <= 5; ++b) c[static_cast<size_t>(b)] = label(s + b - 2);
        c[6] = QStringLiteral(">>");
      }
      return c;
    }
    case 3:
      return {QStringLiteral("Mark Menu"), main,
              QStringLiteral("In"),        QStringLiteral("Out"),
              QStringLiteral("Add"),       QStringLiteral("Update"),
              QStringLiteral("Fast Cue")};
    case 4: {
      std::array<QString, 7> c{QStringLiteral("Split Menu"), main};
      if (segment) {
        for (size_t k = 1; k <= 5; ++k) c[k + 1] = split_durations[k];
      }
      return c;
    }
    case 5:
      if (segment) {
        return {QStringLiteral("File Menu"),
                main,
                QStringLiteral("Open"),
                QStringLiteral("Import"),
                QStringLiteral("Save"),
                QStringLiteral("Clear"),
                QString()};
      }
      return {QStringLiteral("File Menu"),
              main,
              QStringLiteral("Open"),
              QStringLiteral("Save"),
              QStringLiteral("Clear"),
              {},
              {}};
    case 6:
      return {QStringLiteral("Caption Menu"),
              main,
              QStringLiteral("View"),
              QStringLiteral("Open"),
              {},
              {},
              {}};
    default:
      return {};
  }
}

void ListWindow::StartMenu() {
  menu_page_ = 1;
  RunMenuAction(1);
}

void ListWindow::ShowPage(int page) {
  menu_page_ = static_cast<std::int16_t>(page);
  if (page == 2) device_page_start_ = 1;
  std::array<QString, 6> splits;
  for (size_t k = 1; k <= 5; ++k) splits[k] = s_.settings.SegmentingSplits[k].trimmed();
  state_.menu = ListMenuCaptions(
      kind_, page, device_page_start_, [this](int n) { return DeviceLabel(n); }, splits);
  Paint(ListWindowView::kMenu);
}

void ListWindow::RunMenuAction(int button) {
  // A press before the start-up has laid out the main page does nothing.
  if (menu_page_ < 1 || menu_page_ > 6 || button < 1 || button > 6) return;
  if (button == 1) {
    ShowPage(1);
    return;
  }
  switch (menu_page_) {
    case 1:
      ShowPage(button);
      return;
    case 2:
      DevicePageButton(button);
      return;
    case 3:
      MarkPageButton(button);
      return;
    case 4:
      if (kind_ == ListKind::kSegment) {
        const QString duration =
            s_.settings.SegmentingSplits[static_cast<size_t>(button - 1)].trimmed();
        // A split always replaces the list.
        SetUpGrid();
        next_id_ = state_.id;
        list_changed_ = true;
        const int ch = Channel();
        split_position_ = ch >= 1 && ch <= 32 ? s_.link.LoadedClipInfo(ch).StartTc : QString();
        Split(duration);
      }
      return;
    case 5:
      FilePageButton(button);
      return;
    default:
      return;  // the Caption page's buttons have no action
  }
}

void ListWindow::ChooseDevice(int device) {
  SetDevice(device);
  state_.device_label = DeviceLabel(device);
  if (s_.shared.knob.set_knob_window) s_.shared.knob.set_knob_window(0);
  if (s_.shared.knob.select_knob_device) {
    s_.shared.knob.select_knob_device(kind_ == ListKind::kSegment ? 1 : 2, device);
  }
  Paint(ListWindowView::kLabels);
}

void ListWindow::DevicePageButton(int button) {
  const int last = LastPageStart(kind_);
  int s = device_page_start_;
  if (button == 2) {
    // "<<" moves the page back one device; in the first form the button is device 1.
    if (s <= 1) ChooseDevice(1);
    s = s - 1;
    if (s < 1) s = 1;
  } else if (button == 6) {
    // ">>" moves the page on one device; in the last form the button is the last device.
    if (s >= last) ChooseDevice(DeviceCount(kind_));
    s = std::min(s + 1, last);
  } else {
    ChooseDevice(s + button - 2);
    return;
  }
  device_page_start_ = static_cast<std::int16_t>(s);
  std::array<QString, 6> splits;
  state_.menu = ListMenuCaptions(
      kind_, 2, s, [this](int n) { return DeviceLabel(n); }, splits);
  Paint(ListWindowView::kMenu);
}

void ListWindow::MarkPageButton(int button) {
  switch (button) {
    case 2:
      SetMarkIn(DeviceTimecode());
      return;
    case 3:
      SetMarkOut(DeviceTimecode());
      return;
    case 4:
      AddFromMarks();
      return;
    case 5:
      UpdateFromMarks();
      return;
    case 6:
      if (s_.openers.fast_cue) s_.openers.fast_cue(Device(), kind_ == ListKind::kSegment);
      return;
    default:
      return;
  }
}

void ListWindow::AddFromMarks() {
  const bool marks_wrong = Frames(state_.mark_out) < Frames(state_.mark_in);
  if (kind_ == ListKind::kSegment) {
    // Only a parent that ends after it starts bounds the marks; one that runs past midnight
    // (or none) does not.
    const int ch = Channel();
    bool parent_bounds = false;
    if (ch >= 1 && ch <= 32) {
      const serverlink::ClipInfoRecord& clip = s_.link.LoadedClipInfo(ch);
      parent_bounds = Frames(clip.EndTc) > Frames(clip.StartTc);
    }
    if (parent_bounds && marks_wrong) {
      Warn(list_text::kBadTimecode);
      return;
    }
    if (next_id_.trimmed().isEmpty()) return;
  } else if (marks_wrong) {
    Warn(list_text::kBadTimecode);
    return;
  }
  list_changed_ = true;
  next_id_ = serverlink::NextClipId(next_id_, s_.replies.ServerIdLength());
  AddEntry(next_id_);
}

void ListWindow::UpdateFromMarks() {
  if (Frames(state_.mark_out) < Frames(state_.mark_in)) {
    Warn(list_text::kBadTimecode);
    return;
  }
  list_changed_ = true;
  ListGrid& grid = state_.grid;
  const int r = grid.Row();
  if (grid.RowEmpty(r)) return;
  grid.SetCell(r, list_col::kStart, state_.mark_in);
  grid.SetCell(r, list_col::kEnd, state_.mark_out);
  grid.SetCell(r, list_col::kDuration, RowDuration(state_.mark_in, state_.mark_out));
  Paint(ListWindowView::kGrid);
}

void ListWindow::FilePageButton(int button) {
  const bool segment = kind_ == ListKind::kSegment;
  // The digitise page has no Import: its buttons 3 and 4 are Save and Clear.
  const int action = segment ? button : (button >= 3 ? button + 1 : button);
  switch (action) {
    case 2:
    case 3:
      if (!segment) {
        OpenListDialog();
        return;
      }
      if (state_.id.isEmpty()) {
        Warn(list_text::kLoadIdFirst);
        return;
      }
      next_id_ = state_.id;
      services_.lists.AutoIdOnOpen = action == 3;
      OpenListDialog();
      return;
    case 4:
      SaveListDialog();
      return;
    case 5:
      Clear();
      return;
    default:
      return;
  }
}

void ListWindow::Clear() {
  list_changed_ = false;
  state_.id.clear();
  state_.description.clear();
  state_.mark_in = foundation::ZeroTimecode();
  state_.mark_out = foundation::ZeroTimecode();
  state_.timecode = {QStringLiteral("00:"), QStringLiteral("00:"), QStringLiteral("00;"),
                     QStringLiteral("00")};
  if (kind_ == ListKind::kSegment) {
    // The channel's next loaded-ID report asks for the clip's information again.
    const int ch = Channel();
    if (ch >= 1 && ch <= 32) s_.link.Link(ch).LastInfoRequestId.clear();
  }
  SetUpGrid();
  Paint(ListWindowView::kAll);
}

}  // namespace windows
