/*
 * One pass runs the link's timers and then its sending; timer timeouts and the pacer both start
 * passes, while replies and the link's wake-up make the pacer reconsider its rest.
 */
#include "console/serverlink/server_link_driver.h"

#include "console/foundation/clock_timer.h"

namespace serverlink {

ServerLinkDriver::ServerLinkDriver(ServerLink& link, UdpServerTransport& transport)
    : link_(link),
      pacer_(
          link.Clock(), timer_, [this] { Pass(); }, [this] { return NextDueMs(); }) {
  transport.SetReceiver([this](const QHostAddress& source, quint16 port, const QByteArray& d) {
    link_.OnDatagram(source, port, d);
    // A reply frees its server's address for the commands waiting on it.
    pacer_.Recheck();
  });
  link_.SetWakeUp([this] { pacer_.Recheck(); });
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(1);
  connect(&timer_, &QTimer::timeout, this, [this] {
    Pass();
    pacer_.AfterPass();
  });
}

// The link's wake-up captures this driver, so it must not outlast it.
ServerLinkDriver::~ServerLinkDriver() { link_.SetWakeUp({}); }

void ServerLinkDriver::Pass() {
  const std::int64_t rest_from = pacer_.RestFromMs();
  // Keeps the round robin in step with elapsed time: resting from 100 to 110 skips 9 ticks, and
  // this pass is the tenth.
  if (rest_from >= 0) link_.SkipTicks(link_.Clock().MonotonicMs() - rest_from - 1);
  // Ticking before pumping lets an address freed by a last resend take a waiting command in the
  // same pass.
  link_.Tick();
  if (pc_clock_ != nullptr) pc_clock_->Tick();
  link_.Pump();
}

std::int64_t ServerLinkDriver::NextDueMs() {
  const std::int64_t pc_clock = pc_clock_ != nullptr ? pc_clock_->due_ms() : -1;
  return foundation::EarlierDue(link_.NextSendDueMs(), pc_clock);
}

void ServerLinkDriver::Start() { pacer_.Start(); }
void ServerLinkDriver::Stop() { pacer_.Stop(); }

}  // namespace serverlink
