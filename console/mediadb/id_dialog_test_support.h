/*
 * Lets a test drive an ID dialog without a server or a screen. IdDialogRig owns the fakes and the
 * state and hands them out through `services`, whose references and callbacks lead back to the
 * rig's own members. A test sets the level and ID modes, runs a dialog on `services`, answers its
 * boxes through WaitingDialogs, and then reads what was recorded.
 */
#pragma once

// The ID dialogs' surroundings for tests: the commands they send recorded as text, message
// boxes that wait for the test's answer, a user table with one user of a chosen level, and the
// pending records the ID flows would read.

#include <gtest/gtest.h>

#include <QDateTime>
#include <deque>
#include <string>
#include <vector>

#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/users.h"
#include "console/mediadb/id_dialog_context.h"
#include "console/serverlink/clip_info.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/reply_handlers.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace mediadb::test_support {

// "<channel> t<tag> <hex bytes>", a text tail written after "| ", a partner's command with "P".
class RecordingCommands : public IdCommandPort {
 public:
  // Send on channel 3 with tag 5 and the bytes C8 4A is recorded as "3 t5 C8 4A"; the same with
  // the text AB through SendText as "3 t5 C8 4A | AB".
  void Send(int channel, const QByteArray& command, int tag) override {
    Add("", channel, command, tag, nullptr);
  }
  void SendText(int channel, const QByteArray& head, const QString& text, int tag) override {
    Add("", channel, head, tag, &text);
  }
  // Records the caller's channel after the P, not the partner's number, and does so whether or not
  // a partner would be usable.
  void SendToPartner(int channel, const QByteArray& command, int tag) override {
    Add("P", channel, command, tag, nullptr);
  }
  void SendTextToPartner(int channel, const QByteArray& head, const QString& text,
                         int tag) override {
    Add("P", channel, head, tag, &text);
  }
  // Swapping empties the record, so the next call returns just the commands sent since this one.
  std::vector<std::string> TakeSent() {
    std::vector<std::string> out;
    out.swap(sent);
    return out;
  }
  std::vector<std::string> sent;

 private:
  void Add(const char* partner, int channel, const QByteArray& bytes, int tag,
           const QString* text) {
    // The bytes are written in upper-case hex with blanks between, the same form as Hex8, so an
    // expected line can be put together from both.
    std::string line = std::string(partner) + std::to_string(channel) + " t" + std::to_string(tag) +
                       " " + bytes.toHex(' ').toUpper().toStdString();
    if (text != nullptr) line += " | " + text->toStdString();
    sent.push_back(line);
  }
};

// Boxes are answered by the test, oldest first, as the operator would.
class WaitingDialogs : public station::OperatorDialogs {
 public:
  // Returns at once without an answer; the continuation is kept until the test calls Answer.
  // `shown` and `specs` keep the full history, while `waiting` holds the open boxes.
  void ShowMessage(const station::MessageSpec& desc,
                   std::function<void(station::BoxAnswer)> continuation) override {
    shown.push_back(desc.text.toStdString());
    specs.push_back(desc);
    waiting.push_back(std::move(continuation));
  }
  void Answer(station::BoxAnswer answer) {
    // Fails the test and leaves the method when no box is open, since front() on an empty deque is
    // undefined.
    ASSERT_FALSE(waiting.empty());
    // The continuation is taken out of the queue before it runs, because it may open another box
    // and so add to the queue.
    auto next = std::move(waiting.front());
    waiting.pop_front();
    if (next) next(answer);
  }
  std::vector<std::string> shown;
  std::vector<station::MessageSpec> specs;
  std::deque<std::function<void(station::BoxAnswer)>> waiting;
};

class RecordingMessages : public foundation::OperatorMessages {
 public:
  void ShowWarning(const QString& text, const QString&) override {
    shown.push_back(text.toStdString());
  }
  std::vector<std::string> shown;
};

// An ID field in the recorded form: the ID's bytes NUL padded to 8.
inline std::string Hex8(const char* id) {
  // For an ID of at most 8 bytes: "AB" gives "41 42 00 00 00 00 00 00".
  QByteArray bytes(id);
  bytes.append(QByteArray(8 - bytes.size(), '\0'));
  return bytes.toHex(' ').toUpper().toStdString();
}

// The callbacks capture `this` and the services hold references to the members, so a rig must stay
// where it was built and outlive the dialogs that use it.
struct IdDialogRig {
  IdDialogRig()
      : clock(std::chrono::system_clock::time_point(std::chrono::milliseconds(
            QDateTime(QDate(2026, 3, 10), QTime(12, 0)).toMSecsSinceEpoch()))),
        services{settings,
                 users,
                 messages,
                 dialogs,
                 commands,
                 clock,
                 [this] { return modes; },
                 flows,
                 add_id,
                 [this](int slot) -> serverlink::ClipInfoRecord& {
                   // The slot number is the index itself, with no shift for the 1-based channels,
                   // and must be below kClipInfoSlots.
                   return clip_slots[static_cast<size_t>(slot)];
                 },
                 [this] { return current_channel; },
                 [this](int channel, const QString& d) {
                   durations.push_back(std::to_string(channel) + " " + d.toStdString());
                 },
                 [this](const QByteArray& id) { forgotten.push_back(id.toStdString()); }} {
    // The clock stands at local noon on 2026-03-10, so today is that date in whatever time zone
    // the test runs, and the default kill date is 2026-04-10.
    settings.IsPal = true;
    settings.ZyrkMaxRecordHours = 5;
    SetLevel(1);
  }

  // Can be called again to change the level in mid-test, as the services refer to this same user
  // table.
  void SetLevel(qint16 level) {
    users.slot[1].name = QStringLiteral("ANNA");
    users.slot[1].privilege = level;
    users.logged_in_user = 1;
  }
  void LongIds(int length, bool unicode = false) {
    modes.long_id = true;
    modes.unicode = unicode;
    modes.server_id_length = length;
    // From 33 on, the extended mode is set and the ID length held at 32: LongIds(40) gives IDs of
    // 32 and descriptions of 120, while LongIds(20) changes just the ID length to 20.
    if (length >= 33) {
      modes.extended = true;
      modes.server_id_length = 32;
      modes.description_length = 120;
    }
  }

  foundation::SettingsStore settings;
  foundation::UserTable users;
  RecordingMessages messages;
  WaitingDialogs dialogs;
  RecordingCommands commands;
  platform::ManualClock clock;
  IdModes modes;
  serverlink::IdFlowState flows;
  serverlink::AddIdFlow add_id;
  std::array<serverlink::ClipInfoRecord, serverlink::kClipInfoSlots> clip_slots;
  int current_channel = 1;
  std::vector<std::string> durations;
  std::vector<std::string> forgotten;
  IdDialogServices services;
};

}  // namespace mediadb::test_support
