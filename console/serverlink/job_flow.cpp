/*
 * Follows server jobs from the reply that accepts them to their end. OnJobAccepted stores the
 * handle in the flow's record and sends the first poll; OnJobStatus then queues another poll,
 * finishes the job or fails it, and OnCreatedId carries on once the ID that Finished asked for
 * arrives. Failures and jobs given up, by Tick or by a status reply, meet in CleanUp, which
 * releases what the flow waits on. The tag selects the flow throughout, and the records live in
 * the context's shared state, where a status counts only while its record is marked running.
 */
#include "console/serverlink/job_flow.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/settings_store.h"
#include "console/serverlink/id_flow_context.h"
#include "console/serverlink/id_info_flow.h"
#include "console/serverlink/reply_handlers.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace serverlink {

namespace {

// Wording for the log lines. A tag outside the list still gives something readable, so 12 becomes
// "tag 12".
QString FlowName(int tag) {
  switch (tag) {
    case 2:
      return QStringLiteral("rename");
    case 3:
      return QStringLiteral("add ID");
    case 6:
      return QStringLiteral("sub-clip");
    case 7:
      return QStringLiteral("delete");
    case 9:
      return QStringLiteral("crash record");
    default:
      return QStringLiteral("tag %1").arg(tag);
  }
}

// Status 11 has this meaning for tag 2 alone. With any other tag it is an ordinary failure and
// reads "Operation Aborted. 11".
std::uint16_t RenameRefused() { return 11; }

}  // namespace

QString JobFlow::FailureText(std::uint16_t status) {
  const QString aborted = QStringLiteral("Operation Aborted.");
  QString reason;
  switch (status) {
    case 2:
      reason = QStringLiteral("No File.");
      break;
    case 3:
      reason = QStringLiteral("Directory Full.");
      break;
    case 4:
      reason = QStringLiteral("Disk Full.");
      break;
    case 5:
      reason = QStringLiteral("Disk Error.");
      break;
    case 6:
      reason = QStringLiteral("This ID is write protected because it is currently in use.");
      break;
    case 7:
      reason = QStringLiteral("Invalid Format.");
      break;
    case 8:
      // Returns early because there is no reason to append; the common ending would leave a
      // trailing space.
      return aborted;
    case 9:
      reason = QStringLiteral("File Changed.");
      break;
    case 10:
      reason = QStringLiteral("Connect Failed.");
      break;
    default:
      // A status the server's list does not name still says that the job was aborted.
      reason = QString::number(status);
      break;
  }
  return aborted + u' ' + reason;
}

// The pointer leads into the shared state, so callers change the record itself. Deletes have a
// record per channel, while each other flow has a single one whatever the channel. Null means
// there is nothing to follow, and callers must test for it.
ServerJob* JobFlow::JobOf(int channel, int tag) {
  ServerJobs& jobs = c_.state.jobs;
  switch (tag) {
    case 2:
      return &jobs.id_info;
    case 3:
      return &jobs.add_id;
    case 6:
      return &jobs.sub_clip;
    case 9:
      return &jobs.crash_record;
    case 7:
      return IdFlowContext::ValidChannel(channel) ? &jobs.delete_id[static_cast<size_t>(channel)]
                                                  : nullptr;
    default:
      return nullptr;
  }
}

// The hook is asked at each call, so a changed limit also applies to jobs already running.
std::int64_t JobFlow::LimitMs() const {
  return c_.hooks.job_limit_ms ? c_.hooks.job_limit_ms() : kDefaultJobLimitMs;
}

