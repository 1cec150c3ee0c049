// The console program ended by the session (SIGTERM), started against the simulator.

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <set>

#include "console/foundation/station/single_instance.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

// TCP ports the process listens on, from its socket descriptors and the kernel's table.
std::set<int> ListeningPorts(qint64 pid) {
  std::set<QString> inodes;
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
    const QString target = QFile::symLinkTarget(fds.filePath(fd));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("socket:\\[(\\d+)\\]")).match(target);
    if (m.hasMatch()) inodes.insert(m.captured(1));
  }
  std::set<int> ports;
  QFile table(QStringLiteral("/proc/net/tcp"));
  if (!table.open(QIODevice::ReadOnly)) return ports;
  table.readLine();
  while (!table.atEnd()) {
    const QStringList f = QString::fromLatin1(table.readLine()).simplified().split(u' ');
    if (f.size() < 10 || f[3] != QStringLiteral("0A") || inodes.count(f[9]) == 0) continue;
    ports.insert(f[1].section(u':', 1).toInt(nullptr, 16));
  }
  return ports;
}

TEST(TerminationTest, SigtermRunsTheCloseBoxPathAndASecondOneEndsTheConsoleCleanly) {
  testing_peers::VideoServerSim sim;
  ASSERT_TRUE(sim.bound());
  ASSERT_TRUE(sim.RunScript(testing_peers::SimulatorDemoScript()));
  QTemporaryDir data;
  ASSERT_TRUE(testing_peers::WriteSimulatorSettings(data.filePath(QStringLiteral("Cadmere.INI")),
                                                    QStringLiteral("127.0.0.1"), sim.port(), 4));
  // A copy of the program alone in a folder, so it starts no picon tool.
  QTemporaryDir program_dir;
  const QString program = program_dir.filePath(QStringLiteral("Vortan"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VORTAN_PROGRAM), program));

  QProcess console;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  console.setProcessEnvironment(env);
  console.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  console.start(program, {QStringLiteral("--data"), data.path()});
  ASSERT_TRUE(console.waitForStarted(5000));
  const QString lock_path = data.filePath(QString::fromUtf16(station::kInstanceLockFileName));
  QLockFile probe(lock_path);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        qint64 pid = 0;
        QString host, app;
        return probe.getLockInfo(&pid, &host, &app) && pid == console.processId();
      },
      10000));
  // The newsroom listeners stand on network card 1 (the iNews and KTRX ports).
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::set<int> ports = ListeningPorts(console.processId());
        return ports.count(6825) == 1 && ports.count(6835) == 1;
      },
      5000));

  QByteArray err;
  auto read_err = [&] { err += console.readAllStandardError(); };
  // The first signal asks the exit question, as the close box does; nobody answers it.
  ASSERT_EQ(::kill(static_cast<pid_t>(console.processId()), SIGTERM), 0);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        read_err();
        return err.contains("closing as from the close box");
      },
      5000));
  EXPECT_FALSE(console.waitForFinished(300));
  EXPECT_EQ(console.state(), QProcess::Running);
  EXPECT_TRUE(QFile::exists(lock_path));

  // The second one ends it without the question, through the unload.
  ASSERT_EQ(::kill(static_cast<pid_t>(console.processId()), SIGTERM), 0);
  ASSERT_TRUE(console.waitForFinished(10000));
  read_err();
  EXPECT_EQ(console.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(console.exitCode(), 0);
  EXPECT_TRUE(err.contains("again: ending without the questions")) << err.toStdString();
  EXPECT_TRUE(err.contains("Vortan: ended")) << err.toStdString();
  // The lock went with the console, not with the process (a killed console leaves its file).
  EXPECT_FALSE(QFile::exists(lock_path));
}

}  // namespace
}  // namespace station
