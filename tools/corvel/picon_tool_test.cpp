/*
 * Checks the rules by which the tool starts, first as plain functions and then with real processes
 * that share one temporary data root. The process test sees how far a copy got only through its
 * exit state and the log files in that root. The loopback peer takes the server's place, so the
 * launched copies need no network.
 */
#include "tools/corvel/picon_tool.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/paths.h"
#include "testing/loopback_peer.h"
#include "tools/corvel/corvel_test_support.h"

namespace corvel {
namespace {

TEST(CorvelStartTest, CommandLineAndTheOneCopyRule) {
  EXPECT_EQ(CommandLineOf({"Corvel"}), "");
  EXPECT_EQ(CommandLineOf({"Corvel", "Vortan"}), "Vortan");
  // Options vanish together with their values, whether joined by "=" or given as the next
  // argument, so just "Vortan" is left.
  EXPECT_EQ(CommandLineOf({"Corvel", "--data", "/x", "Vortan", "--server-port=20331"}), "Vortan");
  EXPECT_EQ(CommandLineOf({"Corvel", "a", "b"}), "a b");
  EXPECT_EQ(ServerPortOption({"Corvel", "--server-port", "20331"}), 20331);
  EXPECT_EQ(ServerPortOption({"Corvel", "--server-port=331"}), 331);
  // 70000 is beyond 65535, the highest UDP port, and gives no value rather than one wrapped to 16
  // bits (4464).
  EXPECT_EQ(ServerPortOption({"Corvel", "--server-port=70000"}), std::nullopt);
  EXPECT_EQ(ServerPortOption({"Corvel", "Vortan"}), std::nullopt);

  // With a copy running, the silent end needs the exact text "Vortan"; another case, an extra word
  // or an empty line gets the message.
  const struct {
    bool running;
    const char* command_line;
    StartDecision decision;
  } cases[] = {
      {false, "", StartDecision::kRun},
      {false, "Vortan", StartDecision::kRun},
      {true, "Vortan", StartDecision::kEndSilently},
      {true, "vortan", StartDecision::kEndWithMessage},
      {true, "", StartDecision::kEndWithMessage},
      {true, "Vortan x", StartDecision::kEndWithMessage},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecideStart(c.running, c.command_line), c.decision) << c.command_line;
  }
}

class CorvelProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy that runs talks to this peer instead of a server on the network.
    WriteFile(dir_.filePath("Corvel.ini"), "[Zumar 1]\r\nIP_Address=127.0.0.1\r\n");
  }

  void Launch(QProcess& process) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Taken out so that --data alone names the child's root, whatever the shell running the tests
    // has set.
    env.remove("VORTAN_DATA");
    process.setProcessEnvironment(env);
    process.start(CORVEL_PROGRAM, {"Vortan", "--data", dir_.path(), "--server-port",
                                   QString::number(server_.port())});
  }

  // Counts over all log files of the root, so starts of different copies add up.
  int StartedLines() const { return static_cast<int>(log_contents().count("Program started")); }
  QByteArray log_contents() const {
    QByteArray all;
    for (const QString& name : QDir(dir_.path()).entryList({"Picon Log For *.txt"})) {
      all += ReadFile(dir_.filePath(name));
    }
    return all;
  }

  QTemporaryDir dir_;
  testing_peers::UdpPeer server_;
};

TEST_F(CorvelProcessTest, OneCopyPerDataRootAcrossTwoProcesses) {
  {
    // The test itself plays the running copy here; the block must end before the next launch,
    // which needs the lock free.
    CorvelInstanceLock running(dir_.path());
    ASSERT_TRUE(running.TryLock());
    QProcess second;
    Launch(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(StartedLines(), 0);  // ended silently, before its first log line
  }

  QProcess first;
  Launch(first);
  // The log line proves that the first copy is past the lock; launching the second one earlier
  // would be a race.
  ASSERT_TRUE(testing_peers::WaitUntil([&] { return StartedLines() == 1; }, 10000));
  CorvelInstanceLock mine(dir_.path());
  EXPECT_FALSE(mine.TryLock());
  QProcess second;
  Launch(second);
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(StartedLines(), 1);
  EXPECT_EQ(first.state(), QProcess::Running);

  // A copy that died leaves no lock that counts.
  first.kill();
  // kill() does not wait, so the lock is tried again only after the process is really gone.
  ASSERT_TRUE(first.waitForFinished(10000));
  EXPECT_TRUE(mine.TryLock());
}

}  // namespace
}  // namespace corvel
