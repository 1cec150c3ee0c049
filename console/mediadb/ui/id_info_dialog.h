#pragma once

// frmSpotInfo: the attributes of one ID as the server reports them, editable, written back on
// OK where they changed. It asks for the ID's information when it opens; the ID flows fill it
// as the answers arrive. OK stays disabled until everything it compares with has arrived (the
// information and flags, and in extended-ID mode the whole field chain), so OK can never write
// what another ID reported. It closes on Cancel, the close image, and whenever another window
// of the program becomes active; after OK at once, except while a rename waits for the server.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "console/mediadb/id_dialog_context.h"
#include "console/mediadb/ui/id_dialog_window.h"
#include "console/mediadb/ui/id_editors.h"
#include "console/serverlink/id_flow_effects.h"

namespace mediadb {

class IdInfoDialog : public IdDialogWindow {
  Q_OBJECT
 public:
  // `short_id` and `id` as the opener found them; `from_menu` for the soft-key menus' openers.
  IdInfoDialog(IdDialogServices& services, const IdEditorSources& sources, const QString& short_id,
               const QString& id, bool from_menu, ChannelKeyHandler keys,
               QWidget* parent = nullptr);

  IdAttributeEditors* editors() const { return editors_; }
  QLabel* lblRD = nullptr;
  QLabel* lblSOM = nullptr;
  QLabel* lblEOM = nullptr;
  QLabel* lblDUR = nullptr;
  QLabel* lblAT = nullptr;
  QLabel* lblOWNER = nullptr;
  QLineEdit* txtCC = nullptr;
  QCheckBox* chkLoop = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  // What the ID flows write.
  void SetText(serverlink::IdInfoControl control, const QString& text);
  void CheckLoop() { chkLoop->setChecked(true); }
  void RestoreId(const QString& id);
  bool ready() const { return ready_; }

  void Ok();

 protected:
  void OnActivated() override;

 private:
  IdDialogServices& services_;
  IdAttributeEditors* editors_;
  bool extended_;
  bool from_menu_;
  bool ready_ = false;
};

}  // namespace mediadb
