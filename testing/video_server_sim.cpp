/*
 * Plays a video server on a UDP socket: each command datagram is run against in-memory channels
 * and clips and answered with its own header plus a payload. OnReadyRead receives, records and may
 * hold back, double or delay the reply; Answer picks the payload, handing codes it does not know
 * to the long-ID, job and change helpers in turn. RunScript sets the same channels, clips and
 * fault switches from text. Time does not pass by itself: a test calls the step methods, which
 * move time codes, end clips and take stacked ones.
 */
#include "testing/video_server_sim.h"

#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace testing_peers {

namespace {

// Used for reply codes and also for 16-bit values, which go out high byte first.
QByteArray Code(std::uint8_t a, std::uint8_t b) {
  QByteArray out;
  out.append(static_cast<char>(a));
  out.append(static_cast<char>(b));
  return out;
}

// One decimal digit per half byte: 47 becomes 0x47. Values outside 0 to 99 are clamped, since two
// digits hold no more.
std::uint8_t ToBcd(int value) {
  value = std::clamp(value, 0, 99);
  return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10));
}

// The mask on the tens drops the top bit, so 0x59 and 0xD9 both give 59.
int FromBcd(std::uint8_t byte) { return (byte >> 4 & 0x07) * 10 + (byte & 0x0F); }

// Four BCD bytes frames, seconds, minutes, hours (the drop-frame bit ignored).
std::array<int, 4> TimecodeOfBcd(const QByteArray& bcd) {
  // The result is turned round to hours, minutes, seconds, frames: bytes 05 10 20 01 give {1, 20,
  // 10, 5}. Callers must make sure of four bytes first.
  return {FromBcd(static_cast<std::uint8_t>(bcd[3])), FromBcd(static_cast<std::uint8_t>(bcd[2])),
          FromBcd(static_cast<std::uint8_t>(bcd[1])),
          FromBcd(static_cast<std::uint8_t>(bcd[0]) & 0x3F)};
}

// Clips are stored under IDs without padding, so the eight-byte fields of a command are stripped
// before they are kept or compared.
QByteArray BareId(QByteArray id) {
  while (id.endsWith('\0')) id.chop(1);
  return id;
}

// Turns a time code into a plain count so that two can be compared or subtracted; 01:00:00:00 at
// 25 frames a second is 90000.
long long FrameOfDay(const std::array<int, 4>& t, int frames_per_second) {
  return ((static_cast<long long>(t[0]) * 60 + t[1]) * 60 + t[2]) * frames_per_second + t[3];
}

// Cuts as well as fills, so the result has exactly `width` bytes and fixed record layouts hold.
QByteArray Padded(const QByteArray& text, int width, char fill) {
  QByteArray out = text.left(width);
  while (out.size() < width) out.append(fill);
  return out;
}

bool ParseTimecode(const QString& text, std::array<int, 4>* hmsf) {
  const QStringList parts = text.split(QRegularExpression(QStringLiteral("[:;.]")));
  if (parts.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    (*hmsf)[static_cast<size_t>(i)] = parts[i].toInt(&ok);
    if (!ok) return false;
  }
  return true;
}

// Moves a time code on by whole frames, wrapping at midnight.
void AdvanceTimecode(std::array<int, 4>& t, long long frames, int frames_per_second) {
  // Goes through the total frame count and back: 23:59:59:24 plus 1 at 25 frames a second is
  // 2160000, which wraps to 0. `frames` must not be negative, as the remainder would keep the
  // sign.
  long long total =
      ((static_cast<long long>(t[0]) * 60 + t[1]) * 60 + t[2]) * frames_per_second + t[3] + frames;
  total %= 24LL * 3600 * frames_per_second;
  t[3] = static_cast<int>(total % frames_per_second);
  total /= frames_per_second;
  t[2] = static_cast<int>(total % 60);
  total /= 60;
  t[1] = static_cast<int>(total % 60);
  t[0] = static_cast<int>(total / 60);
}

}  // namespace

// Takes the total time since the start, not the time since the last call, and returns the frames
// that have newly come due at each rate. Working from the total keeps rounding from adding up:
// calls at 33, 67 and 100 ms give 0, 2 and 1 frames at 30 a second, 3 in all.
std::array<long long, 3> RealTimeFrames::Take(long long elapsed_ms) {
  const long long ms = std::max(0LL, elapsed_ms);
  // 30 frames a second, 30000 every 1001 seconds, 25 a second.
  const std::array<long long, 3> due{ms * 3 / 100, ms * 30 / 1001, ms / 40};
  std::array<long long, 3> frames{};
  for (std::size_t k = 0; k < due.size(); ++k) {
    // If the time goes back, no frames are given, and `given_` keeps its high mark so that none is
    // handed out twice.
    frames[k] = std::max(0LL, due[k] - given_[k]);
    given_[k] = std::max(given_[k], due[k]);
  }
  return frames;
}

VideoServerSim::VideoServerSim(const QHostAddress& address, quint16 port) {
  socket_.bind(address, port);
  // Port 0 lets the system choose a free port. This socket is there to send replies from a port
  // other than the one commanded, so its readyRead is not connected.
  other_socket_.bind(address, 0);
  connect(&socket_, &QUdpSocket::readyRead, this, &VideoServerSim::OnReadyRead);
}

// The reverse of TimecodeOfBcd: {10, 0, 5, 0} becomes 00 05 00 10.
QByteArray VideoServerSim::Bcd(const std::array<int, 4>& hmsf) {
  QByteArray out;
  out.append(static_cast<char>(ToBcd(hmsf[3])));
  out.append(static_cast<char>(ToBcd(hmsf[2])));
  out.append(static_cast<char>(ToBcd(hmsf[1])));
  out.append(static_cast<char>(ToBcd(hmsf[0])));
  return out;
}

// The command's first five bytes come back in front of the payload, among them byte 4, from which
// Answer takes the channel.
QByteArray VideoServerSim::Reply(const QByteArray& command, const QByteArray& payload) {
  QByteArray out = command.left(5);
  while (out.size() < 5) out.append('\0');
  return out + payload;
}

void VideoServerSim::AddClip(const Clip& clip) {
  // A known ID is overwritten in place, so the clip keeps its position in the list and the index
  // stays right.
  if (Clip* existing = FindClipToChange(clip.id)) {
    *existing = clip;
  } else {
    clips_.push_back(clip);
    // The lookup above has already rebuilt a stale index, so adding the one new position is
    // enough.
    if (!index_dirty_) index_.insert(clip.id, clips_.size() - 1);
  }
}

