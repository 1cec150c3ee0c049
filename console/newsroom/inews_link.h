#pragma once

// The iNews link: clients connect to port 6825 on each network card and push one lineup per
// connection, frame by frame, each answered with 'C' or 'E'. Field states go back as 'N' frames,
// one per connection and tick; at exit the lineups still loaded are named and the clients can
// be told that the console closes down.

#include <QObject>
#include <QStringList>

#include "console/newsroom/inews_store.h"
#include "console/newsroom/news_link_context.h"
#include "console/newsroom/news_socket_link.h"

namespace platform {
class Clock;
}  // namespace platform

namespace newsroom {

inline constexpr quint16 kINewsPort = 6825;

class INewsLink : public QObject {
  Q_OBJECT
 public:
  INewsLink(NewsLinkContext context, const platform::Clock& clock, SocketLinkOptions options,
            LinkLogSink log, QObject* parent = nullptr);

  bool Listen(const std::array<QString, 5>& card_addresses, QStringList* failures = nullptr) {
    return sockets_.Listen(card_addresses, failures);
  }
  NewsSocketLink& Sockets() { return sockets_; }
  const NewsSocketLink& Sockets() const { return sockets_; }
  INewsStore& Store() { return store_; }
  const INewsStore& Store() const { return store_; }

  // The link's texts are UTF-16LE while the Unicode option is on, else ANSI.
  bool Wide() const { return context_.settings.INewsSettings.Unicode; }

  // Handles one whole frame of connection `index` and answers it.
  void HandleFrame(int index, const QByteArray& frame);

  // The 100 ms tick: at most one pending field update per connected socket.
  void SendFieldUpdates();
  // Records a row's state for the playlist's connection (status return must be on).
  void ReturnStatus(int playlist, const QString& story_key, std::uint8_t code);

  // The names of the lineups of connected sockets, NULs blanked and trimmed.
  QStringList ConnectedLineupNames() const;
  // Tells every connected client that the console closes down.
  void SendCloseNotices();

 signals:
  // The lineup names the File menu lists may have changed.
  void RundownNamesChanged();

 private:
  void OnAccepted(int index);

  NewsLinkContext context_;
  LinkLogSink log_;
  INewsStore store_;
  NewsSocketLink sockets_;
};

}  // namespace newsroom
