#include "console/windows/list_row_operations.h"

#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/mainwindow/operator_dialogs.h"
#include "console/mainwindow/program_tables.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"

namespace windows {
namespace {

bool ValidChannel(int channel) { return channel >= 1 && channel <= 32; }

}  // namespace

ListRowOperations::ListRowOperations(ListServices& services, Finder find)
    : services_(services), find_(std::move(find)) {}

ListWindow* ListRowOperations::Window(ListKind kind) const {
  if (!find_) return nullptr;
  const int window = kind == ListKind::kSegment ? services_.lists.SegmentPopupWindow
                                                : services_.lists.DigitisePopupWindow;
  return find_(kind, window);
}

void ListRowOperations::PlayPause() {
  ListWindow* list = Window(ListKind::kSegment);
  if (list == nullptr) return;
  ServerWindowServices& s = services_.s;
  const int ch = list->Channel();
  if (!ValidChannel(ch)) return;
  const serverlink::ChannelStatusRecord& status = s.link.Status()[ch];
  if (status.Recording == -1 || s.settings.ServerChannelSettings[static_cast<size_t>(ch)].KeyLock)
    return;
  if (foundation::CheckPrivilege(s.users, foundation::kPrivilegeOperator, s.messages) !=
      foundation::kPrivilegeGo) {
    return;
  }
  if (status.Playing != -1) {
    s.link.SendChannelCommand(ch, serverlink::CommandBytes({0x20, 0x01}), 0);
    return;
  }
  // A playing channel stills in its knob's mode, as the window's Pause button does.
  switch (s.tables.KnobMode[static_cast<size_t>(ch)]) {
    case mainwindow::kKnobJog:
      s.link.SendChannelCommand(ch, serverlink::CommandBytes({0x21, 0x11, 0x00}), 0);
      break;
    case mainwindow::kKnobVar:
      s.link.SendChannelCommand(ch, serverlink::CommandBytes({0x21, 0x12, 0x00}), 0);
      break;
    default:
      s.link.SendChannelCommand(ch, serverlink::CommandBytes({0x21, 0x13, 0x00}), 0);
      break;
  }
}

void ListRowOperations::Edit(ListKind kind) {
  ListWindow* list = Window(kind);
  if (list == nullptr) return;
  const ListGrid& grid = list->grid();
  if (grid.RowEmpty(grid.Row())) return;
  services_.lists.RowInfoRequest = {static_cast<std::int16_t>(kind == ListKind::kSegment ? 0 : 1),
                                    static_cast<std::int16_t>(list->number()),
                                    static_cast<std::int16_t>(grid.Col())};
  if (services_.lists.open_row_info) services_.lists.open_row_info();
}

void ListRowOperations::SetMark(bool out) {
  ListWindow* list = Window(ListKind::kSegment);
  if (list == nullptr) return;
  ListGrid& grid = list->grid();
  const int r = grid.Row();
  if (grid.RowEmpty(r)) return;
  const int ch = list->Channel();
  const QString now = ValidChannel(ch) ? services_.s.link.Link(ch).CurrentTimecode : QString();
  const bool pal = list->IsPal();
  auto frames = [pal](const QString& t) { return foundation::TimecodeToFrameCount(pal, t); };
  QString start = grid.Cell(r, list_col::kStart);
  QString end = grid.Cell(r, list_col::kEnd);
  if (out ? frames(now) < frames(start) : frames(end) < frames(now)) {
    services_.s.dialogs.ShowMessage(
        {list_text::kWarning, list_text::kBadTimecode, mainwindow::BoxIcon::kWarning});
    return;
  }
  (out ? end : start) = now;
  grid.SetCell(r, out ? list_col::kEnd : list_col::kStart, now);
  grid.SetCell(r, list_col::kDuration, list->RowDuration(start, end));
  list->SetListChanged(true);
  list->SyncRowChecks();
}

void ListRowOperations::MarkIn() { SetMark(false); }

void ListRowOperations::MarkOut() { SetMark(true); }

void ListRowOperations::DeleteRow(ListKind kind) {
  ListWindow* list = Window(kind);
  if (list == nullptr) return;
  ListGrid& grid = list->grid();
  const int r = grid.Row();
  if (!grid.RowEmpty(r)) {
    if (grid.Rows() <= 2) {
      for (int c = 0; c < grid.Cols(); ++c) grid.SetCell(r, c, QString());
      list->SetListChanged(false);
    } else {
      grid.RemoveRow(r);
      list->SetListChanged(true);
    }
  }
  list->SyncRowChecks();
}

void ListRowOperations::CreateSubClip() {
  ServerWindowServices& s = services_.s;
  if (foundation::CheckPrivilege(s.users, foundation::kPrivilegeOperator, s.messages) !=
      foundation::kPrivilegeGo) {
    return;
  }
  ListWindow* list = Window(ListKind::kSegment);
  if (list == nullptr) return;
  const int r = list->grid().Row();
  if (!list->ValidateRow(r)) return;
  // One sub-clip at a time for the whole console.
  if (s.id_flows.SubClipBusy(s.clock.MonotonicMs())) {
    s.dialogs.ShowMessage({list_text::kWarning, serverlink::kSubClipExchangeRunningText,
                           mainwindow::BoxIcon::kWarning});
    return;
  }
  list->BeginSubClip(r);
}

}  // namespace windows
