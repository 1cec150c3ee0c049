#pragma once

// What the transport controls of a server channel window and a fast-mark window show for a
// channel's status: pictures of the button image list by index, colours and captions. The
// windows paint them (and skip a picture that did not change).

#include <QString>
#include <array>

#include "console/serverlink/audio_meters.h"
#include "console/serverlink/channel_status_record.h"

namespace serverlink {

struct ServerWindowButtons {
  int stop = 47, rewind = 27, fast_forward = 23, record = 43, play = 35;
  Rgb servo{192, 192, 192};
  int shuttle = 3, jog = 3, var = 3, pause = 31;
  QString ee;  // "In" / "Out"
  int lamp_left = 58, lamp_right = 62, lamp_middle = 61;
  int loop = 105;
  friend bool operator==(const ServerWindowButtons&, const ServerWindowButtons&) = default;
};

struct FastMarkButtons {
  int stop = 47, play = 35;
  Rgb servo{192, 192, 192};
  int pause = 31;
  friend bool operator==(const FastMarkButtons&, const FastMarkButtons&) = default;
};

struct StatusLabel {
  QString text;
  Rgb colour;
  friend bool operator==(const StatusLabel&, const StatusLabel&) = default;
};

ServerWindowButtons ServerWindowButtonsFor(const ChannelStatusRecord& status, bool loop_armed);
FastMarkButtons FastMarkButtonsFor(const ChannelStatusRecord& status);
// The fast-mark record label: the status word, red while recording, else cyan.
StatusLabel ChannelStatusLabelFor(const ChannelStatusRecord& status);
// Whether the fader panel shows the two-channel picture (mode 2) or faders 3 and 4 (4 and 8);
// false for any other mode, which leaves the panel as it is.
bool ServerWindowModeKnown(int mode);

// The four pieces of a time-code text for the four-label displays: characters 1-3, 4-6, 7-9
// and 10-11 ("10:", "00:", "05;", "12").
std::array<QString, 4> TimecodePieces(const QString& timecode);

}  // namespace serverlink
