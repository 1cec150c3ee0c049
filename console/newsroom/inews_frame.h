#pragma once

// The iNews link's frame: a 16-byte header (payload length big-endian, type '%', a command
// letter and three 4-character identifiers) and the payload.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

#include "console/newsroom/link_frame_reader.h"

namespace newsroom {

inline constexpr int kINewsHeaderSize = 16;
inline constexpr int kINewsIdWidth = 4;
inline constexpr char kINewsFrameType = '%';
// Clients send the type byte the console sends and, as a rule, a command letter after it. A frame
// is read whatever its command byte; the letter only helps to find the way back after bad bytes.
inline constexpr LinkFrameRule kINewsFrameRule{kINewsHeaderSize, 2, kINewsFrameType, 3};

struct INewsFrame {
  std::uint8_t Type = 0;
  std::uint8_t Command = 0;
  QString IdA;  // the field ID in field frames
  QString IdB;  // the story ID
  QString IdC;  // previous story ('q'), stored bytes ('B'), status ('N')
  QByteArray Payload;
};

// One whole frame (at least the header) taken apart by position.
INewsFrame ParseINewsFrame(QByteArrayView frame);
// Header (with the payload's length) and payload.
QByteArray BuildINewsFrame(char command, const QByteArray& id_a, const QByteArray& id_b,
                           const QByteArray& id_c, const QByteArray& payload);
// The 16-byte 'C' or 'E' reply: no payload, all identifiers NUL.
QByteArray BuildINewsReply(char letter);

}  // namespace newsroom