// Only notes the ID for the list of added IDs; no clip is made.
void VideoServerSim::ListAdded(const QByteArray& id) { added_.push_back(id.left(8)); }

void VideoServerSim::ListDeleted(const QByteArray& id) {
  deleted_.push_back(id.left(8));
  // Erasing shifts the positions of later clips, so every stored index is void until FindClip
  // rebuilds them.
  index_dirty_ = true;
  std::erase_if(clips_, [&](const Clip& c) { return c.id == id; });
}

const VideoServerSim::Clip* VideoServerSim::FindClip(const QByteArray& id) const {
  // Padding with zero bytes or blanks is ignored, so a raw eight-byte field finds the clip stored
  // under the bare ID.
  QByteArray key = id;
  while (key.endsWith('\0') || key.endsWith(' ')) key.chop(1);
  // The index is rebuilt here on demand rather than at each erase, so a run of deletions costs one
  // rebuild.
  if (index_dirty_) {
    index_.clear();
    for (std::size_t k = 0; k < clips_.size(); ++k) index_.insert(clips_[k].id, k);
    index_dirty_ = false;
  }
  const auto it = index_.constFind(key);
  return it == index_.constEnd() ? nullptr : &clips_[it.value()];
}

VideoServerSim::Clip* VideoServerSim::FindClipToChange(const QByteArray& id) {
  // Use the pointer at once: erasing a clip moves the ones behind it. The cast is sound because
  // this method is not const, so the clips are its own to change.
  return const_cast<Clip*>(FindClip(id));
}

VideoServerSim::Clip* VideoServerSim::FindLongId(const QString& long_id) {
  for (Clip& c : clips_) {
    // Clips without a long ID are passed over, or a search for an empty text would find the first
    // of them.
    if (!c.long_id.isEmpty() && c.long_id == long_id) return &c;
  }
  return nullptr;
}

QByteArray VideoServerSim::EncodeText(const QString& text) const {
  // With unicode on, each character takes two bytes, low byte first: "A" goes out as 41 00.
  // Otherwise it is one Latin-1 byte.
  if (!unicode_) return text.toLatin1();
  QByteArray out;
  for (QChar c : text) {
    out.append(static_cast<char>(c.unicode() & 0xFF));
    out.append(static_cast<char>(c.unicode() >> 8));
  }
  return out;
}

