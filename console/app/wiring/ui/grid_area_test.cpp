// The grid area in a composed console: its start-up operations, the settings dialogs behind the
// privilege gate, driven offscreen, and the event dialog opened through the area.

#include "console/app/wiring/ui/grid_area.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "console/app/wiring/ui/grid_area_test_support.h"
#include "console/app/wiring/ui/grid_station_wiring.h"
#include "console/foundation/station/startup_steps.h"
#include "console/rundown/grid_test_support.h"
#include "console/rundown/ui/event_dialog.h"
#include "console/rundown/ui/grid_settings_dialog.h"
#include "console/rundown/ui/playlist_settings_dialog.h"
#include "console/serverlink/area/upkeep_timers.h"
#include "platform/ini_qt.h"

namespace rundown::grid {
namespace {

using rundown::testing::Child;
using rundown::testing::Gone;
using rundown::testing::ServerRow;
namespace form = station::form;

// A file that cannot be opened reads as empty bytes, so a check with contains() on a missing log
// fails as an ordinary expectation.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every test starts from a registered area whose start-up operations have run. The area belongs to
// the registry of parts_, so area_ is a plain pointer that the fixture must not delete.
class GridAreaTest : public ::testing::Test, public rundown::testing::StationRig {
 protected:
  // EXPECT is used here because gtest's ASSERT macros return from the function, which a
  // constructor does not allow. No grid file has been written yet, so the load runs without one.
  GridAreaTest() {
    area_ = RegisterWithStation(parts_);
    station::StartupContext context;
    for (const QString& op :
         {station::op::kInitStatusColourTypes, station::op::kInitSelectColourTypes,
          station::op::kLoadGridSettings}) {
      EXPECT_TRUE(registry_.RunStartupOperation(op, context)) << op.toStdString();
    }
  }

  // Opens by name through the registry, which brings the privilege check into play. The QPointer
  // turns null when the window is deleted, and Gone() and GoneSoon() depend on that; a refused
  // open gives null at once.
  QPointer<QObject> OpenForm(const QString& name) { return registry_.Open(name).window; }

