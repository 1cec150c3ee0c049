/*
 * Keeps up the conversation with one console, holding each new request back until the last one is
 * answered or its resends are used up. A request comes from the queue or, when that is blank, from
 * polling; it is tagged, sent and kept for resending. Arriving bytes pass through the framer, and
 * whole replies go on to the host as rows, states or file chunks. Two files are downloaded in
 * turn, and states are dropped until the settings have been reloaded from them. Resends and
 * settling depend on regular calls of Tick.
 */
#include "viewer/viewer_client.h"

#include <QDateTime>
#include <chrono>

#include "console/rundown/playlist_server_protocol.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace viewer {

namespace {

constexpr int kRequestResends = 4;
constexpr int kTagSize = 4;
constexpr int kLastChunk = 255;  // the chunk number travels in one byte
constexpr int kSettingsFile = 1;
constexpr int kGridFile = 2;

// An entry is free when its text holds nothing but blanks.
bool IsBlank(const QByteArray& text) {
  for (char c : text) {
    if (c != ' ') return false;
  }
  return true;
}

char Byte(int value) { return static_cast<char>(value & 0xFF); }

std::uint8_t At(QByteArrayView bytes, qsizetype i) { return static_cast<std::uint8_t>(bytes[i]); }

}  // namespace

ViewerClient::ViewerClient(ViewerTransport& transport, ViewerClientHost& host,
                           const platform::Clock& clock, const platform::DataRoot& data_root,
                           ViewerClientOptions options)
    : transport_(transport),
      host_(host),
      clock_(clock),
      data_root_(data_root),
      options_(options),
      settle_timer_(options.reply_settle_ms) {
  // The handler captures this object, so the transport must not deliver data after the client is
  // gone.
  transport_.on_data = [this](QByteArrayView bytes) { OnData(bytes); };
}

QByteArray ViewerClient::RequestText(std::uint8_t command) {
  QByteArray text(2, '\0');
  text[0] = static_cast<char>(kClassViewer);
  text[1] = static_cast<char>(command);
  return text;
}

// The tag is "10", the playlist byte and a digit that runs from 0 to 9 and then starts again. The
// changing digit tells the answer to this request from one to an earlier request for the same
// playlist. For file requests the playlist byte holds the chunk number.
QByteArray ViewerClient::BuildViewerRequestTag(int playlist) {
  link_.TagSequence = static_cast<std::int16_t>(link_.TagSequence + 1);
  if (link_.TagSequence > 9) link_.TagSequence = 0;
  QByteArray tag("10");
  tag.append(Byte(playlist));
  tag.append(static_cast<char>('0' + link_.TagSequence));
  return tag;
}

// Entry 0 is filled only by Compact, so a waiting head is not overwritten. With entries 1 to 8
// taken, the text goes into entry 9 and replaces what is there.
void ViewerClient::Queue(QByteArrayView text, int playlist) {
  for (int i = 1; i <= 8; ++i) {
    ViewerQueueEntry& entry = queue_[static_cast<std::size_t>(i)];
    if (IsBlank(entry.text)) {
      entry = {static_cast<std::int16_t>(playlist), text.toByteArray()};
      return;
    }
  }
  queue_[9] = {static_cast<std::int16_t>(playlist), text.toByteArray()};
}

// Moves the queue forward until its head holds a text: with entries 0 and 1 blank and a text in
// entry 2, that takes two moves. The limit on moves ends the loop when the whole queue is blank.
void ViewerClient::Compact(int playlist) {
  for (int moves = 0; moves < kQueueEntries - 1 && IsBlank(queue_[0].text); ++moves) {
    for (std::size_t k = 0; k + 1 < queue_.size(); ++k) queue_[k] = queue_[k + 1];
    queue_[kQueueEntries - 1] = {static_cast<std::int16_t>(playlist), QByteArray()};
  }
}

// Local time of day. Late in the day a float resolves it to about 0.008 s, still well below the
// 0.06 s of the state poll.
float ViewerClient::SecondsAfterMidnight() const {
  const qint64 ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock_.WallClock().time_since_epoch())
          .count();
  return static_cast<float>(QDateTime::fromMSecsSinceEpoch(ms).time().msecsSinceStartOfDay()) /
         1000.0f;
}

