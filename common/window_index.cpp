#include "window_index.h"

#include <cstdint>
#include <cstdlib>

namespace {

// A removed entry keeps its place so that later entries of its probe chain
// stay reachable.
constexpr NativeWindowId kEmpty = 0;
constexpr NativeWindowId kRemoved = -1;
constexpr int kFirstSize = 16;
constexpr int kLargestSize = 1 << 26;

struct Entry {
  NativeWindowId window;
  int slot;
};

// Zero (empty) at load, like the rest of the library's state.
Entry* entries = nullptr;
int size = 0;  // a power of two, or 0
int used = 0;  // entries not empty: live and removed

int startOf(NativeWindowId window) {
  auto hash = static_cast<std::uint64_t>(window);
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  return static_cast<int>(hash & static_cast<std::uint64_t>(size - 1));
}

// The entry of the window, or null.
Entry* find(NativeWindowId window) {
  if (size == 0) return nullptr;
  for (int i = startOf(window);; i = (i + 1) & (size - 1)) {
    if (entries[i].window == window) return &entries[i];
    if (entries[i].window == kEmpty) return nullptr;
  }
}

void insert(NativeWindowId window, int slot) {
  int i = startOf(window);
  while (entries[i].window != kEmpty && entries[i].window != kRemoved) i = (i + 1) & (size - 1);
  if (entries[i].window == kEmpty) ++used;
  entries[i] = {window, slot};
}

// Rebuilt at twice the live entries' room, dropping the removed ones.
bool rebuild() {
  int live = 0;
  for (int i = 0; i < size; ++i) {
    if (entries[i].window != kEmpty && entries[i].window != kRemoved) ++live;
  }
  int larger = kFirstSize;
  while (larger < (live + 1) * 4) {
    if (larger >= kLargestSize) return false;
    larger *= 2;
  }
  auto* fresh = static_cast<Entry*>(std::calloc(static_cast<unsigned>(larger), sizeof(Entry)));
  if (fresh == nullptr) return false;
  Entry* old = entries;
  const int oldSize = size;
  entries = fresh;
  size = larger;
  used = 0;
  for (int i = 0; i < oldSize; ++i) {
    if (old[i].window != kEmpty && old[i].window != kRemoved) insert(old[i].window, old[i].slot);
  }
  std::free(old);
  return true;
}

}  // namespace

int indexedSlotOfWindow(NativeWindowId window) {
  if (window == kEmpty || window == kRemoved) return -1;
  const Entry* entry = find(window);
  return entry != nullptr ? entry->slot : -1;
}

bool indexWindow(NativeWindowId window, int slot) {
  if (window == kEmpty || window == kRemoved) return false;
  if (Entry* entry = find(window)) {
    if (slot >= 0) {
      entry->slot = slot;
    } else {
      entry->window = kRemoved;
    }
    return true;
  }
  if (slot < 0) return true;
  // At most half full, so that every probe chain ends at an empty entry.
  if ((used + 1) * 2 > size && !rebuild()) return false;
  insert(window, slot);
  return true;
}
