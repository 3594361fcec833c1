// The window procedure that registered windows run: it takes the four key
// messages away from the component and reports them to the window's handler,
// reshaping the stream for AltGr and two keys of Japanese layouts; every
// other message goes on to the window's previous procedure.
//
// The same filter serves the key messages that come back inside the AWT's
// key events; each stream keeps its own KeyFilterState.
#pragma once

#include "state_block.h"
#include "win32_api.h"

LRESULT CALLBACK keyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Runs one message of a stream through the filter, reporting to window's
// handler. False (and nothing done) when it is not one of the four key
// messages.
bool filterKeyMessage(KeyFilterState& state, HWND window, UINT message, WPARAM wParam,
                      LPARAM lParam);

void onKeyDown(KeyFilterState& state, HWND window, WPARAM vk, LPARAM lParam);
void onKeyUp(KeyFilterState& state, HWND window, WPARAM vk, LPARAM lParam);
void onSysKeyDown(KeyFilterState& state, HWND window, WPARAM vk, LPARAM lParam);
void onSysKeyUp(KeyFilterState& state, HWND window, WPARAM vk, LPARAM lParam);

// Reports a held-back Ctrl press, if there is one, to the window's handler.
void flushPendingCtrl(KeyFilterState& state, HWND window);

// True when the active keyboard layout is Japanese.
bool isJapaneseLayout();
