#pragma once

// The VTRs as the list windows and the Fast Cue pad reach them: the device area's, joined by the
// composed console. A seam left empty knows no time code, no record or play, and sends nothing.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace windows {

struct VtrSeams {
  // VtrCurrentTimecode of a VTR; empty when none is known.
  std::function<QString(int vtr)> timecode;
  // The VTR's last status shows record / play.
  std::function<bool(int vtr)> recording;
  std::function<bool(int vtr)> playing;
  // VtrKnobMode of the VTR (nullptr for none).
  std::function<std::int16_t*(int vtr)> knob_mode;
  // A 9-pin command to the VTR through the device server, its checksum not yet added.
  std::function<void(int vtr, const QByteArray& command)> send;

  QString Timecode(int vtr) const { return timecode ? timecode(vtr) : QString(); }
  bool Recording(int vtr) const { return recording && recording(vtr); }
  bool Playing(int vtr) const { return playing && playing(vtr); }
  std::int16_t* KnobMode(int vtr) const { return knob_mode ? knob_mode(vtr) : nullptr; }
  void Send(int vtr, const QByteArray& command) const {
    if (send) send(vtr, command);
  }
};

}  // namespace windows
