/*
 * Turns a soft-key press into a menu change or an action on the channel bound to the window's
 * slot. HandleServerMenuButton reads the slot's window and level, then either redraws the captions
 * through ShowLevel or picks an action from level and button together. Actions write marks into
 * the window, open a dialog through the openers, or send a command over the link. The window
 * pointers and levels, one of each per slot, are the state that presses share. A slot needs an
 * attached window and a level of 1 to 6 before its presses count.
 */
#include "console/serverlink/area/server_soft_keys.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "platform/text.h"

namespace serverlink {

namespace {

using station::BoxAnswer;
using station::BoxButtons;
using station::BoxIcon;
using station::MessageSpec;

// The tag of the request for the clip-conjoin field after a trim; its reply offers to load the
// conjoined clip.
constexpr int kConjoinFieldTag = 12;

}  // namespace

// The index of a caption is the number of its button, so the order must agree with the cases in
// HandleServerMenuButton: "Front" is item 5 of level 6 and is handled as case 65. An empty text
// marks a button without an action at that level.
std::array<QString, 7> ServerMenuCaptions(int level) {
  const QString main = QStringLiteral("Main");
  const QString in = QStringLiteral("In");
  const QString out = QStringLiteral("Out");
  const QString fast_cue = QStringLiteral("Fast Cue");
  switch (level) {
    case kMenuMain:
      return {QStringLiteral("Main Menu"), main,
              QStringLiteral("ID"),        QStringLiteral("Mark"),
              QStringLiteral("Sub Clip"),  QStringLiteral("Goto"),
              QStringLiteral("Trim")};
    case kMenuId:
      return {QStringLiteral("ID Menu"),
              main,
              QString(),
              QStringLiteral("Add"),
              QStringLiteral("Info"),
              QStringLiteral("Load"),
              QStringLiteral("Protect")};
    case kMenuMark:
      return {QStringLiteral("Mark Menu"), main,    QStringLiteral("Sub Clip"), in, out,
              QStringLiteral("Re-Stripe"), fast_cue};
    case kMenuSubClip:
      return {QStringLiteral("Sub Clip Menu"), main, QString(), in, out, QStringLiteral("Add"),
              QStringLiteral("Seg.")};
    case kMenuGoto:
      return {QStringLiteral("Goto Menu"), main,    QString(), in, out,
              QStringLiteral("Preset"),    fast_cue};
    case kMenuTrim:
      return {QStringLiteral("Trim Menu"), main, QString(), in, out, QStringLiteral("Front"),
              QStringLiteral("Back")};
    default:
      return {};
  }
}

std::array<QString, 7> PreviewMenuCaptions(int level) {
  std::array<QString, 7> captions = ServerMenuCaptions(level);
  // Item 5 is "Preset" here; case 55 ignores the press for the preview slot to match.
  if (level == kMenuGoto) captions[5].clear();
  return captions;
}

MenuKeyPictures ServerMenuKeyPictures(int level) {
  // Entry 0 is a filler so that the level can be used as the index: level 4 gives 88 and 89.
  static constexpr MenuKeyPictures kPictures[] = {{0, 0},   {84, 85}, {96, 97}, {100, 101},
                                                  {88, 89}, {80, 81}, {92, 93}};
  if (level < 1 || level > 6) return {};
  return kPictures[level];
}

// Only references are kept, so everything passed in must outlive this object. The openers are read
// at the moment of a press and may be filled in later.
ServerSoftKeys::ServerSoftKeys(ServerLink& link, const ReplyHandlers& replies,
                               ChannelCommands& commands, station::ProgramTables& tables,
                               station::OperatorDialogs& dialogs,
                               const ChannelDialogOpeners& openers)
    : link_(link),
      replies_(replies),
      commands_(commands),
      tables_(tables),
      dialogs_(dialogs),
      openers_(openers) {}

// The window is not owned. Attaching leaves the slot's level alone: it is 0 at first, which keeps
// the buttons dead until SetServerMenuLevel is called, and a later window in the same slot finds
// the level the last one left.
void ServerSoftKeys::AttachWindow(int slot, ServerMenuWindow* window) {
  if (slot < kPreviewSlot || slot > kSlots) return;
  windows_[static_cast<size_t>(slot)] = window;
}

// A slot out of range reads as 0, the same as a slot whose menu has not been started.
std::int16_t ServerSoftKeys::ServerMenuLevel(int slot) const {
  return slot >= kPreviewSlot && slot <= kSlots ? levels_[static_cast<size_t>(slot)] : 0;
}

// Stores the level without drawing it; the captions change only when a press reaches ShowLevel.
// The level is not checked here, since HandleServerMenuButton ignores values outside 1 to 6.
void ServerSoftKeys::SetServerMenuLevel(int slot, int level) {
  if (slot >= kPreviewSlot && slot <= kSlots)
    levels_[static_cast<size_t>(slot)] = static_cast<std::int16_t>(level);
}

// The binding is read on each press, so a window moved to another channel acts on the new one at
// once. The slot must already have been checked.
int ServerSoftKeys::Channel(int slot) const {
  if (slot == kPreviewSlot) return link_.Bindings().PreviewChannel;
  return link_.Bindings().ServerWindowChannel[static_cast<size_t>(slot)];
}

// A blank-filled ID counts as not loaded, hence the trim. Channels outside 1 to 32 give false too,
// so callers that test this first are also covered for the range.
bool ServerSoftKeys::IdLoaded(int channel) const {
  if (channel < 1 || channel > 32) return false;
  return !link_.LoadedId(channel).trimmed().isEmpty();
}

QByteArray ServerSoftKeys::LoadedIdField(int channel) const {
  return PadClipIdBytes(channel >= 1 && channel <= 32 ? link_.LoadedId(channel) : QByteArray());
}

void ServerSoftKeys::ShowStop(const QString& title, const QString& text) {
  dialogs_.ShowMessage({title, text, BoxIcon::kCritical, BoxButtons::kOk, BoxAnswer::kOk});
}

// Needs a checked slot with a window attached. All seven texts are written, because the empty ones
// must wipe the captions of the level before.
void ServerSoftKeys::ShowLevel(int slot, int level) {
  levels_[static_cast<size_t>(slot)] = static_cast<std::int16_t>(level);
  const std::array<QString, 7> captions =
      slot == kPreviewSlot ? PreviewMenuCaptions(level) : ServerMenuCaptions(level);
  for (int item = 0; item <= 6; ++item) {
    windows_[static_cast<size_t>(slot)]->SetMenuCaption(item, captions[static_cast<size_t>(item)]);
  }
}

void ServerSoftKeys::HandleServerMenuButton(int button, int slot) {
  // These limits come first because the slot is used as an array index just below.
  if (slot < kPreviewSlot || slot > kSlots || button < 1 || button > 6) return;
  ServerMenuWindow* window = windows_[static_cast<size_t>(slot)];
  const int level = levels_[static_cast<size_t>(slot)];
  if (window == nullptr || level < kMenuMain || level > kMenuTrim) return;
  // Handled ahead of the channel lookup, so the way back to the main menu works from every level,
  // whatever channel is bound.
  if (button == 1) {
    ShowLevel(slot, kMenuMain);
    return;
  }
  const int channel = Channel(slot);
  // Stays empty when no valid channel is bound; a mark button then writes an empty mark.
  const QString now =
      channel >= 1 && channel <= 32 ? link_.Link(channel).CurrentTimecode : QString();
  // The level is the tens digit and the button the units: button 5 of the trim level is 6 * 10 + 5
  // = 65. Buttons stop at 6, so two pairs cannot share a number.
  switch (level * 10 + button) {
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
      // Buttons 2 to 6 of the main menu carry the numbers of the levels they open, so the button
      // is passed on as the level.
      ShowLevel(slot, button);
      return;
    case 23:
      AddId(channel);
      return;
    case 24:
      IdInformation(channel);
      return;
    case 25:
      if (openers_.load_id) openers_.load_id(channel);
      return;
    case 26:
      // Without a loaded ID the command would name no clip.
      if (!IdLoaded(channel)) {
        ShowStop(kLoadAnIdTitle, kLoadAnIdText);
        return;
      }
      ProtectToggle(channel);
      return;
    case 32:
    case 45:
      SubClip(*window, channel);
      return;
    case 33:
    case 43:
    case 63:
      // Marks live in the window alone; nothing is sent until a cue, sub clip or trim uses them.
      window->SetMarkIn(now);
      return;
    case 34:
    case 44:
    case 64:
      window->SetMarkOut(now);
      return;
    case 35:
      if (openers_.re_stripe) openers_.re_stripe(channel);
      return;
    case 36:
    case 56:
      if (openers_.fast_cue) openers_.fast_cue(channel, true);
      return;
    case 46:
      SegmentWindow(channel);
      return;
    case 53:
      GoTo(channel, window->MarkIn());
      return;
    case 54:
      GoTo(channel, window->MarkOut());
      return;
    case 55:
      if (slot != kPreviewSlot) PresetOut(channel);
      return;
    case 65:
      Trim(*window, channel, true);
      return;
    case 66:
      Trim(*window, channel, false);
      return;
    default:
      return;  // button 2 of levels 2, 4, 5 and 6
  }
}

void ServerSoftKeys::AddId(int channel) {
  if (openers_.add_id) openers_.add_id(channel);
}

void ServerSoftKeys::IdInformation(int channel) {
  if (!IdLoaded(channel)) {
    ShowStop(kLoadAnIdTitle, kLoadAnIdText);
    return;
  }
  if (openers_.id_information) {
    openers_.id_information(platform::FromAnsi(link_.LoadedId(channel)),
                            foundation::StripNulls(link_.LoadedLongId(channel)));
  }
}

void ServerSoftKeys::ProtectToggle(int channel) {
  if (channel < 1 || channel > 32) return;
  // -1 means protected. The command carries the opposite of the last known state: 0 to release a
  // protected clip, 1 to protect any other. The stored flag is not changed here.
  const int protect = replies_.ChannelClipProtected(channel) == -1 ? 0 : 1;
  link_.SendChannelCommand(
      channel,
      CommandBytes({0xCC, 0x84}) + LoadedIdField(channel) + CommandBytes({0, 1, 0, protect}), 0);
  // The reply handler asks for the clip's information again, so the lamp follows the server.
  link_.Link(channel).LastInfoRequestId.clear();
}

void ServerSoftKeys::SubClip(ServerMenuWindow& window, int channel) {
  if (!IdLoaded(channel)) {
    ShowStop(kLoadAnIdTitle, kLoadAnIdText);
    return;
  }
  if (openers_.sub_clip) {
    openers_.sub_clip(window.MarkIn(), window.MarkOut(), channel,
                      platform::FromAnsi(link_.LoadedClipInfo(channel).ReplyId));
  }
}

void ServerSoftKeys::SegmentWindow(int channel) {
  OpenSegmentWindowFor(openers_, tables_, channel);
}

// The time code goes out as BCD with the frames first: a mark of 00:00:12;05 is sent as 24 31 05
// 12 00 00.
void ServerSoftKeys::GoTo(int channel, const QString& mark) {
  link_.SendChannelCommand(channel,
                           CommandBytes({0x24, 0x31}) + foundation::TimecodeToBcd(mark, false), 0);
}

void ServerSoftKeys::PresetOut(int channel) {
  // The range is tested before the status is indexed. -1 means recording; any other value, or a
  // channel out of range, ends in the message.
  if (channel >= 1 && channel <= 32 && link_.Status()[channel].Recording == -1) {
    if (openers_.preset_out) openers_.preset_out(channel);
    return;
  }
  ShowStop(kNotRecordingTitle, kNotRecordingText);
}

// Checks run in the order loaded ID, mark range, protection, and each failure ends with one
// message. Nothing is sent until the operator answers Yes.
void ServerSoftKeys::Trim(ServerMenuWindow& window, int channel, bool front) {
  // Without a loaded ID the trim and its conjoin request would name no clip.
  if (!IdLoaded(channel)) {
    ShowStop(kLoadAnIdTitle, kLoadAnIdText);
    return;
  }
  const bool pal = link_.Settings().IsPal;
  const QString som = window.Som();
  const QString eom = window.Eom();
  const QString mark = front ? window.MarkIn() : window.MarkOut();
  // Positions are compared as frame counts, and both ends of the clip are allowed. With a clip
  // from 00:00:10;00 to 00:01:00;00, a mark at 00:00:05;00 or 00:01:00;01 is refused and one at
  // 00:01:00;00 passes.
  const std::int64_t som_frames = foundation::TimecodeToFrameCount(pal, som);
  const std::int64_t eom_frames = foundation::TimecodeToFrameCount(pal, eom);
  const std::int64_t mark_frames = foundation::TimecodeToFrameCount(pal, mark);
  // A clip without a known range takes any mark.
  if (som_frames < eom_frames && (mark_frames < som_frames || mark_frames > eom_frames)) {
    ShowStop(kTrimErrorTitle, front ? kInvalidMarkInText : kInvalidMarkOutText);
    return;
  }
  if (channel < 1 || channel > 32) return;
  // Any value but 0 refuses the trim, not only -1.
  if (replies_.ChannelClipProtected(channel) != 0) {
    dialogs_.ShowMessage({kTrimProtectedTitle, kTrimProtectedText, BoxIcon::kQuestion,
                          BoxButtons::kOk, BoxAnswer::kOk});
    return;
  }
  // Taken before the question, so the conjoin request names the clip that was loaded when the
  // operator was asked.
  const QByteArray id = LoadedIdField(channel);
  MessageSpec question{kTrimQuestionTitle, kTrimQuestionText + window.ShownId(), BoxIcon::kNone,
                       BoxButtons::kYesNo, BoxAnswer::kNo};
  // The trim takes the marks the operator confirmed, whatever the window shows meanwhile.
  dialogs_.ShowMessage(question, [this, channel, front, som, eom, mark, id](BoxAnswer answer) {
    if (answer != BoxAnswer::kYes) return;
    // The front trim sends the clip's start and Mark In, and the out point goes out one frame
    // earlier: Mark In 00:00:20;00 becomes 00:00:19;29. The back trim sends Mark Out and the
    // clip's end unchanged.
    if (front) {
      commands_.SendInOutMarks(channel, som, mark);
    } else {
      commands_.SendInOutMarksExact(channel, mark, eom);
    }
    // Emptied so that the clip's information is asked for again after the trim.
    link_.Link(channel).LastInfoRequestId.clear();
    link_.SendChannelCommand(channel, CommandBytes({0xC9, 0xC3}) + id + CommandBytes({0x0B}),
                             kConjoinFieldTag);
  });
}

}  // namespace serverlink
