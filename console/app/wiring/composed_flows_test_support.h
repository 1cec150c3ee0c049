#pragma once

// The ID flows as the station composes them, over loopback: the shared station fixture with its
// link talking to the simulated video server (console channels 1..4 are its server channels
// 1..4), the catalogue wired to the link as the station wires it, the rundown's ID validation,
// and RegisterWithStation.

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "console/app/wiring/id_flows_wiring.h"
#include "console/mediadb/catalogue_link.h"
#include "console/rundown/id_validation.h"
#include "console/serverlink/id_flows.h"
#include "console/serverlink/link_flush_test_support.h"
#include "platform/text.h"
#include "testing/station/station_fixture.h"

namespace serverlink {

// "channel/tag: HEX" of a command: the code and data given as hex, then a text.
inline std::string Command(int channel, int tag, const char* hex, QByteArrayView text = {}) {
  const QByteArray bytes = QByteArray::fromHex(QByteArray(hex)) + text.toByteArray();
  return std::to_string(channel) + "/" + std::to_string(tag) + ": " +
         bytes.toHex(' ').toUpper().toStdString();
}
// An 8-character ID field.
inline QByteArray Id8(const char* id) {
  QByteArray out(id);
  out.append(QByteArray(8 - out.size(), '\0'));
  return out;
}

class ComposedFlowsTest : public ::testing::Test, public testing_peers::StationFixture {
 protected:
  ComposedFlowsTest()
      : testing_peers::StationFixture({QDateTime(QDate(2026, 12, 16), QTime(10, 0)), 4}) {}

  void SetUp() override {
    settings_.ZyrkUdpAddress = QStringLiteral("1");
    settings_.IsPal = true;
    settings_.UnicodeMode = false;
    reply_handlers_.Register();
    mediadb::WireCatalogueToLink(
        link_, reply_handlers_,
        {catalogue_refresh_, catalogue_, categories_, [this](int) { return transfer_request_; }});
    validation_.UseReplyHandlerModes(reply_handlers_);
    validation_.SetCatalogueRefreshRunning([] { return true; });
    wiring_ = RegisterWithStation(parts_, ui_, validation_);
    link_.Start();
    link_.SetCurrentChannel(1);
    for (int c = 1; c <= 4; ++c) link_.SendChannelCommand(c, QByteArray("\x61\x20\x0B", 3), 0);
    Flush();
    sim_->ClearReceived();
  }

  // Lets every queued command leave and be answered without moving the clock.
  void Flush() {
    if (!FlushLink(link_)) ADD_FAILURE() << "the link did not settle";
  }
  // The console's timers for `ms`: the link's and the validation cycle's, 10 ms a turn.
  void Run(int ms) {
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
    settings_.UnicodeMode = unicode;
    // The ID length starts the catalogue's start-up load; it is over when the splash closes.
    catalogue_.set_first_load(false);
    reply_handlers_.SetCatalogueLoading(false);
    sim_->ClearReceived();
  }

  // A server row of playlist 1.
  rundown::RundownEvent& Row(int row, const QString& id) {
    rundown::RundownEvent& e = rundowns_.Event(1, row);
    e = rundown::NewRundownEvent(QDate(2026, 12, 16));
    e.Type = rundown::kTypeServer;
    e.Id = rundown::FixedText(id, rundown::kIdWidth);
    return e;
  }

  // The commands the server received (from CMD1 on) with their channel and tag, as
  // "channel/tag: HEX", without the link's idle polls.
  std::vector<std::string> Received() {
    std::vector<std::string> out;
    for (const testing_peers::Datagram& d : sim_->received()) {
      if (d.data.size() < 6) continue;
      const QByteArray hex = d.data.mid(5).toHex(' ').toUpper();
      const int tag = static_cast<std::uint8_t>(d.data[1]);
      if (hex.startsWith("C1 51") || hex.startsWith("C0 C2") || hex.startsWith("C0 03") ||
          (hex == "61 20 0B" && tag == 0)) {
        continue;
      }
      out.push_back(std::to_string(static_cast<std::uint8_t>(d.data[2])) + "/" +
                    std::to_string(tag) + ": " + hex.toStdString());
    }
    sim_->ClearReceived();
    return out;
  }

  rundown::IdValidation validation_{rundowns_, settings_, link_, redraw_, clock_};
  QByteArray transfer_request_;
  IdFlowsWiring wiring_;
};

}  // namespace serverlink