QString VideoServerSim::DecodeText(const QByteArray& bytes) const {
  if (!unicode_) return QString::fromLatin1(bytes);
  QString out;
  // The bound i + 1 leaves out an odd last byte, which has no partner to form a character.
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    out.append(QChar(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                           static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
  }
  return out;
}

QByteArray VideoServerSim::NextCreatedId() {
  // The counter moves on with each try, passing over IDs that a script has already used. A counter
  // of 7 gives NEW00007, which fills the eight characters of an ID.
  for (;;) {
    const QByteArray id =
        QStringLiteral("NEW%1").arg(next_created_++, 5, 10, QChar(u'0')).toLatin1();
    if (FindClip(id) == nullptr) return id;
  }
}

// Runs the lines in order and stops at the first that fails; what earlier lines changed stays
// changed. Blank lines and lines starting with # are skipped but still counted in the line number
// of the error.
bool VideoServerSim::RunScript(const QString& script, QString* error) {
  const QStringList lines = script.split(u'\n');
  for (int n = 0; n < lines.size(); ++n) {
    const QString line = lines[n].trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList w = line.split(QRegularExpression(QStringLiteral("\\s+")));
    const QString& cmd = w[0];
    auto fail = [&](const QString& why) {
      // The last two texts are put in by a single arg call, so a % sign in the script line is not
      // taken for a placeholder.
      if (error != nullptr) *error = QStringLiteral("line %1: %2: %3").arg(n + 1).arg(why, line);
      return false;
    };
    auto number = [&](int index, int* value) {
      // A missing word fails in the same way as one that is not a number, so commands need no
      // separate length check for it.
      if (index >= w.size()) return false;
      bool ok = false;
      *value = w[index].toInt(&ok);
      return ok;
    };
    int a = 0, b = 0;
    if (cmd == u"clip") {
      Clip clip;
      // Only the ID and the length are required. "clip NEWS0001 750 10:00:00:00 2 3 Fire downtown"
      // sets 750 frames, the start, rate code 2, compression 3 and the remaining words as the
      // description.
      if (w.size() < 3 || !number(2, &a) || a < 0)
        return fail(QStringLiteral("clip needs an id and frames"));
      clip.id = w[1].toLatin1().left(8);
      clip.frames = static_cast<std::uint32_t>(a);
      if (w.size() > 3 && !ParseTimecode(w[3], &clip.start))
        return fail(QStringLiteral("bad time code"));
      if (w.size() > 4 && number(4, &b)) clip.rate_code = static_cast<std::uint8_t>(b);
      if (w.size() > 5 && number(5, &b)) clip.compression = static_cast<std::uint8_t>(b);
      if (w.size() > 6) clip.description = w.mid(6).join(u' ').toLatin1().left(25);
      AddClip(clip);
    } else if (cmd == u"load") {
      if (!number(1, &a) || w.size() < 3)
        return fail(QStringLiteral("load needs a channel and id"));
      // Channels come into being on first use and are numbered from 1, as Answer numbers them.
      Channel& ch = channels_[a];
      ch.loaded_id = w[2].toLatin1().left(8);
      ch.status[1] = 0x20;  // stopped
      ch.status[2] = 0x01;  // cue-up complete
    } else if (cmd == u"eject") {
      if (!number(1, &a)) return fail(QStringLiteral("eject needs a channel"));
      channels_[a].loaded_id.clear();
    } else if (cmd == u"status") {
      // 13 words are the command, the channel and the 11 status bytes in hex.
      if (!number(1, &a) || w.size() != 13) return fail(QStringLiteral("status needs 11 bytes"));
      for (int k = 0; k < 11; ++k) {
        bool ok = false;
        const int v = w[2 + k].toInt(&ok, 16);
        if (!ok || v < 0 || v > 255) return fail(QStringLiteral("bad status byte"));
        channels_[a].status[static_cast<size_t>(k)] = static_cast<std::uint8_t>(v);
      }
    } else if (cmd == u"time") {
      if (!number(1, &a) || w.size() < 3 || !ParseTimecode(w[2], &channels_[a].timecode)) {
        return fail(QStringLiteral("time needs a channel and a time code"));
      }
    } else if (cmd == u"step") {
      // The time code of every recording channel (status byte 1, bit 1) runs on by n frames at
      // 25 frames a second.
      if (!number(1, &a) || a < 0) return fail(QStringLiteral("step needs a frame count"));
      for (auto& [number_of_channel, ch] : channels_) {
        (void)number_of_channel;
        if ((ch.status[1] & 0x02) == 0) continue;
        AdvanceTimecode(ch.timecode, a, 25);
      }
    } else if (cmd == u"flags") {
      if (w.size() != 3) return fail(QStringLiteral("flags needs an id and a word"));
      bool ok = false;
      const uint word = w[2].toUInt(&ok, 16);
      auto it = std::find_if(clips_.begin(), clips_.end(),
                             [&](const Clip& c) { return c.id == w[1].toLatin1(); });
      if (!ok || word > 0xFFFF || it == clips_.end()) return fail(QStringLiteral("bad flags"));
      it->flags = static_cast<std::uint16_t>(word);
    } else if (cmd == u"idlength") {
      if (!number(1, &a)) return fail(QStringLiteral("idlength needs a number"));
      id_length_ = static_cast<std::uint8_t>(a);
    } else if (cmd == u"version") {
      if (w.size() != 2) return fail(QStringLiteral("version needs a text"));
      version_ = w[1].toLatin1();
    } else if (cmd == u"audiomode") {
      if (!number(1, &a) || !number(2, &b)) return fail(QStringLiteral("needs a channel and n"));
      channels_[a].audio_mode = static_cast<std::uint8_t>(b);
    } else if (cmd == u"codec" || cmd == u"format") {
      if (!number(1, &a) || !number(2, &b))
        return fail(QStringLiteral("needs a channel and a number"));
      (cmd == u"codec" ? channels_[a].codec_class : channels_[a].format_code) =
          static_cast<std::uint8_t>(b);
    } else if (cmd == u"drop" || cmd == u"duplicate" || cmd == u"delay") {
      // `drop` and `duplicate` count down with the replies and end by themselves; `delay` is in
      // milliseconds and holds until it is set again.
      if (!number(1, &a) || a < 0) return fail(QStringLiteral("needs a count"));
      (cmd == u"drop" ? drop_next_ : cmd == u"duplicate" ? duplicate_next_ : delay_ms_) = a;
    } else if (cmd == u"silent") {
      if (w.size() != 2) return fail(QStringLiteral("silent on|off"));
      silent_ = w[1] == u"on";
    } else if (cmd == u"audio") {
      if (!number(1, &a) || w.size() < 4) return fail(QStringLiteral("audio needs a reply code"));
      QByteArray bytes;
      for (int k = 2; k < w.size(); ++k) {
        bool ok = false;
        const int v = w[k].toInt(&ok, 16);
        if (!ok || v < 0 || v > 255) return fail(QStringLiteral("bad byte"));
        bytes.append(static_cast<char>(v));
      }
      channels_[a].audio_reply = bytes;
    } else if (cmd == u"added" || cmd == u"deleted") {
      if (w.size() < 2) return fail(QStringLiteral("needs at least one id"));
      for (int k = 1; k < w.size(); ++k) {
        cmd == u"added" ? ListAdded(w[k].toLatin1()) : ListDeleted(w[k].toLatin1());
      }
    } else if (cmd == u"longid" || cmd == u"subclip" || cmd == u"children") {
      if (w.size() < 3) return fail(QStringLiteral("needs an id and a value"));
      Clip* clip = FindClipToChange(w[1].toLatin1());
      if (clip == nullptr) return fail(QStringLiteral("no such clip"));
      if (cmd == u"longid") {
        clip->long_id = w.mid(2).join(u' ');
      } else if (cmd == u"subclip") {
        clip->parent = w[2].toLatin1().left(8);
        // The parent's child count goes up only if the parent is already defined, so its clip line
        // has to come first.
        if (Clip* parent = FindClipToChange(clip->parent)) ++parent->children;
      } else {
        if (!number(2, &a) || a < 0 || a > 0xFFFF) return fail(QStringLiteral("bad count"));
        clip->children = static_cast<std::uint16_t>(a);
      }
    } else if (cmd == u"field") {
      if (w.size() < 3 || !number(2, &a) || a < 0 || a > 255)
        return fail(QStringLiteral("field needs an id and a number"));
      Clip* clip = FindClipToChange(w[1].toLatin1());
      if (clip == nullptr) return fail(QStringLiteral("no such clip"));
      QByteArray value;
      // Fields 0 and 4 are given as hex bytes and kept raw; any other takes the rest of the line
      // as text, kept as UTF-8.
      if (a == 0 || a == 4) {
        for (int k = 3; k < w.size(); ++k) {
          bool ok = false;
          const int v = w[k].toInt(&ok, 16);
          if (!ok || v < 0 || v > 255) return fail(QStringLiteral("bad byte"));
          value.append(static_cast<char>(v));
        }
      } else {
        value = w.mid(3).join(u' ').toUtf8();
      }
      clip->fields[a] = value;
    } else if (cmd == u"jobs") {
      if (w.size() < 2) return fail(QStringLiteral("jobs needs statuses"));
      // Collected apart first, so a bad word leaves the earlier job script in force. At least one
      // status is needed because a poll reads up to the last entry.
      std::vector<std::uint16_t> statuses;
      for (int k = 1; k < w.size(); ++k) {
        if (!number(k, &a) || a < 0 || a > 0xFFFF) return fail(QStringLiteral("bad status"));
        statuses.push_back(static_cast<std::uint16_t>(a));
      }
      job_script_ = statuses;
    } else if (cmd == u"unicode" || cmd == u"otherport" || cmd == u"recordready") {
      if (w.size() != 2) return fail(QStringLiteral("on|off"));
      (cmd == u"unicode"     ? unicode_
       : cmd == u"otherport" ? other_port_
                             : record_ready_) = w[1] == u"on";
    } else if (cmd == u"stray") {
      QByteArray bytes;
      for (int k = 1; k < w.size(); ++k) {
        bool ok = false;
        const int v = w[k].toInt(&ok, 16);
        if (!ok || v < 0 || v > 255) return fail(QStringLiteral("bad byte"));
        bytes.append(static_cast<char>(v));
      }
      SendStray(bytes);
    } else {
      return fail(QStringLiteral("unknown command"));
    }
  }
  return true;
}

bool VideoServerSim::WaitForDatagrams(std::size_t count, int timeout_ms) {
  // Counts what `received_` holds, so resends that are not kept do not count towards it.
  return WaitUntil([&] { return received_.size() >= count; }, timeout_ms);
}

std::vector<QByteArray> VideoServerSim::ReceivedCommands() const {
  std::vector<QByteArray> out;
  // Drops the five header bytes, so a test compares the command code and its data alone.
  for (const Datagram& d : received_) out.push_back(d.data.mid(5));
  return out;
}

void VideoServerSim::SendStray(const QByteArray& datagram) {
  // Goes to whoever sent the last datagram; port 0 means none has arrived yet, and nothing is
  // sent.
  if (last_port_ != 0) socket_.writeDatagram(datagram, last_host_, last_port_);
}

void VideoServerSim::Deliver(const QByteArray& reply, const QHostAddress& host, quint16 port) {
  (other_port_ ? other_socket_ : socket_).writeDatagram(reply, host, port);
  // Counted at the moment of sending: each copy of a doubled reply counts, and a delayed one only
  // after its delay.
  ++replies_sent_;
}

void VideoServerSim::OnReadyRead() {
  // One readyRead can stand for several datagrams, so the loop empties the socket.
  while (socket_.hasPendingDatagrams()) {
    const QNetworkDatagram d = socket_.receiveDatagram();
    const Datagram got{d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort())};
    // A datagram is a resend when it equals the last one with the same byte 2. The exchange stores
    // the new datagram and returns the old one in a single step, so the comparison is with what
    // came before.
    const bool resend = got.data.size() > 2 &&
                        std::exchange(last_from_channel_[static_cast<unsigned char>(got.data[2])],
                                      got.data) == got.data;
    if (keep_resends_ || !resend) received_.push_back(got);
    last_host_ = got.sender;
    last_port_ = got.sender_port;
    const QByteArray header = got.data.left(4);
    // `declined_` holds the headers that got no reply; an answered datagram with the same first
    // four bytes takes its header out again. Datagrams under five bytes stop here because Answer
    // reads byte 4.
    if (silent_ || got.data.size() < 5) {
      declined_.insert(header);
      continue;
    }
    // The command runs before the reply may be dropped, as when a reply is lost on the way: its
    // effect stands, and a resend runs it a second time.
    const QByteArray reply = Answer(got.data);
    if (drop_next_ > 0) {
      --drop_next_;
      declined_.insert(header);
      continue;
    }
    declined_.erase(header);
    const int copies = duplicate_next_ > 0 ? 2 : 1;
    if (duplicate_next_ > 0) --duplicate_next_;
    for (int i = 0; i < copies; ++i) {
      if (delay_ms_ > 0) {
        // The reply and the sender are captured by value because the locals are gone when the
        // timer fires. With `this` as context the timer does nothing once the simulator is
        // destroyed.
        QTimer::singleShot(delay_ms_, this,
                           [this, reply, got] { Deliver(reply, got.sender, got.sender_port); });
      } else {
        Deliver(reply, got.sender, got.sender_port);
      }
    }
  }
}

