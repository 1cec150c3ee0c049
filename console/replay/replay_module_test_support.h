#pragma once

// A replay module over a server link without sockets, with recording stand-ins for the command
// sender, the operator's boxes, the other areas' dialogs and the replay window: angles 1..4 are
// ingest channels 1..4 and play channels 5..8, all on line.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <deque>
#include <map>
#include <vector>

#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/replay/replay_module.h"
#include "console/replay/replay_test_support.h"
#include "console/rundown/replay_change_marks.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"

namespace replay {

// Keeps every channel's queue as the server link would order it.
class RecordingSender : public ReplayChannelSender {
 public:
  void SendChannelCommand(int channel, const QByteArray& command, int tag, bool at_head) override {
    std::deque<QByteArray>& q = queues[channel];
    if (at_head) {
      q.push_front(command);
    } else {
      q.push_back(command);
    }
    tags.push_back(tag);
  }
  void SendCueAtHeadBefore(int channel, const QByteArray& cue, const QByteArray& command,
                           int tag) override {
    queues[channel].push_front(command);
    queues[channel].push_front(cue);
    tags.push_back(0);
    tags.push_back(tag);
  }
  void SendInOutMarks(int channel, const QString& in, const QString& out) override {
    queues[channel].push_back(QByteArray("marks ") + in.toLatin1() + " " + out.toLatin1());
    tags.push_back(0);
  }
  void SendInOutMarksExact(int channel, const QString& in, const QString& out) override {
    queues[channel].push_back(QByteArray("exact ") + in.toLatin1() + " " + out.toLatin1());
    tags.push_back(0);
  }
  std::vector<QByteArray> Queue(int channel) {
    return {queues[channel].begin(), queues[channel].end()};
  }
  std::map<int, std::deque<QByteArray>> queues;
  std::vector<int> tags;
};

class RecordingDialogs : public station::OperatorDialogs {
 public:
  void ShowMessage(const station::MessageSpec& desc,
                   std::function<void(station::BoxAnswer)> continuation) override {
    shown.push_back(desc);
    if (continuation) continuation(answer);
  }
  std::vector<station::MessageSpec> shown;
  station::BoxAnswer answer = station::BoxAnswer::kOk;
};

class RecordingPrompt : public serverlink::OperatorPrompt {
 public:
  void Ask(const QString& title, const QString& text, bool yes_no,
           std::function<void(Answer)> continuation) override {
    asked.push_back(title + QStringLiteral(" | ") + text);
    (void)yes_no;
    pending = std::move(continuation);
  }
  void Reply(Answer a) {
    auto next = std::move(pending);
    if (next) next(a);
  }
  std::vector<QString> asked;
  std::function<void(Answer)> pending;
};

class RecordingWindow : public ReplayWindowView {
 public:
  void ShowSelection(const ReplaySelectionDisplay& d) override {
    ++selection_draws;
    display = d;
  }
  void ShowMenuCaption(int item, const QString& caption) override {
    captions[static_cast<std::size_t>(item)] = caption;
  }
  void ShowMenuKey(int key, int picture) override { key_pictures.emplace_back(key, picture); }
  void ShowMenuKeys(int picture) override { released = picture; }
  void ShowPlayTally(const ReplayPlayTally& t) override {
    ++tally_draws;
    tally = t;
  }
  void ShowRecordStatus(int angle, const ReplayRecordStatus& s) override {
    record_status.emplace_back(angle, s);
  }
  void PaintPlayMeters(const std::vector<serverlink::MeterDrawOp>& ops) override {
    play_meter_ops = ops.size();
  }
  void PaintRecordMeters(int angle, const std::vector<serverlink::MeterDrawOp>& ops) override {
    record_meter_ops[static_cast<std::size_t>(angle)] = ops.size();
  }

  int selection_draws = 0;
  ReplaySelectionDisplay display;
  std::array<QString, 7> captions;
  std::vector<std::pair<int, int>> key_pictures;
  int released = 0;
  int tally_draws = 0;
  ReplayPlayTally tally;
  std::vector<std::pair<int, ReplayRecordStatus>> record_status;
  std::size_t play_meter_ops = 0;
  std::array<std::size_t, 5> record_meter_ops{};
};

class NullTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};

