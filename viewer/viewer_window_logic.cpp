/*
 * Runs the viewer window's behaviour behind two interfaces, one for the window and one for the
 * socket. Load reads the settings and opens the link; after that Tick does the timed work, and
 * NextDueMs says when it is next needed. Replies from the console enter through the Apply and
 * Store methods, which update the labels in state_ or the rows in rows_. Redraw renders the rows
 * of current_playlist_ into the grid, and Notify tells the window about changed state. The tables
 * and the grid layout come from ReloadViewerSettings, which has to run before rows can be drawn
 * with the console's columns and colours.
 */
#include "viewer/viewer_window_logic.h"

#include <QtDebug>
#include <cstring>

#include "console/foundation/settings_rules.h"
#include "console/rundown/event_record_text.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace viewer {

namespace {

// Key codes of the grid's KeyDown.
constexpr int kKeyPageUp = 33;
constexpr int kKeyPageDown = 34;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;

// Byte positions in a state reply: the flag at 0, four channels at 1 to 4, four times of 11
// characters at 5 to 48, the total at 49 to 59, four panel states at 60 to 63 and the edit flag at
// 64. The fields touch, so changing one size moves all that follow.
constexpr int kChannelStateFlagAt = 0;
constexpr int kChannelsAt = 1;
constexpr int kRemainingAt = 5;
constexpr int kTimeSize = 11;
constexpr int kTrtAt = 49;
constexpr int kStatesAt = 60;
constexpr int kEditFlagAt = 64;
constexpr std::size_t kKeptLogLines = 100;

// The cast keeps values above 127 from turning negative where char is signed. The index is not
// checked here; callers compare it with the size first.
std::uint8_t StateAt(QByteArrayView bytes, qsizetype i) {
  return static_cast<std::uint8_t>(bytes[i]);
}

QString Ansi(QByteArrayView bytes) { return platform::FromAnsi(bytes); }

}  // namespace

QString ViewerCaption(const QString& file_name) {
  return QStringLiteral("Quenby (%1) Version %2.%3")
      .arg(file_name)
      .arg(kViewerMajorVersion)
      .arg(kViewerMinorVersion);
}

ViewerWindowLogic::ViewerWindowLogic(const platform::Clock& clock,
                                     const platform::DataRoot& data_root,
                                     ViewerTransport& transport, ViewerWindowUi& ui,
                                     ViewerWindowOptions options)
    : clock_(clock),
      data_root_(data_root),
      ui_(ui),
      options_(options),
      client_(transport, *this, clock, data_root, options.client) {
  for (int n = 1; n <= kConsoleCount; ++n) {
    // These captions stand until Load puts the names from the settings file in their place.
    state_.connect_captions[static_cast<std::size_t>(n)] = QStringLiteral("Vortan %1").arg(n);
  }
}

// The scan starts at 1 to pass over the program name. "--data folder" takes up two arguments and
// "--data=folder" one; anything else makes the line count as not empty. A final "--data" without a
// folder simply ends the loop.
bool CommandLineIsEmpty(const QStringList& arguments) {
  // The data folder option belongs to the suite, not to the viewer's command line.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QStringLiteral("--data")) {
      ++i;
      continue;
    }
    if (argument.startsWith(QStringLiteral("--data="))) continue;
    return false;
  }
  return true;
}

QString ViewerWindowLogic::FilePath(const char16_t* name) const {
  return data_root_.Map(QString::fromUtf16(name));
}

// Timers are found by the text of their name. An unknown name answers false, just as a stopped
// timer does, so a misspelt name is easy to miss.
bool ViewerWindowLogic::TimerEnabled(const char* name) const {
  const std::pair<const char*, const foundation::ClockTimer*> timers[] = {
      {"timeStart", &time_start_},  {"timeBuffer", &time_buffer_}, {"timeUpdate", &time_update_},
      {"timeEdit", &time_edit_},    {"timeBeep", &time_beep_},     {"timeHome", &time_home_},
      {"timeResize", &time_resize_}};
  for (const auto& [timer_name, timer] : timers) {
    if (std::strcmp(timer_name, name) == 0) return timer->Enabled();
  }
  return false;
}

