#pragma once

// MOS messages as the console reads and writes them: the <mos> wrapper with the two IDs, the
// five bodies the console sends, element values, the 16-character ID key, and the receive
// buffer that turns UCS-2 big-endian bytes into whole messages.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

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

// How long a connection may be quiet while a message start waits for its end.
inline constexpr std::int64_t kMosQuietMs = 3000;

// Received bytes of one connection cut into whole "<mos>".."</mos>" messages, each decoded two
// bytes to a character. The tags are looked for at every byte, so that a byte lost or added on
// the way costs no more than the message it falls in: a message runs from the last "<mos>" of
// a byte pairing to the next "</mos>" of the same pairing, an even distance from it. Tags of the
// other pairing are text (CJK signs such as U+3C00 read as them), so a message found whole
// inside one that is still arriving waits: it is dropped when the outer message ends, and read
// once the outer start can no longer end, when a later start of the outer's pairing comes or
// when the connection has been quiet for kMosQuietMs (a byte lost in the outer message put its
// end in the other pairing). Text before a message, a message cut short, and a stray "</mos>"
// are dropped.
//
// A MOS message holds elements only, so its start is followed by markup: white space, then
// "<". A start followed by text instead is read only where no start with markup stands against
// it: a whole message with markup inside it is read at once, and a message with markup whose
// start it takes in is left to end. A start of the other pairing behind a start is compared with
// it byte by byte: where the earlier one's bytes are the first bytes of the later one, the
// earlier one is a copy cut in a character, and it goes with whatever it held or ended in (the
// repeat's own text), the repeat read in its place; where the earlier one ends, or is cut
// short, while the comparison still waits for bytes, its fate waits with it.
//
// A buffer that grows past its cap without completing a message keeps its first start that can
// still end, and what follows, within the cap, and the first bytes of a tag the bytes received
// end in: a start that would not fit is given up as at the quiet time.
class MosReceiveBuffer {
 public:
  explicit MosReceiveBuffer(qsizetype cap_characters = 4 << 20) : cap_bytes_(2 * cap_characters) {}

  // Appends the bytes that arrived at `now_ms` and returns every message now whole and free to
  // be read, in order. `overflowed` is set when the cap dropped text. After a quiet time, what
  // waited is given up first.
  QStringList Append(QByteArrayView bytes, std::int64_t now_ms, bool* overflowed = nullptr);
  // Once the connection has been quiet for kMosQuietMs, the starts still waiting for their ends
  // are given up: returns the messages they held. Nothing is left waiting.
  QStringList Expire(std::int64_t now_ms);
  void Clear();
  // The received bytes not yet taken as messages; never more than Bound().
  qsizetype Buffered() const { return bytes_.size() - front_; }
  qsizetype Bound() const { return cap_bytes_; }

 private:
  struct Span {
    qsizetype from = 0;  // stream offsets
    qsizetype to = 0;
  };
  // What follows an open start so far, in its pairing.
  enum class Lead : std::uint8_t { kWhiteSpace, kMarkup, kText };
  // An earlier start whose bytes are compared with those of a later one of the other pairing.
  struct CopyCheck {
    qsizetype copy = -1;  // stream offsets of the two starts
    qsizetype repeat = -1;
    qsizetype compared = 0;  // bytes found equal so far
  };

  qsizetype At(qsizetype offset) const { return offset - base_; }
  qsizetype Front() const { return base_ + front_; }
  qsizetype StreamSize() const { return base_ + bytes_.size(); }
  void Emit(const Span& message, QStringList& messages);
  // Reads the messages at the front of held_ that no start of the other pairing holds.
  void Release(QStringList& messages);
  void Drop(qsizetype to_offset);
  // The open start of `pairing` can no longer end: what it held is free.
  void EndStart(int pairing, QStringList& messages);
  void CheckForCopy(QStringList& messages);
  void CompareCopy(QStringList& messages);
  // The comparison ended: `copy` says whether the earlier start was a copy of the later one.
  void SettleCopy(bool copy, QStringList& messages);
  // Drops the bytes before the first that can still start a message; true when there were any.
  bool DropBeforeFirstStart(qsizetype first);
  QStringList GiveUpAfterQuiet();

  qsizetype cap_bytes_;
  QByteArray bytes_;
  // bytes_ from front_ on is held; base_ is the stream offset of bytes_[0]. scan_ is the next
  // offset to look for a tag at.
  qsizetype front_ = 0;
  qsizetype base_ = 0;
  qsizetype scan_ = 0;
  // Per byte pairing (the offset's parity), the last start not yet ended, or -1, and what
  // follows it.
  qsizetype open_[2] = {-1, -1};
  Lead lead_[2] = {Lead::kWhiteSpace, Lead::kWhiteSpace};
  std::optional<CopyCheck> copy_;
  // The earlier start of copy_ once it is no longer open, waiting for the comparison: the whole
  // message it made, taking in the later start (read unless a copy), or, with `to` -1, the
  // start cut short by a later one of its pairing (what it held is free unless a copy). Goes
  // before held_.
  std::optional<Span> doubt_;
  // Whole messages inside a start of the other pairing that is not yet ended, in stream order.
  QList<Span> held_;
  std::optional<std::int64_t> last_byte_ms_;
};

}  // namespace newsroom
