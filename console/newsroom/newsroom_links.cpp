#include "console/newsroom/newsroom_links.h"

#include "console/foundation/privilege.h"
#include "console/foundation/timecode.h"
#include "console/newsroom/inews_status.h"
#include "console/newsroom/ktrx_status.h"
#include "console/newsroom/link_story_builders.h"
#include "console/newsroom/news_file_change.h"
#include "console/newsroom/story_merge.h"
#include "console/rundown/row_editing.h"
#include "platform/clock.h"

namespace newsroom {

NewsroomLinks::NewsroomLinks(NewsroomServices services, NewsroomOptions options, QObject* parent)
    : QObject(parent),
      store_(services.store),
      settings_(services.settings),
      users_(services.users),
      messages_(services.messages),
      panels_(services.panels),
      clock_(services.clock),
      log_(services.log),
      long_id_mode_(services.long_id_mode),
      inews_(NewsLinkContext{services.settings, state_}, services.clock, options.inews,
             services.log, this),
      ktrx_(NewsLinkContext{services.settings, state_}, services.clock, options.ktrx, services.log,
            this),
      mos_(NewsLinkContext{services.settings, state_}, services.clock, services.data, options.mos,
           services.log, this) {
  next_inews_due_ = clock_.MonotonicMs() + kINewsUpdateMs;
  for (QObject* link : std::initializer_list<QObject*>{&inews_, &ktrx_, &mos_}) {
    connect(link, SIGNAL(RundownNamesChanged()), this, SIGNAL(RundownNamesChanged()));
  }
  store_.SetEventStatusHook([this](int playlist, int row) { ReturnEventStatus(playlist, row); });
}

NewsroomLinks::~NewsroomLinks() { store_.SetEventStatusHook({}); }

bool NewsroomLinks::Listen(const std::array<QString, 5>& card_addresses, QStringList* failures) {
  const bool inews_ok = inews_.Listen(card_addresses, failures);
  const bool ktrx_ok = ktrx_.Listen(card_addresses, failures);
  return inews_ok && ktrx_ok;
}

void NewsroomLinks::Service() {
  const std::int64_t now = clock_.MonotonicMs();
  if (now >= next_inews_due_) {
    next_inews_due_ = std::max(next_inews_due_ + kINewsUpdateMs, now + 1);
    inews_.SendFieldUpdates();
    // The same tick looks for frames stuck unfinished on either link.
    inews_.Sockets().ExpireStuckFrames();
    ktrx_.Sockets().ExpireStuckFrames();
  }
  mos_.Service();
}

std::int64_t NewsroomLinks::NextDueMs() const {
  return std::min(next_inews_due_, mos_.NextDueMs());
}

void NewsroomLinks::MergeStoriesIntoPlaylist(int playlist) {
  if (!ValidLinkPlaylist(playlist)) return;
  const MergeTarget target{store_, settings_.PlaylistSettings[static_cast<std::size_t>(playlist)],
                           panels_, foundation::LocalWallClock(clock_).date()};
  newsroom::MergeStoriesIntoPlaylist(stories_, playlist, target, state_);
}

void NewsroomLinks::BuildStoriesFromKtrx(int playlist) {
  newsroom::BuildStoriesFromKtrx(stories_,
                                 ktrx_.Store().Rundown(state_.NewsLinkConnection(playlist)),
                                 playlist, settings_.INewsSettings.ShowAll);
}

void NewsroomLinks::BuildStoriesFromINews(int playlist) {
  newsroom::BuildStoriesFromINews(stories_,
                                  inews_.Store().Lineup(state_.NewsLinkConnection(playlist)),
                                  playlist, settings_.INewsSettings.ShowAll);
}

void NewsroomLinks::BuildStoriesFromMos(int playlist) {
  MosRunningOrder* ro = nullptr;
  if (ValidLinkPlaylist(playlist) && state_.Playlist(playlist).MosBound) {
    ro = mos_.Store().Entry(state_.NewsLinkConnection(playlist));
  }
  newsroom::BuildStoriesFromMos(stories_, ro, playlist);
}

bool NewsroomLinks::FollowsLinkRundown(int playlist) const {
  if (!ValidLinkPlaylist(playlist)) return false;
  const PlaylistNewsLink& link = state_.Playlist(playlist);
  switch (settings_.PlaylistSettings[static_cast<std::size_t>(playlist)].NewsSystem) {
    case INews:
    case BraskOlympics:
      return link.NewsLinkConnection != 0;
    case Mos:
      return link.MosBound;
    default:
      return false;
  }
}

bool NewsroomLinks::BuildStoriesIfLinkChanged(int playlist) {
  if (!FollowsLinkRundown(playlist)) return false;
  const int connection = state_.NewsLinkConnection(playlist);
  const auto p = static_cast<std::size_t>(playlist);
  switch (settings_.PlaylistSettings[p].NewsSystem) {
    case INews: {
      const INewsLineup* lineup = inews_.Store().Lineup(connection);
      if (lineup == nullptr || !lineup->Changed[p]) return false;
      BuildStoriesFromINews(playlist);
      return true;
    }
    case BraskOlympics: {
      const KtrxRundown* rundown = ktrx_.Store().Rundown(connection);
      if (rundown == nullptr || !rundown->Changed[p]) return false;
      BuildStoriesFromKtrx(playlist);
      return true;
    }
    case Mos: {
      const MosRunningOrder* ro = mos_.Store().Entry(connection);
      if (ro == nullptr || !ro->Changed[p]) return false;
      BuildStoriesFromMos(playlist);
      return true;
    }
    default:
      return false;
  }
}

bool NewsroomLinks::TakeKtrxLoadEnded(int playlist) {
  if (!ValidLinkPlaylist(playlist)) return false;
  KtrxRundown* rundown = ktrx_.Store().Rundown(state_.NewsLinkConnection(playlist));
  if (rundown == nullptr) return false;
  const auto p = static_cast<std::size_t>(playlist);
  const bool ended = rundown->LoadEnded[p];
  rundown->LoadEnded[p] = false;
  return ended;
}

void NewsroomLinks::ReturnEventStatus(int playlist, int row) {
  if (!ValidLinkPlaylist(playlist)) return;
  const rundown::RundownEvent* event = store_.Find(playlist, row);
  if (event == nullptr || event->NewsLink != rundown::kSet) return;
  if (state_.NewsLinkConnection(playlist) == 0) return;
  const foundation::PlaylistSettings& settings =
      settings_.PlaylistSettings[static_cast<std::size_t>(playlist)];
  switch (settings.NewsSystem) {
    case INews:
      if (settings.StatusReturn && event->StoryKey.size() == 2 * kINewsIdWidth) {
        inews_.ReturnStatus(playlist, event->StoryKey, GetINewsStatusCode(*event));
      }
      break;
    case BraskOlympics:
      if (event->StoryKey.size() == kKtrxIdWidth) {
        const int channel = panels_.PanelChannel(playlist, event->Panel);
        ktrx_.ReturnStatus(playlist, event->StoryKey, GetEventStatusCode(*event),
                           static_cast<std::uint8_t>(channel >= 0 && channel <= 255 ? channel : 0));
      }
      break;
    default:
      break;
  }
}

void NewsroomLinks::ResetNewsLinkStatuses(int playlist) {
  if (!ValidLinkPlaylist(playlist)) return;
  if (settings_.PlaylistSettings[static_cast<std::size_t>(playlist)].NewsSystem != BraskOlympics ||
      state_.NewsLinkConnection(playlist) == 0) {
    return;
  }
  ktrx_.ResetStoryStatuses(playlist);
}

bool NewsroomLinks::NewsFileChanged(int playlist) {
  return newsroom::NewsFileChanged(state_, playlist, clock_.WallClock());
}

bool NewsroomLinks::ImportNewsFile(int system, int playlist, const QString& path) {
  NewsFileSettings reader;
  if (ValidLinkPlaylist(playlist)) {
    const foundation::PlaylistSettings& p =
        settings_.PlaylistSettings[static_cast<std::size_t>(playlist)];
    reader.id_start_byte = p.IdStartByte;
    reader.id_length = p.IdLength;
  }
  reader.inews_id_length = settings_.INewsSettings.IdLength;
  reader.pbx_enabled = settings_.INewsSettings.PbxEnabled;
  reader.long_id_mode = long_id_mode_ && long_id_mode_();
  return newsroom::ImportNewsFile(stories_, system, path, reader);
}

void NewsroomLinks::LinkNewsFile(int playlist, const QString& path) {
  if (!ValidLinkPlaylist(playlist)) return;
  ResetNewsLinkStatuses(playlist);
  state_.UnbindPlaylist(playlist);
  state_.Playlist(playlist).NewsLinkFile = path;
  newsroom::NewsFileChanged(state_, playlist, clock_.WallClock(), NewsFileLookKind::kLinking);
}

NewsFileImport NewsroomLinks::ImportNewsFileIntoPlaylist(int playlist, const QString& path) {
  NewsFileImport result;
  if (!ValidLinkPlaylist(playlist)) return result;
  LinkNewsFile(playlist, path);
  const std::int16_t system =
      settings_.PlaylistSettings[static_cast<std::size_t>(playlist)].NewsSystem;
  result.read = ImportNewsFile(system, playlist, path);
  if (!result.read) {
    if (log_) log_(QStringLiteral("news link file not read.  File name=") + path);
    return result;
  }
  MergeStoriesIntoPlaylist(playlist);
  result.source_name = stories_.Header.Description;
  return result;
}

std::array<QString, kNewsLinkMenuEntries> NewsroomLinks::NewsLinkRundownNames(int playlist) const {
  std::array<QString, kNewsLinkMenuEntries> names;
  if (!ValidLinkPlaylist(playlist)) return names;
  const std::int16_t system =
      settings_.PlaylistSettings[static_cast<std::size_t>(playlist)].NewsSystem;
  for (int n = 0; n < kNewsLinkMenuEntries; ++n) {
    QString& name = names[static_cast<std::size_t>(n)];
    if (system == INews) {
      if (const INewsLineup* l = inews_.Store().Lineup(n)) name = l->Name;
    } else if (system == BraskOlympics) {
      if (const KtrxRundown* r = ktrx_.Store().Rundown(n)) name = r->Name;
    } else if (system == Mos) {
      if (const MosRunningOrder* ro = mos_.Store().Entry(n); ro && ro->InUse != 0)
        name = ro->RoSlug;
    }
  }
  return names;
}

NewsroomLinks::BindResult NewsroomLinks::BindNewsLinkRundown(int playlist, int entry) {
  BindResult result;
  if (!ValidLinkPlaylist(playlist) || entry < 0 || entry >= kNewsLinkMenuEntries) return result;
  const std::int16_t system =
      settings_.PlaylistSettings[static_cast<std::size_t>(playlist)].NewsSystem;
  if (system != INews && system != BraskOlympics && system != Mos) return result;
  if (foundation::CheckPrivilege(users_, foundation::kPrivilegeOperator, messages_) !=
      foundation::kPrivilegeGo) {
    return result;
  }
  ResetNewsLinkStatuses(playlist);
  state_.BindPlaylist(playlist, entry, system == Mos);
  if (!settings_.NewsLinkSettings.AllowMultiLink) {
    // Only playlists of the same newsroom system share the index's meaning.
    for (int other = kFirstLinkPlaylist; other <= kLastLinkPlaylist; ++other) {
      if (other == playlist) continue;
      if (settings_.PlaylistSettings[static_cast<std::size_t>(other)].NewsSystem != system)
        continue;
      const PlaylistNewsLink& link = state_.Playlist(other);
      if (link.NewsLinkConnection != entry || (system == Mos && !link.MosBound)) continue;
      state_.UnbindPlaylist(other);
    }
  }
  rundown::ClearPlaylist(store_, playlist);
  switch (system) {
    case INews:
      BuildStoriesFromINews(playlist);
      if (const INewsLineup* l = inews_.Store().Lineup(entry)) result.rundown_name = l->Name;
      break;
    case BraskOlympics:
      BuildStoriesFromKtrx(playlist);
      if (const KtrxRundown* r = ktrx_.Store().Rundown(entry)) result.rundown_name = r->Name;
      break;
    default:
      BuildStoriesFromMos(playlist);
      if (const MosRunningOrder* ro = mos_.Store().Entry(entry)) result.rundown_name = ro->RoSlug;
      break;
  }
  MergeStoriesIntoPlaylist(playlist);
  result.bound = true;
  return result;
}

NewsroomTimerDriver::NewsroomTimerDriver(NewsroomLinks& links, const platform::Clock& clock,
                                         QObject* parent)
    : QObject(parent),
      links_(links),
      driver_(
          clock, [this] { return running_ ? links_.NextDueMs() : -1; },
          [this] { links_.Service(); }) {}

void NewsroomTimerDriver::Start() {
  running_ = true;
  driver_.Rearm();
}

void NewsroomTimerDriver::Stop() {
  running_ = false;
  driver_.Rearm();
}

}  // namespace newsroom
