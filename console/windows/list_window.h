#pragma once

// The list side of a segment window (frmPgmSeg, a server channel's virtual sub-clips) or a
// digitise window (frmVTRDIG, pieces of tape from a VTR): the grid and the labels the list
// commands read and write, and the commands themselves, one family of two members:
//   - the grid's set-up and its row boxes;
//   - rows made from the marks, and the split of the loaded clip (segment lists);
//   - row validation, the start of a row's sub-clip (segment) or new ID (digitise);
//   - the ".vsc" list files with their open and save dialogs;
//   - the six soft-menu buttons on their six pages.
// The host window owns one ListWindow and paints its state(); the digitise window's host is
// the VTR windows' area, which composes a ListWindow of kind kDigitise.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "console/windows/list_grid.h"
#include "console/windows/server_window_services.h"
#include "console/windows/vtr_seams.h"

namespace windows {

// The list commands' file dialog (CommonDialog1): "*.vsc", no extension added to a name typed
// without one; the open dialog does not demand that the file exist.
struct ListFileChoice {
  bool save = false;
  QString title;
  QString description;  // "Virtual Sub Clips"
  QString pattern;      // "*.vsc"
};
using ListFileChooser =
    std::function<void(const ListFileChoice& choice, std::function<void(std::optional<QString>)>)>;

// RowInfoRequest: what the row information dialog (frmVDINFO) opens on.
struct RowInfoRequestValue {
  std::int16_t Kind = 0;  // 0 segment list, 1 digitise list
  std::int16_t Window = 0;
  std::int16_t Column = 0;
};

// Console-wide values of the list windows, and the seams the composed console fills. A seam
// left empty does nothing (no dialog: a file command ends as if cancelled).
struct ListWindowsShared {
  std::int16_t SegmentPopupWindow = 0;
  std::int16_t DigitisePopupWindow = 0;
  RowInfoRequestValue RowInfoRequest;
  // The open commands set it just before their dialog; an open reads the value it had then.
  bool AutoIdOnOpen = false;
  // The kill date last confirmed in the row information dialog.
  QString DigitiseKillDate;
  // DigitiseWindowChannel: the server channel each digitise window records to.
  std::array<std::int16_t, 9> DigitiseWindowChannel{};
  // DigitiseWindowVtr: the VTR windows' table when composed (else the lists keep their own).
  std::array<std::int16_t, 9>* digitise_window_vtr = nullptr;
  std::array<std::int16_t, 9> own_digitise_window_vtr{};

  // The system's standard time-zone bias in minutes (universal time = local time + bias),
  // daylight saving left out. The system's own zone when empty.
  std::function<int()> standard_bias;
  ListFileChooser choose_file;
  // frmVDINFO on RowInfoRequest.
  std::function<void()> open_row_info;
  // The VTRs of the digitise windows.
  VtrSeams vtrs;
  // The main window's pop-up of a list grid ("menuZyrkPop" or "menuVTRPop") over the window.
  std::function<void(ListKind kind, int window)> show_row_popup;

  std::array<std::int16_t, 9>& DigitiseWindowVtr() {
    return digitise_window_vtr != nullptr ? *digitise_window_vtr : own_digitise_window_vtr;
  }
  int StandardBias() const;
};

struct ListServices {
  ServerWindowServices& s;
  ListWindowsShared& lists;
};

// The system's standard bias (the zone's offset from universal time without daylight saving).
int SystemStandardBias();

// What a list window shows that the list commands write.
struct ListWindowState {
  QString id;           // lblID (the parent ID of a segment window)
  QString description;  // lblDes
  QString mark_in = QStringLiteral("00:00:00;00");
  QString mark_out = QStringLiteral("00:00:00;00");
  QString device_label;         // lblZyrk / lblVTR
  std::array<QString, 7> menu;  // lblMenu(0..6)
  std::array<QString, 4> timecode{QStringLiteral("00:"), QStringLiteral("00:"),
                                  QStringLiteral("00;"), QStringLiteral("00")};
  ListGrid grid;
};

class ListWindowView {
 public:
  enum Part : unsigned {
    kLabels = 1u << 0,  // ID, description, marks, device label, time code
    kMenu = 1u << 1,
    kGrid = 1u << 2,  // cells, current cell, row boxes
    kAll = 0xFFFFFFFFu,
  };
  virtual ~ListWindowView() = default;
  virtual void ShowList(unsigned parts) = 0;
};

// The system's texts of the list commands.
namespace list_text {
inline const QString kWarning = QStringLiteral("Warning!");
inline const QString kValidId = QStringLiteral("Please enter a valid ID!");
inline const QString kSameAsParent =
    QStringLiteral("ID name cannot be the same as the parent.  Please enter a different name.");
inline const QString kBadTimecode =
    QStringLiteral("Bad time code.  Please check your Mark In and Out points.");
inline const QString kZeroDuration =
    QStringLiteral("The duration must be greater than 00:00:00;00.");
inline const QString kSomAfterEom = QStringLiteral("The SOM cannot be greater than the EOM.");
inline const QString kSomBeforeParent =
    QStringLiteral("The SOM is invalid.  It starts before the parents SOM.");
inline const QString kEomAfterParent =
    QStringLiteral("The EOM is invalid.  It ends after the parents EOM.");
inline const QString kBeforePreRoll =
    QStringLiteral("The SOM must be greater than the VTR pre-roll time.");
inline const QString kSplitLimit =
    QStringLiteral("The split command is limited to 100 Sub Clips.  100 Sub Clips have been made.");
inline const QString kLoadIdFirst =
    QStringLiteral("A valid ID must be loaded before opening a Virtual Sub Clip file.");
inline const QString kVirtualSubClips = QStringLiteral("Virtual Sub Clips");
inline const QString kSaveTitle = QStringLiteral("Save Virtual Sub Clip File");
inline const QString kOpenTitle = QStringLiteral("Open Virtual Sub Clip File");
inline const QString kError = QStringLiteral("Error");
}  // namespace list_text

// "Error! ( description ) ( number )": the list commands' failure box.
QString ListFailureText(const QString& description, int number);

// The seven captions of a soft-menu page (0..6 of lblMenu); `device_page_start` and
// `device_label` serve the device page (page 2). Empty texts for a page outside 1..6.
std::array<QString, 7> ListMenuCaptions(ListKind kind, int page, int device_page_start,
                                        const std::function<QString(int)>& device_label,
                                        const std::array<QString, 6>& split_durations);

class ListWindow {
 public:
  ListWindow(ListKind kind, int number, ListServices& services, ListWindowView& view);

