package wyvra.gui.tessel.keyboard;

import static wyvra.gui.tessel.keyboard.Checks.expect;
import static wyvra.gui.tessel.keyboard.Checks.expectEquals;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * KeyCodes' USB usages against its evdev codes through the kernel's own HID
 * keyboard table (hid_keyboard[] of drivers/hid/hid-input.c, the file given
 * as strokelink.hidInput): a key's usage is one the kernel turns into the
 * key's evdev code, a key without a usage has none the kernel turns into its
 * evdev code, and each usage the kernel turns into a key's evdev code leads
 * back to that key.
 */
public final class KeyCodesUsbTest {
  private static final int NONE = -1;
  /** Usages of the Keyboard/Keypad page; the kernel maps some reserved ones above. */
  private static final int FIRST_USAGE = 0x04;
  private static final int LAST_USAGE = 0xE7;
  private static final int ISO_CODE = 240;
  private static final int ISO_USAGE = 0x32;

  private static int[] kernel;

  public static void main(String[] args) throws IOException {
    kernel = kernelTable(System.getProperty("strokelink.hidInput"));
    new Checks()
        .add("usageGivesTheKeysEvdevCode", KeyCodesUsbTest::usageGivesTheKeysEvdevCode)
        .add("noUsageOnlyWhenTheKernelHasNone", KeyCodesUsbTest::noUsageOnlyWhenTheKernelHasNone)
        .add("everyUsageOfAKeyLeadsBack", KeyCodesUsbTest::everyUsageOfAKeyLeadsBack)
        .runAndExit();
  }

  private static void usageGivesTheKeysEvdevCode() {
    int withUsage = 0;
    for (int code = 0; code < 256; code++) {
      int usage = KeyCodes.usbUsage((short) code);
      if (usage == NONE) {
        continue;
      }
      withUsage++;
      expect("usage 0x" + Integer.toHexString(usage) + " of code " + code
          + " lies on the page", usage >= FIRST_USAGE && usage <= LAST_USAGE);
      expectEquals("the kernel's evdev code for usage 0x" + Integer.toHexString(usage)
          + " of code " + code, KeyCodes.evdevCode((short) code), kernel[usage]);
    }
    expect("keys with a usage: " + withUsage, withUsage > 100);
  }

  private static void noUsageOnlyWhenTheKernelHasNone() {
    for (int code = 0; code < 256; code++) {
      int evdev = KeyCodes.evdevCode((short) code);
      if (evdev == NONE || KeyCodes.usbUsage((short) code) != NONE) {
        continue;
      }
      for (int usage = FIRST_USAGE; usage <= LAST_USAGE; usage++) {
        expect("code " + code + " has no usage, but the kernel gives usage 0x"
            + Integer.toHexString(usage) + " its evdev code " + evdev, kernel[usage] != evdev);
      }
    }
  }

  private static void everyUsageOfAKeyLeadsBack() {
    for (int usage = FIRST_USAGE; usage <= LAST_USAGE; usage++) {
      short code = kernel[usage] == 0 ? NONE : KeyCodes.fromEvdevCode(kernel[usage]);
      short expected = usage == ISO_USAGE ? ISO_CODE : code;
      expectEquals("the code of usage 0x" + Integer.toHexString(usage), expected,
          KeyCodes.fromUsbUsage(usage));
    }
  }

  /** Usage to evdev code, 0 for none (the kernel's unk, KEY_UNKNOWN). */
  private static int[] kernelTable(String file) throws IOException {
    String source = new String(Files.readAllBytes(Paths.get(file)), StandardCharsets.UTF_8);
    Matcher table =
        Pattern.compile("static const unsigned char hid_keyboard\\[256\\] = \\{([^}]*)\\};")
            .matcher(source);
    expect("hid_keyboard[256] in " + file, table.find());
    String[] entries = table.group(1).replaceAll("\\s", "").split(",");
    expectEquals("entries of hid_keyboard", 256, entries.length);
    int[] codes = new int[256];
    for (int usage = 0; usage < 256; usage++) {
      codes[usage] = entries[usage].equals("unk") ? 0 : Integer.parseInt(entries[usage]);
    }
    return codes;
  }
}
