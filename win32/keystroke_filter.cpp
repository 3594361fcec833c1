#include "keystroke_filter.h"

#include "common/key_delivery.h"
#include "common/key_set.h"
#include "common/keycodes.h"
#include "common/saved_vm.h"
#include "key_message.h"
#include "key_translation.h"
#include "keyboard_layout.h"

namespace {

// Japanese keyboards: the key with this scan code sends one message per
// stroke, which the filter turns into a press and a release.
constexpr std::uint16_t kSingleMessageKeyScan = 0x70;
// ...and this one sends down and up messages that stand for alternate
// strokes, which the filter turns into alternate presses and releases.
constexpr std::uint16_t kToggleKeyScan = 0x29;

constexpr const char* kJapaneseLanguage[] = {"0411"};

// A key message with what the keyboard layout makes of it, found before the
// stream is taken: the layout is not asked with the table lock held.
struct KeyInput {
  UINT message;
  WPARAM vk;
  LPARAM lParam;
  KeyCode code;   // the key's own code
  bool japanese;  // the layout is Japanese
};

// What one message gives, in order: at most a held-back Ctrl, a press and a
// release.
struct KeyReports {
  static constexpr int kMost = 4;
  struct Report {
    KeyCode code;
    bool pressed;
  } report[kMost];
  int count;
};

void add(KeyReports& reports, KeyCode code, bool pressed) {
  if (reports.count < KeyReports::kMost) reports.report[reports.count++] = {code, pressed};
}

void flushPendingCtrl(KeyStream& stream, KeyReports& reports) {
  if (!stream.pendingCtrl) return;
  stream.pendingCtrl = false;
  add(reports, stream.pendingCtrlCode, true);
}

void keyDown(KeyStream& stream, const KeyInput& input, KeyReports& reports) {
  if (input.vk == VK_CONTROL) {
    if (stream.pendingCtrl) {
      // Auto-repeat: the held-back press is reported, the repeat is not.
      flushPendingCtrl(stream, reports);
      return;
    }
    // Held back: Windows sends AltGr as Ctrl followed by right Alt.
    stream.pendingCtrl = true;
    stream.pendingCtrlCode = isExtendedKey(input.lParam) ? kRightCtrlCode : kLeftCtrlCode;
    return;
  }
  if (input.vk == VK_MENU && stream.pendingCtrl) {
    if (isExtendedKey(input.lParam)) {
      // AltGr: the Ctrl half is dropped (the right Alt's own code is 105).
      stream.altGrActive = true;
      stream.pendingCtrl = false;
    } else {
      flushPendingCtrl(stream, reports);
    }
  }
  flushPendingCtrl(stream, reports);
  add(reports, input.code, true);
}

void keyUp(KeyStream& stream, const KeyInput& input, KeyReports& reports) {
  flushPendingCtrl(stream, reports);
  KeyCode code = input.code;
  if (stream.altGrActive && input.vk == VK_MENU) {
    stream.altGrActive = false;
    code = kRightAltCode;
  }
  add(reports, code, false);
}

void sysKeyDown(KeyStream& stream, const KeyInput& input, KeyReports& reports) {
  flushPendingCtrl(stream, reports);
  add(reports, input.code, true);
}

void sysKeyUp(KeyStream& stream, const KeyInput& input, KeyReports& reports) {
  flushPendingCtrl(stream, reports);
  // The Ctrl half of AltGr comes back as a system key-up: swallowed.
  if (stream.altGrActive && input.vk == VK_CONTROL) return;
  add(reports, input.code, false);
}

// WM_KEYDOWN (down) and WM_KEYUP.
void keyMessage(KeyStream& stream, const KeyInput& input, bool down, KeyReports& reports) {
  if (input.japanese) {
    const std::uint16_t scan = scanByteOf(input.lParam);
    if (scan == kSingleMessageKeyScan) {
      keyDown(stream, input, reports);
      keyUp(stream, input, reports);
      return;
    }
    if (scan == kToggleKeyScan) {
      // Whatever the message, it stands for the stroke after the last one.
      down = !stream.kanjiToggle;
      stream.kanjiToggle = down;
    }
  }
  if (down) {
    keyDown(stream, input, reports);
  } else {
    keyUp(stream, input, reports);
  }
}

bool isKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP;
}

// False when the message is not one of the four key messages.
bool describeKeyMessage(HWND layoutWindow, UINT message, WPARAM wParam, LPARAM lParam,
                        KeyInput* input) {
  if (!isKeyMessage(message)) return false;
  // The right Alt key is 105 by its extended flag, whatever its scan byte.
  *input = {message, wParam, lParam,
            translateKeyCode(scanByteOf(lParam), wParam, lParam, layoutWindow),
            (message == WM_KEYDOWN || message == WM_KEYUP) && isJapaneseLayout(layoutWindow)};
  return true;
}

// The stream's step for one key message: updates the stream and returns
// what it gives.
KeyReports filterKeyMessage(KeyStream& stream, const KeyInput& input) {
  KeyReports reports{};
  switch (input.message) {
    case WM_KEYDOWN:
      keyMessage(stream, input, true, reports);
      break;
    case WM_KEYUP:
      keyMessage(stream, input, false, reports);
      break;
    case WM_SYSKEYDOWN:
      sysKeyDown(stream, input, reports);
      break;
    case WM_SYSKEYUP:
      sysKeyUp(stream, input, reports);
      break;
    default:
      break;
  }
  return reports;
}

}  // namespace

bool isJapaneseLayout(HWND layoutWindow) {
  return activeLayoutLanguageIsOneOf(layoutWindow, kJapaneseLanguage, 1);
}

bool reportKeyMessage(const KeyTarget& target, UINT message, WPARAM wParam, LPARAM lParam) {
  KeyInput input{};
  if (!describeKeyMessage(target.layoutWindow, message, wParam, lParam, &input)) return false;
  KeyReports reports{};
  {
    // The stream is updated before anything is reported, so a key message
    // dispatched from inside the handler cannot report the same press again.
    TableGuard guard;
    Registration* registration = registrationFor(target.registration);
    if (registration == nullptr) return true;
    reports = filterKeyMessage(registration->stream, input);
  }
  // The window procedure's thread may not be attached to the VM yet: it is
  // attached at its first report to a handler.
  for (int i = 0; i < reports.count; ++i) {
    deliverKey(target.env, target.registration, reports.report[i].pressed, reports.report[i].code,
               attachToSavedVm);
  }
  return true;
}

void keyStreamLostFocus(KeyStream& stream, KeySet& releasedEarly) {
  stream.pendingCtrl = false;
  if (stream.altGrActive) {
    stream.altGrActive = false;
    releasedEarly.add(kLeftCtrlCode);
    releasedEarly.add(kRightCtrlCode);
  }
}

void keyStreamLostWindow(KeyStream& stream, KeySet& releasedEarly) {
  keyStreamLostFocus(stream, releasedEarly);
  stream.kanjiToggle = false;
}
