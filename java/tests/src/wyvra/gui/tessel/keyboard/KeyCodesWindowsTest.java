package wyvra.gui.tessel.keyboard;

import static wyvra.gui.tessel.keyboard.Checks.expect;
import static wyvra.gui.tessel.keyboard.Checks.expectEquals;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Set;
import java.util.TreeSet;

/**
 * KeyCodes' scan codes against the Windows build's own translation: the
 * program given as strokelink.windowsScanCodes runs win32/key_translation.cpp
 * on each key message of a PC keyboard (US, UK, French, Japanese layouts)
 * and prints the code it gives. Each message's scan code leads to that code,
 * and the code gives the scan code back.
 */
public final class KeyCodesWindowsTest {
  private static final int ISO_CODE = 240;
  private static final int BACKSLASH_CODE = 43;
  private static final int VK_PAUSE = 0x13;
  private static final int VK_NUMLOCK = 0x90;

  /**
   * Messages for which the Windows build gives a code of its own, not the
   * XFree86 code of the key (the X11 build's): Hiragana/Katakana (0x70) and
   * ro (0x73) as their bare scan codes, Ctrl+Pause (E0 46) as Scroll Lock.
   * Layout, scan byte, extended flag.
   */
  private static final List<String> WINDOWS_OWN_CODES =
      Arrays.asList("00000411 70 0", "00000411 73 0", "00000409 46 1");

  private static final class Message {
    final String layout;
    final int scan;
    final boolean extended;
    final int vk;
    final short code;

    Message(String line) {
      String[] fields = line.trim().split(" ");
      expectEquals("fields of '" + line + "'", 5, fields.length);
      layout = fields[0];
      scan = Integer.parseInt(fields[1], 16);
      extended = fields[2].equals("1");
      vk = Integer.parseInt(fields[3], 16);
      code = Short.parseShort(fields[4]);
    }

    /**
     * The key's set 1 scan code. Windows sends Pause, E1 1D 45, as 0x45
     * without the extended flag, and Num Lock, 0x45, with it.
     */
    int setOneScanCode() {
      if (scan == 0x45 && vk == VK_PAUSE && !extended) {
        return 0xE11D45;
      }
      if (scan == 0x45 && vk == VK_NUMLOCK) {
        return 0x45;
      }
      return (extended ? 0xE000 : 0) | scan;
    }

    String key() {
      return String.format("%s %02X %d", layout, scan, extended ? 1 : 0);
    }
  }

  private static List<Message> messages;

  public static void main(String[] args) throws Exception {
    messages = translations(System.getProperty("strokelink.windowsScanCodes"));
    new Checks()
        .add("scanCodeLeadsToTheWindowsCode", KeyCodesWindowsTest::scanCodeLeadsToTheWindowsCode)
        .add("windowsCodeGivesTheScanCode", KeyCodesWindowsTest::windowsCodeGivesTheScanCode)
        .add("windowsOwnCodesDiffer", KeyCodesWindowsTest::windowsOwnCodesDiffer)
        .add("everyWindowsTableCode", KeyCodesWindowsTest::everyWindowsTableCode)
        .runAndExit();
  }

  private static void scanCodeLeadsToTheWindowsCode() {
    for (Message message : messages) {
      if (WINDOWS_OWN_CODES.contains(message.key())) {
        continue;
      }
      // The ISO code's scan code is the backslash key's, which leads to 43.
      short expected = message.code == ISO_CODE ? BACKSLASH_CODE : message.code;
      expectEquals("the code of scan code " + Integer.toHexString(message.setOneScanCode())
          + " (" + message.key() + ")", expected, KeyCodes.fromScanCode(message.setOneScanCode()));
    }
  }

  private static void windowsCodeGivesTheScanCode() {
    for (Message message : messages) {
      if (!WINDOWS_OWN_CODES.contains(message.key())) {
        expectEquals("the scan code of " + message.code + " (" + message.key() + ")",
            message.setOneScanCode(), KeyCodes.scanCode(message.code));
      }
    }
  }

  /** Kept true by the docs (key-codes.md); when the Windows build changes, so do they. */
  private static void windowsOwnCodesDiffer() {
    for (String own : WINDOWS_OWN_CODES) {
      Message message = null;
      for (Message candidate : messages) {
        message = candidate.key().equals(own) ? candidate : message;
      }
      expect("the program translated " + own, message != null);
      expect(own + ": the Windows build's code " + message.code + " is not the key's "
              + KeyCodes.fromScanCode(message.setOneScanCode()),
          message.code != KeyCodes.fromScanCode(message.setOneScanCode()));
    }
  }

  /** The codes of the translation's own table all come up: its E0 keys, Pause, the ISO code. */
  private static void everyWindowsTableCode() {
    Set<Integer> codes = new TreeSet<>();
    for (Message message : messages) {
      codes.add((int) message.code);
    }
    for (int code : new int[] {100, 101, 105, 91, 97, 95, 89, 92, 90, 94, 96, 103, 98, 99, 107,
             108, 109, 104, 102, ISO_CODE}) {
      expect("code " + code + " among the translations " + codes, codes.contains(code));
    }
    for (int code = 1; code <= 88; code++) {
      expect("code " + code + " among the translations", code == 85 || codes.contains(code));
    }
  }

  private static List<Message> translations(String program) throws Exception {
    Process process = new ProcessBuilder(program).redirectErrorStream(true).start();
    List<Message> lines = new ArrayList<>();
    try (BufferedReader output = new BufferedReader(
             new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8))) {
      for (String line = output.readLine(); line != null; line = output.readLine()) {
        lines.add(new Message(line));
      }
    }
    expectEquals("the exit status of " + program, 0, process.waitFor());
    if (lines.isEmpty()) {
      throw new IOException(program + " printed nothing");
    }
    return lines;
  }
}
