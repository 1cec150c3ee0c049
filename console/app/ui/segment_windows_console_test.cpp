// The segment windows and the Fast Cue pad through the composed console, offscreen, against the
// video-server simulator over loopback and a loopback device server, on a manual clock: the
// windows open from the View menu and from a server window's soft key, marks and Space take the
// simulator's time, grid presses and drags cue the channel, runs make real sub-clips in every
// ID mode, and the pad cues a channel and a VTR.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <map>

#include "console/app/ui/composed_console_test_support.h"
#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/wiring/ui/segment_windows_station.h"
#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/serverlink/server_link.h"
#include "console/windows/list_window.h"
#include "console/windows/list_windows_area.h"
#include "console/windows/ui/fast_cue_pad_widget.h"
#include "console/windows/ui/segment_window_widget.h"
#include "console/windows/ui/server_window_widget.h"
#include "platform/clock.h"
#include "testing/loopback_peer.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/text_printers.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

using windows::ListGrid;
using windows::SegmentWindowWidget;
namespace list_col = windows::list_col;

class SegmentConsoleTest : public ComposedConsoleTest {
 protected:
  // A console on four simulated channels; `ini` is added to the simulator's settings.
  void StartConsole(const QByteArray& ini, const QString& script) {
    device_server_.SetResponder(
        [](const testing_peers::Datagram& d) { return d.data.left(6) + "\x10\x01"; });
    device_peer_ports_.insert(device_server_.port());
    ASSERT_NO_FATAL_FAILURE(ComposedConsoleTest::StartConsole(
        SimulatorSettings() +
            "[VTR 2]\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Nic_Card=1\r\nVTR_Label=Beta 2\r\n" +
            "VTR_Port=" + QByteArray::number(device_server_.port()) + "\r\n" + ini,
        script));
  }

  HeldWindow<SegmentWindowWidget> Segment(int slot) {
    return qobject_cast<SegmentWindowWidget*>(registry().Instance(station::form::kSegment, slot));
  }
  HeldWindow<windows::ServerWindowWidget> Server(int slot) {
    return qobject_cast<windows::ServerWindowWidget*>(
        registry().Instance(station::form::kServer, slot));
  }

  // A segment window opened from the View menu, started, with its channel's clip shown.
  HeldWindow<SegmentWindowWidget> OpenFromMenu(const char* parent) {
    HeldWindow<SegmentWindowWidget> opened = OpenByOpener<SegmentWindowWidget, 8>(
        station::form::kSegment,
        [&] { main_window().Action(QStringLiteral("menuViewSeg"))->trigger(); });
    EXPECT_NE(opened, nullptr);
    if (opened == nullptr) return nullptr;
    Run(10);
    EXPECT_TRUE(RunUntil([&] { return opened->logic().list().state().id == parent; })) << parent;
    return opened;
  }

  // The message box whose text holds `text`, answered with `button`; false when none came.
  bool Answer(const QString& text, QMessageBox::StandardButton button, QString* shown = nullptr) {
    HeldWindow<QMessageBox> box = MessageShowing(text);
    if (box == nullptr) return false;
    EXPECT_EQ(box->windowTitle(), "Warning!");
    if (shown != nullptr) *shown = box->text();
    Press(box, button);
    QApplication::processEvents();
    return !HasFatalFailure();
  }

  // Rows of a segment window: ID, start and end (seconds after 10:00:00), checked.
  void Rows(SegmentWindowWidget& w, const std::vector<std::tuple<QString, int, int>>& rows) {
    ListGrid& grid = w.logic().list().grid();
    for (size_t k = 0; k < rows.size(); ++k) {
      const auto& [id, in, out] = rows[k];
      const int r = k == 0 ? 1 : grid.AppendRow();
      grid.SetRowCells(r, {QStringLiteral("1"), id, QStringLiteral("Story"),
                           QStringLiteral("10:00:%1;00").arg(in, 2, 10, QChar(u'0')),
                           QStringLiteral("10:00:%1;00").arg(out, 2, 10, QChar(u'0')),
                           QStringLiteral("00:00:%1;00").arg(out - in, 2, 10, QChar(u'0')),
                           QString(), QString(), QString(), QStringLiteral("0")});
    }
    w.ShowList(windows::ListWindowView::kGrid);
  }

