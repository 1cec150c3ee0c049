/*
 * Turns operator actions in a replay window into server commands, bank edits and picture changes,
 * with timers completing what a handler can only begin. Load draws the resting state, clears
 * pending work and starts the standing timers; Unload writes waiting bank edits before it stops
 * them. Commands take two routes: Send goes to one named channel, Transport to the module's
 * selection. What each control shows is remembered by its name, which saves redraws and tells the
 * blinking ticks which phase they are in. Where a second step must follow a load or a cue, the
 * handler notes the channel in a member, starts a timer, and the tick sends the rest.
 */
#include "console/replay/replay_desk.h"

#include <cmath>

#include "console/devices/knob_speed.h"
#include "console/devices/knob_state.h"
#include "console/foundation/bcd_time.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"
#include "console/mediadb/catalogue_views.h"
#include "console/replay/replay_bank_file.h"
#include "console/replay/replay_context.h"
#include "console/replay/replay_module.h"
#include "console/replay/replay_texts.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/time_data.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace replay {

namespace {

// Puts the two command bytes in front of the time code in BCD. LoadOrCue stores its pending cue
// times as the BCD alone, without these bytes, so the two forms must not be mixed up.
QByteArray CueTo(const QString& timecode) {
  return serverlink::CommandBytes({0x24, 0x31}) + foundation::TimecodeToBcd(timecode, false);
}

// Builds the name of one control out of a row: "imgUp" and 3 give "imgUp3". The remembered
// pictures, texts and colours are keyed by these names, so the spelling must match the tables
// above and below exactly.
QString Indexed(const char* control, int index) {
  return QString::fromLatin1(control) + QString::number(index);
}

// Eleven characters long, so it passes the size() == 11 tests that marks and positions go through
// and counts as a complete time code, not as a missing one.
const QString kZero = QStringLiteral("00:00:00;00");
constexpr ReplayRgb kBlack{0, 0, 0};
constexpr ReplayRgb kDarkGrey{32, 32, 32};
constexpr ReplayRgb kDarkTeal{0, 64, 64};

// The released pictures timeBUT puts back.
struct Released {
  const char* control;
  // The address of the list's name rather than a copy, so building the table reads no string; the
  // name is read when a picture is shown.
  const QString* list;
  int number;
};
// Each number must equal the released number its handler gives to Press, which shows that number
// plus one: imgMarkIn rests at 54 and is pressed at 55. A control that goes through Press but has
// no entry here would stay pressed, because TickBut restores just what this table lists.
const Released kReleased[] = {
    {"imgMarkIn", &kImglstButShot, 54},     {"imgMarkOut", &kImglstButShot, 56},
    {"imgSaveClip0", &kImglstButShot, 72},  {"imgSaveClip1", &kImglstButShot, 79},
    {"imgRecallClip", &kImglstButShot, 70}, {"imgGotoIn", &kImglstButShot, 58},
    {"imgGotoOut", &kImglstButShot, 60},    {"imgChase", &kImgLstEvs, 7},
    {"imgGotoLive", &kImglstButShot, 68},   {"imgSubClip", &kImgLstEvs, 9},
    {"imgAdvSubClip", &kImgLstEvs, 17},     {"imgUp1", &kImglstButShot, 15},
    {"imgUp2", &kImglstButShot, 15},        {"imgUp3", &kImglstButShot, 15},
    {"imgUp4", &kImglstButShot, 15},        {"imgDown1", &kImglstButShot, 13},
    {"imgDown2", &kImglstButShot, 13},      {"imgDown3", &kImglstButShot, 13},
    {"imgDown4", &kImglstButShot, 13},      {"imgUp5", &kImglstButShot, 62},
    {"imgDown5", &kImglstButShot, 64},      {"imgMark", &kImglstButShot, 25},
    {"imgCue", &kImglstButShot, 29},        {"imgBankCue1", &kImglstButShot, 1},
    {"imgBankCue2", &kImglstButShot, 3},    {"imgBankCue3", &kImglstButShot, 5},
    {"imgBankCue4", &kImglstButShot, 7},    {"imgBankCue5", &kImgLstEvs, 11},
    {"imgBankCue6", &kImgLstEvs, 13},       {"imgBankCue7", &kImgLstEvs, 15},
};

// timeContBut's pictures of ImageBut.
const std::pair<const char*, int> kContReleased[] = {
    {"btStart", 51}, {"btEject", 7}, {"btEnd", 11}, {"btFrRev", 19}, {"btFrFw", 15}};

// Indexed by rating 0 to 3, in the order of the keys C, G, Y and R in KeyDown. The pressed picture
// is not regularly the released one plus one (15 goes to 16, but 6 goes to 5), so Rate uses this
// pair of tables instead of Press.
constexpr int kRatingReleased[4] = {15, 6, 12, 10};
constexpr int kRatingPressed[4] = {16, 5, 11, 9};

// Record-panel labels blanked for an angle without an ingest channel.
const char* const kRecordLabels[] = {
    "lblRecTcHour", "lblRecTcMin",  "lblRecTcSec",   "lblRecTcFrame",   "lblRecGenID",
    "lblRecID",     "lblRecGenDes", "lblRecDes",     "lblRecGenSOM",    "lblRecSom",
    "lblRecGenDur", "lblRecDur",    "lblRecGenA0",   "lblRecGenA6",     "lblRecGenA10",
    "lblRecGenA13", "lblRecGenA16", "lblRecGenA25",  "lblRecGenA50",    "lblRecIn",
    "lblRecOut",    "lblRecMarkIn", "lblRecMarkOut", "lblRecGenStatus", "lblRecWarning"};

// Splits a colour number with the first component in the lowest byte: 65535 is 0x00FFFF and gives
// 255, 255, 0. Bits above the third byte are ignored. The number must be neither negative nor
// beyond 32 bits, since the conversion from double is undefined outside that range.
ReplayRgb ColourFromNumber(double number) {
  const auto value = static_cast<std::uint32_t>(number);
  return {static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
          static_cast<int>((value >> 16) & 0xFF)};
}

}  // namespace

// Maps the pointer's distance from the middle of the T-bar, positive above it, to a step from 1 at
// the top to 34 at the bottom. Both tables run from the outermost limit inwards, so the first
// limit passed names the band; reordering them would break the search. An offset of 200 first
// exceeds 174 at index 14 and gives step 15; -200 first falls below -174 at index 15 and gives 34
// - 15 = 19.
int TBarStepForOffset(int d) {
  static const int kAbove[16] = {1800, 1683, 1566, 1450, 1334, 1218, 1102, 986,
                                 870,  754,  638,  522,  406,  290,  174,  58};
  for (int i = 0; i < 16; ++i) {
    if (d > kAbove[i]) return i + 1;
  }
  static const int kBelow[17] = {-1900, -1750, -1683, -1566, -1450, -1334, -1218, -1102, -986,
                                 -870,  -754,  -638,  -522,  -406,  -290,  -174,  -58};
  for (int i = 0; i < 17; ++i) {
    if (d < kBelow[i]) return 34 - i;
  }
  // The comparisons are strict, so offsets from -58 to 58, both ends included, fall through to the
  // middle step.
  return 17;
}

// Falls by two per step: step 1 gives 56, step 17 gives 24 and step 28 gives 2. Steps from 29 on
// give 0, so the lowest steps differ in their picture but not in their value.
int TBarValueForStep(int step) { return step >= 1 && step <= 28 ? 58 - 2 * step : 0; }

// Time between two ramp steps, growing with the list position: position 0 gives 500 / 35, rounded
// to 14 ms, and position 9 gives 143 ms. Later entries therefore ramp more slowly.
int RampIntervalMs(int list_position) {
  return static_cast<int>(std::lround((list_position + 1) * 500.0 / 35.0));
}

// True for less than five seconds left: "00:00:04;29" is short, "00:00:05;00" is not. A text of
// any other length, an empty one included, is not short, so a channel without a remaining time
// does not turn the labels red.
bool ReplayRemainingShort(const QString& remaining) {
  return remaining.size() == 11 && remaining.left(5) == QStringLiteral("00:00") &&
         remaining.mid(6, 2).toInt() < 5;
}

// Scales a percentage to the lines of a progress bar: 50 lights 73 and 100 lights 146.
int ProgressLinesLit(int percent) { return static_cast<int>(std::nearbyint(percent * 1.46)); }

ReplayDesk::ReplayDesk(ReplayModule& module, ReplayDeskSeams seams)
    : module_(module), seams_(std::move(seams)) {
  // Milliseconds, listed in the order of the ReplayDeskTimer values that index them; a timer added
  // to the enumeration needs its entry at the same position. This only sets the intervals, nothing
  // runs until Start. Ramp later replaces the interval of its own timer according to the chosen
  // list position.
  static const std::int64_t kIntervals[kReplayDeskTimerCount] = {
      1, 100, 250, 500, 400, 200, 250, 250, 1, 5000, 500, 250, 500, 100, 50, 100, 50, 100};
  for (int t = 0; t < kReplayDeskTimerCount; ++t) timers_[Slot(t)].SetInterval(kIntervals[t]);
}

ReplayContext& ReplayDesk::context() { return module_.context(); }
ReplayWindowState& ReplayDesk::state() { return module_.state(); }

// Starting a timer, working off due ones and the give-up test in TickPlay all read this one clock,
// so their times can be compared directly.
std::int64_t ReplayDesk::Now() const { return module_.context().clock.MonotonicMs(); }
void ReplayDesk::Start(ReplayDeskTimer t) { timer(t).Start(Now()); }
// Counts the interval afresh from now even if the timer was running. Repeated calls push the due
// time back, which is how a quick series of T-bar or search moves ends in one command after the
// last of them.
void ReplayDesk::Restart(ReplayDeskTimer t) {
  timer(t).Stop();
  timer(t).Start(Now());
}
void ReplayDesk::Stop(ReplayDeskTimer t) { timer(t).Stop(); }
// Leaves a running timer's due time untouched. The main tick calls this again and again while the
// channel is on air; restarting there could keep postponing the tally blink.
void ReplayDesk::LeaveRunning(ReplayDeskTimer t) {
  if (!timer(t).Enabled()) Start(t);
}
// Tells the owner that timers were started or stopped, so that it can ask NextDueMs again. Tick
// calls it once at its end, which covers whatever its handlers did to the timers.
void ReplayDesk::Changed() {
  if (timers_changed) timers_changed();
}

