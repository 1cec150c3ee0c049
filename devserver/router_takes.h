#pragma once

// Router takes: the twenty router protocols the device server speaks, the take text a console
// sends, and one builder per command format. Builders are pure: one take text in, one command
// out (empty when the take cannot be expressed in the router's format).

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace devserver {

inline constexpr int kRouterProtocolCount = 20;
inline constexpr int kRouterLevelCount = 8;

// The list text of router protocol 1..20 (the stored number is the list position + 1); empty
// outside that range.
QString RouterProtocolText(int protocol);

// A console's take text as the builders read it: "C", a blank, eight level digits, source and
// destination as four digits each (counted from 1), source and destination labels of eight
// characters. Missing fields read as inactive levels, number 0 and empty labels.
struct RouterTakeRequest {
  std::array<bool, kRouterLevelCount> levels{};  // index 0 is level 1
  std::int16_t source = 0;
  std::int16_t destination = 0;
  QByteArray source_label;       // blanks around removed
  QByteArray destination_label;  // blanks around removed

  bool AnyLevel() const;
};

RouterTakeRequest ParseRouterTake(const QByteArray& take);

// Four upper-case hexadecimal digits of the value's 16-bit two's complement (-1 gives FFFF).
QString FormatHex4(std::int16_t value);

QByteArray BuildOstrelTake(const RouterTakeRequest& take);
QByteArray BuildImageTake(const RouterTakeRequest& take);
QByteArray BuildUtahTake(bool zero_based, const RouterTakeRequest& take);
QByteArray BuildProBelTake(const RouterTakeRequest& take, int matrix, int level_index);
QByteArray BuildSonyRouterTake(const RouterTakeRequest& take);
QByteArray BuildGvgTake(const RouterTakeRequest& take, bool by_numbers);
QByteArray BuildBtsTake(const RouterTakeRequest& take);
QByteArray BuildPesaTake(const RouterTakeRequest& take, int level_count);
QByteArray BuildEsBusTake(const RouterTakeRequest& take);
QByteArray BuildNvisionTake(const RouterTakeRequest& take);
QByteArray BuildVideoQuipTake(const RouterTakeRequest& take);
QByteArray BuildEvertzTake(const RouterTakeRequest& take, bool sixteen_levels);
QByteArray BuildProBel02Take(const RouterTakeRequest& take);
QByteArray BuildUtahAvsTake(const RouterTakeRequest& take);

// The command of `protocol` for the take text: protocols 4 and 13 give one framed message per
// active level, joined; protocol 0, 6 and numbers above 20 give nothing.
QByteArray BuildRouterTakeCommand(int protocol, const QByteArray& take);

}  // namespace devserver