  // "Sub Clip" pressed and the question answered Yes.
  void StartRun(SegmentWindowWidget& w) {
    ASSERT_TRUE(NothingStandsOver(w));
    QTest::mouseClick(w.pill(1), Qt::LeftButton);
    Run(260);
    ASSERT_TRUE(Answer(QStringLiteral("Would you like to create them"), QMessageBox::Yes));
  }

  // The commands channel `channel` received, without the link's polls, from position `from`.
  QStringList Got(int channel, size_t from = 0) const {
    return CommandsBesidesPolls(channel, from);
  }

  testing_peers::UdpPeer device_server_;
};

TEST_F(SegmentConsoleTest, WindowsOpenFromTheMenuAndAServerWindowsSoftKey) {
  StartConsole({}, QStringLiteral("clip PARENT 1500 10:00:00:00\nload 1 PARENT\n"
                                  "clip OTHER 500 11:00:00:00\nload 3 OTHER\n"));
  mainwindow::MainWindow& w = main_window();
  EXPECT_TRUE(w.Action(QStringLiteral("menuViewSeg"))->isEnabled());
  EXPECT_TRUE(w.ToolbarButton(2)->isEnabled());
  HeldWindow<SegmentWindowWidget> first = OpenFromMenu("PARENT");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->logic().Channel(), 1);
  EXPECT_EQ(first->property("Tag").toString(), "1");
  EXPECT_TRUE(first->isVisible());

  // A server window on channel 3 opens a segment window on its channel (Sub Clip menu, "Seg.").
  w.ClickToolbar(1);
  HeldWindow<windows::ServerWindowWidget> server = Server(1);
  ASSERT_NE(server, nullptr);
  Run(10);
  server->logic().OperatorSelectsChannel(2);
  // A segment window opens on a channel on line only.
  ASSERT_TRUE(RunUntilChannelsOnline({3}));
  for (int key : {4, 6}) {
    server->logic().PressMenuKey(key);
    Run(260);
  }
  HeldWindow<SegmentWindowWidget> second = Segment(2);
  ASSERT_NE(second, nullptr);
  Run(10);
  EXPECT_EQ(second->logic().Channel(), 3);
  EXPECT_TRUE(RunUntil([&] { return second->logic().list().state().id == "OTHER"; }));

  // Eight at most, from the toolbar and from the soft key alike. A refused opening takes no
  // number; the soft key's channel, handed first, waits for the next segment window that starts.
  for (int k = 3; k <= 8; ++k) w.ClickToolbar(2);
  Run(10);
  for (int slot = 1; slot <= 8; ++slot) EXPECT_NE(Segment(slot), nullptr) << slot;
  w.Action(QStringLiteral("menuViewSeg"))->trigger();
  EXPECT_EQ(console_->station().tables().SegmentStartChannel, 0);
  server->logic().PressMenuKey(6);
  Run(260);
  EXPECT_EQ(registry().Instance(station::form::kSegment, 9), nullptr);
  for (int slot = 3; slot <= 8; ++slot) EXPECT_EQ(Segment(slot)->logic().Channel(), 1);
  EXPECT_EQ(console_->station().tables().SegmentStartChannel, 3);

  // Closing with unsaved rows asks once; No closes, and the number opens again, from the
  // toolbar, on the channel that waited.
  Segment(4)->logic().list().SetListChanged(true);
  QPointer<SegmentWindowWidget> closing = Segment(4).get();
  closing->parentWidget()->close();
  QString question;
  ASSERT_TRUE(Answer(QStringLiteral("before exiting?"), QMessageBox::No, &question));
  EXPECT_EQ(question, "Would you like to save these Virtual Sub Clips before exiting?  (" +
                          console_->station().settings().ServerChannelSettings[1].Label + ")");
  EXPECT_TRUE(RunUntil([&] { return closing.isNull(); }));
  EXPECT_EQ(console_->station().tables().SegmentWindowOpen[4], 0);
  w.ClickToolbar(2);
  ASSERT_NE(Segment(4), nullptr);
  Run(10);
  EXPECT_EQ(Segment(4)->logic().Channel(), 3);
  EXPECT_EQ(console_->station().tables().SegmentStartChannel, 0);
  EXPECT_EQ(Segment(4)->logic().list().grid().Rows(), 2);
}

