#include "console/devices/panel_frames.h"

#include <QString>

#include "platform/text.h"

namespace devices {
namespace {

constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;

// Row bit (key byte 1) and column bit (key byte 2) of each key, in key order.
struct MatrixPosition {
  std::uint8_t row;
  std::uint8_t column;
};
constexpr std::array<MatrixPosition, kPanelKeyCount> kKeyMatrix = {{
    {0, 3}, {1, 3}, {2, 3}, {3, 3},          // SelectA..SelectD
    {0, 2},                                  // TimecodeEntry
    {2, 2}, {5, 2}, {6, 2},                  // PreviousBank, NextBank, Recall
    {3, 2},                                  // BankDisplay
    {4, 0}, {5, 0}, {3, 0},                  // Escape, Jog, Shuttle
    {1, 2},                                  // GotoLive
    {5, 1}, {6, 1},                          // PlayReverse, Pause
    {6, 0},                                  // FastSearch
    {0, 1}, {1, 1}, {2, 1}, {3, 1},          // Rewind, FastForward, Stop, Play
    {7, 0},                                  // Var
    {0, 0}, {1, 0}, {2, 0},                  // Cue, MarkIn, MarkOut
    {4, 1},                                  // SaveClip
    {7, 3}, {7, 4},                          // Enter, Clear
    {6, 4}, {6, 3}, {4, 4}, {5, 4}, {5, 3},  // Digit0..Digit4
    {1, 4}, {3, 4}, {4, 3}, {0, 4}, {2, 4},  // Digit5..Digit9
}};

// Lamp byte (0 = A) and bit of each lamp, in lamp order.
struct LampPosition {
  std::uint8_t byte;
  std::uint8_t bit;
};
constexpr std::array<LampPosition, kPanelLampCount> kLampBits = {{
    {0, 6}, {1, 1}, {2, 6}, {2, 7},  // SelectA..SelectD
    {1, 2},                          // TimecodeEntry
    {1, 3}, {1, 4}, {1, 5},          // PreviousBank, NextBank, Recall
    {1, 6},                          // BankDisplay
    {1, 7}, {2, 0}, {2, 1},          // Escape, Jog, Shuttle
    {0, 5},                          // GotoLive
    {0, 7}, {1, 0},                  // PlayReverse, Pause
    {2, 5},                          // FastSearch
    {0, 0}, {0, 1}, {0, 2}, {0, 3},  // Rewind, FastForward, Stop, Play
    {0, 4},                          // Var
    {2, 2}, {2, 3}, {2, 4},          // Cue, MarkIn, MarkOut
}};

// The shuttle ring: the highest position of each speed index's span.
struct RingSpan {
  int last;
  int index;
};
constexpr RingSpan kRingSpans[] = {
    {0, 1},    {3, 2},    {6, 3},    {9, 4},    {13, 5},   {17, 6},   {21, 7},
    {25, 8},   {29, 9},   {40, 10},  {89, 0},   {98, 12},  {102, 13}, {106, 14},
    {110, 15}, {114, 16}, {118, 17}, {121, 18}, {124, 19}, {127, 20},
};

// The jog knob's plain key codes, key 0..19. Key 8 releases with 6B; its set code is 4B.
constexpr std::array<std::uint8_t, 20> kKnobPlainCodes = {
    0x00, 0x01, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x6B, 0x0C,
    0x0D, 0x0E, 0x0F, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,
};
constexpr std::uint8_t kKey8SetCode = 0x4B;

// Blanks (only blanks) off both ends.
QStringView TrimBlanks(QStringView text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first);
}

}  // namespace

PanelKeyRecord DecodePanelKeys(QByteArrayView key_bytes) {
  PanelKeyRecord keys{};
  if (key_bytes.size() < 2) return keys;
  const auto rows = static_cast<std::uint8_t>(key_bytes[0]);
  const auto columns = static_cast<std::uint8_t>(key_bytes[1]);
  for (int n = 0; n < kPanelKeyCount; ++n) {
    const MatrixPosition p = kKeyMatrix[static_cast<size_t>(n)];
    keys[static_cast<size_t>(n)] = ((rows >> p.row) & 1) != 0 && ((columns >> p.column) & 1) != 0;
  }
  return keys;
}

QByteArray BuildPanelModeFrame(bool jog, bool var, std::int16_t& panel_wheel_mode) {
  const std::int16_t mode = var ? 2 : (jog ? 1 : 0);
  panel_wheel_mode = mode;
  QByteArray frame;
  frame += kStx;
  frame += char(0x03);
  frame += 'M';
  frame += char(mode == 1 ? 1 : 3);
  frame += char(mode);
  frame += kEtx;
  return frame;
}

QByteArray BuildPanelDisplayFrame(QStringView text, int line) {
  const QStringView trimmed = TrimBlanks(text);
  QString field;
  if (trimmed.size() > 20) {
    field = trimmed.left(20).toString();
  } else {
    field = QString(20, u' ');
    // Position 11 - n div 2, counted from 1.
    const qsizetype start = 10 - trimmed.size() / 2;
    field.replace(start, trimmed.size(), trimmed.toString());
  }
  QByteArray frame;
  frame += kStx;
  frame += char(0x16);
  frame += 'D';
  frame += char(line);
  frame += platform::ToAnsi(field);
  frame += kEtx;
  return frame;
}

QByteArray BuildPanelLampFrame(const PanelLampRecord& lamps) {
  std::array<std::uint8_t, 3> bytes{};
  for (int n = 0; n < kPanelLampCount; ++n) {
    if (!lamps[static_cast<size_t>(n)]) continue;
    const LampPosition p = kLampBits[static_cast<size_t>(n)];
    bytes[p.byte] = static_cast<std::uint8_t>(bytes[p.byte] | (1u << p.bit));
  }
  QByteArray frame;
  frame += kStx;
  frame += char(0x04);
  frame += 'L';
  for (std::uint8_t b : bytes) frame += char(b);
  frame += kEtx;
  return frame;
}

PanelWheelValue PanelWheelFromByte(std::uint8_t w) {
  if (w == 0) return {0, 1};
  if (w <= 15) {
    const int step = (w + 1) / 2;
    return {step, step + 1};
  }
  if (w <= 127) return {9, 10};
  if (w <= 240) return {-9, 12};
  const int back = (256 - w + 1) / 2;
  return {-back, 21 - back};
}

int ShuttleRingSpeedIndex(int position) {
  if (position < 0) return 0;
  for (const RingSpan& span : kRingSpans) {
    if (position <= span.last) return span.index;
  }
  return 0;
}

std::optional<KnobKeyCode> DecodeKnobKeyCode(std::uint8_t code) {
  for (int key = 0; key < static_cast<int>(kKnobPlainCodes.size()); ++key) {
    const std::uint8_t plain = kKnobPlainCodes[static_cast<size_t>(key)];
    const std::uint8_t set = key == 8 ? kKey8SetCode : static_cast<std::uint8_t>(plain | 0x40);
    if (code == set) return KnobKeyCode{key, true};
    if (code == plain) return KnobKeyCode{key, false};
  }
  return std::nullopt;
}

QByteArray BuildKnobDisplayFrame(QStringView line16) {
  QString line = line16.left(16).toString();
  if (line.size() < 16) line += QString(16 - line.size(), u' ');
  QByteArray frame;
  frame += char(0xA0);
  frame += char(0x00);
  frame += platform::ToAnsi(line);
  return frame;
}

}  // namespace devices
