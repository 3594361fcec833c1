package strokelink.x11test;

import static strokelink.x11test.Checks.collected;
import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;
import static strokelink.x11test.Keyboard.events;
import static strokelink.x11test.Keyboard.focus;
import static strokelink.x11test.Keyboard.show;
import static strokelink.x11test.Keyboard.type;

import java.awt.BorderLayout;
import java.awt.Canvas;
import java.awt.Dimension;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.GridLayout;
import java.awt.Toolkit;
import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;
import javax.swing.JFrame;
import javax.swing.JPanel;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * A registration through the life of an application, on the JDK's own AWT
 * and real keys: a Swing panel and a lightweight child in it, a component
 * registered before it has a window and followed across every new window it
 * gets, an unregistration while it has none, and a thousand windows opened,
 * registered and disposed without unregistering, none of which the library
 * may keep.
 *
 * <p>System properties: strokelink.library, strokelink.xkbType,
 * strokelink.testSupport (the VM census library), strokelink.cycles (1000).
 */
public final class LifecycleTest {
  private static final int CYCLES = Integer.getInteger("strokelink.cycles", 1000);

  public static void main(String[] args) throws Exception {
    System.load(System.getProperty("strokelink.library"));
    Checks checks = new Checks();
    checks.add("swingPanel", LifecycleTest::swingPanel);
    checks.add("registeredBeforeShown", LifecycleTest::registeredBeforeShown);
    checks.add("forgottenRegistrations", LifecycleTest::forgottenRegistrations);
    System.exit(checks.run(args) ? 0 : 1);
  }

  /** A focusable Swing panel of a given name. */
  private static JPanel panel(String name) {
    JPanel panel = new JPanel(new BorderLayout());
    panel.setName(name);
    panel.setFocusable(true);
    panel.setPreferredSize(new Dimension(150, 100));
    return panel;
  }

  // The registered panel and its lightweight child report; a panel beside
  // it does not; the application's own listeners get every key.
  private static void swingPanel() throws Exception {
    JFrame[] frame = new JFrame[1];
    JPanel registered = panel("registered panel");
    JPanel child = panel("child");
    JPanel beside = panel("panel beside");
    KeyListenerLog childLog = new KeyListenerLog();
    KeyListenerLog besideLog = new KeyListenerLog();
    EventQueue.invokeAndWait(() -> {
      frame[0] = new JFrame("swing");
      frame[0].setName("swing frame");
      frame[0].setLayout(new GridLayout(1, 2));
      registered.add(child);
      child.addKeyListener(childLog);
      beside.addKeyListener(besideLog);
      frame[0].add(registered);
      frame[0].add(beside);
      frame[0].pack();
    });
    show(frame[0]);
    RecordingHandler handler = new RecordingHandler();
    NativeLibrary.registerKeyEventHandler(registered, handler);
    try {
      expect("the panels are lightweight", registered.isLightweight() && child.isLightweight());
      focus(child);
      type("AC01", "RCTL", "KPEN", "HOME");
      expectEquals("the registered panel's child", "P30 R30 P101 R101 P100 R100 P89 R89",
          events(handler, 8));
      expectEquals("the child's own listener", 8, Keyboard.tokens(events(childLog, 8)));
      focus(beside);
      type("AC01");
      expectEquals("the panel beside", "", events(handler, 0));
      expectEquals("the panel beside, its own listener", 2, Keyboard.tokens(events(besideLog, 2)));
      focus(registered);
      type("ESC");
      expectEquals("the registered panel itself", "P1 R1", events(handler, 2));
    } finally {
      NativeLibrary.unregisterKeyEventHandler(registered, null);
      EventQueue.invokeAndWait(frame[0]::dispose);
    }
  }