TEST_F(SegmentConsoleTest, MarksSpaceAndGridCuesTakeTheSimulatorsTime) {
  StartConsole({}, QStringLiteral("clip PARENT 1500 10:00:00:00\nload 1 PARENT\n"
                                  "time 1 10:00:02:00\n"));
  HeldWindow<SegmentWindowWidget> w = OpenFromMenu("PARENT");
  ASSERT_NE(w, nullptr);
  auto at = [&](const char* tc, const char* text) {
    ASSERT_TRUE(sim_.RunScript(QStringLiteral("time 1 ") + QLatin1String(tc)));
    ASSERT_TRUE(RunUntil([&] { return link().Link(1).CurrentTimecode == QLatin1String(text); }));
  };
  w->FocusKeyBox();
  at("10:00:02:00", "10:00:02;00");
  QTest::keyClick(w->key_box(), Qt::Key_M);
  at("10:00:04:00", "10:00:04;00");
  QTest::keyClick(w->key_box(), Qt::Key_Comma);
  QTest::keyClick(w->key_box(), Qt::Key_Space);
  at("10:00:07:00", "10:00:07;00");
  QTest::keyClick(w->key_box(), Qt::Key_M);
  at("10:00:09:00", "10:00:09;00");
  QTest::keyClick(w->key_box(), Qt::Key_Less);
  QTest::keyClick(w->key_box(), Qt::Key_Space);
  const ListGrid& grid = w->logic().list().grid();
  ASSERT_EQ(grid.Rows(), 3);
  EXPECT_EQ(grid.Cell(1, list_col::kId), "PARENT1");
  EXPECT_EQ(grid.RowCells(1).mid(3, 3), (QStringList{"10:00:02;00", "10:00:04;00", "00:00:02;00"}));
  EXPECT_EQ(grid.RowCells(2).mid(3, 2), (QStringList{"10:00:07;00", "10:00:09;00"}));
  EXPECT_TRUE(w->key_box()->text().isEmpty()) << "the hidden box never shows what is typed";

  // A press in the start column cues the channel there; dragging down cues each row passed.
  ListGrid& rows = w->logic().list().grid();
  rows.SetCell(rows.AppendRow(), list_col::kStart, QStringLiteral("10:00:12;00"));
  w->ShowList(windows::ListWindowView::kGrid);
  const size_t from = sim_.received().size();
  QTableWidget* table = w->grid();
  auto centre = [&](int r, int c) { return table->visualItemRect(table->item(r - 1, c)).center(); };
  QTest::mousePress(table->viewport(), Qt::LeftButton, {}, centre(1, list_col::kStart));
  for (int r : {2, 3}) {
    QMouseEvent move(QEvent::MouseMove, centre(r, list_col::kStart),
                     table->viewport()->mapToGlobal(centre(r, list_col::kStart)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &move);
  }
  QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, centre(3, list_col::kStart));
  QTest::mousePress(table->viewport(), Qt::LeftButton, {}, centre(1, list_col::kDuration));
  ASSERT_TRUE(RunUntil([&] { return Got(1, from).size() >= 4; }));
  EXPECT_EQ(Got(1, from), (QStringList{"24 31 00 02 00 10", "24 31 00 07 00 10",
                                       "24 31 00 12 00 10", "24 31 00 04 00 10"}));
  QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, centre(1, list_col::kDuration));

  // A right press opens the main window's pop-up, whose entries work on this window's row.
  at("10:00:15:00", "10:00:15;00");
  QTest::mousePress(table->viewport(), Qt::RightButton, {}, centre(3, list_col::kStart));
  QMenu* popup = main_window().Menu(QStringLiteral("menuZyrkPop"));
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(RunUntil([&] { return popup->isVisible(); }, 1000));
  popup->hide();
  QTest::mouseRelease(table->viewport(), Qt::RightButton, {}, centre(3, list_col::kStart));
  main_window().Action(QStringLiteral("menuZyrkPopMarkOut"))->trigger();
  EXPECT_EQ(grid.RowCells(3).mid(3, 3), (QStringList{"10:00:12;00", "10:00:15;00", "00:00:03;00"}));
}

