#pragma once

// What every channel window (the server channel windows, the preview panel and each side of the
// fast mark tool) shows of its channel in the same texts: the time code in its four pieces and
// the loaded clip's ID, description, start, end, duration and time left. Each window's state
// takes these and adds its own.

#include <QString>
#include <array>

namespace windows {

struct ChannelClipTexts {
  std::array<QString, 4> timecode{QStringLiteral("00:"), QStringLiteral("00:"),
                                  QStringLiteral("00;"), QStringLiteral("00")};
  QString id;
  QString description;
  QString som = QStringLiteral("00:00:00;00");
  QString eom = QStringLiteral("00:00:00;00");
  QString duration = QStringLiteral("00:00:00;00");
  QString dur_rem = QStringLiteral("00:00:00;00");
};

}  // namespace windows
