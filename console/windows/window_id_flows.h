#pragma once

// What the server channel windows hand to the server link's ID flows before a request goes out,
// and the little they read back: the ID a drop loads (tag 5), the crash-record ID (tag 9) and
// the pending sub-clip (tag 6). The flows continue each request when the server answers; the
// console composes this over their pending state, and without them KeptIdFlows keeps the values.

#include <QString>
#include <array>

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

class WindowIdFlows {
 public:
  virtual ~WindowIdFlows() = default;
  // PendingLoadId of the channel.
  virtual void SetPendingLoadId(int channel, const QString& id) = 0;
  // CrashRecordId: the current ID of the crash-record series.
  virtual void SetCrashRecordId(const QString& id) = 0;
  // PendingSubClip; the conjoin partner and the end flag start afresh.
  virtual void BeginSubClip(const SubClipRequest& request) = 0;
  // The sub-clip exchange's end flag (SubClipStepDone) and its channel.
  virtual bool SubClipEnded() const = 0;
  virtual int SubClipChannel() const = 0;
  // The kill date of the last sub-clip (the panel's default when set).
  virtual QString SubClipKillDate() const = 0;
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
  bool SubClipEnded() const override { return sub_clip_ended; }
  int SubClipChannel() const override { return sub_clip.channel; }
  QString SubClipKillDate() const override { return sub_clip.kill_date; }

  std::array<QString, 33> pending_load_id;
  QString crash_record_id;
  SubClipRequest sub_clip;
  bool sub_clip_ended = false;
};

}  // namespace windows
