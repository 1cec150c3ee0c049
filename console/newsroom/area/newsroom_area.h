#pragma once

// The newsroom side of the composed console: one object owns the links (NewsroomLinks) and the
// driver of their ticks, and Register() hands the main window:
//   - the start-up operations ListenINews and ListenKtrx (listeners per card on the plan's
//     ports; a failure reports the network problem) and ResetMosRegisterCountdown,
//     CreateINewsLineups, CreateKtrxRundowns, CreateMosRunningOrders (the stores start in that
//     state already);
//   - the exit checks (lineup and rundown names, close notices) and the reset_news_link hook;
//   - the status return, through the rundown store's hook;
//   - a File-menu refresh for the active window whenever a link's rundown names change.
// The rundown windows plug their panels in with SetPanelView; the File menu reaches the
// rundown entries and the binding command through links().

#include <QObject>
#include <memory>

#include "console/newsroom/newsroom_links.h"

namespace foundation {
class ActivityLog;
}
namespace station {
class AreaRegistry;
class MainWindowControl;
struct ProgramTables;
struct StationParts;
}  // namespace station

namespace newsroom {

// What the area takes of the composed console.
struct NewsroomAreaParts {
  rundown::RundownStore& rundowns;
  foundation::SettingsStore& settings;
  const foundation::UserTable& users;
  foundation::OperatorMessages& messages;
  const platform::Clock& clock;
  const platform::DataRoot& data_root;
  foundation::ActivityLog& activity_log;
  station::AreaRegistry& registry;
  const station::ProgramTables& tables;
  // Refreshes the File menu when the links' rundown names change; may be null (tests).
  station::MainWindowControl* main_window = nullptr;
  // The servers take long IDs (the Dallow line-up's ID split); off when empty.
  std::function<bool()> long_id_mode = {};

  static NewsroomAreaParts From(station::StationParts& parts);
};

class NewsroomArea : public QObject {
  Q_OBJECT
 public:
  NewsroomArea(NewsroomAreaParts parts, NewsroomOptions options, QObject* parent = nullptr);
  ~NewsroomArea() override;

  void Register();

  NewsroomLinks& links() { return *links_; }
  // What the rundown windows show; nullptr: no window holds anything.
  void SetPanelView(const RundownPanelView* view) { panels_.view = view; }

 private:
  class ForwardingPanels final : public RundownPanelView {
   public:
    int PanelCurrentRow(int playlist, int panel) const override {
      return view ? view->PanelCurrentRow(playlist, panel) : -1;
    }
    int PanelChannel(int playlist, int panel) const override {
      return view ? view->PanelChannel(playlist, panel) : 0;
    }
    const RundownPanelView* view = nullptr;
  };

  NewsroomAreaParts parts_;
  ForwardingPanels panels_;
  std::unique_ptr<NewsroomLinks> links_;
  std::unique_ptr<NewsroomTimerDriver> driver_;
};

// Creates the newsroom area and registers it. Returns the area (owned by parts.registry).
NewsroomArea* RegisterWithStation(station::StationParts& parts);
// The area registered with these parts; nullptr before RegisterWithStation.
NewsroomArea* FindNewsroomArea(station::StationParts& parts);

}  // namespace newsroom
