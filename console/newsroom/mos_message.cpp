#include "console/newsroom/mos_message.h"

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

QStringList MosReceiveBuffer::Append(QByteArrayView bytes, bool* overflowed) {
  if (overflowed != nullptr) *overflowed = false;
  static const QByteArray kOpen = platform::ToUcs2Be(u"<mos>");
  static const QByteArray kClose = platform::ToUcs2Be(u"</mos>");
  bytes_.append(bytes);
  QStringList messages;
  qsizetype consumed = 0;
  for (;;) {
    const qsizetype close = bytes_.indexOf(kClose, std::max(consumed, searched_));
    if (close < 0) break;
    // Only the bytes since the last message can hold this one's start.
    const QByteArrayView before = QByteArrayView(bytes_).sliced(consumed, close - consumed);
    qsizetype open = -1;
    for (qsizetype from = before.size() - kOpen.size(); from >= 0;) {
      const qsizetype at = before.lastIndexOf(kOpen, from);
      if (at < 0) break;
      if ((before.size() - at) % 2 == 0) {
        open = consumed + at;
        break;
      }
      from = at - 1;
    }
    const qsizetype end = close + kClose.size();
    if (open >= 0) {
      messages << platform::FromUcs2Be(QByteArrayView(bytes_).sliced(open, end - open));
    }
    consumed = end;
  }
  bytes_.remove(0, consumed);
  if (bytes_.size() > cap_bytes_) {
    // Only a message start within the cap can still become a message: the text before the last
    // one goes, and the message it starts (its start perhaps in this very append) stays.
    const qsizetype open = bytes_.lastIndexOf(kOpen);
    if (open >= 0 && bytes_.size() - open <= cap_bytes_) {
      bytes_.remove(0, open);
    } else {
      bytes_.clear();
    }
    if (overflowed != nullptr) *overflowed = true;
  }
  searched_ = std::max<qsizetype>(0, bytes_.size() - kClose.size() + 1);
  return messages;
}

void MosReceiveBuffer::Clear() {
  bytes_.clear();
  searched_ = 0;
}

}  // namespace newsroom
