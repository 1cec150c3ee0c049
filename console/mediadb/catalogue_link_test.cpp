/*
 * Plays the server's side of a catalogue walk without a network. Each reply is fed straight into
 * the link's parser, passes through the wired handlers to the refresh, and the command the refresh
 * answers with is read back from the channel queue. Hooks count view refreshes and collect removed
 * IDs, so both the store and the notifications can be checked.
 */
#include "console/mediadb/catalogue_link.h"

#include <gtest/gtest.h>

#include "console/foundation/settings_store.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_store.h"
#include "console/serverlink/recording_views_test_support.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "testing/catalogue_sender.h"

namespace mediadb {
namespace {

// Builds byte strings from numbers, so zero bytes are kept; a plain C string would end at the
// first one.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

// Reports success for every datagram and sends nothing.
class NoTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};

// Replies go straight into the link's reception; the channels have no address, so every
// command stays in the channel's queue, where the test reads it.
class CatalogueLinkTest : public ::testing::Test {
 protected:
  CatalogueLinkTest()
      : link_(settings_, clock_, transport_, bindings_, {}),
        handlers_(link_, views_),
        store_(clock_),
        categories_(store_),
        port_(link_) {
    settings_.ZyrkUdpAddress = QStringLiteral("1");
    settings_.IsPal = true;
    for (int c = 1; c <= 32; ++c) {
      settings_.ServerChannelSettings[static_cast<size_t>(c)].ServerChannel = 1;
      settings_.ServerChannelSettings[static_cast<size_t>(c)].Port = QStringLiteral("331");
    }
    link_.Start();
    // Marks all 32 channels as online, since no real server answers to do so.
    for (int c = 1; c <= 32; ++c) link_.Link(c).Online = -1;
    handlers_.Register();
    store_.Allocate(100);
    CatalogueRefreshHooks hooks;
    hooks.refresh_views = [this] { ++refreshes_; };
    hooks.mark_id_missing = [this](const QString& id) { missing_ << id; };
    refresh_ = std::make_unique<CatalogueRefresh>(store_, categories_, port_, hooks);
    // The refresh timer tick names no channel, so the test sets the current one that the port
    // reports.
    link_.SetCurrentChannel(1);
    WireCatalogueToLink(link_, handlers_, {*refresh_, store_, categories_, {}});
  }

  void Deliver(int channel, int tag, const QByteArray& payload) {
    // The reply and the last sent command share one header, which makes the reply look like the
    // answer to that command. The final digit changes with every delivery, running 1 to 9 and then
    // 0.
    const QByteArray header =
        serverlink::ChannelHeaderKey("1", tag, channel, digit_++ % 10) + Bytes({0});
    link_.Link(channel).LastSentCommand = header + Bytes({0x61, 0x20, 0x0B});
    link_.ParseServerReply(channel, header + payload);
  }
  // The last command waiting on the channel: tag byte, then the command.
  QByteArray LastQueued(int channel) const {
    // Keeps the last slot that is not empty, scanning upwards. Of the five header bytes only the
    // tag at offset 1 is kept, so a list request with tag 1 reads 01 C1 4C 01.
    QByteArray last;
    for (int k = 0; k < serverlink::ChannelCommandQueue::kSlots; ++k) {
      const serverlink::ServerChannelMessage& m = link_.Queue(channel).Slot(k);
      if (!m.IsEmpty()) last = m.bytes.mid(1, 1) + m.bytes.mid(5);
    }
    return last;
  }
  static QByteArray Info(const QByteArray& id) {
    // Offsets count from behind the two code bytes, which are put in front at the end, just as the
    // handler strips them. The ID must have exactly eight characters, or replace() would change
    // the length and shift the later fields.
    QByteArray r(94, '\0');
    r.replace(0, 8, id);
    r[8] = 3;
    r[16] = 50;
    r[44] = 2;
    r.replace(47, 4, "Rain");
    r.replace(73, 4, "NEWS");
    return Bytes({0xDF, 0x5F}) + r;
  }

  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  NoTransport transport_;
  serverlink::WindowBindings bindings_;
  serverlink::ServerLink link_;
  serverlink::RecordingViews views_;
  serverlink::ReplyHandlers handlers_;
  CatalogueStore store_;
  CatalogueCategories categories_;
  CatalogueLinkPort port_;
  std::unique_ptr<CatalogueRefresh> refresh_;
  int digit_ = 1;
  int refreshes_ = 0;
  QStringList missing_;
};

// Follows one clip through the full chain: list page, information request C8 4A, flags request C8
// 84, then C0 4D for the next page until D0 4D ends the list. Each expected command appears only
// if the reply before it was understood.
TEST_F(CatalogueLinkTest, ListRepliesFillAndEmptyTheCatalogue) {
  link_.hooks().request_clip_catalogue(1, 3);
  EXPECT_EQ(LastQueued(1), Bytes({1, 0xC1, 0x4C, 0x01}));
  Deliver(1, 1, Bytes({0xD8, 0x4C}) + "CLIP0001");
  EXPECT_EQ(LastQueued(1), Bytes({1, 0xC8, 0x4A}) + "CLIP0001");
  Deliver(1, 1, Info("CLIP0001"));
  EXPECT_EQ(LastQueued(1), Bytes({1, 0xC8, 0x84}) + "CLIP0001");
  Deliver(1, 1, Bytes({0xD2, 0x84, 0x00, 0x02}));
  EXPECT_EQ(LastQueued(1), Bytes({1, 0xC0, 0x4D}));
  const int n = store_.FindRecord("CLIP0001");
  ASSERT_NE(n, 0);
  EXPECT_EQ(store_.record(n).DESCRIPTION.left(4), "Rain");
  // The flag bytes 00 02 arrive as the number 2.
  EXPECT_EQ(store_.record(n).ATTRIBUTES, 2);
  Deliver(1, 1, Bytes({0xD0, 0x4D}));
  EXPECT_EQ(refreshes_, 1);

  // The server lists the clip as deleted in a removal pass: it leaves the catalogue.
  refresh_->OnRefreshTimerTick();
  EXPECT_EQ(LastQueued(1), Bytes({3, 0xC1, 0x4C, 0x03}));
  Deliver(1, 3, Bytes({0xD8, 0x4C}) + "CLIP0001");
  // A removal pass needs no details of the clip, so the next page is requested at once.
  EXPECT_EQ(LastQueued(1), Bytes({3, 0xC0, 0x4D}));
  Deliver(1, 3, Bytes({0xD0, 0x4D}));
  EXPECT_EQ(missing_, QStringList({"CLIP0001"}));
  EXPECT_EQ(store_.FindRecord("CLIP0001"), 0);
  // One refresh per finished pass, so two in total.
  EXPECT_EQ(refreshes_, 2);
}

}  // namespace
}  // namespace mediadb
