package strokelink.x11test;

import static strokelink.x11test.Checks.collected;
import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;
import static strokelink.x11test.Keyboard.events;
import static strokelink.x11test.Keyboard.focus;
import static strokelink.x11test.Keyboard.show;
import static strokelink.x11test.Keyboard.type;

import java.awt.Canvas;
import java.awt.Component;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.GridLayout;
import java.io.File;
import java.lang.ref.WeakReference;
import java.lang.reflect.Method;
import java.net.URL;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;

/**
 * Several copies of the library in one VM, one per class loader, as plugins
 * of one application have them: each registration gets its own keys, and a
 * copy unloaded with its loader leaves nothing behind that calls into it.
 *
 * <p>Two ways: with strokelink.jar (system property strokelink.jar) in two
 * loaders, each loader extracting and loading the copy the jar carries; or,
 * with strokelink.library, two loaders each with its own NativeLibrary class
 * loading a copy of that file of its own. System property strokelink.xkbType.
 */
public final class ClassLoaderTest {
  private static final String JAR = System.getProperty("strokelink.jar");
  private static final String LIBRARY = System.getProperty("strokelink.library");

  private static Frame frame;
  private static Canvas first;
  private static Canvas second;

  public static void main(String[] args) throws Exception {
    expect("strokelink.jar or strokelink.library is set", JAR != null || LIBRARY != null);
    EventQueue.invokeAndWait(ClassLoaderTest::build);
    show(frame);
    Checks checks = new Checks();
    checks.add("eachLoaderItsOwnKeys", ClassLoaderTest::eachLoaderItsOwnKeys);
    checks.add("keymapCountingCopyGoesFirst", ClassLoaderTest::keymapCountingCopyGoesFirst);
    boolean passed = checks.run(args);
    EventQueue.invokeAndWait(frame::dispose);
    System.exit(passed ? 0 : 1);
  }

  private static void build() {
    frame = new Frame("class loaders");
    frame.setName("class loaders frame");
    frame.setLayout(new GridLayout(1, 2));
    first = CanvasFrame.canvas("first loader's canvas");
    second = CanvasFrame.canvas("second loader's canvas");
    frame.add(first);
    frame.add(second);
    frame.pack();
  }

  /** A plugin's loader, with the library loaded and a component registered through it. */
  private static ClassLoader plugin(String name, Component component, Object handler)
      throws Exception {
    URL testClasses =
        LoaderSide.class.getProtectionDomain().getCodeSource().getLocation();
    ClassLoader loader = JAR != null
        ? new ChildFirstLoader(new File(JAR).toURI().toURL(), testClasses)
        : new ChildFirstLoader(testClasses);
    Class<?> side = Class.forName(LoaderSide.class.getName(), true, loader);
    expect(name + ": its own LoaderSide", side.getClassLoader() == loader);
    if (JAR == null) {
      Path copy = Files.createTempFile("strokelink-" + name, ".so");
      copy.toFile().deleteOnExit();
      Files.copy(Paths.get(LIBRARY), copy, StandardCopyOption.REPLACE_EXISTING);
      side.getMethod("load", String.class).invoke(null, copy.toString());
    }
    Method register = side.getMethod("register", Component.class, Object.class);
    register.invoke(null, component, handler);
    return loader;
  }

