#pragma once

// What the four ID dialogs do on opening and on OK, apart from their widgets: the checks and
// their messages, the pending records they fill for the ID flows (always before their first
// request), and the exact commands they send. The windows read their editors into the entries
// below and call these.

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>

#include "console/mediadb/id_dialog_context.h"

namespace mediadb {

// Load ID (frmLoadID): the typed ID is loaded on `channel` and, unless clip sync defers it, on
// the channel's partner. Returns whether a load went out.
bool LoadIdOk(IdDialogServices& services, int channel, const QString& typed_id);

// Add ID (frmAddID).
struct AddIdEntry {
  QString id;  // txtID as typed
  QString description;
  QString agency;
  QString type;
  QString kill_date;                   // the caption of lblED
  QString duration;                    // cmbDUR
  std::array<QString, 5> user_fields;  // 1..4
  bool open_ended = false;
  bool loop = false;
};

// The ID the dialog proposes on opening: the next of the series after the last ID added, or
// empty when none is remembered.
QString ProposedAddId(const IdDialogServices& services);
// The duration the dialog starts from: the one remembered, or "00:00:30;00" when that is not a
// time code of 11 characters.
QString RememberedAddIdDuration(const IdDialogServices& services);
QString ProposedAddIdKillDate(const IdDialogServices& services);

// OK: true when the ID request went out. A duration of no frames without loop or open-ended
// first turns the recording open-ended through `make_open_ended` (the dialog's own click).
bool AddIdOk(IdDialogServices& services, int channel, const AddIdEntry& entry,
             const std::function<void()>& make_open_ended);

// ID information (frmSpotInfo).
// Opening: the ID in its wire form becomes the window's ID and the request's, what an earlier
// opening was shown is emptied (so that OK never writes another ID's values), and the
// information request goes to the current channel. Returns the 8-character ID.
QString OpenIdInformation(IdDialogServices& services, const QString& short_id, const QString& id);

struct IdInfoEntry {
  QString id;  // txtID as shown
  QString description;
  QString agency;
  QString type;
  QString kill_date;
  QString conjoin;
  std::array<QString, 5> user_fields;  // 1..4
  bool loop = false;
};

// What OK asks of the window.
struct IdInfoOkEffects {
  std::function<void()> close;
  // txtID shows the ID the window opened with again.
  std::function<void(const QString& id)> restore_id;
  // True while a question of OK waits for the operator (the window stays open meanwhile).
  std::function<void(bool asking)> asking;
};

// OK: writes only what differs from what the server reported.
void IdInfoOk(IdDialogServices& services, const IdInfoEntry& entry, const IdInfoOkEffects& effects);

// The ID-metadata block of 59 bytes and its flags byte for the changes of OK.
struct MetadataBlock {
  QByteArray block = QByteArray(59, '\0');
  int flags = 0;
};

// Sub-clip (frmSubClip).
struct SubClipEntry {
  QString id;            // txtID as typed
  QString parent_shown;  // lblPAR
  QString description;
  QString agency;
  QString type;
  QString kill_date;
  QString start;                       // lblSOM
  QString end;                         // lblEOM
  QString duration;                    // lblDUR
  std::array<QString, 5> user_fields;  // 1..4
};

// The duration between the marks, across midnight when the end lies before the start.
QString SubClipDuration(const IdDialogServices& services, const QString& start, const QString& end);
QString ProposedSubClipId(const IdDialogServices& services);
QString ProposedSubClipKillDate(const IdDialogServices& services);

// OK: true when the lookup went out.
bool SubClipOk(IdDialogServices& services, int channel, const SubClipEntry& entry);

}  // namespace mediadb
