#include "console/rundown/grid_words.h"

#include <algorithm>

#include "console/foundation/entry_filters.h"
#include "console/foundation/timecode.h"

namespace rundown {

namespace {

QString MediaWord(std::uint8_t media_state, bool expired, bool second_device) {
  switch (media_state) {
    case kMediaUnknown:
      return QStringLiteral("Unknown");
    case kMediaMissing:
    case kMediaMissing2:
      return QStringLiteral("Missing");
    case kMediaValid:
      if (second_device) {
        return expired ? QStringLiteral("Expired Server") : QStringLiteral("Valid Server");
      }
      return expired ? QStringLiteral("Expired") : QStringLiteral("Valid");
    case kMediaValidUnchecked:
      return expired ? QStringLiteral("Expired") : QStringLiteral("Valid");
    case kMediaNotValid:
      return QStringLiteral("Not Valid");
    case kMediaWrongFormat:
      return QStringLiteral("Error (Video Format)");
    case kMediaNotReady:
      return QStringLiteral("Not Ready");
    default:
      return {};
  }
}

// The media word, then each later state rule that holds; the two media states that are errors
// of the clip itself keep their word whatever the device does.
QString StatusText(std::uint8_t media_state, std::uint8_t loading, std::uint8_t run_state,
                   bool expired, bool second_device) {
  QString text = MediaWord(media_state, expired, second_device);
  if (media_state == kMediaWrongFormat || media_state == kMediaNotReady) return text;
  if (loading == 1) text = QStringLiteral("Loading");
  if (run_state == kRunCueing) text = QStringLiteral("Cueing");
  if (run_state >= kRunCued && run_state <= kRunCuedLoaded) text = QStringLiteral("Cued");
  if (run_state == kRunPreRoll) text = QStringLiteral("Pre-Roll");
  if (run_state == kRunOnAir) text = QStringLiteral("On-Air");
  if (run_state == kRunPostRoll) text = QStringLiteral("Post-Roll");
  if (run_state >= kRunDone) text = QStringLiteral("Done");
  if (run_state == kRunAborted) text = QStringLiteral("Aborted");
  if (run_state == kRunSkipped) text = QStringLiteral("Skipped");
  return text;
}

std::optional<int> StatusColour(const RundownEvent& e, std::uint8_t media_state,
                                std::uint8_t run_state, bool not_ready_rule) {
  std::optional<int> entry;
  if (e.Segment > 0) entry = kColourProgram;
  if (media_state == kMediaMissing2 || media_state == kMediaWrongFormat) {
    entry = kColourMissingMedia;
  }
  if (not_ready_rule && media_state == kMediaNotReady) entry = kColourNotReady;
  if (media_state == kMediaValid) entry = kColourValid;
  if (run_state >= kRunCued && run_state <= kRunCuedLoaded) entry = kColourCued;
  if (e.Device == kDeviceSwitcher) entry = kColourSwitcher;
  if (run_state == kRunPreRoll) entry = kColourPreRoll;
  const bool primary_type = e.Type == kTypeServer || e.Type == kTypeBreak;
  if (run_state == kRunOnAir) entry = primary_type ? kColourPriOnAir : kColourSecOnAir;
  if (primary_type && run_state >= kRunPostRoll) entry = kColourPriDone;
  if (e.Type >= 2 && run_state >= kRunDone) entry = kColourSecDone;
  return entry;
}

}  // namespace

QString TimeBytesText(const TimeBytes& t) {
  return foundation::HmsfToText(t[kHours], t[kMinutes], t[kSeconds], t[kFrames]);
}

QString EventTimeText(const RundownEvent& event, bool ripple) {
  if (ripple) return TimeBytesText(event.StartTime).left(9) + QStringLiteral("--");
  return TimeBytesText(event.AirTime);
}

QString EventDeviceText(const RundownEvent& event, int playlist, bool second_device,
                        const GridChannels& channels) {
  switch (event.Device) {
    case kDeviceAuto:
    case kDeviceAutoAlt:
      return QStringLiteral("Auto");
    case kDeviceSwitcher:
      return QStringLiteral("MCS");
    case kDeviceServer: {
      int channel = channels.PanelChannel(playlist, event.Panel);
      if (second_device) channel = channels.ProtectChannel(channel);
      return channels.ChannelLabel(channel);
    }
    default:
      return {};
  }
}

QString EventControlText(const RundownEvent& e) {
  QString text;
  if (e.Lock == 1) text += u'L';
  if (e.Gpo != 0) text += u'G';
  text += e.ManualStart != 0 ? u'M' : u'A';
  if (e.NewsLink != 0) text += u'N';
  if (e.HardStart != 0) text += u'H';
  if (e.TallyRoll != 0) text += u'R';
  if (e.TallyCueNext != 0) text += u'C';
  return text;
}

QString PrimaryStatusText(const RundownEvent& e) {
  return StatusText(e.MediaState, e.Loading, e.RunState, e.Expired == 1, false);
}

QString SecondDeviceStatusText(const RundownEvent& e) {
  return StatusText(e.MediaState2, e.Loading2, e.RunState2, e.Expired == 1, true);
}

std::optional<int> PrimaryStatusColour(const RundownEvent& e) {
  return StatusColour(e, e.MediaState, e.RunState, true);
}

std::optional<int> SecondDeviceStatusColour(const RundownEvent& e) {
  return StatusColour(e, e.MediaState2, e.RunState2, false);
}

namespace {

// Texts from the servers and from files come in fixed-width fields padded with NULs, and may
// hold other control characters; a grid cell shows each of them as a blank.
QString BlankControlChars(QString text) {
  // Looked for first: most cells hold none, and writing would copy the text.
  const bool clean =
      std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 32; });
  if (clean) return text;
  for (QChar& c : text) {
    if (c.unicode() < 32) c = u' ';
  }
  return text;
}

