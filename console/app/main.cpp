// Vortan, the news control room console.

#include <QApplication>
#include <QDir>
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
  int status = 0;
  {
    station::Console console(options);
    // The session ending closes the console as its close box does, with the same questions; a
    // second signal ends it at once, without them, still through the unload.
    station::TerminationSignals termination(
        [&console](int signal) {
          std::fprintf(stderr, "Vortan: signal %d: closing as from the close box\n", signal);
          console.main_window().close();
        },
        [&console](int signal) {
          std::fprintf(stderr, "Vortan: signal %d again: ending without the questions\n", signal);
          console.main_window().CloseNow();
          QApplication::quit();
        });
    // The window shows once the start-up has run; a second copy only shows its message.
    if (console.Start()) console.main_window().show();
    status = QApplication::exec();
  }
  // The console is gone: its links are closed, its logs written and its lock released.
  std::fprintf(stderr, "Vortan: ended\n");
  return status;
}
