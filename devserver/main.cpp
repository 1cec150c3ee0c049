// Tannock, the device server that bridges serial equipment to the console.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tannock"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Tannock"));
  window.show();
  return QApplication::exec();
}
