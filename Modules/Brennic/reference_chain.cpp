/*
 * Builds and thins a singly linked list of pictures, addressed by position from the head. Lookups
 * and removals go through NodeAt, which walks from the head, so their cost grows with the index.
 * valid_ and count_ change together, and the first Append or Prepend on an invalid chain becomes a
 * Create. Nodes keep only the picture pointer, so the bytes must outlive their use here.
 */
#include "Modules/Brennic/reference_chain.h"

#include <vector>

namespace brennic {

void ReferenceChain::Create(const std::uint8_t* picture, std::uint32_t size, std::uint32_t type) {
  Clear();
  head_ = new Node{nullptr, picture, size, type};
  count_ = 1;
  valid_ = true;
}

void ReferenceChain::Clear() {
  while (head_ != nullptr) {
    Node* next = head_->next;
    delete head_;
    head_ = next;
  }
  count_ = 0;
  valid_ = false;
}

void ReferenceChain::Reset() {
  head_ = nullptr;
  count_ = 0;
  valid_ = false;
}

void ReferenceChain::Append(const std::uint8_t* picture, std::uint32_t size, std::uint32_t type) {
  if (!valid_) {
    Create(picture, size, type);
    return;
  }
  Node* tail = NodeAt(count_ - 1);
  tail->next = new Node{nullptr, picture, size, type};
  ++count_;
}

void ReferenceChain::Prepend(const std::uint8_t* picture, std::uint32_t size, std::uint32_t type) {
  if (!valid_) {
    Create(picture, size, type);
    return;
  }
  head_ = new Node{head_, picture, size, type};
  ++count_;
}

ReferenceChain::Node* ReferenceChain::NodeAt(std::int32_t index) const {
  if (!valid_ || index < 0 || index >= count_) return nullptr;
  Node* n = head_;
  for (std::int32_t i = 0; i < index && n != nullptr; ++i) n = n->next;
  return n;
}

const std::uint8_t* ReferenceChain::PictureAt(std::int32_t index) const {
  const Node* n = NodeAt(index);
  return n != nullptr ? n->picture : nullptr;
}

std::uint32_t ReferenceChain::SizeAt(std::int32_t index) const {
  const Node* n = NodeAt(index);
  return n != nullptr ? n->size : 0;
}

std::uint32_t ReferenceChain::TypeAt(std::int32_t index) const {
  const Node* n = NodeAt(index);
  return n != nullptr ? n->type : 0;
}

void ReferenceChain::RemoveAt(std::int32_t index) {
  // Unlinking needs a node before the removed one, so index 0 is refused; count_ therefore stays
  // at 1 or more and valid_ remains true.
  if (index < 1 || index >= count_) return;
  Node* before = NodeAt(index - 1);
  Node* gone = before->next;
  before->next = gone->next;
  delete gone;
  --count_;
}

void ReferenceChain::RemoveLast() {
  if (count_ >= 2) RemoveAt(count_ - 1);
}

// Walking from the last picture towards the head: type-3 pictures (never references) are
// dropped once a picture of another type was met, and everything before an entry point that
// precedes the first reference picture is cut.
void ReferenceChain::Prune() {
  if (count_ <= 1) return;
  bool seen_reference = false;
  bool seen_other = false;
  bool seen_entry_first = false;
  bool cut_rest = false;
  std::vector<std::int32_t> remove;
  for (std::int32_t i = count_ - 1; i >= 1; --i) {
    const std::uint32_t type = TypeAt(i);
    if (type != 3) seen_other = true;
    if (type == 2 && !seen_reference) seen_entry_first = true;
    if (type == 0 || type == 1) seen_reference = true;
    // Tested before cut_rest is updated, so the picture that completes the cut condition is itself
    // kept. With types 2, 0, 1, 2, 3 the walk sets seen_entry_first at index 3 and cut_rest at
    // index 2, then removes only index 1.
    if ((seen_other && type == 3) || cut_rest) remove.push_back(i);
    if (seen_entry_first && seen_reference) cut_rest = true;
  }
  // A removal shifts only the pictures after it, so the lower indices still waiting in the list
  // stay correct.
  for (std::int32_t i : remove) RemoveAt(i);  // highest index first
}

}  // namespace brennic
