// A set of key codes 0..255, as a registration's memory of the keys its
// handler saw pressed. Fixed size, no allocation.
#pragma once

#include <cstdint>

#include "java_contract.h"

class KeySet {
 public:
  static constexpr int kCodes = 256;

  // Whether the set can hold the code at all.
  static bool covers(KeyCode code) { return inRange(code); }

  bool contains(KeyCode code) const {
    return inRange(code) && (bits_[code / 32] >> (code % 32) & 1u) != 0;
  }
  void add(KeyCode code) {
    if (inRange(code)) bits_[code / 32] |= 1u << (code % 32);
  }
  void remove(KeyCode code) {
    if (inRange(code)) bits_[code / 32] &= ~(1u << (code % 32));
  }
  void clear() {
    for (std::uint32_t& word : bits_) word = 0;
  }
  bool empty() const {
    for (std::uint32_t word : bits_) {
      if (word != 0) return false;
    }
    return true;
  }

 private:
  static bool inRange(KeyCode code) { return code >= 0 && code < kCodes; }
  std::uint32_t bits_[kCodes / 32] = {};
};
