#pragma once

// Cuts the playlist server's replies out of what arrives on the viewer's connection. Replies
// carry no length and no end mark, and TCP may split one reply over several reads or join a
// resend's duplicate answer to the next reply, so the viewer keeps a buffer per connection.
//
// A reply starts with the tag of a request sent lately (the viewer's tags hold the playlist or
// chunk byte, so no row or state text holds one) and a known reply code; right behind a reply
// taken whole, a tag of the viewer's form with a known code will do (a late answer). The console
// answers requests in the order they were sent and a resent request with the same bytes again,
// so behind a reply come only copies of it and replies to later requests, and a header as the
// bytes were when they arrived stays so when later requests go out. A row the console could not
// write is its first nine bytes alone, and the last chunk of a file is shorter than the others;
// the console information ends at the NUL behind its fifth field; every other reply has a length
// that its code and first bytes give (a row's record carries the length of its trailing text).
//
// Places are decided in stream order, and only whole replies are handed over. A reply whose
// length has come is taken whole by it when what follows starts a copy of it or a later reply,
// whatever its record or data hold; a header inside it wins only when that fails: when a copy
// of it inside agrees with it all along the bytes before (it was cut short there, unless it is
// whole and its data repeat its first bytes, which the reading that ends first tells), or when
// the bytes behind it start nothing and a reply of its request or a later one inside runs on past
// its end or is whole and followed by a copy or a later reply. A row with a copy of its first
// bytes inside before the bytes that give its length (its first nine bytes read alone, or more)
// is whole by that length once it has come and what follows starts a copy of it or a later
// reply, or nothing at a quiet; else the copy was its repeat. A reply right behind one taken
// whole and still short of its length waits for it whatever copies of it stand inside (a cut
// copy's repeat brings the bytes that tell); it is cut short at a later reply inside it only at a
// quiet moment, when that one has come whole or is a copy cut short whose repeat has begun. The
// copies of one reply are all cut from the same bytes, so the longest one is whole, and a copy that
// stops short is followed by the next one (or by bytes of copies cut within their header). A chunk
// shorter than a whole one is the last of its file only once a copy of it no longer than it (the
// answer to the resent request) or a later reply has come behind it: no quiet, however long, tells
// it from a copy cut short whose repeat is late. Right behind a reply taken whole, a
// copy of it is as long as it. Bytes that start no reply are dropped. TCP delivers the rest of a
// reply before anything sent after it, so a reply short of its length waits for its rest however
// long the pause; a whole one whose last bytes, or a reply inside, may yet start a copy of it or a
// later reply waits for the bytes that tell only until the line is quiet for a moment. Every byte
// is looked at a bounded number of times however the bytes arrive: the held bytes are never
// searched again from their start.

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

class ViewerReplyFramer {
 public:
  // Remembers the tag of a request just sent; its reply, and any repeat of an earlier reply,
  // start with one of the last few tags.
  void NoteSentTag(QByteArrayView tag);
  void Append(QByteArrayView bytes);
  // The next whole reply, or nothing while what is held is not one yet.
  std::optional<QByteArray> Next();
  // Nothing has arrived for a moment (the settle wait): the next reply that this tells whole (a
  // reply whose last bytes may start a copy of it, a row of nine bytes followed by its copies, a
  // last chunk followed by a copy as long as it).
  std::optional<QByteArray> Settle();
  // Whether Settle would take or drop something.
  bool QuietWouldMove();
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
    // A drop because a copy behind it runs on past it.
    bool cut = false;
    // A copy behind it differs from it: its first copy was a look-alike.
    bool false_copy = false;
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

