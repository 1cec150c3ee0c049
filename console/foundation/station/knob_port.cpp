/*
 * Opens and closes one serial port for either of two devices and runs the poll timer that matches
 * the device. Open starts with Close, so a reopen never leaves the old settings or the other timer
 * active. The timers and QueueOutput hand their work to callbacks registered from outside.
 */
#include "console/foundation/station/knob_port.h"

#include "console/foundation/settings_store.h"
#include "console/foundation/station/main_texts.h"

namespace station {

KnobPort::KnobPort(const platform::Clock& clock, QObject* parent)
    : QObject(parent), jlc_timer_(clock), dnf_timer_(clock) {
  jlc_timer_.setObjectName(QStringLiteral("timeSK_JLC"));
  jlc_timer_.setInterval(kKnobPollMs);
  dnf_timer_.setObjectName(QStringLiteral("timeSK_DNF"));
  dnf_timer_.setInterval(kPanelPollMs);
  connect(&jlc_timer_, &foundation::LoopTimer::timeout, this, [this] {
    // The callback is looked up at each tick, so it may be registered after the port opens;
    // calling an empty std::function would throw.
    if (jlc_tick) jlc_tick();
  });
  connect(&dnf_timer_, &foundation::LoopTimer::timeout, this, [this] {
    if (dnf_tick) dnf_tick();
  });
}

KnobPort::~KnobPort() { Close(); }

void KnobPort::Close() {
  jlc_timer_.stop();
  dnf_timer_.stop();
  // Remembered before closing, so that closing an already closed port emits no signal.
  const bool was_open = port_.isOpen();
  if (was_open) port_.close();
  port_.clearError();
  if (was_open) emit StateChanged(false);
}

KnobPort::OpenResult KnobPort::Open(foundation::SettingsStore& settings) {
  Close();
  OpenResult result;
  if (!settings.SearchKnobEnabled) return result;

  jlc_ = settings.SearchKnobType;
  const int port_number = settings.SearchKnobComPort;
  port_.setPortName(foundation::SerialDevicePath(settings, port_number));
  bool ok = !port_.portName().isEmpty() && port_.open(QIODevice::ReadWrite);
  if (ok) {
    ok = port_.setBaudRate(QSerialPort::Baud38400) && port_.setDataBits(QSerialPort::Data8) &&
         port_.setParity(jlc_ ? QSerialPort::NoParity : QSerialPort::OddParity) &&
         port_.setStopBits(QSerialPort::OneStop) &&
         port_.setFlowControl(QSerialPort::NoFlowControl);
  }
  if (!ok) {
    // Read before clearError, which resets the text.
    QString error = port_.errorString();
    if (port_.portName().isEmpty()) error = QStringLiteral("No such port");
    if (port_.isOpen()) port_.close();
    port_.clearError();
    // Changes the caller's settings, so a later Open with them returns early with neither success
    // nor failure text.
    settings.SearchKnobEnabled = false;
    result.failure_text = KnobPortFailureText(error, port_number);
    return result;
  }
  result.opened = true;
  if (jlc_) {
    jlc_timer_.start();
  } else {
    dnf_timer_.start();
  }
  // Sent last, so listeners find the port open and its timer running.
  emit StateChanged(true);
  return result;
}

void KnobPort::QueueOutput(const QByteArray& frame) {
  if (!port_.isOpen()) return;
  if (queue_output) {
    queue_output(frame);
    return;
  }
  port_.write(frame);
}

}  // namespace station
