#pragma once

// A still picture of one field of a clip for a still-picture request: two fields are fetched
// outside the media streamers (a transfer started on the manager's command link, received on a
// private data socket), the 720-pixel 32-bit picture becomes a 24-bit bottom-up DIB and is
// scaled into the host's target. Clips without a picture get a plain black picture.

#include <cstdint>
#include <vector>

#include "Modules/Brennic/brennic_host.h"
#include "Modules/Brennic/clip_id.h"
#include "Modules/Brennic/dib.h"

namespace brennic {

class StreamerManager;

// The picture block of a picon record: x0, y0, x1, y1 and the pixels of that rectangle, 4 bytes
// each, in a 720-pixel-wide raster of 576 (625-line) or 486 (525-line) rows. None for the clip
// types without a picture (1-6, 9) or without data. A block that covers the whole raster is used
// where it lies; any other is placed into a cleared raster, cut to the raster and to the bytes
// that arrived.
BitmapView PictureBitmap(const std::vector<std::uint8_t>& payload, std::uint32_t clip_type,
                         std::int32_t standard);

class PiconPicture {
 public:
  explicit PiconPicture(StreamerManager& manager);

  // Sets the flags of the clip record, fetches the picture and draws it into `target`.
  void Render(const BrennicDefinitions::IdDataRecord& record, std::int32_t field,
              std::uint8_t* target);
  // Raises CBrennicException (with an empty text) when the transfer fails.
  void Fetch(const ClipId& clip, std::uint32_t clip_type, std::int32_t field);
  void Draw(std::uint8_t* target);

  const std::vector<std::uint8_t>& first_picture() const { return first_; }
  const std::vector<std::uint8_t>& second_picture() const { return second_; }

  // Waits of the fetch; the defaults are the system's.
  int first_data_delay_ms = 500;
  int readable_test_ms = 5000;

  bool is_sub_clip = false;
  bool no_picture_a = false;
  bool no_picture_b = false;
  bool no_picture_c = false;
  bool plain_flags = false;
  bool letterbox = false;
  bool raw_video_clip = false;

 private:
  StreamerManager& manager_;
  ClipId clip_;
  std::uint32_t clip_type_ = 15;
  std::vector<std::uint8_t> first_;
  std::vector<std::uint8_t> second_;
};

}  // namespace brennic
