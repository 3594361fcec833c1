package strokelink.x11test;

import static strokelink.x11test.Checks.collected;
import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;

import java.awt.Canvas;
import java.awt.Component;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.GridLayout;
import java.awt.MenuItem;
import java.awt.Toolkit;
import java.awt.event.FocusAdapter;
import java.awt.event.FocusEvent;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import java.io.File;
import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.function.Supplier;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * What the library does with bad input at the Java boundary, on the X11
 * build with the JDK's own AWT (XToolkit) on Xvfb: each call ends in the
 * result the README's "Bad input" list gives, with the VM running on and
 * the AWT still working. Where a delivery is part of the result, real keys
 * are typed with the xkb_type tool (XTest) on a registered canvas that has
 * the focus.
 *
 * <p>System properties: strokelink.library (libstrokelink.so),
 * strokelink.testSupport (the test library that binds {@link
 * LooseNativeLibrary}), strokelink.xkbType (the xkb_type tool), optionally
 * strokelink.checkTimeoutSeconds.
 */
public final class BadInputTest {
  private static final int PROBES = 100;
  private static final int MANY = 300;
  /** How long typed keys and focus changes may take to arrive. */
  private static final long WAIT_MS =
      1000 * Long.getLong("strokelink.checkTimeoutSeconds", 60) / 4;

  private static Frame frame;
  private static Canvas canvas;
  private static final KeyCounter keyListener = new KeyCounter();
  /** What reached the uncaught-exception handler, and whether on the event thread. */
  private static final List<String> uncaught = new ArrayList<>();

  public static void main(String[] args) throws Exception {
    Thread.setDefaultUncaughtExceptionHandler((thread, e) -> {
      synchronized (uncaught) {
        String where = EventQueue.isDispatchThread() ? "" : " off the event thread";
        uncaught.add(e.getMessage() + where);
      }
    });
    EventQueue.invokeAndWait(() -> {
      frame = new Frame("strokelink bad input");
      canvas = new Canvas();
      canvas.setSize(200, 100);
      canvas.setFocusTraversalKeysEnabled(false);
      canvas.addKeyListener(keyListener);
      frame.add(canvas);
      frame.pack();
      frame.setLocation(0, 0);
      frame.setVisible(true);
    });
    long deadline = System.currentTimeMillis() + WAIT_MS;
    while (!canvas.isShowing() && System.currentTimeMillis() < deadline) {
      Thread.sleep(20);
    }
    expect("the canvas is showing", canvas.isShowing());
    // The library finds the runtime's libjawt.so beside its libawt.so itself.
    String library = System.getProperty("strokelink.library");
    System.load(library);
    System.load(System.getProperty("strokelink.testSupport"));
    expect("the loose entry points are bound", LooseNativeLibrary.bind(library));
    // The library's hook class comes with its first registration.
    NativeLibrary.registerKeyEventHandler(canvas, new RecordingHandler());
    NativeLibrary.unregisterKeyEventHandler(canvas, null);

    Checks checks = new Checks();
    checks.add("nullComponent", BadInputTest::nullComponent);
    checks.add("nullHandler", BadInputTest::nullHandler);
    checks.add("notAComponent", BadInputTest::notAComponent);
    checks.add("withoutNativeWindow", BadInputTest::withoutNativeWindow);
    checks.add("unregisteringTwice", BadInputTest::unregisteringTwice);
    checks.add("manyComponents", BadInputTest::manyComponents);
    checks.add("handlers", BadInputTest::handlers);
    checks.add("disposedWhileRegistered", BadInputTest::disposedWhileRegistered);
    boolean passed = checks.run(args);
    EventQueue.invokeAndWait(frame::dispose);
    System.exit(passed ? 0 : 1);
  }

  // --- null arguments: the diagnostic line on standard output (the
  // null_arguments test compares it byte for byte), nothing registered.

