#include <QDateTime>
#include <QString>
#include <optional>

#include "console/foundation/byte_list.h"
#include "console/foundation/channel_label.h"
#include "console/foundation/settings_rules.h"
#include "console/foundation/settings_store.h"
#include "platform/clock.h"
#include "platform/ini_qt.h"

namespace foundation {
namespace {

QString Num(int n) { return QString::number(n); }

// Writes keys into one in-memory document in the forms of the conversion rules, and notes the
// first value whose stored form the settings read would not give back whole. Without a
// document it only notes.
class Writer {
 public:
  Writer(platform::IniFile* ini, bool unicode) : ini_(ini), unicode_(unicode) {}

  void Text(const QString& section, const QString& key, const QString& value) {
    Put(section, key, value);
  }
  void Trimmed(const QString& section, const QString& key, const QString& value) {
    Put(section, key, TextRule(value));
  }
  void Label(const QString& section, const QString& key, const QString& value) {
    Put(section, key, unicode_ ? EncodeByteList(value) : value);
  }
  void Number(const QString& section, const QString& key, qint64 value) {
    Put(section, key, NumberText(value));
  }
  void Flag(const QString& section, const QString& key, bool value) {
    Put(section, key, FlagText(value));
  }
  void Colour(const QString& section, const QString& key, double value) {
    Put(section, key, ColourText(value));
  }

  const std::optional<SettingTooLong>& too_long() const { return too_long_; }

 private:
  void Put(const QString& section, const QString& key, const QString& value) {
    if (!too_long_ && value.size() > kMaxStoredValueLength) {
      too_long_ = SettingTooLong{section, key, static_cast<int>(value.size())};
    }
    if (ini_ != nullptr) ini_->Write(section, key, value);
  }

