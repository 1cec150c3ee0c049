/*
 * Keeps an editable copy of the sub-clip offsets, changes it key by key and writes it back to the
 * settings store on Apply.
 */
#include "console/windows/fast_sub_clip_settings_form.h"

#include "console/foundation/entry_filters.h"
#include "console/foundation/timecode.h"

namespace windows {

FastSubClipSettingsForm::FastSubClipSettingsForm(foundation::SettingsStore& settings,
                                                 QString& timecode_entry_text)
    : settings_(settings), entry_text_(timecode_entry_text) {
  Load();
}

// Maps a box to its offset: box 0 is SubIn[1], box 8 is SubOut[1] and box 15 is SubOut[8]. The Alt
// boxes are tested first, as 16 would otherwise index SubOut[9].
QString& FastSubClipSettingsForm::Slot(foundation::FastSubClipSettings& f, int box) const {
  if (box == kAltInBox) return f.AltGotoIn;
  if (box == kAltOutBox) return f.AltGotoOut;
  if (box < foundation::kFastSubClipCount) return f.SubIn[static_cast<size_t>(box + 1)];
  return f.SubOut[static_cast<size_t>(box - foundation::kFastSubClipCount + 1)];
}

void FastSubClipSettingsForm::Load() {
  for (int box = 0; box < kFastSubClipBoxCount; ++box) {
    texts_[static_cast<size_t>(box)] = Slot(settings_.FastSubClipSettings, box);
  }
}

// Must run when a box gains the focus, since KeyPress works with this shared text.
void FastSubClipSettingsForm::Focused(int box) { entry_text_ = Text(box); }

int FastSubClipSettingsForm::KeyPress(int box, int key, int caret, int selection_length) {
  QString& text = texts_[static_cast<size_t>(box)];
  if (text.size() != foundation::kTimecodeLength) {
    text = foundation::ZeroTimecode();
    // Both texts are reset together so that the key is applied to matching values.
    entry_text_ = text;
  }
  text = foundation::TimecodeEntryKey(settings_.IsPal, text, key, caret, selection_length,
                                      entry_text_);
  return caret;
}

bool FastSubClipSettingsForm::Apply(QString* error) {
  const foundation::FastSubClipSettings before = settings_.FastSubClipSettings;
  for (int box = 0; box < kFastSubClipBoxCount; ++box) {
    // The offsets go into the store before the write because SaveSettings takes the whole store.
    // After a failure the boxes still hold what was typed.
    Slot(settings_.FastSubClipSettings, box) = Text(box).trimmed();
  }
  if (foundation::SaveSettings(settings_, error)) return true;
  settings_.FastSubClipSettings = before;
  return false;
}

}  // namespace windows
