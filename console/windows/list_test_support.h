#pragma once

// A rig of the list windows' logic against the simulator: the server windows' rig with the list
// area beside it, a recording view, a file dialog answered by the test, and the knob's calls
// recorded. A digitise list is made here directly, as its host window would make it.

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "console/windows/list_windows_area.h"
#include "console/windows/row_editor.h"
#include "console/windows/server_window_test_support.h"

namespace windows {

class RecordingListView : public ListWindowView {
 public:
  void ShowList(unsigned parts) override { painted |= parts; }
  unsigned painted = 0;
};

class ListRig : public ServerWindowRig {
 protected:
  void SetUp() override {
    ServerWindowRig::SetUp();
    ListWindowsShared& lists = lists_.lists();
    lists.standard_bias = [this] { return bias_; };
    lists.choose_file = [this](const ListFileChoice& choice,
                               std::function<void(std::optional<QString>)> done) {
      choices_.push_back(choice);
      done(chosen_);
    };
    lists.vtrs.timecode = [this](int vtr) { return vtr == 2 ? vtr_timecode_ : QString(); };
    lists.open_row_info = [this] {
      const RowInfoRequestValue& r = lists_.lists().RowInfoRequest;
      opened_ << QStringLiteral("frmVDINFO %1 %2 %3").arg(r.Kind).arg(r.Window).arg(r.Column);
    };
    KnobSeams& knob = area_.shared().knob;
    knob.select_knob_device = [this](int kind, int device) {
      knob_ << QStringLiteral("select %1 %2").arg(kind).arg(device);
    };
    knob.set_knob_window = [this](int window) { knob_ << QStringLiteral("window %1").arg(window); };
    knob.show_knob_idle_banner = [this] { knob_ << QStringLiteral("idle"); };
    for (int v = 1; v <= 16; ++v) {
      settings_.VtrSettings[static_cast<size_t>(v)].Label = QStringLiteral("VTR%1").arg(v);
      settings_.VtrSettings[static_cast<size_t>(v)].PreRoll = QStringLiteral("00:00:05;00");
    }
    static const char* const kSplits[] = {"00:00:05;00", "00:00:15;00", "00:00:30;00",
                                          "00:01:00;00", "00:10:00;00"};
    for (size_t k = 1; k <= 5; ++k) settings_.SegmentingSplits[k] = QLatin1String(kSplits[k - 1]);
    SetIdLength(8);
  }

  // The server's ID length, as its ID-length reply reports it.
  void SetIdLength(int length) {
    Script(QStringLiteral("idlength %1").arg(length).toLatin1().constData());
    link_.SendChannelCommand(1, FromHex("C0C3"), 0);
    Flush();
    sim_.ClearReceived();
  }

  // A list window of `kind` and `number` on channel 1 (digitise: VTR 2, recording to channel 1),
  // started on the main page with an empty list.
  std::unique_ptr<ListWindow> Make(ListKind kind, int number = 1) {
    auto list = std::make_unique<ListWindow>(kind, number, lists_.services(), view_);
    list->SetDevice(kind == ListKind::kSegment ? 1 : 2);
    lists_.lists().DigitiseWindowChannel[static_cast<size_t>(number)] = 1;
    list->StartMenu();
    list->SetUpGrid();
    return list;
  }

  // The clip loaded on channel 1.
  void LoadParent(const char* start, const char* end) {
    serverlink::ClipInfoRecord& clip = link_.LoadedClipInfo(1);
    clip.StartTc = QLatin1String(start);
    clip.EndTc = QLatin1String(end);
    clip.KillDate = QStringLiteral("2027-01-31");
    clip.Agency = QString::fromLatin1("AP\0\0", 4);
    clip.ClipType = QStringLiteral("PKG");
    clip.ReplyId = QByteArray("PARENT\0\0", 8);
  }

  QStringList Column(const ListWindow& list, int col) const {
    QStringList out;
    for (int r = 1; r < list.grid().Rows(); ++r) out << list.grid().Cell(r, col);
    return out;
  }

  ListWindowsArea lists_{area_.services()};
  RecordingListView view_;
  int bias_ = 300;
  std::optional<QString> chosen_;
  std::vector<ListFileChoice> choices_;
  QString vtr_timecode_;
  QStringList knob_;
};

// The row editor's context over the rig's list windows; a test names the windows it opens.
class RowEditorRig : public ListRig {
 protected:
  // Row 1 of `list`, made current, with the cells given and the rest empty.
  static void Row(ListWindow& list, QStringList cells) {
    ListGrid& g = list.grid();
    while (cells.size() < g.Cols()) cells << QString();
    g.SetRowCells(1, cells);
    g.SetCurrent(1, 0);
  }

  QString entry_text_;
  QString kill_date_;
  RowEditorContext context_{dialogs_, clock_, entry_text_, kill_date_, [] { return false; },
                            {},       {},     {},          {},         {}};
};

}  // namespace windows
