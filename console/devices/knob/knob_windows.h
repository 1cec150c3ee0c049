#pragma once

// The one seam through which the knob and the panel reach the windows that take them: whether
// each is the active window, the buttons their keys press, the keystrokes their keys type and
// the states they read. Each window kind implements its own part and hands it to the knob area
// (KnobArea::windows()); a part nobody has set reads "not active" and does nothing, so the knob
// works with the windows that exist.
//
// The server channels the windows show are not here: they are the window bindings
// (serverlink::WindowBindings), which the windows keep. Keystrokes name their target control,
// never "whatever has the focus": the window delivers them to that control itself.

#include <QByteArray>
#include <QString>

namespace devices {

// The rundown windows of playlists 1..4.
class KnobRundownWindows {
 public:
  virtual ~KnobRundownWindows() = default;
  // RundownWindowActive(p).
  virtual bool RundownWindowActive(int /*playlist*/) const { return false; }
};

// The replay module frmEVS.
class KnobReplayWindow {
 public:
  enum class Button { kGotoIn, kGotoLive, kRecallClip, kMarkIn, kMarkOut, kSaveClip };
  virtual ~KnobReplayWindow() = default;
  virtual bool ReplayWindowActive() const { return false; }
  virtual bool ReplayAngleSelected(int /*angle*/) const { return false; }
  // The Click of imgGotoIn, imgGotoLive, imgRecallClip, imgMarkIn, imgMarkOut, imgSaveClip(0).
  virtual void Click(Button /*button*/) {}
  virtual void SelectReplayPlayChannel(int /*angle*/) {}
  virtual void GangCueReplayChannels() {}
  virtual void SendReplayTransport(const QByteArray& /*command*/, int /*tag*/, bool /*urgent*/,
                                   bool /*only_when_not_recording*/, bool /*set_mark_in*/) {}
  // Keys for the clip box masktxtCue ("{1}", "{BS}"), which takes the focus first.
  virtual void TypeIntoClipBox(const QString& /*keys*/) {}
  // Keys for the clip grid gridItem ("{UP}", "{DOWN}"), which takes the focus first; the window
  // then starts its timeClipUpdate.
  virtual void TypeIntoClipGrid(const QString& /*keys*/) {}
  // Picture 1..34 of imgLstTBar in imgTBar.
  virtual void ShowTBarPicture(int /*picture*/) {}
};

// The fast mark tools 1..4.
class KnobFastMarkTools {
 public:
  virtual ~KnobFastMarkTools() = default;
  virtual bool FastMarkActive(int /*tool*/) const { return false; }
  virtual int FastMarkActiveMark(int /*tool*/) const { return 0; }
  virtual void SetFastMarkActiveMark(int /*tool*/, int /*mark*/) {}
  // SetActiveFastMark: the mark becomes the tool's active mark, its label red.
  virtual void SetActiveFastMark(int /*tool*/, int /*mark*/) {}
  virtual void ClickGotoLive(int /*tool*/) {}
  virtual void ClickCue(int /*tool*/, int /*mark*/) {}
  // MouseDown of imgMark(mark) with the left button: the tool takes the mark.
  virtual void TakeMark(int /*tool*/, int /*mark*/) {}
  virtual void ClickMarkOut(int /*tool*/) {}
  // MouseUp of imgSubClip: a sub-clip from the active mark.
  virtual void MakeSubClip(int /*tool*/) {}
  // The tool's window gets the focus (and so becomes the active window).
  virtual void FocusTool(int /*tool*/) {}
};

// The package builder frmMultiPL.
class KnobPackageBuilder {
 public:
  virtual ~KnobPackageBuilder() = default;
  virtual bool PackageWindowActive() const { return false; }
  virtual bool PackageMixMode() const { return false; }
  virtual bool PackageListOnLine(int /*list*/) const { return false; }
  // PackageFocusArea: 1 playlist grid, 2 bank grid, 3 browser grid, 4 replay-bank grid.
  virtual int PackageFocusArea() const { return 0; }
  virtual void AddItemFromMarks(int /*mode*/) {}
  virtual void RunPackageCommand(int /*command*/) {}
  virtual void RefreshPackageBuilder() {}
  // Keys ("{DOWN}", "+{TAB}", "{INSERT}", "{ENTER}", "{DEL}") for the builder's area that has the
  // focus (PackageFocusArea), whichever window is active.
  virtual void TypeIntoFocusedArea(const QString& /*keys*/) {}
};

// The media list frmMediaPL.
class KnobMediaList {
 public:
  virtual ~KnobMediaList() = default;
  virtual bool MediaListActive() const { return false; }
};

// The preview panel frmQC.
class KnobPreview {
 public:
  virtual ~KnobPreview() = default;
  // SelectPreviewChannel: with `force` false it acts only while the panel follows the focus.
  virtual void SelectPreviewChannel(int /*channel*/, bool /*force*/) {}
};

// The VTR windows frmVTR 1..8 and the digitise windows frmVTRDIG 1..8. Which VTR each shows is
// the device area's VtrWindowTables.
enum class VtrKnobButton { kFrameReverse, kFrameForward, kPreRoll, kMarkIn, kMarkOut, kEject };
class KnobVtrWindows {
 public:
  virtual ~KnobVtrWindows() = default;
  // VTR_CHANGE of window `window` (created when needed): it shows VtrWindowVtr(window) and hands
  // the knob that VTR.
  virtual void VtrChange(int /*window*/) {}
  // The button shows picture `picture` of ImageBut; every button but Eject starts the window's
  // timeContBut, which restores the pictures.
  virtual void PressButton(int /*window*/, VtrKnobButton /*button*/, int /*picture*/) {}
  virtual QString MarkIn(int /*window*/) const { return {}; }
  virtual QString MarkOut(int /*window*/) const { return {}; }
  virtual void SetMarkIn(int /*window*/, const QString& /*timecode*/) {}
  virtual void SetMarkOut(int /*window*/, const QString& /*timecode*/) {}
  // The window's on-screen knob shows picture 1..20 of the knob pictures.
  virtual void SetKnobPicture(int /*window*/, int /*picture*/) {}
  // Digitise window `window` (created when needed, Tag = its number) is shown, restored when
  // minimised and given the focus.
  virtual void OpenDigitiseWindow(int /*window*/) {}
};

// The router window frmRTR: list 0 is the router box (items 1..8 = routers 1..8), list 1 the
// sources, list 2 the destinations (items 1..count).
class KnobRouterWindow {
 public:
  virtual ~KnobRouterWindow() = default;
  virtual bool Visible() const { return false; }
  virtual int ItemCount(int /*list*/) const { return 0; }
  // The selected item, 0 when none.
  virtual int SelectedItem(int /*list*/) const { return 0; }
  // Selects an item (the window is loaded when needed, shown or not).
  virtual void SelectItem(int /*list*/, int /*item*/) {}
  // The Click of cmdTAKE (privilege check and take).
  virtual void Take() {}
};

// The parts the windows have set; nullptr until a window kind sets its part.
struct KnobWindows {
  KnobRundownWindows* rundown = nullptr;
  KnobReplayWindow* replay = nullptr;
  KnobFastMarkTools* fast_mark = nullptr;
  KnobPackageBuilder* package = nullptr;
  KnobMediaList* media_list = nullptr;
  KnobPreview* preview = nullptr;
  KnobVtrWindows* vtr = nullptr;
  KnobRouterWindow* router = nullptr;

  // The part, or one that reads "not active" and does nothing.
  KnobRundownWindows& Rundown() const { return rundown ? *rundown : none_rundown_; }
  KnobReplayWindow& Replay() const { return replay ? *replay : none_replay_; }
  KnobFastMarkTools& FastMark() const { return fast_mark ? *fast_mark : none_fast_mark_; }
  KnobPackageBuilder& Package() const { return package ? *package : none_package_; }
  KnobMediaList& MediaList() const { return media_list ? *media_list : none_media_list_; }
  KnobPreview& Preview() const { return preview ? *preview : none_preview_; }
  KnobVtrWindows& Vtr() const { return vtr ? *vtr : none_vtr_; }
  KnobRouterWindow& Router() const { return router ? *router : none_router_; }

 private:
  mutable KnobRundownWindows none_rundown_;
  mutable KnobReplayWindow none_replay_;
  mutable KnobFastMarkTools none_fast_mark_;
  mutable KnobPackageBuilder none_package_;
  mutable KnobMediaList none_media_list_;
  mutable KnobPreview none_preview_;
  mutable KnobVtrWindows none_vtr_;
  mutable KnobRouterWindow none_router_;
};

}  // namespace devices