  ListKind kind() const { return kind_; }
  int number() const { return number_; }
  const ListWindowState& state() const { return state_; }
  ListGrid& grid() { return state_.grid; }
  const ListGrid& grid() const { return state_.grid; }
  bool IsPal() const;

  // The window's device: a segment window's server channel (SegmentWindowChannel) or a
  // digitise window's VTR (DigitiseWindowVtr); and the server channel it works on
  // (SegmentWindowChannel or DigitiseWindowChannel).
  int Device() const;
  int Channel() const;
  void SetDevice(int device);
  // The device's current time code (the channel's CurrentTimecode, the VTR's time code).
  QString DeviceTimecode() const;

  // Per-window state of the list module.
  std::int16_t MenuPage() const { return menu_page_; }
  std::int16_t DevicePageStart() const { return device_page_start_; }
  const QString& NextId() const { return next_id_; }
  void SetNextId(const QString& id) { next_id_ = id; }
  bool ListChanged() const { return list_changed_; }
  void SetListChanged(bool changed) { list_changed_ = changed; }
  const QString& SplitPosition() const { return split_position_; }
  void SetSplitPosition(const QString& position) { split_position_ = position; }

  // The labels the window's own handlers and the link write.
  void SetIdLabel(const QString& text);
  void SetDescriptionLabel(const QString& text);
  void SetMarkIn(const QString& timecode);
  void SetMarkOut(const QString& timecode);
  void SetTimecodeDisplay(const std::array<QString, 4>& pieces);
  void SetDeviceLabel(const QString& text);

  // --- Grid and row boxes ---
  // SetUpSegmentGrid / SetUpDigitiseGrid.
  void SetUpGrid();
  // SyncSegmentRowChecks / SyncDigitiseRowChecks: the boxes follow the grid.
  void SyncRowChecks() { Paint(ListWindowView::kGrid); }

  // --- Rows ---
  // AddSegmentEntry / AddDigitiseEntry: a row from the marks under `id`, the list sorted and
  // the new row made current.
  void AddEntry(const QString& id);
  // The add key and the Mark page's Add: the marks checked (a segment list only against a
  // parent that ends after it starts, and not without a series), the list marked changed, the
  // series advanced and a row added under its new ID.
  void AddFromMarks();
  // SplitIntoSegments: consecutive pieces of the loaded clip from SplitPosition, at most 100.
  void Split(const QString& duration);
  // The duration of a row from its marks: across midnight in a segment list, zero for a
  // negative difference in a digitise list.
  QString RowDuration(const QString& mark_in, const QString& mark_out) const;

  // --- Validation and the server step of one row ---
  // ValidateSegmentRow / ValidateDigitiseRow: true ("GOOD"), or false after its message.
  bool ValidateRow(int row);
  // BeginSegmentSubClip: the pending sub-clip from the row, and its ID lookup (tag 6).
  void BeginSubClip(int row);
  // PrepareDigitiseId: the pending new ID from the row, and its ID lookup (tag 3).
  void PrepareId(int row);

  // --- List files ---
  // SaveSegmentListDialog / SaveDigitiseListDialog; `done` learns whether the list was saved
  // (false: cancelled or failed).
  void SaveListDialog(std::function<void(bool saved)> done = {});
  // OpenSegmentListDialog / OpenDigitiseListDialog.
  void OpenListDialog();
  // WriteSegmentList / WriteDigitiseList and ReadSegmentList / ReadDigitiseList; false with the
  // failure's description and number.
  bool WriteList(const QString& path, QString* error = nullptr, int* number = nullptr);
  bool ReadList(const QString& path, bool auto_id, QString* error = nullptr, int* number = nullptr);

  // --- Soft menu ---
  // RunSegmentMenuAction / RunDigitiseMenuAction.
  void RunMenuAction(int button);
  // The start-up lays out the main page.
  void StartMenu();

 private:
  int Frames(const QString& timecode) const;
  QString DeviceLabel(int device) const;
  void ChooseDevice(int device);
  void ShowPage(int page);
  void DevicePageButton(int button);
  void MarkPageButton(int button);
  void FilePageButton(int button);
  void UpdateFromMarks();
  void Clear();
  void Warn(const QString& text);
  void ShowFailure(const QString& description, int number);
  // Places a new row: into row 1 while its key cell is blank, else at the end. Returns it.
  int PlaceRow(const QStringList& cells, int key_column);
  void Paint(unsigned parts) { view_.ShowList(parts); }

  const ListKind kind_;
  const int number_;
  ListServices& services_;
  ServerWindowServices& s_;
  ListWindowView& view_;
  ListWindowState state_;
  std::int16_t menu_page_ = 0;
  std::int16_t device_page_start_ = 1;
  QString next_id_;
  bool list_changed_ = false;
  QString split_position_ = QStringLiteral("00:00:00;00");
  // Answers that come after the window has gone (file dialogs, message boxes) find it expired.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace windows
