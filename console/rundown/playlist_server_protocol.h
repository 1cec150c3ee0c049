#pragma once

// The requests and replies of the playlist server (TCP port 790), without the sockets.
//
// A request: a 4-byte tag, the class (0xE1 rundown viewer, 0xE2 replay peer), the command, then
// parameters: class 0xE1 a playlist byte (the slice number of a file download) and a big-endian
// row; class 0xE2 two argument bytes. Missing bytes read as 0. A reply: the request's tag, a
// two-byte reply code, then data. A request that repeats the client's previous tag is answered
// with the stored reply and not acted on again, so a client may resend a request whose reply
// it lost.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "console/rundown/replay_change_marks.h"
#include "console/rundown/rundown_live_view.h"
#include "console/rundown/rundown_store.h"

namespace platform {
class DataRoot;
}

namespace rundown {

inline constexpr std::uint8_t kClassViewer = 0xE1;
inline constexpr std::uint8_t kClassReplayPeer = 0xE2;
inline constexpr int kFileSliceSize = 1000;
inline constexpr int kChannelStateReplySize = 65;

// The two files a viewer may download, as the server names them beside the program.
inline constexpr char16_t kServedSettingsFile[] = u"\\CADMERE.INI";
inline constexpr char16_t kServedGridFile[] = u"\\KMQX_GRID.INI";

// Where the two served files are, beside the program (found whatever the case of their names).
QString ServedSettingsFilePath(const platform::DataRoot& data_root);
QString ServedGridFilePath(const platform::DataRoot& data_root);

class PlaylistServerProtocol {
 public:
  // `settings_file` and `grid_file` are the file-system paths of the two files a viewer can
  // download; nothing else is ever served.
  PlaylistServerProtocol(RundownStore& store, ReplayChangeMarks& replay,
                         const RundownLiveView& live, QString settings_file, QString grid_file);

  // The bytes to send back (tag, reply code, data); empty for a client outside 0..40, which is
  // not served.
  QByteArray HandlePlaylistServerRequest(int client, QByteArrayView request);

  // Reply builders.
  QByteArray NextEventChangeReply(int client, int playlist);
  QByteArray BuildChannelStateReply(int client, int playlist) const;
  QByteArray BuildPanelIdsReply(int playlist) const;

 private:
  QByteArray ViewerReply(int client, std::uint8_t command, QByteArrayView request);
  QByteArray ReplayPeerReply(int client, std::uint8_t command, QByteArrayView request);

  RundownStore& store_;
  ReplayChangeMarks& replay_;
  const RundownLiveView& live_;
  QString settings_file_;
  QString grid_file_;
};

}  // namespace rundown
