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
// record, 24 31 cue (time code from the command), 28 31 load, A4 02 eject. Commands without a
// modelled answer get the 9-pin acknowledgement 10 01.
//
// ID lists: C1 4C starts a walk and answers its first entry (D8 4C, or D0 4C when the list is
// empty), C0 4D the next one (D8 4D, or D0 4D at the end). The data byte chooses the list: 02
// the IDs added and 03 those deleted since the last check (each request takes the list and
// starts a new one), anything else the clip store.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "testing/loopback_peer.h"

namespace testing_peers {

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

  // Every datagram received, in order.
  const std::vector<Datagram>& received() const { return received_; }
  void ClearReceived() { received_.clear(); }
  bool WaitForDatagrams(std::size_t count, int timeout_ms = 5000);
  // The commands received (bytes 6 on), in order.
  std::vector<QByteArray> ReceivedCommands() const;
  int replies_sent() const { return replies_sent_; }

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
  const Clip* FindClip(const QByteArray& id) const;

  QUdpSocket socket_;
  std::vector<Datagram> received_;
  std::vector<Clip> clips_;
  std::vector<QByteArray> added_;
  std::vector<QByteArray> deleted_;
  std::map<int, Channel> channels_;
  std::uint8_t id_length_ = 8;
  int drop_next_ = 0;
  int duplicate_next_ = 0;
  int delay_ms_ = 0;
  bool silent_ = false;
  int replies_sent_ = 0;
  QHostAddress last_host_;
  quint16 last_port_ = 0;
};

}  // namespace testing_peers
