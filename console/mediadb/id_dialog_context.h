#pragma once

// What the ID dialogs (load, add, information, sub-clip) and the browser's deletion work with:
// the commands they send on the server link, the ID-size modes the server reported, the pending
// records the ID flows read at every step of their answers, and the texts they show.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <initializer_list>

namespace platform {
class Clock;
}
namespace foundation {
struct SettingsStore;
struct UserTable;
class OperatorMessages;
}  // namespace foundation
namespace station {
class OperatorDialogs;
}
namespace serverlink {
class ServerLink;
struct ClipInfoRecord;
struct IdFlowState;
struct AddIdFlow;
}  // namespace serverlink

namespace mediadb {

// What the dialogs send. Every command goes behind the channel's waiting commands.
class IdCommandPort {
 public:
  virtual ~IdCommandPort() = default;
  virtual void Send(int channel, const QByteArray& command, int tag) = 0;
  // A command ending in a text after its length byte: `head` holds the bytes up to and with the
  // length byte (and anything between it and the text); the link sends the text in its wire
  // form (UTF-16 in Unicode mode for the long IDs and text fields).
  virtual void SendText(int channel, const QByteArray& head, const QString& text, int tag) = 0;
  // The same on the channel's partner (its ProtectChannel), when the partner is set, not
  // key-locked and on line.
  virtual void SendToPartner(int channel, const QByteArray& command, int tag) = 0;
  virtual void SendTextToPartner(int channel, const QByteArray& head, const QString& text,
                                 int tag) = 0;
};

// The port on the console's server link.
class LinkIdCommandPort : public IdCommandPort {
 public:
  explicit LinkIdCommandPort(serverlink::ServerLink& link) : link_(link) {}
  void Send(int channel, const QByteArray& command, int tag) override;
  void SendText(int channel, const QByteArray& head, const QString& text, int tag) override;
  void SendToPartner(int channel, const QByteArray& command, int tag) override;
  void SendTextToPartner(int channel, const QByteArray& head, const QString& text,
                         int tag) override;

 private:
  int UsablePartner(int channel) const;
  serverlink::ServerLink& link_;
};

// The ID-size state the server's ID-length reply set, as it stands.
struct IdModes {
  bool long_id = false;   // LongIdMode
  bool extended = false;  // ExtendedIdMode
  bool unicode = false;   // UnicodeMode
  bool is_pal = true;     // IsPal
  int server_id_length = 8;
  int description_length = 25;
  int agency_length = 15;
};

// The longest ID the ID boxes take: the server's ID length in long-ID mode, else 8.
int IdMaxLength(const IdModes& modes);

// Everything the dialogs share; the station fills it once.
struct IdDialogServices {
  foundation::SettingsStore& settings;
  const foundation::UserTable& users;
  foundation::OperatorMessages& messages;  // the privilege gate's refusal
  station::OperatorDialogs& dialogs;
  IdCommandPort& commands;
  const platform::Clock& clock;
  std::function<IdModes()> modes;
  // The pending records of the ID flows: loads, sub-clip and information window; add ID.
  serverlink::IdFlowState& flows;
  serverlink::AddIdFlow& add_id;
  // RequestedIdBySlot / ClipDetailsBySlot: 1..32 the channels, 33 the information dialog, 34
  // add ID, 35 sub-clip, 37 the browser's deletion.
  std::function<serverlink::ClipInfoRecord&(int slot)> clip_slot;
  std::function<int()> current_channel;
  // RecordDurationByChannel.
  std::function<void(int channel, const QString& duration)> set_record_duration;
  // Empties ChannelInfoId of every server window's channel whose loaded ID is `short_id`.
  std::function<void(const QByteArray& short_id)> forget_channel_info;
};

// Command bytes written as numbers: Bytes({0xC8, 0x4A}).
QByteArray Bytes(std::initializer_list<int> values);
// C8 B1 00 00 00 02 00 00 00 02, sent with tag 0 before a long-ID text in Unicode mode.
QByteArray UnicodePreamble();
// The 8-character wire field of an ID (PadClipId) as bytes.
QByteArray IdField(const QString& id);
QString TrimmedRight(const QString& text);
// The text trimmed at the right and cut to its last `longest` characters.
QString LastCharacters(const QString& text, int longest);

// Dates in the dialogs: four-digit years ("yyyy-MM-dd", as the catalogue grid shows them), read
// back in that form first and in every form the settings and server texts use.
QString DialogDateText(const QDate& date);
QDate ReadDialogDate(const QString& text);
// Today plus one calendar month: the kill date a dialog proposes when none is remembered.
QDate DefaultKillDate(const platform::Clock& clock);
QDate LocalToday(const platform::Clock& clock);

// The system's texts.
namespace id_text {
inline const QString kWarning = QStringLiteral("Warning!");
inline const QString kValidId = QStringLiteral("Please enter a valid ID!");
inline const QString kLoopTooShort =
    QStringLiteral("Loop recordings must have a duration of 30 seconds or greater.");
inline const QString kTooLong = QStringLiteral(
    "The record duration exceeds the maximum allowed.  Please make a shorter recording or ask "
    "your administrator for a longer maximum.");
inline const QString kSameAsParent =
    QStringLiteral("ID name cannot be the same as the parent.  Please enter a different name.");
inline const QString kBadTimecode =
    QStringLiteral("Bad time code.  Please check your Mark In and Out points.");
inline const QString kRenameFrom = QStringLiteral("You have requested to change the ID name from");
inline const QString kRenameTo = QStringLiteral("to");
inline const QString kProceed = QStringLiteral("Do you want to proceed?");
}  // namespace id_text

}  // namespace mediadb
