// Key message sequences and the notifications each message alone must
// produce: the keystroke filter's behaviour as its handlers see it, where a
// release whose press the filter dropped comes with that press. Shared by
// the tests that feed the filter through a window procedure and through the
// AWT's key events.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "fake_java_vm.h"
#include "win32/win32_api.h"

// lParam of a key message: scan byte in bits 16-23, extended flag in bit 24.
inline LPARAM keyLParam(unsigned scan, bool extended) {
  // Bits 0-15 hold the repeat count, set to 1 here, and bits 29-31 stay clear. The scan is cut to
  // its low byte, so 105 (0x69) survives but anything above 0xFF loses its high bits. Example:
  // scan 0x1D with extended true gives 0x001D0000 | 0x01000000 | 1 = 0x011D0001.
  return static_cast<LPARAM>((scan & 0xFF) << 16 | (extended ? 1u << 24 : 0u) | 1u);
}

namespace filter_sequences {

using fake_java::Notification;
using fake_java::pressed;
using fake_java::released;

// Index into the test's window array: kA and kB get handlers named "A" and "B", kNullHandler is
// subclassed with a null handler, and kWindowCount is the number of windows, so a new window id
// must go before it.
enum WindowId { kA, kB, kNullHandler, kWindowCount };

// Virtual keys of the Japanese keys (as a Japanese layout reports them) and C.
constexpr WPARAM kVkC = 'C';
// These two get special handling only while the layout is kJapanese; under kUs they report like
// any other key.
constexpr WPARAM kVkKana = 0xF2;
constexpr WPARAM kVkHankaku = 0xF3;

// One key message to one window: vk goes in as wParam, scan and extended build lParam through
// keyLParam, and expected must equal, in order, the notifications taken right after this message.
struct Step {
  WindowId window;
  UINT message;
  WPARAM vk;
  // For non-extended keys the reported code follows the scan code, so 0x1D gives 29 and 0x2E gives
  // 46.
  unsigned scan;
  // Becomes bit 24 of lParam. With VK_MENU it tells right Alt (105) from left Alt (56), and with
  // VK_CONTROL it tells right Ctrl (101) from left Ctrl (29).
  bool extended;
  std::vector<Notification> expected;  // what this message alone produces
};

// A named run of steps that share one filter state, sent under one layout.
struct FilterCase {
  const char* name;
  // Handed to hostWin32::setKeyboardLayoutName before the windows are made; nullptr makes the
  // layout query fail.
  const char* layout;
  // Sent one by one, in order, to the windows their WindowId names; having several windows lets a
  // case show that each registration's held-back Ctrl is its own.
  std::vector<Step> steps;
};

// Lets the test framework print a failing case by its name.
inline std::ostream& operator<<(std::ostream& out, const FilterCase& c) { return out << c.name; }

// Layout names as the host's layout query returns them; kJapanese is the one under which Kana and
// Hankaku are handled specially.
constexpr const char* kUs = "00000409";
constexpr const char* kJapanese = "E0010411";

// Built once, on the first call, as a function-local static and returned by const reference, so
// every caller sees the same table and ValuesIn copies cases out of it.
inline const std::vector<FilterCase>& allSequences() {
  // Within a case the filter's state carries over, so each expected list holds only what that step
  // adds. A left Ctrl press is held back (an empty list) until the same window's next key message;
  // in CtrlC the C press yields pressed 29, then pressed 46. An extended Alt press after a held
  // Ctrl reports only 105 and swallows the Ctrl, whose later release reports nothing. Under
  // kJapanese, Kana gives a press and a release for each message, and Hankaku alternates press and
  // release whatever the message type.
  static const std::vector<FilterCase> sequences{
      FilterCase{"CtrlPressReportedWithItsRelease",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
                  {kA, WM_KEYUP, VK_CONTROL, 0x1D, false, {pressed("A", 29), released("A", 29)}}}},
      FilterCase{"CtrlC",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
                  {kA, WM_KEYDOWN, kVkC, 0x2E, false, {pressed("A", 29), pressed("A", 46)}},
                  {kA, WM_KEYUP, kVkC, 0x2E, false, {released("A", 46)}},
                  {kA, WM_KEYUP, VK_CONTROL, 0x1D, false, {released("A", 29)}}}},
      FilterCase{"RightCtrl",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, true, {}},
                  {kA, WM_KEYUP, VK_CONTROL, 0x1D, true, {pressed("A", 101), released("A", 101)}}}},
      FilterCase{"AltGr",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
                  {kA, WM_KEYDOWN, VK_MENU, 0x38, true, {pressed("A", 105)}},
                  {kA, WM_SYSKEYUP, VK_CONTROL, 0x1D, false, {}},
                  {kA, WM_KEYUP, VK_MENU, 0x38, true, {released("A", 105)}}}},
      FilterCase{"CtrlThenLeftAlt",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
                  {kA, WM_KEYDOWN, VK_MENU, 0x38, false, {pressed("A", 29), pressed("A", 56)}}}},
      FilterCase{"SystemRightAlt",
                 kUs,
                 {{kA, WM_SYSKEYDOWN, VK_MENU, 0x38, true, {pressed("A", 105)}},
                  {kA, WM_SYSKEYUP, VK_MENU, 0x38, true, {released("A", 105)}}}},
      FilterCase{"SystemRightMenu",
                 kUs,
                 {{kA, WM_SYSKEYDOWN, VK_RMENU, 0x38, true, {pressed("A", 105)}},
                  {kA, WM_SYSKEYUP, VK_RMENU, 0x38, true, {released("A", 105)}}}},
      FilterCase{"SystemLeftAlt",
                 kUs,
                 {{kA, WM_SYSKEYDOWN, VK_MENU, 0x38, false, {pressed("A", 56)}},
                  {kA, WM_SYSKEYUP, VK_MENU, 0x38, false, {released("A", 56)}}}},
      FilterCase{"CtrlAutoRepeat",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
                  {kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {pressed("A", 29)}},
                  {kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
                  {kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {pressed("A", 29)}}}},
      FilterCase{"CtrlBeforeSystemKey",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
                  {kA, WM_SYSKEYDOWN, 'X', 0x2D, false, {pressed("A", 29), pressed("A", 45)}}}},
      // Each registration's stream is its own: another's keys neither take
      // nor settle a held-back Ctrl.
      FilterCase{"HeldBackCtrlStaysWithItsOwnStream",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
                  {kB, WM_KEYDOWN, kVkC, 0x2E, false, {pressed("B", 46)}},
                  {kB, WM_KEYUP, kVkC, 0x2E, false, {released("B", 46)}},
                  {kA, WM_KEYDOWN, kVkC, 0x2E, false, {pressed("A", 29), pressed("A", 46)}}}},
      FilterCase{"AltGrOfOneStreamLeavesAnotherCtrlAlone",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
                  {kB, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
                  {kA, WM_KEYDOWN, VK_MENU, 0x38, true, {pressed("A", 105)}},
                  {kB, WM_SYSKEYUP, VK_CONTROL, 0x1D, false, {pressed("B", 29), released("B", 29)}},
                  {kA, WM_SYSKEYUP, VK_CONTROL, 0x1D, false, {}},
                  {kA, WM_KEYUP, VK_MENU, 0x38, true, {released("A", 105)}}}},
      FilterCase{"CtrlKeyUpDuringAltGrIsReported",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
                  {kA, WM_KEYDOWN, VK_MENU, 0x38, true, {pressed("A", 105)}},
                  {kA, WM_KEYUP, VK_CONTROL, 0x1D, false, {pressed("A", 29), released("A", 29)}}}},
      FilterCase{
          "AltGrStaysActiveThroughSystemAltReleases",
          kUs,
          {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
           {kA, WM_KEYDOWN, VK_MENU, 0x38, true, {pressed("A", 105)}},
           {kA, WM_SYSKEYUP, VK_MENU, 0x38, true, {released("A", 105)}},
           {kA, WM_SYSKEYUP, VK_MENU, 0x38, false, {pressed("A", 56), released("A", 56)}},
           {kA, WM_SYSKEYUP, VK_CONTROL, 0x1D, false, {}},
           {kA, WM_KEYUP, VK_MENU, 0x38, false, {pressed("A", 105), released("A", 105)}},
           {kA, WM_SYSKEYUP, VK_CONTROL, 0x1D, false, {pressed("A", 29), released("A", 29)}}}},
      FilterCase{"RightCtrlThenRightAltIsAltGr",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, true, {}},
                  {kA, WM_KEYDOWN, VK_MENU, 0x38, true, {pressed("A", 105)}},
                  {kA, WM_KEYUP, VK_CONTROL, 0x1D, true, {pressed("A", 101), released("A", 101)}}}},
      FilterCase{"LeftCtrlThenRightCtrl",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
                  {kA, WM_KEYDOWN, VK_CONTROL, 0x1D, true, {pressed("A", 29)}}}},
      FilterCase{"RightAltWithoutCtrl",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_MENU, 0x38, true, {pressed("A", 105)}},
                  {kA, WM_KEYUP, VK_MENU, 0x38, true, {released("A", 105)}}}},
      FilterCase{"Pause",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_PAUSE, 0x45, false, {pressed("A", 102)}},
                  {kA, WM_KEYUP, VK_PAUSE, 0x45, false, {released("A", 102)}}}},
      FilterCase{"NullHandlerConsumesKeys",
                 kUs,
                 {{kNullHandler, WM_KEYDOWN, kVkC, 0x2E, false, {}},
                  {kNullHandler, WM_KEYUP, kVkC, 0x2E, false, {}},
                  {kNullHandler, WM_SYSKEYDOWN, VK_MENU, 0x38, false, {}},
                  {kNullHandler, WM_SYSKEYUP, VK_MENU, 0x38, false, {}},
                  {kA, WM_KEYDOWN, kVkC, 0x2E, false, {pressed("A", 46)}}}},
      FilterCase{"CtrlHeldBackThroughANullHandlersKeys",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
                  {kNullHandler, WM_KEYDOWN, kVkC, 0x2E, false, {}},
                  {kA, WM_KEYUP, VK_CONTROL, 0x1D, false, {pressed("A", 29), released("A", 29)}}}},
      FilterCase{"JapaneseSingleMessageKey",
                 kJapanese,
                 {{kA, WM_KEYDOWN, kVkKana, 0x70, false, {pressed("A", 112), released("A", 112)}},
                  {kA, WM_KEYUP, kVkKana, 0x70, false, {pressed("A", 112), released("A", 112)}}}},
      FilterCase{"JapaneseToggleKeyAlternates",
                 kJapanese,
                 {{kA, WM_KEYDOWN, kVkHankaku, 0x29, false, {pressed("A", 41)}},
                  {kA, WM_KEYUP, kVkHankaku, 0x29, false, {released("A", 41)}},
                  {kA, WM_KEYUP, kVkHankaku, 0x29, false, {pressed("A", 41)}},
                  {kA, WM_KEYDOWN, kVkHankaku, 0x29, false, {released("A", 41)}},
                  {kA, WM_KEYDOWN, kVkHankaku, 0x29, false, {pressed("A", 41)}}}},
      FilterCase{"JapaneseSystemMessagesAreOrdinaryAndKeepTheToggle",
                 kJapanese,
                 {{kA, WM_SYSKEYDOWN, kVkHankaku, 0x29, false, {pressed("A", 41)}},
                  {kA, WM_SYSKEYUP, kVkHankaku, 0x29, false, {released("A", 41)}},
                  {kA, WM_SYSKEYDOWN, kVkKana, 0x70, false, {pressed("A", 112)}},
                  {kA, WM_KEYUP, kVkHankaku, 0x29, false, {pressed("A", 41)}}}},
      FilterCase{"JapaneseKeysAreOrdinaryOnOtherLayouts",
                 kUs,
                 {{kA, WM_KEYDOWN, kVkKana, 0x70, false, {pressed("A", 112)}},
                  {kA, WM_KEYUP, kVkKana, 0x70, false, {released("A", 112)}},
                  {kA, WM_KEYDOWN, kVkHankaku, 0x29, false, {pressed("A", 41)}},
                  {kA, WM_KEYDOWN, kVkHankaku, 0x29, false, {pressed("A", 41)}},
                  {kA, WM_KEYUP, kVkHankaku, 0x29, false, {released("A", 41)}}}},
      FilterCase{"JapaneseLayoutQueryFailing",
                 nullptr,
                 {{kA, WM_KEYDOWN, kVkKana, 0x70, false, {pressed("A", 112)}},
                  {kA, WM_KEYUP, kVkHankaku, 0x29, false, {pressed("A", 41), released("A", 41)}}}}};
  // With a null layout (JapaneseLayoutQueryFailing), Kana and Hankaku act as ordinary keys: the
  // Kana press is reported alone, and the unmatched Hankaku release comes with its press.
  return sequences;
}

}  // namespace filter_sequences
