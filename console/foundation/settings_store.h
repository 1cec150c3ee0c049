#pragma once

// The console's settings store: everything Cadmere.INI holds, loaded once at start-up and
// written back whole by every settings dialog. One object owns it (the station); whoever needs
// a setting is handed the store by reference.
//
// Tables keep the operator's numbering: index 0 of every table is unused, so channel 6 is
// ServerChannelSettings[6]. Flags are bools (written "1"/"0"); whole numbers keep the width the
// file format gives them (16-bit, 8-bit or 32-bit), colours are doubles holding a 24-bit RGB
// value with red in the low byte, everything else is text. Device ports and addresses, which the
// links look at on every datagram, are text that carries its parsed value (settings_parsed_text.h).

#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "console/foundation/settings_parsed_text.h"

namespace platform {
class Clock;
}

namespace foundation {

// The program's version, written to General_Settings/Version as major * 100 + minor.
inline constexpr int kProgramVersionMajor = 4;
inline constexpr int kProgramVersionMinor = 0;

inline constexpr int kServerChannelCount = 32;
inline constexpr int kNetworkCardCount = 4;
inline constexpr int kVtrCount = 16;
inline constexpr int kRouterCount = 8;
inline constexpr int kGpiDeviceCount = 4;
inline constexpr int kGpiOutputLabelCount = 36;
inline constexpr int kMediaFilterCount = 8;
inline constexpr int kMediaFilterRowCount = 8;
inline constexpr int kColorCount = 8;
inline constexpr int kDefaultDurationCount = 16;
inline constexpr int kSegmentingSplitCount = 5;
inline constexpr int kFontSlotCount = 6;
inline constexpr int kUserFieldCount = 4;
inline constexpr int kKnobButtonCount = 43;
inline constexpr int kPlaylistCount = 4;
inline constexpr int kMediaListPanelCount = 8;
inline constexpr int kMultiPointShortcutCount = 30;
inline constexpr int kReplayAngleCount = 4;
inline constexpr int kFastSubClipCount = 8;
inline constexpr int kAudioChannelCount = 8;
// Serial port numbers 1..20 that the settings name, each mapped to a device path.
inline constexpr int kSerialPortCount = 20;

// Site addresses used as defaults of an installation that has never saved its settings.
// The console's own address on network card 1.
inline constexpr char16_t kDefaultNetworkCard1Address[] = u"192.168.0.10";
// The device server that controls the VTRs, routers and GPI devices.
inline constexpr char16_t kDefaultDeviceServerAddress[] = u"192.168.0.200";
// The video server of channel group g = 1..8 (channels 4g-3 .. 4g).
QString DefaultChannelGroupAddress(int group);

// One server channel ("Zyrk n").
struct ServerChannelSettings {
  QString Label;
  bool KeyLock = false;
  std::int16_t NicCard = 0;
  std::int16_t NicCard2 = 0;
  AddressText IpAddress;
  AddressText IpAddress2;
  std::int16_t ServerChannel = 0;
  PortText Port;
  std::int16_t SourceRouter = 0;
  std::int16_t SourceInput = 0;
  QString SourceName;
  std::int16_t DestinationRouter = 0;
  std::int16_t DestinationOutput = 0;
  QString DestinationName;
  std::array<std::int32_t, kAudioChannelCount + 1> AudioChannel{};  // 1..8
  std::int16_t ProtectChannel = 0;
  double BackgroundColor = 0;
  std::int16_t TallyGpi = 0;
  std::int16_t RollKey = 0;
  std::int16_t CueKey = 0;
  std::int16_t CueNextKey = 0;
  std::int16_t EjectKey = 0;
  std::int16_t MuteKey = 0;
  std::int16_t RollGpi = 0;
  std::int16_t CueGpi = 0;
  std::int16_t CueNextGpi = 0;
  std::int16_t PlayGpo = 0;

