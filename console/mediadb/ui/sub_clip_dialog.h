#pragma once

// frmSubClip ("Create Subclip"): makes a new ID that is the section between two marks of the
// clip loaded on a server channel. OK checks the entry, fills the sub-clip record and asks
// whether the ID exists; the reply side makes the sub-clip and closes the dialog. It stays open
// on every refusal, and when it loses the activation.

#include <QLabel>
#include <QPushButton>

#include "console/mediadb/id_dialog_context.h"
#include "console/mediadb/ui/id_dialog_window.h"
#include "console/mediadb/ui/id_editors.h"

namespace mediadb {

struct SubClipOpening {
  int channel = 0;
  QString mark_in;
  QString mark_out;
  QString parent_id;           // the 8-character family ID of the channel's clip
  QString parent_long_id;      // the long ID the link holds for the channel's clip
  QString preset_description;  // the package builder's proposal; empty otherwise
};

class SubClipDialog : public IdDialogWindow {
  Q_OBJECT
 public:
  SubClipDialog(IdDialogServices& services, const IdEditorSources& sources,
                const SubClipOpening& opening, ChannelKeyHandler keys, QWidget* parent = nullptr);

  int channel() const { return channel_; }
  IdAttributeEditors* editors() const { return editors_; }
  QLabel* lblPAR = nullptr;
  QLabel* lblSOM = nullptr;
  QLabel* lblEOM = nullptr;
  QLabel* lblDUR = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  void Ok();

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  QString Title() const;

  IdDialogServices& services_;
  IdAttributeEditors* editors_;
  int channel_;
};

}  // namespace mediadb
