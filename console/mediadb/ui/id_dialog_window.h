#pragma once

// The frame the ID dialogs share: a small window without a system title bar, its own title
// strip (active picture 4, inactive 3 unless a dialog says otherwise), the channels' function-key
// shortcuts seen before the focused editor, and, for the dialogs that close when another window
// of the program becomes active, that closing (never while one of the dialog's own questions is
// up).

#include <QWidget>
#include <functional>

#include "console/mediadb/ui/dialog_chrome.h"

namespace mediadb {

// The channels' shortcut keys for a Qt key press; true when a channel took the key. The dialogs
// pass letters-off (text entry) so only the function keys act.
using ChannelKeyHandler = std::function<bool(int qt_key, Qt::KeyboardModifiers modifiers)>;

class IdDialogWindow : public QWidget {
  Q_OBJECT
 public:
  IdDialogWindow(bool folder_option, const platform::Clock& clock, ChannelKeyHandler keys,
                 QWidget* parent);

  TitleStrip* title_strip() const { return title_; }
  // Set while a question of the dialog waits for the operator.
  void set_asking(bool asking) { asking_ = asking; }
  bool asking() const { return asking_; }

 protected:
  // Call at the end of the subclass's constructor: every child sees the key preview.
  void FinishControls();
  void set_close_on_deactivate(bool on) { close_on_deactivate_ = on; }
  void set_escape_closes(bool on) { escape_closes_ = on; }
  virtual void OnActivated() { title_->SetPicture(4); }
  virtual void OnDeactivated() { title_->SetPicture(3); }

  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool PreviewKey(QKeyEvent* event);

  TitleStrip* title_;
  const platform::Clock& clock_;
  ChannelKeyHandler keys_;
  bool asking_ = false;
  bool close_on_deactivate_ = false;
  bool escape_closes_ = false;
};

}  // namespace mediadb
