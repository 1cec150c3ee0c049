#include "console/devices/knob_speed.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "console/devices/nine_pin.h"
#include "console/foundation/settings_rules.h"
#include "console/serverlink/speed_bytes.h"

namespace devices {
namespace {

// One table row: CMD-1 (0x21 with one speed byte, 0x22 with two) and the speed bytes.
struct Row {
  std::uint8_t cmd1;
  std::uint8_t s1;
  std::uint8_t s2;
};

// Forward sides, indexed by speed index 2..10 (entry 0 is index 2).
using ForwardSide = std::array<Row, 9>;

constexpr ForwardSide kServerVar = {{{0x22, 0x29, 0xA0},
                                     {0x22, 0x33, 0x43},
                                     {0x22, 0x38, 0xE6},
                                     {0x22, 0x3C, 0xE6},
                                     {0x22, 0x3F, 0xDC},
                                     {0x22, 0x42, 0x86},
                                     {0x22, 0x44, 0xAB},
                                     {0x22, 0x46, 0x86},
                                     {0x22, 0x48, 0x2A}}};

constexpr std::array<ForwardSide, 3> kServerShuttle = {{
    {{{0x22, 0x20, 0x00},
      {0x22, 0x2C, 0xBA},
      {0x22, 0x36, 0x5C},
      {0x22, 0x3F, 0xDC},
      {0x22, 0x49, 0xA0},
      {0x22, 0x56, 0x5C},
      {0x21, 0x5C, 0},
      {0x21, 0x63, 0},
      {0x22, 0x6C, 0xBA}}},
    {{{0x21, 0x2F, 0},
      {0x21, 0x3C, 0},
      {0x21, 0x46, 0},
      {0x21, 0x4F, 0},
      {0x21, 0x59, 0},
      {0x21, 0x66, 0},
      {0x21, 0x6B, 0},
      {0x21, 0x72, 0},
      {0x21, 0x79, 0}}},
    {{{0x21, 0x33, 0},
      {0x21, 0x40, 0},
      {0x21, 0x4A, 0},
      {0x21, 0x53, 0},
      {0x21, 0x5D, 0},
      {0x21, 0x6A, 0},
      {0x21, 0x6F, 0},
      {0x21, 0x76, 0},
      {0x21, 0x7F, 0}}},
}};

constexpr ForwardSide kVtrVar = {{{0x22, 0x29, 0xA0},
                                  {0x22, 0x33, 0x43},
                                  {0x22, 0x38, 0xE6},
                                  {0x22, 0x3C, 0xE6},
                                  {0x21, 0x40, 0},
                                  {0x22, 0x42, 0x86},
                                  {0x22, 0x44, 0xAB},
                                  {0x22, 0x46, 0x86},
                                  {0x22, 0x48, 0x2A}}};

constexpr ForwardSide kVtrShuttle = {{{0x22, 0x16, 0x5C},
                                      {0x22, 0x20, 0x00},
                                      {0x22, 0x2C, 0xBA},
                                      {0x22, 0x36, 0x5C},
                                      {0x22, 0x40, 0x00},
                                      {0x22, 0x49, 0xA0},
                                      {0x22, 0x56, 0x5C},
                                      {0x22, 0x60, 0x00},
                                      {0x22, 0x6C, 0xBA}}};

// Jog steps +1..+9, all two speed bytes (CMD-1 22).
using JogSide = std::array<std::array<std::uint8_t, 2>, 9>;
constexpr std::array<JogSide, 3> kServerJog = {{
    {{{0x16, 0x5C},
      {0x20, 0x00},
      {0x29, 0xA0},
      {0x2F, 0x43},
      {0x33, 0x43},
      {0x36, 0x5C},
      {0x38, 0xE6},
      {0x3C, 0xE6},
      {0x3F, 0xDC}}},
    {{{0x20, 0x00},
      {0x2F, 0x43},
      {0x36, 0x5C},
      {0x38, 0xE6},
      {0x3F, 0xDC},
      {0x43, 0x1A},
      {0x45, 0xA1},
      {0x47, 0xC6},
      {0x49, 0xA0}}},
    {{{0x20, 0x00},
      {0x36, 0x5C},
      {0x3F, 0xDC},
      {0x45, 0xA1},
      {0x47, 0xC6},
      {0x49, 0xA0},
      {0x51, 0x42},
      {0x53, 0x42},
      {0x5C, 0xE5}}},
}};
constexpr JogSide kVtrJog = {{{0x16, 0x5C},
                              {0x1C, 0xE6},
                              {0x20, 0x00},
                              {0x29, 0xA0},
                              {0x2F, 0x43},
                              {0x33, 0x43},
                              {0x36, 0x5C},
                              {0x38, 0xE6},
                              {0x3C, 0xE6}}};

constexpr std::uint8_t kJogForward = 0x11;
constexpr std::uint8_t kVarForward = 0x12;
constexpr std::uint8_t kShuttleForward = 0x13;
// The reverse side of each command: CMD-2 one column on (11 -> 21, 12 -> 22, 13 -> 23).
constexpr std::uint8_t kReverse = 0x10;

QByteArray Command(std::uint8_t cmd1, std::uint8_t cmd2, std::uint8_t s1, std::uint8_t s2) {
  QByteArray c;
  c += char(cmd1);
  c += char(cmd2);
  c += char(s1);
  if (cmd1 == 0x22) c += char(s2);
  return c;
}

// The command of a speed-index table: standstill for index 1, the forward side for 2..10, the
// mirrored side for 12..20.
QByteArray FromSpeedTable(const ForwardSide& side, std::uint8_t cmd2, int speed_index) {
  if (speed_index == 0) speed_index = 1;
  if (speed_index < 1 || speed_index > 20 || speed_index == 11) return {};
  if (speed_index == 1) return Command(0x21, cmd2, 0, 0);
  const bool reverse = speed_index >= 12;
  const int forward_index = reverse ? 22 - speed_index : speed_index;
  const Row& row = side[static_cast<size_t>(forward_index - 2)];
  return Command(row.cmd1, static_cast<std::uint8_t>(cmd2 + (reverse ? kReverse : 0)), row.s1,
                 row.s2);
}

QByteArray FromJogTable(const JogSide& side, int step) {
  step = std::clamp(step, -9, 9);
  if (step == 0) return Command(0x21, kJogForward, 0, 0);
  const auto& bytes = side[static_cast<size_t>(std::abs(step) - 1)];
  return Command(0x22, static_cast<std::uint8_t>(kJogForward + (step < 0 ? kReverse : 0)), bytes[0],
                 bytes[1]);
}

bool ValidSetting(int setting) { return setting >= 0 && setting <= 2; }

}  // namespace

QByteArray ServerVarCommand(int speed_index) {
  return FromSpeedTable(kServerVar, kVarForward, speed_index);
}

QByteArray ServerShuttleCommand(int range, int speed_index) {
  if (!ValidSetting(range)) return {};
  return FromSpeedTable(kServerShuttle[static_cast<size_t>(range)], kShuttleForward, speed_index);
}

QByteArray ServerJogCommand(int jog_speed, int step) {
  if (!ValidSetting(jog_speed)) return {};
  return FromJogTable(kServerJog[static_cast<size_t>(jog_speed)], step);
}

QByteArray VtrVarCommand(int speed_index) {
  return AppendNinePinChecksum(FromSpeedTable(kVtrVar, kVarForward, speed_index));
}

QByteArray VtrShuttleCommand(int speed_index) {
  return AppendNinePinChecksum(FromSpeedTable(kVtrShuttle, kShuttleForward, speed_index));
}

QByteArray VtrJogCommand(int step) { return AppendNinePinChecksum(FromJogTable(kVtrJog, step)); }

QByteArray ServerKnobCommand(int mode, int jog_speed, int range, int position, int step) {
  switch (mode) {
    case kKnobModeJog:
      return ServerJogCommand(jog_speed, step);
    case kKnobModeShuttle:
      return ServerShuttleCommand(range, position);
    case kKnobModeVar:
      return ServerVarCommand(position);
    default:
      return {};
  }
}

QByteArray VtrKnobCommand(int mode, int position, int step) {
  switch (mode) {
    case kKnobModeJog:
      return VtrJogCommand(step);
    case kKnobModeShuttle:
      return VtrShuttleCommand(position);
    case kKnobModeVar:
      return VtrVarCommand(position);
    default:
      return {};
  }
}

int TBarPercent(int position, bool curve_a) {
  if (position <= 0) return 0;
  if (curve_a) {
    if (position <= 55) {
      return std::min(100, static_cast<int>(foundation::RoundHalfEven(position * 1.8181)));
    }
    return position <= 60 ? 100 : 200;
  }
  if (position <= 50) return 2 * position;
  if (position <= 58) return 100;
  if (position >= 62) return 200;
  return 125 + (position - 59) * 25;  // 59..61: 125, 150, 175
}

QByteArray TBarToVarSpeedCommand(int channel, int position, bool forward, bool curve_a,
                                 serverlink::ChannelStatusTable& status) {
  QByteArray command;
  command += char(0x21);
  command += char(forward ? 0x12 : 0x22);
  if (position < 0) return command;
  command += serverlink::SpeedPercentToSpeedBytes(TBarPercent(position, curve_a), channel, status);
  return command;
}

QByteArray FastSearchSpeedBytes(int search_knob_speed) {
  static constexpr std::array<std::array<std::uint8_t, 2>, 5> kSpeeds = {
      {{0x40, 0x00}, {0x49, 0xA0}, {0x53, 0x42}, {0x5C, 0xE5}, {0x66, 0x86}}};
  if (search_knob_speed < 0 || search_knob_speed > 4) return {};
  const auto& s = kSpeeds[static_cast<size_t>(search_knob_speed)];
  QByteArray bytes;
  bytes += char(s[0]);
  bytes += char(s[1]);
  return bytes;
}

}  // namespace devices