void ReplayDesk::Picture(const QString& control, const QString& list, int number) {
  const ReplayPicture picture{list, number};
  auto it = pictures_.find(control);
  // A control that already shows the picture is not drawn again.
  if (it != pictures_.end() && it->second == picture) return;
  pictures_[control] = picture;
  View().ShowPicture(control, picture);
}

// Passed to the view even when the text is unchanged, unlike Picture and Colour.
void ReplayDesk::Text(const QString& control, const QString& text) {
  texts_[control] = text;
  View().ShowText(control, text);
}

// The remembered colour is more than a way to save drawing: TickTally reads it back to find out
// whether the on-air label is lit. A colour set past this method would put the blink out of step.
void ReplayDesk::Colour(const QString& control, const ReplayRgb& colour) {
  auto it = colours_.find(control);
  if (it != colours_.end() && it->second == colour) return;
  colours_[control] = colour;
  View().ShowTextColour(control, colour);
}

// The flag kept here is what TickWarning inverts through IsVisible to make its labels blink.
void ReplayDesk::Visible(const QString& control, bool visible) {
  visible_[control] = visible;
  View().ShowVisible(control, visible);
}

// A control that was never shown or hidden counts as hidden. The lookup uses find, so asking adds
// no entry.
bool ReplayDesk::IsVisible(const QString& control) const {
  const auto it = visible_.find(control);
  return it != visible_.end() && it->second;
}

// Shows the pressed picture, which is the one after the released number in the same list, and
// leaves it to TickBut to put the released one back. The number passed must therefore agree with
// the control's entry in kReleased.
void ReplayDesk::Press(const QString& control, const QString& list, int released) {
  Picture(control, list, released + 1);
  Start(kTimeBut);
}

// Channel 0 means that no channel is assigned, and it is refused before the context is asked about
// it. GotoMark and GoLive pass false for key_lock_matters and so reach key-locked channels too.
bool ReplayDesk::Usable(int channel, bool key_lock_matters) const {
  const ReplayContext& c = module_.context();
  return channel > 0 && c.Online(channel) && !(key_lock_matters && c.KeyLocked(channel));
}

// Grants the action when no privilege callback is set. A refusal may put a box in front of the
// operator, so ask once per action and after the silent checks, as TBarMove and KnobMove do.
bool ReplayDesk::Privilege() {
  const ReplayContext& c = context();
  return !c.services.operator_privilege || c.services.operator_privilege();
}

// Addresses exactly one channel, whatever the selection is. The tag goes along with the command:
// in this file plain loads carry 5, a load with a cue waiting 15 and a sub clip 6.
void ReplayDesk::Send(int channel, const QByteArray& command, int tag, bool at_head) {
  context().sender.SendChannelCommand(channel, command, tag, at_head);
}

// Names no channel, because the module's selection decides who receives the command. The cue
// handlers set skip_recording; the deck keys leave it at its default.
void ReplayDesk::Transport(const QByteArray& command, bool at_head, bool skip_recording) {
  module_.selection().SendReplayTransport(command, 0, at_head, skip_recording, false);
}

// Picks the still command that belongs to the knob mode of the current play channel. Modes 2 and 3
// map to 0x13 and 0x12, not in counting order, and ModeKey holds the same mapping. Without a valid
// channel or a known mode the result is empty, and the callers then send nothing.
QByteArray ReplayDesk::StillCommand() const {
  const int c = module_.state().CurrentPlayChannel;
  if (!ValidServerChannel(c)) return {};
  switch (module_.context().tables.KnobMode[Slot(c)]) {
    case 1:
      return serverlink::CommandBytes({0x21, 0x11, 0x00});
    case 2:
      return serverlink::CommandBytes({0x21, 0x13, 0x00});
    case 3:
      return serverlink::CommandBytes({0x21, 0x12, 0x00});
    default:
      return {};
  }
}

// Reads the marks from the state, so callers must store both new values before they call it.
void ReplayDesk::ShowPlayMarks() {
  ReplayWindowState& s = state();
  Text(QStringLiteral("lblPlayMarkIn"), s.PlayMarkIn);
  Text(QStringLiteral("lblPlayMarkOut"), s.PlayMarkOut);
  context().View().ShowPlayMarks(s.PlayMarkIn, s.PlayMarkOut);
}

// ---------------------------------------------------------------------------------------------
// The window's frame.

void ReplayDesk::Load(ReplayWindowView* module_view) {
  // The window is opened first because the drawing below goes through View().
  module_.OpenWindow(module_view);
  ReplayContext& c = context();
  const foundation::SettingsStore& settings = c.settings;
  // Set to -1 while the window is open; Unload puts it back to 0.
  c.tables.ReplayModuleOpen = -1;
  Picture(
      QStringLiteral("Knob"),
      settings.HarnowEnabled ? QStringLiteral("imglstSearch") : QStringLiteral("imglstSearchZAM"),
      1);
  // An angle without an ingest channel keeps its place in the panel but shows nothing: its meter
  // is hidden, its labels turn black, and its texts are cleared or set to zero time.
  for (int n = 1; n <= kAngleCount; ++n) {
    const bool blank = c.IngestChannel(n) == 0;
    Visible(Indexed("picRecMeter", n), !blank);
    Visible(Indexed("lblRecWarning", n), false);
    if (!blank) continue;
    for (const char* label : kRecordLabels) Colour(Indexed(label, n), kBlack);
    Text(Indexed("lblRecID", n), QString());
    Text(Indexed("lblRecDes", n), QString());
    Text(Indexed("lblRecSom", n), kZero);
    Text(Indexed("lblRecDur", n), kZero);
  }
  Visible(QStringLiteral("lblWARNING"), false);
  // The step and its picture are set directly instead of through TBarToStep, so opening the window
  // prepares no speed command for the play channel.
  if (seams_.knob != nullptr) seams_.knob->TBarStep = 1;
  Picture(QStringLiteral("imgTBar"), kImgLstTBar, 1);
  for (int r = 0; r < 4; ++r) Picture(Indexed("imgRating", r), kImglstBut, kRatingReleased[r]);
  for (const Released& r : kReleased) Picture(QString::fromLatin1(r.control), *r.list, r.number);
  for (const auto& [control, number] : kContReleased) {
    Picture(QString::fromLatin1(control), kImageBut, number);
  }
  Picture(QStringLiteral("imgRamp1"), kImglstButShot, 15);
  Picture(QStringLiteral("imgRamp2"), kImglstButShot, 13);
  Picture(QStringLiteral("imgFourTimes1"), kImgLstEvs, 1);
  Picture(QStringLiteral("imgFourTimes2"), kImgLstEvs, 3);
  // Draws console 0 as the shown one, which is also why cmdConnect is hidden below. ShowConsole
  // has its own copy of both number tables, so a changed picture has to be entered in both places.
  for (int k = 0; k <= 4; ++k) {
    static const int kShown[5] = {76, 39, 40, 41, 42};
    static const int kOther[5] = {74, 1, 3, 5, 7};
    Picture(Indexed("imgPlButChange", k), kImglstButShot, k == 0 ? kShown[k] : kOther[k]);
  }
  Visible(QStringLiteral("cmdConnect"), false);
  // Clears what an earlier opening may have left, so that no old chase, go-live or bank cue is
  // carried on. banks_changed_ is deliberately absent from the list: after a failed write it stays
  // set, and the next bank save tries again.
  ramp_direction_ = 0;
  editor_open_ = false;
  dragged_since_open_ = false;
  // Zero stands for a position not yet remembered; the readers raise it to 1, the first row or
  // column.
  bank_positions_ = {};
  clip_positions_ = {};
  chase_channel_ = {};
  go_live_pending_ = {};
  bank_cue_play_channel_ = 0;
  cue_text_ = kZero;
  Text(QStringLiteral("txtCue"), cue_text_);
  // The empty mask has five characters and a dash in the middle like a real entry, but Recall
  // turns it down at its digit test.
  clip_box_ = QStringLiteral("__-__");
  Start(kTimeStart);
  Start(kTimeMain);
  Start(kTimeWarning);
  Start(kTimeProg);
  Changed();
}

// Runs once per opening: the timer is stopped before the window's start work is done, which is
// thereby put off from Load to the first tick.
void ReplayDesk::StartTick() {
  Stop(kTimeStart);
  module_.StartWindow();
}

void ReplayDesk::Activate() {
  module_.SetWindowActive(true);
  if (seams_.update_file_menu) seams_.update_file_menu();
}

void ReplayDesk::Deactivate() {
  module_.SetWindowActive(false);
  if (seams_.update_file_menu) seams_.update_file_menu();
  if (seams_.show_knob_idle_banner) seams_.show_knob_idle_banner();
}

// With menus false the file menu is left as it is. The order matters: pending edits are written
// first, then the timers stop, then the window closes.
void ReplayDesk::Unload(bool menus) {
  // Edits the bank-save timer had still to file are filed now.
  if (timer(kTimeBankSave).Enabled()) TickBankSave();
  // Stopped before the window closes, so no tick draws afterwards. Plays still waiting after a
  // go-live, a chase or a bank cue are dropped with their timers.
  for (foundation::ClockTimer& t : timers_) t.Stop();
  module_.CloseWindow();
  context().tables.ReplayModuleOpen = 0;
  if (menus && seams_.update_file_menu) seams_.update_file_menu();
  Changed();
}

// Returns true if the key was used up as a rating. While a cell editor is open the letters belong
// to its text, so they are passed on untouched.
bool ReplayDesk::KeyDown(int key) {
  if (editor_open_) return false;
  int rating = -1;
  switch (key) {
    case 'C':
      rating = 0;
      break;
    case 'G':
      rating = 1;
      break;
    case 'Y':
      rating = 2;
      break;
    case 'R':
      rating = 3;
      break;
    default:
      return false;
  }
  Rate(rating);
  return true;
}

