#include "testing/knob_panel_peer.h"

#include <map>

namespace testing_peers {
namespace {

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

QByteArray Frame(char letter, const QByteArray& data) {
  QByteArray f;
  f += char(0x02);
  f += char(data.size() + 1);
  f += letter;
  f += data;
  f += char(0x03);
  return f;
}

// The panel's key matrix as the panel sees it: key row bit (byte 1), key column bit (byte 2).
const std::map<QString, std::pair<int, int>>& Matrix() {
  static const std::map<QString, std::pair<int, int>> m = {
      {"Cue", {0, 0}},          {"Rewind", {0, 1}},      {"TimecodeEntry", {0, 2}},
      {"SelectA", {0, 3}},      {"Digit8", {0, 4}},      {"MarkIn", {1, 0}},
      {"FastForward", {1, 1}},  {"GotoLive", {1, 2}},    {"SelectB", {1, 3}},
      {"Digit5", {1, 4}},       {"MarkOut", {2, 0}},     {"Stop", {2, 1}},
      {"PreviousBank", {2, 2}}, {"SelectC", {2, 3}},     {"Digit9", {2, 4}},
      {"Shuttle", {3, 0}},      {"Play", {3, 1}},        {"BankDisplay", {3, 2}},
      {"SelectD", {3, 3}},      {"Digit6", {3, 4}},      {"Escape", {4, 0}},
      {"SaveClip", {4, 1}},     {"Digit7", {4, 3}},      {"Digit2", {4, 4}},
      {"Jog", {5, 0}},          {"PlayReverse", {5, 1}}, {"NextBank", {5, 2}},
      {"Digit4", {5, 3}},       {"Digit3", {5, 4}},      {"FastSearch", {6, 0}},
      {"Pause", {6, 1}},        {"Recall", {6, 2}},      {"Digit1", {6, 3}},
      {"Digit0", {6, 4}},       {"Var", {7, 0}},         {"Enter", {7, 3}},
      {"Clear", {7, 4}},
  };
  return m;
}

// The knob's plain key codes, keys 0..19.
constexpr std::uint8_t kPlain[20] = {0x00, 0x01, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x6B, 0x0C,
                                     0x0D, 0x0E, 0x0F, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A};

}  // namespace

QByteArray KnobPanelPeer::PanelKeyBytes(std::uint8_t rows, std::uint8_t columns) {
  QByteArray data;
  data += char(rows);
  data += char(columns);
  return Frame('K', data);
}

QByteArray KnobPanelPeer::PanelKeys(const QStringList& keys) {
  std::uint8_t rows = 0;
  std::uint8_t columns = 0;
  for (const QString& k : keys) {
    const auto it = Matrix().find(k);
    if (it == Matrix().end()) continue;
    rows = std::uint8_t(rows | (1 << it->second.first));
    columns = std::uint8_t(columns | (1 << it->second.second));
  }
  return PanelKeyBytes(rows, columns);
}

QByteArray KnobPanelPeer::PanelTBar(std::uint8_t position) {
  return Frame('T', QByteArray(1, char(position)));
}

QByteArray KnobPanelPeer::PanelWheel(std::uint8_t value) {
  return Frame('W', QByteArray(1, char(value)));
}

QByteArray KnobPanelPeer::PanelShort(std::uint8_t code) {
  QByteArray f("\x02\x01", 2);
  f += char(code);
  f += char(0x03);
  return f;
}

QByteArray KnobPanelPeer::KnobKey(int key, bool pressed) {
  if (key < 0 || key >= 20) return {};
  std::uint8_t code = kPlain[key];
  if (pressed) code = key == 8 ? 0x4B : std::uint8_t(code | 0x40);
  QByteArray m;
  m += char(0x80);
  m += char(code);
  return m;
}

QByteArray KnobPanelPeer::KnobJog(int step) {
  QByteArray m;
  m += char(0x81);
  m += char(step >= 0 ? step : 128 + step);
  return m;
}

QByteArray KnobPanelPeer::KnobRing(std::uint8_t position) {
  QByteArray m;
  m += char(0x82);
  m += char(position);
  return m;
}

QStringList KnobPanelPeer::PanelFramesWritten() const {
  QStringList frames;
  const QByteArray& r = received();
  qsizetype at = 0;
  while (at + 2 < r.size()) {
    if (r[at] != 0x02) {
      ++at;
      continue;
    }
    const qsizetype length = static_cast<std::uint8_t>(r[at + 1]) + 3;
    if (at + length > r.size()) break;
    frames << Hex(r.mid(at, length));
    at += length;
  }
  return frames;
}

QStringList KnobPanelPeer::KnobFramesWritten() const {
  QStringList frames;
  const QByteArray& r = received();
  qsizetype at = 0;
  while (at + 1 < r.size()) {
    const auto b = static_cast<std::uint8_t>(r[at]);
    if (b == 0x8F && static_cast<std::uint8_t>(r[at + 1]) == 0xFF) {
      frames << Hex(r.mid(at, 2));
      at += 2;
    } else if (b == 0xA0 && r[at + 1] == 0x00 && at + 18 <= r.size()) {
      frames << Hex(r.mid(at, 18));
      at += 18;
    } else {
      ++at;
    }
  }
  return frames;
}

}  // namespace testing_peers
