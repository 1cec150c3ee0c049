/*
 * Drives FileCommands and FileEntryCommands against a started Station whose data root is a
 * temporary folder, with the file dialog, the operator's boxes and the rundown window replaced by
 * fakes that record what they are asked. A fixture test queues dialog and box answers, runs a
 * command, then compares the recorded calls with the station's tables, the rundown rows and the
 * files on disk. The fixture logs in an operator and focuses playlist 2, which is why the number 2
 * runs through the expectations. Queued answers are used up from the front, so they must be pushed
 * before the command that needs them.
 */
#include "console/app/file_commands.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>

#include "console/app/file_entry_commands.h"
#include "console/app/station.h"
#include "console/app/station_test_support.h"
#include "console/foundation/privilege.h"
#include "console/mediadb/user_field_lists.h"
#include "console/rundown/playlist_file.h"
#include "console/rundown/row_editing.h"
#include "platform/clock.h"
#include "platform/ini_qt.h"

namespace station {
namespace {

using station::BoxAnswer;

// The file dialog answers from a script: a path, or cancel (nullopt).
class ScriptedFileDialogs : public FileDialogs {
 public:
  // The callback runs before Choose returns, so a test can check results straight after the
  // command. With no answer queued the dialog counts as cancelled. The answer is taken off the
  // queue before the callback runs, so a dialog opened from inside the callback would get the next
  // one.
  void Choose(const FileDialogSpec& desc,
              std::function<void(std::optional<QString>)> done) override {
    asked.push_back(desc);
    std::optional<QString> answer;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    done(answer);
  }
  std::deque<std::optional<QString>> answers;
  std::vector<FileDialogSpec> asked;
};

// All calls go into one list of strings, and the fixture's news link hook writes to the same list.
// Comparing the whole list therefore checks the order of the steps as well as their presence.
class RecordingEffects : public station::RundownWindowEffects {
 public:
  void SetCaption(int playlist, const QString& caption) override {
    log << QStringLiteral("caption %1 %2").arg(playlist).arg(caption);
  }
  void RefreshGrid(int playlist, bool to_first_row) override {
    log << QStringLiteral("grid %1 %2").arg(playlist).arg(to_first_row ? "top" : "stay");
  }
  void StartCueAll(int playlist) override { log << QStringLiteral("cue all %1").arg(playlist); }
  QStringList log;
};

class FileCommandsTest : public ::testing::Test {
 protected:
  // The settings file has to be on disk before the Station is built and started. Its label for
  // playlist 2 is what appears as "(News 2)" in the expected captions.
  FileCommandsTest() {
    QFile ini(dir_.filePath(QStringLiteral("Cadmere.INI")));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        "[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n[Cadmere_2]\r\n"
        "Label=News 2\r\n");
    ini.close();
    StationOptions options;
    options.data_root = dir_.path();
    options.clock = &clock_;
    options.ports = station::PortPlan::FreePorts();
    options.hash_cost = foundation::PasswordHashCost::Minimum();
    station_ = std::make_unique<Station>(options, StationUi{ui_, ui_, ui_, ui_, ui_});
    EXPECT_TRUE(station_->Start());
    station_->registry().SetRundownWindowEffects(&effects_);
    // The hook stands in for the newsroom area and logs to the window effects' list, so a test can
    // tell that the reset comes before the caption changes.
    station_->registry().hooks.reset_news_link = [this](int p) {
      effects_.log << QStringLiteral("news link reset %1").arg(p);
    };
    // An operator is logged in; playlist 2's window was activated last.
    foundation::UserTable& users = station_->users();
    // The logged-in user is an index into the slots. Setting logged_in_user to 0 later is how the
    // tests get a console with nobody logged in.
    users.slot[1].name = QStringLiteral("op");
    users.slot[1].privilege = foundation::kPrivilegeOperator;
    users.logged_in_user = 1;
    // The commands take no playlist argument; they act on this table entry.
    station_->tables().FocusedPlaylist = 2;
    commands_ = std::make_unique<FileCommands>(station_->parts(), files_);
  }

