/*
 * Joins the catalogue's logic to the station: one area object, owned by the registry, registers
 * start-up steps, windows and timers, and fills the hooks through which other code opens dialogs
 * or refreshes views. The browser is made on first demand and reused, while each ID dialog is made
 * per request after the previous one of its kind is closed. Sort changes are written to the shared
 * view state first, then copied to the program tables, the menu and the browser's status text.
 * Timer callbacks change due times in the timers object and then rearm one clock driver. The main
 * window needs its toolbar and menus before registration, because they are looked up by name at
 * that point.
 */
#include "console/mediadb/ui/mediadb_station.h"

#include <QAbstractButton>
#include <QAction>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "console/foundation/clock_timer.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/startup_steps.h"
#include "console/foundation/users.h"
#include "console/mediadb/catalogue_browser_logic.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_parts.h"
#include "console/mediadb/catalogue_refresh.h"
#include "console/mediadb/catalogue_settings.h"
#include "console/mediadb/catalogue_sort_menu.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_timers.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/id_dialog_context.h"
#include "console/mediadb/ui/add_id_dialog.h"
#include "console/mediadb/ui/catalogue_browser_window.h"
#include "console/mediadb/ui/filter_settings_dialog.h"
#include "console/mediadb/ui/id_dialog_effects.h"
#include "console/mediadb/ui/id_info_dialog.h"
#include "console/mediadb/ui/load_id_dialog.h"
#include "console/mediadb/ui/sub_clip_dialog.h"
#include "console/mediadb/user_field_lists.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/area/station_wiring.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/id_flows.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/server_link_parts.h"
#include "platform/paths.h"

namespace mediadb {

namespace {

namespace form = station::form;
namespace op = station::op;

// The registry knows the timers by these names; adding, finding and stopping one must use the same
// text.
const QString kRefreshTimer = QStringLiteral("timeSB");
const QString kViewUpdateTimer = QStringLiteral("timeArkUpdate");
// Once the refresh cycle runs, the registry's timer only keeps it marked as running.
constexpr int kRefreshTimerIdleMs = 60000;

// The main window's sort menu and the browser's status panel 2.
class SortMenuView : public mediadb::CatalogueSortMenuView {
 public:
  // Takes a getter instead of a pointer, because this view is made before the browser exists and
  // the browser can be destroyed earlier.
  SortMenuView(QObject* main_window, std::function<CatalogueBrowserWindow*()> browser)
      : main_window_(main_window), browser_(std::move(browser)) {}
  void SetSortEntryChecked(int entry, bool checked) override {
    // Entry 3, for example, is the action named menuSORTSB_3.
    Check(QStringLiteral("menuSORTSB_%1").arg(entry), checked);
  }
  void SetSortDirectionChecked(bool ascending) override {
    Check(QStringLiteral("menuSBASC"), ascending);
    Check(QStringLiteral("menuSBDESC"), !ascending);
  }
  void SetSortStatusText(const QString& text) override {
    if (CatalogueBrowserWindow* b = browser_()) b->SetSortStatus(text);
  }

