/*
 * Carries out the pop-up menu entries of the segment and digitise list grids. Each entry finds its
 * window afresh through Window, works on the grid's current row and does nothing without a window.
 * Entries that drive a device pass MayMove first and then Send, which picks the server link or the
 * VTR services by list kind; entries that change the grid finish by syncing the row checks. The
 * window number comes from the shared list state, so it has to be set before an entry runs.
 */
#include "console/windows/list_row_operations.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/privilege.h"
#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"

namespace windows {
ListRowOperations::ListRowOperations(ListServices& services, Finder find)
    : services_(services), find_(std::move(find)) {}

// An empty finder and a number with no open window both yield null, which the callers take as
// nothing to do.
ListWindow* ListRowOperations::Window(ListKind kind) const {
  if (!find_) return nullptr;
  const int window = kind == ListKind::kSegment ? services_.lists.SegmentPopupWindow
                                                : services_.lists.DigitisePopupWindow;
  return find_(kind, window);
}

// The range test must precede the indexing of the status and settings tables. The privilege check
// comes last because it can put up its own message, so a locked or recording device is refused
// silently.
bool ListRowOperations::MayMove(const ListWindow& list) const {
  ServerWindowServices& s = services_.s;
  const int device = list.Device();
  if (list.kind() == ListKind::kSegment) {
    if (!foundation::ValidServerChannel(device)) return false;
    if (s.link.Status()[device].Recording == -1) return false;
    if (s.settings.ServerChannelSettings[static_cast<size_t>(device)].KeyLock) return false;
  } else {
    if (device < 1 || device > 16) return false;
    if (services_.lists.vtrs.Recording(device)) return false;
    if (s.settings.VtrSettings[static_cast<size_t>(device)].KeyLock) return false;
  }
  return foundation::CheckPrivilege(s.users, foundation::kPrivilegeOperator, s.messages) ==
         foundation::kPrivilegeGo;
}

void ListRowOperations::Send(const ListWindow& list, const QByteArray& command) const {
  if (list.kind() == ListKind::kSegment) {
    services_.s.link.SendChannelCommand(list.Device(), command, 0);
  } else {
    services_.lists.vtrs.Send(list.Device(), command);
  }
}

void ListRowOperations::PlayPause(ListKind kind) {
  ListWindow* list = Window(kind);
  if (list == nullptr || !MayMove(*list)) return;
  const int device = list->Device();
  const bool segment = kind == ListKind::kSegment;
  const bool playing = segment ? services_.s.link.Status()[device].Playing == -1
                               : services_.lists.vtrs.Playing(device);
  if (!playing) {
    if (segment) Send(*list, serverlink::CommandBytes({0x20, 0x60}));
    Send(*list, serverlink::CommandBytes({0x20, 0x01}));
    return;
  }
  // A playing device stills in its knob's mode, shuttle when none was chosen yet.
  std::int16_t* mode = segment ? &services_.s.tables.KnobMode[static_cast<size_t>(device)]
                               : services_.lists.vtrs.KnobMode(device);
  std::int16_t fallback = station::kKnobModeNone;
  // Without a stored knob mode the local stands in, and its change to shuttle is not kept. Through
  // a real pointer the shuttle default is written back and remains the device's mode.
  if (mode == nullptr) mode = &fallback;
  if (*mode == station::kKnobModeNone) *mode = station::kKnobShuttle;
  switch (*mode) {
    case station::kKnobJog:
      Send(*list, serverlink::CommandBytes({0x21, 0x11, 0x00}));
      break;
    case station::kKnobVar:
      Send(*list, serverlink::CommandBytes({0x21, 0x12, 0x00}));
      break;
    default:
      Send(*list, serverlink::CommandBytes({0x21, 0x13, 0x00}));
      break;
  }
}

void ListRowOperations::Edit(ListKind kind) {
  ListWindow* list = Window(kind);
  if (list == nullptr) return;
  const ListGrid& grid = list->grid();
  if (grid.RowEmpty(grid.Row())) return;
  // The request must be filled before the callback runs, since the callback takes no arguments.
  services_.lists.RowInfoRequest = {static_cast<std::int16_t>(kind == ListKind::kSegment ? 0 : 1),
                                    static_cast<std::int16_t>(list->number()),
                                    static_cast<std::int16_t>(grid.Col())};
  if (services_.lists.open_row_info) services_.lists.open_row_info();
}

void ListRowOperations::SetMark(ListKind kind, bool out) {
  ListWindow* list = Window(kind);
  if (list == nullptr) return;
  ListGrid& grid = list->grid();
  const int r = grid.Row();
  const QString now = list->DeviceTimecode();
  const bool pal = list->IsPal();
  auto frames = [pal](const QString& t) { return foundation::TimecodeToFrameCount(pal, t); };
  QString start = grid.Cell(r, list_col::kStart);
  QString end = grid.Cell(r, list_col::kEnd);
  // Only the order is tested, in frames, so equal marks pass and give a zero-length row. For a row
  // that starts at second 12, marking out at second 10 is refused and at second 12 accepted.
  if (out ? frames(now) < frames(start) : frames(end) < frames(now)) {
    services_.s.dialogs.ShowMessage(
        {list_text::kWarning, list_text::kBadTimecode, station::BoxIcon::kWarning});
    return;
  }
  if (grid.RowEmpty(r)) return;
  (out ? end : start) = now;
  grid.SetCell(r, out ? list_col::kEnd : list_col::kStart, now);
  // The chosen local has already taken the new mark, so the duration comes from the new pair and
  // not from the old cells.
  grid.SetCell(r, list_col::kDuration, list->RowDuration(start, end));
  list->SetListChanged(true);
  list->SyncRowChecks();
}

void ListRowOperations::MarkIn(ListKind kind) { SetMark(kind, false); }

void ListRowOperations::MarkOut(ListKind kind) { SetMark(kind, true); }

void ListRowOperations::Goto(bool out) {
  ListWindow* list = Window(ListKind::kDigitise);
  if (list == nullptr || !MayMove(*list)) return;
  const QString timecode =
      list->grid().Cell(list->grid().Row(), out ? list_col::kEnd : list_col::kStart);
  if (timecode.trimmed().isEmpty()) return;
  Send(*list, serverlink::CommandBytes({0x24, 0x31}) + foundation::TimecodeToBcd(timecode, false));
}

void ListRowOperations::GotoIn() { Goto(false); }

void ListRowOperations::GotoOut() { Goto(true); }

void ListRowOperations::DeleteRow(ListKind kind) {
  ListWindow* list = Window(kind);
  if (list == nullptr) return;
  ListGrid& grid = list->grid();
  const int r = grid.Row();
  if (!grid.RowEmpty(r)) {
    // Row 0 is not a list row, so a count of 2 means a single row is left. It is blanked cell by
    // cell to keep row 1 present; with a count of 3 the current row is really removed.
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
  // ValidateRow shows its own warning, so a refusal needs no message here.
  if (!list->ValidateRow(r)) return;
  // One sub-clip at a time for the whole console.
  if (s.id_flows.SubClipBusy(s.clock.MonotonicMs())) {
    s.dialogs.ShowMessage({list_text::kWarning, serverlink::kSubClipExchangeRunningText,
                           station::BoxIcon::kWarning});
    return;
  }
  list->BeginSubClip(r);
}

}  // namespace windows
