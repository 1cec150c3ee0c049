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

bool IsXmlWhiteSpace(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n';
}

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
  if (doubt_ && doubt_->from < to_offset) doubt_.reset();
  if (copy_ && copy_->copy < to_offset) copy_.reset();
}

void MosReceiveBuffer::Emit(const Span& message, QStringList& messages) {
  messages << platform::FromUcs2Be(
      QByteArrayView(bytes_).sliced(At(message.from), message.to - message.from));
  Drop(message.to);
}

void MosReceiveBuffer::Release(QStringList& messages) {
  if (doubt_) return;
  while (!held_.isEmpty()) {
    const Span message = held_.front();
    const qsizetype outer = open_[1 - PairingOf(message.from)];
    if (outer >= 0 && outer < message.from) return;
    held_.removeFirst();
    Emit(message, messages);
  }
}

void MosReceiveBuffer::EndStart(int pairing, QStringList& messages) {
  const qsizetype start = open_[pairing];
  if (start < 0) return;
  open_[pairing] = -1;
  if (copy_ && (copy_->copy == start || copy_->repeat == start)) SettleCopy(false, messages);
  Release(messages);
}

void MosReceiveBuffer::CheckForCopy(QStringList& messages) {
  if (copy_ || open_[0] < 0 || open_[1] < 0) return;
  copy_ = CopyCheck{std::min(open_[0], open_[1]), std::max(open_[0], open_[1]), 0};
  CompareCopy(messages);
}

void MosReceiveBuffer::CompareCopy(QStringList& messages) {
  if (!copy_) return;
  CopyCheck& check = *copy_;
  const qsizetype length = check.repeat - check.copy;
  const qsizetype available = std::min(length, StreamSize() - check.repeat);
  for (; check.compared < available; ++check.compared) {
    if (bytes_[At(check.copy + check.compared)] != bytes_[At(check.repeat + check.compared)]) {
      SettleCopy(false, messages);
      return;
    }
  }
  if (check.compared == length) SettleCopy(true, messages);
}

void MosReceiveBuffer::SettleCopy(bool copy, QStringList& messages) {
  const CopyCheck check = *copy_;
  copy_.reset();
  if (copy) {
    // The earlier start, and whatever it held or ended in, is the first bytes of the later one.
    doubt_.reset();
    const int pairing = PairingOf(check.copy);
    if (open_[pairing] == check.copy) open_[pairing] = -1;
    Drop(check.repeat);
    Release(messages);
    // A start that came while the message in doubt waited has not been compared yet.
    CheckForCopy(messages);
    return;
  }
  if (doubt_) {
    const Span message = *doubt_;
    doubt_.reset();
    if (message.to >= 0) Emit(message, messages);
  }
  Release(messages);
}

bool MosReceiveBuffer::DropBeforeFirstStart(qsizetype first) {
  // The bytes the scan has not reached yet may be or begin a tag.
  const QByteArrayView bytes(bytes_);
  for (qsizetype at = std::max(scan_, Front()); at < std::min(first, StreamSize()); ++at) {
    const QByteArrayView tail = bytes.sliced(At(at));
    if (tail.startsWith(OpenTag()) || OpenTag().startsWith(tail) || CloseTag().startsWith(tail)) {
      first = at;
      break;
    }
  }
  for (const qsizetype open : open_) {
    if (open >= 0) first = std::min(first, open);
  }
  if (!held_.isEmpty()) first = std::min(first, held_.front().from);
  if (doubt_) first = std::min(first, doubt_->from);
  if (first <= Front()) return false;
  Drop(first);
  return true;
}