void ViewerWindowLogic::Load() {
  state_.caption = ViewerCaption(QString());
  current_playlist_ = 1;
  // The remote settings come first because the captions, the window position and the choice of
  // console below all depend on them.
  remote_ = LoadRemoteIni(FilePath(kRemoteIniName));
  for (int n = 1; n <= kConsoleCount; ++n) {
    state_.connect_captions[static_cast<std::size_t>(n)] = remote_.Console(n).Name;
  }
  ui_.PlaceWindow(remote_.Placement);
  // A console whose files are not downloaded uses the ones already on disk, so the tables and grid
  // are built here, before the link opens. With downloading on, the first request from Tick asks
  // for the settings instead.
  if (!remote_.Console(remote_.CurrentConsole).DownloadConfig) {
    ReloadViewerSettings();
    client_.SetSettingsReady();
  }
  client_.Connect();
  if (options_.command_line_empty) {
    wheel_hooked_ = true;
    ui_.SetWheelHooked(true);
  }
  const std::int64_t now = clock_.MonotonicMs();
  time_start_.Start(now);
  time_buffer_.Start(now);
  Notify();
}

// The clock is read once, so all timers are judged at the same moment. The client runs first, so
// that the timers below see the link state it leaves. Timers that repeat are started again when
// due; those that fire once are stopped.
void ViewerWindowLogic::Tick() {
  const std::int64_t now = clock_.MonotonicMs();
  client_.Tick(now);
  // This timer keeps retrying until the link is connected, then sends a single opening request and
  // stops.
  if (time_start_.Due(now)) {
    time_start_.Start(now);
    if (client_.transport().State() == LinkState::kConnected) {
      if (remote_.Console(remote_.CurrentConsole).DownloadConfig) {
        client_.SendViewerRequest(ViewerClient::RequestText(kCommandSettingsChunk), 0);
      } else {
        client_.SendViewerRequest(ViewerClient::RequestText(kCommandRefresh), current_playlist_);
      }
      time_start_.Stop();
    }
  }
  if (time_buffer_.Due(now)) {
    time_buffer_.Start(now);
    // The regular poll carries no request text, just the playlist number, and unlike the opening
    // request it does not look at the link state here.
    client_.SendViewerRequest({}, current_playlist_);
  }
  // One redraw serves all changes stored since the timer was started, which keeps a burst of rows
  // from causing a redraw for each.
  if (time_update_.Due(now)) {
    time_update_.Stop();
    Redraw();
  }
  if (time_edit_.Due(now)) {
    time_edit_.Start(now);
    state_.edit_visible = !state_.edit_visible;
    Notify();
  }
  // This is the second beep of an end warning; EndWarning gives the first and starts the timer.
  if (time_beep_.Due(now)) {
    time_beep_.Stop();
    ui_.Beep();
  }
  // Finishes a click on the heading row, started in GridMouseDown, by going back to the first data
  // row.
  if (time_home_.Due(now)) {
    time_home_.Stop();
    ViewerGridSurface& grid = ui_.Grid();
    grid.SetTopRow(1);
    grid.SetRowAndSelection(1, 1);
    Redraw();
  }
  if (time_resize_.Due(now)) time_resize_.Stop();
}

// Gives the earliest due time among the client and the timers. A new timer must be added here as
// well as in Tick and TimerEnabled; left out here, it would fire late, when something else happens
// to be due.
std::int64_t ViewerWindowLogic::NextDueMs() const {
  std::int64_t due = client_.NextDueMs();
  for (const foundation::ClockTimer* t : {&time_start_, &time_buffer_, &time_update_, &time_edit_,
                                          &time_beep_, &time_home_, &time_resize_}) {
    due = foundation::EarlierDue(due, t->DueMs());
  }
  return due;
}

