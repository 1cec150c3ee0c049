/*
 * Gives the station one object that runs the newsroom links and answers for them.
 * RegisterWithStation returns an area already hanging on the registry or makes one, and Register
 * then fills the registry with callbacks that reach back into the links. Those callbacks capture
 * the area itself, so they are valid only while it lives. Name changes travel the other way, from
 * the links' signal to the main window's File menu.
 */
#include "console/newsroom/area/newsroom_area.h"

#include "console/foundation/activity_log.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/startup_steps.h"
#include "console/parts/station_parts.h"
#include "console/serverlink/reply_handlers.h"

namespace newsroom {

namespace {
const QString kAreaObjectName = QStringLiteral("NewsroomArea");
}

// The long-ID query captures the reply handlers by reference: the mode is read afresh at each
// call, and the handlers must outlive the area.
NewsroomAreaParts NewsroomAreaParts::From(station::StationParts& parts) {
  serverlink::ReplyHandlers& replies = parts.reply_handlers;
  return {parts.rundowns,
          parts.settings,
          parts.users,
          parts.messages,
          parts.clock,
          parts.data_root,
          parts.activity_log,
          parts.registry,
          parts.tables,
          &parts.main_window,
          [&replies] { return replies.LongIdMode(); }};
}

NewsroomArea::NewsroomArea(NewsroomAreaParts parts, NewsroomOptions options, QObject* parent)
    : QObject(parent), parts_(parts) {
  foundation::ActivityLog& log = parts.activity_log;
  links_ = std::make_unique<NewsroomLinks>(
      NewsroomServices{parts.rundowns, parts.settings, parts.users, parts.messages, panels_,
                       parts.clock, parts.data_root,
                       [&log](const QString& line) { log.Write(line); }, parts.long_id_mode},
      std::move(options));
  driver_ = std::make_unique<NewsroomTimerDriver>(*links_, parts.clock);
  // The active playlist is read when the signal arrives, so the refresh goes to the window active
  // then, not to the one active at construction.
  connect(links_.get(), &NewsroomLinks::RundownNamesChanged, this, [this] {
    if (parts_.main_window != nullptr)
      parts_.main_window->UpdateFileMenu(parts_.tables.ActivePlaylist);
  });
}

NewsroomArea::~NewsroomArea() {
  // The driver was built on the links, so it goes before them.
  driver_.reset();
  links_.reset();
}

void NewsroomArea::Register() {
  station::AreaRegistry& registry = parts_.registry;
  auto listen = [this](NewsSocketLink& sockets, quint16 port, station::StartupContext& c) {
    // With several consoles allowed no port is set or opened, and that does not count as a network
    // problem.
    if (c.allow_multiple_apps) return;
    sockets.SetPort(port);
    // The flag is only raised, never lowered, so a second listener that works cannot hide the
    // failure of the first.
    if (!sockets.Listen(c.card_addresses)) c.network_problem = true;
  };
  registry.SetStartupOperation(station::op::kListenINews,
                               [this, listen](station::StartupContext& c) {
                                 listen(links_->INewsSide().Sockets(), c.ports.inews, c);
                               });
  registry.SetStartupOperation(station::op::kListenKtrx,
                               [this, listen](station::StartupContext& c) {
                                 listen(links_->KtrxSide().Sockets(), c.ports.ktrx, c);
                               });
  // The stores and the registration countdown start in their start-up state with the links.
  for (const QString& name :
       {station::op::kResetMosRegisterCountdown, station::op::kCreateINewsLineups,
        station::op::kCreateKtrxRundowns, station::op::kCreateMosRunningOrders}) {
    // An empty operation still registers the name, so running that step finds something to call.
    registry.SetStartupOperation(name, [](station::StartupContext&) {});
  }
  registry.SetNewsroomExitChecks({[this] { return links_->INewsSide().ConnectedLineupNames(); },
                                  [this] { links_->SendINewsCloseNotices(); },
                                  [this] { return links_->KtrxSide().ConnectedRundownNames(); }});
  // Open and Clear: the rows' statuses go back first, then the playlist follows nothing.
  registry.hooks.reset_news_link = [this](int playlist) {
    // Unbinding drops the playlist's connection number, which the status return looks up, so it
    // has to come second.
    links_->ResetNewsLinkStatuses(playlist);
    links_->State().UnbindPlaylist(playlist);
  };
  driver_->Start();
}

NewsroomArea* RegisterWithStation(station::StationParts& parts) {
  if (NewsroomArea* existing = FindNewsroomArea(parts)) return existing;
  auto* area = new NewsroomArea(NewsroomAreaParts::From(parts), {}, &parts.registry);
  // FindNewsroomArea searches by this name; without it a second registration would build a second
  // area.
  area->setObjectName(kAreaObjectName);
  area->Register();
  return area;
}

NewsroomArea* FindNewsroomArea(station::StationParts& parts) {
  return parts.registry.findChild<NewsroomArea*>(kAreaObjectName, Qt::FindDirectChildrenOnly);
}

}  // namespace newsroom
