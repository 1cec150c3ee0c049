#pragma once

// Server jobs: creating a long ID (CF C2), renaming an ID (CF CA) and deleting one in long-text
// form (C8 4F) are answered at once with a job handle (D4 C2, D4 CA, D4 4F); the job is polled
// with C4 B3 + handle every 50 ms through the channel's delayed send until its status word
// (D4 B3) says it finished (1) or failed (anything else but 0, and 11 for a rename: the name is
// taken). A created ID's 8-character ID is then fetched (C4 B4, D8 B4) and the flow goes on:
// the new ID is readied for recording (tags 3, 9) or becomes a sub-clip (6); a rename writes
// the window's other changes (2).
//
// A job that never ends is given up after a limit (IdFlowHooks::job_limit_ms, five minutes by
// default), and at once when its channel goes off line, with the flow's clean-up and a log line.

#include <cstdint>

#include "console/serverlink/server_link.h"

namespace serverlink {

class IdFlowContext;
struct ServerJob;

inline constexpr std::int64_t kDefaultJobLimitMs = 300000;

class JobFlow {
 public:
  explicit JobFlow(IdFlowContext& context) : c_(context) {}

  // D4 C2, D4 CA, D4 4F: a job was accepted.
  void OnJobAccepted(int channel, std::uint16_t code, const ServerReply& reply, int tag);
  // D4 B3: a job's status.
  void OnJobStatus(int channel, const ServerReply& reply, int tag);
  // D8 B4: the 8-character ID of a created long ID.
  void OnCreatedId(int channel, const ServerReply& reply, int tag);

  // Gives up the jobs whose channel is off line or whose time is up. The console calls it from
  // a timer; the status replies check the limit too.
  void Tick();

  // The failure text of a status word: "Operation Aborted." with the reason (2..10), or with the
  // number of any other status.
  static QString FailureText(std::uint16_t status);

 private:
  ServerJob* JobOf(int channel, int tag);
  std::int64_t LimitMs() const;
  void Finished(int channel, int tag, ServerJob& job);
  void Failed(int tag, std::uint16_t status);
  // The clean-up of a flow whose job failed or was given up; `message` is shown first when set.
  void CleanUp(int tag, const QString* message);
  void GiveUp(int tag, ServerJob& job, const QString& why);
  void SubClipMade(const QString& id);

  IdFlowContext& c_;
};

}  // namespace serverlink
