#pragma once

// The video server product's picon library, as the picon tool calls it: initialise it for a
// server, have it write a bitmap of one frame of a clip into a file, shut it down. Texts are
// zero-terminated 8-bit strings (a text ends at its first NUL), numbers 32-bit integers; the
// first two calls answer 1 for success and any other value is a failure code.
//
// The real library fetches the frame from the server; no such library exists here, so
// TestPicturePiconLibrary stands in for it and writes a labelled test picture instead: a
// 24-bit bitmap of the asked size, its colour taken from the ID and the frame, with the ID and
// the frame number written on it. The shot box shows it like any picon.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr int kPiconOk = 1;
// Failure codes of the stand-in library.
inline constexpr int kPiconNoServer = 0;         // G_Initialize: the address is empty
inline constexpr int kPiconNotInitialised = -1;  // G_GetPicon before G_Initialize
inline constexpr int kPiconBadArgument = -2;     // an empty file name, a frame below 0, a size
                                                 // outside 1..kPiconMaxSide
inline constexpr int kPiconWriteFailed = -3;     // the file could not be written
inline constexpr int kPiconMaxSide = 2048;

class PiconLibrary {
 public:
  virtual ~PiconLibrary() = default;
  virtual int G_Initialize(const std::string& server_address) = 0;
  virtual int G_GetPicon(const std::string& id, const std::string& file_name, int frame, int width,
                         int height) = 0;
  virtual void G_Shutdown() = 0;
};

class TestPicturePiconLibrary final : public PiconLibrary {
 public:
  int G_Initialize(const std::string& server_address) override;
  // Writes the picture atomically: a failed write leaves whatever the file held.
  int G_GetPicon(const std::string& id, const std::string& file_name, int frame, int width,
                 int height) override;
  void G_Shutdown() override;

  bool initialised() const { return initialised_; }
  const std::string& server() const { return server_; }

 private:
  bool initialised_ = false;
  std::string server_;
};

// The test picture as the bytes of a bottom-up 24-bit BMP file (BITMAPINFOHEADER, rows padded
// to four bytes). `width` and `height` must be 1..kPiconMaxSide.
std::vector<std::uint8_t> RenderTestPictureBmp(const std::string& id, int frame, int width,
                                               int height);

}  // namespace platform
