#pragma once

// What the main window's pop-up menus of the list grids do: "menuZyrkPop" over a segment grid
// (the window in SegmentPopupWindow) and "menuVTRPop" over a digitise grid (DigitisePopupWindow).
// Each entry works on that window's current row and its device: the segment window's server
// channel or the digitise window's VTR. The composed console joins the menus' entries to these.

#include <QByteArray>
#include <functional>

#include "console/windows/list_window.h"

namespace windows {

class ListRowOperations {
 public:
  // The list of an open window; nullptr when that number has none.
  using Finder = std::function<ListWindow*(ListKind kind, int window)>;

  ListRowOperations(ListServices& services, Finder find);

  // "Play / Pause": plays the device, or stills it in its knob's mode while it plays; not while
  // it records or is key-locked, and only past the privilege check.
  void PlayPause(ListKind kind);
  // "Edit": the row information dialog on the current row (not on a blank row).
  void Edit(ListKind kind);
  // "Mark In" / "Mark Out": the current row's start or end becomes the device's time code,
  // refused (text 239) when the row would end before it starts.
  void MarkIn(ListKind kind);
  void MarkOut(ListKind kind);
  // "Goto In" / "Goto Out" (digitise grids): the VTR cued to the row's start or end.
  void GotoIn();
  void GotoOut();
  // "Delete Virtual Sub Clip" / "Delete ": the current row goes; the only row is emptied
  // instead, and the list then counts as unchanged.
  void DeleteRow(ListKind kind);
  // "Create Sub Clip": the current row alone, after the privilege check and its validation;
  // refused with a message while another sub-clip is being made.
  void CreateSubClip();

 private:
  ListWindow* Window(ListKind kind) const;
  // The window's device may be moved: it neither records nor is key-locked, and the user passed
  // the privilege check (which speaks for itself).
  bool MayMove(const ListWindow& list) const;
  void Send(const ListWindow& list, const QByteArray& command) const;
  void SetMark(ListKind kind, bool out);
  void Goto(bool out);

  ListServices& services_;
  Finder find_;
};

}  // namespace windows
