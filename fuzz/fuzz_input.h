#pragma once

// Reading a fuzzer's bytes as the values a target needs: numbers for the choices a harness
// makes, and the pieces (datagrams, reads of a stream) it feeds to the parser. Every read is
// defined on any input: past the end, numbers read as 0 and pieces come out empty, so a target
// never needs its own bounds checks and the same bytes always give the same calls.
//
// Take each value in a statement of its own: the order in which a call's arguments are
// evaluated differs between compilers, and the replay build must read what the fuzzer read.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : data_(reinterpret_cast<const char*>(data)), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  std::size_t remaining() const { return size_ - pos_; }

  std::uint8_t Byte() { return empty() ? 0 : static_cast<std::uint8_t>(data_[pos_++]); }
  bool Bool() { return (Byte() & 1) != 0; }
  std::uint16_t Le16() {
    const std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | (Byte() << 8));
  }
  std::uint32_t Le32() {
    const std::uint32_t low = Le16();
    return low | (static_cast<std::uint32_t>(Le16()) << 16);
  }
  // A number in lo..hi from one byte (hi - lo below 256) or two.
  int IntInRange(int lo, int hi) {
    if (hi <= lo) return lo;
    const unsigned span = static_cast<unsigned>(hi - lo) + 1;
    const unsigned raw = span <= 256 ? Byte() : Le16();
    return lo + static_cast<int>(raw % span);
  }

  // Up to `count` bytes.
  std::string_view Bytes(std::size_t count) {
    const std::size_t n = count < remaining() ? count : remaining();
    const std::string_view piece(data_ + pos_, n);
    pos_ += n;
    return piece;
  }
  std::string_view Rest() { return Bytes(remaining()); }
  // A piece whose length comes first in one byte (Chunk) or two little-endian bytes (Chunk16);
  // the last piece may be shorter than its length says.
  std::string_view Chunk() { return Bytes(Byte()); }
  std::string_view Chunk16() { return Bytes(Le16()); }

 private:
  const char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace fuzz