  // A playlist file of `titles` events written through the playlist store of a scratch console.
  QString WritePlaylist(const QString& name, const QStringList& titles) {
    // A store of its own keeps the station's rundown untouched while the file is written. Rows
    // count from 1, so titles {"A", "B"} land in rows 1 and 2 with the ids ID0 and ID1.
    rundown::RundownStore scratch;
    for (int i = 0; i < titles.size(); ++i) {
      rundown::RundownEvent& e = scratch.Event(1, i + 1);
      e = rundown::NewRundownEvent(QDate(2026, 1, 5));
      e.Title = titles[i];
      e.Id = QStringLiteral("ID%1").arg(i);
    }
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(rundown::SavePlaylistFile(scratch, path, 1, false, true, true).ok());
    return path;
  }
  QString Title(int row) const {
    // NUL characters become blanks and are trimmed, so an unused row reads as an empty string and
    // a padded title compares equal to its plain text.
    QString title = station_->rundowns().Event(2, row).Title;
    return title.replace(QChar(0), QLatin1Char(' ')).trimmed();
  }
  // Writes the row straight into the station's store, past the commands, so setting up a rundown
  // leaves no log line, box or window call behind.
  void Put(int row, const QString& title) {
    rundown::RundownEvent& e = station_->rundowns().Event(2, row);
    e = rundown::NewRundownEvent(QDate(2026, 1, 5));
    e.Title = title;
    e.Id = title.left(8);
  }
  QString RundownLog() const {
    // A log file that cannot be opened reads as empty, so a test that expects no line also passes
    // when the log was never created.
    QFile f(station_->rundown_log().FilePath(2));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
  }

  // The order of these members matters: the folder, the clock and the fake operator UI come before
  // the station that uses them, so they are built earlier and destroyed later. The commands come
  // last and go first, while the station's parts and the scripted dialogs they refer to still
  // exist.
  QTemporaryDir dir_;
  platform::ManualClock clock_{std::chrono::system_clock::now()};
  FakeStationUi ui_;
  std::unique_ptr<Station> station_;
  ScriptedFileDialogs files_;
  RecordingEffects effects_;
  std::unique_ptr<FileCommands> commands_;
};

// Follows one Open from the dialog to the cue: the offered path, the tables, the loaded rows, the
// window calls in order, the question and the log line.
TEST_F(FileCommandsTest, OpenLoadsTheFileAndOffersToCueAnOnLinePlaylist) {
  const QString path = WritePlaylist(QStringLiteral("morning.PLF"), {"Lead", "Weather"});
  // The value -1 marks the playlist as on line, and that is what brings up the cue question. The
  // next test leaves the entry alone, and its successful open shows no box.
  station_->tables().PlaylistOnLine[2] = -1;
  files_.answers.push_back(path);
  ui_.scripted.push_back(BoxAnswer::kYes);
  commands_->OpenPlaylist();

  ASSERT_EQ(files_.asked.size(), 1u);
  EXPECT_EQ(files_.asked[0].title, QStringLiteral("Open Playlist File"));
  EXPECT_EQ(files_.asked[0].pattern, QStringLiteral("*.PLF"));
  // Nothing has been chosen yet, so the dialog offers the start-up name, mapped below the data
  // root.
  EXPECT_EQ(files_.asked[0].initial_path, dir_.filePath(QStringLiteral("PlayLists/PL1.PLF")));
  EXPECT_EQ(station_->tables().LastFileName, path);
  EXPECT_EQ(Title(1), QStringLiteral("Lead"));
  EXPECT_EQ(Title(2), QStringLiteral("Weather"));
  EXPECT_EQ(station_->tables().PlaylistSourceName[2], path);
  // The news link is let go first, then the caption and the grid follow, and the cue starts last
  // because it waits for the operator's Yes.
  EXPECT_EQ(effects_.log, (QStringList{"news link reset 2", "caption 2 (News 2) " + path,
                                       "grid 2 top", "cue all 2"}));
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].title, QStringLiteral("Warning to Cue Event(s)"));
  // No is the default, so an operator who merely accepts the box does not cue anything.
  EXPECT_EQ(ui_.shown[0].default_answer, BoxAnswer::kNo);
  EXPECT_TRUE(RundownLog().contains(QStringLiteral("open playlist.  File name=") + path));
}

