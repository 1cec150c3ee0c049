// Quenby, the remote rundown viewer.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quenby"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Quenby"));
  window.show();
  return QApplication::exec();
}
