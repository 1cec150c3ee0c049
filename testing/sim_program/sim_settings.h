#pragma once

// A console settings file that points the console at a video-server simulator: network card 1
// on the loopback address, server channels 1..n on the simulator's channels 1..n (the others
// without an address), and playlist 1's four panels on channels 1..4. Written as plain INI text,
// so the simulator links nothing of the console.

#include <QByteArray>
#include <QString>

namespace testing_peers {

QByteArray SimulatorSettingsText(const QString& address, quint16 port, int channels);

// Writes the text to `path`; false when it cannot be written.
bool WriteSimulatorSettings(const QString& path, const QString& address, quint16 port,
                            int channels);

// A few clips, one loaded on each of the first four channels, for manual tries.
QString SimulatorDemoScript();

}  // namespace testing_peers