  private static void nullComponent() throws Exception {
    int listeners = toolkitListeners();
    expect("the handler passed with a null component is not kept",
        collected(registerNew(null, RecordingHandler::new)));
    NativeLibrary.unregisterKeyEventHandler(null, new RecordingHandler());
    expectEquals("toolkit listeners", listeners, toolkitListeners());
    expectAwtWorks();
  }

  private static void nullHandler() throws Exception {
    int listeners = toolkitListeners();
    NativeLibrary.registerKeyEventHandler(canvas, null);
    expectEquals("toolkit listeners after a null handler", listeners, toolkitListeners());
    expectEquals("registrations of the canvas after a null handler", 0, registrations(canvas));
    // Nothing was registered: one registration and one unregistration leave
    // the canvas as it was.
    RecordingHandler handler = new RecordingHandler();
    NativeLibrary.registerKeyEventHandler(canvas, handler);
    NativeLibrary.unregisterKeyEventHandler(canvas, null);
    expectEquals("toolkit listeners after one more registration and unregistration", listeners,
        toolkitListeners());
    expectEquals("keys after", "", typeOnCanvas(handler::takeEvents));
  }

  // --- arguments that are not what the contract says.

  /** Objects a caller could pass with the parameters declared as Object. */
  private static final Object[][] NOT_COMPONENTS = {
      {"a string", "some text"},
      {"an Object", new Object()},
      {"an AWT menu item (a MenuComponent, not a Component)", new MenuItem("item")},
      {"an array", new int[] {1, 2}},
  };

  private static void notAComponent() throws Exception {
    for (Object[] notAComponent : NOT_COMPONENTS) {
      String what = (String) notAComponent[0];
      int listeners = toolkitListeners();
      WeakReference<Object> handler = registerNewLoosely(notAComponent[1]);
      expect(what + ": the handler is not kept", collected(handler));
      expectEquals(what + ": toolkit listeners", listeners, toolkitListeners());
      // Nothing kept either: all 100 slots are still free.
      expectTableFree(what);
      LooseNativeLibrary.unregisterKeyEventHandler(notAComponent[1], null);
      LooseNativeLibrary.registerKeyEventHandler(canvas, notAComponent[1]);
      // As the handler: an object without the handler's methods, registered
      // and never called; the canvas's key listener still gets every key.
      expectEquals(what + " as the handler: toolkit listeners", listeners + 1,
          toolkitListeners());
      typeOnCanvas(() -> "");
      LooseNativeLibrary.unregisterKeyEventHandler(canvas, null);
      expectEquals(what + " as the handler, unregistered: toolkit listeners", listeners,
          toolkitListeners());
    }
    expectAwtWorks();
  }

  private static WeakReference<Object> registerNewLoosely(Object component) {
    Object handler = new RecordingHandler();
    LooseNativeLibrary.registerKeyEventHandler(component, handler);
    return new WeakReference<>(handler);
  }

