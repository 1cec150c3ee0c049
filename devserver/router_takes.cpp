/*
 * Turns a console's fixed-position take text into the command bytes of one router format.
 * BuildRouterTakeCommand parses the text once with ParseRouterTake and hands the same
 * RouterTakeRequest to the builder chosen by protocol number. The request keeps numbers as the
 * console counts them, from 1, and each builder decides whether to send them as they are or less
 * one. The builders share no state, only the helpers for number fields, hexadecimal and checksums.
 * They differ in field order, in how levels are carried and in which bytes the checksum covers, so
 * a rule from one format must not be assumed for another.
 */
#include "devserver/router_takes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "console/foundation/settings_rules.h"
#include "devserver/blank_trim.h"
#include "platform/text.h"

namespace devserver {
namespace {

constexpr char kSoh = 0x01, kStx = 0x02, kEtx = 0x03, kEot = 0x04, kDle = 0x10, kSyn = 0x16,
               kTab = 0x09, kCr = 0x0D, kLf = 0x0A;

// The index is the protocol number less one: index 12 holds protocol 13, the same number
// BuildRouterTakeCommand switches on. Moving an entry would show one protocol's name while
// another's command is built.
constexpr const char* kProtocolTexts[kRouterProtocolCount] = {"Tirsek (Ostrel)",
                                                              "Image",
                                                              "Utah",
                                                              "ProBel (Matrix 1)",
                                                              "Sony",
                                                              "ZAM",
                                                              "GVG 7000",
                                                              "BTS",
                                                              "PESA 4 Level",
                                                              "PESA 6 Level",
                                                              "ES Bus",
                                                              "NVision",
                                                              "ProBel (Matrix 0)",
                                                              "VideoQuip S-103",
                                                              "Evertz / Quartz",
                                                              "ProBel 02 Protocol",
                                                              "GVG Native Protocol",
                                                              "Utah Zero Based",
                                                              "Utah AVS-1",
                                                              "Evertz 16 Levels"};

// Positions count from 1: position 11 with length 4 reads indexes 10 to 13. A take that ends
// inside the field yields the part that is there.
QByteArray Field(const QByteArray& take, int position, int length) {
  if (take.size() < position) return QByteArray();
  return take.mid(position - 1, length);
}

// The decimal value at the start of a four-character field. Consoles count from 1, so a field
// that reads below 0 (only a damaged take holds one) counts as 0.
std::int16_t NumberField(const QByteArray& field) {
  const double v = foundation::RoundHalfEven(foundation::LeadingNumber(QString::fromLatin1(field)));
  // Written as a negated range so that a NaN also becomes 0; tests for below 0 or above 32767
  // would let it through to the cast.
  if (!(v >= 0.0 && v <= 32767.0)) return 0;
  return static_cast<std::int16_t>(v);
}

// Routers that count from 0 get the console's number less one; a take for "number 0" (which
// no console sends) addresses the first crosspoint rather than wrapping round.
int LessOne(int n) { return std::max(n - 1, 0); }

QByteArray Decimal(int n) { return QByteArray::number(n); }

// Three digits with leading zeros; a value of 1000 or more leaves the field out.
QByteArray ThreeDigit(int n) {
  if (n >= 1000) return QByteArray();
  return QByteArray::number(n).rightJustified(3, '0');
}

QByteArray Hex(int n) { return QByteArray::number(n, 16).toUpper(); }

QByteArray Hex2(int byte) {
  // The mask lets a negative char from TwosComplement print as two digits: BA held in a signed
  // char is -70, and masking brings back BA.
  return QByteArray::number(byte & 0xFF, 16).toUpper().rightJustified(2, '0');
}

int SumOf(const QByteArray& bytes, qsizetype from, qsizetype to_exclusive) {
  int sum = 0;
  // Without the cast, bytes above 7F would count as negative wherever char is signed, and sums
  // wider than one byte would come out wrong.
  for (qsizetype i = from; i < to_exclusive; ++i) sum += static_cast<std::uint8_t>(bytes[i]);
  return sum;
}

char Byte(int value) { return static_cast<char>(value & 0xFF); }

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(values.size()));
  for (const int v : values) bytes += Byte(v);
  return bytes;
}

// The byte that brings the total to 0 modulo 256: a sum of 62 hex gives 9E. The outer mask turns
// 256 into 0 when the sum is already a multiple of 256.
char TwosComplement(int sum) { return Byte((256 - (sum & 0xFF)) & 0xFF); }

}  // namespace

QString RouterProtocolText(int protocol) {
  if (protocol < 1 || protocol > kRouterProtocolCount) return QString();
  return QString::fromLatin1(kProtocolTexts[protocol - 1]);
}

