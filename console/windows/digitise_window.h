#pragma once

// frmVTRDIG: the logic of one digitise window (window number 1..8). The operator builds a list
// of pieces of tape from one VTR, to be recorded into one server channel: marks and Space make
// rows, rows are edited in place or in the row editor, and the "Digitize" pill records the
// checked rows one after the other (DigitiseRun). The list itself is its ListWindow; the widget
// shows state(), list().state() and the run, and calls the handlers below.
//
// Timers are due times on the clock: the widget (or a test) calls Tick() when NextDueMs() has
// come.

#include <QString>
#include <Qt>
#include <array>
#include <cstdint>
#include <memory>

#include "console/devices/vtr_views.h"
#include "console/windows/digitise_run.h"
#include "console/windows/list_window_form.h"

namespace windows {

// The widget's side: the list windows' own.
using DigitiseWindowView = ListWindowFormView;

namespace dig_text {
inline const QString kTitle = QStringLiteral("Digitizing");
inline const QString kStatus = QStringLiteral("Status:");
inline const QString kDone = QStringLiteral("Done");
inline const QString kList = QStringLiteral("Digitize List");
inline const QString kDigitizingZyrk = QStringLiteral("Digitizing Zyrk");
inline const QString kUseVtrTimecode = QStringLiteral("Use VTR Time Code");
inline const QString kSaveQuestion =
    QStringLiteral("Would you like to save this digitize session as a Virtual Sub Clip file?");
}  // namespace dig_text

// imglstFORM: 8 active, 7 inactive; ImageBut: 70 up, 71 down.
inline constexpr ListWindowFaces kDigitiseFaces{7, 8, 70, 71};

struct DigitiseWindowState : ListWindowFormState {
  DigitiseWindowState() : ListWindowFormState(kDigitiseFaces) {}
  QStringList channel_labels;  // cmbZyrk: channels 1..32
  int channel_index = 0;
  bool use_vtr_timecode = true;  // chkTC
};

// What a digitise window reaches beyond the list services.
struct DigitiseWindowParts {
  devices::VtrWindowTables& vtr_tables;
  DigitiseRunPorts& run_ports;
};

class DigitiseWindow : public ListWindowForm, public DigitiseRunView {
 public:
  DigitiseWindow(ListServices& services, DigitiseWindowParts parts, int number,
                 DigitiseWindowView& view);
  ~DigitiseWindow() override;

  DigitiseRun& run() { return run_; }
  const DigitiseRun& run() const { return run_; }
  const DigitiseWindowState& state() const { return state_; }
  int Vtr() const { return list_.Device(); }

  // An entry of cmbZyrk (0-based).
  void ChooseChannel(int index);
  void SetUseVtrTimecode(bool on) { state_.use_vtr_timecode = on; }

  // imgEXIT, or the window's own close: a run is stopped first (asked), an unsaved list is
  // offered for saving; a refused stop or a cancelled or failed save keeps the window.
  void Exit() override;

  // --- Timers: the window's and its run's ---
  std::int64_t NextDueMs() const override;
  void Tick() override;

  // DigitiseRunView: the paints go on to the widget.
  void ShowRun() override {
    view_.ShowList(unsigned{DigitiseWindowView::kFrame} | unsigned{kGrid});
  }

 private:
  int TakeStartDevice() override;
  QString DeviceLabel() const override;
  // Any VTR the window has goes to the knob (the start step has checked it).
  bool KnobDevice(int device) const override { return device >= 1; }
  void Started() override;
  void CellTyped(int key) override;
  void PillPressed(int pill) override;
  QString SaveQuestion() const override { return dig_text::kSaveQuestion; }
  void FreeNumber() override { parts_.vtr_tables.SetDigitiseWindowInUse(number_, false); }
  void Unload();

  DigitiseWindowParts parts_;
  DigitiseRun run_;
  DigitiseWindowState state_;
};

}  // namespace windows
