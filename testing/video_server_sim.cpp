#include "testing/video_server_sim.h"

#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace testing_peers {

namespace {

QByteArray Code(std::uint8_t a, std::uint8_t b) {
  QByteArray out;
  out.append(static_cast<char>(a));
  out.append(static_cast<char>(b));
  return out;
}

std::uint8_t ToBcd(int value) {
  value = std::clamp(value, 0, 99);
  return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10));
}

int FromBcd(std::uint8_t byte) { return (byte >> 4 & 0x07) * 10 + (byte & 0x0F); }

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

}  // namespace

VideoServerSim::VideoServerSim(const QHostAddress& address, quint16 port) {
  socket_.bind(address, port);
  connect(&socket_, &QUdpSocket::readyRead, this, &VideoServerSim::OnReadyRead);
}

QByteArray VideoServerSim::Bcd(const std::array<int, 4>& hmsf) {
  QByteArray out;
  out.append(static_cast<char>(ToBcd(hmsf[3])));
  out.append(static_cast<char>(ToBcd(hmsf[2])));
  out.append(static_cast<char>(ToBcd(hmsf[1])));
  out.append(static_cast<char>(ToBcd(hmsf[0])));
  return out;
}

QByteArray VideoServerSim::Reply(const QByteArray& command, const QByteArray& payload) {
  QByteArray out = command.left(5);
  while (out.size() < 5) out.append('\0');
  return out + payload;
}

void VideoServerSim::AddClip(const Clip& clip) {
  auto it =
      std::find_if(clips_.begin(), clips_.end(), [&](const Clip& c) { return c.id == clip.id; });
  if (it != clips_.end()) {
    *it = clip;
  } else {
    clips_.push_back(clip);
  }
}

void VideoServerSim::ListAdded(const QByteArray& id) { added_.push_back(id.left(8)); }

void VideoServerSim::ListDeleted(const QByteArray& id) {
  deleted_.push_back(id.left(8));
  std::erase_if(clips_, [&](const Clip& c) { return c.id == id; });
}

const VideoServerSim::Clip* VideoServerSim::FindClip(const QByteArray& id) const {
  QByteArray key = id;
  while (key.endsWith('\0') || key.endsWith(' ')) key.chop(1);
  for (const Clip& c : clips_) {
    if (c.id == key) return &c;
  }
  return nullptr;
}