bool RouterTakeRequest::AnyLevel() const {
  return std::any_of(levels.begin(), levels.end(), [](bool b) { return b; });
}

RouterTakeRequest ParseRouterTake(const QByteArray& take) {
  RouterTakeRequest r;
  for (int level = 0; level < kRouterLevelCount; ++level) {
    // The level digits sit at indexes 2 to 9, and the size test comes first so that a short take
    // is not read past its end. For "C 1" only level 1 is active. A character other than '1' means
    // inactive.
    r.levels[static_cast<std::size_t>(level)] = take.size() >= 3 + level && take[2 + level] == '1';
  }
  r.source = NumberField(Field(take, 11, 4));
  r.destination = NumberField(Field(take, 15, 4));
  r.source_label = TrimBlanks(Field(take, 19, 8));
  r.destination_label = TrimBlanks(Field(take, 27, 8));
  return r;
}

QString FormatHex4(std::int16_t value) {
  // The cast to unsigned keeps a negative value at four digits, and toUpper is needed because arg
  // writes hexadecimal letters in lower case.
  return QStringLiteral("%1").arg(static_cast<std::uint16_t>(value), 4, 16, QChar(u'0')).toUpper();
}

QByteArray BuildOstrelTake(const RouterTakeRequest& take) {
  QByteArray c = "@ X:";
  for (int level = 0; level < kRouterLevelCount; ++level) {
    // Levels are written as digits from 0, so active levels 1 and 3 give "02"; with none active
    // the part before the slash stays empty.
    if (take.levels[static_cast<std::size_t>(level)]) c += Decimal(level);
  }
  // Destination goes before source, both less one and without padding: destination 16 and source
  // 11 give "/F,A".
  c += '/' + Hex(LessOne(take.destination)) + ',' + Hex(LessOne(take.source)) + kCr;
  return c;
}

QByteArray BuildImageTake(const RouterTakeRequest& take) {
  // The take carries labels of up to eight characters, but the message has fields of seven.
  // rightJustified pads without cutting, so a longer label would shift the fields after it.
  if (take.source_label.size() > 7 || take.destination_label.size() > 7) return QByteArray();
  const auto label = [](const QByteArray& l) {
    return platform::ToAnsi(platform::FromAnsi(l).toUpper()).rightJustified(7, ' ');
  };
  QByteArray data = "6," + label(take.destination_label);
  // The source label is sent five times after the destination, whatever levels the take marks.
  for (int i = 0; i < 5; ++i) data += ',' + label(take.source_label);
  QByteArray c;
  c += kSyn;
  // Labels are padded, so data has a fixed size: 2 + 7 + 5 * 8 = 49 bytes, sent as "31".
  c += Hex2(static_cast<int>(data.size()));
  c += kStx;
  c += data;
  c += kEtx;
  // The sum starts after SYN and takes in the length digits, STX, data and ETX, so it must be
  // computed before the CR is added.
  c += FormatHex4(static_cast<std::int16_t>(SumOf(c, 1, c.size()) & 0xFFFF)).toLatin1();
  c += kCr;
  return c;
}

QByteArray BuildUtahTake(bool zero_based, const RouterTakeRequest& take) {
  // Each byte holds four levels in its low bits on top of 40 hex: levels 1 to 4 in the first, 5 to
  // 8 in the second. Levels 1 and 2 give 43 40, levels 5 and 8 give 40 49.
  int a = 0x40, b = 0x40;
  for (int level = 0; level < 4; ++level) {
    if (take.levels[static_cast<std::size_t>(level)]) a += 1 << level;
    if (take.levels[static_cast<std::size_t>(level + 4)]) b += 1 << level;
  }
  // With zero_based the console's number goes out unchanged, otherwise less one: source 5 and
  // destination 12 give "005012" or "004011".
  const int source = zero_based ? take.source : LessOne(take.source);
  const int destination = zero_based ? take.destination : LessOne(take.destination);
  QByteArray c;
  c += kSoh;
  c += Byte(a);
  c += Byte(b);
  c += ThreeDigit(source) + ThreeDigit(destination) + kCr;
  return c;
}

