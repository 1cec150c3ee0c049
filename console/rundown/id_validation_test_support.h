#pragma once

// A rundown-store fixture for the ID validation: four playlists, a shot box with lists 1..5, the
// settings and a server link whose datagrams are recorded (no sockets), on a manual clock set to
// 16 December 2026, 10:00 local time.

#include <QDateTime>
#include <vector>

#include "console/foundation/settings_store.h"
#include "console/rundown/id_validation.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"

namespace rundown {

class RecordingTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString& host, quint16, const QByteArray& datagram) override {
    sent.push_back({host, datagram});
    return true;
  }
  struct Sent {
    QString host;
    QByteArray datagram;
  };
  std::vector<Sent> sent;
};

class FakeShotBox : public ShotBoxIdLists {
 public:
  ShotBoxIdEntry* Entry(int list, int entry) override {
    if (list < 1 || list > kShotBoxListCount || entry < 0 || entry >= kShotBoxEntryCount) {
      return nullptr;
    }
    return &lists[static_cast<size_t>(list)][static_cast<size_t>(entry)];
  }
  std::array<std::array<ShotBoxIdEntry, kShotBoxEntryCount>, kShotBoxListCount + 1> lists{};
};

inline std::chrono::system_clock::time_point FixtureWallClock() {
  return std::chrono::system_clock::time_point(
      std::chrono::milliseconds(QDateTime(QDate(2026, 12, 16), QTime(10, 0)).toMSecsSinceEpoch()));
}

struct IdValidationFixture {
  IdValidationFixture() {
    settings.ZyrkUdpAddress = QStringLiteral("1");
    settings.IsPal = true;
    for (int c = 1; c <= foundation::kServerChannelCount; ++c) {
      auto& s = settings.ServerChannelSettings[static_cast<size_t>(c)];
      // One server per channel, so no channel waits for another's reply.
      s.IpAddress = QStringLiteral("10.0.0.%1").arg(c);
      s.Port = QStringLiteral("331");
      s.ServerChannel = 1;
      s.NicCard = 1;
    }
    link.Start();
    validation.SetShotBoxLists(&shot_box);
    validation.SetCatalogueRefreshRunning([this] { return catalogue_refresh_running; });
    validation.SetModes([this] { return long_id_mode; }, [this] { return extended_mode; });
  }

  // A server row of playlist `list` in use with a 32-character ID.
  RundownEvent& Row(int list, int row, const QString& id, std::uint8_t state = kMediaUnknown,
                    std::uint8_t segment = 0) {
    RundownEvent& e = rows.Event(list, row);
    e = NewRundownEvent(QDate(2026, 12, 16));
    e.Type = kTypeServer;
    e.Id = FixedText(id, kIdWidth);
    e.MediaState = state;
    e.Segment = segment;
    return e;
  }

  // The command bytes (after the five-byte header) and the tag of every validation request sent
  // so far. Every datagram is acknowledged as the server would, so the channel is free for the
  // next; the link's own commands (its on-line notice) are answered but left out.
  struct Request {
    QString host;
    int tag;
    QByteArray command;
    bool operator==(const Request&) const = default;
  };
  std::vector<Request> TakeRequests() {
    std::vector<Request> out;
    while (!transport.sent.empty()) {
      const auto batch = std::move(transport.sent);
      transport.sent.clear();
      for (const auto& s : batch) {
        const QByteArray command = s.datagram.mid(5);
        if (command.startsWith("\xA8\x18") || command.startsWith("\xCF\xC4")) {
          out.push_back({s.host, static_cast<std::uint8_t>(s.datagram[1]), command});
        }
        link.ParseServerReply(static_cast<std::uint8_t>(s.datagram[2]),
                              s.datagram.left(5) + QByteArray("\x10\x01", 2));
      }
      link.Pump();  // the next waiting command of each channel
    }
    return out;
  }

  foundation::SettingsStore settings;
  platform::ManualClock clock{FixtureWallClock()};
  RecordingTransport transport;
  serverlink::WindowBindings bindings;
  serverlink::ServerLink link{settings, clock, transport, bindings};
  RundownStore rows;
  station::ListRedrawFlags redraw{};
  FakeShotBox shot_box;
  bool catalogue_refresh_running = true;
  bool long_id_mode = false;
  bool extended_mode = false;
  IdValidation validation{rows, settings, link, redraw, clock};
};

}  // namespace rundown