// An empty text queues nothing and just lets a waiting request or a poll go out.
void ViewerClient::SendViewerRequest(QByteArrayView text, int playlist) {
  if (!text.isEmpty()) Queue(text, playlist);
  Compact(playlist);
  // The new text is already queued at this point and goes out on a later call.
  if (link_.ResendsLeft >= 1) return;

  QByteArray request;
  ViewerQueueEntry& head = queue_[0];
  if (!IsBlank(head.text)) {
    request = BuildViewerRequestTag(head.playlist) + head.text;
    request.append(Byte(head.playlist));
  } else {
    const float now = SecondsAfterMidnight();
    // The day has turned.
    if (now < link_.LastStatePollTime) link_.LastStatePollTime = 0;
    if (now < link_.LastInfoPollTime) link_.LastInfoPollTime = 0;
    std::uint8_t command = 0;
    // Tested before the state poll, which falls due far more often and would otherwise keep this
    // one from its turn. With the last info at 99.5 and the last state at 99.9, a call at 100.0
    // asks for the state.
    if (now - link_.LastInfoPollTime > 1.0f) {
      link_.LastInfoPollTime = now;
      command = kCommandConsoleInfo;
    } else if (now - link_.LastStatePollTime > 0.06f) {
      link_.LastStatePollTime = now;
      command = kCommandState;
    } else {
      return;
    }
    request = BuildViewerRequestTag(playlist) + RequestText(command);
    request.append(Byte(playlist));
  }
  request.append(2, '\0');

  switch (transport_.State()) {
    case LinkState::kConnected:
      // Noted before sending, so the framer knows the tag before an answer can arrive.
      framer_.NoteSentTag(QByteArrayView(request).first(kTagSize));
      transport_.Send(request);
      // Once a request has gone out, a lost link is reported as an error instead of being quietly
      // connected again.
      link_.FailOnLinkLoss = true;
      head.text.clear();
      break;
    case LinkState::kConnecting:
    case LinkState::kHostLookup:
      // A connect is under way: the head stays queued.
      break;
    default:
      // Until a request has been sent, each pass here tries a new connection. When the attempts
      // exceed kMaxConnectAttempts the flag is set, and the next pass shows the error, once.
      if (!link_.FailOnLinkLoss) {
        transport_.Close();
        framer_.Clear();
        transport_.Connect(host_.CurrentConsoleAddress(), options_.port);
        link_.ConnectAttempts = static_cast<std::uint8_t>(link_.ConnectAttempts + 1);
        if (link_.ConnectAttempts > kMaxConnectAttempts) link_.FailOnLinkLoss = true;
      } else if (!link_.ErrorShown) {
        transport_.Close();
        link_.ErrorShown = true;
        host_.ShowCommunicationError();
      }
      break;
  }
  // Kept even when nothing was sent, so a resend tick can send it if the link has come up. The
  // counter also spaces out connection attempts, since the next pass has to wait for it to run
  // down.
  link_.LastRequest = request;
  link_.ResendsLeft = kRequestResends;
  RestartResendTimer();
}

void ViewerClient::RestartResendTimer() { resend_timer_.Start(clock_.MonotonicMs()); }

// The count drops before sending, so four ticks give four resends. The fourth leaves it at 0,
// which lets the next request through, and the tick after that stops the timer.
void ViewerClient::OnResendTick() {
  if (link_.ResendsLeft == 0) {
    resend_timer_.Stop();
    return;
  }
  --link_.ResendsLeft;
  if (transport_.State() == LinkState::kConnected) transport_.Send(link_.LastRequest);
}

void ViewerClient::Tick(std::int64_t now_ms) {
  if (settle_timer_.Due(now_ms)) {
    settle_timer_.Stop();
    // Nothing more came for a moment: what is held and whole as it stands ends there.
    while (std::optional<QByteArray> reply = framer_.Settle()) HandleReply(*reply);
    TakeReplies();
  }
  if (resend_timer_.Due(now_ms)) {
    // Restarted before the call, because OnResendTick may stop the timer and a later start would
    // undo that.
    resend_timer_.Start(now_ms);
    OnResendTick();
  }
}

std::int64_t ViewerClient::NextDueMs() const {
  return foundation::EarlierDue(resend_timer_.DueMs(), settle_timer_.DueMs());
}

void ViewerClient::Connect() { transport_.Connect(host_.CurrentConsoleAddress(), options_.port); }

// Forgets everything tied to the old connection. Queued requests, poll times and settings_ready_
// are kept.
void ViewerClient::ResetLink() {
  transport_.Close();
  framer_.Clear();
  settle_timer_.Stop();
  resend_timer_.Stop();
  // Otherwise a first reply on the next connection that equals the last one here would be dropped
  // as a repeat.
  last_reply_.clear();
  download_file_ = 0;
  download_bytes_.clear();
  link_.ResendsLeft = 0;
  link_.LastRequest.clear();
  link_.ErrorShown = false;
  link_.FailOnLinkLoss = false;
  link_.ConnectAttempts = 0;
}

void ViewerClient::OnData(QByteArrayView bytes) {
  // The quiet time is measured from this arrival, not from the moment TakeReplies starts the
  // timer.
  last_arrival_ms_ = clock_.MonotonicMs();
  framer_.Append(bytes);
  TakeReplies();
}

void ViewerClient::TakeReplies() {
  while (std::optional<QByteArray> reply = framer_.Next()) HandleReply(*reply);
  // A reply short of what its code and record require has only paused on the way: its rest
  // comes before anything else on the connection, so it waits for it however long that takes,
  // while the link goes on once the resends run out. Taken early its row would be stored cut.
  // Only a reply that is whole as it stands ends at a quiet moment; a chunk that may be the last
  // of its file waits for the resent request's answer (or a later reply) to show no longer copy.
  if (framer_.QuietWouldMove()) {
    settle_timer_.Start(last_arrival_ms_);
  } else {
    settle_timer_.Stop();
  }
}

