#include <QString>
#include <algorithm>
#include <cmath>

#include "console/foundation/byte_list.h"
#include "console/foundation/settings_rules.h"
#include "console/foundation/settings_store.h"
#include "platform/ini_qt.h"

namespace foundation {
namespace {

QString Num(int n) { return QString::number(n); }

// Reads keys of one loaded document by the conversion rules.
class Reader {
 public:
  explicit Reader(const platform::IniFile& ini) : ini_(ini) {}

  void set_byte_lists(bool on) { byte_lists_ = on; }

  QString Raw(const QString& section, const QString& key, const QString& def) const {
    return ini_.Read(section, key, def);
  }
  QString Text(const QString& section, const QString& key, const QString& def) const {
    return TextRule(Raw(section, key, def));
  }
  // A label: plain text, or under byte-list reading a byte list whose default is the byte list
  // of the plain default, so that a missing key still gives the plain default.
  QString Label(const QString& section, const QString& key, const QString& def) const {
    if (!byte_lists_) return Text(section, key, def);
    return DecodeByteList(Text(section, key, EncodeByteList(def)));
  }
  std::int16_t Number(const QString& section, const QString& key, const QString& def) const {
    return NumberRule(Raw(section, key, def));
  }
  std::int16_t Number(const QString& section, const QString& key, int def) const {
    return Number(section, key, Num(def));
  }
  std::int32_t LongNumber(const QString& section, const QString& key, const QString& def) const {
    return LongNumberRule(Raw(section, key, def));
  }
  bool NumericFlag(const QString& section, const QString& key, const QString& def) const {
    return NumericFlagRule(Raw(section, key, def));
  }
  bool TextFlag(const QString& section, const QString& key, const QString& def) const {
    return TextFlagRule(Raw(section, key, def));
  }
  double Colour(const QString& section, const QString& key, const QString& def) const {
    return ColourRule(Raw(section, key, def));
  }
  // A value that must be a number as a whole; one that is not keeps the default's value.
  std::int16_t StrictNumber(const QString& section, const QString& key, int def) const {
    return StrictNumberRule(Raw(section, key, Num(def))).value_or(static_cast<std::int16_t>(def));
  }

