/*
 * Turns one request into one reply and remembers it per client. HandlePlaylistServerRequest
 * compares the tag with the client's last one, and only a new tag reaches ViewerReply or
 * ReplayPeerReply. Several commands change state as they are read, such as clearing a row's change
 * flag, so the stored reply is what lets a client repeat a request without losing data. Replies to
 * viewers read the store and the live view, while replies to replay peers come from the change
 * marks.
 */
#include "console/rundown/playlist_server_protocol.h"

#include "console/foundation/common_helpers.h"
#include "console/rundown/event_record_text.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace rundown {

namespace {

constexpr int kTagSize = 4;

// Reply codes.
const QByteArray kUnknown("\x11\x12", 2);
// Answers 0xB1 in both classes, even when a viewer named a playlist out of range and nothing was
// marked.
const QByteArray kAcknowledged("\x10\x01", 2);

QByteArray Code(std::uint8_t first, std::uint8_t second) {
  QByteArray code(2, '\0');
  code[0] = static_cast<char>(first);
  code[1] = static_cast<char>(second);
  return code;
}

// Request byte at offset `at` (from 0); a byte beyond a short request reads as 0.
std::uint8_t RequestByte(QByteArrayView request, qsizetype at) {
  return at < request.size() ? static_cast<std::uint8_t>(request[at]) : 0;
}

// Viewer echo: offsets 6 to 8 as received, fewer for a shorter request.
QByteArray ViewerEcho(QByteArrayView request) {
  // Without this test the slice would start beyond a short request. A request of 8 bytes echoes 2,
  // one of 6 echoes none.
  if (request.size() <= 6) return {};
  return request.sliced(6, std::min<qsizetype>(3, request.size() - 6)).toByteArray();
}

// Replay peer echo: the two argument bytes, 0 when missing.
QByteArray PeerEcho(QByteArrayView request) {
  // Unlike the viewer echo this is two bytes whatever arrived, so data after it stays at a fixed
  // offset.
  QByteArray echo(2, '\0');
  echo[0] = static_cast<char>(RequestByte(request, 6));
  echo[1] = static_cast<char>(RequestByte(request, 7));
  return echo;
}

// Row of a viewer request; a high byte of 0x80 or more reads as 0, as the field is signed.
int RequestRow(QByteArrayView request) {
  const std::uint8_t high = RequestByte(request, 7);
  // Bytes 03 E8 give row 3 * 256 + 232 = 1000, while 83 E8 gives row 0 and not an error.
  if (high >= 0x80) return 0;
  return high * 256 + RequestByte(request, 8);
}

// Keeps each time at 11 characters, since the channel state reply has no separators and a shorter
// text such as "bad" would shift all that follows.
QString TimecodeOrZero(const QString& text) {
  return text.size() == 11 ? text : QStringLiteral("00:00:00;00");
}

// StripNulls: NUL characters as blanks, then trimmed.
QString StripNulls(QString text) {
  // trimmed() does not take NUL for white space, so NULs become blanks first. This also keeps a
  // NUL inside a file name from ending its field early in the panel ids reply.
  text.replace(QChar(u'\0'), QChar(u' '));
  return text.trimmed();
}

}  // namespace

QString ServedSettingsFilePath(const platform::DataRoot& data_root) {
  return data_root.Map(QString::fromUtf16(kServedSettingsFile));
}

QString ServedGridFilePath(const platform::DataRoot& data_root) {
  return data_root.Map(QString::fromUtf16(kServedGridFile));
}

PlaylistServerProtocol::PlaylistServerProtocol(RundownStore& store, ReplayChangeMarks& replay,
                                               const RundownLiveView& live, QString settings_file,
                                               QString grid_file)
    : store_(store),
      replay_(replay),
      live_(live),
      settings_file_(std::move(settings_file)),
      grid_file_(std::move(grid_file)) {}

