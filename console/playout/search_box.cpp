/*
 * Runs two countdowns off one clock: TextChanged restarts both, Tick carries out whichever has
 * come due, and NextDueMs gives the earlier of the two. Enter goes straight to the same SearchNow
 * and Close without waiting.
 */
#include "console/playout/search_box.h"

#include "console/foundation/entry_filters.h"
#include "console/mediadb/catalogue_views.h"
#include "platform/clock.h"

namespace playout {

SearchBox::SearchBox(const platform::Clock& clock, mediadb::CatalogueViews& views,
                     std::function<bool()> unicode_mode, std::function<void()> close)
    : clock_(clock),
      views_(views),
      unicode_mode_(std::move(unicode_mode)),
      close_(std::move(close)) {}

void SearchBox::Opened() { unload_.Start(clock_.MonotonicMs()); }

void SearchBox::TextChanged(const QString& text) {
  text_ = text;
  const std::int64_t now = clock_.MonotonicMs();
  delay_.Start(now);
  unload_.Start(now);
}

int SearchBox::KeyPress(int key) {
  if (key == kEnterKey) {
    SearchNow();
    // KeyPress still reads unicode_mode_ after this, so the close callback must leave the box
    // alive until KeyPress returns.
    Close();
  }
  return foundation::FilterIdKey(unicode_mode_ && unicode_mode_(), key);
}

void SearchBox::SearchNow() {
  QString& text = views_.search_text();
  text = text_;
  for (int view : {0, 1, 3}) views_.ApplyCatalogueSearch(text, view);
}

void SearchBox::Close() {
  if (closed_) return;
  // Set before close_ runs, so a repeated Close, even from within the callback, does nothing.
  closed_ = true;
  delay_.Stop();
  unload_.Stop();
  if (close_) close_();
}

std::int64_t SearchBox::NextDueMs() const {
  return foundation::EarlierDue(delay_.DueMs(), unload_.DueMs());
}

void SearchBox::Tick() {
  const std::int64_t now = clock_.MonotonicMs();
  if (delay_.Due(now)) {
    delay_.Stop();
    SearchNow();
  }
  if (unload_.Due(now)) Close();
}

}  // namespace playout