  bool operator==(const ServerChannelSettings&) const = default;
};

// How the console reaches a device that the device server drives (a VTR, a router, a GPI
// device): its label and key lock, the device server's address and port on one of the console's
// network cards, and the device's number there.
struct DeviceLinkSettings {
  QString Label;
  bool KeyLock = false;
  std::int16_t NicCard = 0;
  AddressText IpAddress;
  PortText Port;
  std::int16_t Number = 0;

  bool operator==(const DeviceLinkSettings&) const = default;
};

// One VTR ("VTR n").
struct VtrSettings : DeviceLinkSettings {
  QString PreRoll;
  std::int16_t SourceRouter = 0;
  std::int16_t SourceInput = 0;
  QString SourceName;
  std::int16_t DestinationRouter = 0;
  std::int16_t DestinationOutput = 0;
  QString DestinationName;

  bool operator==(const VtrSettings&) const = default;
};

// One video router ("RTR n").
struct RouterSettings : DeviceLinkSettings {
  bool operator==(const RouterSettings&) const = default;
};

// The router output that feeds the test-centre monitor (TEST_CENTER).
struct TestCenterSettings {
  bool AutoEnabled = false;
  bool CueEnabled = false;
  bool DdEnabled = false;
  bool PlayEnabled = false;
  std::int16_t RouterNumber = 0;
  std::int16_t DestinationOutput = 0;
  QString DestinationName;

  bool operator==(const TestCenterSettings&) const = default;
};

// One network GPI device ("GPI n").
struct GpiDeviceSettings : DeviceLinkSettings {
  std::array<QString, kGpiOutputLabelCount + 1> OutputLabel;  // 1..36

  bool operator==(const GpiDeviceSettings&) const = default;
};

// One named catalogue filter of DodeZizu_Filters; rows 1..8.
struct MediaFilter {
  QString Name;
  std::array<std::int16_t, kMediaFilterRowCount + 1> Column{};
  std::array<QString, kMediaFilterRowCount + 1> Text;

  bool operator==(const MediaFilter&) const = default;
};

// The knob's function codes per button 1..43.
using KnobButtonMap = std::array<std::int16_t, kKnobButtonCount + 1>;

// One rundown ("Cadmere_n"); entry 0 of the table is never loaded or saved.
struct PlaylistSettings {
  QString Label;
  std::int16_t FirstZyrk = 0;
  std::int16_t SecondZyrk = 0;
  std::int16_t ThirdZyrk = 0;
  std::int16_t FourthZyrk = 0;
  std::int16_t RollKey = 0;
  std::int16_t CueKey = 0;
  std::int16_t StartKey = 0;
  std::int16_t DeviceKey = 0;
  std::int16_t PauseKey = 0;
  std::int16_t TallyKey = 0;
  std::int16_t RippleKey = 0;
  std::int16_t RollTopGpi = 0;
  std::int16_t RollGpi = 0;
  std::int16_t CueGpi = 0;
  std::int16_t RollOrder = 0;
  std::int16_t PreviewZyrk = 0;
  std::int16_t PreviewCueKey = 0;
  bool NewsRoom = false;
  bool AutoRoll = false;
  bool AutoAdvance = false;
  std::int16_t PreRoll = 0;
  std::int16_t EndWarning = 0;
  std::int16_t NewsSystem = 0;
  QString NewsPath;
  std::int16_t IdStartByte = 0;
  std::int16_t IdLength = 0;
  bool TallyEnable = false;
  bool ManualStart = false;
  bool RippleEnable = false;
  bool DoneAdvance = false;
  bool TimeCodeDuration = false;
  bool ShowTcBanks = false;
  bool StatusReturn = false;
  std::int16_t PulseMasterGpo = 0;
  std::int16_t PulseOffSet = 0;
  std::int16_t Router = 0;
  std::int16_t RouterOutput = 0;
  std::int16_t RouterOffSet = 0;