void ViewerWindowLogic::ChooseConsole(int console) {
  if (console < 1 || console > kConsoleCount) return;
  // The number is set before Connect below, since CurrentConsoleAddress follows it.
  remote_.CurrentConsole = console;
  SaveRemoteIni(FilePath(kRemoteIniName), remote_);
  // The old link is dropped before the tables are rebuilt for the newly chosen console.
  client_.ResetLink();
  if (!remote_.Console(console).DownloadConfig) {
    ReloadViewerSettings();
    client_.SetSettingsReady();
  }
  client_.Connect();
  // Takes down the sign that ShowCommunicationError put up, as that error belonged to the earlier
  // link.
  state_.com_visible = false;
  ChoosePlaylist(1);
  // The timer stops after its opening request, so without this restart the new console would not
  // be sent one.
  time_start_.Start(clock_.MonotonicMs());
  Notify();
}

void ViewerWindowLogic::ChoosePlaylist(int playlist) {
  if (!PanelChannelMap::ValidPlaylist(playlist)) return;
  current_playlist_ = playlist;
  // The next state reply writes all four panels anew.
  for (int panel = 1; panel <= 4; ++panel) panels_.SetChannel(playlist, panel, 0);
  // The rows are cleared and drawn at once, so the grid is blank and shows nothing stale while the
  // refresh request is under way.
  rows_.ClearViewerPlaylist(playlist);
  Redraw();
  client_.SendViewerRequest(ViewerClient::RequestText(kCommandRefresh), playlist);
  Notify();
}

void ViewerWindowLogic::ShowServerSettings() { ui_.ShowConsoleListDialog(); }

void ViewerWindowLogic::SaveScreenPosition() {
  remote_.Placement = ui_.WindowPlacement();
  SaveRemoteIni(FilePath(kRemoteIniName), remote_);
  ui_.ShowMessage({QStringLiteral("Screen Saved"),
                   QStringLiteral("The screen position has been saved."),
                   ViewerMessage::Icon::kInformation});
}

// Slot 0 of the entries is not used. The entries are stored and saved, but the running link is not
// touched from here.
void ViewerWindowLogic::SaveConsoleList(
    const std::array<ViewerConsole, kConsoleCount + 1>& entries) {
  for (int n = 1; n <= kConsoleCount; ++n) {
    const ViewerConsole& e = entries[static_cast<std::size_t>(n)];
    StoreConsoleListEntry(remote_, n, e.Name, e.Address, e.DownloadConfig);
  }
  SaveRemoteIni(FilePath(kRemoteIniName), remote_);
}

void ViewerWindowLogic::Exit() { ui_.RequestExit(); }

void ViewerWindowLogic::QueryUnload() {
  wheel_hooked_ = false;
  ui_.SetWheelHooked(false);
}

void ViewerWindowLogic::GridKeyDown(int key) {
  ViewerGridSurface& grid = ui_.Grid();
  switch (key) {
    case kKeyHome:
      grid.SetTopRow(1);
      grid.SetRowAndSelection(1, 1);
      Redraw();
      break;
    case kKeyEnd: {
      // Asks for the last row and reads the result back, because a grid may stop earlier to keep
      // its last page full: with 100 rows and 40 visible it would stop at 60. The selection then
      // goes to the row that is really on top.
      grid.SetTopRow(grid.RowCount() - 1);
      const int top = grid.TopRow();
      grid.SetRowAndSelection(top, top);
      Redraw();
      break;
    }
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyUp:
    case kKeyDown:
      // These keys do not move anything here; the redraw fills whatever rows are on view.
      Redraw();
      break;
    default:
      break;
  }
}

void ViewerWindowLogic::GridMouseDown(int mouse_row) {
  // Row 0 is the heading. The jump to the top waits for the timer and is carried out in Tick.
  if (mouse_row == 0) time_home_.Start(clock_.MonotonicMs());
  Redraw();
}

