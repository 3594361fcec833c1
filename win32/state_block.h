// The keystroke filter's state of the Windows build: one block per process,
// zero at load, never freed. The registrations themselves are the core's.
#pragma once

#include <cstdint>

#include "common/java_contract.h"
#include "win32_api.h"

// The keystroke filter's memory of one stream of key messages.
struct KeyFilterState {
  // A Ctrl press held back until the next key message tells whether it was
  // the first half of AltGr.
  std::int32_t pendingCtrl;
  std::int32_t altGrActive;
  KeyCode pendingCtrlCode;
  // Japanese layouts: the Hankaku/Zenkaku key's next message is a release.
  std::int32_t kanjiToggle;
};

struct StateBlock {
  // Key messages that reach a subclassed window, on the window's thread.
  KeyFilterState windowMessages;
  // Key messages that reach the AWT instead (today's runtimes hand them to
  // the focused component directly) and come back inside its key events, on
  // the event dispatch thread. A stream of its own: a message takes one way
  // or the other, never both, and the two run on different threads.
  KeyFilterState awtEvents;
};

extern StateBlock stateBlock;

// Registrations restart the toggle on a Java thread while the event threads
// use it, so it is read and written atomically; it needs no order with
// anything else.
inline bool kanjiToggleSet(const KeyFilterState& state) {
  return __atomic_load_n(&state.kanjiToggle, __ATOMIC_RELAXED) != 0;
}
inline void setKanjiToggle(KeyFilterState& state, bool set) {
  __atomic_store_n(&state.kanjiToggle, set ? 1 : 0, __ATOMIC_RELAXED);
}