bool VideoServerSim::RunScript(const QString& script, QString* error) {
  const QStringList lines = script.split(u'\n');
  for (int n = 0; n < lines.size(); ++n) {
    const QString line = lines[n].trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList w = line.split(QRegularExpression(QStringLiteral("\\s+")));
    const QString& cmd = w[0];
    auto fail = [&](const QString& why) {
      if (error != nullptr) *error = QStringLiteral("line %1: %2: %3").arg(n + 1).arg(why, line);
      return false;
    };
    auto number = [&](int index, int* value) {
      if (index >= w.size()) return false;
      bool ok = false;
      *value = w[index].toInt(&ok);
      return ok;
    };
    int a = 0, b = 0;
    if (cmd == u"clip") {
      Clip clip;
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
      Channel& ch = channels_[a];
      ch.loaded_id = w[2].toLatin1().left(8);
      ch.status[1] = 0x20;  // stopped
      ch.status[2] = 0x01;  // cue-up complete
    } else if (cmd == u"eject") {
      if (!number(1, &a)) return fail(QStringLiteral("eject needs a channel"));
      channels_[a].loaded_id.clear();
    } else if (cmd == u"status") {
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
    } else if (cmd == u"codec" || cmd == u"format") {
      if (!number(1, &a) || !number(2, &b))
        return fail(QStringLiteral("needs a channel and a number"));
      (cmd == u"codec" ? channels_[a].codec_class : channels_[a].format_code) =
          static_cast<std::uint8_t>(b);
    } else if (cmd == u"drop" || cmd == u"duplicate" || cmd == u"delay") {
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
  return WaitUntil([&] { return received_.size() >= count; }, timeout_ms);
}

std::vector<QByteArray> VideoServerSim::ReceivedCommands() const {
  std::vector<QByteArray> out;
  for (const Datagram& d : received_) out.push_back(d.data.mid(5));
  return out;
}

void VideoServerSim::SendStray(const QByteArray& datagram) {
  if (last_port_ != 0) socket_.writeDatagram(datagram, last_host_, last_port_);
}

void VideoServerSim::Deliver(const QByteArray& reply, const QHostAddress& host, quint16 port) {
  socket_.writeDatagram(reply, host, port);
  ++replies_sent_;
}

void VideoServerSim::OnReadyRead() {
  while (socket_.hasPendingDatagrams()) {
    const QNetworkDatagram d = socket_.receiveDatagram();
    const Datagram got{d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort())};
    received_.push_back(got);
    last_host_ = got.sender;
    last_port_ = got.sender_port;
    if (silent_ || got.data.size() < 5) continue;
    const QByteArray reply = Answer(got.data);
    if (drop_next_ > 0) {
      --drop_next_;
      continue;
    }
    const int copies = duplicate_next_ > 0 ? 2 : 1;
    if (duplicate_next_ > 0) --duplicate_next_;
    for (int i = 0; i < copies; ++i) {
      if (delay_ms_ > 0) {
        QTimer::singleShot(delay_ms_, this,
                           [this, reply, got] { Deliver(reply, got.sender, got.sender_port); });
      } else {
        Deliver(reply, got.sender, got.sender_port);
      }
    }
  }
}

QByteArray VideoServerSim::IdInformation(const Clip& clip) const {
  QByteArray record(94, '\0');
  record.replace(0, 8, Padded(clip.id, 8, '\0'));
  record[8] = static_cast<char>(clip.compression);
  record.replace(12, 4, Bcd(clip.start));
  record[16] = static_cast<char>(clip.frames & 0xFF);
  record[17] = static_cast<char>(clip.frames >> 8 & 0xFF);
  record[18] = static_cast<char>(clip.frames >> 16 & 0xFF);
  record[34] = static_cast<char>(clip.audio_channels);
  // Record date 16 December 2026: year 126, month 12, day 16.
  record[40] = static_cast<char>(126 + 128 * (12 % 2));
  record[41] = static_cast<char>(12 / 2 + 8 * 16);
  record[44] = static_cast<char>(clip.rate_code);
  record.replace(47, 25, Padded(clip.description, 25, ' '));
  record.replace(73, 15, Padded(clip.agency, 15, ' '));
  record.replace(89, 5, Padded(clip.type, 5, ' '));
  return Code(0xDF, 0x5F) + record;
}

QByteArray VideoServerSim::Answer(const QByteArray& command) {
  const int server_channel = static_cast<std::uint8_t>(command[4]) + 1;
  Channel& ch = channels_[server_channel];
  const auto c1 = command.size() > 5 ? static_cast<std::uint8_t>(command[5]) : 0;
  const auto c2 = command.size() > 6 ? static_cast<std::uint8_t>(command[6]) : 0;
  const QByteArray data = command.mid(7);
  auto reply = [&](const QByteArray& payload) { return Reply(command, payload); };
  const QByteArray ack = reply(Code(0x10, 0x01));

  switch (c1 << 8 | c2) {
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
      if (data.size() >= 4 && static_cast<std::uint8_t>(data[3]) == 0x80) {
        return reply(Code(0xDF, 0xB1) + QByteArray(1, 1) +
                     QByteArray(1, static_cast<char>(ch.format_code)));
      }
      return reply(Code(0xDF, 0xB1) + QByteArray(1, 3) + QByteArray("1.0"));
    case 0xC14C: {
      ch.list_position = 0;
      ch.list_kind = data.isEmpty() ? 1 : static_cast<std::uint8_t>(data[0]);
      if (ch.list_kind == 2) {
        ch.list_ids = std::exchange(added_, {});
      } else if (ch.list_kind == 3) {
        ch.list_ids = std::exchange(deleted_, {});
      } else {
        ch.list_kind = 1;
        ch.list_ids.clear();
      }
      [[fallthrough]];
    }
    case 0xC04D: {
      const bool first = c2 == 0x4C;
      const std::size_t size = ch.list_kind == 1 ? clips_.size() : ch.list_ids.size();
      if (ch.list_position >= size) return reply(Code(0xD0, first ? 0x4C : 0x4D));
      const std::size_t at = ch.list_position++;
      const QByteArray& id = ch.list_kind == 1 ? clips_[at].id : ch.list_ids[at];
      return reply(Code(0xD8, first ? 0x4C : 0x4D) + Padded(id, 8, '\0'));
    }
    case 0xC0A4:
      return reply(Code(0xD4, 0xA4) + Bcd(ch.timecode));
    case 0x2001:
      ch.status[1] = 0x01;
      ch.status[2] = 0x00;
      return ack;
    case 0x200F:
    case 0x2000:
      ch.status[1] = 0x20;
      return ack;
    case 0x2002:
      ch.status[1] = 0x02;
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
      ch.loaded_id = data.left(8);
      while (ch.loaded_id.endsWith('\0')) ch.loaded_id.chop(1);
      return ack;
    case 0xA402:
      ch.loaded_id.clear();
      return ack;
    default:
      return ack;
  }
}

}  // namespace testing_peers