// A good file is opened first so that there is a row and a source name that the failed open could
// have destroyed.
TEST_F(FileCommandsTest, OpenOfAnUnreadableFileKeepsTheRundownAndItsCaption) {
  const QString good = WritePlaylist(QStringLiteral("good.PLF"), {"Kept"});
  files_.answers.push_back(good);
  commands_->OpenPlaylist();
  // Drops the calls of the good open; whatever is in the list afterwards comes from the failed
  // one.
  effects_.log.clear();

  files_.answers.push_back(dir_.filePath(QStringLiteral("missing.PLF")));
  commands_->OpenPlaylist();
  EXPECT_EQ(Title(1), QStringLiteral("Kept"));
  EXPECT_EQ(station_->tables().PlaylistSourceName[2], good);
  // An empty list also shows that the news link was not reset, so the reset has to wait until the
  // file has been read.
  EXPECT_TRUE(effects_.log.isEmpty());
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].title, QStringLiteral("Error"));
  EXPECT_EQ(ui_.shown[0].icon, station::BoxIcon::kCritical);
  EXPECT_TRUE(ui_.shown[0].text.startsWith(QStringLiteral("Error! ( ")));
  // The number 53 goes with a file that was not found. It ends the box text, behind the error's
  // description.
  EXPECT_TRUE(ui_.shown[0].text.endsWith(QStringLiteral(" ) ( 53 )")));
}

// Covers the two early exits: a cancelled dialog, which leaves no trace at all, and the privilege
// gate, which shows a box.
TEST_F(FileCommandsTest, CancelledDialogsAndTheOperatorGate) {
  files_.answers.push_back(std::nullopt);
  commands_->OpenPlaylist();
  files_.answers.push_back(std::nullopt);
  commands_->SavePlaylist();
  EXPECT_TRUE(effects_.log.isEmpty());
  EXPECT_TRUE(ui_.shown.empty());
  // Even the rundown log stays empty, because a line is written only once a file name is known.
  EXPECT_EQ(RundownLog(), QString());

  // Nobody logged in: Open, Append and Clear stop at the gate; Save needs no privilege.
  station_->users().logged_in_user = 0;
  commands_->OpenPlaylist();
  commands_->AppendPlaylist();
  commands_->ClearPlaylist();
  // Still the two dialogs of the cancelled calls: the gate is passed before the dialog opens, so a
  // refused user is never asked for a file.
  EXPECT_EQ(files_.asked.size(), 2u);
  EXPECT_EQ(ui_.Titles(), (QStringList{"Warning!", "Warning!", "Warning!"}));
  files_.answers.push_back(dir_.filePath(QStringLiteral("saved.PLF")));
  commands_->SavePlaylist();
  EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("saved.PLF"))));
}

TEST_F(FileCommandsTest, SaveWritesAndAFailedWriteKeepsCaptionAndSourceName) {
  Put(1, QStringLiteral("Story"));
  const QString path = dir_.filePath(QStringLiteral("evening.PLF"));
  files_.answers.push_back(path);
  commands_->SavePlaylist();
  EXPECT_EQ(files_.asked.back().title, QStringLiteral("Save Playlist File"));
  EXPECT_TRUE(files_.asked.back().save);
  // Reads the file back from disk to prove that the one event was really written.
  EXPECT_EQ(rundown::CountPlaylistFileEvents(path), 1);
  EXPECT_EQ(station_->tables().PlaylistSourceName[2], path);
  // Unlike Open, Save keeps the grid where it is and does not reset the news link, since the rows
  // have not changed.
  EXPECT_EQ(effects_.log, (QStringList{"caption 2 (News 2) " + path, "grid 2 stay"}));
  effects_.log.clear();

  // A folder that does not exist: the failure box, and nothing else changes.
  const QString nowhere = dir_.filePath(QStringLiteral("no/such/folder/x.PLF"));
  files_.answers.push_back(nowhere);
  commands_->SavePlaylist();
  EXPECT_EQ(station_->tables().PlaylistSourceName[2], path);
  // The chosen name is remembered and logged although the write fails, so the next dialog offers
  // it again. The source name still points to the last file that was really written.
  EXPECT_EQ(station_->tables().LastFileName, nowhere);
  EXPECT_TRUE(effects_.log.isEmpty());
  ASSERT_EQ(ui_.shown.size(), 1u);
  // A missing folder gives 76, where a missing file on Open gives 53.
  EXPECT_TRUE(ui_.shown[0].text.endsWith(QStringLiteral(" ) ( 76 )")));
  EXPECT_TRUE(RundownLog().contains(QStringLiteral("save playlist.  File name=") + nowhere));
}

