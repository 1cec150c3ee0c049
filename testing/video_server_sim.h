#pragma once

// A scriptable video server on a loopback UDP port that answers the console's channel protocol
// for several server channels: a small clip store, a transport state per channel, and the
// replies to status, time, loaded-ID, ID-information, ID-list and the other requests the link
// polls with. Every reply repeats the first four bytes of the command it answers (address, tag,
// console channel, sequence digit), then the server channel byte, then the reply code and data.
// It can drop, delay or duplicate replies and send stray datagrams, so tests can watch the
// console's resends, fail-over and duplicate handling over real sockets.
//
// It has its own small encoder and links nothing of the console.
//
// Script format (RunScript): one command per line, blank lines and lines starting with "#"
// ignored, words separated by blanks; channels are the server's channels 1..n (header byte 5
// plus one); time codes are "HH:MM:SS:FF" (any separator); IDs are up to 8 characters.
//
//   clip <id> <frames> [<start time code> [<rate code> [<compression> [<description>]]]]
//                          store a clip of <frames> frames (rate code 2 = 25 fps by default)
//   load <channel> <id>    the channel reports <id> loaded (cue-up complete, stopped)
//   eject <channel>        the channel reports no ID loaded
//   status <channel> <11 hex bytes>   the status bytes the channel reports
//   time <channel> <time code>        the channel's current time code
//   flags <id> <hex word>  the clip's flag word, answered to C8 84 (bit 0: protected)
//   idlength <n>           the ID length reported to C0 C3 (default 8)
//   codec <channel> <n>    the codec class reported to C0 C2 (default 0)
//   format <channel> <n>   the format code reported to C4 B1 ... 80 (default 3)
//   audio <channel> <hex bytes>   the reply code and data answered to C1 51 (default D8 51 and
//                          four levels)
//   drop <count>           do not answer the next <count> commands
//   delay <ms>             answer every command <ms> later (0: at once)
//   duplicate <count>      answer the next <count> commands twice
//   silent on|off          answer nothing at all while on
//   stray <hex bytes>      send these bytes to the last console that spoke, unasked
//   added <id>...          list these IDs as added since the last check (C1 4C 02)
//   deleted <id>...        list these IDs as deleted since the last check (C1 4C 03) and take
//                          them out of the clip store
//
// Transport commands change the channel's state: 20 01 play, 20 0F and 20 00 stop, 20 02
// record, 24 31 cue (time code from the command), 28 31 load (on the clip's first frame when the
// store holds it), 4C 14 load and cue at the in point it carries, A4 02 eject; 44 15 and C4 87
// preset the out point and A8 04, AC 04, A0 05, A4 05 and A0 06 fill and empty the stack (see
// Channel). Commands without a modelled answer get the 9-pin acknowledgement 10 01.
//
// ID lists: C1 4C starts a walk and answers its first entry (D8 4C, or D0 4C when the list is
// empty), C0 4D the next one (D8 4D, or D0 4D at the end). The data byte chooses the list: 02
// the IDs added and 03 those deleted since the last check (each request takes the list and
// starts a new one), anything else the clip store. With 21, 22 and 23 the same lists come as
// long-ID pages (DF 4C / DF 4D: count, the 8-character ID, the clip's long ID).
//
// IDs with long names, text fields and jobs, for the console's ID flows:
//
//   longid <id> <long id>  the clip's long ID (answered to C8 C3, looked up by CF C4)
//   field <id> <n> [<text>]   text field <n> of the clip (0 record date, 1 storage, 4 format
//                          code, 7 owner, 11 conjoin ID, 12 description, 13 agency, 14..17
//                          user fields); answered to C9 C3 + ID + n. Fields 0 and 4 take hex
//                          bytes ("00 11 ..."), the others text.
//   subclip <id> <parent>  the clip is a sub-clip: its ID information names the parent, and the
//                          parent counts one more sub-clip
//   children <id> <n>      the number of sub-clips the clip's ID information reports
//   jobs <status>...       the status words (decimal) that the next job reports to its polls
//                          (C4 B3), one a poll, the last one repeated; default: 1 at once
//   unicode on|off         texts of the long IDs and of fields 7, 8 and 11..17 travel as
//                          UTF-16LE (as the console sends them in Unicode mode); default off
//   otherport on|off       answers leave from a second socket (another source port)
//   audiomode <channel> <n>   the audio channels (2, 4 or 8) answered to C0 50 (default 4)
//   version <text>         the server version answered to C4 B1 00 00 00 02 (default 1.0)
//
// A8 18 + ID answers 81 18 and one byte (1 the clip exists, 0 not); CF C4 + length + long ID
// answers D8 C4 + the clip's 8-character ID, or D0 C4. The jobs: CF C2 (create a long ID,
// answered D4 C2 + a four-byte handle), CF CA (rename, D4 CA) and C8 4F (delete, D4 4F); C4 B3
// + handle answers D4 B3 00 00 and the status word; when a job reports 1 it is carried out (the
// created clip gets the next free ID "NEW00001"..., which C4 B4 + handle answers with D8 B4);
// a rename to a long ID that another clip has ends with status 11. CF CC writes a text field,
// CF 85 makes a sub-clip, A8 10 deletes a clip, CC 84 sets flag bits; each is stored for tests
// to read back (writes(), created(), deleted()) and acknowledged with 10 01.
//
//   recordready on|off     A8 02 also sets the channel's ready bit (status byte 2, bit 0), which
//                          the preparation of a recording waits for; default off

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "testing/loopback_peer.h"