QByteArray PlaylistServerProtocol::HandlePlaylistServerRequest(int client, QByteArrayView request) {
  if (!RundownStore::ValidClient(client)) return {};
  PlaylistClient& entry = store_.Client(client);
  const QByteArray tag = request.first(std::min<qsizetype>(kTagSize, request.size())).toByteArray();
  // A null LastTag means that no request has been answered yet. It compares equal to an empty tag,
  // so without the isNull test a first request with no bytes would get a stored reply that was
  // never built.
  if (entry.LastTag.isNull() || tag != entry.LastTag) {
    entry.LastTag = tag;
    // Never null from here on, so an empty tag repeats as well.
    if (entry.LastTag.isNull()) entry.LastTag = QByteArray("");
    // Stands as the reply when the class is neither of the two known ones.
    entry.LastReply = kUnknown;
    const std::uint8_t request_class = RequestByte(request, 4);
    const std::uint8_t command = RequestByte(request, 5);
    if (request_class == kClassViewer) {
      entry.LastReply = ViewerReply(client, command, request);
    } else if (request_class == kClassReplayPeer) {
      entry.LastReply = ReplayPeerReply(client, command, request);
    }
  }
  // The reply is stored without its tag, which is put in front on each send.
  return entry.LastTag + entry.LastReply;
}

QByteArray PlaylistServerProtocol::ViewerReply(int client, std::uint8_t command,
                                               QByteArrayView request) {
  const int playlist = RequestByte(request, 6);
  const bool list_ok = RundownStore::ValidList(playlist);
  const QByteArray echo = ViewerEcho(request);
  switch (command) {
    case 0x7A: {
      QByteArray reply = Code(0xFF, 0x7A) + echo;
      // A row or playlist that Find does not know still gets FF 7A and the echo, with no record
      // after them.
      if (const RundownEvent* event = store_.Find(playlist, RequestRow(request))) {
        if (auto record = BuildEventRecordText(*event)) reply += *record;
      }
      return reply;
    }
    case 0x8C: {
      if (list_ok) {
        const QByteArray change = NextEventChangeReply(client, playlist);
        if (!change.isEmpty()) {
          // The playlist byte and two row bytes take the place of the echo, so the record starts
          // at offset 9 as data does in other full viewer replies. Row 3 of playlist 2 begins FF
          // 8C 02 00 03.
          return Code(0xFF, 0x8C) + QByteArray(1, static_cast<char>(playlist)) + change;
        }
      }
      return Code(0xF0, 0x8C) + echo;
    }
    case 0xA1:
      // The reply builder does not check the playlist itself, so it is checked here.
      if (!list_ok) return kUnknown;
      return Code(0xFF, 0xA1) + echo + BuildChannelStateReply(client, playlist);
    case 0xB1:
      if (list_ok) store_.MarkPlaylistForClient(client, playlist);
      return kAcknowledged + echo;
    case 0xC1:
      if (!list_ok) return kUnknown;
      return Code(0xFF, 0xC1) + echo + BuildPanelIdsReply(playlist);
    case 0xE1:
    case 0xE2: {
      // The slice number is the playlist byte: slices 0..255 of 1000 bytes.
      const QString& file = command == 0xE1 ? settings_file_ : grid_file_;
      // Positions count from 1: slice 3 starts at 3001, and in a file of 3500 bytes it returns the
      // last 500. A slice past the end, or a missing file, leaves only the code and echo.
      const QString slice =
          foundation::ReadFileSlice(file, playlist * kFileSliceSize + 1, kFileSliceSize);
      return Code(0xFF, command == 0xE1 ? 0xF1 : 0xF2) + echo + platform::ToAnsi(slice);
    }
    default:
      return kUnknown;
  }
}

QByteArray PlaylistServerProtocol::ReplayPeerReply(int client, std::uint8_t command,
                                                   QByteArrayView request) {
  const QByteArray echo = PeerEcho(request);
  switch (command) {
    case 0xA1:
      return Code(0xFF, 0xA1) + echo +
             QByteArray(1, static_cast<char>(replay_.BuildClientChangeFlags(client)));
    case 0xB1:
      replay_.ResetClientReplayFlags(client);
      return kAcknowledged + echo;
    case 0xC1: {
      // Clips are asked for only once no bank change is left, so a peer gets every changed bank
      // first. One change goes out per request, and clips answer with code C2 although the command
      // was C1.
      const QByteArray bank = replay_.NextReplayBankChange(client);
      if (!bank.isEmpty()) return Code(0xFF, 0xC1) + bank;
      const QByteArray clip = replay_.NextReplayClipChange(client);
      if (!clip.isEmpty()) return Code(0xFF, 0xC2) + clip;
      return Code(0xF0, 0xC1) + echo;
    }
    default:
      return kUnknown;
  }
}