TEST_F(FileCommandsTest, AppendChecksSpaceAndAsksFirst) {
  Put(1, QStringLiteral("First"));
  const QString two = WritePlaylist(QStringLiteral("two.PLF"), {"A", "B"});
  // Kept for comparison: unlike Open and Save, Append must leave LastFileName as it is.
  const QString last = station_->tables().LastFileName;

  // No: nothing appended, the log line is written all the same.
  files_.answers.push_back(two);
  ui_.scripted.push_back(BoxAnswer::kNo);
  commands_->AppendPlaylist();
  // Append offers no file name, so the operator has to pick one.
  EXPECT_TRUE(files_.asked.back().initial_path.isEmpty());
  EXPECT_EQ(files_.asked.back().title, QStringLiteral("Append Playlist File"));
  EXPECT_EQ(ui_.shown.back().title, QStringLiteral("Warning"));
  // Here Yes is the default, unlike the cue and clear questions, because appending removes no
  // rows.
  EXPECT_EQ(ui_.shown.back().default_answer, BoxAnswer::kYes);
  EXPECT_EQ(Title(2), QString());
  EXPECT_TRUE(RundownLog().contains(QStringLiteral("append playlist file.  File name =") + two));

  files_.answers.push_back(two);
  ui_.scripted.push_back(BoxAnswer::kYes);
  commands_->AppendPlaylist();
  EXPECT_EQ(Title(1), QStringLiteral("First"));
  // The appended rows start right behind the last used one: "First" stays in row 1 and the file's
  // two events take rows 2 and 3.
  EXPECT_EQ(Title(2), QStringLiteral("A"));
  EXPECT_EQ(Title(3), QStringLiteral("B"));
  EXPECT_EQ(station_->tables().LastFileName, last);
  // The playlist now carries the appended file's name as its source, although row 1 did not come
  // from it.
  EXPECT_EQ(station_->tables().PlaylistSourceName[2], two);

  // Not enough room: refused before anything changes.
  for (int row = 4; row <= 999; ++row) Put(row, QStringLiteral("F%1").arg(row));
  // Checks the setup itself: with two free rows the append would go ahead and the refusal below
  // would prove nothing.
  ASSERT_LT(rundown::CountFreeRows(station_->rundowns(), 2), 2);
  const size_t boxes = ui_.shown.size();
  files_.answers.push_back(two);
  commands_->AppendPlaylist();
  // Exactly one more box: the refusal takes the place of the question, so the operator is not
  // asked about an append that cannot be done.
  ASSERT_EQ(ui_.shown.size(), boxes + 1);
  EXPECT_EQ(ui_.shown.back().title, QStringLiteral("File Load Error"));
  EXPECT_EQ(ui_.shown.back().text,
            QStringLiteral("The current playlist does not have enough space to load this file.  "
                           "File loading aborted."));
}

TEST_F(FileCommandsTest, ClearAsksAndEmptiesTheCaptionsSourceName) {
  Put(1, QStringLiteral("Gone"));
  // Any name will do; it only has to be there so that the clear can be seen to remove it.
  station_->tables().PlaylistSourceName[2] = QStringLiteral("/x.PLF");
  ui_.scripted.push_back(BoxAnswer::kNo);
  commands_->ClearPlaylist();
  EXPECT_EQ(Title(1), QStringLiteral("Gone"));
  // A declined clear writes no log line, whereas a declined append does.
  EXPECT_EQ(RundownLog(), QString());
  EXPECT_EQ(ui_.shown.back().title, QStringLiteral("Clear All Events?"));

  ui_.scripted.push_back(BoxAnswer::kYes);
  commands_->ClearPlaylist();
  EXPECT_EQ(Title(1), QString());
  EXPECT_EQ(station_->tables().PlaylistSourceName[2], QString());
  // With an empty source name the caption ends in the blank behind the label. The grid stays at
  // its place instead of jumping to the top.
  EXPECT_EQ(effects_.log, (QStringList{"news link reset 2", "caption 2 (News 2) ", "grid 2 stay"}));
  EXPECT_TRUE(RundownLog().contains(QStringLiteral("clear playlist")));
}