void JobFlow::OnJobAccepted(int channel, std::uint16_t code, const ServerReply& reply, int tag) {
  // Code and tag must agree: D4 C2 with tag 7, for example, starts nothing.
  const bool known = (code == 0xD4C2 && (tag == 3 || tag == 6 || tag == 9)) ||
                     (code == 0xD4CA && tag == 2) || (code == 0xD44F && tag == 7);
  if (!known) return;
  ServerJob* job = JobOf(channel, tag);
  if (job == nullptr) return;
  job->running = true;
  job->channel = channel;
  // All that follows the first two payload bytes is the handle. It is sent back unchanged in each
  // poll, so its length is not interpreted here.
  job->handle = reply.payload.mid(2);
  // Set once per job and not renewed by polls, so the limit covers the job's whole run.
  job->started_ms = c_.link.Clock().MonotonicMs();
  job->last_status = 0;
  // The first poll goes out at once; only the later ones use the delayed send.
  c_.Send(channel, IdCommand({0xC4, 0xB3}) + job->handle, tag);
}

void JobFlow::OnJobStatus(int channel, const ServerReply& reply, int tag) {
  ServerJob* job = JobOf(channel, tag);
  if (job == nullptr) return;
  // A status can still arrive after its job has ended or been given up. Acting on it would repeat
  // the clean-up or restart the polling.
  if (!job->running) {
    c_.Log(QStringLiteral("Server job status on channel %1 (%2) ignored: no such job is followed")
               .arg(channel)
               .arg(FlowName(tag)));
    return;
  }
  // The status word is in bytes 4 and 5, so six bytes are the least that can be read.
  if (reply.payload.size() < 6) {
    c_.Log(QStringLiteral("Server job status on channel %1 (%2) without a status word ignored")
               .arg(channel)
               .arg(FlowName(tag)));
    return;
  }
  // An unsigned word: every value but the running and finished ones ends the job.
  const auto status = static_cast<std::uint16_t>(static_cast<std::uint8_t>(reply.payload[4]) << 8 |
                                                 static_cast<std::uint8_t>(reply.payload[5]));
  job->last_status = status;
  if (status == 0) {
    // Checked before the next poll is queued, so a server that keeps answering 0 cannot hold the
    // flow past its limit.
    if (c_.link.Clock().MonotonicMs() - job->started_ms > LimitMs()) {
      GiveUp(tag, *job,
             QStringLiteral("no end after %1 s").arg(static_cast<double>(LimitMs()) / 1000.0));
      return;
    }
    c_.link.SendDelayed(channel, IdCommand({0xC4, 0xB3}) + job->handle, tag);
    return;
  }
  // Cleared before the outcome is handled, so a repeated status finds no running job and cannot
  // finish or fail it twice.
  job->running = false;
  if (status == 1) {
    Finished(channel, tag, *job);
    return;
  }
  if (tag == 2 && status == RenameRefused()) {
    const IdInfoWindowFlow& window = c_.state.id_info;
    // The refusal has its own text, so Failed is bypassed. CleanUp runs from the answer, with no
    // message since the operator has already seen one.
    c_.prompt.Ask(kWarningTitle,
                  window.new_id + QStringLiteral(" ID already exists and cannot be replaced!  "
                                                 "Please try a different name."),
                  false, [this](OperatorPrompt::Answer) { CleanUp(2, nullptr); });
    return;
  }
  Failed(tag, status);
}

void JobFlow::Finished(int channel, int tag, ServerJob& job) {
  switch (tag) {
    case 3:
    case 6:
    case 9:
      // The job is over but the new ID is not yet known. The handle fetches it, and the reply
      // continues in OnCreatedId under the same tag.
      c_.Send(channel, IdCommand({0xC4, 0xB4}) + job.handle, tag);
      return;
    case 2: {
      // The rename went through: the window's other changes are written under the ID.
      const IdInfoWindowFlow& window = c_.state.id_info;
      if (!window.pending_metadata.isEmpty()) {
        c_.Send(channel, IdCommand({0xCF, 0x44}) + window.pending_metadata, 2);
      }
      if (c_.LongTextMode()) {
        if (c_.UnicodeMode()) c_.SendUnicodePreamble(channel);
        const QByteArray id = IdFlowContext::IdField(window.short_id);
        // The order fixes the field numbers: conjoin 0x0B, description 0x0C, agency 0x0D, then
        // user fields 1 to 4 as 0x0E to 0x11. Moving an entry writes its text to another field.
        // User field 0 is not sent.
        const QString* texts[] = {&window.new_conjoin,        &window.new_description,
                                  &window.new_agency,         &window.new_user_fields[1],
                                  &window.new_user_fields[2], &window.new_user_fields[3],
                                  &window.new_user_fields[4]};
        int field = 0x0B;
        for (const QString* text : texts) {
          // Empty texts are sent too, so the numbering stays in step with the list.
          c_.SendText(channel, IdCommand({0xCF, 0xCC}), 9, id + IdCommand({field}), *text, 0);
          ++field;
        }
      }
      if (IdFlowEffects* dialog = c_.OpenDialog(IdDialog::kIdInformation)) {
        dialog->CloseDialog(IdDialog::kIdInformation);
      }
      return;
    }
    default:  // 7: the delete is done
      return;
  }
}