void ViewerClient::HandleReply(QByteArrayView reply) {
  // The console answers a resent request with its previous reply again; that copy was handled.
  if (!reply.isEmpty() && reply == last_reply_) return;
  last_reply_ = reply.toByteArray();
  // Only the answer to the current request ends its resends. A reply with another tag is still
  // handled below.
  if (reply.size() >= kTagSize && link_.LastRequest.size() >= kTagSize &&
      reply.first(kTagSize) == QByteArrayView(link_.LastRequest).first(kTagSize)) {
    link_.ResendsLeft = 0;
    resend_timer_.Stop();
  }
  if (reply.size() < kReplyHeaderSize) return;
  // Code and row are sent high byte first: row bytes 1 and 44 mean row 300. A reply too short to
  // hold a row gives -1.
  const int code = At(reply, 4) << 8 | At(reply, 5);
  const int playlist = At(reply, 2);
  const int row = reply.size() >= kReplyDataOffset ? At(reply, 7) * 256 + At(reply, 8) : -1;
  const QByteArrayView data =
      reply.size() > kReplyDataOffset ? reply.sliced(kReplyDataOffset) : QByteArrayView();
  switch (code) {
    case 0xFFA1:
      if (settings_ready_ && playlist >= 1 && playlist <= 4) {
        host_.ApplyViewerChannelStates(playlist, data);
      }
      break;
    case 0xFFC1:
      if (settings_ready_) host_.ApplyViewerConsoleInfo(data);
      break;
    case 0xFF8C:
      host_.StoreChangedRow(playlist, row, data);
      // Asking again after each changed row fetches the changes one by one. A row of another
      // playlist is stored without a further request.
      if (playlist == host_.CurrentPlaylist()) {
        SendViewerRequest(RequestText(kCommandNextRow), playlist);
      }
      break;
    case 0xFF7A:
      host_.StoreRequestedRow(playlist, row, data);
      break;
    case 0xFFF1:
      OnFileChunk(kSettingsFile, playlist, data);
      break;
    case 0xFFF2:
      OnFileChunk(kGridFile, playlist, data);
      break;
    default:
      // 10 01, 11 12, F0 8C and anything unknown: nothing to do.
      break;
  }
}

// Chunk 0 starts a file afresh at any time, dropping what was gathered before; later chunks must
// follow in order and belong to the same file.
void ViewerClient::OnFileChunk(int file, int chunk, QByteArrayView data) {
  if (chunk == 0) {
    download_file_ = file;
    download_chunk_ = 0;
    download_bytes_.clear();
  } else if (file != download_file_ || chunk != download_chunk_) {
    host_.Log(QStringLiteral("Download: chunk %1 of file %2 was not expected and is ignored")
                  .arg(chunk)
                  .arg(file));
    return;
  }
  download_bytes_.append(data);
  // A full slice means that more may follow, and only a shorter one ends the file. A file of
  // exactly two slices therefore needs a third chunk, which may be empty.
  if (data.size() == rundown::kFileSliceSize) {
    if (chunk < kLastChunk) {
      download_chunk_ = chunk + 1;
      // The chunk number travels in the place of the playlist, both in the tag and at the end of
      // the request.
      SendViewerRequest(
          RequestText(file == kSettingsFile ? kCommandSettingsChunk : kCommandGridChunk),
          download_chunk_);
      return;
    }
    // No chunk number is left for the rest: the copy would be cut short.
    host_.Log(QStringLiteral("Download: the console's file is longer than %1 bytes; the "
                             "previous copy is kept")
                  .arg((kLastChunk + 1) * rundown::kFileSliceSize));
    // With nothing gathered, FinishFile writes no file, but the sequence below still moves on.
    download_bytes_.clear();
  }
  // The result is not used: after a failed write the download goes on with the next step, and the
  // reload works with the files that are there.
  FinishFile(file);
  download_file_ = 0;
  download_bytes_.clear();
  if (file == kSettingsFile) {
    SendViewerRequest(RequestText(kCommandGridChunk), 0);
  } else {
    // Reloading comes before the flag, so that states are not passed on while the old settings are
    // in force. The refresh then asks for the rows of the current playlist.
    host_.ReloadViewerSettings();
    settings_ready_ = true;
    SendViewerRequest(RequestText(kCommandRefresh), host_.CurrentPlaylist());
  }
}

bool ViewerClient::FinishFile(int file) {
  // An empty download touches no file.
  if (download_bytes_.isEmpty()) return false;
  const QString path = data_root_.Map(
      QString::fromUtf16(file == kSettingsFile ? kDownloadedSettingsName : kDownloadedGridName));
  std::string error;
  if (!platform::WriteFileAtomically(
          path.toStdString(),
          std::string_view(download_bytes_.constData(),
                           static_cast<std::size_t>(download_bytes_.size())),
          &error)) {
    host_.Log(QStringLiteral("Download: \"%1\" could not be written: %2")
                  .arg(path, QString::fromStdString(error)));
    return false;
  }
  return true;
}

}  // namespace viewer
