// The console's share of a core while it waits, against the video-server simulator (a program
// of its own, 32 channels): the console program idle after its start, and the composed console
// in this process idle and with a three-clip rundown on line on channel 1, beside this process
// doing nothing but a 1 ms timer. Each case runs for a fixed time (VORTAN_BENCH_SECONDS, 20 by
// default) and reports the CPU time used over that time, the wake-ups (context switches) a
// second and the datagrams the link sent.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <memory>

#include "bench/cpu_features.h"
#include "console/app/ui/console.h"
#include "console/app/wiring/ui/rundown_windows_area.h"
#include "console/foundation/users.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/rundown/rundown_event.h"
#include "console/rundown/rundown_store.h"
#include "console/rundown/ui/rundown_window.h"
#include "console/serverlink/server_link.h"

namespace {

int BenchSeconds() {
  const int s = qEnvironmentVariableIntValue("VORTAN_BENCH_SECONDS");
  return s > 0 ? s : 20;
}

void RunEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// CPU time in seconds and context switches of a process, from /proc (all its threads).
struct ProcessUse {
  double cpu_s = 0;
  double switches = 0;
};

ProcessUse ReadProcessUse(qint64 pid) {
  ProcessUse use;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (stat.open(QIODevice::ReadOnly)) {
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 12) {
      use.cpu_s = (fields[11].toDouble() + fields[12].toDouble()) /
                  static_cast<double>(sysconf(_SC_CLK_TCK));
    }
  }
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile status(tasks.filePath(task + QStringLiteral("/status")));
    if (!status.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.contains("ctxt_switches:"))
        use.switches += line.split(':').last().trimmed().toDouble();
    }
  }
  return use;
}

// The simulator as a program, with the console's settings file written into `dir`.
class SimulatorProcess {
 public:
  explicit SimulatorProcess(const QString& settings_file) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral(VORTAN_SIM_PROGRAM),
                   {QStringLiteral("--channels"), QStringLiteral("32"),
                    QStringLiteral("--write-settings"), settings_file});
    QElapsedTimer waited;
    waited.start();
    while (!output_.contains("listening") && waited.elapsed() < 10000) {
      process_.waitForReadyRead(100);
      output_ += process_.readAll();
    }
  }
  ~SimulatorProcess() {
    process_.kill();
    process_.waitForFinished(3000);
  }
  bool ready() const { return output_.contains("listening"); }

 private:
  QProcess process_;
  QByteArray output_;
};

void Report(benchmark::State& state, const ProcessUse& before, const ProcessUse& after,
            double seconds, double datagrams) {
  state.SetIterationTime(seconds);
  state.counters["cpu_percent"] = 100.0 * (after.cpu_s - before.cpu_s) / seconds;
  state.counters["wakeups_per_s"] = (after.switches - before.switches) / seconds;
  if (datagrams >= 0) state.counters["datagrams_per_s"] = datagrams / seconds;
}

// The console program as it is started, idle at its start on 32 simulated channels.
void BM_ConsoleProgramIdle(benchmark::State& state) {
  QTemporaryDir data;
  QTemporaryDir program_dir;  // the program alone, so that it starts no picon tool
  SimulatorProcess sim(data.filePath(QStringLiteral("Cadmere.INI")));
  const QString program = program_dir.filePath(QStringLiteral("Vortan"));
  if (!sim.ready() || !QFile::copy(QStringLiteral(VORTAN_PROGRAM), program)) {
    state.SkipWithError("simulator or program not available");
    return;
  }
  QProcess console;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  console.setProcessEnvironment(env);
  console.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  console.setStandardOutputFile(QProcess::nullDevice());
  console.start(program, {QStringLiteral("--data"), data.path()});
  if (!console.waitForStarted(5000)) {
    state.SkipWithError("the console program did not start");
    return;
  }
  console.waitForFinished(3000);  // the start-up settles
  const qint64 pid = console.processId();
  for (auto _ : state) {
    const ProcessUse before = ReadProcessUse(pid);
    QElapsedTimer wall;
    wall.start();
    console.waitForFinished(BenchSeconds() * 1000);
    const ProcessUse after = ReadProcessUse(pid);
    Report(state, before, after, static_cast<double>(wall.nsecsElapsed()) / 1e9, -1);
  }
  console.kill();
  console.waitForFinished(3000);
}

// The composed console in this process, as the program composes it, on 32 simulated channels.
struct InProcessConsole {
  QTemporaryDir data;
  std::unique_ptr<SimulatorProcess> sim;
  std::unique_ptr<station::Console> console;

