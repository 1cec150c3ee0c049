/*
 * Puts a StartupSplash object on the screen: the window holds no progress of its own but copies it
 * from the splash at each change signal. The driver calls Tick when the splash's next due time
 * comes on the clock, and it is rearmed whenever progress changes. Clicks only ask the splash to
 * hide, and the window follows its signals. Hiding leaves window and driver alive; only the
 * splash's Closed signal ends them.
 */
#include "console/foundation/ui/startup_splash_window.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QVBoxLayout>

namespace foundation {

StartupSplashWindow* StartupSplashWindow::Show(StartupSplash& splash, const platform::Clock& clock,
                                               bool harnow_enabled, QWidget* parent) {
  // One splash object gets one window: both a splash still showing and one that has closed give
  // nullptr, which callers must expect.
  if (splash.SplashShowing() || splash.HasClosed()) return nullptr;
  auto* window = new StartupSplashWindow(splash, clock, harnow_enabled, parent);
  // The window is constructed first, so its connections are in place when the splash opens.
  // Progress is filled in before show(), and the driver is armed last, when the opened splash can
  // have a due time.
  splash.Open();
  window->ShowProgress();
  window->show();
  window->driver_.Rearm();
  return window;
}

StartupSplashWindow::StartupSplashWindow(StartupSplash& splash, const platform::Clock& clock,
                                         bool harnow_enabled, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      splash_(splash),
      driver_(
          clock, [this] { return splash_.NextDueMs(); }, [this] { splash_.Tick(); }, this),
      lblSB(new QLabel(kSplashStatusText, this)),
      lblMAIN(new QLabel(kSplashProductTitle, this)),
      progBarSB(new QProgressBar(this)),
      lblCount(new QLabel(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("frmStart");
  lblSB->setObjectName("lblSB");
  lblMAIN->setObjectName("lblMAIN");
  progBarSB->setObjectName("progBarSB");
  lblCount->setObjectName("lblCount");
  // A child hidden explicitly stays hidden when the window is shown later.
  lblMAIN->setVisible(harnow_enabled);
  progBarSB->setTextVisible(false);
  // The two product lines differ in their pictures; here in the colour of the title strip.
  QFont title_font = lblMAIN->font();
  title_font.setPointSize(title_font.pointSize() * 2);
  title_font.setBold(true);
  lblMAIN->setFont(title_font);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window,
                   harnow_enabled ? QColor(0x1f, 0x3a, 0x5f) : QColor(0x2b, 0x2b, 0x2b));
  palette.setColor(QPalette::WindowText, Qt::white);
  setPalette(palette);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->addWidget(lblMAIN);
  layout->addWidget(lblSB);
  layout->addWidget(progBarSB);
  layout->addWidget(lblCount);
  setMinimumWidth(420);

  // The status text and the bar are filtered so that a press on them counts as a click on the
  // window.
  for (QWidget* child : {static_cast<QWidget*>(lblSB), static_cast<QWidget*>(progBarSB)}) {
    child->installEventFilter(this);
  }
  connect(&splash_, &StartupSplash::ProgressChanged, this, [this] {
    ShowProgress();
    // A progress change can move the next due time, so the driver has to ask for it again.
    driver_.Rearm();
  });
  connect(&splash_, &StartupSplash::HiddenChanged, this, [this] {
    // hide() does not close the window, so WA_DeleteOnClose does not act and the splash keeps
    // ticking unseen.
    if (splash_.Hidden()) hide();
  });
  // This also deletes a window that a click has already hidden.
  connect(&splash_, &StartupSplash::Closed, this, &QWidget::close);
}

void StartupSplashWindow::ShowProgress() {
  // The maximum goes first, because QProgressBar ignores a value beyond its range: 120 would be
  // lost while the maximum is still 100.
  progBarSB->setMaximum(splash_.ProgressMaximum());
  progBarSB->setValue(splash_.ProgressValue());
  lblCount->setText(splash_.CountText());
}

bool StartupSplashWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) splash_.Hide();
  return QWidget::eventFilter(watched, event);
}

void StartupSplashWindow::mousePressEvent(QMouseEvent* event) {
  splash_.Hide();
  QWidget::mousePressEvent(event);
}

}  // namespace foundation