void ReplayDesk::Connect() {
  ReplayContext& c = context();
  // Only consoles 1 to kRemoteCount have an address. The local console therefore gets an empty one
  // and ends in the error box, just like a remote that was not configured.
  const int n = state().ShownConsole;
  const QString ip =
      n >= 1 && n <= kRemoteCount ? c.settings.ReplaySettings.RemoteIp[Slot(n)] : QString();
  if (ip.isEmpty()) {
    c.dialogs.ShowMessage(
        {QStringLiteral("Error.  IP address not valid!"),
         QStringLiteral("This Vortan remote has not been configured correctly.  "
                        "Please check your settings."),
         station::BoxIcon::kNone, station::BoxButtons::kOk, station::BoxAnswer::kOk},
        nullptr);
    return;
  }
  const QString text = QStringLiteral(
                           "Are you sure you would like to connect / reconnect to "
                           "Vortan %1 at IP address %2?")
                           .arg(c.settings.ReplaySettings.RemoteNames[Slot(n)], ip);
  c.dialogs.ShowMessage({QStringLiteral("Connect / Reconnect ?"), text, station::BoxIcon::kNone,
                         station::BoxButtons::kYesNo, station::BoxAnswer::kYes},
                        [this, n](station::BoxAnswer answer) {
                          if (answer != station::BoxAnswer::kYes) return;
                          // The answer can arrive after the operator has moved on to another
                          // console. The question named console n, so the connection is made only
                          // if that one is still shown.
                          if (state().ShownConsole != n) return;
                          // Index 1 of a remembered position is the bank row. A console whose grid
                          // was never remembered has 0 there and asks for bank 1.
                          module_.ConnectRemote(n, std::max<int>(1, bank_positions_[Slot(n)][1]));
                          Changed();
                        });
}

// Adds or subtracts one fixed step and cues at once. Indexes 1 to 4 step by hour, minute, second
// and frame, index 5 by ten seconds: up with index 5 turns "00:00:10;00" into "00:00:20;00".
void ReplayDesk::Nudge(bool up, int index) {
  static const char* const kSteps[6] = {
      "", "01:00:00;00", "00:01:00;00", "00:00:01;00", "00:00:00;01", "00:00:10;00"};
  if (index < 1 || index > 5) return;
  if (!Privilege()) return;
  const QString result = foundation::AddSubtractTimecode(
      context().IsPal(), cue_text_, QString::fromLatin1(kSteps[index]),
      up ? QStringLiteral("+") : QStringLiteral("-"));
  // The last accepted entry and the desk's own copy must change together; CueKey takes its text
  // from the former and would otherwise return to the value before the step.
  context().tables.TimecodeEntryText = result;
  cue_text_ = result;
  Text(QStringLiteral("txtCue"), result);
  Transport(CueTo(result), false, true);
  const QString control = Indexed(up ? "imgUp" : "imgDown", index);
  // The ten-second keys rest at their own pictures, 62 and 64, while the other four share 15 for
  // up and 13 for down, the same numbers as in kReleased.
  const int released = index == 5 ? (up ? 62 : 64) : (up ? 15 : 13);
  Press(control, kImglstButShot, released);
  Changed();
}

// Returns false if there is nothing to drag, which is the case without an ingest channel or with
// an ID made up of nulls alone. Otherwise it copies the clip's data into the shared drag record,
// from which LoadDroppedIdOnPlayChannel later takes the ID.
bool ReplayDesk::BeginAngleIdDrag(int angle) {
  ReplayContext& c = context();
  const int ingest = c.IngestChannel(angle);
  if (ingest == 0) return false;
  const QString id = foundation::StripNulls(c.LoadedId(ingest));
  if (id.isEmpty()) return false;
  if (seams_.dragged != nullptr) {
    const serverlink::ClipInfoRecord& info = c.link.LoadedClipInfo(ingest);
    seams_.dragged->ShortId = c.LoadedId(ingest);
    seams_.dragged->Id = c.LoadedLongId(ingest);
    seams_.dragged->Duration = info.Duration;
    seams_.dragged->Description = info.Description;
    seams_.dragged->Start = info.StartTc;
  }
  // From now until the next Load, a press on the label may load this clip again without another
  // drag.
  dragged_since_open_ = true;
  View().ShowDragIcon(1);
  LeaveRunning(kTimeDrag);
  Changed();
  return true;
}

void ReplayDesk::LoadDroppedIdOnPlayChannel(bool press) {
  // A label press loads the last dragged clip again, once there has been one.
  if (press && !dragged_since_open_) return;
  ReplayContext& c = context();
  const int channel = state().CurrentPlayChannel;
  if (!Usable(channel) || !Privilege()) return;
  if (seams_.dragged == nullptr) return;
  const QString id = serverlink::PadClipId(seams_.dragged->ShortId);
  // Holds the channel and the padded ID by value, because the on-air question may be answered
  // later. By then the current play channel or the drag record can be different, and the load must
  // still be the one that was asked about.
  auto load = [this, channel, id] {
    // The expected ID is noted before the load command goes out, so it is in place when the server
    // replies.
    if (seams_.loads != nullptr) seams_.loads->pending_load_id[Slot(channel)] = id;
    Send(channel, serverlink::CommandBytes({0xC8, 0x4A}) + platform::ToAnsi(id), 5);
  };
  if (seams_.channel_on_air && seams_.channel_on_air(channel)) {
    c.prompt.Ask(QStringLiteral("SERVER ON-AIR!!!!"),
                 QStringLiteral("Server ") + c.Label(channel) +
                     QStringLiteral(" is On-Air!!  Are you sure you want to load a new ID?"),
                 true, [load](serverlink::OperatorPrompt::Answer answer) {
                   if (answer == serverlink::OperatorPrompt::Answer::kYes) load();
                 });
    return;
  }
  load();
}

// ---------------------------------------------------------------------------------------------
// Grids.

void ReplayDesk::BankSelected() {
  ReplayWindowState& s = state();
  ReplayBankGrids& grids = module_.grids();
  const int bank = grids.bank_grid().row;
  s.BankRow = static_cast<std::int16_t>(bank);
  s.BankColumn = static_cast<std::int16_t>(grids.bank_grid().column);
  grids.FillClipGrid(s.ShownConsole, bank);
  // Each console and bank has its own remembered clip cell, stored by ClipSelected as top row, row
  // and column. The console is clamped to 0 to 5 to stay inside the array. A bank not yet visited
  // holds zeros, which become cell 1, 1 at top row 1.
  const auto& pos = clip_positions_[Slot(std::clamp<int>(s.ShownConsole, 0, 5))][Slot(bank)];
  const int row = std::max<int>(1, pos[1]);
  const int column = std::max<int>(1, pos[2]);
  grids.SelectClipCell(row, column, row, column);
  grids.ScrollClipGrid(std::max<int>(1, pos[0]));
  grids.BuildReplaySubClipId();
  context().View().ShowClipLabel(grids.ReplayCellLabel());
}

void ReplayDesk::ClipSelected() {
  ReplayWindowState& s = state();
  ReplayBankGrids& grids = module_.grids();
  grids.BuildReplaySubClipId();
  const ReplayGrid& g = grids.clip_grid();
  auto& pos =
      clip_positions_[Slot(std::clamp<int>(s.ShownConsole, 0, 5))][Slot(grids.bank_grid().row)];
  // Same order as BankSelected reads it: top row at 0, row at 1, column at 2.
  pos = {static_cast<std::int16_t>(g.top_row), static_cast<std::int16_t>(g.row),
         static_cast<std::int16_t>(g.column)};
  context().View().ShowClipLabel(grids.ReplayCellLabel());
}

// Rows below 1 are ignored. A right click selects the cell under the pointer here; a left click
// makes no selection in this method, it just ends the editing and arms the bank save.
void ReplayDesk::GridMouseDown(bool clip_grid, bool right_button, int row, int column) {
  if (row < 1) return;
  ReplayBankGrids& grids = module_.grids();
  if (right_button) {
    if (clip_grid) {
      grids.SelectClipCell(row, column, row, column);
    } else {
      grids.SelectBankCell(row, column);
      BankSelected();
    }
  }
  editor_open_ = false;
  // Each click puts the save off again, so the file is written once the clicking pauses. The tick
  // writes nothing if no edit was made.
  Restart(kTimeBankSave);
  if (clip_grid && right_button) {
    // The tick copies the label of the chosen cell into the clip box, where Recall picks it up.
    Start(kTimeClipUpdate);
    ClipSelected();
  }
  Changed();
}

// Returns false, and opens nothing, if the bank's ownership check refuses. The cell goes into the
// state beforehand because EditorChanged later hands over a text without a cell.
bool ReplayDesk::OpenEditor(bool clip_grid, QString& text) {
  ReplayWindowState& s = state();
  ReplayBankGrids& grids = module_.grids();
  if (clip_grid) {
    s.ClipRow = static_cast<std::int16_t>(grids.clip_grid().row);
    s.ClipColumn = static_cast<std::int16_t>(grids.clip_grid().column);
  } else {
    s.BankRow = static_cast<std::int16_t>(grids.bank_grid().row);
    s.BankColumn = static_cast<std::int16_t>(grids.bank_grid().column);
  }
  if (!module_.edits().CheckBankOwnership()) return false;
  if (clip_grid) {
    const int angle = s.ClipColumn;
    const QString shown = grids.clip_grid().Cell(s.ClipRow, angle).text;
    text.clear();
    if (ValidAngle(angle) && ValidClip(s.ClipRow)) {
      const ReplayClip& clip =
          module_.banks().Clip(s.ShownConsole, grids.bank_grid().row, s.ClipRow);
      // The editor starts with the cell's text only where that is the stored description. A cell
      // showing something else opens empty, so that this other text is not saved as a description.
      if (shown == clip.Angle(angle).Description) text = shown;
    }
  } else {
    text = grids.bank_grid().Cell(s.BankRow, s.BankColumn).text;
  }
  editor_open_ = true;
  return true;
}

// Applies each change to the banks in memory straight away and marks them as changed. The file
// follows later, when the bank-save timer that CloseEditor arms runs out.
void ReplayDesk::EditorChanged(bool clip_grid, const QString& text) {
  if (!editor_open_) return;
  if (clip_grid) {
    module_.edits().DescribeClipAngle(text);
  } else {
    module_.edits().RenameBank(text);
  }
  banks_changed_ = true;
}

void ReplayDesk::CloseEditor() {
  // A second close, or one after a grid click has already ended the editing, does nothing and so
  // does not put the save off again.
  if (!editor_open_) return;
  editor_open_ = false;
  Restart(kTimeBankSave);
  Changed();
}

