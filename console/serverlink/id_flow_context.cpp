/*
 * Turns the ID flows' requests into link commands and their questions into operator prompts. Fixed
 * commands go through Send; commands ending in a text go through SendText, which the lookup and
 * creation forms build on and which checks length and channel before anything is queued. Refusals
 * are logged, and the text forms also return false, so a caller can stop a chain that would get no
 * reply. Modes, clip slots and ID length are read from the link and reply handlers at the time of
 * the call, not cached here.
 */
#include "console/serverlink/id_flow_context.h"

#include "console/foundation/entry_filters.h"
#include "console/serverlink/frame_count_timecode.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "platform/text.h"

namespace serverlink {

namespace {

// The length byte counts the text in its wire form: in Unicode mode the long-ID commands and
// the text fields 7, 8 and 11..17 carry UTF-16, two bytes a character.
bool TravelsAsUtf16(const QByteArray& head, const QByteArray& middle) {
  // The casts matter: where char is signed, a stored 0xCF reads as a negative number and would not
  // equal the constant.
  if (head.size() < 2 || static_cast<std::uint8_t>(head[0]) != 0xCF) return false;
  switch (static_cast<std::uint8_t>(head[1])) {
    case 0xC2:
    case 0xC4:
    case 0xCA:
      return true;
    case 0xCC: {
      // The field number is the ninth byte of `middle`, so a shorter one counts as single-byte
      // text instead of being read past its end.
      if (middle.size() < 9) return false;
      const int field = static_cast<std::uint8_t>(middle[8]);
      return field == 7 || field == 8 || (field >= 11 && field <= 17);
    }
    default:
      return false;
  }
}

// Only the two command bytes go into the log, as in "CF C2".
QString CodeText(const QByteArray& head) {
  return QString::fromLatin1(head.left(2).toHex(' ').toUpper());
}

}  // namespace

// Takes ints because a value above 0x7F, such as 0xC8, could not stand in a braced list of signed
// chars without a narrowing error.
QByteArray IdCommand(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

IdFlowContext::IdFlowContext(ServerLink& link_in, ReplyHandlers& replies_in,
                             ChannelViewSink& views_in, WindowBindings& bindings_in,
                             OperatorPrompt& prompt_in, const ReplyChecks& checks_in)
    : link(link_in),
      replies(replies_in),
      views(views_in),
      bindings(bindings_in),
      prompt(prompt_in),
      checks(checks_in) {}

// Null until SetEffects supplies dialogs, since the built-in `none_` reports each dialog closed;
// callers must test the result.
IdFlowEffects* IdFlowContext::OpenDialog(IdDialog dialog) {
  return effects_->IsOpen(dialog) ? effects_ : nullptr;
}

bool IdFlowContext::LongIdMode() const { return replies.LongIdMode(); }
bool IdFlowContext::LongTextMode() const { return replies.LongTextMode(); }
bool IdFlowContext::UnicodeMode() const { return link.UnicodeMode(); }

// Returns nothing, so a caller learns of a bad channel only from the log.
void IdFlowContext::Send(int channel, const QByteArray& command, int tag) {
  if (!ValidChannel(channel)) {
    Log(QStringLiteral("ID flow: command %1 not sent: no channel %2")
            .arg(CodeText(command))
            .arg(channel));
    return;
  }
  link.SendChannelCommand(channel, command, tag, false);
}

bool IdFlowContext::SendText(int channel, const QByteArray& head, int extra,
                             const QByteArray& middle, const QString& text, int tag) {
  const qsizetype units =
      TravelsAsUtf16(head, middle) && UnicodeMode() ? 2 * text.size() : text.size();
  // The limit covers `extra` as well. For a creation in Unicode mode (`extra` 10), 122 characters
  // give 254 and pass, while 123 give 256 and are refused.
  if (units + extra > 255) {
    Log(QStringLiteral("ID flow: command %1 on channel %2 not sent: the text \"%3\" is too long "
                       "for its length byte")
            .arg(CodeText(head))
            .arg(channel)
            .arg(text));
    return false;
  }
  if (!ValidChannel(channel)) {
    Log(QStringLiteral("ID flow: command %1 not sent: no channel %2")
            .arg(CodeText(head))
            .arg(channel));
    return false;
  }
  QByteArray before_text = head;
  before_text.append(static_cast<char>(text.size() + extra));
  before_text += middle;
  link.SendChannelTextCommand(channel, before_text, text, tag);
  return true;
}

bool IdFlowContext::SendLookup(int channel, const QString& long_id, int tag) {
  return SendText(channel, IdCommand({0xCF, 0xC4}), 0, {}, long_id, tag);
}

// Does not look at the mode; the caller decides whether the preamble is needed and sends it ahead
// of the text.
void IdFlowContext::SendUnicodePreamble(int channel) {
  Send(channel, IdCommand({0xC8, 0xB1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02}), 0);
}

bool IdFlowContext::SendCreateLongId(int channel, const QString& parent, const QString& long_id,
                                     int tag) {
  // The 10 passed below is the two zero bytes plus this eight-byte parent field, so both must
  // change together.
  const QByteArray parent_field = parent.isEmpty() ? QByteArray(8, '\0') : IdField(parent);
  return SendText(channel, IdCommand({0xCF, 0xC2}), 10, IdCommand({0x00, 0x00}) + parent_field,
                  long_id, tag);
}

void IdFlowContext::Warn(const QString& text, std::function<void()> then) {
  Warn(kWarningTitle, text, std::move(then));
}

void IdFlowContext::Warn(const QString& title, const QString& text, std::function<void()> then) {
  // The answer is ignored, as there is only OK. The test is needed because `then` defaults to
  // empty, and calling an empty std::function throws.
  prompt.Ask(title, text, false, [then = std::move(then)](OperatorPrompt::Answer) {
    if (then) then();
  });
}

void IdFlowContext::Ask(const QString& title, const QString& text, std::function<void()> yes,
                        std::function<void()> no) {
  prompt.Ask(title, text, true,
             [yes = std::move(yes), no = std::move(no)](OperatorPrompt::Answer answer) {
               // Anything but kYes counts as a refusal and runs `no`, if one was given.
               if (answer == OperatorPrompt::Answer::kYes) {
                 if (yes) yes();
               } else if (no) {
                 no();
               }
             });
}

void IdFlowContext::Log(const QString& line) const { link.Log(line); }

// Only computes the ID; `state.crash_record_id` stays as it is, so calling twice gives the same
// result until the caller stores it.
QString IdFlowContext::NextCrashRecordId(int channel) const {
  const QString next = NextClipId(state.crash_record_id, replies.ServerIdLength());
  if (next.isEmpty()) {
    Log(QStringLiteral("Crash record on channel %1: no next ID after \"%2\"")
            .arg(channel)
            .arg(foundation::StripNulls(state.crash_record_id)));
  }
  return next;
}

QByteArray IdFlowContext::IdField(const QString& id) { return platform::ToAnsi(PadClipId(id)); }

// A reference into the link's own record: what a flow writes here changes what other users of that
// slot see.
ClipInfoRecord& IdFlowContext::Slot(int slot) { return link.LoadedClipInfo(slot); }

}  // namespace serverlink
