/*
 * Drives the ID dialogs with synthesised key and mouse events and compares the commands they send,
 * the state they leave in the rig and what their controls show. The fixture supplies catalogue
 * data, default durations and a handler that records keys without claiming them. TakeSent empties
 * the list of sent commands, so each comparison covers only what was sent since the last one, and
 * an extra command fails it too. Two of the information tests play the part of the server flows by
 * filling the dialog through IdDialogEffects.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "console/foundation/ui/timecode_edit.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/id_dialog_test_support.h"
#include "console/mediadb/ui/add_id_dialog.h"
#include "console/mediadb/ui/id_dialog_effects.h"
#include "console/mediadb/ui/id_info_dialog.h"
#include "console/mediadb/ui/load_id_dialog.h"
#include "console/mediadb/ui/sub_clip_dialog.h"
#include "console/mediadb/user_field_lists.h"

namespace mediadb {
namespace {

using serverlink::IdInfoControl;
using test_support::Hex8;
using test_support::IdDialogRig;
using Sent = std::vector<std::string>;

class IdDialogWindowsTest : public ::testing::Test {
 protected:
  IdDialogWindowsTest() : store_(rig_.clock), categories_(store_) {
    store_.Allocate(10);
    categories_.AddAgencyNode(QStringLiteral("NEWS"));
    categories_.AddDistinctClipType(QStringLiteral("VO"));
    // Entries 1 to 16 become 00:00:01;00 to 00:00:16;00. The number is padded to two digits, so 7
    // gives 00:00:07;00.
    for (int n = 1; n <= 16; ++n) {
      rig_.settings.DefaultDurations[static_cast<size_t>(n)] =
          QStringLiteral("00:00:%1;00").arg(n, 2, 10, QChar(u'0'));
    }
    rig_.settings.ServerChannelSettings[2].Label = QStringLiteral("SRV2");
  }
  IdEditorSources Sources() { return {rig_.settings, categories_, lists_, rig_.modes}; }
  // The handler notes each key and answers false, as if no channel wanted it. It holds the
  // fixture's pointer, so no dialog may use it after the test ends.
  ChannelKeyHandler Keys() {
    return [this](int key, Qt::KeyboardModifiers) {
      keys_.push_back(key);
      return false;
    };
  }

  // The initializers of store_ and categories_ use the member declared before them, so these three
  // must keep their order.
  IdDialogRig rig_;
  CatalogueStore store_;
  CatalogueCategories categories_;
  UserFieldValueLists lists_;
  QString timecode_text_;
  std::vector<int> keys_;
};

TEST_F(IdDialogWindowsTest, LoadIdTypesSendsAndStaysOpenUntilEscape) {
  // Created with new because Escape makes the window close and delete itself at the end; the
  // QPointer tells when that has happened.
  auto* dialog = new LoadIdDialog(rig_.services, 2, Keys());
  QPointer<LoadIdDialog> alive(dialog);
  dialog->show();
  EXPECT_EQ(dialog->title_strip()->title(), QStringLiteral("Load ID (SRV2)"));
  EXPECT_FALSE(dialog->cmdOK->isEnabled());
  // The focus matters: the window previews a child's key only if that child is its focus widget,
  // and the F5 and Escape checks below depend on that.
  dialog->txtID->setFocus();
  QTest::keyClicks(dialog->txtID, QStringLiteral("NEWS1"));
  EXPECT_TRUE(dialog->cmdOK->isEnabled());
  QTest::keyClick(dialog->txtID, Qt::Key_Return);
  EXPECT_EQ(rig_.commands.TakeSent(), (Sent{"2 t5 A8 18 " + Hex8("NEWS1")}));
  EXPECT_TRUE(alive);
  QTest::keyClick(dialog->txtID, Qt::Key_F5);  // a channel's function key is offered first
  EXPECT_EQ(keys_.back(), int(Qt::Key_F5));
  QTest::keyClick(dialog->txtID, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 1000));
}

TEST_F(IdDialogWindowsTest, AddIdProposesTheNextIdAndRecords) {
  // The last ID is held padded with zero bytes to eight. The proposal ignores the padding and
  // counts on from the trailing digits, keeping their width: TAKE09 gives TAKE10.
  rig_.add_id.short_id = QByteArray("TAKE09\0\0", 8);
  rig_.add_id.duration = QStringLiteral("00:01:00;00");
  rig_.add_id.metadata.kill_date = QStringLiteral("2026-06-01");
  AddIdDialog dialog(rig_.services, Sources(), 2, timecode_text_, Keys());
  dialog.show();
  IdAttributeEditors& e = *dialog.editors();
  EXPECT_EQ(dialog.title_strip()->title(), QStringLiteral("Add ID (SRV2)"));
  EXPECT_EQ(e.txtID->text(), QStringLiteral("TAKE10"));
  EXPECT_EQ(e.cmbDUR->currentText(), QStringLiteral("00:01:00;00"));
  EXPECT_EQ(e.lblED->text(), QStringLiteral("2026-06-01"));
  // The one entry is the agency that the fixture added.
  EXPECT_EQ(e.cmbAG->count(), 1);
  EXPECT_FALSE(e.cmbField[1]->isVisibleTo(&dialog));  // user fields only with extended IDs
  EXPECT_EQ(dialog.height(), Twips(3570));

  // Open-ended, then loop: the remembered duration comes back, not one typed meanwhile.
  e.cmbDUR->setEditText(QStringLiteral("00:09:00;00"));
  dialog.ClickOpenEnded();
  EXPECT_EQ(e.cmbDUR->currentText(), QStringLiteral("00:00:00;00"));
  EXPECT_FALSE(e.cmbDUR->isEnabled());
  dialog.ClickLoop();
  EXPECT_TRUE(dialog.loop());
  EXPECT_FALSE(dialog.open_ended());
  EXPECT_EQ(e.cmbDUR->currentText(), QStringLiteral("00:01:00;00"));
  // Loop is on and open-ended off at this point, and the two images report that as pictures 71 and
  // 72.
  EXPECT_EQ(dialog.imgLOOP->property("picture").toInt(), 71);
  EXPECT_EQ(dialog.imgOE->property("picture").toInt(), 72);

  e.txtDESC->setText(QStringLiteral("Flood"));
  e.txtDESC->setFocus();
  QTest::keyClick(e.txtDESC, Qt::Key_Return);  // Enter runs OK once
  EXPECT_EQ(rig_.commands.TakeSent(), (Sent{"2 t3 C8 4A " + Hex8("TAKE10")}));
  // The accepted values also stay in the shared Add ID state, where the test can read the loop
  // flag and the description that the expected command does not mention.
  EXPECT_TRUE(rig_.add_id.loop);
  EXPECT_EQ(rig_.add_id.metadata.description, QStringLiteral("Flood"));

  // These are the calls that IdDialogEffects makes from StartAddIdWait and StopAddIdWait.
  dialog.StartWait();
  EXPECT_TRUE(dialog.waiting());
  dialog.StopWait();
  EXPECT_FALSE(dialog.waiting());
  EXPECT_FALSE(dialog.picREC->isVisible());
}

TEST_F(IdDialogWindowsTest, EditorKeyRules) {
  rig_.settings.NonDosOtherFilter = true;
  // Long IDs bring the user fields into view, which the checks on cmbField and lblLANGFIELD below
  // need.
  rig_.LongIds(40);
  AddIdDialog dialog(rig_.services, Sources(), 1, timecode_text_, Keys());
  dialog.show();
  IdAttributeEditors& e = *dialog.editors();
  e.cmbAG->setFocus();
  // Seventeen letters are typed and fifteen stay. Backspace has to work at the limit too, which
  // leaves fourteen.
  QTest::keyClicks(e.cmbAG->lineEdit(), QStringLiteral("ABCDEFGHIJKLMNOPQ"));
  EXPECT_EQ(e.cmbAG->currentText(), QStringLiteral("ABCDEFGHIJKLMNO"));
  QTest::keyClick(e.cmbAG->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(e.cmbAG->currentText().size(), 14);
  // The space counts toward the limit of five characters.
  QTest::keyClicks(e.cmbTYPE->lineEdit(), QStringLiteral("ABC DEFG"));
  EXPECT_EQ(e.cmbTYPE->currentText(), QStringLiteral("ABC D"));
  for (const QString& typed : {QStringLiteral("a"), QStringLiteral("/"), QStringLiteral("b"),
                               QStringLiteral("\u00E9"), QStringLiteral("c")}) {
    // The events carry text but no key code, so the text alone decides what gets in: the slash and
    // the accented letter are dropped, and a, b and c remain.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
    QApplication::sendEvent(e.txtDESC, &press);
  }
  EXPECT_EQ(e.txtDESC->text(), QStringLiteral("abc"));  // the name filter drops them
  // The text is set, not typed, so the limit has to hold without any key press: 30 characters are
  // cut to 25.
  e.cmbField[2]->lineEdit()->setText(QString(30, u'x'));
  EXPECT_EQ(e.cmbField[2]->currentText().size(), 25);  // the width the server keeps
  EXPECT_TRUE(e.cmbField[2]->isVisibleTo(&dialog));

  // The date panel covers the first user-field title while it is open.
  QTest::mouseClick(e.lblED, Qt::LeftButton);
  EXPECT_TRUE(e.picDATE->isVisible());
  EXPECT_FALSE(e.lblLANGFIELD[1]->isVisible());
  // OK in the panel writes the chosen day as year, month and day with leading zeros.
  e.dateED->setSelectedDate(QDate(2027, 1, 2));
  QTest::mouseClick(e.cmdDATEOK, Qt::LeftButton);
  EXPECT_EQ(e.lblED->text(), QStringLiteral("2027-01-02"));
  EXPECT_TRUE(e.lblLANGFIELD[1]->isVisible());
}

TEST_F(IdDialogWindowsTest, InformationOkWaitsForEverythingItComparesWith) {
  IdDialogEffects effects;
  // What another ID left behind must never be written back.
  rig_.flows.id_info.shown_type = QStringLiteral("OLD");
  auto* dialog = new IdInfoDialog(rig_.services, Sources(), QStringLiteral("NEWS1"),
                                  QStringLiteral("NEWS1"), false, Keys());
  effects.id_info = dialog;
  QPointer<IdInfoDialog> alive(dialog);
  dialog->show();
  EXPECT_EQ(rig_.commands.TakeSent(), (Sent{"1 t2 C8 4A " + Hex8("NEWS1")}));
  EXPECT_FALSE(dialog->editors()->txtID->isEnabled());
  // Opening the dialog has cleared the OLD set above, so later comparisons start from this ID's
  // own values.
  EXPECT_TRUE(rig_.flows.id_info.shown_type.isEmpty());
  EXPECT_FALSE(dialog->cmdOK->isEnabled());
  // Enter is a second way to OK and has to be held back by the same condition as the button.
  QTest::keyClick(dialog->editors()->txtDESC, Qt::Key_Return);
  EXPECT_TRUE(rig_.commands.sent.empty());

  // The flows fill it as the answers come.
  ASSERT_TRUE(effects.IsOpen(serverlink::IdDialog::kIdInformation));
  // The effects object only hands text to the dialog, so the test sets the recorded value itself,
  // next to the text that is shown.
  rig_.flows.id_info.shown_type = QStringLiteral("VO");
  // The server's date as the link writes it: the system's short form.
  const QString server_date = QLocale::system().toString(QDate(2027, 2, 1), QLocale::ShortFormat);
  rig_.flows.id_info.shown_kill_date = server_date;
  effects.SetIdInfoText(IdInfoControl::kType, QStringLiteral("VO"));
  effects.SetIdInfoText(IdInfoControl::kKillDate, server_date);
  effects.SetIdInfoText(IdInfoControl::kDuration, QStringLiteral("00:00:10;00"));
  EXPECT_FALSE(dialog->cmdOK->isEnabled());
  // The attributes are the last answer missing here, and OK is enabled as soon as they are in.
  // Their carriage return is shown as a line feed.
  effects.SetIdInfoText(IdInfoControl::kAttributes, QStringLiteral("Parent\rSubclips: 0"));
  EXPECT_TRUE(dialog->cmdOK->isEnabled());
  EXPECT_EQ(dialog->lblAT->text(), QStringLiteral("Parent\nSubclips: 0"));
  EXPECT_EQ(dialog->editors()->lblED->text(), QStringLiteral("2027-02-01"));  // four-digit year

  dialog->editors()->cmbTYPE->setEditText(QStringLiteral("SOT"));
  QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
  const Sent sent = rig_.commands.TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  const std::string head = "1 t2 CF 44 " + Hex8("NEWS1") + " 40";
  // Only the start of the command is compared; what follows it is left open by this test.
  EXPECT_EQ(sent[0].substr(0, head.size()), head);
  EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 1000));
  // Nobody tells the effects object about the closing: its QPointer clears when the dialog is
  // destroyed.
  EXPECT_FALSE(effects.IsOpen(serverlink::IdDialog::kIdInformation));
}

TEST_F(IdDialogWindowsTest, ExtendedInformationWaitsForTheFieldChain) {
  rig_.LongIds(40);
  IdDialogEffects effects;
  // With long IDs on and true passed, the dialog shows the second name and lets the operator edit
  // it, unlike in the test before.
  auto* dialog = new IdInfoDialog(rig_.services, Sources(), QStringLiteral("NEWS1"),
                                  QStringLiteral("Evening news"), true, Keys());
  effects.id_info = dialog;
  dialog->show();
  EXPECT_TRUE(dialog->editors()->txtID->isEnabled());
  EXPECT_EQ(dialog->editors()->txtID->text(), QStringLiteral("Evening news"));
  effects.SetIdInfoText(IdInfoControl::kAttributes, QStringLiteral("Parent"));
  effects.SetIdInfoText(IdInfoControl::kOwner, QStringLiteral("ANNA"));
  // Attributes were enough to complete the plain dialog, but here OK stays off until the fourth
  // user field has arrived as well.
  EXPECT_FALSE(dialog->cmdOK->isEnabled());
  effects.SetIdInfoText(IdInfoControl::kUserField4, QStringLiteral("four"));
  EXPECT_TRUE(dialog->cmdOK->isEnabled());
  EXPECT_EQ(dialog->lblOWNER->text(), QStringLiteral("ANNA"));
  EXPECT_EQ(dialog->txtCC->maxLength(), 32);
  // Nothing in this test closes the window, so it is deleted by hand while the effects object and
  // the rig still exist.
  delete dialog;
}

TEST_F(IdDialogWindowsTest, InformationClosesWhenAnotherWindowIsActivated) {
  auto* dialog = new IdInfoDialog(rig_.services, Sources(), QStringLiteral("NEWS1"),
                                  QStringLiteral("NEWS1"), false, Keys());
  QPointer<IdInfoDialog> alive(dialog);
  dialog->show();
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 1000));
  // This dialog shows picture 6 when active, in place of the base class's 4.
  EXPECT_EQ(dialog->title_strip()->picture(), 6);
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 1000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 1000));
  EXPECT_TRUE(rig_.commands.TakeSent().size() == 1u);  // only the information request
}

TEST_F(IdDialogWindowsTest, SubClipShowsTheMarksAndAsks) {
  rig_.flows.sub_clip.short_id = QStringLiteral("CUT7");
  SubClipOpening opening;
  opening.channel = 2;
  opening.mark_in = QStringLiteral("00:00:20;00");
  // The out mark lies before the in mark, so the length wraps past midnight: 10 s less 20 s is -10
  // s, and 24:00:00 less 10 s is 23:59:50.
  opening.mark_out = QStringLiteral("00:00:10;00");
  // The parent is padded with zero characters to eight. The label shows it without them, while the
  // stored parent_id keeps them.
  opening.parent_id = QStringLiteral("PAR1").leftJustified(8, u'\0');
  SubClipDialog dialog(rig_.services, Sources(), opening, Keys());
  dialog.show();
  EXPECT_EQ(dialog.title_strip()->title(), QStringLiteral("Create Subclip (SRV2)"));
  EXPECT_EQ(dialog.lblDUR->text(), QStringLiteral("23:59:50;00"));
  EXPECT_EQ(dialog.lblPAR->text(), QStringLiteral("PAR1"));
  EXPECT_EQ(dialog.editors()->txtID->text(), QStringLiteral("CUT8"));
  EXPECT_EQ(dialog.editors()->lblED->text(), QStringLiteral("2026-04-10"));  // today + 1 month
  EXPECT_EQ(dialog.height(), Twips(3930));
  // An empty ID turns OK off.
  dialog.editors()->txtID->clear();
  EXPECT_FALSE(dialog.cmdOK->isEnabled());
  // This has to match the parent although the parent carries padding. The refusal leaves the
  // dialog usable, and the next attempt with CUT8 goes through.
  dialog.editors()->txtID->setText(QStringLiteral("PAR1"));
  dialog.Ok();
  EXPECT_EQ(rig_.dialogs.shown.back(),
            "ID name cannot be the same as the parent.  Please enter a different name.");
  dialog.editors()->txtID->setText(QStringLiteral("CUT8"));
  QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
  EXPECT_EQ(rig_.commands.TakeSent(), (Sent{"2 t6 C8 4A " + Hex8("CUT8")}));
  EXPECT_EQ(rig_.flows.sub_clip.parent_id, opening.parent_id);
  // The out mark is handed on as entered, even though it lies before the in mark.
  EXPECT_EQ(rig_.flows.sub_clip.end_tc, QStringLiteral("00:00:10;00"));
}

}  // namespace
}  // namespace mediadb
