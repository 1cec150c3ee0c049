#pragma once

// What every ID flow works with: the link it sends on, the reply handlers' modes and tables,
// the views, the operator's questions, the load checks, the pending state, the dialogs and the
// ID validation; and the sending forms the flows share (8-character ID fields, the long-ID
// texts with their length byte, the Unicode preamble).

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/clip_info.h"
#include "console/serverlink/id_flow_effects.h"
#include "console/serverlink/id_flow_state.h"

namespace serverlink {

class ReplyChecks;
class ReplyHandlers;
class ServerLink;
struct WindowBindings;

inline const QString kWarningTitle = QStringLiteral("Warning!");

// What other parts of the console provide; each is optional.
struct IdFlowHooks {
  // The catalogue walk's listed ID has no information (D0 00, tag 1): the walk goes on with the
  // next ID of its list.
  std::function<void(int channel)> walk_id_missing;
  // How long a server job may run before it is given up, in milliseconds.
  std::function<std::int64_t()> job_limit_ms;
};

class IdFlowContext {
 public:
  IdFlowContext(ServerLink& link, ReplyHandlers& replies, ChannelViewSink& views,
                WindowBindings& bindings, OperatorPrompt& prompt, const ReplyChecks& checks);

  ServerLink& link;
  ReplyHandlers& replies;
  ChannelViewSink& views;
  WindowBindings& bindings;
  OperatorPrompt& prompt;
  const ReplyChecks& checks;
  IdFlowState state;
  IdFlowHooks hooks;

  void SetEffects(IdFlowEffects* effects) { effects_ = effects != nullptr ? effects : &none_; }
  IdFlowEffects& effects() { return *effects_; }
  // The effects of a dialog that is open, or none (a closed dialog is never written).
  IdFlowEffects* OpenDialog(IdDialog dialog);
  void SetValidation(IdValidationPort* validation) { validation_ = validation; }
  IdValidationPort* validation() { return validation_; }

  bool LongIdMode() const;
  bool LongTextMode() const;
  bool UnicodeMode() const;
  static bool ValidChannel(int channel) { return channel >= 1 && channel <= 32; }

  // Queues a command on the channel (tag as given, never urgent).
  void Send(int channel, const QByteArray& command, int tag);
  // Queues a command whose tail is a text after a length byte: `head` is the command up to the
  // length byte, `middle` what stands between the length byte and the text; the length byte is
  // the text's length plus `extra` (in its wire form, UTF-16 in Unicode mode). A text too long
  // for the byte is not sent; the refusal is logged. Returns whether it was queued.
  bool SendText(int channel, const QByteArray& head, int extra, const QByteArray& middle,
                const QString& text, int tag);
  // The long-ID lookup CF C4 + length + ID.
  bool SendLookup(int channel, const QString& long_id, int tag);
  // C8 B1 00 00 00 02 00 00 00 02 (tag 0), sent before a long-ID text in Unicode mode.
  void SendUnicodePreamble(int channel);
  // The creation of a long ID: CF C2 + length + 00 00 + parent (eight 00 bytes for none) + ID.
  bool SendCreateLongId(int channel, const QString& parent, const QString& long_id, int tag);

  // An OK box titled "Warning!"; `then` runs once it is closed.
  void Warn(const QString& text, std::function<void()> then = {});
  void Warn(const QString& title, const QString& text, std::function<void()> then);
  // A Yes/No question; `yes` or `no` runs with the answer.
  void Ask(const QString& title, const QString& text, std::function<void()> yes,
           std::function<void()> no = {});

  void Log(const QString& line) const;

  // The ID after CrashRecordId in its series; empty (and logged) when there is none yet, as
  // before the server has reported its ID length.
  QString NextCrashRecordId(int channel) const;

  // The ID as the 8-character wire field (NUL padded).
  static QByteArray IdField(const QString& id);
  // The clip information slot of a channel or requester.
  ClipInfoRecord& Slot(int slot);

 private:
  IdFlowEffects none_;
  IdFlowEffects* effects_ = &none_;
  IdValidationPort* validation_ = nullptr;
};

// Command bytes written as numbers: IdCommand({0xC8, 0x4A}).
QByteArray IdCommand(std::initializer_list<int> values);

}  // namespace serverlink
