// The VTR windows, the overall VTR view, the digitise windows and the row editor through the
// composed console, offscreen, against the video-server simulator and a loopback device server
// that answers as a small VTR, on a manual clock.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "console/app/ui/composed_console_test_support.h"
#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/wiring/ui/segment_windows_station.h"
#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/station/ui/twips.h"
#include "console/foundation/ui/fonts.h"
#include "console/foundation/ui/timecode_edit.h"
#include "console/serverlink/server_link.h"
#include "console/windows/ui/digitise_window_widget.h"
#include "console/windows/ui/row_editor_dialog.h"
#include "console/windows/ui/segment_window_widget.h"
#include "console/windows/ui/vtr_overview_window.h"
#include "console/windows/ui/vtr_window_widget.h"
#include "platform/clock.h"
#include "testing/loopback_peer.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/text_printers.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

using windows::VtrButton;
namespace list_col = windows::list_col;

class VtrConsoleTest : public ComposedConsoleTest {
 protected:
  // `general` joins the simulator's own General_Settings section.
  void StartConsole(const QString& script, const QByteArray& general = {}) {
    // A small VTR: it plays and stops, is always cued and servo-locked, and stands at 01:00:00;00.
    device_server_.SetResponder([this](const testing_peers::Datagram& d) {
      const QByteArray head = d.data.left(6);
      const QByteArray command = d.data.mid(6);
      if (command.startsWith("\x61\x20")) {
        QByteArray status(11, '\0');
        status[1] = playing_ ? 0x01 : 0x20;
        status[2] = static_cast<char>(0x81);
        return head + QByteArray("\x7B\x20", 2) + status;
      }
      if (command.startsWith("\x61\x0C")) return head + QByteArray("\x74\x04\x00\x00\x00\x01", 6);
      if (command.startsWith(QByteArray("\x20\x01", 2))) playing_ = true;
      if (command.startsWith(QByteArray("\x20\x00", 2))) playing_ = false;
      return head + QByteArray("\x10\x01", 2);
    });
    QByteArray settings = SimulatorSettings();
    device_peer_ports_.insert(device_server_.port());
    settings.replace("[General_Settings]\r\n", "[General_Settings]\r\n" + general);
    ASSERT_NO_FATAL_FAILURE(ComposedConsoleTest::StartConsole(
        settings + "[VTR 2]\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Nic_Card=1\r\nVTR_Label=Beta 2\r\n" +
            "VTR_Port=" + QByteArray::number(device_server_.port()) + "\r\n",
        script));
  }

  // The simulator's recordings run on the test's clock: a timed one ends when its length of the
  // clock has passed, however fast the steps go in real time.
  void Tick() override { sim_.RunRecordingTimecodes(10); }

  devices::DevicesArea& devices() { return *devices::FindDevicesArea(console_->station().parts()); }

  HeldWindow<windows::VtrWindowWidget> Vtr(int slot) {
    return qobject_cast<windows::VtrWindowWidget*>(registry().Instance(form::kVtr, slot));
  }
  HeldWindow<windows::DigitiseWindowWidget> Digitise(int slot) {
    return qobject_cast<windows::DigitiseWindowWidget*>(registry().Instance(form::kDigitise, slot));
  }
  HeldWindow<windows::SegmentWindowWidget> Segment(int slot) {
    return qobject_cast<windows::SegmentWindowWidget*>(registry().Instance(form::kSegment, slot));
  }
  HeldWindow<windows::VtrOverviewWindow> Overview() {
    return qobject_cast<windows::VtrOverviewWindow*>(registry().Instance(form::kOverallVtr, 1));
  }
  HeldWindow<windows::RowEditorDialog> Editor() {
    return main_window().findChild<windows::RowEditorDialog*>(QStringLiteral("frmVDINFO"));
  }

  bool Answer(const QString& text, QMessageBox::StandardButton button) {
    HeldWindow<QMessageBox> box = MessageShowing(text);
    if (box == nullptr) return false;
    Press(box, button);
    QApplication::processEvents();
    return !HasFatalFailure();
  }

  // The 9-pin commands the device server received for VTR 2, as hex.
  QStringList VtrSent() const {
    QStringList out;
    for (const auto& d : device_server_.received()) out << HexBytes(d.data.mid(6));
    return out;
  }
  // Channel 1's commands, without the link's own polls.
  QStringList Got(int channel) const { return CommandsBesidesPolls(channel); }

