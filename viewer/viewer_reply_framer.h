#pragma once

// Cuts the playlist server's replies out of what arrives on the viewer's connection. Replies
// carry no length and no end mark, and TCP may split one reply over several reads or join a
// resend's duplicate answer to the next reply, so the viewer keeps a buffer per connection.
//
// A reply starts with the tag of a request sent lately (the viewer's tags hold the playlist or
// chunk byte, so no row or state text holds one) and a known reply code; right behind a reply
// taken whole, a tag of the viewer's form with a known code will do (a late answer). The console
// answers requests in the order they were sent and a resent request with the same bytes again,
// so behind a reply come only copies of it and replies to later requests: inside a reply, a
// header of an earlier request, or of the same one with another code, is a look-alike and ends
// nothing, and a header as the bytes were when they arrived stays so when later requests go out.
// Most replies have a length that their code and first bytes give (a row's record carries the
// length of its trailing text), and one whose bytes are there is taken whole by that length,
// whatever its record or data hold. A row the console could not write is its first nine bytes
// alone, and the last chunk of a file is shorter than the others; the console information ends
// at the NUL behind its fifth field.
//
// Only whole replies are handed over. A reply inside which its own header (a copy of it) or a
// reply to a later request starts was cut short by its sender and is dropped, unless it may end
// right there (a row of nine bytes, a last chunk) and no copy behind it runs on past it: the
// copies of one reply are all cut from the same bytes, so the longest one is whole, and a copy
// that stops short is followed by the next one (or by bytes of one cut within its header). A
// chunk shorter than a whole one counts as the last of its file only when no longer copy of it
// has come within the resend time (the viewer's request is resent meanwhile, and the console
// answers with the same chunk again). Right behind a reply taken whole, a copy of it is as long
// as it. Bytes that start no reply are dropped. TCP delivers the rest of a reply before anything
// sent after it, so a reply short of its length waits for its rest however long the pause, and
// so do bytes at the end that may yet start a copy of it or a later reply's header; only a header
// found behind bytes that started no reply, which may itself be a look-alike, is given up at a
// quiet moment for a header inside it. Every byte is looked at a bounded number of times however
// the bytes arrive: the held bytes are never searched again from their start.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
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

// How long nothing has arrived on the connection: not at all, a moment (the settle wait), or the
// resend time and that moment (long enough for a resent request's answer to have come).
enum class ReplyQuiet { kNone, kMoment, kResend };

class ViewerReplyFramer {
 public:
  // Remembers the tag of a request just sent; its reply, and any repeat of an earlier reply,
  // start with one of the last few tags.
  void NoteSentTag(QByteArrayView tag);
  void Append(QByteArrayView bytes);
  // The next whole reply, or nothing while what is held is not one yet.
  std::optional<QByteArray> Next();
  // Nothing has arrived for as long as `quiet` says: the next reply that this tells whole (a
  // last chunk, a row of nine bytes followed by its copies), once a header found behind noise
  // that stops short is given up.
  std::optional<QByteArray> Settle(ReplyQuiet quiet);
  // The least quiet after which Settle would take or drop something (kNone: no quiet would).
  ReplyQuiet QuietNeeded();
  bool HasPending() const { return Held() > 0; }
  qsizetype Held() const { return static_cast<qsizetype>(End() - start_); }
  void Clear();

 private:
  enum class Header { kNo, kMaybe, kYes };
  struct Seen {
    Header header = Header::kNo;
    std::int64_t seq = 0;  // of the request whose tag it holds
  };
  struct Found {
    std::int64_t at;
    std::int64_t seq;
  };
  struct SentTag {
    QByteArray bytes;
    std::int64_t seq;
  };
  enum class Verdict { kWait, kTake, kDrop };
  struct Step {
    Verdict verdict = Verdict::kWait;
    std::int64_t length = 0;
    // A drop of a copy, cut short, of the reply taken before it: the next copy is in step.
    bool keep_step = false;
    // A drop up to a header found by search rather than a copy of the reply dropped.
    bool found = false;
  };
  // What starts at a place behind a reply: a copy of it or a reply to a later request (kYes),
  // the end of the bytes held (kEnd), possibly one of those while bytes are missing (kMaybe), or
  // anything else (kNo).
  enum class Bound { kNo, kMaybe, kEnd, kYes };
  // How a copy of the head compares with it: it matched as many bytes as are compared, stops
  // where another copy or a later reply starts (cut), differs from the head (whose bytes from
  // there are not the reply's), or needs more bytes to tell.
  enum class Match { kWhole, kCut, kDiffers, kPending };
  struct Compared {
    Match match = Match::kPending;
    std::int64_t length = 0;  // bytes matched
    std::int64_t next = 0;    // where the next copy or reply starts behind a cut one
  };
  struct Stop {
    Bound bound = Bound::kNo;
    std::int64_t next = 0;
  };