TEST_F(SegmentConsoleTest, ShortIdRunsMakeSubClipsOneAtATimeAcrossWindows) {
  StartConsole({}, QStringLiteral("idlength 8\n"
                                  "clip PARENT 1500 10:00:00:00\nload 1 PARENT\n"
                                  "clip PARENT2 1500 10:00:00:00\nload 2 PARENT2\n"
                                  "clip A2 100\n"));
  HeldWindow<SegmentWindowWidget> first = OpenFromMenu("PARENT");
  HeldWindow<SegmentWindowWidget> second;
  ASSERT_NE(first, nullptr);
  // The second window on channel 2, chosen on its device page.
  main_window().ClickToolbar(2);
  second = Segment(2);
  ASSERT_NE(second, nullptr);
  Run(10);
  for (int button : {2, 3}) {
    QTest::mouseClick(second->menu_button(button), Qt::LeftButton);
    Run(160);
  }
  EXPECT_EQ(second->logic().Channel(), 2);
  // Choosing a channel keeps the window's labels; the channel's next new report brings them.
  ASSERT_TRUE(RunUntil([&] {
    link().Link(2).LastInfoRequestId.clear();
    return second->logic().list().state().id == "PARENT2";
  }));
  Rows(*first, {{"A1", 1, 2}, {"A2", 3, 4}, {"A3", 5, 6}});
  Rows(*second, {{"B1", 1, 3}});

  // A lost reply is sent again by the link; the run goes on.
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("drop 1")));
  StartRun(*first);
  StartRun(*second);
  // A2 exists: the replace question waits, and meanwhile the server window's panel is refused.
  QString question;
  ASSERT_TRUE(RunUntil([&] {
    for (QMessageBox* b : main_window().findChildren<QMessageBox*>()) {
      if (b->isVisible() && b->text().contains("already exists")) return true;
    }
    return false;
  }));
  ASSERT_TRUE(first->logic().RunActive());
  main_window().ClickToolbar(1);
  HeldWindow<windows::ServerWindowWidget> server = Server(1);
  ASSERT_NE(server, nullptr);
  Run(10);
  server->logic().SetSubId(QStringLiteral("PANEL1"));
  server->logic().SetMarkIn(QStringLiteral("10:00:01;00"));
  server->logic().SetMarkOut(QStringLiteral("10:00:02;00"));
  server->logic().RequestSubClip();
  QString refusal;
  ASSERT_TRUE(Answer(QStringLiteral("still being made"), QMessageBox::Ok, &refusal));
  EXPECT_EQ(refusal,
            "A sub clip is still being made.  Please wait until it is finished and try again.");
  // Declined: only that row ends.
  ASSERT_TRUE(Answer(QStringLiteral("already exists"), QMessageBox::No, &question));
  EXPECT_EQ(question, "A2 already exists in the Arkivo!  Do you want to replace ID?");
  ASSERT_TRUE(
      RunUntil([&] { return !first->logic().RunActive() && !second->logic().RunActive(); }));
  std::vector<QByteArray> created = sim_.created();
  std::sort(created.begin(), created.end());
  EXPECT_EQ(created, (std::vector<QByteArray>{"A1", "A3", "B1"}));
  // Each sub-clip was cut from its own window's parent: no request took over another's.
  EXPECT_EQ(sim_.FindClip("A1")->parent, "PARENT");
  EXPECT_EQ(sim_.FindClip("A3")->parent, "PARENT");
  EXPECT_EQ(sim_.FindClip("B1")->parent, "PARENT2");
  EXPECT_EQ(sim_.FindClip("A2")->parent, QByteArray());
}

