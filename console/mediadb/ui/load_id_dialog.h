#pragma once

// frmLoadID ("Enter ID:"): loads the typed ID on one server channel (and its partner) and stays
// open for the next ID. Cancel, the close image and Escape close it; losing the activation does
// not.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "console/mediadb/id_dialog_context.h"
#include "console/mediadb/ui/id_dialog_window.h"

namespace mediadb {

class LoadIdDialog : public IdDialogWindow {
  Q_OBJECT
 public:
  LoadIdDialog(IdDialogServices& services, int channel, ChannelKeyHandler keys,
               QWidget* parent = nullptr);

  int channel() const { return channel_; }
  QLineEdit* txtID = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  void Ok();

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  QString Title() const;

  IdDialogServices& services_;
  int channel_;
};

}  // namespace mediadb