class ReplayModuleTest : public ::testing::Test {
 protected:
  ReplayModuleTest()
      : link_(settings_, clock_, transport_, bindings_),
        replies_(link_, views_),
        marks_(store_, nullptr),
        module_(ReplayModule::Parts{settings_, clock_, link_, replies_, bindings_, tables_,
                                    dialogs_, prompt_, openers_, marks_, sender_, Services(),
                                    [] { return quint16(790); }}) {
    settings_.IsPal = true;
    foundation::ReplaySettings& rs = settings_.ReplaySettings;
    rs.MarkOut = QStringLiteral("00:00:30;00");
    for (int n = 1; n <= 4; ++n) {
      rs.IngestServer[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(n);
      rs.PlayoutServer[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(n + 4);
      rs.AngleNames[static_cast<std::size_t>(n)] = QStringLiteral("Angle %1").arg(n);
      rs.RemoteNames[static_cast<std::size_t>(n)] = QStringLiteral("Remote %1").arg(n);
    }
    replies_.Register();
    for (int c = 1; c <= 8; ++c) {
      settings_.ServerChannelSettings[static_cast<std::size_t>(c)].Label =
          QStringLiteral("SRV%1").arg(c);
      link_.Link(c).Online = -1;
    }
    openers_.add_id = [this](int c) { opened.push_back(QStringLiteral("add %1").arg(c)); };
    openers_.load_id = [this](int c) { opened.push_back(QStringLiteral("load %1").arg(c)); };
    openers_.re_stripe = [this](int c) { opened.push_back(QStringLiteral("restripe %1").arg(c)); };
    openers_.fast_cue = [this](int c, bool server) {
      opened.push_back(QStringLiteral("cue %1 %2").arg(c).arg(server));
    };
    openers_.segment_window = [this](int n, int c) {
      opened.push_back(QStringLiteral("segment %1 %2").arg(n).arg(c));
    };
    openers_.id_information = [this](const QString& id, const QString& long_id) {
      opened.push_back(QStringLiteral("info %1 %2").arg(id, long_id));
    };
    openers_.sub_clip = [this](const QString& in, const QString& out, int c, const QString& p) {
      opened.push_back(QStringLiteral("subclip %1 %2 %3 %4").arg(in, out).arg(c).arg(p));
    };
  }

  ReplayServices Services() {
    ReplayServices s;
    s.select_knob_device = [this](int kind, int device) { knob.emplace_back(kind, device); };
    s.clear_knob_window_number = [this] { ++knob_window_cleared; };
    s.operator_privilege = [this] { return privilege; };
    s.bank_file_path = dir_.filePath(QStringLiteral("Replay.bnk"));
    s.log = [this](const QString& line) { log.push_back(line); };
    return s;
  }

  // The channel's ID-flags reply (D2 84, tag 0) says whether its loaded ID is protected.
  void ReportProtected(int channel, bool is_protected) {
    const QByteArray key = QByteArray("1") + '\0' + char(channel) + '7';
    link_.Link(channel).LastSentCommand = key + QByteArray("\0\xC8\x84", 3);
    link_.Link(channel).LastReplyHeader.clear();
    link_.ParseServerReply(channel, key + '\0' + FromHex("D28400") + char(is_protected ? 1 : 0));
  }

  // A channel's status flags.
  serverlink::ChannelStatusRecord& Status(int channel) { return link_.Status()[channel]; }
  void Live(int play, int ingest, const QString& ingest_time) {
    Status(play).EE = -1;
    Status(ingest).Recording = -1;
    link_.Link(ingest).CurrentTimecode = ingest_time;
  }

  QTemporaryDir dir_;
  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  NullTransport transport_;
  serverlink::WindowBindings bindings_;
  serverlink::ServerLink link_;
  serverlink::ChannelViewSink views_;
  serverlink::ReplyHandlers replies_;
  station::ProgramTables tables_;
  RecordingDialogs dialogs_;
  RecordingPrompt prompt_;
  serverlink::ChannelDialogOpeners openers_;
  rundown::RundownStore store_;
  rundown::ReplayChangeMarks marks_;
  RecordingSender sender_;
  std::vector<std::pair<int, int>> knob;
  int knob_window_cleared = 0;
  bool privilege = true;
  std::vector<QString> log;
  std::vector<QString> opened;
  ReplayModule module_;
  RecordingWindow window_;
};

}  // namespace replay
