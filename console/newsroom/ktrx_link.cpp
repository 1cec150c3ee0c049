/*
 * Turns the frames that NewsSocketLink delivers into changes to a KtrxStore and sends one answer
 * for each. The handlers set in the constructor drive it: accepting a client prepares the rundown
 * under its connection index, a frame is parsed and dispatched on its command byte, and closing
 * empties the rundown and unbinds its playlists. In the other direction, row states arrive through
 * ReturnStatus and wait in the same store until a client's poll collects them.
 */
#include "console/newsroom/ktrx_link.h"

#include "console/foundation/entry_filters.h"
#include "console/newsroom/ktrx_status.h"
#include "console/newsroom/link_bytes.h"

namespace newsroom {

KtrxLink::KtrxLink(NewsLinkContext context, const platform::Clock& clock, SocketLinkOptions options,
                   LinkLogSink log, QObject* parent)
    : QObject(parent),
      context_(context),
      log_(log),
      sockets_(QStringLiteral("KTRX"), kKtrxFrameRule, clock, std::move(options), log, this) {
  // The handlers capture this and use store_ and context_. sockets_ is declared after both in the
  // class, so it is destroyed before them.
  NewsSocketLink::Handlers handlers;
  handlers.accepted = [this](int index) { OnAccepted(index); };
  handlers.frame = [this](int index, const QByteArray& frame) { HandleFrame(index, frame); };
  handlers.closed = [this](int index) { OnClosed(index); };
  sockets_.SetHandlers(std::move(handlers));
}

// ResetRundown also grows the store to reach this index; until then Rundown(index) is null and
// frames change nothing.
void KtrxLink::OnAccepted(int index) { store_.ResetRundown(index); }

void KtrxLink::OnClosed(int index) {
  store_.ResetRundown(index);
  context_.UnbindPlaylistsOf(BraskOlympics, index);
  emit RundownNamesChanged();
}

void KtrxLink::HandleFrame(int index, const QByteArray& bytes) {
  const KtrxFrame frame = ParseKtrxFrame(bytes);
  KtrxRundown* rundown = store_.Rundown(index);
  QByteArray reply;
  bool flags = false;
  switch (frame.Command) {
    case 'p':
      // One blank story remains, so the next 'q' can fill it before the list has to grow.
      // StoryOrder stays as it was.
      if (rundown) rundown->Stories.assign(1, KtrxStory{});
      break;
    case 'q': {
      const KtrxStory story = ParseKtrxStory(frame);
      switch (store_.AddKtrxStory(index, story)) {
        case KtrxStore::AddResult::kAdded:
          // Only a newly stored story enters the order: a replaced one keeps its place, and a
          // refused one must not be listed without a slot behind it.
          store_.InsertKtrxStoryInOrder(index, story);
          break;
        case KtrxStore::AddResult::kReplaced:
          break;
        case KtrxStore::AddResult::kRefused:
          if (log_) log_(QStringLiteral("KTRX rundown %1 is full; story refused").arg(index));
          break;
      }
      flags = true;
      break;
    }
    case 'r':
      if (rundown) rundown->LoadEnded.fill(true);
      flags = true;
      break;
    case 's':
      store_.ClearKtrxStory(index, frame);
      store_.RemoveKtrxStoryFromOrder(index, frame);
      flags = true;
      break;
    case 't':
      if (rundown) rundown->StoryOrder = IdText(frame.Payload);
      flags = true;
      break;
    case 'u':
      if (context_.StatusWantedFor(index)) reply = BuildKtrxStoryUpdate(store_, index);
      break;
    case 'v':
      reply = BuildKtrxStoryReply(store_, index, frame, [this, index](int left_out) {
        if (log_) {
          log_(QStringLiteral("KTRX story reply on socket %1 cut: %2 entries left out")
                   .arg(index)
                   .arg(left_out));
        }
      });
      break;
    case 'w': {
      const int channel = frame.Payload.isEmpty() ? 0 : static_cast<std::uint8_t>(frame.Payload[0]);
      if (channel >= 1 && channel <= foundation::kServerChannelCount) {
        const foundation::ServerChannelSettings& s =
            context_.settings.ServerChannelSettings[static_cast<std::size_t>(channel)];
        reply = BuildKtrxChannelReply(frame, s.Label, s.BackgroundColor);
      }
      break;
    }
    case 'x':
      // The name follows a two-byte prefix; qMin keeps sliced() in range when the payload is
      // shorter than that.
      if (rundown)
        rundown->Name = DecodeLinkText(
            QByteArrayView(frame.Payload).sliced(qMin<qsizetype>(2, frame.Payload.size())), true);
      emit RundownNamesChanged();
      break;
    default:
      break;
  }
  if (flags) {
    if (KtrxRundown* r = store_.Rundown(index)) r->Changed.fill(true);
  }
  // An empty reply means there is nothing to report, so commands without an answer of their own,
  // unknown ones included, end in the plain acknowledgement.
  sockets_.Send(index, reply.isEmpty() ? BuildKtrxAck(frame.RequestTag) : reply);
}

void KtrxLink::ReturnStatus(int playlist, const QString& story_key, std::uint8_t code,
                            std::uint8_t channel) {
  RecordKtrxStatus(store_, context_.state.NewsLinkConnection(playlist), story_key, code, channel);
}

void KtrxLink::ResetStoryStatuses(int playlist) {
  if (!context_.StatusReturn(playlist)) return;
  const int connection = context_.state.NewsLinkConnection(playlist);
  // Connection 0 means the playlist is not bound, and the store has no rundown above
  // HighestIndex().
  if (connection < 1 || connection > store_.HighestIndex()) return;
  ResetKtrxStoryStatuses(store_, connection);
  // Stories beyond the first 50 go out with the client's following polls.
  const QByteArray update = BuildKtrxStoryUpdate(store_, connection);
  if (!update.isEmpty() && sockets_.IsConnected(connection)) sockets_.Send(connection, update);
}

QStringList KtrxLink::ConnectedRundownNames() const {
  QStringList names;
  for (int index = kFirstConnectionIndex; index <= sockets_.HighestIndex(); ++index) {
    if (!sockets_.IsConnected(index)) continue;
    const KtrxRundown* rundown = store_.Rundown(index);
    names << foundation::StripNulls(rundown ? rundown->Name : QString());
  }
  return names;
}

}  // namespace newsroom