 private:
  const platform::IniFile& ini_;
  bool byte_lists_ = false;
};

const QString kGeneral = QStringLiteral("General_Settings");

void LoadNetwork(const Reader& r, SettingsStore& s) {
  const QString sec = QStringLiteral("Network_Settings");
  for (int n = 1; n <= kNetworkCardCount; ++n) {
    const QString def = n == 1 ? QString::fromUtf16(kDefaultNetworkCard1Address) : QString();
    s.NetworkCardAddresses[n] =
        r.Text(sec, QStringLiteral("Network_Card_%1_IP_Address").arg(n), def);
  }
  s.PlaylistServerAllow = r.Text(sec, QStringLiteral("Playlist_Server_Allow"), QString());
}

void LoadServerChannels(const Reader& r, SettingsStore& s) {
  for (int n = 1; n <= kServerChannelCount; ++n) {
    const QString sec = QStringLiteral("Zyrk ") + Num(n);
    ServerChannelSettings& c = s.ServerChannelSettings[n];
    c.Label = r.Label(sec, QStringLiteral("Zyrk_Label"), QStringLiteral("Zyrk# ") + Num(n));
    c.KeyLock = r.NumericFlag(sec, QStringLiteral("Zyrk_Key_Lock"), QStringLiteral("0"));
    c.NicCard = r.Number(sec, QStringLiteral("Zyrk_Nic_Card"), 1);
    c.NicCard2 = r.Number(sec, QStringLiteral("Zyrk_Nic_Card_2"), 2);
    c.IpAddress =
        r.Text(sec, QStringLiteral("Zyrk_IP_Address"), DefaultChannelGroupAddress((n - 1) / 4 + 1));
    c.IpAddress2 = r.Text(sec, QStringLiteral("Zyrk_IP_Address_2"), QString());
    c.ServerChannel = r.Number(sec, QStringLiteral("Zyrk_Channel"), (n - 1) % 4 + 1);
    c.Port = r.Text(sec, QStringLiteral("Zyrk_Port"), QStringLiteral("331"));
    c.SourceRouter = r.Number(sec, QStringLiteral("Zyrk_Source_Router"), 1);
    c.SourceInput = r.Number(sec, QStringLiteral("Zyrk_Source_Input"), n);
    c.SourceName = r.Text(sec, QStringLiteral("Zyrk_Source_Name"), QStringLiteral("IN ") + Num(n));
    c.DestinationRouter = r.Number(sec, QStringLiteral("Zyrk_Destination_Router"), 1);
    c.DestinationOutput = r.Number(sec, QStringLiteral("Zyrk_Destination_Output"), n);
    c.DestinationName =
        r.Text(sec, QStringLiteral("Zyrk_Destination_Name"), QStringLiteral("OUT ") + Num(n));
    for (int a = 1; a <= kAudioChannelCount; ++a) {
      c.AudioChannel[a] = r.LongNumber(sec, QStringLiteral("Zyrk_AUDIO_Channel_") + Num(a),
                                       QStringLiteral("32767"));
    }
    c.ProtectChannel = r.Number(sec, QStringLiteral("Protect_Server"), 0);
    c.BackgroundColor = r.Colour(sec, QStringLiteral("Background_Color"), QStringLiteral("0"));
    c.TallyGpi = r.Number(sec, QStringLiteral("Tally_GPI"), 0);
    c.RollKey = r.Number(sec, QStringLiteral("Roll_Key"), 0);
    c.CueKey = r.Number(sec, QStringLiteral("Cue_Key"), 0);
    c.CueNextKey = r.Number(sec, QStringLiteral("Cue_Next_Key"), 0);
    c.EjectKey = r.Number(sec, QStringLiteral("Eject_Key"), 0);
    c.MuteKey = r.Number(sec, QStringLiteral("Mute_Key"), 0);
    c.RollGpi = r.Number(sec, QStringLiteral("Roll_GPI"), 0);
    c.CueGpi = r.Number(sec, QStringLiteral("Cue_GPI"), 0);
    c.CueNextGpi = r.Number(sec, QStringLiteral("Cue_Next_GPI"), 0);
    c.PlayGpo = r.Number(sec, QStringLiteral("Play_GPO"), 0);
  }
}

void LoadDevices(const Reader& r, SettingsStore& s) {
  const QString device_server = QString::fromUtf16(kDefaultDeviceServerAddress);
  for (int n = 1; n <= kVtrCount; ++n) {
    const QString sec = QStringLiteral("VTR ") + Num(n);
    VtrSettings& v = s.VtrSettings[n];
    v.Label = r.Label(sec, QStringLiteral("VTR_Label"), QStringLiteral("VTR# ") + Num(n));
    v.KeyLock = r.NumericFlag(sec, QStringLiteral("VTR_Key_Lock"), QStringLiteral("0"));
    v.NicCard = r.Number(sec, QStringLiteral("VTR_Nic_Card"), 1);
    v.IpAddress = r.Text(sec, QStringLiteral("VTR_IP_Address"), device_server);
    v.Port = r.Text(sec, QStringLiteral("VTR_Port"), QStringLiteral("890"));
    v.Number = r.Number(sec, QStringLiteral("VTR_Number"), n);
    v.PreRoll = r.Text(sec, QStringLiteral("VTR_Pre-Roll"), QStringLiteral("00:00:05;00"));
    v.SourceRouter = r.Number(sec, QStringLiteral("VTR_Source_Router"), 1);
    v.SourceInput = r.Number(sec, QStringLiteral("VTR_Source_Input"), n + 16);
    v.SourceName =
        r.Text(sec, QStringLiteral("VTR_Source_Name"), QStringLiteral("IN ") + Num(n + 16));
    v.DestinationRouter = r.Number(sec, QStringLiteral("VTR_Destination_Router"), 1);
    v.DestinationOutput = r.Number(sec, QStringLiteral("VTR_Destination_Output"), n + 16);
    v.DestinationName =
        r.Text(sec, QStringLiteral("VTR_Destination_Name"), QStringLiteral("OUT ") + Num(n + 16));
  }
  for (int n = 1; n <= kRouterCount; ++n) {
    const QString sec = QStringLiteral("RTR ") + Num(n);
    RouterSettings& t = s.RouterSettings[n];
    t.Label = r.Label(sec, QStringLiteral("RTR_Label"), QStringLiteral("Router ") + Num(n));
    t.KeyLock = r.NumericFlag(sec, QStringLiteral("RTR_Key_Lock"), QStringLiteral("0"));
    t.NicCard = r.Number(sec, QStringLiteral("RTR_Nic_Card"), 1);
    t.IpAddress = r.Text(sec, QStringLiteral("RTR_IP_Address"), device_server);
    t.Port = r.Text(sec, QStringLiteral("RTR_Port"), QStringLiteral("890"));
    t.Number = r.Number(sec, QStringLiteral("RTR_Number"), n);
  }
  {
    const QString sec = QStringLiteral("TEST_CENTER");
    TestCenterSettings& t = s.TestCenterSettings;
    t.AutoEnabled = r.NumericFlag(sec, QStringLiteral("Auto_Enabled"), QStringLiteral("0"));
    t.CueEnabled = r.NumericFlag(sec, QStringLiteral("Cue_Enabled"), QStringLiteral("1"));
    t.DdEnabled = r.NumericFlag(sec, QStringLiteral("DD_Enabled"), QStringLiteral("1"));
    t.PlayEnabled = r.NumericFlag(sec, QStringLiteral("Play_Enabled"), QStringLiteral("0"));
    t.RouterNumber = r.Number(sec, QStringLiteral("Router_Number"), 1);
    t.DestinationOutput = r.Number(sec, QStringLiteral("Destination_Output"), 1);
    t.DestinationName = r.Text(sec, QStringLiteral("Destination_Name"), QStringLiteral("OUT 1"));
  }
  for (int n = 1; n <= kGpiDeviceCount; ++n) {
    const QString sec = QStringLiteral("GPI ") + Num(n);
    GpiDeviceSettings& g = s.GpiDeviceSettings[n];
    g.Label = r.Label(sec, QStringLiteral("GPI_Label"), QStringLiteral("GPI ") + Num(n));
    g.KeyLock = r.NumericFlag(sec, QStringLiteral("GPI_Key_Lock"), QStringLiteral("0"));
    g.NicCard = r.Number(sec, QStringLiteral("GPI_Nic_Card"), 1);
    g.IpAddress = r.Text(sec, QStringLiteral("GPI_IP_Address"), device_server);
    g.Port = r.Text(sec, QStringLiteral("GPI_Port"), QStringLiteral("890"));
    g.Number = r.Number(sec, QStringLiteral("GPI_Number"), n);
    for (int o = 1; o <= kGpiOutputLabelCount; ++o) {
      g.OutputLabel[o] = r.Text(sec, QStringLiteral("GPI_Output_%1_Label").arg(o),
                                QStringLiteral("GPI ") + Num(o));
    }
  }
}

void LoadMediaFilters(const Reader& r, SettingsStore& s) {
  const QString sec = QStringLiteral("DodeZizu_Filters");
  for (int f = 1; f <= kMediaFilterCount; ++f) {
    s.MediaFilter[f].Name =
        r.Label(sec, QStringLiteral("Name ") + Num(f), QStringLiteral("Filter ") + Num(f));
  }
  for (int row = 1; row <= kMediaFilterRowCount; ++row) {
    for (int f = 1; f <= kMediaFilterCount; ++f) {
      s.MediaFilter[f].Column[row] =
          r.Number(sec, QStringLiteral("Column_%1_%2").arg(f).arg(row), 0);
    }
    for (int f = 1; f <= kMediaFilterCount; ++f) {
      s.MediaFilter[f].Text[row] =
          r.Label(sec, QStringLiteral("Filter_%1_%2").arg(f).arg(row), QString());
    }
  }
}

void LoadDisplayColoursAndTimes(const Reader& r, SettingsStore& s) {
  static const char* const kDodeZizuDefaults[kColorCount] = {
      "12632256", "9756653", "255", "65280", "8388863", "33023", "16776960", "65535"};
  for (int n = 1; n <= kColorCount; ++n) {
    s.DodeZizuColors[n] = r.Colour(kGeneral, QStringLiteral("DodeZizu_Color_") + Num(n),
                                   QString::fromLatin1(kDodeZizuDefaults[n - 1]));
  }
  for (int n = 1; n <= kColorCount; ++n) {
    s.OtherColors[n] = r.Colour(kGeneral, QStringLiteral("Other_Color_") + Num(n),
                                n == 1 ? QStringLiteral("16776960") : QStringLiteral("12632256"));
  }
  static const char* const kDurations[kDefaultDurationCount] = {
      "00:00:05;00", "00:00:10;00", "00:00:15;00", "00:00:20;00", "00:00:25;00", "00:00:30;00",
      "00:00:45;00", "00:01:00;00", "00:02:00;00", "00:05:00;00", "00:10:00;00", "00:15:00;00",
      "00:20:00;00", "00:30:00;00", "01:00:00;00", "02:00:00;00"};
  for (int n = 1; n <= kDefaultDurationCount; ++n) {
    s.DefaultDurations[n] = r.Text(kGeneral, QStringLiteral("Default_Duration_") + Num(n),
                                   QString::fromLatin1(kDurations[n - 1]));
  }
  static const char* const kSplits[kSegmentingSplitCount] = {
      "00:00:05;00", "00:00:15;00", "00:00:30;00", "00:01:00;00", "00:10:00;00"};
  for (int n = 1; n <= kSegmentingSplitCount; ++n) {
    s.SegmentingSplits[n] = r.Text(kGeneral, QStringLiteral("Segmenting_Split_") + Num(n),
                                   QString::fromLatin1(kSplits[n - 1]));
  }
}

// Search_Knob_Range and Search_Knob_Jog_Speed: 0..2, rounded half to even.
std::uint8_t ZeroToTwo(const QString& value) {
  const double v = LeadingNumber(TextRule(value));
  if (std::isnan(v) || v < 0) return 0;
  if (v > 2) return 2;
  return static_cast<std::uint8_t>(RoundHalfEven(v));
}

void LoadGeneralSwitches(const Reader& r, SettingsStore& s) {
  const QString& g = kGeneral;
  s.BannerText = r.Text(g, QStringLiteral("Banner"), QString());
  s.ZyrkMaxRecordHours = r.Number(g, QStringLiteral("Zyrk_Max_Record_Duration"), 5);
  s.ZyrkUdpAddress = r.Text(g, QStringLiteral("Zyrk_UDP_Address"), QStringLiteral("1"));
  s.IsPal =
      r.Text(g, QStringLiteral("Video_Standard"), QStringLiteral("NTSC")) == QStringLiteral("PAL");
  s.NonDosIdFilter = r.TextFlag(g, QStringLiteral("Non_Dos_ID"), QStringLiteral("1"));
  s.NonDosOtherFilter = r.TextFlag(g, QStringLiteral("Non_Dos_Other"), QStringLiteral("0"));
  s.ExtendRecord = r.NumericFlag(g, QStringLiteral("Extend_Record"), QStringLiteral("0"));
  s.IdNotReadySeconds = r.Number(g, QStringLiteral("ID_Not_Ready_Seconds"), 3);
  if (s.IdNotReadySeconds > 120) s.IdNotReadySeconds = 5;
  s.SearchKnobEnabled =
      r.NumericFlag(g, QStringLiteral("Search_Knob_Enabled"), QStringLiteral("0"));
  s.SearchKnobType = r.NumericFlag(g, QStringLiteral("Search_Knob_Type"), QStringLiteral("0"));
  {
    const std::int16_t speed = r.Number(g, QStringLiteral("Search_Knob_Speed"), 2);
    s.SearchKnobSpeed = speed < 5 ? static_cast<std::uint8_t>(std::max<int>(speed, 0)) : 0;
  }
  s.SearchKnobRange = ZeroToTwo(r.Raw(g, QStringLiteral("Search_Knob_Range"), QStringLiteral("0")));
  s.SearchKnobJogSpeed =
      ZeroToTwo(r.Raw(g, QStringLiteral("Search_Knob_Jog_Speed"), QStringLiteral("0")));
  s.SearchKnobComPort = r.Number(g, QStringLiteral("Search_Knob_Com_Port"), 2);
  s.SearchKnobAuto = r.NumericFlag(g, QStringLiteral("Search_Knob_Auto"), QStringLiteral("1"));
  s.TBarEnabled = r.NumericFlag(g, QStringLiteral("T_Bar_Enabled"), QStringLiteral("1"));
  s.AllowMultipleApps = r.TextFlag(g, QStringLiteral("Allow_Multiple_Apps"), QStringLiteral("0"));
  s.DtaArkivoEnabled = r.NumericFlag(g, QStringLiteral("DTA_Arkivo"), QStringLiteral("0"));
  s.ArkivoRecordsIndex = r.Number(g, QStringLiteral("Arkivo_Records"), 7);
  s.CrashRecordPrefix =
      r.NumericFlag(g, QStringLiteral("Crash_Record_Prefix"), QStringLiteral("0"));
  s.ShowRollMaster = r.NumericFlag(g, QStringLiteral("Show_Roll_Master"), QStringLiteral("0"));
  s.AllowHdOnSd = r.NumericFlag(g, QStringLiteral("Allow_HD_On_SD"), QStringLiteral("1"));
  s.AllowSdOnHd = r.NumericFlag(g, QStringLiteral("Allow_SD_On_HD"), QStringLiteral("1"));
  s.CueBackTime = r.Text(g, QStringLiteral("Cue_Back_Time"), QStringLiteral("00:00:10;00"));
  s.CueBackTod = r.NumericFlag(g, QStringLiteral("Cue_Back_TOD"), QStringLiteral("0"));
  s.StoreBanksWithId = r.NumericFlag(g, QStringLiteral("Store_Banks_With_ID"), QStringLiteral("0"));
  s.BankRecall = r.Number(g, QStringLiteral("Bank_Recall"), 0);
  s.PlayCountUdfField = r.Number(g, QStringLiteral("Play_Count_UDF_Field"), 1);
  if (s.PlayCountUdfField < 0 || s.PlayCountUdfField > 4) s.PlayCountUdfField = 0;
  s.GuiQuad = r.NumericFlag(g, QStringLiteral("GUI_Quad"), QStringLiteral("0"));
  s.SyncPcClock = r.NumericFlag(g, QStringLiteral("Sync_PC_Clock"), QStringLiteral("0"));
}

void LoadFonts(const Reader& r, SettingsStore& s) {
  for (int n = 1; n <= kFontSlotCount; ++n) {
    s.FontNames[n] =
        r.Text(kGeneral, QStringLiteral("Font_Name_") + Num(n),
               n == 1 ? QStringLiteral("Arial Narrow") : QStringLiteral("MS Sans Serif"));
  }
  for (int n = 1; n <= kFontSlotCount; ++n) {
    s.FontSizes[n] = r.Number(kGeneral, QStringLiteral("Font_Size_") + Num(n), n == 1 ? 10 : 8);
  }
  for (int n = 1; n <= kFontSlotCount; ++n) {
    s.FontBold[n] = r.TextFlag(kGeneral, QStringLiteral("Font_Bold_") + Num(n),
                               n == 3 ? QStringLiteral("1") : QStringLiteral("0"));
    s.FontItalic[n] =
        r.TextFlag(kGeneral, QStringLiteral("Font_Italic_") + Num(n), QStringLiteral("0"));
  }
}

void LoadUserFields(const Reader& r, SettingsStore& s) {
  const QString sec = QStringLiteral("Zumar_Settings");
  for (int n = 1; n <= kUserFieldCount; ++n) {
    s.UserFieldTitles[n] = r.Label(sec, QStringLiteral("User_Field_Title") + Num(n),
                                   QStringLiteral("User Field #") + Num(n));
    s.UserFieldTitleFiles[n] =
        r.Text(sec, QStringLiteral("User_Field_Title_File") + Num(n), QString());
  }
}

void LoadKnobMaps(const Reader& r, SettingsStore& s) {
  static const int kZyrk[20] = {8,  29, 1,  22, 26, 17, 16, 5, 9,  10,
                                11, 13, 12, 6,  18, 2,  15, 4, 19, 0};
  static const int kVtr[20] = {7,  19, 21, 22, 23, 15, 14, 20, 8,  4,
                               12, 11, 10, 5,  16, 1,  13, 3,  17, 6};
  static const int kRtr[20] = {7, 7, 2, 1, 4, 3, 6, 5, 0, 0, 0, 0, 0, 8, 9, 10, 11, 12, 13, 14};
  const QString sec = QStringLiteral("Search_Knob");
  s.ZyrkButtonMap.fill(0);
  s.VtrButtonMap.fill(0);
  s.RtrButtonMap.fill(0);
  for (int b = 1; b <= kKnobButtonCount; ++b) {
    s.ZyrkButtonMap[b] =
        r.Number(sec, QStringLiteral("Zyrk_Button") + Num(b), b <= 20 ? kZyrk[b - 1] : 0);
  }
  for (int b = 1; b <= 20; ++b) {
    s.VtrButtonMap[b] = r.Number(sec, QStringLiteral("VTR_Button") + Num(b), kVtr[b - 1]);
  }
  for (int b = 1; b <= 20; ++b) {
    s.RtrButtonMap[b] = r.Number(sec, QStringLiteral("RTR_Button") + Num(b), kRtr[b - 1]);
  }
}

void LoadPlaylists(const Reader& r, SettingsStore& s) {
  for (int n = 1; n <= kPlaylistCount; ++n) {
    const QString sec = QStringLiteral("Cadmere_") + Num(n);
    PlaylistSettings& p = s.PlaylistSettings[n];
    auto num = [&](const char* key, int def) { return r.Number(sec, QLatin1String(key), def); };
    auto flag = [&](const char* key, const char* def) {
      return r.NumericFlag(sec, QLatin1String(key), QLatin1String(def));
    };
    p.Label = r.Text(sec, QStringLiteral("Label"), QStringLiteral("Play List ") + Num(n));
    p.FirstZyrk = num("First_Zyrk", 0);
    p.SecondZyrk = num("Second_Zyrk", 0);
    p.ThirdZyrk = num("Third_Zyrk", 0);
    p.FourthZyrk = num("Fourth_Zyrk", 0);
    p.RollKey = num("Roll_Key", 0);
    p.CueKey = num("Cue_Key", 0);
    p.StartKey = num("Start_Key", 24);
    p.DeviceKey = num("Device_Key", 42);
    p.PauseKey = num("Pause_Key", 39);
    p.TallyKey = num("Tally_Key", 43);
    p.RippleKey = num("Ripple_Key", 41);
    p.RollTopGpi = num("Roll_Top_GPI", 0);
    p.RollGpi = num("Roll_GPI", 0);
    p.CueGpi = num("Cue_GPI", 0);
    p.RollOrder = num("Roll_Order", 0);
    p.PreviewZyrk = num("Preview_Zyrk", 0);
    p.PreviewCueKey = num("Preview_Cue_Key", 0);
    p.NewsRoom = flag("News_Room", "0");
    p.AutoRoll = flag("Auto_Roll", "0");
    p.AutoAdvance = flag("Auto_Advance", "0");
    p.ManualStart = flag("Manual_Start", "1");
    p.TallyEnable = flag("Tally_Enable", "1");
    p.RippleEnable = flag("Ripple_Enable", "0");
    p.DoneAdvance = flag("Done_Advance", "1");
    p.TimeCodeDuration = flag("Time_Code_Duration", "1");
    p.ShowTcBanks = flag("Show_TC_Banks", "0");
    p.PreRoll = num("Pre_Roll", 0);
    p.EndWarning = num("End_Warning", 0);
    p.PulseOffSet = num("Pulse_OffSet", 0);
    p.PulseMasterGpo = num("Pulse_Master_GPO", 0);
    p.Router = num("Router", 0);
    p.RouterOutput = num("Router_Output", 0);
    p.RouterOffSet = num("Router_OffSet", 0);
    p.NewsSystem = num("News_System", 1);
    p.NewsPath = r.Text(sec, QStringLiteral("News_Path"), QStringLiteral("C:\\"));
    p.IdStartByte = num("ID_Start_Byte", 1);
    p.IdLength = num("ID_Length", 32);
    p.StatusReturn = flag("Status_Return", "1");
  }
  s.CtrlDelete = r.NumericFlag(QStringLiteral("Cadmere_Keys"), QStringLiteral("Ctrl_Delete"),
                               QStringLiteral("0"));
}

void LoadModes(const Reader& r, SettingsStore& s) {
  const QString mode = QStringLiteral("Mode");
  s.HarnowEnabled = r.NumericFlag(mode, QStringLiteral("Harnow_Enabled"), QStringLiteral("1"));
  s.ClipSyncEnabled = r.NumericFlag(mode, QStringLiteral("Clip_Sync_Enabled"), QStringLiteral("0"));
  s.BackupEnabled = r.NumericFlag(mode, QStringLiteral("Backup_Enabled"), QStringLiteral("0"));
  s.TallyEnabled =
      r.NumericFlag(QStringLiteral("Tally"), QStringLiteral("Enabled"), QStringLiteral("1"));
  s.TallyButtonsEnabled = r.NumericFlag(QStringLiteral("Tally_Buttons"), QStringLiteral("Enabled"),
                                        QStringLiteral("0"));
  s.ClipConjoinSuffix =
      r.Text(QStringLiteral("Clip_Conjoin"), QStringLiteral("Append"), QStringLiteral("-CC"));
}

void LoadFeatures(const Reader& r, SettingsStore& s) {
  for (int n = 1; n <= kMediaListPanelCount; ++n) {
    s.MediaListSettings.DefaultServer[n] =
        r.Number(QStringLiteral("MediaList"), QStringLiteral("Default_Server_") + Num(n), n);
  }
  {
    const QString sec = QStringLiteral("MultiPoint");
    MultiPointSettings& m = s.MultiPointSettings;
    for (int n = 1; n <= kMultiPointShortcutCount; ++n) {
      m.ShortcutKey[n] = r.Number(sec, QStringLiteral("Shortcut_Key_") + Num(n), 0);
    }
    m.GpiOut1 = r.Number(sec, QStringLiteral("GPI_Out_1"), 0);
    m.GpiOut2 = r.Number(sec, QStringLiteral("GPI_Out_2"), 0);
    m.GpiOut3 = r.Number(sec, QStringLiteral("GPI_Out_3"), 0);
    m.GpiFrames = r.Number(sec, QStringLiteral("GPI_Frames"), 0);
    m.MixFrames = r.Number(sec, QStringLiteral("Mix_Frames"), 7);
    m.BootMix = r.NumericFlag(sec, QStringLiteral("Boot_Mix"), QStringLiteral("0"));
    m.MixStop = r.NumericFlag(sec, QStringLiteral("Mix_Stop"), QStringLiteral("0"));
    m.MarkDuration = r.Text(sec, QStringLiteral("Mark_Duration"), QStringLiteral("00:00:30;00"));
  }
  s.GeneralDataSettings.MultiPointAutoSave =
      r.Text(QStringLiteral("General_Data"), QStringLiteral("MultiPoint_Auto_Save"), QString());
  {
    const QString sec = QStringLiteral("QC");
    QcSettings& q = s.QcSettings;
    q.RouterEnabled = r.NumericFlag(sec, QStringLiteral("Router_Enabled"), QStringLiteral("0"));
    q.RouterNum = r.Number(sec, QStringLiteral("Router_Num"), 1);
    q.RouterDes = r.Number(sec, QStringLiteral("Router_Des"), 0);
    q.RouterDesLabel = r.Text(sec, QStringLiteral("Router_Des_Label"), QStringLiteral("0"));
    q.Overlay = r.NumericFlag(sec, QStringLiteral("Overlay"), QStringLiteral("0"));
  }
  {
    const QString sec = QStringLiteral("iNews");
    INewsSettings& i = s.INewsSettings;
    i.PbxEnabled = r.NumericFlag(sec, QStringLiteral("PBX_Enabled"), QStringLiteral("0"));
    i.IdLength = r.Number(sec, QStringLiteral("ID_Length"), 32);
    i.ShowAll = r.NumericFlag(sec, QStringLiteral("Show_All"), QStringLiteral("0"));
    i.Unicode = r.NumericFlag(sec, QStringLiteral("Unicode"), QStringLiteral("1"));
  }
  s.NewsLinkSettings.AllowMultiLink = r.NumericFlag(
      QStringLiteral("News_Link"), QStringLiteral("Allow_Multi_Link"), QStringLiteral("0"));
  {
    const QString sec = QStringLiteral("MOS");
    MosSettings& m = s.MosSettings;
    m.Enable = r.NumericFlag(sec, QStringLiteral("Enable"), QStringLiteral("0"));
    m.MosId = r.Text(sec, QStringLiteral("MOS_ID"), QString());
    m.NcsId = r.Text(sec, QStringLiteral("NCS_ID"), QString());
    m.NmgIp = r.Text(sec, QStringLiteral("NMG_IP"), QString());
    m.NmgPort = r.Text(sec, QStringLiteral("NMG_PORT"), QStringLiteral("10591"));
    m.LogEnable = r.NumericFlag(sec, QStringLiteral("Log_Enable"), QStringLiteral("0"));
  }
  {
    const QString sec = QStringLiteral("Replay_Settings");
    ReplaySettings& p = s.ReplaySettings;
    p.FontName = r.Text(sec, QStringLiteral("Font_Name"), QStringLiteral("Arial Narrow"));
    p.FontSize = r.Number(sec, QStringLiteral("Font_Size"), 12);
    p.FontBold = r.TextFlag(sec, QStringLiteral("Font_Bold"), QStringLiteral("1"));
    p.FontItalic = r.TextFlag(sec, QStringLiteral("Font_Italic"), QStringLiteral("0"));
    for (int n = 1; n <= kReplayAngleCount; ++n) {
      p.IngestServer[n] = r.Number(sec, QStringLiteral("Ingest_Server_") + Num(n), 0);
    }
    for (int n = 1; n <= kReplayAngleCount; ++n) {
      p.PlayoutServer[n] = r.Number(sec, QStringLiteral("Playout_Server_") + Num(n), 0);
    }
    for (int n = 1; n <= kReplayAngleCount; ++n) {
      p.AngleNames[n] =
          r.Text(sec, QStringLiteral("Angle_Names_") + Num(n), QStringLiteral("Angle ") + Num(n));
    }
    for (int n = 1; n <= kReplayAngleCount; ++n) {
      p.RemoteNames[n] =
          r.Text(sec, QStringLiteral("Remote_Names_") + Num(n), QStringLiteral("Remote ") + Num(n));
      p.RemoteIp[n] = r.Text(sec, QStringLiteral("Remote_IP_") + Num(n), QString());
    }
    p.SubclipPrefix = r.Text(sec, QStringLiteral("Subclip_Prefix"), QString());
    p.SubclipAppend = r.Text(sec, QStringLiteral("Subclip_Append"), QString());
    p.MarkOut = r.Text(sec, QStringLiteral("Mark_Out"), QStringLiteral("00:00:30;00"));
    p.MetaDataAngle1 = r.TextFlag(sec, QStringLiteral("Meta-Data_Angle1"), QStringLiteral("1"));
    p.MarkInOnJog = r.TextFlag(sec, QStringLiteral("Mark_In_On_Jog"), QStringLiteral("0"));
    p.MarkInAutoSave = r.TextFlag(sec, QStringLiteral("Mark_In_Auto_Save"), QStringLiteral("0"));
    p.MarkInOnOut = r.TextFlag(sec, QStringLiteral("Mark_In_On_Out"), QStringLiteral("0"));
  }
  {
    const QString sec = QStringLiteral("VedEvuvo_Settings");
    VedEvuvoSettings& v = s.VedEvuvoSettings;
    v.ComPort = r.StrictNumber(sec, QStringLiteral("Com_Port"), 0);
    if (v.ComPort > 16) v.ComPort = 0;
    v.ModBusAddress = r.StrictNumber(sec, QStringLiteral("ModBus_Address"), 247);
  }
  {
    const QString sec = QStringLiteral("Fast_SubClip");
    FastSubClipSettings& f = s.FastSubClipSettings;
    for (int n = 1; n <= kFastSubClipCount; ++n) {
      const QChar letter(u'A' + (n - 1));
      f.SubIn[n] = r.Text(sec, QStringLiteral("Sub_%1_In").arg(letter),
                          QStringLiteral("00:00:%1;00").arg(5 * n, 2, 10, QChar(u'0')));
    }
    for (int n = 1; n <= kFastSubClipCount; ++n) {
      const QChar letter(u'A' + (n - 1));
      f.SubOut[n] =
          r.Text(sec, QStringLiteral("Sub_%1_Out").arg(letter), QStringLiteral("00:00:05;00"));
    }
    f.AltGotoIn = r.Text(sec, QStringLiteral("Alt_Goto_In"), QStringLiteral("00:00:05;00"));
    f.AltGotoOut = r.Text(sec, QStringLiteral("Alt_Goto_Out"), QStringLiteral("00:00:05;00"));
  }
}

void LoadSerialPorts(const Reader& r, SettingsStore& s) {
  for (int n = 1; n <= kSerialPortCount; ++n) {
    s.SerialPortDevices[n] =
        r.Text(QStringLiteral("Serial_Ports"), QStringLiteral("Com_Port_") + Num(n),
               QStringLiteral("/dev/ttyS") + Num(n - 1));
  }
}

}  // namespace

QString DefaultChannelGroupAddress(int group) {
  return QStringLiteral("192.168.0.%1").arg(100 + std::clamp(group, 1, 8));
}

void LoadSettings(SettingsStore& store, const QString& settings_file_path) {
  store = SettingsStore{};
  store.SettingsFilePath = settings_file_path;
  const platform::IniFile ini(settings_file_path);
  Reader r(ini);

  store.UnicodeMode =
      r.NumericFlag(kGeneral, QStringLiteral("Unicode_Enabled"), QStringLiteral("1"));
  // Files saved before labels were written as byte lists carry no Version: their labels are
  // plain text even when Unicode is on.
  const std::int16_t version = r.Number(kGeneral, QStringLiteral("Version"), 0);
  r.set_byte_lists(version != 0 && store.UnicodeMode);

  LoadNetwork(r, store);
  LoadServerChannels(r, store);
  LoadDevices(r, store);
  LoadMediaFilters(r, store);
  LoadDisplayColoursAndTimes(r, store);
  LoadGeneralSwitches(r, store);
  LoadFonts(r, store);
  LoadUserFields(r, store);
  LoadKnobMaps(r, store);
  store.EightByteModeOnly = r.NumericFlag(QStringLiteral("DodeZizu_Settings"),
                                          QStringLiteral("8_Byte_Mode_Only"), QStringLiteral("0"));
  LoadPlaylists(r, store);
  LoadModes(r, store);
  LoadFeatures(r, store);
  LoadSerialPorts(r, store);
}

QString SerialDevicePath(const SettingsStore& store, int port) {
  if (port < 1) return QString();
  if (port <= kSerialPortCount) return store.SerialPortDevices[port];
  return QStringLiteral("/dev/ttyS") + Num(port - 1);
}

}  // namespace foundation