  bool operator==(const PlaylistSettings&) const = default;
};

struct MediaListSettings {
  std::array<std::int16_t, kMediaListPanelCount + 1> DefaultServer{};  // panels 1..8

  bool operator==(const MediaListSettings&) const = default;
};

// The package builder.
struct MultiPointSettings {
  std::array<std::int16_t, kMultiPointShortcutCount + 1> ShortcutKey{};  // commands 1..30
  std::int16_t GpiOut1 = 0;
  std::int16_t GpiOut2 = 0;
  std::int16_t GpiOut3 = 0;
  std::int16_t GpiFrames = 0;
  std::int16_t MixFrames = 0;
  bool BootMix = false;
  bool MixStop = false;
  QString MarkDuration;

  bool operator==(const MultiPointSettings&) const = default;
};

struct GeneralDataSettings {
  // The day the package builder last auto-saved, "mm-dd-yyyy"; only SaveAutoSaveDate writes it.
  QString MultiPointAutoSave;

  bool operator==(const GeneralDataSettings&) const = default;
};

struct QcSettings {
  bool RouterEnabled = false;
  std::int16_t RouterNum = 0;
  std::int16_t RouterDes = 0;
  QString RouterDesLabel;
  bool Overlay = false;

  bool operator==(const QcSettings&) const = default;
};

struct INewsSettings {
  bool PbxEnabled = false;
  std::int16_t IdLength = 0;
  bool ShowAll = false;
  bool Unicode = false;

  bool operator==(const INewsSettings&) const = default;
};

struct NewsLinkSettings {
  bool AllowMultiLink = false;

  bool operator==(const NewsLinkSettings&) const = default;
};

struct MosSettings {
  bool Enable = false;
  QString MosId;
  QString NcsId;
  QString NmgIp;
  QString NmgPort;
  bool LogEnable = false;

  bool operator==(const MosSettings&) const = default;
};

struct ReplaySettings {
  QString FontName;
  std::int16_t FontSize = 0;
  bool FontBold = false;
  bool FontItalic = false;
  std::array<std::int16_t, kReplayAngleCount + 1> IngestServer{};
  std::array<std::int16_t, kReplayAngleCount + 1> PlayoutServer{};
  std::array<QString, kReplayAngleCount + 1> AngleNames;
  std::array<QString, kReplayAngleCount + 1> RemoteNames;
  std::array<QString, kReplayAngleCount + 1> RemoteIp;
  QString SubclipPrefix;
  QString SubclipAppend;
  QString MarkOut;
  bool MetaDataAngle1 = false;
  bool MarkInOnJog = false;
  bool MarkInAutoSave = false;
  bool MarkInOnOut = false;

  bool operator==(const ReplaySettings&) const = default;
};

// The Modbus GPI box on a serial port.
struct VedEvuvoSettings {
  std::int16_t ComPort = 0;
  std::int16_t ModBusAddress = 0;

  bool operator==(const VedEvuvoSettings&) const = default;
};

struct FastSubClipSettings {
  std::array<QString, kFastSubClipCount + 1> SubIn;   // buttons A..H as 1..8
  std::array<QString, kFastSubClipCount + 1> SubOut;  // buttons A..H as 1..8
  QString AltGotoIn;
  QString AltGotoOut;

  bool operator==(const FastSubClipSettings&) const = default;
};

// The whole store. Member names are the names the rest of the console knows them by; the
// record types are spelled with their namespace where a member shares the type's name.
struct SettingsStore {
  // The file the store was loaded from and that SaveSettings(store) writes.
  QString SettingsFilePath;

