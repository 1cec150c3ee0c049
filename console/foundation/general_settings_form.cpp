/*
 * Translates between stored settings and the list positions and values a dialog works with.
 * Loading turns each stored code into a position, or -1 when no entry matches; storing reverses
 * this and skips -1, so an unlisted value survives a load and save. The entry lists fix the
 * meaning of the positions, so their order and length must agree with the counts and offsets used
 * here. Saving the whole form takes both store functions.
 */
#include "console/foundation/general_settings_form.h"

#include "console/foundation/settings_rules.h"

namespace foundation {
namespace {

// The entry of a stored code in a list of `count` entries; -1 when there is none.
int Position(int code, int count) { return code >= 0 && code < count ? code : -1; }

// Writes nothing for -1, the mark of a list without a choice. The offset undoes the shift made on
// loading: position 4 with offset 1 stores 5.
template <typename T>
void StorePosition(int position, int offset, T& field) {
  if (position >= 0) field = static_cast<T>(position + offset);
}

// Both ends are included, so 1 to 9 gives nine entries.
QStringList Numbered(const QString& format, int first, int last) {
  QStringList entries;
  for (int n = first; n <= last; ++n) entries << format.arg(n);
  return entries;
}

}  // namespace

QStringList MaxRecordDurationEntries() {
  QStringList entries;
  for (int hours = 1; hours <= 24; ++hours) {
    // The hours are padded to two digits with a zero, so 1 gives "01:00:00;00".
    entries << QStringLiteral("%1:00:00;00").arg(hours, 2, 10, QChar(u'0'));
  }
  return entries;
}

QStringList UdpAddressEntries() { return Numbered(QStringLiteral("UDP %1"), 1, 9); }

// The steps are 10,000 up to 100,000 and 25,000 after that. The stored setting is the index into
// this list, not the number, so moving an entry would change the meaning of saved settings.
QStringList MaxRecordsEntries() {
  return {"10,000", "20,000",  "30,000",  "40,000",  "50,000",  "60,000",  "70,000",  "80,000",
          "90,000", "100,000", "125,000", "150,000", "175,000", "200,000", "225,000", "250,000"};
}

QStringList KnobPortEntries() { return Numbered(QStringLiteral("Com Port %1"), 1, 20); }
// The order matters: the second entry is stored as true and the first as false.
QStringList KnobTypeEntries() { return {"DNF ST300", "JLC-ES-SloMo"}; }
QStringList KnobSpeedEntries() { return {" 1 X ", " 2 X ", " 4 X ", " 8 X ", " 16 X "}; }
QStringList KnobRangeEntries() { return {" 0 To 25 X ", " 0 To 60 X ", " 0 To 100 X "}; }
QStringList KnobJogSpeedEntries() { return {" Slow ", " Medium ", " Fast "}; }

// Eleven entries, with "Disabled" at 0, so the position is one more than the bank number: position
// 1 recalls bank 0.
QStringList BankRecallEntries() {
  return QStringList{QStringLiteral("Disabled")} + Numbered(QStringLiteral("Recall Bank %1"), 0, 9);
}

GeneralSettingsForm GeneralSettingsFromStore(const SettingsStore& s) {
  GeneralSettingsForm f;
  f.unicode_on = s.UnicodeMode;
  f.dta_on = s.DtaArkivoEnabled;
  f.max_records_position = Position(s.ArkivoRecordsIndex, MaxRecordsEntries().size());
  f.crash_prefix_on = s.CrashRecordPrefix;
  f.catalogue_colors = s.DodeZizuColors;
  f.other_colors = s.OtherColors;
  f.durations = s.DefaultDurations;
  f.splits = s.SegmentingSplits;
  // Hours count from 1 and positions from 0, so 5 hours is position 4, while 30 hours falls
  // outside the 24 entries and gives -1.
  f.max_record_position = Position(s.ZyrkMaxRecordHours - 1, 24);
  // The address is stored as text, so its number is read first: "3" becomes position 2.
  f.udp_position = Position(static_cast<int>(LeadingNumber(s.ZyrkUdpAddress)) - 1, 9);
  f.pal = s.IsPal;
  f.non_dos_id = s.NonDosIdFilter;
  f.non_dos_other = s.NonDosOtherFilter;
  // Fonts are numbered from 1; element 0 of the form keeps its defaults.
  for (int n = 1; n <= kGeneralSettingsFontCount; ++n) {
    f.fonts[n] = {s.FontNames[n], double(s.FontSizes[n]), s.FontBold[n], s.FontItalic[n]};
  }
  f.knob_port_position = Position(s.SearchKnobComPort - 1, 20);
  f.knob_enabled = s.SearchKnobEnabled;
  f.knob_type_position = s.SearchKnobType ? 1 : 0;
  f.knob_speed_position = Position(s.SearchKnobSpeed, 5);
  f.knob_range_position = Position(s.SearchKnobRange, 3);
  f.knob_jog_speed_position = Position(s.SearchKnobJogSpeed, 3);
  f.knob_auto = s.SearchKnobAuto;
  f.t_bar = s.TBarEnabled;
  f.banks_on = s.StoreBanksWithId;
  f.bank_recall_position = Position(s.BankRecall, 11);
  f.gui_quad = s.GuiQuad;
  return f;
}

// Leaves knob auto, T-bar, the two bank settings and the GUI quad switch alone; those wait for
// StoreGeneralSettingsLate.
void StoreGeneralSettings(const GeneralSettingsForm& f, SettingsStore& s) {
  s.UnicodeMode = f.unicode_on;
  s.DtaArkivoEnabled = f.dta_on;
  StorePosition(f.max_records_position, 0, s.ArkivoRecordsIndex);
  s.CrashRecordPrefix = f.crash_prefix_on;
  // Loading copies the arrays whole, but storing starts at 1, so element 0 in the store is never
  // overwritten.
  for (int n = 1; n <= kColorCount; ++n) {
    s.DodeZizuColors[n] = f.catalogue_colors[n];
    s.OtherColors[n] = f.other_colors[n];
  }
  for (int n = 1; n <= kDefaultDurationCount; ++n) s.DefaultDurations[n] = f.durations[n];
  for (int n = 1; n <= kSegmentingSplitCount; ++n) s.SegmentingSplits[n] = f.splits[n];
  StorePosition(f.max_record_position, 1, s.ZyrkMaxRecordHours);
  // StorePosition cannot serve a text field, so the same rule for -1 is written out here.
  if (f.udp_position >= 0) s.ZyrkUdpAddress = QString::number(f.udp_position + 1);
  s.IsPal = f.pal;
  s.NonDosIdFilter = f.non_dos_id;
  s.NonDosOtherFilter = f.non_dos_other;
  for (int n = 1; n <= kGeneralSettingsFontCount; ++n) {
    s.FontNames[n] = f.fonts[n].name;
    // The form may hold a fraction but the store holds whole sizes. Halves go to the even
    // neighbour, so 10.5 becomes 10 and 11.5 becomes 12.
    s.FontSizes[n] = static_cast<std::int16_t>(RoundHalfEven(f.fonts[n].size));
    s.FontBold[n] = f.fonts[n].bold;
    s.FontItalic[n] = f.fonts[n].italic;
  }
  StorePosition(f.knob_port_position, 1, s.SearchKnobComPort);
  s.SearchKnobEnabled = f.knob_enabled;
  s.SearchKnobType = f.knob_type_position != 0;
  StorePosition(f.knob_speed_position, 0, s.SearchKnobSpeed);
  StorePosition(f.knob_range_position, 0, s.SearchKnobRange);
  StorePosition(f.knob_jog_speed_position, 0, s.SearchKnobJogSpeed);
}

void StoreGeneralSettingsLate(const GeneralSettingsForm& f, SettingsStore& s) {
  s.SearchKnobAuto = f.knob_auto;
  s.TBarEnabled = f.t_bar;
  s.StoreBanksWithId = f.banks_on;
  StorePosition(f.bank_recall_position, 0, s.BankRecall);
  s.GuiQuad = f.gui_quad;
}

}  // namespace foundation
