package wyvra.gui.tessel.keyboard;

import static wyvra.gui.tessel.keyboard.Checks.expect;
import static wyvra.gui.tessel.keyboard.Checks.expectEquals;

import java.awt.Canvas;
import java.awt.Component;
import java.awt.EventQueue;
import java.awt.Frame;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.TreeSet;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The jar on the JDK's own AWT and a real X server: keys typed through XTest
 * by the xkb_type tool reach the key monitor's log (the registered handler)
 * with the codes and names of the keys, presses and releases in order, and
 * nothing after unregistration. The native library came from where the run
 * expects it.
 *
 * <p>The registered component is a plain Canvas in a Frame, or with
 * strokelink.component=monitor the key monitor's own view. The monitor draws
 * text, and the JDK's font code makes calls that -Xcheck:jni reports, so that
 * run goes without the check.
 *
 * <p>System properties: strokelink.xkbType (the xkb_type tool),
 * strokelink.expectLibrary ("jar": extracted from the jar into the user's folder
 * in java.io.tmpdir;
 * else the file loaded from java.library.path), optionally
 * strokelink.component (canvas or monitor), strokelink.keys (a
 * comma-separated subset of the XKB names of {@link #KEYS}),
 * strokelink.waitSeconds (for focus and typed keys) and
 * strokelink.graceMillis (for events that should not come).
 */
public final class JarKeysTest {
  /** XKB key name, the code the handler gets, the monitor's name for it. */
  private static final String[][] KEYS = {
      {"AC01", "30", "A"}, {"RTRN", "28", "Return"}, {"TAB", "15", "Tab"},
      {"RCTL", "101", "Control_R"}, {"HOME", "89", "Home"}, {"KPEN", "100", "KP_Enter"},
      {"ESC", "1", "Escape"}, {"LSGT", "86", "less"}, {"PAUS", "102", "Pause"},
  };

  private static final long GRACE_MS = Long.getLong("strokelink.graceMillis", 300);

  /** A registered component of a shown frame, and its handler. */
  interface Target {
    Component component();

    KeyLog log();

    /** Ends the reporting; on the event dispatch thread. */
    void unregister();
  }

  private static Target target;
  /** Key presses and releases that reached the component's own KeyListener. */
  private static AtomicInteger awtKeys;
  private static KeyTyping typing;

  public static void main(String[] args) throws Exception {
    EventQueue.invokeAndWait(() -> {
      target = "monitor".equals(System.getProperty("strokelink.component")) ? showMonitor()
                                                                            : showCanvas();
      awtKeys = KeyTyping.countKeyListenerEvents(target.component());
      typing = new KeyTyping(target.component(), awtKeys::get);
    });
    new Checks()
        .add("libraryLoadedFromWhereExpected", JarKeysTest::libraryLoadedFromWhereExpected)
        .add("typedKeys", JarKeysTest::typedKeys)
        .add("nothingAfterUnregistration", JarKeysTest::nothingAfterUnregistration)
        .runAndExit();
  }

  private static Target showMonitor() {
    KeyMonitor monitor = new KeyMonitor();
    monitor.show();
    return new Target() {
      @Override
      public Component component() {
        return monitor.view();
      }

      @Override
      public KeyLog log() {
        return monitor.log();
      }

      @Override
      public void unregister() {
        monitor.unregister();
      }
    };
  }

  private static Target showCanvas() {
    Frame frame = new Frame("strokelink jar test");
    Canvas canvas = new Canvas();
    canvas.setSize(200, 100);
    canvas.setFocusTraversalKeysEnabled(false); // Tab reaches the KeyListener too
    frame.add(canvas);
    frame.pack();
    frame.setVisible(true);
    KeyLog log = new KeyLog(100);
    NativeLibrary.registerKeyEventHandler(canvas, log);
    return new Target() {
      @Override
      public Component component() {
        return canvas;
      }

      @Override
      public KeyLog log() {
        return log;
      }

      @Override
      public void unregister() {
        NativeLibrary.unregisterKeyEventHandler(canvas, log);
      }
    };
  }

  private static void libraryLoadedFromWhereExpected() throws Exception {
    TreeSet<String> mapped = new TreeSet<>();
    for (String line : Files.readAllLines(Paths.get("/proc/self/maps"))) {
      if (line.matches(".*/libstrokelink(-[0-9a-f]{16})?\\.so")) {
        mapped.add(line.substring(line.indexOf('/')));
      }
    }
    expectEquals("libstrokelink.so files in the process", 1, mapped.size());
    Path library = Paths.get(mapped.first());
    String expected = System.getProperty("strokelink.expectLibrary");
    if ("jar".equals(expected)) {
      Path folder = library.getParent();
      expectEquals("the extracted library's folder is in java.io.tmpdir",
          Paths.get(System.getProperty("java.io.tmpdir")).toRealPath(), folder.getParent());
      expectEquals("the folder is the user's",
          "strokelink-" + System.getProperty("user.name"), folder.getFileName().toString());
      expect("the copy is named by its content: " + library.getFileName(),
          library.getFileName().toString().matches("libstrokelink-[0-9a-f]{16}\\.so"));
      expectEquals("the folder is private", "rwx------",
          PosixFilePermissions.toString(Files.getPosixFilePermissions(folder)));
      expectEquals("the loader's word", library + " (extracted from the jar)",
          NativeLoader.loadedFrom());
    } else {
      expectEquals("the library loaded", Paths.get(expected).toRealPath(), library);
      expectEquals("the loader's word", expected + " (java.library.path)",
          NativeLoader.loadedFrom());
    }
  }

  private static void typedKeys() throws Exception {
    List<String[]> keys = selectedKeys();
    typing.focus();
    int before = target.log().count();
    List<String> names = new ArrayList<>();
    StringBuilder expected = new StringBuilder();
    for (String[] key : keys) {
      names.add(key[0]);
      for (String event : new String[] {"press", "release"}) {
        expected.append(String.format("%-7s %5s  %s%n", event, key[1], key[2]));
      }
    }
    typeAndWait(names);
    expectEquals("the monitor's log, oldest first", expected.toString(), loggedSince(before));
  }

  private static void nothingAfterUnregistration() throws Exception {
    EventQueue.invokeAndWait(target::unregister);
    typing.focus();
    int before = target.log().count();
    typeAndWait(Arrays.asList("AC01", "RCTL"));
    expectEquals("logged after unregistration", "", loggedSince(before));
  }

  private static List<String[]> selectedKeys() {
    String selection = System.getProperty("strokelink.keys");
    if (selection == null) {
      return Arrays.asList(KEYS);
    }
    List<String[]> keys = new ArrayList<>();
    for (String name : selection.split(",")) {
      String[] key = Arrays.stream(KEYS).filter(k -> k[0].equals(name)).findFirst().orElse(null);
      expect("strokelink.keys: " + name + " is in the table", key != null);
      keys.add(key);
    }
    return keys;
  }

  /** The log's entries after the first BEFORE events, oldest first, without their numbers. */
  private static String loggedSince(int before) {
    List<KeyLog.Entry> latest = target.log().latest();
    StringBuilder lines = new StringBuilder();
    for (int i = latest.size() - 1; i >= 0; i--) {
      if (latest.get(i).number > before) {
        lines.append(latest.get(i).line().substring(7)).append(System.lineSeparator());
      }
    }
    return lines.toString();
  }

  /**
   * Types the keys, waits until the component's KeyListener has them all,
   * exactly, then a grace period for anything that should not come.
   */
  private static void typeAndWait(List<String> names) throws Exception {
    int expected = awtKeys.get() + 2 * names.size();
    typing.type(names, 2 * names.size());
    expectEquals("key events at the component's KeyListener", expected, awtKeys.get());
    Thread.sleep(GRACE_MS);
    EventQueue.invokeAndWait(() -> {});
  }
}