  platform::IniFile* ini_;
  bool unicode_;
  std::optional<SettingTooLong> too_long_;
};

const QString kGeneral = QStringLiteral("General_Settings");

void SaveServerChannels(Writer& w, const SettingsStore& s) {
  for (int n = 1; n <= kServerChannelCount; ++n) {
    const QString sec = QStringLiteral("Zyrk ") + Num(n);
    const ServerChannelSettings& c = s.ServerChannelSettings[n];
    w.Label(sec, QStringLiteral("Zyrk_Label"), ChannelLabelWithoutFormat(c.Label));
    w.Flag(sec, QStringLiteral("Zyrk_Key_Lock"), c.KeyLock);
    w.Number(sec, QStringLiteral("Zyrk_Nic_Card"), c.NicCard);
    w.Text(sec, QStringLiteral("Zyrk_IP_Address"), c.IpAddress);
    w.Number(sec, QStringLiteral("Zyrk_Nic_Card_2"), c.NicCard2);
    w.Text(sec, QStringLiteral("Zyrk_IP_Address_2"), c.IpAddress2);
    w.Text(sec, QStringLiteral("Zyrk_Port"), c.Port);
    w.Number(sec, QStringLiteral("Zyrk_Channel"), c.ServerChannel);
    w.Number(sec, QStringLiteral("Zyrk_Source_Router"), c.SourceRouter);
    w.Number(sec, QStringLiteral("Zyrk_Source_Input"), c.SourceInput);
    w.Text(sec, QStringLiteral("Zyrk_Source_Name"), c.SourceName);
    w.Number(sec, QStringLiteral("Zyrk_Destination_Router"), c.DestinationRouter);
    w.Number(sec, QStringLiteral("Zyrk_Destination_Output"), c.DestinationOutput);
    w.Text(sec, QStringLiteral("Zyrk_Destination_Name"), c.DestinationName);
    for (int a = 1; a <= kAudioChannelCount; ++a) {
      w.Number(sec, QStringLiteral("Zyrk_AUDIO_Channel_") + Num(a), c.AudioChannel[a]);
    }
    w.Number(sec, QStringLiteral("Protect_Server"), c.ProtectChannel);
    w.Colour(sec, QStringLiteral("Background_Color"), c.BackgroundColor);
    w.Number(sec, QStringLiteral("Tally_GPI"), c.TallyGpi);
    w.Number(sec, QStringLiteral("Roll_Key"), c.RollKey);
    w.Number(sec, QStringLiteral("Cue_Key"), c.CueKey);
    w.Number(sec, QStringLiteral("Cue_Next_Key"), c.CueNextKey);
    w.Number(sec, QStringLiteral("Eject_Key"), c.EjectKey);
    w.Number(sec, QStringLiteral("Mute_Key"), c.MuteKey);
    w.Number(sec, QStringLiteral("Roll_GPI"), c.RollGpi);
    w.Number(sec, QStringLiteral("Cue_GPI"), c.CueGpi);
    w.Number(sec, QStringLiteral("Cue_Next_GPI"), c.CueNextGpi);
    w.Number(sec, QStringLiteral("Play_GPO"), c.PlayGpo);
  }
}

void SaveDevices(Writer& w, const SettingsStore& s) {
  for (int n = 1; n <= kVtrCount; ++n) {
    const QString sec = QStringLiteral("VTR ") + Num(n);
    const VtrSettings& v = s.VtrSettings[n];
    w.Label(sec, QStringLiteral("VTR_Label"), v.Label);
    w.Flag(sec, QStringLiteral("VTR_Key_Lock"), v.KeyLock);
    w.Number(sec, QStringLiteral("VTR_Nic_Card"), v.NicCard);
    w.Text(sec, QStringLiteral("VTR_IP_Address"), v.IpAddress);
    w.Text(sec, QStringLiteral("VTR_Port"), v.Port);
    w.Number(sec, QStringLiteral("VTR_Number"), v.Number);
    w.Text(sec, QStringLiteral("VTR_Pre-Roll"), v.PreRoll);
    w.Number(sec, QStringLiteral("VTR_Source_Router"), v.SourceRouter);
    w.Number(sec, QStringLiteral("VTR_Source_Input"), v.SourceInput);
    w.Text(sec, QStringLiteral("VTR_Source_Name"), v.SourceName);
    w.Number(sec, QStringLiteral("VTR_Destination_Router"), v.DestinationRouter);
    w.Number(sec, QStringLiteral("VTR_Destination_Output"), v.DestinationOutput);
    w.Text(sec, QStringLiteral("VTR_Destination_Name"), v.DestinationName);
  }
  for (int n = 1; n <= kRouterCount; ++n) {
    const QString sec = QStringLiteral("RTR ") + Num(n);
    const RouterSettings& t = s.RouterSettings[n];
    w.Label(sec, QStringLiteral("RTR_Label"), t.Label);
    w.Flag(sec, QStringLiteral("RTR_Key_Lock"), t.KeyLock);
    w.Number(sec, QStringLiteral("RTR_Nic_Card"), t.NicCard);
    w.Text(sec, QStringLiteral("RTR_IP_Address"), t.IpAddress);
    w.Text(sec, QStringLiteral("RTR_Port"), t.Port);
    w.Number(sec, QStringLiteral("RTR_Number"), t.Number);
  }
  {
    const QString sec = QStringLiteral("TEST_CENTER");
    const TestCenterSettings& t = s.TestCenterSettings;
    w.Flag(sec, QStringLiteral("Auto_Enabled"), t.AutoEnabled);
    w.Flag(sec, QStringLiteral("Cue_Enabled"), t.CueEnabled);
    w.Flag(sec, QStringLiteral("DD_Enabled"), t.DdEnabled);
    w.Flag(sec, QStringLiteral("Play_Enabled"), t.PlayEnabled);
    w.Number(sec, QStringLiteral("Router_Number"), t.RouterNumber);
    w.Number(sec, QStringLiteral("Destination_Output"), t.DestinationOutput);
    w.Text(sec, QStringLiteral("Destination_Name"), t.DestinationName);
  }
  for (int n = 1; n <= kGpiDeviceCount; ++n) {
    const QString sec = QStringLiteral("GPI ") + Num(n);
    const GpiDeviceSettings& g = s.GpiDeviceSettings[n];
    w.Label(sec, QStringLiteral("GPI_Label"), g.Label);
    w.Flag(sec, QStringLiteral("GPI_Key_Lock"), g.KeyLock);
    w.Number(sec, QStringLiteral("GPI_Nic_Card"), g.NicCard);
    w.Text(sec, QStringLiteral("GPI_IP_Address"), g.IpAddress);
    w.Text(sec, QStringLiteral("GPI_Port"), g.Port);
    w.Number(sec, QStringLiteral("GPI_Number"), g.Number);
    for (int o = 1; o <= kGpiOutputLabelCount; ++o) {
      w.Text(sec, QStringLiteral("GPI_Output_%1_Label").arg(o), g.OutputLabel[o]);
    }
  }
}

// The General_Settings keys in the order the loader meets them: colours (in pairs), default
// durations, segmenting splits, the switches and numbers, then the fonts.
void SaveGeneral(Writer& w, const SettingsStore& s) {
  const QString& g = kGeneral;
  for (int n = 1; n <= kColorCount; ++n) {
    w.Colour(g, QStringLiteral("DodeZizu_Color_") + Num(n), s.DodeZizuColors[n]);
    w.Colour(g, QStringLiteral("Other_Color_") + Num(n), s.OtherColors[n]);
  }
  for (int n = 1; n <= kDefaultDurationCount; ++n) {
    w.Text(g, QStringLiteral("Default_Duration_") + Num(n), s.DefaultDurations[n]);
  }
  for (int n = 1; n <= kSegmentingSplitCount; ++n) {
    w.Text(g, QStringLiteral("Segmenting_Split_") + Num(n), s.SegmentingSplits[n]);
  }
  w.Trimmed(g, QStringLiteral("Banner"), s.BannerText);
  w.Number(g, QStringLiteral("Zyrk_Max_Record_Duration"), s.ZyrkMaxRecordHours);
  w.Text(g, QStringLiteral("Zyrk_UDP_Address"), s.ZyrkUdpAddress);
  w.Text(g, QStringLiteral("Video_Standard"),
         s.IsPal ? QStringLiteral("PAL") : QStringLiteral("NTSC"));
  w.Flag(g, QStringLiteral("Non_Dos_ID"), s.NonDosIdFilter);
  w.Flag(g, QStringLiteral("Non_Dos_Other"), s.NonDosOtherFilter);
  // Extend_Record is set in the file only; a save leaves it as it is.
  w.Number(g, QStringLiteral("ID_Not_Ready_Seconds"), s.IdNotReadySeconds);
  w.Flag(g, QStringLiteral("Search_Knob_Enabled"), s.SearchKnobEnabled);
  w.Flag(g, QStringLiteral("Search_Knob_Type"), s.SearchKnobType);
  w.Number(g, QStringLiteral("Search_Knob_Speed"), s.SearchKnobSpeed);
  w.Number(g, QStringLiteral("Search_Knob_Range"), s.SearchKnobRange);
  w.Number(g, QStringLiteral("Search_Knob_Jog_Speed"), s.SearchKnobJogSpeed);
  w.Number(g, QStringLiteral("Search_Knob_Com_Port"), s.SearchKnobComPort);
  w.Flag(g, QStringLiteral("Search_Knob_Auto"), s.SearchKnobAuto);
  w.Flag(g, QStringLiteral("T_Bar_Enabled"), s.TBarEnabled);
  w.Flag(g, QStringLiteral("Allow_Multiple_Apps"), s.AllowMultipleApps);
  w.Flag(g, QStringLiteral("DTA_Arkivo"), s.DtaArkivoEnabled);
  w.Number(g, QStringLiteral("Arkivo_Records"), s.ArkivoRecordsIndex);
  w.Flag(g, QStringLiteral("Crash_Record_Prefix"), s.CrashRecordPrefix);
  w.Flag(g, QStringLiteral("Show_Roll_Master"), s.ShowRollMaster);
  w.Flag(g, QStringLiteral("Allow_HD_On_SD"), s.AllowHdOnSd);
  w.Flag(g, QStringLiteral("Allow_SD_On_HD"), s.AllowSdOnHd);
  w.Text(g, QStringLiteral("Cue_Back_Time"), s.CueBackTime);
  w.Flag(g, QStringLiteral("Cue_Back_TOD"), s.CueBackTod);
  w.Flag(g, QStringLiteral("Store_Banks_With_ID"), s.StoreBanksWithId);
  w.Number(g, QStringLiteral("Bank_Recall"), s.BankRecall);
  w.Number(g, QStringLiteral("Play_Count_UDF_Field"), s.PlayCountUdfField);
  w.Flag(g, QStringLiteral("GUI_Quad"), s.GuiQuad);
  w.Flag(g, QStringLiteral("Sync_PC_Clock"), s.SyncPcClock);
  for (int n = 1; n <= kFontSlotCount; ++n) {
    w.Text(g, QStringLiteral("Font_Name_") + Num(n), s.FontNames[n]);
  }
  for (int n = 1; n <= kFontSlotCount; ++n) {
    w.Number(g, QStringLiteral("Font_Size_") + Num(n), s.FontSizes[n]);
  }
  for (int n = 1; n <= kFontSlotCount; ++n) {
    w.Flag(g, QStringLiteral("Font_Bold_") + Num(n), s.FontBold[n]);
    w.Flag(g, QStringLiteral("Font_Italic_") + Num(n), s.FontItalic[n]);
  }
}

void SaveMediaFilters(Writer& w, const SettingsStore& s) {
  const QString sec = QStringLiteral("DodeZizu_Filters");
  for (int f = 1; f <= kMediaFilterCount; ++f) {
    w.Label(sec, QStringLiteral("Name ") + Num(f), s.MediaFilter[f].Name);
  }
  for (int row = 1; row <= kMediaFilterRowCount; ++row) {
    for (int f = 1; f <= kMediaFilterCount; ++f) {
      w.Number(sec, QStringLiteral("Column_%1_%2").arg(f).arg(row), s.MediaFilter[f].Column[row]);
    }
    for (int f = 1; f <= kMediaFilterCount; ++f) {
      w.Label(sec, QStringLiteral("Filter_%1_%2").arg(f).arg(row), s.MediaFilter[f].Text[row]);
    }
  }
}

// Buttons 1..42 of every map; Zyrk_Button43 is read but never written, so the file keeps
// whatever it holds there.
void SaveKnobMaps(Writer& w, const SettingsStore& s) {
  const QString sec = QStringLiteral("Search_Knob");
  for (int b = 1; b <= kKnobButtonCount - 1; ++b) {
    w.Number(sec, QStringLiteral("Zyrk_Button") + Num(b), s.ZyrkButtonMap[b]);
  }
  for (int b = 1; b <= kKnobButtonCount - 1; ++b) {
    w.Number(sec, QStringLiteral("VTR_Button") + Num(b), s.VtrButtonMap[b]);
  }
  for (int b = 1; b <= kKnobButtonCount - 1; ++b) {
    w.Number(sec, QStringLiteral("RTR_Button") + Num(b), s.RtrButtonMap[b]);
  }
}

void SavePlaylists(Writer& w, const SettingsStore& s) {
  for (int n = 1; n <= kPlaylistCount; ++n) {
    const QString sec = QStringLiteral("Cadmere_") + Num(n);
    const PlaylistSettings& p = s.PlaylistSettings[n];
    auto num = [&](const char* key, qint64 value) { w.Number(sec, QLatin1String(key), value); };
    auto flag = [&](const char* key, bool value) { w.Flag(sec, QLatin1String(key), value); };
    w.Trimmed(sec, QStringLiteral("Label"), p.Label);
    num("First_Zyrk", p.FirstZyrk);
    num("Second_Zyrk", p.SecondZyrk);
    num("Third_Zyrk", p.ThirdZyrk);
    num("Fourth_Zyrk", p.FourthZyrk);
    num("Roll_Key", p.RollKey);
    num("Cue_Key", p.CueKey);
    num("Start_Key", p.StartKey);
    num("Device_Key", p.DeviceKey);
    num("Pause_Key", p.PauseKey);
    num("Tally_Key", p.TallyKey);
    num("Ripple_Key", p.RippleKey);
    num("Roll_Top_GPI", p.RollTopGpi);
    num("Roll_GPI", p.RollGpi);
    num("Cue_GPI", p.CueGpi);
    num("Roll_Order", p.RollOrder);
    num("Preview_Zyrk", p.PreviewZyrk);
    num("Preview_Cue_Key", p.PreviewCueKey);
    flag("News_Room", p.NewsRoom);
    flag("Auto_Roll", p.AutoRoll);
    flag("Auto_Advance", p.AutoAdvance);
    flag("Manual_Start", p.ManualStart);
    flag("Tally_Enable", p.TallyEnable);
    flag("Ripple_Enable", p.RippleEnable);
    flag("Done_Advance", p.DoneAdvance);
    flag("Time_Code_Duration", p.TimeCodeDuration);
    flag("Show_TC_Banks", p.ShowTcBanks);
    num("Pre_Roll", p.PreRoll);
    num("End_Warning", p.EndWarning);
    num("Pulse_OffSet", p.PulseOffSet);
    num("Pulse_Master_GPO", p.PulseMasterGpo);
    num("Router", p.Router);
    num("Router_Output", p.RouterOutput);
    num("Router_OffSet", p.RouterOffSet);
    num("News_System", p.NewsSystem);
    w.Trimmed(sec, QStringLiteral("News_Path"), p.NewsPath);
    num("ID_Start_Byte", p.IdStartByte);
    num("ID_Length", p.IdLength);
    flag("Status_Return", p.StatusReturn);
  }
  w.Flag(QStringLiteral("Cadmere_Keys"), QStringLiteral("Ctrl_Delete"), s.CtrlDelete);
}

void SaveModes(Writer& w, const SettingsStore& s) {
  const QString mode = QStringLiteral("Mode");
  w.Flag(mode, QStringLiteral("Harnow_Enabled"), s.HarnowEnabled);
  w.Flag(mode, QStringLiteral("Backup_Enabled"), s.BackupEnabled);
  w.Flag(mode, QStringLiteral("Clip_Sync_Enabled"), s.ClipSyncEnabled);
  w.Flag(QStringLiteral("Tally"), QStringLiteral("Enabled"), s.TallyEnabled);
  w.Flag(QStringLiteral("Tally_Buttons"), QStringLiteral("Enabled"), s.TallyButtonsEnabled);
  w.Trimmed(QStringLiteral("Clip_Conjoin"), QStringLiteral("Append"), s.ClipConjoinSuffix);
}

// General_Data is written by SaveAutoSaveDate alone.
void SaveFeatures(Writer& w, const SettingsStore& s) {
  for (int n = 1; n <= kMediaListPanelCount; ++n) {
    w.Number(QStringLiteral("MediaList"), QStringLiteral("Default_Server_") + Num(n),
             s.MediaListSettings.DefaultServer[n]);
  }
  {
    const QString sec = QStringLiteral("MultiPoint");
    const MultiPointSettings& m = s.MultiPointSettings;
    for (int n = 1; n <= kMultiPointShortcutCount; ++n) {
      w.Number(sec, QStringLiteral("Shortcut_Key_") + Num(n), m.ShortcutKey[n]);
    }
    w.Number(sec, QStringLiteral("GPI_Out_1"), m.GpiOut1);
    w.Number(sec, QStringLiteral("GPI_Out_2"), m.GpiOut2);
    w.Number(sec, QStringLiteral("GPI_Out_3"), m.GpiOut3);
    w.Number(sec, QStringLiteral("GPI_Frames"), m.GpiFrames);
    w.Number(sec, QStringLiteral("Mix_Frames"), m.MixFrames);
    w.Flag(sec, QStringLiteral("Boot_Mix"), m.BootMix);
    w.Flag(sec, QStringLiteral("Mix_Stop"), m.MixStop);
    w.Trimmed(sec, QStringLiteral("Mark_Duration"), m.MarkDuration);
  }
  {
    const QString sec = QStringLiteral("QC");
    const QcSettings& q = s.QcSettings;
    w.Flag(sec, QStringLiteral("Router_Enabled"), q.RouterEnabled);
    w.Number(sec, QStringLiteral("Router_Num"), q.RouterNum);
    w.Number(sec, QStringLiteral("Router_Des"), q.RouterDes);
    w.Trimmed(sec, QStringLiteral("Router_Des_Label"), q.RouterDesLabel);
    w.Flag(sec, QStringLiteral("Overlay"), q.Overlay);
  }
  {
    const QString sec = QStringLiteral("iNews");
    const INewsSettings& i = s.INewsSettings;
    w.Flag(sec, QStringLiteral("PBX_Enabled"), i.PbxEnabled);
    w.Number(sec, QStringLiteral("ID_Length"), i.IdLength);
    w.Flag(sec, QStringLiteral("Show_All"), i.ShowAll);
    w.Flag(sec, QStringLiteral("Unicode"), i.Unicode);
  }
  w.Flag(QStringLiteral("News_Link"), QStringLiteral("Allow_Multi_Link"),
         s.NewsLinkSettings.AllowMultiLink);
  {
    const QString sec = QStringLiteral("MOS");
    const MosSettings& m = s.MosSettings;
    w.Flag(sec, QStringLiteral("Enable"), m.Enable);
    w.Text(sec, QStringLiteral("MOS_ID"), m.MosId);
    w.Text(sec, QStringLiteral("NCS_ID"), m.NcsId);
    w.Text(sec, QStringLiteral("NMG_IP"), m.NmgIp);
    w.Text(sec, QStringLiteral("NMG_PORT"), m.NmgPort);
    w.Flag(sec, QStringLiteral("Log_Enable"), m.LogEnable);
  }
  {
    const QString sec = QStringLiteral("Replay_Settings");
    const ReplaySettings& p = s.ReplaySettings;
    w.Text(sec, QStringLiteral("Font_Name"), p.FontName);
    w.Number(sec, QStringLiteral("Font_Size"), p.FontSize);
    w.Flag(sec, QStringLiteral("Font_Bold"), p.FontBold);
    w.Flag(sec, QStringLiteral("Font_Italic"), p.FontItalic);
    for (int n = 1; n <= kReplayAngleCount; ++n) {
      w.Number(sec, QStringLiteral("Ingest_Server_") + Num(n), p.IngestServer[n]);
    }
    for (int n = 1; n <= kReplayAngleCount; ++n) {
      w.Number(sec, QStringLiteral("Playout_Server_") + Num(n), p.PlayoutServer[n]);
    }
    for (int n = 1; n <= kReplayAngleCount; ++n) {
      w.Text(sec, QStringLiteral("Angle_Names_") + Num(n), p.AngleNames[n]);
    }
    for (int n = 1; n <= kReplayAngleCount; ++n) {
      w.Text(sec, QStringLiteral("Remote_Names_") + Num(n), p.RemoteNames[n]);
      w.Text(sec, QStringLiteral("Remote_IP_") + Num(n), p.RemoteIp[n]);
    }
    w.Text(sec, QStringLiteral("Subclip_Prefix"), p.SubclipPrefix);
    w.Text(sec, QStringLiteral("Subclip_Append"), p.SubclipAppend);
    w.Text(sec, QStringLiteral("Mark_Out"), p.MarkOut);
    w.Flag(sec, QStringLiteral("Meta-Data_Angle1"), p.MetaDataAngle1);
    w.Flag(sec, QStringLiteral("Mark_In_On_Jog"), p.MarkInOnJog);
    w.Flag(sec, QStringLiteral("Mark_In_Auto_Save"), p.MarkInAutoSave);
    w.Flag(sec, QStringLiteral("Mark_In_On_Out"), p.MarkInOnOut);
  }
  {
    const QString sec = QStringLiteral("VedEvuvo_Settings");
    w.Number(sec, QStringLiteral("Com_Port"), s.VedEvuvoSettings.ComPort);
    w.Number(sec, QStringLiteral("ModBus_Address"), s.VedEvuvoSettings.ModBusAddress);
  }
  {
    const QString sec = QStringLiteral("Fast_SubClip");
    const FastSubClipSettings& f = s.FastSubClipSettings;
    for (int n = 1; n <= kFastSubClipCount; ++n) {
      w.Trimmed(sec, QStringLiteral("Sub_%1_In").arg(QChar(u'A' + (n - 1))), f.SubIn[n]);
    }
    for (int n = 1; n <= kFastSubClipCount; ++n) {
      w.Trimmed(sec, QStringLiteral("Sub_%1_Out").arg(QChar(u'A' + (n - 1))), f.SubOut[n]);
    }
    w.Trimmed(sec, QStringLiteral("Alt_Goto_In"), f.AltGotoIn);
    w.Trimmed(sec, QStringLiteral("Alt_Goto_Out"), f.AltGotoOut);
  }
}

void SaveSerialPorts(Writer& w, const SettingsStore& s) {
  for (int n = 1; n <= kSerialPortCount; ++n) {
    w.Trimmed(QStringLiteral("Serial_Ports"), QStringLiteral("Com_Port_") + Num(n),
              s.SerialPortDevices[n]);
  }
}

// Every key of the store, in the save order.
void WriteAll(Writer& w, const SettingsStore& store) {
  w.Flag(kGeneral, QStringLiteral("Unicode_Enabled"), store.UnicodeMode);
  w.Number(kGeneral, QStringLiteral("Version"), kProgramVersionMajor * 100 + kProgramVersionMinor);
  for (int n = 1; n <= kNetworkCardCount; ++n) {
    w.Text(QStringLiteral("Network_Settings"), QStringLiteral("Network_Card_%1_IP_Address").arg(n),
           store.NetworkCardAddresses[n]);
  }
  w.Text(QStringLiteral("Network_Settings"), QStringLiteral("Playlist_Server_Allow"),
         store.PlaylistServerAllow);
  SaveServerChannels(w, store);
  SaveDevices(w, store);
  SaveGeneral(w, store);
  SaveMediaFilters(w, store);
  for (int n = 1; n <= kUserFieldCount; ++n) {
    w.Label(QStringLiteral("Zumar_Settings"), QStringLiteral("User_Field_Title") + Num(n),
            store.UserFieldTitles[n]);
  }
  SaveKnobMaps(w, store);
  w.Flag(QStringLiteral("DodeZizu_Settings"), QStringLiteral("8_Byte_Mode_Only"),
         store.EightByteModeOnly);
  SavePlaylists(w, store);
  SaveModes(w, store);
  SaveFeatures(w, store);
  SaveSerialPorts(w, store);
}

}  // namespace

std::optional<SettingTooLong> FindSettingTooLongToStore(const SettingsStore& store) {
  Writer w(nullptr, store.UnicodeMode);
  WriteAll(w, store);
  return w.too_long();
}

QString SettingTooLongText(const SettingTooLong& problem) {
  return QStringLiteral(
             "The setting %1 / %2 is too long to be stored (%3 characters; at most %4 are read "
             "back).  Please enter a shorter value.")
      .arg(problem.section, problem.key)
      .arg(problem.length)
      .arg(kMaxStoredValueLength);
}

bool SaveSettings(const SettingsStore& store, const QString& settings_file_path, QString* error,
                  const std::function<void(const QString&)>& log) {
  // The existing file is the starting document, so comments, unknown keys and the keys a save
  // leaves alone survive; every key of the store is then written over it and the document is
  // saved once.
  platform::IniFile ini(settings_file_path);
  Writer w(&ini, store.UnicodeMode);
  WriteAll(w, store);
  if (w.too_long()) {
    // A value the next start would read back cut would be stored corrupted: nothing is written.
    const QString text = SettingTooLongText(*w.too_long());
    if (log) log(QStringLiteral("Settings not saved: ") + text);
    if (error != nullptr) *error = text;
    return false;
  }
  return ini.Save(error);
}

bool SaveSettings(const SettingsStore& store, const QString& settings_file_path, QString* error) {
  return SaveSettings(store, settings_file_path, error, {});
}

bool SaveSettings(const SettingsStore& store, QString* error) {
  return SaveSettings(store, store.SettingsFilePath, error);
}

QString AutoSaveDateText(const QDate& date) { return date.toString(QStringLiteral("MM-dd-yyyy")); }

bool SaveAutoSaveDate(const QString& settings_file_path, const QDate& today) {
  platform::IniFile ini(settings_file_path);
  ini.Write(QStringLiteral("General_Data"), QStringLiteral("MultiPoint_Auto_Save"),
            AutoSaveDateText(today));
  return ini.Save();
}

bool SaveAutoSaveDate(const QString& settings_file_path, const platform::Clock& clock) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.WallClock().time_since_epoch())
          .count();
  return SaveAutoSaveDate(settings_file_path, QDateTime::fromMSecsSinceEpoch(ms).date());
}

bool SaveUserFieldTitleFiles(const SettingsStore& store, const QString& settings_file_path) {
  platform::IniFile ini(settings_file_path);
  for (int n = 1; n <= kUserFieldCount; ++n) {
    ini.Write(QStringLiteral("Zumar_Settings"), QStringLiteral("User_Field_Title_File") + Num(n),
              store.UserFieldTitleFiles[n]);
  }
  return ini.Save();
}

}  // namespace foundation
