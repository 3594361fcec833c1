#include "keystroke_filter.h"

#include "common/key_delivery.h"
#include "common/keycodes.h"
#include "common/saved_vm.h"
#include "key_message.h"
#include "key_translation.h"
#include "keyboard_layout.h"
#include "state_block.h"

namespace {

// Japanese keyboards: the key with this scan code sends one message per
// stroke, which the filter turns into a press and a release.
constexpr std::uint16_t kSingleMessageKeyScan = 0x70;
// ...and this one sends down and up messages that stand for alternate
// strokes, which the filter turns into alternate presses and releases.
constexpr std::uint16_t kToggleKeyScan = 0x29;

constexpr const char* kJapaneseLanguage[] = {"0411"};

// The window procedure's thread may not be attached to the VM yet: it is
// attached at its first report to a handler.
void report(const KeyTarget& target, KeyCode code, bool pressed) {
  deliverKey(target.env, target.registration, pressed, code, attachToSavedVm);
}

std::uint16_t scanWithRightAlt(WPARAM vk, LPARAM lParam) {
  if ((vk == VK_MENU || vk == VK_RMENU) && isExtendedKey(lParam)) return kRightAltCode;
  return scanByteOf(lParam);
}

// WM_KEYDOWN (down) and WM_KEYUP.
void onKeyMessage(KeyFilterState& state, const KeyTarget& target, WPARAM vk, LPARAM lParam,
                  bool down) {
  if (isJapaneseLayout(target.layoutWindow)) {
    const std::uint16_t scan = scanByteOf(lParam);
    if (scan == kSingleMessageKeyScan) {
      onKeyDown(state, target, vk, lParam);
      onKeyUp(state, target, vk, lParam);
      return;
    }
    if (scan == kToggleKeyScan) {
      // Whatever the message, it stands for the stroke after the last one.
      down = !kanjiToggleSet(state);
      setKanjiToggle(state, down);
    }
  }
  if (down) {
    onKeyDown(state, target, vk, lParam);
  } else {
    onKeyUp(state, target, vk, lParam);
  }
}

}  // namespace

bool isJapaneseLayout(HWND layoutWindow) {
  return activeLayoutLanguageIsOneOf(layoutWindow, kJapaneseLanguage, 1);
}

void flushPendingCtrl(KeyFilterState& state, const KeyTarget& target) {
  if (!state.pendingCtrl) return;
  // Cleared before delivering, so a key message dispatched from inside the
  // handler cannot report the same press again.
  state.pendingCtrl = 0;
  report(target, state.pendingCtrlCode, true);
}

void onKeyDown(KeyFilterState& state, const KeyTarget& target, WPARAM vk, LPARAM lParam) {
  std::uint16_t scan = scanByteOf(lParam);
  if (vk == VK_CONTROL) {
    if (state.pendingCtrl) {
      // Auto-repeat: the held-back press is reported, the repeat is not.
      flushPendingCtrl(state, target);
      return;
    }
    // Held back: Windows sends AltGr as Ctrl followed by right Alt.
    state.pendingCtrl = 1;
    state.pendingCtrlCode = isExtendedKey(lParam) ? kRightCtrlCode : kLeftCtrlCode;
    return;
  }
  if (vk == VK_MENU && state.pendingCtrl) {
    if (isExtendedKey(lParam)) {
      // AltGr: the Ctrl half is dropped.
      scan = kRightAltCode;
      state.altGrActive = 1;
    } else {
      flushPendingCtrl(state, target);
    }
  }
  if (vk != VK_MENU) flushPendingCtrl(state, target);
  const KeyCode code = translateKeyCode(scan, vk, lParam, target.layoutWindow);
  state.pendingCtrl = 0;
  report(target, code, true);
}

void onSysKeyDown(KeyFilterState& state, const KeyTarget& target, WPARAM vk, LPARAM lParam) {
  flushPendingCtrl(state, target);
  report(target, translateKeyCode(scanWithRightAlt(vk, lParam), vk, lParam, target.layoutWindow),
         true);
}

void onKeyUp(KeyFilterState& state, const KeyTarget& target, WPARAM vk, LPARAM lParam) {
  flushPendingCtrl(state, target);
  KeyCode code = translateKeyCode(scanByteOf(lParam), vk, lParam, target.layoutWindow);
  if (state.altGrActive && vk == VK_MENU) {
    state.altGrActive = 0;
    code = kRightAltCode;
  }
  report(target, code, false);
}

void onSysKeyUp(KeyFilterState& state, const KeyTarget& target, WPARAM vk, LPARAM lParam) {
  flushPendingCtrl(state, target);
  // The Ctrl half of AltGr comes back as a system key-up: swallowed.
  if (state.altGrActive && vk == VK_CONTROL) return;
  report(target, translateKeyCode(scanWithRightAlt(vk, lParam), vk, lParam, target.layoutWindow),
         false);
}

bool filterKeyMessage(KeyFilterState& state, const KeyTarget& target, UINT message, WPARAM wParam,
                      LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      onKeyMessage(state, target, wParam, lParam, true);
      return true;
    case WM_KEYUP:
      onKeyMessage(state, target, wParam, lParam, false);
      return true;
    case WM_SYSKEYDOWN:
      onSysKeyDown(state, target, wParam, lParam);
      return true;
    case WM_SYSKEYUP:
      onSysKeyUp(state, target, wParam, lParam);
      return true;
    default:
      return false;
  }
}
