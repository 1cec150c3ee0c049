/*
 * Carries the server channels' settings into a form of texts and list positions, checks what was
 * edited and writes it back. CheckServerSettings compares the form with the store as it still
 * stands, so it has to run before StoreServerSettings, which checks nothing itself. Both skip an
 * address whose box still shows the stored text. The remaining functions supply the caption and
 * entries of the list that picks a partner channel, and a timer that tells when that list is due
 * for a refresh.
 */
#include "console/windows/server_settings_form.h"

#include "console/foundation/channel_label.h"
#include "console/foundation/settings_rules.h"

namespace windows {

ServerSettingsForm ServerSettingsFromStore(const foundation::SettingsStore& settings) {
  ServerSettingsForm form;
  // Channels count from 1 here and in the loops below, so element 0 of the arrays is left alone.
  for (int n = 1; n <= foundation::kServerChannelCount; ++n) {
    const foundation::ServerChannelSettings& c = settings.ServerChannelSettings[size_t(n)];
    ServerChannelForm& f = form.channels[size_t(n)];
    f.label = foundation::ChannelLabelWithoutFormat(c.Label);
    f.key_lock = c.KeyLock;
    // The second argument is the value of the list's first entry. StoreListPosition must get the
    // same number for the same field: with 1 here and 0 there, each save would shift the stored
    // value by one.
    f.nic_position = ListPosition(c.NicCard, 1, foundation::kNetworkCardCount);
    f.nic2_position = ListPosition(c.NicCard2, 1, foundation::kNetworkCardCount);
    f.ip_address = c.IpAddress.text();
    f.ip_address2 = c.IpAddress2.text();
    f.channel_position = ListPosition(c.ServerChannel, 1, kServerChannelNumberCount);
    f.source_router_position = ListPosition(c.SourceRouter, 1, foundation::kRouterCount);
    f.source_input = NumberBoxText(c.SourceInput);
    f.source_name = c.SourceName;
    f.destination_router_position = ListPosition(c.DestinationRouter, 1, foundation::kRouterCount);
    f.destination_output = NumberBoxText(c.DestinationOutput);
    f.destination_name = c.DestinationName;
    // The list has one entry more than there are channels, because value 0 is "Disabled". With 4
    // channels that makes 5 entries, the values 0 to 4, in the order PartnerEntries builds them.
    f.protect_position = ListPosition(c.ProtectChannel, 0, foundation::kServerChannelCount + 1);
    f.background_color = c.BackgroundColor;
    f.tally_gpi_position = ListPosition(c.TallyGpi, 0, kGpiListCount);
    f.roll_key_position = ListPosition(c.RollKey, 0, kShortcutKeyCount);
    f.cue_key_position = ListPosition(c.CueKey, 0, kShortcutKeyCount);
    f.cue_next_key_position = ListPosition(c.CueNextKey, 0, kShortcutKeyCount);
    f.eject_key_position = ListPosition(c.EjectKey, 0, kShortcutKeyCount);
    f.mute_key_position = ListPosition(c.MuteKey, 0, kShortcutKeyCount);
    f.roll_gpi_position = ListPosition(c.RollGpi, 0, kGpiListCount);
    f.cue_gpi_position = ListPosition(c.CueGpi, 0, kGpiListCount);
    f.cue_next_gpi_position = ListPosition(c.CueNextGpi, 0, kGpiListCount);
    f.play_gpo_position = ListPosition(c.PlayGpo, 0, kGpiListCount);
  }
  return form;
}

namespace {

void StoreAddress(const QString& box, foundation::AddressText& field) {
  // An untouched box leaves the field exactly as it was, even where TextRule would have changed
  // the stored text.
  if (box != field.text()) field = foundation::TextRule(box);
}

}  // namespace

// Writes every channel, edited or not. The address and label fields are compared with the store
// first, so that an unedited box does not alter them.
void StoreServerSettings(const ServerSettingsForm& form, foundation::SettingsStore& settings) {
  for (int n = 1; n <= foundation::kServerChannelCount; ++n) {
    foundation::ServerChannelSettings& c = settings.ServerChannelSettings[size_t(n)];
    const ServerChannelForm& f = form.channels[size_t(n)];
    // The label keeps its format ending while the box still shows it without one; an edited
    // label goes in as typed, and the next format reply gives it its ending again.
    if (f.label != foundation::ChannelLabelWithoutFormat(c.Label)) {
      c.Label = foundation::TextRule(f.label);
    }
    c.KeyLock = f.key_lock;
    StoreListPosition(f.nic_position, 1, c.NicCard);
    StoreListPosition(f.nic2_position, 1, c.NicCard2);
    StoreAddress(f.ip_address, c.IpAddress);
    StoreAddress(f.ip_address2, c.IpAddress2);
    StoreListPosition(f.channel_position, 1, c.ServerChannel);
    StoreListPosition(f.source_router_position, 1, c.SourceRouter);
    StoreNumberBox(f.source_input, c.SourceInput);
    StoreTrimmedText(f.source_name, c.SourceName);
    StoreListPosition(f.destination_router_position, 1, c.DestinationRouter);
    StoreNumberBox(f.destination_output, c.DestinationOutput);
    StoreTrimmedText(f.destination_name, c.DestinationName);
    StoreListPosition(f.protect_position, 0, c.ProtectChannel);
    c.BackgroundColor = f.background_color;
    StoreListPosition(f.tally_gpi_position, 0, c.TallyGpi);
    StoreListPosition(f.roll_key_position, 0, c.RollKey);
    StoreListPosition(f.cue_key_position, 0, c.CueKey);
    StoreListPosition(f.cue_next_key_position, 0, c.CueNextKey);
    StoreListPosition(f.eject_key_position, 0, c.EjectKey);
    StoreListPosition(f.mute_key_position, 0, c.MuteKey);
    StoreListPosition(f.roll_gpi_position, 0, c.RollGpi);
    StoreListPosition(f.cue_gpi_position, 0, c.CueGpi);
    StoreListPosition(f.cue_next_gpi_position, 0, c.CueNextGpi);
    StoreListPosition(f.play_gpo_position, 0, c.PlayGpo);
  }
}

std::optional<FormProblem> CheckServerSettings(const ServerSettingsForm& form,
                                               const foundation::SettingsStore& settings) {
  // The first problem found ends the check, in channel order and with address 1 before address 2.
  // A bad second address on channel 2 is thus reported ahead of a bad first address on channel 3.
  for (int n = 1; n <= foundation::kServerChannelCount; ++n) {
    const foundation::ServerChannelSettings& c = settings.ServerChannelSettings[size_t(n)];
    const ServerChannelForm& f = form.channels[size_t(n)];
    const QString tab = QStringLiteral("Channel %1").arg(n);
    // Only an edited address is checked. A stored one that would fail the check therefore does not
    // keep the user from saving other changes.
    if (f.ip_address != c.IpAddress.text()) {
      if (auto p = CheckAddress(tab, QStringLiteral("Zumar IP Address 1"), f.ip_address)) return p;
    }
    if (f.ip_address2 != c.IpAddress2.text()) {
      if (auto p = CheckAddress(tab, QStringLiteral("Zumar IP Address 2"), f.ip_address2)) {
        return p;
      }
    }
  }
  return std::nullopt;
}

QString PartnerCaption(bool clip_sync_enabled) {
  // Only the caption depends on the flag; PartnerEntries builds the same list either way.
  return clip_sync_enabled ? QStringLiteral("Clip Sync Server") : QStringLiteral("Protect Server");
}

QStringList PartnerEntries(const std::array<QString, foundation::kServerChannelCount + 1>& names) {
  QStringList entries{QStringLiteral("Disabled")};
  // An entry's place is its channel number: value 3 selects names[3], the fourth entry after
  // "Disabled" and two channels. An empty name still gets its entry, since leaving it out would
  // move all later channels up by one.
  for (int n = 1; n <= foundation::kServerChannelCount; ++n) entries << names[size_t(n)];
  return entries;
}

std::array<QString, foundation::kServerChannelCount + 1> PartnerNamesAtOpening(
    const foundation::SettingsStore& settings) {
  std::array<QString, foundation::kServerChannelCount + 1> names;
  for (int n = 1; n <= foundation::kServerChannelCount; ++n) {
    // The full label is copied, with the format ending that the form's label box leaves out. As
    // the names are copies, later changes to the settings do not reach them; element 0 stays
    // empty.
    names[size_t(n)] = settings.ServerChannelSettings[size_t(n)].Label;
  }
  return names;
}

bool PartnerListRefresh::Tick(std::int64_t now_ms) {
  // Returns true once for each start of the timer, because it is stopped as soon as it is due.
  // Tick does not start it again.
  if (!timer_.Due(now_ms)) return false;
  timer_.Stop();
  // Whatever the interval was before, a start after the first due tick waits 100 ms.
  timer_.SetInterval(100);
  return true;
}

}  // namespace windows
