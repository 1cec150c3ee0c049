/*
 * Lets the operator pick a line-up file and loads it into the focused playlist. Selecting a row
 * only reads the file's title; Open checks the selection, the file and the playlist in that order,
 * then imports through the links and updates the playlist window. The focused playlist is looked
 * up anew at each step instead of being stored, so path and target follow the focus. The picker
 * closes only after an import that did not throw.
 */
#include "console/newsroom/area/ui/newsstar_picker.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "console/foundation/settings_store.h"
#include "console/newsroom/newsroom_links.h"
#include "console/newsroom/newsstar_lineup.h"
#include "console/rundown/rundown_operator_log.h"
#include "console/rundown/ui/close_on_deactivate.h"
#include "platform/paths.h"

namespace newsroom {

using station::BoxIcon;
using station::MessageSpec;

// The list always shows this many rows, whether or not the files exist; that is checked on
// selection and again in Open.
constexpr int kLineupCount = 99;

NewsStarPicker::NewsStarPicker(station::StationParts& parts, NewsroomLinks& links,
                               const foundation::ChannelShortcutKeyHandler* shortcut_keys,
                               QWidget* parent)
    : QDialog(parent), parts_(parts), links_(links), shortcut_keys_(shortcut_keys), window_(parts) {
  setObjectName(QStringLiteral("frmNewsStar"));
  setWindowTitle(QStringLiteral(" Open News Star Line-Up File"));
  // Closing destroys the picker, so no pointer to it may be kept past close.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  frameFile = new QGroupBox(this);
  frameFile->setObjectName(QStringLiteral("frameFile"));
  listFile = new QListWidget(frameFile);
  listFile->setObjectName(QStringLiteral("listFile"));
  for (int n = 1; n <= kLineupCount; ++n) listFile->addItem(QStringLiteral("Lineup %1").arg(n));
  auto* frame_layout = new QVBoxLayout(frameFile);
  frame_layout->addWidget(listFile);

  cmdOpen = rundown::ui::DialogButton(QStringLiteral("cmdOpen"), QStringLiteral("Open"), this);
  cmdCancel =
      rundown::ui::DialogButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOpen);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frameFile);
  layout->addLayout(buttons);
  resize(360, 330);

  connect(listFile, &QListWidget::itemSelectionChanged, this, &NewsStarPicker::ShowTitle);
  connect(listFile, &QListWidget::itemDoubleClicked, this, [this] { Open(); });
  connect(cmdOpen, &QPushButton::clicked, this, &NewsStarPicker::Open);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
  // Enter pressed in the list reaches the list first, so it has to be caught there by eventFilter.
  listFile->installEventFilter(this);
  new rundown::ui::CloseOnDeactivate(this, parts_.clock);
}

int NewsStarPicker::Playlist() const { return parts_.tables.FocusedPlaylist; }

// The label runs one ahead of the file name: "Lineup 1" stands in row 0 and gives the folder, a
// backslash and 0, while "Lineup 99" gives 98. A playlist number outside 0 to kPlaylistCount is
// never used as an index and leaves the folder empty. Map turns the result into a path under the
// data root.
QString NewsStarPicker::LineupPath(int row) const {
  const int playlist = Playlist();
  const QString folder =
      playlist >= 0 && playlist <= station::kPlaylistCount
          ? parts_.settings.PlaylistSettings[static_cast<std::size_t>(playlist)].NewsPath
          : QString();
  return parts_.data_root.Map(folder + QStringLiteral("\\") + QString::number(row));
}

void NewsStarPicker::ShowTitle() {
  const QList<QListWidgetItem*> selected = listFile->selectedItems();
  QString title;
  if (!selected.isEmpty()) {
    const QString path = LineupPath(listFile->row(selected.front()));
    if (NewsFileExists(path)) title = ReadLineupTitle(path);
  }
  // Set in every case, so a cleared selection or a missing file removes the title of the row shown
  // before.
  frameFile->setTitle(title);
}

void NewsStarPicker::Open() {
  const QList<QListWidgetItem*> selected = listFile->selectedItems();
  if (selected.isEmpty()) {
    parts_.dialogs.ShowMessage({QStringLiteral("Select A File"),
                                QStringLiteral("Please select a file!"), BoxIcon::kInformation});
    return;
  }
  const QString path = LineupPath(listFile->row(selected.front()));
  // The file may have gone since its title was shown, so it is checked again.
  if (!NewsFileExists(path)) {
    parts_.dialogs.ShowMessage({QStringLiteral("File Error!"),
                                QStringLiteral("File does not exist!"), BoxIcon::kCritical});
    return;
  }
  const int playlist = Playlist();
  // LineupPath accepts playlist 0, but an import needs a playlist from 1 up; otherwise nothing
  // happens and the picker stays open.
  if (playlist < 1 || playlist > station::kPlaylistCount) return;
  try {
    // Logged ahead of the import, so the attempt is on record even if the import throws.
    parts_.rundown_log.WriteRundownLog(playlist, 0,
                                       QStringLiteral("news link file load.  File name=") + path);
    const NewsFileImport import = links_.ImportNewsFileIntoPlaylist(playlist, path);
    // A file that gave no story list leaves the rows and the window's name as they were.
    if (import.read) window_.SetSourceName(playlist, import.source_name);
    // The grid is redrawn before the cue offer, so the operator decides with the new rows in view.
    window_.RefreshGrid(playlist, true);
    window_.OfferCue(playlist);
  } catch (const std::exception& failure) {
    window_.ShowFailure(QString::fromLocal8Bit(failure.what()), 5);
    // Returning here skips the close, so another line-up can be tried.
    return;
  }
  close();
}

// The base class is not called, so QDialog's own handling of Escape and Enter does not apply. The
// pointer may be null and the handler behind it empty, hence both tests; the key is accepted
// either way and goes no further.
void NewsStarPicker::keyPressEvent(QKeyEvent* event) {
  if (shortcut_keys_ != nullptr && *shortcut_keys_) {
    (*shortcut_keys_)(event->key(), event->modifiers(), false);
  }
  event->accept();
}

bool NewsStarPicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == listFile && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Open();
      // True stops the event here; otherwise Enter would travel on after the file was opened.
      // Other keys keep their usual handling.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace newsroom
