#pragma once

// A control panel or a jog knob on the far end of a pseudo-terminal pair. It encodes what the
// hardware sends (the panel's key, T-bar, wheel and short frames; the knob's two-byte key, jog
// and shuttle messages) with its own tables, sends them whole, split, in bursts or with noise,
// and cuts what the console writes into the frames it wrote.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "testing/serial_device_peer.h"

namespace testing_peers {

class KnobPanelPeer : public SerialDevicePeer {
  Q_OBJECT
 public:
  explicit KnobPanelPeer(const QString& path) : SerialDevicePeer(path) {}

  // --- The panel's frames ---
  // A key frame with the keys of the panel's legend down ("Stop", "Digit1", "SelectA" ...);
  // unknown names are skipped.
  static QByteArray PanelKeys(const QStringList& keys);
  static QByteArray PanelKeyBytes(std::uint8_t rows, std::uint8_t columns);
  static QByteArray PanelTBar(std::uint8_t position);
  static QByteArray PanelWheel(std::uint8_t value);
  static QByteArray PanelShort(std::uint8_t code);  // 04 or 05

  // --- The jog knob's messages ---
  // Key 0..19 pressed (the set code) or released (the plain code; key 8 releases with 6B).
  static QByteArray KnobKey(int key, bool pressed);
  // A jog step of -63..+64.
  static QByteArray KnobJog(int step);
  static QByteArray KnobRing(std::uint8_t position);

  // --- What the console wrote ---
  // The panel frames (STX, length, letter, data, ETX) in the order written, as upper-case hex.
  QStringList PanelFramesWritten() const;
  // The jog knob's frames: 8F FF and the 18-byte display frames, as upper-case hex.
  QStringList KnobFramesWritten() const;
};

}  // namespace testing_peers
