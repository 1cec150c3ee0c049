#pragma once

// Cuts the playlist server's replies out of what arrives on the viewer's connection. Replies
// carry no length and no end mark, and TCP may split one reply over several reads or join a
// resend's duplicate answer to the next reply, so the viewer keeps a buffer per connection.
//
// A reply starts with the tag of a request sent lately (the viewer's tags hold the playlist or
// chunk byte, so no row or state text holds one) and a known reply code; right behind a reply
// taken whole, a tag of the viewer's form with a known code will do (a late answer). Most replies
// have a length that their code and first bytes give (a row's record carries the length of its
// trailing text). A row the console could not write is its first nine bytes alone, and the last
// chunk of a file is shorter than the others: each ends where the next reply starts, or, for the
// last chunk, once nothing more has arrived for a moment. The console information ends at the
// NUL behind its fifth field.
//
// Only whole replies are handed over. Wherever the next reply's header starts before the reply
// in front of it has reached its end (its header whole or, at the end of what has arrived, as
// far as it goes), that one was cut short by its sender and is dropped; so are bytes that start
// no reply. A last chunk followed by a repeat of it that runs on past it was cut short too. TCP
// delivers the rest of a reply before anything sent after it, so a reply short of its length
// waits for its rest however long the pause. Every byte is looked at once: the held bytes are
// never searched again from their start.

#include <QByteArray>
#include <QByteArrayView>
#include <deque>
#include <optional>

#include "console/rundown/event_record_text.h"

namespace viewer {

inline constexpr int kReplyHeaderSize = 6;  // tag and code
inline constexpr int kReplyDataOffset = 9;  // tag, code, playlist byte and row
// The most the framer holds: the longest reply (a row with the longest trailing text its record
// can describe) and the start of the next one's header.
inline constexpr int kMaxHeldReply =
    kReplyDataOffset + rundown::kRecordSizeAnsi + rundown::kMaxTrailingText + kReplyHeaderSize;

// The length of the reply that starts `buffer`, or -1 while it cannot be told from what is
// there (a row before its record, a chunk that may be the last, the console information before
// its fifth NUL, an unknown code).
int ExpectedReplyLength(QByteArrayView buffer);
// The least length that the code of the reply starting `buffer` requires (a whole header while
// the code has not come yet); 0 for a code that sets none.
int MinimumReplyLength(QByteArrayView buffer);

class ViewerReplyFramer {
 public:
  // Remembers the tag of a request just sent; its reply, and any repeat of an earlier reply,
  // start with one of the last few tags.
  void NoteSentTag(QByteArrayView tag);
  void Append(QByteArrayView bytes);
  // The next whole reply, or nothing while what is held is not one yet.
  std::optional<QByteArray> Next();
  // Nothing has arrived for a moment: the reply held, when it is whole as it stands (a last
  // chunk, or a reply whose last bytes looked like the start of another).
  std::optional<QByteArray> Settle();
  // Whether Settle would take a reply now.
  bool Settleable();
  bool HasPending() const { return Held() > 0; }
  qsizetype Held() const { return buffer_.size() - start_; }
  void Clear();

 private:
  enum class Verdict { kWait, kTake, kDrop };
  struct Step {
    Verdict verdict = Verdict::kWait;
    qsizetype length = 0;
  };
  enum class Header { kNo, kMaybe, kYes };

  std::optional<QByteArray> Take(bool settling);
  Header HeadHeader();
  // Strict, the tag must be one of the last few sent; otherwise any tag of the viewer's form.
  Header HeaderAt(qsizetype at, bool strict = true) const;
  // The first position after the head where a reply's header is or may be (the end of the held
  // bytes when there is none).
  qsizetype NextHeader();
  Step Measure(bool settling);
  Step MeasureConsoleInfo(qsizetype next, bool header_next);
  Step MeasureChunk(qsizetype next, bool header_next, bool settling);
  void Advance(qsizetype length, bool whole);

  QByteArray buffer_;
  qsizetype start_ = 0;  // the head: where the next reply starts or noise begins
  // Positions after the head and before `scan_` hold no reply's header.
  qsizetype scan_ = 1;
  // The head follows a reply taken whole (or the connection's start).
  bool in_step_ = true;
  // The head was found to start a reply: it stays one while its rest is awaited, whatever
  // requests go out meanwhile.
  bool head_is_reply_ = false;
  // For the reply at the head: how far the console information has been searched for its NULs
  // and how many it holds, and how many bytes of a chunk's repeat have been found equal to it.
  qsizetype nul_searched_ = 0;
  int nuls_ = 0;
  qsizetype repeat_matched_ = 0;
  std::deque<QByteArray> recent_tags_;
};

}  // namespace viewer
