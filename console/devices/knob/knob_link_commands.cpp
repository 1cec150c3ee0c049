#include "console/devices/knob/knob_link_commands.h"

#include <algorithm>

#include "platform/clock.h"

namespace devices {

SerialKnobInput::SerialKnobInput(QSerialPort& port, const platform::Clock& clock)
    : port_(port), clock_(clock) {
  ready_read_ = QObject::connect(&port_, &QSerialPort::readyRead, [this] {
    const qint64 end = port_.bytesAvailable();
    if (!marks_.empty() && end <= marks_.back().end) return;
    marks_.push_back({end, clock_.MonotonicMs()});
  });
  // What a closed port held is gone, and so are the places marked in it.
  about_to_close_ =
      QObject::connect(&port_, &QSerialPort::aboutToClose, [this] { marks_.clear(); });
}

SerialKnobInput::~SerialKnobInput() {
  QObject::disconnect(ready_read_);
  QObject::disconnect(about_to_close_);
}

QByteArray SerialKnobInput::ReadAll() {
  marks_.clear();
  return port_.isOpen() ? port_.readAll() : QByteArray();
}

std::vector<KnobPortInput::Arrival> SerialKnobInput::ReadAllAsItCame(std::int64_t now_ms) {
  std::vector<Mark> marks;
  marks.swap(marks_);
  const QByteArray all = port_.isOpen() ? port_.readAll() : QByteArray();
  std::vector<Arrival> arrivals;
  qint64 from = 0;
  for (const Mark& mark : marks) {
    const qint64 end = std::min<qint64>(mark.end, all.size());
    if (end <= from) continue;
    arrivals.push_back({all.mid(from, end - from), mark.came_ms});
    from = end;
  }
  // Bytes the port took in without a readyRead yet came no later than this read.
  if (from < all.size()) arrivals.push_back({all.mid(from), now_ms});
  return arrivals;
}

}  // namespace devices
