#pragma once

// The codec plug-in library's objects as this library calls them, by slot: the library's
// "ApiGetInterface" gives the plug-in, whose first operation makes a decoder.

#include <cstdint>

namespace brennic {

class CodecPlugInDecoder {
 public:
  virtual void Destroy() = 0;                                                                   // 0
  virtual bool Prepare(const std::uint8_t* data, std::uint32_t bytes, std::uint8_t* info) = 0;  // 1
  virtual void SetOption(std::uint32_t value) = 0;                                              // 2
  virtual void Configure(const std::uint32_t* settings, std::uint32_t mode) = 0;                // 3
  virtual void Reserved4() = 0;                                                                 // 4
  virtual void Reserved5() = 0;                                                                 // 5
  virtual void Reserved6() = 0;                                                                 // 6
  virtual void Reserved7() = 0;                                                                 // 7
  virtual bool Decode(const std::uint8_t* data, std::uint8_t* destination, std::uint32_t bytes,
                      std::uint32_t destination_bytes) = 0;  // 8

 protected:
  ~CodecPlugInDecoder() = default;
};

class CodecPlugIn {
 public:
  virtual CodecPlugInDecoder* CreateDecoder() = 0;

 protected:
  ~CodecPlugIn() = default;
};

}  // namespace brennic