QString ReplayDesk::ClipTooltip(int row, int column) const {
  const ReplayWindowState& s = module_.state();
  if (!ValidClip(row) || !ValidAngle(column)) return {};
  const ReplayClipAngle& a =
      module_.banks().Clip(s.ShownConsole, module_.grids().bank_grid().row, row).Angle(column);
  const QString tip = QStringLiteral("ID:") + a.LongId + QStringLiteral(" IN:") + a.MarkIn +
                      QStringLiteral(" OUT:") + a.MarkOut + QStringLiteral(" @:") + a.SavedTime;
  // With all four values empty just the bare captions remain; the empty result then means that
  // there is no tooltip to show.
  return tip == QStringLiteral("ID: IN: OUT: @:") ? QString() : tip;
}

void ReplayDesk::Rate(int rating) {
  if (rating < 0 || rating > 3) return;
  ReplayBankGrids& grids = module_.grids();
  // A copy of the grid, not a reference, because the row and column as they were before the rating
  // are needed again after it.
  const ReplayGrid before = grids.clip_grid();
  if (!module_.edits().CheckBankOwnership()) return;
  module_.edits().RateSelectedCells(rating);
  banks_changed_ = true;
  // The cell that was current stays, alone selected.
  grids.SelectClipCell(before.row, before.column, before.row, before.column);
  Picture(Indexed("imgRating", rating), kImglstBut, kRatingPressed[rating]);
  Start(kTimeRating);
  Changed();
}

void ReplayDesk::RememberBankGrid(int console) {
  if (console < 0 || console > 5) return;
  const ReplayGrid& g = module_.grids().bank_grid();
  bank_positions_[Slot(console)] = {static_cast<std::int16_t>(g.top_row),
                                    static_cast<std::int16_t>(g.row),
                                    static_cast<std::int16_t>(g.column)};
}

// The second argument picks the value: 0 the top row, 1 the row, 2 the column. An unknown console
// or value, or a position not yet remembered, yields 1, so the result can go straight to the grid.
std::int16_t ReplayDesk::bank_grid_position(int console, int what) const {
  if (console < 0 || console > 5 || what < 0 || what > 2) return 1;
  return std::max<std::int16_t>(1, bank_positions_[Slot(console)][Slot(what)]);
}

