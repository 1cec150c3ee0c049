/*
 * Turns the replay window's soft keys into page changes, window openers and commands for the
 * current play channel. PressMenuKey checks a press, shows it and starts a timer; Tick later hands
 * the stored key to RunReplayMenu, which picks the action from page and key. The steps share the
 * window state, so marks taken on one page are the input of Goto, Sub Clip and Trim on the others.
 * Trim asks the operator first and finishes in the callback of that question.
 */
#include "console/replay/replay_menu.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"
#include "console/replay/replay_texts.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace replay {

namespace {

using station::BoxAnswer;
using station::BoxButtons;
using station::BoxIcon;

// The tag of the conjoin field query after a trim; its reply offers to load the conjoined clip.
constexpr int kConjoinQueryTag = 12;

}  // namespace

// The row is the page and the column the item, with the title in column 0. Row 0 only fills the
// table up so that a page can index it directly. A 0 marks a key without a caption and leaves its
// text empty; page 4, item 5 gives string 186.
std::array<QString, 7> ReplayMenuCaptions(int page) {
  static const int kNumbers[7][7] = {
      {},
      {183, 184, 185, 189, 192, 195, 187},
      {196, 184, 0, 186, 188, 226, 281},
      {197, 184, 192, 190, 191, 784, 705},
      {198, 184, 0, 190, 191, 186, 194},
      {199, 184, 0, 190, 191, 0, 705},
      {200, 184, 0, 190, 191, 288, 289},
  };
  std::array<QString, 7> captions;
  if (page < kReplayMenuMain || page > kReplayMenuTrim) return captions;
  for (int item = 0; item <= 6; ++item) {
    const int number = kNumbers[page][item];
    if (number != 0) captions[static_cast<std::size_t>(item)] = ReplayStringText(number);
  }
  return captions;
}

void ReplayMenu::ShowPage(int page) {
  c_.state.MenuPage = static_cast<std::int16_t>(page);
  const std::array<QString, 7> captions = ReplayMenuCaptions(page);
  for (int item = 0; item <= 6; ++item) {
    c_.state.MenuCaptions[static_cast<std::size_t>(item)] =
        captions[static_cast<std::size_t>(item)];
    c_.View().ShowMenuCaption(item, captions[static_cast<std::size_t>(item)]);
  }
}

void ReplayMenu::RunReplayMenu(int key) {
  const int c = c_.state.CurrentPlayChannel;
  if (c < 1) return;
  const int page = c_.state.MenuPage;
  if (page < kReplayMenuMain || page > kReplayMenuTrim || key < 1 || key > 6) return;
  // Key 1 leads back to Main from each page, so the switch below has no case ending in 1.
  if (key == 1) {
    ShowPage(kReplayMenuMain);
    return;
  }
  // Page and key are folded into one number: key 5 on page 4 is 45 and shares the sub-clip action
  // with key 2 on page 3, 32. Keys run from 1 to 6, so no two pairs collide.
  switch (page * 10 + key) {
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
      ShowPage(key);
      return;
    case 23:
      if (c_.openers.add_id) c_.openers.add_id(c);
      return;
    case 24:
      IdInformation(c);
      return;
    case 25:
      if (c_.openers.load_id) c_.openers.load_id(c);
      return;
    case 26:
      ProtectToggle(c);
      return;
    case 32:
    case 45:
      SubClip(c);
      return;
    case 33:
    case 43:
    case 63:
      TakeMark(true);
      return;
    case 34:
    case 44:
    case 64:
      TakeMark(false);
      return;
    case 35:
      if (c_.openers.re_stripe) c_.openers.re_stripe(c);
      return;
    case 36:
    case 56:
      if (c_.openers.fast_cue) c_.openers.fast_cue(c, true);
      return;
    case 46:
      SegmentWindow(c);
      return;
    case 53:
      GoTo(c, c_.state.PlayMarkIn);
      return;
    case 54:
      GoTo(c, c_.state.PlayMarkOut);
      return;
    case 65:
      Trim(c, true);
      return;
    case 66:
      Trim(c, false);
      return;
    default:
      return;  // the keys without a caption
  }
}

void ReplayMenu::PressMenuKey(int key) {
  if (key < 1 || key > 6) return;
  const int c = c_.state.CurrentPlayChannel;
  if (c_.KeyLocked(c) || !c_.Online(c)) return;
  if (c_.services.operator_privilege && !c_.services.operator_privilege()) return;
  const int page = c_.state.MenuPage;
  if (page >= kReplayMenuMain && page <= kReplayMenuTrim) {
    c_.View().ShowMenuKey(key, kMenuPressedPicture[page]);
  }
  // One key and one timer are kept, so a later press overwrites the earlier one instead of
  // queueing behind it.
  c_.state.PressedMenuKey = static_cast<std::int16_t>(key);
  key_timer_.Start(c_.clock.MonotonicMs());
}

// RunReplayMenu reads the page and the channel afresh at the tick, while the lock, on-line and
// privilege checks of the press are not repeated.
void ReplayMenu::Tick() {
  if (!key_timer_.Due(c_.clock.MonotonicMs())) return;
  key_timer_.Stop();
  RunReplayMenu(c_.state.PressedMenuKey);
  // Read again after the key has run, since the key may have changed the page: key 6 on Main ends
  // with released picture 93 of Trim, not 85 of Main.
  const int page = c_.state.MenuPage;
  if (page >= kReplayMenuMain && page <= kReplayMenuTrim) {
    c_.View().ShowMenuKeys(kMenuReleasedPicture[page]);
  }
}