void ViewerWindowLogic::GridMouseMoveWithLeftButton(int mouse_row) {
  // Moves within the same row are dropped, so a drag redraws once for each change of row.
  if (mouse_row == drag_row_) return;
  Redraw();
  drag_row_ = mouse_row;
}

void ViewerWindowLogic::GridScrolled() { Redraw(); }

QString ViewerWindowLogic::GridToolTip(int row, int column) const {
  // The kind comes from the layout, but the bounds check below uses the grid. A grid column with
  // no layout entry therefore goes on with kind -1.
  const int kind = column >= 0 && column < static_cast<int>(layout_.columns.size())
                       ? layout_.columns[static_cast<std::size_t>(column)].kind
                       : -1;
  ViewerGridSurface& grid = ui_.Grid();
  if (row < 0 || row >= grid.RowCount() || column < 0 || column >= grid.ColumnCount()) return {};
  return ViewerGridToolTip(tables_.grid, row, kind, grid.CellText(row, column));
}

void ViewerWindowLogic::Redraw() {
  const ViewerRenderContext context{rows_, tables_, panels_};
  // When the renderer returns no total, the one already shown is kept.
  if (std::optional<QString> total =
          RenderViewerGrid(ui_.Grid(), context, current_playlist_, false)) {
    state_.sel_total = *total;
  }
  Notify();
}

ViewerResizeLayout ViewerWindowLogic::Resized(int width, int height) {
  time_resize_.Start(clock_.MonotonicMs());
  return ResizeViewerLayout(width, height);
}

void ViewerWindowLogic::MouseWheel(int keys, int rotation, int x, int y,
                                   const std::vector<WheelControl>& controls) {
  (void)keys;
  // Takes the first visible grid under the pointer. Other controls there are passed over, so one
  // lying above a grid does not block it. With no grid found, the caption shows the direction,
  // "Down" for a negative rotation.
  for (const WheelControl& control : controls) {
    if (!control.visible || !IsPointInWindow(control.rect, x, y)) continue;
    if (control.is_grid) {
      ScrollGridByWheel(ui_.Grid(), rotation);
      GridScrolled();
      return;
    }
  }
  state_.caption = QStringLiteral("Form Scroll ") +
                   (rotation < 0 ? QStringLiteral("Down") : QStringLiteral("Up"));
  Notify();
}

QString ViewerWindowLogic::CurrentConsoleAddress() const {
  return remote_.Console(remote_.CurrentConsole).Address;
}

void ViewerWindowLogic::SetDurRem(int panel, const QString& caption) {
  LabelState& label = state_.panels[static_cast<std::size_t>(panel)].dur_rem;
  // An unchanged time ends here, so repeated replies within the same moment do not run the warning
  // check again.
  if (label.caption == caption) return;
  label.caption = caption;
  EndWarning(panel);
}

// Expects a time such as "00:00:08:15". The first five characters must be zero hours and minutes,
// and the two at position 6 give 8 seconds. With a warning time of 10, 8 < 10 sets the warning
// colour, whereas exactly 10 does not.
void ViewerWindowLogic::EndWarning(int panel) {
  LabelState& label = state_.panels[static_cast<std::size_t>(panel)].dur_rem;
  const double seconds = foundation::LeadingNumber(label.caption.mid(6, 2));
  if (label.caption.left(5) == QStringLiteral("00:00") &&
      seconds < tables_.console.EndWarning(current_playlist_)) {
    // The colour doubles as the record that the warning has been given, so the beep comes on
    // entering the warning period and not at each new time.
    if (label.colour != kEndWarningColour) {
      label.colour = kEndWarningColour;
      ui_.Beep();
      time_beep_.Start(clock_.MonotonicMs());
    }
  } else if (label.colour != kPanelOnColour) {
    label.colour = kPanelOnColour;
  }
}

