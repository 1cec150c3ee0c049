// Vortan, the news control room console.

#include <QApplication>
#include <QDir>
#include <csignal>
#include <cstdio>

#include "console/app/termination_signals.h"
#include "console/app/ui/console.h"
#include "platform/paths.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vortan"));

  const platform::DataRoot data_root = platform::DataRoot::FromArguments(
      QApplication::arguments(), qEnvironmentVariable("VORTAN_DATA"),
      QApplication::applicationDirPath());
  QDir().mkpath(data_root.root());

  station::StationOptions options;
  options.data_root = data_root.root();
  options.program_dir = QApplication::applicationDirPath();
  // SIGTERM is the session, a service manager or `timeout` asking the console to end now, with
  // nobody at the screen to answer a question: it ends at once through the unload. Ctrl+C
  // (SIGINT) comes from someone at the terminal and asks the exit question, as the close box
  // does; a second signal of either kind ends the console without it. The handlers stay until
  // the console is gone, so that a signal repeated during the unload (timeout sends its signal
  // twice) cannot cut it short.
  station::Console* console = nullptr;
  bool ending = false;
  const auto end_now = [&console, &ending] {
    if (console == nullptr || ending) return;  // the unload runs once
    ending = true;
    console->main_window().CloseNow();
    QApplication::quit();
  };
  station::TerminationSignals termination(
      [&console, end_now](int signal) {
        if (signal == SIGTERM) {
          std::fprintf(stderr, "Vortan: signal %d: ending without the questions\n", signal);
          end_now();
          return;
        }
        std::fprintf(stderr, "Vortan: signal %d: closing as from the close box\n", signal);
        if (console != nullptr) console->main_window().close();
      },
      [end_now](int signal) {
        std::fprintf(stderr, "Vortan: signal %d again: ending without the questions\n", signal);
        end_now();
      });
  int status = 0;
  {
    station::Console running(options);
    console = &running;
    // The window shows once the start-up has run; a second copy only shows its message.
    if (running.Start()) running.main_window().show();
    status = QApplication::exec();
    console = nullptr;
  }
  // The console is gone: its links are closed, its logs written and its lock released.
  std::fprintf(stderr, "Vortan: ended\n");
  return status;
}