QByteArray VideoServerSim::IdInformation(const Clip& clip) const {
  // A fixed record of 94 bytes filled by offset. Each replacement has to be as long as the span it
  // replaces, which Padded and Bcd ensure, or the later fields would move.
  QByteArray record(94, '\0');
  // A sub-clip carries its parent's ID here, any other clip its own.
  record.replace(0, 8, Padded(clip.parent.isEmpty() ? clip.id : clip.parent, 8, '\0'));
  record[28] = static_cast<char>(clip.children >> 8);
  record[29] = static_cast<char>(clip.children & 0xFF);
  record[8] = static_cast<char>(clip.compression);
  record.replace(12, 4, Bcd(clip.start));
  // The length goes low byte first, unlike the child count above: 750 frames is EE 02 00.
  record[16] = static_cast<char>(clip.frames & 0xFF);
  record[17] = static_cast<char>(clip.frames >> 8 & 0xFF);
  record[18] = static_cast<char>(clip.frames >> 16 & 0xFF);
  record[34] = static_cast<char>(clip.audio_channels);
  // Record date 16 December 2026: year 126, month 12, day 16.
  record[40] = static_cast<char>(126 + 128 * (12 % 2));
  // The month is split over two bytes: its lowest bit tops byte 40, the rest lies below the day in
  // byte 41, here 12 / 2 + 8 * 16 = 134.
  record[41] = static_cast<char>(12 / 2 + 8 * 16);
  record[44] = static_cast<char>(clip.rate_code);
  record.replace(47, 25, Padded(clip.description, 25, ' '));
  record.replace(73, 15, Padded(clip.agency, 15, ' '));
  record.replace(89, 5, Padded(clip.type, 5, ' '));
  return Code(0xDF, 0x5F) + record;
}

