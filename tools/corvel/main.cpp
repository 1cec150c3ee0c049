// Corvel, the picon tool.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvel"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Corvel"));
  window.show();
  return QApplication::exec();
}
