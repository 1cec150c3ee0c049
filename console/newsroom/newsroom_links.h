#pragma once

// The console's newsroom links in one object owned by the composition: the iNews, KTRX and MOS
// links with their stores, the story list, each playlist's binding, and the operations the rest
// of the console calls: the merge, the status return (connected to the rundown store's hook),
// the File menu's rundown entries and binding command, the rundown window's poll, what the
// exit questions name, and the ticks (run by Service() on the clock; NewsroomTimerDriver calls it).

#include <QObject>
#include <QStringList>
#include <array>
#include <optional>

#include "console/foundation/clock_timer.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/users.h"
#include "console/newsroom/inews_link.h"
#include "console/newsroom/ktrx_link.h"
#include "console/newsroom/mos_link.h"
#include "console/newsroom/news_file_readers.h"
#include "console/newsroom/news_link_state.h"
#include "console/newsroom/news_story_list.h"
#include "console/newsroom/rundown_panel_view.h"
#include "console/rundown/rundown_store.h"

namespace platform {
class Clock;
class DataRoot;
}  // namespace platform

namespace newsroom {

inline constexpr int kNewsLinkMenuEntries = 128;  // entries 0..127
inline constexpr std::int64_t kINewsUpdateMs = 100;

struct NewsroomOptions {
  SocketLinkOptions inews{kINewsPort, {}, 32};
  SocketLinkOptions ktrx{kKtrxPort, {}, 32};
  MosLinkOptions mos;
};

struct NewsroomServices {
  rundown::RundownStore& store;
  foundation::SettingsStore& settings;
  const foundation::UserTable& users;
  foundation::OperatorMessages& messages;
  const RundownPanelView& panels;
  const platform::Clock& clock;
  const platform::DataRoot& data;
  LinkLogSink log;
  // The servers take IDs longer than 8 characters (the Dallow line-up's ID split); off when
  // empty.
  std::function<bool()> long_id_mode = {};
};

// What importing a linked file gave: whether a story list was read (and merged), and the name
// the playlist now goes by (the header's description: the path, or a line-up's title).
struct NewsFileImport {
  bool read = false;
  QString source_name;
};

class NewsroomLinks : public QObject {
  Q_OBJECT
 public:
  NewsroomLinks(NewsroomServices services, NewsroomOptions options, QObject* parent = nullptr);
  ~NewsroomLinks() override;

  // Starts the iNews and KTRX listeners on each card with an address; false when any failed.
  bool Listen(const std::array<QString, 5>& card_addresses, QStringList* failures = nullptr);

  // Runs the ticks that are due: the 100 ms iNews sender (which also gives up frames stuck
  // unfinished on the iNews and KTRX connections) and the two MOS supervisors.
  void Service();
  std::int64_t NextDueMs() const;

  NewsLinkState& State() { return state_; }
  const NewsLinkState& State() const { return state_; }
  NewsStoryList& StoryList() { return stories_; }
  INewsLink& INewsSide() { return inews_; }
  KtrxLink& KtrxSide() { return ktrx_; }
  MosLink& MosSide() { return mos_; }

  // Merges the story list into the playlist; a change sets its PlaylistRedrawPending.
  void MergeStoriesIntoPlaylist(int playlist);
  void BuildStoriesFromKtrx(int playlist);
  void BuildStoriesFromINews(int playlist);
  void BuildStoriesFromMos(int playlist);

  // The playlist follows a socket rundown or MOS running order (not a file).
  bool FollowsLinkRundown(int playlist) const;
  // For the rundown window's poll: when the playlist's bound rundown changed, refills the story
  // list from it and answers true (the caller merges).
  bool BuildStoriesIfLinkChanged(int playlist);
  // Takes the KTRX end-of-load flag of the playlist's rundown.
  bool TakeKtrxLoadEnded(int playlist);

  // The row's state goes back to the newsroom system that sent it (called for every changed
  // row through the rundown store's hook).
  void ReturnEventStatus(int playlist, int row);
  // Before the playlist's rows are replaced.
  void ResetNewsLinkStatuses(int playlist);

  // --- Newsroom files ---
  // The rundown window's poll: the linked file was rewritten since the last look.
  bool NewsFileChanged(int playlist);
  // The reader of `system` on the file into the story list; true when a list was read.
  bool ImportNewsFile(int system, int playlist, const QString& path);
  // Links the playlist to the file: the old link's statuses go back, the file replaces any
  // socket rundown, and its present time is recorded so that only a later rewrite reads it
  // again.
  void LinkNewsFile(int playlist, const QString& path);
  // Links the file, reads it with the playlist's reader and merges it into the rows as they
  // are. A file that gives no story list leaves the rows alone (the link stays, so a later
  // rewrite is read) and is noted in the activity log.
  NewsFileImport ImportNewsFileIntoPlaylist(int playlist, const QString& path);

  // The captions of File > News Link entries 0..127 for the playlist's newsroom system: iNews
  // lineup or KTRX rundown names by socket index, MOS running-order slugs by store index. An
  // entry shows only while its caption is not empty.
  std::array<QString, kNewsLinkMenuEntries> NewsLinkRundownNames(int playlist) const;

  struct BindResult {
    bool bound = false;
    // The rundown's name (the slug for MOS): the playlist's loaded name; the window caption is
    // "(" + label + ") " + name. Nothing when the link's store holds no such rundown, which
    // leaves the name and caption the playlist had.
    std::optional<QString> rundown_name;
  };
  // File > News Link entry `entry` chosen for the playlist: privilege check, status reset,
  // binding, unbinding of other playlists, clearing, story list and merge.
  BindResult BindNewsLinkRundown(int playlist, int entry);

  // For the exit questions (asked by the shutdown): the names of the lineups and rundowns of
  // connected clients, and Retry's close-down notice to every connected iNews client.
  QStringList ConnectedINewsNames() const { return inews_.ConnectedLineupNames(); }
  QStringList ConnectedKtrxNames() const { return ktrx_.ConnectedRundownNames(); }
  void SendINewsCloseNotices() { inews_.SendCloseNotices(); }

 signals:
  // The File menu's rundown entries may have changed (UpdateFileMenu).
  void RundownNamesChanged();

 private:
  NewsLinkContext Context() { return NewsLinkContext{settings_, state_}; }

  rundown::RundownStore& store_;
  foundation::SettingsStore& settings_;
  const foundation::UserTable& users_;
  foundation::OperatorMessages& messages_;
  const RundownPanelView& panels_;
  const platform::Clock& clock_;
  LinkLogSink log_;
  std::function<bool()> long_id_mode_;
  NewsLinkState state_;
  NewsStoryList stories_;
  INewsLink inews_;
  KtrxLink ktrx_;
  MosLink mos_;
  std::int64_t next_inews_due_ = 0;
};

// Runs NewsroomLinks::Service() when its next tick is due.
class NewsroomTimerDriver : public QObject {
  Q_OBJECT
 public:
  NewsroomTimerDriver(NewsroomLinks& links, const platform::Clock& clock,
                      QObject* parent = nullptr);
  void Start();
  void Stop();

 private:
  NewsroomLinks& links_;
  bool running_ = false;
  foundation::ClockTimerDriver driver_;
};

}  // namespace newsroom
