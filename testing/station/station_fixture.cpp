/*
 * Wires the station's parts together for a test and records what they send to the operator, the
 * meters and the server. The link sends through StationTransport, which keeps each datagram and
 * passes it to the UDP sockets when `forward` is set; replies come back through the receiver into
 * the link. Simulator, sockets and forwarding exist only when simulator channels are asked for,
 * and the destructor cuts both directions before the members go. Dialog calls keep their
 * continuations, so a test decides when the operator answers.
 */
#include "testing/station/station_fixture.h"

#include <gtest/gtest.h>

#include <chrono>

#include "console/foundation/privilege.h"

namespace testing_peers {

namespace {

// An invalid start must not reach toMSecsSinceEpoch, so it falls back to the default clock.
platform::ManualClock StartClock(const QDateTime& start) {
  if (!start.isValid()) return platform::ManualClock();
  return platform::ManualClock(
      std::chrono::system_clock::time_point(std::chrono::milliseconds(start.toMSecsSinceEpoch())));
}

}  // namespace

void RecordingStationUi::Ask(const QString& title, const QString& text, bool,
                             std::function<void(Answer)> continuation) {
  asked << title + u'|' + text;
  if (scripted_answers.empty()) {
    open_questions.push_back(std::move(continuation));
    return;
  }
  // The answer is taken off the queue before the continuation runs, because the continuation may
  // ask again and must then get the next answer.
  const Answer answer = scripted_answers.front();
  scripted_answers.pop_front();
  if (continuation) continuation(answer);
}

void RecordingStationUi::ShowMessage(const station::MessageSpec& desc,
                                     std::function<void(station::BoxAnswer)> continuation) {
  // `boxes` and `box_continuations` grow together, so the last entry of each belongs to the same
  // box.
  boxes.push_back(desc);
  messages << desc.title + QStringLiteral(" | ") + desc.text;
  box_continuations.push_back(std::move(continuation));
}

void RecordingStationUi::AnswerBox(station::BoxAnswer answer) {
  if (box_continuations.empty()) {
    ADD_FAILURE() << "no box to answer";
    return;
  }
  // Called through a copy: the continuation may show another box, and growing the vector could
  // destroy the function while it runs. The entry stays in the list after the answer.
  auto continuation = box_continuations.back();
  if (continuation) continuation(answer);
}

QString RecordingStationUi::LastBox() const {
  return boxes.empty() ? QString() : boxes.back().title + u'|' + boxes.back().text;
}

void RecordingStationUi::ShowWarning(const QString& text, const QString& title) {
  warnings << text;
  messages << title + QStringLiteral(" | ") + text;
}

void RecordingStationUi::SetMeterValues(const serverlink::ViewRef& view, int audio_channel_count,
                                        const std::array<std::int16_t, 9>&) {
  meters << QStringLiteral("%1 %2").arg(static_cast<int>(view.kind)).arg(audio_channel_count);
}

QObject* RecordingStationUi::OpenWindow(const QString& form, int) {
  opened << form;
  return nullptr;
}

bool StationTransport::Send(int card, const QString& host, quint16 port,
                            const QByteArray& datagram) {
  // Recorded before forwarding, so a datagram counts as sent even if the socket refuses it.
  // Without a forward target the send reports success.
  sent.push_back(datagram);
  return forward == nullptr || forward->Send(card, host, port, datagram);
}

StationFixture::StationFixture(StationFixtureOptions options)
    : clock_(StartClock(options.start)),
      data_root_(dir_.path()),
      activity_log_(data_root_, clock_),
      gpo_(outputs_, clock_),
      link_(settings_, clock_, transport_, bindings_,
            [this](const QString& line) { link_log_ << line; }),
      pc_clock_(clock_, clock_setter_, {}),
      rundown_log_(data_root_, clock_, settings_, live_),
      as_run_log_(data_root_, clock_),
      catalogue_(clock_),
      settings_path_(dir_.filePath(QStringLiteral("Cadmere.INI"))),
      users_path_(dir_.filePath(QStringLiteral("USER.INI"))),
      parts_{{{settings_, users_, hasher_, activity_log_, clock_, data_root_, tables_, registry_,
               knob_port_, gpo_, ui_, ui_, ui_, settings_path_, users_path_},
              bindings_,
              link_,
              reply_handlers_,
              pc_clock_,
              ui_},
             {rundowns_, rundown_log_, as_run_log_, replay_marks_},
             {catalogue_, categories_, catalogue_refresh_}} {
  // From here on `sim_` and `udp_` stay null for a fixture without a simulator, which Script and
  // the destructor check.
  if (options.simulator_channels <= 0) return;
  sim_ = std::make_unique<VideoServerSim>();
  sim_->KeepResends(false);
  for (int c = 1; c <= options.simulator_channels && c <= station::kChannelCount; ++c) {
    auto& s = settings_.ServerChannelSettings[static_cast<size_t>(c)];
    s.IpAddress = QStringLiteral("127.0.0.1");
    // The port is read from the running simulator, so it has to be created before the settings are
    // filled.
    s.Port = QString::number(sim_->port());
    s.ServerChannel = static_cast<std::int16_t>(c);
    s.NicCard = 1;
  }
  // The address stands at index 1 to match NicCard = 1 above.
  udp_ = std::make_unique<serverlink::UdpServerTransport>(std::array<QString, 5>{
      QString(), QStringLiteral("127.0.0.1"), QString(), QString(), QString()});
  QString error;
  if (!udp_->Bind(&error)) ADD_FAILURE() << "the link's sockets: " << error.toStdString();
  udp_->SetReceiver([this](const QHostAddress& address, quint16 port, const QByteArray& d) {
    link_.OnDatagram(address, port, d);
  });
  // Set last, once the receiver is in place, so that a reply to a forwarded datagram has somewhere
  // to go.
  transport_.forward = udp_.get();
}

StationFixture::~StationFixture() {
  // The link may still be handed datagrams while the sockets close.
  transport_.forward = nullptr;
  // The receiver captures `this` and calls the link, so it is dropped before any member is
  // destroyed.
  if (udp_) udp_->SetReceiver({});
}

void StationFixture::AddAdministratorAndOperator(bool log_in) {
  // The slot index is the user number, so logged_in_user = 1 means the administrator in slot 1.
  users_.slot[1] = {"Admin", QString(), foundation::kPrivilegeAdministrator};
  users_.slot[2] = {"Op", QString(), foundation::kPrivilegeOperator};
  if (log_in) users_.logged_in_user = 1;
}

void StationFixture::Script(const QString& script) {
  if (!sim_) {
    ADD_FAILURE() << "the fixture has no simulator";
    return;
  }
  QString error;
  if (!sim_->RunScript(script, &error)) ADD_FAILURE() << error.toStdString();
}

}  // namespace testing_peers
