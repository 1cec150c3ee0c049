/*
 * Passes calls from the ID flows to the dialog held in the matching QPointer, and calls about the
 * event dialog or stacked IDs to next. A destroyed dialog leaves its pointer null, and calls for
 * it are then dropped silently, so late replies can be delivered without asking IsOpen first. The
 * same holds for next while it is not set.
 */
#include "console/mediadb/ui/id_dialog_effects.h"

#include "console/mediadb/ui/add_id_dialog.h"
#include "console/mediadb/ui/id_info_dialog.h"
#include "console/mediadb/ui/load_id_dialog.h"
#include "console/mediadb/ui/sub_clip_dialog.h"

namespace mediadb {

using serverlink::IdDialog;

// Open means that the object still exists: a dialog with deferred deletion counts as open after
// close until the event loop has destroyed it.
bool IdDialogEffects::IsOpen(IdDialog dialog) const {
  switch (dialog) {
    case IdDialog::kIdInformation:
      return !id_info.isNull();
    case IdDialog::kAddId:
      return !add_id.isNull();
    case IdDialog::kSubClip:
      return !sub_clip.isNull();
    case IdDialog::kLoadId:
      return !load_id.isNull();
    case IdDialog::kEventDialog:
      return next != nullptr && next->IsOpen(dialog);
  }
  // Reached only by a value outside the enumerators handled above.
  return false;
}

void IdDialogEffects::CloseDialog(IdDialog dialog) {
  switch (dialog) {
    case IdDialog::kIdInformation:
      if (id_info) id_info->close();
      return;
    case IdDialog::kAddId:
      if (add_id) add_id->close();
      return;
    case IdDialog::kSubClip:
      if (sub_clip) sub_clip->close();
      return;
    case IdDialog::kLoadId:
      if (load_id) load_id->close();
      return;
    case IdDialog::kEventDialog:
      if (next != nullptr) next->CloseDialog(dialog);
      return;
  }
}

void IdDialogEffects::SetIdInfoText(serverlink::IdInfoControl control, const QString& text) {
  if (id_info) id_info->SetText(control, text);
}

void IdDialogEffects::CheckIdInfoLoop() {
  if (id_info) id_info->CheckLoop();
}

void IdDialogEffects::RestoreIdInfoId(const QString& id) {
  if (id_info) id_info->RestoreId(id);
}

// Without next the event dialog counts as not locked.
bool IdDialogEffects::EventDialogLocked() const {
  return next != nullptr && next->EventDialogLocked();
}

void IdDialogEffects::SetEventDialogText(serverlink::EventDialogControl control,
                                         const QString& text) {
  if (next != nullptr) next->SetEventDialogText(control, text);
}

void IdDialogEffects::LightEventDialogLamp(serverlink::EventDialogLamp lamp) {
  if (next != nullptr) next->LightEventDialogLamp(lamp);
}

void IdDialogEffects::StartAddIdWait() {
  if (add_id) add_id->StartWait();
}

void IdDialogEffects::StopAddIdWait() {
  if (add_id) add_id->StopWait();
}

void IdDialogEffects::StackIdTextChanged(int channel) {
  if (next != nullptr) next->StackIdTextChanged(channel);
}

// Has the same effect as CloseDialog with kAddId, reached through the other base class.
void IdDialogEffects::UnloadAddIdDialog() {
  if (add_id) add_id->close();
}

}  // namespace mediadb
