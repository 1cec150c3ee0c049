/*
 * Puts a window around the SearchBox logic. Edited text and the Enter key go into box_, after
 * which Rearm() makes the timer driver ask the box again when it is next due; a timer tick runs
 * the box and rearms in the same way. The first show opens the box and takes the focus. The box's
 * own close request and the loss of activation both end in CloseLater().
 */
#include "console/playout/ui/search_box_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include "console/foundation/single_shot.h"
#include "console/playout/ui/media_list_window.h"

namespace playout {

SearchBoxWindow::SearchBoxWindow(const platform::Clock& clock, mediadb::CatalogueViews& views,
                                 std::function<bool()> unicode_mode, SearchBoxKeys keys,
                                 QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), clock_(clock), keys_(std::move(keys)) {
  setObjectName(QStringLiteral("frmSearch"));
  setAttribute(Qt::WA_DeleteOnClose);
  // At least 40 px tall, so the box never shows as a bare strip.
  setMinimumHeight(40);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(new QLabel(QStringLiteral("Search:"), this));
  txtGoogle = new QLineEdit(this);
  txtGoogle->setObjectName(QStringLiteral("txtGoogle"));
  txtGoogle->setMinimumWidth(240);
  layout->addWidget(txtGoogle);
  txtGoogle->installEventFilter(this);

  // Closing runs from inside the box's own handlers: the window goes once they have returned.
  box_ =
      std::make_unique<SearchBox>(clock, views, std::move(unicode_mode), [this] { CloseLater(); });
  // Made after box_, because both callbacks reach through it.
  driver_ = std::make_unique<foundation::ClockTimerDriver>(
      clock, [this] { return box_->NextDueMs(); },
      [this] {
        box_->Tick();
        driver_->Rearm();
      },
      this);
  connect(txtGoogle, &QLineEdit::textChanged, this, [this](const QString& text) {
    box_->TextChanged(text);
    Rearm();
  });
}

SearchBoxWindow::~SearchBoxWindow() {
  // The driver's callbacks use box_, so the driver has to go first.
  driver_.reset();
  box_.reset();
}

void SearchBoxWindow::CloseLater() {
  foundation::SingleShot(clock_, 0, this, [this] { close(); });
}

void SearchBoxWindow::Rearm() {
  // There is no driver until the constructor has made it.
  if (driver_) driver_->Rearm();
}

void SearchBoxWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window can be shown more than once, for example after being hidden; the box is opened on the
  // first show only.
  if (opened_) return;
  // changeEvent() ignores activation changes until this is set, so one that comes before the first
  // show cannot close the box.
  opened_ = true;
  box_->Opened();
  Rearm();
  activateWindow();
  txtGoogle->setFocus();
}

void SearchBoxWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The box goes as soon as the operator turns to another window.
  if (event->type() == QEvent::ActivationChange && opened_ && !isActiveWindow()) CloseLater();
}

bool SearchBoxWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtGoogle && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The channels' shortcuts see the key first; one they take reaches neither the box nor the
    // text.
    if (keys_ && keys_(key->key(), key->modifiers())) return true;
    const int code = MediaListVirtualKey(key->key(), key->modifiers());
    if (code == kEnterKey) {
      box_->KeyPress(code);
      Rearm();
      return true;
    }
    // Printable keys pass the media-ID filter: a refused key never reaches the text.
    if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
      const int typed = key->text().at(0).unicode();
      const int kept = box_->KeyPress(typed);
      if (kept == 0) return true;
      // The box may answer with another character. That one is inserted at the cursor, which
      // raises textChanged as typing does, and the event is consumed so that the typed character
      // is not added as well.
      if (kept != typed) {
        txtGoogle->insert(QString(QChar(kept)));
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace playout