  // One registration, made before the canvas has a window, through a
  // full-screen switch and a move to another frame; it ends with an
  // unregistration while the canvas has no window.
  private static void registeredBeforeShown() throws Exception {
    Frame first = new Frame("first");
    first.setName("first frame");
    Frame second = new Frame("second");
    second.setName("second frame");
    Canvas canvas = CanvasFrame.canvas("canvas");
    RecordingHandler handler = new RecordingHandler();
    KeyListenerLog log = new KeyListenerLog();
    canvas.addKeyListener(log);
    NativeLibrary.registerKeyEventHandler(canvas, handler);
    try {
      EventQueue.invokeAndWait(() -> {
        first.add(canvas);
        first.pack();
      });
      show(first);
      focus(canvas);
      type("AC01");
      expectEquals("shown after its registration", "P30 R30", events(handler, 2));

      EventQueue.invokeAndWait(() -> {
        first.dispose();
        first.setUndecorated(true);
        first.setExtendedState(Frame.MAXIMIZED_BOTH);
      });
      show(first);
      focus(canvas);
      type("AC01");
      expectEquals("after a full-screen switch, each key once", "P30 R30", events(handler, 2));

      EventQueue.invokeAndWait(() -> {
        first.remove(canvas);
        second.add(canvas);
        second.pack();
      });
      EventQueue.invokeAndWait(first::dispose);
      show(second);
      focus(canvas);
      type("AC01");
      expectEquals("moved to another frame", "P30 R30", events(handler, 2));

      EventQueue.invokeAndWait(second::dispose);
      NativeLibrary.unregisterKeyEventHandler(canvas, null);
      show(second);
      focus(canvas);
      events(log, 0);
      type("AC01");
      expectEquals("unregistered while it had no window", "", events(handler, 0));
      expectEquals("its own listener, unregistered", 2, Keyboard.tokens(events(log, 2)));
    } finally {
      NativeLibrary.unregisterKeyEventHandler(canvas, null);
      EventQueue.invokeAndWait(first::dispose);
      EventQueue.invokeAndWait(second::dispose);
    }
  }

  // Windows opened, registered and disposed without unregistering, in the
  // heap the VM chose: every frame, canvas and handler is collectable, the
  // VM's global references are back where they were (exactly, those to
  // handlers and hooks), the toolkit listener is gone, and a registration
  // after them all still reports.
  private static void forgottenRegistrations() throws Exception {
    openRegisterAndDispose(50, new ArrayList<>()); // the VM's and the AWT's first-use costs
    VmCensus before = VmCensus.takeCounts(RecordingHandler.class);
    List<WeakReference<Object>> left = new ArrayList<>();
    openRegisterAndDispose(CYCLES, left);
    int kept = 0;
    for (WeakReference<Object> reference : left) {
      if (!collected(reference)) {
        kept++;
      }
    }
    VmCensus after = VmCensus.takeCounts(RecordingHandler.class);
    System.out.println(VmCensus.describe(CYCLES + " forgotten registrations", before, after));
    expectEquals("frames, canvases and handlers kept", 0, kept);
    VmCensus.expectGlobalReferencesBack(before, after);
    expectEquals("toolkit listeners once they are all gone", 0,
        Toolkit.getDefaultToolkit().getAWTEventListeners().length);

    expectEquals("a registration after " + CYCLES + " forgotten ones", "P30 R30",
        new CanvasFrame("after them all").registerAndType(2, "AC01"));
  }

  private static void openRegisterAndDispose(
      int cycles, List<WeakReference<Object>> left) throws Exception {
    for (int i = 0; i < cycles; i++) {
      Frame frame = new Frame("cycle " + i);
      Canvas canvas = new Canvas();
      canvas.setSize(50, 50);
      RecordingHandler handler = new RecordingHandler();
      EventQueue.invokeAndWait(() -> {
        frame.add(canvas);
        // Packed: it has its native windows. Mapping and unmapping a
        // thousand windows at this pace makes the AWT's own X error handler
        // trip -Xcheck:jni.
        frame.pack();
      });
      NativeLibrary.registerKeyEventHandler(canvas, handler);
      EventQueue.invokeAndWait(frame::dispose);
      left.add(new WeakReference<>(frame));
      left.add(new WeakReference<>(canvas));
      left.add(new WeakReference<>(handler));
    }
  }
}
