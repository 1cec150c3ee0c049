/*
 * Drives the real router window with simulated clicks, keys and close requests, then checks its
 * widgets, the editor behind it and the list files in a temporary folder. A fake prompt object
 * records which questions were asked and supplies the answers, and a manual clock moves the
 * held-arrow timers, so no test waits in real time. List files a test needs must be written before
 * Open, because Start loads them. Answers must likewise be set before the click that raises the
 * question.
 */
#include "tools/pellam/ui/router_config_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "platform/clock.h"
#include "tools/pellam/router_name_editor_test_support.h"
#include "tools/pellam/ui/tool_windows.h"

namespace pellam {
namespace {

// Builds one CRLF-ended sources record, ending in eight level flags of which the first and the
// last are set. The description starts with two spaces so that the tests can see it trimmed.
QByteArray SourceLine(bool shown, int input, const QByteArray& label) {
  return QByteArray(shown ? "#TRUE#" : "#FALSE#") + ",\"B.ICO\",\"  Desk " + label + "\"," +
         QByteArray::number(input) + ",\"" + label +
         "\",#TRUE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#TRUE#\r\n";
}

// Member order matters: the editor is built from the folder path and the prompts, so both come
// first. The window refers to the editor and the clock, so it comes last and is destroyed before
// them.
class RouterConfigWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("ICONS"));
    // The tests look only at the names in the icon lists, so the content need not be an image.
    WriteFile(dir_.filePath("ICONS/A.ICO"), "not really an icon");
    WriteFile(dir_.filePath("ICONS/B.ICO"), "not really an icon");
  }

  // Kept apart from SetUp so that a test can write list files first. The window is really shown
  // because later checks ask whether it is still visible.
  void Open() {
    window_ = std::make_unique<RouterConfigWindow>(editor_, clock_);
    window_->Start();
    window_->show();
  }

  // Titles keep the order in which findChildren returns the boxes, so the comparisons check order
  // as well as wording.
  QStringList Texts(const QList<QGroupBox*>& boxes) {
    QStringList titles;
    for (const QGroupBox* b : boxes) titles << b->title();
    return titles;
  }

  QTemporaryDir dir_;
  platform::ManualClock clock_;
  FakePrompts prompts_;
  RouterNameEditor editor_{dir_.path(), prompts_};
  std::unique_ptr<RouterConfigWindow> window_;
};

TEST_F(RouterConfigWindowTest, CaptionsAndTheFirstEntriesShown) {
  WriteFile(dir_.filePath("RT-IN1.LST"), SourceLine(true, 12, "CAM1"));
  Open();
  EXPECT_EQ(window_->windowTitle(), "ZQBX Router Configuration Utility");
  EXPECT_EQ(window_->Tabs()->tabText(0), "Sources (Inputs)");
  EXPECT_EQ(window_->Tabs()->tabText(1), "Destinations (Outputs)");
  EXPECT_EQ(Texts(window_->Tabs()->widget(0)->findChildren<QGroupBox*>()),
            (QStringList{"Details", "Visable", "Physical Router Input #", "Icon",
                         "Physical Router Input Label", "Source Description", "Active Levels"}));
  EXPECT_EQ(Texts(window_->Tabs()->widget(1)->findChildren<QGroupBox*>()),
            (QStringList{"Details", "Visable", "Physical Router Output #", "Icon",
                         "Physical Router Ouput Label", "Destination Description"}));
  EXPECT_EQ(window_->sources().show->text(), "Show This Source ");
  EXPECT_EQ(window_->destinations().show->text(), "Show This Destination ");
  EXPECT_EQ(window_->Progress()->maximum(), 8192);
  EXPECT_EQ(window_->SaveButton()->text(), "Save");

  EXPECT_EQ(window_->RouterNumber()->text(), "1");
  EXPECT_EQ(window_->sources().number->text(), "1");
  EXPECT_TRUE(window_->sources().show->isChecked());
  EXPECT_EQ(window_->sources().physical->count(), 1024);
  EXPECT_EQ(window_->sources().physical->currentText(), "12");
  EXPECT_EQ(window_->sources().icon->currentText(), "B.ICO");
  EXPECT_EQ(window_->sources().description->text(), "Desk CAM1");  // shown trimmed
  EXPECT_TRUE(window_->LevelBox(1)->isChecked());
  EXPECT_FALSE(window_->LevelBox(2)->isChecked());
  EXPECT_TRUE(window_->LevelBox(8)->isChecked());
  EXPECT_EQ(window_->destinations().physical->currentIndex(), -1);  // never set
  EXPECT_EQ(window_->destinations().icon->currentText(), "A.ICO");  // the first
  // Start alone already leaves the lists marked as changed here, before any user action.
  EXPECT_TRUE(editor_.ListsChanged());
}

