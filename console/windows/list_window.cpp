/*
 * Holds the common part of a list window: its tie to a device, its labels and marks, and the
 * saving and loading of its list. The window number selects an entry in shared tables, so Device
 * and Channel read the current binding on each call rather than a copy. The label and mark setters
 * store into state_ and then ask the view to paint; other ListWindow methods build rows from that
 * state. List files go through a chooser that answers by callback, then through WriteList or
 * ReadList, with failures shown in a message box.
 */
#include "console/windows/list_window.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/foundation/station/file_failure.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/playlist_window_commands.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/windows/virtual_sub_clip_file.h"
#include "platform/atomic_file.h"

namespace windows {
namespace {

// The number the file services give a file that ends before its lines do.
constexpr int kInputPastEnd = 62;

// The shared tables are indexed by window number, so Device, Channel and SetDevice ask here before
// touching them.
bool ValidListWindow(int number) { return number >= 1 && number <= 8; }

}  // namespace

// Minutes to add to standard local time to reach UTC, hence the minus sign: an offset of -18000
// seconds gives 300, and +3600 gives -60. Daylight saving is left out.
int SystemStandardBias() {
  const QDateTime now = QDateTime::currentDateTime();
  return -QTimeZone::systemTimeZone().standardTimeOffset(now) / 60;
}

int ListWindowsShared::StandardBias() const {
  return standard_bias ? standard_bias() : SystemStandardBias();
}

QString ListFailureText(const QString& description, int number) {
  return station::FailureBoxText(description, number);
}

ListWindow::ListWindow(ListKind kind, int number, ListServices& services, ListWindowView& view)
    : kind_(kind), number_(number), services_(services), s_(services.s), view_(view) {
  state_.grid = ListGrid(kind);
}

bool ListWindow::IsPal() const { return s_.settings.IsPal; }

// Lets time codes be compared as plain numbers; under PAL, 00:00:10:00 counts 250 frames.
int ListWindow::Frames(const QString& timecode) const {
  return static_cast<int>(foundation::TimecodeToFrameCount(IsPal(), timecode.trimmed()));
}

// A segment window's device is its server channel, a digitise window's is its VTR. 0 means none
// and lies outside the ranges that start at 1 in DeviceLabel and DeviceTimecode.
int ListWindow::Device() const {
  if (!ValidListWindow(number_)) return 0;
  const auto n = static_cast<size_t>(number_);
  return kind_ == ListKind::kSegment ? s_.bindings.SegmentWindowChannel[n]
                                     : services_.lists.DigitiseWindowVtr()[n];
}

// For a digitise window this is the channel recorded to, not the VTR: with VTR 2 recording to
// channel 1, Device gives 2 and Channel gives 1.
int ListWindow::Channel() const {
  if (!ValidListWindow(number_)) return 0;
  const auto n = static_cast<size_t>(number_);
  return kind_ == ListKind::kSegment ? s_.bindings.SegmentWindowChannel[n]
                                     : services_.lists.DigitiseWindowChannel[n];
}

// Rebinds only the VTR of a digitise window; its channel entry stays as it was.
void ListWindow::SetDevice(int device) {
  if (!ValidListWindow(number_)) return;
  const auto n = static_cast<size_t>(number_);
  const auto value = static_cast<std::int16_t>(device);
  if (kind_ == ListKind::kSegment) {
    s_.bindings.SegmentWindowChannel[n] = value;
  } else {
    services_.lists.DigitiseWindowVtr()[n] = value;
  }
}

QString ListWindow::DeviceLabel(int device) const {
  if (kind_ == ListKind::kSegment) {
    if (device < 1 || device > 32) return {};
    return s_.settings.ServerChannelSettings[static_cast<size_t>(device)].Label;
  }
  if (device < 1 || device > 16) return {};
  return s_.settings.VtrSettings[static_cast<size_t>(device)].Label;
}

QString ListWindow::DeviceTimecode() const {
  const int device = Device();
  if (kind_ == ListKind::kSegment) {
    if (device < 1 || device > 32) return {};
    return s_.link.Link(device).CurrentTimecode;
  }
  return services_.lists.vtrs.Timecode(device);
}

// The ID is more than a caption: ValidateRow refuses a segment row that bears it, and WriteList
// hands it to the file writer.
void ListWindow::SetIdLabel(const QString& text) {
  state_.id = text;
  Paint(ListWindowView::kLabels);
}

// Rows that AddEntry and Split make afterwards take this description; existing rows keep theirs.
void ListWindow::SetDescriptionLabel(const QString& text) {
  state_.description = text;
  Paint(ListWindowView::kLabels);
}

void ListWindow::SetMarkIn(const QString& timecode) {
  state_.mark_in = timecode;
  Paint(ListWindowView::kLabels);
}

void ListWindow::SetMarkOut(const QString& timecode) {
  state_.mark_out = timecode;
  Paint(ListWindowView::kLabels);
}

void ListWindow::SetTimecodeDisplay(const std::array<QString, 4>& pieces) {
  if (pieces == state_.timecode) return;
  state_.timecode = pieces;
  Paint(ListWindowView::kLabels);
}

void ListWindow::SetDeviceLabel(const QString& text) {
  state_.device_label = text;
  Paint(ListWindowView::kLabels);
}

void ListWindow::SetUpGrid() {
  // The long-ID width is the one of this moment: a grid set up earlier keeps its width.
  state_.grid.SetUp(s_.replies.LongIdMode(), s_.settings.HarnowEnabled);
  Paint(ListWindowView::kGrid);
}

void ListWindow::Warn(const QString& text) {
  s_.dialogs.ShowMessage({list_text::kWarning, text, station::BoxIcon::kWarning});
}

void ListWindow::ShowFailure(const QString& description, int number) {
  s_.dialogs.ShowMessage(
      {list_text::kError, ListFailureText(description, number), station::BoxIcon::kCritical});
}

// --- List files -------------------------------------------------------------------------------

void ListWindow::SaveListDialog(std::function<void(bool saved)> done) {
  // Lets callers pass no callback and gives the ways out below one place to report through. It
  // captures done alone, so it can still run after the window is gone.
  auto finish = [done](bool saved) {
    if (done) done(saved);
  };
  if (!services_.lists.choose_file) {
    finish(false);
    return;
  }
  const ListFileChoice choice{true, list_text::kSaveTitle, list_text::kVirtualSubClips,
                              QStringLiteral("*.vsc")};
  // The chooser may answer after this window is destroyed. The weak pointer tells so, and it has
  // to be tested before any member is used.
  std::weak_ptr<int> alive = alive_;
  services_.lists.choose_file(choice, [this, alive, finish](std::optional<QString> path) {
    if (alive.expired() || !path) {
      finish(false);
      return;
    }
    QString error;
    int number = 0;
    if (!WriteList(*path, &error, &number)) {
      ShowFailure(error, number);
      finish(false);
      return;
    }
    // Cleared only after a good write, so a failed save does not make a changed list look saved.
    list_changed_ = false;
    finish(true);
  });
}

void ListWindow::OpenListDialog() {
  if (!services_.lists.choose_file) return;
  const ListFileChoice choice{false, list_text::kOpenTitle, list_text::kVirtualSubClips,
                              QStringLiteral("*.vsc")};
  // The open reads with the automatic IDs asked for now, whatever another window asks meanwhile.
  const bool auto_id = kind_ == ListKind::kSegment && services_.lists.AutoIdOnOpen;
  std::weak_ptr<int> alive = alive_;
  services_.lists.choose_file(choice, [this, alive, auto_id](std::optional<QString> path) {
    if (alive.expired() || !path) return;
    QString error;
    int number = 0;
    if (!ReadList(*path, auto_id, &error, &number)) {
      ShowFailure(error, number);
      return;
    }
    list_changed_ = false;
  });
}

bool ListWindow::WriteList(const QString& path, QString* error, int* number) {
  const QByteArray bytes = WriteVscList(state_.grid, state_.id, state_.description,
                                        services_.lists.StandardBias(), s_.link.UnicodeMode());
  std::string why;
  if (platform::WriteFileAtomically(path.toStdString(), bytes.toStdString(), &why)) return true;
  if (error != nullptr) *error = QString::fromStdString(why);
  if (number != nullptr) *number = station::FileFailureNumber(path, true);
  return false;
}

bool ListWindow::ReadList(const QString& path, bool auto_id, QString* error, int* number) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error != nullptr) *error = file.errorString();
    if (number != nullptr) *number = station::FileFailureNumber(path, false);
    return false;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  VscReadOptions options;
  options.kind = kind_;
  options.is_pal = IsPal();
  options.reader_bias = services_.lists.StandardBias();
  options.auto_id = auto_id && kind_ == ListKind::kSegment;
  options.next_id = next_id_;
  options.server_id_length = s_.replies.ServerIdLength();
  VscListRead read = ReadVscList(bytes, options);
  if (!read.ok) {
    // The list stays as it was: nothing of a damaged file reaches the grid.
    if (error != nullptr) *error = read.error;
    if (number != nullptr) *number = kInputPastEnd;
    return false;
  }
  // The layout is set up again for the ID mode of this moment before the rows go in. A file with
  // no rows leaves the grid as SetUp made it.
  state_.grid.SetUp(s_.replies.LongIdMode(), s_.settings.HarnowEnabled);
  if (!read.rows.empty()) state_.grid.ReplaceRows(std::move(read.rows));
  // The ID went in with the options and is taken back only on success, so a failed load uses up no
  // automatic IDs.
  next_id_ = read.next_id;
  state_.grid.SetCurrent(1, kind_ == ListKind::kSegment ? list_col::kId : list_col::kStart);
  Paint(ListWindowView::kGrid);
  return true;
}

}  // namespace windows
