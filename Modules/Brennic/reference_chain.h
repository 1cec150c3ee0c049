#pragma once

// The frame cache's list of compressed pictures collected for one decode: the entry point
// first, then the pictures that depend on it, each with its picture type (0-3 as in the stream
// data header). Index 0 is the head, which Prune never removes.

#include <cstdint>

namespace brennic {

class ReferenceChain {
 public:
  ReferenceChain() = default;
  ~ReferenceChain() { Clear(); }
  ReferenceChain(const ReferenceChain&) = delete;
  ReferenceChain& operator=(const ReferenceChain&) = delete;

  void Create(const std::uint8_t* picture, std::uint32_t size, std::uint32_t type);
  void Clear();
  // Forgets the nodes without deleting them (their owner frees them).
  void Reset();
  void Append(const std::uint8_t* picture, std::uint32_t size, std::uint32_t type);
  void Prepend(const std::uint8_t* picture, std::uint32_t size, std::uint32_t type);

  // 0 when the chain is not valid or `index` is outside it.
  const std::uint8_t* PictureAt(std::int32_t index) const;
  std::uint32_t SizeAt(std::int32_t index) const;
  std::uint32_t TypeAt(std::int32_t index) const;
  // For 1 <= index < Count; the head stays.
  void RemoveAt(std::int32_t index);
  void RemoveLast();
  // Drops the pictures that the requested one does not need (see the source).
  void Prune();

  bool Valid() const { return valid_; }
  std::int32_t Count() const { return count_; }

 private:
  struct Node {
    Node* next = nullptr;
    const std::uint8_t* picture = nullptr;
    std::uint32_t size = 0;
    std::uint32_t type = 0;
  };
  Node* NodeAt(std::int32_t index) const;

  bool valid_ = false;
  std::int32_t count_ = 0;
  Node* head_ = nullptr;
};

}  // namespace brennic