  std::optional<QByteArray> Take(bool settled);
  // The strict reading of the bytes at `at` as they stand: a recent tag and a known code.
  Seen HeaderAt(std::int64_t at) const;
  // As classified when the bytes arrived (later tags do not make old bytes a header).
  Seen Classified(std::int64_t at) const;
  // A header of the viewer's form at `at`, whatever tags are remembered.
  Header FormAt(std::int64_t at) const;
  // Where the head's tag is no recent one, a header of the viewer's form at `at` that is a later
  // reply's.
  bool LaterByForm(std::int64_t at) const;
  void ScanHeaders();
  Header HeadHeader();
  std::int64_t NextHeaderAfter(std::int64_t at) const;
  Bound BoundAt(std::int64_t at) const;
  // Where a copy that differs from the head at `at` stops: there, or behind copies cut within
  // their header (the first bytes of the head's header or the next one's), where the next copy
  // or reply starts.
  // `open_next`: bytes that may be copies cut within the header still coming behind them wait
  // for it.
  Stop StopAt(std::int64_t at, bool open_next = false) const;
  // The first place within the few bytes before `at`, and behind the header of the copy at
  // `copy`, where another copy or a later reply starts (-1: none).
  std::int64_t StartsJustBefore(std::int64_t at, std::int64_t copy) const;
  bool MayStartRelevant(std::int64_t at) const;
  Compared CompareCopy(std::int64_t at, std::int64_t limit, std::int64_t from) const;
  // Whether the bytes from `from` to `to` are copies cut within their header, one behind the
  // other: of the header at `first` or the one at `second` (-1: none).
  // `second_open`: that header has not come whole, and a copy may run past its bytes so far.
  bool CutWithinHeader(std::int64_t from, std::int64_t to, std::int64_t first, std::int64_t second,
                       bool second_open = false) const;
  // The length of the reply starting at `at` as its code and record tell it, or -1 (a chunk, a
  // row before its record, the console information).
  std::int64_t ReplyLengthAt(std::int64_t at) const;
  // The length of the later reply at `at` as far as its bytes tell (-1: not yet).
  std::int64_t LaterLength(std::int64_t at);
  // The first place inside the head, whose length ends at `limit`, where a reply of its request
  // or a later one starts that runs on past `limit` or is whole and followed by a copy of it or
  // a later reply (-1: none).
  std::int64_t InsideOf(std::int64_t limit, bool settled);
  bool TailMayStart(std::int64_t limit) const;
  // Whether the bytes held end, before `limit`, with the first bytes of a later reply's header.
  bool LaterMayStart(std::int64_t limit) const;
  Step Measure(bool settled);
  // The head as it stands, once no look-alike taken for its copy is left (nothing: look again).
  std::optional<Step> MeasureHead(bool settled);
  std::optional<Step> MeasureDuplicate(bool settled);
  // A copy agreeing with a reply of a set length inside it: the reply was cut short there or is
  // whole (nothing: the copy tells nothing, or was a look-alike and the search goes on).
  std::optional<Step> MeasureSetCopy(std::int64_t length, bool there, bool settled);
  // Whether the bytes that give the head its length lie at or behind its copy at `copy`.
  bool LengthInCopy(std::int64_t copy) const;
  // Whether the reply to a later request at `at` has come whole, or is a copy cut short followed
  // by its repeat.
  bool LaterReplyStands(std::int64_t at);
  // A header at `at` of a reply to a later request than the head's.
  bool IsLaterAt(std::int64_t at) const;
  // The first header from `from` up to `to` of a copy of the reply at `of` or a later reply
  // (-1: none).
  std::int64_t HeaderWithin(std::int64_t from, std::int64_t to, std::int64_t of) const;
  // The length of such a reply at `at` (-1: not told yet).
  std::int64_t LaterReplyLength(std::int64_t at);
  // How the last of the copies cut short behind the copy of the head at `first` (cut short as
  // `match` says) compares with the head.
  Match CutCopiesEnd(std::int64_t first, Compared match) const;
  // Whether the first later reply's header, as classified, behind `at` stands before `before`.
  bool LaterBehind(std::int64_t at, std::int64_t before);
  // What follows the head's reading of `length` bytes (a copy of it only if it agrees with it).
  Stop StopBehind(std::int64_t length) const;
  Step MeasureWhole(std::int64_t length, bool settled);
  // A whole chunk whose copies inside read as cut short (`cut`): what follows its length tells.
  Step MeasureRepeating(std::int64_t length, const Step& cut);
  // A row with a copy of its first bytes inside, before the bytes that give its length: whole by
  // that length, or cut short where the copy starts.
  Step RowOverCopy(std::int64_t length, bool there, bool settled, std::int64_t copy);
  Step MeasureRun(std::int64_t first, const Compared& first_match, bool settled, bool store);
  std::int64_t ReadingLength();
  void Advance(std::int64_t length, bool whole, bool keep_step);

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
  QByteArray last_taken_;
  // The head was found to start a reply: it stays one while its rest is awaited, whatever
  // requests go out meanwhile.
  bool head_known_ = false;
  std::int64_t head_seq_ = 0;
  // A header of the viewer's form inside or behind the head is a later reply's, as the head's
  // tag is no recent one.
  bool by_form_ = false;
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
  std::int64_t run_ran_on_ = -1;
  std::int64_t nul_searched_ = 0;
  int nuls_ = 0;
  // What starts inside the head taken by its length, as found with the bytes up to
  // `inside_end_`.
  std::int64_t inside_end_ = -1;
  bool inside_by_form_ = false;
  bool inside_settled_ = false;
  // A reply of its request with another code inside it has not come whole yet.
  bool inside_pending_ = false;
  std::int64_t inside_ = -1;
  std::int64_t inside_earliest_ = -1;  // the first header inside at all
  // How far behind the head's copy the headers have been looked at for a later reply's.
  std::int64_t later_behind_ = 0;
  // The copy behind a whole chunk whose copies inside read as cut short, and how much of it
  // agrees with it.
  std::int64_t behind_at_ = -1;
  std::int64_t behind_matched_ = 0;
  // The repeat found behind a later reply cut short inside the head, and whether its first
  // bytes are the cut copy's.
  std::int64_t stands_at_ = -1;
  std::int64_t stands_copy_ = -1;
  bool stands_agrees_ = false;
  // The NULs of the console information of a later request inside the head, counted so far.
  std::int64_t later_at_ = -1;
  std::int64_t later_searched_ = 0;
  int later_nuls_ = 0;
};

}  // namespace viewer