// Runs one command and returns the whole reply. The command must have at least five bytes, which
// OnReadyRead checks. Codes without a case go to the three helpers, and one that none of them
// knows is simply acknowledged.
QByteArray VideoServerSim::Answer(const QByteArray& command) {
  // Byte 4 counts from 0: a 0 there means channel 1 of the script.
  const int server_channel = static_cast<std::uint8_t>(command[4]) + 1;
  Channel& ch = channels_[server_channel];
  // Code bytes that are missing read as 0, so a bare header reaches the plain acknowledgement.
  const auto c1 = command.size() > 5 ? static_cast<std::uint8_t>(command[5]) : 0;
  const auto c2 = command.size() > 6 ? static_cast<std::uint8_t>(command[6]) : 0;
  const QByteArray data = command.mid(7);
  auto reply = [&](const QByteArray& payload) { return Reply(command, payload); };
  const QByteArray ack = reply(Code(0x10, 0x01));

  // These two are noted for the test and then run on to the plain acknowledgement; 87 also sets
  // the out point where play will end.
  if (c1 == 0xC4 && (c2 == 0x86 || c2 == 0x87) && data.size() >= 4) {
    timecode_commands_.push_back(
        {server_channel, static_cast<std::uint8_t>(c2), TimecodeOfBcd(data)});
    if (c2 == 0x87) ch.out_point = TimecodeOfBcd(data);
  }

  // A timed recording ends once its length has passed (status byte 1: recording, then stopped).
  if (ch.status[1] == 0x02 && ch.record_frames > 0 && ch.recorded_150ths >= ch.record_frames * 5) {
    // The count is in 150ths of a second because both rates divide it: a frame is 5 units at 30 a
    // second and 6 at 25. A 10-second recording is 300 frames, so it ends at 1500 units. The end
    // is noticed when the next command for the channel arrives.
    ch.status[1] = 0x20;
    ch.record_frames = 0;
  }

  switch (c1 << 8 | c2) {
    case 0x4415:
      // The length is counted at 30 frames a second: bytes 00 10 00 00 are 10 seconds, or 300
      // frames. Fewer than four bytes set 0, which means no timed end.
      ch.record_frames = data.size() >= 4 ? ((FromBcd(static_cast<std::uint8_t>(data[3])) * 60 +
                                              FromBcd(static_cast<std::uint8_t>(data[2]))) *
                                                 60 +
                                             FromBcd(static_cast<std::uint8_t>(data[1]))) *
                                                    30 +
                                                FromBcd(static_cast<std::uint8_t>(data[0]) & 0x3F)
                                          : 0;
      // Before a play the same command presets where the loaded clip ends.
      if (data.size() >= 4) ch.out_point = TimecodeOfBcd(data);
      return ack;
    case 0x6120: {
      QByteArray status;
      for (std::uint8_t b : ch.status) status.append(static_cast<char>(b));
      return reply(Code(0x7B, 0x20) + status);
    }
    case 0x610C:
      return reply(Code(0x74, 0x04) + Bcd(ch.timecode));
    case 0xC003:
      if (ch.loaded_id.isEmpty()) return reply(Code(0xD0, 0x03));
      return reply(Code(0xD8, 0x03) + Padded(ch.loaded_id, 8, '\0'));
    case 0xC84A: {
      const Clip* clip = FindClip(data.left(8));
      return reply(clip != nullptr ? IdInformation(*clip) : Code(0xD0, 0x00));
    }
    case 0xC884: {
      const Clip* clip = FindClip(data.left(8));
      if (clip == nullptr) return reply(Code(0xD0, 0x84));
      return reply(Code(0xD2, 0x84) + Code(clip->flags >> 8, clip->flags & 0xFF));
    }
    case 0xC0C2:
      return reply(Code(0xD1, 0xC2) + QByteArray(1, static_cast<char>(ch.codec_class)));
    case 0xC0C3:
      return reply(Code(0xD1, 0xC3) + QByteArray(1, static_cast<char>(id_length_)));
    case 0xC151:
      // A scripted audio reply stands for the whole payload, its two code bytes included.
      if (!ch.audio_reply.isEmpty()) return reply(ch.audio_reply);
      return reply(Code(0xD8, 0x51) + QByteArray("\x10\x00\x20\x00\x30\x00\x40\x00", 8));
    case 0x602E:
      return reply(Code(0x72, 0x2E) + QByteArray("\x00\x64", 2));
    case 0xC0C0:
      return reply(Code(0xD8, 0xC0) + QByteArray(8, '\0'));
    case 0xA01C:
      return reply(Code(0x84, 0x1C) + Bcd({12, 0, 0, 0}));
    case 0xC1C7: {
      if (!data.isEmpty() && data[0] == 0x05) {
        return reply(Code(0xDA, 0xC7) + QByteArray("\x00\x00\x00\x12\x00", 5) +
                     QByteArray(5, '\0'));
      }
      const auto count = static_cast<char>(clips_.size());
      return reply(Code(0xD8, 0xC7) + QByteArray(3, '\0') + QByteArray(1, '\0') +
                   QByteArray(3, '\0') + QByteArray(1, count));
    }
    case 0xC4B1:
      // The fourth data byte decides what is asked: 0x80 gets the channel's format code, anything
      // else the version text behind a length byte.
      if (data.size() >= 4 && static_cast<std::uint8_t>(data[3]) == 0x80) {
        return reply(Code(0xDF, 0xB1) + QByteArray(1, 1) +
                     QByteArray(1, static_cast<char>(ch.format_code)));
      }
      return reply(Code(0xDF, 0xB1) + QByteArray(1, static_cast<char>(version_.size())) + version_);
    case 0xC14C: {
      // Starts a list from the beginning; 0xC04D then fetches the entries that follow.
      ch.list_position = 0;
      const int kind = data.isEmpty() ? 1 : static_cast<std::uint8_t>(data[0]);
      // Kinds 0x21 to 0x23 are lists 1 to 3 with long IDs added: 0x22 becomes list 2 in the long
      // form.
      ch.list_long = kind >= 0x21 && kind <= 0x23;
      ch.list_kind = ch.list_long ? kind - 0x20 : kind;
      if (ch.list_kind == 2) {
        // The collected IDs move to this channel and the shared list is left empty, so each change
        // is handed out once; a second request finds nothing new.
        ch.list_ids = std::exchange(added_, {});
      } else if (ch.list_kind == 3) {
        ch.list_ids = std::exchange(deleted_, {});
      } else {
        // Any other kind is treated as the full list, which ListPage reads straight from the
        // clips, so no IDs are copied.
        ch.list_kind = 1;
        ch.list_ids.clear();
      }
      return reply(ListPage(ch, true));
    }
    case 0xC04D:
      return reply(ListPage(ch, false));
    case 0xC0A4:
      return reply(Code(0xD4, 0xA4) + Bcd(ch.timecode));
    case 0xC050:
      return reply(Code(0xD4, 0x50) + QByteArray(1, static_cast<char>(ch.audio_mode)) +
                   QByteArray(3, '\0'));
    case 0x2001:
      // Status byte 1 holds the motion: 0x01 playing, 0x02 recording, 0x20 stopped. The step
      // methods go by these bits.
      ch.status[1] = 0x01;
      ch.status[2] = 0x00;
      return ack;
    case 0x200F:
    case 0x2000:
      ch.status[1] = 0x20;
      return ack;
    case 0x2002:
      ch.status[1] = 0x02;
      // Counting starts afresh, but the length set by an earlier 0x4415 is kept, so that command
      // has to come before this one. The out point it also set has no meaning for a recording and
      // is cleared.
      ch.recorded_150ths = 0;
      ch.out_point.reset();
      return ack;
    case 0x2431:
      if (data.size() >= 4) {
        ch.timecode = {FromBcd(static_cast<std::uint8_t>(data[3])),
                       FromBcd(static_cast<std::uint8_t>(data[2])),
                       FromBcd(static_cast<std::uint8_t>(data[1])),
                       FromBcd(static_cast<std::uint8_t>(data[0]) & 0x3F)};
      }
      ch.status[2] = 0x01;
      return ack;
    case 0x2831:
      ch.loaded_id = BareId(data.left(8));
      // An out point belongs to the clip that was loaded before, so a new one has to be sent after
      // the load.
      ch.out_point.reset();
      // A loaded clip stands on its first frame, so a play runs through it to its end.
      if (const Clip* clip = FindClip(ch.loaded_id)) ch.timecode = clip->start;
      // A channel readied for recording is cued on the ID it loads.
      if (record_ready_) ch.status[2] |= 0x01;
      return ack;
    case 0xA402:
      ch.loaded_id.clear();
      ch.out_point.reset();
      return ack;
    // Load and cue in one: the ID stands cued at the in point, stopped, its out point not set.
    case 0x4C14:
      // Four bytes of in point and eight of ID; anything shorter is acknowledged without effect.
      if (data.size() >= 12) {
        ch.loaded_id = BareId(data.mid(4, 8));
        ch.timecode = TimecodeOfBcd(data);
        ch.out_point.reset();
        ch.status[1] = 0x20;
        ch.status[2] |= 0x01;
      }
      return ack;
    // Stacking: a stack request loads the stack (status byte 9, bit 0), the stack's out point or
    // A0 05 arms it (bit 1; A0 05 also loads it); A0 06 empties it.
    case 0xA804:
    case 0xAC04:
      ch.status[9] |= 0x01;
      // A8 04 carries the ID alone, so its in point is cleared and TakeStack will use the clip's
      // start; AC 04 has the in point in front of the ID.
      if (c1 == 0xA8 && !data.isEmpty()) {
        ch.stack_id = BareId(data.left(8));
        ch.stack_in.reset();
      } else if (c1 == 0xAC && data.size() >= 12) {
        ch.stack_id = BareId(data.mid(4, 8));
        ch.stack_in = TimecodeOfBcd(data);
      }
      // A new stack drops the old out point, so 0xA405 has to follow the stack request.
      ch.stack_out.reset();
      return ack;
    case 0xA005:
      ch.status[9] |= 0x03;
      return ack;
    case 0xA405:
      if (data.size() >= 4) ch.stack_out = TimecodeOfBcd(data);
      ch.status[9] |= 0x02;
      return ack;
    case 0xA006:
      ch.status[9] &= static_cast<std::uint8_t>(~0x03);
      ch.stack_id.clear();
      ch.stack_in.reset();
      ch.stack_out.reset();
      return ack;
    default:
      break;
  }
  const auto code = static_cast<std::uint16_t>(c1 << 8 | c2);
  // A recording readied with A8 02 leaves the channel ready (status byte 2, bit 0).
  if (code == 0xA802 && record_ready_) ch.status[2] |= 0x01;
  bool answered = false;
  // Each helper sets `answered` according to whether it knows the code, so the first that does
  // supplies the payload.
  QByteArray payload = LongIdAnswers(code, data, &answered);
  if (!answered) payload = JobAnswers(code, data, &answered);
  if (!answered) payload = ChangeAnswers(code, data, &answered);
  return answered ? reply(payload) : ack;
}

