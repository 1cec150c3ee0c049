#pragma once

// The ID flows over loopback: console channels 1..4 are server channels 1..4 of one simulated
// video server. The operator's answers, the dialogs and the ID validation are recording fakes;
// what the server received is read back as (channel, tag, command) triples, without the idle
// polls the link sends by itself.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <deque>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/serverlink/id_flows.h"
#include "console/serverlink/link_flush_test_support.h"
#include "console/serverlink/recording_views_test_support.h"
#include "console/serverlink/reply_checks.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/udp_server_transport.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "testing/video_server_sim.h"

namespace serverlink {

// Bytes from hex pairs ("C8 4A 00"), then any plain text appended: Wire("C8 4A", "NEWS0001").
inline QByteArray Wire(const char* hex, QByteArrayView text = {}) {
  return QByteArray::fromHex(QByteArray(hex)) + text.toByteArray();
}
// An 8-character ID field: the text NUL padded.
inline QByteArray Id8(const char* id) {
  QByteArray out(id);
  out.append(QByteArray(8 - out.size(), '\0'));
  return out;
}
inline QByteArray Utf16(const QString& text) { return platform::ToUtf16Le(text); }

struct SentCommand {
  int channel = 0;
  int tag = 0;
  QByteArray command;
  bool operator==(const SentCommand&) const = default;
};

inline void PrintTo(const SentCommand& s, std::ostream* os) {
  *os << "{ch " << s.channel << " tag " << s.tag << ": "
      << s.command.toHex(' ').toUpper().toStdString() << "}";
}

// The operator: every question waits until the test answers it, as a modal box would.
class FakePrompt : public OperatorPrompt {
 public:
  void Ask(const QString& title, const QString& text, bool yes_no,
           std::function<void(Answer)> continuation) override {
    asked.push_back(
        (title + u'|' + text + (yes_no ? QStringLiteral("|yes/no") : QString())).toStdString());
    waiting.push_back(std::move(continuation));
  }
  // Answers the oldest open question.
  void Answer(Answer answer) {
    ASSERT_FALSE(waiting.empty());
    auto next = std::move(waiting.front());
    waiting.pop_front();
    next(answer);
  }
  std::vector<std::string> asked;
  std::deque<std::function<void(OperatorPrompt::Answer)>> waiting;
};

class FakeMessages : public foundation::OperatorMessages {
 public:
  void ShowWarning(const QString& text, const QString& title) override {
    shown.push_back((title + u'|' + text).toStdString());
  }
  std::vector<std::string> shown;
};

class RecordingEffects : public IdFlowEffects {
 public:
  bool IsOpen(IdDialog d) const override { return open.count(d) > 0; }
  void CloseDialog(IdDialog d) override {
    open.erase(d);
    Add("Close " + std::to_string(static_cast<int>(d)));
  }
  void SetIdInfoText(IdInfoControl c, const QString& t) override {
    Add("Info " + std::to_string(static_cast<int>(c)) + " " + t.toStdString());
  }
  void CheckIdInfoLoop() override { Add("Info loop"); }
  void RestoreIdInfoId(const QString& id) override { Add("Info restore " + id.toStdString()); }
  bool EventDialogLocked() const override { return locked; }
  void SetEventDialogText(EventDialogControl c, const QString& t) override {
    Add("Event " + std::to_string(static_cast<int>(c)) + " " + t.toStdString());
  }
  void LightEventDialogLamp(EventDialogLamp l) override {
    Add("Event lamp " + std::to_string(static_cast<int>(l)));
  }
  void StartAddIdWait() override { Add("AddId wait"); }
  void StopAddIdWait() override { Add("AddId wait off"); }
  void StackIdTextChanged(int channel) override { Add("Stack " + std::to_string(channel)); }

  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::set<IdDialog> open;
  bool locked = false;
  std::vector<std::string> lines;

 private:
  void Add(std::string line) { lines.push_back(std::move(line)); }
};

// The validation record as the flows fill it, and the routines they call.
class FakeValidation : public IdValidationPort {
 public:
  QString ShortId() const override { return short_id; }
  void SetShortId(const QString& id) override { short_id = id; }
  void SetMissing() override { calls.push_back("missing"); }
  void TakeIdInformation(QByteArrayView info) override {
    calls.push_back("information " + std::to_string(info.size()));
  }
  void SetFlagBytes(QByteArrayView bytes) override {
    calls.push_back("flags " + bytes.toByteArray().toHex(' ').toUpper().toStdString());
  }
  void SetField(int field, const QString& text) override {
    calls.push_back("field " + std::to_string(field) + " " + text.toStdString());
  }
  void CheckCifsClip() override { calls.push_back("cifs"); }
  void Apply(int channel, bool second) override {
    calls.push_back((second ? "apply second " : "apply ") + std::to_string(channel));
  }
  QString short_id;
  std::vector<std::string> calls;
};

// The recording views, with the server windows' fader panel switches.
class FlowViews : public RecordingViews {
 public:
  void ShowServerWindowMode(int window, int mode) override {
    lines.push_back("ServerWindow" + std::to_string(window) + " Mode " + std::to_string(mode));
  }
};

class IdFlowsTest : public ::testing::Test {
 protected:
  static constexpr int kChannels = 4;

