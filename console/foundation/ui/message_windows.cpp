/*
 * Builds two notice dialogs on the same pattern: a bold title, a wrapped message, an OK button and
 * a LoopTimer that runs on the clock passed in. Timer ticks drive what the operator notices: the
 * problem window changes colour and beeps, the alarm window only beeps. OK closes the dialog,
 * which then deletes itself and its child timer, so both must be created with new and not be used
 * after closing.
 */
#include "console/foundation/ui/message_windows.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/foundation/loop_timer.h"

namespace foundation {
namespace {

const QString kOkText = QStringLiteral("OK");

QLabel* BoldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

ProblemWindow::ProblemWindow(const QString& problem_message,
                             ChannelShortcutKeyHandler shortcut_keys, const platform::Clock& clock,
                             QWidget* parent)
    : QDialog(parent),
      shortcut_keys_(std::move(shortcut_keys)),
      lblPROBLEM(BoldLabel(kEventProblemTitle, this)),
      lblHEAD(new QLabel(problem_message, this)),
      cmdOK(new QPushButton(kOkText, this)),
      timePROBLEM(new LoopTimer(clock, this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("frmPROBLEM");
  lblPROBLEM->setObjectName("lblPROBLEM");
  lblHEAD->setObjectName("lblHEAD");
  lblHEAD->setWordWrap(true);
  cmdOK->setObjectName("cmdOK");
  timePROBLEM->setObjectName("timePROBLEM");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblPROBLEM);
  layout->addWidget(lblHEAD);
  layout->addWidget(cmdOK, 0, Qt::AlignRight);
  // Without this the window colour that FlashTick puts in the palette might not be painted behind
  // the children.
  setAutoFillBackground(true);
  lblHEAD->installEventFilter(this);
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
  timePROBLEM->setInterval(500);
  connect(timePROBLEM, &LoopTimer::timeout, this, &ProblemWindow::FlashTick);
  timePROBLEM->start();
}

void ProblemWindow::FlashTick() {
  red_ = !red_;
  // The palette is changed as a copy and set back, which also triggers the repaint. As red_ starts
  // false, the tick at 500 ms turns the window red and the one at 1000 ms blue.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, red_ ? Qt::red : Qt::blue);
  setPalette(palette);
  QApplication::beep();
}

void ProblemWindow::keyPressEvent(QKeyEvent* event) {
  // The handler may be empty, hence the test. The false says that the key was not typed into a
  // text entry.
  if (shortcut_keys_) shortcut_keys_(event->key(), event->modifiers(), false);
  // The dialog still gets the key afterwards, so Escape keeps its usual effect.
  QDialog::keyPressEvent(event);
}

bool ProblemWindow::eventFilter(QObject* watched, QEvent* event) {
  // A press on the message brings the dialog forward and gives it the focus. The event is not
  // consumed; the base class decides what follows.
  if (watched == lblHEAD && event->type() == QEvent::MouseButtonPress) {
    activateWindow();
    setFocus();
  }
  return QDialog::eventFilter(watched, event);
}

AlarmWindow::AlarmWindow(const QString& alarm_message, bool alarm_beep_enabled,
                         const platform::Clock& clock, QWidget* parent)
    : QDialog(parent),
      lblTITLE(BoldLabel(kAlarmEventTitle, this)),
      lblMSG(new QLabel(alarm_message, this)),
      cmdOK(new QPushButton(kOkText, this)),
      timeALARM(new LoopTimer(clock, this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("frmALARM");
  lblTITLE->setObjectName("lblTITLE");
  lblMSG->setObjectName("lblMSG");
  lblMSG->setWordWrap(true);
  cmdOK->setObjectName("cmdOK");
  timeALARM->setObjectName("timeALARM");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTITLE);
  layout->addWidget(lblMSG);
  layout->addWidget(cmdOK, 0, Qt::AlignRight);
  lblMSG->installEventFilter(this);
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
  timeALARM->setInterval(1000);
  connect(timeALARM, &LoopTimer::timeout, this, [] { QApplication::beep(); });
  // The flag is looked at only here: a timer that is not started now stays silent for the whole
  // life of the window.
  if (alarm_beep_enabled) timeALARM->start();
}

bool AlarmWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblMSG && event->type() == QEvent::MouseButtonPress) {
    activateWindow();
    setFocus();
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace foundation