void JobFlow::Failed(int tag, std::uint16_t status) {
  // The local text outlives its use: CleanUp reads the pointer during the call and does not
  // capture it in the deferred step.
  const QString text = FailureText(status);
  CleanUp(tag, &text);
}

void JobFlow::CleanUp(int tag, const QString* message) {
  // The part of the clean-up that lets the flow go on. With a message it is handed to Warn;
  // without one it runs before CleanUp returns. Tags 7 and 9 leave it empty, as they have nothing
  // to release.
  std::function<void()> after;
  switch (tag) {
    case 2:
      after = [this] {
        // Looked up when the step runs, not when it is made, since the window may have closed
        // while the box was up.
        if (IdFlowEffects* window = c_.OpenDialog(IdDialog::kIdInformation)) {
          // The shown ID may be padded: "Old name   " is put back as "Old name".
          QString id = c_.state.id_info.shown_id;
          while (id.endsWith(u' ')) id.chop(1);
          window->RestoreIdInfoId(id);
        }
      };
      break;
    case 3:
      // Outside the deferred step, so the wait display stops before the warning appears.
      if (c_.replies.add_id().waiting) {
        if (IdFlowEffects* dialog = c_.OpenDialog(IdDialog::kAddId)) dialog->StopAddIdWait();
      }
      after = [this] {
        // Marks the step as over while recording that no ID came of it.
        c_.replies.add_id().digitise_step_done = true;
        c_.replies.add_id().digitise_created = false;
      };
      break;
    case 6:
      after = [this] { c_.state.sub_clip.step_done = true; };
      break;
    default:
      break;
  }
  if (message != nullptr) {
    c_.Warn(*message, after);
  } else if (after) {
    after();
  }
}

void JobFlow::GiveUp(int tag, ServerJob& job, const QString& why) {
  // Cleared first, so a status still on its way is ignored. The operator gets no box, only the log
  // line.
  job.running = false;
  c_.Log(QStringLiteral("Server job of the %1 on channel %2 given up: %3")
             .arg(FlowName(tag))
             .arg(job.channel)
             .arg(why));
  CleanUp(tag, nullptr);
}

void JobFlow::Tick() {
  ServerJobs& jobs = c_.state.jobs;
  const std::int64_t now = c_.link.Clock().MonotonicMs();
  auto check = [&](int tag, ServerJob& job) {
    if (!job.running) return;
    // Tested before the time limit, so a job that meets both conditions is logged as off line. A
    // record without a valid channel can still run out of time.
    if (IdFlowContext::ValidChannel(job.channel) && c_.link.Link(job.channel).Online == 0) {
      GiveUp(tag, job, QStringLiteral("the channel went off line"));
    } else if (now - job.started_ms > LimitMs()) {
      GiveUp(tag, job,
             QStringLiteral("no end after %1 s").arg(static_cast<double>(LimitMs()) / 1000.0));
    }
  };
  check(2, jobs.id_info);
  check(3, jobs.add_id);
  check(6, jobs.sub_clip);
  check(9, jobs.crash_record);
  for (ServerJob& job : jobs.delete_id) check(7, job);
}

