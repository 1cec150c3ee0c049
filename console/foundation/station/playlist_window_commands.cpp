#include "console/foundation/station/playlist_window_commands.h"

#include "console/foundation/settings_store.h"
#include "console/foundation/station/main_texts.h"

namespace station {

QString FailureBoxText(const QString& description, int number) {
  const QString number_text =
      number < 0 ? QString::number(number) : QStringLiteral(" ") + QString::number(number);
  return StringTableText(240) + QStringLiteral("! ( ") + description + QStringLiteral(" ) (") +
         number_text + QStringLiteral(" )");
}

void PlaylistWindowCommands::SetSourceName(int playlist, const QString& name) {
  parts_.tables.PlaylistSourceName[static_cast<size_t>(playlist)] = name;
  if (RundownWindowEffects* effects = parts_.registry.rundown_window_effects()) {
    const QString label = parts_.settings.PlaylistSettings[static_cast<size_t>(playlist)].Label;
    effects->SetCaption(playlist, PlaylistWindowCaption(label, name));
  }
}

void PlaylistWindowCommands::RefreshGrid(int playlist, bool to_first_row) {
  if (RundownWindowEffects* effects = parts_.registry.rundown_window_effects()) {
    effects->RefreshGrid(playlist, to_first_row);
  }
}

void PlaylistWindowCommands::OfferCue(int playlist) {
  if (parts_.tables.PlaylistOnLine[static_cast<size_t>(playlist)] != -1) return;
  MessageSpec box;
  box.title = QStringLiteral("Warning to Cue Event(s)");
  box.text = QStringLiteral(
      "Would you like the system to cue the first available event(s) on the play "
      "list?");
  box.icon = BoxIcon::kWarning;
  box.buttons = BoxButtons::kYesNo;
  box.default_answer = BoxAnswer::kNo;
  parts_.dialogs.ShowMessage(box, [this, playlist](BoxAnswer answer) {
    if (answer != BoxAnswer::kYes) return;
    if (RundownWindowEffects* effects = parts_.registry.rundown_window_effects()) {
      effects->StartCueAll(playlist);
    }
  });
}

void PlaylistWindowCommands::ShowFailure(const QString& description, int number) {
  MessageSpec box;
  box.title = StringTableText(240);
  box.text = FailureBoxText(description, number);
  box.icon = BoxIcon::kCritical;
  parts_.dialogs.ShowMessage(box);
}

}  // namespace station
