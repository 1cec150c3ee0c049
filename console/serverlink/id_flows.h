#pragma once

// The ID operations on the server link, registered with the link once: every load, cue or
// stack, add and record, sub-clip, delete, crash record, the information window and its rename,
// the event dialog's lookup, the ID validation and the play counter is a chain of requests
// whose tag travels in the header; these handlers move each chain one step per reply.
//
// Reply codes taken here: D0 00, 81 18, D0 84, D8 C0, D4 50, D8 C4, D0 C4 and the job replies
// D4 C2, D4 CA, D4 4F, D4 B3, D8 B4; the tags of DF 5F and D2 84 that are neither the loaded
// clip's (0) nor the catalogue walk's (1); and the DF C3 tags the catalogue hands on (OnIdText).
// The audio levels (D4/D8/DF 51) are the audio meters' (AudioMeterReply).

#include <QByteArray>
#include <QString>

#include "console/serverlink/field_chains.h"
#include "console/serverlink/id_flags_flow.h"
#include "console/serverlink/id_flow_context.h"
#include "console/serverlink/id_info_flow.h"
#include "console/serverlink/id_lookup_flow.h"
#include "console/serverlink/id_text_flow.h"
#include "console/serverlink/job_flow.h"

namespace serverlink {

class IdFlows {
 public:
  IdFlows(ServerLink& link, ReplyHandlers& replies, ChannelViewSink& views,
          WindowBindings& bindings, OperatorPrompt& prompt, const ReplyChecks& checks);

  // Installs the handlers. Call after the reply handlers' Register() and after the catalogue
  // is wired (the catalogue keeps its tag of DF 5F and D2 84).
  void Register();

  // A DF C3 reply the catalogue does not take: its payload and the text the link decoded.
  void OnIdText(int channel, int tag, const QByteArray& payload, const QString& decoded);

  // The pending state the requesters fill before their first request.
  IdFlowState& state() { return context_.state; }
  IdFlowHooks& hooks() { return context_.hooks; }
  void SetEffects(IdFlowEffects* effects) { context_.SetEffects(effects); }
  void SetValidation(IdValidationPort* validation) { context_.SetValidation(validation); }
  void SetAudioChannelModes(AudioChannelModes* modes) { lookups_.SetAudioChannelModes(modes); }
  const AudioChannelModes& audio_channel_modes() const { return lookups_.audio_channel_modes(); }

  JobFlow& jobs() { return jobs_; }

 private:
  IdFlowContext context_;
  IdInfoFlow info_{context_};
  IdLookupFlow lookups_{context_};
  IdFlagsFlow flags_{context_, info_};
  FieldChains chains_{context_};
  IdTextFlow texts_{context_, chains_};
  JobFlow jobs_{context_};
};

}  // namespace serverlink