// Runs an entry the link knows, one it does not know, and one without an operator.
TEST_F(FileCommandsTest, NewsLinkRundownEntryBindsThenCaptionGridAndCueOffer) {
  std::vector<std::pair<int, int>> bound;
  station_->registry().hooks.bind_news_link_rundown = [&](int playlist,
                                                          int entry) -> std::optional<QString> {
    bound.emplace_back(playlist, entry);
    // Entry 3 passes and entry 9 is refused, so the test sees both outcomes from one hook.
    if (entry > 3) return std::nullopt;  // the link holds no such rundown
    return QStringLiteral("EVENING LINEUP");
  };
  station_->tables().PlaylistOnLine[2] = -1;
  // One No for each of the two cue offers; the refused entry brings one up as well.
  ui_.scripted = {BoxAnswer::kNo, BoxAnswer::kNo};
  commands_->OpenNewsLinkRundown(3);
  EXPECT_EQ(station_->tables().PlaylistSourceName[2], QStringLiteral("EVENING LINEUP"));
  commands_->OpenNewsLinkRundown(9);
  EXPECT_EQ(station_->tables().PlaylistSourceName[2], QStringLiteral("EVENING LINEUP"));
  EXPECT_EQ(bound, (std::vector<std::pair<int, int>>{{2, 3}, {2, 9}}));
  // One caption but two grid calls: without a rundown name the caption step is left out, while the
  // grid and the cue offer still follow.
  EXPECT_EQ(effects_.log,
            (QStringList{"caption 2 (News 2) EVENING LINEUP", "grid 2 top", "grid 2 top"}));
  EXPECT_EQ(ui_.Titles(), (QStringList{"Warning to Cue Event(s)", "Warning to Cue Event(s)"}));
  // No rundown-log line, LastFileName untouched; without an operator nothing binds.
  EXPECT_EQ(RundownLog(), QString());
  station_->users().logged_in_user = 0;
  commands_->OpenNewsLinkRundown(1);
  // The count stays at two, so the gate stops the command before the hook is called.
  EXPECT_EQ(bound.size(), 2u);
}

// The number keeps a place for its sign: 53 is written with a blank in front, as "( 53 )", while
// -5 fills that place with the minus, as "(-5 )".
TEST(FailureBoxTest, TextAndNumbers) {
  EXPECT_EQ(FailureBoxText(QStringLiteral("File not found"), 53),
            QStringLiteral("Error! ( File not found ) ( 53 )"));
  EXPECT_EQ(FailureBoxText(QStringLiteral("x"), -5), QStringLiteral("Error! ( x ) (-5 )"));
}

// --- The File menu's newsroom, user-field and shot-box entries ---------------------------------

// The shot box's list as a recording stand-in: the file it last read or wrote.
class RecordingShotBoxLists : public ShotBoxListFiles {
 public:
  void ClearList() override { calls << QStringLiteral("clear"); }
  ListFileResult ReplaceList(const QString& path) override {
    // Only the file's name is recorded, which keeps the temporary folder's changing path out of
    // the expected strings.
    calls << QStringLiteral("replace ") + QFileInfo(path).fileName();
    return read_result;
  }
  ListFileResult WriteList(const QString& path) override {
    calls << QStringLiteral("write ") + QFileInfo(path).fileName();
    return {};
  }
  void RefreshList() override { calls << QStringLiteral("refresh"); }
  QStringList calls;
  ListFileResult read_result;
};

// One row of expectations for an import entry. The strings are written out here instead of being
// taken from the command's own table, so a change there shows up as a failure.
struct NewsImportCase {
  NewsImportEntry entry;
  const char* title;
  const char* description;
  const char* pattern;
  // Offered first: "last" for LastFileName, else the file behind the news path.
  const char* offered;
  const char* log;
};