  // A VTR window opened from the View menu, started and switched to VTR 2 by its pill.
  HeldWindow<windows::VtrWindowWidget> OpenVtrWindow() {
    main_window().Action(QStringLiteral("menuViewVTR"))->trigger();
    HeldWindow<windows::VtrWindowWidget> v = Vtr(1);
    EXPECT_NE(v, nullptr);
    if (v == nullptr) return nullptr;
    Run(20);  // its start falls due on the manual clock
    if (!CanDrive(*v)) return nullptr;
    QTest::mouseClick(v->pill(2), Qt::LeftButton);
    return v;
  }

  // Two one-second rows of tape on digitise window `w`.
  static void TwoRows(windows::DigitiseWindowWidget& w) {
    windows::ListGrid& grid = w.logic().list().grid();
    grid.SetRowCells(1, {"1", "DIGA", "First", "00:00:10;00", "00:00:11;00", "00:00:01;00",
                         "2027-01-31", "", "", "0", "", "", ""});
    grid.SetRowCells(grid.AppendRow(), {"1", "DIGB", "Second", "00:00:20;00", "00:00:21;00",
                                        "00:00:01;00", "2027-01-31", "", "", "0", "", "", ""});
    w.ShowList(windows::ListWindowView::kGrid);
  }

  testing_peers::UdpPeer device_server_;
  bool playing_ = false;
};

TEST_F(VtrConsoleTest, VtrWindowPlaysCuesTakesTheKnobAndTheOverviewShowsIt) {
  StartConsole({});
  HeldWindow<windows::VtrWindowWidget> v = OpenVtrWindow();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(devices().vtr_windows().VtrWindowVtr[1], 2);
  EXPECT_EQ(v->logic().state().title, "Beta 2");
  device_server_.ClearReceived();
  QTest::mouseClick(v->button(VtrButton::kPlay), Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return VtrSent().contains("20 01 21"); }));
  // The link polls the shown VTR: its status lights Play and its time reaches the labels.
  ASSERT_TRUE(RunUntil([&] {
    return v->logic().state().pictures[static_cast<size_t>(VtrButton::kPlay)] == 36 &&
           v->logic().state().timecode[0] == "01:";
  }));
  QTest::mouseClick(v->button(VtrButton::kFrameForward), Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return VtrSent().contains("24 31 01 00 00 01 57"); }));

  // The knob in shuttle mode: a drag right of the centre sends a forward shuttle 50 ms later,
  // the release speed 0. Taking shuttle mode sends speed 0 too, and its datagram may still be on
  // its way when the test starts listening; the link sends the shuttle once the VTR has answered
  // what is in flight, so the knob is let go once the shuttle has left, and the release's stop is
  // the one after it.
  QTest::mouseClick(v->button(VtrButton::kShuttle), Qt::LeftButton);
  device_server_.ClearReceived();
  QLabel* knob = v->knob();
  const auto shuttle = [&] {
    const QStringList sent = VtrSent();
    for (int k = 0; k < sent.size(); ++k) {
      if (sent[k].startsWith("22 13")) return k;
    }
    return -1;
  };
  QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(knob->width() - 2, knob->height() / 2));
  ASSERT_TRUE(RunUntil([&] { return shuttle() >= 0; })) << VtrSent().join(", ").toStdString();
  QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(knob->width() - 2, knob->height() / 2));
  ASSERT_TRUE(RunUntil([&] { return VtrSent().indexOf("21 13 00 34", shuttle() + 1) > 0; }))
      << VtrSent().join(", ").toStdString();

  // The soft keys and the knob's keys reach the window.
  QTest::mouseClick(v->soft_key(3), Qt::LeftButton);
  Run(260);
  EXPECT_EQ(v->logic().state().mark_in, "01:00:00;00");
  devices::KnobArea* knob_area = devices::FindKnobArea(console_->station().parts());
  ASSERT_NE(knob_area, nullptr);
  EXPECT_EQ(knob_area->windows().Vtr().MarkIn(1), "01:00:00;00");

  // The overview lists the VTR; saving the VTR settings relabels the open window.
  main_window().Action(QStringLiteral("menuViewOAVTR"))->trigger();
  ASSERT_NE(Overview(), nullptr);
  Run(20);
  EXPECT_EQ(Overview()->grid()->item(1, 0)->text(), "Beta 2");
  EXPECT_EQ(Overview()->grid()->item(1, 1)->text(), "01:00:00;00");
  console_->station().settings().VtrSettings[2].Label = QStringLiteral("Beta Two");
  devices().vtr_windows().VtrLabelsChanged[1] = true;
  Run(510);
  EXPECT_EQ(v->logic().state().title, "Beta Two");
  EXPECT_EQ(v->logic().state().vtr_list.at(1), "Beta Two");
}

