/*
 * Runs the replay dialogs and the bank grids widget as shown windows and checks what they display
 * and what they hand back. The dialogs get a ManualClock, so a test moves their time itself, while
 * window activation is waited for in real time. Each dialog is created with new and watched by a
 * QPointer, because it deletes itself when another window becomes active.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/ui/timecode_edit.h"
#include "console/replay/replay_bank_grids.h"
#include "console/replay/replay_banks.h"
#include "console/replay/ui/adv_sub_dialog.h"
#include "console/replay/ui/replay_bank_grids_widget.h"
#include "console/replay/ui/set_replay_dialog.h"
#include "platform/clock.h"

namespace replay::ui {
namespace {

// Every caption on show is whole: its control is at least as wide as its text needs.
void ExpectWholeTexts(QWidget* root) {
  // Hidden widgets are skipped, so a page of a tab widget is checked only while it is the current
  // one. The object name is printed on a failure to tell which caption is cut off.
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
      EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
    }
  }
}

// Collects warnings instead of showing them, so a test can assert that none came up.
class NoMessages : public foundation::OperatorMessages {
 public:
  void ShowWarning(const QString& text, const QString&) override { shown << text; }
  QStringList shown;
};

TEST(BankGridsWidget, DrawsTheModelAndHandsBackTheOperatorsCells) {
  foundation::SettingsStore settings;
  settings.ReplaySettings.FontName = QStringLiteral("Arial Narrow");
  settings.ReplaySettings.FontSize = 12;
  for (int n = 1; n <= 4; ++n)
    settings.ReplaySettings.AngleNames[n] = QStringLiteral("Cam %1").arg(n);
  ReplayBanks banks;
  banks.Bank(0, 3).Name = QStringLiteral("Three");
  // Bank 3, clip 5 and angle 2 are the numbers looked for below: clip 5 is table row 4, and the
  // angle is the column.
  ReplayClip& clip = banks.Clip(0, 3, 5);
  clip.InUse = true;
  clip.Angle(2).Description = QStringLiteral("Goal");
  clip.Angle(2).Rating = kRatingRed;
  ReplayBankGrids model(banks, settings);
  model.set_open(true);
  ReplayBankGridsWidget widget(model);
  widget.resize(900, 500);
  widget.show();
  // The widget already exists here, so what follows reaches it through the model's changed
  // callback and not through its first RedrawAll.
  model.SetUpBankGrids(false);
  model.FillBankGrid(0, 3);

  QTableWidget* bank = widget.bank_grid();
  QTableWidget* items = widget.clip_grid();
  EXPECT_EQ(bank->horizontalHeaderItem(1)->text(), QStringLiteral("Banks"));
  EXPECT_EQ(bank->item(2, 1)->text(), QStringLiteral("Three"));
  EXPECT_EQ(bank->currentRow(), 2);
  EXPECT_EQ(items->horizontalHeaderItem(4)->text(), QStringLiteral("Cam 4"));
  EXPECT_EQ(items->item(4, 0)->text(), QStringLiteral("0305"));
  EXPECT_EQ(items->item(4, 2)->text(), QStringLiteral("Goal"));
  EXPECT_EQ(items->item(4, 2)->background().color(), QColor(255, 0, 0));
  // A width of 770 twips at 15 twips a pixel comes to 51 pixels.
  EXPECT_EQ(items->columnWidth(0), 770 / 15);

  int chosen_row = 0;
  QObject::connect(&widget, &ReplayBankGridsWidget::ClipCellsChosen,
                   [&](int row, int) { chosen_row = row; });
  // A cell set from outside a Redraw counts as the operator's choice: table row 4 must reach both
  // the signal and the model as row 5.
  items->setCurrentCell(4, 2);
  EXPECT_EQ(chosen_row, 5);
  EXPECT_EQ(model.clip_grid().row, 5);
  EXPECT_EQ(model.clip_grid().column, 2);
  model.BuildReplaySubClipId();
  EXPECT_EQ(widget.sub_description()->text(), QString());  // no long ID: nothing to sub-clip

  bank->setCurrentCell(6, 1);
  EXPECT_EQ(model.bank_grid().row, 7);
}

TEST(SetReplayDialogTest, MarkOutBoxAndClosingOnAnotherWindow) {
  foundation::SettingsStore settings;
  settings.IsPal = true;
  settings.ReplaySettings.MarkOut = QStringLiteral("00:00:30;00");
  settings.ReplaySettings.PlayoutServer[1] = 45;  // outside the lists: shown disabled
  NoMessages messages;
  QString entry_text;
  platform::ManualClock clock;
  auto* dialog = new SetReplayDialog(settings, QStringLiteral("/nonexistent/Cadmere.INI"), messages,
                                     entry_text, clock);
  QPointer<SetReplayDialog> alive(dialog);
  dialog->show();
  dialog->activateWindow();
  // The closing at the end depends on losing activation, so the dialog has to be active first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  EXPECT_EQ(dialog->tabs()->count(), 4);
  EXPECT_GE(dialog->width(), 300);
  EXPECT_GE(dialog->height(), 200);
  // Each page is brought to the front and its events are processed before its captions are
  // measured.
  for (int tab = 0; tab < 4; ++tab) {
    dialog->tabs()->setCurrentIndex(tab);
    QApplication::processEvents();
    ExpectWholeTexts(dialog);
  }
  EXPECT_EQ(dialog->tabs()->tabText(2), QStringLiteral("Remote Vortan's"));
  EXPECT_EQ(dialog->playout(1)->currentIndex(), 0);
  foundation::TimecodeEdit* mark_out = dialog->mark_out();
  EXPECT_EQ(entry_text, QStringLiteral("00:00:30;00"));
  // The double click resets only the box; the settings still hold 00:00:30;00, as the check at the
  // end shows.
  QTest::mouseDClick(mark_out, Qt::LeftButton);
  EXPECT_EQ(mark_out->text(), QStringLiteral("00:00:00;00"));
  EXPECT_EQ(mark_out->cursorPosition(), 0);
  EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("chkMetaData"))->toolTip().isEmpty());

  // Another window of the console becomes active: the dialog closes without a change.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
  EXPECT_EQ(settings.ReplaySettings.MarkOut, QStringLiteral("00:00:30;00"));
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST(AdvSubDialogTest, ListsFromTheUserFieldsAndButtonsThatStartNothing) {
  platform::ManualClock clock;
  // Index 0 is unused, as the fields are numbered from 1; values[3] stays empty and gives the
  // third combo box no entries.
  std::array<QString, 5> titles{QString(), QStringLiteral("Reporter"), QStringLiteral("Topic"),
                                QStringLiteral("Region"), QStringLiteral("Rights")};
  std::array<QStringList, 5> values;
  values[1] = QStringList{QStringLiteral("Ann"), QStringLiteral("  "), QStringLiteral("Bo")};
  values[2] = QStringList{QStringLiteral("Sport")};
  values[4] = QStringList{QStringLiteral("Free")};
  auto* dialog = new AdvSubDialog(titles, values, clock);
  QPointer<AdvSubDialog> alive(dialog);
  dialog->show();
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Advanced SubClips"));
  ExpectWholeTexts(dialog);
  EXPECT_EQ(dialog->bank()->count(), 99);
  EXPECT_EQ(dialog->bank()->currentText(), QStringLiteral("1"));
  EXPECT_EQ(dialog->field(1)->count(), 2);  // the blank entry is left out
  EXPECT_EQ(dialog->field(3)->count(), 0);
  EXPECT_EQ(dialog->field_title(2)->text(), QStringLiteral("Topic"));

  // "Subclip All" is shown disabled; "Cancel" shows itself pressed for 250 ms.
  EXPECT_FALSE(dialog->button(1)->isEnabled());
  dialog->button(2)->click();
  EXPECT_EQ(dialog->pressed_button(), 2);
  EXPECT_TRUE(dialog->button(2)->isChecked());
  // This is exactly the delay of timeBUT. Tick is called directly, so the check does not wait for
  // the driver.
  clock.AdvanceMs(250);
  dialog->Tick();
  EXPECT_FALSE(dialog->button(2)->isChecked());
  // The dialog must have survived the click on Cancel; what closes it is tested next.
  ASSERT_FALSE(alive.isNull());

  QWidget other;
  other.show();
  other.activateWindow();
  // qWaitFor keeps the event loop running, which the activation change and the deletion after the
  // close both need.
  ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
}

}  // namespace
}  // namespace replay::ui