  /**
   * Components whose native window does not exist: each is registered, keeps
   * its handler as a listener would be kept, and reports once it is shown.
   */
  private static void withoutNativeWindow() throws Exception {
    List<Object[]> cases = new ArrayList<>();
    Frame unshown = new Frame("never shown");
    cases.add(new Object[] {"a canvas in no container", new Canvas(), unshown});
    Frame unshownHolder = new Frame("never shown, holding it");
    Canvas inUnshown = new Canvas();
    unshownHolder.add(inUnshown);
    cases.add(new Object[] {"a canvas of a frame never shown", inUnshown, unshownHolder});
    Frame disposed = new Frame("disposed");
    Canvas inDisposed = new Canvas();
    EventQueue.invokeAndWait(() -> {
      disposed.add(inDisposed);
      disposed.pack();
      disposed.setVisible(true);
    });
    EventQueue.invokeAndWait(disposed::dispose);
    cases.add(new Object[] {"a canvas of a disposed frame", inDisposed, disposed});
    for (Object[] c : cases) {
      String what = (String) c[0];
      Canvas component = (Canvas) c[1];
      Frame holder = (Frame) c[2];
      expect(what + " is not displayable", !component.isDisplayable());
      int listeners = toolkitListeners();
      RecordingHandler[] handler = {new RecordingHandler()};
      WeakReference<Object> registered = new WeakReference<>(handler[0]);
      NativeLibrary.registerKeyEventHandler(component, handler[0]);
      expectEquals(what + ": registrations", 1, registrations(component));
      expectEquals(what + ": toolkit listeners", listeners, toolkitListeners());
      expect(what + ": the handler is kept", !collected(registered));
      try {
        EventQueue.invokeAndWait(() -> {
          if (component.getParent() == null) {
            holder.add(component);
          }
          component.setSize(200, 100);
          holder.pack();
          holder.setLocation(300, 0);
          holder.setVisible(true);
        });
        expectEquals(what + ": reported once shown", "P30 R30 P30 R30",
            typeOn(component, handler[0]::takeEvents));
      } finally {
        NativeLibrary.unregisterKeyEventHandler(component, null);
        EventQueue.invokeAndWait(holder::dispose);
      }
      expectEquals(what + ": registrations after unregistration", 0, registrations(component));
      handler[0] = null;
      expect(what + ": unregistration releases the handler", collected(registered));
    }
    expectAwtWorks();
  }

  /**
   * A component disposed while registered: the unregistration that follows
   * ends its registration, and its handler is let go. Shown again (in a new
   * frame: a disposed frame shown again makes the AWT itself meet X errors
   * at times), it reports nothing.
   */
  private static void disposedWhileRegistered() throws Exception {
    Frame other = new Frame("disposed while registered");
    Canvas inOther = new Canvas();
    EventQueue.invokeAndWait(() -> {
      inOther.setSize(200, 100);
      other.add(inOther);
      other.pack();
      other.setLocation(300, 0);
      other.setVisible(true);
    });
    int listeners = toolkitListeners();
    RecordingHandler[] handler = {new RecordingHandler()};
    WeakReference<Object> registered = new WeakReference<>(handler[0]);
    NativeLibrary.registerKeyEventHandler(inOther, handler[0]);
    expectEquals("toolkit listeners, registered", listeners + 1, toolkitListeners());
    expectEquals("reported while shown", "P30 R30 P30 R30",
        typeOn(inOther, handler[0]::takeEvents));
    EventQueue.invokeAndWait(other::dispose);
    expectEquals("toolkit listeners, disposed", listeners, toolkitListeners());
    NativeLibrary.unregisterKeyEventHandler(inOther, null);
    expectEquals("registrations after the unregistration", 0, registrations(inOther));
    Frame again = new Frame("shown again");
    try {
      EventQueue.invokeAndWait(() -> {
        again.add(inOther);
        again.pack();
        again.setLocation(300, 0);
        again.setVisible(true);
      });
      expectEquals("reported once shown again", "", typeOn(inOther, handler[0]::takeEvents));
      expectEquals("toolkit listeners, shown again", listeners, toolkitListeners());
    } finally {
      EventQueue.invokeAndWait(again::dispose);
    }
    handler[0] = null;
    expect("the handler is released", collected(registered));
    expectAwtWorks();
  }

  private static void unregisteringTwice() throws Exception {
    int listeners = toolkitListeners();
    RecordingHandler[] handler = {new RecordingHandler()};
    WeakReference<Object> registered = new WeakReference<>(handler[0]);
    NativeLibrary.registerKeyEventHandler(canvas, handler[0]);
    expectEquals("registered", "P30 R30 P30 R30", typeOnCanvas(handler[0]::takeEvents));
    NativeLibrary.unregisterKeyEventHandler(canvas, null);
    NativeLibrary.unregisterKeyEventHandler(canvas, null);
    expectEquals("toolkit listeners", listeners, toolkitListeners());
    expectEquals("unregistered twice", "", typeOnCanvas(handler[0]::takeEvents));
    handler[0] = null;
    expect("the handler is released", collected(registered));

    // Two registrations of the canvas and three unregistrations: the third
    // finds nothing.
    RecordingHandler first = new RecordingHandler();
    RecordingHandler second = new RecordingHandler();
    NativeLibrary.registerKeyEventHandler(canvas, first);
    NativeLibrary.registerKeyEventHandler(canvas, second);
    for (int i = 0; i < 3; i++) {
      NativeLibrary.unregisterKeyEventHandler(canvas, null);
    }
    expectEquals("toolkit listeners after three", listeners, toolkitListeners());
    expectEquals("after three", "",
        typeOnCanvas(() -> first.takeEvents() + second.takeEvents()));
    expectAwtWorks();
  }

