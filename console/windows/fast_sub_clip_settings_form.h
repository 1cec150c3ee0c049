#pragma once

// frmSetFastSubClip: the offsets of the server window's fast sub-clip buttons A..H and of its
// two Alt goto buttons, edited as time codes and written to the settings file. The server
// windows read the offsets at each use, so an applied change takes effect at once.

#include <QString>
#include <array>

#include "console/foundation/settings_store.h"

namespace windows {

namespace fast_sub_clip_text {
inline const QString kTitle = QStringLiteral("Fast SubClip Tool Settings");
inline const QString kSaveFailedTitle = QStringLiteral("Warning!");
}  // namespace fast_sub_clip_text

// The 18 boxes: txtSOM(1..8), txtEOM(1..8), txtAltIn, txtAltOut.
inline constexpr int kFastSubClipBoxCount = 2 * foundation::kFastSubClipCount + 2;
constexpr int SomBox(int button) { return button - 1; }
constexpr int EomBox(int button) { return foundation::kFastSubClipCount + button - 1; }
inline constexpr int kAltInBox = 2 * foundation::kFastSubClipCount;
inline constexpr int kAltOutBox = kAltInBox + 1;

class FastSubClipSettingsForm {
 public:
  // `timecode_entry_text` is the console's one text of the time-code box being edited.
  FastSubClipSettingsForm(foundation::SettingsStore& settings, QString& timecode_entry_text);

  // The boxes as the offsets stand now.
  void Load();
  const QString& Text(int box) const { return texts_[static_cast<size_t>(box)]; }

  void Focused(int box);
  // One key typed into a box; answers the new caret position. A box whose text is not a whole
  // time code (edited into the file by hand) is taken as zero before the key.
  int KeyPress(int box, int key, int caret, int selection_length);
  static bool KeyDownDropped(int virtual_key) { return virtual_key == 46; }

  // Apply And Save: the trimmed boxes become the offsets and the settings file is written. A
  // failed write puts the offsets back, so the console keeps what the file holds.
  bool Apply(QString* error);

 private:
  QString& Slot(foundation::FastSubClipSettings& f, int box) const;

  foundation::SettingsStore& settings_;
  QString& entry_text_;
  std::array<QString, kFastSubClipBoxCount> texts_;
};

}  // namespace windows
