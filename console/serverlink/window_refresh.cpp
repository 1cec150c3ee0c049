/*
 * Turns a channel's status record into the picture numbers, colours and captions that the windows
 * paint. The functions keep no state, so equal records give equal results and a window can compare
 * them with what it last painted. A status flag counts as set at -1, and a set flag selects the
 * picture one above the idle one, such as 36 instead of 35 for play.
 */
#include "console/serverlink/window_refresh.h"

namespace serverlink {

ServerWindowButtons ServerWindowButtonsFor(const ChannelStatusRecord& s, bool loop_armed) {
  ServerWindowButtons b;
  b.stop = s.Stopped == -1 ? 48 : 47;
  b.rewind = s.Rewinding == -1 ? 28 : 27;
  b.fast_forward = s.FastForward == -1 ? 24 : 23;
  b.record = s.Recording == -1 ? 44 : 43;
  b.play = s.Playing == -1 ? 36 : 35;
  b.servo = s.ServoLock == -1 ? Rgb{0, 255, 0} : Rgb{192, 192, 192};
  b.shuttle = s.ShuttleMode == -1 ? 4 : 3;
  b.jog = s.JogMode == -1 ? 4 : 3;
  b.var = s.VarMode == -1 ? 4 : 3;
  b.pause = s.Still == -1 ? 32 : 31;
  b.ee = s.EE == -1 ? QStringLiteral("In") : QStringLiteral("Out");
  // The lamps show a direction only while the channel is neither still nor stopped: 59 on the left
  // for reverse, 63 on the right for forward. Otherwise Reverse is ignored and the middle lamp
  // changes to 61.
  if (s.Still == 0 && s.Stopped == 0) {
    b.lamp_left = s.Reverse == -1 ? 59 : 58;
    b.lamp_right = s.Reverse == -1 ? 62 : 63;
    b.lamp_middle = 60;
  } else {
    b.lamp_left = 58;
    b.lamp_right = 62;
    b.lamp_middle = 61;
  }
  b.loop = loop_armed ? 106 : 105;
  return b;
}

FastMarkButtons FastMarkButtonsFor(const ChannelStatusRecord& s) {
  FastMarkButtons b;
  b.stop = s.Stopped == -1 ? 48 : 47;
  b.play = s.Playing == -1 ? 36 : 35;
  b.servo = s.ServoLock == -1 ? Rgb{0, 255, 0} : Rgb{192, 192, 192};
  b.pause = s.Still == -1 ? 32 : 31;
  return b;
}

StatusLabel ChannelStatusLabelFor(const ChannelStatusRecord& s) {
  // The whole word must match, including case; any other text, even an empty one, is cyan.
  const bool recording = s.StatusText == QStringLiteral("Recording");
  return {s.StatusText, recording ? Rgb{255, 0, 0} : Rgb{0, 255, 255}};
}

bool ServerWindowModeKnown(int mode) { return mode == 2 || mode == 4 || mode == 8; }

std::array<QString, 4> TimecodePieces(const QString& t) {
  // Each separator stays with the digits before it. mid() past the end gives an empty string, so a
  // short text leaves the last pieces empty, and characters after the eleventh are dropped.
  return {t.mid(0, 3), t.mid(3, 3), t.mid(6, 3), t.mid(9, 2)};
}

}  // namespace serverlink
