#pragma once

// What the server channel windows hand to the server link's ID flows before a request goes out,
// and the little they read back: the ID a drop loads (tag 5), the crash-record ID (tag 9) and
// the pending sub-clip (tag 6). The flows continue each request when the server answers; the
// console composes this over their pending state, and without them KeptIdFlows keeps the values.

#include <QString>
#include <array>
#include <cstdint>

#include "console/serverlink/id_flow_state.h"

namespace windows {

// PendingSubClip as the sub-clip panel fills it in one go.
struct SubClipRequest {
  int channel = 0;
  QString short_id;   // the 8-character ID (short-ID mode)
  QString long_id;    // up to 32 characters (long-ID mode)
  QString parent_id;  // the loaded clip's 8-character ID
  QString description;
  QString agency;
  QString type;
  QString kill_date;
  QString start_tc;
  QString end_tc;
  std::array<QString, 5> user_fields;  // 1..4
  bool restripe = false;
};

// PendingIdRecord as a digitise row fills it: the new ID that a recording is readied for.
struct DigitiseIdRequest {
  int channel = 0;
  QString short_id;  // the 8-character ID (short-ID mode)
  QString long_id;   // up to 32 characters (long-ID mode)
  QString description;
  QString agency;
  QString type;
  QString kill_date;
  QString duration;  // PlannedRecordDuration of the channel
};

class WindowIdFlows {
 public:
  virtual ~WindowIdFlows() = default;
  // PendingLoadId of the channel.
  virtual void SetPendingLoadId(int channel, const QString& id) = 0;
  // CrashRecordId: the current ID of the crash-record series.
  virtual void SetCrashRecordId(const QString& id) = 0;
  // PendingSubClip; the conjoin partner and the end flag start afresh.
  virtual void BeginSubClip(const SubClipRequest& request) = 0;
  // PendingSubClip.Channel alone, which a sub-clip press names before it checks anything.
  virtual void SetSubClipChannel(int channel) = 0;
  // The sub-clip exchange's end flag (SubClipStepDone) and its channel.
  virtual bool SubClipEnded() const = 0;
  virtual int SubClipChannel() const = 0;
  // The kill date of the last sub-clip (the panel's default when set).
  virtual QString SubClipKillDate() const = 0;
  // The console's one sub-clip exchange (serverlink::SubClipExchangeWatch): running from a
  // requester's start until the flows end it, its channel goes off line or the limit passes.
  virtual bool SubClipBusy(std::int64_t now_ms) const = 0;
  virtual void StartSubClipWatch(std::int64_t now_ms) = 0;
  // An exchange given up by its requester counts as ended.
  virtual void EndSubClip() = 0;

  // PendingIdRecord of a digitise row; DigitiseIdReady and DigitiseIdMade start clear.
  virtual void BeginDigitiseId(const DigitiseIdRequest& request) = 0;
  virtual bool DigitiseIdReady() const = 0;
  virtual bool DigitiseIdMade() const = 0;
};

// The values kept here: the requests go out, but no flow continues them.
class KeptIdFlows : public WindowIdFlows {
 public:
  void SetPendingLoadId(int channel, const QString& id) override {
    if (channel >= 1 && channel <= 32) pending_load_id[static_cast<size_t>(channel)] = id;
  }
  void SetCrashRecordId(const QString& id) override { crash_record_id = id; }
  void BeginSubClip(const SubClipRequest& request) override {
    sub_clip = request;
    sub_clip_ended = false;
  }
  void SetSubClipChannel(int channel) override { sub_clip.channel = channel; }
  bool SubClipEnded() const override { return sub_clip_ended; }
  int SubClipChannel() const override { return sub_clip.channel; }
  QString SubClipKillDate() const override { return sub_clip.kill_date; }
  bool SubClipBusy(std::int64_t now_ms) const override {
    serverlink::SubClipFlow flow;
    flow.channel = sub_clip.channel;
    flow.step_done = sub_clip_ended;
    return watch.Running(flow, now_ms);
  }
  void StartSubClipWatch(std::int64_t now_ms) override { watch.Begin(now_ms); }
  void EndSubClip() override { sub_clip_ended = true; }
  void BeginDigitiseId(const DigitiseIdRequest& request) override {
    digitise_id = request;
    digitise_ready = false;
    digitise_made = false;
  }
  bool DigitiseIdReady() const override { return digitise_ready; }
  bool DigitiseIdMade() const override { return digitise_made; }

  std::array<QString, 33> pending_load_id;
  QString crash_record_id;
  SubClipRequest sub_clip;
  bool sub_clip_ended = false;
  serverlink::SubClipExchangeWatch watch;
  DigitiseIdRequest digitise_id;
  bool digitise_ready = false;
  bool digitise_made = false;
};

}  // namespace windows
