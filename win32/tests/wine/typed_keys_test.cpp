// Keys typed on the X server through XTest reach a real window through
// Wine's keyboard driver, and from the window's loop the handler: through
// the subclassed window, and through the AWT's key events. Each key's codes
// are the XFree86 keycode minus 8 of the physical key typed, written out
// here. The layout comes from the process locale, as for the posted
// sequences.
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "awt_fixture.h"
#include "registrations.h"
#include "x_keyboard.h"

namespace {

using fake_java::newHandler;
using fake_java::Notification;
using fake_java::pressed;
using fake_java::released;
using fake_java::takeNotifications;

// Keys by their XKB names, as xkb_type takes them (+NAME presses, -NAME
// releases, NAME does both), and the notifications they must give.
struct Typed {
  // Each name is one key press and release, or only one of the two with a + or - prefix.
  std::vector<std::string> keys;
  std::vector<Notification> expected;
};

struct TypedCase {
  const char* name;
  // The name activeLayoutName must report before the case runs.
  const char* layout;
  std::vector<Typed> typed;
};

// Lets gtest print a case by its name.
void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

// A press followed by a release for handler "h".
std::vector<Notification> stroke(int code) { return {pressed("h", code), released("h", code)}; }

// Built once; the Japanese case expects one HKTG to give two strokes.
const std::vector<TypedCase>& typedCases() {
  static const std::vector<TypedCase> cases{
      TypedCase{"Us",
                "00000409",
                {
                    {{"AC01"}, stroke(30)},
                    {{"ESC"}, stroke(1)},
                    {{"TAB"}, stroke(15)},
                    {{"RTRN"}, stroke(28)},
                    {{"SPCE"}, stroke(57)},
                    {{"BKSL"}, stroke(43)},
                    {{"LFSH"}, stroke(42)},
                    {{"RTSH"}, stroke(54)},
                    {{"LCTL"}, stroke(29)},
                    {{"RCTL"}, stroke(101)},
                    {{"LALT"}, stroke(56)},
                    {{"RALT"}, stroke(105)},
                    {{"LWIN"}, stroke(107)},
                    {{"MENU"}, stroke(109)},
                    {{"FK01"}, stroke(59)},
                    {{"FK12"}, stroke(88)},
                    {{"HOME"}, stroke(89)},
                    {{"UP"}, stroke(90)},
                    {{"PGUP"}, stroke(91)},
                    {{"LEFT"}, stroke(92)},
                    {{"RGHT"}, stroke(94)},
                    {{"END"}, stroke(95)},
                    {{"DOWN"}, stroke(96)},
                    {{"PGDN"}, stroke(97)},
                    {{"INS"}, stroke(98)},
                    {{"DELE"}, stroke(99)},
                    {{"KPEN"}, stroke(100)},
                    {{"KPDV"}, stroke(104)},
                    {{"KPMU"}, stroke(55)},
                    {{"KP7"}, stroke(71)},
                    {{"NMLK"}, stroke(69)},
                    {{"PAUS"}, stroke(102)},
                    {{"PRSC"}, stroke(103)},
                    {{"LSGT"}, stroke(86)},
                    {{"+LCTL", "AB03", "-LCTL"},
                     {pressed("h", 29), pressed("h", 46), released("h", 46), released("h", 29)}},
                }},
      TypedCase{"French",
                "0000040C",
                {
                    {{"BKSL"}, stroke(240)},
                    {{"LSGT"}, stroke(86)},
                    {{"AC01"}, stroke(30)},
                }},
      TypedCase{
          "Japanese",
          "E0010411",
          {
              {{"TLDE"}, stroke(41)},
              {{"TLDE"}, stroke(41)},
              {{"HKTG"},
               {pressed("h", 112), released("h", 112), pressed("h", 112), released("h", 112)}},
              {{"AC01"}, stroke(30)},
          }},
  };
  return cases;
}

// Copies of the cases with that name; each instantiation below takes one.
std::vector<TypedCase> typedCasesOf(const std::string& name) {
  std::vector<TypedCase> found;
  for (const TypedCase& c : typedCases()) {
    if (name == c.name) found.push_back(c);
  }
  return found;
}

// Joins the names with spaces, for example {"+LCTL", "AB03", "-LCTL"} gives "+LCTL AB03 -LCTL".
std::string joined(const std::vector<std::string>& words) {
  return std::accumulate(
      words.begin(), words.end(), std::string(),
      [](const std::string& a, const std::string& b) { return a.empty() ? b : a + " " + b; });
}

class TypedKeys : public AwtTest,
                  public testing::WithParamInterface<std::tuple<TypedCase, KeyPath>> {};

// Each typed entry must produce exactly its expected notifications, on the window-message path and
// on the AWT-event path, and nothing is left over afterwards.
TEST_P(TypedKeys, ReachTheHandlerWithThePhysicalKeysCodes) {
  const TypedCase& c = std::get<0>(GetParam());
  const KeyPath path = std::get<1>(GetParam());
  // A wrong layout would give other codes, so the test stops before anything is typed.
  ASSERT_EQ(activeLayoutName(), c.layout);
  MessageLoopThread loop(1);
  TestWindow& window = loop.window(0);
  // Unregisters the window when the test ends, even when an ASSERT returns early.
  Registrations registered;
  registered.add(path, window, newHandler("h"));

  // Runs on the loop's thread, since focus and activation are set per thread.
  loop.run([&] {
    ShowWindow(window.handle(), SW_SHOW);
    SetForegroundWindow(window.handle());
    SetFocus(window.handle());
  });
  ASSERT_EQ(focusXWindowOf(window.handle()), "");
  ASSERT_EQ(GetForegroundWindow(), window.handle());

  for (const Typed& typed : c.typed) {
    SCOPED_TRACE(joined(typed.keys));
    ASSERT_EQ(typeKeys(typed.keys), "");
    // Each key name is a press and a release, +NAME and -NAME one of them.
    int transitions = 0;
    // For {"+LCTL", "AB03", "-LCTL"} this counts 1 + 2 + 1 = 4 transitions, one per expected
    // notification.
    for (const std::string& key : typed.keys) transitions += key[0] == '+' || key[0] == '-' ? 1 : 2;
    for (int i = 0; i < transitions; ++i) {
      MSG message;
      ASSERT_TRUE(loop.nextKeyMessage(&message))
          << "key message " << i + 1 << " of " << transitions;
      // Each key message is taken from the window's loop and handed on, so the path chosen by the
      // parameter reports it.
      deliverToAwt(loop, message);
    }
    // Checked after each entry, so a failure names the keys through SCOPED_TRACE.
    EXPECT_EQ(takeNotifications(), typed.expected);
  }
  MSG extra;
  // Waits 300 for one more key message; any message that arrives fails the test.
  EXPECT_FALSE(loop.nextKeyMessage(&extra, 300)) << "a key message nobody typed";
}

std::string caseName(const testing::TestParamInfo<std::tuple<TypedCase, KeyPath>>& info) {
  // Only the path is named, since each instantiation holds a single case and its prefix already
  // names the layout.
  return nameOf(std::get<1>(info.param));
}

const auto kBothPaths = testing::Values(KeyPath::kWindowMessages, KeyPath::kAwtEvents);

INSTANTIATE_TEST_SUITE_P(Us, TypedKeys,
                         testing::Combine(testing::ValuesIn(typedCasesOf("Us")), kBothPaths),
                         caseName);
INSTANTIATE_TEST_SUITE_P(French, TypedKeys,
                         testing::Combine(testing::ValuesIn(typedCasesOf("French")), kBothPaths),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Japanese, TypedKeys,
                         testing::Combine(testing::ValuesIn(typedCasesOf("Japanese")), kBothPaths),
                         caseName);

}  // namespace
