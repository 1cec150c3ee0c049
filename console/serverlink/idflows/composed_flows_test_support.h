/*
 * Drives the ID flows from outside, through commands sent and commands received. A test sets up
 * the server with Script or ServerIdLength, sends through the link, settles it with Flush or moves
 * time on with Run, and then compares the list from Received with strings made by Command. SetUp
 * does the wiring in a fixed order and empties the server's list at the end, so a test sees only
 * its own traffic. Questions and warnings gather in the one ComposedUi that stands in for the
 * operator's side.
 */
#pragma once

// The ID flows as the station composes them, over loopback: a station's parts built by hand
// around a real link talking to the simulated video server (console channels 1..4 are its
// server channels 1..4), the catalogue wired to the link as the station wires it, the rundown's
// ID validation, and RegisterWithStation.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "console/foundation/activity_log.h"
#include "console/foundation/gpo_pulse.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/password_hash.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/users.h"
#include "console/mainwindow/knob_port.h"
#include "console/mainwindow/station_parts.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_link.h"
#include "console/mediadb/catalogue_refresh.h"
#include "console/mediadb/catalogue_store.h"
#include "console/rundown/as_run_log.h"
#include "console/rundown/id_validation.h"
#include "console/rundown/replay_change_marks.h"
#include "console/rundown/rundown_live_view.h"
#include "console/rundown/rundown_operator_log.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/id_flows.h"
#include "console/serverlink/idflows/station_wiring.h"
#include "console/serverlink/link_flush_test_support.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/time_data.h"
#include "console/serverlink/udp_server_transport.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/video_server_sim.h"

namespace serverlink {

// "channel/tag: HEX" of a command: the code and data given as hex, then a text.
inline std::string Command(int channel, int tag, const char* hex, QByteArrayView text = {}) {
  // Command(1, 5, "C8 4A", Id8("GONE")) gives "1/5: C8 4A 47 4F 4E 45 00 00 00 00", the same form
  // that Received returns, so the two compare as plain strings.
  const QByteArray bytes = QByteArray::fromHex(QByteArray(hex)) + text.toByteArray();
  return std::to_string(channel) + "/" + std::to_string(tag) + ": " +
         bytes.toHex(' ').toUpper().toStdString();
}
// An 8-character ID field.
inline QByteArray Id8(const char* id) {
  QByteArray out(id);
  // Short IDs are filled up with NULs: "GONE" gets four. The ID given must not be longer than 8
  // characters.
  out.append(QByteArray(8 - out.size(), '\0'));
  return out;
}

// One object plays all the operator's roles, so a test finds questions and warnings in one place
// whichever interface they came through.
class ComposedUi : public ChannelViewSink,
                   public OperatorPrompt,
                   public mainwindow::OperatorDialogs,
                   public foundation::OperatorMessages,
                   public mainwindow::MainWindowControl {
 public:
  // The question is noted as "title|text" and its callback is dropped, so nothing that waits for
  // an answer goes on. A test can check that something was asked, not what follows a yes.
  void Ask(const QString& title, const QString& text, bool,
           std::function<void(OperatorPrompt::Answer)>) override {
    asked.push_back((title + u'|' + text).toStdString());
  }
  void ShowMessage(const mainwindow::MessageSpec&,
                   std::function<void(mainwindow::BoxAnswer)>) override {}
  void ShowWarning(const QString& text, const QString&) override {
    warnings.push_back(text.toStdString());
  }
  // A null pointer tells the caller that no window was opened.
  QObject* OpenWindow(const QString&, int) override { return nullptr; }
  void UpdateFileMenu(int) override {}
  void SetFocusControlMenuVisible(bool) override {}
  void LightRollMasterButton() override {}
  void SetKnobSettingsMenuEnabled(bool) override {}
  std::vector<std::string> asked;
  std::vector<std::string> warnings;
};

class NoOutputs : public foundation::GpiOutputs {
 public:
  void SetGpiOutput(int, bool) override {}
};
// Drops the time it is given, so a clock sync during a test leaves the clock of the machine alone.
class NoClockSetter : public PcClockSetter {
 public:
  void SetTimeOfDay(const QString&) override {}
};
// Reports an idle station: no channels, no tallies, no loaded IDs and short-ID mode, whatever the
// link is doing. It only serves the rundown's operator log.
class NoLiveView : public rundown::RundownLiveView {
 public:
  int PanelChannel(int, int) const override { return 0; }
  QString ChannelRemaining(int) const override { return {}; }
  QString PlaylistTrt(int) const override { return {}; }
  bool ChannelTally(int) const override { return false; }
  bool LoopArmed(int) const override { return false; }
  int EventDialogPlaylist() const override { return 0; }
  QString PlaylistFileName(int) const override { return {}; }
  QString LoadedId(int) const override { return {}; }
  QString LoadedLongId(int) const override { return {}; }
  bool LongIdMode() const override { return false; }
};

class ComposedFlowsTest : public ::testing::Test {
 protected:
  // The manual clock starts at a fixed moment and moves only when told to, so times are the same
  // in every run. Row dates its events on the same day.
  ComposedFlowsTest()
      : clock_(std::chrono::system_clock::time_point(std::chrono::milliseconds(
            QDateTime(QDate(2026, 12, 16), QTime(10, 0)).toMSecsSinceEpoch()))) {}

