#pragma once

// The KTRX link: clients connect to port 6835 on each network card and push one rundown per
// connection with 40-byte frames, each answered (the plain acknowledgement echoes the frame's
// tag). Clients fetch the states of their stories by polling. A rundown ends with its
// connection.

#include <QObject>
#include <QStringList>

#include "console/newsroom/ktrx_store.h"
#include "console/newsroom/news_link_context.h"
#include "console/newsroom/news_socket_link.h"

namespace platform {
class Clock;
}  // namespace platform

namespace newsroom {

inline constexpr quint16 kKtrxPort = 6835;

class KtrxLink : public QObject {
  Q_OBJECT
 public:
  KtrxLink(NewsLinkContext context, const platform::Clock& clock, SocketLinkOptions options,
           LinkLogSink log, QObject* parent = nullptr);

  bool Listen(const std::array<QString, 5>& card_addresses, QStringList* failures = nullptr) {
    return sockets_.Listen(card_addresses, failures);
  }
  NewsSocketLink& Sockets() { return sockets_; }
  const NewsSocketLink& Sockets() const { return sockets_; }
  KtrxStore& Store() { return store_; }
  const KtrxStore& Store() const { return store_; }

  // Handles one whole frame of connection `index` and answers it.
  void HandleFrame(int index, const QByteArray& frame);

  // Records a row's state (status code and the server channel of its panel) for the
  // playlist's connection.
  void ReturnStatus(int playlist, const QString& story_key, std::uint8_t code,
                    std::uint8_t channel);
  // The playlist's rows are about to be replaced: with status return on, every state held for
  // its rundown is void, and the client hears so at once.
  void ResetStoryStatuses(int playlist);

  QStringList ConnectedRundownNames() const;

 signals:
  void RundownNamesChanged();

 private:
  void OnAccepted(int index);
  void OnClosed(int index);

  NewsLinkContext context_;
  LinkLogSink log_;
  KtrxStore store_;
  NewsSocketLink sockets_;
};

}  // namespace newsroom
