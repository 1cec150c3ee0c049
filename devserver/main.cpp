// Tannock, the device server that bridges serial equipment to the consoles.

#include <QApplication>

#include "devserver/device_server.h"
#include "devserver/system_clock_setter.h"
#include "devserver/ui/dialog_messages.h"
#include "devserver/ui/main_window.h"
#include "platform/clock.h"
#include "platform/paths.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tannock"));
  // The program ends when its main window has agreed to close, not when a dialog closes.
  QApplication::setQuitOnLastWindowClosed(false);

  const platform::DataRoot data_root = platform::DataRoot::FromArguments(
      QCoreApplication::arguments(), qEnvironmentVariable("VORTAN_DATA"),
      QCoreApplication::applicationDirPath());
  platform::SystemClock clock;
  devserver::SystemClockSetter clock_setter;
  devserver::DeviceServer server(data_root, clock, clock_setter);
  devserver::MessageBoxMessages messages;
  devserver::DeviceServerWindow window(server, messages);
  QObject::connect(&window, &devserver::DeviceServerWindow::Closed, &app, &QApplication::quit,
                   Qt::QueuedConnection);
  window.Start();
  return QApplication::exec();
}
