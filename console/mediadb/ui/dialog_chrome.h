#pragma once

// What the catalogue windows and the ID dialogs share around their controls: sizes in twips,
// the fonts of the settings, clickable labels, and the title strip that stands in for the
// system title bar (title label, title picture, close image, the two maker logos) and moves the
// window when the title is dragged.

#include <QFont>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "console/foundation/station/ui/twips.h"
#include "console/foundation/ui/click_label.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}

namespace mediadb {

using station::PlaceTwips;
using station::ToTwips;
using station::Twips;

// Font n of the settings (Font_Name_n, Font_Size_n, bold, italic); with `keep_size` the size is
// left at `designed_size` points.
QFont SettingsFont(const foundation::SettingsStore& settings, int n, bool keep_size = false,
                   int designed_size = 8);

// The frame that moves and resizes the widget: its MDI sub-window, or its top-level window.
QWidget* MovingFrame(QWidget* widget);

// A caption, and a sunken label that shows a value, named as the dialogs name them.
QLabel* CaptionLabel(QWidget* parent, const char* name, const QString& text);
QLabel* ValueLabel(QWidget* parent, const char* name, const QString& text = {});

// "<title> (<channel's label>)", as the channel dialogs title themselves.
QString ChannelTitle(const foundation::SettingsStore& settings, const QString& title, int channel);

// Closes `window` when another window of the program becomes active. The window's own message
// boxes do not count, nor does anything while `asking` answers true. Call from the window's
// changeEvent on an activation change: which window took over is looked at once the change has
// settled, by a shot on `clock`.
void CloseUnlessStillActive(const platform::Clock& clock, QWidget* window,
                            std::function<bool()> asking);

using foundation::ClickLabel;

// A picture of the title image list by number: 3 and 5 inactive, 4 and 6 active.
QPixmap TitlePicture(int number, const QSize& size);

class TitleStrip : public QWidget {
  Q_OBJECT
 public:
  // `folder_option`: which of the two maker logos shows.
  TitleStrip(bool folder_option, QWidget* parent);

  void SetTitle(const QString& title);
  QString title() const;
  // The title picture `number` of the image list.
  void SetPicture(int number);
  int picture() const { return picture_; }

  QLabel* title_label() const { return title_; }
  ClickLabel* close_image() const { return close_; }

 signals:
  void CloseClicked();
  // A press on the title (any button); a left press also starts moving the window.
  void TitlePressed(Qt::MouseButton button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  ClickLabel* title_ = nullptr;
  QLabel* image_ = nullptr;
  ClickLabel* close_ = nullptr;
  QLabel* logo_[2] = {nullptr, nullptr};
  int picture_ = 0;
  bool moving_ = false;
  QPoint grab_;
};

}  // namespace mediadb