TEST_F(FileCommandsTest, NewsImportsAskTheirFileLinkAndTakeTheSourceNameOfAGoodRead) {
  FileEntryCommands entries(station_->parts(), files_);
  // The path has no separator at its end on purpose: joined with "lineup.txt" it gives
  // "newslineup.txt", the name the table expects.
  station_->settings().PlaylistSettings[2].NewsPath = dir_.path() + QStringLiteral("/news");
  station_->tables().LastFileName = dir_.filePath(QStringLiteral("last.PLF"));
  QStringList imported;
  bool read = true;
  // The flag is captured by reference, so setting it to false further down turns the same hook
  // into a failing read.
  station_->registry().hooks.import_news_link_file = [&](int playlist, const QString& path) {
    imported << QStringLiteral("%1 %2").arg(playlist).arg(QFileInfo(path).fileName());
    return NewsFileImportResult{read, read ? QStringLiteral("Story list") : QString()};
  };
  const std::vector<NewsImportCase> cases = {
      {NewsImportEntry::kTextFile, "Open Text Import File", "Text Import Files", "*.*", "last",
       "open text import.  File name="},
      {NewsImportEntry::kEzNews, "Open EZ News File", "EZ News Files", "*.LST", "last",
       "open EZ News file.  File name="},
      {NewsImportEntry::kINewsPrint, "Open iNews Print File", "iNews Print Files", "*.TXT",
       "newslineup.txt", "open iNews print file.  File name="},
      {NewsImportEntry::kEnpsExport, "Open ENPS Export File", "ENPS Export Files", "*.TXT",
       "newsENPS.TXT", "open ENPS Export file.  File name="},
      {NewsImportEntry::kBraskExport, "Open Brask Olympic Export File", "Brask Export Files",
       "*.TXT", "newsRundown.txt", "open brask Olympic export file.  File name="},
      {NewsImportEntry::kEasyNews, "Open Easy News File", "Easy News Files", "*.*", "last",
       "open Easy News file.  File name="},
      {NewsImportEntry::kExcelFile, "Open Excel CSV Import File", "CSV Import Files", "*.CSV",
       "last", "open Excel CSV import.  File name="},
  };
  int n = 0;
  for (const NewsImportCase& c : cases) {
    SCOPED_TRACE(c.title);
    files_.asked.clear();
    effects_.log.clear();
    const QString chosen = dir_.filePath(QStringLiteral("story%1.txt").arg(++n));
    // Has to be read before the import, which replaces it with the chosen file. The second case is
    // therefore offered story1.txt, the file chosen by the first.
    const QString last = station_->tables().LastFileName;
    files_.answers.push_back(chosen);
    entries.ImportNewsFile(c.entry);
    ASSERT_EQ(files_.asked.size(), 1u);
    const FileDialogSpec& asked = files_.asked[0];
    EXPECT_EQ(asked.title, QLatin1String(c.title));
    EXPECT_EQ(asked.description, QLatin1String(c.description));
    EXPECT_EQ(asked.pattern, QLatin1String(c.pattern));
    EXPECT_FALSE(asked.save);
    if (QLatin1String(c.offered) == QLatin1String("last")) {
      EXPECT_EQ(asked.initial_path, last);
    } else {
      // The fixed name sits right behind the news path, no separator added.
      EXPECT_EQ(asked.initial_path, dir_.path() + QLatin1Char('/') + QLatin1String(c.offered));
    }
    EXPECT_EQ(station_->tables().LastFileName, chosen);
    EXPECT_TRUE(RundownLog().contains(QLatin1String(c.log) + chosen));
    // The hook gets the focused playlist and the path just chosen, not the one that was offered.
    EXPECT_EQ(imported.last(), QStringLiteral("2 story%1.txt").arg(n));
    EXPECT_EQ(station_->tables().PlaylistSourceName[2], QStringLiteral("Story list"));
    EXPECT_TRUE(effects_.log.contains(QStringLiteral("grid 2 top")));
  }

  // A file that gave no story list leaves the caption, source name and grid alone.
  read = false;
  effects_.log.clear();
  files_.answers.push_back(dir_.filePath(QStringLiteral("missing.txt")));
  entries.ImportNewsFile(NewsImportEntry::kTextFile);
  EXPECT_EQ(station_->tables().PlaylistSourceName[2], QStringLiteral("Story list"));
  EXPECT_TRUE(effects_.log.isEmpty());

  // Cancelled: nothing; NewsStar opens its picker after the gate; MOS does nothing.
  files_.answers.push_back(std::nullopt);
  // The failed read above was counted too, since the hook was called for it. Only the cancelled
  // dialog must leave the number unchanged.
  const int before = static_cast<int>(imported.size());
  entries.ImportNewsFile(NewsImportEntry::kEzNews);
  EXPECT_EQ(imported.size(), before);
  entries.OpenNewsStar();
  EXPECT_EQ(ui_.opened.last(), QStringLiteral("frmNewsStar"));
  station_->users().logged_in_user = 0;
  entries.NewsLinkMos();
  // Holds for the whole test: no playlist is on line, so no import offered a cue, and the MOS
  // entry shows no box even with nobody logged in.
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(FileCommandsTest, UserFieldListIsReadAndAllFourPathsAreSaved) {
  FileEntryCommands entries(station_->parts(), files_);
  mediadb::UserFieldValueLists lists;
  entries.Register(&lists);
  foundation::SettingsStore& settings = station_->settings();
  // Set in memory only. Finding it in the settings file after field 3 is loaded shows that the
  // save writes the other fields' paths too.
  settings.UserFieldTitleFiles[1] = QStringLiteral("C:\\Lists\\desk.txt");
  const QString path = dir_.filePath(QStringLiteral("agency.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Reuters\r\nAFP\r\n");
  file.close();

  files_.answers.push_back(path);
  entries.LoadUserField(3);
  EXPECT_EQ(files_.asked.back().title, QStringLiteral("Open User Field Text File"));
  EXPECT_EQ(files_.asked.back().pattern, QStringLiteral("*.TXT"));
  // Each line of the file becomes one offered value, without its line end.
  EXPECT_EQ(lists.OfferedValues(3), QStringList({"Reuters", "AFP"}));
  platform::IniFile ini(station_->parts().settings_file_path);
  EXPECT_EQ(
      ini.Read(QStringLiteral("Zumar_Settings"), QStringLiteral("User_Field_Title_File3"), {}),
      path);
  EXPECT_EQ(
      ini.Read(QStringLiteral("Zumar_Settings"), QStringLiteral("User_Field_Title_File1"), {}),
      QStringLiteral("C:\\Lists\\desk.txt"));

  // An unreadable file empties the list but its path is kept and saved.
  const QString missing = dir_.filePath(QStringLiteral("gone.txt"));
  files_.answers.push_back(missing);
  entries.LoadUserField(3);
  EXPECT_TRUE(lists.OfferedValues(3).isEmpty());
  // A second reader is opened so that the check sees the file as the second save left it.
  platform::IniFile again(station_->parts().settings_file_path);
  EXPECT_EQ(
      again.Read(QStringLiteral("Zumar_Settings"), QStringLiteral("User_Field_Title_File3"), {}),
      missing);
}

TEST_F(FileCommandsTest, ShotBoxListEntriesKeepTheListOnAFailedRead) {
  FileEntryCommands entries(station_->parts(), files_);
  RecordingShotBoxLists lists;
  entries.RegisterShotBoxLists(&lists);
  station_->tables().LastFileName = dir_.filePath(QStringLiteral("news.PLF"));

  // The values are the success flag, the error text and its number; the last two are what the
  // failure box is given.
  lists.read_result = {false, QStringLiteral("Input past end of file"), 62};
  files_.answers.push_back(dir_.filePath(QStringLiteral("bad.PLF")));
  entries.OpenShotBoxList();
  EXPECT_EQ(files_.asked.back().initial_path, dir_.filePath(QStringLiteral("news.PLF")));
  // There is no refresh behind the replace: after a failed read the shown list is left alone.
  EXPECT_EQ(lists.calls, QStringList{"replace bad.PLF"});
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].icon, station::BoxIcon::kCritical);
  // The name is remembered before the read, so it moves on even when the file turns out to be bad.
  EXPECT_EQ(station_->tables().LastFileName, dir_.filePath(QStringLiteral("bad.PLF")));

  lists.calls.clear();
  lists.read_result = {};
  files_.answers.push_back(dir_.filePath(QStringLiteral("good.PLF")));
  entries.OpenShotBoxList();
  EXPECT_EQ(lists.calls, QStringList({"replace good.PLF", "refresh"}));

  // Save works for a user who fails the gate; New asks and needs it.
  station_->users().logged_in_user = 0;
  lists.calls.clear();
  ui_.shown.clear();
  files_.answers.push_back(dir_.filePath(QStringLiteral("out.PLF")));
  entries.SaveShotBoxList();
  EXPECT_EQ(lists.calls, QStringList{"write out.PLF"});
  EXPECT_TRUE(files_.asked.back().save);
  entries.NewShotBoxList();
  ASSERT_EQ(ui_.shown.size(), 1u);
  // The one box shown is the gate's own, so the clear question was never reached.
  EXPECT_NE(ui_.shown[0].title, QStringLiteral("Clear Playlist?"));
  ui_.boxes.clear();
  station_->users().logged_in_user = 1;
  entries.NewShotBoxList();
  // The answer is given after NewShotBoxList has returned, so clearing and refreshing happen in
  // the box's callback and not in the call itself.
  ui_.AnswerBox(BoxAnswer::kYes);
  EXPECT_EQ(ui_.shown.back().title, QStringLiteral("Clear Playlist?"));
  EXPECT_EQ(lists.calls, QStringList({"write out.PLF", "clear", "refresh"}));
}

}  // namespace
}  // namespace station
