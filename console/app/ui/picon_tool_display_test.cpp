// The console program started on a virtual X display with no tray and no window manager, the
// picon tool beside it as installed: the tool's window covers none of the console's menus and
// never asks for the keyboard focus.

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <vector>

#include "console/app/ui/program_run_lock.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

struct TopWindow {
  QString id;
  QString name;
  QString window_class;
  QRect rect;
};

QByteArray RunOnDisplay(const QString& program, const QStringList& arguments,
                        const QString& display) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  p.setProcessEnvironment(env);
  p.start(program, arguments);
  if (!p.waitForFinished(5000)) return {};
  return p.readAllStandardOutput();
}

class PiconToolDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_program_ = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    xwininfo_ = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    xprop_ = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (xvfb_program_.isEmpty() || xwininfo_.isEmpty() || xprop_.isEmpty()) {
      GTEST_SKIP() << "needs Xvfb, xwininfo and xprop (scripts/install-deps)";
    }
  }
  void TearDown() override {
    if (console_.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(console_.processId()), SIGTERM);
      if (!console_.waitForFinished(10000)) console_.kill();
    }
    // The tool runs detached; it is ours only when its pid runs our build's program.
    for (qint64 pid : tool_pids_) {
      const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
      if (exe == QFileInfo(QStringLiteral(CORVEL_PROGRAM)).canonicalFilePath()) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
      }
    }
    if (xvfb_.state() != QProcess::NotRunning) {
      xvfb_.terminate();
      if (!xvfb_.waitForFinished(5000)) xvfb_.kill();
    }
  }

  // The display's top-level windows, bottom of the stack first, with their classes and places.
  std::vector<TopWindow> TopWindows() const {
    std::vector<TopWindow> windows;
    const QString out = QString::fromUtf8(
        RunOnDisplay(xwininfo_, {QStringLiteral("-root"), QStringLiteral("-children")}, display_));
    static const QRegularExpression line(
        QString::fromLatin1("^\\s*(0x[0-9a-f]+) \"(.*)\": \\(\"([^\"]*)\" \"([^\"]*)\"\\)\\s+"
                            "(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)"));
    for (const QString& text : out.split(u'\n')) {
      const QRegularExpressionMatch m = line.match(text);
      if (!m.hasMatch()) continue;
      windows.push_back({m.captured(1), m.captured(2), m.captured(4),
                         QRect(m.captured(7).toInt(), m.captured(8).toInt(), m.captured(5).toInt(),
                               m.captured(6).toInt())});
    }
    return windows;
  }
  bool Viewable(const QString& id) const {
    return RunOnDisplay(xwininfo_, {QStringLiteral("-id"), id}, display_).contains("IsViewable");
  }
  QByteArray Property(const QString& id, const char* name) const {
    return RunOnDisplay(xprop_, {QStringLiteral("-id"), id, QString::fromLatin1(name)}, display_)
        .trimmed();
  }

  QString xvfb_program_;
  QString xwininfo_;
  QString xprop_;
  QString display_;
  QProcess xvfb_;
  QProcess console_;
  std::vector<qint64> tool_pids_;
};

TEST_F(PiconToolDisplayTest, ToolWindowCoversNoMenuOfTheConsoleAndTakesNoFocus) {
  const ProgramRunLock program_lock;
  ASSERT_TRUE(QFileInfo(QStringLiteral(CORVEL_PROGRAM)).isExecutable());
  // The picon tool beside the console, as installed.
  QTemporaryDir program_dir;
  const QString program = program_dir.filePath(QStringLiteral("Vortan"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VORTAN_PROGRAM), program));
  ASSERT_TRUE(QFile::copy(QStringLiteral(CORVEL_PROGRAM), program_dir.filePath("Corvel")));

  // A display of its own: Xvfb names the free display it took.
  xvfb_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  xvfb_.start(xvfb_program_,
              {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
               QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
               QStringLiteral("tcp")});
  ASSERT_TRUE(xvfb_.waitForStarted(5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return xvfb_.canReadLine(); }, 10000));
  display_ = QStringLiteral(":") + QString::fromLatin1(xvfb_.readLine()).trimmed();

  testing_peers::VideoServerSim sim;
  ASSERT_TRUE(sim.bound());
  ASSERT_TRUE(sim.RunScript(testing_peers::SimulatorDemoScript()));
  QTemporaryDir data;
  ASSERT_TRUE(testing_peers::WriteSimulatorSettings(data.filePath(QStringLiteral("Cadmere.INI")),
                                                    QStringLiteral("127.0.0.1"), sim.port(), 4));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.insert(QStringLiteral("VORTAN_DATA"), data.path());
  console_.setProcessEnvironment(env);
  console_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  console_.start(program, {QStringLiteral("--data"), data.path()});
  ASSERT_TRUE(console_.waitForStarted(5000));

  // The console's main window (its largest) and the tool's, once both are up.
  TopWindow console_window;
  std::vector<TopWindow> tool_windows;
  const bool up = QTest::qWaitFor(
      [&] {
        console_window = {};
        tool_windows.clear();
        for (const TopWindow& w : TopWindows()) {
          if (w.window_class == QStringLiteral("Corvel") && w.rect.width() > 10) {
            tool_windows.push_back(w);
          } else if (w.window_class == QStringLiteral("Vortan") && Viewable(w.id) &&
                     w.rect.width() * w.rect.height() >
                         console_window.rect.width() * console_window.rect.height()) {
            console_window = w;
          }
        }
        return !tool_windows.empty() && console_window.rect.height() > 200;
      },
      60000);
  ASSERT_TRUE(up) << "console window " << console_window.rect.height() << ", tool windows "
                  << tool_windows.size();
  // Give the tool the moment it takes to place itself.
  QTest::qWait(500);
  tool_windows.clear();
  for (const TopWindow& w : TopWindows()) {
    if (w.window_class == QStringLiteral("Corvel") && w.rect.width() > 10) {
      tool_windows.push_back(w);
    }
  }

  // The console's menu bar: the strip along the top of its window.
  const QRect menus(console_window.rect.x(), console_window.rect.y(), console_window.rect.width(),
                    40);
  for (const TopWindow& tool : tool_windows) {
    SCOPED_TRACE(tool.name.toStdString());
    const QByteArray pid = Property(tool.id, "_NET_WM_PID");
    tool_pids_.push_back(pid.mid(pid.lastIndexOf(' ') + 1).toLongLong());
    if (!Viewable(tool.id)) continue;
    EXPECT_FALSE(tool.rect.intersects(menus))
        << "the tool's window at " << tool.rect.x() << "," << tool.rect.y() << " "
        << tool.rect.width() << "x" << tool.rect.height() << " covers the console's menus";
    // Shown without activation: a window manager leaves the focus where it is, and the tool
    // never asks for it where none runs.
    EXPECT_TRUE(Property(tool.id, "_NET_WM_USER_TIME").endsWith("= 0"))
        << Property(tool.id, "_NET_WM_USER_TIME").toStdString();
  }
}

}  // namespace
}  // namespace station