// Applies one state reply in two stages: first all fields are copied out with length checks, then
// the panels are updated. A short reply does not fail; missing channels and states read as 0 and
// missing times as empty.
void ViewerWindowLogic::ApplyViewerChannelStates(int playlist, QByteArrayView data) {
  if (!PanelChannelMap::ValidPlaylist(playlist)) return;
  const qsizetype size = data.size();
  // A 1 here makes the viewer ask for the next row, so rows are fetched one request at a time.
  if (size > kChannelStateFlagAt && StateAt(data, kChannelStateFlagAt) == 1) {
    client_.SendViewerRequest(ViewerClient::RequestText(kCommandNextRow), playlist);
  }
  std::array<int, 5> channels{};
  std::array<QString, 5> remaining;
  for (int panel = 1; panel <= 4; ++panel) {
    const auto p = static_cast<std::size_t>(panel);
    const qsizetype channel_at = kChannelsAt + panel - 1;
    channels[p] = channel_at < size ? StateAt(data, channel_at) : 0;
    const qsizetype time_at = kRemainingAt + (panel - 1) * kTimeSize;
    if (time_at < size)
      remaining[p] = Ansi(data.sliced(time_at, std::min<qsizetype>(kTimeSize, size - time_at)));
  }
  // The total needs at least two of its characters to be used; otherwise it shows as zero time.
  state_.trt_total = size > kTrtAt + 1
                         ? Ansi(data.sliced(kTrtAt, std::min<qsizetype>(kTimeSize, size - kTrtAt)))
                         : kZeroTime;
  std::array<int, 5> tally{};
  // The panel states are taken when all four are present, and values other than 1 and 2 count as
  // 0.
  if (size > kStatesAt + 3) {
    for (int panel = 1; panel <= 4; ++panel) {
      const int value = StateAt(data, kStatesAt + panel - 1);
      tally[static_cast<std::size_t>(panel)] = value == 1 || value == 2 ? value : 0;
    }
  }
  const bool editing = size > kEditFlagAt && StateAt(data, kEditFlagAt) == 1;

  const std::int32_t on_air = tables_.grid.StatusColours[rundown::kStatusPriOnAir].Background;
  const std::int64_t now = clock_.MonotonicMs();
  for (int panel = 1; panel <= 4; ++panel) {
    const auto p = static_cast<std::size_t>(panel);
    PanelLabels& labels = state_.panels[p];
    const int channel = channels[p];
    if (channel == 0) {
      panels_.SetChannel(playlist, panel, 0);
      // The caption shows whether the panel is already disabled, so this work is done once and not
      // for each reply.
      if (labels.zyrk.caption != kDisabledPanel) {
        labels.zyrk.caption = kDisabledPanel;
        // This must come before the colours are set, because it can run EndWarning, which
        // recolours the same label.
        SetDurRem(panel, kZeroTime);
        labels.id.caption.clear();
        labels.zyrk.colour = labels.dur_rem.colour = labels.id.colour = kPanelOffColour;
        time_update_.Start(now);
      }
      continue;
    }
    // ChoosePlaylist sets the stored channels to 0, so the first reply with a channel after it
    // enters here and writes the label and colours again.
    if (panels_.Channel(playlist, panel) != channel) {
      panels_.SetChannel(playlist, panel, channel);
      labels.zyrk.caption = tables_.console.ChannelLabel(channel);
      labels.zyrk.colour = labels.dur_rem.colour = labels.id.colour = kPanelOnColour;
      time_update_.Start(now);
    }
    SetDurRem(panel, remaining[p]);
    // State 2 gives the looping colour and state 1 the on-air colour, taken from the grid's status
    // table so that panel and rows match.
    const std::int32_t colour =
        tally[p] == 2 ? kLoopingColour : (tally[p] == 1 ? on_air : kPanelOnColour);
    if (labels.zyrk.colour != colour) labels.zyrk.colour = colour;
  }
  if (editing) {
    // A running timer is left alone; starting it again at every reply would keep pushing its due
    // time back, and the edit sign might never blink.
    if (!time_edit_.Enabled()) time_edit_.Start(now);
  } else {
    time_edit_.Stop();
    // The timer may stop while the sign is showing, so it is hidden explicitly.
    state_.edit_visible = false;
  }
  Notify();
}

