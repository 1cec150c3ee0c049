// Vortan, the news control room console.

#include <QApplication>
#include <QDir>

#include "console/mainwindow/ui/main_window.h"
#include "platform/paths.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vortan"));

  const platform::DataRoot data_root = platform::DataRoot::FromArguments(
      QApplication::arguments(), qEnvironmentVariable("VORTAN_DATA"),
      QApplication::applicationDirPath());
  QDir().mkpath(data_root.root());

  MainWindow window;
  window.show();
  return QApplication::exec();
}