namespace testing_peers {

// The frames a server's clock has run at each rate code (0 30 fps, 1 29.97 fps, 2 25 fps) since
// it started: each Take hands out the whole frames that fell due by `elapsed_ms` and not yet
// handed out, so time codes stepped by them keep to real time however late the caller comes.
class RealTimeFrames {
 public:
  std::array<long long, 3> Take(long long elapsed_ms);

 private:
  std::array<long long, 3> given_{};
};

class VideoServerSim : public QObject {
  Q_OBJECT
 public:
  struct Clip {
    QByteArray id;                 // up to 8 characters
    std::uint32_t frames = 0;      // duration
    std::array<int, 4> start{};    // hours, minutes, seconds, frames
    std::uint8_t rate_code = 2;    // 0 30 fps, 1 drop-frame, 2 25 fps
    std::uint8_t compression = 3;  // format code of the ID information record
    QByteArray description;        // up to 25 characters
    QByteArray agency;             // up to 15 characters
    QByteArray type;               // up to 5 characters
    std::uint8_t audio_channels = 4;
    std::uint16_t flags = 0;  // the ID flag word (bit 0: protected)
    QString long_id;          // empty: the clip has no long ID
    QByteArray parent;        // a sub-clip's parent (named in its ID information)
    std::uint16_t children = 0;
    std::map<int, QByteArray> fields;  // text fields by number, as the server holds them
  };

  // One text field written with CF CC.
  struct FieldWrite {
    QByteArray id;  // the 8-character ID, NULs removed
    int field = 0;
    QString text;
    bool operator==(const FieldWrite&) const = default;
  };

  struct Channel {
    QByteArray loaded_id;  // empty: nothing loaded
    std::array<std::uint8_t, 11> status{};
    std::array<int, 4> timecode{};  // hours, minutes, seconds, frames
    std::uint8_t codec_class = 0;
    std::uint8_t format_code = 3;
    std::size_t list_position = 0;
    QByteArray audio_reply;            // code and data answered to C1 51; empty: the default levels
    int list_kind = 1;                 // the list being walked: 1 the store, 2 added, 3 deleted
    std::vector<QByteArray> list_ids;  // the added or deleted IDs of the walk
    bool list_long = false;            // long-ID pages (kinds 21..23)
    std::uint8_t audio_mode = 4;       // audio channels, answered to C0 50
    // A timed recording: the length 44 15 set (frames at 30 per second; 0: open-ended) and the
    // time the recording has run since its record command, of the simulator's own time (what
    // StepRunningTimecodes and RunRecordingTimecodes give it), in 150ths of a second, which
    // count whole frames at 25 and at 30 a second alike; the recording ends by itself when the
    // length has passed.
    std::int64_t record_frames = 0;
    std::int64_t recorded_150ths = 0;
    // The out point preset for the loaded clip (44 15 or C4 87; a load or a recording forgets
    // it), and the stack: the clip the channel takes when play reaches that out point. A stack
    // request (A8 04, or AC 04 with an in point) loads the stack (status byte 9, bit 0); A0 05,
    // or A4 05 with the stacked clip's out point, arms it (bit 1); A0 06 empties it.
    std::optional<std::array<int, 4>> out_point;
    QByteArray stack_id;                          // empty: nothing stacked
    std::optional<std::array<int, 4>> stack_in;   // none: from the clip's start
    std::optional<std::array<int, 4>> stack_out;  // none: no out point preset
  };