  bool Start() {
    sim = std::make_unique<SimulatorProcess>(data.filePath(QStringLiteral("Cadmere.INI")));
    if (!sim->ready()) return false;
    station::StationOptions options;
    options.data_root = data.path();
    options.ports = station::PortPlan::FreePorts();
    options.hash_cost = foundation::PasswordHashCost::Minimum();
    options.quit = [] {};
    options.set_realtime = [](long long, long) { return EPERM; };
    console = std::make_unique<station::Console>(options);
    if (!console->Start()) return false;
    console->main_window().show();
    RunEvents(3000);
    return true;
  }

  void Measure(benchmark::State& state) {
    const serverlink::ServerLink& link = console->station().link();
    for (auto _ : state) {
      const ProcessUse before = ReadProcessUse(getpid());
      const std::int64_t sent = link.Counters().datagrams_sent;
      QElapsedTimer wall;
      wall.start();
      RunEvents(BenchSeconds() * 1000);
      const ProcessUse after = ReadProcessUse(getpid());
      Report(state, before, after, static_cast<double>(wall.nsecsElapsed()) / 1e9,
             static_cast<double>(link.Counters().datagrams_sent - sent));
    }
  }
};

void BM_ConsoleIdle(benchmark::State& state) {
  InProcessConsole c;
  if (!c.Start()) {
    state.SkipWithError("the console did not start");
    return;
  }
  c.Measure(state);
}

// Playlist 1's window open with three of the simulator's clips on channel 1, switched on line
// with its first event cued.
void BM_ConsoleRundownOnLine(benchmark::State& state) {
  InProcessConsole c;
  if (!c.Start()) {
    state.SkipWithError("the console did not start");
    return;
  }
  station::Station& station = c.console->station();
  foundation::UserTable& users = station.users();
  users.slot[1] = {QStringLiteral("Op"), QString(), 1};
  users.logged_in_user = 1;
  rundown::RundownStore& rows = station.rundowns();
  for (int r = 1; r <= 3; ++r) {
    rundown::RundownEvent& e = rows.Event(1, r);
    e = rundown::NewRundownEvent(QDate::currentDate());
    e.Device = rundown::kDeviceServer;
    e.Panel = 1;
    e.Id = rundown::FixedText(QStringList{"NEWS0001", "NEWS0002", "SPORT001"}[r - 1],
                              rundown::kIdWidth);
  }
  if (c.console->main_window().OpenWindow(station::form::kRundown, 1) == nullptr) {
    state.SkipWithError("no rundown window");
    return;
  }
  RunEvents(1000);
  rundown::ui::RundownWindowsArea* area = rundown::ui::FindRundownWindowsArea(station.parts());
  rundown::ui::RundownWindow* window = area != nullptr ? area->Window(1) : nullptr;
  if (window == nullptr) {
    state.SkipWithError("no rundown window");
    return;
  }
  // On-Line, and Yes to the question whether to cue the first events.
  window->logic().SwitchOnline();
  QMessageBox* question = nullptr;
  for (int wait = 0; wait < 50 && question == nullptr; ++wait) {
    RunEvents(100);
    for (QMessageBox* box : c.console->main_window().findChildren<QMessageBox*>()) {
      if (box->isVisible()) question = box;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(top); box != nullptr && box->isVisible()) {
        question = box;
      }
    }
  }
  if (question == nullptr || question->button(QMessageBox::Yes) == nullptr) {
    state.SkipWithError("no on-line question");
    return;
  }
  question->button(QMessageBox::Yes)->click();
  RunEvents(3000);
  if (!window->logic().Online()) {
    state.SkipWithError("the rundown did not go on line");
    return;
  }
  c.Measure(state);
}

// The floor under the figures above: this process doing nothing but a 1 ms precise timer with
// an empty slot, the cadence the link and the device pump keep.
void BM_BareOneMillisecondTimer(benchmark::State& state) {
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(1);
  int ticks = 0;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start();
  for (auto _ : state) {
    const ProcessUse before = ReadProcessUse(getpid());
    QElapsedTimer wall;
    wall.start();
    RunEvents(BenchSeconds() * 1000);
    const ProcessUse after = ReadProcessUse(getpid());
    Report(state, before, after, static_cast<double>(wall.nsecsElapsed()) / 1e9, -1);
  }
  state.counters["ticks"] = ticks;
}

BENCHMARK(BM_BareOneMillisecondTimer)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ConsoleProgramIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ConsoleIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ConsoleRundownOnLine)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  bench::PrintCpuVectorFeatures();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
