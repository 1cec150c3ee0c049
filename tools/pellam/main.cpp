// Pellam, the router name-list editor.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pellam"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Pellam"));
  window.show();
  return QApplication::exec();
}