  // The ASSERT leaves only this helper. When the button is missing the failure is recorded, but
  // the calling test goes on with its next line.
  static void Click(QObject* window, const char* name) {
    auto* button = Child<QPushButton>(window, QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  QString GridFile() const { return dir_.filePath("KMQX_GRID.INI"); }

  GridArea* area_ = nullptr;
};

// The file is written as kmqx_grid.INI while the area's own name for it is KMQX_GRID.INI, so on a
// case-sensitive file system the load has to find it by a lookup that ignores case. Registering a
// second time must hand back the existing area, not build another.
TEST_F(GridAreaTest, StartupLoadsTheGridFileFoundWhateverItsCase) {
  EXPECT_EQ(FindGridArea(parts_), area_);
  EXPECT_EQ(RegisterWithStation(parts_), area_);
  EXPECT_EQ(area_->grid().grid_settings().StatusColours[2].Name, "Pri. On-Air");
  QFile f(dir_.filePath("kmqx_grid.INI"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(
      "[Grid_Header]\r\nTitle_Header=Story\r\n[Grid_Settings]\r\nGrid_Column_7_Width=99999\r\n");
  f.close();
  // The fixture ran this operation before the file existed, so it has to run again to pick the
  // values up.
  station::StartupContext context;
  ASSERT_TRUE(registry_.RunStartupOperation(station::op::kLoadGridSettings, context));
  EXPECT_EQ(area_->grid().grid_settings().GridColumnHeaders[7], "Story");
  // 99999 does not fit a signed 16-bit width, so the largest such value, 32767, is stored and the
  // activity log names the key.
  EXPECT_EQ(area_->grid().grid_settings().GridColumns[7].Width, 32767);  // clamped and logged
  EXPECT_TRUE(ReadFile(activity_log_.CurrentFilePath()).contains("Grid_Column_7_Width"));
}

// User 2 is the operator and user 1 the administrator. The refusal is checked as a null window
// plus exactly one message, which is why the messages are cleared on each pass.
TEST_F(GridAreaTest, SettingsDialogsOpenForAnAdministratorOnly) {
  users_.logged_in_user = 2;
  for (const QString& name : {form::kSetGrids, form::kSetPlaylist}) {
    ui_.messages.clear();
    EXPECT_EQ(OpenForm(name), nullptr) << name.toStdString();
    EXPECT_EQ(ui_.messages, QStringList{"Warning! | " + foundation::kNoPrivilegeText});
  }
  users_.logged_in_user = 1;
  for (const QString& name : {form::kSetGrids, form::kSetPlaylist}) {
    QPointer<QObject> dialog = OpenForm(name);
    ASSERT_NE(dialog, nullptr) << name.toStdString();
    EXPECT_EQ(dialog->objectName(), name);
    // Closing is enough to destroy the dialog: Gone() first delivers the pending deferred deletes,
    // then looks at the pointer.
    static_cast<QWidget*>(dialog.data())->close();
    EXPECT_TRUE(Gone(dialog));
  }
}

// Moves the Device column to the hidden list and follows that change from the dialog into the
// settings, the flags and the file.
TEST_F(GridAreaTest, GridSettingsApplyAndSaveWritesTheFileAndFlagsEveryPlaylist) {
  QPointer<QObject> dialog = OpenForm(form::kSetGrids);
  ASSERT_NE(dialog, nullptr);
  auto* shown = Child<QListWidget>(dialog, "lstColShow");
  ASSERT_EQ(shown->item(2)->text(), "Device");
  shown->setCurrentRow(2);
  Click(dialog, "cmdColLeft");
  EXPECT_EQ(Child<QListWidget>(dialog, "lstColHide")->item(0)->text(), "Device");
  // A colour button with no type selected says so and does nothing else.
  Click(dialog, "cmdStColor_0");
  EXPECT_EQ(ui_.messages,
            QStringList{"Selection Required | Please start by selecting a item in the list to the "
                        "left."});
  // The column has already moved in the dialog's lists, but nothing reaches the file before cmdOK.
  EXPECT_FALSE(QFile::exists(GridFile()));
  Click(dialog, "cmdOK");
  EXPECT_TRUE(Gone(dialog));
  EXPECT_EQ(area_->grid().grid_settings().GridColumns[2].Visible, 0);
  // Hiding column 2 closes the gap: the column with index 3 now stands at position 2.
  EXPECT_EQ(area_->grid().grid_settings().GridColumns[3].Column, 2);
  // Playlists 1 to 4 are flagged with -1, the flag value for true; slot 0 belongs to no playlist
  // and stays 0.
  EXPECT_EQ(area_->grid().flags().GridSettingsChanged, (std::array<Flag, 5>{0, -1, -1, -1, -1}));
  EXPECT_EQ(platform::ReadIniValue(GridFile(), "Grid_Settings", "Grid_Column_2_Visible", "?"), "0");
  // Select type 3 was not touched in the dialog, yet its key is in the file, so the save covers
  // more than the changed column. The key must be spelled here exactly as it is stored, or the
  // lookup yields "?".
  EXPECT_EQ(platform::ReadIniValue(GridFile(), "Grid_Settings", "Select_Type_3_Forground", "?"),
            "0");
}

// Covers the two ways of leaving without saving: the Cancel button and another window taking the
// activation. Each time a column is moved first, so that an unwanted save would show in the
// settings, the file or the flags.
TEST_F(GridAreaTest, GridSettingsCancelAndDeactivationStoreNothing) {
  const GridSettings before = area_->grid().grid_settings();
  QPointer<QObject> dialog = OpenForm(form::kSetGrids);
  Child<QListWidget>(dialog, "lstColShow")->setCurrentRow(0);
  Click(dialog, "cmdColLeft");
  Click(dialog, "cmdCancel");
  EXPECT_TRUE(Gone(dialog));

  dialog = OpenForm(form::kSetGrids);
  auto* window = static_cast<QWidget*>(dialog.data());
  window->show();
  window->activateWindow();
  // The dialog must really have been active before it can be deactivated, so the test waits here
  // before it brings up the other window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  Child<QListWidget>(dialog, "lstColShow")->setCurrentRow(0);
  Click(dialog, "cmdColLeft");
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  // GoneSoon() rather than Gone(): the close after a deactivation may only come with later events,
  // so the event loop needs time to run.
  EXPECT_TRUE(rundown::testing::GoneSoon(dialog));
  EXPECT_EQ(area_->grid().grid_settings().GridColumns[0].Visible, before.GridColumns[0].Visible);
  EXPECT_FALSE(QFile::exists(GridFile()));
  EXPECT_EQ(area_->grid().flags().GridSettingsChanged, (std::array<Flag, 5>{}));
}

// Edits one tab, playlist 2, and checks the values three times over: in the controls, in the
// settings store and in the file's section for that playlist.
TEST_F(GridAreaTest, PlaylistSettingsApplyAndSaveWritesEveryTab) {
  settings_.ServerChannelSettings[3].Label = "Zyrk3";
  settings_.PlaylistSettings[2].IdStartByte = 5;
  settings_.PlaylistSettings[2].NewsSystem = 9;
  QPointer<QObject> dialog = OpenForm(form::kSetPlaylist);
  ASSERT_NE(dialog, nullptr);
  auto* news_system = Child<QComboBox>(dialog, "cmbNS_2");
  auto* start_byte = Child<QComboBox>(dialog, "cmbSB_2");
  EXPECT_EQ(start_byte->currentText(), "5");
  // isHidden() tells whether the widget itself was hidden, whether or not the dialog is on screen;
  // isVisible() would also depend on the parent windows.
  EXPECT_TRUE(start_byte->isHidden());  // MOS
  EXPECT_TRUE(Child<QLineEdit>(dialog, "txtNSPath_2")->isHidden());
  news_system->setCurrentIndex(10);
  // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(), so
  // the test emits it by hand to make the dialog show the fields of system 10.
  emit news_system->activated(10);
  EXPECT_FALSE(start_byte->isHidden());
  EXPECT_EQ(Child<QLabel>(dialog, "lblSB_2")->text(), "ID Column");
  EXPECT_EQ(Child<QLabel>(dialog, "lblLen_2")->text(), "Starting Row");
  EXPECT_FALSE(Child<QLineEdit>(dialog, "txtNSPath_2")->isHidden());

  Child<QLineEdit>(dialog, "txtLB_2")->setText("Evening");
  Child<QComboBox>(dialog, "cmbSecondVR_2")->setCurrentIndex(3);
  Child<QCheckBox>(dialog, "chkRippleEnable_2")->setChecked(true);
  Child<QComboBox>(dialog, "cmbRollKey_2")->setCurrentIndex(61);
  Child<QLineEdit>(dialog, "txtRtrOut_2")->setText("12");
  Click(dialog, "cmdOK");
  EXPECT_TRUE(Gone(dialog));

  const foundation::PlaylistSettings& p = settings_.PlaylistSettings[2];
  EXPECT_EQ(p.Label, "Evening");
  EXPECT_EQ(p.SecondZyrk, 3);
  EXPECT_TRUE(p.RippleEnable);
  EXPECT_EQ(p.RollKey, 61);
  EXPECT_EQ(p.NewsSystem, 10);
  // The start byte was not edited, and its control was hidden when the dialog opened; the value 5
  // still has to survive the save.
  EXPECT_EQ(p.IdStartByte, 5);
  EXPECT_EQ(p.RouterOutput, 12);
  // Unlike GridSettingsChanged, this save sets all five slots, slot 0 included.
  EXPECT_EQ(area_->grid().flags().PanelListsStale, (std::array<Flag, 5>{-1, -1, -1, -1, -1}));
  // Reads the file itself, not the settings in memory. The default "?" makes a key that was never
  // written stand out from an empty or zero value.
  auto key = [this](const char* name) {
    return platform::ReadIniValue(settings_path_, "Cadmere_2", QString::fromLatin1(name), "?");
  };
  EXPECT_EQ(key("Label"), "Evening");
  EXPECT_EQ(key("Second_Zyrk"), "3");
  // A true flag is stored as 1 in this file, not as the -1 that the grid's flags use.
  EXPECT_EQ(key("Ripple_Enable"), "1");
  EXPECT_EQ(key("Roll_Key"), "61");
  EXPECT_EQ(key("News_System"), "10");
  EXPECT_EQ(key("ID_Start_Byte"), "5");
  EXPECT_EQ(key("Router_Output"), "12");
}

// A label of 300 characters is turned down when OK is clicked: the dialog stays open, and one
// message names the section and key at fault. The comparison of the whole settings store
// afterwards shows that no part of the tab was applied.
TEST_F(GridAreaTest, PlaylistSettingsRefuseALabelTooLongAndCancelStoresNothing) {
  const foundation::SettingsStore before = settings_;
  QPointer<QObject> dialog = OpenForm(form::kSetPlaylist);
  Child<QLineEdit>(dialog, "txtLB_1")->setText(QString(300, u'x'));
  Click(dialog, "cmdOK");
  EXPECT_FALSE(Gone(dialog));
  ASSERT_EQ(ui_.messages.size(), 1);
  EXPECT_TRUE(ui_.messages[0].contains("Cadmere_1 / Label"));
  Click(dialog, "cmdCancel");
  EXPECT_TRUE(Gone(dialog));
  EXPECT_EQ(settings_, before);
  EXPECT_FALSE(QFile::exists(settings_path_));
  EXPECT_EQ(area_->grid().flags().PanelListsStale, (std::array<Flag, 5>{}));
}

TEST_F(GridAreaTest, FolderChoiceKeepsThePickedFilesFolder) {
  QStringList asked;
  // Opened directly instead of through the registry, so that the test can supply its own path
  // mapping and file chooser.
  auto* dialog = rundown::ui::PlaylistSettingsDialog::Open(
      users_, ui_,
      {.settings = settings_,
       .settings_file_path = settings_path_,
       .grid = area_->grid(),
       .dialogs = ui_,
       .clock = clock_,
       .map_path = [](const QString& path) { return "/mapped" + path; },
       .choose_file = [&asked](QWidget*, const QString& title,
                               const QString& start) -> std::optional<QString> {
         asked << title + " " + start;
         // The first request answers with a file; later ones answer with nothing, which stands for
         // a cancelled chooser.
         return asked.size() == 1 ? std::optional<QString>("/data/news/rundown.txt") : std::nullopt;
       }});
  QPointer<QObject> guard = dialog;
  Child<QLineEdit>(dialog, "txtNSPath_3")->setText(" /old/ ");
  dialog->ChooseFolder(3);
  // Only the folder is kept, with its closing slash: /data/news/rundown.txt becomes /data/news/.
  EXPECT_EQ(Child<QLineEdit>(dialog, "txtNSPath_3")->text(), "/data/news/");
  dialog->ChooseFolder(3);  // cancelled: unchanged
  EXPECT_EQ(Child<QLineEdit>(dialog, "txtNSPath_3")->text(), "/data/news/");
  // The start path is built from the field's text: " /old/ " loses its blanks, becomes
  // /mapped/old/ through map_path, and gets *.* added. The chooser's title comes before it, joined
  // by the fake.
  EXPECT_EQ(asked[0], "Open News Link File /mapped/old/*.*");
  dialog->close();
  EXPECT_TRUE(Gone(guard));
}

// Follows one event from opening the dialog through typing an ID, the server's reply and the
// insert, then checks a cancelled update and a playlist outside the table.
TEST_F(GridAreaTest, EventDialogThroughTheArea) {
  int validate_restarts = 0;
  area_->restart_validate_timer = [&validate_restarts] { ++validate_restarts; };
  link_.SetCurrentChannel(1);
  // Row 3 is occupied on purpose, so that the insert can be seen to push FIRST down to row 4.
  rundowns_.Event(1, 3) = ServerRow("FIRST");
  QPointer<rundown::ui::EventDialog> dialog = area_->OpenEventDialog(1, 3, 2, false, "0");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(registry_.hooks.event_dialog_playlist(), 1);
  EXPECT_EQ(dialog->objectName(), "frmAddEditPri");

  auto* id = Child<QComboBox>(dialog, "cmbID");
  // Typing alone sends the request for the clip; neither Enter nor a change of focus is needed.
  QTest::keyClicks(id, "NEWS0001");
  EXPECT_EQ(link_.LoadedClipInfo(serverlink::kIdInfoWindowSlot).RequestedId, "NEWS0001");
  // The ID flows' reply fills the open dialog through the area.
  serverlink::IdFlowEffects& effects = area_->event_dialog_effects();
  EXPECT_TRUE(effects.IsOpen(serverlink::IdDialog::kEventDialog));
  effects.SetEventDialogText(serverlink::EventDialogControl::kDescription, "Fire downtown");
  effects.SetEventDialogText(serverlink::EventDialogControl::kDuration, "00:00:42;00");
  effects.LightEventDialogLamp(serverlink::EventDialogLamp::kExpired);
  EXPECT_EQ(Child<QLineEdit>(dialog, "txtDesc")->text(), "Fire downtown");
  // The lamp's state is read from the label's "picture" property, where 6 is the value expected
  // for the expired lamp once lit.
  EXPECT_EQ(Child<QLabel>(dialog, "imgEX")->property("picture").toInt(), 6);

  QTest::keyClick(Child<QLineEdit>(dialog, "txtDesc"), Qt::Key_Return);  // Tag "0": Insert
  EXPECT_TRUE(Gone(QPointer<QObject>(dialog.data())));
  const RundownEvent& stored = rundowns_.Event(1, 3);
  EXPECT_EQ(stored.Id, FixedText("NEWS0001", kIdWidth));
  EXPECT_EQ(stored.Title, FixedText("Fire downtown", kTitleWidth));
  // The text 00:00:42;00 that the reply put into the duration field is stored as a time of 42
  // seconds and no frames.
  EXPECT_EQ(stored.Duration, rundown::testing::Time(0, 0, 42, 0));
  EXPECT_EQ(rundowns_.Event(1, 4).Id, FixedText("FIRST", kIdWidth));
  EXPECT_EQ(validate_restarts, 1);
  EXPECT_EQ(registry_.hooks.event_dialog_playlist(), 0);
  // The effects object belongs to the area, not to the dialog, so the reference stays usable after
  // the dialog is gone and then reports that nothing is open.
  EXPECT_FALSE(effects.IsOpen(serverlink::IdDialog::kEventDialog));

  // Cancel stores nothing.
  dialog = area_->OpenEventDialog(1, 3, 2, true, "1");
  Child<QLineEdit>(dialog, "txtDesc")->setText("changed");
  Click(dialog, "cmdCancel");
  EXPECT_TRUE(Gone(QPointer<QObject>(dialog.data())));
  EXPECT_EQ(rundowns_.Event(1, 3).Title, FixedText("Fire downtown", kTitleWidth));
  // The table has no playlist 5, so no dialog is made.
  EXPECT_EQ(area_->OpenEventDialog(5, 1, 2, false, "0"), nullptr);
}

}  // namespace
}  // namespace rundown::grid

namespace rundown::grid {
namespace {

// Looking away from either dialog counts as cancelling it. The edits left pending, a label and a
// half-entered ID, must not reach the settings store or the rundown.
TEST_F(GridAreaTest, PlaylistAndEventDialogsCloseOnDeactivationStoringNothing) {
  const foundation::SettingsStore before = settings_;
  QPointer<QObject> settings = OpenForm(form::kSetPlaylist);
  auto* window = static_cast<QWidget*>(settings.data());
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  Child<QLineEdit>(settings, "txtLB_1")->setText("Never stored");
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_TRUE(rundown::testing::GoneSoon(settings));
  EXPECT_EQ(settings_, before);

  QPointer<QObject> dialog = area_->OpenEventDialog(2, 1, 2, false, "0");
  auto* event_window = static_cast<QWidget*>(dialog.data());
  // There is no show() here: the wait for activation can succeed because OpenEventDialog has
  // already put the window on screen.
  event_window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(event_window));
  EXPECT_EQ(registry_.hooks.event_dialog_playlist(), 2);
  Child<QComboBox>(dialog, "cmbID")->setEditText("CLIP");
  // The other window has been visible since the first half of the test, so it only has to be
  // activated again.
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_TRUE(rundown::testing::GoneSoon(dialog));
  EXPECT_FALSE(rundowns_.Event(2, 1).in_use());
  EXPECT_EQ(registry_.hooks.event_dialog_playlist(), 0);
}

TEST_F(GridAreaTest, GridDialogColoursAndFonts) {
  // The chooser below captures this variable by reference, so assigning or resetting it between
  // clicks decides what the next colour dialog returns.
  std::optional<QColor> next_colour = QColor(0x12, 0x34, 0x56);
  auto* dialog = rundown::ui::GridSettingsDialog::Open(
      users_, ui_,
      {.grid = area_->grid(),
       .grid_file = GridFile(),
       .dialogs = ui_,
       .clock = clock_,
       .choose_color = [&next_colour](QWidget*, const QColor&) { return next_colour; },
       .choose_font = [](QWidget*, const QFont& current) -> std::optional<QFont> {
         QFont font(QStringLiteral("Courier New"));
         font.setPointSizeF(current.pointSizeF() + 1.5);  // 11.5 points
         font.setBold(true);
         return font;
       }});
  QPointer<QObject> guard = dialog;
  Child<QListWidget>(dialog, "lstStTypes")->setCurrentRow(2);
  EXPECT_EQ(Child<QLabel>(dialog, "lblStColor")->text(), "Pri. On-Air");
  Click(dialog, "cmdStColor_0");
  next_colour.reset();  // the colour dialog cancelled: nothing changes
  Click(dialog, "cmdStColor_1");
  Child<QListWidget>(dialog, "lstSelTypes")->setCurrentRow(1);
  next_colour = QColor(0, 0, 0xFF);
  Click(dialog, "cmdSelColor_1");
  Click(dialog, "cmdSelDef");  // back to the built-in colours
  Click(dialog, "cmdFONT_1");
  EXPECT_EQ(Child<QLabel>(dialog, "lblFONT_1")->text(), "Courier New");
  // Going back to the built-in colours must leave the list with its three types and add no rows.
  EXPECT_EQ(Child<QListWidget>(dialog, "lstSelTypes")->count(), 3);
  Click(dialog, "cmdOK");
  EXPECT_TRUE(Gone(guard));
  const GridSettings& s = area_->grid().grid_settings();
  // Colours are stored with red in the lowest byte: 0x12, 0x34, 0x56 becomes 0x56 * 65536 + 0x34 *
  // 256 + 0x12 = 0x563412. The file holds the same number in decimal, 5649426.
  EXPECT_EQ(s.StatusColours[2].Background, 0x563412);
  EXPECT_EQ(s.StatusColours[2].Foreground, 0xFF0000);
  EXPECT_EQ(s.SelectColours[1].Foreground, 0xFF0000);
  EXPECT_EQ(s.GridFontName[1], "Courier New");
  EXPECT_EQ(s.GridFontSize[1], 12);  // 11.5 rounds to the even neighbour
  EXPECT_EQ(s.GridFontBold[1], -1);
  EXPECT_EQ(platform::ReadIniValue(GridFile(), "Grid_Settings", "Status_Type_2_Background", "?"),
            "5649426");
}

}  // namespace
}  // namespace rundown::grid

namespace rundown::grid {
namespace {

// The one call the console makes joins the area to the upkeep timers, the ID flows and the
// shortcut keys; the end of a clip then takes the switcher event after the running row.
TEST_F(GridAreaTest, StationWiringJoinsTheOtherAreasSeams) {
  serverlink::UpkeepSeams seams;
  serverlink::IdFlowEffects* installed = nullptr;
  foundation::ChannelShortcutKeyHandler keys;  // filled after the wiring, as the console does
  GridArea* area = RegisterGridWithStation(
      parts_, {.upkeep_seams = &seams,
               .set_id_flow_effects =
                   [&installed](serverlink::IdFlowEffects* effects) { installed = effects; },
               .id_validation = nullptr,
               .channel_shortcut_keys = &keys});
  ASSERT_EQ(area, area_);
  EXPECT_EQ(installed, &area_->event_dialog_effects());
  ASSERT_TRUE(seams.take_next_switcher_event && seams.redraw_playlist_grid);
  // Without an ID validation to connect to, the wiring leaves this seam empty, so code that calls
  // it has to test it first.
  EXPECT_FALSE(area_->restart_validate_timer);

  int key_seen = 0;
  // The handler is assigned only after the wiring was done, so the area must reach it through the
  // pointer it was given; a copy taken during the wiring would still be empty.
  keys = [&key_seen](int key, Qt::KeyboardModifiers, bool) { key_seen = key; };
  ASSERT_TRUE(area_->shortcut_keys);
  area_->shortcut_keys(Qt::Key_F5, Qt::NoModifier, false);
  EXPECT_EQ(key_seen, Qt::Key_F5);

  // Sets the scene for the take: playlist 1 is on line, its panel 2 shows channel 3 and the
  // current row of that panel is 4. The end of a clip on channel 3 must therefore put the switcher
  // event in row 5 on air.
  tables_.PlaylistOnLine[1] = -1;
  settings_.PlaylistSettings[1].Router = 2;
  settings_.PlaylistSettings[1].RouterOutput = 7;
  bindings_.RundownPanelChannel[1][2] = 3;
  area_->panel_current_row = [](int playlist, int panel) {
    return playlist == 1 && panel == 2 ? 4 : -1;
  };
  RundownEvent take = rundown::testing::ServerRow("0012");
  take.Device = kDeviceSwitcher;
  rundowns_.Event(1, 5) = take;
  seams.take_next_switcher_event(3);
  EXPECT_EQ(rundowns_.Event(1, 5).RunState, kRunOnAir);
  seams.redraw_playlist_grid(1);  // no window open: nothing to draw, nothing made
}

}  // namespace
}  // namespace rundown::grid