  /**
   * 300 components, each with a handler of its own, all live at once (the
   * library once held 100 and silently dropped the 101st). The canvases
   * belong to a frame that is packed but never shown; one toolkit listener
   * serves them all.
   */
  private static void manyComponents() throws Exception {
    Frame tableFrame = new Frame("strokelink table");
    Canvas[] components = new Canvas[MANY];
    EventQueue.invokeAndWait(() -> {
      tableFrame.setLayout(new GridLayout(15, 20));
      for (int i = 0; i < components.length; i++) {
        components[i] = new Canvas();
        components[i].setSize(4, 4);
        tableFrame.add(components[i]);
      }
      tableFrame.pack();
    });
    int listeners = toolkitListeners();
    List<WeakReference<Object>> handlers = new ArrayList<>();
    try {
      for (int i = 0; i < MANY; i++) {
        handlers.add(registerNew(components[i], RecordingHandler::new));
        expectEquals("registrations of component " + i, 1, registrations(components[i]));
      }
      expectEquals("toolkit listeners with " + MANY, listeners + 1, toolkitListeners());
      System.gc();
      for (int i = 0; i < MANY; i++) {
        expect("handler " + i + " is kept", handlers.get(i).get() != null);
      }
    } finally {
      for (Canvas component : components) {
        NativeLibrary.unregisterKeyEventHandler(component, null);
      }
      EventQueue.invokeAndWait(tableFrame::dispose);
    }
    expectEquals("toolkit listeners after all are unregistered", listeners, toolkitListeners());
    for (int i = 0; i < handlers.size(); i++) {
      expect("handler " + i + " is released", collected(handlers.get(i)));
    }
  }

  // --- handlers that are not what the contract says.

  /** Records "P<code>", "R<code>" or what its subclass notes; has no handler method itself. */
  public static class Recorder {
    private final StringBuilder events = new StringBuilder();

    protected synchronized void record(String event) {
      events.append(events.length() > 0 ? " " : "").append(event);
    }

    public synchronized String takeEvents() {
      String taken = events.toString();
      events.setLength(0);
      return taken;
    }
  }

  /** Both methods as the contract has them. */
  public static class FullHandler extends Recorder {
    public void notifyKeyPressed(short code) {
      record("P" + code);
    }

    public void notifyKeyReleased(short code) {
      record("R" + code);
    }
  }

  /** Its "notifyKeyPressed" takes an int: "(S)V" does not find it. */
  public static final class IntPressHandler extends Recorder {
    public void notifyKeyPressed(int code) {
      record("I" + code);
    }

    public void notifyKeyReleased(short code) {
      record("R" + code);
    }
  }

  /** Its "notifyKeyPressed" is static: not an instance method, so not found. */
  public static final class StaticPressHandler extends Recorder {
    static volatile int calls;

    public static void notifyKeyPressed(short code) {
      calls += code;
    }

    public void notifyKeyReleased(short code) {
      record("R" + code);
    }

    @Override
    public synchronized String takeEvents() {
      return super.takeEvents() + (calls != 0 ? " static" : "");
    }
  }

  /** Its "notifyKeyPressed" returns a value: "(S)V" does not find it. */
  public static final class ReturningPressHandler extends Recorder {
    public int notifyKeyPressed(short code) {
      record("V" + code);
      return code;
    }