QByteArray BuildProBelTake(const RouterTakeRequest& take, int matrix, int level_index) {
  // Three bits of the multiplier byte carry the high part of each number: crosspoints above
  // 1024 cannot be addressed, and folding them onto low numbers would switch the wrong source.
  if (take.source > 1024 || take.destination > 1024) return QByteArray();
  // Each number is split into a low part of seven bits and a high part of 0 to 7. Source 200
  // becomes 199, so high 1 and low 71 (47 hex); the destination's high part sits in the upper half
  // of the shared byte.
  const int s = LessOne(take.source), d = LessOne(take.destination);
  const QByteArray body = Bytes(
      {0x02, (matrix * 16 + level_index), ((d / 128) * 16 + s / 128), (d % 128), (s % 128), 0x05});
  QByteArray framed = body;
  // The checksum is taken before any byte is doubled, and it joins framed so that it is itself
  // doubled if it equals DLE.
  framed += TwosComplement(SumOf(body, 0, body.size()));
  QByteArray c;
  c += kDle;
  c += kStx;
  for (const char byte : framed) {
    c += byte;
    // A DLE inside the message is sent twice so that it cannot be taken for the DLE of the closing
    // DLE ETX. Destination 17 less one is 10 hex and goes out as 10 10.
    if (byte == kDle) c += kDle;
  }
  c += kDle;
  c += kEtx;
  return c;
}

QByteArray BuildSonyRouterTake(const RouterTakeRequest& take) {
  // Each number gets one byte and is sent as counted from 1. Bytes would mask 256 to 0, so larger
  // numbers build nothing.
  if (take.source > 255 || take.destination > 255) return QByteArray();
  QByteArray c = Bytes({0x02, 0x06, 0x31, 0x01, 0x01, 0x22, take.source, take.destination});
  // The leading 02 is not summed. For source 3 and destination 4 the rest adds up to 62 hex, which
  // gives 9E.
  c += TwosComplement(SumOf(c, 1, c.size()));
  return c;
}

// Protocol 17 sends numbers less one as four hexadecimal digits, protocol 7 the labels as they
// stand, without padding. Both put the destination first.
QByteArray BuildGvgTake(const RouterTakeRequest& take, bool by_numbers) {
  QByteArray c;
  c += kSoh;
  c += "N0";
  if (by_numbers) {
    c += "TI";
    c += kTab;
    c += FormatHex4(static_cast<std::int16_t>(LessOne(take.destination))).toLatin1();
    c += kTab;
    c += FormatHex4(static_cast<std::int16_t>(LessOne(take.source))).toLatin1();
  } else {
    c += "TD";
    c += kTab;
    c += take.destination_label;
    c += kTab;
    c += take.source_label;
  }
  // The checksum goes out as two hexadecimal characters and covers everything after SOH, tabs
  // included. Destination 5 and source 12 by number sum to 2C3 hex, so C3 gives "3D".
  c += Hex2(TwosComplement(SumOf(c, 1, c.size())));
  c += kEot;
  return c;
}

QByteArray BuildBtsTake(const RouterTakeRequest& take) {
  // ThreeDigit sees the number less one, so 1000 still fits as "999", while source 1001 leaves its
  // field out.
  return "ZS" + ThreeDigit(LessOne(take.destination)) + ThreeDigit(LessOne(take.source)) + kCr;
}

namespace {
QByteArray PesaNumber(int n) {
  // Keeps the field at three characters by putting 'A' before the last two digits: 1005 becomes
  // "A05".
  if (n >= 1000) return 'A' + Decimal(n).mid(2, 2);
  return ThreeDigit(n);
}
}  // namespace

QByteArray BuildPesaTake(const RouterTakeRequest& take, int level_count) {
  QByteArray c = "H" + PesaNumber(take.destination);
  for (int level = 0; level < level_count && level < kRouterLevelCount; ++level) {
    // Every level has its own source field, and an inactive one is filled with "000" so that later
    // levels keep their place. Numbers are sent as counted from 1.
    c += take.levels[static_cast<std::size_t>(level)] ? PesaNumber(take.source) : "000";
  }
  const int sum = SumOf(c, 0, c.size()) & 0xFF;
  // Each half of the sum is added to 30 hex rather than written as a hexadecimal digit, so 10 to
  // 15 come out as ':' to '?'. A sum of 323 hex is cut to 23 and sent as "23".
  c += Byte(0x30 + (sum >> 4));
  c += Byte(0x30 + (sum & 0x0F));
  c += kCr;
  c += kLf;
  return c;
}

QByteArray BuildEsBusTake(const RouterTakeRequest& take) {
  if (take.source > 255 || take.destination > 255) return QByteArray();
  // The message has room for one level: the lowest active one is sent, and level 1 when none is
  // active.
  int level = 1;
  for (int i = 0; i < kRouterLevelCount; ++i) {
    if (take.levels[static_cast<std::size_t>(i)]) {
      level = i + 1;
      break;
    }
  }
  // Numbers count from 1 here, so a missing number, read as 0, is raised to 1.
  const int source = std::max<int>(take.source, 1);
  const int destination = std::max<int>(take.destination, 1);
  QByteArray c = Bytes({0x02, 0x07, 0x42, 0x00, level, 0x00, source, 0x00, destination});
  c += TwosComplement(SumOf(c, 1, c.size()));
  return c;
}

