/*
 * Translates between stored playlist settings and the list positions and texts of the settings
 * dialog. LoadPlaylistTabs turns stored numbers into positions through PositionOf, and
 * ApplyPlaylistTabs turns them back through ValueOf, which must be given the same offset. A number
 * outside its list becomes -1 on loading and leaves the stored field alone on applying. Since
 * positions are what gets stored, the order of entries in the list functions is part of the
 * settings format, and the counts used for range checks have to agree with the lengths of those
 * lists.
 */
#include "console/rundown/playlist_settings_form.h"

#include <QFileInfo>

#include "console/foundation/settings_rules.h"

namespace rundown {

namespace {

// The list position a stored value selects, for a list of `count` entries whose position p
// stands for the value p + offset; -1 when the value is not in the list.
int PositionOf(int value, int count, int offset = 0) {
  // With offset 1 and 80 entries, a stored 5 gives position 4, while 0 gives -1 and 81 gives 80,
  // both outside the list.
  const int p = value - offset;
  return p >= 0 && p < count ? p : -1;
}

// The stored value of a list position; the old value when nothing is selected.
std::int16_t ValueOf(int position, std::int16_t old_value, int offset = 0) {
  // There is no upper check, so a position has to come from the list the field belongs to.
  return position >= 0 ? static_cast<std::int16_t>(position + offset) : old_value;
}

// The extra 1 is the leading "Disabled" entry, which makes position 0 mean none and position n
// mean channel n.
constexpr int kServerChoices = 1 + foundation::kServerChannelCount;
constexpr int kRippleChoices = 9;
// Lists that start at 0 need one entry more than their highest value: 11 covers 0 to 10, and 31
// covers 0 to 30.
constexpr int kPreRollChoices = 11;
constexpr int kEndWarningChoices = 31;
constexpr int kGpiChoices = 33;
// 62 is 2 fixed entries, 12 function keys, 10 digits, 26 letters and 12 more function keys, as
// ShortcutKeyChoices() builds them.
constexpr int kShortcutChoices = 62;
constexpr int kNewsSystems = 11;
// Used with offset 1, so the 80 positions stand for stored values 1 to 80; the 32 lengths below
// work the same way.
constexpr int kStartByteChoices = 80;
constexpr int kLengthChoices = 32;
constexpr int kGpoChoices = 17;
constexpr int kPulseOffsetChoices = 301;
constexpr int kRouterChoices = 1 + foundation::kRouterCount;
constexpr int kRouterOffsetChoices = 31;

// With a `first` entry, number n sits at position n. With an empty one it sits at n - 1, and the
// stored value then needs an offset of 1.
QStringList Numbered(const QString& first, const QString& prefix, int last) {
  QStringList list;
  if (!first.isEmpty()) list << first;
  for (int n = 1; n <= last; ++n) list << prefix + QString::number(n);
  return list;
}

}  // namespace

// Labels are only shown; the choice is stored by position, so blank or equal labels still select
// different channels. Element 0 of the settings array is skipped.
QStringList ServerChannelChoices(const foundation::SettingsStore& settings) {
  QStringList list{QStringLiteral("Disabled")};
  for (int n = 1; n <= foundation::kServerChannelCount; ++n) {
    list << settings.ServerChannelSettings[static_cast<std::size_t>(n)].Label;
  }
  return list;
}

// The position is the stored roll order, so new entries may only go at the end, together with a
// larger kRippleChoices.
QStringList RippleOrderChoices() {
  return {QStringLiteral("A B"),    QStringLiteral("A B C"),   QStringLiteral("A B C D"),
          QStringLiteral("A C"),    QStringLiteral("A C B D"), QStringLiteral("A Only"),
          QStringLiteral("B Only"), QStringLiteral("C Only"),  QStringLiteral("D Only")};
}

QStringList SecondsChoices(int last) {
  QStringList list;
  for (int n = 0; n <= last; ++n) list << QString::number(n);
  return list;
}

QStringList GpiInputChoices() {
  return Numbered(QStringLiteral("Disabled"), QStringLiteral("In "), 32);
}

// Positions are stored as key numbers. F-13 to F-24 therefore sit at 50 to 61, after the letters;
// placing them behind F-12 at position 13 would change the meaning of stored digits and letters.
QStringList ShortcutKeyChoices() {
  QStringList list{QStringLiteral("Disabled"), QStringLiteral("Space Bar")};
  for (int n = 1; n <= 12; ++n) list << QStringLiteral("F-") + QString::number(n);
  for (int n = 0; n <= 9; ++n) list << QString::number(n);
  for (char16_t c = u'A'; c <= u'Z'; ++c) {
    // Adding 32 turns an ASCII capital into its small letter: 65 (A) becomes 97 (a).
    list << QString(QChar(c)) + QStringLiteral(" / ") + QString(QChar(c + 32));
  }
  for (int n = 13; n <= 24; ++n) list << QStringLiteral("F-") + QString::number(n);
  return list;
}

// NewsLinkControlsFor() switches on these positions (0, 9 and 10), so a change of order here has
// to be made there as well.
QStringList NewsSystemChoices() {
  return {QStringLiteral("Text Import"),
          QStringLiteral("NewsStar (Dallow)"),
          QStringLiteral("NewsStar (Vardel)"),
          QStringLiteral("NewsStar (Corrin)"),
          QStringLiteral("EZ News"),
          QStringLiteral("iNews"),
          QStringLiteral("ENPS"),
          QStringLiteral("Brask Olympics"),
          QStringLiteral("Easy News"),
          QStringLiteral("MOS"),
          QStringLiteral("Excel CSV")};
}

// Has no leading entry, so "1" is at position 0; this is why the two ID fields are loaded and
// applied with offset 1.
QStringList CountChoices(int last) { return Numbered({}, {}, last); }

QStringList GpoOutputChoices() {
  return Numbered(QStringLiteral("Disabled"), QStringLiteral("Out "), 16);
}

QStringList FrameChoices(int last) {
  QStringList list;
  for (int n = 0; n <= last; ++n) list << QString::number(n) + QStringLiteral(" Frames");
  return list;
}

QStringList RouterChoices(const foundation::SettingsStore& settings) {
  QStringList list{QStringLiteral("Disabled")};
  for (int n = 1; n <= foundation::kRouterCount; ++n) {
    list << settings.RouterSettings[static_cast<std::size_t>(n)].Label;
  }
  return list;
}

NewsLinkControls NewsLinkControlsFor(int news_system) {
  // Starts with the controls hidden and the captions empty; each case turns on only what it needs.
  NewsLinkControls c;
  switch (news_system) {
    case 0:
      c = {true, QStringLiteral("ID Start Byte"), true, QStringLiteral("ID Length (Bytes)"), true};
      break;
    // System 10 uses the same two controls and stored fields as system 0, but under other
    // captions: a column and a starting row.
    case 10:
      c = {true, QStringLiteral("ID Column"), true, QStringLiteral("Starting Row"), true};
      break;
    // System 9 shows none of the link controls, so it must not fall into the default case.
    case 9:
      break;
    // Also reached for -1, when no system is selected; the path is then the only control shown.
    default:
      c.path_visible = true;
      break;
  }
  return c;
}

QString FolderOfPickedFile(const QString& path) {
  // Cuts by length, so the text before the name stays exactly as given. A bare file name leaves an
  // empty string, and a path ending in a separator is returned whole.
  return path.left(path.size() - QFileInfo(path).fileName().size());
}

// Fills tabs 1 to 4; tab 0 keeps its default values so that the index equals the playlist number.
PlaylistTabs LoadPlaylistTabs(const foundation::SettingsStore& settings) {
  PlaylistTabs tabs;
  for (int n = 1; n <= foundation::kPlaylistCount; ++n) {
    const foundation::PlaylistSettings& p = settings.PlaylistSettings[static_cast<std::size_t>(n)];
    PlaylistTab& t = tabs[static_cast<std::size_t>(n)];
    t.label = p.Label;
    // The order here gives panels A to D and has to match the pointer list in ApplyPlaylistTabs,
    // or the servers would change places on saving.
    const std::int16_t servers[] = {p.FirstZyrk, p.SecondZyrk, p.ThirdZyrk, p.FourthZyrk};
    for (std::size_t i = 0; i < 4; ++i)
      t.default_servers[i] = PositionOf(servers[i], kServerChoices);
    t.roll_order = PositionOf(p.RollOrder, kRippleChoices);
    t.show_tc_banks = p.ShowTcBanks;
    t.time_code_duration = p.TimeCodeDuration;
    t.done_advance = p.DoneAdvance;
    t.auto_advance = p.AutoAdvance;
    t.auto_roll = p.AutoRoll;
    t.tally_enable = p.TallyEnable;
    t.manual_start = p.ManualStart;
    t.ripple_enable = p.RippleEnable;
    t.pre_roll = PositionOf(p.PreRoll, kPreRollChoices);
    t.end_warning = PositionOf(p.EndWarning, kEndWarningChoices);
    t.roll_gpi = PositionOf(p.RollGpi, kGpiChoices);
    t.cue_gpi = PositionOf(p.CueGpi, kGpiChoices);
    t.roll_top_gpi = PositionOf(p.RollTopGpi, kGpiChoices);
    t.preview_server = PositionOf(p.PreviewZyrk, kServerChoices);
    t.preview_cue_key = PositionOf(p.PreviewCueKey, kShortcutChoices);
    t.roll_key = PositionOf(p.RollKey, kShortcutChoices);
    t.cue_key = PositionOf(p.CueKey, kShortcutChoices);
    t.start_key = PositionOf(p.StartKey, kShortcutChoices);
    t.device_key = PositionOf(p.DeviceKey, kShortcutChoices);
    t.pause_key = PositionOf(p.PauseKey, kShortcutChoices);
    t.tally_key = PositionOf(p.TallyKey, kShortcutChoices);
    t.ripple_key = PositionOf(p.RippleKey, kShortcutChoices);
    t.news_room = p.NewsRoom;
    t.status_return = p.StatusReturn;
    t.news_system = PositionOf(p.NewsSystem, kNewsSystems);
    t.news_path = p.NewsPath;
    t.id_start_byte = PositionOf(p.IdStartByte, kStartByteChoices, 1);
    t.id_length = PositionOf(p.IdLength, kLengthChoices, 1);
    t.pulse_gpo = PositionOf(p.PulseMasterGpo, kGpoChoices);
    t.pulse_offset = PositionOf(p.PulseOffSet, kPulseOffsetChoices);
    t.router = PositionOf(p.Router, kRouterChoices);
    // The output is free text rather than a list choice, so the number is shown whatever its
    // value.
    t.router_output = QString::number(p.RouterOutput);
    t.router_offset = PositionOf(p.RouterOffSet, kRouterOffsetChoices);
  }
  return tabs;
}

// Changes `settings` in place and relies on its present content: each list field is passed to
// ValueOf as the value to keep when the position is -1.
void ApplyPlaylistTabs(const PlaylistTabs& tabs, foundation::SettingsStore& settings) {
  for (int n = 1; n <= foundation::kPlaylistCount; ++n) {
    foundation::PlaylistSettings& p = settings.PlaylistSettings[static_cast<std::size_t>(n)];
    const PlaylistTab& t = tabs[static_cast<std::size_t>(n)];
    p.Label = t.label;
    // Pointers are needed so that the loop writes to the fields themselves and not to copies.
    std::int16_t* servers[] = {&p.FirstZyrk, &p.SecondZyrk, &p.ThirdZyrk, &p.FourthZyrk};
    for (std::size_t i = 0; i < 4; ++i) *servers[i] = ValueOf(t.default_servers[i], *servers[i]);
    p.RollOrder = ValueOf(t.roll_order, p.RollOrder);
    p.ShowTcBanks = t.show_tc_banks;
    p.TimeCodeDuration = t.time_code_duration;
    p.DoneAdvance = t.done_advance;
    p.AutoAdvance = t.auto_advance;
    p.AutoRoll = t.auto_roll;
    p.TallyEnable = t.tally_enable;
    p.ManualStart = t.manual_start;
    p.RippleEnable = t.ripple_enable;
    p.PreRoll = ValueOf(t.pre_roll, p.PreRoll);
    p.EndWarning = ValueOf(t.end_warning, p.EndWarning);
    p.RollGpi = ValueOf(t.roll_gpi, p.RollGpi);
    p.CueGpi = ValueOf(t.cue_gpi, p.CueGpi);
    p.RollTopGpi = ValueOf(t.roll_top_gpi, p.RollTopGpi);
    p.PreviewZyrk = ValueOf(t.preview_server, p.PreviewZyrk);
    p.PreviewCueKey = ValueOf(t.preview_cue_key, p.PreviewCueKey);
    p.RollKey = ValueOf(t.roll_key, p.RollKey);
    p.CueKey = ValueOf(t.cue_key, p.CueKey);
    p.StartKey = ValueOf(t.start_key, p.StartKey);
    p.DeviceKey = ValueOf(t.device_key, p.DeviceKey);
    p.PauseKey = ValueOf(t.pause_key, p.PauseKey);
    p.TallyKey = ValueOf(t.tally_key, p.TallyKey);
    p.RippleKey = ValueOf(t.ripple_key, p.RippleKey);
    p.NewsRoom = t.news_room;
    p.StatusReturn = t.status_return;
    p.NewsSystem = ValueOf(t.news_system, p.NewsSystem);
    // Blanks around the path are dropped, while the label above is stored exactly as typed.
    p.NewsPath = t.news_path.trimmed();
    p.IdStartByte = ValueOf(t.id_start_byte, p.IdStartByte, 1);
    p.IdLength = ValueOf(t.id_length, p.IdLength, 1);
    p.PulseMasterGpo = ValueOf(t.pulse_gpo, p.PulseMasterGpo);
    p.PulseOffSet = ValueOf(t.pulse_offset, p.PulseOffSet);
    p.Router = ValueOf(t.router, p.Router);
    // The output bus is the number the text begins with, held in its 16-bit field.
    p.RouterOutput = foundation::NumberRule(t.router_output);
    p.RouterOffSet = ValueOf(t.router_offset, p.RouterOffSet);
  }
}

}  // namespace rundown
