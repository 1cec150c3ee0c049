/*
 * Provides the common dress of the media database windows: fonts from the settings, framed labels,
 * channel titles, a delayed close on losing activation, and the title strip. The strip covers most
 * of its width with the title label and watches that label through an event filter. A left press
 * there stores the grab point, moves shift the surrounding frame by it, and a release ends the
 * drag.
 */
#include "console/mediadb/ui/dialog_chrome.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include "console/foundation/settings_store.h"
#include "console/foundation/single_shot.h"

namespace mediadb {

// `n` counts from 1; outside the list the default font comes back untouched. A blank family name
// or a size of 0 or less also leaves that property at its default. With keep_size, a designed size
// of 8 wins over a stored 12, while family, bold and italic still come from the settings.
QFont SettingsFont(const foundation::SettingsStore& settings, int n, bool keep_size,
                   int designed_size) {
  QFont font;
  if (n < 1 || n >= static_cast<int>(settings.FontNames.size())) return font;
  const auto i = static_cast<size_t>(n);
  if (!settings.FontNames[i].trimmed().isEmpty()) font.setFamily(settings.FontNames[i].trimmed());
  const int size = keep_size ? designed_size : settings.FontSizes[i];
  if (size > 0) font.setPointSize(size);
  font.setBold(settings.FontBold[i]);
  font.setItalic(settings.FontItalic[i]);
  return font;
}

// Inside an MDI area window() would give the main window, and dragging a title would move the
// whole program, so the subwindow is looked for first.
QWidget* MovingFrame(QWidget* widget) {
  if (widget == nullptr) return nullptr;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget())) return sub;
  return widget->window();
}

QLabel* CaptionLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

QLabel* ValueLabel(QWidget* parent, const char* name, const QString& text) {
  QLabel* label = CaptionLabel(parent, name, text);
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  return label;
}

// A channel out of range gives an empty label but keeps the brackets: "Clips" with channel 0
// becomes "Clips ()".
QString ChannelTitle(const foundation::SettingsStore& settings, const QString& title, int channel) {
  QString label;
  if (channel >= 1 && channel <= foundation::kServerChannelCount) {
    label = settings.ServerChannelSettings[static_cast<size_t>(channel)].Label;
  }
  return title + QStringLiteral(" (") + label + u')';
}

void CloseUnlessStillActive(const platform::Clock& clock, QWidget* window,
                            std::function<bool()> asking) {
  QPointer<QWidget> self(window);
  // The zero delay puts the check off to the event loop, when the newly activated window is known.
  // The window may be gone by then, hence the guarded pointer.
  foundation::SingleShot(clock, 0, window, [self, asking = std::move(asking)] {
    if (!self || (asking && asking()) || self->isActiveWindow()) return;
    QWidget* active = QApplication::activeWindow();
    // No active window means that the focus left the program; in that case, and under a message
    // box, the window stays open.
    if (active == nullptr || qobject_cast<QMessageBox*>(active) != nullptr) return;
    self->close();
  });
}

QPixmap TitlePicture(int number, const QSize& size) {
  // A label not yet laid out can have an empty size, which would give a null pixmap that can't be
  // filled.
  QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
  const bool active = number == 4 || number == 6;
  pixmap.fill(active ? QColor(0, 51, 153) : QColor(128, 128, 128));
  return pixmap;
}

TitleStrip::TitleStrip(bool folder_option, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("picFORM"));
  image_ = new QLabel(this);
  image_->setObjectName(QStringLiteral("imgFORM"));
  image_->setScaledContents(true);
  title_ = new ClickLabel(this);
  title_->setObjectName(QStringLiteral("lblFORM"));
  QPalette p = title_->palette();
  p.setColor(QPalette::WindowText, Qt::white);
  title_->setPalette(p);
  title_->setIndent(6);
  title_->installEventFilter(this);
  close_ = new ClickLabel(QStringLiteral("X"), this);
  close_->setObjectName(QStringLiteral("imgEXIT"));
  close_->setAlignment(Qt::AlignCenter);
  connect(close_, &ClickLabel::Clicked, this, &TitleStrip::CloseClicked);
  for (int i = 0; i < 2; ++i) {
    logo_[i] = new QLabel(this);
    logo_[i]->setObjectName(QStringLiteral("imgLogo%1").arg(i + 1));
  }
  // The first logo belongs to the plain edition, the second to the folder edition.
  logo_[0]->setVisible(!folder_option);
  logo_[1]->setVisible(folder_option);
  setFixedHeight(Twips(360));
  SetPicture(3);
}

void TitleStrip::SetTitle(const QString& title) { title_->setText(title); }
QString TitleStrip::title() const { return title_->text(); }

// The number is kept because the picture is drawn to size and resizeEvent has to make it again.
void TitleStrip::SetPicture(int number) {
  picture_ = number;
  image_->setPixmap(TitlePicture(number, image_->size()));
}

void TitleStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int h = height();
  const int exit = h;
  image_->setGeometry(0, 0, width(), h);
  // The close label is a square at the right end: a strip 400 wide and 24 high gives it x 376 and
  // leaves the title 374. The lower bound of 0 covers strips narrower than that square.
  title_->setGeometry(0, 0, std::max(width() - exit - 2, 0), h);
  close_->setGeometry(width() - exit, 0, exit, h);
  image_->setPixmap(TitlePicture(picture_, image_->size()));
  image_->lower();
}

// Every title event is answered with false, so the label still handles it after the strip has
// looked at it.
bool TitleStrip::eventFilter(QObject* watched, QEvent* event) {
  if (watched != title_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      emit TitlePressed(mouse->button());
      if (mouse->button() == Qt::LeftButton) {
        moving_ = true;
        QWidget* frame = MovingFrame(parentWidget());
        // The grab is the cursor's distance from the frame's position: pressing at (510, 310) on a
        // frame at (500, 300) stores (10, 10), and moving to (530, 320) puts the frame at (520,
        // 310). It also works for a subwindow, whose position is relative to its parent, because
        // the constant difference cancels out.
        grab_ = mouse->globalPosition().toPoint() - (frame ? frame->pos() : QPoint());
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The held button is checked as well, so a release that never reached the label doesn't
      // leave the frame following the cursor.
      if (moving_ && (mouse->buttons() & Qt::LeftButton)) {
        if (QWidget* frame = MovingFrame(parentWidget())) {
          frame->move(mouse->globalPosition().toPoint() - grab_);
        }
      }
      return false;
    }
    case QEvent::MouseButtonRelease:
      moving_ = false;
      return false;
    default:
      return false;
  }
}

}  // namespace mediadb