    public void notifyKeyReleased(short code) {
      record("R" + code);
    }
  }

  /** Throws from every call, after recording it. */
  public static final class ThrowingHandler extends FullHandler {
    @Override
    protected synchronized void record(String event) {
      super.record(event);
      throw new IllegalStateException("handler failed on " + event);
    }
  }

  /** Unregisters its own component from inside its press. */
  public static final class UnregisteringHandler extends FullHandler {
    @Override
    public void notifyKeyPressed(short code) {
      super.notifyKeyPressed(code);
      NativeLibrary.unregisterKeyEventHandler(canvas, this);
    }
  }

  /**
   * Handler class, what two strokes of A report to it, whether it stays
   * registered, what reaches the uncaught-exception handler (as an AWT
   * listener's exceptions do).
   */
  private static final Object[][] HANDLERS = {
      {"both methods as the contract has them", (Supplier<Recorder>) FullHandler::new,
          "P30 R30 P30 R30", true, "[]"},
      {"notifyKeyPressed(int)", (Supplier<Recorder>) IntPressHandler::new, "R30 R30", true, "[]"},
      {"a static notifyKeyPressed(short)", (Supplier<Recorder>) StaticPressHandler::new,
          "R30 R30", true, "[]"},
      {"notifyKeyPressed(short) returning int", (Supplier<Recorder>) ReturningPressHandler::new,
          "R30 R30", true, "[]"},
      {"a handler that throws", (Supplier<Recorder>) ThrowingHandler::new, "P30 R30 P30 R30",
          true, "[handler failed on P30, handler failed on R30, handler failed on P30, "
              + "handler failed on R30]"},
      {"a handler that unregisters from notifyKeyPressed",
          (Supplier<Recorder>) UnregisteringHandler::new, "P30", false, "[]"},
  };

  @SuppressWarnings("unchecked")
  private static void handlers() throws Exception {
    for (Object[] c : HANDLERS) {
      String what = (String) c[0];
      int listeners = toolkitListeners();
      Recorder[] handler = {((Supplier<Recorder>) c[1]).get()};
      WeakReference<Object> registered = new WeakReference<>(handler[0]);
      NativeLibrary.registerKeyEventHandler(canvas, handler[0]);
      // The key listener gets all four events whatever the handler does.
      expectEquals(what, c[2], typeOnCanvas(handler[0]::takeEvents));
      boolean staysRegistered = (Boolean) c[3];
      expectEquals(what + ": toolkit listeners", listeners + (staysRegistered ? 1 : 0),
          toolkitListeners());
      NativeLibrary.unregisterKeyEventHandler(canvas, null);
      expectEquals(what + ": toolkit listeners, unregistered", listeners, toolkitListeners());
      handler[0] = null;
      expect(what + ": released", collected(registered));
      synchronized (uncaught) {
        expectEquals(what + ": exceptions that reached the uncaught-exception handler", c[4],
            uncaught.toString());
        uncaught.clear();
      }
    }
    expectAwtWorks();
  }

  // --- helpers

  private static WeakReference<Object> registerNew(
      Component component, Supplier<? extends Object> newHandler) {
    Object handler = newHandler.get();
    NativeLibrary.registerKeyEventHandler(component, handler);
    return new WeakReference<>(handler);
  }

  private static int toolkitListeners() {
    return Toolkit.getDefaultToolkit().getAWTEventListeners().length;
  }

  /** A registration is the library's hierarchy listener on its component. */
  private static int registrations(Component component) {
    return component.getHierarchyListeners().length;
  }

  /** 100 registrations can still be made (on a component never shown), and are all undone. */
  private static void expectTableFree(String what) throws Exception {
    Canvas probe = new Canvas();
    for (int i = 0; i < PROBES; i++) {
      NativeLibrary.registerKeyEventHandler(probe, new RecordingHandler());
    }
    int made = registrations(probe);
    for (int i = 0; i < PROBES; i++) {
      NativeLibrary.unregisterKeyEventHandler(probe, null);
    }
    expectEquals(what + ": registrations made", PROBES, made);
    expectEquals(what + ": registrations left", 0, registrations(probe));
  }

