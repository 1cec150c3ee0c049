/*
 * Runs the File menu entries that import newsroom files, load user-field lists and open, clear or
 * save the shot box's list. The two register methods put the entries into the menu as callbacks on
 * this object, which must therefore live as long as the menu can call it. A command that needs a
 * file checks its preconditions, fills a dialog description and leaves the rest to the dialog's
 * callback, which does nothing on cancel. Newsroom and shot-box dialogs share LastFileName with
 * the playlist commands, so a file chosen in one is offered by the next.
 */
#include "console/app/file_entry_commands.h"

#include <array>

#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/file_failure.h"
#include "console/mediadb/user_field_lists.h"
#include "console/rundown/rundown_operator_log.h"
#include "platform/paths.h"

namespace station {
namespace {

// NewsImport picks a row by the enumerator's value, so the rows must stay in the enum's order; a
// moved row would give an entry another one's title, pattern and log text. The next to last string
// is the fixed file name offered behind the news path; when it is empty, the dialog offers
// LastFileName.
const std::array<NewsImportTexts, 7> kNewsImports = {{
    {QStringLiteral("menuFileNewsLinkTextFile"), QStringLiteral("Text Import File"),
     QStringLiteral("Open Text Import File"), QStringLiteral("Text Import Files"),
     QStringLiteral("*.*"), QString(), QStringLiteral("open text import.  File name=")},
    {QStringLiteral("menuFileNewsLinkEZNews"), QStringLiteral("EZ News"),
     QStringLiteral("Open EZ News File"), QStringLiteral("EZ News Files"), QStringLiteral("*.LST"),
     QString(), QStringLiteral("open EZ News file.  File name=")},
    {QStringLiteral("menuFileNewsLinkiNewsPrint"), QStringLiteral("iNews Print"),
     QStringLiteral("Open iNews Print File"), QStringLiteral("iNews Print Files"),
     QStringLiteral("*.TXT"), QStringLiteral("lineup.txt"),
     QStringLiteral("open iNews print file.  File name=")},
    {QStringLiteral("menuFileNewsLinkENPSExport"), QStringLiteral("ENPS Export"),
     QStringLiteral("Open ENPS Export File"), QStringLiteral("ENPS Export Files"),
     QStringLiteral("*.TXT"), QStringLiteral("ENPS.TXT"),
     QStringLiteral("open ENPS Export file.  File name=")},
    {QStringLiteral("menuFileNewsLinkBraskExport"), QStringLiteral("Brask Olympics Export"),
     QStringLiteral("Open Brask Olympic Export File"), QStringLiteral("Brask Export Files"),
     QStringLiteral("*.TXT"), QStringLiteral("Rundown.txt"),
     QStringLiteral("open brask Olympic export file.  File name=")},
    {QStringLiteral("menuFileNewsLinkEasyNews"), QStringLiteral("Easy News"),
     QStringLiteral("Open Easy News File"), QStringLiteral("Easy News Files"),
     QStringLiteral("*.*"), QString(), QStringLiteral("open Easy News file.  File name=")},
    {QStringLiteral("menuFileNewsLinkExcelFile"), QStringLiteral("Excel CSV"),
     QStringLiteral("Open Excel CSV Import File"), QStringLiteral("CSV Import Files"),
     QStringLiteral("*.CSV"), QString(), QStringLiteral("open Excel CSV import.  File name=")},
}};

// Register walks this list, so it sets the order in which the entries are added. An enumerator
// left out here gets no menu entry, even if it has a row of texts.
constexpr NewsImportEntry kNewsEntries[] = {
    NewsImportEntry::kTextFile,   NewsImportEntry::kEzNews,      NewsImportEntry::kINewsPrint,
    NewsImportEntry::kEnpsExport, NewsImportEntry::kBraskExport, NewsImportEntry::kEasyNews,
    NewsImportEntry::kExcelFile};

}  // namespace

// The value is used as an index without a range check, so the entry must be one that has a row in
// the table.
const NewsImportTexts& NewsImport(NewsImportEntry entry) {
  return kNewsImports[static_cast<std::size_t>(entry)];
}

FileEntryCommands::FileEntryCommands(StationParts& parts, FileDialogs& file_dialogs)
    : parts_(parts), file_dialogs_(file_dialogs), window_(parts) {}

// The lists object is not owned and may be null. It has to outlive this object's use of it,
// because LoadUserField goes through the stored pointer.
void FileEntryCommands::Register(mediadb::UserFieldValueLists* user_fields) {
  user_fields_ = user_fields;
  AreaRegistry& registry = parts_.registry;
  const QString news = QStringLiteral("menuFileNewsLink");
  for (NewsImportEntry entry : kNewsEntries) {
    const NewsImportTexts& s = NewsImport(entry);
    // The entry is captured by value because the loop variable is gone by the time the menu runs
    // the callback.
    registry.AddMenuCommand(
        {news, s.object_name, s.caption, [this, entry] { ImportNewsFile(entry); }});
  }
  registry.AddMenuCommand({news, QStringLiteral("menuFileNewsLinkNewsStar"),
                           QStringLiteral("NewsStar"), [this] { OpenNewsStar(); }});
  registry.AddMenuCommand({news, QStringLiteral("menuFileNewsLinkMos"), QStringLiteral("MOS"),
                           [this] { NewsLinkMos(); }});
  for (int n = 1; n <= 4; ++n) {
    std::function<void()> run;
    // Without lists the callback stays empty: the four entries are still added to the menu, but
    // with nothing to run.
    if (user_fields_ != nullptr) run = [this, n] { LoadUserField(n); };
    registry.AddMenuCommand({QStringLiteral("menuFileUDF"),
                             QStringLiteral("menuFileUDFItem_%1").arg(n),
                             QStringLiteral("User Field %1").arg(n), std::move(run)});
  }
}

void FileEntryCommands::RegisterShotBoxLists(ShotBoxListFiles* lists) {
  // A null pointer or a second call changes nothing, so the three entries are added at most once
  // and the first lists object stays in use.
  if (lists == nullptr || shot_box_ != nullptr) return;
  shot_box_ = lists;
  AreaRegistry& registry = parts_.registry;
  const QString file = QStringLiteral("menuFile");
  registry.AddMenuCommand({file, QStringLiteral("menuFileShotboxOpen"),
                           QStringLiteral("Open Shotbox List"), [this] { OpenShotBoxList(); }});
  registry.AddMenuCommand({file, QStringLiteral("menuFileShotboxNew"),
                           QStringLiteral("New Shotbox List"), [this] { NewShotBoxList(); }});
  registry.AddMenuCommand({file, QStringLiteral("menuFileShotboxSave"),
                           QStringLiteral("Save Shotbox List"), [this] { SaveShotBoxList(); }});
}

bool FileEntryCommands::PrivilegeGranted() {
  // The check is handed the message boxes and tells a refused user itself, so callers just return.
  return foundation::CheckPrivilege(parts_.users, foundation::kPrivilegeOperator,
                                    parts_.messages) == foundation::kPrivilegeGo;
}

int FileEntryCommands::Playlist() const {
  const int p = parts_.tables.FocusedPlaylist;
  // Zero stands for no usable playlist. Callers test for it before they use the number as an index
  // into the playlist settings.
  return p >= 1 && p <= kPlaylistCount ? p : 0;
}

QString FileEntryCommands::NativePath(const QString& path) const {
  // An empty path is passed through unmapped, so the dialog is offered no file instead of the data
  // root.
  return path.isEmpty() ? path : parts_.data_root.Map(path);
}

// --- Newsroom files ----------------------------------------------------------------------------

void FileEntryCommands::ImportNewsFile(NewsImportEntry entry) {
  const int playlist = Playlist();
  // The playlist is tested first, so without a focused one the command ends silently, with no
  // privilege box.
  if (playlist == 0 || !PrivilegeGranted()) return;
  const NewsImportTexts& s = NewsImport(entry);
  FileDialogSpec desc;
  desc.title = s.title;
  desc.description = s.description;
  desc.pattern = s.pattern;
  desc.add_extension = false;
  if (s.news_path_name.isEmpty()) {
    desc.initial_path = NativePath(parts_.tables.LastFileName);
  } else {
    // The fixed name goes straight behind the news path, with no separator added.
    const QString news_path =
        parts_.settings.PlaylistSettings[static_cast<std::size_t>(playlist)].NewsPath;
    // A news path "/data/news" with "ENPS.TXT" gives "/data/newsENPS.TXT". To name a folder, the
    // setting has to end with its separator.
    desc.initial_path = NativePath(news_path + s.news_path_name);
  }
  // The playlist number and the log text are copied into the callback, so the import goes to the
  // playlist that was focused when the command began, even if the focus moves while the dialog is
  // open.
  file_dialogs_.Choose(desc, [this, playlist, log = s.log_text](std::optional<QString> chosen) {
    if (!chosen) return;
    const QString path = *chosen;
    // The name is remembered and logged before the import is tried, so both stay even if the file
    // gives nothing or no newsroom area has set the hook.
    parts_.tables.LastFileName = path;
    parts_.rundown_log.WriteRundownLog(playlist, 0, log + path);
    if (!parts_.registry.hooks.import_news_link_file) return;
    const NewsFileImportResult result = parts_.registry.hooks.import_news_link_file(playlist, path);
    // A file that gave no story list changed no row; the caption and source name stay too.
    if (!result.read) return;
    // The new source name and the grid come before the cue question, so the operator sees the
    // imported rundown when deciding.
    window_.SetSourceName(playlist, result.source_name);
    window_.RefreshGrid(playlist, true);
    window_.OfferCue(playlist);
  });
}

void FileEntryCommands::OpenNewsStar() {
  // No playlist is needed here, because the command only opens a window.
  if (!PrivilegeGranted()) return;
  parts_.main_window.OpenWindow(form::kNewsStar);
}

// --- User-field lists ----------------------------------------------------------------------------

void FileEntryCommands::LoadUserField(int field) {
  // The range check also protects the index into the title files below; fields count from 1 to 4.
  if (field < 1 || field > 4 || user_fields_ == nullptr || !PrivilegeGranted()) return;
  FileDialogSpec desc;
  desc.title = QStringLiteral("Open User Field Text File");
  desc.description = QStringLiteral("Text Files");
  desc.pattern = QStringLiteral("*.TXT");
  file_dialogs_.Choose(desc, [this, field](std::optional<QString> chosen) {
    if (!chosen) return;
    const QString path = *chosen;
    // The path is kept even when the file cannot be read: the next start-up tries it again.
    parts_.settings.UserFieldTitleFiles[static_cast<std::size_t>(field)] = path;
    // The path is stored as chosen and mapped only for reading. An unreadable file leaves the
    // field's list empty.
    user_fields_->LoadUserFieldList(NativePath(path), field);
    // Writes the paths of all the fields, not just this one. If that fails, the loaded list and
    // the new path stay in use for this session and the box reports the failure.
    if (!foundation::SaveUserFieldTitleFiles(parts_.settings, parts_.settings_file_path)) {
      window_.ShowFailure(QStringLiteral("The settings file could not be written"),
                          FileFailureNumber(parts_.settings_file_path, true));
    }
  });
}

// --- Shot-box lists ------------------------------------------------------------------------------

FileDialogSpec FileEntryCommands::ShotBoxDialog(bool save) const {
  // Open and save differ here only in the flag and the title. The pattern and the offered name are
  // those of playlist files, since both kinds share the PLF extension and LastFileName.
  FileDialogSpec desc;
  desc.save = save;
  desc.title = save ? QStringLiteral("Save Playlist File") : QStringLiteral("Open Playlist File");
  desc.description = QStringLiteral("Play List Files");
  desc.pattern = QStringLiteral("*.PLF");
  desc.initial_path = NativePath(parts_.tables.LastFileName);
  return desc;
}

void FileEntryCommands::NewShotBoxList() {
  if (shot_box_ == nullptr || !PrivilegeGranted()) return;
  parts_.dialogs.ShowMessage({QStringLiteral("Clear Playlist?"),
                              QStringLiteral("You are about to clear the playlist.  Are you sure?"),
                              BoxIcon::kWarning, BoxButtons::kYesNo, BoxAnswer::kNo},
                             [this](BoxAnswer answer) {
                               // The answer may arrive long after the question was put, so the
                               // pointer is tested again before it is used.
                               if (answer != BoxAnswer::kYes || shot_box_ == nullptr) return;
                               shot_box_->ClearList();
                               // The refresh has to follow the clear, or the display would still
                               // show the old entries.
                               shot_box_->RefreshList();
                             });
}

void FileEntryCommands::OpenShotBoxList() {
  if (shot_box_ == nullptr || !PrivilegeGranted()) return;
  file_dialogs_.Choose(ShotBoxDialog(false), [this](std::optional<QString> chosen) {
    if (!chosen || shot_box_ == nullptr) return;
    // Set before the read, so the next dialog offers this file even if it could not be read.
    parts_.tables.LastFileName = *chosen;
    const ListFileResult result = shot_box_->ReplaceList(*chosen);
    if (!result.ok) {
      // Returns ahead of the refresh, so a failed read does not touch the displayed list.
      window_.ShowFailure(result.error, result.number);
      return;
    }
    shot_box_->RefreshList();
  });
}

void FileEntryCommands::SaveShotBoxList() {
  // No privilege asked: saving changes nothing the console holds.
  if (shot_box_ == nullptr) return;
  FileDialogSpec desc = ShotBoxDialog(true);
  // A save may name a file that is yet to be created, so the dialog must not insist on an existing
  // one.
  desc.must_exist = false;
  file_dialogs_.Choose(desc, [this](std::optional<QString> chosen) {
    if (!chosen || shot_box_ == nullptr) return;
    parts_.tables.LastFileName = *chosen;
    const ListFileResult result = shot_box_->WriteList(*chosen);
    // Success is silent and needs no refresh, because writing leaves the list as it was.
    if (!result.ok) window_.ShowFailure(result.error, result.number);
  });
}

}  // namespace station
