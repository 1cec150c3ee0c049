#pragma once

// MOS messages as the console reads and writes them: the <mos> wrapper with the two IDs, the
// five bodies the console sends, element values, the 16-character ID key, and the receive
// buffer that turns UCS-2 big-endian bytes into whole messages.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace newsroom {

inline constexpr int kMosIdWidth = 16;

// Left-aligned in 16 characters: blank-padded or cut.
QString PadMosId(const QString& id);

// The text after the first `tag` (given with its brackets, "<roID>") up to the next "<", or to
// the end; empty when the tag is empty or absent. XML entities in the value are decoded.
QString GetMosElementValue(const QString& tag, const QString& message);
// &lt; &gt; &amp; &quot; &apos; and numeric references; anything else is kept as written.
QString DecodeXmlEntities(const QString& text);

// The operation attribute of the message's <roElementAction> tag, decoded; empty when absent.
QString MosElementActionOperation(const QString& message);

// "<mos>", the two IDs, the body and "</mos>", each line ended by CR LF.
QString BuildMosMessage(const QString& mos_id, const QString& ncs_id, const QString& body);
QString BuildMosReqConfig();
QString BuildMosRoReqAll();
QString BuildMosClientRegister();
// Empty (no message at all) for an empty running-order ID.
QString BuildMosRoReq(const QString& ro_id);
QString BuildMosRoAck(const QString& message_id, const QString& ro_id);

// Received bytes of one connection cut into whole "<mos>".."</mos>" messages, each decoded two
// bytes to a character. The tags are looked for at every byte, so that a byte lost or added on
// the way costs no more than the message it falls in: a message runs from the last "<mos>"
// before its "</mos>" in the same byte pairing. Text before a message, a message cut short, and
// a stray "</mos>" with what precedes it are dropped. A buffer that grows past its cap without
// completing a message keeps only its last "<mos>" and what follows, or nothing when that is
// itself past the cap.
class MosReceiveBuffer {
 public:
  explicit MosReceiveBuffer(qsizetype cap_characters = 4 << 20) : cap_bytes_(2 * cap_characters) {}

  // Appends the bytes and returns every whole message now in the buffer, in order.
  // `overflowed` is set when the cap dropped text.
  QStringList Append(QByteArrayView bytes, bool* overflowed = nullptr);
  void Clear();
  // The received bytes not yet taken as messages; never more than Bound().
  qsizetype Buffered() const { return bytes_.size(); }
  qsizetype Bound() const { return cap_bytes_; }

 private:
  qsizetype cap_bytes_;
  QByteArray bytes_;
  // No "</mos>" starts before this offset.
  qsizetype searched_ = 0;
};

}  // namespace newsroom
