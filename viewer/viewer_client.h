#pragma once

// The viewer's one link to the outside: a TCP connection to the playlist server of the console
// chosen in the Connect menu. One request is awaited at a time: a small queue of requests goes
// first, then state polls (about every 60 ms) and console-information polls (about once a
// second) of the playlist shown. An unanswered request is resent four times 70 ms apart. Rows
// that changed on the console are fetched one after the other as each reply arrives, and, when
// set for the console, its settings file and grid layout are downloaded in 1000-byte chunks
// before anything is shown.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "console/foundation/clock_timer.h"
#include "viewer/viewer_reply_framer.h"

namespace platform {
class Clock;
class DataRoot;
}  // namespace platform

namespace viewer {

inline constexpr quint16 kConsolePort = 790;
inline constexpr std::uint8_t kClassViewer = 0xE1;
inline constexpr std::uint8_t kCommandState = 0xA1;
inline constexpr std::uint8_t kCommandConsoleInfo = 0xC1;
inline constexpr std::uint8_t kCommandRefresh = 0xB1;
inline constexpr std::uint8_t kCommandNextRow = 0x8C;
inline constexpr std::uint8_t kCommandSettingsChunk = 0xE1;
inline constexpr std::uint8_t kCommandGridChunk = 0xE2;
inline constexpr int kResendIntervalMs = 70;
inline constexpr int kMaxConnectAttempts = 10;  // an 11th attempt gives up
// The downloaded copies of the console's two files, in the viewer's folder.
inline constexpr char16_t kDownloadedSettingsName[] = u"\\CADMERE.INI";
inline constexpr char16_t kDownloadedGridName[] = u"\\KMQX_GRID.INI";

enum class LinkState { kUnconnected, kHostLookup, kConnecting, kConnected, kClosing };

// The socket, behind a seam so the client's pacing can be tested without a network.
class ViewerTransport {
 public:
  virtual ~ViewerTransport() = default;
  virtual LinkState State() const = 0;
  virtual void Connect(const QString& host, quint16 port) = 0;
  // Drops the connection at once.
  virtual void Close() = 0;
  virtual void Send(const QByteArray& bytes) = 0;
  // Set by the client: called with every arrival of bytes.
  std::function<void(QByteArrayView)> on_data;
};

struct ViewerLinkState {
  std::int16_t ResendsLeft = 0;
  QByteArray LastRequest;
  bool ErrorShown = false;
  bool FailOnLinkLoss = false;
  std::uint8_t ConnectAttempts = 0;
  float LastStatePollTime = 0;  // seconds after midnight
  float LastInfoPollTime = 0;
  std::int16_t TagSequence = 0;
};

// One queued request: the class and command, and the playlist (or chunk) it is about. An entry
// is free when its text is empty.
struct ViewerQueueEntry {
  std::int16_t playlist = 0;
  QByteArray text;
};
inline constexpr int kQueueEntries = 10;  // 0 is the head

// What the client needs of the viewer's window.
class ViewerClientHost {
 public:
  virtual ~ViewerClientHost() = default;
  virtual int CurrentPlaylist() const = 0;
  virtual QString CurrentConsoleAddress() const = 0;
  virtual void ApplyViewerChannelStates(int playlist, QByteArrayView data) = 0;
  virtual void ApplyViewerConsoleInfo(QByteArrayView data) = 0;
  // A changed row: store it, restart the one-second redraw, and redraw at once when the row
  // is on screen in the playlist shown.
  virtual void StoreChangedRow(int playlist, int row, QByteArrayView record) = 0;
  // A row asked for by its number: store it and, for the playlist shown, redraw at once.
  virtual void StoreRequestedRow(int playlist, int row, QByteArrayView record) = 0;
  // Both files have been downloaded: read them and prepare the grid.
  virtual void ReloadViewerSettings() = 0;
  // Shows "A communication error with the server has occurred..." and the label lblCom.
  virtual void ShowCommunicationError() = 0;
  virtual void Log(const QString& line) = 0;
};

struct ViewerClientOptions {
  quint16 port = kConsolePort;
  // How long a reply that is whole as it stands waits for more bytes that could show it cut (a
  // copy of it starting in its last bytes) before it is taken. One shorter than its code and
  // record require waits for its rest, and a chunk that may be a file's last for the answer to
  // the resent request.
  int reply_settle_ms = 30;
};

class ViewerClient {
 public:
  ViewerClient(ViewerTransport& transport, ViewerClientHost& host, const platform::Clock& clock,
               const platform::DataRoot& data_root, ViewerClientOptions options = {});

  // Queues `text` (class and command) for `playlist` when it is not empty, then builds and
  // sends what may be sent now. The 10 ms tick calls it with an empty text.
  void SendViewerRequest(QByteArrayView text, int playlist);
  static QByteArray RequestText(std::uint8_t command);
  QByteArray BuildViewerRequestTag(int playlist);

  // Runs the resend timer and the wait of an incomplete reply when they are due.
  void Tick(std::int64_t now_ms);
  // -1 when nothing is due.
  std::int64_t NextDueMs() const;

  // Starts connecting to the console's address (the window's start-up and Connect menu).
  void Connect();
  // The console was chosen anew: the connection is dropped and the link state starts afresh.
  // The queue, the poll times and the tag sequence stay.
  void ResetLink();

  bool SettingsReady() const { return settings_ready_; }
  void SetSettingsReady() { settings_ready_ = true; }

  const ViewerLinkState& link() const { return link_; }
  const std::array<ViewerQueueEntry, kQueueEntries>& queue() const { return queue_; }
  const ViewerTransport& transport() const { return transport_; }
  quint16 port() const { return options_.port; }

  // Handles one reply as cut from the connection.
  void HandleReply(QByteArrayView reply);

 private:
  void OnData(QByteArrayView bytes);
  void TakeReplies();
  void Queue(QByteArrayView text, int playlist);
  void Compact(int playlist);
  float SecondsAfterMidnight() const;
  void RestartResendTimer();
  void OnResendTick();
  void OnFileChunk(int file, int chunk, QByteArrayView data);
  bool FinishFile(int file);

  ViewerTransport& transport_;
  ViewerClientHost& host_;
  const platform::Clock& clock_;
  const platform::DataRoot& data_root_;
  ViewerClientOptions options_;
  ViewerLinkState link_;
  std::array<ViewerQueueEntry, kQueueEntries> queue_{};
  bool settings_ready_ = false;
  foundation::ClockTimer resend_timer_{kResendIntervalMs};  // timePLCTS
  foundation::ClockTimer settle_timer_;
  ViewerReplyFramer framer_;
  std::int64_t last_arrival_ms_ = 0;  // when bytes last came, which the settle wait counts from
  // The last reply handled, so that a resend's duplicate answer is not handled twice.
  QByteArray last_reply_;
  // The file being downloaded (0 none, 1 settings, 2 grid layout), its next chunk and bytes.
  int download_file_ = 0;
  int download_chunk_ = 0;
  QByteArray download_bytes_;
};

}  // namespace viewer