TEST_F(RouterConfigWindowTest, SteppersByClickAndByHolding) {
  Open();
  QTest::mouseClick(window_->RouterUpButton(), Qt::LeftButton);
  EXPECT_EQ(window_->RouterNumber()->text(), "2");
  QToolButton* up = window_->sources().up;
  QTest::mouseClick(up, Qt::LeftButton);
  QTest::mouseClick(up, Qt::LeftButton);
  EXPECT_EQ(window_->sources().number->text(), "3");

  // A press without a release, which starts the hold; 499 ms is one short of the 500 ms delay, so
  // the number must stay at 3.
  QTest::mousePress(up, Qt::LeftButton);
  clock_.AdvanceMs(499);
  window_->TickTimers();
  EXPECT_EQ(window_->sources().number->text(), "3");
  for (int i = 0; i < 4; ++i) {  // 500: the delay ends; 550, 600, 650 step
    clock_.AdvanceMs(i == 0 ? 1 : 50);
    window_->TickTimers();
  }
  EXPECT_EQ(window_->sources().number->text(), "6");
  QTest::mouseRelease(up, Qt::LeftButton);  // the click of the release steps once more
  EXPECT_EQ(window_->sources().number->text(), "7");
  // A full second after the release would be time for many steps, so an unchanged 7 shows that the
  // hold has stopped.
  clock_.AdvanceMs(1000);
  window_->TickTimers();
  EXPECT_EQ(window_->sources().number->text(), "7");

  // Changing the router also takes the sources tab from entry 7 back to entry 1.
  QTest::mouseClick(window_->RouterDownButton(), Qt::LeftButton);
  EXPECT_EQ(window_->RouterNumber()->text(), "1");
  EXPECT_EQ(window_->sources().number->text(), "1");
}

TEST_F(RouterConfigWindowTest, TheKeyFilterAndPastedTextKeepQuotesAndCommasOut) {
  Open();
  QLineEdit* label = window_->sources().label;
  QLineEdit* description = window_->destinations().description;
  // The underscore is refused along with the quote and the comma, so seven typed characters leave
  // four.
  QTest::keyClicks(label, "A\"B,C_D");
  EXPECT_EQ(label->text(), "ABCD");
  EXPECT_EQ(editor_.SourceEntry().Label, "ABCD");
  QTest::keyClicks(description, "  Wall, left");
  // The box keeps the leading spaces while the editor holds the trimmed text. Writing the trimmed
  // text back at each key would lose the space typed after "Wall" before "left" arrives.
  EXPECT_EQ(description->text(), "  Wall left");
  EXPECT_EQ(editor_.DestinationEntry().Description, "Wall left");  // stored trimmed

  // A paste does not arrive as one key press per character, so this covers text that a key filter
  // alone would let through.
  QApplication::clipboard()->setText("X\"Y,Z");
  label->clear();
  label->paste();
  EXPECT_EQ(label->text(), "XYZ");
  EXPECT_EQ(editor_.SourceEntry().Label, "XYZ");
}