void ViewerWindowLogic::ApplyViewerConsoleInfo(QByteArrayView data) {
  // The reply is a list separated by zero bytes: the file name first, then the ids of panels 1 to
  // 4. If it is shorter, the remaining panels keep their ids.
  const QList<QByteArray> fields = data.toByteArray().split('\0');
  const QString caption = ViewerCaption(Ansi(fields.value(0)));
  if (state_.caption != caption) state_.caption = caption;
  for (int panel = 1; panel <= 4; ++panel) {
    if (panel >= fields.size()) break;
    LabelState& id = state_.panels[static_cast<std::size_t>(panel)].id;
    const QString text = Ansi(fields[panel]);
    if (id.caption != text) id.caption = text;
  }
  Notify();
}

bool ViewerWindowLogic::StoreRow(int playlist, int row, QByteArrayView record) {
  // A record cut short would blank a row that is shown; the row waits for its next change.
  if (record.size() < rundown::kRecordSizeAnsi) {
    Log(QStringLiteral("Row %1 of playlist %2 came with %3 of its %4 characters and was not stored")
            .arg(row)
            .arg(playlist)
            .arg(record.size())
            .arg(rundown::kRecordSizeAnsi));
    return false;
  }
  return rows_.StoreViewerEvent(playlist, row, record);
}

// A changed row that is on screen is drawn at once; any other is left to the update timer.
void ViewerWindowLogic::StoreChangedRow(int playlist, int row, QByteArrayView record) {
  StoreRow(playlist, row, record);
  const std::int64_t now = clock_.MonotonicMs();
  time_update_.Start(now);
  if (playlist != current_playlist_) return;
  ViewerGridSurface& grid = ui_.Grid();
  // Starts below the heading and stops at the first row out of view. RowData links a grid row to
  // its playlist row, so the match is made on that and not on the grid's own row number.
  for (int r = std::max(grid.TopRow(), 1); r < grid.RowCount() && grid.RowIsVisible(r); ++r) {
    if (grid.RowData(r) == row) {
      // The redraw that follows covers the change, so the pending one is cancelled.
      time_update_.Stop();
      Redraw();
      return;
    }
  }
}

void ViewerWindowLogic::StoreRequestedRow(int playlist, int row, QByteArrayView record) {
  StoreRow(playlist, row, record);
  if (playlist == current_playlist_) Redraw();
}

// The order is fixed: the layout is built from the new tables, the grid is prepared from the
// layout, and the selection is set last because preparing may replace the grid's contents.
void ViewerWindowLogic::ReloadViewerSettings() {
  ReloadViewerTables(tables_, FilePath(kConsoleSettingsName), FilePath(kConsoleGridName),
                     [this](const QString& line) { Log(line); });
  layout_ = BuildViewerGridLayout(tables_.grid);
  ui_.PrepareGrid(layout_);
  ui_.Grid().SetRowAndSelection(1, 1);
}

void ViewerWindowLogic::ShowCommunicationError() {
  ui_.ShowMessage({QStringLiteral("Communication Error"),
                   QStringLiteral("A communication error with the server has occurred.  Please "
                                  "restart this program"),
                   ViewerMessage::Icon::kExclamation});
  state_.com_visible = true;
  Notify();
}

void ViewerWindowLogic::Log(const QString& line) {
  qInfo().noquote() << line;
  log_ << line;
  // Trimming after the append keeps the newest lines: the 101st pushes out the oldest.
  if (static_cast<std::size_t>(log_.size()) > kKeptLogLines) log_.removeFirst();
}

}  // namespace viewer
