#pragma once

// What the ID flows do to the dialogs that started them, and the ID validation records they
// fill. The dialogs implement IdFlowEffects; the rundown's ID validation implements
// IdValidationPort. A flow writes into a dialog only while it is open: a reply for a dialog the
// operator has closed changes stored state only.

#include <QByteArrayView>
#include <QString>

namespace serverlink {

enum class IdDialog {
  kIdInformation,  // frmSpotInfo
  kEventDialog,    // frmAddEditPri
  kAddId,          // frmAddID
  kSubClip,        // frmSubClip
  kLoadId,         // frmLoadID
};

// The controls of the ID information window that the flows fill.
enum class IdInfoControl {
  kAgency,       // cmbAG
  kType,         // cmbType
  kDescription,  // txtDesc
  kConjoin,      // txtCC
  kUserField1,   // cmbField(1) .. cmbField(4)
  kUserField2,
  kUserField3,
  kUserField4,
  kKillDate,    // lblED
  kRecordDate,  // lblRD
  kStart,       // lblSom
  kEnd,         // lblEom
  kDuration,    // lblDur
  kOwner,       // lblOWNER
  kAttributes,  // lblAT
};

// The event dialog's boxes that the flows fill (unless its lock is checked).
enum class EventDialogControl {
  kStart,        // txtSOM
  kDuration,     // txtDur
  kDescription,  // txtDesc
};

enum class EventDialogLamp {
  kExpired,  // imgEX: picture 6 of imgLeds
  kStereo,   // imgST: picture 2 of imgLeds
};

class IdFlowEffects {
 public:
  virtual ~IdFlowEffects() = default;

  virtual bool IsOpen(IdDialog /*dialog*/) const { return false; }
  // Unloads the dialog.
  virtual void CloseDialog(IdDialog /*dialog*/) {}

  virtual void SetIdInfoText(IdInfoControl /*control*/, const QString& /*text*/) {}
  // chkLoop becomes checked (the flows never clear it).
  virtual void CheckIdInfoLoop() {}
  // After a refused rename the ID box (txtID) shows the ID the window opened with again.
  virtual void RestoreIdInfoId(const QString& /*id*/) {}

  // chkLock of the event dialog: a checked lock keeps what the operator typed.
  virtual bool EventDialogLocked() const { return false; }
  virtual void SetEventDialogText(EventDialogControl /*control*/, const QString& /*text*/) {}
  virtual void LightEventDialogLamp(EventDialogLamp /*lamp*/) {}

  // The add-ID dialog's wait display: its timer timeFirm starts (picture, progress, pointer).
  virtual void StartAddIdWait() {}
  // ... and is taken down: picREC hidden, the arrow pointer back, AddIdWaitCount 0, timeFirm off.
  virtual void StopAddIdWait() {}

  // A channel's stacked ID (ChannelLoadFlows::stack_id_text) changed; the media list shows it.
  virtual void StackIdTextChanged(int /*channel*/) {}
};

// The ID validation's pending request (ValidationIdStatus) and its routines, as the flows of
// tags 20, 21 and 91..98 use them.
class IdValidationPort {
 public:
  virtual ~IdValidationPort() = default;

  // The 8-character ID the request asks about.
  virtual QString ShortId() const = 0;
  virtual void SetShortId(const QString& id) = 0;
  // Status 2: the server has no such ID.
  virtual void SetMissing() = 0;
  // Status 3 and the ID information record (payload from byte 3), with the short-clip check.
  virtual void TakeIdInformation(QByteArrayView info) = 0;
  // The two flag bytes of the ID-flags reply.
  virtual void SetFlagBytes(QByteArrayView bytes) = 0;
  // Text field 1 (storage), 11 (conjoin ID), 12, 13 or 14..17 (user fields 1..4).
  virtual void SetField(int field, const QString& text) = 0;
  // The CIFS check on the stored storage text and flag bytes.
  virtual void CheckCifsClip() = 0;
  // The answer goes to the rows: the first ID's rows, or (second) the rows whose second device
  // is `channel`.
  virtual void Apply(int channel, bool second) = 0;
};

}  // namespace serverlink