TEST_F(SegmentConsoleTest, LongIdRunsMakeSubClipsAsJobsAndGoOnAfterAFailedOne) {
  StartConsole({}, QStringLiteral("idlength 32\n"
                                  "clip PARENT 1500 10:00:00:00\nload 1 PARENT\n"
                                  "longid PARENT Parent take\n"
                                  "jobs 0 1\n"));
  HeldWindow<SegmentWindowWidget> w = OpenFromMenu("Parent take");
  ASSERT_NE(w, nullptr);
  Rows(*w, {{"First piece", 1, 2}, {"Second piece", 3, 4}, {"Third piece", 5, 6}});
  StartRun(*w);
  ASSERT_TRUE(RunUntil([&] { return !sim_.created().empty(); }));
  // The second row's job fails.
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("jobs 3")));
  QString failure;
  ASSERT_TRUE(Answer(QStringLiteral("Operation Aborted"), QMessageBox::Ok, &failure));
  EXPECT_EQ(failure, "Operation Aborted. Directory Full.");
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("jobs 1")));
  ASSERT_TRUE(RunUntil([&] { return !w->logic().RunActive(); }));
  const testing_peers::VideoServerSim::Clip* one = sim_.FindClip("NEW00001");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->long_id, "First piece");
  EXPECT_EQ(one->parent, "PARENT");
  bool third = false;
  for (const QByteArray& id : sim_.created()) {
    const auto* clip = sim_.FindClip(id);
    if (clip != nullptr && clip->long_id == "Third piece") third = clip->parent == "PARENT";
    EXPECT_NE(clip != nullptr ? clip->long_id : QString(), "Second piece");
  }
  EXPECT_TRUE(third);
}

TEST_F(SegmentConsoleTest, ClipSyncRunsMakeTheTwinOnThePartnerAndLinkThem) {
  StartConsole("[Mode]\r\nClip_Sync_Enabled=1\r\n",
               QStringLiteral("idlength 32\n"
                              "clip PARENT 1500 10:00:00:00\nload 1 PARENT\n"
                              "longid PARENT Parent take\n"
                              "field PARENT 11 Partner take\n"
                              "clip PARTNER 1500 10:00:00:00\nlongid PARTNER Partner take\n"));
  HeldWindow<SegmentWindowWidget> w = OpenFromMenu("Parent take");
  ASSERT_NE(w, nullptr);
  Rows(*w, {{"Sync row", 1, 2}});
  StartRun(*w);
  ASSERT_TRUE(RunUntil([&] { return !w->logic().RunActive(); }));
  const auto* first = sim_.FindClip("NEW00001");
  const auto* twin = sim_.FindClip("NEW00002");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(first->parent, "PARENT");
  EXPECT_EQ(twin->parent, "PARTNER");
  EXPECT_EQ(twin->long_id, "Sync row-CC");
  const std::vector<testing_peers::VideoServerSim::FieldWrite> links{
      {"NEW00001", 11, "Sync row-CC"}, {"NEW00002", 11, "Sync row"}};
  for (const auto& link : links) {
    EXPECT_NE(std::find(sim_.writes().begin(), sim_.writes().end(), link), sim_.writes().end())
        << link.id.toStdString();
  }
}

// A digitise row on the list model, as its host window will hold it: the new ID is readied for
// recording through the ID flows (the record preparation waits for the channel's ready bit).
TEST_F(SegmentConsoleTest, DigitiseRowsArePreparedThroughTheIdFlows) {
  StartConsole({}, QStringLiteral("idlength 8\nrecordready on\nclip PARENT 1500\n"
                                  "clip KIDS 100\nchildren KIDS 2\n"));
  windows::ListWindowsArea* area = windows::FindListWindowsArea(console_->station().parts());
  ASSERT_NE(area, nullptr);
  area->lists().DigitiseWindowChannel[1] = 1;
  area->lists().DigitiseWindowVtr()[1] = 2;
  struct : windows::ListWindowView {
    void ShowList(unsigned) override {}
  } view;
  windows::ListWindow list(windows::ListKind::kDigitise, 1, area->services(), view);
  list.SetUpGrid();
  list.grid().SetRowCells(1, {"1", "DIG1", "Tape one", "00:00:10;00", "00:00:20;00", "00:00:10;00",
                              "2027-01-31", "", "", "0"});
  list.grid().SetRowCells(list.grid().AppendRow(), {"1", "KIDS", "", "00:00:10;00", "00:00:11;00",
                                                    "00:00:01;00", "2027-01-31", "", "", "0"});
  windows::WindowIdFlows& flows = area->services().s.id_flows;
  ASSERT_TRUE(list.ValidateRow(1));
  const size_t from = sim_.received().size();
  list.PrepareId(1);
  ASSERT_TRUE(RunUntil([&] { return flows.DigitiseIdReady(); }));
  EXPECT_TRUE(flows.DigitiseIdMade());
  EXPECT_EQ(link().RecordDuration(1), "00:00:10;00");
  EXPECT_NE(std::find(sim_.created().begin(), sim_.created().end(), "DIG1"), sim_.created().end());
  const QStringList got = Got(1, from);
  EXPECT_TRUE(got.contains("A8 02 44 49 47 31 00 00 00 00"));
  EXPECT_TRUE(got.contains("44 15 00 10 00 00")) << "the planned duration";
  // An ID that is a parent is not made: the window goes on with its next row.
  list.PrepareId(2);
  QString refusal;
  ASSERT_TRUE(Answer(QStringLiteral("is a Parent ID"), QMessageBox::Ok, &refusal));
  EXPECT_EQ(refusal, "KIDS is a Parent ID which contains 2 Subclips and cannot be replaced!");
  ASSERT_TRUE(RunUntil([&] { return flows.DigitiseIdReady(); }));
  EXPECT_FALSE(flows.DigitiseIdMade());
}

