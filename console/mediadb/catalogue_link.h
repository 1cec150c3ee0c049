#pragma once

// The catalogue on the server channel link: commands go out through the link's queue, and the
// replies of the catalogue's own lists (tags 1, 2, 3, 11 to 13, 21 to 23 and 30 to 47) come in
// through handlers registered with the link and its reply handlers.

#include <QByteArray>
#include <functional>

#include "console/mediadb/catalogue_refresh.h"

namespace serverlink {
class ReplyHandlers;
class ServerLink;
}  // namespace serverlink

namespace mediadb {

class CatalogueCategories;
class CatalogueStore;

class CatalogueLinkPort : public CatalogueChannelPort {
 public:
  explicit CatalogueLinkPort(serverlink::ServerLink& link) : link_(link) {}
  void SendChannelCommand(int channel, const QByteArray& payload, int tag) override;
  int CurrentChannel() const override;

 private:
  serverlink::ServerLink& link_;
};

struct CatalogueLinkParts {
  CatalogueRefresh& refresh;
  CatalogueStore& store;
  CatalogueCategories& categories;
  // Gets the transfer listener ready for the server of `channel` and returns the request; empty
  // when it cannot be built.
  std::function<QByteArray(int channel)> prepare_transfer;
};

// Registers the handlers. Call after the reply handlers' own Register(). The clip-information
// and ID-flags replies with tag 1, and DF C3 with tags 1 and 30 to 47, are the catalogue's; the
// other tags of DF C3 are left to `other_id_text` when given.
void WireCatalogueToLink(
    serverlink::ServerLink& link, serverlink::ReplyHandlers& handlers, CatalogueLinkParts parts,
    std::function<void(int channel, int tag, const QByteArray& payload, const QString& text)>
        other_id_text = {});

// Registers the catalogue's handler of DF C3 again, now handing the tags it leaves to
// `other_id_text` (the ID flows, which come after the catalogue is wired).
void WireCatalogueIdText(
    serverlink::ServerLink& link, serverlink::ReplyHandlers& handlers, CatalogueLinkParts parts,
    std::function<void(int channel, int tag, const QByteArray& payload, const QString& text)>
        other_id_text);

}  // namespace mediadb
