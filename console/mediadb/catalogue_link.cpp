/*
 * Connects the catalogue refresh to the server link in both directions. Commands leave through the
 * port, while replies are cut into fields here and handed to the refresh, which decides the next
 * step of the walk. Before a reply reaches the refresh, the current ID, text and video modes are
 * copied from the link and its reply handlers, so that decoding matches the modes in force at that
 * moment.
 */
#include "console/mediadb/catalogue_link.h"

#include "console/foundation/settings_store.h"
#include "console/mediadb/catalogue_bulk_transfer.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_store.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "platform/text.h"

namespace mediadb {
namespace {

// Bytes from 0-based `from`, at most `count` of them; empty past the end.
QByteArrayView Slice(const QByteArray& bytes, qsizetype from, qsizetype count = -1) {
  // The result is a view into the reply's own bytes, so it must be used or converted before the
  // reply goes away. The early return also keeps sliced() within its bounds.
  if (from >= bytes.size()) return {};
  const qsizetype left = bytes.size() - from;
  return QByteArrayView(bytes).sliced(from, count < 0 ? left : std::min(count, left));
}

}  // namespace

void CatalogueLinkPort::SendChannelCommand(int channel, const QByteArray& payload, int tag) {
  link_.SendChannelCommand(channel, payload, tag, false);
}

int CatalogueLinkPort::CurrentChannel() const { return link_.CurrentChannel(); }

void WireCatalogueToLink(
    serverlink::ServerLink& link, serverlink::ReplyHandlers& handlers, CatalogueLinkParts parts,
    std::function<void(int, int, const QByteArray&, const QString&)> other_id_text) {
  // The lambdas below capture these references and so reach the caller's objects, not the local
  // parts struct. Those objects must outlive the handlers registered here.
  CatalogueRefresh& refresh = parts.refresh;
  CatalogueStore& store = parts.store;
  CatalogueCategories& categories = parts.categories;
  // The modes are the link's; each reply sees them as they stand.
  auto sync = [&link, &handlers, &refresh, &store, &categories](int channel) {
    refresh.set_long_id_mode(handlers.LongIdMode());
    refresh.set_extended_id_mode(handlers.LongTextMode());
    refresh.set_unicode_mode(link.UnicodeMode());
    refresh.set_is_pal(link.Settings().IsPal);
    store.set_long_id_mode(handlers.LongIdMode());
    categories.set_unicode_mode(link.UnicodeMode());
    (void)channel;
  };
  using serverlink::ServerReply;

  link.hooks().request_clip_catalogue = [sync, &refresh](int channel, int mode) {
    sync(channel);
    refresh.RequestClipCatalogue(channel, mode);
  };
  handlers.hooks().parse_transfer_answer = [&store](const QByteArray& answer) {
    const bool allowed = ParseTransferAnswer(platform::FromAnsi(answer));
    // Only an accepted transfer marks the store for a first load; a refusal leaves its state as it
    // was.
    if (allowed) store.set_first_load(true);
    return allowed;
  };
  // The function is copied into the hook because parts ends with this call. The channel is read
  // when the request is built, not at wiring time, and without a function the request is empty.
  handlers.hooks().build_catalogue_transfer_request = [&link, prepare = parts.prepare_transfer] {
    return prepare ? prepare(link.CurrentChannel()) : QByteArray();
  };
  handlers.hooks().add_agency_node = [&categories](const QString& a) {
    categories.AddAgencyNode(a);
  };
  handlers.hooks().add_distinct_clip_type = [&categories](const QString& t) {
    categories.AddDistinctClipType(t);
  };

  // Serves both list codes: second byte 4C marks the first page, 4D a later one. For D8 4C
  // followed by CLIP0001, first is true and the ID is read from offset 2.
  auto short_list = [sync, &refresh](int channel, const ServerReply& r, int tag) {
    sync(channel);
    const bool first = r.payload.size() >= 2 && r.payload[1] == '\x4C';
    refresh.OnIdListPage(channel, tag, first, false, platform::FromAnsi(Slice(r.payload, 2)));
  };
  link.SetReplyHandler(0xD84C, short_list);
  link.SetReplyHandler(0xD84D, short_list);
  // A page too short for its fields gives a short or empty ID; the walk goes on with it.
  auto long_list = [sync, &refresh](int channel, const ServerReply& r, int tag) {
    sync(channel);
    const bool first = r.payload.size() >= 2 && r.payload[1] == '\x4C';
    // The short ID fills the eight bytes at offsets 3 to 10 and the long ID takes the rest from
    // 11. When the link has already decoded the text, that text is used instead of the raw bytes.
    const QString short_id = platform::FromAnsi(Slice(r.payload, 3, 8));
    const QString long_id = r.decoded_text ? r.text : platform::FromAnsi(Slice(r.payload, 11));
    refresh.OnIdListPage(channel, tag, first, true, short_id, long_id);
  };
  link.SetReplyHandler(0xDF4C, long_list);
  link.SetReplyHandler(0xDF4D, long_list);
  link.SetReplyHandler(0xD04D, [sync, &refresh](int channel, const ServerReply&, int tag) {
    sync(channel);
    refresh.OnIdListEnd(channel, tag);
  });
  // Registered so that this code is taken without any effect on the walk.
  link.SetReplyHandler(0xD04C, [](int, const ServerReply&, int) {});

  handlers.SetFlowHandler(0xDF5F, [sync, &refresh](int channel, const ServerReply& r, int tag) {
    // Other tags are ignored here, before the modes are synchronised.
    if (tag != 1) return;
    sync(channel);
    refresh.OnClipInfo(channel, Slice(r.payload, 2));
  });
  handlers.SetFlowHandler(0xD284, [sync, &refresh](int channel, const ServerReply& r, int tag) {
    if (tag != 1) return;
    sync(channel);
    // Just the two flag bytes pass: D2 84 00 02 hands over 00 02.
    refresh.OnIdFlagBytes(channel, Slice(r.payload, 2, 2));
  });
  // The callback may be moved because nothing below needs it; parts is copied, which only copies
  // references and the transfer function.
  WireCatalogueIdText(link, handlers, parts, std::move(other_id_text));
}

void WireCatalogueIdText(
    serverlink::ServerLink& link, serverlink::ReplyHandlers& handlers, CatalogueLinkParts parts,
    std::function<void(int, int, const QByteArray&, const QString&)> other_id_text) {
  CatalogueRefresh& refresh = parts.refresh;
  CatalogueStore& store = parts.store;
  CatalogueCategories& categories = parts.categories;
  // Has its own mode copy because this function can also be called alone, after the main wiring.
  // It does not use prepare_transfer, so that part may be empty.
  auto sync = [&link, &handlers, &refresh, &store, &categories] {
    refresh.set_long_id_mode(handlers.LongIdMode());
    refresh.set_extended_id_mode(handlers.LongTextMode());
    refresh.set_unicode_mode(link.UnicodeMode());
    refresh.set_is_pal(link.Settings().IsPal);
    store.set_long_id_mode(handlers.LongIdMode());
    categories.set_unicode_mode(link.UnicodeMode());
  };
  using serverlink::ServerReply;
  link.SetReplyHandler(
      0xDFC3, [sync, &refresh, other_id_text](int channel, const ServerReply& r, int tag) {
        // The value starts after three leading bytes, unlike the short list's two.
        const QByteArrayView value = Slice(r.payload, 3);
        if (tag == 1) {
          sync();
          refresh.OnFamilyName(channel, r.decoded_text ? r.text : platform::FromAnsi(value));
        } else if (tag >= 30 && tag <= 47) {
          sync();
          // The pointer refers to the reply's text and is good only during the call; null tells
          // the refresh to decode the raw value itself.
          refresh.OnExtendedField(channel, tag, value, r.decoded_text ? &r.text : nullptr);
        } else if (other_id_text) {
          // Other tags get the whole payload, code bytes included, and no mode synchronisation;
          // without a callback they are dropped.
          other_id_text(channel, tag, r.payload, r.text);
        }
      });
}

}  // namespace mediadb