  private static void eachLoaderItsOwnKeys() throws Exception {
    RecordingHandler toFirst = new RecordingHandler();
    RecordingHandler toSecond = new RecordingHandler();
    ClassLoader firstLoader = plugin("first", first, toFirst);
    WeakReference<ClassLoader> secondLoader =
        new WeakReference<>(plugin("second", second, toSecond));
    expect("the libraries are two",
        mappedStrokelinkFiles() == 2 || JAR != null && mappedStrokelinkFiles() == 2);

    focus(first);
    type("AC01");
    expectEquals("the first loader's handler", "P30 R30", events(toFirst, 2));
    expectEquals("the second loader's handler, for the first canvas", "", events(toSecond, 0));
    focus(second);
    type("RCTL");
    expectEquals("the second loader's handler", "P101 R101", events(toSecond, 2));
    expectEquals("the first loader's handler, for the second canvas", "", events(toFirst, 0));

    // The second plugin goes: its canvas leaves the frame, and nothing holds
    // its loader any more.
    focus(first);
    EventQueue.invokeAndWait(() -> frame.remove(second));
    second = null;
    expect("the second loader is collected", collected(secondLoader));
    Keyboard.await("the second copy of the library is unloaded", () -> {
      System.gc();
      return mappedStrokelinkFiles() == 1;
    });

    type("AC01", "KPEN");
    expectEquals("the first loader's handler, after the second went", "P30 R30 P100 R100",
        events(toFirst, 4));
    Method unregister =
        Class.forName(LoaderSide.class.getName(), true, firstLoader).getMethod("unregister",
            Component.class);
    unregister.invoke(null, first);
    type("AC01");
    expectEquals("unregistered", "", events(toFirst, 0));
  }

  // The copies share the count of the server's keymap changes, which the
  // first copy to register counts for all. That copy goes first: it gives
  // Xlib back its converter (Xlib would call into code that is gone at the
  // next keymap change), and the other copy reads its map again before its
  // next key and counts from then on.
  private static void keymapCountingCopyGoesFirst() throws Exception {
    Keyboard.await("the copies of earlier checks are unloaded", () -> {
      System.gc();
      return mappedStrokelinkFiles() == 0;
    });
    Frame pair = new Frame("keymap counting");
    pair.setName("keymap counting frame");
    Canvas[] canvases = {CanvasFrame.canvas("counting copy's canvas"),
        CanvasFrame.canvas("other copy's canvas")};
    EventQueue.invokeAndWait(() -> {
      pair.setLayout(new GridLayout(1, 2));
      pair.add(canvases[0]);
      pair.add(canvases[1]);
      pair.pack();
    });
    RecordingHandler toCounting = new RecordingHandler();
    RecordingHandler toOther = new RecordingHandler();
    try {
      show(pair);
      WeakReference<ClassLoader> countingLoader =
          new WeakReference<>(plugin("counting", canvases[0], toCounting));
      ClassLoader otherLoader = plugin("other", canvases[1], toOther);
      focus(canvases[0]);
      type("AC01");
      expectEquals("the counting copy's handler", "P30 R30", events(toCounting, 2));

      focus(canvases[1]);
      removeAndForget(pair, canvases, 0);
      expect("the counting copy's loader is collected", collected(countingLoader));
      Keyboard.await("the counting copy is unloaded", () -> {
        System.gc();
        return mappedStrokelinkFiles() == 1;
      });

      String[] keys = {"HOME", "KPEN", "AC01"};
      for (String numbering : new String[] {"xfree86", "evdev"}) {
        Keyboard.loadKeycodes(numbering);
        type("--expect-numbering", numbering);
        type(keys);
        expectEquals("the other copy's handler, " + numbering + " keycodes loaded",
            "P89 R89 P100 R100 P30 R30", events(toOther, 6));
      }
      Class.forName(LoaderSide.class.getName(), true, otherLoader)
          .getMethod("unregister", Component.class)
          .invoke(null, canvases[1]);
    } finally {
      Keyboard.loadKeycodes("evdev");
      EventQueue.invokeAndWait(pair::dispose);
    }
  }

  /** Takes the canvas out of the frame and out of the array: nothing here holds it any more. */
  private static void removeAndForget(Frame frame, Canvas[] canvases, int index) throws Exception {
    Canvas canvas = canvases[index];
    canvases[index] = null;
    EventQueue.invokeAndWait(() -> frame.remove(canvas));
  }

  /** The library files mapped into the process now. */
  private static long mappedStrokelinkFiles() throws Exception {
    return Files.readAllLines(Paths.get("/proc/self/maps"))
        .stream()
        .filter(line -> line.contains("strokelink") && line.endsWith(".so"))
        .map(line -> line.substring(line.indexOf('/')))
        .distinct()
        .count();
  }
}
