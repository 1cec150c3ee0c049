#pragma once

// Services that stand alone: the BMP writer, fitting a rectangle to an aspect ratio, the video
// memory query and the process-wide dialog colours.

#include <cstdint>
#include <filesystem>

#include "Modules/Rirade/shared_interface.h"

namespace rirade {

// A 14-byte file header, the 40-byte information header and `size_image` bytes of pixels
// (none when it is 0); no colour table. Saved through a temporary file, so a failed write
// leaves any older file as it was.
bool WriteBmpFile(const std::filesystem::path& path, const BitmapInfoHeader& header,
                  const void* pixels);

// Shrinks the rectangle to the aspect ratio aw:ah and centres it in the old one; nothing for
// a zero aspect.
void FitRectToAspect(SharedRect* rect, std::uint32_t aspect_width, std::uint32_t aspect_height);

// This platform offers no query of the display adapter's memory, so both numbers are 0.
VideoMemoryInfo QueryVideoMemory();

// The dialog colours, chosen once per process, and the colouring of dialogs through the host's
// CColoredDialogWindow.
class DialogColouring {
 public:
  static constexpr std::uint32_t kNotChosen = 0xFFFFFFFF;
  // Answers 1 on success, 0 on failure.
  int Subclass(CColoredDialogWindow* window, std::uint32_t background, std::uint32_t text);

  std::uint32_t background() const { return background_; }
  std::uint32_t text() const { return text_; }

 private:
  std::uint32_t background_ = kNotChosen;
  std::uint32_t text_ = kNotChosen;
};

}  // namespace rirade