TEST_F(VtrConsoleTest, InformationFieldsKeepTheirTextsAndTheIdTakesDisplayFontOne) {
  StartConsole({},
               "Font_Name_1=Courier New\r\nFont_Size_1=12\r\nFont_Bold_1=1\r\n"
               "Font_Italic_1=1\r\n");
  HeldWindow<windows::VtrWindowWidget> v = OpenVtrWindow();
  ASSERT_NE(v, nullptr);
  // The VTR answers, the warning ticks and the window redraws: the fields stay as they were.
  ASSERT_TRUE(RunUntil([&] { return v->logic().state().timecode[0] == "01:"; }));
  Run(600);
  const QFont display = foundation::SystemFont(QStringLiteral("Courier New"), 12, true, true);
  struct Field {
    const char* name;
    const char* text;
    bool display_font;
  };
  const Field fields[] = {
      {"lblID", "", true},
      {"lblDes", "", true},
      {"lblDur", "00:00:00;00", false},
      {"lblSom", "00:00:00;00", false},
      {"lblEom", "00:00:00;00", false},
      {"lblDurRem", "00:00:00;00", false},
      {"lblGeneral2", "ID #:", false},
      {"lblGeneral3", "Description:", false},
      {"lblGeneral4", "S.O.M.", false},
      {"lblGeneral5", "E.O.M.", false},
      {"lblGeneral6", "Duration:", false},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    auto* l = v->findChild<QLabel*>(QLatin1String(f.name));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->text(), QLatin1String(f.text));
    EXPECT_EQ(l->font() == display, f.display_font);
    // Shown whole within the compact height.
    EXPECT_TRUE(l->isVisible());
    EXPECT_TRUE(v->rect().contains(QRect(l->mapTo(v, QPoint(0, 0)), l->size())));
    EXPECT_GE(l->width(), l->sizeHint().width());
    EXPECT_GE(l->height(), l->fontMetrics().height());
  }
  EXPECT_EQ(v->height(), station::Twips(windows::kVtrCompactHeight));
}

// One key press in a VTR window or a digitise window acts once: C plays the VTR, the roll key
// rolls its channel, whichever control has the focus.
TEST_F(VtrConsoleTest, OneKeyPressActsOnce) {
  StartConsole({});
  console_->station().settings().ServerChannelSettings[1].RollKey = 6;  // F5
  // The roll key acts on a channel that a window shows.
  main_window().ClickToolbar(1);
  HeldWindow<windows::VtrWindowWidget> v = OpenVtrWindow();
  ASSERT_NE(v, nullptr);
  main_window().Action(QStringLiteral("menuViewDig"))->trigger();
  HeldWindow<windows::DigitiseWindowWidget> d = Digitise(1);
  ASSERT_NE(d, nullptr);
  Run(20);
  ASSERT_TRUE(RunUntilChannelsOnline({1}));
  const struct {
    const char* name;
    QWidget* control;
    Qt::Key key;
  } cases[] = {
      {"VTR window, C", v, Qt::Key_C},
      {"VTR window, roll key", v, Qt::Key_F5},
      {"digitise window grid, roll key", d->grid(), Qt::Key_F5},
      {"digitise window, roll key", d->key_box(), Qt::Key_F5},
  };
  const QByteArray play("\x20\x01", 2);
  const QByteArray still("\x20\x60", 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.control->activateWindow();
    c.control->setFocus();
    sim_.ClearReceived();
    device_server_.ClearReceived();
    QTest::keyClick(c.control, c.key);
    EXPECT_TRUE(RunUntil(
        [&] {
          return c.key == Qt::Key_C
                     ? VtrSent().count("20 01 21") >= 1
                     : TimesReceived(sim_, 1, play) >= 2 && TimesReceived(sim_, 1, still) >= 1;
        },
        3000));
    // A second action's commands would have followed at once.
    ASSERT_TRUE(LinksSettleAfter());
    if (c.key == Qt::Key_C) {
      EXPECT_EQ(VtrSent().count("20 01 21"), 1) << VtrSent().join(", ").toStdString();
    } else {
      EXPECT_EQ(TimesReceived(sim_, 1, play), 2);
      EXPECT_EQ(TimesReceived(sim_, 1, still), 1);
    }
  }
}

