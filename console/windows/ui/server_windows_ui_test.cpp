// The server channel window, the overview and the re-stripe dialog on screen (offscreen), driven
// by mouse and keys against the simulator.

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "console/foundation/station/ui/picture_lists.h"
#include "console/foundation/station/ui/twips.h"
#include "console/mediadb/id_dialog_context.h"
#include "console/windows/server_window_test_support.h"
#include "console/windows/ui/channel_panel_test_support.h"
#include "console/windows/ui/on_air_overview_window.h"
#include "console/windows/ui/preset_out_window.h"
#include "console/windows/ui/restripe_window.h"
#include "console/windows/ui/server_window_pictures.h"
#include "console/windows/ui/server_window_widget.h"

namespace windows {
namespace {

// Drives real widgets through QTest while the rig's clock, link tables and simulator stand in for
// the station. A test acts on a widget, calls Flush, then compares Got(n), the messages channel n
// received since the last ClearReceived.
class ServerWindowsUiTest : public ServerWindowRig {
 protected:
  void SetUp() override {
    // The test framework calls just this override, so the rig's own set-up has to be run from
    // here, before the pictures are added.
    ServerWindowRig::SetUp();
    RegisterServerWindowPictures(pictures_);
  }
  // A window shown and started on channel 1, with nothing received yet.
  std::unique_ptr<ServerWindowWidget> OpenWidget(int number = 1) {
    // Flags in these tables are set as -1 for true and 0 for false, here as in the Recording and
    // Playing fields further down.
    tables_.ServerWindowOpen[static_cast<size_t>(number)] = -1;
    auto widget = std::make_unique<ServerWindowWidget>(area_, pictures_, number);
    // The unique_ptr owns the widget. With delete-on-close left on, a test that closes the window
    // would have it deleted twice.
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    widget->resize(520, 300);
    widget->show();
    // One tick after a small clock step lets the logic do its start-up work. What that sends is
    // flushed and then cleared, so a test's first Got() holds nothing but its own traffic.
    clock_.AdvanceMs(1);
    widget->logic().Tick();
    Flush();
    sim_.ClearReceived();
    return widget;
  }

  // Tests keep their widgets as locals, so those are gone before this member, which they were
  // handed at construction, is destroyed.
  station::PictureLists pictures_;
};

TEST_F(ServerWindowsUiTest, PicturesAreThereForEveryNumberTheWindowsShow) {
  for (int n : {3, 4, 33, 35, 41, 43, 51, 52, 53, 54, 57, 68, 69, 84, 85, 105, 106}) {
    EXPECT_TRUE(pictures_.Has(picture_list::kButtons, n)) << n;
  }
  for (int n = 1; n <= 28; ++n) EXPECT_TRUE(pictures_.Has(picture_list::kFastSubClip, n)) << n;
  for (int n = 1; n <= 20; ++n) EXPECT_TRUE(pictures_.Has(picture_list::kSearch, n)) << n;
  EXPECT_TRUE(pictures_.Has(picture_list::kForm, kFormActive));
  EXPECT_TRUE(pictures_.Has(picture_list::kForm, kFormInactive));
}

TEST_F(ServerWindowsUiTest, PlayPressAndKeysReachTheChannelOnce) {
  auto w = OpenWidget();
  EXPECT_EQ(w->channel_box()->currentIndex(), 0);
  EXPECT_EQ(w->channel_box()->count(), 32);
  // A press without a release: the command has to go out as the button goes down, so a handler
  // moved to clicked() would fail here.
  QTest::mousePress(w->button(SrvButton::kPlay), Qt::LeftButton);
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"20 01", "20 60", "20 01"}));
  EXPECT_EQ(w->button(SrvButton::kPlay)->property("picture").toInt(), 33);

  // A key typed while the focus box has the keyboard acts once.
  auto* focus_box = w->findChild<QLineEdit*>(QStringLiteral("txtFocus"));
  ASSERT_NE(focus_box, nullptr);
  focus_box->setFocus();
  sim_.ClearReceived();
  QTest::keyClick(focus_box, Qt::Key_Z);
  Flush();
  // One message proves that the key is not handled twice, once by the focus box and once by the
  // window. The box must also stay empty, since it is there to catch keys and not to hold text.
  EXPECT_EQ(Got(1), QStringList{"20 20"});
  EXPECT_TRUE(focus_box->text().isEmpty());
  // Ctrl+Z: no key-down entry, and the character is not the key-press table's.
  sim_.ClearReceived();
  // Both strokes go out before a single Flush, so the expected list is the joint output of the two
  // keys.
  QTest::keyClick(focus_box, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(focus_box, Qt::Key_Left);
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"C1 02 01", "C1 02 01"}));
}

