#pragma once

// A NewsroomLinks on loopback with a manual clock, a logged-in operator, recorded operator
// messages and panels a test sets, for the link tests.

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <random>

#include "console/foundation/privilege.h"
#include "console/newsroom/newsroom_links.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace newsroom::test {

class RecordedMessages final : public foundation::OperatorMessages {
 public:
  void ShowWarning(const QString& text, const QString& title) override {
    shown.push_back({title, text});
  }
  std::vector<std::pair<QString, QString>> shown;
};

class SetPanels final : public RundownPanelView {
 public:
  int PanelCurrentRow(int playlist, int panel) const override {
    auto it = rows.find({playlist, panel});
    return it == rows.end() ? -1 : it->second;
  }
  int PanelChannel(int playlist, int panel) const override {
    auto it = channels.find({playlist, panel});
    return it == channels.end() ? 0 : it->second;
  }
  std::map<std::pair<int, int>, int> rows;
  std::map<std::pair<int, int>, int> channels;
};

inline std::array<QString, 5> LoopbackCard() {
  return {QString(), QStringLiteral("127.0.0.1"), QString(), QString(), QString()};
}

// The links, listening on free loopback ports.
struct NewsroomFixture {
  explicit NewsroomFixture(NewsroomOptions options = {}) {
    users.slot[1].name = QStringLiteral("op");
    users.slot[1].privilege = foundation::kPrivilegeOperator;
    users.logged_in_user = 1;
    settings.INewsSettings.Unicode = true;
    options.inews.port = 0;
    options.ktrx.port = 0;
    links = std::make_unique<NewsroomLinks>(
        NewsroomServices{store, settings, users, messages, panels, clock, data,
                         [this](const QString& line) { log.push_back(line); }},
        options);
    QObject::connect(links.get(), &NewsroomLinks::RundownNamesChanged, [this] { ++names_changed; });
  }
  bool Listen() { return links->Listen(LoopbackCard()); }
  quint16 INewsPort() { return links->INewsSide().Sockets().ListeningPort(1); }
  quint16 KtrxPort() { return links->KtrxSide().Sockets().ListeningPort(1); }
  foundation::PlaylistSettings& Playlist(int p) {
    return settings.PlaylistSettings[static_cast<std::size_t>(p)];
  }
  void Advance(std::int64_t ms) {
    clock.AdvanceMs(ms);
    links->Service();
  }

  QTemporaryDir dir;
  platform::DataRoot data{dir.path()};
  platform::ManualClock clock{std::chrono::system_clock::from_time_t(1718000000)};
  rundown::RundownStore store;
  foundation::SettingsStore settings;
  foundation::UserTable users;
  RecordedMessages messages;
  SetPanels panels;
  std::vector<QString> log;
  int names_changed = 0;
  std::unique_ptr<NewsroomLinks> links;
};

// Bytes with no pattern, the same on every run.
inline QByteArray Garbage(int count, unsigned seed = 7) {
  std::minstd_rand random(seed);
  QByteArray bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The frames (or messages) read end with the whole run, or with all of it but the first, which
// bad bytes in front of it may have run into.
template <class T>
bool EndsWithRun(const QList<T>& read, const QList<T>& run) {
  const QList<T> tail = run.mid(1);
  return read.size() >= tail.size() && read.mid(read.size() - tail.size()) == tail;
}

}  // namespace newsroom::test
