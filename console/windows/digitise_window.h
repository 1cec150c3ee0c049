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
#include "console/foundation/clock_timer.h"
#include "console/windows/digitise_run.h"
#include "console/windows/list_window.h"

namespace windows {

class DigitiseWindowView : public ListWindowView {
 public:
  enum Part : unsigned {
    kFrame = 1u << 8,  // title picture, pills, soft-key pictures, status texts
  };
  // The hidden box takes the keyboard.
  virtual void FocusKeyBox() = 0;
  // The window is unloaded.
  virtual void CloseWindow() = 0;
};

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

struct DigitiseWindowState {
  int title_picture = 7;                                        // imglstFORM: 8 active, 7 inactive
  std::array<int, 3> pill_pictures{0, 70, 70};                  // ImageBut: 70 up, 71 down
  std::array<int, 7> menu_pictures{0, 55, 55, 55, 55, 55, 55};  // 55 up, 57 down
  QStringList channel_labels;                                   // cmbZyrk: channels 1..32
  int channel_index = 0;
  bool use_vtr_timecode = true;  // chkTC
};

// What a digitise window reaches beyond the list services.
struct DigitiseWindowParts {
  devices::VtrWindowTables& vtr_tables;
  DigitiseRunPorts& run_ports;
};

class DigitiseWindow : public ListWindowView, public DigitiseRunView {
 public:
  DigitiseWindow(ListServices& services, DigitiseWindowParts parts, int number,
                 DigitiseWindowView& view);
  ~DigitiseWindow() override;

  int number() const { return number_; }
  ListWindow& list() { return list_; }
  const ListWindow& list() const { return list_; }
  DigitiseRun& run() { return run_; }
  const DigitiseRun& run() const { return run_; }
  const DigitiseWindowState& state() const { return state_; }
  int Vtr() const { return list_.Device(); }
  int Channel() const { return list_.Channel(); }

  // The window has been shown: the start step runs 1 ms later.
  void Shown();
  void Activated();
  void Deactivated();
  // An entry of cmbZyrk (0-based).
  void ChooseChannel(int index);
  void SetUseVtrTimecode(bool on) { state_.use_vtr_timecode = on; }

  // --- Keys ---
  // Every key-down of the window goes to the channels' shortcut keys once, typing keys
  // excluded; true when a channel took it.
  bool PreviewKey(int qt_key, Qt::KeyboardModifiers modifiers);
  // A character typed in the hidden box (or on a row box): mark in, mark out, add.
  void KeyBoxCharacter(QChar character);

  // --- Grid (mouse buttons as a mask: 1 left, 2 right) ---
  void GridPress(int row, int col, int buttons);
  void GridDrag(int row, int buttons);
  void GridDoubleClick();
  void GridDeleteKey();
  void GridTyped(int key);
  void ClickCheckBox(int box, bool checked);
  void GridScrolled(int top_row);

  // --- Pills, soft keys, closing ---
  void PressPill(int pill);
  void PressMenuButton(int button);
  // imgEXIT, or the window's own close: a run is stopped first (asked), an unsaved list is
  // offered for saving; a refused stop or a cancelled or failed save keeps the window.
  void Exit();
  bool closing() const { return closing_; }

  // --- Timers ---
  std::int64_t NextDueMs() const;
  void Tick();

  // ListWindowView and DigitiseRunView: the paints go on to the widget.
  void ShowList(unsigned parts) override { view_.ShowList(parts); }
  void ShowRun() override {
    view_.ShowList(unsigned{DigitiseWindowView::kFrame} | unsigned{kGrid});
  }

 private:
  enum TimerId { kStartTimer, kButTimer, kMenuButTimer, kTimerCount };

  void Start();
  void ButTick();
  void MenuButTick();
  void OpenRowInfo();
  void AskSave();
  void CloseNow();
  void Unload();
  QString VtrLabel() const;

  ListServices& services_;
  ServerWindowServices& s_;
  DigitiseWindowParts parts_;
  const int number_;
  DigitiseWindowView& view_;
  ListWindow list_;
  DigitiseRun run_;
  DigitiseWindowState state_;
  std::array<foundation::ClockTimer, kTimerCount> timers_{
      foundation::ClockTimer(1), foundation::ClockTimer(250), foundation::ClockTimer(150)};
  bool started_ = false;
  bool closing_ = false;
  bool cell_replace_ = false;
  int press_column_ = 0;
  // The pressed soft key and pill, kept per window.
  int pressed_button_ = 0;
  int pressed_pill_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace windows
