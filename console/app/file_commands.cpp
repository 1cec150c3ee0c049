/*
 * Carries out the playlist file commands on the playlist in focus: open, save, append, clear and
 * binding a news link rundown. Each fixes its playlist number at the start and carries it through
 * the dialog continuations, so a change of focus while a box is open does not redirect the work.
 * The rows are changed through the rundown functions, after which window_ brings the caption, the
 * grid and, for a newly loaded rundown, the cue offer into line. Failures go to
 * window_.ShowFailure.
 */
#include "console/app/file_commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/main_texts.h"
#include "console/rundown/playlist_file.h"
#include "console/rundown/row_editing.h"
#include "console/rundown/rundown_operator_log.h"
#include "console/rundown/rundown_store.h"
#include "platform/paths.h"

namespace station {

using station::BoxAnswer;
using station::BoxButtons;
using station::BoxIcon;
using station::MessageSpec;

FileCommands::FileCommands(station::StationParts& parts, FileDialogs& file_dialogs)
    : parts_(parts), file_dialogs_(file_dialogs), window_(parts) {}

// Asked by the commands that change a playlist's rows; the two save paths go without it.
bool FileCommands::PrivilegeGranted() {
  return foundation::CheckPrivilege(parts_.users, foundation::kPrivilegeOperator,
                                    parts_.messages) == foundation::kPrivilegeGo;
}

// Turns a focus outside 1 to kPlaylistCount into 0, which every command here takes as "no
// playlist" and leaves at once.
int FileCommands::Playlist() const {
  const int p = parts_.tables.FocusedPlaylist;
  return p >= 1 && p <= station::kPlaylistCount ? p : 0;
}

// An empty path stays empty, so before any file has been chosen the dialog gets no start path
// rather than the mapped data root.
QString FileCommands::NativePath(const QString& path) const {
  return path.isEmpty() ? path : parts_.data_root.Map(path);
}

// `offer_last` starts the dialog at the last file used; open and save ask for that, append does
// not.
FileDialogSpec FileCommands::PlaylistDialog(bool save, const QString& title,
                                            bool offer_last) const {
  FileDialogSpec desc;
  desc.save = save;
  desc.title = title;
  desc.description = QStringLiteral("Play List Files");
  desc.pattern = QStringLiteral("*.PLF");
  if (offer_last) desc.initial_path = NativePath(parts_.tables.LastFileName);
  return desc;
}

void FileCommands::Log(int playlist, const QString& text) {
  parts_.rundown_log.WriteRundownLog(playlist, 0, text);
}

void FileCommands::OpenPlaylist() {
  const int playlist = Playlist();
  if (playlist == 0 || !PrivilegeGranted()) return;
  file_dialogs_.Choose(PlaylistDialog(false, QStringLiteral("Open Playlist File"), true),
                       [this, playlist](std::optional<QString> chosen) {
                         if (!chosen) return;
                         const QString path = *chosen;
                         // Remembered and logged before the file is tried, so a file that fails to
                         // open is still the one offered next time and the attempt is in the log.
                         parts_.tables.LastFileName = path;
                         Log(playlist, QStringLiteral("open playlist.  File name=") + path);
                         // The file is read before anything is cleared: a file that cannot be read
                         // leaves the playlist, its caption and its news link as they were.
                         QFile file(path);
                         if (!file.open(QIODevice::ReadOnly)) {
                           window_.ShowFailure(file.errorString(), FileFailureNumber(path, false));
                           return;
                         }
                         // This open only tested that the file can be read; OpenPlaylistFile is
                         // given the path, not this handle.
                         file.close();
                         rundown::ClearPlaylist(parts_.rundowns, playlist);
                         if (parts_.registry.hooks.reset_news_link)
                           parts_.registry.hooks.reset_news_link(playlist);
                         const rundown::PlaylistFileResult result =
                             rundown::OpenPlaylistFile(parts_.rundowns, path, playlist);
                         if (!result.ok()) {
                           window_.ShowFailure(result.error, FileFailureNumber(path, false));
                           return;
                         }
                         window_.SetSourceName(playlist, path);
                         window_.RefreshGrid(playlist, true);
                         window_.OfferCue(playlist);
                       });
}

// For callers that only need to know the command is over: `finished` also runs when the dialog was
// cancelled or the save failed.
void FileCommands::SavePlaylist(std::function<void()> finished) {
  SavePlaylistReporting([finished = std::move(finished)](bool) {
    if (finished) finished();
  });
}

// `written` is true only when the whole playlist reached the file. No playlist in focus, a
// cancelled dialog, a failed save and a save with skipped rows all report false, so a caller about
// to close can tell that something would be lost.
void FileCommands::SavePlaylistReporting(std::function<void(bool written)> finished) {
  const int playlist = Playlist();
  if (playlist == 0) {
    if (finished) finished(false);
    return;
  }
  file_dialogs_.Choose(
      PlaylistDialog(true, QStringLiteral("Save Playlist File"), true),
      [this, playlist, finished = std::move(finished)](std::optional<QString> chosen) {
        bool written = false;
        if (chosen) {
          const QString path = *chosen;
          parts_.tables.LastFileName = path;
          Log(playlist, QStringLiteral("save playlist.  File name=") + path);
          const rundown::PlaylistFileResult result = rundown::SavePlaylistFile(
              parts_.rundowns, path, playlist, false, true, parts_.settings.UnicodeMode);
          // A result that is not ok has two forms. Without skipped rows there is no new file. With
          // them the file exists but is incomplete: if 2 of 40 rows are skipped, the failure is
          // shown, the caption still takes the new name, and `written` stays false.
          if (!result.ok() && result.skipped_rows.empty()) {
            // Nothing was written: the caption and the source name stay as they were.
            window_.ShowFailure(result.error, FileFailureNumber(path, true));
          } else {
            // Rows that could not be written keep the window open on a close.
            written = result.ok();
            if (!result.ok()) window_.ShowFailure(result.error, 75);
            window_.SetSourceName(playlist, path);
            window_.RefreshGrid(playlist, false);
          }
        }
        // Called last, after the caption and grid are up to date, because the caller may go on to
        // close the window.
        if (finished) finished(written);
      });
}

// Passes two gates before touching the rows: the file must fit, then the operator must agree.
// LastFileName is left alone, unlike in open and save.
void FileCommands::AppendPlaylist() {
  const int playlist = Playlist();
  if (playlist == 0 || !PrivilegeGranted()) return;
  file_dialogs_.Choose(
      PlaylistDialog(false, QStringLiteral("Append Playlist File"), false),
      [this, playlist](std::optional<QString> chosen) {
        if (!chosen) return;
        const QString path = *chosen;
        Log(playlist, QStringLiteral("append playlist file.  File name =") + path);
        // Equal counts still fit: 10 events go into 10 free rows, 11 are refused. The test comes
        // before the warning, so nobody is asked to confirm a load that cannot be done.
        if (rundown::CountPlaylistFileEvents(path) >
            rundown::CountFreeRows(parts_.rundowns, playlist)) {
          MessageSpec box;
          box.title = QStringLiteral("File Load Error");
          box.text = QStringLiteral(
              "The current playlist does not have enough space to load this file.  File "
              "loading aborted.");
          box.icon = BoxIcon::kCritical;
          parts_.dialogs.ShowMessage(box);
          return;
        }
        MessageSpec box;
        box.title = QStringLiteral("Warning");
        box.text = QStringLiteral(
            "When appending a file to a playlist, the append will start on the first blank "
            "event and overwrite all events (if any) below the first blank event.  Do you want "
            "to continue?");
        box.buttons = BoxButtons::kYesNo;
        box.default_answer = BoxAnswer::kYes;
        // Playlist and path are captured by value because this answer may arrive after the
        // enclosing continuation has returned.
        parts_.dialogs.ShowMessage(box, [this, playlist, path](BoxAnswer answer) {
          if (answer != BoxAnswer::kYes) return;
          const rundown::PlaylistFileResult result =
              rundown::AppendPlaylistFile(parts_.rundowns, path, playlist);
          if (!result.ok()) {
            window_.ShowFailure(result.error, FileFailureNumber(path, false));
            return;
          }
          // From here the playlist carries the name of the appended file, not of the one it was
          // first loaded from.
          window_.SetSourceName(playlist, path);
          window_.RefreshGrid(playlist, false);
        });
      });
}

void FileCommands::ClearPlaylist() {
  const int playlist = Playlist();
  if (playlist == 0 || !PrivilegeGranted()) return;
  MessageSpec box;
  box.title = QStringLiteral("Clear All Events?");
  box.text = QStringLiteral(
      "You are about to clear all the events on the playlist in focus.  Are you sure?");
  box.icon = BoxIcon::kWarning;
  box.buttons = BoxButtons::kYesNo;
  // No is the default here, while the append question defaults to Yes.
  box.default_answer = BoxAnswer::kNo;
  parts_.dialogs.ShowMessage(box, [this, playlist](BoxAnswer answer) {
    if (answer != BoxAnswer::kYes) return;
    rundown::ClearPlaylist(parts_.rundowns, playlist);
    // As in open, the news link is reset along with the rows, so an emptied playlist does not stay
    // tied to its former rundown. The hook is optional.
    if (parts_.registry.hooks.reset_news_link) parts_.registry.hooks.reset_news_link(playlist);
    // The empty name takes away the source of the rows just cleared.
    window_.SetSourceName(playlist, QString());
    Log(playlist, QStringLiteral("clear playlist"));
    window_.RefreshGrid(playlist, false);
  });
}

void FileCommands::OpenNewsLinkRundown(int entry) {
  const int playlist = Playlist();
  // Without the hook there is no news link to bind, so the command ends before the privilege
  // check.
  if (playlist == 0 || !parts_.registry.hooks.bind_news_link_rundown) return;
  if (!PrivilegeGranted()) return;
  // A rundown the link does not hold leaves the caption as it is; the grid and the cue offer
  // follow all the same. No rundown-log line, and LastFileName stays.
  const std::optional<QString> name = parts_.registry.hooks.bind_news_link_rundown(playlist, entry);
  if (name) window_.SetSourceName(playlist, *name);
  window_.RefreshGrid(playlist, true);
  window_.OfferCue(playlist);
}

}  // namespace station