QByteArray VideoServerSim::ListPage(Channel& ch, bool first) {
  // Returns one ID per call and moves the channel's position on. The code's second byte is 4C for
  // the first page and 4D for later ones, also in the D0 reply that marks the end or an empty
  // list.
  const std::size_t size = ch.list_kind == 1 ? clips_.size() : ch.list_ids.size();
  const std::uint8_t kind = first ? 0x4C : 0x4D;
  if (ch.list_position >= size) return Code(0xD0, kind);
  const std::size_t at = ch.list_position++;
  const QByteArray id = ch.list_kind == 1 ? clips_[at].id : ch.list_ids[at];
  if (!ch.list_long) return Code(0xD8, kind) + Padded(id, 8, '\0');
  // An ID from the deleted list may have no clip any more; it then goes out with an empty long ID.
  const Clip* clip = FindClip(id);
  const QByteArray text = EncodeText(clip != nullptr ? clip->long_id : QString());
  // The length byte covers the eight ID bytes as well as the text: "Cup final" in Latin-1 gives 8
  // + 9 = 17.
  return Code(0xDF, kind) + QByteArray(1, static_cast<char>(8 + text.size())) +
         Padded(id, 8, '\0') + text;
}

QByteArray VideoServerSim::LongIdAnswers(std::uint16_t code, const QByteArray& data,
                                         bool* answered) {
  *answered = true;
  switch (code) {
    case 0xA818:
      return Code(0x81, 0x18) + QByteArray(1, FindClip(data.left(8)) != nullptr ? 1 : 0);
    case 0xCFC4: {
      // The first data byte is skipped and the rest is taken as the long ID; with no data there is
      // nothing to look for.
      const Clip* clip = data.isEmpty() ? nullptr : FindLongId(DecodeText(data.mid(1)));
      if (clip == nullptr) return Code(0xD0, 0xC4);
      return Code(0xD8, 0xC4) + Padded(clip->id, 8, '\0');
    }
    case 0xC8C3: {
      const Clip* clip = FindClip(data.left(8));
      if (clip == nullptr) return Code(0xD0, 0xC3);
      const QByteArray text = EncodeText(clip->long_id);
      // The length counts bytes, not characters: with unicode on, "AB" has length 4.
      return Code(0xDF, 0xC3) + QByteArray(1, static_cast<char>(text.size())) + text;
    }
    case 0xC9C3: {
      const Clip* clip = FindClip(data.left(8));
      if (clip == nullptr || data.size() < 9) return Code(0xD0, 0xC3);
      const int field = static_cast<std::uint8_t>(data[8]);
      const auto it = clip->fields.find(field);
      QByteArray value;
      // A field that was never set is answered with length 0 rather than an error.
      if (it != clip->fields.end()) {
        value = IsUnicodeField(field) ? EncodeText(QString::fromUtf8(it->second)) : it->second;
      }
      return Code(0xDF, 0xC3) + QByteArray(1, static_cast<char>(value.size())) + value;
    }
    default:
      *answered = false;
      return {};
  }
}