void JobFlow::OnCreatedId(int channel, const ServerReply& reply, int tag) {
  // The ID follows the first two payload bytes.
  const QString id = platform::FromAnsi(reply.payload.mid(2));
  switch (tag) {
    case 3: {
      AddIdFlow& add = c_.replies.add_id();
      add.short_id = platform::ToAnsi(id);
      if (add.waiting) {
        if (IdFlowEffects* dialog = c_.OpenDialog(IdDialog::kAddId)) dialog->StartAddIdWait();
      }
      // Sent on the channel kept in the add-ID flow, whereas the crash record below uses the
      // channel of the reply.
      c_.Send(add.channel, IdCommand({0xA8, 0x02}) + IdFlowContext::IdField(id), 3);
      c_.Send(add.channel, IdCommand({0x61, 0x20, 0x0B}), 3);
      return;
    }
    case 9:
      c_.state.crash_record_id = id;
      c_.Send(channel, IdCommand({0xA8, 0x02}) + IdFlowContext::IdField(id), 9);
      c_.Send(channel, IdCommand({0x61, 0x20, 0x0B}), 9);
      return;
    case 6:
      SubClipMade(id);
      return;
    default:
      return;
  }
}

// Runs once for a single sub-clip and twice for a conjoined pair; conjoin_id is empty on the first
// pass and set on the second.
void JobFlow::SubClipMade(const QString& id) {
  SubClipFlow& sub = c_.state.sub_clip;
  sub.short_id = id;
  const QByteArray id_field = IdFlowContext::IdField(id);
  const int channel = sub.channel;
  c_.Send(channel,
          IdCommand({0xCF, 0x85}) + id_field + IdFlowContext::IdField(sub.parent_id) +
              foundation::TimecodeToBcd(sub.start_tc, false) +
              foundation::TimecodeToBcd(sub.end_tc, false),
          6);
  c_.replies.SendIdMetadata(channel, id_field, SubClipMetadata(c_));
  if (sub.restripe) {
    // Once: the conjoin partner made next keeps its time code.
    sub.restripe = false;
    c_.Send(channel,
            IdCommand({0xCC, 0xB6}) +
                foundation::TimecodeToBcd(QStringLiteral("00:00:00;00"), true) + id_field,
            0);
  }
  // Ends the flow. The path that asks for the parent's conjoin ID does not call it, so step_done
  // stays as it was until the flow goes on.
  auto finish = [this] {
    if (IdFlowEffects* dialog = c_.OpenDialog(IdDialog::kSubClip)) {
      dialog->CloseDialog(IdDialog::kSubClip);
    }
    c_.state.sub_clip.step_done = true;
  };
  if (!c_.link.Settings().ClipSyncEnabled) {
    finish();
    return;
  }
  if (!sub.conjoin_id.isEmpty()) {
    // The partner of a pair: each sub-clip names the other as its conjoin ID.
    c_.SendText(channel, IdCommand({0xCF, 0xCC}), 9,
                IdFlowContext::IdField(sub.conjoin_first_short_id) + IdCommand({0x0B}), sub.long_id,
                0);
    c_.SendText(channel, IdCommand({0xCF, 0xCC}), 9, id_field + IdCommand({0x0B}),
                sub.conjoin_first_long_id, 0);
    // Puts the first clip's long ID back as the flow's own, now that the partner's has been
    // written.
    sub.long_id = sub.conjoin_first_long_id;
    finish();
    return;
  }
  // Kept for the second pass, which needs both names of the first clip to link the pair.
  sub.conjoin_first_short_id = id;
  sub.conjoin_first_long_id = sub.long_id;
  if (c_.LongIdMode()) {
    // The parent's conjoin ID decides whether a partner is made (DF C3, tag 6).
    c_.Send(channel,
            IdCommand({0xC9, 0xC3}) + IdFlowContext::IdField(sub.parent_id) + IdCommand({0x0B}), 6);
    return;
  }
  finish();
}

}  // namespace serverlink
