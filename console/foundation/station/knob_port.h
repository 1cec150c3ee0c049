#pragma once

// The serial port of the search knob (JLCooper) or the control panel (DNF ST300), one object
// for the console: the start-up opens it, the general settings dialog reopens it with new
// settings, and the knob and panel handling read it on their poll timers.

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <functional>

#include "console/foundation/loop_timer.h"

namespace foundation {
struct SettingsStore;
}

namespace platform {
class Clock;
}

namespace station {

inline constexpr int kKnobPollMs = 50;   // timeSK_JLC
inline constexpr int kPanelPollMs = 33;  // timeSK_DNF

class KnobPort : public QObject {
  Q_OBJECT
 public:
  // The poll timers count `clock`.
  explicit KnobPort(const platform::Clock& clock, QObject* parent = nullptr);
  ~KnobPort() override;

  struct OpenResult {
    bool opened = false;
    // The message for the operator when the port could not be opened; empty otherwise.
    QString failure_text;
  };

  // Applies the knob settings: closes the port when it is open; when Search_Knob_Enabled is on,
  // opens port Search_Knob_Com_Port with "38400,n,8,1" for the JLCooper knob or "38400,o,8,1"
  // for the panel and starts that type's poll timer (the other type's timer stops, so one parser
  // reads the port). When the port cannot be opened, Search_Knob_Enabled is switched off in
  // memory (the file is not written), no poll timer runs, and the failure text is returned.
  // With the knob off both timers stop.
  OpenResult Open(foundation::SettingsStore& settings);
  void Close();
  bool IsOpen() const { return port_.isOpen(); }
  bool IsJlcKnob() const { return jlc_; }

  QSerialPort& port() { return port_; }
  foundation::LoopTimer& jlc_poll_timer() { return jlc_timer_; }  // timeSK_JLC
  foundation::LoopTimer& dnf_poll_timer() { return dnf_timer_; }  // timeSK_DNF

  // Sends a frame to the knob: through the knob area's output queue when it has registered one
  // (QueueKnobOutput), else straight to the port. Nothing while the port is closed.
  void QueueOutput(const QByteArray& frame);

  // Registration points of the knob and panel handling.
  std::function<void()> jlc_tick;                       // every 50 ms while the knob runs
  std::function<void()> dnf_tick;                       // every 33 ms while the panel runs
  std::function<void(const QByteArray&)> queue_output;  // QueueKnobOutput
  std::function<void()> show_idle_banner;               // ShowKnobIdleBanner

 signals:
  // The port was opened, or closed, by Open or Close.
  void StateChanged(bool open);

 private:
  QSerialPort port_;
  foundation::LoopTimer jlc_timer_;
  foundation::LoopTimer dnf_timer_;
  bool jlc_ = true;
};

}  // namespace station
