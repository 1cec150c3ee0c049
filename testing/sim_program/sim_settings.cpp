/*
 * Builds a settings file that points the console at a simulator, and a command script to fill that
 * simulator. SimulatorSettingsText makes the INI text in memory and WriteSimulatorSettings puts
 * that text on disk. SimulatorDemoScript returns lines in the syntax VideoServerSim::RunScript
 * parses, with each clip defined before the load that names it.
 */
#include "testing/sim_program/sim_settings.h"

#include <QSaveFile>

namespace testing_peers {

QByteArray SimulatorSettingsText(const QString& address, quint16 port, int channels) {
  QByteArray ini;
  auto line = [&ini](const QString& text) { ini += text.toUtf8() + "\r\n"; };
  line(QStringLiteral("[General_Settings]"));
  line(QStringLiteral("Video_Standard=PAL"));
  line(QStringLiteral("[Network_Settings]"));
  line(QStringLiteral("Network_Card_1_IP_Address=") + address);
  // All 32 sections are written whatever `channels` is. With channels = 4, section 5 gets an empty
  // address and channel 1.
  for (int n = 1; n <= 32; ++n) {
    line(QStringLiteral("[Zyrk %1]").arg(n));
    const bool simulated = n <= channels;
    line(QStringLiteral("Zyrk_IP_Address=") + (simulated ? address : QString()));
    line(QStringLiteral("Zyrk_Port=%1").arg(port));
    line(QStringLiteral("Zyrk_Channel=%1").arg(simulated ? n : 1));
    line(QStringLiteral("Zyrk_Nic_Card=1"));
  }
  line(QStringLiteral("[Cadmere_1]"));
  line(QStringLiteral("First_Zyrk=1"));
  // A panel whose channel is not simulated gets 0: channels = 2 gives 1, 2, 0, 0.
  line(QStringLiteral("Second_Zyrk=%1").arg(channels >= 2 ? 2 : 0));
  line(QStringLiteral("Third_Zyrk=%1").arg(channels >= 3 ? 3 : 0));
  line(QStringLiteral("Fourth_Zyrk=%1").arg(channels >= 4 ? 4 : 0));
  return ini;
}

bool WriteSimulatorSettings(const QString& path, const QString& address, quint16 port,
                            int channels) {
  // QSaveFile replaces the target on commit, so a failed write leaves an earlier file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(SimulatorSettingsText(address, port, channels));
  return file.commit();
}

QString SimulatorDemoScript() {
  return QStringLiteral(
      "clip NEWS0001 750 10:00:00:00 2 3 Fire downtown\n"
      "clip NEWS0002 1500 10:01:00:00 2 3 Council vote\n"
      "clip SPORT001 2250 11:00:00:00 2 3 Cup final\n"
      "clip WEATHER1 500 12:00:00:00 2 3 Weather map\n"
      "load 1 NEWS0001\n"
      "load 2 NEWS0002\n"
      "load 3 SPORT001\n"
      "load 4 WEATHER1\n"
      "time 1 10:00:05:00\n"
      "time 2 10:01:00:00\n"
      "time 3 11:00:00:00\n"
      "time 4 12:00:00:00\n");
}

}  // namespace testing_peers