  // Binds `port` (0: an ephemeral one) on `address` (127.0.0.1 by default; a second simulator on
  // 127.0.0.2 with the first one's port stands in for a channel's second server).
  explicit VideoServerSim(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);

  QHostAddress address() const { return socket_.localAddress(); }
  quint16 port() const { return socket_.localPort(); }
  bool bound() const { return socket_.state() == QAbstractSocket::BoundState; }

  // Runs a script (format above); false with the line's error on the first bad line.
  bool RunScript(const QString& script, QString* error = nullptr);

  void AddClip(const Clip& clip);
  // Lists an ID (any bytes, up to 8) as added or deleted since the last check; a deleted ID
  // also leaves the clip store.
  void ListAdded(const QByteArray& id);
  void ListDeleted(const QByteArray& id);
  Channel& channel(int server_channel) { return channels_[server_channel]; }

  // What the console's ID flows changed: text fields written, clips created (by CF C2, CF 85 or
  // A8 02, in order), clips deleted (A8 10 or a C8 4F job).
  const std::vector<FieldWrite>& writes() const { return writes_; }
  const std::vector<QByteArray>& created() const { return created_; }
  const std::vector<QByteArray>& deleted() const { return deleted_ids_; }
  const Clip* FindClip(const QByteArray& id) const;
  // How many C4 B3 polls the jobs have had.
  int job_polls() const { return job_polls_; }
  // Moves the time code of every channel that plays or records on by `frames` (the test steps
  // the time; the in-process simulator keeps none of its own). A playing channel that reaches its
  // out point (the preset one while it lies ahead, else the end of the loaded clip) takes the
  // stacked clip there and plays on from the stacked in point (or the clip's start), the frames
  // beyond the out point carried into it; with nothing stacked it stops on its out point, and at
  // or past the end of its clip it stops where it stands.
  void StepRunningTimecodes(int frames, int frames_per_second = 30);
  // The same at each channel's own rate, as the simulator program runs it in real time:
  // `frames_by_rate_code` holds the frames due at rate codes 0 (30 fps), 1 (29.97 fps) and 2
  // (25 fps); a channel takes those of its loaded clip's rate code (time codes counted at 25
  // frames a second for code 2, 30 otherwise), or of 25 fps when its clip is not in the store.
  void StepRunningTimecodesAtClipRates(const std::array<long long, 3>& frames_by_rate_code);

  // Time codes that run and the cue points the console sets on them: each recording channel's
  // time code moves on by the frames (25 a second) of `ms` when a test moves its clock, and so
  // does its timed recording; the cue and preset-out commands C4 86 and C4 87 are kept with the
  // time code they carry.
  struct TimecodeCommand {
    int server_channel = 0;
    std::uint8_t code = 0;          // 0x86 or 0x87
    std::array<int, 4> timecode{};  // hours, minutes, seconds, frames
    bool operator==(const TimecodeCommand&) const = default;
  };
  void RunRecordingTimecodes(int ms);
  const std::vector<TimecodeCommand>& timecode_commands() const { return timecode_commands_; }

  // Every datagram received, in order.
  const std::vector<Datagram>& received() const { return received_; }
  void ClearReceived() {
    cleared_ += received_.size();
    received_.clear();
  }
  // How many datagrams ClearReceived has cleared: received()[i] is the datagram at place
  // cleared() + i of every one received.
  std::size_t cleared() const { return cleared_; }
  // With false, a resend (a datagram equal to the one before it from the same console channel:
  // the link repeats the sequence digit) is answered but not added to received(), so a test of
  // what one action sends does not depend on how fast the replies came back.
  void KeepResends(bool keep) { keep_resends_ = keep; }
  bool WaitForDatagrams(std::size_t count, int timeout_ms = 5000);
  // The commands received (bytes 6 on), in order.
  std::vector<QByteArray> ReceivedCommands() const;
  int replies_sent() const { return replies_sent_; }
  // The simulator received the datagram whose first four bytes are `header` last without
  // answering it (dropped, silent, too short): the console waits for no answer to it.
  bool Declined(const QByteArray& header) const { return declined_.contains(header.left(4)); }
  // The simulator is the server at `host` and `port` and answers `message` (a datagram the
  // console sent there): it has received it, or will, and has not declined it.
  bool Answers(const QHostAddress& host, quint16 port, const QByteArray& message) const {
    return host == address() && port == this->port() && !Declined(message);
  }

