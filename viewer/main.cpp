// Quenby, the remote rundown viewer: shows, follows and prints one rundown of a console.

#include <QApplication>

#include "platform/clock.h"
#include "platform/paths.h"
#include "viewer/tcp_viewer_transport.h"
#include "viewer/ui/viewer_main_window.h"

int main(int argc, char* argv[]) {
  // Must come first: the argument list, the program folder and the widgets all need the
  // application object.
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quenby"));
  const QStringList arguments = QApplication::arguments();
  const platform::DataRoot data_root = platform::DataRoot::FromArguments(
      arguments, qEnvironmentVariable("VORTAN_DATA"), QApplication::applicationDirPath());

  // Clock and transport are declared before the window that receives them, so they are destroyed
  // after it once the event loop ends.
  platform::SystemClock clock;
  viewer::TcpViewerTransport transport;
  viewer::ViewerMainWindow::Options options;
  options.logic.command_line_empty = viewer::CommandLineIsEmpty(arguments);
  viewer::ViewerMainWindow window(clock, data_root, transport, options);
  window.Start();
  return QApplication::exec();
}
