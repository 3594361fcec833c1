// Key message sequences cut by a focus loss: what the handler must have been
// told released at the focus loss (each key it saw pressed, once), and what
// the messages after it give (the real release of a key released early is
// not reported again). Shared by the tests of the window stream
// (WM_KILLFOCUS) and of the AWT stream (the hook's focus loss).
#pragma once

#include <ostream>
#include <vector>

#include "filter_sequences.h"

namespace focus_loss {

using filter_sequences::kA;
using filter_sequences::Step;

struct FocusLossCase {
  const char* name;
  const char* layout;
  std::vector<Step> before;
  std::vector<int> releasedAtFocusLoss;  // in code order
  std::vector<Step> after;
};

inline std::ostream& operator<<(std::ostream& out, const FocusLossCase& c) { return out << c.name; }

inline const std::vector<FocusLossCase>& allCases() {
  using fake_java::pressed;
  using fake_java::released;
  using filter_sequences::kJapanese;
  using filter_sequences::kUs;
  using filter_sequences::kVkC;
  using filter_sequences::kVkHankaku;
  using filter_sequences::kVkKana;
  static const std::vector<FocusLossCase> cases{
      {"TwoHeldKeysReleasedOnceEach",
       kUs,
       {{kA, WM_KEYDOWN, 'A', 0x1E, false, {pressed("A", 30)}},
        {kA, WM_KEYDOWN, kVkC, 0x2E, false, {pressed("A", 46)}},
        {kA, WM_KEYUP, kVkC, 0x2E, false, {released("A", 46)}},
        {kA, WM_KEYDOWN, kVkC, 0x2E, false, {pressed("A", 46)}}},
       {30, 46},
       {{kA, WM_KEYUP, 'A', 0x1E, false, {}},
        {kA, WM_KEYUP, kVkC, 0x2E, false, {}},
        {kA, WM_KEYDOWN, 'A', 0x1E, false, {pressed("A", 30)}},
        {kA, WM_KEYUP, 'A', 0x1E, false, {released("A", 30)}}}},
      {"NothingHeldNothingReleased",
       kUs,
       {{kA, WM_KEYDOWN, 'A', 0x1E, false, {pressed("A", 30)}},
        {kA, WM_KEYUP, 'A', 0x1E, false, {released("A", 30)}}},
       {},
       {}},
      {"AltGrReleasedAs105Once",
       kUs,
       {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
        {kA, WM_KEYDOWN, VK_MENU, 0x38, true, {pressed("A", 105)}}},
       {105},
       {{kA, WM_SYSKEYUP, VK_CONTROL, 0x1D, false, {}}, {kA, WM_KEYUP, VK_MENU, 0x38, true, {}}}},
      {"HeldBackCtrlIsNotReleased", kUs, {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}}}, {}, {}},
      // Released where the focus went: no Ctrl is left held back for the
      // next key.
      {"HeldBackCtrlGoesWithTheFocus",
       kUs,
       {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}}},
       {},
       {{kA, WM_KEYDOWN, 'X', 0x2D, false, {pressed("A", 45)}},
        {kA, WM_KEYUP, 'X', 0x2D, false, {released("A", 45)}}}},
      // AltGr released where the focus went: its Ctrl half, should it still
      // come here, is not reported alone, and Ctrl is no longer taken for it.
      {"AltGrGoesWithTheFocus",
       kUs,
       {{kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
        {kA, WM_KEYDOWN, VK_MENU, 0x38, true, {pressed("A", 105)}}},
       {105},
       {{kA, WM_KEYUP, VK_CONTROL, 0x1D, false, {}},
        {kA, WM_KEYDOWN, VK_CONTROL, 0x1D, false, {}},
        {kA, WM_SYSKEYDOWN, VK_MENU, 0x38, false, {pressed("A", 29), pressed("A", 56)}},
        {kA, WM_SYSKEYUP, VK_CONTROL, 0x1D, false, {released("A", 29)}}}},
      {"HeldRepeatsThenOneRelease",
       kUs,
       {{kA, WM_KEYDOWN, 'A', 0x1E, false, {pressed("A", 30)}},
        {kA, WM_KEYDOWN, 'A', 0x1E, false, {pressed("A", 30)}},
        {kA, WM_KEYDOWN, 'A', 0x1E, false, {pressed("A", 30)}}},
       {30},
       {{kA, WM_KEYUP, 'A', 0x1E, false, {}}}},
      {"JapaneseToggleKeyReleasedOnce",
       kJapanese,
       {{kA, WM_KEYDOWN, kVkHankaku, 0x29, false, {pressed("A", 41)}}},
       {41},
       {{kA, WM_KEYUP, kVkHankaku, 0x29, false, {}},
        {kA, WM_KEYDOWN, kVkHankaku, 0x29, false, {pressed("A", 41)}}}},
      {"JapaneseSingleMessageKeyLeavesNothingHeld",
       kJapanese,
       {{kA, WM_KEYDOWN, kVkKana, 0x70, false, {pressed("A", 112), released("A", 112)}}},
       {},
       {}}};
  return cases;
}

// What the handler is told at the focus loss.
inline std::vector<fake_java::Notification> releasesOf(const FocusLossCase& c) {
  std::vector<fake_java::Notification> releases;
  for (int code : c.releasedAtFocusLoss) releases.push_back(fake_java::released("A", code));
  return releases;
}

}  // namespace focus_loss
