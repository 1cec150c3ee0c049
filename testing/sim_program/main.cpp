// VortanServerSim: the video-server simulator as a program of its own, for scripts/run --sim
// and for trying the console by hand.
//
//   VortanServerSim [--address A] [--port P] [--script FILE] [--write-settings FILE]
//                   [--channels N]
//
// It answers the channel protocol on A:P (127.0.0.1, an ephemeral port by default) with a few
// demonstration clips, runs FILE's commands (script format of testing/video_server_sim.h), and
// with --write-settings writes a console settings file pointing network card 1 and server
// channels 1..N (8 by default) at it. Playing and recording channels' time codes run in real
// time at their clips' frame rates, and a clip stops at its end. It prints
// "listening <address> <port>" once ready and runs until it is stopped (scripts/run ends it with
// SIGTERM).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("VortanServerSim"));
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption address_option(QStringLiteral("address"), QStringLiteral("Address."),
                                          QStringLiteral("A"), QStringLiteral("127.0.0.1"));
  const QCommandLineOption port_option(QStringLiteral("port"), QStringLiteral("UDP port."),
                                       QStringLiteral("P"), QStringLiteral("0"));
  const QCommandLineOption script_option(QStringLiteral("script"), QStringLiteral("Script."),
                                         QStringLiteral("FILE"));
  const QCommandLineOption settings_option(QStringLiteral("write-settings"),
                                           QStringLiteral("Console settings file to write."),
                                           QStringLiteral("FILE"));
  const QCommandLineOption channels_option(QStringLiteral("channels"),
                                           QStringLiteral("Channels the settings point here."),
                                           QStringLiteral("N"), QStringLiteral("8"));
  parser.addOptions({address_option, port_option, script_option, settings_option, channels_option});
  parser.process(app);

  QTextStream out(stdout);
  QTextStream err(stderr);
  const QHostAddress address(parser.value(address_option));
  testing_peers::VideoServerSim sim(address,
                                    static_cast<quint16>(parser.value(port_option).toUInt()));
  if (address.isNull() || !sim.bound()) {
    err << "VortanServerSim: cannot bind " << parser.value(address_option) << ':'
        << parser.value(port_option) << '\n';
    return 1;
  }
  QString error;
  if (!sim.RunScript(testing_peers::SimulatorDemoScript(), &error)) {
    err << "VortanServerSim: " << error << '\n';
    return 1;
  }
  if (parser.isSet(script_option)) {
    QFile file(parser.value(script_option));
    if (!file.open(QIODevice::ReadOnly) ||
        !sim.RunScript(QString::fromUtf8(file.readAll()), &error)) {
      err << "VortanServerSim: " << parser.value(script_option) << ": "
          << (error.isEmpty() ? file.errorString() : error) << '\n';
      return 1;
    }
  }
  if (parser.isSet(settings_option) && !testing_peers::WriteSimulatorSettings(
                                           parser.value(settings_option), sim.address().toString(),
                                           sim.port(), parser.value(channels_option).toInt())) {
    err << "VortanServerSim: cannot write " << parser.value(settings_option) << '\n';
    return 1;
  }
  // A server's time codes run by themselves: every few milliseconds each playing or recording
  // channel takes the frames its clip's rate has run since the last step, counted from the start
  // so that late timer ticks cost no frames.
  testing_peers::RealTimeFrames frames_due;
  QElapsedTimer since_start;
  since_start.start();
  QTimer step;
  QObject::connect(&step, &QTimer::timeout, &sim, [&] {
    sim.StepRunningTimecodesAtClipRates(frames_due.Take(since_start.elapsed()));
  });
  step.start(5);
  out << "listening " << sim.address().toString() << ' ' << sim.port() << Qt::endl;
  return QCoreApplication::exec();
}
