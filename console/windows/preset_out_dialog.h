#pragma once

// frmPresetOut: sets the time of day at which a running recording on PresetOutChannel ends. Set
// sends the new record out point to the channel and, when its protect partner records too, to
// the partner. The box starts at zero on every opening; the dialog closes after Set, on Cancel
// and when another window is activated.

#include <QString>

#include "console/windows/server_window_services.h"

namespace windows {

namespace preset_out_text {
inline const QString kTitle = QStringLiteral("Preset Out");
inline const QString kNoLongerRecording =
    QStringLiteral("The server channel is no longer in record.");
inline const QString kNotRecordingTitle = QStringLiteral("Not Recording!");
}  // namespace preset_out_text

struct PresetOutState {
  int title_picture = kFormInactive;
  QString id;
  QString out_text = QStringLiteral("00:00:00;00");
  int caret = 0;
};

class PresetOutDialog {
 public:
  explicit PresetOutDialog(ServerWindowServices& services) : s_(services) {}

  const PresetOutState& state() const { return state_; }
  int Channel() const { return s_.shared.PresetOutChannel; }

  // Each activation shows the ID loaded on the channel (its long form in Unicode mode).
  void Activated();
  // txtEOM: got focus, a key typed (TimecodeEntryKey), a double click.
  void OutFocused();
  void OutKeyPress(int key, int caret, int selection_length);
  void OutDoubleClick();
  static bool OutKeyDownDropped(int virtual_key) { return virtual_key == 46; }
  // Set: the caller closes the dialog afterwards, whatever happened.
  void ClickSet();

 private:
  ServerWindowServices& s_;
  PresetOutState state_;
};

}  // namespace windows
