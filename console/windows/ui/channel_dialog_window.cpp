/*
 * Builds the common parts of a channel dialog and ties its life to window activation. Gaining the
 * activation calls the derived class's Fill; losing it calls CloseDialog, unless Asking reports an
 * open question.
 */
#include "console/windows/ui/channel_dialog_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/foundation/station/ui/picture_lists.h"
#include "console/windows/server_window_services.h"
#include "console/windows/ui/title_strip.h"

namespace windows {

ChannelDialogWindow::ChannelDialogWindow(const station::PictureLists& pictures, const QString& form,
                                         const QString& title, QWidget* parent)
    : QWidget(parent), pictures_(pictures) {
  setObjectName(form);
  // Qt deletes the dialog once it has closed, so no pointer to it may be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  root_ = new QVBoxLayout(this);
  const TitleStrip strip = MakeTitleStrip(this, title);
  img_form_ = strip.picture;
  title_ = strip.title;
  exit_ = strip.exit;
  root_->addLayout(strip.layout);
  // The label is not added to root_ here; it needs a place from the derived dialog.
  id_ = new QLabel(this);
  id_->setObjectName(QStringLiteral("lblID"));
  connect(exit_, &QToolButton::clicked, this, [this] { CloseDialog(); });
}

void ChannelDialogWindow::CloseDialog() { CloseWithFrame(this); }

void ChannelDialogWindow::ShowTitlePicture(int picture) {
  img_form_->setPixmap(pictures_.Picture(picture_list::kForm, picture));
}

bool ChannelDialogWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    Fill();
  } else if (e->type() == QEvent::WindowDeactivate && !Asking()) {
    // Another window took over: the dialog goes, sending nothing.
    CloseDialog();
  }
  // The base class still runs after CloseDialog, so an override must not delete the object on the
  // spot.
  return QWidget::event(e);
}

}  // namespace windows
