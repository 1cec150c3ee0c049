/*
 * Keeps waiting messages in slot order and brings the oldest down to the head. Taking the head
 * blanks slot 0 and leaves the others in place until Compact moves them; an urgent message can
 * take the blank slot first. Each change ends in a recount, so the stored count matches the slots.
 */
#include "console/serverlink/channel_command_queue.h"

#include <utility>

namespace serverlink {

ChannelCommandQueue::Outcome ChannelCommandQueue::Add(ServerChannelMessage message, bool urgent,
                                                      ServerChannelMessage* pushed_out) {
  Outcome outcome = Outcome::kQueued;
  if (urgent) {
    // The head may already be blank (just sent); then nothing needs to move.
    if (!slots_[0].IsEmpty()) {
      if (!slots_[kSlots - 1].IsEmpty()) {
        if (pushed_out != nullptr) *pushed_out = std::move(slots_[kSlots - 1]);
        outcome = Outcome::kQueuedPushedOut;
      }
      // Runs from the back so that no slot is overwritten before it has been moved.
      for (int k = kSlots - 1; k > 0; --k) slots_[k] = std::move(slots_[k - 1]);
    }
    slots_[0] = std::move(message);
  } else {
    bool placed = false;
    // Slot 0 is left out of the search; Compact brings the message down to it when nothing else
    // waits.
    for (int k = 1; k < kSlots; ++k) {
      if (slots_[k].IsEmpty()) {
        slots_[k] = std::move(message);
        placed = true;
        break;
      }
    }
    if (!placed) outcome = Outcome::kDroppedNew;
  }
  Compact();  // recounts
  return outcome;
}

ChannelCommandQueue::Outcome ChannelCommandQueue::AddBehindHead(ServerChannelMessage message,
                                                                ServerChannelMessage* pushed_out) {
  Compact();
  if (slots_[0].IsEmpty()) {
    slots_[0] = std::move(message);
    Recount();
    return Outcome::kQueued;
  }
  Outcome outcome = Outcome::kQueued;
  if (!slots_[kSlots - 1].IsEmpty()) {
    if (pushed_out != nullptr) *pushed_out = std::move(slots_[kSlots - 1]);
    outcome = Outcome::kQueuedPushedOut;
  }
  // Stops short of the head: U, A, B with X added becomes U, X, A, B.
  for (int k = kSlots - 1; k > 1; --k) slots_[k] = std::move(slots_[k - 1]);
  slots_[1] = std::move(message);
  Recount();
  return outcome;
}

void ChannelCommandQueue::Compact() {
  // At most 15 shifts, enough to bring a message from the last slot to the head.
  for (int moves = 0; moves < kSlots - 1 && slots_[0].IsBlank(); ++moves) {
    bool any = false;
    for (int k = 1; k < kSlots; ++k) any = any || !slots_[k].IsEmpty();
    if (!any) {
      slots_[0] = {};
      break;
    }
    for (int k = 0; k < kSlots - 1; ++k) slots_[k] = std::move(slots_[k + 1]);
    slots_[kSlots - 1] = {};
  }
  Recount();
}

ServerChannelMessage ChannelCommandQueue::TakeHead() {
  ServerChannelMessage head = std::move(slots_[0]);
  // A moved-from message need not read as empty, and Recount would then still count it.
  slots_[0] = {};
  Recount();
  return head;
}

void ChannelCommandQueue::Recount() {
  count_ = 0;
  for (const auto& s : slots_) count_ += s.IsEmpty() ? 0 : 1;
}

}  // namespace serverlink