 private:
  // A missing main window or action is passed over. An action shows a check only while it is
  // checkable, so that is set first.
  void Check(const QString& name, bool checked) {
    if (main_window_ == nullptr) return;
    if (auto* action = main_window_->findChild<QAction*>(name)) {
      action->setCheckable(true);
      action->setChecked(checked);
    }
  }
  QObject* main_window_;
  std::function<CatalogueBrowserWindow*()> browser_;
};

// Being a QObject gives the area its owner, the registry, and ends its signal connections when it
// is destroyed. Many callbacks capture `this`, so they are valid only as long as the area lives.
class MediadbArea : public QObject {
 public:
  // `flows` may be null: the dialogs then work on own_flow_state_ and no effects are installed.
  // main_window_ is null when the main window is not a widget; menu checks and toolbar watching
  // are then skipped and dialogs open without a parent. The lambdas over `parts` read the tables,
  // link and clock at each call, so later changes are seen.
  MediadbArea(serverlink::ServerLinkParts& parts, CatalogueParts& catalogue_parts,
              const serverlink::ServerLinkAreaWiring& link_area, serverlink::IdFlows* flows)
      : QObject(&parts.registry),
        parts_(parts),
        catalogue_parts_(catalogue_parts),
        keys_(link_area.shortcut_keys),
        main_window_(dynamic_cast<QWidget*>(&parts.main_window)),
        views_([&parts] { return parts.tables.SearchItemChecked; }, parts.settings.MediaFilter,
               [&parts] { return LocalToday(parts.clock); }),
        commands_(parts.link),
        services_{parts.settings,
                  parts.users,
                  parts.messages,
                  parts.dialogs,
                  commands_,
                  parts.clock,
                  [this] { return Modes(); },
                  flows != nullptr ? flows->state() : own_flow_state_,
                  parts.reply_handlers.add_id(),
                  [&parts](int slot) -> serverlink::ClipInfoRecord& {
                    // The lambda's declared reference return matters: without it callers would get
                    // a copy, and what they write would not reach the link's record.
                    return parts.link.LoadedClipInfo(slot);
                  },
                  [&parts] { return parts.link.CurrentChannel(); },
                  [&parts](int channel, const QString& duration) {
                    // Channels run from 1 to 32; a duration for any other number, such as 0, is
                    // dropped before it can index the link's records.
                    if (channel >= 1 && channel <= 32)
                      parts.link.RecordDuration(channel) = duration;
                  },
                  [this](const QByteArray& id) { ForgetChannelInfo(id); }},
        deletion_(
            parts.users, parts.messages, parts.dialogs, commands_,
            [&parts] { return parts.link.CurrentChannel(); },
            [&parts](const QByteArray& id) {
              parts.link.LoadedClipInfo(serverlink::kDeleteSlot).RequestedId = id;
            }),
        timers_(
            parts.clock,
            [&catalogue_parts] { catalogue_parts.catalogue_refresh.OnRefreshTimerTick(); },
            [this] { views_.RefreshViews(); }),
        driver_(
            parts.clock, [this] { return timers_.NextDue(); },
            [this] {
              // A tick can move the due times, so the driver is rearmed after it and asks NextDue
              // again.
              timers_.Tick();
              driver_.Rearm();
            },
            this),
        sort_menu_(main_window_, [this] { return browser_.data(); }) {
    // The flows get the address of a member, so the dialog pointers that the openers store in
    // effects_ later are within their reach.
    if (flows != nullptr) flows->SetEffects(&effects_);
    RegisterStartup();
    RegisterWindows();
    RegisterTimers();
    FillSeams();
    FillOpeners(link_area.openers);
    WatchToolbar();
    parts.registry.hooks.refresh_catalogue_views = [this] { views_.RefreshViews(); };
    CatalogueCategories& categories = catalogue_parts.categories;
    // The capture copies the earlier handler before the assignment replaces it, so both run: the
    // browser first, then the earlier one. A node that arrives before the browser exists goes to
    // the earlier handler alone.
    categories.on_agency_node =
        [this, before = categories.on_agency_node](const CatalogueTreeNode& node) {
          if (browser_) browser_->AddAgencyNode(node);
          if (before) before(node);
        };
  }

  // browser_ reads as null once the window has been destroyed elsewhere, which rules out a second
  // delete. A browser with a parent is left to that parent.
  ~MediadbArea() override {
    // The browser is made before the main window first shows it; until then nobody owns it.
    if (browser_ && browser_->parentWidget() == nullptr) delete browser_.data();
  }

  MediadbWiring Wiring() {
    MediadbWiring w;
    w.views = &views_;
    w.user_fields = &user_fields_;
    w.timers = &timers_;
    w.view_sink = &effects_;
    w.set_next_id_flow_effects = [this](serverlink::IdFlowEffects* next) { effects_.next = next; };
    w.open_id_information = [this](const QString& short_id, const QString& id) {
      OpenIdInformation(short_id, id, false);
    };
    w.apply_search_to_lists = [this] {
      for (int slot : {0, 1, 3}) views_.ApplyCatalogueSearch(views_.search_text(), slot);
    };
    // SortByColumn has to come first: ApplySortMenu copies the view state as it finds it, so the
    // other order would publish the old sort.
    w.sort_by_column = [this](int column) {
      views_.SortByColumn(column);
      ApplySortMenu();
    };
    w.set_sort = [this](int field, bool ascending) {
      views_.state().sort_field = field;
      views_.state().ascending = ascending;
      ApplySortMenu();
    };
    w.delete_clip = [this](const std::optional<CatalogueGridModel::Clip>& clip) {
      deletion_.DeleteClip(clip);
    };
    return w;
  }