  IdFlowsTest()
      : clock_(std::chrono::system_clock::time_point(std::chrono::milliseconds(
            QDateTime(QDate(2026, 12, 16), QTime(10, 0)).toMSecsSinceEpoch()))),
        link_(settings_, clock_, transport_, bindings_,
              [this](const QString& l) { log_.push_back(l.toStdString()); }),
        handlers_(link_, views_),
        checks_(link_, handlers_, messages_),
        flows_(link_, handlers_, views_, bindings_, prompt_, checks_) {}

  void SetUp() override {
    settings_.ZyrkUdpAddress = QStringLiteral("1");
    settings_.IsPal = true;
    settings_.UnicodeMode = false;
    for (int c = 1; c <= kChannels; ++c) {
      auto& s = settings_.ServerChannelSettings[static_cast<size_t>(c)];
      s.IpAddress = QStringLiteral("127.0.0.1");
      s.Port = QString::number(sim_.port());
      s.ServerChannel = static_cast<std::int16_t>(c);
      s.NicCard = 1;
      s.Label = QStringLiteral("SRV%1").arg(c);
    }
    QString error;
    ASSERT_TRUE(transport_.Bind(&error)) << error.toStdString();
    transport_.SetReceiver([this](const QHostAddress& a, quint16 p, const QByteArray& d) {
      link_.OnDatagram(a, p, d);
    });
    handlers_.Register();
    flows_.Register();
    // In the console the catalogue hands these on (the tags it does not keep).
    link_.SetReplyHandler(0xDFC3, [this](int c, const ServerReply& r, int t) {
      flows_.OnIdText(c, t, r.payload, r.text);
    });
    flows_.SetEffects(&effects_);
    flows_.SetValidation(&validation_);
    handlers_.hooks().current_user_name = [] { return QStringLiteral("ANNA"); };
    link_.Start();
    link_.SetCurrentChannel(1);
    for (int c = 1; c <= kChannels; ++c) Send(c, Wire("61 20 0B"), 0);
    Flush();
    sim_.ClearReceived();
  }

  void Script(const char* script) {
    QString error;
    ASSERT_TRUE(sim_.RunScript(QString::fromUtf8(script), &error)) << error.toStdString();
  }

  void Send(int channel, const QByteArray& command, int tag) {
    link_.SendChannelCommand(channel, command, tag);
  }
  // A requester's long-ID lookup: CF C4, the length and the ID (UTF-16 in Unicode mode).
  void SendLookup(int channel, const QString& id, int tag) {
    link_.SendChannelTextCommand(channel, Wire("CF C4") + QByteArray(1, char(id.size())), id, tag);
  }

  // Lets every queued command leave and be answered without moving the clock.
  void Flush() {
    if (!FlushLink(link_)) ADD_FAILURE() << "the link did not settle";
  }

  // Moves the clock on in 10 ms steps (the link's timers run), flushing after each.
  void Advance(int ms) {
    for (int t = 0; t < ms; t += 10) {
      clock_.AdvanceMs(10);
      link_.Tick();
      Flush();
    }
  }

  // The server's long-ID or long-text mode: the ID length it reports (over the link).
  void ServerIdLength(int length, bool unicode = false) {
    settings_.UnicodeMode = unicode;
    Script(QStringLiteral("idlength %1\nunicode %2")
               .arg(length)
               .arg(unicode ? "on" : "off")
               .toUtf8()
               .constData());
    Send(1, Wire("C0 C3"), 0);
    Flush();
    settings_.UnicodeMode = unicode;  // the ID length reply turns it off up to 32 characters
    sim_.ClearReceived();
  }

  // Moves the clock on in 10 ms steps without waiting for answers (a server may be silent).
  void Run(int ms) {
    for (int t = 0; t < ms; t += 10) {
      clock_.AdvanceMs(10);
      link_.Tick();
      link_.Pump();
      QCoreApplication::processEvents();
      QThread::usleep(200);
      QCoreApplication::processEvents();
    }
  }

  // What the server received since the last call, without the link's idle polls.
  std::vector<SentCommand> Received() {
    std::vector<SentCommand> out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      if (d.data.size() < 6) continue;
      const QByteArray command = d.data.mid(5);
      const int tag = static_cast<std::uint8_t>(d.data[1]);
      const QByteArray hex = command.toHex().toUpper();
      if (hex.startsWith("C151") || hex.startsWith("C0C2") || hex.startsWith("C003") ||
          hex.startsWith("610C03") || hex.startsWith("C0C0") || hex.startsWith("602E") ||
          (hex == "61200B" && tag == 0)) {
        continue;
      }
      out.push_back({static_cast<std::uint8_t>(d.data[2]), tag, command});
    }
    sim_.ClearReceived();
    return out;
  }

  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  UdpServerTransport transport_{
      {QString(), QStringLiteral("127.0.0.1"), QString(), QString(), QString()}};
  WindowBindings bindings_;
  std::vector<std::string> log_;
  testing_peers::VideoServerSim sim_;
  ServerLink link_;
  FlowViews views_;
  ReplyHandlers handlers_;
  FakeMessages messages_;
  ReplyChecks checks_;
  FakePrompt prompt_;
  RecordingEffects effects_;
  FakeValidation validation_;
  IdFlows flows_;
};

}  // namespace serverlink