// A key the focused control leaves unused travels on to its parents, which the windows watch as
// well: the roll key pressed in any control rolls the channel once.
TEST_F(SegmentConsoleTest, TheRollKeyRollsOnceWhicheverControlHasTheFocus) {
  StartConsole({}, QStringLiteral("clip PARENT 1500 10:00:00:00\nload 1 PARENT\n"));
  console_->station().settings().ServerChannelSettings[1].RollKey = 6;  // F5
  mainwindow::MainWindow& w = main_window();
  w.ClickToolbar(1);
  HeldWindow<windows::ServerWindowWidget> server = Server(1);
  ASSERT_NE(server, nullptr);
  Run(10);
  // The Sub size shows the sub-clip boxes.
  for (QToolButton* b : server->findChildren<QToolButton*>()) {
    if (b->text() == QStringLiteral("Sub")) QTest::mouseClick(b, Qt::LeftButton);
  }
  Run(20);
  HeldWindow<SegmentWindowWidget> segment = OpenFromMenu("PARENT");
  ASSERT_NE(segment, nullptr);
  server->logic().PressMenuKey(3);  // Mark menu
  Run(260);
  server->logic().PressMenuKey(6);  // Fast Cue
  Run(260);
  HeldWindow<windows::FastCuePadWidget> pad =
      w.findChild<windows::FastCuePadWidget*>(QStringLiteral("frmCUE"));
  ASSERT_NE(pad, nullptr);

  const QByteArray play("\x20\x01", 2);
  const QByteArray still("\x20\x60", 2);
  const QByteArray rewind("\x20\x20", 2);
  const std::map<QByteArray, int> roll = {{play, 2}, {still, 1}};
  const struct {
    const char* name;
    QWidget* control;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::map<QByteArray, int> sent;
  } cases[] = {
      {"server window",
       server->findChild<QLineEdit*>(QStringLiteral("txtFocus")),
       Qt::Key_F5,
       {},
       roll},
      {"server window channel list", server->channel_box(), Qt::Key_F5, {}, roll},
      // The sub-clip boxes keep plain keys for typing; Ctrl+J rewinds.
      {"server window sub-clip ID",
       server->findChild<QLineEdit*>(QStringLiteral("txtSubID")),
       Qt::Key_J,
       Qt::ControlModifier,
       {{rewind, 1}}},
      {"segment window grid", segment->grid(), Qt::Key_F5, {}, roll},
      {"segment window", segment->key_box(), Qt::Key_F5, {}, roll},
      {"fast cue pad", pad->cue_box(), Qt::Key_F5, {}, roll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.control, nullptr);
    ASSERT_TRUE(c.control->isVisible());
    c.control->activateWindow();
    c.control->setFocus();
    sim_.ClearReceived();
    QTest::keyClick(c.control, c.key, c.modifiers);
    EXPECT_TRUE(RunUntil(
        [&] {
          for (const auto& [command, times] : c.sent) {
            if (TimesReceived(sim_, 1, command) < times) return false;
          }
          return true;
        },
        3000));
    // A second action's commands would have followed at once.
    ASSERT_TRUE(LinksSettleAfter());
    for (const auto& [command, times] : c.sent) {
      EXPECT_EQ(TimesReceived(sim_, 1, command), times) << HexBytes(command).toStdString();
    }
  }
}