QByteArray VideoServerSim::JobAnswers(std::uint16_t code, const QByteArray& data, bool* answered) {
  *answered = true;
  // Starting a job changes no clip; it stores the request and returns a handle, high byte first,
  // for the polls that follow. The job copies the statuses now, so a later `jobs` line affects new
  // jobs only.
  auto start = [&](Job job, std::uint8_t reply_cmd2) {
    job.statuses = job_script_;
    const std::uint32_t handle = next_job_++;
    jobs_[handle] = std::move(job);
    QByteArray out = Code(0xD4, reply_cmd2);
    for (int shift : {24, 16, 8, 0}) out.append(static_cast<char>(handle >> shift & 0xFF));
    return out;
  };
  auto handle_of = [&]() -> std::uint32_t {
    std::uint32_t h = 0;
    for (int k = 0; k < 4 && k < data.size(); ++k) h = h << 8 | static_cast<std::uint8_t>(data[k]);
    return h;
  };
  switch (code) {
    case 0xCFC2: {  // N, 00 00, parent (8), long ID
      Job job;
      job.kind = Job::Kind::kCreate;
      job.parent = data.mid(3, 8);
      while (job.parent.endsWith('\0')) job.parent.chop(1);
      job.long_id = DecodeText(data.mid(11));
      return start(job, 0xC2);
    }
    case 0xCFCA: {  // N, ID (8), new long ID
      Job job;
      job.kind = Job::Kind::kRename;
      job.id = data.mid(1, 8);
      job.long_id = DecodeText(data.mid(9));
      return start(job, 0xCA);
    }
    case 0xC84F: {
      Job job;
      job.kind = Job::Kind::kDelete;
      job.id = data.left(8);
      return start(job, 0x4F);
    }
    case 0xC4B3: {
      ++job_polls_;
      const auto it = jobs_.find(handle_of());
      // A handle that is not known answers status 2.
      std::uint16_t status = 2;
      if (it != jobs_.end()) {
        Job& job = it->second;
        // Each poll takes the next scripted status and the last one repeats: with "jobs 0 0 1" the
        // third poll and all later ones read 1.
        status = job.statuses[std::min(job.polls, job.statuses.size() - 1)];
        ++job.polls;
        // A new long ID that another clip already holds turns the success into status 11, and the
        // rename is not carried out.
        if (status == 1 && job.kind == Job::Kind::kRename) {
          const Clip* other = FindLongId(job.long_id);
          if (other != nullptr && other->id != job.id) status = 11;
        }
        // Status 1 is when the work is done. As that status can repeat on later polls, `done`
        // keeps it from being done twice.
        if (status == 1 && !job.done) {
          job.done = true;
          if (job.kind == Job::Kind::kCreate) {
            Clip clip;
            clip.id = NextCreatedId();
            clip.long_id = job.long_id;
            clip.parent = job.parent;
            if (Clip* parent = FindClipToChange(job.parent)) ++parent->children;
            // The job takes over the new clip's ID, which is what 0xC4B4 returns once the job is
            // done.
            job.id = clip.id;
            AddClip(clip);
            created_.push_back(clip.id);
          } else if (job.kind == Job::Kind::kRename) {
            if (Clip* clip = FindClipToChange(job.id)) clip->long_id = job.long_id;
          } else {
            QByteArray id = job.id;
            while (id.endsWith('\0')) id.chop(1);
            index_dirty_ = true;
            std::erase_if(clips_, [&](const Clip& c) { return c.id == id; });
            deleted_ids_.push_back(id);
          }
        }
      }
      return Code(0xD4, 0xB3) + QByteArray(2, '\0') + Code(status >> 8, status & 0xFF);
    }
    case 0xC4B4: {
      const auto it = jobs_.find(handle_of());
      // Until the job is done there is no ID to give, so the answer is D0 B4, as for an unknown
      // handle.
      if (it == jobs_.end() || !it->second.done) return Code(0xD0, 0xB4);
      return Code(0xD8, 0xB4) + Padded(it->second.id, 8, '\0');
    }
    default:
      *answered = false;
      return {};
  }
}

// Carries out changes that are acknowledged at once. A `break` leads to the common acknowledgement
// at the end, which is also sent when the data is too short or the clip is not found.
QByteArray VideoServerSim::ChangeAnswers(std::uint16_t code, const QByteArray& data,
                                         bool* answered) {
  *answered = true;
  auto bare = [](QByteArray id) {
    while (id.endsWith('\0')) id.chop(1);
    return id;
  };
  switch (code) {
    case 0xCFCC: {  // N, ID (8), field, text
      if (data.size() < 10) break;
      const QByteArray id = bare(data.mid(1, 8));
      const int field = static_cast<std::uint8_t>(data[9]);
      const QByteArray raw = data.mid(10);
      const QString text = IsUnicodeField(field) ? DecodeText(raw) : QString::fromLatin1(raw);
      // Every write is noted for the test, even one to an ID without a clip.
      writes_.push_back({id, field, text});
      if (Clip* clip = FindClipToChange(id)) clip->fields[field] = text.toUtf8();
      break;
    }
    case 0xCF85: {  // sub-clip ID, parent ID, in, out
      const QByteArray id = bare(data.left(8));
      const QByteArray parent_id = bare(data.mid(8, 8));
      if (Clip* parent = FindClipToChange(parent_id)) ++parent->children;
      // A clip the server made already (a long ID's job) becomes the sub-clip.
      if (Clip* made = FindClipToChange(id)) {
        made->parent = parent_id;
      } else {
        Clip clip;
        clip.id = id;
        clip.parent = parent_id;
        AddClip(clip);
      }
      created_.push_back(id);
      break;
    }
    case 0xA802: {
      const QByteArray id = bare(data.left(8));
      // A clip that exists keeps its data; an empty one is made only for a new ID. Both are noted
      // as created.
      if (FindClip(id) == nullptr) {
        Clip clip;
        clip.id = id;
        AddClip(clip);
      }
      created_.push_back(id);
      break;
    }
    case 0xA810: {
      const QByteArray id = bare(data.left(8));
      index_dirty_ = true;
      std::erase_if(clips_, [&](const Clip& c) { return c.id == id; });
      deleted_ids_.push_back(id);
      break;
    }
    case 0xCC84: {  // ID, mask (2), value (2)
      if (data.size() < 12) break;
      if (Clip* clip = FindClipToChange(data.left(8))) {
        const int mask =
            static_cast<std::uint8_t>(data[8]) << 8 | static_cast<std::uint8_t>(data[9]);
        const int value =
            static_cast<std::uint8_t>(data[10]) << 8 | static_cast<std::uint8_t>(data[11]);
        // Only the bits named in the mask change: flags 0x0005 with mask 0x0004 and value 0 become
        // 0x0001.
        clip->flags = static_cast<std::uint16_t>((clip->flags & ~mask) | (value & mask));
      }
      break;
    }
    default:
      *answered = false;
      return {};
  }
  return Code(0x10, 0x01);
}

