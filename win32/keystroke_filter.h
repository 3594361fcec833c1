// The keystroke filter: turns a stream of the four Windows key messages
// into press and release reports for a registration, reshaping it for AltGr
// and two keys of Japanese layouts. It serves the key messages a subclassed
// window receives and those that come back inside the AWT's key events;
// each stream keeps its own KeyFilterState.
#pragma once

#include "common/registration_table.h"
#include "state_block.h"
#include "win32_api.h"

// Where a stream's reports go, and whose keyboard layout the
// layout-dependent rules ask: the thread owning layoutWindow's, or the
// calling thread's when it is null (the window procedure runs on the
// window's own thread).
struct KeyTarget {
  RegistrationId registration;
  HWND layoutWindow;
  JNIEnv* env;  // the thread's environment; null: attach to the saved VM
};

// Runs one message of a stream through the filter. False (and nothing
// done) when it is not one of the four key messages.
bool filterKeyMessage(KeyFilterState& state, const KeyTarget& target, UINT message, WPARAM wParam,
                      LPARAM lParam);

void onKeyDown(KeyFilterState& state, const KeyTarget& target, WPARAM vk, LPARAM lParam);
void onKeyUp(KeyFilterState& state, const KeyTarget& target, WPARAM vk, LPARAM lParam);
void onSysKeyDown(KeyFilterState& state, const KeyTarget& target, WPARAM vk, LPARAM lParam);
void onSysKeyUp(KeyFilterState& state, const KeyTarget& target, WPARAM vk, LPARAM lParam);

// Reports a held-back Ctrl press, if there is one, to the target.
void flushPendingCtrl(KeyFilterState& state, const KeyTarget& target);

// True when the layout (of layoutWindow's thread, or the calling thread's)
// is Japanese.
bool isJapaneseLayout(HWND layoutWindow = nullptr);
