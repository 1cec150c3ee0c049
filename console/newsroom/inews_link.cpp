/*
 * Takes the frames of the iNews clients, applies them to the store and answers each one. The
 * socket link calls HandleFrame with a connection index, and that index also selects the lineup in
 * the store. In the other direction ReturnStatus records a row's state in the store, and
 * SendFieldUpdates later takes it from there to the client. Name changes are announced by signal
 * only.
 */
#include "console/newsroom/inews_link.h"

#include "console/foundation/entry_filters.h"
#include "console/newsroom/inews_status.h"
#include "console/newsroom/link_bytes.h"

namespace newsroom {

INewsLink::INewsLink(NewsLinkContext context, const platform::Clock& clock,
                     SocketLinkOptions options, LinkLogSink log, QObject* parent)
    : QObject(parent),
      context_(context),
      log_(log),
      sockets_(QStringLiteral("iNews"), kINewsFrameRule, clock, std::move(options), log, this) {
  NewsSocketLink::Handlers handlers;
  handlers.accepted = [this](int index) { OnAccepted(index); };
  handlers.frame = [this](int index, const QByteArray& frame) { HandleFrame(index, frame); };
  // A lineup outlives its connection: it stays on show until a 'Z' or the next connection on
  // the same socket.
  sockets_.SetHandlers(std::move(handlers));
}

// Clears what an earlier connection with this index left behind, so a new client does not add to
// an old lineup.
void INewsLink::OnAccepted(int index) { store_.ResetLineup(index); }

void INewsLink::HandleFrame(int index, const QByteArray& bytes) {
  const INewsFrame frame = ParseINewsFrame(bytes);
  // Read once per frame, so a change of the Unicode option takes effect with the next frame.
  const bool wide = Wide();
  // Most commands keep these defaults, so 'E' also answers frames that were stored properly. Only
  // 'B' and 'Z' are answered with 'C', and they set no change flags.
  char reply = 'E';
  bool flags = true;
  switch (frame.Command) {
    case 'B':
      store_.ReplaceLineup(index, ParseINewsLineupHeader(frame, wide));
      reply = 'C';
      flags = false;
      break;
    case 'Z':
      store_.ResetLineup(index);
      // The playlists are unbound before the signal, so its receivers find the lineup already
      // gone.
      context_.UnbindPlaylistsOf(INews, index);
      emit RundownNamesChanged();
      reply = 'C';
      flags = false;
      break;
    case 'q': {
      const INewsStory story = ParseINewsStory(frame, wide);
      // The order list takes a story only once the store has it, so a full lineup gets no entry
      // without a story. The refusal is logged, but the client sees the same 'E'.
      if (store_.AddINewsStory(index, story)) {
        store_.InsertINewsStoryInOrder(index, story);
      } else if (log_) {
        log_(QStringLiteral("iNews lineup %1 is full; story refused").arg(index));
      }
      break;
    }
    case 'r':
      if (!store_.StoreINewsStoryField(index, ParseINewsStoryData(frame, wide)) && log_) {
        log_(QStringLiteral("iNews story field list full on socket %1; record refused").arg(index));
      }
      break;
    case 'M':
      store_.UpdateINewsStoryTexts(index, ParseINewsStory(frame, wide));
      break;
    case 'K':
      store_.UpdateINewsStoryField(index, ParseINewsStoryData(frame, wide));
      break;
    case 's':
      store_.ClearINewsStory(index, frame);
      // A removed story has to leave both the story table and the order list.
      store_.RemoveINewsStoryFromOrder(index, frame);
      break;
    case 'I':
      store_.ReplaceINewsStoryField(index, frame);
      break;
    case 'H':
      // Changes nothing in the store, yet still sets the change flags below.
      emit RundownNamesChanged();
      break;
    case 'J':
      store_.SetStoryOrder(index, IdText(frame.Payload));
      break;
    default:
      // An unknown command is still answered, but marks no playlist as changed.
      flags = false;
      break;
  }
  if (flags) store_.SetChangedForAllPlaylists(index);
  sockets_.Send(index, BuildINewsReply(reply));
}

void INewsLink::SendFieldUpdates() {
  for (int index = kFirstConnectionIndex; index <= sockets_.HighestIndex(); ++index) {
    // Indexes up to the highest may include closed sockets, and a client gets updates only while
    // status return is wanted for it.
    if (!sockets_.IsConnected(index) || !context_.StatusWantedFor(index)) continue;
    sockets_.Send(index, TakeNextINewsFieldUpdate(store_, index, Wide()));
  }
}

void INewsLink::ReturnStatus(int playlist, const QString& story_key, std::uint8_t code) {
  // Nothing is sent here; the record waits in the store for the tick.
  RecordINewsStatus(store_, context_.state.NewsLinkConnection(playlist), story_key, code);
}

QStringList INewsLink::ConnectedLineupNames() const {
  QStringList names;
  for (int index = kFirstConnectionIndex; index <= sockets_.HighestIndex(); ++index) {
    if (!sockets_.IsConnected(index)) continue;
    const INewsLineup* lineup = store_.Lineup(index);
    // A client that has not sent a lineup yet still adds an entry, an empty one, so the list has
    // one entry per connected socket.
    names << foundation::StripNulls(lineup ? lineup->Name : QString());
  }
  return names;
}

void INewsLink::SendCloseNotices() {
  for (int index = kFirstConnectionIndex; index <= sockets_.HighestIndex(); ++index) {
    if (!sockets_.IsConnected(index)) continue;
    const INewsLineup* lineup = store_.Lineup(index);
    // The notice goes out even without a lineup, then with an empty name.
    sockets_.Send(index, BuildINewsCloseNotice(lineup ? lineup->Name : QString(), Wide()));
  }
}

}  // namespace newsroom
