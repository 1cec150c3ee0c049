#pragma once

// Cuts the playlist server's replies out of what arrives on the viewer's connection. Replies
// carry no length and no end mark, and TCP may split one reply over several reads or join a
// resend's duplicate answer to the next reply, so the viewer keeps a buffer per connection.
//
// Most replies have a length that their code and first bytes give (a row's record carries the
// length of its trailing text). For the rest (the console information, the last chunk of a
// file, a row the console could not write) the end is where the next reply starts, recognised
// by the tag of a request sent lately followed by a reply code; failing that, the caller takes
// what is held as the reply once nothing more has arrived for a moment, unless it is still
// shorter than its code and record require. TCP delivers the rest of a reply before anything
// sent after it, so such a reply waits for its rest however long the pause, and ends early only
// where a later reply is seen to start.

#include <QByteArray>
#include <QByteArrayView>
#include <deque>
#include <optional>

namespace viewer {

inline constexpr int kReplyHeaderSize = 6;  // tag and code
inline constexpr int kReplyDataOffset = 9;  // tag, code, playlist byte and row
// A buffer that grows beyond this without a reply in it is taken whole.
inline constexpr int kMaxHeldReply = 64 * 1024;

// The length of the reply that starts `buffer`, or -1 while it cannot be told from what is
// there.
int ExpectedReplyLength(QByteArrayView buffer);
// The least length that the code of the reply starting `buffer` requires (a whole header while
// the code has not come yet); 0 for a code that sets none.
int MinimumReplyLength(QByteArrayView buffer);
// The length the reply starting `buffer` is known to need so far: its whole length once that
// can be told (a row's trailing text included), else the least its code requires.
int RequiredReplyLength(QByteArrayView buffer);

class ViewerReplyFramer {
 public:
  // Remembers the tag of a request just sent; its reply, and any repeat of an earlier reply,
  // start with one of the last few tags.
  void NoteSentTag(QByteArrayView tag);
  void Append(QByteArrayView bytes);
  // The next whole reply, or nothing while the held bytes may still be incomplete.
  std::optional<QByteArray> Next();
  bool HasPending() const { return !buffer_.isEmpty(); }
  // What is held is the start of a reply that is shorter than its code and record require.
  bool HoldsShortReply() const {
    return HasPending() && buffer_.size() < RequiredReplyLength(buffer_);
  }
  // Everything held, as one reply.
  QByteArray TakePending();
  qsizetype Held() const { return buffer_.size(); }
  void Clear();

 private:
  qsizetype FindNextReply(qsizetype limit) const;

  QByteArray buffer_;
  std::deque<QByteArray> recent_tags_;
};

}  // namespace viewer