  /** The AWT still dispatches events and its lock is free: a resize goes through. */
  private static void expectAwtWorks() throws Exception {
    CountDownLatch resized = new CountDownLatch(1);
    EventQueue.invokeLater(() -> {
      frame.setSize(frame.getWidth() + 1, frame.getHeight());
      frame.validate();
      Toolkit.getDefaultToolkit().sync();
      resized.countDown();
    });
    expect("the event thread runs on", resized.await(WAIT_MS, TimeUnit.MILLISECONDS));
  }

  /**
   * Gives the canvas the focus, types A twice with xkb_type, waits until the
   * canvas's key listener got the four events and returns what the source
   * reported meanwhile (the handler is called in the same dispatch, before
   * the key listener).
   */
  private static String typeOnCanvas(Supplier<String> reported) throws Exception {
    return typeOn(canvas, reported);
  }

  /** As typeOnCanvas, on any component; the key listener counts its keys meanwhile. */
  private static String typeOn(Component target, Supplier<String> reported) throws Exception {
    if (target != canvas) {
      target.addKeyListener(keyListener);
    }
    try {
      return typeWithFocusOn(target, reported);
    } finally {
      if (target != canvas) {
        target.removeKeyListener(keyListener);
      }
    }
  }

  private static String typeWithFocusOn(Component target, Supplier<String> reported)
      throws Exception {
    focus(target);
    reported.get();
    int before = keyListener.count();
    Process tool = new ProcessBuilder(System.getProperty("strokelink.xkbType"), "AC01", "AC01")
                       .redirectError(ProcessBuilder.Redirect.INHERIT)
                       .redirectOutput(ProcessBuilder.Redirect.DISCARD)
                       .redirectInput(ProcessBuilder.Redirect.from(new File("/dev/null")))
                       .start();
    expect("xkb_type finished", tool.waitFor(WAIT_MS, TimeUnit.MILLISECONDS));
    expectEquals("xkb_type's exit status", 0, tool.exitValue());
    expect("the key listener got four events", keyListener.await(before + 4));
    EventQueue.invokeAndWait(() -> {});
    return reported.get();
  }

  /** XToolkit, without a window manager, activates a shown frame by itself, later. */
  private static void focus(Component target) throws Exception {
    CountDownLatch gained = new CountDownLatch(1);
    FocusAdapter listener = new FocusAdapter() {
      @Override
      public void focusGained(FocusEvent e) {
        gained.countDown();
      }
    };
    target.addFocusListener(listener);
    try {
      long deadline = System.currentTimeMillis() + WAIT_MS;
      do {
        EventQueue.invokeAndWait(() -> {
          if (target.isFocusOwner()) {
            gained.countDown();
          } else {
            target.requestFocus();
          }
        });
      } while (!gained.await(500, TimeUnit.MILLISECONDS) && System.currentTimeMillis() < deadline);
      expect("the target has the focus", gained.getCount() == 0);
    } finally {
      target.removeFocusListener(listener);
    }
  }

  /** The canvas's own key listener: counts presses and releases. */
  private static final class KeyCounter extends KeyAdapter {
    private int events;

    @Override
    public synchronized void keyPressed(KeyEvent e) {
      events++;
      notifyAll();
    }

    @Override
    public synchronized void keyReleased(KeyEvent e) {
      events++;
      notifyAll();
    }

    synchronized int count() {
      return events;
    }

    synchronized boolean await(int count) throws InterruptedException {
      long deadline = System.currentTimeMillis() + WAIT_MS;
      while (events < count && System.currentTimeMillis() < deadline) {
        wait(Math.max(1, deadline - System.currentTimeMillis()));
      }
      return events >= count;
    }
  }
}