TEST_F(ServerWindowsUiTest, MetadataBoxesKeepTheirLettersAndEnterMakesTheSubClip) {
  auto w = OpenWidget();
  w->logic().ClickSize(1);
  auto* sub_id = w->findChild<QLineEdit*>(QStringLiteral("txtSubID"));
  ASSERT_NE(sub_id, nullptr);
  sub_id->setFocus();
  // Without this the test would prove little: the logic must know that a metadata box has the
  // keyboard, because the same z typed in the focus box sends 20 20 to the channel.
  ASSERT_TRUE(w->logic().metadata_field_focused());
  QTest::keyClicks(sub_id, QStringLiteral("kz"));
  Flush();
  EXPECT_TRUE(Got(1).isEmpty());
  EXPECT_EQ(sub_id->text(), "kz");
  EXPECT_EQ(w->logic().state().sub_id, "kz");
  // Enter asks for the sub-clip: no ID is loaded, so the operator is told.
  QTest::keyClick(sub_id, Qt::Key_Return);
  // The dialog recorder gives title and text joined by a bar, so both are compared at once.
  EXPECT_EQ(dialogs_.Last(), srv_text::kIdError + u'|' + srv_text::kLoadAnId);
}

TEST_F(ServerWindowsUiTest, FullHeightWindowScreenshot) {
  auto w = OpenWidget();
  link_.Link(1).CurrentTimecode = QStringLiteral("00:01:02;03");
  w->logic().SetTimecodeDisplay(QStringLiteral("00:01:02;03"));
  w->logic().SetLinkLabel(serverlink::ViewLabel::kId, QStringLiteral("NEWS1"));
  w->logic().SetLinkLabel(serverlink::ViewLabel::kDescription, QStringLiteral("Evening news"));
  tables_.AudioChannelCount[1] = 4;
  w->logic().ClickFaderPanel();
  w->logic().ClickSize(1);
  // Lets the pending layout and resize events run, so that the geometry and the grabbed picture
  // belong to the new height.
  QCoreApplication::processEvents();
  EXPECT_EQ(w->logic().state().height, kSubClipHeight);
  auto* sub_id = w->findChild<QLineEdit*>(QStringLiteral("txtSubID"));
  ASSERT_NE(sub_id, nullptr);
  EXPECT_TRUE(sub_id->isVisibleTo(w.get()));
  const QPixmap shot = w->grab();
  // The logic counts height in twips and the pixmap in pixels, 15 twips to the pixel.
  EXPECT_GE(shot.height(), kSubClipHeight / 15);
  // The folder goes with its object at the end of the test. The picture is not compared with
  // anything; the check is that the full window can be drawn and saved.
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_TRUE(shot.save(dir.filePath(QStringLiteral("server_window_full_height.png"))));
}

