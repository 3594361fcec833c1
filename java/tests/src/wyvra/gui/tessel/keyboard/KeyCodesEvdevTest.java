package wyvra.gui.tessel.keyboard;

import static wyvra.gui.tessel.keyboard.Checks.expect;
import static wyvra.gui.tessel.keyboard.Checks.expectEquals;

import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * KeyCodes' evdev codes against an X server with the evdev keycodes (the
 * Xvfb of DISPLAY): its keymap, as xkbcomp prints it, names each keycode;
 * a key whose name, or else one of its aliases, is an XFree86 name (as the
 * X11 build maps a server's keys) has the evdev code keycode - 8, and each
 * code's evdev code is the keycode of such a key, minus 8.
 */
public final class KeyCodesEvdevTest {
  private static final Pattern KEY = Pattern.compile("^\\s*<([^>]+)>\\s*=\\s*(\\d+);");
  private static final Pattern ALIAS =
      Pattern.compile("^\\s*alias\\s*<([^>]+)>\\s*=\\s*<([^>]+)>;");

  private static final int ISO_CODE = 240;
  private static final int BACKSLASH_CODE = 43;

  private static final Map<String, Integer> keycodes = new LinkedHashMap<>();
  private static final Map<String, String> aliases = new LinkedHashMap<>();

  public static void main(String[] args) throws Exception {
    readServerKeymap();
    new Checks()
        .add("serverKeysLeadToTheirCode", KeyCodesEvdevTest::serverKeysLeadToTheirCode)
        .add("evdevCodesAreServerKeycodes", KeyCodesEvdevTest::evdevCodesAreServerKeycodes)
        .runAndExit();
  }

  private static void serverKeysLeadToTheirCode() {
    int mapped = 0;
    for (Map.Entry<String, Integer> key : keycodes.entrySet()) {
      short code = codeOf(key.getKey());
      if (code != KeyCodes.NONE) {
        mapped++;
        expectEquals("the code of evdev code " + (key.getValue() - 8) + " (<" + key.getKey()
            + "> = " + key.getValue() + ")", code, KeyCodes.fromEvdevCode(key.getValue() - 8));
      }
    }
    expect("server keys with a code: " + mapped, mapped > 100);
  }

  private static void evdevCodesAreServerKeycodes() {
    for (int code = 0; code < 256; code++) {
      int evdev = KeyCodes.evdevCode((short) code);
      if (evdev == KeyCodes.NONE) {
        continue;
      }
      String name = null;
      for (Map.Entry<String, Integer> key : keycodes.entrySet()) {
        name = key.getValue() == evdev + 8 ? key.getKey() : name;
      }
      expect("code " + code + ": the server has a key with keycode " + (evdev + 8),
          name != null);
      // The ISO code is the backslash key, which leads back to 43.
      short back = (short) (code == ISO_CODE ? BACKSLASH_CODE : code);
      expectEquals("the code of <" + name + ">, keycode " + (evdev + 8), back, codeOf(name));
    }
  }

  /** The code of the server's key: by its name, else by the first alias with a code. */
  private static short codeOf(String key) {
    List<String> names = new ArrayList<>();
    names.add(key);
    for (Map.Entry<String, String> alias : aliases.entrySet()) {
      if (alias.getValue().equals(key)) {
        names.add(alias.getKey());
      }
    }
    for (String name : names) {
      short code = KeyCodes.fromXkbName(name);
      if (code != KeyCodes.NONE) {
        return code;
      }
    }
    return KeyCodes.NONE;
  }

  private static void readServerKeymap() throws Exception {
    String display = System.getenv("DISPLAY");
    expect("DISPLAY is set", display != null);
    Process xkbcomp = new ProcessBuilder("xkbcomp", "-xkb", display, "-").start();
    String keymap;
    try (InputStream output = xkbcomp.getInputStream()) {
      keymap = new String(Checks.readAll(output), StandardCharsets.UTF_8);
    }
    expectEquals("xkbcomp's exit status", 0, xkbcomp.waitFor());
    String keycodesSection = keymap.substring(0, keymap.indexOf("xkb_types"));
    for (String line : keycodesSection.split("\n")) {
      Matcher key = KEY.matcher(line);
      Matcher alias = ALIAS.matcher(line);
      if (key.find()) {
        keycodes.put(key.group(1), Integer.parseInt(key.group(2)));
      } else if (alias.find()) {
        aliases.put(alias.group(1), alias.group(2));
      }
    }
    // The evdev numbering: right Ctrl is KEY_RIGHTCTRL (97) + 8.
    expectEquals("the server's keycode of <RCTL>", 105, keycodes.get("RCTL"));
  }
}
