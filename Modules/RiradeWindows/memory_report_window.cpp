#include "Modules/RiradeWindows/memory_report_window.h"

#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace rirade_windows {

namespace {

// The window is laid out in dialog units of its font: a quarter of the font's average character
// width across and an eighth of its height down.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    base_x_ = (alphabet + 26) / 52;
    base_y_ = metrics.height();
  }
  int X(int units) const { return (units * base_x_ + 2) / 4; }
  int Y(int units) const { return (units * base_y_ + 4) / 8; }
  QRect Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
  }

 private:
  int base_x_ = 0;
  int base_y_ = 0;
};

}  // namespace

MemoryReportWindow::MemoryReportWindow(const RiradeMemoryReportCalls& calls, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      calls_(calls) {
  setWindowTitle(QStringLiteral("Memory Report"));
  setModal(true);
  QFont font(QStringLiteral("MS Shell Dlg"));
  font.setPointSize(8);
  setFont(font);
  const DialogUnits units(font);
  setFixedSize(units.X(435), units.Y(375));
  move(0, 0);

  auto* text = new QPlainTextEdit(this);
  text->setObjectName(QStringLiteral("report"));
  text->setGeometry(units.Rect(6, 6, 423, 343));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // The report's lines end in CR LF; the field shows lines, the file gets the text unchanged.
  QString shown = QString::fromUtf16(calls.text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text->setPlainText(shown);

  auto* save = new QPushButton(QStringLiteral("Save"), this);
  save->setGeometry(units.Rect(5, 355, 50, 14));
  save->setAutoDefault(false);
  connect(save, &QPushButton::clicked, this, &MemoryReportWindow::Save);

  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setGeometry(units.Rect(379, 355, 50, 14));
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void MemoryReportWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void MemoryReportWindow::Save() {
  QFileDialog dialog(this, QStringLiteral("Save Memory Report"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  dialog.setNameFilter(QStringLiteral("*.txt (*.*)"));
  if (dialog.exec() != QDialog::Accepted) return;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || calls_.save == nullptr) return;
  const QString path = QDir::toNativeSeparators(files.first());
  calls_.save(calls_.context, reinterpret_cast<const char16_t*>(path.utf16()), this);
}

}  // namespace rirade_windows