TEST_F(RouterConfigWindowTest, SaveWithAConflictStaysOpenAndWithoutOneWritesAndAsksToExit) {
  // Both records are shown and both use input 12, which makes entries 1 and 2 conflict.
  WriteFile(dir_.filePath("RT-IN1.LST"), SourceLine(true, 12, "A") + SourceLine(true, 12, "B"));
  Open();
  QTest::mouseClick(window_->SaveButton(), Qt::LeftButton);
  EXPECT_EQ(prompts_.asked, (std::vector<QString>{"conflict"}));
  EXPECT_TRUE(prompts_.conflicts[0].endsWith("\rRouter # 1\rRecord #'s 1/ 2"));
  EXPECT_TRUE(window_->isVisible());
  // Progress still at 0 shows that the save stopped at the conflict, before any writing.
  EXPECT_EQ(window_->Progress()->value(), 0);
  const QByteArray before = ReadFile(dir_.filePath("RT-IN1.LST"));

  // Move entry 2 to input 13: no conflict; the save writes and then asks only to exit.
  window_->sources().up->click();
  // Index 12 is input 13, as the list starts at 1. Setting the index from code does not emit
  // activated, which Qt keeps for a user's choice, so the test emits it itself.
  window_->sources().physical->setCurrentIndex(12);
  emit window_->sources().physical->activated(12);
  // Forget the first conflict so that the next comparison covers the second save alone.
  prompts_.asked.clear();
  prompts_.exit_answers = {true};
  bool closed = false;
  QObject::connect(window_.get(), &RouterConfigWindow::Closed, [&] { closed = true; });
  QTest::mouseClick(window_->SaveButton(), Qt::LeftButton);
  EXPECT_EQ(prompts_.asked, (std::vector<QString>{"exit"}));
  EXPECT_TRUE(closed);
  EXPECT_FALSE(window_->isVisible());
  const QByteArray after = ReadFile(dir_.filePath("RT-IN1.LST"));
  EXPECT_NE(after, before);
  // The file began with two records; the save writes the complete list of 1024.
  EXPECT_EQ(after.count("\r\n"), 1024);
  // Element 1 is the second record. Its description has lost the leading spaces, and its input is
  // now 13.
  EXPECT_TRUE(after.split('\n')[1].startsWith("#TRUE#,\"B.ICO\",\"Desk B\",13,\"B\""));
}

TEST_F(RouterConfigWindowTest, DoneAsksBothQuestionsAndNoKeepsTheWindowOpen) {
  Open();
  window_->sources().show->click();
  // Yes to saving and no to leaving: the file must be written although the window stays open.
  prompts_.save_answers = {true};
  prompts_.exit_answers = {false};
  QTest::mouseClick(window_->DoneButton(), Qt::LeftButton);
  EXPECT_EQ(prompts_.asked, (std::vector<QString>{"save", "exit"}));
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(editor_.ListsChanged());
  EXPECT_TRUE(QFile::exists(dir_.filePath("RT-IN1.LST")));

  prompts_.asked.clear();
  prompts_.exit_answers = {true};
  // Closing the window asks as Done does, but the lists were just saved, so only the exit question
  // remains.
  window_->close();
  EXPECT_EQ(prompts_.asked, (std::vector<QString>{"exit"}));
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(RouterConfigWindowTest, AboutBoxShowsTheLicenceOnTheLinkAndClosesWhenLeft) {
  Open();
  QTest::mouseClick(window_->AboutButton(), Qt::LeftButton);
  // The box deletes itself on closing, and QPointer then turns null instead of dangling.
  QPointer<ToolAboutBox> about = window_->findChild<ToolAboutBox*>();
  ASSERT_FALSE(about.isNull());
  EXPECT_EQ(about->windowTitle(), "About");
  EXPECT_EQ(about->height(), kAboutShortHeight);
  about->ToggleLicense();
  EXPECT_EQ(about->height(), kAboutTallHeight);
  EXPECT_TRUE(about->LicenseText()->isVisibleTo(about));
  about->ToggleLicense();
  EXPECT_EQ(about->height(), kAboutShortHeight);

  EXPECT_TRUE(about->isVisible());
  // The box must be active first, since it is losing activation to the main window that closes it.
  QApplication::setActiveWindow(about);
  QApplication::setActiveWindow(window_.get());
  QApplication::processEvents();
  // Closing hides the box at once but its deletion may come later, so either state passes.
  EXPECT_TRUE(about.isNull() || !about->isVisible());
}

}  // namespace
}  // namespace pellam