TEST_F(SegmentConsoleTest, FastCuePadFromServerAndVtrSoftKeys) {
  StartConsole({}, QStringLiteral("clip PARENT 1500 10:00:00:00\nload 1 PARENT\n"
                                  "time 1 00:00:05:00\n"));
  mainwindow::MainWindow& w = main_window();
  w.ClickToolbar(1);
  HeldWindow<windows::ServerWindowWidget> server = Server(1);
  ASSERT_NE(server, nullptr);
  // The window's channel is polled for its time.
  ASSERT_TRUE(RunUntil([&] { return link().Link(1).CurrentTimecode == "00:00:05;00"; }));
  for (int key : {3, 6}) {  // Mark menu, Fast Cue
    server->logic().PressMenuKey(key);
    Run(260);
  }
  HeldWindow<windows::FastCuePadWidget> pad =
      w.findChild<windows::FastCuePadWidget*>(QStringLiteral("frmCUE"));
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->cue_box()->text(), "00:00:05;00");
  EXPECT_EQ(pad->findChild<QPushButton*>(QStringLiteral("cmdHOME"))->text(), "00:00:05;00");
  const size_t from = sim_.received().size();
  QTest::mouseClick(pad->findChild<QPushButton*>(QStringLiteral("cmdMinus")), Qt::LeftButton);
  QTest::mouseClick(pad->step_button(3, true), Qt::LeftButton);
  // While the channel records the pad changes but sends nothing.
  link().Status()[1].Recording = -1;
  QTest::mouseClick(pad->findChild<QPushButton*>(QStringLiteral("cmdPlus")), Qt::LeftButton);
  link().Status()[1].Recording = 0;
  EXPECT_EQ(pad->cue_box()->text(), "00:00:05;01");
  ASSERT_TRUE(RunUntil([&] { return Got(1, from).size() >= 2; }));
  ASSERT_TRUE(LinksSettleAfter());
  EXPECT_EQ(Got(1, from), (QStringList{"C4 86 00 55 59 23", "C4 86 01 55 59 23"}));
  // A key released in the box cues again; Enter closes the pad.
  QTest::keyClick(pad->cue_box(), Qt::Key_Delete);
  ASSERT_TRUE(RunUntil([&] { return Got(1, from).size() >= 3; }));
  EXPECT_EQ(Got(1, from).last(), "C4 86 01 05 00 00");
  QPointer<windows::FastCuePadWidget> closing = pad.get();
  QTest::keyClick(pad->cue_box(), Qt::Key_Return);
  EXPECT_TRUE(RunUntil([&] { return closing.isNull(); }));

  // The VTR window's Fast Cue: the pad starts from the VTR's time code and cues it through the
  // device server, with the checksum.
  devices::DevicesArea* devices = devices::FindDevicesArea(console_->station().parts());
  ASSERT_NE(devices, nullptr);
  devices->vtrs().SetVtrTimecode(2, QStringLiteral("01:00:00;00"));
  devices->vtr_windows().VtrWindowVtr[1] = 2;
  devices->HandleVtrMenuButton(5, 1);
  pad = w.findChild<windows::FastCuePadWidget*>(QStringLiteral("frmCUE"));
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->cue_box()->text(), "01:00:00;00");
  EXPECT_EQ(pad->findChild<QLabel*>(QStringLiteral("lblCH"))->text(), "Beta 2");
  device_server_.ClearReceived();
  QTest::mouseClick(pad->step_button(0, false), Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return !device_server_.received().empty(); }));
  const QByteArray sent = device_server_.received().front().data;
  EXPECT_TRUE(sent.endsWith(QByteArray("\xC4\x86\x00\x00\x00\x00\x4A", 7)))
      << HexBytes(sent).toStdString();
  // A recording VTR gets no cue.
  QByteArray status(11, '\0');
  status[1] = 0x02;
  devices->vtrs().StoreVtrStatusBytes(2, status);
  device_server_.ClearReceived();
  QTest::mouseClick(pad->step_button(0, false), Qt::LeftButton);
  Run(200);  // nothing may reach the VTR meanwhile
  for (const auto& d : device_server_.received()) {
    EXPECT_FALSE(d.data.mid(6).startsWith("\xC4\x86")) << HexBytes(d.data).toStdString();
  }
  EXPECT_EQ(pad->cue_box()->text(), "23:00:00;00");
}

}  // namespace
}  // namespace station