  std::int64_t End() const { return base_ + buffer_.size(); }
  std::uint8_t ByteAt(std::int64_t at) const {
    return static_cast<std::uint8_t>(buffer_[static_cast<qsizetype>(at - base_)]);
  }
  QByteArrayView BytesAt(std::int64_t at, std::int64_t length) const {
    return QByteArrayView(buffer_).sliced(static_cast<qsizetype>(at - base_),
                                          static_cast<qsizetype>(length));
  }

  std::optional<QByteArray> Take(ReplyQuiet quiet);
  bool WouldMove(ReplyQuiet quiet);
  // The strict reading of the bytes at `at` as they stand: a recent tag and a known code.
  Seen HeaderAt(std::int64_t at) const;
  // As classified when the bytes arrived (later tags do not make old bytes a header).
  Seen Classified(std::int64_t at) const;
  // A header of the viewer's form at `at`, whatever tags are remembered.
  Header FormAt(std::int64_t at) const;
  void ScanHeaders();
  Header HeadHeader();
  std::int64_t NextHeaderAfter(std::int64_t at) const;
  Bound BoundAt(std::int64_t at) const;
  // Where a copy that differs from the head at `at` stops: there, or behind a copy cut within
  // its header (the bytes the next header starts with), where the next copy or reply starts.
  Stop StopAt(std::int64_t at) const;
  // The first place within the few bytes before `at`, and behind the header of the copy at
  // `copy`, where another copy or a later reply starts (-1: none).
  std::int64_t StartsJustBefore(std::int64_t at, std::int64_t copy) const;
  bool MayStartRelevant(std::int64_t at) const;
  Compared CompareCopy(std::int64_t at, std::int64_t limit, std::int64_t from) const;
  Step Measure(ReplyQuiet quiet);
  std::optional<Step> MeasureDuplicate(bool settled);
  Step MeasureRun(std::int64_t first, const Compared& first_match, bool settled, bool store);
  std::int64_t ReadingLength();
  void Advance(std::int64_t length, bool whole, bool keep_step, bool found);

  QByteArray buffer_;
  std::int64_t base_ = 0;   // the stream offset of buffer_[0]
  std::int64_t start_ = 0;  // the head: where the next reply starts or noise begins
  std::deque<SentTag> recent_tags_;
  std::int64_t next_seq_ = 1;
  // Replies come in the order of their requests: none behind a reply taken whole answers an
  // earlier request.
  std::int64_t floor_seq_ = 0;
  // The strict headers at the head and after it, as their bytes arrived, and how far the bytes
  // have been looked at for them.
  std::deque<Found> headers_;
  std::int64_t header_scan_ = 0;
  // The head follows a reply taken whole (or the connection's start), which `last_taken_` holds;
  // or it was found by search behind bytes that started no reply (it may be a look-alike).
  bool in_step_ = true;
  bool head_found_ = false;
  QByteArray last_taken_;
  // The head was found to start a reply: it stays one while its rest is awaited, whatever
  // requests go out meanwhile.
  bool head_known_ = false;
  std::int64_t head_seq_ = 0;
  // For the reply at the head, what has been found of it so far, so that no byte is looked at
  // again: how many of its bytes equal the reply taken before it (and whether it differs), how
  // far its inside holds no later reply's header and how far not its own, the copy being
  // compared and how much of it matched, the run of its copies, and its console information's
  // NULs.
  std::int64_t dup_matched_ = 0;
  bool dup_refuted_ = false;
  std::int64_t walk_at_ = 0;
  std::int64_t own_scan_ = 0;
  std::int64_t copy_at_ = -1;
  std::int64_t copy_matched_ = 0;
  std::int64_t first_copy_ = -1;
  Compared first_match_;
  std::int64_t run_at_ = -1;
  Compared run_match_;
  std::int64_t nul_searched_ = 0;
  int nuls_ = 0;
};

}  // namespace viewer
