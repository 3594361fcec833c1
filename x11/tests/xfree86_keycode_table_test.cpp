// The generated table of XFree86 keycodes and its lookup by XKB key name.
#include "x11/xfree86_keycode_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>

namespace {

TEST(XFree86KeycodeTable, IsSortedWithOneEntryPerName) {
  ASSERT_GT(kXFree86KeycodeCount, 0u);
  for (std::size_t i = 1; i < kXFree86KeycodeCount; ++i) {
    EXPECT_LT(
        std::strncmp(kXFree86Keycodes[i - 1].name, kXFree86Keycodes[i].name, kXkbKeyNameLength), 0)
        << kXFree86Keycodes[i - 1].name << " before " << kXFree86Keycodes[i].name;
  }
}

// XKB sends a name of four characters without a terminator: the lookup must
// not read past it.
TEST(XFree86KeycodeTable, FindsEveryNameAsTheServerSendsIt) {
  for (std::size_t i = 0; i < kXFree86KeycodeCount; ++i) {
    const XFree86Keycode& entry = kXFree86Keycodes[i];
    char sent[kXkbKeyNameLength + 1];
    std::memcpy(sent, entry.name, kXkbKeyNameLength);
    sent[kXkbKeyNameLength] = '#';
    EXPECT_EQ(xfree86KeycodeForName(sent), entry.keycode) << entry.name;
  }
}

struct KnownKey {
  const char* name;
  const char* sameKeyAs;  // a real name, or null
  unsigned keycode;       // in the XFree86 keycodes; 0 when absent
};

std::ostream& operator<<(std::ostream& out, const KnownKey& key) {
  return out << (key.name[0] != '\0' ? key.name : "(empty)");
}

class XFree86KeyName : public ::testing::TestWithParam<KnownKey> {};

TEST_P(XFree86KeyName, HasItsKeycode) {
  const KnownKey& key = GetParam();
  EXPECT_EQ(xfree86KeycodeForName(key.name), key.keycode);
  if (key.sameKeyAs != nullptr) {
    EXPECT_EQ(xfree86KeycodeForName(key.name), xfree86KeycodeForName(key.sameKeyAs));
  }
}

INSTANTIATE_TEST_SUITE_P(RealNames, XFree86KeyName,
                         ::testing::Values(KnownKey{"ESC", nullptr, 9},
                                           KnownKey{"RCTL", nullptr, 109},
                                           KnownKey{"MENU", nullptr, 117},
                                           KnownKey{"LSGT", nullptr, 94}),
                         [](const auto& param) { return std::string(param.param.name); });

// Aliases carry the keycode of the key they name.
INSTANTIATE_TEST_SUITE_P(
    AliasNames, XFree86KeyName,
    ::testing::Values(KnownKey{"COMP", "MENU", 117}, KnownKey{"ALGR", "RALT", 113},
                      KnownKey{"LMTA", "LWIN", 115}, KnownKey{"LatQ", "AD01", 24},
                      KnownKey{"AC12", "BKSL", 51}, KnownKey{"KPPT", "I06", 134},
                      KnownKey{"VOL-", "I0E", 142}),
    [](const auto& param) {
      std::string name = param.param.name;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// Names of evdev keys unknown to the XFree86 keycodes, and no name at all.
INSTANTIATE_TEST_SUITE_P(UnknownNames, XFree86KeyName,
                         ::testing::Values(KnownKey{"I120", nullptr, 0},
                                           KnownKey{"I147", nullptr, 0}, KnownKey{"", nullptr, 0}),
                         [](const auto& param) {
                           return param.param.name[0] != '\0' ? std::string(param.param.name)
                                                              : std::string("Empty");
                         });

}  // namespace