// A click on the kill date opens picDATE on that date; OK takes the day picked, Cancel keeps the
// kill date; both close the picker.
TEST_F(ServerWindowsUiTest, AClickOnTheKillDateOpensThePickerWithItsOkAndCancel) {
  auto w = OpenWidget();
  w->logic().ClickSize(1);
  QCoreApplication::processEvents();
  auto* kill_date = w->findChild<QLabel*>(QStringLiteral("lblSubED"));
  auto* panel = w->findChild<QWidget*>(QStringLiteral("picDATE"));
  auto* month = w->findChild<QCalendarWidget*>(QStringLiteral("dateED"));
  ASSERT_TRUE(kill_date != nullptr && panel != nullptr && month != nullptr);
  // The proposed date is one month after today by the rig's clock, so the expected text does not
  // depend on the day the test is run.
  const QString proposed = mediadb::DialogDateText(mediadb::LocalToday(clock_).addMonths(1));
  EXPECT_EQ(kill_date->text(), proposed);
  EXPECT_FALSE(panel->isVisible());
  const struct {
    const char* button;
    QString shown;
  } cases[] = {{"cmdDATECAN", proposed}, {"cmdDATEOK", mediadb::DialogDateText(QDate(2027, 3, 4))}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Read before the click, because the calendar must open on the date the label shows at that
    // moment.
    const QDate shown = mediadb::ReadDialogDate(kill_date->text());
    QTest::mouseClick(kill_date, Qt::LeftButton);
    ASSERT_TRUE(panel->isVisible());
    // The panel's corner is mapped into window coordinates, so the test fails if any part of the
    // picker would be cut off by the window's edge.
    EXPECT_TRUE(w->rect().contains(QRect(panel->mapTo(w.get(), QPoint(0, 0)), panel->size())));
    EXPECT_EQ(month->selectedDate(), shown);
    // Both cases pick the same day, which leaves the button as the only thing that can make the
    // results differ.
    month->setSelectedDate(QDate(2027, 3, 4));
    QTest::mouseClick(w->findChild<QPushButton*>(QLatin1String(c.button)), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(kill_date->text(), c.shown);
  }
}

// picPROG as drawn: 90 upright lines 30 twips apart from 15 to 205 twips down, the first n cyan
// and the rest dark cyan, n being 0.9 times the percent with halves to the even neighbour.
TEST_F(ServerWindowsUiTest, ProgressBarDrawsItsNinetyLinesLitByThePercent) {
  auto w = OpenWidget();
  auto* bar = w->findChild<QWidget*>(QStringLiteral("picPROG"));
  ASSERT_NE(bar, nullptr);
  serverlink::ClipInfoRecord& clip = link_.LoadedClipInfo(1);
  clip.StartTc = QStringLiteral("00:00:00;00");
  clip.EndTc = QStringLiteral("00:01:40;00");  // 100 s: one percent a second
  const struct {
    const char* now;
    // The two middle cases pin the rounding: 5 percent gives 4.5 and goes down to 4, 15 percent
    // gives 13.5 and goes up to 14. Plain rounding of halves upwards would light 5 lines in the
    // first of them.
    int lit;
  } cases[] = {{"00:00:00;00", 0}, {"00:00:05;00", 4}, {"00:00:15;00", 14}, {"00:01:40;00", 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    link_.Link(1).CurrentTimecode = QString::fromLatin1(c.now);
    clock_.AdvanceMs(400);
    w->logic().Tick();
    // One letter a line, C for cyan and d for dark cyan. At 5 seconds that is four C and then 86
    // d, so a lit line out of order fails as well as a wrong count.
    EXPECT_EQ(ProgressLineLetters(bar), QString(c.lit, u'C') + QString(90 - c.lit, u'd'));
  }
}

// A change of Other_Color_1 shows on the ID and on its caption "ID #:" within half a second.
TEST_F(ServerWindowsUiTest, TheIdAndItsCaptionTakeTheIdColour) {
  auto w = OpenWidget();
  auto* id = w->findChild<QLabel*>(QStringLiteral("lblID"));
  auto* caption = w->findChild<QLabel*>(QStringLiteral("lblGeneral4"));
  ASSERT_TRUE(id != nullptr && caption != nullptr);
  EXPECT_EQ(caption->text(), "ID #:");
  w->logic().SetLinkLabel(serverlink::ViewLabel::kId, QStringLiteral("NEWS1"));
  // The low byte is red in this setting, so reading it as 0xRRGGBB would turn the text blue and
  // fail the check below.
  settings_.OtherColors[1] = 0x0000FF;  // red
  clock_.AdvanceMs(500);
  w->logic().Tick();
  for (QLabel* l : {id, caption}) {
    EXPECT_EQ(l->palette().color(l->foregroundRole()), QColor(255, 0, 0))
        << l->objectName().toStdString();
  }
}

TEST_F(ServerWindowsUiTest, OverviewGridShowsRowsAndColours) {
  Status(2).Recording = -1;
  Status(3).Playing = -1;
  OnAirOverviewWindow overview(area_.services(), pictures_);
  // The window's tick reads the rows as the clock moves.
  clock_.AdvanceMs(1);
  EXPECT_FALSE(overview.logic().Tick());
  overview.ShowRows();
  QTableWidget* grid = overview.grid();
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Zyrk");
  EXPECT_EQ(grid->item(0, 0)->text(), "SRV1");
  // Rows count from 0 and channels from 1: channel 2, recording, is row 1 and red, channel 3,
  // playing, is row 2 and green. Row 31 is channel 32, which was given no state and stays grey.
  EXPECT_EQ(grid->item(1, 2)->background().color(), QColor(255, 0, 0));
  EXPECT_EQ(grid->item(2, 0)->background().color(), QColor(0, 255, 0));
  EXPECT_EQ(grid->item(31, 1)->background().color(), QColor(128, 128, 128));
}

TEST_F(ServerWindowsUiTest, ReStripeDialogFillsAndSends) {
  link_.LoadedId(1) = QByteArray("ABCDEFGH");
  link_.LoadedClipInfo(1).StartTc = QStringLiteral("01:00:00;00");
  link_.LoadedClipInfo(1).RateCode = 3;
  Status(1).Recording = -1;
  area_.shared().ReStripeChannel = 1;
  ReStripeWindow dialog(area_.services(), pictures_);
  dialog.Fill();
  EXPECT_EQ(dialog.id_label()->text(), "ABCDEFGH");
  EXPECT_EQ(dialog.som_box()->text(), "01:00:00;00");
  // Follows from the rate code 3 set above: drop frame cannot be chosen for this clip and non-drop
  // frame comes ticked.
  EXPECT_FALSE(dialog.drop_frame_check()->isEnabled());
  EXPECT_TRUE(dialog.non_drop_frame_check()->isChecked());
  // The two start choices exclude each other, and each click must clear the other box. The last
  // click leaves the start-of-message time chosen, which is the one sent.
  QTest::mouseClick(dialog.current_check(), Qt::LeftButton);
  EXPECT_FALSE(dialog.som_check()->isChecked());
  QTest::mouseClick(dialog.som_check(), Qt::LeftButton);
  EXPECT_FALSE(dialog.current_check()->isChecked());
  QTest::mouseClick(dialog.restripe_button(), Qt::LeftButton);
  Flush();
  // The time code travels with its hours last, so 01:00:00;00 is 00 00 00 01. The eight bytes
  // after it are the ID in ASCII, 41 for A to 48 for H.
  EXPECT_EQ(Got(1), QStringList{"CC B6 00 00 00 01 41 42 43 44 45 46 47 48"});
}

TEST_F(ServerWindowsUiTest, PresetOutSendsTheOutPointToTheChannelAndARecordingPartner) {
  struct Case {
    const char* name;
    bool still_recording;
    int partner;
    bool partner_recording;
    QStringList on_channel;
    QStringList on_partner;
    QString message;
  };
  // The out point 12:00:00;00 in the same order, hours last.
  const QStringList sent{"C4 87 00 00 00 12"};
  // A partner of 0 means none. In that case channel 2 is recording all the same, which shows that
  // being in record is not enough to receive the out point.
  const Case cases[] = {
      {"partner records", true, 2, true, sent, sent, {}},
      {"partner idle", true, 2, false, sent, {}, {}},
      {"no partner", true, 0, true, sent, {}, {}},
      {"stopped meanwhile",
       false,
       2,
       true,
       {},
       {},
       preset_out_text::kNotRecordingTitle + u'|' + preset_out_text::kNoLongerRecording},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.shown.clear();
    sim_.ClearReceived();
    link_.LoadedId(1) = QByteArray("REC00001");
    // Set equal to the loaded ID so that the last check can tell whether the dialog cleared it: it
    // must be empty after a successful send and untouched after a refusal.
    link_.Link(1).LastInfoRequestId = QByteArray("REC00001");
    Status(1).Recording = -1;
    ChannelSettings(1).ProtectChannel = static_cast<std::int16_t>(c.partner);
    Status(2).Recording = c.partner_recording ? -1 : 0;
    area_.shared().PresetOutChannel = 1;
    // The dialog deletes itself when it is done. The QPointer turns null at that moment, so the
    // test can check it without touching freed memory.
    QPointer<PresetOutWindow> dialog = new PresetOutWindow(area_.services(), pictures_);
    dialog->Fill();
    EXPECT_EQ(dialog->id_label()->text(), "REC00001");
    dialog->out_box()->setFocus();
    dialog->out_box()->setCursorPosition(0);
    // The x must leave no trace and must not move the cursor on, so that 1 and 2 land on the hour
    // digits.
    QTest::keyClicks(dialog->out_box(), QStringLiteral("x12"));
    EXPECT_EQ(dialog->out_box()->text(), "12:00:00;00");
    // Recording ends after Fill and before the click, so the dialog must look at the channel's
    // state again when the button is pressed.
    if (!c.still_recording) Status(1).Recording = 0;
    QTest::mouseClick(dialog->set_button(), Qt::LeftButton);
    // No event loop is running here, so a deleteLater would stay pending; this delivers it by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Flush();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(Got(1), c.on_channel);
    EXPECT_EQ(Got(2), c.on_partner);
    EXPECT_EQ(dialogs_.Last(), c.message);
    EXPECT_EQ(link_.Link(1).LastInfoRequestId.isEmpty(), c.still_recording);
  }
}

TEST_F(ServerWindowsUiTest, PresetOutBoxResetsOnDoubleClickAndCancelSendsNothing) {
  Status(1).Recording = -1;
  area_.shared().PresetOutChannel = 1;
  QPointer<PresetOutWindow> dialog = new PresetOutWindow(area_.services(), pictures_);
  dialog->Fill();
  dialog->out_box()->setFocus();
  dialog->out_box()->setCursorPosition(0);
  // Typed first so that the double click has something to wipe; an untouched box would already
  // read zero.
  QTest::keyClicks(dialog->out_box(), QStringLiteral("07"));
  QTest::mouseDClick(dialog->out_box(), Qt::LeftButton);
  EXPECT_EQ(dialog->out_box()->text(), "00:00:00;00");
  QTest::mouseClick(dialog->cancel_button(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Flush();
  EXPECT_TRUE(dialog.isNull());
  // The channel is recording and the dialog was filled, so nothing but Cancel accounts for the
  // silence.
  EXPECT_TRUE(Got(1).isEmpty());
}

}  // namespace
}  // namespace windows
