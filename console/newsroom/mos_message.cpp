#include "console/newsroom/mos_message.h"

#include <algorithm>

#include "console/foundation/entry_filters.h"
#include "platform/text.h"

namespace newsroom {

namespace {

const QString kMosCrLf = QStringLiteral("\r\n");

}  // namespace

QString PadMosId(const QString& id) {
  if (id.size() >= kMosIdWidth) return id.left(kMosIdWidth);
  return id + QString(kMosIdWidth - id.size(), QChar(u' '));
}

QString DecodeXmlEntities(const QString& text) {
  if (!text.contains(u'&')) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const qsizetype end = c == u'&' ? text.indexOf(u';', i + 1) : -1;
    if (end < 0 || end - i > 12) {
      out.append(c);
      continue;
    }
    const QStringView name = QStringView(text).mid(i + 1, end - i - 1);
    QString replacement;
    if (name == u"lt") {
      replacement = QStringLiteral("<");
    } else if (name == u"gt") {
      replacement = QStringLiteral(">");
    } else if (name == u"amp") {
      replacement = QStringLiteral("&");
    } else if (name == u"quot") {
      replacement = QStringLiteral("\"");
    } else if (name == u"apos") {
      replacement = QStringLiteral("'");
    } else if (name.startsWith(u'#') && name.size() > 1) {
      bool ok = false;
      const uint code = name.size() > 2 && (name[1] == u'x' || name[1] == u'X')
                            ? name.mid(2).toUInt(&ok, 16)
                            : name.mid(1).toUInt(&ok, 10);
      if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
        const char32_t unit = code;
        replacement = QString::fromUcs4(&unit, 1);
      }
    }
    if (replacement.isEmpty()) {
      out.append(c);
      continue;
    }
    out.append(replacement);
    i = end;
  }
  return out;
}

QString GetMosElementValue(const QString& tag, const QString& message) {
  if (tag.isEmpty()) return {};
  const qsizetype at = message.indexOf(tag);
  if (at < 0) return {};
  const qsizetype start = at + tag.size();
  const qsizetype end = message.indexOf(u'<', start);
  return DecodeXmlEntities(end < 0 ? message.mid(start) : message.mid(start, end - start));
}

QString MosElementActionOperation(const QString& message) {
  const qsizetype at = message.indexOf(QStringLiteral("<roElementAction"));
  if (at < 0) return {};
  const qsizetype close = message.indexOf(u'>', at);
  const QString tag = message.mid(at, close < 0 ? -1 : close - at);
  const qsizetype attr = tag.indexOf(QStringLiteral("operation"));
  if (attr < 0) return {};
  qsizetype pos = attr + 9;
  while (pos < tag.size() && tag[pos].isSpace()) ++pos;
  if (pos >= tag.size() || tag[pos] != u'=') return {};
  ++pos;
  while (pos < tag.size() && tag[pos].isSpace()) ++pos;
  if (pos >= tag.size() || (tag[pos] != u'"' && tag[pos] != u'\'')) return {};
  const QChar quote = tag[pos];
  const qsizetype end = tag.indexOf(quote, pos + 1);
  if (end < 0) return {};
  return DecodeXmlEntities(tag.mid(pos + 1, end - pos - 1));
}

QString BuildMosMessage(const QString& mos_id, const QString& ncs_id, const QString& body) {
  return QStringLiteral("<mos>") + kMosCrLf + QStringLiteral("<mosID>") + mos_id +
         QStringLiteral("</mosID>") + kMosCrLf + QStringLiteral("<ncsID>") + ncs_id +
         QStringLiteral("</ncsID>") + kMosCrLf + body + kMosCrLf + QStringLiteral("</mos>") +
         kMosCrLf;
}

QString BuildMosReqConfig() { return QStringLiteral("<mgwReqConfig/>"); }

QString BuildMosRoReqAll() { return QStringLiteral("<roReqAll/>"); }

QString BuildMosClientRegister() {
  return QStringLiteral("<mgwClientRegister>") + kMosCrLf +
         QStringLiteral("<roNotification>TRUE</roNotification>") + kMosCrLf +
         QStringLiteral("</mgwClientRegister>");
}

QString BuildMosRoReq(const QString& ro_id) {
  if (ro_id.isEmpty()) return {};
  return QStringLiteral("<roReq>") + kMosCrLf + QStringLiteral("<roID>") +
         foundation::TrimBlanks(ro_id) + QStringLiteral("</roID>") + kMosCrLf +
         QStringLiteral("</roReq>");
}

QString BuildMosRoAck(const QString& message_id, const QString& ro_id) {
  return QStringLiteral("<messageID>") + foundation::TrimBlanks(message_id) +
         QStringLiteral("</messageID>") + kMosCrLf + QStringLiteral("<roAck>") + kMosCrLf +
         QStringLiteral("<roID>") + foundation::TrimBlanks(ro_id) + QStringLiteral("</roID>") +
         kMosCrLf + QStringLiteral("<roStatus>OK</roStatus>") + kMosCrLf +
         QStringLiteral("</roAck>");
}