std::optional<std::array<int, 4>> VideoServerSim::PlayEnd(const Channel& ch,
                                                          int frames_per_second) const {
  // An out point counts only while it lies ahead of the present time code; otherwise the end of
  // the loaded clip applies.
  if (ch.out_point &&
      FrameOfDay(*ch.out_point, frames_per_second) > FrameOfDay(ch.timecode, frames_per_second)) {
    return ch.out_point;
  }
  const Clip* clip = FindClip(ch.loaded_id);
  // Without a known clip there is no end, and a channel that plays simply runs on.
  if (clip == nullptr) return std::nullopt;
  std::array<int, 4> end = clip->start;
  // The clip's own rate is used: 750 frames from 10:00:00:00 with rate code 2 end at 10:00:30:00.
  AdvanceTimecode(end, clip->frames, clip->rate_code == 2 ? 25 : 30);
  return end;
}

// The channel moves on to its stacked clip as a server does at the out point: the stacked ID
// loaded, playing from the stacked in point, the stack empty again.
void VideoServerSim::TakeStack(Channel& ch) {
  const Clip* clip = FindClip(ch.stack_id);
  ch.loaded_id = ch.stack_id;
  // Playing starts at the stacked in point if one was given, else at the clip's start, else at
  // zero for an unknown ID.
  ch.timecode = ch.stack_in ? *ch.stack_in : clip != nullptr ? clip->start : std::array<int, 4>{};
  // The stack's values are moved over before they are cleared below, so its out point now ends the
  // clip just taken.
  ch.out_point = ch.stack_out;
  ch.stack_id.clear();
  ch.stack_in.reset();
  ch.stack_out.reset();
  ch.status[1] = 0x01;
  ch.status[2] &= static_cast<std::uint8_t>(~0x01);
  ch.status[9] &= static_cast<std::uint8_t>(~0x03);
}

// The running time code: play and record move the channel's time on by whole frames.
void VideoServerSim::StepRunningTimecodes(int frames, int frames_per_second) {
  if (frames <= 0 || frames_per_second <= 0) return;
  for (auto& [number, ch] : channels_) {
    (void)number;
    StepRunningTimecode(ch, frames, frames_per_second);
  }
}

void VideoServerSim::StepRunningTimecodesAtClipRates(
    const std::array<long long, 3>& frames_by_rate_code) {
  for (auto& [number, ch] : channels_) {
    (void)number;
    const Clip* clip = FindClip(ch.loaded_id);
    // Picks the slot RealTimeFrames::Take filled for the clip's rate: code 1 is slot 1, code 2
    // slot 2, any other slot 0. Without a clip the channel runs at 25. Slot 1 gets fewer frames
    // but still counts 30 to a time code second.
    const int code = clip == nullptr ? 2 : clip->rate_code;
    const std::size_t rate = code == 1 ? 1 : code == 2 ? 2 : 0;
    StepRunningTimecode(ch, frames_by_rate_code[rate], rate == 2 ? 25 : 30);
  }
}

void VideoServerSim::StepRunningTimecode(Channel& ch, long long frames, int frames_per_second) {
  // Only a playing (bit 0) or recording (bit 1) channel moves.
  if (frames <= 0 || (ch.status[1] & 0x03) == 0) return;
  if ((ch.status[1] & 0x02) != 0) ch.recorded_150ths += frames * 150 / frames_per_second;
  long long left = frames;
  // A step long enough can carry a channel through a stacked clip to the out point after it.
  while (left > 0 && (ch.status[1] & 0x01) != 0) {
    const std::optional<std::array<int, 4>> end = PlayEnd(ch, frames_per_second);
    if (!end) break;
    // A channel at or past its end has 0 frames to go, so it ends in this step instead of running
    // on.
    const long long to_end = std::max(
        0LL, FrameOfDay(*end, frames_per_second) - FrameOfDay(ch.timecode, frames_per_second));
    // The end lies beyond this step, so the remaining frames are simply added below. An end
    // reached exactly is handled here and now.
    if (to_end > left) break;
    left -= to_end;
    // With 10 frames to the end and a step of 25, a channel without a stack stops after 10; with
    // one, the other 15 run in the stacked clip. TakeStack empties the stack, so the loop cannot
    // go round for ever.
    if (ch.stack_id.isEmpty()) {
      // A server plays no further than its clip holds: at or past the end it stands still.
      if (to_end > 0) ch.timecode = *end;
      ch.status[1] = 0x20;
      left = 0;
    } else {
      TakeStack(ch);
    }
  }
  // Adds what is left within the current clip, and moves a recording channel, which skips the
  // loop.
  if (left > 0 && (ch.status[1] & 0x03) != 0) AdvanceTimecode(ch.timecode, left, frames_per_second);
}

// A recording channel's time code follows the test's clock at 25 frames a second.
void VideoServerSim::RunRecordingTimecodes(int ms) {
  // Milliseconds short of a whole frame are carried over: 100 ms gives 2 frames and keeps 20, and
  // 20 ms more gives the third.
  recording_ms_carry_ += ms;
  const int frames = recording_ms_carry_ / 40;
  recording_ms_carry_ %= 40;
  if (frames == 0) return;
  for (auto& [number, ch] : channels_) {
    (void)number;
    if ((ch.status[1] & 0x02) == 0) continue;
    // A frame at 25 a second is 6 of the 150ths in which Answer measures a timed recording.
    ch.recorded_150ths += frames * 6;
    AdvanceTimecode(ch.timecode, frames, 25);
  }
}

}  // namespace testing_peers
