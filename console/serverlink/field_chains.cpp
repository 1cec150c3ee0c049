/*
 * Stores each long text as it arrives, shows it if its dialog is open, and asks the server for the
 * next field of the same ID. The tag alone tells OnField which field has come, so no chain keeps a
 * counter. The ID is read again from the slot or the validation port for each next request, so it
 * must not change while a chain runs.
 */
#include "console/serverlink/field_chains.h"

#include "console/serverlink/id_flow_context.h"
#include "platform/text.h"

namespace serverlink {

void FieldChains::OnField(int channel, int tag, const QString& text, const QByteArray& bytes) {
  if (tag == 57 || (tag >= 61 && tag <= 67)) {
    InformationWindow(channel, tag, text);
  } else if (tag == 72) {
    // The event dialog's description; a checked lock keeps what the operator typed.
    c_.Slot(kIdInfoWindowSlot).Description = text;
    if (IdFlowEffects* dialog = c_.OpenDialog(IdDialog::kEventDialog)) {
      if (!dialog->EventDialogLocked()) {
        dialog->SetEventDialogText(EventDialogControl::kDescription, text);
      }
    }
  } else if (tag >= 91 && tag <= 98) {
    Validation(channel, tag, text, bytes);
  }
}

void FieldChains::InformationWindow(int channel, int tag, const QString& text) {
  ClipInfoRecord& slot = c_.Slot(kIdInfoWindowSlot);
  IdInfoWindowFlow& shown = c_.state.id_info;
  IdFlowEffects* window = c_.OpenDialog(IdDialog::kIdInformation);
  // A closed window stops only the display; the slot, the shown texts and the requests go on
  // without it.
  auto show = [window](IdInfoControl control, const QString& value) {
    if (window != nullptr) window->SetIdInfoText(control, value);
  };
  int next_field = 0;
  switch (tag) {
    case 57:
      slot.Owner = text;
      show(IdInfoControl::kOwner, text);
      next_field = 11;
      break;
    case 61:
      slot.ConjoinId = text;
      show(IdInfoControl::kConjoin, text);
      shown.shown_conjoin = text;
      next_field = 12;
      break;
    case 62:
      slot.Description = text;
      show(IdInfoControl::kDescription, text);
      shown.shown_description = text;
      next_field = 13;
      break;
    case 63:
      slot.Agency = text;
      show(IdInfoControl::kAgency, text);
      shown.shown_agency = text;
      next_field = 14;
      break;
    default: {  // 64..67: user fields 1..4
      // Tag 64 gives n = 1 and asks for field 15 next; tag 67 gives n = 4, field 17, and asks for
      // nothing.
      const int n = tag - 63;
      QString* fields[] = {&slot.UserField1, &slot.UserField2, &slot.UserField3, &slot.UserField4};
      *fields[n - 1] = text;
      // The cast needs kUserField1 to kUserField4 to have consecutive values.
      show(static_cast<IdInfoControl>(static_cast<int>(IdInfoControl::kUserField1) + n - 1), text);
      shown.shown_user_fields[static_cast<size_t>(n)] = text;
      next_field = tag == 67 ? 0 : 14 + n;
      break;
    }
  }
  if (next_field == 0) return;  // user field 4 ends the chain
  // The tag of field 11..17 is 50 more than the field number.
  c_.Send(channel, IdCommand({0xC9, 0xC3}) + slot.RequestedId + IdCommand({next_field}),
          next_field + 50);
}

void FieldChains::Validation(int channel, int tag, const QString& text, const QByteArray& bytes) {
  IdValidationPort* validation = c_.validation();
  // Without a port nothing more is requested, so the chain ends here.
  if (validation == nullptr) return;
  if (tag == 98) {
    // The storage text (field 1) travels as bytes; the chain ends with the result.
    validation->SetField(1, bytes.isEmpty() ? text : platform::FromAnsi(bytes));
    validation->CheckCifsClip();
    validation->Apply(channel, false);
    return;
  }
  // Tags 91..97 carry fields 11..17; the chain asks for 12..17 and then field 1 (tag 98).
  const int field = tag - 80;
  validation->SetField(field, text);
  // Tag 91 brings field 11 and asks for field 12 with tag 92. Tag 97 brings field 17 and asks for
  // field 1 with tag 98, so here the tag counts on where the field number jumps.
  const int next_field = field == 17 ? 1 : field + 1;
  const int next_tag = tag + 1;
  c_.Send(channel,
          IdCommand({0xC9, 0xC3}) + IdFlowContext::IdField(validation->ShortId()) +
              IdCommand({next_field}),
          next_tag);
}

}  // namespace serverlink
