// Vortan, the news control room console.

#include <QApplication>
#include <QDir>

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
  station::Console console(options);
  // The window shows once the start-up has run; a second copy only shows its message.
  if (console.Start()) console.main_window().show();
  return QApplication::exec();
}