QString CellWords(int kind, const RundownEvent& e, int row, int playlist, bool ripple,
                  const GridChannels& channels) {
  switch (kind) {
    case kKindEvent:
      return QString::number(row);
    case kKindTime:
      return EventTimeText(e, ripple);
    case kKindDevice:
      return e.Type == kTypeMemo ? QStringLiteral("Memo")
                                 : EventDeviceText(e, playlist, false, channels);
    case kKindStatus:
      return PrimaryStatusText(e);
    case kKindType:
      switch (e.Type) {
        case kTypeServer:
          return QStringLiteral("Server");
        case kTypeBreak:
          return QStringLiteral("Break");
        case kTypeMemo:
          return QStringLiteral("Memo");
        default:
          return {};
      }
    case kKindId:
      if (e.MediaState == kMediaNotValid) {
        const QString server_id = foundation::StripNulls(e.ServerId);
        if (!server_id.isEmpty()) return server_id + QStringLiteral(" / ") + e.Id;
      }
      return e.Id;
    case kKindSegment:
      return e.Segment == 0 ? QString() : QString::number(e.Segment);
    case kKindTitle:
      return e.Title;
    case kKindDuration:
      return TimeBytesText(e.Duration);
    case kKindSom:
      return e.MediaState == kMediaMissing2 ? QString() : TimeBytesText(e.Som);
    case kKindControl:
      return EventControlText(e);
    case kKindProtectDevice:
      return EventDeviceText(e, playlist, true, channels);
    case kKindProtectStatus:
      return SecondDeviceStatusText(e);
    case kKindAgency:
      return e.Agency;
    default:
      if (kind >= kKindUdf1 && kind <= kKindUdf4) {
        return e.Udf[static_cast<std::size_t>(kind - kKindUdf1 + 1)];
      }
      return {};
  }
}

}  // namespace

QString GridCellText(int kind, const RundownEvent& e, int row, int playlist, bool ripple,
                     const GridChannels& channels) {
  if (!e.in_use()) return {};
  return BlankControlChars(CellWords(kind, e, row, playlist, ripple, channels));
}

}  // namespace rundown
