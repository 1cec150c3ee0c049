#pragma once

// What the package builder's composed console tests share: the commands the simulated server
// received from the package lists.

#include <QStringList>
#include <cstdint>

#include "testing/video_server_sim.h"

namespace station {

// The commands console channel `channel` received with their tags ("18: C8 4A ..."), without
// what the link asks by itself whatever the list does: its polls (status, time, loaded ID,
// audio, speed, codec, ID length, audio mode), the upkeep's requests, the catalogue's ID walk
// and the information it asks of a newly loaded clip.
inline QStringList PackageListCommands(const testing_peers::VideoServerSim& sim, int channel) {
  static const char* const kLinkOwn[] = {"C0 C0", "C1 51", "C0 03", "60 2E", "61",    "C0 A4",
                                         "A0 1C", "C4 B1", "C8 C3", "C1 C7", "C0 C2", "C0 C3",
                                         "C0 50", "C1 4C", "C0 4D"};
  QStringList out;
  for (const auto& d : sim.received()) {
    if (d.data.size() <= 5 || d.data[2] != channel) continue;
    const QString command = QString::fromLatin1(d.data.mid(5).toHex(' ').toUpper());
    const int tag = static_cast<std::uint8_t>(d.data[1]);
    bool own = false;
    for (const char* prefix : kLinkOwn) own = own || command.startsWith(QLatin1String(prefix));
    // The list's loads carry tag 15 or 18; the link's own look at a clip another.
    if (tag != 15 && tag != 18 &&
        (command.startsWith(QLatin1String("C8 4A")) || command.startsWith(QLatin1String("C8 84")))) {
      own = true;
    }
    if (!own) out << QStringLiteral("%1: %2").arg(tag).arg(command);
  }
  return out;
}

}  // namespace station
