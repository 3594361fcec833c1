package wyvra.gui.tessel.keyboard;

import static wyvra.gui.tessel.keyboard.Checks.expectEquals;

/** Key names of the codes, and the name of a code without one. */
public final class KeyNamesTest {
  /** Code, name: ordinary keys by scan code, the extended keys, the platform-specific ones. */
  private static final Object[][] NAMED = {
      {1, "Escape"}, {2, "1"}, {11, "0"}, {14, "BackSpace"}, {15, "Tab"}, {16, "Q"},
      {25, "P"}, {28, "Return"}, {29, "Control_L"}, {30, "A"}, {38, "L"}, {41, "grave"},
      {42, "Shift_L"}, {43, "backslash"}, {44, "Z"}, {50, "M"}, {54, "Shift_R"},
      {55, "KP_Multiply"}, {56, "Alt_L"}, {57, "space"}, {58, "Caps_Lock"}, {59, "F1"},
      {68, "F10"}, {69, "Num_Lock"}, {71, "KP_7"}, {74, "KP_Subtract"}, {78, "KP_Add"},
      {82, "KP_0"}, {83, "KP_Decimal"}, {86, "less"}, {87, "F11"}, {88, "F12"},
      {89, "Home"}, {90, "Up"}, {91, "Prior"}, {92, "Left"}, {94, "Right"}, {95, "End"},
      {96, "Down"}, {97, "Next"}, {98, "Insert"}, {99, "Delete"}, {100, "KP_Enter"},
      {101, "Control_R"}, {102, "Pause"}, {103, "Print"}, {104, "KP_Divide"}, {105, "Alt_R"},
      {107, "Super_L"}, {108, "Super_R"}, {109, "Menu"}, {240, "ISO_0x2B"},
  };

  /** Codes without a name: between and beyond the named ones, negative. */
  private static final int[] UNNAMED = {0, 85, 93, 110, 200, 239, 241, 255, 256, -1, 32767};

  public static void main(String[] args) {
    new Checks()
        .add("named", KeyNamesTest::named)
        .add("unnamed", KeyNamesTest::unnamed)
        .runAndExit();
  }

  private static void named() {
    for (Object[] key : NAMED) {
      int code = (Integer) key[0];
      expectEquals("the name of " + code, key[1], KeyNames.nameOf((short) code));
    }
  }

  private static void unnamed() {
    for (int code : UNNAMED) {
      expectEquals("the name of " + code, "code " + code, KeyNames.nameOf((short) code));
    }
  }
}