// Hands out one changed row per call, lowest first, by scanning from kFirstRow each time. An empty
// result means nothing is left to send.
QByteArray PlaylistServerProtocol::NextEventChangeReply(int client, int playlist) {
  if (!RundownStore::ValidClient(client) || !RundownStore::ValidList(playlist)) return {};
  PlaylistClient& entry = store_.Client(client);
  if (entry.PlaylistChanged) {
    const auto bit = static_cast<std::size_t>(client);
    for (int row = kFirstRow; row <= kLastRow; ++row) {
      RundownEvent& event = store_.Event(playlist, row);
      if (!event.ClientChanged.test(bit)) continue;
      // The flag is cleared as the reply is built, not when it arrives. If the reply is lost, only
      // a repeat of the same tag brings the row back.
      event.ClientChanged.reset(bit);
      QByteArray reply(2, '\0');
      reply[0] = static_cast<char>(row / 256);
      reply[1] = static_cast<char>(row % 256);
      // A row that cannot be written goes out without its record, so the viewer still learns
      // that the row changed.
      if (auto record = BuildEventRecordText(event)) reply += *record;
      return reply;
    }
  }
  // Reached only when no marked row was found. The reply with the last row therefore leaves
  // PlaylistChanged raised, and three changed rows take four requests to settle.
  entry.PlaylistChanged = false;
  return {};
}

// Lays out 1 change flag, 4 channels, 4 times of 11 characters, the playlist's time of 11, 4 tally
// bytes and 1 dialog flag: 1 + 4 + 44 + 11 + 4 + 1 = 65 bytes. It only reads the change flag;
// NextEventChangeReply lowers it.
QByteArray PlaylistServerProtocol::BuildChannelStateReply(int client, int playlist) const {
  QByteArray reply;
  reply.reserve(kChannelStateReplySize);
  const bool changed = RundownStore::ValidClient(client) && store_.Client(client).PlaylistChanged;
  reply.append(static_cast<char>(changed ? 1 : 0));
  std::array<int, 5> channels{};
  for (int panel = 1; panel <= 4; ++panel) {
    channels[static_cast<std::size_t>(panel)] = live_.PanelChannel(playlist, panel);
    reply.append(static_cast<char>(channels[static_cast<std::size_t>(panel)]));
  }
  for (int panel = 1; panel <= 4; ++panel) {
    // A panel without a channel asks for channel 0, and whatever the live view holds there is
    // sent.
    const QString remaining =
        TimecodeOrZero(live_.ChannelRemaining(channels[static_cast<std::size_t>(panel)]));
    reply.append(platform::ToAnsi(remaining));
  }
  reply.append(platform::ToAnsi(TimecodeOrZero(live_.PlaylistTrt(playlist))));
  for (int panel = 1; panel <= 4; ++panel) {
    const int channel = channels[static_cast<std::size_t>(panel)];
    int tally = 0;
    // 0 is no tally, 1 tally, 2 tally with the loop armed. An armed loop without tally still reads
    // 0.
    if (live_.ChannelTally(channel)) tally = live_.LoopArmed(channel) ? 2 : 1;
    reply.append(static_cast<char>(tally));
  }
  reply.append(static_cast<char>(live_.EventDialogPlaylist() == playlist ? 1 : 0));
  return reply;
}

// Five fields, each ended by a NUL: the file name, then the ids of panels 1 to 4. An empty id
// keeps its NUL, since a reader finds a panel by counting fields.
QByteArray PlaylistServerProtocol::BuildPanelIdsReply(int playlist) const {
  QByteArray reply = platform::ToAnsi(StripNulls(live_.PlaylistFileName(playlist)));
  reply.append('\0');
  for (int panel = 1; panel <= 4; ++panel) {
    const int channel = live_.PanelChannel(playlist, panel);
    // The mode holds for all panels at once. In long id mode a channel without a long id sends an
    // empty field, not its short id.
    const QString id = live_.LongIdMode() ? live_.LoadedLongId(channel) : live_.LoadedId(channel);
    reply.append(platform::ToAnsi(id));
    reply.append('\0');
  }
  return reply;
}

}  // namespace rundown
