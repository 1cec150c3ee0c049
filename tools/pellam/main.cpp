// Pellam, the router name-list editor.

#include <QApplication>

#include "platform/clock.h"
#include "platform/paths.h"
#include "tools/pellam/router_name_editor.h"
#include "tools/pellam/ui/message_box_prompts.h"
#include "tools/pellam/ui/router_config_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pellam"));
  // The program ends when its window has agreed to close, not when a message box closes.
  QApplication::setQuitOnLastWindowClosed(false);

  // The lists lie in the program's folder, which the console shares.
  const platform::DataRoot data_root = platform::DataRoot::FromArguments(
      QCoreApplication::arguments(), qEnvironmentVariable("VORTAN_DATA"),
      QCoreApplication::applicationDirPath());
  platform::SystemClock clock;
  pellam::MessageBoxPrompts prompts;
  pellam::RouterNameEditor editor(data_root.root(), prompts);
  pellam::RouterConfigWindow window(editor, clock);
  prompts.set_parent(&window);
  QObject::connect(&window, &pellam::RouterConfigWindow::Closed, &app, &QApplication::quit,
                   Qt::QueuedConnection);
  window.Start();
  window.show();
  return QApplication::exec();
}
