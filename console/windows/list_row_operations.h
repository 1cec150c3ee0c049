#pragma once

// What the main window's pop-up menus of the list grids do: "menuZyrkPop" over a segment grid
// (the window in SegmentPopupWindow) and "menuVTRPop" over a digitise grid (DigitisePopupWindow).
// Each entry works on that window's current row. The main window's menu entries call these;
// the VTR pop-up's transport and mark entries belong to the VTR windows.

#include <functional>

#include "console/windows/list_window.h"

namespace windows {

class ListRowOperations {
 public:
  // The list of an open window; nullptr when that number has none.
  using Finder = std::function<ListWindow*(ListKind kind, int window)>;

  ListRowOperations(ListServices& services, Finder find);

  // "Play / Pause": plays the segment window's channel, or stills it while it plays; not while
  // it records or is key-locked, and only past the privilege check.
  void PlayPause();
  // "Edit": the row information dialog on the current row (not on a blank row).
  void Edit(ListKind kind);
  // "Mark In" / "Mark Out": the current row's start or end becomes the channel's time code,
  // refused (text 239) when the row would end before it starts.
  void MarkIn();
  void MarkOut();
  // "Delete Virtual Sub Clip" / "Delete ": the current row goes; the only row is emptied
  // instead, and the list then counts as unchanged.
  void DeleteRow(ListKind kind);
  // "Create Sub Clip": the current row alone, after the privilege check and its validation;
  // refused with a message while another sub-clip is being made.
  void CreateSubClip();

 private:
  ListWindow* Window(ListKind kind) const;
  void SetMark(bool out);

  ListServices& services_;
  Finder find_;
};

}  // namespace windows