  // Sends bytes to the console that spoke last, unasked.
  void SendStray(const QByteArray& datagram);

  // The reply to a command: its first four bytes, its server channel byte, then `payload`.
  static QByteArray Reply(const QByteArray& command, const QByteArray& payload);
  // Four BCD bytes frames, seconds, minutes, hours.
  static QByteArray Bcd(const std::array<int, 4>& hmsf);

 private:
  void OnReadyRead();
  QByteArray Answer(const QByteArray& command);
  QByteArray IdInformation(const Clip& clip) const;
  void Deliver(const QByteArray& reply, const QHostAddress& host, quint16 port);
  Clip* FindClipToChange(const QByteArray& id);
  Clip* FindLongId(const QString& long_id);
  QByteArray ListPage(Channel& ch, bool first);
  QByteArray LongIdAnswers(std::uint16_t code, const QByteArray& data, bool* answered);
  QByteArray JobAnswers(std::uint16_t code, const QByteArray& data, bool* answered);
  QByteArray ChangeAnswers(std::uint16_t code, const QByteArray& data, bool* answered);
  // Text as the console sends and reads it: UTF-16LE in Unicode mode for the text fields and
  // long IDs, else one byte a character.
  QByteArray EncodeText(const QString& text) const;
  QString DecodeText(const QByteArray& bytes) const;
  static bool IsUnicodeField(int field) {
    return field == 7 || field == 8 || (field >= 11 && field <= 17);
  }
  QByteArray NextCreatedId();
  // Where a playing channel's clip ends: its preset out point while the time code has not passed
  // it, else the end of the loaded clip; none (no out point ahead, the clip not in the store): it
  // plays on.
  std::optional<std::array<int, 4>> PlayEnd(const Channel& ch, int frames_per_second) const;
  void TakeStack(Channel& ch);
  void StepRunningTimecode(Channel& ch, long long frames, int frames_per_second);

  // A server job (CF C2, CF CA, C8 4F) and what it does when it finishes.
  struct Job {
    enum class Kind { kCreate, kRename, kDelete } kind = Kind::kCreate;
    std::vector<std::uint16_t> statuses;  // what the polls report, the last one repeated
    std::size_t polls = 0;
    bool done = false;
    QByteArray id;    // the clip renamed or deleted; the new clip's ID once created
    QString long_id;  // the new long ID (create, rename)
    QByteArray parent;
  };

  QUdpSocket socket_;
  QUdpSocket other_socket_;
  bool other_port_ = false;
  bool unicode_ = false;
  bool record_ready_ = false;
  std::vector<std::uint16_t> job_script_{1};
  QByteArray version_ = "1.0";
  std::map<std::uint32_t, Job> jobs_;
  std::uint32_t next_job_ = 0x10000001;
  int next_created_ = 1;
  int job_polls_ = 0;
  std::vector<FieldWrite> writes_;
  std::vector<QByteArray> created_;
  std::vector<QByteArray> deleted_ids_;
  std::vector<Datagram> received_;
  std::size_t cleared_ = 0;
  bool keep_resends_ = true;
  std::map<int, QByteArray> last_from_channel_;
  std::vector<TimecodeCommand> timecode_commands_;
  int recording_ms_carry_ = 0;
  std::vector<Clip> clips_;
  // Where each clip's ID stands in clips_; rebuilt after the store changes.
  mutable QHash<QByteArray, std::size_t> index_;
  mutable bool index_dirty_ = true;
  std::vector<QByteArray> added_;
  std::vector<QByteArray> deleted_;
  std::map<int, Channel> channels_;
  std::uint8_t id_length_ = 8;
  std::set<QByteArray> declined_;
  int drop_next_ = 0;
  int duplicate_next_ = 0;
  int delay_ms_ = 0;
  bool silent_ = false;
  int replies_sent_ = 0;
  QHostAddress last_host_;
  quint16 last_port_ = 0;
};

}  // namespace testing_peers
