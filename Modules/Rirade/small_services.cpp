#include "Modules/Rirade/small_services.h"

#include <cmath>
#include <string>

#include "platform/atomic_file.h"

namespace rirade {

namespace {
void PutU16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void PutU32(std::string& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}
}  // namespace

bool WriteBmpFile(const std::filesystem::path& path, const BitmapInfoHeader& h,
                  const void* pixels) {
  if (path.empty()) return false;
  if (h.size_image != 0 && pixels == nullptr) return false;
  constexpr std::uint32_t kHeaders = 54;
  std::string out;
  out.reserve(kHeaders + h.size_image);
  out += "BM";
  PutU32(out, h.size_image + kHeaders);
  PutU16(out, 0);
  PutU16(out, 0);
  PutU32(out, kHeaders);
  PutU32(out, h.size);
  PutU32(out, static_cast<std::uint32_t>(h.width));
  PutU32(out, static_cast<std::uint32_t>(h.height));
  PutU16(out, h.planes);
  PutU16(out, h.bit_count);
  PutU32(out, h.compression);
  PutU32(out, h.size_image);
  PutU32(out, static_cast<std::uint32_t>(h.x_pels_per_meter));
  PutU32(out, static_cast<std::uint32_t>(h.y_pels_per_meter));
  PutU32(out, h.clr_used);
  PutU32(out, h.clr_important);
  if (h.size_image != 0) out.append(static_cast<const char*>(pixels), h.size_image);
  return platform::WriteFileAtomically(path, out);
}

void FitRectToAspect(SharedRect* rect, std::uint32_t aw, std::uint32_t ah) {
  if (rect == nullptr || aw == 0 || ah == 0) return;
  // 64-bit arithmetic: a rectangle spanning the whole 32-bit range must not overflow.
  const std::int64_t w = static_cast<std::int64_t>(rect->right) - rect->left;
  const std::int64_t h = static_cast<std::int64_t>(rect->bottom) - rect->top;
  const double r = static_cast<double>(ah) / static_cast<double>(aw);
  std::int64_t width = w;
  std::int64_t height = static_cast<std::int64_t>(static_cast<double>(w) * r);
  if (height > h) {
    const double narrowed =
        static_cast<double>(w) - (static_cast<double>(aw) / ah) * (static_cast<double>(w) * r - h);
    width = static_cast<std::int64_t>(narrowed + 0.5);
    height = static_cast<std::int64_t>(narrowed * r + 0.5);
    if (height > h) height = h;
    if (width > w) width = w;
  }
  const std::int64_t left = rect->left + (w - width) / 2;
  const std::int64_t top = rect->top + (h - height) / 2;
  rect->left = static_cast<std::int32_t>(left);
  rect->top = static_cast<std::int32_t>(top);
  rect->right = static_cast<std::int32_t>(left + width);
  rect->bottom = static_cast<std::int32_t>(top + height);
}

VideoMemoryInfo QueryVideoMemory() { return VideoMemoryInfo{0, 0}; }

int DialogColouring::Subclass(CColoredDialogWindow* window, std::uint32_t background,
                              std::uint32_t text) {
  const std::uint32_t bg = background < kNotChosen ? background : background_;
  const std::uint32_t fg = text != kNotChosen ? text : text_;
  if (bg == kNotChosen || fg == kNotChosen) return 0;
  // The colours are chosen once per process; a different choice later is refused.
  if ((background_ != kNotChosen && background_ != bg) || (text_ != kNotChosen && text_ != fg)) {
    return 0;
  }
  background_ = bg;
  text_ = fg;
  if (window == nullptr) return 1;
  if (window->HasDialogColouring()) return 0;
  return window->InstallDialogColouring(bg, fg) ? 1 : 0;
}

}  // namespace rirade
