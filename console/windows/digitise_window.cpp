/*
 * Runs a digitise window around its list: it supplies the run with the window's choices through
 * callbacks, keeps the chosen channel in the shared table and decides when the window may close.
 * Exit first settles a running run, then the unsaved list. The destructor ends the timers and the
 * run before it lets go of the VTR. Tick and NextDueMs join the run's timers with those of the
 * base form.
 */
#include "console/windows/digitise_window.h"

#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "platform/clock.h"

namespace windows {
namespace {

bool ValidVtr(int v) { return v >= 1 && v <= devices::kVtrCount; }

}  // namespace

DigitiseWindow::DigitiseWindow(ListServices& services, DigitiseWindowParts parts, int number,
                               DigitiseWindowView& view)
    : ListWindowForm(ListKind::kDigitise, services, number, view, kDigitiseFaces, state_),
      parts_(parts),
      run_(number, parts.run_ports, list_.grid(), *this) {
  // The run reads the VTR, channel and time code choice through these callbacks when it needs
  // them, so it sees the current values and not those at construction.
  run_.vtr = [this] { return Vtr(); };
  run_.channel = [this] { return Channel(); };
  run_.use_vtr_timecode = [this] { return state_.use_vtr_timecode; };
  run_.validate_row = [this](int row) { return list_.ValidateRow(row); };
  run_.prepare_id = [this](int row) { list_.PrepareId(row); };
  for (size_t ch = 1; ch <= 32; ++ch) {
    state_.channel_labels << s_.settings.ServerChannelSettings[ch].Label;
  }
}

DigitiseWindow::~DigitiseWindow() { Unload(); }

QString DigitiseWindow::DeviceLabel() const {
  const int v = Vtr();
  return ValidVtr(v) ? s_.settings.VtrSettings[static_cast<size_t>(v)].Label : QString();
}

int DigitiseWindow::TakeStartDevice() {
  devices::VtrWindowTables& t = parts_.vtr_tables;
  // The request is used once: it is set to 0 after reading, so a later window without a fresh
  // request starts on VTR 1.
  const int vtr = ValidVtr(t.DigitiseSourceVtr) ? t.DigitiseSourceVtr : 1;
  t.DigitiseSourceVtr = 0;
  return vtr;
}

void DigitiseWindow::Started() {
  // The state counts channels from 0 and the shared table from 1, so index 0 and entry 1 are the
  // same channel.
  state_.channel_index = 0;
  services_.lists.DigitiseWindowChannel[static_cast<size_t>(number_)] = 1;
}

void DigitiseWindow::ChooseChannel(int index) {
  if (index < 0 || index >= 32 || !ValidNumber()) return;
  state_.channel_index = index;
  services_.lists.DigitiseWindowChannel[static_cast<size_t>(number_)] =
      static_cast<std::int16_t>(index + 1);
  view_.FocusKeyBox();
}

void DigitiseWindow::CellTyped(int key) {
  // The ID column is the window's current ID: its label and the series follow it.
  ListGrid& grid = list_.grid();
  // Key 8 is backspace, which must not turn a half-erased ID into the next ID.
  if (grid.Col() == list_col::kId && key != 8) {
    const QString id = grid.Cell(grid.Row(), list_col::kId);
    list_.SetNextId(id);
    list_.SetIdLabel(id);
    list_.SetDescriptionLabel(grid.Cell(grid.Row(), list_col::kDescription));
  }
  view_.ShowList(unsigned{ListWindowView::kGrid} | unsigned{ListWindowView::kLabels});
}

void DigitiseWindow::PillPressed(int pill) {
  if (pill == 1) {
    run_.PillOne();
  } else {
    Exit();
  }
}

// --- Closing ---

void DigitiseWindow::Exit() {
  // While the stop question is open, a second close request is ignored.
  if (closing_) return;
  if (!run_.Running()) {
    AskSave(true);
    return;
  }
  // A run is stopped (both devices, once) before the window may go.
  closing_ = true;
  // The answer may come after the window is gone, so the callback tests this weak pointer before
  // it touches a member.
  std::weak_ptr<int> alive = alive_;
  run_.AskStop([this, alive](bool stopped) {
    if (alive.expired()) return;
    // Cleared for a refusal too, so the operator can try to close again.
    closing_ = false;
    if (stopped) AskSave(true);
  });
}

void DigitiseWindow::Unload() {
  StopTimers();
  run_.Abandon();
  if (!ValidNumber()) return;
  // From now on no time code reaches the number and the overview polls its VTR again.
  list_.SetDevice(0);
}

// --- Timers ---

std::int64_t DigitiseWindow::NextDueMs() const {
  return foundation::EarlierDue(ListWindowForm::NextDueMs(), run_.NextDueMs());
}

void DigitiseWindow::Tick() {
  run_.Tick();
  ListWindowForm::Tick();
}

}  // namespace windows
