#pragma once

// frmSearch, the catalogue's search box: a fresh, empty box each time it opens. It searches the
// catalogue window, the media list's first browser and the package builder (views 0, 1 and 3)
// 750 ms after the last change of its text, or at once on Enter, and closes itself 10 s after
// the last change (10 s after opening when nothing is typed), on Enter, on its close controls
// and when it loses the focus. Typed keys pass the media-ID filter; the function keys act on
// the channels' shortcut keys while the box types.

#include <QString>
#include <cstdint>
#include <functional>

#include "console/foundation/clock_timer.h"

namespace platform {
class Clock;
}
namespace mediadb {
class CatalogueViews;
}

namespace playout {

inline constexpr std::int64_t kSearchDelayMs = 750;
inline constexpr std::int64_t kSearchUnloadMs = 10000;
inline constexpr int kEnterKey = 13;

class SearchBox {
 public:
  // `close` unloads the box; `unicode_mode` answers whether every key may stand in an ID.
  SearchBox(const platform::Clock& clock, mediadb::CatalogueViews& views,
            std::function<bool()> unicode_mode, std::function<void()> close);

  // The box has been shown (timeUnload starts).
  void Opened();
  // txtGoogle's text changed.
  void TextChanged(const QString& text);
  // txtGoogle's KeyPress: Enter searches and closes; the key the box then takes (0 for none).
  int KeyPress(int key);
  // Search now (timeDelay's tick, Enter): CatalogueSearchText becomes the text and the three
  // views are searched; an empty text ends their searches.
  void SearchNow();

  std::int64_t NextDueMs() const;
  void Tick();
  bool searching_soon() const { return delay_.Enabled(); }
  const QString& text() const { return text_; }

 private:
  void Close();

  const platform::Clock& clock_;
  mediadb::CatalogueViews& views_;
  std::function<bool()> unicode_mode_;
  std::function<void()> close_;
  QString text_;
  foundation::ClockTimer delay_{kSearchDelayMs};
  foundation::ClockTimer unload_{kSearchUnloadMs};
  bool closed_ = false;
};

}  // namespace playout
