/*
 * Routes the server link's writes to segment windows through tables of raw pointers indexed by
 * window number. Windows put themselves in and take themselves out with the same attach call.
 * Lookups give null for a bad number or an empty slot, and the link's writes are then dropped.
 */
#include "console/windows/list_windows_area.h"

namespace windows {
namespace {

bool ValidNumber(int number) { return number >= 1 && number <= 8; }

}  // namespace

// The lambda looks a list up at call time, so windows attached later are found. It holds this, so
// the area must stay at one address.
ListWindowsArea::ListWindowsArea(ServerWindowServices& services)
    : services_{services, lists_},
      row_operations_(services_, [this](ListKind kind, int number) { return List(kind, number); }) {
  fast_cue_seams_.vtrs = &lists_.vtrs;
}

void ListWindowsArea::AttachSegmentWindow(int number, SegmentWindow* window) {
  if (ValidNumber(number)) segments_[static_cast<size_t>(number)] = window;
}

void ListWindowsArea::AttachDigitiseList(int number, ListWindow* list) {
  if (ValidNumber(number)) digitise_lists_[static_cast<size_t>(number)] = list;
}

SegmentWindow* ListWindowsArea::Segment(int number) const {
  return ValidNumber(number) ? segments_[static_cast<size_t>(number)] : nullptr;
}

ListWindow* ListWindowsArea::List(ListKind kind, int number) const {
  if (!ValidNumber(number)) return nullptr;
  // Every other kind goes through the segment window, whose list is reachable only while that
  // window is attached.
  if (kind == ListKind::kDigitise) return digitise_lists_[static_cast<size_t>(number)];
  SegmentWindow* window = segments_[static_cast<size_t>(number)];
  return window != nullptr ? &window->list() : nullptr;
}

SegmentWindow* ListWindowsArea::Shown(const serverlink::ViewRef& view) const {
  if (view.kind != serverlink::ViewKind::kSegmentWindow) return nullptr;
  return Segment(view.index);
}

void ListWindowsArea::SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                               const QString& text) {
  if (SegmentWindow* w = Shown(view)) w->SetLinkLabel(label, text);
}

void ListWindowsArea::SetTimecodeDisplay(const serverlink::ViewRef& view, const QString& timecode) {
  if (SegmentWindow* w = Shown(view)) w->SetTimecodeDisplay(timecode);
}

}  // namespace windows