 private:
  // Built afresh at each call, so a dialog opened after the server's modes change gets the new
  // ones.
  IdModes Modes() const {
    IdModes m;
    const serverlink::ReplyHandlers& r = parts_.reply_handlers;
    m.long_id = r.LongIdMode();
    m.extended = r.LongTextMode();
    m.unicode = parts_.link.UnicodeMode();
    m.is_pal = parts_.settings.IsPal;
    // A length of zero or less counts as not known and becomes 8; a reported 32 stays 32.
    m.server_id_length = r.ServerIdLength() > 0 ? r.ServerIdLength() : 8;
    m.description_length = r.DescriptionMaxLength();
    m.agency_length = r.AgencyMaxLength();
    return m;
  }

  IdEditorSources Sources() const {
    return {parts_.settings, catalogue_parts_.categories, user_fields_, Modes()};
  }

  // Makes the key handler a window is given: the ID dialogs pass true for `text_entry`, the
  // browser false. Without shortcut keys in the wiring the handler answers false for each key.
  ChannelKeyHandler Keys(bool text_entry) {
    serverlink::ChannelShortcutKeys* keys = keys_;
    return [keys, text_entry](int key, Qt::KeyboardModifiers modifiers) {
      return keys != nullptr && keys->HandleQtKey(key, modifiers, text_entry);
    };
  }

  // Clears the last info request of the channels that have this ID loaded, looking only at those
  // bound to server windows 1 to 8. If window 3 is bound to channel 12 and that channel holds the
  // ID, channel 12's LastInfoRequestId is emptied; a window bound to 0 is skipped. IDs are
  // compared byte for byte, so a difference in padding is no match.
  void ForgetChannelInfo(const QByteArray& id) {
    for (int window = 1; window <= 8; ++window) {
      const int channel = parts_.bindings.ServerWindowChannel[static_cast<size_t>(window)];
      if (channel < 1 || channel > 32) continue;
      if (parts_.link.LoadedId(channel) == id) parts_.link.Link(channel).LastInfoRequestId.clear();
    }
  }

  // The one place that makes the browser. The start-up step, the window factory and the toolbar
  // all come through here, so they share one window; if it has been destroyed, the next call makes
  // another.
  CatalogueBrowserWindow* Browser() {
    if (browser_) return browser_;
    CatalogueBrowserDeps deps{catalogue_parts_.catalogue,
                              catalogue_parts_.categories,
                              views_,
                              parts_.settings,
                              deletion_,
                              parts_.clock};
    // Passed as a callback, not as a value, so the grid settings follow later changes to the
    // settings and the long text mode.
    deps.grid_settings = [this] {
      return CatalogueGridSettingsFrom(parts_.settings, parts_.reply_handlers.LongTextMode());
    };
    deps.today = [this] { return CatalogueDateFromWallClock(parts_.clock.WallClock()); };
    deps.extended_id_mode = [this] { return parts_.reply_handlers.LongTextMode(); };
    deps.keys = Keys(/*text_entry=*/false);
    deps.show_search_label = [this](bool shown) {
      parts_.main_window.SetSearchLabelVisible(shown);
    };
    // The browser is shown through the station, whose factory for kCatalogue returns this same
    // window.
    deps.show_window = [this] { parts_.main_window.OpenWindow(form::kCatalogue); };
    deps.open_search_box = [this] { parts_.main_window.OpenWindow(form::kSearch); };
    deps.open_id_information = [this](const QString& short_id, const QString& id) {
      OpenIdInformation(short_id, id, false);
    };
    deps.apply_sort_menu = [this] { ApplySortMenu(); };
    deps.sort_text = [this] {
      return mediadb::CatalogueSortText(views_.state().sort_field, parts_.settings);
    };
    // browser_ is set when the constructor has returned. A callback that runs during construction
    // still finds it null, and must not call Browser(), which would start a second window.
    browser_ = new CatalogueBrowserWindow(std::move(deps));
    browser_->hide();
    return browser_;
  }

  // Publishes the sort held in the view state, which is the source for the other copies: the
  // program tables, the menu checks and the status text. Call it after each change to that state.
  void ApplySortMenu() {
    station::ProgramTables& t = parts_.tables;
    t.CatalogueSortField = static_cast<std::int16_t>(views_.state().sort_field);
    t.CatalogueSortAscending = views_.state().ascending;
    mediadb::ApplyCatalogueSortMenu(views_.state().sort_field, views_.state().ascending,
                                    parts_.settings, sort_menu_);
  }