TEST_F(VtrConsoleTest, DigitiseWindowFromTheSoftKeyRecordsATwoRowList) {
  StartConsole(QStringLiteral("idlength 8\nrecordready on\n"));
  HeldWindow<windows::VtrWindowWidget> v = OpenVtrWindow();
  ASSERT_NE(v, nullptr);
  QTest::mouseClick(v->soft_key(6), Qt::LeftButton);
  Run(260);
  HeldWindow<windows::DigitiseWindowWidget> w = Digitise(1);
  ASSERT_NE(w, nullptr);
  Run(20);
  EXPECT_EQ(w->logic().Vtr(), 2);
  EXPECT_EQ(devices().vtr_windows().DigitiseSourceVtr, 0);
  TwoRows(*w);
  device_server_.ClearReceived();
  QTest::mouseClick(w->pill(1), Qt::LeftButton);
  Run(260);
  ASSERT_TRUE(Answer(QStringLiteral("Digitizing is ready to start."), QMessageBox::Yes));
  const windows::ListGrid& grid = w->logic().list().grid();
  ASSERT_TRUE(RunUntil([&] { return !w->logic().run().Running(); }, 120000));
  EXPECT_EQ(grid.Cell(1, list_col::kStatus), "25");
  EXPECT_EQ(grid.Cell(2, list_col::kStatus), "25");
  EXPECT_EQ(w->status()->text(), "Digitizing Complete");
  for (const char* id : {"DIGA", "DIGB"}) {
    EXPECT_NE(std::find(sim_.created().begin(), sim_.created().end(), id), sim_.created().end())
        << id;
  }
  const QStringList got = Got(1);
  EXPECT_EQ(got.count("20 02"), 2);
  EXPECT_EQ(got.count("A0 02"), 2);
  EXPECT_TRUE(got.contains("44 15 00 01 00 00"));
  bool striped = false;
  for (const QString& g : got) striped = striped || g.startsWith("CC B6 00 10 00 00");
  EXPECT_TRUE(striped);
  // The VTR was cued to each start less the pre-roll and played with the window's tag.
  EXPECT_TRUE(VtrSent().contains("24 31 00 05 00 00 5A"));
  int plays = 0;
  for (const auto& d : device_server_.received()) {
    if (d.data.mid(6) == QByteArray("\x20\x01\x21", 3)) {
      ++plays;
      EXPECT_EQ(static_cast<int>(d.data[1]), 11);
    }
  }
  EXPECT_EQ(plays, 2);
}

TEST_F(VtrConsoleTest, ClosingADigitiseWindowMidRunStopsBothDevicesOnce) {
  StartConsole(QStringLiteral("idlength 8\nrecordready on\n"));
  main_window().Action(QStringLiteral("menuViewDig"))->trigger();
  QPointer<windows::DigitiseWindowWidget> w = Digitise(1).get();
  ASSERT_NE(w, nullptr);
  Run(20);
  EXPECT_EQ(w->logic().Vtr(), 1);
  w->logic().list().SetDevice(2);
  TwoRows(*w);
  QTest::mouseClick(w->pill(1), Qt::LeftButton);
  Run(260);
  ASSERT_TRUE(Answer(QStringLiteral("Digitizing is ready to start."), QMessageBox::Yes));
  ASSERT_TRUE(RunUntil([&] { return w->logic().run().RowState(1) >= 10; }, 60000));
  device_server_.ClearReceived();
  sim_.ClearReceived();
  QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("imgEXIT")), Qt::LeftButton);
  ASSERT_TRUE(Answer(QStringLiteral("Are you sure you want to stop"), QMessageBox::Yes));
  ASSERT_TRUE(RunUntil([&] { return w.isNull(); }));
  EXPECT_TRUE(
      RunUntil([&] { return VtrSent().count("20 00 20") >= 1 && Got(1).count("20 00") >= 1; }));
  // A second stop would have followed at once.
  ASSERT_TRUE(LinksSettleAfter());
  EXPECT_EQ(VtrSent().count("20 00 20"), 1);
  EXPECT_EQ(Got(1).count("20 00"), 1);
  EXPECT_FALSE(devices().vtr_windows().DigitiseWindowInUse(1));
  EXPECT_EQ(devices().vtr_windows().DigitiseWindowVtr[1], 0);
}

