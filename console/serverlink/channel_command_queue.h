#pragma once

// The per-channel command queue: sixteen fixed slots, slot 0 the head. Messages wait here with
// their header (and sequence digit) already built, and leave only by being sent.

#include <array>

#include "console/serverlink/server_channel_message.h"

namespace serverlink {

class ChannelCommandQueue {
 public:
  static constexpr int kSlots = 16;

  enum class Outcome {
    kQueued,
    // The queue was full: the new message was not queued (the caller logs it).
    kDroppedNew,
    // An urgent message went in front of a full queue and pushed the last one out (the caller
    // logs the lost message, returned through `pushed_out`).
    kQueuedPushedOut,
  };

  // Queues behind the waiting messages, or in front of them when urgent. A full queue keeps
  // what it holds: an ordinary message is refused, an urgent one shifts the rest back and only
  // the last waiting message falls off the end. Compacts before returning.
  Outcome Add(ServerChannelMessage message, bool urgent, ServerChannelMessage* pushed_out);
  // Queues directly behind the head (at the head when none waits), the others shifting back: a
  // message that must follow the urgent one just queued, before anything else.
  Outcome AddBehindHead(ServerChannelMessage message, ServerChannelMessage* pushed_out);

  // Moves the messages down while the head is blank, so the oldest waiting one becomes the head.
  void Compact();

  bool HeadEmpty() const { return slots_[0].IsEmpty(); }
  const ServerChannelMessage& Head() const { return slots_[0]; }
  ServerChannelMessage TakeHead();

  // The messages waiting, kept up to date by every change: the 1 ms send pass asks it of every
  // channel on every tick.
  int Count() const { return count_; }
  const ServerChannelMessage& Slot(int index) const { return slots_[static_cast<size_t>(index)]; }

 private:
  void Recount();

  std::array<ServerChannelMessage, kSlots> slots_;
  int count_ = 0;
};

}  // namespace serverlink
