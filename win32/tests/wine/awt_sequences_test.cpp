// The keystroke filter's sequences (win32/tests/filter_sequences.h) as key
// messages posted to real windows, reported through the subclassed window
// and through the AWT's key events: both paths give the codes the table
// lists. Wine takes the keyboard layout from the process locale, so each
// layout's sequences run in a process of their own (instantiation Us,
// French or Japanese).
#include <tuple>
#include <vector>

#include "awt_fixture.h"
#include "filter_sequences.h"
#include "registrations.h"

namespace {

using namespace filter_sequences;
using fake_java::newHandler;
using fake_java::takeNotifications;

constexpr const char* kFrench = "0000040C";

// The key at the US backslash key's place, whose code depends on the
// layout, and the ISO key beside left Shift, whose code does not.
const std::vector<FilterCase>& layoutSequences() {
  static const std::vector<FilterCase> sequences{
      FilterCase{"BackslashKeyKeepsItsScanCode",
                 kUs,
                 {{kA, WM_KEYDOWN, VK_OEM_5, 0x2B, false, {pressed("A", 43)}},
                  {kA, WM_KEYUP, VK_OEM_5, 0x2B, false, {released("A", 43)}}}},
      FilterCase{"KeyWithScanCode2BIsReportedAs240",
                 kFrench,
                 {{kA, WM_KEYDOWN, VK_OEM_5, 0x2B, false, {pressed("A", 240)}},
                  {kA, WM_KEYUP, VK_OEM_5, 0x2B, false, {released("A", 240)}}}},
      FilterCase{"KeyBesideLeftShiftKeepsItsScanCode",
                 kFrench,
                 {{kA, WM_KEYDOWN, VK_OEM_102, 0x56, false, {pressed("A", 86)}},
                  {kA, WM_KEYUP, VK_OEM_102, 0x56, false, {released("A", 86)}}}},
  };
  return sequences;
}

std::vector<FilterCase> sequencesOf(const char* layout) {
  std::vector<FilterCase> found;
  for (const auto* table : {&allSequences(), &layoutSequences()}) {
    for (const FilterCase& c : *table) {
      if (c.layout != nullptr && std::string(c.layout) == layout) found.push_back(c);
    }
  }
  return found;
}

class AwtSequences : public AwtTest,
                     public testing::WithParamInterface<std::tuple<FilterCase, KeyPath>> {};

TEST_P(AwtSequences, GiveTheTablesCodes) {
  const FilterCase& c = std::get<0>(GetParam());
  const KeyPath path = std::get<1>(GetParam());
  ASSERT_EQ(activeLayoutName(), c.layout);
  MessageLoopThread loop(kWindowCount);
  Registrations registered;
  registered.add(path, loop.window(kA), newHandler("A"));
  registered.add(path, loop.window(kB), newHandler("B"));
  registered.add(path, loop.window(kNullHandler), nullptr);
  ASSERT_EQ(fake_awt::attachedHooks(), path == KeyPath::kAwtEvents ? 3 : 0);

  // The filter's state lasts as long as the process: a left Alt key-up to
  // the window without handler ends whatever an earlier sequence left (a
  // held-back Ctrl, AltGr) without a report.
  ASSERT_EQ(
      postAndDeliver(loop, loop.window(kNullHandler), WM_KEYUP, VK_MENU, keyLParam(0x38, false)),
      "");
  ASSERT_EQ(takeNotifications(), std::vector<Notification>{});
  int sent[kWindowCount] = {};
  sent[kNullHandler] = 1;

  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    SCOPED_TRACE("message " + std::to_string(i + 1));
    ASSERT_EQ(postAndDeliver(loop, loop.window(step.window), step.message, step.vk,
                             keyLParam(step.scan, step.extended)),
              "");
    EXPECT_EQ(takeNotifications(), step.expected);
    ++sent[step.window];
  }
  // The subclass takes its window's key messages; with the hook there is no
  // subclass, and every message reaches the window.
  for (int w = 0; w < kWindowCount; ++w) {
    EXPECT_EQ(takeKeyMessagesReceived(loop.window(w)), path == KeyPath::kAwtEvents ? sent[w] : 0)
        << "window " << w;
  }
}

std::string caseName(const testing::TestParamInfo<std::tuple<FilterCase, KeyPath>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + nameOf(std::get<1>(info.param));
}

const auto kBothPaths = testing::Values(KeyPath::kWindowMessages, KeyPath::kAwtEvents);

INSTANTIATE_TEST_SUITE_P(Us, AwtSequences,
                         testing::Combine(testing::ValuesIn(sequencesOf(kUs)), kBothPaths),
                         caseName);
INSTANTIATE_TEST_SUITE_P(French, AwtSequences,
                         testing::Combine(testing::ValuesIn(sequencesOf(kFrench)), kBothPaths),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Japanese, AwtSequences,
                         testing::Combine(testing::ValuesIn(sequencesOf(kJapanese)), kBothPaths),
                         caseName);

}  // namespace