  void SetUp() override {
    settings_.ZyrkUdpAddress = QStringLiteral("1");
    settings_.IsPal = true;
    settings_.UnicodeMode = false;
    // All four channels share the simulator's one address and port, and only the server channel
    // number tells them apart. The port is read from the simulator, so it need not be known
    // beforehand.
    for (int c = 1; c <= 4; ++c) {
      auto& s = settings_.ServerChannelSettings[static_cast<size_t>(c)];
      s.IpAddress = QStringLiteral("127.0.0.1");
      s.Port = QString::number(sim_.port());
      s.ServerChannel = static_cast<std::int16_t>(c);
      s.NicCard = 1;
    }
    QString error;
    ASSERT_TRUE(transport_.Bind(&error)) << error.toStdString();
    // The receiver is in place before the link starts, so that the first answers already find
    // their way to it.
    transport_.SetReceiver([this](const QHostAddress& a, quint16 p, const QByteArray& d) {
      link_.OnDatagram(a, p, d);
    });
    reply_handlers_.Register();
    mediadb::WireCatalogueToLink(
        link_, reply_handlers_,
        {catalogue_refresh_, catalogue_, categories_, [this](int) { return transfer_request_; }});
    // The transfer request above is read each time the catalogue asks for it, so a test can set
    // transfer_request_ after SetUp; until then it is empty.
    validation_.UseReplyHandlerModes(reply_handlers_);
    validation_.SetCatalogueRefreshRunning([] { return true; });
    wiring_ = RegisterWithStation(parts_, ui_, validation_);
    link_.Start();
    link_.SetCurrentChannel(1);
    // Each channel gets one command with tag 0 and the answers are let in before the list is
    // cleared, so this opening traffic does not show up in a test's first Received.
    for (int c = 1; c <= 4; ++c) link_.SendChannelCommand(c, QByteArray("\x61\x20\x0B", 3), 0);
    Flush();
    sim_.ClearReceived();
  }

  void Script(const QString& script) {
    QString error;
    // A failed assertion leaves only this helper: the test is marked as failed but carries on with
    // the next statement.
    ASSERT_TRUE(sim_.RunScript(script, &error)) << error.toStdString();
  }

  // Lets every queued command leave and be answered without moving the clock.
  void Flush() {
    if (!FlushLink(link_)) ADD_FAILURE() << "the link did not settle";
  }
  // The console's timers for `ms`: the link's and the validation cycle's, 10 ms a turn.
  void Run(int ms) {
    // Time moves in whole turns of 10 ms, so Run(25) makes three turns and moves the clock by 30
    // ms. The clock goes first, so that both ticks see the new time, and the flush brings the
    // answers in before the next turn.
    for (int t = 0; t < ms; t += 10) {
      clock_.AdvanceMs(10);
      link_.Tick();
      validation_.Tick();
      Flush();
    }
  }
  void ServerIdLength(int length, bool unicode = false) {
    settings_.UnicodeMode = unicode;
    Script(QStringLiteral("idlength %1\nunicode %2").arg(length).arg(unicode ? "on" : "off"));
    link_.SendChannelCommand(1, QByteArray("\xC0\xC3", 2), 0);
    Flush();
    // Set again after the flush, so that the mode asked for holds even if handling the server's
    // answer has written to the setting.
    settings_.UnicodeMode = unicode;
    // The ID length starts the catalogue's start-up load; it is over when the splash closes.
    catalogue_.set_first_load(false);
    reply_handlers_.SetCatalogueLoading(false);
    sim_.ClearReceived();
  }

  // A server row of playlist 1.
  rundown::RundownEvent& Row(int row, const QString& id) {
    rundown::RundownEvent& e = rundowns_.Event(1, row);
    // Overwrites whatever the row held, so a second call for the same row starts afresh. The
    // reference returned points into the store, and a test can change further fields through it
    // directly.
    e = rundown::NewRundownEvent(QDate(2026, 12, 16));
    e.Type = rundown::kTypeServer;
    e.Id = rundown::FixedText(id, rundown::kIdWidth);
    return e;
  }