  // General switches and numbers (General_Settings).
  bool UnicodeMode = false;
  QString BannerText;
  std::int16_t ZyrkMaxRecordHours = 0;
  QString ZyrkUdpAddress;
  bool IsPal = false;
  bool NonDosIdFilter = false;
  bool NonDosOtherFilter = false;
  bool ExtendRecord = false;  // read only: a save leaves Extend_Record as the file has it
  std::int16_t IdNotReadySeconds = 0;
  bool SearchKnobEnabled = false;
  bool SearchKnobType = false;  // set: JLCooper knob; clear: DNF ST300 panel
  std::uint8_t SearchKnobSpeed = 0;
  std::uint8_t SearchKnobRange = 0;
  std::uint8_t SearchKnobJogSpeed = 0;
  std::int16_t SearchKnobComPort = 0;
  bool SearchKnobAuto = false;
  bool TBarEnabled = false;
  bool AllowMultipleApps = false;
  bool DtaArkivoEnabled = false;
  std::int16_t ArkivoRecordsIndex = 0;
  bool CrashRecordPrefix = false;
  bool ShowRollMaster = false;
  bool AllowHdOnSd = false;
  bool AllowSdOnHd = false;
  QString CueBackTime;
  bool CueBackTod = false;
  bool StoreBanksWithId = false;
  std::int16_t BankRecall = 0;
  std::int16_t PlayCountUdfField = 0;
  bool GuiQuad = false;
  // Whether the console may set the PC's clock from the server's time of day.
  bool SyncPcClock = false;

  // Network_Settings: local addresses of network cards 1..4.
  std::array<QString, kNetworkCardCount + 1> NetworkCardAddresses;
  // The addresses, comma-separated, that may use the playlist server; empty lets everyone in.
  QString PlaylistServerAllow;

  // DodeZizu_Settings.
  bool EightByteModeOnly = false;

  // Mode, Tally, Tally_Buttons, Clip_Conjoin.
  bool HarnowEnabled = false;
  bool ClipSyncEnabled = false;
  bool BackupEnabled = false;
  bool TallyEnabled = false;
  bool TallyButtonsEnabled = false;
  QString ClipConjoinSuffix;

  // Display settings (General_Settings and Zumar_Settings).
  std::array<double, kColorCount + 1> DodeZizuColors{};
  std::array<double, kColorCount + 1> OtherColors{};
  std::array<QString, kDefaultDurationCount + 1> DefaultDurations;
  std::array<QString, kSegmentingSplitCount + 1> SegmentingSplits;
  std::array<QString, kFontSlotCount + 1> FontNames;
  std::array<std::int16_t, kFontSlotCount + 1> FontSizes{};
  std::array<bool, kFontSlotCount + 1> FontBold{};
  std::array<bool, kFontSlotCount + 1> FontItalic{};
  std::array<QString, kUserFieldCount + 1> UserFieldTitles;
  std::array<QString, kUserFieldCount + 1> UserFieldTitleFiles;

  // Devices.
  std::array<foundation::ServerChannelSettings, kServerChannelCount + 1> ServerChannelSettings;
  std::array<foundation::VtrSettings, kVtrCount + 1> VtrSettings;
  std::array<foundation::RouterSettings, kRouterCount + 1> RouterSettings;
  foundation::TestCenterSettings TestCenterSettings;
  std::array<foundation::GpiDeviceSettings, kGpiDeviceCount + 1> GpiDeviceSettings;

  // Catalogue filters 1..8.
  std::array<foundation::MediaFilter, kMediaFilterCount + 1> MediaFilter;

  // Search_Knob.
  KnobButtonMap ZyrkButtonMap{};
  KnobButtonMap VtrButtonMap{};
  KnobButtonMap RtrButtonMap{};

  // Rundowns 1..4 and Cadmere_Keys.
  std::array<foundation::PlaylistSettings, kPlaylistCount + 1> PlaylistSettings;
  bool CtrlDelete = false;