// Switches the grids to another console and restores the place where the operator left it. A
// number outside 0 to kRemoteCount changes nothing.
void ReplayDesk::ShowConsole(int console) {
  if (console < 0 || console > kRemoteCount) return;
  ReplayWindowState& s = state();
  // Must run while ShownConsole still names the old console; one line later the old grid's
  // position would be filed under the new one.
  RememberBankGrid(s.ShownConsole);
  s.ShownConsole = static_cast<std::int16_t>(console);
  ReplayBankGrids& grids = module_.grids();
  grids.SetUpBankGrids(false);
  const int bank = bank_grid_position(console, 1);
  grids.FillBankGrid(console, bank);
  grids.SelectBankCell(bank, bank_grid_position(console, 2));
  // Fills the clip grid from the new console's bank, so it needs both ShownConsole and the bank
  // cell to be set already.
  BankSelected();
  // Scrolled after the selection, so that the remembered top row has the last word.
  grids.ScrollBankGrid(bank_grid_position(console, 0));
  static const int kShown[5] = {76, 39, 40, 41, 42};
  static const int kOther[5] = {74, 1, 3, 5, 7};
  for (int k = 0; k <= kRemoteCount; ++k) {
    Picture(Indexed("imgPlButChange", k), kImglstButShot, k == console ? kShown[k] : kOther[k]);
  }
  Visible(QStringLiteral("cmdConnect"), console != kLocalConsole);
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Marks, clips, go-to, chase.

// The value of angle n for a mark: the ingest time code (read once per command), or the play
// channel's own position; "00:00:00;00" without a source.
QString ReplayDesk::MarkSource(int angle, bool& from_ingest, QString& ingest_value,
                               bool& have_ingest, bool& from_channel) {
  ReplayContext& c = context();
  const int play = c.PlayChannel(angle);
  const int ingest = c.IngestChannel(angle);
  from_ingest = false;
  from_channel = false;
  // An angle that is off line or showing live has no position of its own in a clip, so its mark
  // comes from the ingest channel that feeds it.
  if (!c.Online(play) || c.ShowsLive(play)) {
    if (ingest > 0 && c.Online(ingest)) {
      // Only the first angle that needs the ingest time reads it. The others in the same command
      // reuse that value, so their marks are identical rather than a few frames apart.
      if (!have_ingest) {
        ingest_value = c.CurrentTimecode(ingest);
        have_ingest = true;
      }
      from_ingest = true;
      from_channel = true;
      return ingest_value;
    }
    // Both flags stay false here, which tells MarkOut that this zero is no real position and that
    // no mark in may be derived from it.
    return kZero;
  }
  from_channel = true;
  return c.CurrentTimecode(play);
}

void ReplayDesk::MarkIn() {
  ReplayContext& c = context();
  ReplayWindowState& s = state();
  // Declared outside the loop, because the one reading has to last for all the angles of this
  // command.
  QString ingest_value;
  bool have_ingest = false;
  for (int n = 1; n <= kAngleCount; ++n) {
    if (!c.Selected(n)) continue;
    bool from_ingest = false, from_channel = false;
    const QString value = MarkSource(n, from_ingest, ingest_value, have_ingest, from_channel);
    s.AngleMarkIn[Slot(n)] = value;
    // The record marks follow only when the value came from the ingest channel. A mark taken
    // inside a clip being played belongs to the play side and leaves them alone.
    if (from_ingest) {
      s.RecMarkIn[Slot(n)] = value;
      Text(Indexed("lblRecMarkIn", n), value);
      c.View().ShowRecordMarks(n, s.RecMarkIn[Slot(n)], s.RecMarkOut[Slot(n)]);
    }
    if (c.PlayChannel(n) == s.CurrentPlayChannel) {
      s.PlayMarkIn = value;
      ShowPlayMarks();
    }
  }
  Press(QStringLiteral("imgMarkIn"), kImglstButShot, 54);
  // Comes after the loop, so the saved clip contains the new marks of all the selected angles.
  if (c.settings.ReplaySettings.MarkInAutoSave) SaveClip(0);
  Changed();
}

void ReplayDesk::MarkOut() {
  ReplayContext& c = context();
  ReplayWindowState& s = state();
  const bool pal = c.IsPal();
  QString ingest_value;
  bool have_ingest = false;
  for (int n = 1; n <= kAngleCount; ++n) {
    if (!c.Selected(n)) continue;
    bool from_ingest = false, from_channel = false;
    const QString value = MarkSource(n, from_ingest, ingest_value, have_ingest, from_channel);
    const bool current = c.PlayChannel(n) == s.CurrentPlayChannel;
    s.AngleMarkOut[Slot(n)] = value;
    if (from_ingest) {
      s.RecMarkOut[Slot(n)] = value;
      Text(Indexed("lblRecMarkOut", n), value);
    }
    if (current) s.PlayMarkOut = value;
    // With this setting the out mark also sets the in mark, CueBackTime earlier: an out at
    // "00:00:30;00" with a cue back of "00:00:10;00" gives an in at "00:00:20;00". An angle
    // without a source is left out and keeps its old in mark.
    if (c.settings.ReplaySettings.MarkInOnOut && from_channel) {
      const QString in =
          foundation::AddSubtractTimecode(pal, value, c.settings.CueBackTime, QStringLiteral("-"));
      s.AngleMarkIn[Slot(n)] = in;
      if (from_ingest) {
        s.RecMarkIn[Slot(n)] = in;
        Text(Indexed("lblRecMarkIn", n), in);
      }
      if (current) s.PlayMarkIn = in;
    }
    // Told once per angle, after both marks are final, so the view does not show a new out beside
    // an outdated in.
    if (from_ingest) c.View().ShowRecordMarks(n, s.RecMarkIn[Slot(n)], s.RecMarkOut[Slot(n)]);
    if (current) ShowPlayMarks();
  }
  Press(QStringLiteral("imgMarkOut"), kImglstButShot, 56);
  Changed();
}

void ReplayDesk::SaveClip(int index) {
  if (index != 0 && index != 1) return;
  if (!module_.edits().SaveClip(index)) return;
  ReplayWindowState& s = state();
  // Read after the save, so the state follows the cell the grid stands on by then.
  s.ClipRow = static_cast<std::int16_t>(module_.grids().clip_grid().row);
  s.ClipColumn = static_cast<std::int16_t>(module_.grids().clip_grid().column);
  Press(Indexed("imgSaveClip", index), kImglstButShot, index == 0 ? 72 : 79);
  Changed();
}

// Puts one clip angle on a play channel. Callers have checked that the ID has 8 characters and
// both marks have 11. The marks are filed under owner_angle, the angle that owns the play channel,
// which can differ from the clip's angle: bank cue key 1 with column 3 plays angle 3 of the clip
// on angle 1's channel.
void ReplayDesk::LoadOrCue(int angle_of_clip, const ReplayClipAngle& a, int play, int owner_angle) {
  (void)angle_of_clip;
  ReplayContext& c = context();
  ReplayWindowState& s = state();
  // A clip that is already loaded is cued directly. Another one has to be loaded first, so its cue
  // point and out point are left as pending, in BCD, before the load command goes out.
  if (a.Id != c.LoadedId(play)) {
    if (seams_.loads != nullptr) {
      seams_.loads->pending_load_id[Slot(play)] = a.Id;
      seams_.loads->pending_cue_time[Slot(play)] = foundation::TimecodeToBcd(a.MarkIn, false);
      seams_.loads->pending_cue_out[Slot(play)] = foundation::TimecodeToBcd(a.MarkOut, false);
    }
    Send(play, serverlink::CommandBytes({0xC8, 0x4A}) + platform::ToAnsi(a.Id), 15);
  } else {
    Send(play, CueTo(a.MarkIn));
  }
  s.AngleMarkIn[Slot(owner_angle)] = a.MarkIn;
  s.AngleMarkOut[Slot(owner_angle)] = a.MarkOut;
  if (play == s.CurrentPlayChannel) {
    s.PlayMarkIn = a.MarkIn;
    s.PlayMarkOut = a.MarkOut;
    ShowPlayMarks();
  }
}

void ReplayDesk::Recall() {
  ReplayContext& c = context();
  const QString text = clip_box_.trimmed();
  Press(QStringLiteral("imgRecallClip"), kImglstButShot, 70);
  Changed();
  // BB-II with two digits each, 01..99 (any other text would read a clip nobody chose).
  if (text.size() != 5 || text[2] != QLatin1Char('-')) return;
  bool bank_ok = false, clip_ok = false;
  const QString bank_text = text.left(2), clip_text = text.mid(3, 2);
  for (const QString& part : {bank_text, clip_text}) {
    for (QChar ch : part) {
      // isDigit also accepts the decimal digits of other scripts, which lie above '9'; this second
      // test keeps the entry to 0 to 9.
      if (!ch.isDigit() || ch.unicode() > '9') return;
    }
  }
  const int bank = bank_text.toInt(&bank_ok);
  const int item = clip_text.toInt(&clip_ok);
  // "03-12" passes as bank 3, clip 12, while "00-05" is refused because banks and clips count from
  // 1.
  if (!bank_ok || !clip_ok || bank < 1 || bank > 99 || item < 1 || item > 99) return;
  ReplayClip clip = module_.banks().Clip(state().ShownConsole, bank, item);
  for (int n = 1; n <= kAngleCount; ++n) {
    const int play = c.PlayChannel(n);
    if (!c.Selected(n) || !Usable(play)) continue;
    // A copy, so that the mark out filled in below serves this recall and is not written into the
    // bank.
    ReplayClipAngle a = clip.Angle(n);
    if (a.Id.size() != 8) continue;
    // A clip saved without an out mark gets one at a fixed distance from its in mark, taken from
    // the settings.
    if (a.MarkOut.size() != 11) {
      a.MarkOut = foundation::AddSubtractTimecode(
          c.IsPal(), a.MarkIn, c.settings.ReplaySettings.MarkOut, QStringLiteral("+"));
    }
    if (a.MarkIn.size() == 11 && a.MarkOut.size() == 11) LoadOrCue(n, a, play, n);
  }
}

void ReplayDesk::BankCueStart(int play) {
  // A new bank cue replaces the play still waiting.
  bank_cue_play_channel_ = play;
  // TickPlay measures from here how long the play has been waiting. A channel of 0 is stored as
  // well: it displaces an earlier play, and TickPlay sends nothing for it.
  bank_cue_started_ms_ = Now();
  Restart(kTimePlay);
}

// Keys 1 to 4 put the angle of the current column on the play channel of angle 1 to 4. Keys 5 and
// 6 put it on the channel of its own angle, and 6 also plays it. Key 7 cues each selected angle of
// the clip on its own channel. Angles with an incomplete ID or mark are passed over.
void ReplayDesk::BankCue(int key) {
  if (key < 1 || key > 7) return;
  ReplayContext& c = context();
  ReplayWindowState& s = state();
  ReplayBankGrids& grids = module_.grids();
  const int bank = grids.bank_grid().row;
  const int item = grids.clip_grid().row;
  const int column = grids.clip_grid().column;
  if (key <= 4) {
    // Gives 1, 3, 5 and 7 for keys 1 to 4, the resting numbers in kReleased.
    Press(Indexed("imgBankCue", key), kImglstButShot, 2 * key - 1);
  } else {
    Press(Indexed("imgBankCue", key), kImgLstEvs, key == 5 ? 11 : key == 6 ? 13 : 15);
  }
  Changed();
  if (!ValidBank(bank) || !ValidClip(item)) return;
  const ReplayClip& clip = module_.banks().Clip(s.ShownConsole, bank, item);
  auto complete = [](const ReplayClipAngle& a) {
    return a.Id.size() == 8 && a.MarkIn.size() == 11 && a.MarkOut.size() == 11;
  };
  if (key <= 4) {
    const int play = c.PlayChannel(key);
    if (!c.Selected(key) || !Usable(play) || !ValidAngle(column)) return;
    if (complete(clip.Angle(column))) LoadOrCue(column, clip.Angle(column), play, key);
    return;
  }
  if (key == 5 || key == 6) {
    if (!ValidAngle(column)) return;
    const int play = c.PlayChannel(column);
    const bool on = c.Selected(column);
    if (on && Usable(play) && complete(clip.Angle(column))) {
      LoadOrCue(column, clip.Angle(column), play, column);
    }
    // The play is left to a timer instead of being sent here, so the load or cue above goes out
    // before it.
    if (key == 6) BankCueStart(on ? play : 0);
    Changed();
    return;
  }
  for (int n = 1; n <= kAngleCount; ++n) {
    const int play = c.PlayChannel(n);
    if (!c.Selected(n) || !Usable(play)) continue;
    if (complete(clip.Angle(n))) LoadOrCue(n, clip.Angle(n), play, n);
  }
}

void ReplayDesk::GotoMark(bool mark_in) {
  ReplayContext& c = context();
  ReplayWindowState& s = state();
  for (int n = 1; n <= kAngleCount; ++n) {
    const int play = c.PlayChannel(n);
    if (!c.Selected(n) || !Usable(play, false)) continue;
    const QString& mark = mark_in ? s.AngleMarkIn[Slot(n)] : s.AngleMarkOut[Slot(n)];
    if (mark.size() != 11) continue;
    // Mode 1 is recorded along with its own still command, so a later Pause picks the same still.
    // Both come before the cue, which then reaches a channel that has been told to hold.
    c.tables.KnobMode[Slot(play)] = 1;
    Send(play, serverlink::CommandBytes({0x21, 0x11, 0x00}));
    Send(play, CueTo(mark));
  }
  Press(mark_in ? QStringLiteral("imgGotoIn") : QStringLiteral("imgGotoOut"), kImglstButShot,
        mark_in ? 58 : 60);
  Changed();
}

// Works out for each angle what is missing. A channel that shows live with the ingest clip needs
// nothing, one that holds the clip without showing live gets the live command, and any other is
// loaded first and gets the live command from TickEe.
void ReplayDesk::GoLive() {
  ReplayContext& c = context();
  ReplayWindowState& s = state();
  for (int n = 1; n <= kAngleCount; ++n) {
    // A separate pass, so the selectors are on before the loop below tests Selected. -1 means on.
    if (c.IngestChannel(n) > 0) s.SelectorOn[Slot(n)] = -1;
  }
  for (int n = 1; n <= kAngleCount; ++n) {
    const int play = c.PlayChannel(n);
    const int ingest = c.IngestChannel(n);
    if (!c.Selected(n) || !Usable(play, false)) continue;
    if (ingest == 0 || !c.Online(ingest)) continue;
    const QString live_id = c.LoadedId(ingest);
    const bool same = c.LoadedId(play) == live_id;
    if (c.ShowsLive(play) && same) continue;
    if (!c.ShowsLive(play) && same) {
      Send(play, serverlink::CommandBytes({0x20, 0x0F}));
      continue;
    }
    if (seams_.loads != nullptr) seams_.loads->pending_load_id[Slot(play)] = live_id;
    Send(play, serverlink::CommandBytes({0xC8, 0x4A}) + c.LoadedIdBytes(ingest), 5);
    // The live command must not overtake the load, so it is left to the timer.
    go_live_pending_[Slot(n)] = true;
    Start(kTimeEe);
  }
  module_.selection().SelectReplayPlayChannel(0);
  Press(QStringLiteral("imgGotoLive"), kImglstButShot, 68);
  Changed();
}

// The play channel of angle n cued back from the end of its clip, then played by timeChase (or
// chased by the server with Cue_Back_TOD); a clip not longer than the cue back is left alone.
void ReplayDesk::CueBack(int angle, int play) {
  ReplayContext& c = context();
  const bool pal = c.IsPal();
  const QString& cue_back = c.settings.CueBackTime;
  const serverlink::ClipInfoRecord& info = c.link.LoadedClipInfo(play);
  // Compared in frames. A clip of ten seconds with a cue back of ten seconds is left alone as
  // well, since the cue would land at its very start or before it.
  if (foundation::TimecodeToFrameCount(pal, cue_back) >=
      foundation::TimecodeToFrameCount(pal, info.Duration)) {
    return;
  }
  if (c.settings.CueBackTod) {
    Send(play, serverlink::CommandBytes({0xC0, 0xA4}), 1);
    return;
  }
  // A clip ending at "00:00:50;00" with a cue back of "00:00:10;00" is cued to "00:00:40;00".
  Send(play,
       CueTo(foundation::AddSubtractTimecode(pal, info.EndTc, cue_back, QStringLiteral("-"))));
  // Keeps the channel itself, so TickChase plays the one that was cued even if the angle is given
  // another channel in the meantime.
  chase_channel_[Slot(angle)] = static_cast<std::int16_t>(play);
  Start(kTimeChase);
}

void ReplayDesk::Chase() {
  ReplayContext& c = context();
  for (int n = 1; n <= kAngleCount; ++n) {
    const int play = c.PlayChannel(n);
    const int ingest = c.IngestChannel(n);
    if (!c.Selected(n) || !c.Online(play)) continue;
    // The play channel already holds the clip loaded on the ingest channel, so it needs neither a
    // cue back nor a delayed play.
    if (c.LoadedId(play) == c.LoadedId(ingest)) {
      module_.selection().SendReplayTransport(serverlink::CommandBytes({0x20, 0x0F}), 0, false,
                                              false, false);
      continue;
    }
    CueBack(n, play);
  }
  Press(QStringLiteral("imgChase"), kImgLstEvs, 7);
  Changed();
}

void ReplayDesk::Cue() {
  if (!Privilege()) return;
  Transport(CueTo(cue_text_), false, true);
  Press(QStringLiteral("imgCue"), kImglstButShot, 29);
  Changed();
}

void ReplayDesk::MarkButton() {
  ReplayContext& c = context();
  QString position = c.CurrentTimecode(state().CurrentPlayChannel);
  // A position that is not a complete time code becomes zero, so the box always holds something
  // that Cue can send. This key only fills the box and sends no command.
  if (position.size() != 11) position = kZero;
  c.tables.TimecodeEntryText = position;
  cue_text_ = position;
  Text(QStringLiteral("txtCue"), position);
  Press(QStringLiteral("imgMark"), kImglstButShot, 25);
  Changed();
}

// The last accepted entry lives in the shared tables and decides what the box shows, whatever the
// key produced. That is why Nudge, MarkButton and CueDoubleClick store their value there as well
// as in cue_text_.
QString ReplayDesk::CueKey(int key, int& caret, int selection) {
  ReplayContext& c = context();
  cue_text_ = foundation::TimecodeEntryKey(c.IsPal(), cue_text_, key, caret, selection,
                                           c.tables.TimecodeEntryText);
  // The box shows only accepted entries.
  cue_text_ = c.tables.TimecodeEntryText;
  return cue_text_;
}

// The entry text is kept in the context's tables, not in the desk, so it is set to this box's
// content before the first key arrives.
void ReplayDesk::CueGotFocus() { context().tables.TimecodeEntryText = cue_text_; }

void ReplayDesk::CueDoubleClick() {
  context().tables.TimecodeEntryText = kZero;
  cue_text_ = kZero;
  Text(QStringLiteral("txtCue"), cue_text_);
}

// Enter (13) recalls the clip. Space (32), or backspace (8) with the caret at the start, puts the
// empty mask back.
void ReplayDesk::ClipBoxKey(int key, int caret) {
  if (key == 13) {
    Recall();
  } else if (key == 32 || (key == 8 && caret == 0)) {
    clip_box_ = QStringLiteral("__-__");
    Text(QStringLiteral("masktxtCue"), clip_box_);
  }
}

void ReplayDesk::MakeSubClip() {
  ReplayContext& c = context();
  ReplayWindowState& s = state();
  const bool pal = c.IsPal();
  int target = s.CurrentPlayChannel;
  // Without a current play channel the sub clip is made on the link's current channel.
  if (target == 0) target = c.link.CurrentChannel();
  ReplayBankGrids& grids = module_.grids();
  const int angle = grids.clip_grid().column;
  if (!ValidAngle(angle) || !ValidBank(grids.bank_grid().row) ||
      !ValidClip(grids.clip_grid().row)) {
    return;
  }
  const ReplayClipAngle& a = module_.banks()
                                 .Clip(s.ShownConsole, grids.bank_grid().row, grids.clip_grid().row)
                                 .Angle(angle);
  const QString id = a.Id.trimmed(), long_id = a.LongId.trimmed();
  const QString mark_in = a.MarkIn.trimmed(), mark_out = a.MarkOut.trimmed();
  if (!Privilege()) return;
  const ReplaySubClipBoxes& boxes = grids.sub_clip_boxes();
  auto refuse = [&c](int text) {
    c.dialogs.ShowMessage(
        {ReplayStringText(206), ReplayStringText(text), station::BoxIcon::kWarning,
         station::BoxButtons::kOk, station::BoxAnswer::kOk},
        nullptr);
  };
  const QString sub_id = boxes.SubId.trimmed();
  // The refusals run in a fixed order and the first one ends the command: no ID, the same ID as
  // the parent's long one, then an out mark not after the in mark. Nothing has been sent or
  // announced by then.
  if (sub_id.isEmpty()) return refuse(231);
  if (sub_id == long_id) return refuse(241);
  if (foundation::TimecodeToFrameCount(pal, mark_out) <=
      foundation::TimecodeToFrameCount(pal, mark_in)) {
    return refuse(239);
  }
  const QString duration = foundation::TimecodeDuration(pal, mark_in, mark_out);
  if (foundation::TimecodeToFrameCount(pal, duration) == 0) return refuse(239);

  ReplaySubClipRequest request;
  request.channel = target;
  request.parent_id = id;
  request.description = boxes.Description.trimmed();
  request.agency = boxes.Agency.trimmed();
  request.duration = duration;
  request.start_tc = mark_in;
  request.end_tc = mark_out;
  for (int f = 1; f <= 4; ++f) request.user_fields[Slot(f)] = boxes.Fields[Slot(f)];
  // The server works with either long or short IDs. The request carries just the one in use, and
  // the commands at the end must follow the same choice.
  const bool long_ids = c.replies.LongIdMode();
  QString new_long_id;
  QString new_id;
  if (long_ids) {
    QString text = boxes.SubId;
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    // Only trailing spaces are cut, and a longer ID keeps its last 32 characters: one of 35 loses
    // its first three.
    new_long_id = text.size() > 32 ? text.right(32) : text;
    request.long_id = new_long_id;
  } else {
    new_id = serverlink::PadClipId(boxes.SubId);
    request.short_id = new_id;
  }
  // The request is handed over before the first command, and a refusal here ends the work with
  // nothing sent.
  if (seams_.begin_sub_clip && !seams_.begin_sub_clip(request)) return;
  if (long_ids) {
    if (c.settings.UnicodeMode) {
      Send(target,
           serverlink::CommandBytes({0xC8, 0xB1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02}));
    }
    const QByteArray text = platform::ToAnsi(new_long_id);
    // The ID follows a single byte with its length, which is counted after the conversion to ANSI
    // because that is the text actually sent.
    Send(target, serverlink::CommandBytes({0xCF, 0xC4}) + static_cast<char>(text.size()) + text, 6);
  } else {
    Send(target, serverlink::CommandBytes({0xC8, 0x4A}) + platform::ToAnsi(new_id), 6);
  }
  Press(QStringLiteral("imgSubClip"), kImgLstEvs, 9);
  Changed();
}

void ReplayDesk::AdvancedSubClips() {
  Press(QStringLiteral("imgAdvSubClip"), kImgLstEvs, 17);
  if (seams_.open_advanced_subclips) seams_.open_advanced_subclips();
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Transport.

void ReplayDesk::Eject() {
  if (!Privilege()) return;
  for (int i = 0; i < 2; ++i) {
    Transport(serverlink::CommandBytes({0x40, 0x20}));
    Transport(serverlink::CommandBytes({0x40, 0x40}));
  }
  Transport(serverlink::CommandBytes({0xA4, 0x02, 0x00, 0x00, 0x00, 0x00}));
  // One above the resting picture in kContReleased; TickContBut puts that back.
  Picture(QStringLiteral("btEject"), kImageBut, 8);
  Start(kTimeContBut);
  Changed();
}

// A deck key that sends one command and shows its lit picture.
void ReplayDesk::TransportKey(const QByteArray& command, const QString& control, int picture) {
  if (!Privilege()) return;
  Transport(command);
  // No timer is started, and these keys are not in kContReleased, so TickContBut does not put this
  // picture out.
  Picture(control, kImageBut, picture);
}

void ReplayDesk::Rewind() {
  TransportKey(serverlink::CommandBytes({0x20, 0x20}), QStringLiteral("btRew"), 25);
}

void ReplayDesk::PlayReverse() {
  TransportKey(serverlink::CommandBytes({0x21, 0x22, 0x40}), QStringLiteral("btPlRev"), 40);
}

void ReplayDesk::Pause() {
  if (!Privilege()) return;
  const QByteArray still = StillCommand();
  // Without a known knob mode there is no still command to send, but the key's picture changes all
  // the same.
  if (!still.isEmpty()) Transport(still);
  Picture(QStringLiteral("btPause"), kImageBut, 29);
}

void ReplayDesk::Play(bool shift, int button, bool ahead_of_waiting) {
  if (!Privilege()) return;
  ReplayContext& c = context();
  const int current = state().CurrentPlayChannel;
  if (!shift) {
    // With ahead_of_waiting the first play goes to the head of the queue and starts the channel
    // before older commands are worked off. The two that follow take their normal place.
    Transport(serverlink::CommandBytes({0x20, 0x01}), ahead_of_waiting);
    Transport(serverlink::CommandBytes({0x20, 0x60}));
    Transport(serverlink::CommandBytes({0x20, 0x01}));
  } else if (button == 1) {
    // The speed is the one stored for the current play channel, or 50 percent without a valid
    // channel. It is sent twice like the normal play, the first time at the head of the queue.
    const int percent = ValidServerChannel(current) ? c.tables.ShiftPlaySpeed[Slot(current)] : 50;
    const QByteArray speed =
        seams_.speed_bytes ? seams_.speed_bytes(percent, current) : QByteArray();
    Transport(serverlink::CommandBytes({0x22, 0x12}) + speed, true);
    Transport(serverlink::CommandBytes({0x20, 0x60}));
    Transport(serverlink::CommandBytes({0x22, 0x12}) + speed);
  } else if (button == 2) {
    if (seams_.open_speed_menu) seams_.open_speed_menu(current);
    return;
  } else {
    return;
  }
  Picture(QStringLiteral("btPlay"), kImageBut, 33);
}

void ReplayDesk::FastForward() {
  TransportKey(serverlink::CommandBytes({0x20, 0x10}), QStringLiteral("btFF"), 21);
}

void ReplayDesk::Stop() {
  if (!Privilege()) return;
  ReplayContext& c = context();
  const int current = state().CurrentPlayChannel;
  // Decided once, on the current play channel; every selected channel gets the same.
  const bool back_to_live = c.Recording(current) ||
                            (ValidServerChannel(current) && c.link.Status()[current].Stopped != 0);
  Transport(back_to_live ? serverlink::CommandBytes({0x20, 0x0F})
                         : serverlink::CommandBytes({0x20, 0x00}));
  Picture(QStringLiteral("btStop"), kImageBut, 45);
}

void ReplayDesk::Loop() {
  if (!Privilege()) return;
  ReplayContext& c = context();
  const int current = state().CurrentPlayChannel;
  if (!ValidServerChannel(current)) return;
  // A reference into the shared bindings: -1 means that a loop is requested, 0 that it is not.
  // Switching off sends a command, while switching on just records the request and the clip's ID.
  std::int16_t& requested = c.bindings.ChannelLoop[Slot(current)];
  if (requested != 0) {
    requested = 0;
    Transport(serverlink::CommandBytes({0xA0, 0x06}));
    return;
  }
  if (c.Recording(current)) {
    c.dialogs.ShowMessage(
        {QStringLiteral("Server Recording"),
         QStringLiteral("This feature is not available at this time."),
         station::BoxIcon::kInformation, station::BoxButtons::kOk, station::BoxAnswer::kOk},
        nullptr);
    return;
  }
  const serverlink::ClipInfoRecord& info = c.link.LoadedClipInfo(current);
  const QString id = c.LoadedId(current).trimmed();
  // Counted in frames: 91 are enough, 90 bring up the message box. A clip that is long enough but
  // has no ID is passed over silently.
  if (foundation::TimecodeToFrameCount(c.IsPal(), info.Duration) > 90) {
    if (id.isEmpty()) return;
    requested = -1;
    c.bindings.LoopId[Slot(current)] = c.LoadedIdBytes(current);
    return;
  }
  c.dialogs.ShowMessage(
      {QStringLiteral("Duration Problem"),
       QStringLiteral("The currently loaded ID must be at least three seconds "
                      "long."),
       station::BoxIcon::kInformation, station::BoxButtons::kOk, station::BoxAnswer::kOk},
      nullptr);
}

void ReplayDesk::StartKey() {
  if (!Privilege()) return;
  Transport(serverlink::CommandBytes({0x20, 0x31}));
  Picture(QStringLiteral("btStart"), kImageBut, 52);
  Start(kTimeContBut);
  Changed();
}

void ReplayDesk::EndKey() {
  if (!Privilege()) return;
  Transport(CueTo(state().Eom));
  Picture(QStringLiteral("btEnd"), kImageBut, 12);
  Start(kTimeContBut);
  Changed();
}

void ReplayDesk::EndDoubleClick() {
  if (!Privilege()) return;
  ReplayContext& c = context();
  // Unlike EndKey this does not look at the selection: each usable play channel is cued back from
  // the end of its own clip and then played.
  for (int n = 1; n <= kAngleCount; ++n) {
    const int play = c.PlayChannel(n);
    if (!Usable(play)) continue;
    CueBack(n, play);
  }
  Picture(QStringLiteral("btEnd"), kImageBut, 12);
  Start(kTimeContBut);
  Changed();
}

void ReplayDesk::FrameStep(bool forward) {
  if (!Privilege()) return;
  const QByteArray step = forward ? serverlink::CommandBytes({0xC1, 0x01, 0x01})
                                  : serverlink::CommandBytes({0xC1, 0x02, 0x01});
  Transport(step);
  Transport(step);
  Picture(forward ? QStringLiteral("btFrFw") : QStringLiteral("btFrRev"), kImageBut,
          forward ? 16 : 20);
  Start(kTimeContBut);
  Changed();
}

void ReplayDesk::ModeKey(int mode) {
  if (mode < 1 || mode > 3) return;
  if (!Privilege()) return;
  ReplayContext& c = context();
  const int current = state().CurrentPlayChannel;
  if (ValidServerChannel(current))
    c.tables.KnobMode[Slot(current)] = static_cast<std::int16_t>(mode);
  // The same modes and bytes as in StillCommand, so a change has to be made in both. Slot 0 is a
  // filler because modes count from 1.
  static const int kStill[4] = {0, 0x11, 0x13, 0x12};
  Transport(serverlink::CommandBytes({0x21, kStill[mode], 0x00}));
  if (c.settings.SearchKnobEnabled && !c.settings.SearchKnobType && seams_.queue_panel_mode_frame) {
    // Exactly one of the two flags is set: the first for mode 1, the second for modes 2 and 3.
    seams_.queue_panel_mode_frame(mode == 1, mode != 1);
  }
  static const char* const kKeys[4] = {"", "btJog", "btSH", "btVar"};
  Picture(QString::fromLatin1(kKeys[mode]), kImageBut, 1);
}

void ReplayDesk::FourTimesDown(int key) {
  if (key != 1 && key != 2) return;
  if (!Privilege()) return;
  // The fast commands go out as the desk has always sent them.
  Transport(key == 1 ? serverlink::CommandBytes({0x22, 0x22, 0x49, 0xA0})
                     : serverlink::CommandBytes({0x22, 0x12, 0x53, 0x42}));
  Picture(Indexed("imgFourTimes", key), kImgLstEvs, key == 1 ? 2 : 4);
}

void ReplayDesk::FourTimesUp(int key) {
  if (key != 1 && key != 2) return;
  if (!Privilege()) return;
  // Letting go ends the fast run with the still command of the current knob mode, so the channel
  // is back in the mode the operator had chosen.
  const QByteArray still = StillCommand();
  if (!still.isEmpty()) Transport(still);
  Picture(Indexed("imgFourTimes", key), kImgLstEvs, key == 1 ? 1 : 3);
}

void ReplayDesk::Faders() { Transport(serverlink::CommandBytes({0x20, 0x60})); }

void ReplayDesk::DropOnPlay() {
  LoadDroppedIdOnPlayChannel();
  // Behind the load: at the head of the queue the play would start the clip loaded before.
  Play(false, 1, false);
}

void ReplayDesk::PanelDoubleClick() { Transport(serverlink::CommandBytes({0x20, 0x61})); }

// ---------------------------------------------------------------------------------------------
// T-bar, ramp, dial.

void ReplayDesk::TBarToStep(int step) {
  devices::KnobState* k = seams_.knob;
  if (k == nullptr) return;
  ReplayContext& c = context();
  k->TBarStep = static_cast<std::int16_t>(step);
  Picture(QStringLiteral("imgTBar"), kImgLstTBar, step);
  const int value = TBarValueForStep(step);
  // Steps from 29 on share the value 0, so moving among them changes the picture and sends
  // nothing. For a new value the command is prepared here and sent by the timer, which each
  // further change restarts, so a quick pull ends in its last speed.
  if (value != k->TBarValue) {
    k->TBarCommand = devices::TBarToVarSpeedCommand(state().CurrentPlayChannel, value, true, false,
                                                    c.link.Status());
    Restart(kTimeTBar);
  }
  k->TBarValue = static_cast<std::int16_t>(value);
}

void ReplayDesk::TBarMove(int button, double height, double y) {
  if (button != 1) return;
  const int channel = state().CurrentPlayChannel;
  if (channel == 0 || context().KeyLocked(channel) || !Privilege() || !context().Online(channel)) {
    return;
  }
  // Counted from the middle, upwards positive: with a height of 3600 and y at 1600 the offset is
  // 200, which is step 15 and the value 28.
  TBarToStep(TBarStepForOffset(static_cast<int>(std::nearbyint(height / 2 - y))));
  Changed();
}

void ReplayDesk::Ramp(int key, int list_position) {
  if (key != 1 && key != 2) return;
  // While a ramp runs, either key stops it where it stands; another press is needed to start one
  // in the other direction.
  if (timer(kTimeRamp).Enabled()) {
    Stop(kTimeRamp);
    Picture(QStringLiteral("imgRamp1"), kImglstButShot, 15);
    Picture(QStringLiteral("imgRamp2"), kImglstButShot, 13);
    Changed();
    return;
  }
  timer(kTimeRamp).SetInterval(RampIntervalMs(std::clamp(list_position, 0, 9)));
  Start(kTimeRamp);
  if (key == 1) {
    // -1 makes TickRamp count the steps down, towards step 1 and the highest value; 0 makes it
    // count up.
    ramp_direction_ = -1;
    Picture(QStringLiteral("imgRamp1"), kImglstButShot, 16);
  } else {
    ramp_direction_ = 0;
    Picture(QStringLiteral("imgRamp2"), kImglstButShot, 14);
  }
  Changed();
}

void ReplayDesk::TickRamp() {
  devices::KnobState* k = seams_.knob;
  if (k == nullptr) {
    Stop(kTimeRamp);
    return;
  }
  int step = k->TBarStep + (ramp_direction_ == -1 ? -1 : 1);
  bool end = false;
  // The end is noticed one tick after it is reached: from step 1 the next step is 0, which is put
  // back to 1 and stops the ramp. The call below then finds the value unchanged and prepares no
  // command.
  if (step < 1) {
    step = 1;
    end = true;
  } else if (step > kTBarSteps) {
    step = kTBarSteps;
    end = true;
  }
  if (end) {
    Stop(kTimeRamp);
    Picture(QStringLiteral("imgRamp1"), kImglstButShot, 15);
    Picture(QStringLiteral("imgRamp2"), kImglstButShot, 13);
  }
  TBarToStep(step);
}

void ReplayDesk::KnobMove(int button, double width, double height, double x, double y) {
  if (button != 1) return;
  devices::KnobState* k = seams_.knob;
  if (k == nullptr || !seams_.knob_pointer_angle || !seams_.knob_sector) return;
  ReplayContext& c = context();
  const int channel = state().CurrentPlayChannel;
  if (channel == 0 || c.KeyLocked(channel) || !Privilege() || !c.Online(channel)) return;
  const int angle = seams_.knob_pointer_angle(width, height, x, y);
  const bool jog = c.tables.KnobMode[Slot(channel)] == 1;
  // Outside jog mode a move across the bottom is dropped whole. KnobAngle keeps its old value, so
  // the next move is again judged from the last accepted position.
  if (!jog && seams_.knob_move_passes_bottom &&
      seams_.knob_move_passes_bottom(k->KnobAngle, angle)) {
    return;
  }
  const int sector = seams_.knob_sector(angle);
  k->KnobAngle = static_cast<std::int16_t>(angle);
  if (jog) {
    if (sector == k->JogSector) return;
    const int step = seams_.knob_jog_step ? seams_.knob_jog_step(k->JogSector, sector) : 0;
    // Steps add up between ticks, because several moves can arrive before TickJog collects them
    // and resets the count.
    k->JogSteps = static_cast<std::int16_t>(k->JogSteps + step);
    k->JogSector = static_cast<std::int16_t>(sector);
    if (seams_.knob_move) seams_.knob_move(channel, sector, k->JogSteps);
    Start(kTimeJog);
  } else {
    if (seams_.knob_move) seams_.knob_move(channel, sector, 0);
    // Restarted with each move, so the search command goes out after the last one; the jog timer
    // above is not held back in this way.
    Restart(kTimeSearch);
  }
  Changed();
}

void ReplayDesk::KnobUp() {
  devices::KnobState* k = seams_.knob;
  if (k == nullptr) return;
  // Set before the lock test, so the knob returns to its resting angle even if the channel is
  // locked and no command may follow.
  k->KnobAngle = 180;
  const int channel = state().CurrentPlayChannel;
  if (context().KeyLocked(channel)) return;
  if (seams_.knob_move) seams_.knob_move(channel, 0, 0);
  Restart(kTimeSearch);
  Changed();
}

void ReplayDesk::TickSearch() {
  if (state().CurrentPlayChannel == 0) return;  // stays armed
  Stop(kTimeSearch);
  if (seams_.knob != nullptr && !seams_.knob->ServerCommand.isEmpty()) {
    Transport(seams_.knob->ServerCommand);
  }
}

void ReplayDesk::TickJog() {
  devices::KnobState* k = seams_.knob;
  if (k == nullptr) {
    Stop(kTimeJog);
    return;
  }
  // No step since the previous tick means that the knob has come to rest. knob_move is told so
  // with zeros, and the timer ends after this last round, whose command still goes out below.
  if (k->JogSteps == 0) {
    if (seams_.knob_move) seams_.knob_move(state().CurrentPlayChannel, 0, 0);
    Stop(kTimeJog);
  }
  k->JogSteps = 0;
  if (!k->ServerCommand.isEmpty()) Transport(k->ServerCommand);
}

// ---------------------------------------------------------------------------------------------
// Timers.

std::int64_t ReplayDesk::NextDueMs() const { return foundation::NextDueOf(timers_); }

// Runs the timers that are due. A timer keeps firing until something stops it, so the one-shot
// handlers stop their own, while the main, warning and progress timers run on until Unload.
void ReplayDesk::Tick() {
  foundation::TickDueTimers(timers_, Now(), [this](int t) {
    switch (t) {
      case kTimeStart:
        StartTick();
        break;
      case kTimeMain: {
        const int c = state().CurrentPlayChannel;
        if (seams_.channel_on_air && c > 0 && seams_.channel_on_air(c)) LeaveRunning(kTimeTally);
        break;
      }
      case kTimeTally:
        TickTally();
        break;
      case kTimeWarning:
        TickWarning();
        break;
      case kTimeProg:
        TickProg();
        break;
      case kTimeBut:
        TickBut();
        break;
      case kTimeContBut:
        TickContBut();
        break;
      case kTimeRating:
        TickRating();
        break;
      case kTimeClipUpdate:
        Stop(kTimeClipUpdate);
        clip_box_ = module_.grids().ReplayCellLabel();
        Text(QStringLiteral("masktxtCue"), clip_box_);
        break;
      case kTimeBankSave:
        TickBankSave();
        break;
      case kTimeEe:
        TickEe();
        break;
      case kTimeChase:
        TickChase();
        break;
      case kTimePlay:
        TickPlay();
        break;
      case kTimeRamp:
        TickRamp();
        break;
      case kTimeTBar:
        // Without a play channel the timer is left running, and the prepared command waits for one
        // to be chosen.
        if (state().CurrentPlayChannel != 0) {
          Stop(kTimeTBar);
          if (seams_.knob != nullptr) Transport(seams_.knob->TBarCommand);
        }
        break;
      case kTimeJog:
        TickJog();
        break;
      case kTimeSearch:
        TickSearch();
        break;
      case kTimeDrag:
        if (seams_.drag_icon_frame != nullptr) {
          std::int16_t& frame = *seams_.drag_icon_frame;
          // Counts from 1 to 8 and then starts over; a value outside that range also goes back to
          // 1.
          frame = static_cast<std::int16_t>(frame >= 8 || frame < 1 ? 1 : frame + 1);
          View().ShowDragIcon(frame);
        }
        break;
      default:
        break;
    }
  });
  Changed();
}

void ReplayDesk::TickTally() {
  ReplayContext& c = context();
  const ReplayRgb on_air = seams_.pri_on_air_colour ? seams_.pri_on_air_colour() : kReplayRed;
  const QString label = QStringLiteral("lblTopOnAir");
  const auto it = colours_.find(label);
  // The phase is read from the colour last drawn, so no separate flag is needed.
  const bool lit = it != colours_.end() && it->second == on_air;
  Colour(label, lit ? kDarkGrey : on_air);
  const int channel = state().CurrentPlayChannel;
  const bool tally = seams_.channel_on_air && channel > 0 && seams_.channel_on_air(channel);
  // The blink ends only in its dark phase. If the channel goes off air while the label is lit,
  // this tick darkens it and stops; if the label was dark, it lights once more and stops a tick
  // later.
  if (!tally && colours_[label] == kDarkGrey) Stop(kTimeTally);
  (void)c;
}

void ReplayDesk::TickWarning() {
  ReplayContext& c = context();
  const bool pal = c.IsPal();
  const int channel = state().CurrentPlayChannel;
  const QString warning = QStringLiteral("lblWARNING");
  if (!c.Online(channel)) {
    // Inverted on each tick while the channel is off line, which makes it blink; once the channel
    // is back, the label is hidden whichever phase it was in.
    Visible(warning, !IsVisible(warning));
  } else if (IsVisible(warning)) {
    Visible(warning, false);
  }
  for (int n = 1; n <= kAngleCount; ++n) {
    const QString label = Indexed("lblRecWarning", n);
    if (!c.Online(c.IngestChannel(n))) {
      Visible(label, !IsVisible(label));
    } else if (IsVisible(label)) {
      Visible(label, false);
    }
  }
  const ReplayRgb id_colour = ColourFromNumber(c.settings.OtherColors[1]);
  Colour(QStringLiteral("lblID"), id_colour);
  Colour(QStringLiteral("lblGeneral4"), id_colour);
  if (channel >= 1) {
    const bool clip_short = ReplayRemainingShort(c.link.Link(channel).RemainingTime);
    Colour(QStringLiteral("lblDurRem"), clip_short ? kReplayRed : kReplayCyan);
    const QString to_out = foundation::RemainingToMarkOut(
        pal, state().PlayMarkIn, state().PlayMarkOut, c.CurrentTimecode(channel));
    Text(QStringLiteral("lblMarkDurRem"), to_out);
    // Red if the way to the out mark is short or the clip itself is about to end, since the clip
    // can run out before its mark.
    Colour(QStringLiteral("lblMarkDurRem"),
           ReplayRemainingShort(to_out) || clip_short ? kReplayRed : kReplayCyan);
  }
}

void ReplayDesk::TickProg() {
  ReplayContext& c = context();
  const bool pal = c.IsPal();
  const int channel = state().CurrentPlayChannel;
  int bar1 = 0, bar2 = 0;
  if (ValidServerChannel(channel)) {
    const serverlink::ClipInfoRecord& info = c.link.LoadedClipInfo(channel);
    const QString current = c.CurrentTimecode(channel);
    if (c.Recording(channel)) {
      const QString planned = c.link.RecordDuration(channel).trimmed();
      // A recording without a planned length has no end to measure against, so its bar is shown
      // full. With one, the end is the start plus that length: ten seconds into a planned twenty
      // give 50 percent and 73 lines. The mark bar stays at 0 while recording.
      if (planned.isEmpty() || planned == kZero) {
        bar2 = 100;
      } else {
        const QString end = foundation::AddSubtractTimecodeWrap(pal, info.StartTc, planned,
                                                                QStringLiteral("+"), true);
        bar2 = serverlink::TimecodeProgressPercent(info.StartTc, current, end, pal);
      }
    } else {
      bar2 = serverlink::TimecodeProgressPercent(info.StartTc, current, info.EndTc, pal);
      bar1 = serverlink::TimecodeProgressPercent(state().PlayMarkIn, current, state().PlayMarkOut,
                                                 pal);
    }
  }
  progress_[1] = ProgressLinesLit(bar1);
  progress_[2] = ProgressLinesLit(bar2);
  View().ShowProgress(1, progress_[1]);
  View().ShowProgress(2, progress_[2]);
}

void ReplayDesk::TickBut() {
  // One timer serves all the pressed pictures, so they are released together. Controls already at
  // rest cost nothing, as Picture skips what is already shown.
  for (const Released& r : kReleased) Picture(QString::fromLatin1(r.control), *r.list, r.number);
  Stop(kTimeBut);
}

void ReplayDesk::TickContBut() {
  for (const auto& [control, number] : kContReleased) {
    Picture(QString::fromLatin1(control), kImageBut, number);
  }
  Stop(kTimeContBut);
}

void ReplayDesk::TickRating() {
  for (int r = 0; r < 4; ++r) Picture(Indexed("imgRating", r), kImglstBut, kRatingReleased[r]);
  Stop(kTimeRating);
}

void ReplayDesk::TickEe() {
  ReplayContext& c = context();
  for (int n = 1; n <= kAngleCount; ++n) {
    const int play = c.PlayChannel(n);
    if (go_live_pending_[Slot(n)] && play > 0 && c.Online(play))
      Send(play, serverlink::CommandBytes({0x20, 0x0F}));
  }
  // Cleared for all the angles, including those whose channel was off line just now; their live
  // command is not tried again.
  go_live_pending_ = {};
  Stop(kTimeEe);
}

void ReplayDesk::TickChase() {
  for (int n = 1; n <= kAngleCount; ++n) {
    const int play = chase_channel_[Slot(n)];
    if (play <= 0) continue;
    Send(play, serverlink::CommandBytes({0x20, 0x60}));
    Send(play, serverlink::CommandBytes({0x20, 0x01}));
  }
  chase_channel_ = {};
  Stop(kTimeChase);
}

void ReplayDesk::TickPlay() {
  ReplayContext& c = context();
  const int channel = bank_cue_play_channel_;
  // The timer is left running, so each tick tries again until the channel can be used or the
  // waiting time is over.
  if (!Usable(channel)) {
    // The play waits for the channel, but not for ever.
    if (Now() - bank_cue_started_ms_ >= kBankCuePlayGiveUpMs) {
      Stop(kTimePlay);
      c.Log(QStringLiteral("Replay: the bank cue's play on channel %1 was given up: the channel "
                           "stayed locked or off line")
                .arg(channel));
    }
    return;
  }
  if (!Privilege()) {
    // The refusal has shown its box; the play is cancelled rather than asked again.
    Stop(kTimePlay);
    return;
  }
  // The play goes to the head of the channel's queue, ahead of whatever still waits there.
  Send(channel, serverlink::CommandBytes({0x20, 0x01}), 0, true);
  Send(channel, serverlink::CommandBytes({0x20, 0x60}));
  Send(channel, serverlink::CommandBytes({0x20, 0x01}));
  c.link.SendListChannelCommand(channel, serverlink::CommandBytes({0x20, 0x60}), 0, true);
  c.link.SendListChannelCommand(channel, serverlink::CommandBytes({0x20, 0x01}), 0, true);
  Picture(QStringLiteral("btPlay"), kImageBut, 33);
  Stop(kTimePlay);
}

void ReplayDesk::TickBankSave() {
  // Stopped first, so each arming leads to one attempt. Unload also calls this directly to write
  // edits still waiting.
  Stop(kTimeBankSave);
  if (!banks_changed_) return;
  ReplayContext& c = context();
  if (c.services.bank_file_path.isEmpty()) return;
  const ReplayBankFileWrite written = WriteReplayBankFile(c.services.bank_file_path, c.banks);
  if (written.ok) {
    // Cleared only after a successful write. After a failure, or with no file path set, the edits
    // still count as unsaved and the next save includes them.
    banks_changed_ = false;
  } else {
    c.Log(QStringLiteral("Replay banks: \"%1\" could not be saved: %2")
              .arg(c.services.bank_file_path, written.error));
  }
}

}  // namespace replay
