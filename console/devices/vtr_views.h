#pragma once

// What the device code needs of the VTR and digitise windows: which VTR each window shows (the
// windows keep these tables and clear a closed VTR window's entry to 0) and one seam through
// which the logic writes into them and hands over to the Fast Cue pad and the digitise windows.
// Every write names its window; a window that does not exist yet is the seam's to create.

#include <QString>
#include <array>
#include <cstdint>

namespace devices {

inline constexpr int kVtrCount = 16;
inline constexpr int kVtrWindowCount = 8;
inline constexpr int kDigitiseWindowCount = 8;

struct VtrWindowTables {
  std::array<std::int16_t, kVtrWindowCount + 1> VtrWindowVtr{};            // windows 1..8
  std::array<std::int16_t, kDigitiseWindowCount + 1> DigitiseWindowVtr{};  // windows 1..8
  // The digitise windows' one in-use table (DigitiseWindowOpen, -1 while window n is open). The
  // device area points it at the program tables' table, which the window registry keeps; a
  // table on its own keeps its own.
  std::array<std::int16_t, kDigitiseWindowCount + 1>* digitise_window_open = nullptr;
  bool DigitiseWindowInUse(int window) const;
  void SetDigitiseWindowInUse(int window, bool in_use);
  // Takes the lowest free digitise window for `source_vtr`: marks it in use, hands it the VTR
  // (DigitiseSourceVtr) and returns its number. With all eight in use it returns 0 and leaves
  // the hand-over alone, so the next opener does not inherit a VTR nobody took.
  int TakeFreeDigitiseWindow(int source_vtr);
  // The VTR that a digitise window opened from the VTR menu takes as its source.
  std::int16_t DigitiseSourceVtr = 0;
  // Set for VTR windows 0..8 when the VTR settings were saved: each open window reloads its
  // labels and key-lock lamp from the settings and clears its flag.
  std::array<bool, kVtrWindowCount + 1> VtrLabelsChanged{};

  // True when a VTR window or a digitise window shows `vtr`.
  bool Shows(int vtr) const;

 private:
  std::array<std::int16_t, kDigitiseWindowCount + 1>& OpenTable() const {
    return digitise_window_open != nullptr ? *digitise_window_open : own_digitise_window_open_;
  }
  mutable std::array<std::int16_t, kDigitiseWindowCount + 1> own_digitise_window_open_{};
};

// The four time-code labels lblTC(1..4) of a window: "HH:", "MM:", "SS;", "FF" of the text.
using TimecodeLabels = std::array<QString, 4>;
TimecodeLabels SplitTimecodeLabels(const QString& timecode);

// The transport pictures of a VTR window, as numbers of the main window's button pictures, the
// servo shape's colour (24-bit, red in the low byte) and the three direction lamps.
struct VtrWindowPictures {
  int stop = 0;
  int rewind = 0;
  int fast_forward = 0;
  int record = 0;
  int eject = 0;
  int standby = 0;
  int play = 0;
  int shuttle = 0;
  int jog = 0;
  int var = 0;
  int pause = 0;
  std::uint32_t servo_color = 0;
  int lamp_left = 0;
  int lamp_middle = 0;
  int lamp_right = 0;
  friend bool operator==(const VtrWindowPictures&, const VtrWindowPictures&) = default;
};

// The soft-key menu's seven labels lblMenu(0..6).
using VtrMenuLabels = std::array<QString, 7>;

class VtrViewSink {
 public:
  virtual ~VtrViewSink() = default;
  virtual void ShowVtrWindowButtons(int window, const VtrWindowPictures& pictures) = 0;
  virtual void ShowVtrWindowTimecode(int window, const TimecodeLabels& labels) = 0;
  virtual void ShowDigitiseWindowTimecode(int window, const TimecodeLabels& labels) = 0;
  virtual void ShowVtrMenuLabels(int window, const VtrMenuLabels& labels) = 0;
  // The captions of lblMarkIn / lblMarkOut.
  virtual QString VtrMarkIn(int window) const = 0;
  virtual QString VtrMarkOut(int window) const = 0;
  virtual void SetVtrMarkIn(int window, const QString& caption) = 0;
  virtual void SetVtrMarkOut(int window, const QString& caption) = 0;
  // Shows the Fast Cue pad for the device (kind 0: VTR) and gives it the focus.
  virtual void OpenFastCuePad(int device_kind, int device) = 0;
  // Shows digitise window `window` (restored when minimised) and gives it the focus.
  virtual void OpenDigitiseWindow(int window) = 0;
};

// A sink for a console without the windows: everything is dropped, the marks read empty.
class NoVtrViews : public VtrViewSink {
 public:
  void ShowVtrWindowButtons(int, const VtrWindowPictures&) override {}
  void ShowVtrWindowTimecode(int, const TimecodeLabels&) override {}
  void ShowDigitiseWindowTimecode(int, const TimecodeLabels&) override {}
  void ShowVtrMenuLabels(int, const VtrMenuLabels&) override {}
  QString VtrMarkIn(int) const override { return {}; }
  QString VtrMarkOut(int) const override { return {}; }
  void SetVtrMarkIn(int, const QString&) override {}
  void SetVtrMarkOut(int, const QString&) override {}
  void OpenFastCuePad(int, int) override {}
  void OpenDigitiseWindow(int) override {}
};

}  // namespace devices