  // The commands the server received (from CMD1 on) with their channel and tag, as
  // "channel/tag: HEX", without the link's idle polls.
  std::vector<std::string> Received() {
    std::vector<std::string> out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      // Five bytes come before the command, with the tag in byte 1 and the channel in byte 2, so
      // anything under six bytes holds no command. Tag 5 on channel 2 with C8 4A comes out as
      // "2/5: C8 4A".
      if (d.data.size() < 6) continue;
      const QByteArray hex = d.data.mid(5).toHex(' ').toUpper();
      const int tag = static_cast<std::uint8_t>(d.data[1]);
      // The last pattern is hidden with tag 0 only; the same bytes sent with another tag stay in
      // the list.
      if (hex.startsWith("C1 51") || hex.startsWith("C0 C2") || hex.startsWith("C0 03") ||
          (hex == "61 20 0B" && tag == 0)) {
        continue;
      }
      out.push_back(std::to_string(static_cast<std::uint8_t>(d.data[2])) + "/" +
                    std::to_string(tag) + ": " + hex.toStdString());
    }
    // Reading empties the list, so a second call returns only what came in since. Call Flush
    // first, or commands still queued in the link will be missing.
    sim_.ClearReceived();
    return out;
  }

  // The order of these members matters: each is built with references to ones above it, and they
  // are destroyed in reverse. The wiring, declared last, goes first, while the link, the parts and
  // the validation it was made with still exist.
  QTemporaryDir dir_;
  platform::ManualClock clock_;
  platform::DataRoot data_root_{dir_.path()};
  foundation::SettingsStore settings_;
  foundation::UserTable users_;
  foundation::PasswordHasher hasher_{foundation::PasswordHashCost::Minimum()};
  foundation::ActivityLog activity_log_{data_root_, clock_};
  mainwindow::ProgramTables tables_;
  mainwindow::AreaRegistry registry_{tables_};
  mainwindow::KnobPort knob_port_;
  NoOutputs outputs_;
  foundation::GpoPulser gpo_{outputs_, clock_};
  WindowBindings bindings_;
  testing_peers::VideoServerSim sim_;
  UdpServerTransport transport_{
      {QString(), QStringLiteral("127.0.0.1"), QString(), QString(), QString()}};
  std::vector<std::string> log_;
  ServerLink link_{settings_, clock_, transport_, bindings_,
                   [this](const QString& l) { log_.push_back(l.toStdString()); }};
  ComposedUi ui_;
  ReplyHandlers reply_handlers_{link_, ui_};
  NoClockSetter setter_;
  PcClockSync pc_clock_{clock_, setter_, {}};
  rundown::RundownStore rundowns_;
  NoLiveView live_;
  rundown::RundownOperatorLog rundown_log_{data_root_, clock_, settings_, live_};
  rundown::AsRunLog as_run_log_{data_root_, clock_};
  rundown::ReplayChangeMarks replay_marks_{rundowns_, nullptr};
  mediadb::CatalogueStore catalogue_{clock_};
  mediadb::CatalogueCategories categories_{catalogue_};
  mediadb::CatalogueLinkPort port_{link_};
  mediadb::CatalogueRefresh catalogue_refresh_{catalogue_, categories_, port_};
  // Both paths lie in the temporary directory, so files written there disappear with it and no
  // test sees another's.
  QString settings_path_ = dir_.filePath("Cadmere.INI");
  QString users_path_ = dir_.filePath("USER.INI");
  // The parts hold no copies made for the test: the same objects are used by the fixture's
  // helpers. The one ui_ fills four places, so what arrives through any of them ends in the same
  // lists.
  mainwindow::StationParts parts_{settings_,
                                  users_,
                                  hasher_,
                                  activity_log_,
                                  clock_,
                                  data_root_,
                                  tables_,
                                  registry_,
                                  knob_port_,
                                  gpo_,
                                  bindings_,
                                  link_,
                                  reply_handlers_,
                                  pc_clock_,
                                  rundowns_,
                                  rundown_log_,
                                  as_run_log_,
                                  replay_marks_,
                                  catalogue_,
                                  categories_,
                                  catalogue_refresh_,
                                  ui_,
                                  ui_,
                                  ui_,
                                  ui_,
                                  settings_path_,
                                  users_path_};
  rundown::ListRedrawFlags redraw_{};
  rundown::IdValidation validation_{rundowns_, settings_, link_, redraw_, clock_};
  QByteArray transfer_request_;
  IdFlowsWiring wiring_;
};

}  // namespace serverlink