namespace {

const QByteArray& OpenTag() {
  static const QByteArray tag = platform::ToUcs2Be(u"<mos>");
  return tag;
}

const QByteArray& CloseTag() {
  static const QByteArray tag = platform::ToUcs2Be(u"</mos>");
  return tag;
}

int PairingOf(qsizetype offset) { return static_cast<int>(offset & 1); }

}  // namespace

void MosReceiveBuffer::Drop(qsizetype to_offset) {
  if (to_offset <= Front()) return;
  front_ = At(to_offset);
  scan_ = std::max(scan_, to_offset);
  // Starts and held messages in what is dropped are gone with it.
  for (qsizetype& open : open_) {
    if (open >= 0 && open < to_offset) open = -1;
  }
  while (!held_.isEmpty() && held_.front().from < to_offset) held_.removeFirst();
}

void MosReceiveBuffer::Emit(const Span& message, QStringList& messages) {
  messages << platform::FromUcs2Be(
      QByteArrayView(bytes_).sliced(At(message.from), message.to - message.from));
  Drop(message.to);
}

void MosReceiveBuffer::Release(QStringList& messages) {
  while (!held_.isEmpty()) {
    const Span message = held_.front();
    const qsizetype outer = open_[1 - PairingOf(message.from)];
    if (outer >= 0 && outer < message.from) return;
    held_.removeFirst();
    Emit(message, messages);
  }
}

QStringList MosReceiveBuffer::Append(QByteArrayView bytes, std::int64_t now_ms, bool* overflowed) {
  if (overflowed != nullptr) *overflowed = false;
  QStringList messages;
  if (bytes.isEmpty()) return messages;
  if (last_byte_ms_ && now_ms - *last_byte_ms_ >= kMosQuietMs) messages = GiveUpAfterQuiet();
  last_byte_ms_ = now_ms;
  bytes_.append(bytes);
  const QByteArray& open_tag = OpenTag();
  const QByteArray& close_tag = CloseTag();
  for (; scan_ + close_tag.size() <= StreamSize(); ++scan_) {
    const QByteArrayView at = QByteArrayView(bytes_).sliced(At(scan_));
    const int pairing = PairingOf(scan_);
    if (at.startsWith(open_tag)) {
      // A start of its pairing not yet ended was cut short: what it held is free, and this
      // start is text where it lies in one of those messages.
      const qsizetype start = scan_;
      open_[pairing] = -1;
      Release(messages);
      if (start >= Front()) open_[pairing] = start;
      scan_ = std::max(scan_, start + 1) - 1;
      continue;
    }
    if (!at.startsWith(close_tag)) continue;
    const qsizetype start = open_[pairing];
    const qsizetype end = scan_ + close_tag.size();
    if (start < 0) {
      // A stray end: what precedes it can start no message, unless a start of the other
      // pairing waits.
      if (open_[1 - pairing] < 0 && held_.isEmpty()) {
        Drop(end);
        scan_ = end - 1;
      }
      continue;
    }
    open_[pairing] = -1;
    const Span message{start, end};
    // Messages found inside this one are its text.
    while (!held_.isEmpty() && held_.back().from > start) held_.removeLast();
    const qsizetype outer = open_[1 - pairing];
    if (outer >= 0 && outer < start) {
      // Inside a message of the other pairing still arriving: it waits for that one's fate.
      held_.append(message);
      continue;
    }
    Release(messages);
    if (start >= Front()) Emit(message, messages);
    scan_ = std::max(scan_, end) - 1;
  }
  if (Buffered() > cap_bytes_) {
    if (overflowed != nullptr) *overflowed = true;
    // Only a start within the cap can still become a message: the text before the first one
    // goes, and a start that would not fit is given up.
    while (Buffered() > cap_bytes_) {
      qsizetype first = StreamSize();
      for (const qsizetype open : open_) {
        if (open >= 0) first = std::min(first, open);
      }
      if (!held_.isEmpty()) first = std::min(first, held_.front().from);
      if (first > Front()) {
        Drop(first);
        continue;
      }
      if (!held_.isEmpty() && held_.front().from == first) {
        Release(messages);
      }
      for (qsizetype& open : open_) {
        if (open == first) open = -1;
      }
      Release(messages);
      if (Front() == first) Drop(first + 1);
    }
  }
  if (front_ == bytes_.size()) {
    base_ += bytes_.size();
    bytes_.clear();
    front_ = 0;
  } else if (front_ >= bytes_.size() / 2) {
    base_ += front_;
    bytes_.remove(0, front_);
    front_ = 0;
  }
  return messages;
}

QStringList MosReceiveBuffer::Expire(std::int64_t now_ms) {
  if (!last_byte_ms_ || now_ms - *last_byte_ms_ < kMosQuietMs) return {};
  return GiveUpAfterQuiet();
}

QStringList MosReceiveBuffer::GiveUpAfterQuiet() {
  QStringList messages;
  open_[0] = open_[1] = -1;
  Release(messages);
  Drop(StreamSize());
  base_ += bytes_.size();
  bytes_.clear();
  front_ = 0;
  return messages;
}

void MosReceiveBuffer::Clear() { *this = MosReceiveBuffer(cap_bytes_ / 2); }

}  // namespace newsroom
