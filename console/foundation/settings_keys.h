#pragma once

// Every key of the settings file, described once: one table per section, one row per key
// giving the key's text, the store field it fills, its default, and the rule that both reads it
// and gives its written form. The loader walks the tables reading (which is also what gives an
// installation without a file its defaults), SaveSettings walks them writing, and the too-long
// check that settings dialogs run at Apply walks them writing nothing. A key added to a table is
// therefore loaded, saved and checked alike.
//
// Rows stand in the save order, which is the order of keys in a fresh file; reading has no
// order of its own beyond the header keys, which decide how labels are read.
//
// A table is a function template called with a visitor `v` and the store (const for writing).
// A row is v(key, field, default, rule); v.ReadOnly(...) is a key the file keeps as it has it
// (read, never written by SaveSettings) and v.WriteOnly(key, field, rule) one that is written
// but never read, so a load leaves the field at 0. v.Section(name) opens the section the rows
// that follow belong to.

#include <QChar>
#include <QLatin1String>
#include <QString>
#include <algorithm>

#include "console/foundation/settings_store.h"

namespace foundation::settings_keys {

// The rules. Each names how a value's text becomes its field and the form the field is written
// in; see settings_rules.h for the conversions themselves.

// Text fields: read trimmed; written as held.
struct Text {};
// Read trimmed; written trimmed.
struct Trimmed {};
// A label: read trimmed and, under byte-list reading, decoded from its byte list (whose default
// is the byte list of the plain default); written as a byte list in Unicode mode.
struct Label {};
// A server channel label: a label written without the picture-format ending it carries while
// the console runs.
struct ChannelLabel {};
// Whole numbers: the number rule into the field's width (16-bit, 32-bit or 8-bit), then `check`
// when there is one; written as decimal.
struct Number {
  int (*check)(int) = nullptr;
};
// The whole trimmed text must be a number; any other text keeps the default's number. Then
// `check`; written as decimal.
struct StrictNumber {
  int (*check)(int) = nullptr;
};
// Flags, written "1" or "0", read by the numeric flag rule or by the text flag rule.
struct Flag {};
struct TextFlag {};
// A colour, read as its leading number and written as its shortest decimal.
struct Colour {};
// A switch stored as one of two words; any text but `on` reads as clear.
struct Words {
  const char* on;
  const char* off;
};

// A text of a prefix and a number ("Zyrk 3", "IN 19"), built only when it is used.
struct Numbered {
  const char* prefix;
  int number;
};

inline QString ToText(const char* text) { return QString::fromLatin1(text); }
inline QString ToText(const char16_t* text) { return QString::fromUtf16(text); }
inline QString ToText(const QString& text) { return text; }
inline QString ToText(int number) { return QString::number(number); }
inline QString ToText(Numbered text) {
  return QLatin1String(text.prefix) + QString::number(text.number);
}

// The checks some numbers pass after the number rule.
// ID_Not_Ready_Seconds beyond two minutes is taken for a typing slip.
inline int NotReadySeconds(int seconds) { return seconds > 120 ? 5 : seconds; }
// Search_Knob_Speed has the five speeds 0..4; anything else is the first.
inline int KnobSpeed(int speed) { return speed < 5 ? std::max(speed, 0) : 0; }
// Search_Knob_Range and Search_Knob_Jog_Speed have three settings each.
inline int ZeroToTwo(int value) { return std::clamp(value, 0, 2); }
// Play_Count_UDF_Field names user field 1..4, or none.
inline int UserFieldOrNone(int field) { return field < 0 || field > 4 ? 0 : field; }
// The Modbus box sits on serial port 1..16.
inline int ModbusComPort(int port) { return port > 16 ? 0 : port; }

inline constexpr Text kText{};
inline constexpr Trimmed kTrimmed{};
inline constexpr Label kLabel{};
inline constexpr ChannelLabel kChannelLabel{};
inline constexpr Number kNumber{};
inline constexpr Flag kFlag{};
inline constexpr TextFlag kTextFlag{};
inline constexpr Colour kColour{};

inline const QString kGeneral = QStringLiteral("General_Settings");

// General_Settings/Unicode_Enabled and Version come first in the file and are read first: they
// decide whether labels are read as byte lists. Version is not kept in the store; a save writes
// the program's and a load hands the file's to the caller.
template <typename V, typename S, typename Version>
void HeaderKeys(V& v, S& s, Version& version) {
  v.Section(kGeneral);
  v("Unicode_Enabled", s.UnicodeMode, "1", kFlag);
  v("Version", version, 0, kNumber);
}

template <typename V, typename S>
void NetworkKeys(V& v, S& s) {
  v.Section(QStringLiteral("Network_Settings"));
  for (int n = 1; n <= kNetworkCardCount; ++n) {
    v(QStringLiteral("Network_Card_%1_IP_Address").arg(n), s.NetworkCardAddresses[n],
      n == 1 ? kDefaultNetworkCard1Address : u"", kText);
  }
  v("Playlist_Server_Allow", s.PlaylistServerAllow, "", kText);
}

// "Zyrk n".
template <typename V, typename C>
void ServerChannelKeys(V& v, C& c, int n) {
  v.Section(Numbered{"Zyrk ", n});
  v("Zyrk_Label", c.Label, Numbered{"Zyrk# ", n}, kChannelLabel);
  v("Zyrk_Key_Lock", c.KeyLock, "0", kFlag);
  v("Zyrk_Nic_Card", c.NicCard, 1, kNumber);
  // Four channels to a server, eight servers on the site's default addresses.
  v("Zyrk_IP_Address", c.IpAddress, DefaultChannelGroupAddress((n - 1) / 4 + 1), kText);
  v("Zyrk_Nic_Card_2", c.NicCard2, 2, kNumber);
  v("Zyrk_IP_Address_2", c.IpAddress2, "", kText);
  v("Zyrk_Port", c.Port, "331", kText);
  v("Zyrk_Channel", c.ServerChannel, (n - 1) % 4 + 1, kNumber);
  v("Zyrk_Source_Router", c.SourceRouter, 1, kNumber);
  v("Zyrk_Source_Input", c.SourceInput, n, kNumber);
  v("Zyrk_Source_Name", c.SourceName, Numbered{"IN ", n}, kText);
  v("Zyrk_Destination_Router", c.DestinationRouter, 1, kNumber);
  v("Zyrk_Destination_Output", c.DestinationOutput, n, kNumber);
  v("Zyrk_Destination_Name", c.DestinationName, Numbered{"OUT ", n}, kText);
  for (int a = 1; a <= kAudioChannelCount; ++a) {
    v(Numbered{"Zyrk_AUDIO_Channel_", a}, c.AudioChannel[a], "32767", kNumber);
  }
  v("Protect_Server", c.ProtectChannel, 0, kNumber);
  v("Background_Color", c.BackgroundColor, "0", kColour);
  v("Tally_GPI", c.TallyGpi, 0, kNumber);
  v("Roll_Key", c.RollKey, 0, kNumber);
  v("Cue_Key", c.CueKey, 0, kNumber);
  v("Cue_Next_Key", c.CueNextKey, 0, kNumber);
  v("Eject_Key", c.EjectKey, 0, kNumber);
  v("Mute_Key", c.MuteKey, 0, kNumber);
  v("Roll_GPI", c.RollGpi, 0, kNumber);
  v("Cue_GPI", c.CueGpi, 0, kNumber);
  v("Cue_Next_GPI", c.CueNextGpi, 0, kNumber);
  v("Play_GPO", c.PlayGpo, 0, kNumber);
}

// The keys a VTR, a router and a GPI device each begin with, named by the section's word:
// <word>_Label, _Key_Lock, _Nic_Card, _IP_Address, _Port and _Number. Device n is number n on a
// device server at the site's default address.
template <typename V, typename D>
void DeviceLinkKeys(V& v, D& d, const char* word, Numbered label, int n) {
  const auto key = [word](const char* name) { return QLatin1String(word) + QLatin1String(name); };
  v(key("_Label"), d.Label, label, kLabel);
  v(key("_Key_Lock"), d.KeyLock, "0", kFlag);
  v(key("_Nic_Card"), d.NicCard, 1, kNumber);
  v(key("_IP_Address"), d.IpAddress, kDefaultDeviceServerAddress, kText);
  v(key("_Port"), d.Port, "890", kText);
  v(key("_Number"), d.Number, n, kNumber);
}

// "VTR n": VTRs sit on router inputs and outputs 17..32.
template <typename V, typename T>
void VtrKeys(V& v, T& t, int n) {
  v.Section(Numbered{"VTR ", n});
  DeviceLinkKeys(v, t, "VTR", Numbered{"VTR# ", n}, n);
  v("VTR_Pre-Roll", t.PreRoll, "00:00:05;00", kText);
  v("VTR_Source_Router", t.SourceRouter, 1, kNumber);
  v("VTR_Source_Input", t.SourceInput, n + 16, kNumber);
  v("VTR_Source_Name", t.SourceName, Numbered{"IN ", n + 16}, kText);
  v("VTR_Destination_Router", t.DestinationRouter, 1, kNumber);
  v("VTR_Destination_Output", t.DestinationOutput, n + 16, kNumber);
  v("VTR_Destination_Name", t.DestinationName, Numbered{"OUT ", n + 16}, kText);
}

// "RTR n".
template <typename V, typename R>
void RouterKeys(V& v, R& r, int n) {
  v.Section(Numbered{"RTR ", n});
  DeviceLinkKeys(v, r, "RTR", Numbered{"Router ", n}, n);
}

template <typename V, typename T>
void TestCenterKeys(V& v, T& t) {
  v.Section(QStringLiteral("TEST_CENTER"));
  v("Auto_Enabled", t.AutoEnabled, "0", kFlag);
  v("Cue_Enabled", t.CueEnabled, "1", kFlag);
  v("DD_Enabled", t.DdEnabled, "1", kFlag);
  v("Play_Enabled", t.PlayEnabled, "0", kFlag);
  v("Router_Number", t.RouterNumber, 1, kNumber);
  v("Destination_Output", t.DestinationOutput, 1, kNumber);
  v("Destination_Name", t.DestinationName, "OUT 1", kText);
}

// "GPI n".
template <typename V, typename G>
void GpiDeviceKeys(V& v, G& g, int n) {
  v.Section(Numbered{"GPI ", n});
  DeviceLinkKeys(v, g, "GPI", Numbered{"GPI ", n}, n);
  for (int o = 1; o <= kGpiOutputLabelCount; ++o) {
    v(QStringLiteral("GPI_Output_%1_Label").arg(o), g.OutputLabel[o], Numbered{"GPI ", o}, kText);
  }
}

// General_Settings after the header: colours (in pairs), default durations, segmenting splits,
// the switches and numbers, then the fonts.
template <typename V, typename S>
void GeneralKeys(V& v, S& s) {
  static const char* const kDodeZizuColours[kColorCount] = {
      "12632256", "9756653", "255", "65280", "8388863", "33023", "16776960", "65535"};
  static const char* const kDurations[kDefaultDurationCount] = {
      "00:00:05;00", "00:00:10;00", "00:00:15;00", "00:00:20;00", "00:00:25;00", "00:00:30;00",
      "00:00:45;00", "00:01:00;00", "00:02:00;00", "00:05:00;00", "00:10:00;00", "00:15:00;00",
      "00:20:00;00", "00:30:00;00", "01:00:00;00", "02:00:00;00"};
  static const char* const kSplits[kSegmentingSplitCount] = {
      "00:00:05;00", "00:00:15;00", "00:00:30;00", "00:01:00;00", "00:10:00;00"};

  v.Section(kGeneral);
  for (int n = 1; n <= kColorCount; ++n) {
    v(Numbered{"DodeZizu_Color_", n}, s.DodeZizuColors[n], kDodeZizuColours[n - 1], kColour);
    v(Numbered{"Other_Color_", n}, s.OtherColors[n], n == 1 ? "16776960" : "12632256", kColour);
  }
  for (int n = 1; n <= kDefaultDurationCount; ++n) {
    v(Numbered{"Default_Duration_", n}, s.DefaultDurations[n], kDurations[n - 1], kText);
  }
  for (int n = 1; n <= kSegmentingSplitCount; ++n) {
    v(Numbered{"Segmenting_Split_", n}, s.SegmentingSplits[n], kSplits[n - 1], kText);
  }
  v("Banner", s.BannerText, "", kTrimmed);
  v("Zyrk_Max_Record_Duration", s.ZyrkMaxRecordHours, 5, kNumber);
  v("Zyrk_UDP_Address", s.ZyrkUdpAddress, "1", kText);
  v("Video_Standard", s.IsPal, "NTSC", Words{"PAL", "NTSC"});
  v("Non_Dos_ID", s.NonDosIdFilter, "1", kTextFlag);
  v("Non_Dos_Other", s.NonDosOtherFilter, "0", kTextFlag);
  // Set in the file by hand only.
  v.ReadOnly("Extend_Record", s.ExtendRecord, "0", kFlag);
  v("ID_Not_Ready_Seconds", s.IdNotReadySeconds, 3, Number{NotReadySeconds});
  v("Search_Knob_Enabled", s.SearchKnobEnabled, "0", kFlag);
  v("Search_Knob_Type", s.SearchKnobType, "0", kFlag);
  v("Search_Knob_Speed", s.SearchKnobSpeed, 2, Number{KnobSpeed});
  v("Search_Knob_Range", s.SearchKnobRange, 0, Number{ZeroToTwo});
  v("Search_Knob_Jog_Speed", s.SearchKnobJogSpeed, 0, Number{ZeroToTwo});
  v("Search_Knob_Com_Port", s.SearchKnobComPort, 2, kNumber);
  v("Search_Knob_Auto", s.SearchKnobAuto, "1", kFlag);
  v("T_Bar_Enabled", s.TBarEnabled, "1", kFlag);
  v("Allow_Multiple_Apps", s.AllowMultipleApps, "0", kTextFlag);
  v("DTA_Arkivo", s.DtaArkivoEnabled, "0", kFlag);
  v("Arkivo_Records", s.ArkivoRecordsIndex, 7, kNumber);
  v("Crash_Record_Prefix", s.CrashRecordPrefix, "0", kFlag);
  v("Show_Roll_Master", s.ShowRollMaster, "0", kFlag);
  v("Allow_HD_On_SD", s.AllowHdOnSd, "1", kFlag);
  v("Allow_SD_On_HD", s.AllowSdOnHd, "1", kFlag);
  v("Cue_Back_Time", s.CueBackTime, "00:00:10;00", kText);
  v("Cue_Back_TOD", s.CueBackTod, "0", kFlag);
  v("Store_Banks_With_ID", s.StoreBanksWithId, "0", kFlag);
  v("Bank_Recall", s.BankRecall, 0, kNumber);
  v("Play_Count_UDF_Field", s.PlayCountUdfField, 1, Number{UserFieldOrNone});
  v("GUI_Quad", s.GuiQuad, "0", kFlag);
  v("Sync_PC_Clock", s.SyncPcClock, "0", kFlag);
  for (int n = 1; n <= kFontSlotCount; ++n) {
    v(Numbered{"Font_Name_", n}, s.FontNames[n], n == 1 ? "Arial Narrow" : "MS Sans Serif", kText);
  }
  for (int n = 1; n <= kFontSlotCount; ++n) {
    v(Numbered{"Font_Size_", n}, s.FontSizes[n], n == 1 ? 10 : 8, kNumber);
  }
  for (int n = 1; n <= kFontSlotCount; ++n) {
    v(Numbered{"Font_Bold_", n}, s.FontBold[n], n == 3 ? "1" : "0", kTextFlag);
    v(Numbered{"Font_Italic_", n}, s.FontItalic[n], "0", kTextFlag);
  }
}

// Filter names, then row by row the columns and texts of filters 1..8.
template <typename V, typename S>
void MediaFilterKeys(V& v, S& s) {
  v.Section(QStringLiteral("DodeZizu_Filters"));
  for (int f = 1; f <= kMediaFilterCount; ++f) {
    v(Numbered{"Name ", f}, s.MediaFilter[f].Name, Numbered{"Filter ", f}, kLabel);
  }
  for (int row = 1; row <= kMediaFilterRowCount; ++row) {
    for (int f = 1; f <= kMediaFilterCount; ++f) {
      v(QStringLiteral("Column_%1_%2").arg(f).arg(row), s.MediaFilter[f].Column[row], 0, kNumber);
    }
    for (int f = 1; f <= kMediaFilterCount; ++f) {
      v(QStringLiteral("Filter_%1_%2").arg(f).arg(row), s.MediaFilter[f].Text[row], "", kLabel);
    }
  }
}

template <typename V, typename S>
void UserFieldTitleKeys(V& v, S& s) {
  v.Section(QStringLiteral("Zumar_Settings"));
  for (int n = 1; n <= kUserFieldCount; ++n) {
    v(Numbered{"User_Field_Title", n}, s.UserFieldTitles[n], Numbered{"User Field #", n}, kLabel);
  }
}

// The knob's 20 keys: Zyrk_Button43 is read but never written, and VTR and RTR buttons 21..42
// are written but never read.
template <typename V, typename S>
void KnobMapKeys(V& v, S& s) {
  static const int kZyrk[20] = {8,  29, 1,  22, 26, 17, 16, 5, 9,  10,
                                11, 13, 12, 6,  18, 2,  15, 4, 19, 0};
  static const int kVtr[20] = {7,  19, 21, 22, 23, 15, 14, 20, 8,  4,
                               12, 11, 10, 5,  16, 1,  13, 3,  17, 6};
  static const int kRtr[20] = {7, 7, 2, 1, 4, 3, 6, 5, 0, 0, 0, 0, 0, 8, 9, 10, 11, 12, 13, 14};
  v.Section(QStringLiteral("Search_Knob"));
  for (int b = 1; b < kKnobButtonCount; ++b) {
    v(Numbered{"Zyrk_Button", b}, s.ZyrkButtonMap[b], b <= 20 ? kZyrk[b - 1] : 0, kNumber);
  }
  v.ReadOnly(Numbered{"Zyrk_Button", kKnobButtonCount}, s.ZyrkButtonMap[kKnobButtonCount], 0,
             kNumber);
  for (int b = 1; b < kKnobButtonCount; ++b) {
    if (b <= 20) {
      v(Numbered{"VTR_Button", b}, s.VtrButtonMap[b], kVtr[b - 1], kNumber);
    } else {
      v.WriteOnly(Numbered{"VTR_Button", b}, s.VtrButtonMap[b], kNumber);
    }
  }
  for (int b = 1; b < kKnobButtonCount; ++b) {
    if (b <= 20) {
      v(Numbered{"RTR_Button", b}, s.RtrButtonMap[b], kRtr[b - 1], kNumber);
    } else {
      v.WriteOnly(Numbered{"RTR_Button", b}, s.RtrButtonMap[b], kNumber);
    }
  }
}

// "Cadmere_n".
template <typename V, typename P>
void PlaylistKeys(V& v, P& p, int n) {
  v.Section(Numbered{"Cadmere_", n});
  v("Label", p.Label, Numbered{"Play List ", n}, kTrimmed);
  v("First_Zyrk", p.FirstZyrk, 0, kNumber);
  v("Second_Zyrk", p.SecondZyrk, 0, kNumber);
  v("Third_Zyrk", p.ThirdZyrk, 0, kNumber);
  v("Fourth_Zyrk", p.FourthZyrk, 0, kNumber);
  v("Roll_Key", p.RollKey, 0, kNumber);
  v("Cue_Key", p.CueKey, 0, kNumber);
  v("Start_Key", p.StartKey, 24, kNumber);
  v("Device_Key", p.DeviceKey, 42, kNumber);
  v("Pause_Key", p.PauseKey, 39, kNumber);
  v("Tally_Key", p.TallyKey, 43, kNumber);
  v("Ripple_Key", p.RippleKey, 41, kNumber);
  v("Roll_Top_GPI", p.RollTopGpi, 0, kNumber);
  v("Roll_GPI", p.RollGpi, 0, kNumber);
  v("Cue_GPI", p.CueGpi, 0, kNumber);
  v("Roll_Order", p.RollOrder, 0, kNumber);
  v("Preview_Zyrk", p.PreviewZyrk, 0, kNumber);
  v("Preview_Cue_Key", p.PreviewCueKey, 0, kNumber);
  v("News_Room", p.NewsRoom, "0", kFlag);
  v("Auto_Roll", p.AutoRoll, "0", kFlag);
  v("Auto_Advance", p.AutoAdvance, "0", kFlag);
  v("Manual_Start", p.ManualStart, "1", kFlag);
  v("Tally_Enable", p.TallyEnable, "1", kFlag);
  v("Ripple_Enable", p.RippleEnable, "0", kFlag);
  v("Done_Advance", p.DoneAdvance, "1", kFlag);
  v("Time_Code_Duration", p.TimeCodeDuration, "1", kFlag);
  v("Show_TC_Banks", p.ShowTcBanks, "0", kFlag);
  v("Pre_Roll", p.PreRoll, 0, kNumber);
  v("End_Warning", p.EndWarning, 0, kNumber);
  v("Pulse_OffSet", p.PulseOffSet, 0, kNumber);
  v("Pulse_Master_GPO", p.PulseMasterGpo, 0, kNumber);
  v("Router", p.Router, 0, kNumber);
  v("Router_Output", p.RouterOutput, 0, kNumber);
  v("Router_OffSet", p.RouterOffSet, 0, kNumber);
  v("News_System", p.NewsSystem, 1, kNumber);
  v("News_Path", p.NewsPath, "C:\\", kTrimmed);
  v("ID_Start_Byte", p.IdStartByte, 1, kNumber);
  v("ID_Length", p.IdLength, 32, kNumber);
  v("Status_Return", p.StatusReturn, "1", kFlag);
}

// Cadmere_Keys, Mode, Tally, Tally_Buttons and Clip_Conjoin.
template <typename V, typename S>
void ModeKeys(V& v, S& s) {
  v.Section(QStringLiteral("Cadmere_Keys"));
  v("Ctrl_Delete", s.CtrlDelete, "0", kFlag);
  v.Section(QStringLiteral("Mode"));
  v("Harnow_Enabled", s.HarnowEnabled, "1", kFlag);
  v("Backup_Enabled", s.BackupEnabled, "0", kFlag);
  v("Clip_Sync_Enabled", s.ClipSyncEnabled, "0", kFlag);
  v.Section(QStringLiteral("Tally"));
  v("Enabled", s.TallyEnabled, "1", kFlag);
  v.Section(QStringLiteral("Tally_Buttons"));
  v("Enabled", s.TallyButtonsEnabled, "0", kFlag);
  v.Section(QStringLiteral("Clip_Conjoin"));
  v("Append", s.ClipConjoinSuffix, "-CC", kTrimmed);
}

template <typename V, typename M>
void MultiPointKeys(V& v, M& m) {
  v.Section(QStringLiteral("MultiPoint"));
  for (int n = 1; n <= kMultiPointShortcutCount; ++n) {
    v(Numbered{"Shortcut_Key_", n}, m.ShortcutKey[n], 0, kNumber);
  }
  v("GPI_Out_1", m.GpiOut1, 0, kNumber);
  v("GPI_Out_2", m.GpiOut2, 0, kNumber);
  v("GPI_Out_3", m.GpiOut3, 0, kNumber);
  v("GPI_Frames", m.GpiFrames, 0, kNumber);
  v("Mix_Frames", m.MixFrames, 7, kNumber);
  v("Boot_Mix", m.BootMix, "0", kFlag);
  v("Mix_Stop", m.MixStop, "0", kFlag);
  v("Mark_Duration", m.MarkDuration, "00:00:30;00", kTrimmed);
}

// QC, iNews and News_Link.
template <typename V, typename S>
void NewsKeys(V& v, S& s) {
  v.Section(QStringLiteral("QC"));
  v("Router_Enabled", s.QcSettings.RouterEnabled, "0", kFlag);
  v("Router_Num", s.QcSettings.RouterNum, 1, kNumber);
  v("Router_Des", s.QcSettings.RouterDes, 0, kNumber);
  v("Router_Des_Label", s.QcSettings.RouterDesLabel, "0", kTrimmed);
  v("Overlay", s.QcSettings.Overlay, "0", kFlag);
  v.Section(QStringLiteral("iNews"));
  v("PBX_Enabled", s.INewsSettings.PbxEnabled, "0", kFlag);
  v("ID_Length", s.INewsSettings.IdLength, 32, kNumber);
  v("Show_All", s.INewsSettings.ShowAll, "0", kFlag);
  v("Unicode", s.INewsSettings.Unicode, "1", kFlag);
  v.Section(QStringLiteral("News_Link"));
  v("Allow_Multi_Link", s.NewsLinkSettings.AllowMultiLink, "0", kFlag);
}

template <typename V, typename M>
void MosKeys(V& v, M& m) {
  v.Section(QStringLiteral("MOS"));
  v("Enable", m.Enable, "0", kFlag);
  v("MOS_ID", m.MosId, "", kText);
  v("NCS_ID", m.NcsId, "", kText);
  v("NMG_IP", m.NmgIp, "", kText);
  v("NMG_PORT", m.NmgPort, "10591", kText);
  v("Log_Enable", m.LogEnable, "0", kFlag);
}

template <typename V, typename R>
void ReplayKeys(V& v, R& r) {
  v.Section(QStringLiteral("Replay_Settings"));
  v("Font_Name", r.FontName, "Arial Narrow", kText);
  v("Font_Size", r.FontSize, 12, kNumber);
  v("Font_Bold", r.FontBold, "1", kTextFlag);
  v("Font_Italic", r.FontItalic, "0", kTextFlag);
  for (int n = 1; n <= kReplayAngleCount; ++n) {
    v(Numbered{"Ingest_Server_", n}, r.IngestServer[n], 0, kNumber);
  }
  for (int n = 1; n <= kReplayAngleCount; ++n) {
    v(Numbered{"Playout_Server_", n}, r.PlayoutServer[n], 0, kNumber);
  }
  for (int n = 1; n <= kReplayAngleCount; ++n) {
    v(Numbered{"Angle_Names_", n}, r.AngleNames[n], Numbered{"Angle ", n}, kText);
  }
  for (int n = 1; n <= kReplayAngleCount; ++n) {
    v(Numbered{"Remote_Names_", n}, r.RemoteNames[n], Numbered{"Remote ", n}, kText);
    v(Numbered{"Remote_IP_", n}, r.RemoteIp[n], "", kText);
  }
  v("Subclip_Prefix", r.SubclipPrefix, "", kText);
  v("Subclip_Append", r.SubclipAppend, "", kText);
  v("Mark_Out", r.MarkOut, "00:00:30;00", kText);
  v("Meta-Data_Angle1", r.MetaDataAngle1, "1", kTextFlag);
  v("Mark_In_On_Jog", r.MarkInOnJog, "0", kTextFlag);
  v("Mark_In_Auto_Save", r.MarkInAutoSave, "0", kTextFlag);
  v("Mark_In_On_Out", r.MarkInOnOut, "0", kTextFlag);
}

// VedEvuvo_Settings and Fast_SubClip (buttons A..H as 1..8).
template <typename V, typename S>
void SubClipKeys(V& v, S& s) {
  v.Section(QStringLiteral("VedEvuvo_Settings"));
  v("Com_Port", s.VedEvuvoSettings.ComPort, 0, StrictNumber{ModbusComPort});
  v("ModBus_Address", s.VedEvuvoSettings.ModBusAddress, 247, StrictNumber{});
  v.Section(QStringLiteral("Fast_SubClip"));
  auto& f = s.FastSubClipSettings;
  for (int n = 1; n <= kFastSubClipCount; ++n) {
    v(QStringLiteral("Sub_%1_In").arg(QChar(u'A' + (n - 1))), f.SubIn[n],
      QStringLiteral("00:00:%1;00").arg(5 * n, 2, 10, QChar(u'0')), kTrimmed);
  }
  for (int n = 1; n <= kFastSubClipCount; ++n) {
    v(QStringLiteral("Sub_%1_Out").arg(QChar(u'A' + (n - 1))), f.SubOut[n], "00:00:05;00",
      kTrimmed);
  }
  v("Alt_Goto_In", f.AltGotoIn, "00:00:05;00", kTrimmed);
  v("Alt_Goto_Out", f.AltGotoOut, "00:00:05;00", kTrimmed);
}

template <typename V, typename S>
void SerialPortKeys(V& v, S& s) {
  v.Section(QStringLiteral("Serial_Ports"));
  for (int n = 1; n <= kSerialPortCount; ++n) {
    v(Numbered{"Com_Port_", n}, s.SerialPortDevices[n], Numbered{"/dev/ttyS", n - 1}, kTrimmed);
  }
}

// Every key SaveSettings writes after the header, in the save order.
template <typename V, typename S>
void StoreKeys(V& v, S& s) {
  NetworkKeys(v, s);
  for (int n = 1; n <= kServerChannelCount; ++n) {
    ServerChannelKeys(v, s.ServerChannelSettings[n], n);
  }
  for (int n = 1; n <= kVtrCount; ++n) VtrKeys(v, s.VtrSettings[n], n);
  for (int n = 1; n <= kRouterCount; ++n) RouterKeys(v, s.RouterSettings[n], n);
  TestCenterKeys(v, s.TestCenterSettings);
  for (int n = 1; n <= kGpiDeviceCount; ++n) GpiDeviceKeys(v, s.GpiDeviceSettings[n], n);
  GeneralKeys(v, s);
  MediaFilterKeys(v, s);
  UserFieldTitleKeys(v, s);
  KnobMapKeys(v, s);
  v.Section(QStringLiteral("DodeZizu_Settings"));
  v("8_Byte_Mode_Only", s.EightByteModeOnly, "0", kFlag);
  for (int n = 1; n <= kPlaylistCount; ++n) PlaylistKeys(v, s.PlaylistSettings[n], n);
  ModeKeys(v, s);
  v.Section(QStringLiteral("MediaList"));
  for (int n = 1; n <= kMediaListPanelCount; ++n) {
    v(Numbered{"Default_Server_", n}, s.MediaListSettings.DefaultServer[n], n, kNumber);
  }
  MultiPointKeys(v, s.MultiPointSettings);
  NewsKeys(v, s);
  MosKeys(v, s.MosSettings);
  ReplayKeys(v, s.ReplaySettings);
  SubClipKeys(v, s);
  SerialPortKeys(v, s);
}

// Keys the load reads but SaveSettings leaves alone, each with a writer of its own.
// Written by SaveUserFieldTitleFiles, as held.
template <typename V, typename S>
void UserFieldTitleFileKeys(V& v, S& s) {
  v.Section(QStringLiteral("Zumar_Settings"));
  for (int n = 1; n <= kUserFieldCount; ++n) {
    v(Numbered{"User_Field_Title_File", n}, s.UserFieldTitleFiles[n], "", kText);
  }
}
// Written by SaveAutoSaveDate.
template <typename V, typename G>
void AutoSaveDateKeys(V& v, G& g) {
  v.Section(QStringLiteral("General_Data"));
  v("MultiPoint_Auto_Save", g.MultiPointAutoSave, "", kText);
}

}  // namespace foundation::settings_keys
