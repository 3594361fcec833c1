// The keystroke filter's memory of one registration's stream of key
// messages (keystroke_filter.h). The core keeps one in every registration
// (common/registration_table.h) and reads and writes it with the table lock
// held; no other registration's messages ever touch it.
#pragma once

#include "common/java_contract.h"

class KeySet;

struct KeyStream {
  // A Ctrl press held back until the next key message tells whether it was
  // the first half of AltGr.
  bool pendingCtrl;
  KeyCode pendingCtrlCode;
  // AltGr is down: its Ctrl half comes back as a system key-up, swallowed.
  bool altGrActive;
  // Japanese layouts: the Hankaku/Zenkaku key's next message is a release.
  bool kanjiToggle;
};

// The registration lost the keyboard focus: a held-back Ctrl is dropped (the
// handler never saw it pressed), and so is AltGr, whose Ctrl half must then
// not be reported released on its own should it still come here. The
// Japanese toggle goes on: the key's messages keep alternating wherever the
// focus is, and a toggle key released early comes back as a release.
void keyStreamLostFocus(KeyStream& stream, KeySet& releasedEarly);

// The registration lost its window or got another: the stream starts afresh,
// the Japanese alternation with a press.
void keyStreamLostWindow(KeyStream& stream, KeySet& releasedEarly);