QByteArray BuildNvisionTake(const RouterTakeRequest& take) {
  const int s = take.source, d = take.destination;
  QByteArray c =
      Bytes({0xFF, 0xFE, 0x00, 0xF0, 0x00, 0x05, 0x20, (s / 256), (s % 256), (d / 256), (d % 256)});
  // A plain sum cut to its low byte, not the complement used elsewhere; the leading FF is left
  // out.
  c += Byte(SumOf(c, 1, c.size()));
  return c;
}

QByteArray BuildVideoQuipTake(const RouterTakeRequest& take) {
  // The command carries only the source, sent twice; the destination plays no part in the result.
  if (take.source < 1 || take.source > 10) return QByteArray();
  return Bytes({0xA1, take.source, take.source});
}

QByteArray BuildEvertzTake(const RouterTakeRequest& take, bool sixteen_levels) {
  // Indexed by level: level 1 is V, level 2 is A, so levels 1 and 2 give ".SVA".
  static constexpr char kLetters[kRouterLevelCount] = {'V', 'A', 'B', 'C', 'D', 'E', 'F', 'G'};
  QByteArray c = ".S";
  for (int level = 0; level < kRouterLevelCount; ++level) {
    if (take.levels[static_cast<std::size_t>(level)]) c += kLetters[level];
  }
  if (sixteen_levels) c += "HIJKLMNOPQ";
  c += Decimal(take.destination) + ',' + Decimal(take.source) + kCr;
  return c;
}

QByteArray BuildProBel02Take(const RouterTakeRequest& take) {
  QByteArray c =
      Bytes({0xFF, 0x02, 0x00, (LessOne(take.destination) % 128), (LessOne(take.source) % 128)});
  // Only seven bits of the sum count, and the leading FF is left out. A sum of 7 gives 121 (79
  // hex); a multiple of 128 gives 80 hex, not 0.
  c += Byte(128 - SumOf(c, 1, c.size()) % 128);
  return c;
}

QByteArray BuildUtahAvsTake(const RouterTakeRequest& take) {
  QByteArray c;
  c += kSoh;
  // Source comes before destination here, both less one.
  c += "G@" + ThreeDigit(LessOne(take.source)) + ThreeDigit(LessOne(take.destination));
  int x = 0;
  // The exclusive-or runs over the whole message, SOH included. Setting bit 20 hex afterwards
  // keeps the check byte out of the control characters: 02 becomes 22 for source 5 and destination
  // 12.
  for (const char byte : c) x ^= static_cast<std::uint8_t>(byte);
  c += Byte(x | 0x20);
  return c;
}

QByteArray BuildRouterTakeCommand(int protocol, const QByteArray& take_text) {
  const RouterTakeRequest take = ParseRouterTake(take_text);
  switch (protocol) {
    case 1:
      return BuildOstrelTake(take);
    case 2:
      return BuildImageTake(take);
    case 3:
      return BuildUtahTake(false, take);
    case 4:
    case 13: {
      QByteArray c;
      // A ProBel message names a single level, so the take becomes one complete message per active
      // level in ascending order; with no active level the result is empty.
      for (int level = 0; level < kRouterLevelCount; ++level) {
        if (take.levels[static_cast<std::size_t>(level)]) {
          c += BuildProBelTake(take, protocol == 4 ? 1 : 0, level);
        }
      }
      return c;
    }
    case 5:
      return BuildSonyRouterTake(take);
    case 7:
      return BuildGvgTake(take, false);
    case 8:
      return BuildBtsTake(take);
    case 9:
      return BuildPesaTake(take, 4);
    case 10:
      return BuildPesaTake(take, 6);
    case 11:
      return BuildEsBusTake(take);
    case 12:
      return BuildNvisionTake(take);
    case 14:
      return BuildVideoQuipTake(take);
    case 15:
      return BuildEvertzTake(take, false);
    case 16:
      return BuildProBel02Take(take);
    case 17:
      return BuildGvgTake(take, true);
    case 18:
      return BuildUtahTake(true, take);
    case 19:
      return BuildUtahAvsTake(take);
    case 20:
      return BuildEvertzTake(take, true);
    default:  // 0 (no router), 6 (no take command) and unknown numbers
      return QByteArray();
  }
}

}  // namespace devserver