  void RegisterStartup() {
    station::AreaRegistry& r = parts_.registry;
    r.SetStartupOperation(op::kLoadCatalogueBrowser,
                          [this](station::StartupContext&) { Browser(); });
    // This step must run before the lists are loaded, as it replaces them all with blank ones. It
    // assigns into the existing member, so the pointer handed out in the wiring stays good.
    r.SetStartupOperation(op::kCreateIdDialogLists, [this](station::StartupContext&) {
      user_fields_ = UserFieldValueLists();
    });
    r.SetStartupOperation(op::kLoadUserFieldLists, [this](station::StartupContext&) {
      for (int n = 1; n <= kUserFieldCount; ++n) {
        // Titles are indexed from 1, like the fields. A blank file name is skipped and leaves that
        // field's list as it was.
        const QString name = parts_.settings.UserFieldTitleFiles[static_cast<size_t>(n)].trimmed();
        if (!name.isEmpty()) user_fields_.LoadUserFieldList(parts_.data_root.Map(name), n);
      }
    });
  }

  void RegisterWindows() {
    station::AreaRegistry& r = parts_.registry;
    // The factory ignores its index and returns the shared browser, making it if start-up has not
    // done so.
    r.RegisterWindow(
        {form::kCatalogue, 1, /*mdi_child=*/true, [this](int) -> QObject* { return Browser(); }});
    r.RegisterWindow({form::kSetFilter, 1, /*mdi_child=*/false, [this](int) -> QObject* {
                        FilterSettingsDeps deps{parts_.settings, parts_.settings_file_path,
                                                parts_.dialogs, parts_.clock,
                                                [this] { views_.RefreshViews(); }};
                        FilterSettingsDialog* dialog = FilterSettingsDialog::Open(
                            parts_.users, parts_.messages, std::move(deps), main_window_);
                        return dialog;
                      }});
  }

  void RegisterTimers() {
    station::AreaRegistry& r = parts_.registry;
    // Starting timeSB enables the refresh cycle; the registry's timer then stays running (the
    // console asks whether it runs) and the cycle keeps its due times on the clock.
    r.AddTimer(kRefreshTimer, 0, /*running_at_load=*/false, [this] {
      timers_.EnableRefreshTimer();
      driver_.Rearm();
      // The timer is slowed to 60000 ms, one minute, instead of being stopped as timeArkUpdate is
      // below, so that it still counts as running.
      if (foundation::LoopTimer* t = parts_.registry.Timer(kRefreshTimer))
        t->setInterval(kRefreshTimerIdleMs);
    });
    // Starting timeArkUpdate restarts the 2-second view update.
    r.AddTimer(kViewUpdateTimer, 0, /*running_at_load=*/false, [this] {
      // The registry's timer serves as a trigger here: it is stopped at once and the due time is
      // kept by timers_. The driver has to be rearmed afterwards, or it would go on waiting for
      // the earlier due time.
      parts_.registry.StopTimer(kViewUpdateTimer);
      timers_.RestartViewUpdate();
      driver_.Rearm();
    });
  }

  void FillSeams() {
    CatalogueViewSeams& s = views_.seams();
    // These seams test browser_ and do not call Browser(), so a refresh or a new title does not
    // create the window as a side effect.
    s.refresh_grid[0] = [this](bool focus_request) {
      if (browser_) browser_->Refresh(focus_request);
    };
    s.browser_title = [this](const QString& title) {
      if (browser_) browser_->SetTitle(title);
    };
    s.filter_status = [this](bool any_chosen) {
      if (browser_) browser_->SetFilterStatus(any_chosen);
    };
    const station::ProgramTables& t = parts_.tables;
    // The flags mean open at -1; any other value, 1 included, reads as closed. They are read from
    // the station's own tables at each call.
    s.media_list_open = [&t] { return t.MediaListOpen == -1; };
    s.package_builder_open = [&t] { return t.PackageBuilderOpen == -1; };
    s.shot_box_open = [&t] { return t.ShotBoxOpen == -1; };
  }

