#include "testing/catalogue_sender.h"

#include <QRandomGenerator>

#include "platform/text.h"

namespace testing_peers {
namespace {

void Put32(QByteArray& out, qsizetype at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutText(QByteArray& out, qsizetype at, const QByteArray& text, qsizetype width) {
  for (qsizetype i = 0; i < width && i < text.size(); ++i) out[at + i] = text[i];
}

QByteArray Le32(uint32_t v) {
  QByteArray b(4, '\0');
  Put32(b, 0, v);
  return b;
}

}  // namespace

QByteArray PackDate(int year, int month, int day) {
  const uint16_t word = static_cast<uint16_t>((year - 1900) | (month << 7) | (day << 11));
  QByteArray b(2, '\0');
  b[0] = static_cast<char>(word & 0xFF);
  b[1] = static_cast<char>(word >> 8);
  return b;
}

QByteArray BuildTransferRecord(const TransferClip& clip) {
  constexpr qsizetype kFixed = 136;
  const QByteArray name = platform::ToUtf16Le(clip.name);
  QByteArray fields;
  int next = 0;
  for (const auto& [number, value] : clip.fields) {
    for (; next < number; ++next) fields.append('\0');  // empty entries keep the numbering
    fields.append(static_cast<char>(value.size()));
    fields.append(value);
    next = number + 1;
  }
  QByteArray r(kFixed, '\0');
  const qsizetype length = kFixed + name.size() + fields.size();
  Put32(r, 0, static_cast<uint32_t>(length));
  r[8] = static_cast<char>(name.size());
  Put32(r, 9, static_cast<uint32_t>(fields.size()));
  PutText(r, 13, clip.id, 8);
  // Clip block: block byte p is record byte 21 + p, index 20 + p.
  auto block = [](qsizetype p) { return 20 + p; };
  PutText(r, block(1), clip.family_id.isEmpty() ? clip.id : clip.family_id, 8);
  r[block(9)] = static_cast<char>(clip.compression);
  PutText(r, block(13), clip.start_bcd, 4);
  r[block(17)] = static_cast<char>(clip.frames & 0xFF);
  r[block(18)] = static_cast<char>((clip.frames >> 8) & 0xFF);
  r[block(19)] = static_cast<char>((clip.frames >> 16) & 0xFF);
  r[block(29)] = static_cast<char>(clip.subclips >> 8);
  r[block(30)] = static_cast<char>(clip.subclips & 0xFF);
  PutText(r, block(41), clip.record_date, 2);
  PutText(r, block(43), clip.kill_date, 2);
  r[block(45)] = static_cast<char>(clip.rate_code);
  PutText(r, block(48), clip.description, 25);
  PutText(r, block(74), clip.agency, 15);
  PutText(r, block(90), clip.type, 5);
  if (clip.not_loaded) r[116] = 32;
  return r + name + fields;
}

QByteArray BuildTransferStream(const std::vector<TransferClip>& clips, bool end_record,
                               uint32_t header_size) {
  QByteArray out = Le32(header_size);
  out.append(QByteArray(static_cast<qsizetype>(header_size) - 4, 'H'));
  for (const TransferClip& c : clips) out.append(BuildTransferRecord(c));
  if (end_record) out.append(Le32(8) + "KQVE");
  return out;
}

std::vector<TransferClip> SyntheticTransferClips(int count, uint32_t seed) {
  QRandomGenerator rng(seed);
  static const char* const kAgencies[] = {"NEWS", "SPORT", "WEATHER", "ARCHIVE", "", "Promo"};
  static const char* const kTypes[] = {"CLIP", "PKG", "VO", "SOT", ""};
  static const char* const kWords[] = {"Election", "Flood",  "Match",   "Weather", "Interview",
                                       "Crash",    "Market", "Concert", "Vote",    "Storm"};
  std::vector<TransferClip> clips;
  clips.reserve(count);
  for (int i = 1; i <= count; ++i) {
    TransferClip c;
    c.id = "C" + QByteArray::number(i, 16).toUpper().rightJustified(7, '0');
    if (i > 8 && rng.bounded(8) == 0) {
      const int parent = 1 + static_cast<int>(rng.bounded(i - 1));
      c.family_id = "C" + QByteArray::number(parent, 16).toUpper().rightJustified(7, '0');
    }
    c.compression = static_cast<uint8_t>(rng.bounded(32));
    c.frames = rng.bounded(25 * 600);
    c.record_date =
        PackDate(2020 + static_cast<int>(rng.bounded(7)), 1 + static_cast<int>(rng.bounded(12)),
                 1 + static_cast<int>(rng.bounded(28)));
    c.kill_date = rng.bounded(4) == 0 ? PackDate(2027, 12, 31)
                                      : PackDate(2025 + static_cast<int>(rng.bounded(3)),
                                                 1 + static_cast<int>(rng.bounded(12)), 1);
    c.description = QByteArray(kWords[rng.bounded(10)]) + " " + QByteArray::number(i);
    c.agency = kAgencies[rng.bounded(6)];
    c.type = kTypes[rng.bounded(5)];
    c.name = QStringLiteral("Clip name %1 %2").arg(kWords[rng.bounded(10)]).arg(i);
    if (i % 2 == 0) {
      c.fields[1] = "XDCAM";
      c.fields[7] = platform::ToUtf16Le(u"operator");
      c.fields[14] = platform::ToUtf16Le(QStringLiteral("field %1").arg(i % 97));
    }
    clips.push_back(std::move(c));
  }
  return clips;
}

void CatalogueSender::Send(const QHostAddress& host, quint16 port, QByteArray stream,
                           qsizetype chunk_size) {
  stream_ = std::move(stream);
  chunk_size_ = std::max<qsizetype>(chunk_size, 1);
  close_when_done_ = true;
  connect(&socket_, &QTcpSocket::connected, this, [this] {
    connected_once_ = true;
    WriteNext();
  });
  connect(&socket_, &QTcpSocket::bytesWritten, this, [this](qint64 n) {
    written_ += n;
    WriteNext();
  });
  connect(&socket_, &QTcpSocket::disconnected, this, [this] {
    if (!closing_) closed_by_peer_ = true;
    finished_ = true;
  });
  connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
    if (e == QAbstractSocket::RemoteHostClosedError && !closing_) closed_by_peer_ = true;
    if (socket_.state() == QAbstractSocket::UnconnectedState) finished_ = true;
  });
  socket_.connectToHost(host, port);
}

void CatalogueSender::SendAndHold(const QHostAddress& host, quint16 port, QByteArray stream) {
  Send(host, port, std::move(stream));
  close_when_done_ = false;
}

void CatalogueSender::Close() {
  closing_ = true;
  socket_.disconnectFromHost();
}

void CatalogueSender::WriteNext() {
  if (socket_.state() != QAbstractSocket::ConnectedState) return;
  if (socket_.bytesToWrite() > 0) return;
  if (offset_ < stream_.size()) {
    const qsizetype n = std::min(chunk_size_, stream_.size() - offset_);
    socket_.write(stream_.constData() + offset_, n);
    offset_ += n;
    return;
  }
  if (close_when_done_ && !closing_) Close();
}

}  // namespace testing_peers