QStringList MosReceiveBuffer::Append(QByteArrayView bytes, std::int64_t now_ms, bool* overflowed) {
  if (overflowed != nullptr) *overflowed = false;
  QStringList messages;
  if (bytes.isEmpty()) return messages;
  if (last_byte_ms_ && now_ms - *last_byte_ms_ >= kMosQuietMs) messages = GiveUpAfterQuiet();
  last_byte_ms_ = now_ms;
  bytes_.append(bytes);
  CompareCopy(messages);
  const QByteArray& open_tag = OpenTag();
  const QByteArray& close_tag = CloseTag();
  for (; scan_ + close_tag.size() <= StreamSize(); ++scan_) {
    const QByteArrayView at = QByteArrayView(bytes_).sliced(At(scan_));
    const int pairing = PairingOf(scan_);
    const int other = 1 - pairing;
    if (open_[pairing] >= 0 && lead_[pairing] == Lead::kWhiteSpace &&
        scan_ >= open_[pairing] + open_tag.size()) {
      const char16_t unit =
          static_cast<char16_t>((static_cast<uchar>(at[0]) << 8) | static_cast<uchar>(at[1]));
      if (unit == u'<') {
        lead_[pairing] = Lead::kMarkup;
      } else if (!IsXmlWhiteSpace(unit)) {
        lead_[pairing] = Lead::kText;
      }
    }
    if (at.startsWith(open_tag)) {
      // A start of its pairing not yet ended was cut short: what it held is free, and this
      // start is text where it lies in one of those messages.
      const qsizetype start = scan_;
      if (copy_ && copy_->copy == open_[pairing]) {
        // The start cut short is being compared with a later one whose bytes are not all in:
        // what it held waits, dropped if it was a copy and free if not.
        doubt_ = Span{open_[pairing], -1};
        open_[pairing] = -1;
      } else {
        EndStart(pairing, messages);
      }
      if (start >= Front()) {
        open_[pairing] = start;
        lead_[pairing] = Lead::kWhiteSpace;
        CheckForCopy(messages);
      }
      scan_ = std::max(scan_, start + 1) - 1;
      continue;
    }
    if (!at.startsWith(close_tag)) continue;
    const qsizetype end = scan_ + close_tag.size();
    // The later start of a comparison ends before the earlier one's bytes are matched: the
    // earlier one is longer than this message, so no copy cut from it.
    if (copy_ && copy_->repeat == open_[pairing]) SettleCopy(false, messages);
    const qsizetype start = open_[pairing];
    if (start < 0) {
      // A stray end: what precedes it can start no message, unless a start of the other
      // pairing waits.
      if (open_[other] < 0 && held_.isEmpty()) {
        Drop(end);
        scan_ = end - 1;
      }
      continue;
    }
    open_[pairing] = -1;
    const bool markup = lead_[pairing] == Lead::kMarkup;
    const Span message{start, end};
    const qsizetype outer = open_[other];
    if (outer >= 0 && outer < start) {
      if (!markup || lead_[other] != Lead::kText) {
        // Inside a message of the other pairing still arriving: it waits for that one's fate.
        held_.append(message);
        continue;
      }
      // A start followed by text holds no whole message with markup: it is no MOS message.
      EndStart(other, messages);
    } else if (outer > start) {
      if (!markup && lead_[other] == Lead::kMarkup) {
        // Followed by text, this start takes in one followed by markup, which goes on; the
        // messages held inside this one are free.
        if (copy_ && copy_->copy == start) copy_.reset();
        Release(messages);
        continue;
      }
      if (copy_ && copy_->copy == start) {
        // The start inside may be this message's whole repeat: the comparison decides.
        while (!held_.isEmpty() && held_.back().from > start) held_.removeLast();
        doubt_ = message;
        continue;
      }
    }
    // Messages found inside this one are its text.
    while (!held_.isEmpty() && held_.back().from > start) held_.removeLast();
    Release(messages);
    if (start >= Front()) Emit(message, messages);
    scan_ = std::max(scan_, end) - 1;
  }
  if (Buffered() > cap_bytes_) {
    if (overflowed != nullptr) *overflowed = true;
    // Only a start within the cap can still become a message: the text before the first one
    // goes, and a start that would not fit is given up.
    while (Buffered() > cap_bytes_) {
      if (DropBeforeFirstStart(StreamSize())) continue;
      const qsizetype first = Front();
      if (doubt_ && doubt_->from == first) {
        // Read as the bytes have shown it: its repeat is not all in.
        SettleCopy(false, messages);
        continue;
      }
      for (int pairing = 0; pairing < 2; ++pairing) {
        if (open_[pairing] == first) EndStart(pairing, messages);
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
  // A message in doubt is read: its repeat never came whole.
  if (copy_) SettleCopy(false, messages);
  Release(messages);
  Drop(StreamSize());
  base_ += bytes_.size();
  bytes_.clear();
  front_ = 0;
  return messages;
}

void MosReceiveBuffer::Clear() { *this = MosReceiveBuffer(cap_bytes_ / 2); }

}  // namespace newsroom
