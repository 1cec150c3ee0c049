#pragma once

// The server's side of a catalogue transfer: builds transfer streams (header block, clip
// records, end record) and sends one to a listening console over TCP, closing the connection
// after the last byte as a server does.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <cstdint>
#include <map>
#include <vector>

namespace testing_peers {

struct TransferClip {
  QByteArray id = "00000001";  // 8 characters; characters 2-8 the record number in hex
  QByteArray family_id;        // 8 characters; empty for the clip's own ID
  uint8_t compression = 2;     // aspect and compression byte
  QByteArray start_bcd = QByteArray("\x00\x00\x00\x10", 4);  // frames, s, m, h
  uint32_t frames = 250;                                     // length, 24 bits
  uint16_t subclips = 0;
  QByteArray record_date;  // 2 packed bytes; empty for 00 00
  QByteArray kill_date;
  uint8_t rate_code = 2;
  QByteArray description;            // ANSI, up to 25 bytes
  QByteArray agency;                 // up to 15
  QByteArray type;                   // up to 5
  bool not_loaded = false;           // bit 5 of record byte 117
  QString name;                      // the long ID
  std::map<int, QByteArray> fields;  // extended field entries by number (raw values)
};

// Two packed-date bytes (year 1900..2027).
QByteArray PackDate(int year, int month, int day);
// A 136-byte fixed part, the name and the field part as one record.
QByteArray BuildTransferRecord(const TransferClip& clip);
// Header block of `header_size` bytes, the records, and the end record when asked for.
QByteArray BuildTransferStream(const std::vector<TransferClip>& clips, bool end_record = true,
                               uint32_t header_size = 64);
// `count` synthetic clips with varied fields (deterministic for a seed): IDs "C" + 7 hex digits
// of the record number, one in eight a sub-clip of an earlier clip, extended fields on half.
std::vector<TransferClip> SyntheticTransferClips(int count, uint32_t seed = 1);

class CatalogueSender : public QObject {
  Q_OBJECT
 public:
  CatalogueSender() = default;

  // Connects from 127.0.0.1 (or `from`) to the console, writes the stream in chunks of
  // `chunk_size` and closes once everything is written.
  void Send(const QHostAddress& host, quint16 port, QByteArray stream,
            qsizetype chunk_size = 64 * 1024);
  // Connects and sends `stream` without closing afterwards.
  void SendAndHold(const QHostAddress& host, quint16 port, QByteArray stream);
  void Close();

  bool connected_once() const { return connected_once_; }
  // The console closed the connection before the sender did.
  bool closed_by_peer() const { return closed_by_peer_; }
  bool finished() const { return finished_; }
  qint64 bytes_written() const { return written_; }

 private:
  void WriteNext();

  QTcpSocket socket_;
  QByteArray stream_;
  qsizetype chunk_size_ = 0;
  qsizetype offset_ = 0;
  qint64 written_ = 0;
  bool close_when_done_ = true;
  bool closing_ = false;
  bool connected_once_ = false;
  bool closed_by_peer_ = false;
  bool finished_ = false;
};

}  // namespace testing_peers
