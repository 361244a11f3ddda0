// The type-ahead queue: keys pressed while the keyboard was locked, run oldest first when the
// host restores the keyboard. A ring of 1024 slots that holds at most 1023 keys, so that a full
// ring and an empty one never look alike.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "keyword/key_word.h"

namespace pelko::keyboard {

class TypeAheadQueue {
 public:
  static constexpr std::size_t kSlots = 1024;
  static constexpr std::size_t kCapacity = kSlots - 1;

  // False, and the key is dropped, when the queue is full.
  bool push(KeyWord key) {
    const std::size_t next = (tail_ + 1) % kSlots;
    if (next == head_) return false;
    slots_[tail_] = key;
    tail_ = next;
    return true;
  }
  std::optional<KeyWord> pop() {
    if (head_ == tail_) return std::nullopt;
    const KeyWord key = slots_[head_];
    head_ = (head_ + 1) % kSlots;
    return key;
  }
  void clear() { head_ = tail_ = 0; }
  std::size_t size() const { return (tail_ + kSlots - head_) % kSlots; }
  bool empty() const { return head_ == tail_; }
  bool full() const { return size() == kCapacity; }

 private:
  std::array<KeyWord, kSlots> slots_{};
  std::size_t head_ = 0;  // the oldest key
  std::size_t tail_ = 0;  // the next free slot
};

}  // namespace pelko::keyboard
