#include "console/mainwindow/ui/main_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace mainwindow {
namespace {

TEST(MainWindowTest, IsAnMdiFrameCaptionedVortanStation) {
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle(), "Vortan Station");
  ASSERT_NE(window.mdi_area(), nullptr);
  QMdiSubWindow* child = window.mdi_area()->addSubWindow(new QWidget);
  child->show();
  EXPECT_EQ(window.mdi_area()->subWindowList().size(), 1);
}

// The roll button may be asked to light before the window is attached to a station, which gives
// it the flash timer that puts the button out again: it stays unlit, picture and all.
TEST(MainWindowTest, LightingTheRollButtonBeforeTheStationIsAttachedLeavesItUnlit) {
  MainWindow window;
  QLabel* roll = window.Label(QStringLiteral("imgRoll"));
  ASSERT_NE(roll, nullptr);
  ASSERT_EQ(roll->property("picture").toInt(), station::kPictureRoll);
  window.LightRollMasterButton();
  EXPECT_EQ(window.RollPictureNumber(), station::kPictureRoll);
  EXPECT_EQ(roll->property("picture").toInt(), station::kPictureRoll);
}

// A box returns at once; its answer arrives through the continuation, and closing it without a
// button gives the box's escape answer.
TEST(MainWindowTest, MessageBoxesAnswerThroughContinuations) {
  MainWindow window;
  window.show();
  std::vector<station::BoxAnswer> answers;
  window.ShowMessage(
      {QStringLiteral("Unload iNews Monitors First."), QStringLiteral("text"),
       station::BoxIcon::kWarning, station::BoxButtons::kRetryCancel, station::BoxAnswer::kCancel},
      [&](station::BoxAnswer a) { answers.push_back(a); });
  EXPECT_TRUE(answers.empty());
  auto* box = window.findChild<QMessageBox*>(QStringLiteral("OperatorMessage"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  box->button(QMessageBox::Retry)->click();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], station::BoxAnswer::kRetry);

  window.Ask(QStringLiteral("Q"), QStringLiteral("Sure?"), true,
             [&](serverlink::OperatorPrompt::Answer a) {
               answers.push_back(a == serverlink::OperatorPrompt::Answer::kNo
                                     ? station::BoxAnswer::kNo
                                     : station::BoxAnswer::kYes);
             });
  box = nullptr;
  for (QMessageBox* b : window.findChildren<QMessageBox*>(QStringLiteral("OperatorMessage"))) {
    if (b->isVisible()) box = b;
  }
  ASSERT_NE(box, nullptr);
  box->reject();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], station::BoxAnswer::kNo);

  // Where the box offers Cancel, Escape answers Cancel, not No.
  window.ShowMessage(
      {QStringLiteral("Save Playlist"), QStringLiteral("Save?"), station::BoxIcon::kWarning,
       station::BoxButtons::kYesNoCancel, station::BoxAnswer::kNo},
      [&](station::BoxAnswer a) { answers.push_back(a); });
  box = nullptr;
  for (QMessageBox* b : window.findChildren<QMessageBox*>(QStringLiteral("OperatorMessage"))) {
    if (b->isVisible()) box = b;
  }
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
  QTest::keyClick(box, Qt::Key_Escape);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[2], station::BoxAnswer::kCancel);
}

// Channel-view writes reach every window that registered a sink, until it leaves.
TEST(MainWindowTest, ViewWritesGoToRegisteredSinks) {
  struct Sink : serverlink::ChannelViewSink {
    void SetRemainingSpace(const QString& text) override { got << text; }
    QStringList got;
  } a, b;
  MainWindow window;
  window.AddViewSink(&a);
  window.AddViewSink(&b);
  window.AddViewSink(&a);
  window.SetRemainingSpace(QStringLiteral("12:00"));
  window.RemoveViewSink(&b);
  window.SetRemainingSpace(QStringLiteral("11:59"));
  EXPECT_EQ(a.got, (QStringList{"12:00", "11:59"}));
  EXPECT_EQ(b.got, QStringList{"12:00"});
}

// The writes only some windows paint (meters of the rundown panels, server windows' fader
// knobs, the on-screen knob, transport buttons lit from the panel) reach the sinks too.
TEST(MainWindowTest, WindowSpecificViewWritesAreForwarded) {
  struct Sink : serverlink::ChannelViewSink {
    void SetMeterValues(const serverlink::ViewRef& v, int count,
                        const std::array<std::int16_t, 9>& values) override {
      got << QStringLiteral("meters %1 %2 %3").arg(v.index).arg(count).arg(values[8]);
    }
    void SetFaderKnob(int window, int knob, int top) override {
      got << QStringLiteral("fader %1 %2 %3").arg(window).arg(knob).arg(top);
    }
    void SetKnobPicture(const serverlink::ViewRef& v, int picture) override {
      got << QStringLiteral("knob %1 %2").arg(v.index).arg(picture);
    }
    void LightStartButton(const serverlink::ViewRef& v) override {
      got << QStringLiteral("start %1").arg(v.index);
    }
    void LightPlayReverseButton(const serverlink::ViewRef& v) override {
      got << QStringLiteral("reverse %1").arg(v.index);
    }
    QStringList got;
  } sink;
  MainWindow window;
  window.AddViewSink(&sink);
  serverlink::ViewRef view;
  view.index = 3;
  std::array<std::int16_t, 9> values{};
  values[8] = 60;
  window.SetMeterValues(view, 8, values);
  window.SetFaderKnob(2, 4, 315);
  window.SetKnobPicture(view, 17);
  window.LightStartButton(view);
  window.LightPlayReverseButton(view);
  EXPECT_EQ(sink.got,
            (QStringList{"meters 3 8 60", "fader 2 4 315", "knob 3 17", "start 3", "reverse 3"}));
}

}  // namespace
}  // namespace mainwindow