  // Each opener closes the open dialog of its kind, even one for another channel, then records the
  // new one in effects_ before showing it, so the flows' effects refer to the current dialog.
  void FillOpeners(serverlink::ChannelDialogOpeners* openers) {
    if (openers == nullptr) return;
    openers->load_id = [this](int channel) {
      if (effects_.load_id) effects_.load_id->close();
      auto* dialog = new LoadIdDialog(services_, channel, Keys(true), main_window_);
      effects_.load_id = dialog;
      Show(dialog);
    };
    openers->add_id = [this](int channel) {
      if (effects_.add_id) effects_.add_id->close();
      auto* dialog = new AddIdDialog(services_, Sources(), channel, parts_.tables.TimecodeEntryText,
                                     Keys(true), main_window_);
      effects_.add_id = dialog;
      Show(dialog);
    };
    openers->id_information = [this](const QString& id, const QString& long_id) {
      OpenIdInformation(id, long_id, true);
    };
    openers->sub_clip = [this](const QString& mark_in, const QString& mark_out, int channel,
                               const QString& parent_id) {
      // Closed before the new dialog is built, because the constructor writes the channel, parent
      // and marks into the one flow state both would share.
      if (effects_.sub_clip) effects_.sub_clip->close();
      SubClipOpening opening;
      opening.channel = channel;
      opening.mark_in = mark_in;
      opening.mark_out = mark_out;
      opening.parent_id = parent_id;
      // The caller passes just the short parent ID, so the long one is fetched from the link.
      // Outside channels 1 to 32 it stays empty.
      if (channel >= 1 && channel <= 32) opening.parent_long_id = parts_.link.LoadedLongId(channel);
      auto* dialog = new SubClipDialog(services_, Sources(), opening, Keys(true), main_window_);
      effects_.sub_clip = dialog;
      Show(dialog);
    };
  }

  // `from_menu` is true for the channels' opener and false for the browser and the wiring.
  void OpenIdInformation(const QString& short_id, const QString& id, bool from_menu) {
    if (effects_.id_info) effects_.id_info->close();
    auto* dialog =
        new IdInfoDialog(services_, Sources(), short_id, id, from_menu, Keys(true), main_window_);
    effects_.id_info = dialog;
    Show(dialog);
  }

  // The dialog has to be visible before it can be activated, so show comes first.
  static void Show(QWidget* dialog) {
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->setFocus();
  }

  // The browser's toolbar button (and the View entry of the Arkivo menu) act on every press.
  void WatchToolbar() {
    // The lookup happens once, at construction: a button or menu entry added later is not
    // connected, and a missing one is passed over.
    if (main_window_ == nullptr) return;
    if (auto* button = main_window_->findChild<QAbstractButton*>(QStringLiteral("cmdTB_7"))) {
      connect(button, &QAbstractButton::clicked, this, [this] { Browser()->ShowFromToolbar(); });
    }
    if (auto* view = main_window_->findChild<QAction*>(QStringLiteral("menuSBVIEW"))) {
      connect(view, &QAction::triggered, this, [this] { Browser()->ShowFromToolbar(); });
    }
  }

  // The declaration order is the construction order and matters: services_ takes commands_ and
  // own_flow_state_, and driver_ asks timers_ for its due time. Destruction runs in reverse, so
  // the driver goes before the timers it calls.
  serverlink::ServerLinkParts& parts_;
  CatalogueParts& catalogue_parts_;
  serverlink::ChannelShortcutKeys* keys_;
  QWidget* main_window_;
  serverlink::IdFlowState own_flow_state_;
  UserFieldValueLists user_fields_;
  CatalogueViews views_;
  LinkIdCommandPort commands_;
  IdDialogServices services_;
  CatalogueDeletion deletion_;
  CatalogueTimers timers_;
  foundation::ClockTimerDriver driver_;
  SortMenuView sort_menu_;
  IdDialogEffects effects_;
  QPointer<CatalogueBrowserWindow> browser_;
};

}  // namespace

MediadbWiring RegisterWithStation(serverlink::ServerLinkParts& parts,
                                  CatalogueParts& catalogue_parts,
                                  const serverlink::ServerLinkAreaWiring& link_area,
                                  serverlink::IdFlows* flows) {
  // The registry is the area's QObject parent and deletes it, so the pointer is not kept. Each
  // call would make another area with its own views and browser, hence one call per registry.
  auto* area = new MediadbArea(parts, catalogue_parts, link_area, flows);
  return area->Wiring();
}

}  // namespace mediadb