void ReplayMenu::Start() {
  const int c = c_.state.CurrentPlayChannel;
  if (ValidServerChannel(c)) c_.link.Link(c).LastInfoRequestId.clear();
  // Set directly as well, because RunReplayMenu returns before touching the page when there is no
  // play channel.
  c_.state.MenuPage = kReplayMenuMain;
  RunReplayMenu(1);
  // The request every channel window sends when it opens.
  c_.sender.SendChannelCommand(c, serverlink::CommandBytes({0xC0, 0x50}), 0, false);
}

// Goto, Sub Clip and Trim read these labels later. An empty time code is copied too and leaves an
// empty mark.
void ReplayMenu::TakeMark(bool mark_in) {
  // Only the label: the marks kept per angle stay as they are.
  const QString now = c_.CurrentTimecode(c_.state.CurrentPlayChannel);
  if (mark_in) {
    c_.state.PlayMarkIn = now;
  } else {
    c_.state.PlayMarkOut = now;
  }
  c_.View().ShowPlayMarks(c_.state.PlayMarkIn, c_.state.PlayMarkOut);
}

// An ID made of blanks alone counts as none.
bool ReplayMenu::IdLoaded(int channel) const { return !c_.LoadedId(channel).trimmed().isEmpty(); }

void ReplayMenu::ShowStop(const QString& title, const QString& text) {
  c_.dialogs.ShowMessage({title, text, BoxIcon::kCritical, BoxButtons::kOk, BoxAnswer::kOk});
}

void ReplayMenu::IdInformation(int channel) {
  if (!IdLoaded(channel)) {
    ShowStop(ReplayStringText(691), ReplayStringText(690));
    return;
  }
  if (c_.openers.id_information) {
    c_.openers.id_information(c_.LoadedId(channel),
                              foundation::StripNulls(c_.LoadedLongId(channel)));
  }
}

void ReplayMenu::SubClip(int channel) {
  if (!IdLoaded(channel)) {
    ShowStop(ReplayStringText(691), ReplayStringText(690));
    return;
  }
  if (c_.openers.sub_clip) {
    c_.openers.sub_clip(c_.state.PlayMarkIn, c_.state.PlayMarkOut, channel,
                        platform::FromAnsi(c_.link.LoadedClipInfo(channel).ReplyId));
  }
}

void ReplayMenu::SegmentWindow(int channel) {
  serverlink::OpenSegmentWindowFor(c_.openers, c_.tables, channel);
}

// The flag sent is the opposite of the last one reported, so two calls without a report in between
// send the same command. Clearing the request ID makes the loaded ID count as new.
void ReplayMenu::ProtectToggle(int channel) {
  const int flag = c_.LoadedIdProtected(channel) ? 0 : 1;
  c_.sender.SendChannelCommand(channel,
                               serverlink::CommandBytes({0xCC, 0x84}) +
                                   serverlink::PadClipIdBytes(c_.LoadedIdBytes(channel)) +
                                   serverlink::CommandBytes({0x00, 0x01, 0x00, flag}),
                               0, false);
  c_.link.Link(channel).LastInfoRequestId.clear();
}

void ReplayMenu::GoTo(int channel, const QString& mark) {
  c_.sender.SendChannelCommand(
      channel, serverlink::CommandBytes({0x24, 0x31}) + foundation::TimecodeToBcd(mark, false), 0,
      false);
}

// The range is checked first, then the protection, and only then is the operator asked; the
// commands go out from the callback. That callback holds this, so the menu must outlive an open
// question.
void ReplayMenu::Trim(int channel, bool front) {
  const bool pal = c_.IsPal();
  const QString som = c_.state.Som;
  const QString eom = c_.state.Eom;
  const QString mark = front ? c_.state.PlayMarkIn : c_.state.PlayMarkOut;
  const std::int64_t s = foundation::TimecodeToFrameCount(pal, som);
  const std::int64_t e = foundation::TimecodeToFrameCount(pal, eom);
  const std::int64_t m = foundation::TimecodeToFrameCount(pal, mark);
  // A front trim at the S.O.M. would end one frame before its start: refused like a mark
  // outside the clip, and nothing is sent.
  const bool in_range = s <= m && m <= e && !(front && m == s);
  if (!in_range) {
    ShowStop(ReplayStringText(201), ReplayStringText(front ? 202 : 203));
    return;
  }
  if (c_.LoadedIdProtected(channel)) {
    c_.dialogs.ShowMessage({kTrimProtectedTitle, kTrimProtectedText, BoxIcon::kQuestion,
                            BoxButtons::kOk, BoxAnswer::kOk});
    return;
  }
  // Built before the question, so the conjoin query names the ID that was loaded when the trim was
  // chosen, even if another is loaded by the time of the answer.
  const QByteArray id = serverlink::PadClipIdBytes(c_.LoadedIdBytes(channel));
  // The trim takes the marks the operator confirmed, whatever the window shows meanwhile.
  c_.prompt.Ask(ReplayStringText(206), ReplayStringText(205) + c_.state.ShownId, true,
                [this, channel, front, som, eom, mark, id](serverlink::OperatorPrompt::Answer a) {
                  if (a != serverlink::OperatorPrompt::Answer::kYes) return;
                  // The mark ends the range of a front trim and starts that of a back trim; the
                  // other bound is the S.O.M. or the E.O.M. captured with the question.
                  if (front) {
                    c_.sender.SendInOutMarks(channel, som, mark);
                  } else {
                    c_.sender.SendInOutMarksExact(channel, mark, eom);
                  }
                  c_.link.Link(channel).LastInfoRequestId.clear();
                  c_.sender.SendChannelCommand(channel,
                                               serverlink::CommandBytes({0xC9, 0xC3}) + id +
                                                   serverlink::CommandBytes({0x0B}),
                                               kConjoinQueryTag, false);
                });
}

}  // namespace replay