// The segment and digitise windows closed by their frame's close button go as by their exit
// picture: an unchanged list at once, a changed one after its question, and either way the
// window is gone and its number free for the next opening.
TEST_F(VtrConsoleTest, AListWindowClosedByItsFrameGoesAndFreesItsNumber) {
  StartConsole(QStringLiteral("clip PARENT 1500 10:00:00:00\nload 1 PARENT\n"));
  struct Case {
    const char* menu;
    std::function<QWidget*()> window;
    std::function<windows::ListWindowForm&(QWidget*)> logic;
    std::function<bool()> number_taken;
    const char* question;
  };
  const Case cases[] = {
      {"menuViewSeg", [&] { return Segment(1); },
       [](QWidget* w) -> windows::ListWindowForm& {
         return static_cast<windows::SegmentWindowWidget*>(w)->logic();
       },
       [&] { return console_->station().tables().SegmentWindowOpen[1] != 0; },
       "Would you like to save these Virtual Sub Clips before exiting?"},
      {"menuViewDig", [&] { return Digitise(1); },
       [](QWidget* w) -> windows::ListWindowForm& {
         return static_cast<windows::DigitiseWindowWidget*>(w)->logic();
       },
       [&] { return devices().vtr_windows().DigitiseWindowInUse(1); },
       "Would you like to save this digitize session as a Virtual Sub Clip file?"},
  };
  auto questions = [&] {
    int shown = 0;
    for (QMessageBox* b : main_window().findChildren<QMessageBox*>()) shown += b->isVisible();
    return shown;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    for (const bool changed : {false, true}) {
      SCOPED_TRACE(changed ? "changed" : "unchanged");
      main_window().Action(QLatin1String(c.menu))->trigger();
      QPointer<QWidget> w = c.window();
      ASSERT_NE(w, nullptr) << "number 1 is free again";
      Run(20);
      ASSERT_TRUE(c.number_taken());
      c.logic(w).list().SetListChanged(changed);
      QPointer<QWidget> frame = w->parentWidget();
      ClickFrameCloseButton(w);
      if (changed) {
        EXPECT_FALSE(w.isNull()) << "the question comes first";
        ASSERT_TRUE(Answer(QLatin1String(c.question), QMessageBox::No));
      } else {
        EXPECT_EQ(questions(), 0);
      }
      EXPECT_TRUE(RunUntil([&] { return w.isNull() && frame.isNull(); }, 2000));
      EXPECT_FALSE(c.number_taken());
      EXPECT_EQ(c.window(), nullptr);
    }
  }
}

TEST_F(VtrConsoleTest, RowEditorOpensFromBothGridsAndGoesWithItsWindow) {
  StartConsole(QStringLiteral("clip PARENT 1500 10:00:00:00\nload 1 PARENT\n"));
  main_window().Action(QStringLiteral("menuViewDig"))->trigger();
  HeldWindow<windows::DigitiseWindowWidget> w = Digitise(1);
  ASSERT_NE(w, nullptr);
  Run(20);
  TwoRows(*w);
  w->logic().list().grid().SetCurrent(2, list_col::kEnd);
  w->logic().GridDoubleClick();
  HeldWindow<windows::RowEditorDialog> editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->id_box()->text(), "DIGB");
  EXPECT_EQ(editor->duration_box()->text(), "00:00:01;00");
  editor->end_box()->setFocus();
  editor->end_box()->setCursorPosition(0);
  QTest::keyClicks(editor->end_box(), "00003000");  // 00:00:30;00 typed over
  EXPECT_EQ(editor->logic().fields().duration, "00:00:10;00");
  QTest::mouseClick(editor->ok_button(), Qt::LeftButton);
  EXPECT_EQ(w->logic().list().grid().Cell(2, list_col::kEnd), "00:00:30;00");
  EXPECT_EQ(w->logic().list().state().id, "DIGB");

  main_window().Action(QStringLiteral("menuViewSeg"))->trigger();
  QPointer<windows::SegmentWindowWidget> seg = Segment(1).get();
  ASSERT_NE(seg, nullptr);
  Run(20);
  windows::ListGrid& grid = seg->logic().list().grid();
  grid.SetRowCells(
      1, {"1", "SEG1", "Part", "10:00:01;00", "10:00:02;00", "00:00:01;00", "", "", "", "0"});
  grid.SetCurrent(1, list_col::kDescription);
  seg->logic().GridDoubleClick();
  editor = Editor();
  ASSERT_NE(editor, nullptr);
  QPointer<windows::RowEditorDialog> open = editor.get();
  EXPECT_EQ(editor->id_box()->text(), "SEG1");
  EXPECT_FALSE(editor->findChild<QLineEdit*>(QStringLiteral("txtTAPE"))->isVisible());
  // The editor goes with its list window.
  seg->logic().Exit();
  ASSERT_TRUE(RunUntil([&] { return seg.isNull(); }));
  EXPECT_TRUE(RunUntil([&] { return open.isNull(); }));
}

}  // namespace
}  // namespace station
