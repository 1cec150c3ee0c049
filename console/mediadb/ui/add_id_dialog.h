#pragma once

// frmAddID: creates a new ID on one server channel. OK checks the entry, fills the add-ID record
// and asks for the ID; the reply side records it, shows the progress here and unloads the dialog.
// Cancel, the close image and losing the activation close it; Escape does not.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "console/foundation/loop_timer.h"
#include "console/mediadb/id_dialog_context.h"
#include "console/mediadb/ui/id_dialog_window.h"
#include "console/mediadb/ui/id_editors.h"

namespace mediadb {

class AddIdDialog : public IdDialogWindow {
  Q_OBJECT
 public:
  AddIdDialog(IdDialogServices& services, const IdEditorSources& sources, int channel,
              QString& timecode_entry_text, ChannelKeyHandler keys, QWidget* parent = nullptr);

  int channel() const { return channel_; }
  IdAttributeEditors* editors() const { return editors_; }
  ClickLabel* imgOE = nullptr;
  ClickLabel* imgLOOP = nullptr;
  QFrame* picREC = nullptr;
  QProgressBar* proREC = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  bool open_ended() const { return open_ended_; }
  bool loop() const { return loop_; }
  void ClickOpenEnded();
  void ClickLoop();
  void Ok();

  // The reply side's wait display (timeFirm, 60 ms): picture, progress and pointer.
  void StartWait();
  void StopWait();
  bool waiting() const { return firm_.isActive(); }
  int tick_count() const { return ticks_; }

 private:
  void FirmTick();
  void ShowCheck(ClickLabel* image, bool on);

  IdDialogServices& services_;
  IdAttributeEditors* editors_;
  int channel_;
  QString& timecode_entry_text_;
  bool open_ended_ = false;
  bool loop_ = false;
  // timeFirm: the wait's 60 ms steps count the console's clock.
  foundation::LoopTimer firm_;
  int ticks_ = 0;
  int frame_ = 0;
};

// Picture 71 (a ticked box) or 72 (an empty box) of the button image list.
QPixmap CheckPicture(bool ticked);

}  // namespace mediadb
