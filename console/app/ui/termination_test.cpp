// The console program ended by signals (the session's SIGTERM, Ctrl+C), started against the
// simulator.

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <set>

#include "console/app/ui/program_run_lock.h"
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

// The console against the simulator, as a process: its data folder, its lock file and the
// program copied alone into a folder, so that it starts no picon tool.
class TerminationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.bound());
    sim_.KeepResends(false);
    ASSERT_TRUE(sim_.RunScript(testing_peers::SimulatorDemoScript()));
    ASSERT_TRUE(testing_peers::WriteSimulatorSettings(data_.filePath(QStringLiteral("Cadmere.INI")),
                                                      QStringLiteral("127.0.0.1"), sim_.port(), 4));
    program_ = program_dir_.filePath(QStringLiteral("Vortan"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORTAN_PROGRAM), program_));
    lock_path_ = data_.filePath(QString::fromUtf16(station::kInstanceLockFileName));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    console_.setProcessEnvironment(env);
    console_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  }
  // A console that outlived a failed check goes with the test: under `timeout` it is not our
  // child, and it would hold the newsroom ports that the next test's console needs.
  void TearDown() override {
    if (console_pid_ <= 0) return;
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(console_pid_));
    if (exe == QFileInfo(program_).canonicalFilePath()) {
      ::kill(static_cast<pid_t>(console_pid_), SIGKILL);
    }
  }
  // The pid in the lock file once the console has taken it; 0 when it did not in time.
  qint64 LockHolder() {
    QLockFile probe(lock_path_);
    qint64 pid = 0;
    const bool taken = QTest::qWaitFor(
        [&] {
          QString host, app;
          return probe.getLockInfo(&pid, &host, &app) && pid > 0;
        },
        15000);
    console_pid_ = taken ? pid : 0;
    return console_pid_;
  }
  void ReadErr() { err_ += console_.readAllStandardError(); }

  // First, so that it is let go only after the program has ended.
  ProgramRunLock program_lock_;
  testing_peers::VideoServerSim sim_;
  QTemporaryDir data_;
  QTemporaryDir program_dir_;
  QString program_;
  QString lock_path_;
  QProcess console_;
  qint64 console_pid_ = 0;
  QByteArray err_;
};

TEST_F(TerminationTest, SigtermFromTimeoutEndsTheConsoleCleanlyWithoutQuestions) {
  // timeout sends SIGTERM after four seconds and waits; nobody is at the screen to answer.
  console_.start(QStringLiteral("timeout"),
                 {QStringLiteral("--preserve-status"), QStringLiteral("4"), program_,
                  QStringLiteral("--data"), data_.path()});
  ASSERT_TRUE(console_.waitForStarted(5000));
  ASSERT_GT(LockHolder(), 0) << "the console took its lock";
  ASSERT_TRUE(console_.waitForFinished(20000)) << "still running after the signal";
  ReadErr();
  EXPECT_EQ(console_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(console_.exitCode(), 0) << err_.toStdString();
  EXPECT_TRUE(err_.contains("signal 15: ending without the questions")) << err_.toStdString();
  EXPECT_FALSE(err_.contains("closing as from the close box")) << err_.toStdString();
  EXPECT_TRUE(err_.contains("Vortan: ended")) << err_.toStdString();
  // The lock went with the console, not with the process (a killed console leaves its file).
  EXPECT_FALSE(QFile::exists(lock_path_));
}

TEST_F(TerminationTest, CtrlCAsksAsTheCloseBoxDoesAndASecondSignalEndsTheConsoleCleanly) {
  console_.start(program_, {QStringLiteral("--data"), data_.path()});
  ASSERT_TRUE(console_.waitForStarted(5000));
  ASSERT_EQ(LockHolder(), console_.processId());
  // The newsroom listeners stand on network card 1 (the iNews and KTRX ports).
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::set<int> ports = ListeningPorts(console_.processId());
        return ports.count(6825) == 1 && ports.count(6835) == 1;
      },
      5000));

  // The first SIGINT asks the exit question, as the close box does; nobody answers it.
  ASSERT_EQ(::kill(static_cast<pid_t>(console_.processId()), SIGINT), 0);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        ReadErr();
        return err_.contains("closing as from the close box");
      },
      5000));
  EXPECT_FALSE(console_.waitForFinished(300));
  EXPECT_EQ(console_.state(), QProcess::Running);
  EXPECT_TRUE(QFile::exists(lock_path_));

  // The second signal ends it without the question, through the unload.
  ASSERT_EQ(::kill(static_cast<pid_t>(console_.processId()), SIGTERM), 0);
  ASSERT_TRUE(console_.waitForFinished(10000));
  ReadErr();
  EXPECT_EQ(console_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(console_.exitCode(), 0);
  EXPECT_TRUE(err_.contains("again: ending without the questions")) << err_.toStdString();
  EXPECT_TRUE(err_.contains("Vortan: ended")) << err_.toStdString();
  EXPECT_FALSE(QFile::exists(lock_path_));
}

}  // namespace
}  // namespace station