  // Feature sections.
  foundation::MediaListSettings MediaListSettings;
  foundation::MultiPointSettings MultiPointSettings;
  foundation::GeneralDataSettings GeneralDataSettings;
  foundation::QcSettings QcSettings;
  foundation::INewsSettings INewsSettings;
  foundation::NewsLinkSettings NewsLinkSettings;
  foundation::MosSettings MosSettings;
  foundation::ReplaySettings ReplaySettings;
  foundation::VedEvuvoSettings VedEvuvoSettings;
  foundation::FastSubClipSettings FastSubClipSettings;

  // Serial_Ports: the device path behind each port number 1..20 the file names (Com_Port,
  // Search_Knob_Com_Port); see SerialDevicePath.
  std::array<QString, kSerialPortCount + 1> SerialPortDevices;

  bool operator==(const SettingsStore&) const = default;
};

// Reads the whole settings file into `store`, every key with its default; a missing or
// unreadable file gives every default. Never fails: a value that cannot be stored keeps its
// default (or is clamped to its field). Sets store.SettingsFilePath.
void LoadSettings(SettingsStore& store, const QString& settings_file_path);

// Writes every key of the store into the settings file as one document, saved atomically.
// Lines that no key of the store owns (comments, unknown keys, Extend_Record,
// User_Field_Title_File1..4, General_Data) stay as they are. Returns false (with `error`)
// when the file could not be written; the old file is then untouched.
bool SaveSettings(const SettingsStore& store, const QString& settings_file_path,
                  QString* error = nullptr);
// The same, to store.SettingsFilePath.
bool SaveSettings(const SettingsStore& store, QString* error = nullptr);
// The same, with the refusal of a value too long to be read back (below) also written to `log`.
bool SaveSettings(const SettingsStore& store, const QString& settings_file_path, QString* error,
                  const std::function<void(const QString&)>& log);

// The settings read gives back at most this many characters of a value. A save refuses (writes
// nothing, says which key in `error`) when the stored form of any value is longer, since the
// next start would read it cut; a label in Unicode mode is stored as its byte list, about five
// characters per letter. Settings dialogs check first, at Apply, with the function below.
inline constexpr int kMaxStoredValueLength = 254;
struct SettingTooLong {
  QString section;
  QString key;
  int length = 0;  // of the stored form
};
// The first key whose stored form would be too long; nullopt when every value fits.
std::optional<SettingTooLong> FindSettingTooLongToStore(const SettingsStore& store);
// "The setting <section> / <key> is too long to be stored (...)."
QString SettingTooLongText(const SettingTooLong& problem);

// Writes General_Data/MultiPoint_Auto_Save = `today` as "mm-dd-yyyy". The store's
// GeneralDataSettings keeps the value loaded at start-up.
bool SaveAutoSaveDate(const QString& settings_file_path, const QDate& today);
// The same with today's local date from `clock`.
bool SaveAutoSaveDate(const QString& settings_file_path, const platform::Clock& clock);
// The date text SaveAutoSaveDate writes and the start-up compares with: "mm-dd-yyyy".
QString AutoSaveDateText(const QDate& date);

// Writes Zumar_Settings/User_Field_Title_File1..4 from store.UserFieldTitleFiles, untrimmed.
bool SaveUserFieldTitleFiles(const SettingsStore& store, const QString& settings_file_path);

// The device path of serial port `port` (1 and above): the Serial_Ports mapping for 1..20,
// "/dev/ttyS<port - 1>" beyond it, empty for 0 and below.
QString SerialDevicePath(const SettingsStore& store, int port);

// Whether `id`, trimmed, ends with ClipConjoinSuffix: its last characters, as many as the suffix
// has, equal the suffix exactly (case counts). An empty suffix ends every ID.
bool EndsWithConjoinSuffix(const SettingsStore& store, const QString& id);

// Whether the clip `id` is the partner's half of a conjoined clip on a channel whose protect
// partner is `partner`: clip sync is on, the partner is 1 or more and the ID ends with the
// conjoin suffix. With an empty suffix every clip is the partner's.
bool ConjoinedPartnerClip(const SettingsStore& store, int partner, const QString& id);

}  // namespace foundation
