/*
 * Turns three-byte frame counts into time-code texts and steps a clip ID to the next of its
 * series. FrameBytesToTimecode divides by a whole rate, or for code 1 takes off hours, minutes and
 * seconds at 29.97 fps. AddFrameBytesToTimecode hands the other codes to it; for code 1 it moves a
 * clock on from the start and counts the elapsed units beside it. NextClipId shares nothing with
 * them.
 */
#include "console/serverlink/frame_count_timecode.h"

#include <cmath>

#include "console/foundation/settings_rules.h"

namespace serverlink {

namespace {

// Pads but never cuts: 100 hours print as 100.
QString TwoDigits(long long value) {
  return value < 10 && value >= 0 ? QStringLiteral("0") + QString::number(value)
                                  : QString::number(value);
}

QString FormatTimecode(long long hours, long long minutes, long long seconds, long long frames) {
  return TwoDigits(hours) + u':' + TwoDigits(minutes) + u':' + TwoDigits(seconds) + u';' +
         TwoDigits(frames);
}

bool FrameCount(QByteArrayView bytes, long long* count) {
  if (bytes.size() < 3) return false;
  *count = static_cast<std::uint8_t>(bytes[0]) + 256LL * static_cast<std::uint8_t>(bytes[1]) +
           65536LL * static_cast<std::uint8_t>(bytes[2]);
  return true;
}

int WholeRate(std::int16_t rate_code) {
  switch (rate_code) {
    case 0:
      return 30;
    case 2:
      return 25;
    case 3:
    case 4:
      return 24;
    // Code 1 ends here too; the callers tell it from the unknown codes.
    default:
      return 0;
  }
}

int TimecodeField(const QString& text, int position) {
  bool ok = false;
  const int value = text.mid(position, 2).toInt(&ok);
  return ok ? value : 0;
}

// The running position of AddFrameBytesToTimecode; carries upward like a clock.
struct Position {
  int h = 0, m = 0, s = 0, f = 0;
  void Hour() { h = h + 1 > 23 ? 0 : h + 1; }
  void Minute() {
    if (++m > 59) {
      m = 0;
      Hour();
    }
  }
  void Second() {
    if (++s > 59) {
      s = 0;
      Minute();
    }
  }
  void Frame() {
    if (++f > 29) {
      f = 0;
      Second();
    }
  }
  // Minutes 0, 10, 20, 30, 40 and 50 keep their frame numbers 0 and 1.
  bool DroppingMinute() const { return m % 10 != 0; }
};

}  // namespace

QString FrameBytesToTimecode(std::int16_t rate_code, QByteArrayView frame_bytes) {
  long long count = 0;
  if (!FrameCount(frame_bytes, &count)) return QStringLiteral("00:00:00;00");
  long long hours = 0, minutes = 0, seconds = 0, frames = 0;
  if (const int r = WholeRate(rate_code); r != 0) {
    hours = count / (3600LL * r);
    count %= 3600LL * r;
    minutes = count / (60LL * r);
    count %= 60LL * r;
    seconds = count / r;
    frames = count % r;
  } else if (rate_code == 1) {
    double n = static_cast<double>(count);
    while (n >= 107892) {
      ++hours;
      n -= 107892;
    }
    while (n >= 1798.2) {
      ++minutes;
      n -= 1798.2;
    }
    while (n >= 29.97) {
      ++seconds;
      n -= 29.97;
    }
    frames = static_cast<long long>(std::nearbyint(n));  // halves to even (default rounding)
    // A remainder of 29.6 rounds to 30, which is no frame number, so it is held at 29.
    if (n > 29.5) frames = 29;
  }
  return FormatTimecode(hours, minutes, seconds, frames);
}

QString AddFrameBytesToTimecode(std::int16_t rate_code, const QString& start,
                                QByteArrayView frame_bytes) {
  long long n = 0;
  if (!FrameCount(frame_bytes, &n)) return QStringLiteral("00:00:00;00");
  if (rate_code != 1) return FrameBytesToTimecode(rate_code, frame_bytes);

  Position pos{TimecodeField(start, 0), TimecodeField(start, 3), TimecodeField(start, 6),
               TimecodeField(start, 9)};
  long long hours = 0, minutes = 0, seconds = 0, frames = 0;
  // An hour has 6 minutes of 1800 frames and 54 of 1798, which makes 107892.
  while (n >= 107892) {
    n -= 107892;
    ++hours;
    pos.Hour();
  }
  for (;;) {
    const int take = pos.DroppingMinute() ? 1798 : 1800;
    if (n < take) break;
    n -= take;
    ++minutes;
    pos.Minute();
  }
  for (;;) {
    // The first second of a dropping minute lacks two numbers and holds 28 frames.
    const int take = (pos.DroppingMinute() && pos.s == 0) ? 28 : 30;
    if (n < take) break;
    n -= take;
    ++seconds;
    pos.Second();
  }
  for (;;) {
    // Skipped numbers move the result on without using up a frame: one frame from 00:00:59;29
    // gives 00:00:00;03.
    if (pos.DroppingMinute() && pos.s == 0 && (pos.f == 0 || pos.f == 1)) {
      ++frames;
      pos.Frame();
    } else if (n >= 1) {
      --n;
      ++frames;
      pos.Frame();
    } else {
      break;
    }
  }
  return FormatTimecode(hours, minutes, seconds, frames);
}

QString NextClipId(const QString& raw_id, int server_id_length) {
  QString id = raw_id;
  id.replace(QChar(0), QChar(' '));
  id = id.trimmed();
  if (id.isEmpty() || server_id_length <= 0) return {};

  int p = 0;
  // A final 0 is handled apart because the loop below stops at the value 0 and would find no
  // number: CLIP10 becomes CLIP11.
  if (id.endsWith(u'0')) {
    id[id.size() - 1] = u'1';
  } else {
    double v = 0;
    // Widens the number leftwards while it still reads as positive. TAKE09 ends with v = 9 and p =
    // 5, so the leading zero is replaced too and TAKE10 results.
    for (qsizetype k = id.size(); k >= 1; --k) {
      const double value = foundation::LeadingNumber(id.mid(k - 1));
      if (value <= 0) break;
      v = value;
      p = static_cast<int>(k);
    }
    if (p > 0) {
      id = id.left(p - 1) + QString::number(v + 1, 'g', 15);
    } else if (id.size() < server_id_length) {
      id += u'1';
    } else {
      id = id.left(server_id_length - 1) + u'1';
    }
  }
  // ABCDEFG9 has grown to ABCDEFG10 here; dropping the G keeps the new number whole.
  if (id.size() > server_id_length && p > 1) id.remove(p - 2, 1);
  if (id.size() > server_id_length) id = id.left(server_id_length);
  return id;
}

}  // namespace serverlink
