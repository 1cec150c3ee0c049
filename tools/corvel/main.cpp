// Corvel, the picon tool.

#include <QApplication>
#include <QMessageBox>
#include <QSystemTrayIcon>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/picon.h"
#include "tools/corvel/picon_tool.h"
#include "tools/corvel/udp_picon_transport.h"
#include "tools/corvel/ui/corvel_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvel"));
  // The tool lives in the tray: closing a dialog or hiding the window does not end it.
  QApplication::setQuitOnLastWindowClosed(false);

  const QStringList arguments = QCoreApplication::arguments();
  const platform::DataRoot data_root = platform::DataRoot::FromArguments(
      arguments, qEnvironmentVariable("VORTAN_DATA"), QCoreApplication::applicationDirPath());

  // TryLock's result is negated, so the first argument of DecideStart is true when the lock could
  // not be taken. The lock is a local of main and therefore lives until the event loop has ended.
  corvel::CorvelInstanceLock lock(data_root.root());
  switch (corvel::DecideStart(!lock.TryLock(), corvel::CommandLineOf(arguments))) {
    case corvel::StartDecision::kEndWithMessage: {
      QMessageBox box(QMessageBox::NoIcon, corvel::AlreadyRunningTitle(),
                      corvel::AlreadyRunningMessage(), QMessageBox::Ok);
      // exec runs an event loop of its own, so the message works although QApplication::exec is
      // never reached on this path.
      box.exec();
      return 0;
    }
    case corvel::StartDecision::kEndSilently:
      return 0;
    case corvel::StartDecision::kRun:
      break;
  }

  // Locals are destroyed in reverse order: the window goes first, then the tool, and the
  // transport, library and clock they were built on go last.
  platform::SystemClock clock;
  platform::TestPicturePiconLibrary library;
  corvel::UdpPiconTransport transport;
  corvel::PiconTool tool(data_root, clock, library, transport,
                         corvel::ServerPortOption(arguments).value_or(corvel::kDefaultServerPort));
  corvel::CorvelWindow window(tool, clock,
                              QSystemTrayIcon::isSystemTrayAvailable()
                                  ? corvel::TrayMode::kSystemTray
                                  : corvel::TrayMode::kNone);
  // The lambda refers to window, so it can only be installed once the window exists; it is in
  // place before Start.
  transport.SetReceiver(
      [&window](const QByteArray& datagram, const QHostAddress& sender, quint16 port) {
        window.DatagramArrived(datagram, sender, port);
      });
  // Queued, because a quit called directly before exec is running would have no effect.
  QObject::connect(&window, &corvel::CorvelWindow::Ended, &app, &QApplication::quit,
                   Qt::QueuedConnection);
  window.Start();
  return QApplication::exec();
}
